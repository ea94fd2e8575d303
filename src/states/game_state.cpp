/*
 * Gives game states their command lookup and the default answers of their hooks. Construction
 * copies a table of global commands into handlers; a state can then add or replace entries through
 * RegisterHandler, or hand over callback objects through RegisterCallback. CallHandler and
 * CallLocalCallback each search one of these two maps, so a caller that wants both has to try
 * both. They share commandText, which carries a command's text while it runs.
 */
#include "states/game_state.h"

#include <cstring>

#include "app/application.h"
#include "states/global_commands.h"

namespace {
struct stGlobalCommand {
  const char* name;
  cGameState::tHandler handler;
};

// Registration order of the global commands.
const stGlobalCommand kGlobalCommands[] = {
    {"ShowIngameMenu", ShowIngameMenu},
    {"OpenOptionsDialog", OpenOptionsDialog},
    {"CloseOptionsDialog", CloseOptionsDialog},
    {"CancelOptionsChanges", CancelOptionsChanges},
    {"OptionsCustomCursorsOff", OptionsCustomCursorsOff},
    {"OptionsCustomCursorsOn", OptionsCustomCursorsOn},
    {"OptionsWindow", OptionsWindow},
    {"OptionsFullscreen", OptionsFullscreen},
    {"OptionsSoundVolume", OptionsSoundVolume},
    {"OptionsMusicVolume", OptionsMusicVolume},
    {"OptionsVOVolume", OptionsVOVolume},
    {"OptionsBrightnessVolume", OptionsBrightnessVolume},
    {"OptionsWidescreenOff", OptionsWidescreenOff},
    {"OptionsWidescreenOn", OptionsWidescreenOn},
    {"GuideNextPage", GuideNextPage},
    {"GuidePrevPage", GuidePrevPage},
    {"GuideFirstPage", GuideFirstPage},
    {"GuideShowPreview", GuideShowPreview},
    {"GuideHidePreview", GuideHidePreview},
    {"GuideToggleChapter", GuideToggleChapter},
    {"GoalsNextPage", GoalsNextPage},
    {"GoalsPrevPage", GoalsPrevPage},
    {"GoalsLastPage", GoalsLastPage},
    {"ShowAchievements", ShowAchievements},
    {"HideAwardMessage", HideAwardMessage},
    {"ShowCollections", ShowCollections},
    {"HideCollectionsMessage", HideCollectionsMessage},
    {"ShowShop", ShowShop},
    {"GetItemFromAbilitiesPanel", GetItemFromAbilitiesPanel},
    {"ApplyAbility", GetItemFromAbilitiesPanel},
    {"RefreshAbilitiesPanel", RefreshAbilitiesPanel},
    {"ChangeDifficulty", ChangeDifficulty},
    {"ShowTutorialOn", ShowTutorialOn},
    {"ShowTutorialOff", ShowTutorialOff},
    {"ShowMapObjectivesOn", ShowMapObjectivesOn},
    {"ShowMapObjectivesOff", ShowMapObjectivesOff},
    {"ShowInterestAreasOn", ShowInterestAreasOn},
    {"ShowInterestAreasOff", ShowInterestAreasOff},
    {"ShowPlusIndicatorOn", ShowPlusIndicatorOn},
    {"ShowPlusIndicatorOff", ShowPlusIndicatorOff},
    {"ShowSparklesHopOn", ShowSparklesHopOn},
    {"ShowSparklesHopOff", ShowSparklesHopOff},
    {"ShowContextualCursorsOn", ShowContextualCursorsOn},
    {"ShowContextualCursorsOff", ShowContextualCursorsOff},
    {"ShowHelpMessagesOn", ShowHelpMessagesOn},
    {"ShowHelpMessagesOff", ShowHelpMessagesOff},
    {"HopPenaltyOn", HopPenaltyOn},
    {"HopPenaltyOff", HopPenaltyOff},
    {"HintOn", HintOn},
    {"HintOff", HintOff},
    {"GlittersOn", GlittersOn},
    {"GlittersOff", GlittersOff},
    {"SkipOn", SkipOn},
    {"SkipOff", SkipOff},
    {"SkipTimeRechargeChange", SkipTimeRechargeChange},
    {"HintTimeRechargeChange", HintTimeRechargeChange},
    {"GlintTimeChange", GlintTimeChange},
    {"HopsPenaltyTimeChange", HopsPenaltyTimeChange},
    {"UpdateDifficultySettings", UpdateDifficultySettings},
    {"HintTeleportOk", HintTeleportOk},
    {"HintTeleportCancel", HintTeleportCancel},
};
// A command added to the table must change this count too. A name entered twice is not caught
// here: the constructor would keep the later handler.
static_assert(sizeof(kGlobalCommands) / sizeof(kGlobalCommands[0]) == 61);
}  // namespace

// The table goes in before a derived constructor's body runs, so a handler registered there under
// the same name replaces the global one.
cGameState::cGameState() {
  for (const auto& c : kGlobalCommands) handlers[c.name] = c.handler;
}

// The derived part is already destroyed here, so the destructors of the callbacks that binders
// owns must not use it.
cGameState::~cGameState() {
  binders.clear();
  handlers.clear();
  commandText.clear();
}

// The controller is read again at each entry, so gApplication must exist by then; Leave clears
// active but keeps the pointer.
void cGameState::Enter() {
  active = true;
  controller = gApplication->gameController;
}

void cGameState::PreInit() {}
void cGameState::OnLocationChange() {}
bool cGameState::IsLocationState() const { return true; }
void cGameState::Leave() { active = false; }
void cGameState::LoadConfig() {}
void cGameState::Draw() {}
void cGameState::Update(float) {}
void cGameState::OnEvent(enEventType, cObject*) {}
void cGameState::SaveState(cPropertyBag&) {}
void cGameState::LoadState(cPropertyBag&) {}

// Handlers and callbacks stay registered, so commands can still be found after a reset.
void cGameState::Reset() {
  loaded = false;
  active = false;
  lockDepth = 0;
}

bool cGameState::IsSavingEnabled() const { return true; }
bool cGameState::UpdateWhenPaused() const { return false; }
bool cGameState::NeedsExitStep() const { return false; }
void cGameState::ExitStep() {}

// True means that the name was found; the handler's own result is dropped.
bool cGameState::CallHandler(const std::string& name, enEventType event, cObject* target,
                             const char* text) {
  auto it = handlers.find(name);
  if (it == handlers.end()) return false;
  if (text) commandText = text;
  it->second(event, target);
  // Cleared so that a later command without text does not see this one's. A nested command on the
  // same state clears it as well, so a handler must read its text before it calls another.
  commandText.clear();
  return true;
}

bool cGameState::CallLocalCallback(const std::string& name, enEventType event,
                                   cObject* target, const char* text) {
  auto it = binders.find(name);
  if (it == binders.end()) return false;
  if (text) commandText = text;
  // The callback must not register its own name again from inside Invoke, since RegisterCallback
  // would delete the object that is running.
  it->second->Invoke(event, target);
  commandText.clear();
  return true;
}

void cGameState::RegisterHandler(const std::string& name, tHandler handler) {
  handlers[name] = handler;
}

void cGameState::RegisterCallback(const std::string& name,
                                  std::unique_ptr<cLocalCallback> callback) {
  binders[name] = std::move(callback);
}
