#include "states/cutscene_state.h"

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "media/sound_manager.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/glint_registry.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/cutscene_player.h"
#include "states/state_services.h"
#include "xml/xml_helpers.h"

namespace {

cObject* LocationRoot() {
  cGameController* c = Controller();
  return c ? c->GetCurrentLocationRoot() : nullptr;
}

cObject* CutsceneObject() {
  cGameController* c = Controller();
  return c ? c->cutsceneObject : nullptr;
}

void PauseMusicAndAmbience(bool pause) {
  cSoundManager* sounds = gApplication->soundManager;
  if (!sounds) return;
  sounds->PauseGroup(pause, "music", false);
  sounds->PauseGroup(pause, "ambient", false);
}

// The states a saved cut-scene does not return to: the screens around the play, this state,
// the collapse match-three and the shop.
bool IsNonPlayState(int id) {
  return IsScreenStateId(id) || id == kStateCutscene || id == kStateMatch3Collapse ||
         id == kStateShop;
}
}  // namespace

void cCutsceneState::stDocumentDeleter::operator()(stXmlDocument* doc) const {
  XmlReleaseDocument(*doc);
  delete doc;
}

cCutsceneState::stPlayerCall::~stPlayerCall() {
  if (--state.m_playerCalls == 0) state.m_droppedPlayers.clear();
}

cCutsceneState::cCutsceneState() = default;
cCutsceneState::~cCutsceneState() = default;

void cCutsceneState::MakePlayer(const std::string& path) {
  DropPlayer();
  m_player = std::make_unique<cCutscenePlayer>(path, m_template.get());
  renderGui = m_player->renderGui;
}

void cCutsceneState::DropPlayer() {
  if (!m_player) return;
  if (m_playerCalls > 0) m_droppedPlayers.push_back(std::move(m_player));
  m_player.reset();
}

void cCutsceneState::LockInput() {
  cGameController* c = Controller();
  if (!c) return;
  c->SetObjectUnderCursor(nullptr);
  c->AllowInput(false, true, 0);
}

void cCutsceneState::StartCutscene(const std::string& path) {
  MakePlayer(path);
  // No input, no glints and, where the scene asks for it, no music while it plays.
  LockInput();
  gGlintRegistry.SetEnabled(false);
  if (m_player->pauseMusic) PauseMusicAndAmbience(true);
  // The location's scripts hear the start.
  if (cObject* root = LocationRoot()) root->OnEvent(OnCutsceneStart, true);
  // A start while a cut-scene plays chains onto it.
  cGameState* current = gApplication->currentState;
  const enGameStateId requested = gApplication->requestedStateId;
  if (current && current->GetStateId() == kStateCutscene) {
    chained = true;
  } else if (requested == kStateCutscene) {
    // A second start in the frame that requested this state replaces the first cut-scene:
    // it returns where the first one would have, with the first one's autosave.
    return;
  } else {
    // A fresh start: a chain that a switch cut short is over.
    chained = false;
    previousState = requested != kStateNone ? int(requested)
                    : current                ? int(current->GetStateId())
                                             : int(kStateNone);
    gApplication->requestedStateId = kStateCutscene;
    m_savesGame = previousState != kStateMainMenu;
  }
  // An autosave at the next frame, except from the main menu or for a chained cut-scene.
  if (m_savesGame && !chained) savePending = true;
}

void cCutsceneState::Update(float dt) {
  cGameController* c = Controller();
  // The autosave of a cut-scene start also stores the sounds the scene plays.
  if (savePending) {
    cSoundManager* sounds = gApplication->soundManager;
    if (sounds) sounds->SetSaveSounds(true);
    if (c) c->SaveGame();
    if (sounds) sounds->SetSaveSounds(false);
    savePending = false;
  }
  // A cut-scene that could not be made ends at once, back in play.
  if (!m_player) {
    if (c) c->AllowInput(true, true, 0);
    gApplication->requestedStateId = kStatePlay;
    return;
  }
  // Each step may start another cut-scene: the player is looked up again after each.
  {
    stPlayerCall call(*this);
    m_player->Update(dt);
  }
  StateServices().UpdateScene(dt);
  if (cObject* object = CutsceneObject()) object->Update(dt);
  if (m_player && m_player->time > m_player->duration) Finish();
}

void cCutsceneState::Finish() {
  DropPlayer();
  RestoreAfterCutscene();
  // Stay only for a cut-scene that the location's OnCutsceneEnd started; a replacement
  // that has ended returns where the first cut-scene came from.
  const bool next = m_player != nullptr;
  chained = false;
  // The end of a cut-scene, played out or skipped, is saved: a load after it must not play
  // it again. A chained one saves its own start, which is this one's end.
  if (next) {
    if (m_savesGame) savePending = true;
    return;
  }
  const enGameStateId back =
      IsValidStateId(previousState) ? enGameStateId(previousState) : kStatePlay;
  gApplication->requestedStateId = back;
  previousState = kStateNone;
  if (m_savesGame) SaveAsReturnedTo(back);
  m_savesGame = false;
}

void cCutsceneState::SaveAsReturnedTo(enGameStateId id) {
  cGameController* c = Controller();
  cGameState* returned = GetGameState(id);
  if (!c || !returned || !returned->IsSavingEnabled()) return;
  // The save names the current state: it is the one the game goes back to now, so that a
  // load resumes there and not in this state.
  cGameState* current = gApplication->currentState;
  gApplication->currentState = returned;
  c->SaveGame();
  gApplication->currentState = current;
}

void cCutsceneState::GiveSceneBack() {
  cGameController* c = Controller();
  // a. and b.
  if (c) {
    c->AllowInput(true, true, 0);
    const bool glints = !c->IsAdvancedMode() && !c->IsExpertMode() &&
                        (!c->IsCustomMode() || c->customMode.glitters);
    gGlintRegistry.SetEnabled(glints);
  }
  // c. Whether or not the cut-scene paused them.
  PauseMusicAndAmbience(false);
}

void cCutsceneState::RestoreAfterCutscene() {
  GiveSceneBack();
  cGameController* c = Controller();
  // d.
  if (cObject* root = LocationRoot()) root->OnEvent(OnCutsceneEnd, true);
  // e.
  if (c && c->pendingLocation != c->locations.end()) c->resetHistoryOnNextSwitch = true;
}

void cCutsceneState::Draw() {
  if (cObject* root = LocationRoot()) {
    gOcclusionCulling = true;
    root->Draw();
    gOcclusionCulling = false;
  }
  if (cObject* object = CutsceneObject()) object->Draw();
  iStateServices& services = StateServices();
  if (renderGui) services.DrawController(false);
  if (m_player) {
    stPlayerCall call(*this);
    m_player->Draw();
  }
  services.DrawLocationTransition();
}

void cCutsceneState::Enter() {
  if (active) return;
  cGameState::Enter();
  if (cObject* object = CutsceneObject()) object->LoadResources();
  LockInput();
  // A cut-scene resumed by a load comes in here without its start: the scene is made ready
  // for it as a start would.
  if (m_player) {
    gGlintRegistry.SetEnabled(false);
    if (m_player->pauseMusic) PauseMusicAndAmbience(true);
  }
}

void cCutsceneState::Leave() {
  if (!active) return;
  active = false;
  // A cut-scene cut short by a switch of state or location ends without its OnCutsceneEnd
  // and without a return, but the input, glints and sounds it took are given back: nothing
  // else would unlock the input.
  if (m_player) GiveSceneBack();
  DropPlayer();
  chained = false;
  m_savesGame = false;
  if (cObject* object = CutsceneObject()) object->UnloadResources();
  previousState = kStateNone;
  gApplication->RemoveStateFromHistory(kStateCutscene);
}

void cCutsceneState::LoadConfig() {
  if (loaded) return;
  controller = Controller();
  if (controller && controller->gameSettings.loaded) {
    std::string file;
    if (RO50::TiXmlNode* element = XmlFindPath(controller->gameSettings, "root/cutscene");
        element && XmlGetString(element, "template", file) && !file.empty()) {
      m_template.reset(new stXmlDocument);
      if (!XmlLoadDocument(*m_template, file)) {
        pfWriteDbg("game settings: cutscene template '%s' could not be read; cut-scenes read "
                   "their own files alone\n", file.c_str());
        m_template.reset();
      }
    }
  }
  loaded = true;
}

void cCutsceneState::SaveState(cPropertyBag& bag) {
  if (!m_player || IsNonPlayState(previousState)) {
    bag.SetBool("cutscene", false);
    return;
  }
  bag.SetBool("cutscene", true);
  bag.SetString("cutscene_source", m_player->file);
  bag.SetFloat("cutscene_time", m_player->time);
  bag.SetInt("cutscene_prev_state", previousState);
}

void cCutsceneState::DescribeSavedState(cSavedLayout& layout) const {
  std::vector<int32_t> returns;
  for (int32_t id = 0; id <= kStateNone; ++id) returns.push_back(id);
  layout.Bool("cutscene")
      .Text("cutscene_source")
      .Float("cutscene_time", 0, 3.4e38f)
      .IntOf("cutscene_prev_state", returns);
}

void cCutsceneState::LoadState(cPropertyBag& bag) {
  bool running = false;
  if (!bag.GetBool("cutscene", running) || !running) return;
  std::string source;
  int32_t previous = kStateNone;
  bag.GetString("cutscene_source", source);
  bag.GetInt("cutscene_prev_state", previous);
  if (!IsValidStateId(previous) && previous != kStateNone) {
    pfWriteDbg("cutscene: cutscene_prev_state %d not in 0..34, returning to play\n",
               int(previous));
    previous = kStatePlay;
  }
  previousState = previous;
  if (source.empty()) return;
  // Over the template, as it started: a restored cut-scene keeps its bars, fonts and the
  // template's buttons (a conversation could not be advanced without them).
  MakePlayer(source);
  float time = 0;
  bag.GetFloat("cutscene_time", time);
  // A cut-scene's clock runs from 0: a time before it would hold the screen (and the input)
  // for as long before the first line, so it starts from the beginning.
  if (time < 0) {
    pfWriteDbg("cutscene: cutscene_time %g before the start, playing from the beginning\n",
               double(time));
    time = 0;
  }
  m_player->time = time;
  // Its start was saved: its end is saved too.
  m_savesGame = true;
  // Shows the subtitle at the restored time and starts its voice-over.
  stPlayerCall call(*this);
  m_player->Update(0.01f);
}

void cCutsceneState::Reset() {
  DropPlayer();
  m_template.reset();
  chained = false;
  savePending = false;
  m_savesGame = false;
  previousState = kStateNone;
  cGameState::Reset();
}
