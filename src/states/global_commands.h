#pragma once
// The handlers of the 61 commands that every game state offers (ApplyAbility shares the
// handler of GetItemFromAbilitiesPanel, so there are 60). Each is a plain handler (event id,
// target object); its result is not used by the command lookup. The bodies belong to the
// panels and screens that the commands drive: the panels' own (options dialog, guide, tasks
// board) are declared in panels/panel_commands.h, this folder's (overlays, difficulty and
// custom-mode dialog) below.
#include "panels/panel_commands.h"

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

#define KS_STATE_GLOBAL_COMMANDS(X) \
  KS_DIFFICULTY_GLOBAL_COMMANDS(X) KS_OVERLAY_GLOBAL_COMMANDS(X)

#define KS_DECLARE_GLOBAL_COMMAND(name) bool name(enEventType event, cObject* target);
KS_STATE_GLOBAL_COMMANDS(KS_DECLARE_GLOBAL_COMMAND)
#undef KS_DECLARE_GLOBAL_COMMAND

// Adds the 38 commands above (ApplyAbility as a second name of GetItemFromAbilitiesPanel) to
// the global commands.
void RegisterStateCommands();
