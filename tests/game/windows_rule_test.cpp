// Every window a player opens over the demo's hall answers Menu, Escape, Enter, a click
// outside it and a click on the room behind it alike; and whatever lets go of a held thing
// (a window opening, a switch, a save, a right click) sends it back once, by the one way
// back, so that it lies home and the save holds it there. Played by clicks and keys on the
// null back-end.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/game_state_id.h"
#include "app/input_manager.h"
#include "app/property_bag.h"
#include "demo_player.h"
#include "game/hint_teleport_window.h"
#include "game/tutorial.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "scene/object.h"

namespace {

// The hall's key, where it lies; the hall's way out (to the gallery); a spot of the hall
// outside every window, with nothing of the room or the GUI under it.
constexpr stPoint kKey{210, 610};
constexpr stPoint kWayOut{75, 280};
constexpr stPoint kOutside{1000, 400};

// A window of the play: the GUI button that opens it (none: the hint opens it) and the
// name of the window's tree.
struct stWindow {
  const char* name;
  const char* opener;
  const char* window;
};
const stWindow kWindows[] = {
    {"the tasks board", "btn_tasks", "tasks_board"},
    {"the map", "btn_map", "map"},
    {"the guide", "btn_guide", "guide"},
    {"the journal", "btn_journal", "diary_root"},
    {"the shop", "btn_shop", "shop_screen"},
    {"the awards", "btn_awards", "achievements_screen"},
    {"the pages", "btn_pages", "collections_screen"},
    {"the hint's offer", nullptr, "hint_teleport_window"},
};

class WindowsRuleTest : public DemoPlayerTest {
 public:
  // The study is visited once, so that the hint's offer can name it.
  static void SetUpTestSuite() {
    BeginSuite("ks_windows_rule");
    controller->GotoLocation("study", 0, 0, 0);
    Settle();
  }
  static void TearDownTestSuite() { EndSuite(); }
  void SetUp() override {
    gTutorial.Reset();
    Calm();
  }

  // Back in the hall's play: no menu, no window, nothing held.
  void Calm() {
    for (int i = 0; i < 8 && (controller->IsIngameMenuShown() || controller->GetTopWindow());
         ++i) {
      if (controller->IsIngameMenuShown())
        Key(RO50::TEvent::kEscape);
      else if (!controller->CloseTopWindow("the test"))
        controller->GetTopWindow()->SetVisible(false, 0, false);
      Frames(30);
    }
    controller->PutHeldBack(true);
    if (Room() != "hall") {
      controller->GotoLocation("hall", 0, 0, 0);
      Settle();
    }
    // What went back has landed.
    Frames(60);
  }
  stPoint GuiCentre(const std::string& name) const {
    cObject* o = controller->GetMainGuiRoot()->FindChild(name, true);
    return o ? Centre(*o) : stPoint{-1, -1};
  }
  // Opens the window as a player meets it; true once it is the window on top.
  bool Open(const stWindow& w) {
    if (w.opener)
      Click(GuiCentre(w.opener));
    else
      stHintTeleportWindow::Instance().Show(controller->GetLocationRoot("study"), nullptr);
    const bool open = WaitFor([&] { return TopWindow() == w.window; });
    opened = open ? controller->GetTopWindow() : nullptr;
    return open;
  }
  // The window opened last has gone, from the screen too, and the play is back on screen.
  bool Closed() {
    return WaitFor([&] {
      return opened && !opened->IsVisible() && GetCurrentStateId() == kStatePlay;
    });
  }
  cObject* opened = nullptr;
  // One of the moves a player closes a window with.
  void Do(int move);
  std::string Held() const {
    cObject* o = controller->sceneHost.GetCursorObject();
    return o ? o->GetName() : "";
  }
};

enum enMove { kMenu, kEscape, kEnter, kClickOutside, kClickOnRoom, kMoves };
const char* const kMoveNames[kMoves] = {"Menu", "Escape", "Enter", "a click outside",
                                        "a click on the room behind"};

void WindowsRuleTest::Do(int move) {
  switch (move) {
    case kMenu:
      Click(GuiCentre("menu_btn"));
      break;
    case kEscape:
      Key(RO50::TEvent::kEscape);
      break;
    case kEnter:
      Key(RO50::TEvent::kEnter);
      break;
    case kClickOutside:
      Click(kOutside);
      break;
    case kClickOnRoom:
      Click(kWayOut);
      break;
  }
}

// Menu closes the window and opens the in-game menu; Escape closes it; Enter confirms the
// default (the offer's OK takes the player to the study) or closes the window; a click
// outside closes it, and the room behind never hears a click while a window is open.
TEST_F(WindowsRuleTest, EveryWindowAnswersMenuEscapeEnterAndClicksAlike) {
  for (const stWindow& w : kWindows) {
    for (int move = 0; move < kMoves; ++move) {
      SCOPED_TRACE(std::string(w.name) + ", " + kMoveNames[move]);
      Calm();
      ASSERT_EQ(Room(), "hall");
      ASSERT_TRUE(Open(w)) << "opens";
      Do(move);
      EXPECT_TRUE(Closed()) << "the window closes; on top: '" << TopWindow() << "'";
      EXPECT_EQ(controller->IsIngameMenuShown(), move == kMenu) << "the in-game menu";
      const bool confirmed = move == kEnter && !w.opener;
      if (confirmed) Settle();
      EXPECT_EQ(Room(), confirmed ? "study" : "hall") << "where the player is";
      EXPECT_FALSE(controller->IsSwitching()) << "no way out taken behind the window";
    }
  }
  Calm();
}

// The in-game menu is a dialog too, and closes as every window does: Enter is its OK; Escape,
// its Menu button and a click outside it are its Cancel; each gives the room back, and the
// room never hears the click.
TEST_F(WindowsRuleTest, TheInGameMenuAnswersMenuEscapeEnterAndAClickOutside) {
  for (int move : {kMenu, kEscape, kEnter, kClickOutside, kClickOnRoom}) {
    SCOPED_TRACE(kMoveNames[move]);
    Calm();
    Key(RO50::TEvent::kEscape);
    ASSERT_TRUE(controller->IsIngameMenuShown());
    Do(move);
    EXPECT_TRUE(WaitFor([&] { return !controller->IsIngameMenuShown(); })) << "the menu closes";
    EXPECT_EQ(Room(), "hall");
    EXPECT_FALSE(controller->IsSwitching()) << "no way out taken behind the menu";
  }
  Calm();
}

// A held thing's position and its saved state.
struct stKeyState {
  bool enabled;
  float x, y;
};

// What the save holds of the hall's key.
bool SavedKey(cGameController& c, cObject& key, stKeyState& out) {
  std::string path = key.GetName();
  for (cObject* p = key.GetParent(); p && p->GetParent(); p = p->GetParent())
    path = p->GetName() + "::" + path;
  path = c.GetLocationRoot("hall")->GetName() + "::" + path;
  cPropertyBag bag;
  if (!gApplication->profiles.LoadPropertyBag("hall", &bag)) return false;
  return bag.GetBool(path + ".enabled", out.enabled) && bag.GetFloat(path + ".position_x", out.x) &&
         bag.GetFloat(path + ".position_y", out.y);
}

// A way to let go of the held key; `saves` when it saves the game itself.
struct stLetGo {
  std::string name;
  std::function<void(WindowsRuleTest&)> act;
  bool saves;
};

std::vector<stLetGo> LetGoes() {
  std::vector<stLetGo> ways;
  for (const stWindow& w : kWindows) {
    // The awards, the pages and the shop save the game as they open.
    const bool saves = w.opener && (std::string(w.window) == "shop_screen" ||
                                    std::string(w.window) == "achievements_screen" ||
                                    std::string(w.window) == "collections_screen");
    ways.push_back({std::string("opening ") + w.name,
                    [w](WindowsRuleTest& t) { EXPECT_TRUE(t.Open(w)) << "opens"; }, saves});
  }
  ways.push_back({"a right click",
                  [](WindowsRuleTest& t) { t.Click({600, 60}, cInputManager::kRight); }, false});
  ways.push_back({"the way out",
                  [](WindowsRuleTest& t) {
                    t.Click(kWayOut);
                    t.Settle();
                    EXPECT_NE(t.Room(), "hall") << "left";
                  },
                  true});
  ways.push_back({"a save", [](WindowsRuleTest& t) { t.controller->SaveGame(); }, true});
  return ways;
}

// How many lines of the trace end in what, or in what and " at once" (the one way back tells
// each time it sends something back).
int TimesTold(const std::string& log, const std::string& what) {
  int n = 0;
  size_t start = 0;
  while (start < log.size()) {
    size_t end = log.find('\n', start);
    if (end == std::string::npos) end = log.size();
    const std::string line = log.substr(start, end - start);
    for (const std::string& told : {what, what + " at once"})
      if (line.size() >= told.size() &&
          line.compare(line.size() - told.size(), told.size(), told) == 0)
        ++n;
    start = end + 1;
  }
  return n;
}

// Whatever lets go, the key goes back once by the one way back: home, takeable, and saved
// home and takeable (by the save the way made, else by the next one).
TEST_F(WindowsRuleTest, EveryWayToLetGoPutsTheHeldThingBackOnceAndSavesItHome) {
  for (const stLetGo& way : LetGoes()) {
    SCOPED_TRACE(way.name);
    Calm();
    cObject* key = Find("inv_key");
    ASSERT_NE(key, nullptr);
    const RO50::TVec2 home = key->GetPosition();
    Click(kKey);
    ASSERT_EQ(Held(), "inv_key") << "taken";
    RO50::pfSetTraceEnabled(true);
    RO50::pfTakeDbgCapture();
    way.act(*this);
    EXPECT_EQ(TimesTold(RO50::pfTakeDbgCapture(), "the held 'inv_key' goes back"), 1)
        << "put back once";
    RO50::pfSetTraceEnabled(false);
    EXPECT_EQ(Held(), "") << "not held";
    // Landed, and saved (the save a way made is read; the others are saved now).
    Frames(60);
    if (!way.saves) controller->SaveGame();
    stKeyState saved{};
    ASSERT_TRUE(SavedKey(*controller, *key, saved)) << "the hall is saved";
    EXPECT_TRUE(saved.enabled) << "saved takeable";
    EXPECT_NEAR(saved.x, home.x, 0.5f) << "saved home";
    EXPECT_NEAR(saved.y, home.y, 0.5f) << "saved home";
    // Back in the hall (a way that left comes back), the key lies home and takes a click.
    Calm();
    Frames(60);
    key = Find("inv_key");
    ASSERT_NE(key, nullptr);
    EXPECT_NEAR(key->GetPosition().x, home.x, 0.5f) << "home";
    EXPECT_NEAR(key->GetPosition().y, home.y, 0.5f) << "home";
    Click(kKey);
    EXPECT_EQ(Held(), "inv_key") << "taken again by one click";
    Click({600, 60}, cInputManager::kRight);
  }
  Calm();
}

}  // namespace
