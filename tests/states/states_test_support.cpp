/*
 * Implements the recording services and the fixture that installs them for a test. Most services
 * append a line of text to calls, which a test reads back by prefix. The stepwise services take
 * their answers from queues filled by the test and report completion once these are empty, so a
 * state isn't kept waiting by default.
 */
#include "states_test_support.h"

#include "app/application.h"
#include "game/game_controller.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/text_graphic.h"
#include "scene/object.h"
#include "states/global_commands.h"


namespace {
// Not null, so it differs from a failed PlaySound; the other sound calls recognise it by address.
cSound* const kSoundMarker = reinterpret_cast<cSound*>(uintptr_t(0x5100));
}

// With {0.25} queued the first call gives 0.25 and the next ones 1.
float cRecordingStateServices::InitControllerStep() {
  Log("InitControllerStep");
  if (initFractions.empty()) return 1.0f;
  const float f = initFractions.front();
  initFractions.erase(initFractions.begin());
  return f;
}

bool cRecordingStateServices::CheckPlayersStep() {
  Log("CheckPlayersStep");
  if (checkSteps.empty()) return true;
  const bool done = checkSteps.front();
  checkSteps.erase(checkSteps.begin());
  return done;
}

float cRecordingStateServices::PreloadLocations(bool restore, bool all) {
  Log(std::string("PreloadLocations ") + (restore ? "1" : "0") + (all ? " 1" : " 0"));
  if (preloadFractions.empty()) return 1.0f;
  const float f = preloadFractions.front();
  preloadFractions.erase(preloadFractions.begin());
  return f;
}

// std::to_string writes six decimals, so a time of 0.5 is logged as 0.500000.
void cRecordingStateServices::GotoLocation(const std::string& id, float fadeTime,
                                           float appearTime) {
  Log("GotoLocation " + id + " " + std::to_string(fadeTime) + " " + std::to_string(appearTime));
}

cObject* cRecordingStateServices::LoadObjectFile(const std::string& path) {
  Log("LoadObjectFile " + path);
  // The :: is needed: without it the member would call itself without end.
  return ::LoadObjectFile(path);
}

void cRecordingStateServices::SendMessage(cObject* target, const std::string& message) {
  Log("SendMessage " + (target ? target->GetName() : std::string("null")) + " " + message);
}

cSound* cRecordingStateServices::PlaySound(const std::string& id) {
  Log("PlaySound " + id);
  // The failed attempt is logged but not counted as playing.
  if (id == "no_such_sound") return nullptr;
  ++playingSounds;
  return kSoundMarker;
}

void cRecordingStateServices::SetSoundVolume(cSound* sound, float volume) {
  if (sound == kSoundMarker) volumes.push_back(volume);
}

void cRecordingStateServices::ReleaseSound(cSound* sound) {
  if (sound != kSoundMarker) return;
  --playingSounds;
  volumes.push_back(-1);
}

// "PlaySound a" also finds "PlaySound ab".
std::vector<std::string> cRecordingStateServices::Calls(const std::string& prefix) const {
  std::vector<std::string> out;
  for (const std::string& c : calls)
    if (c.compare(0, prefix.size(), prefix) == 0) out.push_back(c);
  return out;
}

void cStatesTest::SetUp() {
  cSceneTest::SetUp();
  SetStateServices(&services);
  // Every state starts with the global commands, which the program adds at start-up.
  RegisterPanelCommands();
  RegisterStateCommands();
  RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  RO50::TRenderer::GetInstance()->SetWorldMatrix(RO50::TMat4::Identity());
  gApplication->viewMatrix = RO50::TMat4::Identity();
  gApplication->requestedStateId = kStateNone;
  gApplication->stateHistory.clear();
  // A fixed seed repeats the same random numbers in every run.
  gApplication->random.Seed(7);
}

void cStatesTest::TearDown() {
  // The services are a member of the fixture and die with it, so the global pointer must be
  // dropped here.
  SetStateServices(nullptr);
  RO50::TPlatform::GetInstance()->SetClock(nullptr);
  cSceneTest::TearDown();
}
