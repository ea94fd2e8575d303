#include "game/notify_messages.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// The controller's input comes back at once, with no automatic unlock waiting.
void ReleaseInputLock() {
  cGameController* c = Controller();
  if (!c) return;
  c->SetInputAllowed(true);
  c->autoUnlockTime = 0;
  c->autoUnlockElapsed = 0;
}

void LockInputForMessage() {
  cGameController* c = Controller();
  if (!c) return;
  c->SetInputAllowed(false);
  c->autoUnlockTime = 0;
  c->autoUnlockElapsed = 0;
}

}  // namespace

cGraphics* FindGraphicsInTree(cObject* object, const std::string& name) {
  if (!object) return nullptr;
  if (cGraphics* g = object->FindGraphics(name)) return g;
  for (cObject* child : object->GetChildren())
    if (cGraphics* g = FindGraphicsInTree(child, name)) return g;
  return nullptr;
}

cNotifyMessages::cNotifyMessages(cObject* popup, int index) : currentPopup(index) {
  SetPopup(popup, index);
}

void cNotifyMessages::SetPopup(cObject* popup, int index) {
  if (index < 0) return;
  if (popups.size() <= size_t(index)) popups.resize(size_t(index) + 1, nullptr);
  popups[size_t(index)] = popup;
}

cObject* GetNotifyMessageObject(const cNotifyMessages& m) {
  return m.currentPopup >= 0 && size_t(m.currentPopup) < m.popups.size()
             ? m.popups[size_t(m.currentPopup)]
             : nullptr;
}

void cNotifyMessages::Enqueue(cGraphics* item, const std::string& text, bool name, int index) {
  const bool empty = (!item && index == 0) || (text.empty() && index == 1);
  if (empty) {
    if (!queue.empty()) queue.erase(queue.begin());
  } else {
    queue.push_back({item, text, name, index});
  }
  const stNotifyMessage current = queue.empty() ? stNotifyMessage{item, text, name, index}
                                                : queue.front();
  currentItem = current.item;
  currentText = current.text;
  showName = current.showName;
  currentPopup = current.popup;
  if (currentItem && !currentItem->IsLoaded()) currentItem->LoadResources();
}

void cNotifyMessages::DropCurrent() {
  if (!queue.empty()) queue.erase(queue.begin());
  const stNotifyMessage next = queue.empty() ? stNotifyMessage{nullptr, std::string(), false,
                                                               currentPopup}
                                             : queue.front();
  currentItem = next.item;
  currentText = next.text;
  showName = next.showName;
  currentPopup = next.popup;
  if (currentItem && !currentItem->IsLoaded()) currentItem->LoadResources();
}

bool cNotifyMessages::Show(cGraphics* item, const std::string& text, bool name, int index) {
  // A message equal to the current one is not queued again.
  if (item != currentItem || text != currentText) Enqueue(item, text, name, index);
  cObject* popup = GetNotifyMessageObject(*this);
  if (!popup) {
    // The pop-ups are bound once, with the GUI: a message for an index without one could
    // never be shown nor closed, and would hold every later message back. It is dropped and
    // the next one waiting takes its turn.
    pfWriteDbg("notify messages: no pop-up %d for the message '%s'; dropped\n", currentPopup,
               currentText.c_str());
    DropCurrent();
    if (HasCurrentMessage()) Show(currentItem, currentText, showName, currentPopup);
    return false;
  }
  // An animating popup is left alone.
  if (popup->GetController()) return true;
  // The player must be able to press the OK button.
  hasOkButton = popup->FindChild("ok_btn", true) != nullptr;
  if (hasOkButton) ReleaseInputLock();
  ShowGoOnSign(*popup);
  if (!popup->IsVisible()) popup->SetVisible(true, 0, false);
  // The message's text, its item's name where asked, and its picture.
  if (cGraphics* message = FindGraphicsInTree(popup, "message"))
    message->SetText(currentText, true, true);
  if (cGraphics* itemName = FindGraphicsInTree(popup, "item_name")) {
    itemName->SetVisible(showName, 0);
    itemName->SetText(showName && currentItem ? currentItem->GetName() : std::string(), true,
                      true);
  }
  return true;
}

void cNotifyMessages::ShowGoOnSign(cObject& popup) {
  // A pop-up without an OK button waits for a click, and says so: a player must never wait
  // before a message that waits for them.
  const bool waits = !hasOkButton;
  if (cGraphics* sign = FindGraphicsInTree(&popup, "go_on")) {
    if (sign->IsVisible() != waits) sign->SetVisible(waits, 0);
    return;
  }
  if (!waits || std::find(toldWithoutSign.begin(), toldWithoutSign.end(), &popup) !=
                    toldWithoutSign.end())
    return;
  toldWithoutSign.push_back(&popup);
  pfWriteDbg("gui: pop-up '%s' closes on a click but has no 'go_on' sign to say so\n",
             popup.GetName().c_str());
}

void cNotifyMessages::Next() {
  Enqueue(nullptr, std::string(), false, currentPopup);
  if (!queue.empty()) Show(currentItem, currentText, showName, currentPopup);
}

void cNotifyMessages::Hide(bool advance) {
  cObject* popup = GetNotifyMessageObject(*this);
  if (popup && popup->IsVisible()) popup->SetVisible(false, 0, false);
  if (advance) Next();
}

bool cNotifyMessages::IsShowing() const {
  const cObject* popup = GetNotifyMessageObject(*this);
  return popup && (popup->IsVisible() || popup->GetController());
}

void cNotifyMessages::Update(float dt) {
  cObject* popup = GetNotifyMessageObject(*this);
  if (!popup) return;
  if (currentItem) currentItem->Update(dt, false);
  if (popup->GetController()) return;
  if (popup->IsVisible()) {
    const cInputManager* input = gApplication->inputManager.get();
    if (!hasOkButton && input &&
        input->buttonStates[cInputManager::kLeft] == cInputManager::kReleased)
      Hide(false);
    return;
  }
  cGameController* c = Controller();
  // A flight that landed while another pop-up showed could not close then: it closes once
  // no message is left to show.
  if (closePending && c && c->itemFlights.empty() && !HasCurrentMessage()) {
    c->notifyPopupPending = false;
    Close();
  }
  if (!HasCurrentMessage()) return;
  if (currentPopup == 0 && c) {
    const std::string name = currentItem ? currentItem->GetName() : std::string();
    // The item's picture was hidden while the pop-up showed it; it flies into its slot and
    // is seen there again.
    if (stInventoryItem* item = c->inventory.FindDefinition(name))
      if (item->picture && !item->picture->IsVisible()) item->picture->SetVisible(true, 0);
    if (cGraphics* picture = c->inventory.FindDisplayGraphics(name))
      c->FlyItemToInventory(picture, &itemPosition, &itemScale, nullptr);
    // Only the first flight still waiting for its Close names the opener.
    cObject* root = c->GetCurrentLocationRoot();
    if (!closePending) {
      opener = root;
      closePending = true;
    }
    // The flight holds the input only when nothing else does: a lock that is already there
    // (a switch, a script's timed lock) is its owner's to give back, and is left as it is.
    if (root && root->GetEvent(OnNotifyMessageClose) && c->IsInputAllowed()) {
      LockInputForMessage();
      lockedInput = true;
      pfWriteTrace("notify: input held while '%s' flies to the inventory", name.c_str());
    }
  }
  Next();
  // A goal's message that is over no longer holds the close back; a message waiting behind
  // it, or a flight still on its way, keeps it pending.
  if (c) c->notifyPopupPending = closePending || HasCurrentMessage();
}

void cNotifyMessages::Close() {
  cGameController* c = Controller();
  if (currentPopup == 0 || closePending) {
    cObject* root = c ? c->GetCurrentLocationRoot() : nullptr;
    if (root && (!opener || opener == root)) root->OnEvent(OnNotifyMessageClose, false);
  }
  // The lock the flight took goes with it, and only that one.
  if (lockedInput) {
    ReleaseInputLock();
    pfWriteTrace("notify: the flight has landed, input given back");
  }
  lockedInput = false;
  opener = nullptr;
  closePending = false;
}

void cNotifyMessages::ShowCurrentAgain() {
  cObject* popup = GetNotifyMessageObject(*this);
  if (popup && HasCurrentMessage() && !popup->IsVisible()) popup->SetVisible(true, 0, false);
}

void cNotifyMessages::ForgetObject(const cObject* object) {
  if (opener == object) opener = nullptr;
  toldWithoutSign.erase(std::remove(toldWithoutSign.begin(), toldWithoutSign.end(), object),
                        toldWithoutSign.end());
  for (cObject*& popup : popups)
    if (popup == object) popup = nullptr;
}

void cNotifyMessages::LayoutItem() {
  cObject* popup = GetNotifyMessageObject(*this);
  if (!popup || !currentItem) return;
  cGraphics* item = currentItem;
  const float w = float(item->GetWidth()), h = float(item->GetHeight());
  RO50::TMat3 matrix;
  if (popup->IsVisible()) {
    const RO50::TRect r = popup->GetAreaRect(true);
    if (r.right == r.left && r.bottom == r.top) {
      const cGraphics* first = popup->GetGraphics(0);
      const float W = first ? float(first->GetWidth()) : 0.0f;
      const float H = first ? float(first->GetHeight()) : 0.0f;
      const float top = std::fabs(float(r.top)) < 0.01f ? -45.0f : float(r.top);
      itemPosition = RO50::TVec2((W - w) * 0.5f, (H - h) * 0.5f + top);
      itemScale = RO50::TVec2(1, 1);
      matrix = RO50::TMat3::GetTranslation(itemPosition.x, itemPosition.y) *
               popup->GetWorldMatrix();
    } else {
      const float rw = float(r.right - r.left), rh = float(r.bottom - r.top);
      float s = 1;
      // An item without a size has nothing to fit: it is drawn as it is.
      if ((rw < w || rh < h) && w > 0 && h > 0) s = std::min(rw / w, rh / h);
      itemPosition = RO50::TVec2(float(r.left) + (rw - w * s) * 0.5f,
                                 float(r.top) + (rh - h * s) * 0.5f);
      itemScale = RO50::TVec2(s, s);
      matrix = RO50::TMat3::GetScale(s, s) *
               RO50::TMat3::GetTranslation(itemPosition.x, itemPosition.y);
    }
  } else {
    matrix = RO50::TMat3::GetScale(itemScale.x, itemScale.y) *
             RO50::TMat3::GetTranslation(itemPosition.x, itemPosition.y);
  }
  item->RefreshVideoFrame();
  item->DrawWithMatrix(matrix, RO50::TColor32(0xFFFFFFFFu), popup->GetDrawAlpha(), nullptr);
}
