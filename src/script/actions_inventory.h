#pragma once
// The inventory, cursor-object, diary, reward and input actions (AddToInventory,
// RemoveFromInventory, DropAbility, SetObjectOnCursor, AllowInput, the diary and video
// unlocks and page turns, the cut-scene voice-over).
class cObject;
class cScriptAction;

void ExecuteInventoryAction(cObject* context, cScriptAction& action, int eventType);
