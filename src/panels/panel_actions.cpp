#include "panels/panel_actions.h"

#include <algorithm>
#include <climits>

#include "app/application.h"
#include "app/game_state_id.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/neighbour_services.h"
#include "panels/diary.h"
#include "panels/diary_registry.h"
#include "panels/goals_list.h"
#include "panels/tasks_board.h"
#include "panels/video_collector.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/actions_catalogue.h"
#include "script/script_action.h"

namespace {

void ShowAtOnce(cObject* object) {
  if (object && !object->IsVisible()) object->SetVisible(true, 0, false);
}

void HideAtOnce(cObject* object) {
  if (object && object->IsVisible()) object->SetVisible(false, 0, false);
}

// The item part of AddToInventory.
void GiveInventoryItem(cGameController& c, const cScriptAction& a, cObject* dropSource) {
  // An item that no definition knows gives nothing.
  cGraphics* picture = c.inventory.AddItem(a.item, a.count, true);
  if (!picture) return;
  if (c.notifyMessages && !a.notify_message.empty()) {
    // The popup tells of the item; it does not fly.
    if (picture->IsVisible()) picture->SetVisible(false, 0);
    cGraphics* icon = c.inventory.GetVideoIcon(picture);
    if (!icon) icon = c.inventory.GetDisplayGraphics(picture);
    c.notifyMessages->Show(icon, a.notify_message, a.show_name, 0);
    c.notifyPopupPending = true;
    if (IsAnyDiaryOpen()) HideDiaryRoot(0);
  } else if (IsHiddenObjectStateId(GetCurrentStateId())) {
    // In a hidden-object scene the item goes straight to the cursor, when asked.
    if (a.auto_take) c.SelectInventoryItem(picture, true);
  } else if (dropSource) {
    // Centred on the source.
    const RO50::TRect r = dropSource->GetBounds(false);
    RO50::TVec2 start{float(r.left + (r.right - r.left - picture->GetWidth()) / 2),
                      float(r.top + (r.bottom - r.top - picture->GetHeight()) / 2)};
    // The item's own cursor object flies in its stead, shown at the source. The
    // selection's cursor object is left as it is: another item may be on the pointer.
    cObject* fx =
        c.inventoryObjects ? c.inventoryObjects->FindChild(picture->GetName(), true) : nullptr;
    if (fx) {
      if (!fx->IsLoaded()) fx->LoadResources();
      ShowAtOnce(fx);
      const RO50::TVec2 pivot = fx->GetPivot();
      if (pivot.x == 0 && pivot.y == 0) {
        const RO50::TRect fb = fx->GetBounds(false);
        start = {float(r.left + ((r.right - r.left) - (fb.right - fb.left)) / 2),
                 float(r.top + ((r.bottom - r.top) - (fb.bottom - fb.top)) / 2)};
      } else {
        start = {float(r.left) + pivot.x, float(r.top) + pivot.y};
      }
    }
    // The item flies from the effect's place to its slot.
    c.FlyItemToInventory(picture, &start, nullptr, fx);
    // The effect has done its part.
    HideAtOnce(fx);
    // The GUI hears whether the item comes back (used before) or is new.
    const stInventoryItem* entry = c.inventory.FindEntry(picture);
    c.SendMessage(c.GetMainGuiRoot(), entry && entry->usedCount != 0 ? "$invitem_fly" : "$to_inventory",
                  false);
  }
  // The item maker's indicators follow the inventory.
  c.RefreshItemMakerIndicators();
}

void ShowNotifier(cGameController& c, const std::string& diary) {
  if (cObject* gui = c.GetMainGuiRoot()) ShowAtOnce(gui->FindChild(GetDiaryNotifierName(diary), true));
}

void QueueDiaryDrop(cGameController& c, cObject* sender, bool refresh) {
  if (!sender || c.diaryPickFile.empty()) return;
  auto& drops = c.pendingDiaryDrops;
  if (std::find(drops.begin(), drops.end(), sender) != drops.end()) return;
  if (refresh) c.RefreshItemMakerIndicators();
  drops.push_back(sender);
}

void UnlockDiaryPage(cGameController& c, const cScriptAction& a, cObject* context) {
  // The page award counts each new page up to its target.
  if (UnlockPageOfDiary(a.diary, a.page) && GetGameState(kStateAchievements)) {
    iNeighbourServices& services = NeighbourServices();
    if (iNeighbourServices::stAward* award = services.FindAward("award_diary_page_unlock"))
      if (award->count < award->target && ++award->count >= award->target) {
        award->count = award->target;
        services.ShowAwardMessage("award_diary_page_unlock");
      }
  }
  // The diary's notifier; the sender itself may fly into the diary.
  ShowNotifier(c, a.diary);
  if (a.drop_sender) QueueDiaryDrop(c, context, true);
}

void TurnPage(const cScriptAction& a, int step) {
  if (!a.diary.empty()) {
    if (cDiary* d = FindDiary(a.diary)) d->TurnPage(step);
    return;
  }
  cVideoCollector::Instance().Step(step);
}

// Every action of this file; each needs the controller.
void RunPanelAction(cObject* context, cScriptAction& a, int) {
  cGameController* c = gApplication->gameController;
  switch (a.type) {
    // The goals live in their panels whether or not a controller is made.
    case kActionAddGoal:
      if (a.reset) cGoalsList::Instance().Clear();
      cGoalsList::Instance().AddGoal(a.goal, true);
      cTasksBoard::Instance().AddTask(a.goal, false);
      return;
    case kActionRemoveGoal:
      cGoalsList::Instance().RemoveGoal(a.goal);
      cTasksBoard::Instance().CompleteTask(a.goal, a.notify);
      return;
    default:
      break;
  }
  if (!c) return;
  switch (a.type) {
    case kActionAddToInventory:
      if (a.item.empty()) return;
      if (c->abilities.Contains(a.item)) {
        c->abilities.Enable(a.item, c->abilitiesPanel);
        return;
      }
      GiveInventoryItem(*c, a, a.drop_effect ? context : nullptr);
      return;
    case kActionUnlockDiaryPage:
      UnlockDiaryPage(*c, a, context);
      return;
    case kActionUnlockDiaryNarrative:
      // The notifier shows even when the diary has no such narrative.
      UnlockNarrativeOfDiary(a.diary, a.narrative);
      ShowNotifier(*c, a.diary);
      if (a.drop_sender) QueueDiaryDrop(*c, context, false);
      return;
    case kActionNextDiaryPage:
      TurnPage(a, 1);
      return;
    case kActionPrevDiaryPage:
      TurnPage(a, -1);
      return;
    case kActionTurnDiaryPage: {
      // 1-based in the content; the lowest int has no page before it.
      const int index = a.needed_page > INT_MIN ? a.needed_page - 1 : -1;
      if (!a.diary.empty()) {
        if (cDiary* d = FindDiary(a.diary))
          if (index >= 0) d->ShowPage(index);
      } else {
        cVideoCollector::Instance().GoToPage(index);
      }
      return;
    }
    case kActionUnlockVideo:
      if (cVideoCollector::Instance().UnlockPage(a.video) && GetGameState(kStateAchievements))
        NeighbourServices().AddAwardProgress("award_video_unlock", 1, true);
      if (cObject* gui = c->GetMainGuiRoot())
        if (cObject* notifier = gui->FindChild("diary_notifier", true))
          notifier->SetVisible(true, 0, false);
      return;
    default:
      return;
  }
}

}  // namespace

void RegisterPanelActions() {
  for (int type : {kActionAddGoal, kActionRemoveGoal, kActionAddToInventory,
                   kActionUnlockDiaryPage, kActionUnlockDiaryNarrative, kActionNextDiaryPage,
                   kActionPrevDiaryPage, kActionTurnDiaryPage, kActionUnlockVideo})
    SetActionRunner(type, RunPanelAction);
}
