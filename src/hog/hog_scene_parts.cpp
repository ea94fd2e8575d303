/*
 * Carries a hidden-object scene through its frame, its end and the handing back of the GUI,
 * working on pointers and lists that the scene passes in. RunHogControllerSteps drives each frame,
 * EndHogScene closes a finished scene through the replay or the normal way out, and GiveHogGuiBack
 * undoes the scene's hold on the panels, the penalty and the music. The award helpers turn the
 * scene's streak, hint list and penalty list into progress. Nothing is stored here: what has to
 * last goes into controller flags, above all "complete_" plus the root's name, which EndHogScene
 * raises and HogSceneDone reads.
 */
#include "hog/hog_scene_parts.h"

#include <algorithm>
#include <cassert>
#include <string>

#include "app/application.h"
#include "app/game_state.h"
#include "game/game_controller.h"
#include "game/multiclick_penalty.h"
#include "media/music_player.h"
#include "panels/goals_list.h"
#include "scene/event.h"
#include "scene/object.h"
#include "states/achievements_state.h"
#include "states/play_state.h"
#include "states/state_services.h"

namespace {

const char* const kWithoutHintAwards[] = {"award_ho_without_hint_1", "award_ho_without_hint_2",
                                          "award_ho_without_hint_3", "award_ho_without_hint_4",
                                          "award_ho_without_hint_5"};
const char* const kWithoutMissclickAwards[] = {
    "award_ho_without_missclick", "award_ho_without_missclick_2",
    "award_ho_without_missclick_3", "award_ho_without_missclick_4"};

void AddAward(const char* award) {
  if (cAchievementsState* achievements = GetAchievementsState())
    achievements->AddAwardProgress(award, 1, true);
}

}  // namespace

bool Contains(const std::vector<cObject*>& list, const cObject* object) {
  return std::find(list.begin(), list.end(), object) != list.end();
}

void ShowAtOnce(cObject* object, bool show) {
  if (object && object->IsVisible() != show) object->SetVisible(show, 0, false);
}

void ShowFaded(cObject* object, bool show, float fade) {
  if (object && object->IsVisible() != show) object->SetVisible(show, fade, false);
}

bool RunHogControllerSteps(int lockDepth, float dt) {
  iStateServices& services = StateServices();
  // The GUI gets its time before the lock is looked at, and the locked branch still updates the
  // controller, so only the scene's objects and the caller's own steps stand still.
  services.UpdateGui(dt);
  if (lockDepth > 0) {
    services.UpdateController(dt);
    return false;
  }
  services.UpdateScene(dt);
  services.UpdateController(dt);
  return true;
}

void ApplyHogPenaltySwitch(cGameController& c, bool allFound) {
  cMulticlickPenalty* penalty = c.clickPenalty.get();
  if (!penalty) return;
  // Outside custom mode hopPenalty is not consulted at all; in custom mode both conditions have to
  // hold.
  penalty->enabled = !allFound && (!c.IsCustomMode() || c.customMode.hopPenalty);
  if (!penalty->enabled && penalty->active) penalty->End();
}

void GiveHogGuiBack(cGameController* c, bool musicPaused) {
  cGoalsList& goals = cGoalsList::Instance();
  if (goals.panel && !goals.goals.empty()) ShowAtOnce(goals.panel, true);
  if (cObject* gui = c ? c->GetMainGuiRoot() : nullptr) {
    ShowAtOnce(gui->FindChild("tools", true), false);
    ShowAtOnce(gui->FindChild("clues", true), false);
    // The count of objects still to find belongs to the scene: it must not follow the player
    // into the next room.
    ShowAtOnce(gui->FindChild("ho_objects_cnt", true), false);
    // The leave event goes out before the panel is enabled, so that a hover begun earlier does not
    // stay on.
    if (cObject* panel = gui->FindChild("panel", true)) {
      panel->OnEvent(OnMouseLeave, false);
      if (!panel->IsEnabled()) panel->SetEnabled(true, false);
    }
  }
  if (c && c->clickPenalty) {
    c->clickPenalty->enabled = false;
    if (c->clickPenalty->active) c->clickPenalty->End();
  }
  // Without an application this is kStateNone; the test below checks gApplication once more before
  // it touches the player.
  const int next = gApplication ? gApplication->requestedStateId : kStateNone;
  if (musicPaused && next < kStateLoading && next != kStateCustomMinigame && gApplication &&
      gApplication->musicPlayer)
    gApplication->musicPlayer->SetPaused(false);
}

bool EndReplayedHogScene(cGameController& c, cObject* root) {
  assert(c.IsReplay());
  c.AllowInput(true, true, 0);
  // The room tells the player it is done as in the play-through, and its own handler leads
  // back to the replay screen when it has shown what it shows ("$replay" reads true).
  if (root && root->GetEvent(OnComplete)) {
    root->OnEvent(OnComplete, false);
    return true;
  }
  ShowAtOnce(c.GetActiveRoot(), false);
  c.ReturnFromReplay();
  return false;
}

bool EndHogScene(cGameController& c) {
  cObject* root = c.GetCurrentLocationRoot();
  // Read before the scene is ended, because ReturnFromReplay may run in between and the result
  // must tell how the scene was played.
  const bool replay = c.IsReplay();
  if (replay) {
    if (EndReplayedHogScene(c, root))
      if (cObject* gui = c.GetMainGuiRoot()) c.SendMessage(gui, "$match3_btn_hide", false);
  } else {
    // The flag goes up before OnComplete fires, so the room's handler already finds the scene
    // marked as done. The input is given back before it too: a handler that takes the input away
    // again is not overruled.
    if (root) c.SetFlag("complete_" + root->GetName(), true);
    c.AllowInput(true, true, 0);
    if (cObject* gui = c.GetMainGuiRoot()) c.SendMessage(gui, "$match3_btn_hide", false);
    if (root) root->OnEvent(OnComplete, false);
  }
  c.SetFlag("hog_locked", false);
  return replay;
}

bool HogSceneDone(const cGameController& c, const cObject* root) {
  return root && c.GetFlag("complete_" + root->GetName());
}

void AdvanceHogFastPickAwards(int streak) {
  static const char* const kFastPickAwards[] = {"award_ho_fast_picking", "award_ho_fast_picking_2",
                                                "award_ho_fast_picking_3", "award_ho_fast_picking_4"};
  // Streak 2 reads index 0 and streak 5 index 3; the range check keeps the index inside the array.
  // Streaks 6 to 9 give nothing. A run that climbs to 5 has passed 2, 3 and 4 on the way, so it
  // advances four awards, one at each pick.
  if (streak >= 2 && streak <= 5) AddAward(kFastPickAwards[streak - 2]);
  if (streak == 10) AddAward("award_ho_fast_picking_5");
}

void AdvanceHogCompletionAwards(cGameController& c, const cObject* root,
                                const std::vector<cObject*>& hinted,
                                const std::vector<cObject*>& penalties) {
  if (!Contains(hinted, root))
    for (const char* award : kWithoutHintAwards) AddAward(award);
  if ((c.IsAdvancedMode() || c.IsExpertMode()) && !Contains(penalties, root))
    for (const char* award : kWithoutMissclickAwards) AddAward(award);
}

bool ShowCommonHintWithToolItems(cGameController& c, const std::vector<cObject*>& tools,
                                 enEventType event, cObject* sender) {
  // Over a window the search looks only into the window: the tools' items would not help.
  std::vector<std::string> lent;
  if (!c.GetTopWindow()) {
    for (cObject* tool : tools) {
      if (!tool || tool->IsPicked() || !tool->IsEnabled() || tool->GetWorldAlpha() <= 0 ||
          tool->GetHintPriority() <= 0)
        continue;
      const std::string item = tool->FindClickInventoryItem();
      if (item.empty()) continue;
      // Each lending tool adds one piece and one entry in lent, even when two tools name the same
      // item. The loop after the hint therefore removes exactly as many pieces as were added, and
      // the player's own stock ends where it began.
      c.inventory.AddItem(item, 1, false);
      lent.push_back(item);
    }
  }
  const bool shown = cPlayState::ShowHint(event, sender);
  // Taken back whatever the hint did, also when the search opened the teleport window.
  for (const std::string& item : lent) c.inventory.RemoveItem(item);
  return shown;
}
