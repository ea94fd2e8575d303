#include "game/tutorial.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "app/application.h"
#include "app/input_manager.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "game/game_controller.h"
#include "game/inventory.h"
#include "media/image_reloader.h"
#include "platform/framework/debug.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/script_block.h"
#include "widgets/frame.h"

cTutorial gTutorial;

namespace {


// Not visible and not animated: the message has finished going away (or never came).
bool IsGone(const cObject* message) {
  return !message || (!message->IsVisible() && !message->GetController());
}

void HideTutorialAtOnce(cObject* object) {
  if (object->IsVisible()) object->SetVisible(false, 0, false);
}

std::string RecordPrefix(size_t index) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "msg_%02u", unsigned(index));
  return buffer;
}

// Every message the section counts was saved with its text: the record of the first that
// has none, in words for the log; "" when each has one.
std::string CountedRecordsFault(const cPropertyBag& bag) {
  bool shown = false;
  int32_t count = 0;
  bag.GetBool("curr_message", shown);
  bag.GetInt("msg_cnt", count);
  if (count <= 0) return {};
  const size_t waitingCount = size_t(count - 1) % 256;
  std::string text;
  for (size_t i = 0; i <= waitingCount; ++i) {
    if (i == waitingCount && !shown) break;
    const std::string prefix = i < waitingCount ? RecordPrefix(i) : std::string("curr");
    if (!bag.GetString(prefix + "_text", text))
      return "counts a message '" + prefix + "' it does not hold";
  }
  return {};
}

}  // namespace

// ---- the message record ----

void cTutorialMessageInfo::Save(cPropertyBag& bag, const std::string& prefix) const {
  bag.SetString(prefix + "_text", text);
  bag.SetString(prefix + "_action_text", actionText);
  bag.SetString(prefix + "_target", target);
  bag.SetBool(prefix + "_highlighted", highlighted);
  bag.SetBool(prefix + "_click_anywhere", clickAnywhere);
  if (position.x != -1 && position.y != -1) {
    bag.SetFloat(prefix + "_x", position.x);
    bag.SetFloat(prefix + "_y", position.y);
  }
  if (!until.empty()) bag.SetString(prefix + "_until", until);
  bag.SetInt(prefix + "_at_count", int32_t(extraTargets.size()));
  for (size_t i = 0; i < extraTargets.size(); ++i) {
    if (extraTargets[i].empty()) continue;
    char index[32];
    std::snprintf(index, sizeof index, "_%02u_at_name", unsigned(i));
    bag.SetString(prefix + index, extraTargets[i]);
  }
}

void cTutorialMessageInfo::Load(const cPropertyBag& bag, const std::string& prefix) {
  bag.GetString(prefix + "_text", text);
  bag.GetString(prefix + "_action_text", actionText);
  bag.GetString(prefix + "_target", target);
  bag.GetBool(prefix + "_highlighted", highlighted);
  bag.GetBool(prefix + "_click_anywhere", clickAnywhere);
  bag.GetFloat(prefix + "_x", position.x);
  bag.GetFloat(prefix + "_y", position.y);
  bag.GetString(prefix + "_until", until);
  int32_t count = 0;
  bag.GetInt(prefix + "_at_count", count);
  // A damaged count cannot name more entries than the bag holds keys.
  count = std::min(count, int32_t(bag.GetCount()));
  for (int32_t i = 0; i < count; ++i) {
    char index[32];
    std::snprintf(index, sizeof index, "_%02d_at_name", int(i));
    std::string name;
    if (bag.GetString(prefix + index, name) && !name.empty()) extraTargets.push_back(name);
  }
}

// ---- set-up ----

void cTutorial::Init(cObject* object) {
  messageObject = object;
  if (object) {
    // The message is laid out from its own top-left corner.
    object->OnEvent(OnStart, true);
    object->SetPosition({0, 0});
    object->SetPivot({0, 0});
    object->SetScale({1, 1});
    object->SetRotation(0);
    object->InvalidateTransform();
    // The message's size: a frame's own, else the bounds of its pictures.
    auto* frame = object->GetKind() == GUI::cFrame::kKind ? dynamic_cast<GUI::cFrame*>(object)
                                                          : nullptr;
    if (frame) {
      messageWidth = frame->GetWidth();
      messageHeight = frame->GetHeight();
    } else {
      if (!object->IsLoaded()) {
        object->SetVisible(true, 0, false);
        object->LoadResources();
      }
      object->RecomputeBounds();
      const RO50::TRect b = object->GetBounds(true);
      messageWidth = b.right > b.left ? b.Width() : 0;
      messageHeight = b.bottom > b.top ? b.Height() : 0;
    }
    // The highlight and the arrow are graphics of the message.
    highlight = object->FindGraphics("highlight");
    arrow = object->FindGraphics("arrow");
    if (arrow) {
      if (!arrow->IsLoaded()) arrow->LoadResources();
      const RO50::TRect b = arrow->GetBounds();
      arrowWidth = b.Width();
      arrowHeight = b.Height();
    }
    // Hidden until the first message.
    HideTutorialAtOnce(object);
  }
  const cGameController* c = Controller();
  highlightOpacity = c ? c->tutorialHighlightOpacity : 1.0f;
}

void cTutorial::Detach() {
  ReleaseHoleTexture();
  messageObject = nullptr;
  highlight = nullptr;
  arrow = nullptr;
}

void cTutorial::Reset() {
  Detach();
  active = false;
  highlightOpacity = 1.0f;
  arrowWidth = arrowHeight = messageWidth = messageHeight = 0;
  updatePosOnTargetAdd = false;
  restored = false;
  closeAnnounced = false;
  shownDuringPress = false;
  m_targetWasMoving = false;
  waiting.clear();
  current = cTutorialMessageInfo();
}

// ---- targets ----

cObject* cTutorial::FindTargetObject(const std::string& name) const {
  // No name: the current message's target.
  const std::string& n = name.empty() ? current.target : name;
  if (n.empty()) return nullptr;
  cGameController* c = Controller();
  if (!c) return nullptr;
  // A held item's slot, scrolled into view.
  if (n.compare(0, 4, "inv_") == 0)
    if (stInventoryItem* entry = c->inventory.FindEntryByName(n))
      if (cObject* slot = c->inventory.RevealItem(entry->picture)) return slot;
  // Otherwise an object of the screen the player sees.
  cObject* root = c->GetActiveRoot();
  return root ? root->ResolveReference(n) : nullptr;
}

bool cTutorial::IsAwaitedStateReached() const {
  if (current.until.empty()) return false;
  cScriptBlock condition;
  ParseCondition(current.until, condition);
  return condition.EvaluateCondition(FindTargetObject(current.target));
}

bool cTutorial::IsTarget(const cObject* object) const {
  if (object == FindTargetObject(current.target)) return true;
  for (const std::string& extra : current.extraTargets)
    if (object == FindTargetObject(extra)) return true;
  return false;
}

// ---- the frame ----

void cTutorial::Update(float dt) {
  if (messageObject) messageObject->Update(dt);
  cObject* target = FindTargetObject(current.target);
  // The message has gone: the close completes and the next waiting message comes.
  if (IsGone(messageObject)) {
    if (active) {
      pfWriteTrace("tutorial: '%s' closed", current.text.c_str());
      if (target && !closeAnnounced) target->OnEvent(OnTutorialMessageClose, false);
      closeAnnounced = false;
      current.extraTargets.clear();
      active = false;
    }
    if (!waiting.empty()) {
      const cTutorialMessageInfo next = waiting.front();
      cObject* o = FindTargetObject(next.target);
      if (o && o->IsLoaded() && o->GetWorldAlpha() > 0) {
        current = next;
        if (cObject* t = FindTargetObject(current.target); t && t->IsVisible())
          ShowCurrentMessage();
      }
      // Taken whether it could be shown or not.
      if (!waiting.empty()) waiting.erase(waiting.begin());
    }
  }
  if (!active) return;
  // A message that waits for the game's state goes once that state has come.
  if (messageObject && messageObject->IsVisible() && IsAwaitedStateReached()) {
    CloseMessage();
    return;
  }
  // Message and arrow follow a moving target, to where it comes to rest.
  target = FindTargetObject(current.target);
  const bool moving = target && target->GetController();
  if (messageObject && messageObject->IsVisible() && target && target->IsVisible() &&
      (moving || m_targetWasMoving))
    ShowCurrentMessage();
  m_targetWasMoving = moving;
  // The frame of a press.
  const cInputManager* input = gApplication->inputManager.get();
  if (!input || input->buttonStates[cInputManager::kLeft] != cInputManager::kPressed) return;
  const cGameController* c = Controller();
  cObject* hovered = c ? c->sceneHost.hovered : nullptr;
  // A press on a target of a message that waits for a state only reaches the target.
  if (current.clickAnywhere || (IsTarget(hovered) && current.until.empty()))
    CloseMessage();
  else if (!hovered && messageObject)
    messageObject->OnEvent(OnFail, false);
}

// ---- script operations ----

void cTutorial::ShowMessage(const cTutorialMessageInfo& message) {
  cTutorialMessageInfo record = message;
  record.extraTargets.clear();
  if (!active && IsGone(messageObject)) {
    current = record;
    ShowCurrentMessage();
  } else {
    waiting.push_back(record);
  }
}

void cTutorial::CloseMessage() {
  if (!messageObject || !messageObject->IsVisible()) return;
  // A press inside the message (its own button, say) leaves it on screen.
  const cGameController* c = Controller();
  cObject* hovered = c ? c->sceneHost.hovered : nullptr;
  if (!hovered || hovered->GetRoot() != messageObject) HideTutorialAtOnce(messageObject);
  // The darkening's hole texture is made again for the next message.
  ReleaseHoleTexture();
  // The message closed is the first waiting one.
  if (!waiting.empty()) waiting.erase(waiting.begin());
}

void cTutorial::CloseOnRelease() {
  if (shownDuringPress) {
    shownDuringPress = false;
    return;
  }
  // A message that waits for a state is not closed by a click.
  if (!current.until.empty()) return;
  CloseMessage();
}

void cTutorial::AwaitState(const std::string& condition) {
  (waiting.empty() ? current : waiting.back()).until = condition;
}

void cTutorial::AddTarget(const std::string& name) {
  // While messages wait, the target belongs to the last of them.
  if (!waiting.empty()) {
    waiting.back().extraTargets.push_back(name);
    return;
  }
  current.extraTargets.push_back(name);
  // The darkening switches to the hole texture, with a hole per target.
  if (current.highlighted) {
    if (!holeTexture) {
      CreateHoleTexture();
      if (cObject* t = FindTargetObject(current.target)) {
        PunchHighlightHole(t->GetBounds(true));
        if (highlight) highlight->SetScale({0, 0});
      }
    }
    if (cObject* o = FindTargetObject(name)) PunchHighlightHole(o->GetBounds(true));
  }
  // An automatic message moves to take the new target into account.
  if (updatePosOnTargetAdd && current.IsAutomatic()) RelocateMessage();
}

void cTutorial::RestoreCurrentMessage() {
  // Nothing while a message shows, or when its target is gone.
  if (active) return;
  cObject* target = FindTargetObject(current.target);
  if (!target) return;
  if (target->IsVisible()) {
    // The target is back on screen: the message shows again.
    ShowCurrentMessage();
    if (restored && updatePosOnTargetAdd) {
      RelocateMessage();
      restored = false;
    }
  } else {
    // The script goes on without the message.
    target->OnEvent(OnTutorialMessageClose, false);
  }
}

// ---- save and load ----

void cTutorial::SaveState(cPropertyBag* bag) {
  if (!bag || !messageObject) return;
  if (!active) {
    bag->SetInt("msg_cnt", 0);
    return;
  }
  // A message hidden by other means completes its close now, so that what its target's
  // script queues in answer is saved too; the next Update does not announce it again.
  cObject* target = FindTargetObject(current.target);
  if (!messageObject->IsVisible() && target && !closeAnnounced) {
    closeAnnounced = true;
    target->OnEvent(OnTutorialMessageClose, false);
    target = FindTargetObject(current.target);
  }
  if (!active || !target) {
    bag->SetInt("msg_cnt", 0);
    return;
  }
  const size_t count = waiting.size() % 256;
  bag->SetInt("msg_cnt", int32_t(count + 1));
  const cGameController* c = Controller();
  bag->SetString("location", c ? c->GetCurrentLocationName() : std::string());
  const bool shown = messageObject->IsVisible();
  bag->SetBool("curr_message", shown);
  if (shown) current.Save(*bag, "curr");
  for (size_t i = 0; i < count; ++i) waiting[i].Save(*bag, RecordPrefix(i));
}

void cTutorial::DescribeSavedState(cSavedLayout& layout) const {
  // The count is one more than the messages waiting (at most 255), or 0 for none.
  layout.Bool("curr_message").Int("msg_cnt", 0, 256).Text("location");
  for (const char* record : {"curr", "msg_#"}) {
    const std::string p = record;
    const bool waiting = p != "curr";
    const auto below = [&](cSavedLayout& l) -> cSavedLayout& {
      return waiting ? l.Below("msg_cnt", -1) : l;
    };
    below(layout.Text(p + "_text"));
    below(layout.Text(p + "_action_text"));
    below(layout.Text(p + "_target"));
    below(layout.Bool(p + "_highlighted"));
    below(layout.Bool(p + "_click_anywhere"));
    below(layout.Text(p + "_until"));
    below(layout.Float(p + "_x"));
    below(layout.Float(p + "_y"));
    below(layout.Int(p + "_at_count", 0, INT32_MAX));
    below(layout.Text(p + "_#_at_name"));
  }
  layout.Rule(CountedRecordsFault);
}

void cTutorial::LoadState(cPropertyBag* bag) {
  if (!bag) return;
  bool shown = false;
  int32_t count = 0;
  std::string location;
  bag->GetBool("curr_message", shown);
  bag->GetInt("msg_cnt", count);
  bag->GetString("location", location);
  // Only for a location that still exists.
  cGameController* c = Controller();
  if (count <= 0 || !c || location.empty() || !c->GetLocationRoot(location)) return;
  // A record without its text is damage, and a message of nothing could hold the screen with
  // no way to close it, so the tutorial starts with no message.
  const size_t waitingCount = size_t(count - 1) % 256;
  if (const std::string fault = CountedRecordsFault(*bag); !fault.empty()) {
    RO50::pfWriteDbg("tutorial: section '%s' %s; the tutorial starts with no message\n",
                     bag->GetSection().c_str(), fault.c_str());
    return;
  }
  // The message that was showing.
  if (shown) {
    cTutorialMessageInfo record;
    record.Load(*bag, "curr");
    waiting.push_back(record);
    current = record;
    restored = true;
  }
  // The messages that waited behind it.
  for (size_t i = 0; i < waitingCount; ++i) {
    cTutorialMessageInfo record;
    record.Load(*bag, RecordPrefix(i));
    waiting.push_back(record);
  }
}

// ---- the hole texture ----

void cTutorial::ReleaseHoleTexture() {
  if (!holeTexture) return;
  cImageReloader::Instance().Unregister(&holeTexture);
  holeTexture.reset();
}
