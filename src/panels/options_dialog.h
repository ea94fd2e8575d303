#pragma once
// The options dialog: volumes, brightness, display mode (full screen or window, normal or
// wide) and the game's own cursors. The dialog is content, an object "options_dlg" in the
// in-game menu, the current location or the GUI root, whose sliders and buttons run the
// options commands of every game state (declared with the other global commands in
// panels/panel_commands.h). Volumes follow the sliders live and reach the player's profile
// only when the dialog is closed with OK; brightness, cursors and display mode are stored at
// once. Opening the dialog copies the settings, which Cancel writes back.
class cObject;

// The dialog: the sender when given (the dialog's own event ran the command); else the first
// "options_dlg" found in the in-game menu (not while the main menu is the current state), the
// current location's root, then the GUI root. Null without a game controller.
cObject* FindOptionsDialog(cObject* sender);
// Filled by OpenOptionsDialog and not yet closed by CloseOptionsDialog.
bool IsOptionsDialogOpen();
// Forgets an open dialog (a new controller, tests).
void ResetOptionsDialog();
