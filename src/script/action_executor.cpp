#include "script/action_executor.h"

#include "app/application.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/object.h"
#include "script/actions_catalogue.h"
#include "script/script_action.h"
#include "script/script_block.h"

namespace {

// How deeply action lists may run inside one another (an action raising an event whose
// handler runs a list, and so on). Content that raises its own event without an end would
// otherwise recurse until the stack overflows.
constexpr int kMaxNesting = 200;
int gNesting = 0;

// What one action asks of the list.
enum class enFlow { kNext, kStop, kHandedOver };

cObject* ResolveTarget(cObject* context, const std::string& name) {
  return context ? context->ResolveReference(name) : nullptr;
}

// The road from scripts to the commands of the game states.
enFlow CallFunction(cObject* context, cScriptAction& action, int eventType) {
  if (action.function.empty()) return enFlow::kNext;
  cObject* target = ResolveTarget(context, action.object);
  if (!target) return enFlow::kNext;
  cGameState* state =
      action.state.empty() ? gApplication->currentState : FindStateByName(action.state);
  if (!state) return enFlow::kStop;
  const enEventType event = enEventType(eventType);
  if (state->CallHandler(action.function, event, target, action.arguments.c_str()) ||
      state->CallLocalCallback(action.function, event, target, action.arguments.c_str()))
    return enFlow::kNext;
  // No state knows the command. When a switch is pending, the new state may: the call waits
  // for the next update, and the rest of this list is not run.
  cGameController* controller = gApplication->gameController;
  if (gApplication->requestedStateId == kStateNone || !controller) return enFlow::kStop;
  controller->ParkContinuation(target, eventType, &action);
  return enFlow::kHandedOver;
}

void SetGameState(const cScriptAction& action) {
  if (action.state.empty()) return;
  cGameState* state = FindStateByName(action.state);
  if (!state) return;
  state->PreInit();
  gApplication->requestedStateId = state->GetStateId();
}

// MoveObjectOnTop / MoveObjectOnBottom: a move while the event dispatch may be walking the
// children would disturb that walk, so a deferred move parks itself for the next update.
void MoveObject(cObject* context, cScriptAction& action, int eventType, bool toTop) {
  cObject* target = ResolveTarget(context, action.object);
  if (!target) return;
  cGameController* controller = gApplication->gameController;
  if (action.deffered && controller) {
    action.deffered = false;
    controller->ParkContinuation(target, eventType, &action);
    return;
  }
  cObject* parent = target->GetParent();
  if (!parent) return;
  parent->RemoveChild(target);
  parent->AddChild(target, toTop);
  action.deffered = true;
}

enFlow Execute(cObject* context, cScriptAction& action, int eventType) {
  cGameController* controller = gApplication->gameController;
  switch (action.type) {
    case kActionBreak:
    case kActionNone:
      return enFlow::kStop;
    case kActionCallFunction:
      return CallFunction(context, action, eventType);
    case kActionSetFlag:
      if (controller && !action.flag.empty()) controller->SetFlag(action.flag, action.value);
      return enFlow::kNext;
    case kActionSetVar:
      if (controller && !action.object.empty() && action.has_operation) {
        const int32_t operand = action.operand_variable.empty()
                                    ? action.operand
                                    : controller->GetIntVar(action.operand_variable);
        controller->ModifyIntVar(action.object, operand, action.operation);
      }
      return enFlow::kNext;
    case kActionSendMessage:
      // A missing target is handed on as null, which sends nothing.
      if (controller)
        controller->SendMessage(ResolveTarget(context, action.object), action.message,
                                action.recurent);
      return enFlow::kNext;
    case kActionSendEvent: {
      cObject* target = ResolveTarget(context, action.object);
      const enEventType event = EventTypeFromName(action.event);
      if (target && event != kEventNone) target->OnEvent(event, action.recurent);
      return enFlow::kNext;
    }
    case kActionSetGameState:
      SetGameState(action);
      return enFlow::kNext;
    case kActionMoveObjectOnTop:
    case kActionMoveObjectOnBottom:
      MoveObject(context, action, eventType, action.type == kActionMoveObjectOnTop);
      return enFlow::kNext;
    default:
      ExecuteCatalogueAction(context, action, eventType);
      return enFlow::kNext;
  }
}

}  // namespace

bool ExecuteActions(cObject* context, const std::vector<cScriptAction*>& actions,
                    int eventType) {
  if (actions.empty()) return true;
  if (gNesting >= kMaxNesting) {
    pfWriteDbg("object '%s': event %s: scripts nested deeper than %d (an event that raises "
               "itself?), action list stopped\n",
               context ? context->GetName().c_str() : "(none)",
               eventType >= 0 && eventType < kEventCount ? gEventNames[eventType] : "(none)",
               kMaxNesting);
    return false;
  }
  ++gNesting;
  bool result = true;
  // The count is taken once: actions fired from inside an action never change this list.
  const size_t count = actions.size();
  for (size_t i = 0; i < count && result; ++i) {
    const enFlow flow = Execute(context, *actions[i], eventType);
    if (flow == enFlow::kStop) result = false;
    if (flow == enFlow::kHandedOver) break;
  }
  --gNesting;
  return result;
}

bool IsScriptRunning() { return gNesting > 0; }

bool RunScriptBlock(cObject* object, int eventType, cScriptBlock* block) {
  cScriptBlock* b = block;
  while (!b->EvaluateCondition(object)) {
    cScriptBlock* chosen = nullptr;
    for (cScriptBlock* elif : b->elifBlocks) {
      if (elif->EvaluateCondition(object)) {
        chosen = elif;
        break;
      }
      // A failing elif with an else of its own decides the block.
      if (!elif->elseActions.empty()) return ExecuteActions(object, elif->elseActions, eventType);
    }
    if (!chosen) return ExecuteActions(object, b->elseActions, eventType);
    b = chosen;
  }
  if (!ExecuteActions(object, b->actions, eventType)) return false;
  for (size_t i = 0; i < b->nestedBlocks.size(); ++i)
    if (!RunScriptBlock(object, eventType, b->nestedBlocks[i])) return false;
  return true;
}
