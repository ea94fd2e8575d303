// The diaries built from the aids' settings: the plain journal, the bestiary of five
// creatures and the diary with narratives; unlocking, paging, the counter, the resets'
// messages to the books, and each diary's save section.
#include <gtest/gtest.h>

#include <filesystem>

#include "aids_test_support.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "panels/diary.h"
#include "panels/diary_registry.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"

namespace {

// The accessors look a diary up by its book's name on each call and dereference the result at
// once, so the tests need the three books to exist with the expected kinds.
// DefinitionsMakeTheirKinds checks that.
class DiaryTest : public AidsTest {
 protected:
  cDiary& Journal() { return *FindDiary("journal"); }
  cBestiary& Beasts() { return *dynamic_cast<cBestiary*>(FindDiary("beasts")); }
  cDiaryMultipleNarratives& Tales() {
    return *dynamic_cast<cDiaryMultipleNarratives*>(FindDiary("tales"));
  }
  std::string Counter(cDiary& d) { return CounterText(d.pageCounter); }
  bool Shown(const char* name) { return Gui(name)->IsVisible(); }
};

TEST_F(DiaryTest, DefinitionsMakeTheirKinds) {
  ASSERT_NE(FindDiary("journal"), nullptr);
  // typeid compares the exact dynamic type. A dynamic_cast to cDiary would also accept the two
  // derived kinds and so could not tell them apart.
  EXPECT_EQ(typeid(*FindDiary("journal")), typeid(cDiary));
  EXPECT_EQ(typeid(*FindDiary("beasts")), typeid(cBestiary));
  EXPECT_EQ(typeid(*FindDiary("tales")), typeid(cDiaryMultipleNarratives));
  EXPECT_EQ(FindDiary("missing"), nullptr) << "no book, no diary";
  EXPECT_EQ(GetDiaryNotifierName("journal"), "diary_notifier");
  EXPECT_EQ(GetDiaryNotifierName("tales"), "diary_notifier");
  EXPECT_EQ(GetDiaryNotifierName("beasts"), "bestiary_notifier");
  // A name without a diary falls back to the plain diary's notifier instead of an empty name.
  EXPECT_EQ(GetDiaryNotifierName("nobody"), "diary_notifier");
  EXPECT_FALSE(Shown("diary_next")) << "the buttons are hidden until a page shows";
}

TEST_F(DiaryTest, UnlockedPagesTurnWithTheCounter) {
  cDiary& j = Journal();
  // Each successful unlock also opens the book on the new page, so after three of them the current
  // index is 2 and the counter, which counts from 1, reads "3 / 3".
  for (const char* page : {"j1", "j2", "j3"}) EXPECT_TRUE(UnlockPageOfDiary("journal", page));
  EXPECT_EQ(Counter(j), "3 / 3");
  EXPECT_TRUE(Shown("j3"));
  EXPECT_FALSE(Shown("j1"));
  EXPECT_FALSE(UnlockPageOfDiary("journal", "j1")) << "the same page twice";
  EXPECT_EQ(j.currentPage, 2) << "a second unlock does not move the book";
  EXPECT_FALSE(UnlockPageOfDiary("journal", "nowhere")) << "no such page object";
  EXPECT_FALSE(UnlockPageOfDiary("nobody", "j1"));

  j.TurnPage(+1);
  EXPECT_EQ(j.currentPage, 2) << "the last page turns no further";
  // From index 2 to index 1, the middle of three pages, which is the case where both buttons have
  // somewhere to go and are shown.
  j.TurnPage(-1);
  EXPECT_EQ(Counter(j), "2 / 3");
  EXPECT_TRUE(Shown("diary_prev"));
  EXPECT_TRUE(Shown("diary_next"));
  EXPECT_TRUE(Shown("j2"));
  EXPECT_FALSE(Shown("j3"));
  j.ShowPage(0);
  EXPECT_FALSE(Shown("diary_prev"));
  // Three pages have the indices 0 to 2. An index outside them is ignored and not clamped to the
  // last page, so the book stays on 0.
  j.ShowPage(3);
  EXPECT_EQ(j.currentPage, 0) << "no page 3";

  // The closing leaf "last_page" does not take the book: it opens on the newest writing,
  // and the leaf, one turn on, shows the string-table text of "last_page_id".
  EXPECT_TRUE(UnlockPageOfDiary("journal", "last_page"));
  // The book stood on page 0 before the unlock, so 2 shows that unlocking the leaf does move it,
  // to the last page before the leaf. The leaf itself is index 3 and counts in the total, hence "3
  // / 4".
  EXPECT_EQ(j.currentPage, 2);
  EXPECT_EQ(Counter(j), "3 / 4");
  EXPECT_TRUE(Shown("j3"));
  EXPECT_TRUE(Shown("diary_next"));
  j.TurnPage(+1);
  const RO50::TStringTable* table = RO50::TPlatform::GetInstance()->GetStringTable();
  EXPECT_EQ(Counter(j), table->GetString("last_page_id").std());
  EXPECT_TRUE(Shown("last_page"));
  j.TurnPage(-1);
  EXPECT_EQ(Counter(j), "3 / 4");
}

TEST_F(DiaryTest, TheJournalOpensOnItsNewestWritingNotOnItsEnd) {
  struct stCase {
    std::vector<const char*> unlocked;
    const char* opensOn;
  } cases[] = {
      {{"j1", "j2", "last_page"}, "j2"},
      {{"j1", "last_page", "j2"}, "j2"},  // an entry after the leaf is the newest
      {{"last_page"}, "last_page"},       // nothing written yet: the leaf is all there is
  };
  for (const stCase& c : cases) {
    // The cases share one journal. Without the reset, pages left from the case before would be
    // refused as already unlocked and the order would not be the one listed.
    ResetDiaries();
    for (const char* page : c.unlocked) UnlockPageOfDiary("journal", page);
    EXPECT_TRUE(Shown(c.opensOn)) << "after unlocking up to " << c.unlocked.back();
    // A saved book loads the same way: back on its newest writing.
    cPropertyBag bag;
    Journal().SaveState(bag);
    // Emptied before the load, so that the page shown afterwards can come only from the bag.
    ResetDiaries();
    Journal().LoadState(bag);
    EXPECT_TRUE(Shown(c.opensOn)) << "loaded, up to " << c.unlocked.back();
  }
}

TEST_F(DiaryTest, JournalSavesItsPagesByIndexAndResets) {
  // Unlocked against the order of their names, so the saved "j2 j1" shows that the order of
  // unlocking is kept.
  for (const char* page : {"j2", "j1"}) UnlockPageOfDiary("journal", page);
  cPropertyBag bag;
  Journal().SaveState(bag);
  std::string first, second;
  EXPECT_TRUE(bag.GetString("0", first));
  EXPECT_TRUE(bag.GetString("1", second));
  EXPECT_EQ(first + " " + second, "j2 j1");
  // Two keys for two pages: the journal stores no count of its own, unlike the bestiary with its
  // "found".
  EXPECT_EQ(bag.GetCount(), 2);

  // Drops the messages recorded so far, so the checks below see exactly what the reset sends.
  recorder.Clear();
  ResetDiaries();
  EXPECT_TRUE(Journal().pages.empty());
  EXPECT_EQ(Journal().currentPage, -1);
  EXPECT_FALSE(Shown("j1"));
  EXPECT_FALSE(Shown("diary_prev"));
  EXPECT_EQ(Counter(Journal()), "") << "no page, no count: a new game's book is empty";
  EXPECT_EQ(recorder.Messages("journal"), "$clear");
  EXPECT_EQ(recorder.Messages("tales"), "$clear");

  Journal().LoadState(bag);
  EXPECT_EQ(Journal().pages, (std::vector<std::string>{"j2", "j1"}));
  EXPECT_EQ(Journal().currentPage, 1) << "the last unlocked page";
  EXPECT_TRUE(Shown("j1"));
}

TEST_F(DiaryTest, BestiaryCountsEveryCreature) {
  cBestiary& b = Beasts();
  // The bestiary lists its creatures from the start, locked or not, so it has five pages and a
  // current one before anything is unlocked. Progress is kept apart, in found.
  EXPECT_EQ(b.pages.size(), 5u);
  EXPECT_EQ(b.currentPage, 0);
  EXPECT_EQ(Counter(b), "1 / 5");
  // Every creature was told it is locked.
  for (const char* creature : {"wolf", "owl", "fox", "bear", "hare"})
    EXPECT_EQ(recorder.Messages(creature), "$lock") << creature;

  EXPECT_TRUE(UnlockPageOfDiary("beasts", "bear"));
  EXPECT_EQ(b.currentPage, 3);
  EXPECT_EQ(Counter(b), "4 / 5");
  EXPECT_EQ(recorder.Messages("bear"), "$lock $unlock");
  EXPECT_FALSE(UnlockPageOfDiary("beasts", "bear")) << "found already";
  EXPECT_FALSE(UnlockPageOfDiary("beasts", "dragon"));

  // A save with the creatures 4 and 1 found loads with page 1 current.
  cPropertyBag bag;
  // "found" holds the count, and the keys "0" and up hold creature indices in the order they were
  // found. The last one found, here 1, becomes the current page, so the counter reads "2 / 5".
  bag.SetInt("found", 2);
  bag.SetInt("0", 4);
  bag.SetInt("1", 1);
  recorder.Clear();
  b.LoadState(bag);
  EXPECT_EQ(b.found, (std::vector<int>{4, 1}));
  EXPECT_EQ(b.currentPage, 1);
  EXPECT_EQ(Counter(b), "2 / 5");
  // A load locks the creatures again before it unlocks the saved ones. The bear, unlocked above
  // but absent from this bag, therefore hears only "$lock".
  EXPECT_EQ(recorder.Messages("hare"), "$lock $unlock");
  EXPECT_EQ(recorder.Messages("bear"), "$lock");

  cPropertyBag saved;
  b.SaveState(saved);
  int32_t found = 0, first = 0, second = 0;
  saved.GetInt("found", found);
  saved.GetInt("0", first);
  saved.GetInt("1", second);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(second, 1);

  // Indices outside the book are skipped.
  cPropertyBag bad;
  bad.SetInt("found", 3);
  bad.SetInt("0", 5);
  bad.SetInt("1", -1);
  // The diary still holds 4 and 1 from the load before. The empty list and page 0 show that a load
  // replaces the old progress even when it restores nothing.
  b.LoadState(bad);
  EXPECT_TRUE(b.found.empty());
  EXPECT_EQ(b.currentPage, 0);
}

// A bestiary object without a book has no pages, and its current page stays -1.
TEST_F(DiaryTest, BestiaryWithoutABookHasNoPages) {
  cBestiary empty;
  empty.Init(Gui("empty_beasts"));
  EXPECT_TRUE(empty.pages.empty());
  EXPECT_EQ(empty.currentPage, -1);
  EXPECT_FALSE(empty.UnlockPage("wolf")) << "not in this book";
}

TEST_F(DiaryTest, NarrativesSaveLoadAndReset) {
  cDiaryMultipleNarratives& t = Tales();
  EXPECT_TRUE(UnlockPageOfDiary("tales", "t2"));
  EXPECT_TRUE(UnlockNarrativeOfDiary("tales", "n2"));
  EXPECT_TRUE(UnlockNarrativeOfDiary("tales", "n1"));
  EXPECT_FALSE(UnlockNarrativeOfDiary("tales", "n1")) << "twice";
  EXPECT_FALSE(UnlockNarrativeOfDiary("tales", "nowhere"));
  EXPECT_TRUE(Shown("n2"));
  // Only a diary with narratives unlocks them.
  EXPECT_FALSE(UnlockNarrativeOfDiary("journal", "j1"));
  EXPECT_FALSE(UnlockNarrativeOfDiary("nobody", "n1"));

  cPropertyBag bag;
  t.SaveState(bag);
  struct {
    const char* key;
    int want;
  } counts[] = {{"unlocked_pages_size", 1}, {"unlocked_narratives_size", 2}};
  for (const auto& c : counts) {
    // Starts at a value no case expects, so a key that is not read cannot pass for a count.
    int32_t n = -1;
    EXPECT_TRUE(bag.GetInt(c.key, n)) << c.key;
    EXPECT_EQ(n, c.want) << c.key;
  }
  std::string p0, n0, n1;
  bag.GetString("p0", p0);
  bag.GetString("n0", n0);
  bag.GetString("n1", n1);
  // Pages and narratives have separate numbering under the prefixes "p" and "n", each in unlock
  // order: n2 was unlocked first and so is "n0".
  EXPECT_EQ(p0 + " " + n0 + " " + n1, "t2 n2 n1");

  recorder.Clear();
  t.Reset();
  EXPECT_TRUE(t.pages.empty());
  EXPECT_TRUE(t.narratives.empty());
  EXPECT_FALSE(Shown("n1"));
  EXPECT_FALSE(Shown("t2"));
  EXPECT_EQ(recorder.Messages("tales"), "$clear");

  t.LoadState(bag);
  EXPECT_EQ(t.pages, (std::vector<std::string>{"t2"}));
  EXPECT_EQ(t.narratives, (std::vector<std::string>{"n2", "n1"}));
  EXPECT_TRUE(Shown("n1"));
  EXPECT_TRUE(Shown("t2"));
}

// A damaged section starts its diary afresh, with one debug line naming the section: a count
// beyond the section's keys (a count of billions must not spin through as many lookups), an
// entry naming no page, a creature found twice. A sound section loads.
TEST_F(DiaryTest, ADamagedSectionStartsItsDiaryAfresh) {
  struct stEntry {
    const char* key;
    int32_t value;
  };
  // An empty found list has two meanings here: nothing is restored, and a debug line is expected.
  // A case that loads soundly must therefore list at least one creature.
  const struct {
    const char* label;
    std::vector<stEntry> ints;
    std::vector<int> found;
  } beasts[] = {
      {"sound", {{"found", 2}, {"0", 4}, {"1", 1}}, {4, 1}},
      {"a count of billions", {{"found", 2'000'000'000}, {"0", 4}, {"1", 1}}, {}},
      {"a count beyond its entries", {{"found", 3}, {"0", 4}, {"1", 1}}, {}},
      {"a negative count", {{"found", -1}, {"0", 4}}, {}},
      {"an index past the book", {{"found", 2}, {"0", 4}, {"1", 5}}, {}},
      {"a negative index", {{"found", 2}, {"0", -1}, {"1", 1}}, {}},
      {"a creature twice", {{"found", 2}, {"0", 4}, {"1", 4}}, {}},
  };
  for (const auto& c : beasts) {
    cPropertyBag bag;
    bag.SetSection("beasts");
    for (const stEntry& e : c.ints) bag.SetInt(e.key, e.value);
    // Puts a creature in place first, so an empty list afterwards shows that the load cleared it.
    Beasts().found = {2};
    // Taking the capture empties it, so the next take holds only what LoadState wrote.
    RO50::pfTakeDbgCapture();
    Beasts().LoadState(bag);
    const std::string dbg = RO50::pfTakeDbgCapture();
    EXPECT_EQ(Beasts().found, c.found) << c.label;
    EXPECT_EQ(dbg.find("section 'beasts'") != std::string::npos, c.found.empty())
        << c.label << ": " << dbg;
  }

  // The three entries stay the same and sound in each case; only the two counts vary.
  const struct {
    const char* label;
    int32_t pages, narratives;
    bool sound;
  } tales[] = {
      {"sound", 1, 2, true},
      {"pages of billions", 2'000'000'000, 2, false},
      {"narratives of billions", 1, 2'000'000'000, false},
      {"a negative count", -1, 2, false},
  };
  for (const auto& c : tales) {
    cPropertyBag bag;
    bag.SetSection("tales");
    bag.SetInt("unlocked_pages_size", c.pages);
    bag.SetInt("unlocked_narratives_size", c.narratives);
    bag.SetString("p0", "t2");
    bag.SetString("n0", "n2");
    bag.SetString("n1", "n1");
    UnlockNarrativeOfDiary("tales", "n1");  // what was open before the load goes
    RO50::pfTakeDbgCapture();
    Tales().LoadState(bag);
    const std::string dbg = RO50::pfTakeDbgCapture();
    using tNames = std::vector<std::string>;
    // One bad count empties both lists: with the narratives' count in the billions, the valid page
    // t2 is dropped too. In the sound case n1, open before the load, appears once and in its saved
    // place.
    EXPECT_EQ(Tales().pages, c.sound ? tNames{"t2"} : tNames{}) << c.label;
    EXPECT_EQ(Tales().narratives, (c.sound ? tNames{"n2", "n1"} : tNames{})) << c.label;
    EXPECT_EQ(dbg.find("section 'tales'") == std::string::npos, c.sound) << c.label << ": " << dbg;
  }
}

// The diaries' sections survive the controller's save and load, named after their books.
TEST_F(DiaryTest, DiariesSurviveTheProfiles) {
  cProfiles& profiles = gApplication->profiles;
  const std::string dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "diary_test";
  // Removes what an earlier run may have left, so the profile file starts out new.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  profiles.SetPath(dir + "/prefsdb.dat");
  profiles.Open();
  ASSERT_TRUE(profiles.AddUser("Ann"));
  UnlockPageOfDiary("journal", "j3");
  UnlockPageOfDiary("beasts", "fox");
  UnlockNarrativeOfDiary("tales", "n1");
  SaveDiaries(gApplication->profiles);
  // Empties the diaries in memory, so what the load brings back must have come through the
  // profiles.
  ResetDiaries();
  EXPECT_TRUE(Journal().pages.empty());
  LoadDiaries(gApplication->profiles);
  EXPECT_EQ(Journal().pages, (std::vector<std::string>{"j3"}));
  EXPECT_EQ(Beasts().found, (std::vector<int>{2}));
  EXPECT_EQ(Tales().narratives, (std::vector<std::string>{"n1"}));
  profiles.ResetFile(false);
}

// A diary is open while its book and the diary root are shown.
TEST_F(DiaryTest, OpenWhileTheBookAndTheRootShow) {
  EXPECT_TRUE(IsAnyDiaryOpen());
  Gui("journal")->SetVisible(false, 0, false);
  Gui("beasts")->SetVisible(false, 0, false);
  Gui("tales")->SetVisible(false, 0, false);
  EXPECT_FALSE(IsAnyDiaryOpen());
  // One visible book is enough while the root is shown.
  Gui("beasts")->SetVisible(true, 0, false);
  EXPECT_TRUE(IsAnyDiaryOpen());
  // The beasts book was just shown and is not hidden again, so the answer now turns on the root
  // alone.
  HideDiaryRoot(0);
  EXPECT_FALSE(Gui("diary_root")->IsVisible());
  EXPECT_FALSE(IsAnyDiaryOpen());
}

}  // namespace
