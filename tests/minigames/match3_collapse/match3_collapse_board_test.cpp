// The collapse game's settings tables and its board, driven with recording tiles and kinds.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "minigames/match3_collapse/match3_collapse.h"
#include "platform/framework/random.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using namespace Match3Collapse;

namespace {

// ---- settings ----

struct Doc {
  explicit Doc(const std::string& text) { XmlParseDocument(doc, text.c_str()); }
  ~Doc() { XmlReleaseDocument(doc); }
  // The node belongs to the parsed document, so it can be used only while this Doc lives; the
  // destructor releases the tree.
  TiXmlNode* Node() { return XmlFindPath(doc, "root/minigame_match3_collapse"); }
  stXmlDocument doc;
};

TEST(Match3CollapseSettings, ReadsGamesWithDefaultsAndLaterValuesWin) {
  Doc d(
      "<root><minigame_match3_collapse>"
      "<game boardWidth='3' onCollapse='$del'>"
      "  <tile object='a' probability='2' onCollapse='$boom'/>"
      "  <!-- between -->"
      "  <tile object='b' max='4' goalMax='true' collapsable='false'/>"
      "  <tile object='a' min='3'/>"
      "</game>"
      "<game name='room' moves='5'/>"
      "<game name='room' moves='7' goal='2'/>"
      "</minigame_match3_collapse></root>");
  tGames games;
  ReadCollapseGames(d.Node(), games);
  // Three game elements give two records: the nameless one is filed under "default", and the
  // second "room" writes over the first instead of adding a record.
  EXPECT_EQ(games.Size(), 2u);
  cMatch3CollapseGameSettings* def = games.Find("default");
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->boardWidth, 3);
  EXPECT_EQ(def->location, "default_location_m3");
  EXPECT_EQ(def->collapseAdjacentTilesGreatThan, 2);
  EXPECT_FLOAT_EQ(def->moveTime, 0.1f);
  EXPECT_FLOAT_EQ(def->delayBeforeDelete, 0.8f);
  EXPECT_EQ(def->onInitialize, "$OnInitialize");
  // On a game the key is the delete-type flag, on a tile the collapse message.
  EXPECT_EQ(def->onDeleteType, "$del");
  // Three tile elements name two objects, since "a" appears twice and keeps one record.
  ASSERT_EQ(def->tiles.Size(), 2u);
  cMatch3CollapseGameTileSettings* a = def->tiles.Find("a");
  ASSERT_NE(a, nullptr);
  // Read twice: the second element's absent keys take their defaults again.
  EXPECT_EQ(a->min, 3);
  EXPECT_FLOAT_EQ(a->probability, 0);
  EXPECT_EQ(a->onCollapse, "$OnCollapse");
  EXPECT_EQ(a->max, 2147483647);
  cMatch3CollapseGameTileSettings* b = def->tiles.Find("b");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->max, 4);
  EXPECT_TRUE(b->goalMax);
  EXPECT_FALSE(b->collapsable);
  EXPECT_EQ(b->onAppear, "$OnAppear");
  EXPECT_EQ(b->onReachBottom, "");
  cMatch3CollapseGameSettings* room = games.Find("room");
  ASSERT_NE(room, nullptr);
  EXPECT_EQ(room->moves, 7);
  EXPECT_EQ(room->goal, 2);
  EXPECT_EQ(room->onDeleteType, "$OnDeleteType");
}

TEST(Match3CollapseSettings, EmptyOrMissingNodeLeavesNoGames) {
  Doc d("<root><minigame_match3_collapse><other/></minigame_match3_collapse></root>");
  tGames games;
  // An entry from before the read shows that reading empties the table first, even where the node
  // holds no game element.
  games.GetOrAdd("stale");
  ReadCollapseGames(d.Node(), games);
  EXPECT_EQ(games.Size(), 0u);
  EXPECT_EQ(games.Find("stale"), nullptr);
  ReadCollapseGames(nullptr, games);
  EXPECT_EQ(games.Size(), 0u);
}

// The other element and the comment between the g elements are skipped: starting at the first g
// gives 3, starting at the second gives 2, and a null start gives 0.
TEST(Match3CollapseSettings, CountSiblingElementsCountsFromTheGivenElement) {
  Doc d("<r><g/><x/><g/><!-- c --><g/></r>");
  TiXmlNode* first = XmlFindPath(d.doc, "r/g");
  EXPECT_EQ(CountSiblingElements(first), 3);
  EXPECT_EQ(CountSiblingElements(first->ToElement()->NextSiblingElement("g")), 2);
  EXPECT_EQ(CountSiblingElements(nullptr), 0);
}

TEST(Match3CollapseSettings, RecordsKeepTheirAddressesPastTheReservedRoom) {
  cGameDataMap<std::string, cMatch3CollapseGameTileSettings> map;
  map.Reserve(1);
  map.GetOrAdd("a")->min = 1;
  // With "a" this makes 21 records in a map reserved for one, so the lookups below read values
  // that had to survive the growth.
  for (int i = 0; i < 20; ++i) map.GetOrAdd("k" + std::to_string(i))->min = i;
  EXPECT_EQ(map.Find("a")->min, 1);
  EXPECT_EQ(map.Find("k19")->min, 19);
  // GetOrAdd on a key already present hands back the existing record, not a fresh one.
  EXPECT_EQ(map.Find("k7"), map.GetOrAdd("k7"));
}

// ---- board with recording tiles ----

struct FakeKind : iMatch3TilePrototype {
  // The defaults describe a kind without limits: no minimum, the largest int as maximum,
  // collapsable and not a goal.
  FakeKind(char n, float p, int mn = 0, int mx = 2147483647, bool c = true, bool g = false)
      : name(n), probability(p), min(mn), max(mx), collapsable(c), goal(g) {}
  float GetProbability() const override { return probability; }
  int32_t GetMin() const override { return min; }
  int32_t GetMax() const override { return max; }
  bool IsCollapsable() const override { return collapsable; }
  bool IsGoalKind() const override { return goal; }
  char name;
  float probability;
  int min, max;
  bool collapsable, goal;
};

// Stands in for a drawn tile: each notification becomes a line in a log shared by all tiles of the
// board, so a test can check the order of calls across tiles as well as their arguments.
struct RecordingTile : iMatch3Tile {
  RecordingTile(int id, std::vector<std::string>* log) : id(id), log(log) {}
  iMatch3TilePrototype* GetPrototype() const override { return kind; }
  void SetPrototype(iMatch3TilePrototype* k) override { kind = k; }
  void Appear() override { Log("appear"); }
  // Records the target cell, then the offset from it in cells: "0,1 0,-2" is a tile meant for row
  // 1 that starts two rows above it.
  void PlaceAt(cMatch3TileInstance* c, int dx, int dy) override {
    Log("place " + std::to_string(c->x) + "," + std::to_string(c->y) + " " +
        std::to_string(dx) + "," + std::to_string(dy));
  }
  void MoveTo(cMatch3TileInstance* c, int) override {
    Log("move " + std::to_string(c->x) + "," + std::to_string(c->y));
  }
  // A recorded move ends at once, so no test has to wait for a fall.
  bool IsMoving() const override { return false; }
  void OnCollapse() override { Log("collapse"); }
  void OnCollapseFailed() override { Log("failed"); }
  void OnDisappearing() override { Log("disappearing"); }
  void OnDisappeared() override { Log("disappeared"); }
  void MarkFalling() override { Log("falling"); }
  void Log(const std::string& what) { log->push_back("t" + std::to_string(id) + " " + what); }
  int id;
  iMatch3TilePrototype* kind = nullptr;
  std::vector<std::string>* log;
};

class TestBoard : public cMatch3CollapseState {
 public:
  // Ids follow the order of creation and are not reset for a new board, so they equal the cell
  // indices only on the first board a test lays or fills.
  iMatch3Tile* CreateTile() override { return new RecordingTile(nextId++, &log); }
  // The tiles point here, yet the base class holds them in its cells and is destroyed after this
  // member. A tile's destructor must therefore not write to the log.
  std::vector<std::string> log;
  int nextId = 0;
};

class Match3CollapseBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    // The board keeps a pointer to the settings, so a test can change game after laying a board
    // and the board sees the new value.
    board.settings = &game;
  }
  // Registers the kind twice: in the prototype list, whose order is the order of the weights, and
  // in the index by its one-letter name, which KindNamed and deletion by name look up.
  FakeKind* Kind(char n, float p, int mn = 0, int mx = 2147483647, bool c = true, bool g = false) {
    auto* k = new FakeKind(n, p, mn, mx, c, g);
    board.AddPrototype(k);
    board.kindIndex.Set(std::string(1, n), k);
    return k;
  }
  FakeKind* KindNamed(char n) {
    // The cast holds because Kind puts nothing but FakeKind objects into this index.
    return static_cast<FakeKind*>(board.kindIndex.Find(std::string(1, n)));
  }
  // Lays the rows ('.' leaves a cell empty); each cell gets an object for clicks.
  void Lay(const std::vector<std::string>& rows) {
    // The first row sets the width, so there must be at least one row and the others must be as
    // long as the first.
    const int w = int(rows[0].size()), h = int(rows.size());
    board.CreateBoard(w, h);
    objects.clear();
    for (auto& c : board.cells) {
      char ch = rows[size_t(c.y)][size_t(c.x)];
      // An empty cell gets a tile too, but no kind and no occupied mark.
      c.tile.reset(board.CreateTile());
      // Objects are added in the order of the cells, which At relies on to find them by index.
      objects.push_back(std::make_unique<cObject>());
      board.objectIndex.Set(objects.back().get(), &c);
      if (ch == '.') continue;
      c.tile->SetPrototype(KindNamed(ch));
      c.occupied = true;
    }
    // Drops what laying the board logged, so that a test compares just the calls it causes itself.
    board.log.clear();
  }
  // Writes the board from top to bottom with a slash after each row, so a 2 x 2 board reads
  // "ab/ba/"; a cell without an occupied tile shows as a dot.
  std::string Rows() {
    std::string out;
    for (auto& c : board.cells) {
      auto* k = c.occupied && c.tile ? static_cast<FakeKind*>(c.tile->GetPrototype()) : nullptr;
      out += k ? k->name : '.';
      if (c.x + 1 == board.width) out += '/';
    }
    return out;
  }
  // Valid after Lay, which makes the objects row by row: at width 2, cell 0,1 is index 2.
  cObject* At(int x, int y) { return objects[size_t(y * board.width + x)].get(); }

  cMatch3CollapseGameSettings game;
  TestBoard board;
  std::vector<std::unique_ptr<cObject>> objects;
};

// A group must be larger than the threshold, not equal to it: 3 tiles collapse at threshold 2,
// while 2 tiles do not. A tile that is not collapsable never joins its neighbours and counts as 1,
// which passes a threshold of 0.
TEST_F(Match3CollapseBoard, GroupsCollapseAboveTheThreshold) {
  Kind('a', 1);
  Kind('b', 1);
  Kind('n', 1, 0, 2147483647, false);
  struct Case {
    std::vector<std::string> rows;
    int x, y, threshold;
    size_t pending;
  } cases[] = {
      {{"aab", "abb", "bbb"}, 0, 0, 2, 3},   // three collapse
      {{"aab", "bba", "bbn"}, 0, 0, 2, 0},   // two do not
      {{"aab", "aab", "bbb"}, 0, 0, 3, 4},   // a 2 x 2 square counts 4
      {{"nna", "nna", "bbb"}, 0, 0, 0, 1},   // not collapsable: a group of 1
      {{"nna", "nna", "bbb"}, 0, 0, 2, 0},
  };
  for (const Case& c : cases) {
    game.collapseAdjacentTilesGreatThan = c.threshold;
    // The entries point at cells of the previous case's board, and the count below must start from
    // zero.
    board.pending.clear();
    Lay(c.rows);
    board.CollapseAt(At(c.x, c.y));
    EXPECT_EQ(board.pending.size(), c.pending) << c.rows[0] << " threshold " << c.threshold;
  }
}

TEST_F(Match3CollapseBoard, FailedGroupTellsItsTilesAndMarksNothing) {
  Kind('a', 1);
  Kind('b', 1);
  Lay({"ab", "ab"});
  board.CollapseAt(At(0, 1));
  // The clicked tile at 0,1 is t2 and is told first, then its neighbour t0 above it. Two tiles do
  // not exceed the default threshold of 2.
  EXPECT_EQ(board.log, (std::vector<std::string>{"t2 failed", "t0 failed"}));
  EXPECT_TRUE(board.pending.empty());
}

TEST_F(Match3CollapseBoard, HasMovesUsesThreeWhateverTheThreshold) {
  Kind('a', 1);
  Kind('b', 1);
  Kind('n', 1, 0, 2147483647, false);
  game.collapseAdjacentTilesGreatThan = 5;
  // The largest collapsable groups here are pairs; the row of three n does not count because that
  // kind cannot collapse.
  Lay({"aab", "bba", "nnn"});
  EXPECT_FALSE(board.HasMoves());
  // Three joined a tiles are a move here although a click would need more than 5.
  Lay({"aab", "abb", "nnn"});
  EXPECT_TRUE(board.HasMoves());
  board.CreateBoard(0, 0);
  EXPECT_FALSE(board.HasMoves());
}

TEST_F(Match3CollapseBoard, WeightsFollowLimitsMinimaAndGoals) {
  FakeKind* a = Kind('a', 1, 0, 2);
  FakeKind* b = Kind('b', 2, 1);
  FakeKind* g = Kind('g', 3, 0, 2147483647, true, true);
  board.goal = 5;
  board.goalProgress = 3;
  Lay({"aag", "g.."});
  // Only b is left, with its own probability of 2: the board holds two a, the most allowed, and
  // two g, as many as the goal still needs.
  tWeights w;
  // a at its max; b below min only on refills; g at goal - progress = 2.
  EXPECT_FLOAT_EQ(board.BuildWeights(true, w), 2);
  ASSERT_EQ(w.size(), 1u);
  EXPECT_EQ(w[0].second, b);
  // The board holds no b while its minimum is 1, so on a refill its 2 counts as 6.
  EXPECT_FLOAT_EQ(board.BuildWeights(false, w), 6);
  EXPECT_FLOAT_EQ(w[0].first, 6);
  board.goalProgress = 2;
  // With progress 2 the goal needs 3 more and the board has two g, so g is allowed again: 2 + 3 =
  // 5.
  EXPECT_FLOAT_EQ(board.BuildWeights(true, w), 5);
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[1].second, g);
  // Every kind at its limit: the plain probabilities.
  b->max = 0;
  // No goal is missing now and b may have no tiles at all, so all three kinds are shut out. The
  // fallback ignores limits and minimum alike: 1 + 2 + 3 = 6.
  board.goalProgress = 5;
  EXPECT_FLOAT_EQ(board.BuildWeights(false, w), 6);
  ASSERT_EQ(w.size(), 3u);
  EXPECT_EQ(w[0].second, a);
  EXPECT_FLOAT_EQ(w[2].first, 3);
}

// The weight of 100 against 1 would nearly fill the board with g; the goal lacks 5 - 3 = 2, so the
// fill stops at two and gives the other 14 cells to a.
TEST_F(Match3CollapseBoard, GoalKindNeverExceedsTheMissingGoalsOnAFill) {
  Kind('a', 1);
  Kind('g', 100, 0, 2147483647, true, true);
  board.goal = 5;
  board.goalProgress = 3;
  board.CreateBoard(4, 4);
  board.Fill(77);
  EXPECT_EQ(board.CountTilesOfKind(KindNamed('g')), 2);
  EXPECT_EQ(board.CountTilesOfKind(KindNamed('a')), 14);
}

TEST_F(Match3CollapseBoard, OneSeedOneBoard) {
  Kind('a', 1);
  Kind('b', 1);
  Kind('c', 1);
  board.CreateBoard(5, 4);
  board.Fill(1234);
  const std::string first = Rows();
  // Clear drops the kinds as well, so they are registered again, in the same order, because the
  // draw depends on it.
  board.Clear();
  Kind('a', 1);
  Kind('b', 1);
  Kind('c', 1);
  board.CreateBoard(5, 4);
  board.Fill(1234);
  EXPECT_EQ(Rows(), first);
  // Guards against a board of a single kind, which would make the comparison above pass for any
  // seed.
  EXPECT_NE(first.find('b'), std::string::npos);
}

// The fill runs row by row from the left. Tiles are placed on their cells with no offset and no
// move, and a bottom tile is marked falling after it is placed.
TEST_F(Match3CollapseBoard, FillPlacesEveryTileAndMarksTheBottomRowFalling) {
  Kind('a', 1);
  board.CreateBoard(2, 2);
  board.Fill(5);
  EXPECT_EQ(board.log, (std::vector<std::string>{
                           "t0 appear", "t0 place 0,0 0,0", "t1 appear", "t1 place 1,0 0,0",
                           "t2 appear", "t2 place 0,1 0,0", "t2 falling", "t3 appear",
                           "t3 place 1,1 0,0", "t3 falling"}));
}

// With no kind to draw from, the fill leaves the cells empty and random deletion finds nothing to
// mark.
TEST_F(Match3CollapseBoard, WithoutKindsFillsAndRefillsNothing) {
  board.CreateBoard(2, 2);
  board.Fill(5);
  EXPECT_EQ(Rows(), "../../");
  board.DeleteRandomKind();
  EXPECT_TRUE(board.pending.empty());
}

TEST_F(Match3CollapseBoard, TwoDeletionsInAColumnFallTwoRowsAndRefillFromAbove) {
  // Only a has a weight, so the refill is certain to be a and the test needs no seed.
  Kind('a', 1);
  Kind('b', 0);
  Kind('c', 0);
  Lay({"b", "c", "a", "a"});
  // Tiles t0..t3 top to bottom; delete the two bottom ones.
  board.DeleteTiles({At(0, 2), At(0, 3)});
  ASSERT_EQ(board.pending.size(), 2u);
  board.log.clear();
  board.PerformPendingDeletes();
  EXPECT_EQ(Rows(), "a/a/b/c/");
  // Both passes go from the bottom up: t1 moves before t0, so no tile lands on a cell still in
  // use. The deleted tiles t3 and t2 are reused as the new ones, starting higher by the two rows
  // the column lost.
  EXPECT_EQ(board.log,
            (std::vector<std::string>{
                "t2 disappeared", "t3 disappeared",
                // survivors keep their order and slide down two rows
                "t1 move 0,3", "t0 move 0,2",
                // the tile sliding into the bottom row is falling
                "t1 falling",
                // new tiles start two rows above their cells
                "t3 appear", "t3 place 0,1 0,-2", "t3 move 0,1", "t2 appear",
                "t2 place 0,0 0,-2", "t2 move 0,0"}));
  EXPECT_TRUE(board.pending.empty());
}

TEST_F(Match3CollapseBoard, DeletingKindsHoldsTheFlagAndMarksEveryTileOnce) {
  Kind('a', 1);
  Kind('b', 1);
  Lay({"ab", "ba"});
  // The repeated name and the unknown "zz" add nothing, and the second call finds both a tiles
  // already marked, so the count stays 2.
  board.DeleteKindsByName({"a", "a", "zz"});
  EXPECT_EQ(board.pending.size(), 2u);
  board.DeleteKindsByName({"a"});
  EXPECT_EQ(board.pending.size(), 2u);
  EXPECT_FLOAT_EQ(board.deleteTimer, 0.8f);
}

TEST_F(Match3CollapseBoard, UpdateCarriesOutDeletionsWhenTheDelayRunsOut) {
  Kind('a', 1);
  Lay({"a", "a"});
  game.delayBeforeDelete = 0.25f;
  board.DeleteTiles({At(0, 1)});
  EXPECT_FALSE(board.Update(0.1f));
  EXPECT_FALSE(board.Update(0.1f));
  EXPECT_FALSE(board.pending.empty());
  // The delay of 0.25 is down to about 0.05 after two steps of 0.1; the third step uses it up, and
  // Update returns true for the frame that carries out the deletions.
  EXPECT_TRUE(board.Update(0.1f));
  EXPECT_TRUE(board.pending.empty());
  // A delay of 0 waits for a direct PerformPendingDeletes.
  game.delayBeforeDelete = 0;
  board.DeleteTiles({At(0, 1)});
  EXPECT_FALSE(board.Update(1));
  EXPECT_FALSE(board.pending.empty());
}

TEST_F(Match3CollapseBoard, RandomDeletionPicksACollapsableKind) {
  Kind('n', 5, 0, 2147483647, false);
  Kind('a', 1);
  Lay({"na", "an"});
  // The seed makes the run repeatable, but the outcome does not hang on it: n outweighs a by 5 to
  // 1 and is still no candidate. Both a tiles are marked although they touch only at a corner,
  // since deletion by kind ignores groups.
  RO50::SRand15(3);
  board.DeleteRandomKind();
  ASSERT_EQ(board.pending.size(), 2u);
  EXPECT_EQ(board.pending[0]->tile->GetPrototype(), KindNamed('a'));
}

}  // namespace
