/*
 * Backs the scene tests with an event script whose actions are heap strings passed around as
 * cScriptAction pointers, and a fixture that resets shared scene state. ParseAction and
 * CloneAction allocate such a string, Text casts it back and DeleteAction frees it, so a pointer
 * of other origin must not reach them. SetUp installs the fixture's script and TearDown takes it
 * out before that member is destroyed.
 */
#include "scene_test_support.h"

#include <algorithm>

#include "app/application.h"
#include "app/cursors.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "scene/glint_registry.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"


cScriptAction* cTestEventScript::ParseAction(stXmlDocument*, TiXmlNode* element) {
  std::string type;
  XmlGetString(element, "type", type);
  return reinterpret_cast<cScriptAction*>(new std::string(type));
}

void cTestEventScript::DeleteAction(cScriptAction* action) {
  delete reinterpret_cast<std::string*>(action);
}

cScriptAction* cTestEventScript::CloneAction(const cScriptAction* action) {
  return reinterpret_cast<cScriptAction*>(new std::string(Text(action)));
}

const std::string& cTestEventScript::Text(const cScriptAction* action) {
  return *reinterpret_cast<const std::string*>(action);
}

int cTestEventScript::GetActionCode(const cScriptAction* action) {
  return Text(action) == "AddToInventory" ? 8 : 93;
}

bool cTestEventScript::ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                                      int) {
  for (cScriptAction* a : actions) {
    // Break is not logged itself; the actions before it stay in the log, and false reports that
    // the list was cut short.
    if (Text(a) == "Break") return false;
    log.push_back(object->GetName() + ":" + Text(a));
  }
  return true;
}

int cLoggingObject::Count(int type) const {
  return int(std::count(events.begin(), events.end(), type));
}

stParsed::stParsed(const std::string& text) {
  XmlParseDocument(doc, text.c_str());
  node = doc.document ? doc.document->FirstChildElement() : nullptr;
}

void cSceneTest::SetUp() {
  SetSceneHost(nullptr);
  // These globals outlive a test, so each is put back to a known value before the next one runs.
  PlainSceneHost() = cPlainSceneHost();
  PlainSceneHost().locationFolder = kSceneFixtures;
  SetEventScript(&script);
  gOccluder = nullptr;
  gOcclusionCulling = false;
  gGlintRegistry.Clear();
  gGlintRegistry.period = 5.0f;
  gGlintRegistry.defaultGlint = true;
  gTextSubstitutions.clear();
  // Made once, since TearDown leaves it in place; SetPointer dereferences it.
  if (!gApplication->inputManager) gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
  SetPointer(-1000, -1000);
  RO50::NullRenderer::ClearDraws();
  RO50::pfTakeDbgCapture();
}

void cSceneTest::TearDown() {
  SetEventScript(nullptr);
  gGlintRegistry.Clear();
  PlainSceneHost() = cPlainSceneHost();
}

void cSceneTest::SetPointer(int x, int y) {
  gApplication->inputManager->pointer = {x, y};
}
