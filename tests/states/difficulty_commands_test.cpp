// The custom-mode dialog's commands: the switches, the four sliders with their labels, the
// dialog filled from the settings, applying the difficulty to the mini-games, the abilities
// panel and the hint teleport window's answers.
#include "states/difficulty_commands.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/base/minigame_state.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/global_commands.h"
#include "states_test_support.h"
#include "widgets/slider.h"
#include "widgets/widgets.h"
#include "xml/xml_helpers.h"

namespace {

const enEventType kClick = enEventType(0);

class DifficultyCommandsTest : public cStatesTest {
 protected:
  void SetUp() override {
    cStatesTest::SetUp();
    RegisterWidgets();
    RO50::TPlatform::GetInstance()->GetStringTable()->Load(kStateFixtures +
                                                            "difficulty/strings.xml");
    controller = std::make_unique<cGameController>();
    gApplication->gameController = controller.get();
  }
  void TearDown() override {
    gApplication->gameController = nullptr;
    services.locationRoot = nullptr;
    room.reset();
    controller.reset();
    GetHintTeleportInfo() = stHintTeleportWindow();
    RO50::TPlatform::GetInstance()->GetStringTable()->Load("strings.xml");
    cStatesTest::TearDown();
  }
  // The dialog's location, made current.
  void LoadRoom(const std::string& file = "difficulty/dialog.xml") {
    room.reset(services.LoadObjectFile(kStateFixtures + file));
    ASSERT_NE(room, nullptr);
    services.locationRoot = room.get();
    dialog = room->FindChild("custom_dialog", true);
  }
  GUI::cSlider* Slider(const std::string& name) {
    return dynamic_cast<GUI::cSlider*>(room->FindChild(name, true));
  }
  std::string Label(const std::string& name) {
    cObject* label = room->FindChild(name, true);
    cGraphics* g = label ? label->GetGraphics(0) : nullptr;
    return g && g->GetTextGraphic() ? g->GetTextGraphic()->GetText() : "(no text)";
  }
  stCustomModeSettings& Custom() { return controller->customMode; }

  std::unique_ptr<cGameController> controller;
  std::unique_ptr<cObject> room;
  cObject* dialog = nullptr;
};

TEST_F(DifficultyCommandsTest, EachSwitchCommandSetsItsOwnSwitchOnly) {
  struct stCase {
    cGameState::tHandler on, off;
    bool stCustomModeSettings::*field;
  };
  const stCase cases[] = {
      {ShowTutorialOn, ShowTutorialOff, &stCustomModeSettings::tutorial},
      {ShowMapObjectivesOn, ShowMapObjectivesOff, &stCustomModeSettings::mapObjectives},
      {ShowInterestAreasOn, ShowInterestAreasOff, &stCustomModeSettings::interestAreas},
      {ShowPlusIndicatorOn, ShowPlusIndicatorOff, &stCustomModeSettings::plusIndicator},
      {ShowSparklesHopOn, ShowSparklesHopOff, &stCustomModeSettings::sparklesHop},
      {ShowContextualCursorsOn, ShowContextualCursorsOff,
       &stCustomModeSettings::contextualCursors},
      {ShowHelpMessagesOn, ShowHelpMessagesOff, &stCustomModeSettings::helpMessages},
      {HopPenaltyOn, HopPenaltyOff, &stCustomModeSettings::hopPenalty},
      {HintOn, HintOff, &stCustomModeSettings::hint},
      {GlittersOn, GlittersOff, &stCustomModeSettings::glitters},
      {SkipOn, SkipOff, &stCustomModeSettings::skip},
  };
  for (const stCase& c : cases) {
    Custom() = stCustomModeSettings();
    EXPECT_TRUE(c.off(kClick, nullptr));
    stCustomModeSettings expected;
    expected.*c.field = false;
    // Every other field keeps its default.
    for (const stCase& other : cases) EXPECT_EQ(Custom().*other.field, expected.*other.field);
    EXPECT_FLOAT_EQ(Custom().hintRecharge, 60.0f);
    EXPECT_TRUE(c.on(kClick, nullptr));
    EXPECT_TRUE(Custom().*c.field);
  }
  // Nothing reached the scripts and no flag was set.
  EXPECT_TRUE(services.Calls("SendMessage").empty());
  EXPECT_TRUE(controller->GetFlags().empty() || !controller->GetFlag("custom_mode"));
}

TEST_F(DifficultyCommandsTest, SliderPercentBecomesTimeAndLabel) {
  LoadRoom();
  struct stCase {
    cGameState::tHandler command;
    const char* slider;
    int percent;
    float stCustomModeSettings::*field;
    float stored;
    const char* label;
    const char* text;
  };
  const stCase cases[] = {
      {SkipTimeRechargeChange, "skip_time", 0, &stCustomModeSettings::skipRecharge, 1.0f,
       "text_skip_recharge", "Skip: 1 s"},
      {SkipTimeRechargeChange, "skip_time", 99, &stCustomModeSettings::skipRecharge, 100.0f,
       "text_skip_recharge", "Skip: 100 s"},
      {SkipTimeRechargeChange, "skip_time", 100, &stCustomModeSettings::skipRecharge, 100.0f,
       "text_skip_recharge", "Skip: 100 s"},
      {HintTimeRechargeChange, "hint_time", 29, &stCustomModeSettings::hintRecharge, 30.0f,
       "text_hint_recharge", "Hint: 30 s"},
      {GlintTimeChange, "glint_time", 50, &stCustomModeSettings::glintPeriod, 3.5f,
       "text_glint", "Glints every 3 s"},
      {GlintTimeChange, "glint_time", 100, &stCustomModeSettings::glintPeriod, 6.0f,
       "text_glint", "Glints every 6 s"},
      {HopsPenaltyTimeChange, "hop_time", 32, &stCustomModeSettings::hopPenaltyTime, 0.32f,
       "text_hop_penalty", "small penalty"},
      {HopsPenaltyTimeChange, "hop_time", 33, &stCustomModeSettings::hopPenaltyTime, 0.33f,
       "text_hop_penalty", "medium penalty"},
      {HopsPenaltyTimeChange, "hop_time", 65, &stCustomModeSettings::hopPenaltyTime, 0.65f,
       "text_hop_penalty", "medium penalty"},
      {HopsPenaltyTimeChange, "hop_time", 66, &stCustomModeSettings::hopPenaltyTime, 0.66f,
       "text_hop_penalty", "large penalty"},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(std::string(c.slider) + " at " + std::to_string(c.percent));
    GUI::cSlider* slider = Slider(c.slider);
    ASSERT_NE(slider, nullptr);
    slider->SetPercent(c.percent, false);
    EXPECT_TRUE(c.command(kClick, slider));
    EXPECT_FLOAT_EQ(Custom().*c.field, c.stored);
    EXPECT_EQ(Label(c.label), c.text);
  }
}

TEST_F(DifficultyCommandsTest, SliderCommandIgnoresWhatIsNoSlider) {
  LoadRoom();
  cObject* label = room->FindChild("text_skip_recharge", true);
  for (auto command : {SkipTimeRechargeChange, HintTimeRechargeChange, GlintTimeChange,
                       HopsPenaltyTimeChange}) {
    EXPECT_TRUE(command(kClick, label));
    EXPECT_TRUE(command(kClick, nullptr));
  }
  const stCustomModeSettings defaults;
  EXPECT_FLOAT_EQ(Custom().skipRecharge, defaults.skipRecharge);
  EXPECT_FLOAT_EQ(Custom().hintRecharge, defaults.hintRecharge);
  EXPECT_FLOAT_EQ(Custom().glintPeriod, defaults.glintPeriod);
  EXPECT_FLOAT_EQ(Custom().hopPenaltyTime, defaults.hopPenaltyTime);
  EXPECT_EQ(Label("text_skip_recharge"), "");
}

TEST_F(DifficultyCommandsTest, WithoutALocationTheTimeIsStillStored) {
  LoadRoom();
  GUI::cSlider* slider = Slider("hint_time");
  services.locationRoot = nullptr;
  slider->SetPercent(44, false);
  HintTimeRechargeChange(kClick, slider);
  EXPECT_FLOAT_EQ(Custom().hintRecharge, 45.0f);
  EXPECT_EQ(Label("text_hint_recharge"), "");
}

TEST_F(DifficultyCommandsTest, DialogRaisesNineSwitchMessagesInOrder) {
  LoadRoom();
  controller->SetFlag("custom_mode", true);  // the dialog shows the custom settings
  UpdateDifficultySettings(kClick, dialog);
  EXPECT_EQ(services.Calls("SendMessage"),
            (std::vector<std::string>{
                "SendMessage inteface_elements $objectives_check_true",
                "SendMessage inteface_elements $tutor_check_true",
                "SendMessage inteface_elements $areas_check_true",
                "SendMessage inteface_elements $plus_check_true",
                "SendMessage inteface_elements $cursors_check_true",
                "SendMessage inteface_elements $penalty_check_true",
                "SendMessage inteface_elements $enable_hint_check_true",
                "SendMessage inteface_elements $glints_check_true",
                "SendMessage inteface_elements $enable_skip_check_true"}));

  // Tutorial and glints off; the unreported switches change nothing.
  services.calls.clear();
  Custom().tutorial = false;
  Custom().glitters = false;
  Custom().sparklesHop = false;
  Custom().helpMessages = false;
  UpdateDifficultySettings(kClick, dialog);
  const std::vector<std::string> sent = services.Calls("SendMessage");
  ASSERT_EQ(sent.size(), 9u);
  EXPECT_EQ(sent[1], "SendMessage inteface_elements $tutor_check_false");
  EXPECT_EQ(sent[7], "SendMessage inteface_elements $glints_check_false");
  EXPECT_EQ(sent[8], "SendMessage inteface_elements $enable_skip_check_true");
}

TEST_F(DifficultyCommandsTest, DialogShowsTheStoredTimes) {
  LoadRoom();
  controller->SetFlag("custom_mode", true);  // the dialog shows the custom settings
  Custom().glintPeriod = 3.5f;
  Custom().hopPenaltyTime = 0.5f;
  Custom().hintRecharge = 45.0f;
  Custom().skipRecharge = 100.0f;
  UpdateDifficultySettings(kClick, dialog);
  EXPECT_EQ(Slider("glint_time")->percent, 50);
  EXPECT_EQ(Slider("hop_time")->percent, 50);
  EXPECT_EQ(Slider("hint_time")->percent, 45);
  EXPECT_EQ(Slider("skip_time")->percent, 100);
  EXPECT_EQ(Label("text_glint"), "Glints every 3 s");
  EXPECT_EQ(Label("text_hop_penalty"), "medium penalty");
  EXPECT_EQ(Label("text_hint_recharge"), "Hint: 45 s");
  EXPECT_EQ(Label("text_skip_recharge"), "Skip: 100 s");
  // Setting the sliders stored nothing: the times are as they were.
  EXPECT_FLOAT_EQ(Custom().hintRecharge, 45.0f);
  EXPECT_FLOAT_EQ(Custom().glintPeriod, 3.5f);

  // The recharge rule: a move of the slider now stores one second more than it shows (in
  // the dialog's draft, until OK).
  HintTimeRechargeChange(kClick, Slider("hint_time"));
  EXPECT_FLOAT_EQ(controller->customModeDraft.hintRecharge, 46.0f);
  EXPECT_FLOAT_EQ(Custom().hintRecharge, 45.0f);
}

TEST_F(DifficultyCommandsTest, DialogWithoutElementsStillWritesLabels) {
  LoadRoom("difficulty/dialog_without_elements.xml");
  controller->SetFlag("custom_mode", true);  // the dialog shows the custom settings
  UpdateDifficultySettings(kClick, dialog);
  EXPECT_TRUE(services.Calls("SendMessage").empty());
  EXPECT_EQ(Label("text_hint_recharge"), "Hint: 60 s");
  EXPECT_EQ(Label("text_glint"), "Glints every 5 s");
  EXPECT_EQ(Label("text_hop_penalty"), "medium penalty");
  EXPECT_EQ(Label("text_skip_recharge"), "Skip: 60 s");
}

TEST_F(DifficultyCommandsTest, SavedTimesNoIntHoldsAreBounded) {
  EXPECT_EQ(TruncateToInt(3.99f), 3);
  EXPECT_EQ(TruncateToInt(-0.5f), 0);
  EXPECT_EQ(TruncateToInt(1e20f), 2147483647);
  EXPECT_EQ(TruncateToInt(-1e20f), -2147483647 - 1);
  EXPECT_EQ(TruncateToInt(std::numeric_limits<float>::quiet_NaN()), 0);
  // A damaged save's time leaves the slider at its end.
  LoadRoom();
  controller->SetFlag("custom_mode", true);
  Custom().hintRecharge = std::numeric_limits<float>::infinity();
  UpdateDifficultySettings(kClick, dialog);
  EXPECT_EQ(Slider("hint_time")->percent, 100);
}

// Opened from another mode, the dialog shows that mode's settings (not the custom values left
// from an earlier custom game) in the draft that OK keeps as the custom ones: the normal
// mode's times with its glints and tutorial (whether the tutorial's flag is up or not), the
// advanced document's over them without glints and tutorial, no hint in expert mode; the
// penalty for wild clicks in every mode.
TEST_F(DifficultyCommandsTest, DialogOpenedFromAnotherModeShowsThatModesSettings) {
  XmlParseDocument(controller->gameSettings,
                   "<root><game_controller glints_period='4'><hint hint_time='60'/>"
                   "<multiclick click_delay='0.25'/></game_controller>"
                   "<default_minigame skip_time='30'/></root>");
  XmlParseDocument(controller->advancedSettings,
                   "<root><game_controller glints_period='6'><hint hint_time='90'/>"
                   "<multiclick click_delay='0.4'/></game_controller>"
                   "<default_minigame skip_time='45'/></root>");
  const stCustomModeSettings defaults = gCustomModeDefaults;
  gCustomModeDefaults.glitters = gCustomModeDefaults.hint = gCustomModeDefaults.skip = true;
  gCustomModeDefaults.glintPeriod = 4.0f;
  gCustomModeDefaults.hintRecharge = 60.0f;
  LoadRoom();
  struct {
    const char* mode;  // the mode's flag; "" for normal
    bool tutorialFlag;
    bool glints, tutorial, hint;
    int glintPercent, hintPercent, skipPercent;
  } cases[] = {
      {"", true, true, true, true, 60, 60, 30},
      {"", false, true, true, true, 60, 60, 30},
      {"advanced_mode", true, false, false, true, 100, 90, 45},
      {"expert_mode", false, false, false, false, 60, 60, 30},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("mode '") + c.mode + "'");
    controller->SetFlag("advanced_mode", std::string(c.mode) == "advanced_mode");
    controller->SetFlag("expert_mode", std::string(c.mode) == "expert_mode");
    controller->SetFlag("tutorial_enabled", c.tutorialFlag);
    // what an earlier custom game left
    Custom().glitters = !c.glints;
    Custom().hintRecharge = 7.0f;
    services.calls.clear();
    UpdateDifficultySettings(kClick, dialog);
    const std::vector<std::string> sent = services.Calls("SendMessage");
    ASSERT_EQ(sent.size(), 9u);
    const auto report = [](const char* name, bool on) {
      return std::string("SendMessage inteface_elements $") + name + (on ? "_true" : "_false");
    };
    EXPECT_EQ(sent[1], report("tutor_check", c.tutorial));
    EXPECT_EQ(sent[5], report("penalty_check", true));
    EXPECT_EQ(sent[6], report("enable_hint_check", c.hint));
    EXPECT_EQ(sent[7], report("glints_check", c.glints));
    EXPECT_EQ(sent[8], report("enable_skip_check", true));
    EXPECT_EQ(Slider("glint_time")->percent, c.glintPercent);
    EXPECT_EQ(Slider("hint_time")->percent, c.hintPercent);
    EXPECT_EQ(Slider("skip_time")->percent, c.skipPercent);
    // kept as the custom settings that OK applies; the stored ones are as they were
    EXPECT_EQ(controller->customModeDraft.glitters, c.glints);
    EXPECT_FLOAT_EQ(controller->customModeDraft.skipRecharge, float(c.skipPercent));
    EXPECT_EQ(Custom().glitters, !c.glints);
    EXPECT_FLOAT_EQ(Custom().hintRecharge, 7.0f);
  }
  // In the custom mode the dialog shows the custom settings as they are.
  controller->SetFlag("advanced_mode", false);
  controller->SetFlag("expert_mode", false);
  controller->SetFlag("custom_mode", true);
  Custom().hintRecharge = 7.0f;
  UpdateDifficultySettings(kClick, dialog);
  EXPECT_EQ(Slider("hint_time")->percent, 7);
  gCustomModeDefaults = defaults;
}

// The dialog's switches and sliders change its draft: cancelled (its close button or Escape
// hide it), whatever mode it was opened from, the stored custom settings are as they were,
// also when a mode is then chosen in the other dialog; its OK keeps what it shows.
TEST_F(DifficultyCommandsTest, CancelLeavesTheStoredCustomSettings) {
  LoadRoom();
  const auto same = [](const stCustomModeSettings& a, const stCustomModeSettings& b) {
    return a.tutorial == b.tutorial && a.mapObjectives == b.mapObjectives &&
           a.interestAreas == b.interestAreas && a.plusIndicator == b.plusIndicator &&
           a.sparklesHop == b.sparklesHop && a.contextualCursors == b.contextualCursors &&
           a.helpMessages == b.helpMessages && a.hopPenalty == b.hopPenalty &&
           a.hint == b.hint && a.glitters == b.glitters && a.skip == b.skip &&
           a.skipRecharge == b.skipRecharge && a.hintRecharge == b.hintRecharge &&
           a.hopPenaltyTime == b.hopPenaltyTime && a.glintPeriod == b.glintPeriod;
  };
  // The player's own custom settings, unlike any mode's.
  stCustomModeSettings stored;
  stored.tutorial = stored.glitters = stored.hint = false;
  stored.skipRecharge = 12.0f;
  stored.hintRecharge = 34.0f;
  stored.glintPeriod = 2.0f;
  stored.hopPenaltyTime = 0.9f;
  // The player's changes in the dialog: switches flipped, every slider moved.
  const auto change = [&] {
    for (auto off : {ShowTutorialOff, ShowMapObjectivesOff, HopPenaltyOff, SkipOff, GlittersOn})
      off(kClick, nullptr);
    for (const char* name : {"hint_time", "skip_time", "glint_time", "hop_time"}) {
      Slider(name)->SetPercent(77, false);
    }
    HintTimeRechargeChange(kClick, Slider("hint_time"));
    SkipTimeRechargeChange(kClick, Slider("skip_time"));
    GlintTimeChange(kClick, Slider("glint_time"));
    HopsPenaltyTimeChange(kClick, Slider("hop_time"));
  };
  for (const char* mode : {"", "advanced_mode", "custom_mode"}) {
    SCOPED_TRACE(std::string("opened from '") + mode + "'");
    for (const char* flag : {"advanced_mode", "custom_mode"})
      controller->SetFlag(flag, std::string(mode) == flag);
    Custom() = stored;
    dialog->SetVisible(true, 0, false);
    UpdateDifficultySettings(kClick, dialog);
    change();
    dialog->SetVisible(false, 0, false);  // cancelled
    EXPECT_TRUE(same(Custom(), stored));
    // A mode chosen afterwards (Normal, Advanced) keeps them too; so does a switch command
    // outside the dialog, which now reaches the stored settings themselves.
    ChangeDifficulty(kClick, nullptr);
    EXPECT_TRUE(same(Custom(), stored));
    HintOn(kClick, nullptr);
    EXPECT_TRUE(Custom().hint) << "no dialog on show: the stored settings";
  }
  // OK: the custom mode takes the draft.
  Custom() = stored;
  dialog->SetVisible(true, 0, false);
  UpdateDifficultySettings(kClick, dialog);
  change();
  const stCustomModeSettings shown = controller->customModeDraft;
  EXPECT_FALSE(shown.tutorial);
  EXPECT_FLOAT_EQ(shown.hintRecharge, 78.0f);
  controller->SetFlag("custom_mode", true);
  ChangeDifficulty(kClick, nullptr);
  EXPECT_TRUE(same(Custom(), shown));
  EXPECT_FLOAT_EQ(Custom().glintPeriod, float(77) / 20.0f + 1.0f);
}

TEST_F(DifficultyCommandsTest, ChangeDifficultyAppliesAndEveryMinigameRereadsOnce) {
  RegisterStates();
  gApplication->currentState = nullptr;
  auto* host = dynamic_cast<cCustomMGState*>(GetGameState(kStateCustomMinigame));
  ASSERT_NE(host, nullptr);
  controller->SetFlag("custom_mode", true);
  Custom().skipRecharge = 10.0f;
  host->SelectCustomMinigame("box_a", "minigame_stones", true);
  host->SelectCustomMinigame("box_b", "minigame_stones", true);
  ASSERT_EQ(host->GetInstances().size(), 2u);
  auto* registered = dynamic_cast<cMinigameState*>(GetGameState(16));
  ASSERT_NE(registered, nullptr);

  Custom().skipRecharge = 42.0f;
  Custom().hintRecharge = 30.0f;
  EXPECT_TRUE(ChangeDifficulty(kClick, nullptr));
  // Applied: the hint takes the custom recharge.
  EXPECT_FLOAT_EQ(controller->hint->rechargeTime, 30.0f);
  for (const auto& [name, instance] : host->GetInstances())
    EXPECT_FLOAT_EQ(instance->skipTime, 42.0f) << name;
  EXPECT_FLOAT_EQ(registered->skipTime, 42.0f);
  UnregisterStates();
}

TEST_F(DifficultyCommandsTest, AbilitiesPanelSelectsTheClickedAbility) {
  gApplication->gameController = nullptr;
  EXPECT_FALSE(GetItemFromAbilitiesPanel(kClick, nullptr));
  gApplication->gameController = controller.get();

  cObject slot;
  slot.SetName("ability_lamp");
  auto* picture = new cGraphics();
  picture->SetName("ability_lamp");
  slot.AddGraphics(picture);
  EXPECT_TRUE(GetItemFromAbilitiesPanel(kClick, &slot));
  EXPECT_EQ(controller->selectedItem, picture);
  // No slot: nothing selected.
  EXPECT_TRUE(GetItemFromAbilitiesPanel(kClick, nullptr));
  EXPECT_EQ(controller->selectedItem, nullptr);

  // A switched-off particle picture comes on and is selected; any other switched-off
  // picture stays off, and the selection refuses it as a locked item.
  picture->SetType(eGraphicsParticles);
  picture->SetEnabled(false);
  GetItemFromAbilitiesPanel(kClick, &slot);
  EXPECT_TRUE(picture->IsEnabled());
  EXPECT_EQ(controller->selectedItem, picture);
  GetItemFromAbilitiesPanel(kClick, nullptr);
  picture->SetType(eGraphicsImage);
  picture->SetEnabled(false);
  GetItemFromAbilitiesPanel(kClick, &slot);
  EXPECT_FALSE(picture->IsEnabled());
  EXPECT_EQ(controller->selectedItem, nullptr);
}

TEST_F(DifficultyCommandsTest, RefreshAbilitiesPanelFollowsTheList) {
  cObject panel;
  auto* lamp = new cObject();
  lamp->SetName("lamp");
  panel.AddChild(lamp);
  controller->abilitiesPanel = &panel;
  controller->abilities.GetEntries().push_back({"lamp", false});
  RefreshAbilitiesPanel(kClick, nullptr);
  EXPECT_FALSE(lamp->IsEnabled());
  controller->abilities.GetEntries()[0].enabled = true;
  RefreshAbilitiesPanel(kClick, nullptr);
  EXPECT_TRUE(lamp->IsEnabled());
  controller->abilitiesPanel = nullptr;
}

TEST_F(DifficultyCommandsTest, TeleportOkGoesToTheFoundLocation) {
  controller->defaultFadeTime = 0.4f;
  controller->locations["garden"];
  // No search has named a location yet: nowhere to go.
  EXPECT_TRUE(HintTeleportOk(kClick, nullptr));
  EXPECT_TRUE(controller->pendingLocation == controller->locations.end());

  GetHintTeleportInfo().name = "garden";
  EXPECT_TRUE(HintTeleportOk(kClick, nullptr));
  ASSERT_TRUE(controller->pendingLocation != controller->locations.end());
  EXPECT_EQ(controller->pendingLocation->first, "garden");
  EXPECT_FLOAT_EQ(controller->fadeOutTime, 0.4f);
  EXPECT_FLOAT_EQ(controller->appearTime, 0.4f);
  EXPECT_EQ(controller->scrollDirection, 0);
}

TEST_F(DifficultyCommandsTest, TeleportCancelHintsTheRememberedTarget) {
  cObject window;
  window.SetName("hint_teleport_window");
  cObject drawer;
  drawer.SetName("drawer");
  stHintTeleportWindow& info = GetHintTeleportInfo();
  info.window = &window;
  // Window shown, no target: the player still has to answer.
  HintTeleportCancel(kClick, nullptr);
  EXPECT_TRUE(services.Calls("StartHint").empty());
  // Window gone: the hint starts on no particular object.
  window.SetVisible(false, 0, false);
  HintTeleportCancel(kClick, nullptr);
  // A remembered target is hinted whatever the window does.
  window.SetVisible(true, 0, false);
  info.target = &drawer;
  HintTeleportCancel(kClick, nullptr);
  EXPECT_EQ(services.Calls("StartHint"),
            (std::vector<std::string>{"StartHint none", "StartHint drawer"}));
}
}  // namespace
