// The tools of the by-form scene: a tool's click gives an inventory item, and the tool (or its
// "_on_cursor" twin) follows the pointer until the item is used or the player clicks elsewhere;
// an unused tool flies back to its place. The motion is the classic scene's (held_tool.h).
#include <algorithm>

#include "game/game_controller.h"
#include "game/inventory.h"
#include "hog/hog_by_form_state.h"
#include "scene/graphics.h"
#include "scene/object.h"

bool cHogByFormState::TakeTool(cObject* sender) {
  if (!sender || !sender->IsTool() || heldTool.IsHeld()) return false;
  return TakeHeldTool(heldTool, sender);
}

void cHogByFormState::UpdateTools(float dt) {
  cGameController* c = Controller();
  MoveHeldTool(heldTool, dt, c);
  UpdateReturningTools(toolFlights, dt, c ? c->defaultFadeTime : 0);
}

void cHogByFormState::OnEvent(enEventType event, cObject* object) {
  cGameController* c = Controller();
  if (!c) return;
  const int type = int(event);
  // A right click has put the tool back already (cGameController::PutHeldBack).
  if (type != 0 || !heldTool.IsHeld() || object == heldTool.object || c->keepItemOnCursor) return;
  if (c->inventory.FindItemGraphics(heldTool.item)) {
    // A form under the tool: the tool goes back and the form is taken by its own click.
    const bool take = MeantToTake(object);
    if (!take) heldTool.object->OnEvent(OnFail, false);
    PutHeldBack();
    if (take) object->OnEvent(OnMouseClick, false);
    return;
  }
  // The item has been used: the tool has done its work and stays out of the scene.
  if (heldTool.object->IsVisible()) heldTool.object->SetVisible(false, 0, false);
  if (heldTool.pointerObject && heldTool.pointerObject->IsVisible())
    heldTool.pointerObject->SetVisible(false, c->defaultFadeTime, false);
  heldTool.Clear();
}

void cHogByFormState::PutHeldBack() {
  cGameController* c = Controller();
  if (!c) return;
  if (heldTool.IsHeld() && c->inventory.FindItemGraphics(heldTool.item)) {
    c->DeselectInventoryItem(heldTool.item, true);
    toolFlights.push_back(heldTool);
  }
  heldTool.Clear();
}

void cHogByFormState::DrawTools() {
  cGameController* c = Controller();
  if (heldTool.pointerObject && c && c->showItemOnCursor)
    heldTool.pointerObject->Draw();
  else if (heldTool.graphics)
    heldTool.graphics->DrawAt(heldTool.position);
  for (const stHeldTool& tool : toolFlights)
    if (tool.graphics) tool.graphics->DrawAt(tool.position);
}

void cHogByFormState::PutToolsBack() {
  GiveHeldItemBack(heldTool, Controller());
  heldTool.PutBack();
  for (stHeldTool& tool : toolFlights) tool.PutBack();
  toolFlights.clear();
}
