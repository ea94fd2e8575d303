// Game modes and difficulty: applying the current mode's tuning to the hint, the glints and
// the click penalty, and the skip time of mini-games.
#include "game/game_controller.h"
#include "scene/glint_registry.h"

void cGameController::ApplyDifficultySettings() {
  if (IsCustomMode()) {
    gGlintRegistry.period = customMode.glintPeriod;
    // The hint keeps its charged fraction.
    hint->SetRechargeTime(customMode.hintRecharge);
    clickPenalty->clickDelay = customMode.hopPenaltyTime;
    gGlintRegistry.SetEnabled(customMode.glitters);
    if (!customMode.tutorial) SetFlag("tutorial_enabled", false);
    SetFlag("show_tutorial_request", customMode.tutorial);
    hint->SetEnabled(customMode.hint);
    // The slots are laid out again for the new settings.
    inventory.RefreshSlots();
  } else {
    // The mode's document: advanced settings in advanced mode, else the game settings.
    const stXmlDocument& doc = IsAdvancedMode() ? advancedSettings : gameSettings;
    TiXmlNode* node = doc.loaded ? XmlFindPath(doc, "root/game_controller") : nullptr;
    if (node) {
      float period = gGlintRegistry.period;
      float hintTime = hint->rechargeTime;
      float clickDelay = clickPenalty->clickDelay;
      XmlGetFloat(node, "glints_period", period);
      XmlGetFloat(XmlFindPath(node, "hint"), "hint_time", hintTime);
      XmlGetFloat(XmlFindPath(node, "multiclick"), "click_delay", clickDelay);
      gGlintRegistry.period = period;
      hint->SetRechargeTime(hintTime);
      clickPenalty->clickDelay = clickDelay;
    }
    // Glints only in the normal mode; without them no tutorial.
    const bool glints = !IsAdvancedMode() && !IsExpertMode();
    gGlintRegistry.SetEnabled(glints);
    if (!glints) SetFlag("tutorial_enabled", false);
    // The hint is off in expert mode only.
    hint->SetEnabled(!IsExpertMode());
    // A pending tutorial request ends with the mode change.
    SetFlag("show_tutorial_request", false);
  }
  inventory.RefreshModifyIndicators();
  RefreshItemMakerIndicators();
}

float cGameController::GetSkipTime(const std::string& path) {
  // The document.
  const stXmlDocument& doc =
      IsAdvancedMode() && advancedSettings.loaded ? advancedSettings : gameSettings;
  // The node's own skip_time, else the default mini-game's, else 0.
  float result = 0;
  if (doc.loaded) {
    TiXmlNode* node = XmlFindPath(doc.document, path);
    if (!node || !XmlGetFloat(node, "skip_time", result))
      XmlGetFloat(XmlFindPath(doc, "root/default_minigame"), "skip_time", result);
  }
  // Custom mode overrides.
  if (IsCustomMode()) result = customMode.skipRecharge;
  return result;
}
