// The layout of a saved section: each kind's values that fit and those no writer gives, keys
// by name and by pattern, counted keys, what an undescribed key or an unknown name counts as,
// the content's history of names, the rules, and the copy a reader gets.
#include "app/saved_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/property_bag.h"

namespace {

using enUnknown = cSavedLayout::enUnknown;

std::string LayoutBytes(const void* data, size_t n) {
  return std::string(static_cast<const char*>(data), n);
}
std::string LayoutI32(int32_t v) { return LayoutBytes(&v, 4); }
std::string LayoutF32(float v) { return LayoutBytes(&v, 4); }
std::string LayoutText(const char* s) { return LayoutBytes(s, std::strlen(s) + 1); }

bool KnownFruit(const std::string& name) { return name == "apple" || name == "pear"; }

struct stLayoutCase {
  const char* name;
  std::function<void(cSavedLayout&)> describe;
  std::vector<std::pair<std::string, std::string>> values;  // key, stored bytes
  const char* fault;                   // a part of the fault, "" when whole
  std::vector<std::string> leftOut;
};

// Stores each (key, bytes) in bag as its writer stores it.
void SetBagEntries(cPropertyBag& bag,
                   const std::vector<std::pair<std::string, std::string>>& entries) {
  for (const auto& [key, bytes] : entries) bag.SetBlob(int32_t(bytes.size()), key, bytes.data());
}

// Revision 2 of the content: the coin counted up to 3 before revision 2 lowered it to 1, the
// coins up to 3 before revision 1.
const stSavedNames kLayoutHistory{{{"plum", "pear"}, {"old_award", "award"}},
                                  {"quince", "gone_award"},
                                  {{"coins", {"chest_1", "chest_2"}}},
                                  2,
                                  {{"coin", {{2, 3}}}, {"coins", {{1, 3}}}}};

const stLayoutCase kLayoutCases[] = {
    // Bools: one byte, 0 or 1.
    {"a bool", [](cSavedLayout& l) { l.Bool("on"); }, {{"on", "\x01"}}, "", {}},
    {"a bool of 2", [](cSavedLayout& l) { l.Bool("on"); }, {{"on", "\x02"}}, "'on' is no bool", {}},
    {"a bool of four bytes", [](cSavedLayout& l) { l.Bool("on"); }, {{"on", LayoutI32(1)}},
     "'on' is no bool", {}},
    // Ints: four bytes in range; above a clamped most is a find made.
    {"an int at its most", [](cSavedLayout& l) { l.Int("n", 0, 3); }, {{"n", LayoutI32(3)}}, "",
     {}},
    {"an int below", [](cSavedLayout& l) { l.Int("n", 0, 3); }, {{"n", LayoutI32(-1)}},
     "'n' holds -1, outside 0..3", {}},
    {"an int above", [](cSavedLayout& l) { l.Int("n", 0, 3); }, {{"n", LayoutI32(4)}},
     "'n' holds 4, outside 0..3", {}},
    {"an int above, clamped", [](cSavedLayout& l) { l.Int("n", 0, 3).Clamped(); },
     {{"n", LayoutI32(40)}}, "", {"n"}},
    {"an int of three bytes", [](cSavedLayout& l) { l.Int("n", 0, 3); }, {{"n", "\x01\x00\x00"}},
     "'n' is no int", {}},
    {"an int of a set", [](cSavedLayout& l) { l.IntOf("s", {0, 35}); },
     {{"s", LayoutI32(35)}}, "", {}},
    {"an int of none of the set", [](cSavedLayout& l) { l.IntOf("s", {0, 35}); },
     {{"s", LayoutI32(16)}}, "none of its values", {}},
    // Floats: four bytes, a number in range.
    {"a float", [](cSavedLayout& l) { l.Float("t", 0, 1); }, {{"t", LayoutF32(0.5f)}}, "", {}},
    {"a float out of range", [](cSavedLayout& l) { l.Float("t", 0, 1); }, {{"t", LayoutF32(2.0f)}},
     "outside its range", {}},
    {"a float that is no number", [](cSavedLayout& l) { l.Float("t"); }, {{"t", LayoutF32(NAN)}},
     "outside its range", {}},
    // Texts: the bytes, none zero, then one zero; 512 bytes at most.
    {"a text", [](cSavedLayout& l) { l.Text("s"); }, {{"s", LayoutText("abc")}}, "", {}},
    {"a text without its end", [](cSavedLayout& l) { l.Text("s"); }, {{"s", "abc"}},
     "'s' is no text", {}},
    {"a text of two", [](cSavedLayout& l) { l.Text("s"); }, {{"s", LayoutBytes("a\0b", 4)}},
     "'s' is no text", {}},
    {"a text of 513 bytes", [](cSavedLayout& l) { l.Text("s"); },
     {{"s", std::string(512, 'a') + '\0'}}, "'s' is no text", {}},
    // Names: one of the content's; an unknown one is damage or left out as described.
    {"a name known", [](cSavedLayout& l) { l.Name("f", KnownFruit, enUnknown::kDamage); },
     {{"f", LayoutText("pear")}}, "", {}},
    {"a name unknown, damage",
     [](cSavedLayout& l) { l.Name("f", KnownFruit, enUnknown::kDamage); },
     {{"f", LayoutText("kiwi")}}, "names 'kiwi'", {}},
    {"a name unknown, of a part the history may account for: costs only itself",
     [](cSavedLayout& l) { l.Name("f", KnownFruit, enUnknown::kLeftOut).Bool("on"); },
     {{"f", LayoutText("kiwi")}, {"on", "\x01"}}, "", {"f"}},
    {"an empty name", [](cSavedLayout& l) { l.Name("f", KnownFruit, enUnknown::kDamage, true); },
     {{"f", LayoutText("")}}, "", {}},
    {"an empty name not allowed",
     [](cSavedLayout& l) { l.Name("f", KnownFruit, enUnknown::kDamage); },
     {{"f", LayoutText("")}},
     "names ''", {}},
    {"a name the history renamed",
     [](cSavedLayout& l) { l.Name("f", KnownFruit, enUnknown::kDamage); },
     {{"f", LayoutText("plum")}}, "", {}},
    {"a name the history dropped",
     [](cSavedLayout& l) { l.Name("f", KnownFruit, enUnknown::kLeftOut); },
     {{"f", LayoutText("quince")}}, "", {}},
    // Patterns: '#' the digits of an index, '*' any text, "*.field" a field of a tree.
    {"a numbered key", [](cSavedLayout& l) { l.Text("item_#.name"); },
     {{"item_07.name", LayoutText("a")}, {"item_123.name", LayoutText("b")}}, "", {}},
    {"no digits where the index goes", [](cSavedLayout& l) { l.Text("item_#.name"); },
     {{"item_x.name", LayoutText("a")}}, "'item_x.name' is no key this section has", {}},
    {"a field of a tree", [](cSavedLayout& l) { l.Bool("*.visible"); },
     {{"room::door.visible", "\x01"}, {"room.visible", "\x00"}}, "", {}},
    {"a field of a tree, wrong", [](cSavedLayout& l) { l.Bool("*.visible"); },
     {{"room::door.visible", "\x03"}}, "'room::door.visible' is no bool", {}},
    {"any name", [](cSavedLayout& l) { l.Bool("*"); }, {{"door_open", "\x01"}}, "", {}},
    {"a key's name before a pattern",
     [](cSavedLayout& l) { l.Bool("*").Int("count", 0, 9); }, {{"count", LayoutI32(2)}}, "", {}},
    // Counted keys: the index below the count saved (plus extra).
    {"indices below their count",
     [](cSavedLayout& l) { l.Int("n", 0, 9).Text("p#").Below("n"); },
     {{"n", LayoutI32(2)}, {"p0", LayoutText("a")}, {"p1", LayoutText("b")}}, "", {}},
    {"an index at its count",
     [](cSavedLayout& l) { l.Int("n", 0, 9).Text("p#").Below("n"); },
     {{"n", LayoutI32(2)}, {"p2", LayoutText("c")}}, "'p2' lies beyond the 2 that 'n' counts", {}},
    {"an index with no count", [](cSavedLayout& l) { l.Text("p#").Below("n"); },
     {{"p0", LayoutText("a")}}, "beyond the 0", {}},
    {"a count of one more", [](cSavedLayout& l) { l.Int("n", 0, 9).Text("p#").Below("n", -1); },
     {{"n", LayoutI32(1)}, {"p0", LayoutText("a")}}, "beyond the 1", {}},
    // Keys no description matches.
    {"an undescribed key", [](cSavedLayout& l) { l.Bool("on"); }, {{"off", "\x01"}},
     "'off' is no key this section has", {}},
    {"an undescribed key, open",
     [](cSavedLayout& l) { l.Bool("on").Unknown(enUnknown::kOpen); }, {{"off", "\x07"}}, "", {}},
    {"a thing the content never had, found: costs only itself",
     [](cSavedLayout& l) { l.Int("award", 0, 1).Unknown(enUnknown::kLeftOut); },
     {{"award", LayoutI32(1)}, {"lost_award", LayoutI32(1)}}, "", {"lost_award"}},
    {"a thing the content lacks, never found",
     [](cSavedLayout& l) { l.Int("award", 0, 1).Unknown(enUnknown::kLeftOut); },
     {{"lost_award", LayoutI32(0)}}, "", {}},
    {"a thing the history dropped",
     [](cSavedLayout& l) { l.Int("award", 0, 1).Unknown(enUnknown::kLeftOut); },
     {{"gone_award", LayoutI32(1)}}, "", {}},
    {"a thing the history renamed, judged as the new",
     [](cSavedLayout& l) { l.Int("award", 0, 1).Unknown(enUnknown::kLeftOut); },
     {{"old_award", LayoutI32(5)}}, "'old_award' holds 5, outside 0..1", {}},
    // A count above its target: a find the content now counts lower only in a section of an
    // earlier revision, up to the target it had then; above that it costs only itself.
    {"a count above its target, an earlier revision",
     [](cSavedLayout& l) { l.Int("coin", 0, 1).Clamped().SetSavedRevision(1); },
     {{"coin", LayoutI32(3)}}, "", {}},
    {"a count above the earlier target",
     [](cSavedLayout& l) { l.Int("coin", 0, 1).Clamped().SetSavedRevision(1); },
     {{"coin", LayoutI32(1000000)}}, "", {"coin"}},
    {"a count above its target, of the revision before any recorded",
     [](cSavedLayout& l) { l.Int("coin", 0, 1).Clamped(); }, {{"coin", LayoutI32(1000000)}}, "",
     {"coin"}},
    {"a count above its target, this revision",
     [](cSavedLayout& l) { l.Int("coin", 0, 1).Clamped().SetSavedRevision(2); },
     {{"coin", LayoutI32(3)}}, "", {"coin"}},
    {"a count above its target, a revision the content never had",
     [](cSavedLayout& l) { l.Int("coin", 0, 1).Clamped().SetSavedRevision(9); },
     {{"coin", LayoutI32(3)}}, "", {"coin"}},
    {"a count above a target the history never lowered, an earlier revision",
     [](cSavedLayout& l) { l.Int("award", 0, 1).Clamped().SetSavedRevision(1); },
     {{"award", LayoutI32(2)}}, "", {"award"}},
    {"the largest count, this revision",
     [](cSavedLayout& l) { l.Int("coin", 0, 1).Clamped().SetSavedRevision(2); },
     {{"coin", LayoutI32(INT32_MAX)}}, "", {"coin"}},
    {"a count below, clamped", [](cSavedLayout& l) { l.Int("coin", 0, 1).Clamped(); },
     {{"coin", LayoutI32(-1)}}, "outside 0..1", {}},
    // Held pieces: the low 16 bits held, the high given away, each up to the item's most; above
    // costs only itself, up to the earlier most in a section of an earlier revision.
    {"pieces held and given away", [](cSavedLayout& l) { l.Held("coin", 3).Clamped(); },
     {{"coin", LayoutI32(1 * 65536 + 2)}}, "", {}},
    {"more pieces held than the item has",
     [](cSavedLayout& l) { l.Held("coin", 3).Clamped().SetSavedRevision(2); },
     {{"coin", LayoutI32(65535)}}, "", {"coin"}},
    {"more pieces given away than the item has",
     [](cSavedLayout& l) { l.Held("coin", 3).Clamped().SetSavedRevision(2); },
     {{"coin", LayoutI32(4 * 65536)}}, "", {"coin"}},
    {"pieces the earlier most allowed, an earlier revision",
     [](cSavedLayout& l) { l.Held("coin", 1).Clamped().SetSavedRevision(1); },
     {{"coin", LayoutI32(3)}}, "", {}},
    {"pieces above the earlier most",
     [](cSavedLayout& l) { l.Held("coin", 1).Clamped().SetSavedRevision(1); },
     {{"coin", LayoutI32(4)}}, "", {"coin"}},
    {"pieces of the sign bit", [](cSavedLayout& l) { l.Held("coin", 3); },
     {{"coin", LayoutI32(INT32_MIN + 1)}}, "no pair of counts", {}},
    // A list of names parted by spaces: one value of any length; a name it does not know costs
    // only itself.
    {"a list of names longer than a text",
     [](cSavedLayout& l) { l.Text("order").NameWords(KnownFruit); },
     {{"order", [] {
        std::string t;
        for (int i = 0; i < 120; ++i) t += i ? " pear" : "apple";
        return t + '\0';
      }()}},
     "", {}},
    {"a list of names with one unknown",
     [](cSavedLayout& l) { l.Text("order").NameWords(KnownFruit); },
     {{"order", LayoutText("apple kiwi plum quince pear")}}, "", {"order"}},
    {"a text of 513 bytes of no names", [](cSavedLayout& l) { l.Text("order").NameWords(); },
     {{"order", std::string(512, 'a') + '\0'}}, "", {}},
    {"a list of names without its end",
     [](cSavedLayout& l) { l.Text("order").NameWords(KnownFruit); },
     {{"order", std::string(600, 'a')}}, "'order' is no text", {}},
    // A key whose wrong value of its form costs only itself.
    {"an int of none of the set, alone",
     [](cSavedLayout& l) { l.IntOf("s", {0, 35}).Bool("on").CostsOnlyItself("s"); },
     {{"s", LayoutI32(99)}, {"on", "\x01"}}, "", {"s"}},
    {"an int above, alone", [](cSavedLayout& l) { l.Int("n", 0, 3).CostsOnlyItself("n"); },
     {{"n", LayoutI32(4)}}, "", {"n"}},
    {"a name unknown, alone",
     [](cSavedLayout& l) { l.Name("f", KnownFruit, enUnknown::kDamage).CostsOnlyItself("f"); },
     {{"f", LayoutText("kiwi")}}, "", {"f"}},
    {"a value of the wrong form, alone",
     [](cSavedLayout& l) { l.IntOf("s", {0, 35}).CostsOnlyItself("s"); }, {{"s", "\x01"}},
     "'s' is no int", {}},
    // A rule whose finds cost only themselves: after the keys' own, each once.
    {"a rule's keys left out",
     [](cSavedLayout& l) {
       l.Name("f", KnownFruit, enUnknown::kLeftOut).Int("n", 0, 9);
       l.LeftOutRule([](const cPropertyBag&) { return std::vector<std::string>{"f", "n"}; });
     },
     {{"f", LayoutText("kiwi")}, {"n", LayoutI32(3)}}, "", {"f", "n"}},
    {"a rule's keys taken back by a fault",
     [](cSavedLayout& l) {
       l.Int("n", 0, 9).LeftOutRule(
           [](const cPropertyBag&) { return std::vector<std::string>{"n"}; });
     },
     {{"n", LayoutI32(30)}}, "'n' holds 30", {}},
    {"an index held to its most, any revision",
     [](cSavedLayout& l) { l.Int("page", 0, 3).HeldToMost().SetSavedRevision(2); },
     {{"page", LayoutI32(7)}}, "", {}},
    // Rules run when every key fits; a fault takes back what was left out.
    {"a rule's fault",
     [](cSavedLayout& l) {
       l.Int("n", 0, 9).Rule([](const cPropertyBag& b) {
         int32_t n = 0;
         b.GetInt("n", n);
         return n % 2 ? std::string("an odd count") : std::string();
       });
     },
     {{"n", LayoutI32(3)}}, "an odd count", {}},
    {"a rule after a key's fault",
     [](cSavedLayout& l) {
       l.Int("n", 0, 9).Name("f", KnownFruit, enUnknown::kLeftOut).Rule([](const cPropertyBag&) {
         return std::string("the rule");
       });
     },
     {{"f", LayoutText("pear")}, {"n", LayoutI32(30)}}, "'n' holds 30", {}},
    {"a fault takes back what was left out",
     [](cSavedLayout& l) { l.Int("n", 0, 9).Name("f", KnownFruit, enUnknown::kLeftOut); },
     {{"f", LayoutText("kiwi")}, {"n", LayoutI32(30)}}, "'n' holds 30", {}},
};

TEST(SavedLayout, JudgesEachKindPatternAndRuleAsItsWriterGivesThem) {
  for (const stLayoutCase& c : kLayoutCases) {
    cSavedLayout layout;
    c.describe(layout);
    layout.SetHistory(&kLayoutHistory);
    cPropertyBag bag;
    SetBagEntries(bag, c.values);
    const stSavedVerdict verdict = layout.Judge(bag);
    if (*c.fault == 0)
      EXPECT_EQ(verdict.fault, "") << c.name;
    else
      EXPECT_NE(verdict.fault.find(c.fault), std::string::npos) << c.name << ": " << verdict.fault;
    EXPECT_EQ(verdict.leftOut, c.leftOut) << c.name;
  }
}

// A count the content split into things of their own (three coins, one of them the path's,
// became one item each): what it held beyond its own target goes to them in order, each up to
// its target, a share already held kept.
TEST(SavedLayout, MigratesACountSplitIntoThingsOfTheirOwn) {
  const struct {
    const char* name;
    int32_t coins;
    int32_t chest1;  // -1: absent
    int32_t want1, want2;
  } cases[] = {
      {"three, the rest absent", 3, -1, 1, 1},
      {"two", 2, -1, 1, 0},
      {"one, its target", 1, -1, 0, 0},
      {"three, the first share held", 3, 1, 1, 1},
      {"nine, above the three the target was before: left out, nothing carried", 9, -1, 0, 0},
  };
  for (const auto& c : cases) {
    cSavedLayout layout;
    layout.Int("coins", 0, 1).Clamped().Int("chest_1", 0, 1).Int("chest_2", 0, 1);
    layout.SetHistory(&kLayoutHistory);
    cPropertyBag saved, mended, read;
    saved.SetInt("coins", c.coins);
    if (c.chest1 >= 0) saved.SetInt("chest_1", c.chest1);
    const stSavedVerdict verdict = layout.Judge(saved);
    ASSERT_EQ(verdict.fault, "") << c.name;
    EXPECT_EQ(verdict.leftOut, c.coins > 3 ? std::vector<std::string>{"coins"}
                                           : std::vector<std::string>{})
        << c.name;
    layout.Mend(saved, verdict.leftOut, mended);
    ASSERT_TRUE(layout.Judge(mended).Whole()) << c.name;
    layout.Migrate(mended, read);
    int32_t coins = -1, chest1 = 0, chest2 = 0;
    read.GetInt("coins", coins);
    read.GetInt("chest_1", chest1);
    read.GetInt("chest_2", chest2);
    EXPECT_EQ(coins, c.coins > 3 ? -1 : 1) << c.name << ": -1 when none is read";
    EXPECT_EQ(chest1, c.want1) << c.name;
    EXPECT_EQ(chest2, c.want2) << c.name;
  }
}

// The reader's copy: a clamped count at its most, renamed keys and names under their new
// names, everything else byte for byte.
TEST(SavedLayout, MigratesClampedCountsAndRenamedNames) {
  cSavedLayout layout;
  layout.Int("coin", 0, 1).Clamped().Int("award", 0, 3).Name("f", KnownFruit, enUnknown::kLeftOut);
  layout.Unknown(enUnknown::kLeftOut);
  layout.SetHistory(&kLayoutHistory);
  cPropertyBag saved, read;
  saved.SetSection("game_collections");
  saved.SetInt("coin", 3);
  saved.SetInt("old_award", 2);
  saved.SetString("f", "plum");
  saved.SetInt("gone_award", 9);
  ASSERT_TRUE(layout.Judge(saved).Whole());
  layout.Migrate(saved, read);
  int32_t coin = 0, award = 0, gone = 0;
  std::string fruit;
  EXPECT_TRUE(read.GetInt("coin", coin));
  EXPECT_EQ(coin, 1) << "counted to the target the content has now";
  EXPECT_TRUE(read.GetInt("award", award));
  EXPECT_EQ(award, 2) << "read under its new name";
  EXPECT_TRUE(read.GetString("f", fruit));
  EXPECT_EQ(fruit, "pear");
  EXPECT_TRUE(read.GetInt("gone_award", gone)) << "the reader skips what the content dropped";
  EXPECT_EQ(gone, 9);
  EXPECT_EQ(read.GetSection(), "game_collections");
}

}  // namespace

namespace {

// A bag's keys and bytes, in key order.
std::vector<std::pair<std::string, std::string>> RenameBagEntries(const cPropertyBag& bag) {
  std::vector<std::pair<std::string, std::string>> entries;
  for (int i = 0; i < bag.GetCount(); ++i) {
    const std::string key = bag.GetKey(unsigned(i));
    const uint8_t* data = nullptr;
    int32_t size = 0;
    bag.GetRaw(key, data, size);
    entries.emplace_back(key, LayoutBytes(data, size_t(size)));
  }
  return entries;
}

}  // namespace

// A thing the content renamed is read under its new name by every section that names it: a
// flag's or a variable's key, an item's count, its parts' marks and its place in the slots'
// order, and every key of a room's object tree below the object, whether the history names it
// bare or by its path; what a renamed name only begins with, or another room's object of the
// path's name, stays. A key already under the new name keeps its own value.
TEST(SavedLayout, MigratesRenamedThingsWhereverASectionNamesThem) {
  const stSavedNames history{{{"flint", "firestone"},
                              {"inv_flint", "inv_firestone"},
                              {"door_open", "gate_open"},
                              {"lab::door", "lab::gate"}},
                             {},
                             {},
                             0,
                             {}};
  const auto flags = [](cSavedLayout& l) { l.Bool("*").Renamed(); };
  const auto vars = [](cSavedLayout& l) { l.Int("*", INT32_MIN, INT32_MAX).Renamed(); };
  const auto items = [](cSavedLayout& l) {
    l.Bool("sub*").Renamed().Text("slot_order").NameWords().Int("inv_firestone", 0, 9);
    l.Int("inv_steel", 0, 9).Unknown(enUnknown::kLeftOut);
  };
  const auto room = [](cSavedLayout& l) {
    l.Bool("*.visible").Float("*.u_offset").Unknown(enUnknown::kOpen).ObjectPaths();
  };
  using tEntries = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* name;
    std::function<void(cSavedLayout&)> describe;
    tEntries saved, read;  // in key order
  } cases[] = {
      {"a flag", flags, {{"door_open", "\x01"}, {"flint_seen", "\x01"}},
       {{"flint_seen", "\x01"}, {"gate_open", "\x01"}}},
      {"a flag saved under both names",
       flags,
       {{"door_open", "\x01"}, {"gate_open", std::string(1, '\0')}},
       {{"gate_open", std::string(1, '\0')}}},
      {"a variable", vars, {{"door_open", LayoutI32(7)}}, {{"gate_open", LayoutI32(7)}}},
      {"an item, its part and its slot",
       items,
       {{"inv_flint", LayoutI32(1)},
        {"inv_steel", LayoutI32(1)},
        {"slot_order", LayoutText("inv_steel inv_flint")},
        {"subinv_flint", "\x01"}},
       {{"inv_firestone", LayoutI32(1)},
        {"inv_steel", LayoutI32(1)},
        {"slot_order", LayoutText("inv_steel inv_firestone")},
        {"subinv_firestone", "\x01"}}},
      {"a room's objects",
       room,
       {{"lab.visible", "\x01"},
        {"lab::flint.visible", std::string(1, '\0')},
        {"lab::flint:00.u_offset", LayoutF32(0.5f)},
        {"lab::flint::glint.visible", "\x01"},
        {"lab::shelf::flint.visible", "\x01"},
        {"lab::flintlock.visible", "\x01"},
        {"lab::door.visible", "\x01"},
        {"lab::door::knob.visible", "\x01"},
        {"hall::door.visible", "\x01"}},
       {{"hall::door.visible", "\x01"},
        {"lab.visible", "\x01"},
        {"lab::firestone.visible", std::string(1, '\0')},
        {"lab::firestone:00.u_offset", LayoutF32(0.5f)},
        {"lab::firestone::glint.visible", "\x01"},
        {"lab::flintlock.visible", "\x01"},
        {"lab::gate.visible", "\x01"},
        {"lab::gate::knob.visible", "\x01"},
        {"lab::shelf::firestone.visible", "\x01"}}},
  };
  for (const auto& c : cases) {
    cSavedLayout layout;
    c.describe(layout);
    layout.SetHistory(&history);
    cPropertyBag saved, read;
    SetBagEntries(saved, c.saved);
    ASSERT_TRUE(layout.Judge(saved).Whole()) << c.name << ": " << layout.Judge(saved).fault;
    layout.Migrate(saved, read);
    EXPECT_EQ(RenameBagEntries(read), c.read) << c.name;
  }
}

// The copy read where neither the file nor its backup holds a section whole: each value left
// out costs only itself. A page name no content had leaves its list closed up and its count one
// less, and the entry's other keys go with it; a thing found that the content never had goes; a
// count above what its target or item allows goes (no play gave it: never progress); a list of
// names parted by spaces loses only the names it cannot take; every other value stays byte for
// byte, and the copy judges whole.
TEST(SavedLayout, MendsWhatCostsOnlyItself) {
  const auto pages = [](cSavedLayout& l) {
    l.Int("pages", 0, 99).Name("p#", KnownFruit, enUnknown::kLeftOut).Below("pages");
    l.Name("#", KnownFruit, enUnknown::kLeftOut);
  };
  const auto counts = [](cSavedLayout& l) {
    l.Int("coin", 0, 1).Clamped().Int("award", 0, 5).Unknown(enUnknown::kLeftOut);
    l.SetSavedRevision(2);
  };
  using tEntries = std::vector<std::pair<std::string, std::string>>;
  const struct {
    const char* name;
    std::function<void(cSavedLayout&)> describe;
    tEntries saved, mended;  // in key order
    std::vector<std::string> leftOut;
  } cases[] = {
      {"a counted list", pages,
       {{"p0", LayoutText("pear")}, {"p1", LayoutText("kiwi")}, {"p2", LayoutText("apple")},
        {"pages", LayoutI32(3)}},
       {{"p0", LayoutText("pear")}, {"p1", LayoutText("apple")}, {"pages", LayoutI32(2)}},
       {"p1"}},
      {"a list of its keys alone", pages,
       {{"0", LayoutText("kiwi")}, {"1", LayoutText("pear")}, {"10", LayoutText("fig")},
        {"2", LayoutText("apple")}, {"3", LayoutText("pear")}, {"4", LayoutText("pear")},
        {"5", LayoutText("pear")}, {"6", LayoutText("pear")}, {"7", LayoutText("pear")},
        {"8", LayoutText("pear")}, {"9", LayoutText("apple")}},
       {{"0", LayoutText("pear")}, {"1", LayoutText("apple")}, {"2", LayoutText("pear")},
        {"3", LayoutText("pear")}, {"4", LayoutText("pear")}, {"5", LayoutText("pear")},
        {"6", LayoutText("pear")}, {"7", LayoutText("pear")}, {"8", LayoutText("apple")}},
       {"0", "10"}},
      {"counts", counts,
       {{"award", LayoutI32(4)}, {"coin", LayoutI32(1000000)}, {"lost", LayoutI32(2)}},
       {{"award", LayoutI32(4)}},
       {"coin", "lost"}},
      {"held pieces", [](cSavedLayout& l) { l.Held("coin", 3).Clamped().Held("flint", 1); },
       {{"coin", LayoutI32(65535)}, {"flint", LayoutI32(1)}},
       {{"flint", LayoutI32(1)}},
       {"coin"}},
      {"a list's entries of two keys",
       [](cSavedLayout& l) {
         l.Name("#.text", KnownFruit, enUnknown::kLeftOut).Bool("#.completed").Bool("shown");
       },
       {{"0.completed", "\x01"}, {"0.text", LayoutText("pear")}, {"1.completed", "\x01"},
        {"1.text", LayoutText("kiwi")}, {"2.completed", std::string(1, '\0')},
        {"2.text", LayoutText("apple")},
        {"shown", "\x01"}},
       {{"0.completed", "\x01"}, {"0.text", LayoutText("pear")},
        {"1.completed", std::string(1, '\0')},
        {"1.text", LayoutText("apple")}, {"shown", "\x01"}},
       {"1.text"}},
      {"a list of names parted by spaces",
       [](cSavedLayout& l) { l.Text("order").NameWords(KnownFruit).Bool("on"); },
       {{"on", "\x01"}, {"order", LayoutText("apple kiwi plum quince pear")}},
       {{"on", "\x01"}, {"order", LayoutText("apple plum quince pear")}},
       {"order"}},
  };
  for (const auto& c : cases) {
    cSavedLayout layout;
    c.describe(layout);
    layout.SetHistory(&kLayoutHistory);
    cPropertyBag saved, mended;
    SetBagEntries(saved, c.saved);
    const stSavedVerdict verdict = layout.Judge(saved);
    EXPECT_EQ(verdict.fault, "") << c.name;
    EXPECT_EQ(verdict.leftOut, c.leftOut) << c.name;
    layout.Mend(saved, verdict.leftOut, mended);
    EXPECT_EQ(RenameBagEntries(mended), c.mended) << c.name;
    EXPECT_TRUE(layout.Judge(mended).Whole()) << c.name;
  }
}
