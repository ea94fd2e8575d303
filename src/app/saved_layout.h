#pragma once
// cSavedLayout: what one saved section may hold, as its writer gives it. Each key is an exact
// name or a pattern ('#' stands for the decimal digits of an index, '*' for any text of at
// least one byte); each has the kind of its value and its range, or the names the content has
// for it; the layout says how a key it does not describe counts, and carries the rules that
// tie keys together (a count and the keys it counts, a board that holds each chip once). The
// writer describes its section once (cGameState::DescribeSavedState, and the same on the
// controller's parts and aids); the profiles judge every player's copy of the section by it
// when the file is read and again before the reader applies it, and hand the reader a copy
// migrated to this game's content. A layout is a value built by its describer and judged at
// once; it borrows the history of names (SetHistory), which its describer keeps.
//
// What content changes between releases is no damage. A count above a target the content
// lowered is a find made, in a section of an earlier revision of the content, as far as the
// target before the change allowed (stSavedNames::lowered): it judges whole and reaches the
// reader as the target (Clamped). A name the content renamed or dropped (stSavedNames) is read
// under its new name, or left out untold.
//
// A value this game cannot take that costs only itself (a name its content never had and its
// history does not account for, a count above what its thing or target allows, a saved place
// the record cannot resume) is no damage to the rest of its part: the verdict lists it
// (stSavedVerdict::leftOut), the backup's copy is asked for first, and where that holds the
// same, the copy mended (Mend) is read instead, told once: the name left out, the count left
// out (the thing starts at 0: a count no play gives is never progress).
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

class cPropertyBag;

// The content's history of the names a save may hold: names it renamed (old to new), names it
// dropped, counts it split into things of their own (a count above its target gives the rest
// to those, in order) and targets it lowered. Read from the content (root/saved_names of the
// game settings).
struct stSavedNames {
  std::map<std::string, std::string> renamed;
  std::set<std::string> dropped;
  std::map<std::string, std::vector<std::string>> carried;
  // The content's revision (0: none given): raised by every release that changes what a save
  // may hold.
  int revision = 0;
  // Targets the content lowered: a name to each (revision that lowered it, target before). A
  // section written before that revision may count up to the earlier target.
  std::map<std::string, std::vector<std::pair<int, int32_t>>> lowered;
};

// Reads another section of the record a section is judged in, raw (neither judged nor
// migrated): false when the record does not hold it whole. For a section whose layout the
// record itself names (a custom mini-game's, typed by its host's list).
using tSavedRecord = std::function<bool(const std::string& section, cPropertyBag& bag)>;

// What a section holds as judged by its layout.
struct stSavedVerdict {
  // Why the section holds what no play gives (for the log); "" when none does.
  std::string fault;
  // With no fault: the keys whose values this game cannot take, each costing only itself (a
  // name no content had, a count above what its target allows), in the order met.
  std::vector<std::string> leftOut;
  bool Whole() const { return fault.empty() && leftOut.empty(); }
};

class cSavedLayout {
 public:
  // What a key the layout does not describe, or a name the content does not have, means.
  enum class enUnknown {
    kDamage,   // no play gives it
    kLeftOut,  // a thing's name: one the history does not account for that holds progress
               // costs only itself (stSavedVerdict::leftOut)
    kOpen,     // read by nobody or by the writer's own kinds, which check their own (keys only)
  };

  // Keys. Each call adds one key; the modifiers after it (Below, Clamped) apply to it. A key
  // matched by two descriptions takes the first: exact names before patterns, patterns in
  // the order added.
  cSavedLayout& Bool(std::string key);
  // Four bytes, in least..most.
  cSavedLayout& Int(std::string key, int32_t least, int32_t most);
  // Four bytes, one of ids.
  cSavedLayout& IntOf(std::string key, std::vector<int32_t> ids);
  // Four bytes, a number (not NaN nor infinite), in least..most.
  cSavedLayout& Float(std::string key, float least, float most);
  // Any finite float.
  cSavedLayout& Float(std::string key);
  // A text as the bag stores it: its bytes without a zero, then one zero, 512 bytes at most.
  cSavedLayout& Text(std::string key);
  // Four bytes holding two counts of one held thing, each in 0..most: the low 16 bits the
  // pieces held, the high ones the pieces given away. Either above most costs only itself.
  cSavedLayout& Held(std::string key, int32_t most);
  // A text that names one of the content's things (known answers; the empty text is known
  // when allowEmpty). A name it does not know counts as unknown says (kOpen is kLeftOut here).
  cSavedLayout& Name(std::string key, std::function<bool(const std::string&)> known,
                     enUnknown unknown, bool allowEmpty = false);
  // The key's first index ('#') is below the int saved under countKey (0 when absent) plus
  // extra.
  cSavedLayout& Below(std::string countKey, int32_t extra = 0);
  // An Int (or a Held count) above its most is a find the content now counts lower, in a
  // section of an earlier revision and up to the target the history gives for it then: whole,
  // read as the most. Above that, it costs only itself (left out: no play gave it).
  cSavedLayout& Clamped();
  // An Int above its most (an index into content that may grow shorter: the guide's page) is
  // read as the most, in any revision.
  cSavedLayout& HeldToMost();
  // The text a pattern's '*' stands for is a thing's name ("sub*": a part of the item named
  // after "sub"; "*": a flag's name): a name the history renamed is read under its new name.
  cSavedLayout& Renamed();
  // A Text of names parted by spaces (an order of things), of any length: one value list, each
  // name the history renamed read under its new name. With known, a name it does not know
  // and the history does not account for costs only itself (the key is left out of the
  // verdict; Mend takes that name out of the list).
  cSavedLayout& NameWords(std::function<bool(const std::string&)> known = nullptr);
  // The described exact key's value of its form but out of its range (an Int outside, an IntOf
  // none of its ids, a Name the content lacks) costs only itself: its reader goes without it.
  cSavedLayout& CostsOnlyItself(const std::string& key);

  // How a key no description matches counts (kDamage unless set). With kLeftOut the key is
  // a thing's name: one the history renamed is judged as the new name, one it dropped passes,
  // one it does not account for costs only itself when it holds progress.
  cSavedLayout& Unknown(enUnknown unknown);
  // Every key names an object of a tree by its path, the root's name first ("room::object::
  // child", then ".field", or ":" and an index of its pictures or sounds): an object the
  // history renamed is read under its new name. A renamed name is either an object's path
  // from the root ("lab::flint": that object alone) or a bare name (every object of that name
  // below a root, for a name no two rooms give).
  cSavedLayout& ObjectPaths();
  // A rule over the whole section, run when every key fits: the fault, or "".
  cSavedLayout& Rule(std::function<std::string(const cPropertyBag&)> rule);
  // A rule over the whole section, run when every key fits and the rules find no fault: the
  // keys whose values the section cannot take together with the rest, each costing only
  // itself (none: empty).
  cSavedLayout& LeftOutRule(std::function<std::vector<std::string>(const cPropertyBag&)> rule);
  // The content's renamed and dropped names, consulted for unknown keys and names (null:
  // none). Borrowed: it must outlive the layout's use.
  void SetHistory(const stSavedNames* history) { m_history = history; }
  // The revision of the content the section was written with, as its record says (0 unless
  // set: before revisions were recorded). Only a section of an earlier revision than the
  // history's holds counts above their targets (Clamped); one that claims a later revision
  // than the content has is judged as of the content's own.
  void SetSavedRevision(int revision) { m_savedRevision = revision; }

  // Judges every key and runs the rules.
  stSavedVerdict Judge(const cPropertyBag& bag) const;
  // Copies from into the empty bag to as this game reads it: renamed keys and names under
  // their new names, clamped counts at their most, what a clamped count held beyond its most
  // carried to the things the history split it into (each up to its own most). A key the bag
  // already holds under the new name keeps its own value. For a bag Judge found whole.
  void Migrate(const cPropertyBag& from, cPropertyBag& to) const;
  // Copies from into the empty bag to without the values a verdict of it left out: a name in a
  // numbered list leaves the list closed up (its entry's other keys, "#.field" of the same
  // index, go with it; the entries after it one lower, the list's count one less), a list of
  // names parted by spaces loses only the names it cannot take, any other key (a count above
  // what it allows too) is left out. The copy judges whole when the verdict had no fault.
  void Mend(const cPropertyBag& from, const std::vector<std::string>& leftOut,
            cPropertyBag& to) const;

  // Whether a name is one the history dropped, or renamed to one known answers.
  bool KnownToHistory(const std::string& name,
                      const std::function<bool(const std::string&)>& known) const;

 private:
  enum class enKind { kBool, kInt, kIntOf, kFloat, kText, kName };
  struct stKey {
    std::string pattern;
    bool exact = true;
    bool field = false;  // "*.field"
    enKind kind = enKind::kBool;
    int32_t least = 0, most = 0;
    float floatLeast = 0, floatMost = 0;
    std::vector<int32_t> ids;
    std::function<bool(const std::string&)> known;
    enUnknown unknownName = enUnknown::kDamage;
    bool allowEmpty = false;
    bool clamped = false;
    bool heldToMost = false;
    bool renamed = false;    // Renamed
    bool nameWords = false;  // NameWords
    bool held = false;       // Held: two counts of 16 bits
    bool alone = false;      // CostsOnlyItself
    std::string countKey;
    int32_t countExtra = 0;
  };
  // A key of that pattern and kind, indexed for Find; its range and names are the caller's.
  stKey& Add(std::string pattern, enKind kind);
  // The description of key, following the history's rename of an unknown key; null when none
  // matches. index: the key's first index, -1 without one.
  const stKey* Find(const std::string& key, long long& index) const;
  const stKey* FindOwn(const std::string& key, long long& index) const;
  // The key as this game names it: the history's renames followed as d (the key's own
  // description, null when none) and the layout say.
  std::string RenamedKey(const std::string& key, const stKey* d) const;
  // The history's new name of a name, or the name.
  std::string NewName(const std::string& name) const;
  // Whether the section was written by an earlier revision of the content than the history's.
  bool OlderContent() const;
  // The most a clamped count may hold in this section: its own most, or the target the
  // history gives it before a later revision lowered it.
  int32_t MostAllowed(const std::string& key, const stKey& d) const;
  // Whether a name of a NameWords list is one the section may hold.
  bool KnownWord(const stKey& d, const std::string& name) const;
  // The fault of one value ("" when it fits); one that costs only itself goes to leftOut.
  std::string JudgeValue(const stKey& d, const cPropertyBag& bag, const std::string& key,
                         long long index, std::vector<std::string>& leftOut) const;

  std::map<std::string, size_t> m_exact;   // key to index into m_keys
  std::map<std::string, size_t> m_fields;  // "field" of "*.field" to index into m_keys
  std::vector<stKey> m_keys;
  std::vector<std::function<std::string(const cPropertyBag&)>> m_rules;
  std::vector<std::function<std::vector<std::string>(const cPropertyBag&)>> m_leftOutRules;
  enUnknown m_unknown = enUnknown::kDamage;
  bool m_objectPaths = false;
  const stSavedNames* m_history = nullptr;
  int m_savedRevision = 0;
};
