#pragma once
// cOverlayState: the shared behaviour of the screens shown over another state (achievements,
// collections, shop). Opening one remembers the state it was opened from, requests its own id
// and, where the state underneath allows saving, saves the game first; while it is current it
// draws that state first and its own screen on top; once its screen has been hidden it asks
// for that state back. Leaving it removes its id from the state history, so popping the
// history never returns to it. The overlays are never saved under their own names: a shutdown
// while one is current first returns to the state underneath (NeedsExitStep), which then saves,
// so what changed in the overlay since it opened (a purchase, an item found) is kept.
#include "app/game_state.h"

class cObject;
class TiXmlNode;

class cOverlayState : public cGameState {
 public:
  bool IsSavingEnabled() const override { return false; }
  bool NeedsExitStep() const override { return true; }
  void ExitStep() override { ReturnToPrevious(); }
  // The previous state under the overlay's own screen. An overlay that is already being drawn
  // (two overlays opened from each other) is not drawn again, so the chain always ends.
  void Draw() final;

  // Opens the overlay over the current state. Nothing when it is current already. saveFirst:
  // the overlay allows the save on opening (the state underneath must allow it too).
  void Open(bool saveFirst);
  // Requests the previous state when one is set, and forgets it.
  void ReturnToPrevious();
  enGameStateId GetPreviousState() const { return previousState; }

  enGameStateId previousState = kStateNone;

 protected:
  // The overlay's own screen, drawn above the previous state.
  virtual void DrawOwn() = 0;
  // A root that was hidden and has finished fading out (no controller running on it).
  static bool IsFadedOut(const cObject& root);
  // Sets the controller's location folder to the folder of path, loads the object file and
  // sets the folder back to empty. Null when the file gives no object.
  static cObject* LoadPanelFile(const std::string& path);
  // LoadPanelFile, then the panel's resources loaded and OnStart fired on it (and on its
  // children when recursiveStart). Null when the file gives no object.
  static cObject* LoadPanel(const std::string& path, bool recursiveStart);
  // The overlay's element root/<its name> of the game settings; null without them.
  TiXmlNode* SettingsNode();
  // The object of that name anywhere under the main GUI root; null without a controller or GUI.
  static cObject* FindInGui(const std::string& name);

 private:
  bool m_drawing = false;
};
