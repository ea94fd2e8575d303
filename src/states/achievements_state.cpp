/*
 * Counts progress towards awards, announces the ones that are reached, and runs the panel and
 * tooltip that show them. LoadConfig fills m_awards, and progress, saving, marks and tooltips all
 * work on that list, so it must run before LoadState has counts to restore. Progress flows from
 * AddAwardProgress to ShowAwardMessage, which shows the pop-up or puts the award's index in
 * m_queue; ShowNextAwardMessage takes indices out again. The queue is only meaningful for the list
 * it was filled from, so the two are cleared together. There may be no panel at all, and the code
 * that uses m_root checks for that.
 */
#include "states/achievements_state.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/str.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/global_commands.h"
#include "xml/xml_helpers.h"

namespace {
// The design frame's width: tooltips stay inside it.
constexpr float kReferenceWidth = 1024.0f;


// The space between two of the tooltip's texts.
constexpr float kLineGap = 2.0f;

// The tooltip's shown texts stacked from the first one's place down, each under the lines of
// the one before, and its back (its first picture) stretched over them with the first text's
// place as the margin on every side: the box is as large as what it says. Its size; (0, 0)
// when the texts measure nothing (no font) and the box stays as the content made it.
RO50::TVec2 FitTooltipToTexts(cObject* tooltip) {
  cGraphics* back = nullptr;
  std::vector<cGraphics*> texts;
  for (cGraphics* g : tooltip->GetGraphicsList()) {
    if (g->GetType() == eGraphicsText) {
      // Hidden texts take no line, so hiding one before the call makes the box shorter.
      if (g->IsVisible()) texts.push_back(g);
    } else if (!back) {
      back = g;
    }
  }
  // The back's size is a divisor further down, so a back without width or height ends the fitting
  // here.
  if (texts.empty() || !back || back->GetWidth() <= 0 || back->GetHeight() <= 0) return {};
  std::vector<RO50::TRect> lines(texts.size());
  // All lines are measured before any is moved, so a failure leaves the tooltip exactly as it was.
  for (size_t i = 0; i < texts.size(); ++i)
    if (!texts[i]->GetTextBounds(lines[i]) || lines[i].Height() <= 0) return {};
  // The first text is put back at its own place, so the margin does not drift when the tooltip is
  // fitted again and again.
  const RO50::TVec2 margin = texts.front()->GetPosition();
  float y = margin.y;
  float right = 0;
  for (size_t i = 0; i < texts.size(); ++i) {
    texts[i]->SetPosition({margin.x, y});
    right = std::max(right, margin.x + float(lines[i].right));
    y += float(lines[i].bottom) + kLineGap;
  }
  const RO50::TVec2 size(right + margin.x, y - kLineGap + margin.y);
  back->SetScale({size.x / float(back->GetWidth()), size.y / float(back->GetHeight())});
  tooltip->RecomputeBounds();
  return size;
}
}  // namespace

cAchievementsState* GetAchievementsState() {
  // The cast gives null when the registered state is of another class, so callers have to check
  // the result.
  return dynamic_cast<cAchievementsState*>(GetGameState(kStateAchievements));
}

cAchievementsState::cAchievementsState() {
  // The two tooltip handlers are static and find the state through the registry, while
  // SendPreInitToPrevState is bound as a member because it needs this state's previousState.
  RegisterHandler("ShowAwardTooltip", &cAchievementsState::ShowAwardTooltip);
  RegisterHandler("HideAwardTooltip", &cAchievementsState::HideAwardTooltip);
  BindCommand("SendPreInitToPrevState", &cAchievementsState::SendPreInitToPrevState);
}

cAchievementsState::~cAchievementsState() { DeleteOwnedRoot(); }

void cAchievementsState::DeleteOwnedRoot() {
  // A borrowed panel belongs to the main GUI, which may be gone already at shutdown.
  if (m_root && m_ownsRoot) {
    delete m_root;
    m_root = nullptr;
    m_tooltip = nullptr;
  }
}

void cAchievementsState::LoadConfig() {
  if (loaded) return;
  TiXmlNode* node = SettingsNode();
  if (node) {
    DeleteOwnedRoot();
    // DeleteOwnedRoot leaves the pointers to a borrowed panel as they are, so both are cleared
    // here before the new panel is looked up.
    m_root = nullptr;
    m_tooltip = nullptr;
    const std::string object = XmlGetStringOr(node, "object", std::string());
    const std::string guiChild = XmlGetStringOr(node, "gui_child", std::string());
    // `object` wins when the settings give both; `gui_child` is read only as the alternative.
    if (!object.empty()) {
      m_ownsRoot = true;
      m_root = LoadPanel(object, true);
    } else if (!guiChild.empty()) {
      m_root = FindInGui(guiChild);
      m_ownsRoot = false;
    }
    if (m_root) m_tooltip = m_root->FindChild("tooltip", true);
    // Awards are appended, and the loaded check at the top keeps a second call from listing them
    // twice. Their order here fixes the indices the message queue uses.
    XmlForEachChild(node, "award", [this](TiXmlNode* e) {
      stAward award;
      XmlGetString(e, "name", award.name);
      // Without a value the award is a one-step goal.
      award.target = 1;
      XmlGetInt(e, "value", award.target);
      m_awards.push_back(award);
      return true;
    });
  }
  loaded = true;
}

void cAchievementsState::ShowAchievements() {
  if (gApplication->currentState == this) return;
  Open(m_ownsRoot);
  // Only a modal panel without a parent is pushed on the controller's modal objects. Leave and
  // Update test the same two things before they remove it, so the three conditions have to stay
  // alike.
  if (m_root && m_root->IsModal() && !m_root->GetParent())
    if (cGameController* c = Controller()) c->PushModalObject(m_root);
}

void cAchievementsState::Enter() {
  if (active) return;
  cGameState::Enter();
  if (!m_root) return;
  // The marks are set before the panel is made visible, so it already fades in with the current
  // awards.
  RefreshAwardMarks(m_root);
  m_root->SetVisible(true, controller ? controller->defaultFadeTime : 0.0f, false);
}

void cAchievementsState::Leave() {
  cGameController* c = Controller();
  // This comes before the check of active, so a modal panel is taken off the controller even when
  // the state was never entered or has been left already.
  if (m_root && m_root->IsModal() && !m_root->GetParent()) {
    if (c) c->RemoveModalObject(m_root, true);
    if (m_root->IsVisible()) m_root->SetVisible(false, 0, false);
  }
  if (!active) return;
  if (m_root) {
    if (m_root->IsVisible()) m_root->SetVisible(false, 0, false);
    m_root->UnloadResources();
  }
  active = false;
  gApplication->RemoveStateFromHistory(kStateAchievements);
}

void cAchievementsState::Update(float dt) {
  if (lockDepth > 0) return;
  // Without a panel there is nothing to show or close, so the state hands back at once instead of
  // leaving the player on an empty overlay.
  if (!m_root) {
    ReturnToPrevious();
    return;
  }
  cGameController* c = Controller();
  cObject* parent = m_root->GetParent();
  // A panel without a parent is stepped here, together with the controller. For one inside another
  // tree, the state underneath is updated instead.
  if (!parent) {
    m_root->Update(dt);
    if (c) c->Update(dt);
  } else if (cGameState* previous = GetGameState(previousState)) {
    previous->Update(dt);
  }
  // Being hidden is not enough: the fade must have run out too. A hidden parent ends the overlay
  // without that wait.
  const bool finished =
      !m_root->IsVisible() && (IsFadedOut(*m_root) || (parent && !parent->IsVisible()));
  if (!finished) return;
  if (m_root->IsModal() && !parent && c) c->RemoveModalObject(m_root, true);
  ReturnToPrevious();
}

void cAchievementsState::DrawOwn() {
  if (m_root && !m_root->GetParent()) m_root->Draw();
}

stAward* cAchievementsState::FindAward(const std::string& name) {
  for (stAward& award : m_awards)
    if (award.name == name) return &award;
  return nullptr;
}

void cAchievementsState::AddAwardProgress(const std::string& name, int amount, bool show) {
  stAward* award = FindAward(name);
  // An award already at its target stops here, which keeps further progress from announcing it
  // again. With a count of 2, a target of 3 and an amount of 5, the count goes to 7, is cut to 3
  // and the award is shown once.
  if (!award || award->count >= award->target) return;
  award->count += amount;
  if (award->count < award->target) return;
  award->count = award->target;
  if (show) ShowAwardMessage(*award);
}

void cAchievementsState::ShowAwardMessage(const stAward& award) {
  cObject* popup = FindInGui("award_message");
  if (!popup) return;
  // The index comes from the award's address, so callers must pass the element of m_awards itself
  // and not a copy of it.
  const size_t index = size_t(&award - m_awards.data());
  if (index >= m_awards.size()) return;  // not one of ours
  if (m_hold || popup->IsVisible() || popup->GetController()) {
    m_queue.push_back(index);
    return;
  }
  popup->SetVisible(true, 0, false);
  if (cGraphics* text = popup->FindGraphics("text")) text->SetText(award.name, true, true);
  // The pop-up can hold one picture per award, named after it. Each one found is switched on or
  // off, so the picture of the award shown before does not stay.
  for (const stAward& a : m_awards)
    if (cGraphics* picture = popup->FindGraphics(a.name)) picture->SetVisible(&a == &award, 0);
}

void cAchievementsState::ShowNextAwardMessage() {
  if (m_queue.empty()) return;
  const size_t index = m_queue.front();
  // The index is removed first because ShowAwardMessage may queue the award again, at the back, if
  // the pop-up is busy or held.
  m_queue.pop_front();
  if (index < m_awards.size()) ShowAwardMessage(m_awards[index]);
}

void cAchievementsState::HoldAwardMessages(std::function<bool()> stillHeld) {
  m_hold = std::move(stillHeld);
}

void cAchievementsState::ReleaseHeldAwardMessages() {
  if (!m_hold || m_hold()) return;
  // The hold must be gone before the next line, or ShowAwardMessage would put the award straight
  // back into the queue. Only one award is shown here; the others follow as HideAwardMessage is
  // run.
  m_hold = nullptr;
  ShowNextAwardMessage();
}

void cAchievementsState::RefreshAwardMarks(cObject* panel) {
  if (!panel) return;
  for (const stAward& award : m_awards) {
    cObject* object = panel->FindChild(award.name, true);
    if (!object) continue;
    // The count > 0 part matters for a target of 0, which would otherwise be unlocked with no
    // progress at all.
    const bool unlocked = award.count > 0 && award.count >= award.target;
    if (cGraphics* mark = object->FindGraphics("unlocked")) mark->SetVisible(unlocked, 0);
    if (cObject* mark = object->FindChild("unlocked", true)) mark->SetVisible(unlocked, 0, false);
  }
}

bool cAchievementsState::ShowAwardTooltip(enEventType, cObject* sender) {
  cAchievementsState* self = GetAchievementsState();
  if (!self || !self->m_tooltip || !sender) return true;
  // The object under the pointer is tied to its award by name alone, and an object that matches no
  // award leaves the tooltip unchanged.
  const stAward* award = self->FindAward(sender->GetName());
  if (!award) return true;
  cObject* tooltip = self->m_tooltip;
  tooltip->SetVisible(true, 0, false);

  // What it says first: the box is sized to it before it is placed.
  if (cGraphics* name = tooltip->FindGraphics("name")) name->SetText(award->name, true, true);
  if (cGraphics* text = tooltip->FindGraphics("text"))
    text->SetText(award->name + "_tooltip", true, true);
  // The count is hidden for one-step awards before the box is fitted, so it takes up no line
  // there.
  if (cGraphics* count = tooltip->FindGraphics("count")) {
    if (award->target > 1) {
      count->SetVisible(true, 0);
      count->SetText(RO50::str::format("%d / %d", award->count, award->target).std(), false, true);
    } else {
      count->SetVisible(false, 0);
    }
  }
  // Placed by its box: the back fitted to the lines, else the content's tooltip as a whole.
  const RO50::TVec2 fitted = FitTooltipToTexts(tooltip);

  RO50::TRect rect = sender->GetAreaRect(true);
  // A sender whose area is empty is placed by its bounds instead.
  if (rect.Width() == 0 && rect.Height() == 0) rect = sender->GetBounds(true);
  const RO50::TRect tip = tooltip->GetBounds(true);
  const float tipWidth = fitted.x > 0 ? fitted.x : float(tip.Width());
  const float tipHeight = fitted.y > 0 ? fitted.y : float(tip.Height());
  const RO50::TVec2 pivot = sender->GetPivot();
  // Centres the tooltip on the sender and then pushes it back into the frame. With the pivot at 0,
  // a sender at 980 that is 40 wide and a tooltip 200 wide give 980 - 80 = 900; that would end at
  // 1100, so x becomes 824.
  float x = pivot.x + float(rect.left) + (float(rect.Width()) - tipWidth) / 2;
  if (x < 0)
    x = 0;
  else if (x + tipWidth > kReferenceWidth)
    x = kReferenceWidth - tipWidth;
  float y = pivot.y + float(rect.top) - tipHeight;
  if (y < 0) y = float(rect.bottom);
  tooltip->SetPosition(RO50::TVec2(x, y));
  return true;
}

bool cAchievementsState::HideAwardTooltip(enEventType, cObject*) {
  cAchievementsState* self = GetAchievementsState();
  if (self && self->m_tooltip) self->m_tooltip->SetVisible(false, 0, false);
  return true;
}

bool cAchievementsState::SendPreInitToPrevState(enEventType, cObject*) {
  if (cGameState* previous = GetGameState(previousState)) previous->PreInit();
  return true;
}

void cAchievementsState::SaveState(cPropertyBag& bag) {
  // Counts are stored under the award's name, so renaming an award in the content loses its saved
  // progress. Targets are not saved; they come from the settings.
  for (const stAward& award : m_awards) bag.SetInt(award.name, award.count);
}

std::string cAchievementsState::SavedFault(const cPropertyBag& bag) const {
  // A count only grows from 0: one below, or a value that is no count, is damage. One above
  // its award's target was counted to a target the content has lowered since: the award is
  // won.
  for (const stAward& award : m_awards) {
    // The limit is INT32_MAX rather than the target, so a count above a lowered target passes here
    // and is cut down in LoadState.
    std::string fault = bag.CountFault(award.name, INT32_MAX);
    if (!fault.empty()) return fault;
  }
  return std::string();
}

void cAchievementsState::DescribeSavedState(cSavedLayout& layout) const {
  // The max keeps the range valid when the content gives a negative target.
  for (const stAward& award : m_awards)
    layout.Int(award.name, 0, std::max(award.target, 0)).Clamped();
  layout.Unknown(cSavedLayout::enUnknown::kLeftOut);
}

void cAchievementsState::LoadState(cPropertyBag& bag) {
  // The whole section starts afresh rather than grant awards never won.
  const std::string fault = SavedFault(bag);
  if (!fault.empty()) {
    pfWriteDbg("awards: section '%s': %s; every award starts afresh\n",
               bag.GetSection().c_str(), fault.c_str());
    for (stAward& award : m_awards) award.count = 0;
    if (gApplication) gApplication->profiles.NoteDamagedProgress("awards");
    return;
  }
  for (stAward& award : m_awards) {
    int32_t count = 0;
    // An award with no entry in the bag keeps the count it has. A saved 7 with a target now at 5
    // loads as 5, which still counts as unlocked.
    if (bag.GetInt(award.name, count)) award.count = std::min(count, std::max(award.target, 0));
  }
}

void cAchievementsState::DropAwardMessages() {
  // Queue and hold are emptied before the pop-up is hidden, so a HideAwardMessage that follows
  // finds nothing left to show.
  m_queue.clear();
  m_hold = nullptr;
  if (cObject* popup = FindInGui("award_message"))
    if (popup->IsVisible()) popup->SetVisible(false, 0, false);
}

void cAchievementsState::Reset() {
  cGameState::Reset();
  previousState = kStateNone;
  // The queued indices must go before the list they point into; kept, they would name other awards
  // once a new list is loaded.
  DropAwardMessages();
  m_awards.clear();
  DeleteOwnedRoot();
}

bool ShowAchievements(enEventType, cObject*) {
  if (cAchievementsState* state = GetAchievementsState()) state->ShowAchievements();
  return true;
}

bool HideAwardMessage(enEventType, cObject*) {
  // Nothing is hidden here: the command only moves the queue on. If the pop-up is still visible at
  // this moment, the award goes back into the queue.
  if (cAchievementsState* state = GetAchievementsState()) state->ShowNextAwardMessage();
  return true;
}
