#pragma once
// cNotifyMessages: the small pop-ups that tell the player what just happened. Popup 0
// ("add_to_inventory") announces an item going into the inventory: a text, the item's picture
// and optionally its name; once it is closed the item flies from the pop-up into its slot.
// Popup 1 ("goal_completed") announces a reached goal with a text only. Messages that come
// while one is shown wait in a queue whose front is the message shown. A popup without an
// "ok_btn" waits for a click, and shows its graphics "go_on" (a "click to go on" sign) while
// it does; a popup with the button hides it.
//
// The game controller owns the one record. Popups, the opener and the items are borrowed:
// the popups live in the controller's GUI tree, the items are inventory pictures, the opener
// is the location root that was current when the last item flight started (ForgetObject
// clears a dying one).
//
// Input: an item flight locks the controller's input when the location root handles
// OnNotifyMessageClose and the input is free, and Close gives back that lock (and no other)
// once the flight has landed. A lock already in place when the flight starts belongs to what
// set it and is left alone. The first of several flights waiting for their Close names the
// opener. A flight keeps the controller's close pending, whatever pop-up shows meanwhile.
#include <string>
#include <vector>

#include "platform/framework/math.h"

class cGraphics;
class cObject;

struct stNotifyMessage {
  cGraphics* item = nullptr;
  std::string text;  // string-table id
  bool showName = false;
  int popup = 2;
};

class cNotifyMessages {
 public:
  cNotifyMessages(cObject* popup, int index);
  // Stores the popup at the index, growing the list with nulls.
  void SetPopup(cObject* popup, int index);

  // Queues the message unless it equals the current one (an empty message, popup 0 without
  // an item or popup 1 without a text, drops the front instead) and shows the current
  // message. False when no popup exists at the current index: that message is dropped and
  // the next one waiting is shown. An animating popup is left alone.
  bool Show(cGraphics* item, const std::string& text, bool showName, int popupIndex);
  // Hides the current popup at once; with advance the next message follows.
  void Hide(bool advance);
  // The current popup is visible or animating; false without a popup.
  bool IsShowing() const;
  // A visible popup without "ok_btn" closes on a release of the first mouse button; a hidden
  // one with a current message sends its item flying (popup 0) and moves on to the next.
  void Update(float dt);
  // Draws the current item over the popup; the popups' post-draw callback.
  void LayoutItem();
  // The item flight has landed (or the location changed): fires OnNotifyMessageClose on the
  // location root that opened it, while that is still current, and gives the input back.
  void Close();
  // After a location switch: the current popup comes back at once.
  void ShowCurrentAgain();
  void ClearQueue() { queue.clear(); }
  bool HasCurrentMessage() const { return currentItem || !currentText.empty(); }
  // Clears every pointer to the dying object.
  void ForgetObject(const cObject* object);

  RO50::TVec2 itemPosition;
  RO50::TVec2 itemScale;
  cGraphics* currentItem = nullptr;
  std::string currentText;
  bool showName = false;
  int currentPopup = 0;
  std::vector<stNotifyMessage> queue;  // the front is the current message
  bool hasOkButton = false;
  // The flight took the input lock: Close gives it back.
  bool lockedInput = false;
  cObject* opener = nullptr;
  // An item flight started and its Close has not come yet.
  bool closePending = false;
  std::vector<cObject*> popups;

 private:
  // The popup's "go_on" sign shown while it waits for a click (hasOkButton read), hidden
  // otherwise; a waiting popup without one gives a debug line once.
  void ShowGoOnSign(cObject& popup);
  std::vector<const cObject*> toldWithoutSign;
  void Enqueue(cGraphics* item, const std::string& text, bool showName, int popupIndex);
  // Drops the front of the queue; the next message waiting (or none) becomes the current one.
  void DropCurrent();
  void Next();
};

// The popup at the current index; null when out of range.
cObject* GetNotifyMessageObject(const cNotifyMessages& messages);

// The first graphics of that name on the object or any descendant (depth first); null when
// none. The panels address their parts this way, whatever depth the content puts them at.
cGraphics* FindGraphicsInTree(cObject* object, const std::string& name);
