#pragma once
// The commands every game state offers whose bodies belong to the panels: the in-game menu and
// the options dialog, the strategy guide and the tasks board. Each is a plain handler (event
// id, target object); its result is not used by the command lookup. RegisterPanelCommands adds
// them to every state's commands (AddGlobalCommand) at start-up.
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

#define KS_PANEL_GLOBAL_COMMANDS(X) \
  KS_OPTIONS_GLOBAL_COMMANDS(X) KS_GUIDE_GLOBAL_COMMANDS(X) KS_TASKS_BOARD_GLOBAL_COMMANDS(X)

#define KS_DECLARE_GLOBAL_COMMAND(name) bool name(enEventType event, cObject* target);
KS_PANEL_GLOBAL_COMMANDS(KS_DECLARE_GLOBAL_COMMAND)
#undef KS_DECLARE_GLOBAL_COMMAND

// Fills the options dialog's controls from the current settings. Also called by the application
// right after a full-screen toggle and at the next draw, as (11, null).
bool OpenOptionsDialog(enEventType event, cObject* sender);

// Adds the 23 commands above (OpenOptionsDialog among them) to the global commands.
void RegisterPanelCommands();
