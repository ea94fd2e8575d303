/*
 * Keeps a list of tasks and draws one page of it onto the rows of a borrowed panel tree. AddTask
 * and CompleteTask change the list alone, so the change is seen at the next ShowPage, which every
 * page turn ends in. Init must find "tasks" and count its rows before the list can span more than
 * one page. SaveState and ReadTasks share one key scheme, and LoadState parses a whole section
 * into a separate list before the board is touched.
 */
#include "panels/tasks_board.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "game/game_controller.h"
#include "game/notify_messages.h"
#include "media/sound_manager.h"
#include "panels/goals_list.h"
#include "panels/panel_commands.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "widgets/static_text.h"

namespace {

// The table's entry for id exists and says something.
bool HasEntry(const std::string& id) {
  const std::string text =
      RO50::TPlatform::GetInstance()->GetStringTable()->GetString(id).std();
  return !text.empty() && text != RO50::TStringTable::kMissing;
}

std::string TaskTextId(const stTask& task) {
  const std::string full = task.text + "_full";
  if (task.completed) {
    // The "_done" entry is looked up for completed tasks alone, and its absence falls through to
    // the open task's choice. The bare text at the end is returned without a lookup, as nothing is
    // left to fall back to.
    const std::string done = task.text + "_done";
    if (HasEntry(done)) return done;
  }
  return HasEntry(full) ? full : task.text;
}

// Takes null, so the result of FindChild can be passed straight in, and leaves an object alone
// when it already has the wanted state.
void SetShown(cObject* object, bool shown) {
  if (object && object->IsVisible() != shown) object->SetVisible(shown, 0, false);
}

// Stretches the strike picture across the text as it is laid out (its widest line), from
// where the text starts; the strike's height and vertical place stay as the content put them.
// A text with nothing laid out, or a strike without a picture, keeps the strike as it is.
void FitStrikeToText(cGraphics* strike, cGraphics* text) {
  RO50::TTextGraphic* laidOut = text->GetTextGraphic();
  const int pictureWidth = strike->GetWidth();
  // A picture width of 0 would be a divisor below.
  if (!laidOut || pictureWidth <= 0) return;
  const RO50::TRect bounds = laidOut->GetTextBounds(1.0f);
  if (bounds.IsEmpty()) return;
  const float textScale = text->GetScale().x;
  // Text and strike are placed in one coordinate space, so both need parents that agree on it.
  // With the text at x 100, pivot 50, scale 2, bounds from 10 and 80 wide, left is 100 - 100 + 20
  // = 20. A strike picture 40 wide then gets scale 80 * 2 / 40 = 4, and with a pivot of 5 it goes
  // to x 20 + 20 = 40, which puts its left edge at 20.
  const float left = text->GetPosition().x - text->GetPivot().x * textScale +
                     float(bounds.left) * textScale;
  const float scale = float(bounds.Width()) * textScale / float(pictureWidth);
  strike->SetScale({scale, strike->GetScale().y});
  strike->SetPosition({left + strike->GetPivot().x * scale, strike->GetPosition().y});
}

// Builds both row names ("0") and save keys ("0.text"). The longest int with ".completed" takes 22
// bytes with its zero, so 32 are enough for the fields used here.
std::string IndexKey(int i, const char* field) {
  char key[32];
  std::snprintf(key, sizeof key, "%d%s", i, field);
  return key;
}

}  // namespace

cTasksBoard& cTasksBoard::Instance() {
  static cTasksBoard board;
  return board;
}

// Assigns a fresh board to the same object, so references taken from Instance stay valid. The
// panel is merely let go, neither hidden nor freed.
void cTasksBoard::Reset() { Instance() = cTasksBoard(); }

int cTasksBoard::GetPageCount() const {
  // Rounds up: with 3 rows, 6 tasks give 5 / 3 + 1 = 2 pages and 7 tasks give 6 / 3 + 1 = 3.
  if (tasksPerPage > 0 && !tasks.empty()) return (int(tasks.size()) - 1) / tasksPerPage + 1;
  return 1;
}

void cTasksBoard::Init(cObject* panelObject) {
  panel = panelObject;
  if (!panel) return;
  if (!panel->IsLoaded()) {
    // Shown once to load its pictures, without a sound from its OnShow handlers. The switch
    // goes back to what it was: off stays off when there is no sound device.
    cSoundManager* sound = gApplication->soundManager;
    const bool wasAvailable = sound && sound->IsSoundAvailable();
    if (sound) sound->SetSoundAvailable(false);
    panel->SetVisible(true, 0, false);
    panel->LoadResources();
    panel->SetVisible(false, 0, false);
    if (sound) sound->SetSoundAvailable(wasAvailable);
  }
  if (cObject* rows = panel->FindChild("tasks", true)) {
    // Each direct child counts as one row, while ShowPage finds rows by number. The children must
    // therefore be named 0 to n-1, or the task that falls on a missing number is not displayed.
    // The count is set before ShowPage, whose page limit depends on it.
    tasksPerPage = int(rows->GetChildCount());
    ShowPage(0);
  }
}

void cTasksBoard::ShowPage(int page) {
  if (!panel || page >= GetPageCount()) return;
  currentPage = page;
  cObject* rows = panel->FindChild("tasks", true);
  if (!rows) return;
  const int rowCount = int(rows->GetChildCount());
  // With 3 rows and 7 tasks, page 2 starts at index 6: row 0 shows the last task, and rows 1 and 2
  // (indexes 7 and 8) have none and are hidden.
  const int first = page * rowCount;
  cGameController* c = gApplication->gameController;
  for (int i = 0; i < rowCount; ++i) {
    cObject* row = rows->FindChild(IndexKey(i, ""), true);
    if (!row) continue;
    const int index = first + i;
    const bool hasTask = index >= 0 && index < int(tasks.size());
    const bool completed = hasTask && tasks[size_t(index)].completed;
    SetShown(row, hasTask);
    cGraphics* text = FindGraphicsInTree(row, "text");
    // The text is set before the strike is fitted, because the fit measures the text as laid out
    // now; the other way round it would measure the row's previous task.
    if (hasTask && text) text->SetText(TaskTextId(tasks[size_t(index)]), true, true);
    cGraphics* strike = FindGraphicsInTree(row, "line");
    if (!strike) strike = FindGraphicsInTree(row, "done");
    if (strike && completed && text) FitStrikeToText(strike, text);
    if (strike && strike->IsVisible() != completed) strike->SetVisible(completed, 0);
    // Rows without a task hear "$" too, so their scripts can reset themselves.
    if (c) c->SendMessage(row, completed ? "$completed" : "$", false);
  }
  SetShown(panel->FindChild("task_prev", true), page > 0);
  SetShown(panel->FindChild("task_next", true), page < GetPageCount() - 1);
  cObject* counter = panel->FindChild("page_counter", true);
  // The condition groups as (counter and its kind matches), so a missing counter or one of another
  // kind gives null and the counter is skipped.
  if (auto* text = counter && counter->GetKind() == GUI::cStaticText::kKind
                       ? dynamic_cast<GUI::cStaticText*>(counter)
                       : nullptr) {
    char line[32];
    std::snprintf(line, sizeof line, "%d / %d", page + 1, GetPageCount());
    text->SetText(line, true);
  }
}

// A repeated text leaves the existing task's mark as it is: adding an open task again with
// completed set does not complete it. LoadState relies on this too, so a task already on the board
// wins over the saved one.
void cTasksBoard::AddTask(const std::string& text, bool completed) {
  if (text.empty()) return;
  for (const stTask& task : tasks)
    if (task.text == text) return;
  tasks.push_back({text, completed});
}

void cTasksBoard::CompleteTask(const std::string& text, bool notify) {
  if (text.empty()) return;
  for (stTask& task : tasks) {
    // Completing a task a second time finds no open match, so no second popup appears. A text that
    // is not on the board is ignored rather than added.
    if (task.text != text || task.completed) continue;
    task.completed = true;
    if (notify)
      if (cGameController* c = gApplication->gameController) c->ShowNotifyMessage(text);
    return;
  }
}

void cTasksBoard::NextPage() {
  if (currentPage < GetPageCount() - 1) ShowPage(currentPage + 1);
}

void cTasksBoard::PrevPage() {
  if (currentPage != 0) ShowPage(currentPage - 1);
}

void cTasksBoard::LastPage() {
  // The zero-based index of the last page: 7 tasks on 3 rows give 6 / 3 = 2.
  ShowPage(tasksPerPage > 0 && !tasks.empty() ? (int(tasks.size()) - 1) / tasksPerPage : 0);
}

// Indexes run from 0 without gaps and each task gets exactly two keys. ReadTasks derives the task
// count from the number of keys, so any further key written to this section would make it
// unreadable.
void cTasksBoard::SaveState(cPropertyBag& bag) const {
  for (size_t i = 0; i < tasks.size(); ++i) {
    bag.SetString(IndexKey(int(i), ".text"), tasks[i].text);
    bag.SetBool(IndexKey(int(i), ".completed"), tasks[i].completed);
  }
}

void cTasksBoard::DescribeSavedState(cSavedLayout& layout) {
  layout.Name("#.text", cGoalsList::IsGameGoal, cSavedLayout::enUnknown::kLeftOut)
      .Bool("#.completed");
  // Merge stays off here, so a repeated task is a fault under this rule although LoadState accepts
  // it. The parsed list is thrown away; just the fault text counts.
  layout.Rule([](const cPropertyBag& bag) {
    std::vector<stTask> tasks;
    return ReadTasks(bag, tasks);
  });
}

void cTasksBoard::LoadState(const cPropertyBag& bag) {
  std::vector<stTask> loaded;
  std::string fault = ReadTasks(bag, loaded, true);
  if (!fault.empty()) {
    // A damaged board is dropped whole: a task list with holes or strange texts would mislead
    // more than the goals the scripts add again.
    RO50::pfWriteDbg("tasks board: section '%s': %s; the board starts afresh\n",
                     bag.GetSection().c_str(), fault.c_str());
    if (gApplication) gApplication->profiles.NoteDamagedProgress("tasks");
    return;
  }
  for (const stTask& task : loaded) {
    if (cGoalsList::IsGameGoal(task.text)) {
      AddTask(task.text, task.completed);
      continue;
    }
    RO50::pfWriteDbg("tasks board: section '%s': task '%s' is none of the game's goals; left "
                     "out\n", bag.GetSection().c_str(), task.text.c_str());
  }
}

std::string cTasksBoard::ReadTasks(const cPropertyBag& bag, std::vector<stTask>& loaded,
                                   bool merge) {
  // Every key is "<index>.text" or "<index>.completed" of a task 0..n-1, and each task has both.
  const int count = bag.GetCount() / 2;
  // With exactly 2n keys and both keys found for each of n tasks, no stray key can be left over.
  // For example 0.text, 0.completed, 1.text and 2.completed make n = 2, and task 1 fails for want
  // of its mark. On a fault, loaded may already hold the tasks read before it, so callers must not
  // use it.
  if (bag.GetCount() % 2 != 0) return "an odd number of keys";
  for (int i = 0; i < count; ++i) {
    stTask task;
    const uint8_t* raw = nullptr;
    int32_t size = 0;
    if (!bag.GetRaw(IndexKey(i, ".text"), raw, size)) return "task " + std::to_string(i) + " has no text";
    // A text as SetString stores it: its bytes, then its only zero.
    if (size < 2 || raw[size - 1] != 0 || std::memchr(raw, 0, size_t(size - 1)))
      return "task " + std::to_string(i) + "'s text is not one zero-ended text";
    task.text.assign(reinterpret_cast<const char*>(raw), size_t(size - 1));
    // Read as unsigned, bytes from 0x80 up, as in UTF-8 text, are not taken for negative values
    // below 0x20.
    for (unsigned char ch : task.text)
      if (ch < 0x20 || ch == 0x7f)
        return "task " + std::to_string(i) + "'s text holds a control byte";
    if (!bag.GetBool(IndexKey(i, ".completed"), task.completed))
      return "task " + std::to_string(i) + " has no completed mark of one byte";
    bool repeated = false;
    for (stTask& other : loaded) {
      if (other.text != task.text) continue;
      if (!merge) return "task " + std::to_string(i) + " repeats a task";
      // An open and a completed copy become one completed task, kept at the place of the first.
      other.completed = other.completed || task.completed;
      repeated = true;
    }
    if (!repeated) loaded.push_back(std::move(task));
  }
  return std::string();
}

void cTasksBoard::ForgetObject(const cObject* object) {
  // Compares the address without reading the object. The tasks stay, and ShowPage does nothing
  // until Init binds another panel.
  if (panel == object) panel = nullptr;
}

// ---- the page commands every game state offers ----

bool GoalsNextPage(enEventType, cObject*) {
  cTasksBoard::Instance().NextPage();
  // True even when the board was already on its last page, so the result does not tell whether a
  // page was turned.
  return true;
}

bool GoalsPrevPage(enEventType, cObject*) {
  cTasksBoard::Instance().PrevPage();
  return true;
}

bool GoalsLastPage(enEventType, cObject*) {
  cTasksBoard::Instance().LastPage();
  return true;
}
