#pragma once
// cTasksBoard: a paged panel listing every goal the player was given, the reached ones marked
// done. AddGoal adds a task, RemoveGoal completes it (optionally announced by notify popup
// 1); the player turns pages with the commands GoalsNextPage, GoalsPrevPage, GoalsLastPage.
//
// One instance (Instance). The panel is borrowed from the controller's GUI tree, like the
// goals list's (see goals_list.h). It holds, at any depth: "tasks", whose descendants "0",
// "1", ... are the rows of a page (a row has the graphics "text" and a strike-through "line",
// else "done", which a completed task's row stretches across its text as laid out); the page
// buttons "task_prev" and "task_next"; the static text
// "page_counter", which reads "page / pages".
//
// A task's text T is a string-table id base: an open task shows the entry T + "_full" when
// the table has one, a completed task T + "_done", else T + "_full"; otherwise T itself.
//
// Save section "game_goals_list": "%d.text" and "%d.completed" (one byte) of each task.
#include <string>
#include <vector>

class cObject;
class cPropertyBag;
class cSavedLayout;

struct stTask {
  std::string text;
  bool completed = false;
};

class cTasksBoard {
 public:
  static cTasksBoard& Instance();
  // Back to no tasks and no panel (tests, a new controller).
  static void Reset();

  // Loads the panel's pictures once, silently, leaves it hidden and shows page 0.
  void Init(cObject* panelObject);
  // Nothing for a page at or beyond the page count.
  void ShowPage(int page);
  // 1 when there are no tasks or no rows.
  int GetPageCount() const;
  // Nothing for an empty text or one on the board already. Not redrawn.
  void AddTask(const std::string& text, bool completed);
  // The first open task of that text is completed; with notify, popup 1 announces it. Not
  // redrawn.
  void CompleteTask(const std::string& text, bool notify);
  void NextPage();
  void PrevPage();
  void LastPage();
  void SaveState(cPropertyBag& bag) const;
  // Adds the saved tasks to those on the board. A damaged section (keys that are not the
  // texts and marks of tasks 0..n-1, a text that is empty or holds control bytes, a mark not
  // of one byte) adds nothing, with a debug line. A task that is none of the game's goals (one
  // the content dropped; the profiles left out and told those it never had) is passed over,
  // with a debug line; a task met twice (two names a release made one) is read once, done
  // when either was.
  void LoadState(const cPropertyBag& bag);
  // The saved tasks in order into loaded; the fault of their form in words, or "" when the
  // section is sound. Without merge a repeated task is a fault (no save writes one).
  static std::string ReadTasks(const cPropertyBag& bag, std::vector<stTask>& loaded,
                               bool merge = false);
  // What SaveState writes, with ReadTasks as its rule: a task whose goal the content never
  // had (nor its history renamed or dropped) costs only itself.
  static void DescribeSavedState(cSavedLayout& layout);
  void ForgetObject(const cObject* object);

  cObject* panel = nullptr;
  std::vector<stTask> tasks;
  int currentPage = 0;
  int tasksPerPage = 0;
};
