/*
 * Carries out the cursor, input and voice-over actions that the catalogue passes on, through the
 * game controller and the neighbour services. Without a controller none of them runs, and a code
 * it does not list is ignored.
 */
#include "script/actions_inventory.h"

#include "app/application.h"
#include "game/game_controller.h"
#include "game/neighbour_services.h"
#include "scene/object.h"
#include "script/script_action.h"

void ExecuteInventoryAction(cObject* context, cScriptAction& a, int) {
  cGameController* c = gApplication->gameController;
  if (!c) return;
  switch (a.type) {
    case kActionRemoveFromInventory:
      if (!a.item.empty()) c->DeselectInventoryItem(a.item, a.keep_instance);
      return;
    case kActionDropAbility:
      c->DropAbility();
      return;
    case kActionSetObjectOnCursor: {
      cObject* target = context ? context->ResolveReference(a.object) : nullptr;
      // Both objects are optional here: a name that is not found is passed on as null, whereas the
      // voice-over actions below stop without a target.
      cObject* bounding =
          !a.bounding.empty() && context ? context->ResolveReference(a.bounding) : nullptr;
      c->SetCursorObject(target, a.snap_time, a.reset_on_click, bounding, true);
      return;
    }
    case kActionAllowInput:
      c->AllowInput(a.allow, true, a.disable_time);
      c->autoResumeInput = a.auto_resume;
      c->hint->Reset();
      return;
    case kActionPlayVOFromCutscene:
    case kActionPauseVOFromCutscene: {
      cObject* target = context ? context->ResolveReference(a.object) : nullptr;
      if (!target) return;
      if (a.type == kActionPlayVOFromCutscene) {
        // The running voice-over goes in any case; the new player stays only when the file
        // has a voice-over of its own.
        target->SetCutscenePlayer(nullptr);
        // This is a second call because the new player is made before SetCutscenePlayer is
        // entered; in a single call the old one would still be attached meanwhile.
        target->SetCutscenePlayer(NeighbourServices().MakeVoiceOverPlayer(a.filename));
      } else
        NeighbourServices().PauseVoiceOver(*target, a.pause);
      return;
    }
    default:
      return;
  }
}
