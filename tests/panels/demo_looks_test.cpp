// The demo's panels as a player sees them, played on the null back-end: the options' sound
// slider keeps exactly the value the player dragged it to, the tasks board shows every task's
// text whole in its row, and a new game's journal shows nothing of the game before.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "demo_player.h"
#include "game/game_controller.h"
#include "media/sound_manager.h"
#include "panels/tasks_board.h"
#include "panels/diary.h"
#include "panels/diary_registry.h"
#include "widgets/static_text.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "widgets/slider.h"

namespace {

// The GUI's Menu button, and the options dialog's OK.
constexpr stPoint kMenuButton{54, 44};
constexpr stPoint kOptionsOk{423, 525};
// The GUI's Journal button, and the journal's close button.
constexpr stPoint kJournalButton{92, 627};
constexpr stPoint kJournalClose{885, 110};

class LooksTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_looks"); }
  static void TearDownTestSuite() { EndSuite(); }

  void SetUp() override {
    // The volumes live in the sound groups while the dialog is open, as in the game.
    if (!gApplication->soundManager) {
      m_sound = std::make_unique<cSoundManager>();
      m_sound->LoadDefinitions("sounds/sounds.xml");
      gApplication->soundManager = m_sound.get();
    }
    if (Room() != "hall") {
      controller->GotoLocation("hall", 0, 0, 0);
      Settle();
    }
  }
  void TearDown() override {
    if (m_sound) gApplication->soundManager = nullptr;
  }

  static cObject* Gui(const std::string& name) {
    return controller->GetMainGuiRoot()->FindChild(name, true);
  }
  static std::string CounterOf(const cDiary& d) {
    const RO50::TTextGraphic* text = d.pageCounter ? d.pageCounter->GetTextGraphic() : nullptr;
    return text ? text->GetText() : "";
  }
  GUI::cSlider* SoundSlider() {
    cObject* menu = controller->ingameMenu.get();
    return menu ? dynamic_cast<GUI::cSlider*>(menu->FindChild("sound_vol", true)) : nullptr;
  }
  // The pointer's x that sets the slider to percent: the first whole pixel at or past it.
  static int PointerFor(GUI::cSlider& s, int percent) {
    const float left = s.GetWorldMatrix().GetTranslation().x;
    const float at = s.GetMinPosition() + (s.GetMaxPosition() - s.GetMinPosition()) * percent / 100;
    return int(std::ceil(left + at));
  }
  // A hand's drag: pressed on the marker, moved in steps to x, held, released.
  static void Drag(stPoint from, int x) {
    MoveTo(from);
    Input().rawButtons[cInputManager::kLeft] = 1;
    Frames(2);
    for (int step = 1; step <= 4; ++step) MoveTo({from.x + (x - from.x) * step / 4, from.y});
    Frames(2);
    Input().rawButtons[cInputManager::kLeft] = 0;
    Frames(2);
  }

 private:
  std::unique_ptr<cSoundManager> m_sound;
};

TEST_F(LooksTest, TheSoundSliderKeepsEveryValueDraggedToThroughOkAndReopening) {
  int wrong = 0;
  for (int value = 0; value <= 100 && wrong < 5; ++value) {
    Click(kMenuButton);
    GUI::cSlider* slider = SoundSlider();
    ASSERT_NE(slider, nullptr) << "the in-game menu's sound slider";
    ASSERT_TRUE(slider->IsVisible());
    const int y = (slider->GetBounds(true).top + slider->GetBounds(true).bottom) / 2;
    Drag({PointerFor(*slider, slider->percent), y}, PointerFor(*slider, value));
    EXPECT_EQ(slider->percent, value) << "dragged to " << value;
    MoveTo({512, 700});
    Click(kOptionsOk);
    stUserSettings s;
    gApplication->profiles.GetSettings(s);
    // What the player hears and what the dialog shows when it opens again.
    const int heard = int(std::lround(gApplication->soundManager->GetGroupVolume("sound") * 100));
    Click(kMenuButton);
    const int shown = SoundSlider()->percent;
    Click(kOptionsOk);
    if (s.sfx_volume != value || heard != value || shown != value) ++wrong;
    EXPECT_EQ(s.sfx_volume, value) << "stored after dragging to " << value;
    EXPECT_EQ(heard, value) << "heard after dragging to " << value;
    EXPECT_EQ(shown, value) << "shown on reopening after dragging to " << value;
  }
}

// The tasks the demo's content gives (AddGoal), as the board words them open and reached.
std::set<std::string> DemoGoals() {
  std::set<std::string> goals;
  const std::regex addGoal(R"(type="AddGoal"[^>]*goal="(\w+)\")");
  for (const auto& entry : std::filesystem::recursive_directory_iterator("assets")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".xml") continue;
    std::ifstream f(entry.path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    for (std::sregex_iterator m(text.begin(), text.end(), addGoal), end; m != end; ++m)
      goals.insert((*m)[1].str());
  }
  return goals;
}

TEST_F(LooksTest, EveryTaskOfTheDemoFitsItsRowOnTheTasksBoard) {
  const std::set<std::string> goals = DemoGoals();
  ASSERT_GE(goals.size(), 10u) << "the demo's goals, from the door to the keepsake";
  cTasksBoard& board = cTasksBoard::Instance();
  ASSERT_NE(board.panel, nullptr);
  cObject* rows = board.panel->FindChild("tasks", true);
  ASSERT_NE(rows, nullptr);
  const std::vector<stTask> kept = board.tasks;
  board.tasks.clear();
  for (const std::string& goal : goals) board.tasks.push_back({goal, false});
  for (const std::string& goal : goals) board.tasks.push_back({goal, true});
  int shown = 0;
  int lastBottom = 0;
  for (int page = 0; page < board.GetPageCount(); ++page) {
    board.ShowPage(page);
    lastBottom = 0;
    for (int row = 0; row < board.tasksPerPage; ++row) {
      cObject* r = rows->FindChild(std::to_string(row), false);
      ASSERT_NE(r, nullptr) << "row " << row;
      cGraphics* g = r->FindGraphics("text");
      ASSERT_TRUE(g && g->GetTextGraphic()) << "row " << row;
      RO50::TTextGraphic& text = *g->GetTextGraphic();
      const int top = int(r->GetPosition().y);
      EXPECT_GE(top, lastBottom) << "row " << row << " starts inside the row above";
      lastBottom = top + text.GetBoxHeight();
      const size_t task = size_t(page * board.tasksPerPage + row);
      if (task >= board.tasks.size()) continue;
      ++shown;
      const RO50::TRect laid = text.GetTextBounds(1.0f);
      EXPECT_LE(laid.bottom, text.GetBoxHeight())
          << board.tasks[task].text << (board.tasks[task].completed ? " (reached)" : " (open)")
          << ": \"" << text.GetText() << "\" needs " << text.GetLineCount() << " lines, "
          << laid.bottom << " px in a row " << text.GetBoxHeight() << " px high";
    }
  }
  EXPECT_EQ(shown, int(goals.size() * 2));
  // The page buttons lie below the last row.
  for (const char* button : {"task_prev", "task_next"}) {
    cObject* b = board.panel->FindChild(button, true);
    ASSERT_NE(b, nullptr) << button;
    EXPECT_GE(int(b->GetPosition().y), lastBottom) << button << " lies over the last row";
  }
  board.tasks = kept;
  board.ShowPage(0);
}

// A player's journal after a play-through that wrote three pages, then a new game: opened
// before the story writes anything it shows no page and no count; the first page the story
// writes opens as "1 / 1" with its writing.
TEST_F(LooksTest, ANewGamesJournalShowsNoPageOfTheGameBefore) {
  cDiary* journal = FindDiary("journal");
  ASSERT_NE(journal, nullptr);
  ASSERT_NE(journal->pageCounter, nullptr);
  for (const char* page : {"page_door", "page_letter", "last_page"})
    UnlockPageOfDiary("journal", page);
  ASSERT_EQ(CounterOf(*journal), "2 / 3") << "the first play-through's book";
  Enter("main_menu");
  controller->NewGame(false);
  Enter("hall");
  struct stCase {
    const char* when;
    const char* unlock;  // a page the story writes first; null: none yet
    const char* counter;
    const char* shown;   // the page in view; null: none
  } cases[] = {
      {"opened before the story writes", nullptr, "", nullptr},
      {"opened once the hall's door is open", "page_door", "1 / 1", "page_door"},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.when);
    if (c.unlock) UnlockPageOfDiary("journal", c.unlock);
    Click(kJournalButton);
    ASSERT_TRUE(journal->object->IsShownInHierarchy()) << "the journal open";
    EXPECT_EQ(CounterOf(*journal), c.counter);
    for (const char* page : {"page_door", "page_letter", "last_page"}) {
      cObject* o = Gui(page);
      ASSERT_NE(o, nullptr) << page;
      EXPECT_EQ(o->IsVisible(), c.shown && std::string(c.shown) == page) << page;
    }
    Click(kJournalClose);
    ASSERT_FALSE(journal->object->IsShownInHierarchy()) << "the journal closed";
  }
}

}  // namespace
