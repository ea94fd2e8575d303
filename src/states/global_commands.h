#pragma once
// The handlers of the 61 commands that every game state offers (ApplyAbility shares the
// handler of GetItemFromAbilitiesPanel, so there are 60). Each is a plain handler (event id,
// target object); its result is not used by the command lookup. The bodies belong to the
// panels and screens that the commands drive (options dialog, guide, tasks board, overlays,
// difficulty and custom-mode dialog).
enum enEventType : int;
class cObject;

// The in-game menu's and the options dialog's commands, whose bodies live with the dialog
// (OpenOptionsDialog is declared on its own below).
#define KS_OPTIONS_GLOBAL_COMMANDS(X) \
  X(ShowIngameMenu)           \
  X(CloseOptionsDialog)       \
  X(CancelOptionsChanges)     \
  X(OptionsCustomCursorsOff)  \
  X(OptionsCustomCursorsOn)   \
  X(OptionsWindow)            \
  X(OptionsFullscreen)        \
  X(OptionsSoundVolume)       \
  X(OptionsMusicVolume)       \
  X(OptionsVOVolume)          \
  X(OptionsBrightnessVolume)  \
  X(OptionsWidescreenOff)     \
  X(OptionsWidescreenOn)

// The difficulty and custom-mode dialog, the abilities panel and the hint teleport window
// (difficulty_commands.cpp).
#define KS_DIFFICULTY_GLOBAL_COMMANDS(X) \
  X(GetItemFromAbilitiesPanel) \
  X(RefreshAbilitiesPanel)    \
  X(ChangeDifficulty)         \
  X(ShowTutorialOn)           \
  X(ShowTutorialOff)          \
  X(ShowMapObjectivesOn)      \
  X(ShowMapObjectivesOff)     \
  X(ShowInterestAreasOn)      \
  X(ShowInterestAreasOff)     \
  X(ShowPlusIndicatorOn)      \
  X(ShowPlusIndicatorOff)     \
  X(ShowSparklesHopOn)        \
  X(ShowSparklesHopOff)       \
  X(ShowContextualCursorsOn)  \
  X(ShowContextualCursorsOff) \
  X(ShowHelpMessagesOn)       \
  X(ShowHelpMessagesOff)      \
  X(HopPenaltyOn)             \
  X(HopPenaltyOff)            \
  X(HintOn)                   \
  X(HintOff)                  \
  X(GlittersOn)               \
  X(GlittersOff)              \
  X(SkipOn)                   \
  X(SkipOff)                  \
  X(SkipTimeRechargeChange)   \
  X(HintTimeRechargeChange)   \
  X(GlintTimeChange)          \
  X(HopsPenaltyTimeChange)    \
  X(UpdateDifficultySettings) \
  X(HintTeleportOk)           \
  X(HintTeleportCancel)

// The overlays' commands, whose bodies live with their states.
#define KS_OVERLAY_GLOBAL_COMMANDS(X) \
  X(ShowAchievements)                 \
  X(HideAwardMessage)                 \
  X(ShowCollections)                  \
  X(HideCollectionsMessage)           \
  X(ShowShop)

// The strategy guide's commands, whose bodies live with the guide (panels/guide.cpp).
#define KS_GUIDE_GLOBAL_COMMANDS(X) \
  X(GuideNextPage)                  \
  X(GuidePrevPage)                  \
  X(GuideFirstPage)                 \
  X(GuideShowPreview)               \
  X(GuideHidePreview)               \
  X(GuideToggleChapter)

// The tasks board's page commands (panels/tasks_board.cpp).
#define KS_TASKS_BOARD_GLOBAL_COMMANDS(X) \
  X(GoalsNextPage)                        \
  X(GoalsPrevPage)                        \
  X(GoalsLastPage)

#define KS_GLOBAL_COMMANDS(X)                                                       \
  KS_OPTIONS_GLOBAL_COMMANDS(X) KS_DIFFICULTY_GLOBAL_COMMANDS(X) KS_GUIDE_GLOBAL_COMMANDS(X) \
      KS_OVERLAY_GLOBAL_COMMANDS(X) KS_TASKS_BOARD_GLOBAL_COMMANDS(X)

#define KS_DECLARE_GLOBAL_COMMAND(name) bool name(enEventType event, cObject* target);
KS_GLOBAL_COMMANDS(KS_DECLARE_GLOBAL_COMMAND)
#undef KS_DECLARE_GLOBAL_COMMAND

// Fills the options dialog's controls from the current settings. Also called by the application
// right after a full-screen toggle and at the next draw, as (11, null).
bool OpenOptionsDialog(enEventType event, cObject* sender);

