// The panels' side of the controller's parts: each part forwards the controller's moments to
// its panel's single instance.
#include "panels/panel_parts.h"

#include <algorithm>

#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "game/controller_parts.h"
#include "game/game_controller.h"
#include "panels/diary.h"
#include "panels/diary_registry.h"
#include "panels/goals_list.h"
#include "panels/guide.h"
#include "panels/tasks_board.h"
#include "panels/video_collector.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

namespace {

// The first descendant of that name, or null; null for an empty name.
cObject* FindNamed(cObject* root, const std::string& name) {
  if (!root || name.empty()) return nullptr;
  return root->FindChild(name, true);
}

// A panel's state in a section of its own in the player's save; a section that is not there
// leaves the panel as it is. part: the section in the player's words, told when it cannot be
// read or its reader finds it wrong.
template <class Panel>
void SaveSection(cProfiles& profiles, const char* section, Panel& panel) {
  cPropertyBag bag;
  panel.SaveState(bag);
  profiles.SavePropertyBag(section, &bag);
}
template <class Panel>
void LoadSection(cProfiles& profiles, const char* section, Panel& panel, const char* part) {
  profiles.LoadSection(section, part, [&panel](cPropertyBag& bag) { panel.LoadState(bag); });
}

// The panel "goals"; a click anywhere while it is shown is its click.
class cGoalsPart : public iControllerPart {
 public:
  void BindGui(cGameController&, cObject& root) override {
    if (cObject* goals = root.FindChild("goals", true)) cGoalsList::Instance().panel = goals;
  }
  void ForgetObject(const cObject* object) override {
    cGoalsList::Instance().ForgetObject(object);
  }
  void Save(cProfiles& profiles) override {
    SaveSection(profiles, "game_goals", cGoalsList::Instance());
  }
  void Load(cProfiles& profiles) override {
    LoadSection(profiles, "game_goals", cGoalsList::Instance(), "goals");
  }
  bool DescribeSection(const std::string& section, cSavedLayout& layout) const override {
    if (section != "game_goals") return false;
    cGoalsList::DescribeSavedState(layout);
    return true;
  }
  void NewGame() override { cGoalsList::Instance().Clear(); }
  void OnClickReleased() override {
    cObject* goals = cGoalsList::Instance().panel;
    if (goals && goals->IsVisible()) goals->OnEvent(OnMouseClick, false);
  }
  void CollectOpenGoals(std::vector<std::string>& goals) const override {
    const std::vector<std::string>& open = cGoalsList::Instance().goals;
    goals.insert(goals.end(), open.begin(), open.end());
  }
};

// The panel named by the controller's `task_board` setting.
class cTasksBoardPart : public iControllerPart {
 public:
  void BindGui(cGameController& controller, cObject& root) override {
    if (cObject* board = FindNamed(&root, controller.tasksBoardName))
      cTasksBoard::Instance().Init(board);
  }
  void ForgetObject(const cObject* object) override {
    cTasksBoard::Instance().ForgetObject(object);
  }
  void Save(cProfiles& profiles) override {
    SaveSection(profiles, "game_goals_list", cTasksBoard::Instance());
  }
  void Load(cProfiles& profiles) override {
    LoadSection(profiles, "game_goals_list", cTasksBoard::Instance(), "tasks");
  }
  bool DescribeSection(const std::string& section, cSavedLayout& layout) const override {
    if (section != "game_goals_list") return false;
    cTasksBoard::DescribeSavedState(layout);
    return true;
  }
  void NewGame() override {
    cTasksBoard::Instance().tasks.clear();
    cTasksBoard::Instance().currentPage = 0;
  }
};

// The diaries under the GUI's "diary_root", one save section each.
class cDiariesPart : public iControllerPart {
 public:
  void BindGui(cGameController&, cObject& root) override {
    if (cObject* diaryRoot = root.FindChild("diary_root", true)) {
      gDiaryRoot = diaryRoot;
      CreateDiaries();
    }
  }
  void ReleaseGui() override { DestroyDiaries(); }
  void Save(cProfiles& profiles) override { SaveDiaries(profiles); }
  void Load(cProfiles& profiles) override { LoadDiaries(profiles); }
  bool DescribeSection(const std::string& section, cSavedLayout& layout) const override {
    const cDiary* diary = FindDiary(section);
    if (diary) diary->DescribeSavedState(layout);
    return diary != nullptr;
  }
  void NewGame() override { ResetDiaries(); }
  bool CoversScreen() const override { return IsAnyDiaryOpen(); }
  void GiveWayToNotice(float fadeTime) override {
    if (IsAnyDiaryOpen()) HideDiaryRoot(fadeTime);
  }
};

// The video gallery "video_collector".
class cVideoCollectorPart : public iControllerPart {
 public:
  void BindGui(cGameController&, cObject& root) override {
    if (cObject* collector = root.FindChild("video_collector", true))
      cVideoCollector::Instance().Init(collector);
  }
  void ReleaseGui() override { cVideoCollector::Instance().Release(); }
  void Save(cProfiles& profiles) override {
    SaveSection(profiles, "game_video_collector", cVideoCollector::Instance());
  }
  void Load(cProfiles& profiles) override {
    LoadSection(profiles, "game_video_collector", cVideoCollector::Instance(), "videos");
  }
  bool DescribeSection(const std::string& section, cSavedLayout& layout) const override {
    if (section != "game_video_collector") return false;
    cVideoCollector::Instance().DescribeSavedState(layout);
    return true;
  }
  void NewGame() override { cVideoCollector::Instance().Reset(); }
  // Only while it shows: the journal's close hides the book around it and leaves the
  // gallery's own flag up, ready for the next opening.
  bool CoversScreen() const override {
    cObject* collector = cVideoCollector::Instance().object;
    return collector && collector->IsShownInHierarchy();
  }
};

// The guide: its content file from the setting `guide_content`, its tree "guide" of the GUI,
// its page in the controller's section.
class cGuidePart : public iControllerPart {
 public:
  void ReadSettings(cGameController& controller, const TiXmlNode* settings) override {
    std::string file;
    if (XmlGetString(settings, "guide_content", file) && !file.empty())
      gGuide.Load(FindNamed(controller.GetMainGuiRoot(), "guide"), file);
  }
  void ReleaseGui() override { gGuide.Clear(); }
  void SaveKeys(cPropertyBag& bag) override { bag.SetInt("guide_page", gGuide.currentPage); }
  // A page beyond the guide's (its content grew shorter) opens its last page.
  void DescribeKeys(cSavedLayout& layout) const override {
    layout.Int("guide_page", 0, std::max(int(gGuide.pages.size()) - 1, 0)).HeldToMost();
  }
  void LoadKeys(const cPropertyBag& bag) override {
    int32_t page = 0;
    bag.GetInt("guide_page", page);
    gGuide.ShowPage(page);
  }
};

}  // namespace

void RegisterPanelParts() {
  // Made once and never destroyed: an object that dies at exit still reaches them.
  static iControllerPart* const goals = new cGoalsPart;
  static iControllerPart* const tasks = new cTasksBoardPart;
  static iControllerPart* const diaries = new cDiariesPart;
  static iControllerPart* const videos = new cVideoCollectorPart;
  static iControllerPart* const guide = new cGuidePart;
  RegisterControllerPart("goals_list", goals);
  RegisterControllerPart("tasks_board", tasks);
  RegisterControllerPart("diaries", diaries);
  RegisterControllerPart("video_collector", videos);
  RegisterControllerPart("guide", guide);
}
