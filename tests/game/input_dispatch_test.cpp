// Input dispatch, the hover filter, the use of items on objects, the click outside a modal
// window and the modal stack.
#include <gtest/gtest.h>

#include "../states/plain_game_state.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game_test_support.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "scene/graphics.h"

namespace {

std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// A state that writes down the clicks it is told of.
class cRecordingState : public cPlainGameState {
 public:
  cRecordingState() : cPlainGameState(kStatePlay, true) {}
  void OnEvent(enEventType event, cObject* object) override {
    clicks.push_back({int(event), object});
  }
  std::vector<std::pair<int, cObject*>> clicks;
};

// Counts of each event per object, kept in script variables "<name>_<event>".
const char* kCountingObject =
    "<object name='%s' %s>"
    "  <event type='OnMouseDown'><action type='SetVar' expr='%s_down += 1'/></event>"
    "  <event type='OnMouseUp'><action type='SetVar' expr='%s_up += 1'/></event>"
    "  <event type='OnMouseClick'><action type='SetVar' expr='%s_click += 1'/></event>"
    "  <event type='OnMouseEnter'><action type='SetVar' expr='%s_enter += 1'/></event>"
    "  <event type='OnMouseLeave'><action type='SetVar' expr='%s_leave += 1'/></event>"
    "  <event type='OnUseItem'><action type='SetVar' expr='%s_use += 1'/></event>"
    "  %s"
    "</object>";

std::string Counting(const std::string& name, const std::string& attributes = "",
                     const std::string& inner = "") {
  std::string text = kCountingObject;
  std::vector<std::string> args = {name, attributes, name, name, name, name, name, name, inner};
  for (const std::string& a : args) text.replace(text.find("%s"), 2, a);
  return text;
}

class DispatchTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Make("");
    gApplication->currentState = &state;
    location = TreeOf("<object name='loc'>" + Counting("a") + Counting("b") +
                      Counting("tracker", "tracking_mouse_by_self='true'") +
                      "<object name='window' modal='true' visible='false'>"
                      "  <area x='100' y='100' w='200' h='200'/>" +
                      Counting("close", "type='button'") + Counting("inside") +
                      "</object></object>");
    controller->sceneHost.locationRoot = location.get();
  }
  void TearDown() override {
    gApplication->currentState = nullptr;
    controller->sceneHost.locationRoot = nullptr;
    location.reset();
    GameTest::TearDown();
  }
  cObject* Find(const std::string& name) { return location->FindChild(name, true); }
  int Var(const std::string& name) { return controller->GetIntVar(name); }
  // One frame's dispatch with the object under the pointer and the left button's state.
  void Frame(cObject* hovered, int left, int right = cInputManager::kUp) {
    SetButton(cInputManager::kLeft, left);
    SetButton(cInputManager::kRight, right);
    controller->SetObjectUnderCursor(hovered);
    controller->DispatchInput();
  }
  cRecordingState state;
  std::unique_ptr<cObject> location;
};

// The pointer's cursor as the objects change it.
class cRecordingCursorInput : public cDrawnCursorInput {
 public:
  void SetCursorByName(const std::string& id) override { log.push_back("set " + id); }
  void ResetCursor() override { log.push_back("reset"); }
  std::vector<std::string> log;
};

// An object's own cursor shows while the pointer is over it, and the default comes back when
// the pointer leaves, handler or not; the tool cursor of a carried item keeps the pointer, a
// hidden object shows nothing, and the custom mode can switch object cursors off.
TEST_F(DispatchTest, ObjectCursorsOnEnterAndLeave) {
  struct stCase {
    const char* label;
    bool toolCursor, selected, visible, customWithoutCursors;
    std::vector<std::string> log;
  };
  const stCase cases[] = {
      {"plain", false, false, true, false, {"set go_back", "reset"}},
      {"tool cursor, nothing carried", true, false, true, false, {"set go_back", "reset"}},
      {"tool cursor, an item carried", true, true, true, false, {}},
      {"an item carried, no tool cursor", false, true, true, false, {"set go_back", "reset"}},
      {"hidden", false, false, false, false, {"reset"}},
      {"custom mode without object cursors", false, false, true, true, {"reset"}},
  };
  auto input = std::make_unique<cRecordingCursorInput>();
  cRecordingCursorInput* cursors = input.get();
  gApplication->inputManager = std::move(input);
  auto exit = TreeOf("<object name='exit' cursor='go_back'/>");
  cGraphics item;
  item.SetName("lamp");
  for (const stCase& c : cases) {
    controller->toolCursorName = c.toolCursor ? "tool" : "";
    controller->selectedItem = c.selected ? &item : nullptr;
    exit->SetVisible(c.visible, 0, false);
    controller->SetFlag("custom_mode", c.customWithoutCursors);
    controller->customMode.contextualCursors = !c.customWithoutCursors;
    cursors->log.clear();
    exit->OnEvent(OnMouseEnter, false);
    exit->OnEvent(OnMouseLeave, false);
    EXPECT_EQ(cursors->log, c.log) << c.label;
  }
  controller->selectedItem = nullptr;
}

TEST_F(DispatchTest, PressOnOneReleaseOnAnotherClicksNobody) {
  Frame(Find("a"), cInputManager::kPressed);
  Frame(Find("b"), cInputManager::kReleased);
  EXPECT_EQ(Var("a_down"), 1);
  EXPECT_EQ(Var("a_up"), 1);
  EXPECT_EQ(Var("a_click"), 0);
  EXPECT_EQ(Var("b_click"), 0);
  EXPECT_EQ(Var("b_down"), 0);
  EXPECT_EQ(Var("b_enter"), 1) << "entered once the press ended";
  ASSERT_EQ(state.clicks.size(), 1u);
  EXPECT_EQ(state.clicks[0].first, 0);
  EXPECT_EQ(state.clicks[0].second, nullptr);
  // A press and release on the same object clicks it and tells the state which.
  Frame(Find("b"), cInputManager::kPressed);
  Frame(Find("b"), cInputManager::kReleased);
  EXPECT_EQ(Var("b_click"), 1);
  ASSERT_EQ(state.clicks.size(), 2u);
  EXPECT_EQ(state.clicks[1].second, Find("b"));
  // A right click tells the state with button 1 and the hovered object.
  Frame(Find("a"), cInputManager::kUp, cInputManager::kReleased);
  ASSERT_EQ(state.clicks.size(), 3u);
  EXPECT_EQ(state.clicks[2].first, 1);
  EXPECT_EQ(state.clicks[2].second, Find("a"));
}

// With the event trace on, each press and release says what took it (or why nothing did),
// in one line; with it off (a player's game) nothing is written.
TEST_F(DispatchTest, TheTraceTellsWhatTookEachClick) {
  struct stCase {
    const char* name;
    bool trace;
    const char* pressOn;
    const char* releaseOn;
    bool locked;
    std::string want;  // the lines written, one after another
  } cases[] = {
      {"taken", true, "a", "a", false,
       "press (12, 34) on 'a' (location loc) [state play]\n"
       "click (12, 34) taken by 'a' (location loc) [state play]\n"},
      {"released elsewhere", true, "a", "b", false,
       "press (12, 34) on 'a' (location loc) [state play]\n"
       "click (12, 34) not taken (released elsewhere), pressed on 'a' (location loc) "
       "[state play]\n"},
      {"on nothing", true, nullptr, nullptr, false,
       "click (12, 34) taken by no object, over nothing [state play]\n"},
      {"input locked", true, nullptr, "a", true,
       "input locked by TestBody (input_dispatch_test.cpp:0)\n"
       "click (12, 34) not taken (input locked) over 'a' (location loc) [state play]\n"},
      {"trace off", false, "a", "a", false, ""},
  };
  SetPointer(12, 34);
  for (const stCase& c : cases) {
    RO50::pfSetTraceEnabled(c.trace);
    RO50::pfTakeDbgCapture();
    if (c.locked) controller->SetInputAllowed(false);
    if (c.pressOn) Frame(Find(c.pressOn), cInputManager::kPressed);
    Frame(c.releaseOn ? Find(c.releaseOn) : nullptr, cInputManager::kReleased);
    Frame(nullptr, cInputManager::kUp);
    controller->SetInputAllowed(true);
    std::string lines;
    for (const std::string& line : Split(RO50::pfTakeDbgCapture())) {
      if (line.rfind("trace ", 0) != 0) continue;
      std::string text = line.substr(line.find(": ") + 2);
      // The line of the lock names the test's own line: only its file is compared.
      const size_t colon = text.find("input_dispatch_test.cpp:");
      if (colon != std::string::npos) text = text.substr(0, colon) + "input_dispatch_test.cpp:0)";
      if (text.rfind("input unlocked", 0) == 0) continue;
      lines += text + "\n";
    }
    EXPECT_EQ(lines, c.want) << c.name;
  }
  RO50::pfSetTraceEnabled(false);
}

TEST_F(DispatchTest, TrackingMouseBySelfGetsClicksButNoEnterOrLeave) {
  Frame(Find("tracker"), cInputManager::kPressed);
  Frame(Find("tracker"), cInputManager::kReleased);
  Frame(nullptr, cInputManager::kUp);
  EXPECT_EQ(Var("tracker_click"), 1);
  EXPECT_EQ(Var("tracker_enter"), 0);
  EXPECT_EQ(Var("tracker_leave"), 0);
}

TEST_F(DispatchTest, LockedInputGivesOneMouseUpAndOneLeaveAndNothingElse) {
  controller->inventory.LoadItemsFile(KS_FIXTURES "/panels/items.xml");
  cGraphics* item = controller->inventory.AddItem("coin", 1, false);
  ASSERT_NE(item, nullptr);
  Frame(Find("a"), cInputManager::kPressed);
  controller->selectedItem = item;
  controller->SetInputAllowed(false);
  SetButton(cInputManager::kLeft, cInputManager::kReleased);
  controller->sceneHost.hovered = Find("a");
  controller->Update(0.02f);
  controller->Update(0.02f);
  EXPECT_EQ(Var("a_up"), 1);
  EXPECT_EQ(Var("a_leave"), 1);
  EXPECT_EQ(Var("a_click"), 0);
  EXPECT_TRUE(state.clicks.empty()) << "no click for the state";
  EXPECT_EQ(controller->selectedItem, item) << "nothing deselected";
  controller->selectedItem = nullptr;
}

TEST_F(DispatchTest, ClickOutsideTheModalWindowClicksItsClose) {
  cObject* window = Find("window");
  window->SetVisible(true, 0, false);
  ASSERT_EQ(controller->sceneHost.modalStack.size(), 1u);
  ASSERT_EQ(window->GetCloseButton(), Find("close"));
  // Inside the window: nothing.
  SetPointer(150, 150);
  SetButton(cInputManager::kLeft, cInputManager::kReleased);
  controller->HandleOutsideModalClick();
  EXPECT_EQ(Var("close_click"), 0);
  // Outside: the close object is clicked.
  SetPointer(20, 20);
  controller->HandleOutsideModalClick();
  EXPECT_EQ(Var("close_click"), 1);
  // Not while something is hovered, nor with a hidden close object.
  controller->sceneHost.hovered = Find("a");
  controller->HandleOutsideModalClick();
  controller->sceneHost.hovered = nullptr;
  Find("close")->SetVisible(false, 0, false);
  controller->HandleOutsideModalClick();
  EXPECT_EQ(Var("close_click"), 1);
}

TEST_F(DispatchTest, HoverFilterUnderAModalWindow) {
  Find("window")->SetVisible(true, 0, false);
  SetPointer(150, 150);
  controller->SetObjectUnderCursor(Find("inside"));
  EXPECT_EQ(controller->sceneHost.hovered, Find("inside"));
  controller->SetObjectUnderCursor(Find("a"));
  EXPECT_EQ(controller->sceneHost.hovered, nullptr) << "same tree, outside the window";
  // A part of the window met outside its body is its backdrop: it takes nothing.
  SetPointer(20, 20);
  controller->SetObjectUnderCursor(Find("inside"));
  EXPECT_EQ(controller->sceneHost.hovered, nullptr) << "the window's backdrop";
  // The click penalty blocks hovering.
  Find("window")->SetVisible(false, 0, false);
  controller->clickPenalty->active = true;
  controller->SetObjectUnderCursor(Find("a"));
  EXPECT_EQ(controller->sceneHost.hovered, nullptr);
  controller->clickPenalty->active = false;
}

// Behind a window of the GUI the rest of the GUI takes no pointer, and a click there closes
// the window; the way to the in-game menu (the GUI's Menu button, whose click runs the command
// that shows the menu) still takes its click, and closes the window first: the menu opens over
// the room. Every frame is the GUI's update
// (the hit tests), the click outside the window, then the dispatch, as the game runs them.
TEST_F(DispatchTest, OnlyWhatIsAboveWindowsAnswersBehindAGuiWindow) {
  controller->guiRoot = TreeOf(
      std::string("<object name='gui'>") +
      "<object name='menu'><area x='0' y='0' w='80' h='40'/><event type='OnMouseClick'>"
      "<action type='SetVar' expr='menu_click += 1'/>"
      "<action type='CallFunction' function='ShowIngameMenu'/></event></object>" +
      Counting("hint", "", "<area x='900' y='650' w='80' h='80'/>") +
      "<object name='gui_window' modal='true' visible='false'>"
      "  <area x='200' y='150' w='600' h='400'/>" +
      Counting("gui_close", "type='button'") + "</object></object>");
  controller->sceneHost.guiRoot = controller->guiRoot.get();
  controller->guiRoot->LoadResources();
  cObject* window = controller->guiRoot->FindChild("gui_window", true);
  ASSERT_EQ(window->GetCloseButton(), controller->guiRoot->FindChild("gui_close", true));
  struct stCase {
    const char* what;
    int x, y;
    bool menuClicked, hintClicked, windowClosed;
  };
  const stCase cases[] = {
      {"Menu, the way to the in-game menu", 40, 20, true, false, true},
      {"another GUI button: outside the window", 940, 690, false, false, true},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    window->SetVisible(true, 0, false);
    ASSERT_EQ(controller->sceneHost.modalStack.back(), window);
    const int menu = Var("menu_click"), hint = Var("hint_click"), close = Var("gui_close_click");
    SetPointer(c.x, c.y);
    for (int button : {cInputManager::kPressed, cInputManager::kReleased}) {
      SetButton(cInputManager::kLeft, button);
      controller->UpdateGui(0.02f);
      controller->HandleOutsideModalClick();
      controller->DispatchInput();
    }
    EXPECT_EQ(Var("menu_click") - menu, c.menuClicked ? 1 : 0);
    EXPECT_EQ(Var("hint_click") - hint, c.hintClicked ? 1 : 0);
    EXPECT_EQ(Var("gui_close_click") - close, c.windowClosed ? 1 : 0);
    window->SetVisible(false, 0, false);
  }
  controller->sceneHost.guiRoot = nullptr;
  controller->guiRoot.reset();
}

// A window that is going away (hidden, still fading out) takes no pointer: the press over one
// of its buttons, however deep, reaches what shows under the window; shown again in the middle
// of its fade, it answers at once. Every frame is the location's update (the hit test) and
// then the dispatch, as the game runs them.
TEST_F(DispatchTest, AWindowFadingOutTakesNoPointer) {
  const std::string area = "<area x='100' y='100' w='100' h='40'/>";
  location = TreeOf("<object name='menu'>" +
                    Counting("under", "", "<area x='0' y='0' w='1024' h='768'/>") +
                    "<object name='dialog' modal='true' visible='false'>" +
                    Counting("ok", "type='button'", area) +
                    "<object name='row'>" + Counting("deep", "", area) + "</object>"
                    "</object></object>");
  controller->sceneHost.locationRoot = location.get();
  location->LoadResources();
  cObject* dialog = Find("dialog");
  cObject* deep = Find("deep");
  struct stCase {
    const char* label;
    bool deep;           // the button a level further down, alone in its row
    float hideFade;      // the close's fade; negative: the dialog stays open
    float reopenAfter;   // shown again this long into the fade; negative: not
    const char* clicked;
  };
  const stCase kCases[] = {
      {"open", false, -1, -1, "ok"},
      {"fading out", false, 0.2f, -1, "under"},
      {"fading out, a button deeper down", true, 0.2f, -1, "under"},
      {"closed at once", false, 0, -1, "under"},
      {"opened again while it fades", false, 0.2f, 0.05f, "ok"},
  };
  for (const stCase& c : kCases) {
    SCOPED_TRACE(c.label);
    Find("ok")->SetEnabled(!c.deep, false);
    deep->SetEnabled(c.deep, false);
    dialog->SetVisible(true, 0, false);
    if (c.hideFade >= 0) dialog->SetVisible(false, c.hideFade, false);
    SetPointer(150, 120);
    if (c.reopenAfter >= 0) {
      SetButton(cInputManager::kLeft, cInputManager::kUp);
      location->Update(c.reopenAfter);
      controller->DispatchInput();
      dialog->SetVisible(true, 0.2f, false);
    }
    const int ok = Var("ok_click") + Var("deep_click"), under = Var("under_click");
    for (int button : {cInputManager::kPressed, cInputManager::kReleased}) {
      SetButton(cInputManager::kLeft, button);
      location->Update(0.02f);
      controller->DispatchInput();
    }
    const bool onDialog = std::string(c.clicked) == "ok";
    EXPECT_EQ(Var("ok_click") + Var("deep_click") - ok, onDialog ? 1 : 0);
    EXPECT_EQ(Var("under_click") - under, onDialog ? 0 : 1);
    if (c.hideFade > 0 && c.reopenAfter < 0) {
      EXPECT_GT(dialog->GetOpacity(), 0.0f) << "the press came while the dialog still showed";
    }
    dialog->SetVisible(false, 0, false);
  }
}

// While the tutorial shows a message only its targets and the message itself take the
// pointer; a click inside the message leaves it open, a click on a target closes it.
TEST_F(DispatchTest, TutorialMessageFiltersThePointerAndStaysOpenForItsOwnClicks) {
  auto message = TreeOf("<object name='tutorial_message'>" + Counting("got_it") + "</object>");
  gTutorial.Init(message.get());
  cTutorialMessageInfo info;
  info.text = "click_the_box";
  info.target = "a";
  gTutorial.ShowMessage(info);
  controller->SetObjectUnderCursor(Find("b"));
  EXPECT_EQ(controller->sceneHost.hovered, nullptr) << "not a target";
  controller->SetObjectUnderCursor(Find("a"));
  EXPECT_EQ(controller->sceneHost.hovered, Find("a"));
  cObject* gotIt = message->FindChild("got_it", true);
  // The message's own button takes the pointer even under a modal window of another tree.
  Find("window")->SetVisible(true, 0, false);
  controller->SetObjectUnderCursor(gotIt);
  EXPECT_EQ(controller->sceneHost.hovered, gotIt);
  controller->DispatchInput();
  Find("window")->SetVisible(false, 0, false);
  Frame(gotIt, cInputManager::kPressed);
  Frame(gotIt, cInputManager::kReleased);
  EXPECT_EQ(Var("got_it_click"), 1);
  EXPECT_TRUE(gTutorial.IsActive()) << "a click inside the message keeps it";
  Frame(Find("a"), cInputManager::kPressed);
  Frame(Find("a"), cInputManager::kReleased);
  EXPECT_EQ(Var("a_click"), 1);
  EXPECT_FALSE(message->IsVisible()) << "a click on the target closes it";
  gTutorial.Update(0);
  EXPECT_FALSE(gTutorial.IsActive()) << "and the next update completes the close";
  gTutorial.Detach();
}

TEST_F(DispatchTest, PushingTwiceRemovingOnceRemovesBoth) {
  cObject* window = Find("window");
  controller->PushModalObject(window);
  controller->PushModalObject(Find("a"));
  controller->PushModalObject(window);
  ASSERT_EQ(controller->sceneHost.modalStack.size(), 3u);
  neighbours.log.clear();
  controller->RemoveModalObject(window, true);
  ASSERT_EQ(controller->sceneHost.modalStack.size(), 1u);
  EXPECT_EQ(controller->sceneHost.modalStack[0], Find("a"));
  // Each removal resumes the top of that moment and pauses the removed object's sounds.
  EXPECT_EQ(neighbours.log, (std::vector<std::string>{"Resume window", "PauseNonVoice window",
                                                      "Resume a", "PauseNonVoice window"}));
}

TEST_F(DispatchTest, AutoResumeInputWhenALocationWindowCloses) {
  controller->PushModalObject(Find("window"));
  controller->autoResumeInput = true;
  controller->AllowInput(false, true, 20.0f);
  controller->RemoveModalObject(Find("window"), true);
  EXPECT_TRUE(controller->IsInputAllowed());
  EXPECT_FLOAT_EQ(controller->autoUnlockTime, 0.0f);
}

TEST_F(DispatchTest, WholeItemTwoOfFourOnAnObjectThatWantsItFails) {
  auto gui = TreeOf("<object name='gui'><event type='OnFail'><action type='SetVar' "
                    "expr='gui_fail += 1'/></event><event type='OnMessage'>"
                    "<if condition='$gui_wrong_item_use'><action type='SetVar' "
                    "expr='wrong += 1'/></if><if condition='$gui_right_item_use'>"
                    "<action type='SetVar' expr='right += 1'/></if></event></object>");
  controller->guiRoot = std::move(gui);
  // The scale wants the whole weight; the door wants the key and opens; the shelf tests the
  // key too but nothing comes of it.
  auto use = [](const char* name, const char* flag, const char* action) {
    return std::string("<object name='") + name + "'><event type='OnUseItem'>" +
           "<action type='SetVar' expr='" + name + "_use += 1'/><if condition='" + flag + "'>" +
           action + "</if></event></object>";
  };
  location->AddChild(TreeOf(use("scale", "inv_weight",
                                "<action type='SetFlag' flag='weighed' value='true'/>")).release());
  location->AddChild(TreeOf(use("door", "inv_key",
                                "<action type='EnableObject' object='b' value='true'/>")).release());
  location->AddChild(TreeOf(use("shelf", "inv_key", "<action type='SetVar' expr='x = 1'/>"))
                         .release());
  // "inv_weight": four pieces make it, none of them can be split off.
  controller->inventory.LoadItemsFile(KS_FIXTURES "/game/hint/items.xml");
  cGraphics* piece = controller->inventory.AddItem("inv_weight", 2, false);
  ASSERT_NE(piece, nullptr);
  struct stCase {
    const char* target;
    int fails, uses, wrong;
  };
  const stCase kCases[] = {
      {"scale", 1, 0, 0},  // tests the item it holds a part of: refused as a whole
      {"door", 0, 1, 1},   // wants the key, which would open it: the wrong item
      {"shelf", 0, 1, 0},  // tests the key but would do nothing useful: no feedback
  };
  for (const stCase& c : kCases) {
    controller->ModifyIntVar("gui_fail", 0, 0);
    controller->ModifyIntVar("wrong", 0, 0);
    controller->selectedItem = piece;
    controller->keepItemOnCursor = true;
    Frame(Find(c.target), cInputManager::kPressed);
    Frame(Find(c.target), cInputManager::kReleased);
    EXPECT_EQ(Var("gui_fail"), c.fails) << c.target;
    EXPECT_EQ(Var(std::string(c.target) + "_use"), c.uses) << c.target;
    EXPECT_EQ(Var("wrong"), c.wrong) << c.target;
    EXPECT_EQ(Var("right"), 0) << c.target;
  }
  EXPECT_FALSE(controller->HasFlag("inv_key")) << "a flag raised for a look leaves no entry";
  controller->selectedItem = nullptr;
  controller->guiRoot.reset();
}

// With an item held, a click on an object that opens a close-up (a modal window with a close
// button) opens it and sends the item home, as every window opening does; the item is not
// used on it.
TEST_F(DispatchTest, HeldItemClickOnACloseUpOpenerOpensItAndSendsTheItemHome) {
  location->AddChild(TreeOf(
      "<object name='opener'><event type='OnMouseClick'><action type='SetVar' "
      "expr='opener_click += 1'/><action type='ShowObject' object='window' value='true' "
      "fade_time='0'/></event><event type='OnUseItem'><action type='SetVar' "
      "expr='opener_use += 1'/></event></object>").release());
  ASSERT_NE(Find("window")->GetCloseButton(), nullptr);
  controller->inventory.LoadItemsFile(KS_FIXTURES "/game/hint/items.xml");
  cGraphics* lamp = controller->inventory.AddItem("inv_lamp", 1, false);
  ASSERT_NE(lamp, nullptr);
  controller->selectedItem = lamp;
  controller->showItemOnCursor = true;
  Frame(Find("opener"), cInputManager::kPressed);
  Frame(Find("opener"), cInputManager::kReleased);
  EXPECT_EQ(Var("opener_click"), 1);
  EXPECT_EQ(Var("opener_use"), 0);
  EXPECT_TRUE(Find("window")->IsVisible());
  EXPECT_EQ(controller->selectedItem, nullptr) << "the item went home";
  // Once the window is gone for good (no close button), the item is used on the object.
  Find("window")->SetVisible(false, 0, false);
  controller->selectedItem = lamp;
  cObject* close = Find("close");
  Find("window")->RemoveChild(close);
  delete close;
  Frame(Find("opener"), cInputManager::kPressed);
  Frame(Find("opener"), cInputManager::kReleased);
  EXPECT_EQ(Var("opener_use"), 1);
  controller->selectedItem = nullptr;
}

// An object on the cursor is used on the clicked object with a flag of its own name raised
// while the object hears OnUseItem; the object that tests that flag is the right one.
TEST_F(DispatchTest, CursorObjectUsedOnAnObjectWithItsFlagUp) {
  controller->guiRoot = TreeOf(
      "<object name='gui'><event type='OnMessage'>"
      "<if condition='$gui_wrong_item_use'><action type='SetVar' expr='wrong += 1'/></if>"
      "<if condition='$gui_right_item_use'><action type='SetVar' expr='right += 1'/></if>"
      "</event></object>");
  auto lock = TreeOf("<object name='lock'><event type='OnUseItem'><if condition='inv_key'>"
                     "<action type='SetVar' expr='opened += 1'/>"
                     "<action type='EnableObject' object='b' value='true'/></if></event></object>");
  location->AddChild(lock.release());
  auto carried = TreeOf("<object name='inv_key'/>");
  controller->SetCursorObject(carried.get(), 0, false, nullptr, false);
  Frame(Find("lock"), cInputManager::kPressed);
  Frame(Find("lock"), cInputManager::kReleased);
  EXPECT_EQ(controller->GetIntVar("opened"), 1) << "the flag 'inv_key' is up during the use";
  EXPECT_FALSE(controller->GetFlag("inv_key")) << "and down again afterwards";
  EXPECT_EQ(controller->GetIntVar("right"), 1);
  EXPECT_EQ(controller->GetIntVar("wrong"), 0);
  // No feedback while a message has just appeared.
  stMessageKind messages;
  controller->guiRoot->AddChild(
      TreeOf("<object name='box'><object name='message' type='message' appear_time='1'/>"
             "</object>").release());
  dynamic_cast<GUI::cMessage&>(*controller->guiRoot->FindChild("message", true)).Show("hi", 3);
  Frame(Find("lock"), cInputManager::kPressed);
  Frame(Find("lock"), cInputManager::kReleased);
  EXPECT_EQ(controller->GetIntVar("opened"), 2);
  EXPECT_EQ(controller->GetIntVar("right"), 1);
  controller->SetCursorObject(nullptr, 0, false, nullptr, false);
  controller->guiRoot.reset();
}

// A button of the GUI or of the in-game menu answers its click while the pointer holds an
// object or an inventory item, and what is held stays on the pointer; anything else (a GUI
// object that is no button, the location's objects) has the held thing used on it, and a
// carried object falls off.
TEST_F(DispatchTest, InterfaceButtonsTakeTheirClickWhateverThePointerHolds) {
  controller->guiRoot = TreeOf("<object name='gui'>" + Counting("menu_btn", "type='button'") +
                               Counting("strip") + "</object>");
  // The in-game menu as loaded: hidden until shown (a shown one would hold every click).
  controller->ingameMenu = TreeOf("<object name='menu' visible='false'>" +
                                  Counting("menu_ok", "type='button'") + "</object>");
  controller->inventory.LoadItemsFile(KS_FIXTURES "/game/hint/items.xml");
  cGraphics* lamp = controller->inventory.AddItem("inv_lamp", 1, false);
  ASSERT_NE(lamp, nullptr);
  auto emblem = TreeOf("<object name='emblem'/>");
  struct stCase {
    const char* target;
    bool item;  // an inventory item selected, else an object carried
    int clicks, uses;
    bool kept;
  };
  const stCase kCases[] = {
      {"menu_btn", false, 1, 0, true}, {"menu_ok", false, 1, 0, true},
      {"menu_btn", true, 1, 0, true},  {"strip", false, 0, 1, false},
      {"a", false, 0, 1, false},       {"a", true, 0, 1, false},
  };
  for (const stCase& c : kCases) {
    SCOPED_TRACE(std::string(c.target) + (c.item ? " with the item" : " with the object"));
    cObject* target = controller->guiRoot->FindChild(c.target, true);
    if (!target) target = controller->ingameMenu->FindChild(c.target, true);
    if (!target) target = Find(c.target);
    ASSERT_NE(target, nullptr);
    const std::string name = c.target;
    const int clicks = Var(name + "_click"), uses = Var(name + "_use");
    if (c.item)
      controller->selectedItem = lamp;
    else
      controller->SetCursorObject(emblem.get(), 0, true, nullptr, false);
    Frame(target, cInputManager::kPressed);
    Frame(target, cInputManager::kReleased);
    EXPECT_EQ(Var(name + "_click") - clicks, c.clicks);
    EXPECT_EQ(Var(name + "_use") - uses, c.uses);
    if (c.item)
      EXPECT_EQ(controller->selectedItem == lamp, c.kept);
    else
      EXPECT_EQ(controller->sceneHost.cursorObject == emblem.get(), c.kept);
    EXPECT_FALSE(controller->keepItemOnCursor) << "no keep left over for a later click";
    controller->SelectInventoryItem(nullptr, false);
    controller->SetCursorObject(nullptr, 0, false, nullptr, false);
  }
  controller->ingameMenu.reset();
  controller->guiRoot.reset();
}

}  // namespace

// ---- where the pointer goes when layers meet ----

// A state whose id the test changes: play, then the main menu or an overlay. Whether it shows
// the GUI is the answer of the registered state of that id.
class cSwitchableState : public cGameState {
 public:
  enGameStateId GetStateId() const override { return id; }
  const char* GetName() const override { return GetGameStateName(id); }
  bool ShowsGui() const override {
    const cGameState* registered = GetGameState(id);
    return registered && registered->ShowsGui();
  }
  enGameStateId id = kStatePlay;
};

// A button that counts its clicks in "<name>_click" and runs more actions on the click.
std::string Button(const std::string& name, const std::string& area,
                   const std::string& attributes = "", const std::string& actions = "") {
  return "<object name='" + name + "' type='button' " + attributes + "><area " + area + "/>" +
         "<event type='OnMouseClick'><action type='SetVar' expr='" + name + "_click += 1'/>" +
         actions + "</event></object>";
}

std::string Hide(const std::string& name) {
  return "<action type='ShowObject' object='" + name + "' value='false' fade_time='0'/>";
}

// A room with a lamp; the GUI with its Menu button and a window of each kind the player can
// open in a location (each with its close button and a button inside, where the window lies
// over the lamp); the in-game menu with OK, Cancel and Main menu; the main menu with Play; a
// tutorial message. The frames run as the play state runs them (the GUI, the scene unless the
// menu pauses the state, the controller's step) in every state that shows the GUI; on the main
// menu the scene and the controller's step; on an overlay its screen and the controller's step.
class LayersTest : public GameTest {
 protected:
  static constexpr const char* kWindows[] = {"tasks_board", "hint_teleport_window", "map",
                                             "guide", "journal", "diaries"};
  void SetUp() override {
    GameTest::SetUp();
    RegisterStates();
    Make("");
    gApplication->currentState = &state;
    room = TreeOf("<object name='room'>" + Button("lamp", "x='500' y='300' w='60' h='60'") +
                  "</object>");
    std::string gui = "<object name='gui'>" +
                      // The command shows the menu; the panels' commands are not in this
                      // suite, so the button shows it itself too.
                      Button("menu_btn", "x='0' y='0' w='80' h='40'", "",
                             "<action type='CallFunction' function='ShowIngameMenu'/>"
                             "<action type='ShowObject' object='ingame_menu' value='true' "
                             "fade_time='0'/>") +
                      Button("tasks_btn", "x='900' y='700' w='80' h='40'");
    for (const char* w : kWindows)
      gui += std::string("<object name='") + w + "' modal='true' visible='false'>" +
             "<area x='200' y='150' w='600' h='400'/>" +
             Button(std::string(w) + "_close", "x='760' y='150' w='40' h='40'", "", Hide(w)) +
             Button(std::string(w) + "_inside", "x='300' y='200' w='100' h='40'") + "</object>";
    controller->guiRoot = TreeOf(gui + "</object>");
    controller->sceneHost.guiRoot = controller->guiRoot.get();
    controller->ingameMenu = TreeOf(
        "<object name='ingame_menu' visible='false'>" +
        Button("options_ok", "x='350' y='500' w='140' h='50'", "", Hide("ingame_menu")) +
        Button("options_cancel", "x='530' y='500' w='130' h='40'", "", Hide("ingame_menu")) +
        Button("main_menu_btn", "x='360' y='570' w='130' h='40'", "", Hide("ingame_menu")) +
        "</object>");
    controller->ingameMenu->SetModal(true);
    mainMenu = TreeOf("<object name='main_menu'>" + Button("play", "x='400' y='400' w='200' h='60'") +
                      "</object>");
    message = TreeOf("<object name='tutorial_message'>"
                     "<area x='0' y='0' w='200' h='100' relative='true'/></object>");
    gTutorial.Init(message.get());
    for (cObject* root : {room.get(), controller->guiRoot.get(), controller->ingameMenu.get(),
                          mainMenu.get()})
      root->LoadResources();
    controller->sceneHost.locationRoot = room.get();
  }
  void TearDown() override {
    gTutorial.Reset();
    gApplication->currentState = nullptr;
    controller->sceneHost.modalStack.clear();
    controller->sceneHost.locationRoot = nullptr;
    controller->sceneHost.guiRoot = nullptr;
    controller->guiRoot.reset();
    controller->ingameMenu.reset();
    GameTest::TearDown();
    UnregisterStates();
  }
  cObject* Gui(const std::string& name) { return controller->guiRoot->FindChild(name, true); }
  int Var(const std::string& name) { return controller->GetIntVar(name); }
  void Step() {
    if (state.ShowsGui()) {
      controller->UpdateGui(0.02f);
      if (state.lockDepth <= 0) controller->UpdateScene(0.02f);
    } else if (overlay) {
      overlay->Update(0.02f);
    } else {
      controller->UpdateScene(0.02f);
    }
    controller->Update(0.02f);
    SetButton(cInputManager::kLeft, cInputManager::kUp);
    gApplication->inputManager->keyStates[kEscape] = cInputManager::kUp;
  }
  void Click(int x, int y) {
    SetPointer(x, y);
    for (int button : {cInputManager::kPressed, cInputManager::kReleased}) {
      SetButton(cInputManager::kLeft, button);
      Step();
    }
    Step();
  }
  void Escape() {
    gApplication->inputManager->keyStates[kEscape] = cInputManager::kPressed;
    Step();
    Step();
  }
  // What the in-game menu's Main menu leads to: the main menu's location comes in and the
  // modal stack is made again from what shows there and in the GUI, as a location switch
  // does.
  void ToMainMenu() {
    state.id = kStateMainMenu;
    controller->sceneHost.locationRoot = mainMenu.get();
    controller->sceneHost.modalStack.clear();
    mainMenu->PushVisibleModalChildren();
    controller->guiRoot->PushVisibleModalChildren();
  }
  const int kEscape = cInputManager::KeyIndexOf(RO50::TEvent::kEscape);
  cSwitchableState state;
  std::unique_ptr<cObject> room, mainMenu, message;
  cObject* overlay = nullptr;  // the overlay screen while its state is current
};

// Every window and panel a player can have open in a location, in every state that shows the
// GUI (exploration, the hidden-object scenes, the custom host and every mini-game, the collapse
// board too), left each way there is: the window on top goes first with Escape; the Menu
// button closes it and opens the in-game menu, whose OK and Cancel give the room back; its Main
// menu leads to the main menu. While it is open the window takes the click on the lamp under it;
// afterwards the next click reaches what it is on: the lamp once the window has gone, the
// window's own button where it is back, Play on the main menu. On the way the in-game menu's
// buttons take their clicks.
TEST_F(LayersTest, AfterEveryWayOutTheNextClickReachesWhatItIsOn) {
  enum eWayOut { kEscapeKey, kMenuOk, kMenuCancel, kEscapeMenuOk, kMenuMainMenu };
  const char* const wayNames[] = {"Escape", "Menu, OK", "Menu, Cancel", "Escape, Escape, OK",
                                  "Menu, Main menu"};
  std::vector<std::string> layers(std::begin(kWindows), std::end(kWindows));
  layers.push_back("tutorial message");
  std::vector<enGameStateId> states = {kStatePlay, kStateHog, kStateHogByForm, kStateHogPairs,
                                       kStateCustomMinigame, kStateMatch3Collapse};
  for (int id = kStateMinigameStones; id <= kStateMinigameDots; ++id)
    states.push_back(enGameStateId(id));
  for (enGameStateId played : states) {
    for (const std::string& layer : layers) {
      for (eWayOut way : {kEscapeKey, kMenuOk, kMenuCancel, kEscapeMenuOk, kMenuMainMenu}) {
        SCOPED_TRACE(std::string(GetGameStateName(played)) + " / " + layer + " / " +
                     wayNames[way]);
        const bool tutorial = layer == "tutorial message";
        cObject* window = tutorial ? nullptr : Gui(layer);
        state.id = played;
        controller->sceneHost.locationRoot = room.get();
        if (tutorial) {
          cTutorialMessageInfo m;
          m.text = "the lamp";
          m.target = "lamp";
          gTutorial.ShowMessage(m);
          Step();
          ASSERT_TRUE(message->IsVisible());
        } else {
          window->SetVisible(true, 0, false);
          ASSERT_EQ(controller->sceneHost.modalStack.back(), window);
          const int lamp = Var("lamp_click");
          Click(530, 330);
          EXPECT_EQ(Var("lamp_click") - lamp, 0) << "the window holds the click over the lamp";
        }
        // Escape, or the Menu button (a window in the GUI lies behind it).
        if (way == kEscapeKey || way == kEscapeMenuOk) {
          Escape();
          if (window) {
            EXPECT_FALSE(window->IsVisible()) << "Escape closes the window on top";
          }
          EXPECT_EQ(controller->ingameMenu->IsVisible(), tutorial)
              << "the in-game menu opens only where no window is there to close";
          if (way == kEscapeMenuOk && !tutorial) Escape();
        } else {
          const int menu = Var("menu_btn_click");
          Click(40, 20);
          EXPECT_EQ(Var("menu_btn_click") - menu, 1) << "the Menu button takes its click";
        }
        if (way != kEscapeKey || tutorial) {
          EXPECT_TRUE(controller->ingameMenu->IsVisible()) << "the in-game menu shows";
          const char* button = way == kMenuCancel ? "options_cancel"
                               : way == kMenuMainMenu ? "main_menu_btn" : "options_ok";
          const int before = Var(std::string(button) + "_click");
          if (way == kMenuCancel) {
            Click(590, 520);
          } else if (way == kMenuMainMenu) {
            Click(420, 590);
          } else {
            Click(420, 525);
          }
          EXPECT_EQ(Var(std::string(button) + "_click") - before, 1)
              << button << " takes its click over the " << layer;
          EXPECT_FALSE(controller->ingameMenu->IsVisible());
          if (way == kMenuMainMenu) ToMainMenu();
        }
        // The next click.
        if (way == kMenuMainMenu) {
          const int play = Var("play_click");
          Click(500, 430);
          EXPECT_EQ(Var("play_click") - play, 1) << "Play on the main menu takes the first click";
        } else if (window && window->IsVisible()) {
          const int inside = Var(layer + "_inside_click");
          Click(350, 220);
          EXPECT_EQ(Var(layer + "_inside_click") - inside, 1) << "the window is back, and live";
        } else {
          const int lamp = Var("lamp_click");
          Click(530, 330);
          EXPECT_EQ(Var("lamp_click") - lamp, 1) << "the lamp takes the next click";
        }
        // Nothing left open for the next case, whatever this one left.
        if (window) window->SetVisible(false, 0, false);
        controller->ingameMenu->SetVisible(false, 0, false);
        state.lockDepth = 0;
        if (gTutorial.IsActive()) gTutorial.CloseMessage();
        Step();
        Step();
        EXPECT_EQ(controller->sceneHost.modalStack.size(), 0u);
        EXPECT_FALSE(gTutorial.IsActive());
        controller->sceneHost.modalStack.clear();
      }
    }
  }
}

// The window that holds the pointer is the one answer to "which window is on top": the active
// root (the scripts' context, the hint's search, the scenes' hints) and the scene's own
// question agree with it. A GUI window counts in every state that shows the GUI, the collapse
// board too; one left open under the main menu holds nothing there.
TEST_F(LayersTest, TheActiveRootIsTheWindowThatHoldsThePointer) {
  auto closeup = TreeOf("<object name='closeup' modal='true' visible='false'/>");
  cObject* roomWindow = closeup.get();
  room->AddChild(closeup.release());
  const struct {
    enGameStateId state;
    std::vector<std::string> opened;  // in this order
    const char* active;
  } kCases[] = {
      {kStatePlay, {"map"}, "map"},
      {kStatePlay, {"closeup", "map"}, "map"},
      {kStatePlay, {"map", "closeup"}, "closeup"},
      {kStateMatch3Collapse, {"tasks_board"}, "tasks_board"},
      {kStateMinigameClocks, {"closeup", "tasks_board"}, "tasks_board"},
      {kStateMainMenu, {"map"}, "room"},
      {kStateMainMenu, {"closeup", "map"}, "closeup"},
  };
  for (const auto& c : kCases) {
    std::string label = GetGameStateName(c.state);
    for (const std::string& name : c.opened) label += " " + name;
    state.id = c.state;
    for (const std::string& name : c.opened)
      (name == "closeup" ? roomWindow : Gui(name))->SetVisible(true, 0, false);
    cObject* active = controller->GetActiveRoot();
    ASSERT_NE(active, nullptr) << label;
    EXPECT_EQ(active->GetName(), c.active) << label;
    EXPECT_EQ(SceneHost().GetActiveRoot(), active) << label;
    EXPECT_EQ(controller->GetTopWindow(), active == room.get() ? nullptr : active) << label;
    for (const std::string& name : c.opened)
      (name == "closeup" ? roomWindow : Gui(name))->SetVisible(false, 0, false);
  }
  EXPECT_EQ(controller->sceneHost.modalStack.size(), 0u);
}

// Play giving way to the main menu closes the GUI's windows still open, each at once and off
// the stack; a window of the location stays to the location.
TEST_F(LayersTest, LeavingPlayClosesTheGuiWindows) {
  auto closeup = TreeOf("<object name='closeup' modal='true' visible='false'/>");
  room->AddChild(closeup.release());
  cObject* roomWindow = room->FindChild("closeup", false);
  roomWindow->SetVisible(true, 0, false);
  Gui("map")->SetVisible(true, 0, false);
  Gui("tasks_board")->SetVisible(true, 0, false);
  ASSERT_EQ(controller->sceneHost.modalStack.size(), 3u);
  controller->CloseGuiWindows();
  EXPECT_FALSE(Gui("map")->IsVisible());
  EXPECT_FALSE(Gui("tasks_board")->IsVisible());
  EXPECT_TRUE(roomWindow->IsVisible());
  EXPECT_EQ(controller->sceneHost.modalStack, std::vector<cObject*>{roomWindow});
  roomWindow->SetVisible(false, 0, false);
}

// The screens shown over the room (the shop, the awards, the pages) are windows on top too:
// Escape is their close button, and back in the room the next click reaches the lamp. A
// window of the GUI left open under the screen takes none of the screen's clicks meanwhile.
TEST_F(LayersTest, EscapeClosesAnOverlayScreenAndTheRoomTakesTheNextClick) {
  const struct {
    const char* screen;
    enGameStateId id;
  } cases[] = {{"shop_screen", kStateShop},
               {"achievements_screen", kStateAchievements},
               {"collections_screen", kStateCollections}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    const std::string name = c.screen;
    auto screen = TreeOf("<object name='" + name + "' modal='true' visible='false'>" +
                         Button(name + "_item", "x='300' y='200' w='100' h='40'") +
                         Button(name + "_close", "x='900' y='40' w='60' h='40'", "",
                                Hide(name)) + "</object>");
    screen->LoadResources();
    Gui("map")->SetVisible(true, 0, false);  // the map, from which the shop is reached
    state.id = c.id;
    overlay = screen.get();
    screen->SetVisible(true, 0, false);
    const int item = Var(name + "_item_click");
    Click(350, 220);
    EXPECT_EQ(Var(name + "_item_click") - item, 1) << "the screen's own button answers";
    Escape();
    EXPECT_FALSE(screen->IsVisible()) << "Escape closes the screen";
    // The screen gone, its state gives the room back.
    overlay = nullptr;
    state.id = kStatePlay;
    Gui("map")->SetVisible(false, 0, false);
    const int lamp = Var("lamp_click");
    Click(530, 330);
    EXPECT_EQ(Var("lamp_click") - lamp, 1) << "the lamp takes the next click";
    screen->SetVisible(false, 0, false);
    EXPECT_EQ(controller->sceneHost.modalStack.size(), 0u);
    controller->sceneHost.modalStack.clear();
  }
}
