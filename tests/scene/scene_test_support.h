#pragma once
// Shared set-up of the scene suites: the plain scene host pointed at the fixtures, a
// recording event script, objects that log their events, and XML parsed from text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scene/event.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

// ends in '/'. Inline, so that it is made before any file's own constant built from it (a
// plain global of another file might come later, by the order of linking).
inline const std::string kSceneFixtures = std::string(KS_FIXTURES) + "/scene/";

// Actions are their `type` text; running one logs "object:type"; "Break" stops the list.
class cTestEventScript : public iEventScript {
 public:
  cScriptAction* ParseAction(stXmlDocument*, TiXmlNode* element) override;
  cScriptBlock* ParseBlock(stXmlDocument*, TiXmlNode*) override { return nullptr; }
  void DeleteAction(cScriptAction* action) override;
  void DeleteBlock(cScriptBlock*) override {}
  int GetActionCode(const cScriptAction* action) override;
  std::string GetInventoryItem(const cScriptAction*) override { return std::string(); }
  const std::vector<cScriptAction*>* GetBlockActions(const cScriptBlock*, bool) override {
    return nullptr;
  }
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override;
  bool RunScriptBlock(cObject*, int, cScriptBlock*) override { return true; }
  cScriptAction* CloneAction(const cScriptAction* action) override;
  cScriptBlock* CloneBlock(const cScriptBlock*) override { return nullptr; }
  static const std::string& Text(const cScriptAction* action);

  std::vector<std::string> log;
};

// An object that records every event it receives.
class cLoggingObject : public cObject {
 public:
  void OnEvent(int type, bool recursive) override {
    events.push_back(type);
    cObject::OnEvent(type, recursive);
  }
  int Count(int type) const;
  std::vector<int> events;
};

// A parsed document and its first element; released with the holder.
struct stParsed {
  explicit stParsed(const std::string& text);
  ~stParsed() { XmlReleaseDocument(doc); }
  stXmlDocument doc;
  TiXmlNode* node = nullptr;
};

class cSceneTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void SetPointer(int x, int y);
  cTestEventScript script;
};
