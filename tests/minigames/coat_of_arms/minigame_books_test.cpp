// The books: picking and swapping with the neighbour rule, the marks and tint, a move onto a
// place without a book, the springs' wobble and its amplitude kept in a script variable.
#include <cmath>
#include <string>

#include "game_state_test_kit.h"
#include "minigames/coat_of_arms/minigame_books.h"
#include "scene/event.h"
#include "scene/graphics.h"

namespace {

std::string Book(const std::string& name) {
  return "<object name='" + name + "'><graphics name='look'/>"
         "<graphics name='add' visible='false'/><graphics name='wrong_add' visible='false'/>"
         "<graphics name='right_add' visible='false'/>"
         "<event type='OnSuccess'/><event type='OnFail'/><event type='OnMessage'/></object>";
}
std::string Slot(const std::string& name, int x) {
  return "<object name='" + name + "'><transform><position x='" + std::to_string(x) +
         "' y='300'/></transform><event type='OnFail'/><event type='OnSuccess'/></object>";
}

class BooksTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/coat_books.xml");
    SetLocation("<object name='shelf'><event type='OnComplete'/><event type='OnFail'/>"
                "<event type='OnMessage'/>" +
                Slot("s0", 100) + Slot("s1", 200) + Slot("s2", 300) + Slot("s3", 400) +
                Book("b0") + Book("b1") + Book("b2") + Book("b3") + "</object>");
  }
  cMinigameBooks* Enter() {
    SwitchTo(kStateMinigameBooks);
    auto* books = dynamic_cast<cMinigameBooks*>(gApplication->currentState);
    if (books) books->Start();
    return books;
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  void Click(const std::string& place) {
    gApplication->currentState->CallLocalCallback("ClickOnArea_books", enEventType(42),
                                                  Object(place), nullptr);
  }
  bool Shows(const std::string& book, const char* graphics) {
    return Object(book)->FindGraphics(graphics)->IsVisible();
  }
  static std::string Layout(const cMinigameBooks& game) {
    std::string out;
    for (const stCouple& c : game.couples)
      out += (out.empty() ? "" : " ") + (c.current ? c.current->GetName() : std::string("-"));
    return out;
  }
};

TEST_F(BooksTest, EveryEntryShelvesTheBooksAndMarksThem) {
  cMinigameBooks* books = Enter();
  ASSERT_NE(books, nullptr);
  EXPECT_TRUE(books->onlyNeighbours);
  EXPECT_EQ(Layout(*books), "b1 b0 b2 b3");
  EXPECT_FLOAT_EQ(Object("b1")->GetPosition().x, 100);
  struct stCase { const char* book; bool right; };
  for (const stCase& c : {stCase{"b0", false}, {"b1", false}, {"b2", true}, {"b3", true}}) {
    const float tint = c.right ? 0.6f : 1.0f;
    EXPECT_FLOAT_EQ(Object(c.book)->GetGraphics(0)->GetSprite().color.r, tint) << c.book;
    EXPECT_EQ(Shows(c.book, "right_add"), c.right) << c.book;
    EXPECT_EQ(Shows(c.book, "wrong_add"), !c.right) << c.book;
  }
  // A book moved by hand is put back on its place at the next entry.
  Object("b2")->SetPosition({999, 0});
  SwitchTo(kStateMinigameMills);
  SwitchTo(kStateMinigameBooks);
  EXPECT_FLOAT_EQ(Object("b2")->GetPosition().x, 300);
}

TEST_F(BooksTest, OnlyNeighboursSwapAndARefusalDropsThePick) {
  cMinigameBooks* books = Enter();
  recorder.Clear();
  Click("s0");
  EXPECT_EQ(books->heldBook, Object("b1"));
  EXPECT_TRUE(Shows("b1", "add"));
  // Two places away: refused.
  Click("s2");
  EXPECT_EQ(recorder.Count("shelf", OnFail), 1u);
  EXPECT_EQ(books->heldBook, nullptr);
  EXPECT_FALSE(Shows("b1", "add"));
  EXPECT_EQ(Layout(*books), "b1 b0 b2 b3");
  // The held book's own place: the same book on both sides, refused as well.
  Click("s0");
  Click("s0");
  EXPECT_EQ(recorder.Count("shelf", OnFail), 2u);
  EXPECT_EQ(books->heldBook, nullptr);
  // Neighbours swap and the shelf is in order.
  Click("s0");
  Click("s1");
  EXPECT_EQ(Layout(*books), "b0 b1 b2 b3");
  EXPECT_EQ(recorder.Count("b1", OnMessage, "$play_sound_swap"), 1u);
  EXPECT_EQ(recorder.Count("b0", OnSuccess), 1u);
  EXPECT_EQ(recorder.Count("s0", OnSuccess), 1u);
  EXPECT_TRUE(books->complete);
  EXPECT_TRUE(controller->GetFlag("minigame_books_complete"));
  Frames(30, 0.02f);
  EXPECT_FLOAT_EQ(Object("b0")->GetPosition().x, 100);
  EXPECT_FLOAT_EQ(Object("b1")->GetPosition().x, 200);
  EXPECT_TRUE(Shows("b0", "right_add"));
}

// A shelf in order keeps every book home: no click picks a book (no highlight, nothing held
// to swap with the next click), so neighbours stay in order however the player clicks on.
TEST_F(BooksTest, ASolvedShelfTakesNoClick) {
  cMinigameBooks* books = Enter();
  Click("s0");
  Click("s1");
  ASSERT_TRUE(books->complete);
  Frames(30, 0.02f);
  recorder.Clear();
  for (const char* place : {"s0", "s1", "s2", "s3", "s2"}) {
    Click(place);
    EXPECT_EQ(books->heldBook, nullptr) << place;
    EXPECT_FALSE(Shows("b0", "add")) << place;
  }
  Frames(30, 0.02f);
  EXPECT_EQ(Layout(*books), "b0 b1 b2 b3");
  EXPECT_FLOAT_EQ(Object("b2")->GetPosition().x, 300);
  EXPECT_FLOAT_EQ(Object("b3")->GetPosition().x, 400);
  EXPECT_EQ(recorder.Count("shelf", OnFail), 0u);
}

TEST_F(BooksTest, WithoutTheRuleTheOwnPlaceChangesNothingAndAnEmptyPlaceTakesTheBook) {
  cMinigameBooks* books = Enter();
  books->onlyNeighbours = false;
  recorder.Clear();
  Click("s2");
  Click("s2");
  EXPECT_EQ(Layout(*books), "b1 b0 b2 b3");
  EXPECT_EQ(books->heldBook, nullptr);
  EXPECT_EQ(recorder.Count("shelf", OnFail), 0u);
  // Place 3 empties: b2 moves there and its own place empties; nothing else changes.
  books->couples[3].current = nullptr;
  Object("b3")->SetVisible(false, 0, false);
  Click("s2");
  Click("s3");
  EXPECT_EQ(Layout(*books), "b1 b0 - b2");
  EXPECT_EQ(recorder.Count("b2", OnFail), 1u);
  EXPECT_EQ(Object("s2")->GetCursorName(), "gears");
  EXPECT_EQ(Object("s3")->GetCursorName(), "hand");
}

TEST_F(BooksTest, TheWobbleFollowsTheEnvelopeOfAFiveSecondTimer) {
  struct stCase { float t, want; };
  const float amp = 0.2f;
  const stCase cases[] = {
      {5.0f, 1.0f},                                                       // u = 0
      {2.5f, 1.0f + std::sin(2.5f * 5.0f) * 6.25f * amp * 0.16f},         // u = 2.5, widest
      {0.0f, 1.0f},                                                       // u = 5
  };
  for (const stCase& c : cases)
    EXPECT_NEAR(cMinigameBooks::WobbleScale(c.t, 5.0f, amp), c.want, 1e-5f) << c.t;
}

TEST_F(BooksTest, TheAmplitudeIsKeptInHundredths) {
  Enter();
  cObject* book = Object("b2");
  book->SetScale({1.0f, 1.237f});
  book->SetTimer(5.0f, 0);
  controller->SetFlag("b2_can_update", true);
  controller->SetFlag("b2_set_amp", true);
  const float t1 = book->GetTimerDuration();
  Frames(1, 0.02f);
  EXPECT_EQ(controller->GetIntVar("b2_amp"), 23);
  EXPECT_FALSE(controller->GetFlag("b2_set_amp"));
  EXPECT_NEAR(book->GetScale().y, cMinigameBooks::WobbleScale(t1, 5.0f, 0.237f), 1e-5f);
  EXPECT_FLOAT_EQ(book->GetScale().x, 1.0f);
  const float t2 = book->GetTimerDuration();
  Frames(1, 0.02f);
  EXPECT_NEAR(book->GetScale().y, cMinigameBooks::WobbleScale(t2, 5.0f, 0.23f), 1e-5f);
  // Without the update flag the book keeps its scale.
  controller->SetFlag("b2_can_update", false);
  const float held = book->GetScale().y;
  Frames(5, 0.02f);
  EXPECT_FLOAT_EQ(book->GetScale().y, held);
}

TEST_F(BooksTest, ALoadOrResetDropsThePick) {
  cMinigameBooks* books = Enter();
  Click("s0");
  ASSERT_NE(books->heldBook, nullptr);
  books->Reset();
  EXPECT_EQ(books->heldBook, nullptr);
  EXPECT_FALSE(Shows("b1", "add"));
}

}  // namespace
