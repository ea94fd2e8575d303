#pragma once
// The handlers of the 61 commands that every game state offers (ApplyAbility shares the
// handler of GetItemFromAbilitiesPanel, so there are 60). Each is a plain handler (event id,
// target object); its result is not used by the command lookup. The bodies belong to the
// panels and screens that the commands drive (options dialog, guide, tasks board, overlays,
// difficulty and custom-mode dialog); a body whose subsystem is not built yet does nothing but
// say so in the debug output.
enum enEventType : int;
class cObject;

#define KS_PENDING_GLOBAL_COMMANDS(X) \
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
  X(OptionsWidescreenOn)      \
  X(GuideNextPage)            \
  X(GuidePrevPage)            \
  X(GuideFirstPage)           \
  X(GuideShowPreview)         \
  X(GuideHidePreview)         \
  X(GuideToggleChapter)       \
  X(GoalsNextPage)            \
  X(GoalsPrevPage)            \
  X(GoalsLastPage)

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

#define KS_GLOBAL_COMMANDS(X) \
  KS_PENDING_GLOBAL_COMMANDS(X) KS_DIFFICULTY_GLOBAL_COMMANDS(X) KS_OVERLAY_GLOBAL_COMMANDS(X)

#define KS_DECLARE_GLOBAL_COMMAND(name) bool name(enEventType event, cObject* target);
KS_GLOBAL_COMMANDS(KS_DECLARE_GLOBAL_COMMAND)
#undef KS_DECLARE_GLOBAL_COMMAND

// Fills the options dialog's controls from the current settings. Also called by the application
// right after a full-screen toggle and at the next draw, as (11, null).
bool OpenOptionsDialog(enEventType event, cObject* sender);

