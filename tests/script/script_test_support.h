#pragma once
// Shared set-up of the script tests: a game controller installed in the application, the
// script language installed in the scene, and helpers that parse snippets of object files.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/application.h"
#include "game/game_controller.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "script/event_script.h"
#include "script/script_action.h"
#include "xml/xml_helpers.h"

// Parses one element given as text (an `action`, an `if`, an `object`) and keeps its document.
class cSnippet {
 public:
  explicit cSnippet(const std::string& text) { XmlParseDocument(m_doc, text.c_str()); }
  ~cSnippet() { XmlReleaseDocument(m_doc); }
  cSnippet(const cSnippet&) = delete;
  cSnippet& operator=(const cSnippet&) = delete;
  TiXmlNode* Root() const { return m_doc.document ? m_doc.document->RootElement() : nullptr; }
  stXmlDocument* Doc() { return &m_doc; }

 private:
  stXmlDocument m_doc;
};

// The object tree of a fixture file (its root/object), owned by the caller; null when the
// file does not load.
inline std::unique_ptr<cObject> LoadObjectFixture(const std::string& name) {
  stXmlDocument doc;
  std::unique_ptr<cObject> object;
  if (XmlLoadDocument(doc, std::string(KS_FIXTURES "/script/") + name))
    if (TiXmlNode* node = XmlFindPath(doc, "root/object")) {
      object = std::make_unique<cObject>();
      object->LoadFromXml(&doc, node);
    }
  XmlReleaseDocument(doc);
  return object;
}

// The object tree of an `object` element given as text.
inline std::unique_ptr<cObject> LoadObjectSnippet(const std::string& text) {
  cSnippet snippet(text);
  auto object = std::make_unique<cObject>();
  object->LoadFromXml(snippet.Doc(), snippet.Root());
  return object;
}

// One action record parsed from text.
inline std::unique_ptr<cScriptAction> ParseSnippet(const std::string& text) {
  cSnippet snippet(text);
  auto action = std::make_unique<cScriptAction>();
  ParseAction(snippet.Root(), *action);
  return action;
}

// A fresh controller in gApplication (which makes its scene host the scene's), the script
// language installed in the scene, no current state and no switch requested.
class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    controller = std::make_unique<cGameController>();
    gApplication->gameController = controller.get();
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateNone;
    gApplication->random.Seed(7);
    InstallEventScript();
  }
  void TearDown() override {
    gApplication->gameController = nullptr;
    gApplication->currentState = nullptr;
    gApplication->requestedStateId = kStateNone;
    controller.reset();
  }
  std::unique_ptr<cGameController> controller;
};
