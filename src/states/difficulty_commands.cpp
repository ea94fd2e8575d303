// The difficulty and custom-mode dialog's commands, the abilities panel's and the hint teleport
// window's answers. Every state offers them. The switches and times they change are the game
// controller's custom-mode settings, which the controller saves and applies; the dialog is
// content built from objects, check boxes and sliders that talk to the game only through these
// commands.
#include <cmath>
#include <string>

#include "app/application.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/platform.h"
#include "platform/framework/str.h"
#include "platform/framework/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/difficulty_commands.h"
#include "states/global_commands.h"
#include "states/state_services.h"
#include "widgets/slider.h"
#include "xml/xml_helpers.h"

namespace {

// The value the player set on the slider that raised a command (where its marker stands, not
// the shown percent still catching up with a drag); false for anything that is no slider.
bool SliderPercent(cObject* target, int& percent) {
  if (!target || target->GetKind() != GUI::cSlider::kKind) return false;
  auto* slider = dynamic_cast<GUI::cSlider*>(target);
  if (!slider) return false;
  percent = slider->Chosen();
  return true;
}

// The label's first graphics shows text, looked up in the string table.
void WriteLabel(cObject* label, const std::string& text) {
  if (!label) return;
  if (cGraphics* g = label->GetGraphics(0)) g->SetText(text, true, true);
}

// A label of the current location's dialog, found by name from its root.
cObject* FindLocationLabel(const char* name) {
  cObject* root = StateServices().GetCurrentLocationRoot();
  return root ? root->ResolveReference(name) : nullptr;
}

GUI::cSlider* FindSlider(cObject* parent, const char* name) {
  cObject* found = parent ? parent->FindChild(name, true) : nullptr;
  return found && found->GetKind() == GUI::cSlider::kKind ? dynamic_cast<GUI::cSlider*>(found)
                                                          : nullptr;
}

// The custom dialog that opened the draft is still on show in the current location.
bool DraftOpen(cGameController& c) {
  if (c.customModeDraftDialog.empty()) return false;
  const cObject* dialog = FindLocationLabel(c.customModeDraftDialog.c_str());
  return dialog && dialog->IsVisible();
}

// What the dialog's switches and sliders change: the draft while its dialog shows, otherwise
// (a script outside the dialog) the stored settings themselves.
stCustomModeSettings& EditedSettings(cGameController& c) {
  return DraftOpen(c) ? c.customModeDraft : c.customMode;
}

// The four slider commands: the new time from the percent, then the label when it is there.
enum enDifficultyTime { kSkipTime, kHintTime, kGlintTime, kPenaltyTime };

const char* const kLabelNames[] = {"text_skip_recharge", "text_hint_recharge", "text_glint",
                                   "text_hop_penalty"};

std::string LabelTextFor(enDifficultyTime which, float value, int percent) {
  switch (which) {
    case kSkipTime:
      return NumberLabelText("skip_recharge_label", value);
    case kHintTime:
      return NumberLabelText("hint_recharge_label", value);
    case kGlintTime:
      return NumberLabelText("glitter_label", value);
    case kPenaltyTime:
      break;
  }
  return PenaltyLabelId(percent);
}

bool SliderTimeChange(cObject* target, enDifficultyTime which) {
  int p = 0;
  if (!SliderPercent(target, p)) return true;
  float value = 0;
  switch (which) {
    case kSkipTime:
    case kHintTime:
      value = RechargeTimeForPercent(p);
      break;
    case kGlintTime:
      value = float(p) / 20.0f + 1.0f;
      break;
    case kPenaltyTime:
      value = float(p) / 100.0f;
      break;
  }
  if (cGameController* c = Controller()) {
    stCustomModeSettings& s = EditedSettings(*c);
    float* fields[] = {&s.skipRecharge, &s.hintRecharge, &s.glintPeriod, &s.hopPenaltyTime};
    *fields[which] = value;
  }
  WriteLabel(FindLocationLabel(kLabelNames[which]), LabelTextFor(which, value, p));
  return true;
}

// One switch of the custom-mode settings.
bool SetSwitch(bool stCustomModeSettings::*field, bool on) {
  if (cGameController* c = Controller()) EditedSettings(*c).*field = on;
  return true;
}
}  // namespace

stCustomModeSettings CurrentModeAsCustom(cGameController& c) {
  if (c.IsCustomMode()) return c.customMode;
  // The normal mode's values as the settings gave them at the start.
  stCustomModeSettings s = gCustomModeDefaults;
  const bool advanced = c.IsAdvancedMode();
  const bool expert = c.IsExpertMode();
  // The harder modes' own document lays its times over them.
  const stXmlDocument& doc = advanced ? c.advancedSettings : c.gameSettings;
  if (TiXmlNode* node = doc.loaded ? XmlFindPath(doc, "root/game_controller") : nullptr) {
    XmlGetFloat(node, "glints_period", s.glintPeriod);
    XmlGetFloat(XmlFindPath(node, "hint"), "hint_time", s.hintRecharge);
    XmlGetFloat(XmlFindPath(node, "multiclick"), "click_delay", s.hopPenaltyTime);
  }
  // A mini-game's skip charges over the mode's default time.
  if (const float skip = c.GetSkipTime("root/default_minigame"); skip > 0) s.skipRecharge = skip;
  // Glints and the tutorial only in the normal mode (which the menu's Normal starts with its
  // tutorial); the hint in every mode but the expert one; the skip in all, and so is the
  // penalty for wild clicks in the hidden-object scenes.
  s.glitters = s.glitters && !advanced && !expert;
  s.tutorial = !advanced && !expert;
  s.hint = !expert;
  s.skip = true;
  s.hopPenalty = true;
  return s;
}

int TruncateToInt(float value) {
  // Saved times come from a file: a value no int holds must not reach the conversion.
  if (!(value > -2147483648.0f)) return value != value ? 0 : -2147483647 - 1;
  if (!(value < 2147483648.0f)) return 2147483647;
  return int(value);
}

float RechargeTimeForPercent(int percent) {
  return float(percent + 1 > 100 ? percent : percent + 1);
}

std::string NumberLabelText(const std::string& id, float value) {
  RO50::str text = RO50::TPlatform::GetInstance()->GetStringTable()->GetString(id);
  text.replace("VALUE", RO50::str::format("%d", TruncateToInt(value)).std());
  return text.std();
}

std::string PenaltyLabelId(int percent) {
  if (percent < 33) return "penalty_label_small";
  if (percent < 66) return "penalty_label_medium";
  return "penalty_label_large";
}

// ---- the switches ----
#define KS_SWITCH_COMMANDS(X)                                 \
  X(ShowTutorialOn, tutorial, true)                           \
  X(ShowTutorialOff, tutorial, false)                         \
  X(ShowMapObjectivesOn, mapObjectives, true)                 \
  X(ShowMapObjectivesOff, mapObjectives, false)               \
  X(ShowInterestAreasOn, interestAreas, true)                 \
  X(ShowInterestAreasOff, interestAreas, false)               \
  X(ShowPlusIndicatorOn, plusIndicator, true)                 \
  X(ShowPlusIndicatorOff, plusIndicator, false)               \
  X(ShowSparklesHopOn, sparklesHop, true)                     \
  X(ShowSparklesHopOff, sparklesHop, false)                   \
  X(ShowContextualCursorsOn, contextualCursors, true)         \
  X(ShowContextualCursorsOff, contextualCursors, false)       \
  X(ShowHelpMessagesOn, helpMessages, true)                   \
  X(ShowHelpMessagesOff, helpMessages, false)                 \
  X(HopPenaltyOn, hopPenalty, true)                           \
  X(HopPenaltyOff, hopPenalty, false)                         \
  X(HintOn, hint, true)                                       \
  X(HintOff, hint, false)                                     \
  X(GlittersOn, glitters, true)                               \
  X(GlittersOff, glitters, false)                             \
  X(SkipOn, skip, true)                                       \
  X(SkipOff, skip, false)

#define KS_SWITCH_COMMAND(name, field, on) \
  bool name(enEventType, cObject*) { return SetSwitch(&stCustomModeSettings::field, on); }
KS_SWITCH_COMMANDS(KS_SWITCH_COMMAND)
#undef KS_SWITCH_COMMAND

// ---- the sliders ----
bool SkipTimeRechargeChange(enEventType, cObject* target) {
  return SliderTimeChange(target, kSkipTime);
}
bool HintTimeRechargeChange(enEventType, cObject* target) {
  return SliderTimeChange(target, kHintTime);
}
bool GlintTimeChange(enEventType, cObject* target) { return SliderTimeChange(target, kGlintTime); }
bool HopsPenaltyTimeChange(enEventType, cObject* target) {
  return SliderTimeChange(target, kPenaltyTime);
}

// ---- the dialog ----
bool UpdateDifficultySettings(enEventType, cObject* target) {
  cGameController* c = Controller();
  if (!c || !target) return true;
  // The dialog works on a draft: opened from another mode it starts from that mode's
  // settings, which OK then keeps as the player's own; cancelled, it changes nothing.
  c->customModeDraft = CurrentModeAsCustom(*c);
  c->customModeDraftDialog = target->GetName();
  const stCustomModeSettings& s = c->customModeDraft;
  cObject* elements = target->FindChild("inteface_elements", true);
  // The check boxes follow the switches (sparkles and help messages have none).
  if (elements) {
    const std::pair<const char*, bool> switches[] = {
        {"$objectives_check", s.mapObjectives}, {"$tutor_check", s.tutorial},
        {"$areas_check", s.interestAreas},      {"$plus_check", s.plusIndicator},
        {"$cursors_check", s.contextualCursors}, {"$penalty_check", s.hopPenalty},
        {"$enable_hint_check", s.hint},         {"$glints_check", s.glitters},
        {"$enable_skip_check", s.skip}};
    for (const auto& [report, on] : switches)
      StateServices().SendMessage(elements, std::string(report) + (on ? "_true" : "_false"));
  }
  // The sliders show the times. The recharge sliders show the time itself while a move
  // stores percent + 1: a dialog left alone keeps the stored times.
  const struct {
    const char* slider;
    int percent;
    enDifficultyTime which;
    float value;
  } times[] = {
      {"hint_time", TruncateToInt(s.hintRecharge), kHintTime, s.hintRecharge},
      {"glint_time", TruncateToInt((s.glintPeriod - 1.0f) * 20.0f), kGlintTime, s.glintPeriod},
      {"hop_time", TruncateToInt(s.hopPenaltyTime * 100.0f), kPenaltyTime, s.hopPenaltyTime},
      {"skip_time", TruncateToInt(s.skipRecharge), kSkipTime, s.skipRecharge},
  };
  for (const auto& t : times) {
    if (GUI::cSlider* slider = FindSlider(elements, t.slider)) slider->SetPercent(t.percent, false);
    WriteLabel(target->FindChild(kLabelNames[t.which], true),
               LabelTextFor(t.which, t.value, t.percent));
  }
  return true;
}

void ChooseNormalMode() {
  if (cGameController* c = Controller()) {
    c->SetFlag("custom_mode", false);
    c->SetFlag("advanced_mode", false);
    c->SetFlag("expert_mode", false);
    c->SetFlag("tutorial_enabled", true);
  }
  ChangeDifficulty(enEventType{}, nullptr);
}

bool ChangeDifficulty(enEventType, cObject*) {
  if (cGameController* c = Controller()) {
    // The custom dialog's OK keeps what it shows; a mode chosen otherwise leaves the stored
    // custom settings alone.
    if (c->IsCustomMode() && DraftOpen(*c)) c->customMode = c->customModeDraft;
    c->customModeDraftDialog.clear();
    c->ApplyDifficultySettings();
  }
  for (int id = 0; id < kGameStateCount; ++id)
    if (cGameState* state = GetGameState(id)) state->OnDifficultyChanged();
  return true;
}

// ---- the abilities panel ----
bool GetItemFromAbilitiesPanel(enEventType, cObject* target) {
  cGameController* c = Controller();
  if (!c) return false;
  if (!target) {
    c->SelectInventoryItem(nullptr, true);
    return true;
  }
  cGraphics* item = GetItemGraphic(target, true, c->GetMainGuiRoot());
  // A particle picture that is switched off comes on; enabling restarts its effect when it
  // shows and has stopped.
  if (item && item->GetType() == eGraphicsParticles && !item->IsEnabled()) item->SetEnabled(true);
  c->SelectInventoryItem(item, true);
  return true;
}

bool RefreshAbilitiesPanel(enEventType, cObject*) {
  if (cGameController* c = Controller()) ApplyAbilityStates(c->abilities, c->abilitiesPanel);
  return true;
}

// ---- the hint teleport window ----
bool HintTeleportOk(enEventType, cObject*) {
  cGameController* c = Controller();
  const std::string& location = GetHintTeleportInfo().name;
  // No search has named a place yet: there is nowhere to go.
  if (c && !location.empty()) c->GotoLocation(location, c->defaultFadeTime, c->defaultFadeTime, 0);
  return true;
}

bool HintTeleportCancel(enEventType, cObject*) {
  const stHintTeleportWindow& info = GetHintTeleportInfo();
  if (!info.target && info.window && info.window->IsVisible()) return true;
  StateServices().StartHint(info.target);
  return true;
}
