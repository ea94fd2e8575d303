#include "states/collector_state.h"

#include "app/application.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/achievements_state.h"
#include "states/play_state.h"
#include "states/state_services.h"
#include "xml/xml_helpers.h"


void UpdateLocationScreen(const cGameState& state, float dt) {
  iStateServices& services = StateServices();
  if (state.lockDepth <= 0) services.UpdateScene(dt);
  services.UpdateController(dt);
}

void cCollectorState::Enter() {
  if (active) return;
  active = true;
  controller = gApplication->gameController;
  // From here until the main menu the player is in the replays, outside the play-through.
  // Its screen is noted only when shown: back from a replay the room may still be on screen.
  if (controller) {
    const std::string here = controller->GetCurrentLocationName();
    const bool onScreen = controller->GetLocationGameState(here) == GetStateId();
    controller->BeginReplays(GetStateId(), onScreen ? here : std::string());
  }
  // Nor does a pop-up of the play-through (or of the replay before) wait for the next replay.
  if (cAchievementsState* awards = GetAchievementsState()) awards->DropAwardMessages();
  ReturnToScreen();
  // Each button follows the flag of its name; its event fires only on a change.
  cObject* root = controller ? controller->GetActiveRoot() : nullptr;
  if (cObject* buttons = root ? root->ResolveReference(ButtonContainerName()) : nullptr) {
    // A handler may change the container's children: walk a copy.
    const std::vector<cObject*> children = buttons->GetChildren();
    for (cObject* button : children) button->SetEnabled(controller->GetFlag(button->GetName()), false);
  }
  // A preview whose animation is over goes.
  if (m_templates && m_preview && !m_preview->GetController()) {
    if (cObject* parent = m_preview->GetParent()) parent->RemoveChild(m_preview);
    delete m_preview;
    m_preview = nullptr;
  }
  // A mini-game played from here starts afresh next time.
  const auto& history = gApplication->stateHistory;
  if (!history.empty() && history.back() && IsMinigameStateId(history.back()->GetStateId()))
    history.back()->Reset();
}

void cCollectorState::ReturnToScreen() {
  if (!controller || m_screenLocation.empty()) return;
  const std::string current = controller->GetCurrentLocationName();
  if (current == m_screenLocation || controller->GetLocationGameState(current) == GetStateId())
    return;
  controller->GotoLocation(m_screenLocation, 0.0f, kReturnAppearTime, 0);
}

void cCollectorState::Leave() {
  if (active) active = false;
}

void cCollectorState::Reset() {
  cGameState::Reset();
  // A new game may discard the location tree both point into; they are only forgotten (the
  // tree owns them).
  m_templates = nullptr;
  m_preview = nullptr;
  m_screenLocation.clear();
}

bool cCollectorState::LaunchPreview(cObject* button) {
  if (!button) return false;
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, screenFile)) {
    pfWriteDbg("%s: cannot load the replay screen file\n", screenFile.c_str());
    XmlReleaseDocument(doc);
    return false;
  }
  bool attached = false;
  if (controller) {
    m_screenLocation = controller->GetCurrentLocationName();
    // The replay launched here returns here.
    controller->BeginReplays(GetStateId(), m_screenLocation);
  }
  RO50::TiXmlNode* node = XmlFindPath(doc, ("root/" + button->GetName()).c_str());
  if (!node) {
    pfWriteDbg("%s: no preview root/%s for the button\n", screenFile.c_str(),
               button->GetName().c_str());
  } else {
    auto* preview = new cObject();
    preview->LoadFromXml(&doc, node);
    preview->LoadResources();
    preview->SetSavingEnabled(false);
    m_preview = preview;
    m_templates = button->ResolveReference("templates");
    if (m_templates == button) m_templates = nullptr;  // a button named "templates" is not one
    if (m_templates) {
      while (m_templates->GetChildCount() > 0) {
        cObject* child = m_templates->GetChild(m_templates->GetChildCount() - 1);
        m_templates->RemoveChild(child);
        delete child;
      }
      if (cObject* parent = preview->GetParent()) parent->RemoveChild(preview);
      m_templates->AddChild(preview);
      attached = true;
    } else {
      // Nothing to show it in: the preview is not kept.
      pfWriteDbg("%s: no container 'templates' for the preview of '%s'\n", screenFile.c_str(),
                 button->GetName().c_str());
      delete preview;
      m_preview = nullptr;
    }
  }
  XmlReleaseDocument(doc);
  return attached;
}

namespace {
template <class T>
T* CurrentAs() {
  return dynamic_cast<T*>(gApplication->currentState);
}

bool LaunchMinigameCommand(enEventType, cObject* target) {
  if (cMGCollector* state = CurrentAs<cMGCollector>()) state->LaunchMinigame(target);
  return true;
}

bool LaunchHOCommand(enEventType, cObject* target) {
  if (cHOCollector* state = CurrentAs<cHOCollector>()) state->LaunchHO(target);
  return true;
}
}  // namespace

cMGCollector::cMGCollector() {
  screenFile = "gui/minigame_screen.xml";
  RegisterHandler("LaunchMinigame", LaunchMinigameCommand);
}

bool cMGCollector::LaunchMinigame(cObject* button) {
  if (!LaunchPreview(button)) return false;
  GetPreview()->OnEvent(OnRestored, false);
  return true;
}

cHOCollector::cHOCollector() {
  screenFile = "gui/ho_screen.xml";
  RegisterHandler("LaunchHO", LaunchHOCommand);
}

void cHOCollector::Enter() {
  // Back from a replay (or anywhere else): the game's own flags and variables again, before
  // the buttons read their flags; read from the replay's scratch maps, every button would be
  // greyed after a replay.
  if (cGameController* c = gApplication->gameController) c->secondMapsInUse = false;
  cCollectorState::Enter();
}

bool cHOCollector::LaunchHO(cObject* button) {
  if (controller) {
    controller->secondMapsInUse = true;
    controller->ClearSecondMaps();
  }
  if (!LaunchPreview(button)) return false;
  GetPreview()->OnEvent(OnRestored, false);
  GetPreview()->OnEvent(OnStart, true);
  return true;
}
