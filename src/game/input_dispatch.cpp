// Input dispatch and the modal stack: the hover filter, the frame's mouse events, the use of
// an item or the cursor object on an object, the click outside a modal window, and the stack
// of modal objects that decides which tree has the input.
#include <algorithm>
#include <string>

#include "app/application.h"
#include "app/game_state.h"
#include "app/game_state_id.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "game/hint_analysis.h"
#include "game/neighbour_services.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/script_action.h"
#include "script/script_block.h"
#include "widgets/button.h"
#include "widgets/cooldown.h"
#include "widgets/editbox.h"

namespace {

bool Released(const cInputManager* input, int button) {
  return input && input->buttonStates[button] == cInputManager::kReleased;
}

bool Pressed(const cInputManager* input, int button) {
  return input && input->buttonStates[button] == cInputManager::kPressed;
}

// The root of the object's tree, following parents; the object itself without a parent.
cObject* RootOf(cObject* object) { return object ? object->GetRoot() : nullptr; }

// A button of the GUI or of the in-game menu (Menu, Hint, Skip, OK...): nothing is ever used
// on it, so its click stays a click whatever the pointer holds.
bool IsInterfaceButton(cObject* object, const cObject* gui, const cObject* menu) {
  if (!object) return false;
  const int kind = object->GetKind();
  if (kind != GUI::cButton::kKind && kind != GUI::cCooldown::kKind) return false;
  const cObject* root = RootOf(object);
  return root && (root == gui || root == menu);
}

std::string BareFileName(const char* path) {
  std::string s = path ? path : "";
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

// Where a traced click went: the object's name and its tree (the GUI, the in-game menu, the
// location by its name, or another tree by its root's name).
std::string TraceName(const cGameController& c, cObject* object) {
  if (!object) return "nothing";
  cObject* root = RootOf(object);
  std::string tree;
  if (root == c.GetMainGuiRoot())
    tree = "gui";
  else if (root == c.ingameMenu.get())
    tree = "in-game menu";
  else if (root == c.GetCurrentLocationRoot())
    tree = "location " + root->GetName();
  else
    tree = "tree " + (root ? root->GetName() : std::string("?"));
  return "'" + object->GetName() + "' (" + tree + ")";
}

bool BlockLeadsAway(const cScriptBlock* b) {
  if (!b) return false;
  const auto goes = [](const std::vector<cScriptAction*>& actions) {
    return std::any_of(actions.begin(), actions.end(), [](const cScriptAction* a) {
      return a && a->type == kActionGotoLocation;
    });
  };
  if (goes(b->actions) || goes(b->elseActions)) return true;
  for (const std::vector<cScriptBlock*>* list : {&b->nestedBlocks, &b->elifBlocks})
    for (const cScriptBlock* inner : *list)
      if (BlockLeadsAway(inner)) return true;
  return false;
}

// A way out of the room: its click goes to another location (in some branch of its handler)
// and nothing can be used on it. A held thing goes back before such a click, which then
// leaves as it does with an empty pointer.
bool IsWayOut(const cObject& o) {
  if (o.GetEvent(OnUseItem)) return false;
  const std::shared_ptr<cEvent>& click = o.GetEvent(OnMouseClick);
  if (!click) return false;
  for (const cScriptAction* a : click->actions)
    if (a && a->type == kActionGotoLocation) return true;
  return std::any_of(click->blocks.begin(), click->blocks.end(), BlockLeadsAway);
}

// The handler would run an action now: its own, or one a block of it chooses.
bool WouldAct(cObject& o, enEventType type) {
  const std::shared_ptr<cEvent>& handler = o.GetEvent(type);
  if (!handler) return false;
  if (!handler->actions.empty()) return true;
  return std::any_of(handler->blocks.begin(), handler->blocks.end(),
                     [&o](cScriptBlock* b) { return b && !b->SelectActions(&o).empty(); });
}

// Its click opens a window of the room with a close button (a close-up): nothing is used on
// it, and what the pointer holds goes home as the window opens.
bool OpensWindowWithClose(cObject& o) {
  const std::shared_ptr<cEvent>& click = o.GetEvent(OnMouseClick);
  return click && FindModalWindowOpenedBy(&o, click->actions, nullptr);
}

// The reference frame every position is in.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

bool CoversScreen(const RO50::TRect& r) {
  return r.left <= 0 && r.top <= 0 && r.right >= kScreenWidth && r.bottom >= kScreenHeight;
}

// Adds what of the object is the window's body to `body`: its pictures, its area and its shown
// children. A backdrop is left out: a picture that covers the whole screen, the picture of
// what lies behind the object (its back render target: a close-up's blurred room, whatever
// size it is made at), and a child that covers the screen (a close-up's dimmed room), but for
// what of its own is no backdrop.
void AddWindowBody(cObject& o, RO50::TRect& body, bool& any) {
  const auto add = [&](const RO50::TRect& r) {
    if (r.right <= r.left || r.bottom <= r.top) return;
    body = any ? body.Union(r) : r;
    any = true;
  };
  for (size_t i = 0; i < o.GetGraphicsCount(); ++i) {
    cGraphics* g = o.GetGraphics(i);
    if (!g || !g->IsVisible() || g == o.GetBackRenderTarget()) continue;
    if (const RO50::TRect r = g->GetBounds(); !CoversScreen(r)) add(r);
  }
  add(o.GetAreaRect(true));
  for (size_t i = 0; i < o.GetChildCount(); ++i) {
    cObject* child = o.GetChild(i);
    if (!child || !child->IsVisible()) continue;
    const RO50::TRect r = child->GetBounds(true);
    if (CoversScreen(r))
      AddWindowBody(*child, body, any);
    else
      add(r);
  }
}

// The body of a window (AddWindowBody). A click on its backdrop is a click outside the window.
RO50::TRect WindowBody(cObject& window) {
  RO50::TRect body(0, 0, 0, 0);
  bool any = false;
  AddWindowBody(window, body, any);
  return body;
}

bool Inside(const RO50::TRect& r, const cInputManager* input) {
  if (!input) return false;
  const int x = input->pointer.x;
  const int y = input->pointer.y;
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

bool Usable(const cObject* o) { return o && o->IsShownInHierarchy() && o->IsEnabled(); }

// The default button of a window: the one it names (`default_button`), else its OK; only one
// that shows and is enabled when `usable`. Null when it has none. A "yes" is never guessed:
// a question's yes may destroy (a player, a saved game), so only the window may make a button
// Enter's, and a question names its harmless answer.
cObject* DefaultButton(cObject& window, bool usable) {
  const auto take = [usable](cObject* button) {
    return button && (!usable || Usable(button)) ? button : nullptr;
  };
  if (const std::string& named = window.GetDefaultButtonName(); !named.empty())
    return take(window.FindChild(named, true));
  for (const char* part : {"ok_btn", "_ok"})
    if (cObject* button = take(window.FindByKindAndNamePart(part, GUI::cButton::kKind, true)))
      return button;
  return nullptr;
}

// True when the window takes typing: Enter is the edit box's there.
bool TakesTyping(cObject& o) {
  if (o.GetKind() == GUI::cEditbox::kKind && o.IsVisible()) return true;
  for (size_t i = 0; i < o.GetChildCount(); ++i)
    if (cObject* child = o.GetChild(i); child && TakesTyping(*child)) return true;
  return false;
}

// The in-game menu's Cancel, as Escape, its Menu button and a click outside it answer: the menu
// closes and what it changed goes back. False when it has no usable Cancel.
bool CancelIngameMenu(cObject& menu, const char* why) {
  cObject* cancel = menu.FindByKindAndNamePart("cancel", GUI::cButton::kKind, true);
  if (!cancel || !cancel->IsVisible() || !cancel->IsEnabled()) return false;
  pfWriteTrace("%s: the in-game menu's cancel", why);
  cancel->OnEvent(OnMouseClick, false);
  return true;
}

const char* StateName() {
  const cGameState* state = gApplication->currentState;
  return state ? state->GetName() : "none";
}

}  // namespace

void cGameController::TraceInputLock(bool allowed, const char* where, int line, const char* by) {
  if (!pfTraceEnabled()) return;
  pfWriteTrace("input %s by %s (%s:%d)", allowed ? "unlocked" : "locked", by ? by : "?",
               BareFileName(where).c_str(), line);
}

void cGameController::RefuseUnlock(const char* where, int line, const char* by) {
  if (m_holdRefusalTold || !pfTraceEnabled()) return;
  m_holdRefusalTold = true;
  pfWriteTrace("input stays locked for %s (unlock asked by %s (%s:%d))",
               m_inputHolderName.c_str(), by ? by : "?", BareFileName(where).c_str(), line);
}

void cGameController::TraceClick(bool press, cObject* over, const char* how) const {
  if (!pfTraceEnabled()) return;
  const cInputManager* input = gApplication->inputManager.get();
  const int x = input ? input->pointer.x : 0;
  const int y = input ? input->pointer.y : 0;
  std::string held;
  if (sceneHost.cursorObject) held = " holding '" + sceneHost.cursorObject->GetName() + "'";
  else if (selectedItem) held = " holding item '" + selectedItem->GetName() + "'";
  pfWriteTrace("%s (%d, %d) %s %s%s [state %s]", press ? "press" : "click", x, y, how,
               TraceName(*this, over).c_str(), held.c_str(), StateName());
}

bool cGameController::IsHintShowing() const {
  return hint && hint->displayTime < hint->displayDuration;
}

bool cGameController::IsIngameMenuShown() const { return ingameMenu && ingameMenu->IsVisible(); }

bool cGameController::OpensIngameMenu(const cObject& object) {
  const std::shared_ptr<cEvent>& click = object.GetEvent(OnMouseClick);
  if (!click) return false;
  for (const cScriptAction* a : click->actions)
    if (a && a->type == kActionCallFunction && a->function == "ShowIngameMenu") return true;
  return false;
}

cObject* cGameController::GetTopWindow() const {
  const std::vector<cObject*>& stack = sceneHost.modalStack;
  const cObject* gui = guiRoot.get();
  const bool guiShown = CurrentStateShowsGui();
  for (size_t i = stack.size(); i-- > 0;) {
    cObject* window = stack[i];
    if (!guiShown && gui && RootOf(window) == gui) continue;
    return window;
  }
  return nullptr;
}

void cGameController::CloseGuiWindows() {
  const cObject* gui = guiRoot.get();
  if (!gui) return;
  // A copy: each window leaves the stack as it hides.
  const std::vector<cObject*> stack = sceneHost.modalStack;
  for (size_t i = stack.size(); i-- > 0;)
    if (RootOf(stack[i]) == gui && stack[i]->IsVisible()) {
      pfWriteTrace("window '%s' closed: play has gone", stack[i]->GetName().c_str());
      stack[i]->SetVisible(false, 0.0f, false);
    }
}

void cGameController::SetObjectUnderCursor(cObject* object) {
  cObject*& hovered = sceneHost.hovered;
  // The in-game menu, while it shows, is over everything: only its own tree.
  if (IsIngameMenuShown()) {
    hovered = object && RootOf(object) == ingameMenu.get() ? object : nullptr;
    // Its dimming takes nothing: a click there is a click outside the menu.
    if (hovered == ingameMenu.get() &&
        !Inside(WindowBody(*ingameMenu), gApplication->inputManager.get()))
      hovered = nullptr;
    return;
  }
  // The way to the menu answers over the tutorial and every window (not while the click
  // penalty runs).
  if (object && OpensIngameMenu(*object)) {
    hovered = clickPenalty->active ? nullptr : object;
    return;
  }
  // The tutorial's message shows with the GUI, and is not met on the main menu.
  if (!gTutorial.IsActive() || !CurrentStateShowsGui()) {
    // The click penalty takes the pointer from every object while it runs.
    hovered = clickPenalty->active ? nullptr : object;
  } else {
    // Only the message's targets and the message itself take the pointer, and the object
    // a press began on keeps it until the release: the press that closes a message may bring
    // the next one, which must not take the click from the object pressed.
    cObject* message = gTutorial.messageObject;
    const bool inMessage = object && message && RootOf(object) == message;
    const bool held = object && object == sceneHost.pressed;
    if (!gTutorial.IsTarget(object) && !inMessage && !held) {
      hovered = nullptr;
      return;
    }
    hovered = object;
    if (inMessage) return;
  }
  // Under a modal window only its own tree (or another tree) takes the pointer.
  cObject* top = GetTopWindow();
  if (!hovered || !top) return;
  // The window's backdrop (its own picture or a child's) takes nothing: a click there is a
  // click outside the window.
  if (hovered == top || hovered->IsDescendantOf(top)) {
    if (!Inside(WindowBody(*top), gApplication->inputManager.get())) hovered = nullptr;
    return;
  }
  cObject* r1 = RootOf(top);
  cObject* r2 = RootOf(hovered);
  cObject* gui = guiRoot.get();
  if (r1 == gui) {
    if (r2 != gui) hovered = nullptr;
  } else if (r1 == r2) {
    hovered = nullptr;
  }
}

void cGameController::HandleEscape() {
  cInputManager* input = gApplication->inputManager.get();
  const int escape = cInputManager::KeyIndexOf(RO50::TEvent::kEscape);
  if (!input || escape < 0 || input->keyStates[escape] != cInputManager::kPressed ||
      !IsInputAllowed())
    return;
  // One press does one thing: the menu's Cancel hides it at once.
  if (IsIngameMenuShown()) {
    CancelIngameMenu(*ingameMenu, "escape");
    return;
  }
  // The window on top closes first, as its close button does; a window that has none, or
  // hides it (the name dialog without a player to go back to), stays.
  if (cObject* top = GetTopWindow()) {
    cObject* close = top->GetCloseButton();
    if (close && close->IsVisible() && close->IsEnabled()) {
      pfWriteTrace("escape: the close button of '%s'", top->GetName().c_str());
      close->OnEvent(OnMouseClick, false);
      return;
    }
  }
  // In a location a player plays in, the in-game menu: the way back to the main menu or out.
  if (ingameMenu && pendingLocation == locations.end() && CurrentStateShowsGui() &&
      GetCurrentLocationRoot()) {
    pfWriteTrace("escape: the in-game menu opened");
    ingameMenu->SetVisible(true, 0.0f, false);
  }
}

void cGameController::DispatchInput() {
  cInputManager* input = gApplication->inputManager.get();
  // While the locations change, and until the new one has come in whole, no press starts a
  // click: a click sent while the old location still showed (a slow frame holds it back
  // until after the switch) must not reach the new one.
  if (IsSwitching()) {
    // Told over nothing too: a press the switch refused says why, wherever it came.
    if (Pressed(input, cInputManager::kLeft))
      TraceClick(true, sceneHost.hovered, "not taken (switch under way) over");
    sceneHost.hovered = nullptr;
    if (cObject* pressed = sceneHost.pressed) {
      sceneHost.pressed = nullptr;
      pressed->OnEvent(OnMouseUp, false);
    }
  }
  // The way to the menu answers over every window, whatever covers it.
  if (cObject* way = WayToMenuOverWindow()) sceneHost.hovered = way;
  const bool inputWasAllowed = IsInputAllowed();
  cGraphics* const selectedAtEntry = selectedItem;
  // A click that closed a window from outside it is the window's: nothing behind hears it.
  const bool closedWindow = outsideClickClosedWindow;
  outsideClickClosedWindow = false;
  // A click as an empty pointer makes it: a hint ringing the object ends, the object hears
  // the click, the gears sound; a thing the click put on the pointer to drop at the next
  // click stays for that click.
  const auto clickWithEmptyPointer = [this](cObject* o) {
    if (IsHintShowing() && hint->itemName.empty() && !hint->itemSource &&
        (o == hint->linkObject || o == hint->pointedObject))
      hint->Reset();
    // The way to the menu closes a player's window first: the menu opens over the room.
    if (OpensIngameMenu(*o) && !IsIngameMenuShown())
      if (cObject* top = GetTopWindow(); top && IsPlayersWindow(*top))
        CloseTopWindow("the way to the menu");
    o->OnEvent(OnMouseClick, false);
    if (sceneHost.pressed == o && o->GetCursorName().find("gears") != std::string::npos &&
        o->HasGearsSound())
      SendMessage(guiRoot.get(), "$gui_click_on_gears", false);
    if (sceneHost.cursorObject && dropCursorObjectOnClick) keepItemOnCursor = true;
  };
  // The object whose click gives what the pointer holds (the cursor object itself, the giver
  // of the selected item): a click there only lets go of it.
  const auto givesHeld = [this](cObject& o) {
    if (&o == sceneHost.cursorObject) return true;
    if (!selectedItem) return false;
    return &o == selectedItem->GetOwner() ||
           o.FindClickInventoryItem() == selectedItem->GetName();
  };
  // The inventory bar under the pointer, where it shows. It takes no thing of the room: a
  // click on it (an empty slot, its frame) sends such a thing home, as a click on the thing's
  // empty place does.
  const auto overBar = [this, input] {
    cObject* bar = inventory.panel;
    return bar && bar->IsShownInHierarchy() && Inside(bar->GetBounds(true), input);
  };
  const auto traceBarSendsHome = [this] {
    pfWriteTrace("the held '%s' goes back: the inventory bar takes no thing of the room",
                 sceneHost.cursorObject->GetName().c_str());
  };
  cObject* h = sceneHost.hovered;
  // The hovered object.
  if (h) {
    // Left press.
    if (Pressed(input, cInputManager::kLeft)) {
      TraceClick(true, h, "on");
      h->OnEvent(OnMouseDown, false);
      sceneHost.pressed = h;
    }
    // A release on the object the press began on.
    cObject* p = sceneHost.pressed;
    if (Released(input, cInputManager::kLeft) && h == p) {
      TraceClick(false, h, "taken by");
      cObject* cursorObject = sceneHost.cursorObject;
      if (OpensIngameMenu(*h) && IsIngameMenuShown()) {
        // The way to the menu, over the menu, closes it as every window closes under it.
        CancelIngameMenu(*ingameMenu, "the way to the menu");
      } else if (!selectedItem && !cursorObject) {
        clickWithEmptyPointer(p);
      } else if (IsInterfaceButton(p, guiRoot.get(), ingameMenu.get())) {
        // The button answers first; what the pointer holds stays there, unless the click
        // itself took it away.
        const cGraphics* item = selectedItem;
        const cObject* carried = cursorObject;
        p->OnEvent(OnMouseClick, false);
        if ((item && selectedItem == item) || (carried && sceneHost.cursorObject == carried))
          keepItemOnCursor = true;
      } else if (IsWayOut(*p)) {
        // At once: the room stands still while it goes, and is saved as it is left.
        pfWriteTrace("the held '%s' goes back before the way out",
                     cursorObject ? cursorObject->GetName().c_str()
                                  : selectedItem->GetName().c_str());
        PutHeldBack(true);
        p->OnEvent(OnMouseClick, false);
      } else if (cursorObject && !p->GetEvent(OnUseItem) && input &&
                 IsOnHeldObjectsPlace(input->pointer)) {
        // A click on the empty place of the held object, where nothing wants it: it goes back.
        pfWriteTrace("the held '%s' goes back to its place", cursorObject->GetName().c_str());
        PutHeldBack();
      } else if (!p->GetEvent(OnUseItem) && WouldAct(*p, OnMouseClick) && !givesHeld(*p)) {
        // Nothing is ever used on it, and its click does something (a thing to take, a page):
        // what the pointer holds goes back, and the click does what it does with an empty
        // pointer. A click is never swallowed by what happens to be held.
        pfWriteTrace("the held '%s' goes back: nothing is used on '%s'",
                     cursorObject ? cursorObject->GetName().c_str()
                                  : selectedItem->GetName().c_str(),
                     p->GetName().c_str());
        PutHeldBack();
        clickWithEmptyPointer(p);
      } else if (cursorObject && !p->GetEvent(OnUseItem) && overBar()) {
        traceBarSendsHome();
        PutHeldBack();
      } else if (cursorObject) {
        const std::string name = cursorObject->GetName();
        SetFlag(name, true);
        UseItemOn(p);
        SetFlag(name, false);
      } else if (p != selectedItem->GetOwner()) {
        if (OpensWindowWithClose(*p)) {
          // A close-up is a window: the item goes home as it opens, not onto what opens it.
          PutHeldBack();
          p->OnEvent(OnMouseClick, false);
        } else if (stInventoryItem* entry = inventory.FindEntry(selectedItem)) {
          if (entry->splitAvailable || abilities.Contains(selectedItem->GetName())) {
            UseItemOn(p);
          } else if (entry->count >= entry->maxCount) {
            UseItemOn(p);
          } else {
            // A part of the item is held: an object that wants the whole item says so.
            std::vector<std::string> flags;
            CollectUseItemFlags(p, flags, true);
            bool wantsThisItem = false;
            for (const std::string& flag : flags) {
              const stInventoryItem* held = inventory.FindEntryByName(flag);
              if (held && held->picture == entry->picture) wantsThisItem = true;
            }
            if (wantsThisItem) {
              if (guiRoot) guiRoot->OnEvent(OnFail, false);
            } else {
              UseItemOn(p);
            }
          }
        }
      }
    }
    // Hover change; the object may have died in a handler.
    h = sceneHost.hovered;
    if (h && h != lastHovered) {
      if (lastHovered && !lastHovered->IsTrackingMouse()) lastHovered->OnEvent(OnMouseLeave, false);
      lastHovered = h;
      if ((!sceneHost.pressed || h == sceneHost.pressed) && !h->IsTrackingMouse())
        h->OnEvent(OnMouseEnter, false);
    }
  } else if (lastHovered) {
    // Nothing hovered now: the object left last hears it, unless it tracks the pointer itself.
    cObject* last = lastHovered;
    lastHovered = nullptr;
    if (!last->IsTrackingMouse()) last->OnEvent(OnMouseLeave, false);
  }
  h = sceneHost.hovered;
  // The trace tells of a release no object took, and why.
  if (Released(input, cInputManager::kLeft) && pfTraceEnabled() &&
      !(h && h == sceneHost.pressed)) {
    if (!inputWasAllowed)
      TraceClick(false, h, "not taken (input locked) over");
    else if (IsSwitching())
      TraceClick(false, h, "not taken (switch under way) over");
    else if (sceneHost.pressed && h != sceneHost.pressed)
      TraceClick(false, sceneHost.pressed, "not taken (released elsewhere), pressed on");
    else
      TraceClick(false, h, "taken by no object, over");
  }
  // Left release.
  if (Released(input, cInputManager::kLeft) && inputWasAllowed) {
    // Left release: the state hears the click, with the object only when the press began on it.
    if (cGameState* state = gApplication->currentState; state && !closedWindow)
      state->OnEvent(enEventType(0), h && h == sceneHost.pressed ? h : nullptr);
    // An item on the cursor goes back, unless it was picked up by this very click; an object
    // on the cursor that a click drops, likewise. Kept once, when the click asked for it.
    const bool itemGoes = selectedItem && showItemOnCursor && selectedItem == selectedAtEntry;
    const bool objectGoes =
        sceneHost.cursorObject && (dropCursorObjectOnClick || (!h && overBar()));
    if (objectGoes && !dropCursorObjectOnClick) traceBarSendsHome();
    if (itemGoes || objectGoes) {
      if (keepItemOnCursor)
        keepItemOnCursor = false;
      else
        PutHeldBack();
    }
    // The pressed object hears the release; a tutorial message closed by it goes first. The
    // in-game menu and the way to it leave the message for when the menu has gone.
    if (cObject* pressed = sceneHost.pressed) {
      if (RootOf(pressed) != ingameMenu.get() && !OpensIngameMenu(*pressed))
        gTutorial.CloseOnRelease();
      pressed->OnEvent(OnMouseUp, false);
      h = sceneHost.hovered;
      if (h && h != sceneHost.pressed && !h->IsTrackingMouse()) h->OnEvent(OnMouseEnter, false);
      sceneHost.pressed = nullptr;
    }
  }
  // Right release.
  if (Released(input, cInputManager::kRight) && inputWasAllowed) {
    PutHeldBack();
    if (cGameState* state = gApplication->currentState)
      state->OnEvent(enEventType(1), sceneHost.hovered);
  }
  // The hovered object is found again next frame.
  sceneHost.hovered = nullptr;
  // An item the frame asked to select again.
  if (cGraphics* item = itemToReselect) {
    itemToReselect = nullptr;
    SelectInventoryItem(item, false);
  }
}

void cGameController::UseItemOn(cObject* target) {
  if (!target) return;
  // Using the item the hint points at on the hint's target ends the hint.
  if (IsHintShowing() && selectedItem && hint->itemName == selectedItem->GetName() &&
      (target == hint->linkObject || target == hint->pointedObject))
    hint->Reset();
  // The names are taken before the event: its scripts may drop the item.
  const std::string itemName = selectedItem ? selectedItem->GetName() : std::string();
  const std::string objectName =
      sceneHost.cursorObject ? sceneHost.cursorObject->GetName() : std::string();
  // Asked before the event, which may change what its blocks would choose.
  const bool takesThings = target->GetEvent(OnUseItem) != nullptr;
  const bool answers = WouldAct(*target, OnUseItem);
  target->OnEvent(OnUseItem, false);
  // Right or wrong, when the object tests anything.
  if ((!itemName.empty() || !objectName.empty()) && !IsMessageAppearing("message")) {
    std::vector<std::string> flags;
    CollectUseItemFlags(target, flags, false);
    bool right = false;
    for (const std::string& flag : flags)
      if ((!itemName.empty() && flag == itemName) || (!objectName.empty() && flag == objectName))
        right = true;
    if ((!flags.empty() || (takesThings && !answers)) && guiRoot)
      SendMessage(guiRoot.get(), right ? "$gui_right_item_use" : "$gui_wrong_item_use", false);
    // The object takes things, but nothing of it answered this one: the player is told it is
    // of no use there.
    if (takesThings && !answers) {
      pfWriteTrace("'%s' cannot be used on '%s'",
                   (itemName.empty() ? objectName : itemName).c_str(), target->GetName().c_str());
      ShowCantUseAbility();
    }
  }
  // The item maker's indicators follow the inventory.
  RefreshItemMakerIndicators();
}

void cGameController::HandleOutsideModalClick() {
  cInputManager* input = gApplication->inputManager.get();
  // The in-game menu, over every window, closes as a window does: by its Cancel. Its Menu
  // button is not outside it (the way to the menu answers there).
  if (IsIngameMenuShown()) {
    if (sceneHost.hovered || sceneHost.pressed || !IsInputAllowed() || WayToMenuOverWindow() ||
        Inside(WindowBody(*ingameMenu), input) || !Released(input, cInputManager::kLeft))
      return;
    outsideClickClosedWindow = CancelIngameMenu(*ingameMenu, "a click outside it");
    return;
  }
  // Only a click on nothing, over an open window, while input is allowed.
  cObject* top = GetTopWindow();
  if (sceneHost.hovered || sceneHost.pressed || !top || !IsInputAllowed()) return;
  // No tutorial in the way (it shows with the GUI only).
  if (gTutorial.IsActive() && CurrentStateShowsGui()) return;
  // A window of the location, the GUI or the in-game menu, or a screen of its own (the shop,
  // the awards, the pages).
  cObject* root = RootOf(top);
  if (root != GetCurrentLocationRoot() && root != guiRoot.get() && root != ingameMenu.get() &&
      !(root == top && IsPlayersWindow(*top)))
    return;
  if (top->GetController()) return;
  cObject* close = top->GetCloseButton();
  if (!close || !close->IsEnabled() || !close->IsVisible()) return;
  // The hand cursor offers the close where contextual cursors are on.
  const bool hand = !handCursorName.empty() &&
                    (toolCursorName.empty() || (!selectedItem && !sceneHost.cursorObject)) &&
                    AllowsContextualCursors();
  // Inside the window the click is its own (its backdrop is outside).
  if (Inside(WindowBody(*top), input)) {
    if (hand && input) input->ResetCursor();
    return;
  }
  if (hand && input) {
    input->SetCursorByName(handCursorName);
    handCursorApplied = true;
  }
  // A click outside closes the window, whatever the pointer holds (which goes back its one
  // way), and is the window's alone: the room behind does not hear it.
  if (Released(input, cInputManager::kLeft)) {
    PutHeldBack();
    pfWriteTrace("window '%s' closed by a click outside it", top->GetName().c_str());
    close->OnEvent(OnMouseClick, false);
    outsideClickClosedWindow = true;
    if (hand && input) input->ResetCursor();
  }
}

void cGameController::HandleEnter() {
  cInputManager* input = gApplication->inputManager.get();
  if (!input || input->keyStates[cInputManager::kKeyEnter] != cInputManager::kReleased ||
      !IsInputAllowed())
    return;
  // The in-game menu, while it shows, is over every window: its OK.
  cObject* top = IsIngameMenuShown() ? ingameMenu.get() : GetTopWindow();
  if (!top) return;
  if (cObject* ok = DefaultButton(*top, true)) {
    pfWriteTrace("enter: the default button '%s' of '%s'", ok->GetName().c_str(),
                 top->GetName().c_str());
    ok->OnEvent(OnMouseClick, false);
    return;
  }
  // A window that takes typing keeps Enter for its edit box.
  if (!TakesTyping(*top)) CloseTopWindow("enter");
}

cObject* cGameController::WayToMenuOverWindow() const {
  cObject* gui = guiRoot.get();
  // Over a window, and over the in-game menu itself (where it closes the menu).
  if (!gui || !gui->IsVisible() || clickPenalty->active || !IsInputAllowed() ||
      (!GetTopWindow() && !IsIngameMenuShown()))
    return nullptr;
  // Only in a location a player plays in (not on the main menu, not during a switch).
  if (!currentLocation || pendingLocation != locations.end() ||
      IsScreenStateId(currentLocation->gameState))
    return nullptr;
  const cInputManager* input = gApplication->inputManager.get();
  for (size_t i = 0; i < gui->GetChildCount(); ++i) {
    cObject* child = gui->GetChild(i);
    if (child && OpensIngameMenu(*child) && Usable(child) && Inside(child->GetBounds(true), input))
      return child;
  }
  return nullptr;
}

bool cGameController::CloseTopWindow(const char* why) {
  cObject* top = GetTopWindow();
  cObject* close = top ? top->GetCloseButton() : nullptr;
  if (!close || !close->IsVisible() || !close->IsEnabled()) return false;
  pfWriteTrace("window '%s' closed by %s", top->GetName().c_str(), why);
  close->OnEvent(OnMouseClick, false);
  return true;
}

bool cGameController::IsPlayersWindow(const cObject& window) const {
  if (&window == inventory.itemMakerRoot) return false;
  cObject& w = const_cast<cObject&>(window);
  const cObject* root = w.GetRoot();
  if (root && root == GetCurrentLocationRoot()) return false;
  return w.GetCloseButton() || DefaultButton(w, false);
}

void cGameController::PushModalObject(cObject* object) {
  if (!object) return;
  // A window the player opens takes the pointer: what it holds goes back first, at once (the
  // room stands still under the window, and a glide would hang there half-way). A close-up (a
  // window of the room with a close button) is such a window too.
  const bool closeUp = object->GetCloseButton() && RootOf(object) == GetCurrentLocationRoot();
  if (IsPlayersWindow(*object) || closeUp) PutHeldBack(true);
  if (cObject* active = GetActiveRoot()) NeighbourServices().PauseNonVoiceSounds(*active);
  NeighbourServices().ResumePausedSounds(*object);
  sceneHost.modalStack.push_back(object);
}

void cGameController::RemoveModalObject(cObject* object, bool activateNext) {
  std::vector<cObject*>& stack = sceneHost.modalStack;
  for (size_t i = 0; i < stack.size();) {
    if (stack[i] != object) {
      ++i;
      continue;
    }
    stack.erase(stack.begin() + std::ptrdiff_t(i));
    // The sounds of the window below (or of the location) play on; the window's own pause.
    if (activateNext) {
      cObject* next = stack.empty() ? GetCurrentLocationRoot() : stack.back();
      if (next) NeighbourServices().ResumePausedSounds(*next);
      if (object) NeighbourServices().PauseNonVoiceSounds(*object);
    }
    // A window of the location that closes gives the input back, where content asks for it.
    cObject* locationRoot = GetCurrentLocationRoot();
    if (autoResumeInput && !IsInputAllowed() && object && locationRoot &&
        RootOf(object) == locationRoot) {
      SetInputAllowed(true);
      inputStateScripted = true;
      autoUnlockTime = 0;
      autoUnlockElapsed = 0;
    }
    // A hint into the closed window ends; a hint on the GUI stays.
    if (IsHintShowing() && (!object || RootOf(object) != guiRoot.get())) hint->Reset();
    // The item maker's open groups hear that the maker closed.
    if (object && object == inventory.itemMakerRoot)
      for (const auto& [group, items] : inventory.itemGroups)
        if (cObject* child = object->FindChild(group, true))
          if (child->IsVisible()) child->OnEvent(OnHideModalObject, true);
  }
}
