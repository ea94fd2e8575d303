// The swap match-three game's level and board: the classes of its form picture, its lists,
// the framed board with ice and dirt, the first fill, the pool and the entry.
#include <algorithm>
#include <map>
#include <set>

#include "match3_swap_test_kit.h"

namespace {

// ---------------------------------------------------------------- the level

TEST(Match3SwapLevel, FormPixelsGiveTheClasses) {
  // The 3 x 2 picture in a buffer whose rows are 5 pixels apart.
  const uint32_t r255 = 0xFFFF0000u, r100 = 0xFF640000u, r30 = 0xFF1E0000u;
  const uint32_t b250 = 0xFF0000FAu, b150 = 0xFF000096u, b50 = 0xFF000032u, junk = 0xFFFFFFFFu;
  const uint32_t pixels[] = {r255, r100, r30, junk, junk, b250, b150, b50, junk, junk};
  std::vector<int32_t> classes;
  ReadMatch3Form(pixels, 3, 2, 5, classes);
  EXPECT_EQ(classes, (std::vector<int32_t>{1, 3, 2, 4, 5, 0}));

  struct stCase {
    int red, blue, want;
  };
  const stCase cases[] = {{241, 0, 1}, {240, 0, 3}, {81, 0, 3}, {80, 0, 2}, {1, 255, 2},
                          {0, 200, 4}, {0, 199, 5}, {0, 100, 5}, {0, 99, 0}, {0, 0, 0}};
  for (const stCase& c : cases)
    EXPECT_EQ(Match3FormClass(RO50::TColor32(uint8_t(c.red), 0, uint8_t(c.blue), 255).argb), c.want)
        << "red " << c.red << " blue " << c.blue;
}

TEST(Match3SwapLevel, ListsKeepTheEntriesInRange) {
  EXPECT_EQ(ParseMatch3IndexList("0,7,2", 5), (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(ParseMatch3IndexList("-1,1", 5), (std::vector<int32_t>{1}));
  EXPECT_EQ(ParseMatch3IndexList("0", 0), (std::vector<int32_t>{}));
  EXPECT_EQ(ParseMatch3GoalCounts("5,5,5,5", 3), (std::vector<int32_t>{5, 5, 5}));
  EXPECT_EQ(ParseMatch3GoalCounts("3,0", 5), (std::vector<int32_t>{3, 0}));
}

// The fixture's level: its form picture, its lists against five chips and one item.
TEST_F(Match3SwapTest, EnterReadsTheLevelAndBuildsTheBoard) {
  ASSERT_NE(game->level, nullptr) << RO50::pfTakeDbgCapture();
  const stMatch3SwapLevel& l = *game->level;
  EXPECT_EQ(l.width, 3);
  EXPECT_EQ(l.height, 2);
  EXPECT_EQ(l.cellClasses, (std::vector<int32_t>{1, 3, 2, 4, 5, 0}));
  EXPECT_EQ(l.availableChips, (std::vector<int32_t>{0, 2}));
  EXPECT_EQ(l.availableItems, (std::vector<int32_t>{0}));
  EXPECT_EQ(l.goalCounts.size(), 5u);
  EXPECT_EQ(l.goalType, 3);
  EXPECT_FLOAT_EQ(l.helpTime, 5);
  EXPECT_FLOAT_EQ(game->fallTime, 0.25f);
  EXPECT_EQ(game->counters.size(), 6u);
  // The first chip_fx of a name wins.
  ASSERT_EQ(game->chipEffects.count("chip_0"), 1u);
  EXPECT_EQ(game->chipEffects["chip_0"]->FirstChild("graphics"), nullptr);
  // Five cells, the hole has none; the two icy cells have overlays, cracked ice shows melted.
  EXPECT_EQ(game->cells.size(), 6u);
  EXPECT_EQ(game->cells[5], nullptr);
  EXPECT_EQ(game->cells[0]->GetName(), "cell_0x0");
  ASSERT_NE(game->frostObjects[1], nullptr);
  ASSERT_NE(game->frostObjects[2], nullptr);
  EXPECT_EQ(game->frostObjects[2]->GetName(), "frost_2x0");
  EXPECT_TRUE(game->frostObjects[1]->IsEnabled());
  EXPECT_TRUE(game->frostObjects[1]->FindGraphics("frozen")->IsVisible());
  EXPECT_FALSE(game->frostObjects[2]->FindGraphics("frozen")->IsVisible());
  EXPECT_TRUE(game->frostObjects[2]->FindGraphics("melted")->IsVisible());
  // Dirt layers show one or two layers; the item lies in the only plain cell of the top row.
  cObject* dirt = game->cells[3]->FindChild("dirt_container", false);
  cObject* dirt2 = game->cells[4]->FindChild("dirt_container", false);
  ASSERT_NE(dirt, nullptr);
  ASSERT_NE(dirt2, nullptr);
  EXPECT_TRUE(dirt->FindGraphics("dirt")->IsVisible());
  EXPECT_FALSE(dirt->FindGraphics("dirt_x_2")->IsVisible());
  EXPECT_TRUE(dirt2->FindGraphics("dirt_x_2")->IsVisible());
  EXPECT_NE(game->cells[3]->GetEvent(OnMessage), nullptr);
  EXPECT_EQ(Chips()[0][0], 'I');
  // The blocker is scaled over the 96 x 64 board and disabled.
  cObject* blocker = game->fieldBlocker;
  ASSERT_NE(blocker, nullptr);
  EXPECT_FLOAT_EQ(blocker->GetScale().x, 96.0f / 10);
  EXPECT_FLOAT_EQ(blocker->GetScale().y, 64.0f / 20);
  EXPECT_FALSE(blocker->IsEnabled());
}

// A missing or unreadable form picture leaves no level (a default 8 x 8 level without
// classes could not be indexed): the state stays idle.
TEST_F(Match3SwapTest, ALevelWithoutItsFormPictureIsDropped) {
  for (const char* scene : {"<scene type='1'/>", "<scene form='nowhere/none.png'/>"}) {
    stXmlDocument doc;
    XmlParseDocument(doc, scene);
    RO50::pfTakeDbgCapture();
    game->LoadLevel(doc.document->RootElement());
    EXPECT_EQ(game->level, nullptr) << scene;
    EXPECT_NE(RO50::pfTakeDbgCapture().find("no board"), std::string::npos) << scene;
    XmlReleaseDocument(doc);
  }
  Command("StartMinigame");
  Frames(3, 0.05f);
}

// A blocker without extent keeps its scale instead of an infinite one.
TEST_F(Match3SwapTest, ABlockerWithoutExtentIsNotScaled) {
  game->fieldBlocker->SetArea(RO50::TRect(0, 0, 0, 0), false);
  game->fieldBlocker->SetScale(RO50::TVec2(1, 1));
  game->fieldBlocker->RecomputeBounds();
  Board({"11"});
  EXPECT_EQ(game->fieldBlocker->GetScale(), RO50::TVec2(1, 1));
  EXPECT_EQ(game->fieldBlocker->GetPosition(), game->gameField->GetPosition());
}

TEST_F(Match3SwapTest, AScreenWithoutTheFieldKeepsNoLevel) {
  game->gameField->SetName("elsewhere");
  Board({"11"});
  EXPECT_EQ(game->level, nullptr);
  EXPECT_TRUE(game->cells.empty());
  Frames(3, 0.05f);  // idle, no crash
}

// ---------------------------------------------------------------- the artwork
struct stPiece {
  float x, y;
  int width, height;
  float scaleX, scaleY;
  bool operator==(const stPiece& o) const {
    return x == o.x && y == o.y && width == o.width && height == o.height &&
           scaleX == o.scaleX && scaleY == o.scaleY;
  }
};
std::ostream& operator<<(std::ostream& out, const stPiece& p) {
  return out << "(" << p.x << "," << p.y << " " << p.width << "x" << p.height << " s" << p.scaleX
             << "," << p.scaleY << ")";
}

TEST_F(Match3SwapTest, CellsAreFramedByTheShapeAroundThem) {
  auto pieces = [this](int x, int y) {
    std::vector<stPiece> out;
    for (cGraphics* g : game->CellAt(x, y)->GetGraphicsList())
      out.push_back({g->GetPosition().x, g->GetPosition().y, g->GetWidth(), g->GetHeight(),
                     g->GetScale().x, g->GetScale().y});
    return out;
  };
  // Left and right edges are 6 wide, top and bottom 5 high, corners 6 x 5, inner corners 4 x 3.
  Board({"1"});
  EXPECT_EQ(pieces(0, 0), (std::vector<stPiece>{
                              {-6, 0, 6, 32, 1, 1}, {-6, -5, 6, 5, 1, 1}, {-6, 32, 6, 5, 1, 1},
                              {32, 0, 6, 32, 1, 1}, {32, -5, 6, 5, 1, 1}, {32, 32, 6, 5, 1, 1},
                              {0, -5, 32, 5, 1, 1}, {0, 32, 32, 5, 1, 1}}));
  ASSERT_EQ(game->gameField->GetGraphicsCount(), 1u);
  EXPECT_EQ(game->gameField->GetGraphics(0)->GetPosition(), RO50::TVec2(16, 16));

  Board({"11"});
  EXPECT_EQ(pieces(0, 0), (std::vector<stPiece>{{-6, 0, 6, 32, 1, 1}, {-6, -5, 6, 5, 1, 1},
                                                {-6, 32, 6, 5, 1, 1}, {0, -5, 32, 5, 1, 1},
                                                {0, 32, 32, 5, 1, 1}}));
  EXPECT_EQ(pieces(1, 0), (std::vector<stPiece>{{32, 0, 6, 32, 1, 1}, {32, -5, 6, 5, 1, 1},
                                                {32, 32, 6, 5, 1, 1}, {0, -5, 32, 5, 1, 1},
                                                {0, 32, 32, 5, 1, 1}}));
  // A second board on the same field replaced the first one's centre pieces.
  EXPECT_EQ(game->gameField->GetGraphicsCount(), 2u);

  // The L: (0,0), (0,1), (1,1). Cell (1,1) sees (0,0) up-left with (1,0) empty: an inverted
  // corner flipped upwards, and its top edge starts 5 further right, 5 shorter.
  Board({"1 ", "11"});
  EXPECT_EQ(pieces(1, 1), (std::vector<stPiece>{{32, 0, 6, 32, 1, 1}, {32, -5, 6, 5, 1, 1},
                                                {32, 32, 6, 5, 1, 1}, {5, -5, 27, 5, 1, 1},
                                                {0, 32, 32, 5, 1, 1}, {0, 0, 4, 3, 1, -1}}));
  // Cell (0,0): its right edge is open with (1,1) below-right: shortened at the bottom.
  std::vector<stPiece> top = pieces(0, 0);
  ASSERT_GE(top.size(), 3u);
  EXPECT_EQ(top[2], (stPiece{32, 0, 6, 26, 1, 1}));
}

TEST_F(Match3SwapTest, AnEmptyPieceListAddsNoPieceAndWritesOneLine) {
  game->pieceLists[cMinigameMatch3Swap::kLeft].clear();
  RO50::pfTakeDbgCapture();
  Board({"1", "1"});
  EXPECT_EQ(game->CellAt(0, 0)->GetGraphicsCount(), 4u);  // top-left, right, top-right, top
  const std::string log = RO50::pfTakeDbgCapture();
  size_t lines = 0;
  for (size_t at = log.find("no 'left' piece"); at != std::string::npos;
       at = log.find("no 'left' piece", at + 1))
    ++lines;
  EXPECT_EQ(lines, 1u);
}

TEST_F(Match3SwapTest, TheDirtLayerStaysUnderOrOverTheChip) {
  for (bool onTop : {false, true}) {
    game->dirtOnTop = onTop;
    Board({"45"});
    for (int x = 0; x < 2; ++x) {
      cObject* cell = game->CellAt(x, 0);
      ASSERT_EQ(cell->GetChildCount(), 2u);
      const size_t dirtAt = onTop ? 1 : 0;
      EXPECT_EQ(cell->GetChild(dirtAt)->GetName(), "dirt_container") << onTop;
      EXPECT_EQ(game->ChipOf(cell), cell->GetChild(1 - dirtAt)) << onTop;
    }
    // A chip replaced by another keeps the order.
    Lay({"12"});
    cObject* cell = game->CellAt(0, 0);
    EXPECT_EQ(cell->GetChild(onTop ? 1 : 0)->GetName(), "dirt_container") << onTop;
    EXPECT_EQ(cMinigameMatch3Swap::TagOf(game->ChipOf(cell)), 1) << onTop;
  }
}

// ---------------------------------------------------------------- the first fill
bool HasRun(const std::vector<std::string>& rows) {
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) {
      const char c = rows[y][x];
      if (c < '0' || c > '9') continue;
      if (x + 2 < rows[y].size() && rows[y][x + 1] == c && rows[y][x + 2] == c) return true;
      if (y + 2 < rows.size() && rows[y + 1][x] == c && rows[y + 2][x] == c) return true;
    }
  return false;
}

TEST_F(Match3SwapTest, TheFirstFillMakesNoRunWithThreeTypesOrMore) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    gApplication->random.Seed(seed);
    game->level.reset();
    Board({"111111", "111111", "111 11", "111111", "111111", "111111"});
    game->level->availableChips = {0, 1, 2};
    Lay({"......", "......", "......", "......", "......", "......"});
    game->FillField();
    EXPECT_FALSE(HasRun(Chips())) << "seed " << seed;
  }
}

TEST_F(Match3SwapTest, WithOneTypeTheTenthDrawIsUsed) {
  Board({"1", "1", "1"});
  game->level->availableChips = {3};
  Lay({".", ".", "."});
  gApplication->random.Seed(77);
  game->FillField();
  EXPECT_EQ(Chips(), (std::vector<std::string>{"3", "3", "3"}));
  // One draw each for the first two cells, ten for the third.
  RO50::TRandom reference(77);
  for (int i = 0; i < 12; ++i) reference.Rand32();
  EXPECT_EQ(gApplication->random.Rand32(), reference.Rand32());
}

TEST_F(Match3SwapTest, ASeededBoardIsDealtTheSameWhateverTheGamesGenerator) {
  const std::vector<std::string> classes = {"111111", "111111", "111 11", "111111"};
  auto deal = [&](int seed, uint32_t gameSeed) {
    gApplication->random.Seed(gameSeed);
    game->seed = seed;
    game->level.reset();
    Board(classes);  // binding the scene builds the board afresh and reseeds it
    game->level->availableChips = {0, 1, 2, 3};
    Lay({"......", "......", "......", "......"});
    game->FillField();
    return Chips();
  };
  const std::vector<std::string> first = deal(1234, 1);
  EXPECT_EQ(deal(1234, 99), first);
  EXPECT_NE(deal(4321, 1), first);
  // Unseeded, the game's generator deals.
  EXPECT_EQ(deal(0, 7), deal(0, 7));
  EXPECT_NE(deal(0, 7), deal(0, 8));
}

TEST_F(Match3SwapTest, ItemsLieOnlyInPlainCellsOfTheUpperHalf) {
  for (uint32_t seed = 1; seed <= 10; ++seed) {
    gApplication->random.Seed(seed);
    game->level.reset();
    Board({"3141", "1151", "1111", "1111"});
    game->level->availableItems = {0, 0, 0};
    Lay({"....", "....", "....", "...."});
    game->FillField();
    const std::vector<std::string> rows = Chips();
    int items = 0;
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x)
        if (rows[size_t(y)][size_t(x)] == 'I') {
          ++items;
          EXPECT_LT(y, 2) << "seed " << seed;
          EXPECT_EQ(game->liveClasses[size_t(y * 4 + x)], 1) << "seed " << seed;
        }
    EXPECT_EQ(items, 3) << "seed " << seed;
  }
}

// Without an empty plain cell in the upper half (or with one row, no upper half at all) the
// item is skipped with a line instead of drawing for ever.
TEST_F(Match3SwapTest, AnItemWithoutRoomIsSkipped) {
  const std::vector<std::vector<std::string>> boards = {{"333", "111"}, {"111"}, {"1", "1"}};
  for (const auto& rows : boards) {
    Board(rows);
    game->level->availableItems = {0, 0};
    std::vector<std::string> empty;
    for (const std::string& r : rows) empty.push_back(std::string(r.size(), '.'));
    if (rows.size() == 2 && rows[0] == "1") empty = {"I", "."};  // the only room is taken
    Lay(empty);
    RO50::pfTakeDbgCapture();
    game->FillField();
    const std::string log = RO50::pfTakeDbgCapture();
    EXPECT_NE(log.find("no empty plain cell"), std::string::npos) << rows[0];
    for (const std::string& row : Chips())
      EXPECT_EQ(row.find('.'), std::string::npos) << rows[0];
  }
}

// ---------------------------------------------------------------- pool and entry
TEST_F(Match3SwapTest, APooledChipComesBackWithItsTagAndOnStart) {
  Board({"11"});
  cObject* chip = game->ChipOf(game->CellAt(0, 0));
  const int tag = cMinigameMatch3Swap::TagOf(chip);
  game->CellAt(0, 0)->RemoveChild(chip);
  game->chipPool.push_back(chip);
  const int starts = Events(chip->GetName(), OnStart);
  // Another tag makes a new chip (the caller's to place or delete).
  const std::unique_ptr<cObject> other(
      game->TakeChipObject(tag, game->chipDefinitions, tag == 0 ? 1 : 0));
  EXPECT_NE(other.get(), chip);
  cObject* again = game->TakeChipObject(tag, game->chipDefinitions, tag);
  EXPECT_EQ(again, chip);
  EXPECT_EQ(Events(chip->GetName(), OnStart), starts + 2);  // the new one and the pooled one
  EXPECT_EQ(game->TakeChipObject(9, game->chipDefinitions, 9), nullptr);
  delete again;
}

// The chips of the first fill are made ahead of the first entry, a slice a call after the one
// that reads the level: each available type half as much again as its even share of the five
// live cells, and the item. The entry takes them from the pool, and the board it deals is the
// one dealt fresh from the same draw.
TEST_F(Match3SwapTest, TheFirstFillsChipsAreMadeAheadAndDealTheSameBoard) {
  std::vector<std::string> dealt[2];
  for (const bool ahead : {false, true}) {
    SwitchTo(kStatePlay);
    game->Reset();
    size_t made = 0;
    if (ahead) {
      EXPECT_FALSE(game->PrepareEntry(0));
      EXPECT_EQ(game->chipPool.size(), 0u) << "the first call reads the level alone";
      EXPECT_FALSE(game->PrepareEntry(0));
      EXPECT_EQ(game->chipPool.size(), 1u) << "one chip at least a call";
      EXPECT_TRUE(game->PrepareEntry(1e9));
      std::map<int, int> tags;
      for (const cObject* chip : game->chipPool) ++tags[cMinigameMatch3Swap::TagOf(chip)];
      EXPECT_EQ(tags, (std::map<int, int>{{0, 4}, {2, 4}, {5, 1}}));
      made = game->chipPool.size();
    }
    gApplication->random.Seed(7);
    SwitchTo(kStateMinigameMatch3Swap);
    ASSERT_NE(game->level, nullptr);
    dealt[ahead] = Chips();
    size_t placed = 0;
    for (const std::string& row : dealt[ahead])
      placed += size_t(
          std::count_if(row.begin(), row.end(), [](char c) { return c != ' ' && c != '.'; }));
    EXPECT_EQ(placed, 5u) << "ahead " << ahead;
    if (ahead) {
      EXPECT_EQ(game->chipPool.size(), made - placed) << "the entry took the pool's chips";
    }
  }
  EXPECT_EQ(dealt[0], dealt[1]);
  EXPECT_TRUE(game->PrepareEntry(0)) << "entered: nothing is left to make";

  // Chips made ahead, made at the entry and made afterwards share one set of handlers a tag:
  // a board holds a hundred chips of a few kinds.
  std::map<int, std::shared_ptr<cEvent>> handlers;
  std::vector<cObject*> chips = game->chipPool;
  std::unique_ptr<cObject> late(game->TakeChipObject(1, game->chipDefinitions, 1));
  chips.push_back(late.get());
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x)
      if (cObject* chip = game->GetChipAt(x, y)) chips.push_back(chip);
  std::set<int> tags;
  for (cObject* chip : chips) {
    const int tag = cMinigameMatch3Swap::TagOf(chip);
    const std::shared_ptr<cEvent> handler = chip->GetEvent(OnMessage);
    ASSERT_NE(handler, nullptr) << chip->GetName();
    auto [it, first] = handlers.emplace(tag, handler);
    if (!first) {
      EXPECT_EQ(handler, it->second) << "tag " << tag << ", " << chip->GetName();
    }
    tags.insert(tag);
  }
  EXPECT_GE(tags.size(), 3u);
  std::set<cEvent*> distinct;
  for (const auto& [tag, handler] : handlers) distinct.insert(handler.get());
  EXPECT_EQ(distinct.size(), handlers.size()) << "each kind reads its own";
}

TEST_F(Match3SwapTest, LeavingAndEnteringKeepsTheChipsAndZeroesTheCounters) {
  const std::vector<std::string> before = Chips();
  cObject* first = game->GetChipAt(0, 0);
  game->counters[0] = 4;
  game->cleaning = true;
  SwitchTo(kStatePlay);
  SwitchTo(kStateMinigameMatch3Swap);
  EXPECT_EQ(Chips(), before);
  EXPECT_EQ(game->GetChipAt(0, 0), first);
  EXPECT_EQ(game->counters, std::vector<int32_t>(6, 0));
  EXPECT_FALSE(game->cleaning);
}

}  // namespace
