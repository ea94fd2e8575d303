#include "minigames/base/minigame_state.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/hint.h"
#include "panels/goals_list.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "states/achievements_state.h"
#include "states/play_state.h"
#include "states/state_services.h"
#include "widgets/cooldown.h"
#include "xml/xml_helpers.h"

namespace {

constexpr const char* kDefaultSkipName = "minigame_skip";
// The main GUI's sign of a solved room, and how long it takes to fade in at a completion.
constexpr const char* kSolvedSignName = "minigame_solved";
constexpr float kSolvedSignFade = 0.3f;

// The skip's fill, and its ready picture (the filled part) dimmed as the charge lamps' newest
// is while the charge is short of full: at 0.97 the disc's unfilled sliver was too thin to
// see, and it looked ready a second and more before a click skipped.
void SetCooldownValue(cObject* object, float value) {
  auto* cooldown = dynamic_cast<GUI::cCooldown*>(object);
  if (!cooldown) return;
  cooldown->SetValue(value);
  if (cGraphics* ready = cooldown->GetGraphics(0))
    ready->SetOpacity(cooldown->GetValue() >= 1 ? 1.0f : kChargingLitAtMost);
}

bool NameContainsSkip(const cObject* sender) {
  return sender && sender->GetName().find("skip") != std::string::npos;
}

void ShowObject(cObject* object, bool show, float fade) {
  if (object) object->SetVisible(show, fade, false);
}

}  // namespace

bool HasFixedMinigameName(int id) {
  switch (id) {
    case kStateMinigameBeam:
    case kStateMinigameMills:
    case kStateMinigameWires:
    case kStateMinigameStoneFlap:
    case kStateMinigameShip:
    case kStateMinigameCrossedChains:
    case kStateMinigameRopes:
      return true;
    default:
      return false;
  }
}

cMinigameState::cMinigameState() {
  RegisterHandler("ExitGame", ExitGame);
  RegisterHandler("GetItemFromInventory", GetItemFromInventory);
  RegisterHandler("ScrollInventoryLeft", ScrollInventoryLeft);
  RegisterHandler("ScrollInventoryRight", ScrollInventoryRight);
  RegisterHandler("StartMinigame", StartMinigame);
  RegisterHandler("EndMinigame", EndMinigame);
  RegisterHandler("ResetMinigame", ResetMinigame);
  RegisterHandler("CompleteMinigame", CompleteMinigame);
  RegisterHandler("ShowHelp", ShowHelp);
  RegisterHandler("ShowHint", ShowHint);
  RegisterHandler("ShowMinigameGUI", ShowMinigameGUICommand);
  RegisterHandler("HideMinigameGUI", HideMinigameGUI);
  // The skip buttons and the lamps live in trees the state does not own (the GUI is loaded
  // again with a new game, a location may be unloaded): a pointer to one that dies is cleared.
  for (cObject** slot : WatchedSlots()) WatchObjectPointer(slot);
}

cMinigameState::~cMinigameState() {
  for (cObject** slot : WatchedSlots()) UnwatchObjectPointer(slot);
  // A hold that ends with its owner gives the controller's input back to whoever is next.
  if (cGameController* c = gApplication ? gApplication->gameController : nullptr)
    c->ReleaseInputHold(this);
}

cMinigameState::cMinigameState(enGameStateId id) : cMinigameState() {
  name = GetGameStateName(id);
  m_id = id;
  m_fixedName = HasFixedMinigameName(id);
}

const char* cMinigameState::GetName() const {
  return m_fixedName ? GetGameStateName(m_id) : name.c_str();
}

cGameController* cMinigameState::GetController() const {
  return controller ? controller : gApplication->gameController;
}

std::string cMinigameState::GetSettingsPath() const { return std::string("root/") + GetName(); }

bool cMinigameState::ReadSkipRecharges() const {
  cGameController* c = GetController();
  if (!c) return true;
  if (c->IsCustomMode()) return c->customMode.skip;
  return !c->IsExpertMode();
}

void cMinigameState::Enter() {
  // Entered, the state's own fields are the player's board from now on.
  m_asRead.reset();
  if (active) return;
  cGameState::Enter();
  cGameController* c = controller;
  std::string skipName = kDefaultSkipName;
  std::string additionalName;
  if (!loaded && c && c->gameSettings.loaded) {
    TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
    if (node) {
      XmlGetString(node, "skip_button_name", skipName);
      XmlGetString(node, "additional_skip_name", additionalName);
      XmlGetBool(node, "awards_enabled", awardsEnabled);
      XmlGetBool(node, "show_mg_gui", showGui);
      XmlGetBool(node, "show_mg_reset", showReset);
      XmlGetBool(node, "show_mg_panel", showPanel);
      XmlGetBool(node, "show_mg_skip", showSkip);
      XmlGetBool(node, "pick_objects_by_bbox", pickByBbox);
      XmlGetBool(node, "saving_enabled", savingEnabled);
      XmlGetString(node, "solved_sign", solvedSign);
    }
    solvedHold = 0;
    XmlGetFloat(XmlFindPath(c->gameSettings, "root/default_minigame"), "solved_hold",
                solvedHold);
    if (node) XmlGetFloat(node, "solved_hold", solvedHold);
    skipTime = c->GetSkipTime(GetSettingsPath());
    match3Alternative = CollapseGameHasGame(GetName());
  }
  if (!skipButton) FindSkipButton(skipName);
  // An empty name would match the first unnamed object.
  if (!additionalSkipButton && !additionalName.empty() && c) {
    cObject* root = c->GetActiveRoot();
    cObject* found = root ? root->FindChild(additionalName, true) : nullptr;
    if (found && found->GetKind() == GUI::cCooldown::kKind) additionalSkipButton = found;
  }
  if (started && showGui) ShowMinigameGUI(true);
  const bool firstEntry = !loaded;
  if (firstEntry && OnFirstEntry()) loaded = true;
  OnEntry(firstEntry);
  if (complete) {
    LayDeclaredSolution();
    ShowSolved();
    pfWriteTrace("minigame '%s' entered solved: its solved picture shows", GetName());
  }
  ShowSolvedLook(complete, 0);
}

void cMinigameState::FindSkipButton(const std::string& skipName) {
  cGameController* c = controller;
  if (!c) return;
  cObject* found = nullptr;
  if (cObject* location = c->GetCurrentLocationRoot()) found = location->FindChild(skipName, true);
  if (!found) {
    if (cObject* gui = c->GetMainGuiRoot()) found = gui->FindChild(skipName, true);
    // The indicator frames are the skip button's siblings in the GUI: the first and second
    // children of its parent.
    if (found && found->GetParent()) {
      cObject* parent = found->GetParent();
      if (cObject* first = parent->GetChild(0); first && first != found) frameObject = first;
      if (cObject* second = parent->GetChild(1); second && second != found)
        secondFrameObject = second;
    }
  }
  if (!found) {
    RO50::pfWriteDbg("Skip button is missing in %s minigame state\n", GetName());
    return;
  }
  if (found->GetKind() != GUI::cCooldown::kKind) return;
  skipButton = found;
  skipRecharges = ReadSkipRecharges();
}

void cMinigameState::Leave() {
  if (!active) return;
  ShowMinigameGUI(false);
  // The GUI's sign belongs to this room; the room's own stays with its room.
  if (solvedSign.empty()) ShowObject(FindSolvedSign(), false, 0);
  cGameController* c = GetController();
  if (m_holdWaits) {
    // A way out taken while the solved picture waited under a window: the room is left
    // solved, and its own way out is not taken as well.
    m_holdWaits = false;
    pfWriteTrace("minigame '%s': left while the solved picture waited; no way out", GetName());
  }
  if (solvedHoldLeft >= 0) {
    // The room ended the mini-game during the hold (a close-up closed, a cut-scene began):
    // the way out is its own, and input comes back now.
    solvedHoldLeft = -1;
    pfWriteTrace("minigame '%s': left during the solved hold; no way out", GetName());
    if (c) {
      c->ReleaseInputHold(this);
      c->AllowInput(true, true, 0);
    }
  }
  if (c && c->GetMainGuiRoot()) c->SendMessage(c->GetMainGuiRoot(), "$match3_btn_hide", false);
  active = false;
}

void cMinigameState::Draw() { DrawLocationScene(); }

void cMinigameState::Update(float dt) {
  m_gameTime += double(dt);
  iStateServices& services = StateServices();
  cGameController* c = GetController();
  const bool charging = started && !complete;
  if (lockDepth > 0 && solvedHoldLeft >= 0 && c && c->IsIngameMenuShown()) {
    // The in-game menu opened over the solved picture: its buttons must answer. The hold
    // lets input go and runs again, whole, once the menu has closed.
    solvedHoldLeft = -1;
    c->ReleaseInputHold(this);
    c->AllowInput(true, true, 0);
    WaitForWindow();
  }
  if (lockDepth > 0) {
    // The charge, the lamps and the button stand still together while the state is paused.
    if (charging && !chargePauseTold) {
      chargePauseTold = true;
      const bool menu = c && c->ingameMenu && c->ingameMenu->IsVisible();
      pfWriteTrace("minigame '%s': the skip's charge pauses at %.1f of %.1f s: %s", GetName(),
                   double(skipCharge), double(skipTime),
                   menu ? "the in-game menu is open" : "a script paused the state");
    }
    services.UpdateGui(dt);
    services.UpdateController(dt);
    return;
  }
  if (chargePauseTold) {
    chargePauseTold = false;
    if (charging)
      pfWriteTrace("minigame '%s': the skip's charge goes on from %.1f s", GetName(),
                   double(skipCharge));
  }
  if (m_holdWaits && c && !c->IsWindowOverRoom()) BeginSolvedHold();
  if (solvedHoldLeft >= 0) {
    solvedHoldLeft -= dt;
    if (solvedHoldLeft <= 0) EndSolvedHold();
  }
  if (charging) {
    playTime += dt;
    skipCharge = skipRecharges ? skipCharge + dt : 0;
    skipCharge = std::clamp(skipCharge, 0.0f, std::max(skipTime, 0.0f));
    // Without a skip time there is nothing to charge: a recharging skip is ready at once,
    // one that does not recharge stays empty; either way every frame counts as reached.
    float fraction;
    if (skipTime > 0)
      fraction = skipCharge / skipTime;
    else
      fraction = skipRecharges ? 1.0f : 0.0f;
    if (frameObject && c && c->hint) {
      const int n = int(frameObject->GetGraphicsCount());
      const bool counted = skipRecharges && skipTime > 0;
      const int k = counted ? int(fraction * float(n)) : n;
      // With hint_fade the newest lamp lights over its share of the skip time.
      const float lit = counted && c->hint->fadeFrames ? fraction * float(n) - float(k) : 1.0f;
      const bool onlyCurrent = c->hint->onlyCurrentFrame;
      ShowChargeFrames(frameObject, n, k, lit, onlyCurrent);
      ShowChargeFrames(secondFrameObject, n, k, lit, onlyCurrent);
    }
    SetCooldownValue(skipButton, fraction);
    SetCooldownValue(additionalSkipButton, fraction);
    // The trace tells once per start when the skip has become ready, and after how long.
    // Play time is game time: on a machine too slow for 25 frames a second it runs behind
    // the clock (a frame counts at most 0.04 s), so the line gives both.
    if (fraction >= 1 && !skipReadyTold) {
      skipReadyTold = true;
      const uint32_t clockMs = RO50::TPlatform::GetInstance()->GetTime() - m_startClockMs;
      pfWriteTrace("minigame '%s': the skip is charged after %.1f s of play (%.1f s by the "
                   "clock)", GetName(), double(playTime), double(clockMs) / 1000.0);
    }
  }
  services.UpdateGui(dt);
  if (c) c->pickObjectsByBbox = pickByBbox || !started;
  services.UpdateScene(dt);
  if (c) c->pickObjectsByBbox = false;
  services.UpdateController(dt);
}

void cMinigameState::OnDifficultyChanged() { RefreshSkipTime(); }

std::optional<bool> cMinigameState::MinigameUnderway() const { return started && !complete; }

void cMinigameState::RefreshSkipTime() {
  cGameController* c = GetController();
  if (!c) return;
  const float time = c->GetSkipTime(GetSettingsPath());
  if (time != skipTime) {
    skipTime = time;
    skipCharge = std::clamp(skipCharge, 0.0f, std::max(time, 0.0f));
  }
  skipRecharges = ReadSkipRecharges();
}

void cMinigameState::Start() {
  if (complete) return;
  skipCharge = 0;
  skipReadyTold = false;
  chargePauseTold = false;
  m_startClockMs = RO50::TPlatform::GetInstance()->GetTime();
  started = true;
  playTime = 0;
  complete = false;
  // Every frame out at once: a frame shown from the last game (or never hidden since it was
  // loaded) would show full from the first moment instead of filling over its share of the
  // skip time.
  for (cObject* frames : {frameObject, secondFrameObject})
    if (frames)
      for (cGraphics* g : frames->GetGraphicsList()) {
        g->SetVisible(false, 0);
        g->SetOpacity(0);
      }
  RefreshSkipTime();
  pfWriteTrace("minigame '%s' started: the skip charges in %.1f s", GetName(), double(skipTime));
  if (showGui) ShowMinigameGUI(true);
  cGameController* c = GetController();
  if (!c) return;
  cObject* activeRoot = c->GetActiveRoot();
  cObject* location = c->GetCurrentLocationRoot();
  if (activeRoot && activeRoot != location) {
    if (cObject* opener = cObject::FindObjectThatShows(location, activeRoot->GetName()))
      opener->SetHintPriority(120);
    c->RefreshItemMakerIndicators();
  }
}

namespace {
// The object that hears a mini-game's completion and reset: the item maker while it shows,
// else the location.
cObject* MinigameEventTarget(cGameController& c) {
  cObject* maker = c.inventory.itemMakerRoot;
  if (maker && maker->IsVisible()) return maker;
  return c.GetCurrentLocationRoot();
}

void AddAward(const char* award) {
  if (cAchievementsState* achievements = GetAchievementsState())
    achievements->AddAwardProgress(award, 1, true);
}

// Whether the solved puzzle is still on show, so that an award of its completion waits rather
// than pop up over it: while the room is being left (the award then shows in the next one),
// while input is held for the solved picture, while a window (the puzzle's own panel or
// close-up) stays open and while a cut-scene plays. Its leaving waits for nothing.
bool SolvedPuzzleOnShow() {
  const cGameController* c = gApplication->gameController;
  if (!c) return false;
  return c->IsSwitching() || !c->IsInputAllowed() ||
         c->GetActiveRoot() != c->GetCurrentLocationRoot() ||
         GetCurrentStateId() == kStateCutscene;
}
}  // namespace

void cMinigameState::Complete(cObject* sender) {
  if (complete) return;
  complete = true;
  started = false;
  if (skipButton) {
    if (skipButton->IsEnabled()) skipButton->SetEnabled(false, false);
    SetCooldownValue(skipButton, 0);
  }
  cGameController* c = GetController();
  const bool skipped = NameContainsSkip(sender);
  m_solvedBySkip = skipped;
  LayDeclaredSolution();
  ShowSolved();
  ShowSolvedLook(true, kSolvedSignFade);
  // Told before the room's own handlers run, so that what they start (a pause over the solved
  // picture, the way out) can be timed from it.
  pfWriteTrace("minigame '%s' complete%s", GetName(), skipped ? " (skipped)" : "");
  SendRoomEvent(OnComplete);
  ShowMinigameGUI(false);
  if (awardsEnabled) {
    if (cAchievementsState* achievements = GetAchievementsState())
      achievements->HoldAwardMessages(SolvedPuzzleOnShow);
    if (skipCharge < skipTime) {
      for (const char* award : {"award_mg_before_skip_1", "award_mg_before_skip_2",
                                "award_mg_before_skip_3", "award_mg_before_skip_4",
                                "award_mg_before_skip_5"})
        AddAward(award);
    }
    if (!skipped) {
      for (const char* award : {"award_mg_without_skipping_1", "award_mg_without_skipping_2",
                                "award_mg_without_skipping_3", "award_mg_without_skipping_4"})
        AddAward(award);
      if (playTime > 300) AddAward("award_time_to_win1");
    }
  }
  if (!c) return;
  cObject* activeRoot = c->GetActiveRoot();
  cObject* location = c->GetCurrentLocationRoot();
  if (activeRoot && activeRoot != location) {
    if (cObject* opener = cObject::FindObjectThatShows(location, activeRoot->GetName()))
      opener->SetHintPriority(100);
    c->RefreshItemMakerIndicators();
  }
  c->SetFlag(std::string(GetName()) + "_complete", true);
  BeginSolvedHold();
}

void cMinigameState::LayDeclaredSolution() {
  cGameController* c = GetController();
  TiXmlNode* node = FindSettingsNode();
  // The location holds the puzzle, in itself or in a panel of it; a window over it (a help
  // page) holds none of its pieces.
  cObject* root = c ? c->GetCurrentLocationRoot() : nullptr;
  if (!node || !root) return;
  XmlForEachChild(node, "solved", [&](TiXmlNode* e) {
    std::string objectName;
    XmlGetString(e, "object", objectName);
    cObject* o = objectName.empty() ? nullptr : root->FindChild(objectName, true);
    if (!o) {
      pfWriteDbg("%s: solved place of '%s': no such object in the scene\n", GetName(),
                 objectName.c_str());
      return true;
    }
    RO50::TVec2 at = o->GetPosition();
    const bool hasX = XmlGetFloat(e, "x", at.x);
    const bool hasY = XmlGetFloat(e, "y", at.y);
    if (hasX || hasY)
      // At once, cutting short a move under way (a piece the last move sent elsewhere).
      o->AnimateChannel(eChannelPosition, 0, false, false, false, at);
    return true;
  });
  XmlForEachChild(node, "solved_flag", [&](TiXmlNode* e) {
    std::string flag;
    bool value = true;
    XmlGetString(e, "name", flag);
    XmlGetBool(e, "value", value);
    if (!flag.empty()) c->SetFlag(flag, value);
    return true;
  });
}

cObject* cMinigameState::FindSolvedSign() const {
  cGameController* c = GetController();
  if (!c) return nullptr;
  if (!solvedSign.empty()) {
    cObject* room = c->GetCurrentLocationRoot();
    return room ? room->FindChild(solvedSign, true) : nullptr;
  }
  cObject* gui = c->GetMainGuiRoot();
  return gui ? gui->FindChild(kSolvedSignName, true) : nullptr;
}

void cMinigameState::ShowSolvedLook(bool solved, float fade) {
  cGameController* c = GetController();
  if (!c) return;
  // Only what is not as it should be changes: a call on a piece already right would cut short
  // its fade (the room appearing around it).
  auto show = [fade](cObject* o, bool visible) {
    if (o && o->IsVisible() != visible) o->SetVisible(visible, fade, false);
  };
  cObject* sign = FindSolvedSign();
  TiXmlNode* node = FindSettingsNode();
  if (sign && solvedSign.empty()) {
    // The GUI's sign serves every room: each moves it off its own pieces and headings.
    RO50::TVec2 shift(0, 0);
    XmlGetFloat(node, "solved_sign_dx", shift.x);
    XmlGetFloat(node, "solved_sign_dy", shift.y);
    if (sign->GetPosition().x != shift.x || sign->GetPosition().y != shift.y) {
      sign->SetPosition(shift);
      sign->InvalidateTransform();
    }
  }
  show(sign, solved);
  // A solved room offers no way to play on: the mini-game buttons go (a plain puzzle shows
  // them again at its Start).
  if (solved) ShowMinigameGUI(false);
  cObject* room = c->GetCurrentLocationRoot();
  if (!room || !node) return;
  XmlForEachChild(node, "solved", [&](TiXmlNode* e) {
    bool visible = true;
    if (!XmlGetBool(e, "visible", visible)) return true;
    std::string objectName;
    XmlGetString(e, "object", objectName);
    cObject* o = objectName.empty() ? nullptr : room->FindChild(objectName, true);
    // LayDeclaredSolution reports a missing object.
    show(o, solved ? visible : !visible);
    return true;
  });
}

void cMinigameState::BeginSolvedHold() {
  cGameController* c = GetController();
  // A room that ended the mini-game from its OnComplete has taken its own way.
  if (!c || !active) return;
  // Solved under a window (the piece in hand laid home by the window's opening, by a way out
  // or by a save, or a move made while the in-game menu paused the room): locked now, the
  // window could never be closed and the hold, paused with the room, would never end. The
  // hold and its way out wait for the room to be in view again; a way out taken meanwhile
  // leaves with the puzzle solved and no hold.
  if (lockDepth > 0 || c->IsPuttingHeldBack() || c->IsWindowOverRoom()) {
    WaitForWindow();
    return;
  }
  m_holdWaits = false;
  if (solvedHold <= 0) {
    TakeWayOut();
    return;
  }
  solvedHoldLeft = solvedHold;
  // The hold owns the lock: the room's own update (the collapse board gives input back every
  // frame it is idle) or script cannot end it early. Saved with a game, the lock outlasts the
  // hold by a second, so that no click lands while the way out begins to leave the room; a
  // way out that stays gives input back at once.
  c->HoldInput(this, std::string("the solved picture of minigame '") + GetName() + "'",
               solvedHold + 1.0f);
  pfWriteTrace("minigame '%s': the solved picture holds for %.1f s (game time %.3f s)",
               GetName(), double(solvedHold), m_gameTime);
}

void cMinigameState::WaitForWindow() {
  if (!m_holdWaits)
    pfWriteTrace("minigame '%s': the solved picture waits for the window over it", GetName());
  m_holdWaits = true;
}

void cMinigameState::EndSolvedHold() {
  // The hold as the game's own clock ran it: on a machine too slow for its frames the game's
  // time falls behind the wall clock's, and the hold with it.
  const double held = double(solvedHold - std::min(solvedHoldLeft, 0.0f));
  solvedHoldLeft = -1;
  pfWriteTrace("minigame '%s': the way out after %.2f s (game time %.3f s)", GetName(), held,
               m_gameTime);
  cGameController* c = GetController();
  // Still locked, the way out may take input over (a location switch gives it back).
  if (c) c->ReleaseInputHold(this);
  TakeWayOut();
  // The switch the way out began, on the same clock: the hold bounds it from both ends.
  if (c && c->IsSwitching())
    pfWriteTrace("minigame '%s': the switch begun with the way out (game time %.3f s)",
                 GetName(), m_gameTime);
  if (c && !c->IsSwitching()) c->AllowInput(true, true, 0);
}

void cMinigameState::TakeWayOut() { SendRoomEvent(OnSuccess); }

void cMinigameState::SendRoomEvent(int event) {
  cGameController* c = GetController();
  if (!c) return;
  // The room's handlers tell which puzzle it is by its name flag, and a skip by its own.
  const std::string nameFlag = std::string("$") + GetName();
  if (m_solvedBySkip) c->SetFlag("$minigame_skipped", true);
  c->SetFlag(nameFlag, true);
  if (cObject* target = MinigameEventTarget(*c)) target->OnEvent(event, false);
  c->SetFlag(nameFlag, false);
  c->SetFlag("$minigame_skipped", false);
}

void cMinigameState::ResetPuzzle() {
  if (!started || complete) return;
  cGameController* c = GetController();
  if (!c) return;
  // What the pointer holds goes back before the pieces are laid out anew.
  c->PutHeldBack();
  const std::string nameFlag = std::string("$") + GetName();
  c->SetFlag(nameFlag, true);
  if (cObject* target = MinigameEventTarget(*c)) target->OnEvent(OnReset, false);
  c->SetFlag(nameFlag, false);
}

void cMinigameState::ShowMinigameGUI(bool show) {
  cGameController* c = GetController();
  if (!c) return;
  const std::string nameFlag = std::string("$") + GetName();
  c->SetFlag(nameFlag, true);
  cObject* gui = c->GetMainGuiRoot();
  if (gui) {
    ShowObject(gui->FindChild("hint", true), !(show && showSkip), 0);
    // The GUI's own skip button, whatever name the mini-game's skip button has.
    ShowObject(gui->FindChild(kDefaultSkipName, true), show && showSkip, 0);
    if (cObject* help = gui->FindChild("help", true)) {
      // Hidden at once first, so that it fades in afresh (and leaves the modal stack).
      if (help->IsVisible()) help->SetVisible(false, 0, false);
      help->SetVisible(show && showPanel, c->defaultFadeTime, false);
    }
  }
  ShowObject(additionalSkipButton, show && showSkip, c->defaultFadeTime);
  if (gui) ShowObject(gui->FindChild("minigame_reset", true), show && showReset, 0);
  cGoalsList& goals = cGoalsList::Instance();
  ShowObject(goals.panel, !show && !goals.goals.empty(), 0);
  if (gui) {
    const bool offer = !complete && started && show && match3Alternative;
    c->SendMessage(gui, offer ? "$match3_btn_show" : "$match3_btn_hide", false);
  }
  c->SetFlag(nameFlag, false);
}

void cMinigameState::Reset() {
  if (cGameController* c = GetController()) c->ReleaseInputHold(this);
  solvedHoldLeft = -1;
  m_holdWaits = false;
  skipCharge = 0;
  skipTime = 0;
  playTime = 0;
  started = false;
  complete = false;
  skipButton = nullptr;
  additionalSkipButton = nullptr;
  // The lamps are found again with the skip button at the next entry.
  frameObject = nullptr;
  secondFrameObject = nullptr;
  m_asRead.reset();
  ShowMinigameGUI(false);
  if (solvedSign.empty()) ShowObject(FindSolvedSign(), false, 0);
  cGameState::Reset();
}

void cMinigameState::SaveState(cPropertyBag& bag) {
  if (!m_asRead) {
    SaveBoard(bag);
    return;
  }
  for (const auto& [key, bytes] : *m_asRead)
    bag.SetBlob(int32_t(bytes.size()), key, bytes.data());
}

void cMinigameState::LoadState(cPropertyBag& bag) {
  m_asRead.emplace();
  for (int i = 0; i < bag.GetCount(); ++i) {
    std::string key = bag.GetKey(unsigned(i));
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (bag.GetRaw(key, data, size) && data && size > 0)
      m_asRead->emplace_back(std::move(key), std::vector<uint8_t>(data, data + size));
  }
  LoadBoard(bag);
}

void cMinigameState::SaveBoard(cPropertyBag& bag) {
  const uint8_t startedByte = started ? 1 : 0;
  const uint8_t completeByte = complete ? 1 : 0;
  bag.SetBlob(1, "started", &startedByte);
  bag.SetBlob(1, "complete", &completeByte);
}

void cMinigameState::DescribeSavedState(cSavedLayout& layout) const {
  layout.Bool("started").Bool("complete");
}

void cMinigameState::LoadBoard(cPropertyBag& bag) {
  bag.GetBool("started", started);
  bag.GetBool("complete", complete);
}

bool cMinigameState::IsSavingEnabled() const {
  const cGameController* c = gApplication ? gApplication->gameController : nullptr;
  return savingEnabled && !(c && c->IsReplay());
}

void cMinigameState::ReadSavingEnabled() {
  if (TiXmlNode* node = FindSettingsNode()) XmlGetBool(node, "saving_enabled", savingEnabled);
}

TiXmlNode* cMinigameState::FindSettingsNode() const {
  cGameController* c = GetController();
  return c && c->gameSettings.loaded ? XmlFindPath(c->gameSettings, GetSettingsPath().c_str())
                                     : nullptr;
}

// ---- cMinigameStateEx ----

cMinigameStateEx::stSettingsNode cMinigameStateEx::GetSettingsNode() const {
  stSettingsNode settings;
  if (cGameController* c = GetController(); c && c->gameSettings.loaded) {
    settings.document = &c->gameSettings;
    settings.node = FindSettingsNode();
  }
  return settings;
}

bool cMinigameStateEx::OnFirstEntry() {
  stSettingsNode settings = GetSettingsNode();
  LoadField(settings);
  return true;
}

void cMinigameStateEx::PreInit() {
  if (loaded) return;
  stSettingsNode settings = GetSettingsNode();
  InitField(settings);
}

void cMinigameStateEx::Reset() {
  cMinigameState::Reset();
  ResetField();
}

bool CollapseGameHasGame(const std::string& name) {
  auto* game = dynamic_cast<cMinigameState*>(GetGameState(kStateMatch3Collapse));
  return game && game->HasGame(name);
}
