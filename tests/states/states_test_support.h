#pragma once
// Set-up of the start-up screen tests: state services that record every call (and answer
// from settable fields), the scene suite's plain host, and the fixtures of this suite.
#include <string>
#include <vector>

#include "scene_test_support.h"
#include "states/state_services.h"

// ends in '/'. Inline, so that it is made before any file's own constant built from it (a
// plain global of another file might come later, by the order of linking).
inline const std::string kStateFixtures = std::string(KS_FIXTURES) + "/states/";

class cRecordingStateServices : public iStateServices {
 public:
  void LoadCursors(const std::string& path) override { Log("LoadCursors " + path); }
  void ShowCursor(bool show) override { Log(show ? "ShowCursor 1" : "ShowCursor 0"); }
  bool AnyMouseButtonPressed() override { return mousePressed; }
  bool SpacePressed() override { return spacePressed; }
  bool EscapePressed() override { return escapePressed; }
  void InitParticles() override { Log("InitParticles"); }
  float InitControllerStep() override;
  void RunLua(const std::string& text) override { Log("RunLua " + text); }
  bool HasUsers() override { return hasUsers; }
  bool CheckPlayersStep() override;
  float PreloadLocations(bool restore, bool all) override;
  void LoadGlobalSave() override { Log("LoadGlobalSave"); }
  void ReadLocationAhead(const std::string& id) override { Log("ReadLocationAhead " + id); }
  void GrowRenderTargetPool() override { Log("GrowRenderTargetPool"); }
  void ApplySettings() override { Log("ApplySettings"); }
  void GotoLocation(const std::string& id, float fadeTime, float appearTime) override;
  cObject* LoadObjectFile(const std::string& path) override;
  void SendMessage(cObject* target, const std::string& message) override;
  cObject* GetCurrentLocationRoot() override { return locationRoot; }
  void UpdateGui(float) override { Log("UpdateGui"); }
  void UpdateScene(float) override { Log("UpdateScene"); }
  void UpdateController(float) override { Log("UpdateController"); }
  void DrawLocationTransition() override { Log("DrawLocationTransition"); }
  void DrawController(bool item) override { Log(item ? "DrawController 1" : "DrawController 0"); }
  cObject* FindHintTarget() override {
    Log("FindHintTarget");
    return hintTarget;
  }
  void StartHint(cObject* target) override {
    Log("StartHint " + (target ? target->GetName() : std::string("none")));
  }
  void SetStaticText(cObject& widget, const std::string& text) override {
    Log("SetStaticText " + widget.GetName() + " " + text);
  }
  // A sound is a marker pointer that is never dereferenced.
  cSound* PlaySound(const std::string& id) override;
  void SetSoundVolume(cSound* sound, float volume) override;
  void ReleaseSound(cSound* sound) override;

  void Log(const std::string& line) { calls.push_back(line); }
  // The calls whose text begins with prefix.
  std::vector<std::string> Calls(const std::string& prefix) const;

  std::vector<std::string> calls;
  bool mousePressed = false;
  bool spacePressed = false;
  bool escapePressed = false;
  bool hasUsers = false;
  // Answers of CheckPlayersStep, in turn; true once they are used up.
  std::vector<bool> checkSteps;
  // Answers of InitControllerStep, in turn; 1 once they are used up.
  std::vector<float> initFractions;
  // Answers of PreloadLocations, in turn; 1 once they are used up.
  std::vector<float> preloadFractions;
  cObject* locationRoot = nullptr;
  // The answer of FindHintTarget.
  cObject* hintTarget = nullptr;
  // Volumes set on the playing sound, in order; -1 marks a release.
  std::vector<float> volumes;
  int playingSounds = 0;
};

class cStatesTest : public cSceneTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  cRecordingStateServices services;
};
