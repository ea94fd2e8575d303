/*
 * Connects the scene's event interface to the script parser, the executor and the record types.
 * Every override is a thin forwarder: parsing allocates a record or block that the caller then
 * holds as a pointer, and the matching delete or clone call handles it afterwards. The class has
 * no fields of its own, so one shared instance serves all callers. InstallEventScript gives that
 * instance to the scene.
 */
#include "script/event_script.h"

#include "scene/event.h"
#include "script/action_executor.h"
#include "script/script_action.h"
#include "script/script_block.h"

namespace {

class cScriptLanguage : public iEventScript {
 public:
  cScriptAction* ParseAction(stXmlDocument*, TiXmlNode* element) override {
    // A new record starts with code 93 and zeroed arguments, which the parser relies on when the
    // element has no type.
    auto* action = new cScriptAction;
    ::ParseAction(element, *action);
    return action;
  }
  cScriptBlock* ParseBlock(stXmlDocument*, TiXmlNode* element) override {
    auto* block = new cScriptBlock;
    block->LoadFromXml(element);
    return block;
  }
  void DeleteAction(cScriptAction* action) override { delete action; }
  void DeleteBlock(cScriptBlock* block) override { delete block; }
  int GetActionCode(const cScriptAction* action) override {
    return action ? action->type : kActionNone;
  }
  std::string GetInventoryItem(const cScriptAction* action) override {
    return action && action->type == kActionAddToInventory ? action->item.str() : std::string();
  }
  const std::vector<cScriptAction*>* GetBlockActions(const cScriptBlock* block,
                                                     bool elseBranch) override {
    if (!block) return nullptr;
    return elseBranch ? &block->elseActions : &block->actions;
  }
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    return ::ExecuteActions(object, actions, type);
  }
  bool RunScriptBlock(cObject* object, int type, cScriptBlock* block) override {
    return ::RunScriptBlock(object, type, block);
  }
  cScriptAction* CloneAction(const cScriptAction* action) override {
    // Copies only the argument base, because the record's own copy constructor is deleted. The
    // clone's parkCount therefore starts at 0 even when the source is parked.
    return action ? new cScriptAction(static_cast<const stScriptActionArgs&>(*action)) : nullptr;
  }
  cScriptBlock* CloneBlock(const cScriptBlock* block) override {
    return block ? block->Clone() : nullptr;
  }
};

}  // namespace

iEventScript& GetScriptLanguage() {
  static cScriptLanguage instance;
  return instance;
}

void InstallEventScript() { SetEventScript(&GetScriptLanguage()); }
