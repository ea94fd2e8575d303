#pragma once
// Stand-ins for the in-game panels and player aids (notify messages, tutorial, goals, tasks
// board, diaries, video collector, guide) as far as the game controller and the script
// actions use them. Each keeps the fields those callers read and does the small thing its
// operation promises; the panels' own drawing, layout and saving belong to the panel module,
// which replaces these classes when it lands.
//
// Ownership: the notify messages are owned by the controller; the tutorial, goals list, tasks
// board, video collector and guide are single instances. Object pointers are borrowed except
// the tutorial's message object (deleted by the controller's destructor).
//
// Every operation reports itself to gPanelCallHook when it is set (tests check the order of a
// frame's calls with it).
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"

class TiXmlNode;
class cAnimator;
class cGraphics;
class cObject;
class cPropertyBag;
class cProfiles;

// Called with "Class::Operation" by every stand-in operation while set.
extern std::function<void(const char*)> gPanelCallHook;

// ---- notify messages ----
class cNotifyMessages {
 public:
  cNotifyMessages(cObject* popup, int index) { SetPopup(popup, index); }
  // index 0 ("add_to_inventory") or 1 ("goal_completed"); other indices are ignored.
  void SetPopup(cObject* popup, int index);
  // Queues a message; true when it is shown now (no other popup open).
  bool Show(cGraphics* icon, const std::string& text, bool showName, int popupIndex);
  void Update(float dt);
  bool IsShowing() const { return showing; }
  void Close();
  void Hide(bool goOn);
  void LayoutItem();
  void ShowCurrentAgain();
  void ClearQueue() { queue.clear(); }

  struct stMessage {
    cGraphics* icon = nullptr;
    std::string text;
    bool showName = false;
    int popup = 0;
  };
  cObject* popups[2] = {nullptr, nullptr};
  std::vector<stMessage> queue;  // the open message first
  bool showing = false;
};

// ---- tutorial ----
struct cTutorialMessageInfo {
  std::string text, actionText, target;
  bool highlighted = false;
  bool clickAnywhere = false;
  RO50::TVec2 position{-1, -1};
  std::vector<std::string> extraTargets;
};

class cTutorial {
 public:
  void Init(cObject* messageObject);
  bool IsActive() const { return active; }
  void ShowMessage(const cTutorialMessageInfo& message);
  void RestoreCurrentMessage();
  // Keeps the message when the hovered object lies inside the message object.
  void CloseMessage();
  void AddTarget(const std::string& name);
  bool IsTarget(const cObject* object) const;
  void Update(float dt);
  void Draw();
  void Clear();
  // The queue of messages.
  void SaveState(cPropertyBag& bag);
  void LoadState(const cPropertyBag& bag);

  cObject* messageObject = nullptr;  // owned by the game controller
  bool updatePosOnTargetAdd = false;
  bool active = false;
  std::vector<cTutorialMessageInfo> queue;  // the current message first
  std::vector<std::string> targets;
};
extern cTutorial gTutorial;

// ---- goals and tasks ----
class cGoalsList {
 public:
  static cGoalsList& Instance();
  void AddGoal(const std::string& name, bool rebuildAndNotify);
  void RemoveGoal(const std::string& name);
  void Clear();
  void RefreshPanel(int eventType);
  void SaveState(cPropertyBag& bag);
  void LoadState(const cPropertyBag& bag);

  cObject* panel = nullptr;
  std::vector<std::string> goals;
};

class cTasksBoard {
 public:
  static cTasksBoard& Instance();
  void Init(cObject* panelObject);
  void AddTask(const std::string& text, bool completed);
  void CompleteTask(const std::string& text, bool notify);
  void SaveState(cPropertyBag& bag);
  void LoadState(const cPropertyBag& bag);

  cObject* panel = nullptr;
  std::vector<std::pair<std::string, bool>> tasks;  // text, completed
  int page = 0;
};

// ---- diaries, video collector, guide ----
class cDiary {
 public:
  virtual ~cDiary() = default;
  // Moves within 0..pageCount-1 only (free paging moves without the test).
  void TurnPage(int step);
  void ShowPage(int index);
  void Reset();
  // The current page and the unlocked pages and narratives.
  void SaveState(cPropertyBag& bag);
  void LoadState(const cPropertyBag& bag);

  std::string name;
  cObject* object = nullptr;
  int currentPage = 0;
  int pageCount = 0;
  bool freePaging = false;
  std::vector<std::string> unlockedPages;
  std::vector<std::string> unlockedNarratives;
};

// The diaries' root (the GUI root's "diary_root"); null when the GUI has none.
extern cObject* gDiaryRoot;
// Registers one diary under the root's child of that name (nothing without a root).
void CreateDiaries();
bool IsAnyDiaryOpen();
void HideDiaryRoot(float fadeTime);
bool UnlockPageOfDiary(const std::string& diary, const std::string& page);
void UnlockNarrativeOfDiary(const std::string& diary, const std::string& narrative);
// "diary_notifier" for a diary that is not registered.
std::string GetDiaryNotifierName(const std::string& diary);
cDiary* FindDiary(const std::string& name);
void ResetDiaries();
// Registers a diary by hand (the panel module builds them from content).
cDiary* RegisterDiary(const std::string& name, cObject* object, int pageCount);
void ClearDiaries();
// Each registered diary as a section named after its GUI object (its own name without one);
// loading reads every such section that exists.
void SaveDiaries(cProfiles& profiles);
void LoadDiaries(cProfiles& profiles);

class cVideoCollector : public cDiary {
 public:
  static cVideoCollector& Instance();
  // True for a new unlock.
  bool Unlock(const std::string& video);
  void ShowPage();
  void GoToPage(int index);
  std::vector<std::string> videos;
};

class cGuide {
 public:
  void Load(cObject* guideObject, const std::string& file);
  void ShowPage(int page);
  cObject* object = nullptr;
  std::string file;
  int currentPage = 0;
};
extern cGuide gGuide;

// Resets the single instances (tests, a new play-through of the stand-ins).
void ResetPanelStandIns();
