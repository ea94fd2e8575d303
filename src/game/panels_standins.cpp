/*
 * Keeps the in-memory state behind the player's panels: message queues, goal and task lists, diary
 * pages and unlocks. Pop-ups and tutorial messages each wait in a vector whose front is the
 * current one, with a separate flag telling whether it is up; closing erases the front and sets
 * the flag from what is left. Diaries sit in one list, are found by name, and must be registered
 * before an unlock or a load can reach them. Many operations first report their name to the hook,
 * then change their fields.
 */
#include "game/panels_standins.h"

#include <algorithm>

#include "app/application.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "game/game_controller.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

std::function<void(const char*)> gPanelCallHook;
cTutorial gTutorial;
cGuide gGuide;
cObject* gDiaryRoot = nullptr;

namespace {

void Report(const char* what) {
  // Calling an empty std::function throws, so an unset hook has to be tested for here.
  if (gPanelCallHook) gPanelCallHook(what);
}

std::vector<std::unique_ptr<cDiary>>& Diaries() {
  // The list holds pointers, so growing it moves those and not the diaries: a cDiary* from
  // RegisterDiary or FindDiary stays good through later registrations, until ClearDiaries.
  static std::vector<std::unique_ptr<cDiary>> diaries;
  return diaries;
}

}  // namespace

// ---- notify messages ----

void cNotifyMessages::SetPopup(cObject* popup, int index) {
  // The test is also the array bound, as popups has just two slots.
  if (index == 0 || index == 1) popups[index] = popup;
}

bool cNotifyMessages::Show(cGraphics* icon, const std::string& text, bool showName,
                           int popupIndex) {
  Report("NotifyMessages::Show");
  // Queued even while another message is up, so false means "waiting", not "refused". Two calls on
  // an idle record return true, then false; the first Close leaves one message and showing stays
  // true, the second empties the queue and lowers it.
  queue.push_back({icon, text, showName, popupIndex});
  if (showing) return false;
  showing = true;
  return true;
}

void cNotifyMessages::Update(float) { Report("NotifyMessages::Update"); }

void cNotifyMessages::Close() {
  // Erasing begin() of an empty vector is undefined, so a Close with nothing queued must skip it.
  if (!queue.empty()) queue.erase(queue.begin());
  showing = !queue.empty();
}

void cNotifyMessages::Hide(bool goOn) {
  // The queue stays as it is, which lets ShowCurrentAgain bring the same front message back.
  if (!goOn) showing = false;
}

void cNotifyMessages::LayoutItem() {}

void cNotifyMessages::ShowCurrentAgain() {
  if (!queue.empty()) showing = true;
}

// ---- tutorial ----

void cTutorial::Init(cObject* object) { messageObject = object; }

void cTutorial::ShowMessage(const cTutorialMessageInfo& message) {
  Report("Tutorial::ShowMessage");
  queue.push_back(message);
  active = true;
}

void cTutorial::RestoreCurrentMessage() {
  Report("Tutorial::RestoreCurrentMessage");
  if (!queue.empty()) active = true;
}

void cTutorial::CloseMessage() {
  Report("Tutorial::CloseMessage");
  // A click inside the message (on its own button, say) leaves it open.
  const cGameController* controller = gApplication->gameController;
  // Without a controller nothing counts as hovered, and the message closes.
  const cObject* hovered = controller ? controller->sceneHost.hovered : nullptr;
  if (hovered && messageObject &&
      (hovered == messageObject || hovered->IsDescendantOf(messageObject)))
    return;
  if (!queue.empty()) queue.erase(queue.begin());
  active = !queue.empty();
}

void cTutorial::AddTarget(const std::string& name) {
  Report("Tutorial::AddTarget");
  // Targets are independent of the messages: closing one leaves them, Clear drops them. A name
  // added twice is stored twice, which IsTarget does not notice.
  targets.push_back(name);
}

bool cTutorial::IsTarget(const cObject* object) const {
  // Matches by exact name, so two objects sharing a name are both targets.
  return object &&
         std::find(targets.begin(), targets.end(), object->GetName()) != targets.end();
}

void cTutorial::Update(float) { Report("Tutorial::Update"); }
void cTutorial::Draw() { Report("Tutorial::Draw"); }

void cTutorial::Clear() {
  queue.clear();
  targets.clear();
  active = false;
}

// ---- goals and tasks ----

cGoalsList& cGoalsList::Instance() {
  static cGoalsList goals;
  return goals;
}

void cGoalsList::AddGoal(const std::string& name, bool) {
  Report("GoalsList::AddGoal");
  // A goal already listed keeps its place and is not added again.
  if (std::find(goals.begin(), goals.end(), name) == goals.end()) goals.push_back(name);
}

void cGoalsList::RemoveGoal(const std::string& name) {
  Report("GoalsList::RemoveGoal");
  goals.erase(std::remove(goals.begin(), goals.end(), name), goals.end());
}

void cGoalsList::Clear() {
  Report("GoalsList::Clear");
  goals.clear();
}

void cGoalsList::RefreshPanel(int) { Report("GoalsList::RefreshPanel"); }

cTasksBoard& cTasksBoard::Instance() {
  static cTasksBoard board;
  return board;
}

void cTasksBoard::Init(cObject* panelObject) { panel = panelObject; }

void cTasksBoard::AddTask(const std::string& text, bool completed) {
  Report("TasksBoard::AddTask");
  // Unlike goals, tasks are not checked for duplicates; CompleteTask therefore goes through the
  // whole list and marks each entry with that text.
  tasks.emplace_back(text, completed);
}

void cTasksBoard::CompleteTask(const std::string& text, bool) {
  Report("TasksBoard::CompleteTask");
  for (auto& task : tasks)
    if (task.first == text) task.second = true;
}

// ---- diaries ----

void cDiary::TurnPage(int step) {
  const int next = currentPage + step;
  // With pageCount 3 and currentPage 2, a step of 1 gives 3, which is refused, and the page stays
  // 2.
  if (freePaging || (next >= 0 && next < pageCount)) currentPage = next;
}

void cDiary::ShowPage(int index) {
  // freePaging is not consulted here, unlike in TurnPage and GoToPage.
  if (index >= 0 && index < pageCount) currentPage = index;
}

void cDiary::Reset() {
  // Name, object, pageCount and freePaging stay, so a reset diary is still registered and usable.
  currentPage = 0;
  unlockedPages.clear();
  unlockedNarratives.clear();
}

void CreateDiaries() { Report("CreateDiaries"); }

bool IsAnyDiaryOpen() {
  for (const auto& diary : Diaries())
    if (diary->object && diary->object->IsVisible()) return true;
  return false;
}

void HideDiaryRoot(float fadeTime) {
  Report("HideDiaryRoot");
  if (gDiaryRoot) gDiaryRoot->SetVisible(false, fadeTime, false);
}

bool UnlockPageOfDiary(const std::string& diary, const std::string& page) {
  cDiary* d = FindDiary(diary);
  if (!d) return false;
  // True tells that the diary exists, not that the page is new: a repeated unlock is stored again.
  d->unlockedPages.push_back(page);
  return true;
}

void UnlockNarrativeOfDiary(const std::string& diary, const std::string& narrative) {
  if (cDiary* d = FindDiary(diary)) d->unlockedNarratives.push_back(narrative);
}

std::string GetDiaryNotifierName(const std::string& diary) {
  cDiary* d = FindDiary(diary);
  // A registered "notes" gives "notes_notifier".
  return d ? d->name + "_notifier" : std::string("diary_notifier");
}

cDiary* FindDiary(const std::string& name) {
  // When two diaries share a name, the one registered first is returned.
  for (const auto& diary : Diaries())
    if (diary->name == name) return diary.get();
  return nullptr;
}

void ResetDiaries() {
  for (const auto& diary : Diaries()) diary->Reset();
}

cDiary* RegisterDiary(const std::string& name, cObject* object, int pageCount) {
  auto diary = std::make_unique<cDiary>();
  diary->name = name;
  diary->object = object;
  diary->pageCount = pageCount;
  Diaries().push_back(std::move(diary));
  // The local pointer is empty after the move, so the result is read from the list.
  return Diaries().back().get();
}

void ClearDiaries() { Diaries().clear(); }

cVideoCollector& cVideoCollector::Instance() {
  static cVideoCollector collector;
  return collector;
}

bool cVideoCollector::Unlock(const std::string& video) {
  Report("VideoCollector::Unlock");
  if (std::find(videos.begin(), videos.end(), video) != videos.end()) return false;
  videos.push_back(video);
  return true;
}

void cVideoCollector::ShowPage() { Report("VideoCollector::ShowPage"); }

void cVideoCollector::GoToPage(int index) {
  if (freePaging || (index >= 0 && index < pageCount)) currentPage = index;
}

void cGuide::Load(cObject* guideObject, const std::string& guideFile) {
  object = guideObject;
  file = guideFile;
}

void cGuide::ShowPage(int page) { currentPage = page; }

void ResetPanelStandIns() {
  gTutorial = cTutorial();
  gGuide = cGuide();
  gDiaryRoot = nullptr;
  ClearDiaries();
  cGoalsList::Instance() = cGoalsList();
  cTasksBoard::Instance() = cTasksBoard();
  cVideoCollector& vc = cVideoCollector::Instance();
  // Reset covers the page and the unlock lists only; the fields below it are put back by hand.
  vc.Reset();
  vc.videos.clear();
  vc.object = nullptr;
  vc.pageCount = 0;
  vc.freePaging = false;
}

void SaveDiaries(cProfiles& profiles) {
  Report("SaveDiaries");
  for (const auto& diary : Diaries()) {
    // A fresh bag for each diary, since they all write the same keys.
    cPropertyBag bag;
    diary->SaveState(bag);
    profiles.SavePropertyBag(diary->object ? diary->object->GetName() : diary->name, &bag);
  }
}

void LoadDiaries(cProfiles& profiles) {
  Report("LoadDiaries");
  for (const auto& diary : Diaries()) {
    cPropertyBag bag;
    // A diary whose section is not found keeps its present state. The section name must come out
    // the same as at saving, so the object has to be set alike both times.
    if (profiles.LoadPropertyBag(diary->object ? diary->object->GetName() : diary->name, &bag))
      diary->LoadState(bag);
  }
}
