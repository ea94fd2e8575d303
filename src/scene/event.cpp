/*
 * Turns the `event` elements of object files into handlers and manages the script items they own.
 * An event sees its actions and blocks only as opaque pointers, so parsing, copying and deleting
 * them all go through the one script held in gScript. That script has to be set before events are
 * loaded if they are to hold anything, and must still be set when they die, since the destructor
 * frees through it.
 */
#include "scene/event.h"

#include "xml/xml_helpers.h"

// The position is the id, so the order must match enEventType: "OnTimer" stands at 8, the value of
// OnTimer.
const char* const gEventNames[kEventCount] = {
    "OnStart", "OnMouseDown", "OnMouseUp", "OnTransformEnd", "OnMouseEnter", "OnMouseLeave",
    "OnMouseClick", "OnUseItem", "OnTimer", "OnTimerEnd", "OnComplete", "OnShow", "OnHide",
    "OnAnimationEnd", "OnCutsceneStart", "OnCutsceneEnd", "OnEnterLocation",
    "OnLeaveLocation", "OnTutorialMessageClose", "OnDrop", "OnParticlesEnd", "OnVideoEnd",
    "OnMessage", "OnNotifyMessageClose", "OnHelpRequest", "OnEffectEnd", "OnSliderMoves",
    "OnMarker", "OnMarkerEnter", "OnMarkerLeave", "OnEnabled", "OnDisabled", "OnDragged",
    "OnDraggingStop", "OnSoundEnd", "OnSuccess", "OnFail", "OnReset", "OnRestored",
    "OnRenderToTextureEnd", "OnHideModalObject", "OnCheat"};

namespace {
iEventScript* gScript = nullptr;
}

void SetEventScript(iEventScript* script) { gScript = script; }
iEventScript* GetEventScript() { return gScript; }

enEventType EventTypeFromName(const std::string& name) {
  for (int i = 0; i < kEventCount; ++i)
    if (name == gEventNames[i]) return enEventType(i);
  return kEventNone;
}

cEvent::~cEvent() {
  if (!gScript) return;  // nothing can have been parsed without a script
  for (cScriptAction* a : actions) gScript->DeleteAction(a);
  for (cScriptBlock* b : blocks) gScript->DeleteBlock(b);
}

void cEvent::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  std::string name;
  if (!XmlGetString(element, "type", name)) return;
  type = EventTypeFromName(name);
  if (type == kEventNone || !gScript) return;
  for (TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
    // Comments and loose text are child nodes too; only elements can be actions or blocks.
    if (child->Type() != TiXmlNode::TINYXML_ELEMENT) continue;
    const std::string value = child->Value();
    if (value == "action") {
      // An action the script cannot parse comes back null and is left out, so the lists hold no
      // null from here.
      if (cScriptAction* a = gScript->ParseAction(doc, child)) actions.push_back(a);
    } else if (value == "if") {
      if (cScriptBlock* b = gScript->ParseBlock(doc, child)) blocks.push_back(b);
    }
  }
}

void cEvent::Append(cEvent& other) {
  actions.insert(actions.end(), other.actions.begin(), other.actions.end());
  blocks.insert(blocks.end(), other.blocks.begin(), other.blocks.end());
  // Both destructors would delete the same pointers if the other event kept them.
  other.actions.clear();
  other.blocks.clear();
}

std::shared_ptr<cEvent> cEvent::Clone() const {
  auto copy = std::make_shared<cEvent>();
  copy->type = type;
  if (!gScript) return copy;
  for (const cScriptAction* a : actions)
    if (cScriptAction* c = gScript->CloneAction(a)) copy->actions.push_back(c);
  for (const cScriptBlock* b : blocks)
    if (cScriptBlock* c = gScript->CloneBlock(b)) copy->blocks.push_back(c);
  return copy;
}
