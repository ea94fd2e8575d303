/*
 * Supplies the base behaviour of a game state and the process-wide table of commands that states
 * start with. A state copies that table when it is constructed, so a command added afterwards
 * reaches only states made later. Commands run by name through two separate lookups, plain
 * functions in handlers and owned callback objects in binders, and both pass their argument text
 * through the shared commandText. Most of the virtual methods do nothing or give a fixed answer,
 * which a derived state overrides where it differs.
 */
#include "app/game_state.h"

#include "app/application.h"

namespace {
// The commands every state starts with, by name; filled by the modules that own their bodies.
std::map<std::string, cGameState::tHandler>& GlobalCommandTable() {
  // Built on the first call, so the table exists whichever module adds a command first.
  static std::map<std::string, cGameState::tHandler> table;
  return table;
}
}  // namespace

void AddGlobalCommand(const std::string& name, cGameState::tHandler handler) {
  // Null is dropped here, so a name present in the table has a function behind it;
  // MissingGlobalCommands relies on that and tests only for the name.
  if (handler) GlobalCommandTable()[name] = handler;
}

size_t GetGlobalCommandCount() { return GlobalCommandTable().size(); }

std::vector<std::string> MissingGlobalCommands() {
  // The commands whose bodies only a layer above has (the panels' and the states'): the GUI
  // files' buttons and the states call them by name, and without a handler they would
  // silently do nothing.
  static const char* const kFromAbove[] = {
    "ShowIngameMenu", "CloseOptionsDialog", "CancelOptionsChanges", "OptionsCustomCursorsOff",
    "OptionsCustomCursorsOn", "OptionsWindow", "OptionsFullscreen", "OptionsSoundVolume",
    "OptionsMusicVolume", "OptionsVOVolume", "OptionsBrightnessVolume", "OptionsWidescreenOff",
    "OptionsWidescreenOn", "GuideNextPage", "GuidePrevPage", "GuideFirstPage",
    "GuideShowPreview", "GuideHidePreview", "GuideToggleChapter", "GoalsNextPage",
    "GoalsPrevPage", "GoalsLastPage", "GetItemFromAbilitiesPanel", "RefreshAbilitiesPanel",
    "ChangeDifficulty", "ShowTutorialOn", "ShowTutorialOff", "ShowMapObjectivesOn",
    "ShowMapObjectivesOff", "ShowInterestAreasOn", "ShowInterestAreasOff",
    "ShowPlusIndicatorOn", "ShowPlusIndicatorOff", "ShowSparklesHopOn", "ShowSparklesHopOff",
    "ShowContextualCursorsOn", "ShowContextualCursorsOff", "ShowHelpMessagesOn",
    "ShowHelpMessagesOff", "HopPenaltyOn", "HopPenaltyOff", "HintOn", "HintOff", "GlittersOn",
    "GlittersOff", "SkipOn", "SkipOff", "SkipTimeRechargeChange", "HintTimeRechargeChange",
    "GlintTimeChange", "HopsPenaltyTimeChange", "UpdateDifficultySettings", "HintTeleportOk",
    "HintTeleportCancel", "ShowAchievements", "HideAwardMessage", "ShowCollections",
    "HideCollectionsMessage", "ShowShop", "OpenOptionsDialog", "ApplyAbility",
  };
  std::vector<std::string> missing;
  for (const char* name : kFromAbove)
    if (!GlobalCommandTable().count(name)) missing.push_back(name);
  return missing;
}

// Each state gets its own copy, so RegisterHandler on one state changes neither the table nor the
// other states.
cGameState::cGameState() : handlers(GlobalCommandTable()) {}

cGameState::~cGameState() {
  binders.clear();
  handlers.clear();
  commandText.clear();
}

void cGameState::Enter() {
  active = true;
  // Read again at each entry, so the state follows the controller the application holds at that
  // moment. An override that needs either field must call this base version.
  controller = gApplication->gameController;
}

void cGameState::PreInit() {}
void cGameState::OnLocationChange() {}
bool cGameState::IsLocationState() const { return true; }
bool cGameState::ShowsGui() const { return false; }
// Only active is cleared: loaded and lockDepth outlast leaving the state, until Reset.
void cGameState::Leave() { active = false; }
void cGameState::LoadConfig() {}
void cGameState::Draw() {}
void cGameState::Update(float) {}
void cGameState::OnEvent(enEventType, cObject*) {}
void cGameState::PutHeldBack() {}
void cGameState::SaveState(cPropertyBag&) {}
void cGameState::LoadState(cPropertyBag&) {}
void cGameState::DescribeSavedState(cSavedLayout&) const {}
bool cGameState::DescribeOwnedSection(const std::string&, const tSavedRecord&,
                                      cSavedLayout&) const {
  return false;
}

void cGameState::Reset() {
  loaded = false;
  active = false;
  lockDepth = 0;
}

bool cGameState::IsSavingEnabled() const { return true; }
// With false, cApplication::Update skips the state while the application is inactive or no time
// has passed.
bool cGameState::UpdateWhenPaused() const { return false; }
cGameState* cGameState::ActiveInstance() { return this; }
void cGameState::OnDifficultyChanged() {}
std::optional<bool> cGameState::MinigameUnderway() const { return std::nullopt; }

void cGameState::CollectEntryPictures(std::vector<std::string>& /*names*/) const {}

bool cGameState::PrepareEntry(double /*budgetMs*/) { return true; }

bool cGameState::AnswersToName(const std::string& name) {
  // GetName may return null, and such a state answers to no name.
  const char* own = GetName();
  return own && name == own;
}
bool cGameState::NeedsExitStep() const { return false; }
void cGameState::ExitStep() {}

bool cGameState::CallHandler(const std::string& name, enEventType event, cObject* target,
                             const char* text) {
  auto it = handlers.find(name);
  if (it == handlers.end()) return false;
  // Null text leaves commandText as it was. A command that runs another one on the same state must
  // read its text first, because the inner call clears it on the way out.
  if (text) commandText = text;
  it->second(event, target);
  commandText.clear();
  return true;
}

bool cGameState::CallLocalCallback(const std::string& name, enEventType event,
                                   cObject* target, const char* text) {
  auto it = binders.find(name);
  if (it == binders.end()) return false;
  if (text) commandText = text;
  // The command must not register its own name again while it runs: that would destroy the
  // callback being invoked.
  it->second->Invoke(event, target);
  commandText.clear();
  return true;
}

void cGameState::RegisterHandler(const std::string& name, tHandler handler) {
  handlers[name] = handler;
}

void cGameState::RegisterCallback(const std::string& name,
                                  std::unique_ptr<cLocalCallback> callback) {
  // Replacing an entry destroys the earlier callback, so pointers to it taken through GetCallbacks
  // become invalid.
  binders[name] = std::move(callback);
}
