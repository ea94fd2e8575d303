// The goals panel and the paged tasks board: rows, events, texts, pages and saves.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/profiles.h"
#include "app/property_bag.h"
#include "media/sound_manager.h"
#include "panels/goals_list.h"
#include "panels/tasks_board.h"
#include "panels_test_support.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/global_commands.h"
#include "widgets/static_text.h"

namespace {

// Kind 2 is the real static text while it lives (the page counter).
struct stStaticTextKind {
  stStaticTextKind() {
    RegisterObjectKind(2, [] () -> cObject* { return new GUI::cStaticText(); });
  }
  ~stStaticTextKind() { RegisterObjectKind(2, nullptr); }
};

class GoalsTest : public PanelsTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    ASSERT_TRUE(RO50::TPlatform::GetInstance()->GetStringTable()->Load(
        KS_FIXTURES "/panels/notify_strings.xml"));
    Make("../panels/notify_settings.xml");
    SetEventScript(&recorder);
    controller->Init();
  }
  void TearDown() override {
    RO50::TPlatform::GetInstance()->GetStringTable()->Load("strings.xml");
    PanelsTest::TearDown();
  }
  cGoalsList& Goals() { return cGoalsList::Instance(); }
  cTasksBoard& Board() { return cTasksBoard::Instance(); }
  cObject* Row(const char* name) { return Gui(name); }
  // The goal a row shows, or "-" when it is hidden.
  std::string GoalRow(const char* name) {
    cObject* row = Row(name);
    return row->IsVisible() ? row->FindGraphics("text")->GetText() : "-";
  }
  // A task row's text as the player reads it, "-" when the row is hidden.
  std::string TaskRow(const char* name) {
    cObject* row = Gui("tasks")->FindChild(name, true);
    if (!row->IsVisible()) return "-";
    return row->FindGraphics("text")->GetTextGraphic()->GetText();
  }
  bool Struck(const char* name) {
    cObject* row = Gui("tasks")->FindChild(name, true);
    cGraphics* strike = row->FindGraphics("line");
    return (strike ? strike : row->FindGraphics("done"))->IsVisible();
  }
  std::string Counter() {
    auto* text = dynamic_cast<GUI::cStaticText*>(Gui("page_counter"));
    return text && text->GetTextGraphic() ? text->GetTextGraphic()->GetText() : "?";
  }
  void AddTasks(int n) {
    for (int i = 0; i < n; ++i) Board().AddTask("task_" + std::to_string(i), false);
  }

  stStaticTextKind staticText;
};

TEST_F(GoalsTest, RowsShowTheNewestGoalsFirst) {
  for (const char* g : {"first", "second", "third"}) Goals().AddGoal(g, true);
  EXPECT_EQ(GoalRow("row_a"), "third");
  EXPECT_EQ(GoalRow("row_b"), "second");
  EXPECT_EQ(GoalRow("row_c"), "first");
  EXPECT_EQ(recorder.Count("goals", OnSuccess), 3u);
  recorder.Clear();
  Goals().RemoveGoal("second");
  EXPECT_EQ(GoalRow("row_a"), "third");
  EXPECT_EQ(GoalRow("row_b"), "first");
  EXPECT_EQ(GoalRow("row_c"), "-");
  EXPECT_EQ(recorder.Count("goals", OnRestored), 1u);
  // A name that is not listed still redraws and tells the panel.
  Goals().RemoveGoal("nobody");
  EXPECT_EQ(recorder.Count("goals", OnRestored), 2u);
  Goals().RemoveGoal("third");
  Goals().RemoveGoal("first");
  EXPECT_EQ(GoalRow("row_a"), "-");
  EXPECT_EQ(recorder.Count("goals", OnFail), 1u);
}

// With the event trace on, every change of the list tells the goals left open, in the order
// they were given, or that none is: what the e2e reads to see that the game never leaves the
// player without a goal.
TEST_F(GoalsTest, TheTraceTellsTheGoalsOpenAfterEachChange) {
  struct stCase {
    std::function<void()> change;
    const char* told;
  };
  const stCase kCases[] = {
      {[&] { Goals().AddGoal("first", true); }, "goals: open first"},
      {[&] { Goals().AddGoal("second", false); }, ""},  // no redraw: nothing told yet
      {[&] { Goals().RemoveGoal("nobody"); }, "goals: open first, second"},
      {[&] { Goals().RemoveGoal("first"); }, "goals: open second"},
      {[&] { Goals().RemoveGoal("second"); }, "goals: none open"},
      {[&] { Goals().AddGoal("third", true); }, "goals: open third"},
      {[&] { Goals().Clear(); }, "goals: none open"},
  };
  RO50::pfSetTraceEnabled(true);
  RO50::pfTakeDbgCapture();
  int n = 0;
  for (const stCase& c : kCases) {
    c.change();
    const std::string capture = RO50::pfTakeDbgCapture();
    const size_t at = capture.rfind("goals: ");
    const std::string told =
        at == std::string::npos ? "" : capture.substr(at, capture.find('\n', at) - at);
    EXPECT_EQ(told, c.told) << "change " << n++;
  }
  RO50::pfSetTraceEnabled(false);
}

TEST_F(GoalsTest, MoreGoalsThanRowsShowTheNewest) {
  for (const char* g : {"a", "b", "c", "d"}) Goals().AddGoal(g, true);
  EXPECT_EQ(GoalRow("row_a"), "d");
  EXPECT_EQ(GoalRow("row_c"), "b");
}

TEST_F(GoalsTest, ADuplicateGoalChangesNothing) {
  Goals().AddGoal("first", true);
  recorder.Clear();
  Goals().AddGoal("first", true);
  EXPECT_EQ(Goals().goals.size(), 1u);
  EXPECT_EQ(recorder.Count("goals", OnSuccess), 0u);
  EXPECT_EQ(recorder.Count("row_a", OnShow) + recorder.Count("row_a", OnHide), 0u);
}

// The script actions: AddGoal with reset leaves only the new goal; RemoveGoal completes the
// task and, with notify, announces it in the goal pop-up.
TEST_F(GoalsTest, ScriptActionsReachGoalsTasksAndThePopup) {
  auto door = TreeOf(
      "<object name='door'>"
      "<event type='OnShow'><action type='AddGoal' goal='open_door'/>"
      "<action type='AddGoal' goal='read_note'/></event>"
      "<event type='OnHide'><action type='AddGoal' goal='feed_fish' reset='true'/></event>"
      "<event type='OnMouseClick'><action type='RemoveGoal' goal='open_door' notify='true'/>"
      "<action type='RemoveGoal' goal='open_door' notify='true'/></event></object>");
  door->OnEvent(OnShow, false);
  door->OnEvent(OnHide, false);
  EXPECT_EQ(Goals().goals, std::vector<std::string>{"feed_fish"});
  ASSERT_EQ(Board().tasks.size(), 3u) << "the board keeps every task";
  door->OnEvent(OnMouseClick, false);
  EXPECT_TRUE(Board().tasks[0].completed);
  cObject* popup = Gui("goal_completed");
  EXPECT_TRUE(popup->IsVisible());
  EXPECT_EQ(popup->FindGraphics("message")->GetText(), "open_door");
  EXPECT_EQ(controller->notifyMessages->queue.size(), 1u) << "completed once, announced once";
  controller->notifyMessages->Hide(false);
}

TEST_F(GoalsTest, GoalsSaveAndLoad) {
  for (const char* g : {"first", "second"}) Goals().AddGoal(g, true);
  cPropertyBag bag;
  Goals().SaveState(bag);
  std::string value;
  ASSERT_TRUE(bag.GetString("1", value));
  EXPECT_EQ(value, "second");
  // Loading adds to what is listed; a name listed already is not added twice.
  Goals().goals = {"second", "other"};
  recorder.Clear();
  Goals().LoadState(bag);
  EXPECT_EQ(Goals().goals, (std::vector<std::string>{"second", "other", "first"}));
  EXPECT_EQ(recorder.Count("goals", OnRestored), 1u);
  Goals().goals.clear();
  cPropertyBag empty;
  Goals().LoadState(empty);
  EXPECT_EQ(recorder.Count("goals", OnFail), 1u);
}

// A damaged goals section (a hole, a name of the wrong form, a control byte) restores no
// goal and says so naming the section; what was listed stays. A name of the right form that is
// none of the game's goals (one the content dropped) costs only itself: the rest is restored.
TEST_F(GoalsTest, ADamagedGoalsSectionRestoresNoGoal) {
  const auto text = [](const char* s) { return std::string(s, std::strlen(s) + 1); };
  const struct {
    const char* label;
    std::vector<std::pair<const char*, std::string>> keys;
    std::vector<std::string> goals;
  } cases[] = {
      {"sound", {{"0", text("first")}, {"1", text("second")}}, {"listed", "first", "second"}},
      {"a hole", {{"0", text("first")}, {"2", text("second")}}, {"listed"}},
      {"an int for a name", {{"0", std::string("AAAA")}}, {"listed"}},
      {"two zeros", {{"0", std::string("ab\0c\0", 5)}}, {"listed"}},
      {"a control byte", {{"0", text("fi\x01rst")}}, {"listed"}},
      {"an empty name is passed over", {{"0", std::string(1, '\0')}, {"1", text("first")}},
       {"listed", "first"}},
      {"a name none of the game's goals",
       {{"0", text("first")}, {"1", std::string(511, 'A') + '\0'}, {"2", text("second")}},
       {"listed", "first", "second"}},
  };
  gApplication->profiles.Open();
  gApplication->profiles.TakeNotices();
  for (const auto& c : cases) {
    cPropertyBag bag;
    bag.SetSection("game_goals");
    for (const auto& [key, value] : c.keys) bag.SetBlob(int32_t(value.size()), key, value.data());
    Goals().goals = {"listed"};
    RO50::pfTakeDbgCapture();
    Goals().LoadState(bag);
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_EQ(Goals().goals, c.goals) << c.label;
    EXPECT_EQ(dbg.find("section 'game_goals'") != std::string::npos,
              c.goals == std::vector<std::string>{"listed"} ||
                  std::string(c.label) == "a name none of the game's goals")
        << c.label << ": " << dbg;
  }
  // Told once a start, whatever the number of damaged loads.
  const auto notices = gApplication->profiles.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, stProfilesNotice::enKind::kProgressDamaged);
  EXPECT_EQ(notices[0].reason, "goals");
  gApplication->profiles.Close();
}

TEST_F(GoalsTest, BoardInitLoadsThePanelHidden) {
  EXPECT_FALSE(Gui("tasks_board")->IsVisible());
  EXPECT_TRUE(Gui("tasks_board")->IsLoaded());
  EXPECT_EQ(Board().tasksPerPage, 3);
  EXPECT_EQ(Counter(), "1 / 1");
}

// The pre-load mutes the board's sounds and leaves the switch as it found it: a game without
// a sound device keeps its sound off.
TEST_F(GoalsTest, BoardInitRestoresTheSoundSwitch) {
  cSoundManager sound;
  cSoundManager* saved = gApplication->soundManager;
  gApplication->soundManager = &sound;
  for (bool available : {false, true}) {
    sound.SetSoundAvailable(available);
    auto board = TreeOf("<object name='board'><object name='tasks'/></object>");
    Board().Init(board.get());
    EXPECT_EQ(sound.IsSoundAvailable(), available);
    Board().panel = nullptr;
  }
  gApplication->soundManager = saved;
}

// 7 tasks on 3 rows make 3 pages; the last shows one row.
TEST_F(GoalsTest, LastPageOfSevenTasks) {
  AddTasks(7);
  GoalsLastPage(OnMouseClick, nullptr);
  EXPECT_EQ(Board().currentPage, 2);
  EXPECT_EQ(TaskRow("0"), "task_6");
  EXPECT_EQ(TaskRow("1"), "-");
  EXPECT_EQ(TaskRow("2"), "-");
  EXPECT_FALSE(Gui("task_next")->IsVisible());
  EXPECT_TRUE(Gui("task_prev")->IsVisible());
  EXPECT_EQ(Counter(), "3 / 3");
  // Next on the last page changes nothing; back to the first, where prev changes nothing.
  GoalsNextPage(OnMouseClick, nullptr);
  EXPECT_EQ(Board().currentPage, 2);
  GoalsPrevPage(OnMouseClick, nullptr);
  GoalsPrevPage(OnMouseClick, nullptr);
  EXPECT_EQ(Counter(), "1 / 3");
  EXPECT_EQ(TaskRow("2"), "task_2");
  recorder.Clear();
  GoalsPrevPage(OnMouseClick, nullptr);
  EXPECT_EQ(Board().currentPage, 0);
  EXPECT_EQ(recorder.Count("", OnMessage), 0u) << "not redrawn";
  EXPECT_FALSE(Gui("task_prev")->IsVisible());
  EXPECT_TRUE(Gui("task_next")->IsVisible());
}

TEST_F(GoalsTest, NoTasksShowOneEmptyPage) {
  recorder.Clear();
  GoalsLastPage(OnMouseClick, nullptr);
  EXPECT_EQ(Board().currentPage, 0);
  for (const char* row : {"0", "1", "2"}) EXPECT_EQ(TaskRow(row), "-") << row;
  EXPECT_EQ(Counter(), "1 / 1");
  EXPECT_FALSE(Gui("task_prev")->IsVisible());
  EXPECT_FALSE(Gui("task_next")->IsVisible());
  // Rows without a task still hear "$".
  EXPECT_EQ(recorder.Count("2", OnMessage, "$"), 1u);
}

// A task's text by its state and the string table's entries: "_done" for a completed task,
// else "_full", else the id itself; an empty entry or "#####" counts as none.
TEST_F(GoalsTest, TaskTextsFollowTheStringTable) {
  struct stCase {
    const char* task;
    bool completed;
    const char* shown;
  } cases[] = {
      {"open_door", false, "Open the door"},    // both entries
      {"open_door", true, "The door is open"},
      {"read_note", false, "Read the note"},    // only _full
      {"read_note", true, "Read the note"},
      {"feed_fish", false, "feed_fish"},        // only _done
      {"feed_fish", true, "The fish are fed"},
      {"plain", false, "plain"},                // none
      {"plain", true, "plain"},
      {"find_coin", false, "find_coin"},        // _full is "#####"
      {"blank", true, "blank"},                 // _full is empty
  };
  for (const stCase& c : cases) {
    Board().tasks = {{c.task, c.completed}};
    recorder.Clear();
    Board().ShowPage(0);
    EXPECT_EQ(TaskRow("0"), c.shown) << c.task << " " << c.completed;
    EXPECT_EQ(Struck("0"), c.completed) << c.task;
    EXPECT_EQ(recorder.Count("0", OnMessage, "$completed"), c.completed ? 1u : 0u) << c.task;
  }
  // The third row strikes through with "done".
  Board().tasks = {{"a", false}, {"b", false}, {"c", true}};
  Board().ShowPage(0);
  EXPECT_TRUE(Struck("2"));
  EXPECT_FALSE(Struck("1"));
}

// A completed task's strike spans its text as laid out, whatever the text's length and
// alignment, and keeps the height and the vertical place the content gave it.
TEST_F(GoalsTest, StrikeSpansItsTextOnly) {
  struct stCase {
    const char* row;
    const char* text;
  } cases[] = {
      {"0", "Open the door"},  // left-aligned, from the box's left
      {"0", "plain"},          // shorter: a shorter strike
      {"1", "Read the note"},  // centred in a box 10 right of the row
  };
  for (const stCase& c : cases) {
    Board().tasks = {{c.text, true}, {c.text, true}};
    Board().ShowPage(0);
    cObject* row = Gui("tasks")->FindChild(c.row, true);
    cGraphics* text = row->FindGraphics("text");
    cGraphics* strike = row->FindGraphics("line");
    ASSERT_TRUE(strike->IsVisible()) << c.row << " " << c.text;
    const RO50::TRect laid = text->GetTextGraphic()->GetTextBounds(1.f);
    ASSERT_FALSE(laid.IsEmpty()) << c.text;
    ASSERT_LT(laid.Width(), 200) << c.text << ": the box would hide a fault";
    const float from = text->GetPosition().x + float(laid.left);
    EXPECT_FLOAT_EQ(strike->GetPosition().x, from) << c.row << " " << c.text;
    EXPECT_FLOAT_EQ(strike->GetScale().x * 40.f, float(laid.Width())) << c.row << " " << c.text;
    EXPECT_FLOAT_EQ(strike->GetPosition().y, 8.f) << c.text;
    EXPECT_FLOAT_EQ(strike->GetScale().y, 1.f) << c.text;
  }
  // The centred text starts right of its box's left edge.
  EXPECT_GT(Gui("tasks")->FindChild("1", true)->FindGraphics("line")->GetPosition().x, 10.f);
}

TEST_F(GoalsTest, TasksAreUniqueByText) {
  Board().AddTask("open_door", false);
  Board().AddTask("open_door", true);
  Board().AddTask("", false);
  ASSERT_EQ(Board().tasks.size(), 1u);
  Board().CompleteTask("open_door", false);
  Board().AddTask("open_door", false);
  EXPECT_EQ(Board().tasks.size(), 1u) << "completed or not";
  // Completing it again announces nothing.
  Board().CompleteTask("open_door", true);
  EXPECT_FALSE(Gui("goal_completed")->IsVisible());
}

TEST_F(GoalsTest, TasksSaveAndLoad) {
  Board().tasks = {{"a", true}, {"b", false}, {"c", true}};
  cPropertyBag bag;
  Board().SaveState(bag);
  bool completed = true;
  ASSERT_TRUE(bag.GetBool("1.completed", completed));
  EXPECT_FALSE(completed);
  std::string text;
  ASSERT_TRUE(bag.GetString("2.text", text));
  EXPECT_EQ(text, "c");
  Board().tasks = {{"b", true}};
  Board().LoadState(bag);
  ASSERT_EQ(Board().tasks.size(), 3u);
  EXPECT_EQ(Board().tasks[0].text, "b");
  EXPECT_TRUE(Board().tasks[0].completed) << "kept as it was";
  EXPECT_EQ(Board().tasks[1].text, "a");
  EXPECT_EQ(Board().tasks[2].text, "c");
}

// A damaged section adds no task at all (with one debug line), so the board never shows
// damaged bytes as a task nor loses tasks behind a hole; a sound one adds them all. A task that
// is none of the game's goals (one the content dropped) costs only itself, told in the log; a
// task met twice (two names a release made one) is read once.
TEST_F(GoalsTest, ADamagedTasksSectionAddsNothing) {
  struct stCase {
    const char* name;
    std::function<void(cPropertyBag&)> fill;
    size_t tasks;  // on the board after the load
  };
  const auto put = [](cPropertyBag& bag, int i, const std::string& text, bool done) {
    bag.SetString(std::to_string(i) + ".text", text);
    bag.SetBool(std::to_string(i) + ".completed", done);
  };
  const auto putInt = [](cPropertyBag& bag, const std::string& key, int32_t v) {
    bag.SetBlob(4, key, &v);
  };
  const stCase cases[] = {
      {"sound", [&](cPropertyBag& b) { put(b, 0, "x", true); put(b, 1, "y", false); }, 2},
      {"mark missing",
       [&](cPropertyBag& b) { put(b, 0, "x", true); b.SetString("1.text", "y"); }, 0},
      {"mark of 4 bytes",
       [&](cPropertyBag& b) { put(b, 0, "x", true); b.SetString("1.text", "y");
                              putInt(b, "1.completed", 1); }, 0},
      {"hole in the indices",
       [&](cPropertyBag& b) { put(b, 0, "x", true); put(b, 2, "y", false); }, 0},
      {"text without its zero",
       [&](cPropertyBag& b) { put(b, 0, "x", true); b.SetBlob(3, "1.text", "abc");
                              b.SetBool("1.completed", false); }, 0},
      {"text with bytes after its zero",
       [&](cPropertyBag& b) { b.SetBlob(6, "0.text", "ab\0cd"); b.SetBool("0.completed", false); },
       0},
      {"text with a control byte",
       [&](cPropertyBag& b) { put(b, 0, "a\x01" "b", false); }, 0},
      {"text of an int", [&](cPropertyBag& b) { putInt(b, "0.text", 0x7fffffff);
                                                b.SetBool("0.completed", false); }, 0},
      {"a stray key", [&](cPropertyBag& b) { put(b, 0, "x", true); b.SetBool("extra", true); }, 0},
      {"a task twice, read once",
       [&](cPropertyBag& b) { put(b, 0, "x", false); put(b, 1, "x", true); }, 1},
      {"a task none of the game's goals",
       [&](cPropertyBag& b) {
         put(b, 0, "x", true); put(b, 1, std::string(511, 'A'), false); put(b, 2, "y", false);
       }, 2},
  };
  gApplication->profiles.Open();
  gApplication->profiles.TakeNotices();
  for (const stCase& c : cases) {
    cPropertyBag bag;
    bag.SetSection("game_goals_list");
    c.fill(bag);
    Board().tasks.clear();
    RO50::pfTakeDbgCapture();
    Board().LoadState(bag);
    EXPECT_EQ(Board().tasks.size(), c.tasks) << c.name;
    const std::string dbg = RO50::pfTakeDbgCapture();
    if (c.tasks == 0 || c.tasks == 2) {
      EXPECT_EQ(dbg.find("'game_goals_list'") != std::string::npos, std::string(c.name) != "sound")
          << c.name << ": " << dbg;
    }
    if (std::string(c.name) == "a task twice, read once") {
      EXPECT_TRUE(Board().tasks[0].completed) << "done when either was";
    }
  }
  const auto notices = gApplication->profiles.TakeNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].reason, "tasks");
  gApplication->profiles.Close();
}

// The controller's save writes both sections under their names, and a new game empties them.
TEST_F(GoalsTest, NewGameEmptiesGoalsAndTasks) {
  Goals().AddGoal("first", true);
  Board().AddTask("first", false);
  Board().currentPage = 1;
  recorder.Clear();
  controller->NewGame(true);
  EXPECT_TRUE(Goals().goals.empty());
  EXPECT_TRUE(Board().tasks.empty());
  EXPECT_EQ(Board().currentPage, 0);
  EXPECT_EQ(GoalRow("row_a"), "-");
  EXPECT_EQ(recorder.Count("goals", OnFail), 1u);
}

// The singletons let go of the panels when the controller's tree dies.
TEST_F(GoalsTest, PanelsAreForgottenWithTheTree) {
  ASSERT_NE(Goals().panel, nullptr);
  ASSERT_NE(Board().panel, nullptr);
  gApplication->gameController = nullptr;
  controller.reset();
  EXPECT_EQ(Goals().panel, nullptr);
  EXPECT_EQ(Board().panel, nullptr);
}

}  // namespace
