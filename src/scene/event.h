#pragma once
// cEvent: the handler of one event on one object, read from an `event` element of an object
// file: its event id, its actions and its conditional blocks, run in that order by
// cObject::OnEvent. Handlers are shared (std::shared_ptr): a cloned object shares its source's.
//
// The actions and blocks belong to the script language. Until the script module installs its
// parser and executor (iEventScript), an event reads only its id and holds no actions.
#include <memory>
#include <string>
#include <vector>

class TiXmlNode;
class cObject;
class cScriptAction;
class cScriptBlock;
struct stXmlDocument;

// Event ids: the position of the name in gEventNames; kEventNone (42) is "no such event".
enum enEventType : int {
  OnStart = 0, OnMouseDown, OnMouseUp, OnTransformEnd, OnMouseEnter, OnMouseLeave,
  OnMouseClick, OnUseItem, OnTimer, OnTimerEnd, OnComplete, OnShow, OnHide, OnAnimationEnd,
  OnCutsceneStart, OnCutsceneEnd, OnEnterLocation, OnLeaveLocation, OnTutorialMessageClose,
  OnDrop, OnParticlesEnd, OnVideoEnd, OnMessage, OnNotifyMessageClose, OnHelpRequest,
  OnEffectEnd, OnSliderMoves, OnMarker, OnMarkerEnter, OnMarkerLeave, OnEnabled, OnDisabled,
  OnDragged, OnDraggingStop, OnSoundEnd, OnSuccess, OnFail, OnReset, OnRestored,
  OnRenderToTextureEnd, OnHideModalObject, OnCheat,
  kEventCount = 42,
  kEventNone = 42
};

extern const char* const gEventNames[kEventCount];
// The id of an exact (case-sensitive) name; kEventNone for any other text.
enEventType EventTypeFromName(const std::string& name);

// What the script module supplies: parsing, owning and running actions and blocks.
class iEventScript {
 public:
  virtual ~iEventScript() = default;
  virtual cScriptAction* ParseAction(stXmlDocument* doc, TiXmlNode* element) = 0;
  virtual cScriptBlock* ParseBlock(stXmlDocument* doc, TiXmlNode* element) = 0;
  virtual void DeleteAction(cScriptAction* action) = 0;
  virtual void DeleteBlock(cScriptBlock* block) = 0;
  // The action code 0..93 (8 AddToInventory, 58 IncCollectionValue).
  virtual int GetActionCode(const cScriptAction* action) = 0;
  // The item an AddToInventory action gives; empty for every other action.
  virtual std::string GetInventoryItem(const cScriptAction* action) = 0;
  // A block's own actions (elseBranch false) or the actions of its `else`; null for none.
  virtual const std::vector<cScriptAction*>* GetBlockActions(const cScriptBlock* block,
                                                             bool elseBranch) = 0;
  // False when the list was stopped (Break, or a command no state handles).
  virtual bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                              int type) = 0;
  virtual bool RunScriptBlock(cObject* object, int type, cScriptBlock* block) = 0;
  // Copies with their own arguments (a handler that must stop being shared).
  virtual cScriptAction* CloneAction(const cScriptAction* action) = 0;
  virtual cScriptBlock* CloneBlock(const cScriptBlock* block) = 0;
};
// Null: no script; events then read no actions and run nothing.
void SetEventScript(iEventScript* script);
iEventScript* GetEventScript();

class cEvent {
 public:
  cEvent() = default;
  ~cEvent();
  cEvent(const cEvent&) = delete;
  cEvent& operator=(const cEvent&) = delete;

  // Reads `type`; a missing or unknown name leaves kEventNone and reads nothing else.
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element);
  // Moves the other's actions and blocks to the end of this one's (template merging).
  void Append(cEvent& other);
  // A handler of the same id with copies of the actions and blocks, through the script;
  // without a script it holds none.
  std::shared_ptr<cEvent> Clone() const;

  int type = kEventNone;
  std::vector<cScriptAction*> actions;  // owned
  std::vector<cScriptBlock*> blocks;    // owned, the `if` children
};
