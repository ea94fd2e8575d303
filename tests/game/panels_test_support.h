#pragma once
// The in-game panels' test kit: the game controller suites' set-up (GameTest) with a controller
// built and initialised from tests/fixtures/panels/game_settings.xml (a GUI with the inventory
// panel and the maker's container, the items and slot files, the item maker's tree), and an
// event recorder that notes every event an object with a handler for it hears, with the "$"
// flags up at that moment (so slot messages read as "$appear", "$put_to_slot" ...). The player
// aids' tests here use it, and so do the suites above the game folder (panels, states,
// mini-games), which reach it by this name.
#include <string>
#include <vector>

#include "game/inventory.h"
#include "game_test_support.h"
#include "scene/event.h"

class cEventRecorder : public iEventScript {
 public:
  struct stRecord {
    std::string object;
    int event = 0;
    std::vector<std::string> flags;  // the "$" flags that are true
  };
  explicit cEventRecorder(iEventScript& inner) : m_inner(inner) {}

  cScriptAction* ParseAction(stXmlDocument* doc, TiXmlNode* e) override {
    return m_inner.ParseAction(doc, e);
  }
  cScriptBlock* ParseBlock(stXmlDocument* doc, TiXmlNode* e) override {
    return m_inner.ParseBlock(doc, e);
  }
  void DeleteAction(cScriptAction* a) override { m_inner.DeleteAction(a); }
  void DeleteBlock(cScriptBlock* b) override { m_inner.DeleteBlock(b); }
  int GetActionCode(const cScriptAction* a) override { return m_inner.GetActionCode(a); }
  std::string GetInventoryItem(const cScriptAction* a) override {
    return m_inner.GetInventoryItem(a);
  }
  const std::vector<cScriptAction*>* GetBlockActions(const cScriptBlock* b, bool e) override {
    return m_inner.GetBlockActions(b, e);
  }
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    stRecord r;
    r.object = object ? object->GetName() : std::string();
    r.event = type;
    if (gApplication->gameController)
      for (const auto& [name, on] : gApplication->gameController->GetFlags())
        if (on && !name.empty() && name[0] == '$') r.flags.push_back(name);
    records.push_back(r);
    return m_inner.ExecuteActions(object, actions, type);
  }
  bool RunScriptBlock(cObject* object, int type, cScriptBlock* block) override {
    return m_inner.RunScriptBlock(object, type, block);
  }
  cScriptAction* CloneAction(const cScriptAction* a) override { return m_inner.CloneAction(a); }
  cScriptBlock* CloneBlock(const cScriptBlock* b) override { return m_inner.CloneBlock(b); }

  // Records of the object (any when empty) and event with the flag up (any when empty).
  size_t Count(const std::string& object, int event, const std::string& flag = "") const {
    size_t n = 0;
    for (const stRecord& r : records) {
      if ((!object.empty() && r.object != object) || r.event != event) continue;
      bool has = flag.empty();
      for (const std::string& f : r.flags) has = has || f == flag;
      n += has;
    }
    return n;
  }
  // The flags of the object's OnMessage records, in order, joined by " ".
  std::string Messages(const std::string& object) const {
    std::string out;
    for (const stRecord& r : records) {
      if (r.object != object || r.event != OnMessage) continue;
      for (const std::string& f : r.flags) out += (out.empty() ? "" : " ") + f;
    }
    return out;
  }
  void Clear() { records.clear(); }

  std::vector<stRecord> records;

 private:
  iEventScript& m_inner;
};

class PanelsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Make("../panels/game_settings.xml");
    SetEventScript(&recorder);
    controller->Init();
  }
  void TearDown() override {
    InstallEventScript();
    GameTest::TearDown();
  }
  cInventory& Inv() { return controller->inventory; }
  stInventoryItem& Def(const std::string& name) {
    stInventoryItem* item = Inv().FindDefinition(name);
    EXPECT_NE(item, nullptr) << name;
    static stInventoryItem none;
    return item ? *item : none;
  }
  cGraphics* Picture(const std::string& name) { return Def(name).picture; }
  cObject* Gui(const std::string& name) { return controller->GetMainGuiRoot()->FindChild(name, true); }

  cEventRecorder recorder{GetScriptLanguage()};
};
