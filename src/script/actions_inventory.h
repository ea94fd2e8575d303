#pragma once
// The cursor-object, input and voice-over actions (RemoveFromInventory, DropAbility,
// SetObjectOnCursor, AllowInput, the cut-scene voice-over). The actions that drive the
// panels (AddToInventory, the diary and video unlocks and page turns, the goals) are the
// panels' own, run through SetActionRunner.
class cObject;
class cScriptAction;

void ExecuteInventoryAction(cObject* context, cScriptAction& action, int eventType);
