// What the panel stand-ins keep across a save: goals, tasks, diary pages. Each writes
// counted, indexed keys into the bag its caller made for it.
#include <string>

#include "app/property_bag.h"
#include "game/panels_standins.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// Key("task", 2, ".done") gives "task_2.done"; without a field, Key("goal", 0) gives "goal_0".
std::string Key(const char* base, int index, const char* field = "") {
  return std::string(base) + "_" + std::to_string(index) + field;
}

// A count read from a save; a negative one reads as 0.
int ReadCount(const cPropertyBag& bag, const std::string& key) {
  int32_t count = 0;
  bag.GetInt(key, count);
  return count < 0 ? 0 : count;
}

void SaveNames(cPropertyBag& bag, const char* base, const std::vector<std::string>& names) {
  // Two names under "goal" become goal_count = 2, goal_0 and goal_1; LoadNames needs the count to
  // know where to stop.
  bag.SetInt(std::string(base) + "_count", int32_t(names.size()));
  for (size_t i = 0; i < names.size(); ++i) bag.SetString(Key(base, int(i)), names[i]);
}

void LoadNames(const cPropertyBag& bag, const char* base, std::vector<std::string>& names) {
  names.clear();
  const int count = ReadCount(bag, std::string(base) + "_count");
  for (int i = 0; i < count; ++i) {
    std::string name;
    // A missing entry is skipped and the list closes up: a count of 3 without goal_1 loads two
    // names.
    if (bag.GetString(Key(base, i), name)) names.push_back(name);
  }
}

}  // namespace

// ---- goals and tasks ----

void cGoalsList::SaveState(cPropertyBag& bag) { SaveNames(bag, "goal", goals); }

void cGoalsList::LoadState(const cPropertyBag& bag) { LoadNames(bag, "goal", goals); }

void cTasksBoard::SaveState(cPropertyBag& bag) {
  bag.SetInt("task_count", int32_t(tasks.size()));
  for (size_t i = 0; i < tasks.size(); ++i) {
    bag.SetString(Key("task", int(i)), tasks[i].first);
    // The flag goes under its own key beside the text, so both share the index.
    bag.SetBool(Key("task", int(i), ".done"), tasks[i].second);
  }
  bag.SetInt("page", page);
}

void cTasksBoard::LoadState(const cPropertyBag& bag) {
  tasks.clear();
  const int count = ReadCount(bag, "task_count");
  for (int i = 0; i < count; ++i) {
    std::string text;
    bool done = false;
    // Without its text a task is dropped, flag included; a text without a flag loads as not done.
    if (!bag.GetString(Key("task", i), text)) continue;
    bag.GetBool(Key("task", i, ".done"), done);
    tasks.emplace_back(text, done);
  }
  page = 0;
  bag.GetInt("page", page);
  // Only the lower bound is checked, as the board holds no page count.
  if (page < 0) page = 0;
}

// ---- diaries ----

void cDiary::SaveState(cPropertyBag& bag) {
  bag.SetInt("page", currentPage);
  // Shares the base "page" with the current page without a clash: that one is plain "page", these
  // are "page_count" and "page_0" onwards. The count here is of unlocked pages, not pageCount.
  SaveNames(bag, "page", unlockedPages);
  SaveNames(bag, "narrative", unlockedNarratives);
  // SaveState is not virtual, so the cast is what adds the videos when the diary is a collector.
  if (auto* gallery = dynamic_cast<cVideoCollector*>(this)) SaveNames(bag, "video", gallery->videos);
}

void cDiary::LoadState(const cPropertyBag& bag) {
  int32_t page = 0;
  bag.GetInt("page", page);
  // pageCount must be set before loading: with 5 pages a saved 7 falls back to 0, and with
  // pageCount still 0 so does every page unless freePaging is on.
  currentPage = (freePaging || (page >= 0 && page < pageCount)) ? page : 0;
  LoadNames(bag, "page", unlockedPages);
  LoadNames(bag, "narrative", unlockedNarratives);
  if (auto* gallery = dynamic_cast<cVideoCollector*>(this)) LoadNames(bag, "video", gallery->videos);
}
