#pragma once
// The player aids' test kit: the game controller's set-up (GameTest) on the aids' settings
// fixture (the guide tree and file, three diaries, a 3 x 2 video gallery), with the panels'
// kit's event recorder and the static-text widget built for `type="text"` so the diaries' page
// counters are real.
#include <string>

#include "panels_test_support.h"
#include "scene/object_factory.h"
#include "widgets/static_text.h"

class AidsTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    RegisterObjectKind(GUI::cStaticText::kKind, []() -> cObject* { return new GUI::cStaticText(); });
    Make("../panels/aids/settings.xml");
    SetEventScript(&recorder);
    controller->Init();
  }
  void TearDown() override {
    InstallEventScript();
    GameTest::TearDown();
    RegisterObjectKind(GUI::cStaticText::kKind, nullptr);
  }
  cObject* Gui(const std::string& name) {
    return controller->GetMainGuiRoot()->FindChild(name, true);
  }
  // The text a diary's counter shows.
  static std::string CounterText(const GUI::cStaticText* counter) {
    return counter && counter->GetTextGraphic() ? counter->GetTextGraphic()->GetText() : "";
  }

  cEventRecorder recorder{GetScriptLanguage()};
};
