#pragma once
// cGoalsList: the player's current goals, shown newest first in the GUI panel "goals". Scripts
// add goals with AddGoal and remove them with RemoveGoal; every goal is also a task of the
// tasks board, which keeps the reached ones.
//
// One instance (Instance). The panel is borrowed from the controller's GUI tree: the
// controller hands it over at Init and takes it back (ForgetObject) when the tree dies, so the
// instance never follows a pointer into a deleted tree, not even at exit.
//
// The panel holds, at any depth, an object "container" whose direct children are the rows;
// a row shows its goal in its text graphics "text". The panel hears OnSuccess when a goal is
// added, OnRestored when goals remain after a removal or a load, OnFail when none remain.
//
// Save section "game_goals": the key "%d" of each goal's index holds its name.
#include <string>
#include <vector>

class cObject;
class cPropertyBag;
class cSavedLayout;

class cGoalsList {
 public:
  // Refreshing with this event fires nothing.
  static constexpr int kNoEvent = 42;

  static cGoalsList& Instance();
  // Back to an empty list without a panel (tests, a new controller).
  static void Reset();

  // A name listed already changes nothing; refresh redraws the panel and fires OnSuccess.
  void AddGoal(const std::string& name, bool refresh);
  // Erases every goal of that name and redraws, even for a name that is not listed.
  void RemoveGoal(const std::string& name);
  void Clear();
  // Redraws the rows and fires the event (kNoEvent: none); the event trace tells the goals
  // open ("goals: open a, b" or "goals: none open").
  void RefreshPanel(int event);
  void SaveState(cPropertyBag& bag) const;
  // Adds the saved goals to those listed already. A damaged section (a hole, a name of the
  // wrong form) adds none and is noted as damaged progress. A name that is none of the game's
  // goals (one the content dropped; the profiles left out and told those it never had) is
  // passed over, with a debug line, and the rest is added.
  void LoadState(const cPropertyBag& bag);
  // Reads the saved goals into loaded without touching the list; the fault of their form
  // found ("" for none), in words for the log. Whether a name is a goal of the game's is not
  // its to judge: a save of an earlier content names goals by their names then.
  static std::string ReadGoals(const cPropertyBag& bag, std::vector<std::string>& loaded);
  // Whether the string table holds the name as a goal's line or one of its board lines
  // ("<name>_full", "<name>_done"): every goal the content adds does. True without a table.
  static bool IsGameGoal(const std::string& name);
  // What SaveState writes, with ReadGoals as its rule: a goal per index, one the content never
  // had (nor its history renamed or dropped) costing only itself.
  static void DescribeSavedState(cSavedLayout& layout);
  void ForgetObject(const cObject* object);

  cObject* panel = nullptr;
  std::vector<std::string> goals;  // in the order they were added

 private:
  void TraceGoals() const;
};
