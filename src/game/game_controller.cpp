#include "game/game_controller.h"

#include "app/application.h"
#include "scene/event.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "script/action_executor.h"
#include "script/event_script.h"
#include "script/script_action.h"

cGameController::cGameController() {
  SetSceneHost(&sceneHost);
  // Object files read from now on carry their scripts.
  InstallEventScript();
  SetFlag("$demo_version", false);
  SetFlag("$survey_version", false);
  SetFlag("$mac_os_x", false);
}

cGameController::~cGameController() {
  ClearContinuations();
  if (&SceneHost() == &sceneHost) SetSceneHost(nullptr);
}

// ---- flags and variables ----

bool cGameController::GetFlag(const std::string& name) const {
  const tFlagMap& flags = ActiveFlags();
  auto it = flags.find(name);
  return it != flags.end() && it->second;
}

void cGameController::SetFlag(const std::string& name, bool value) {
  if (name.empty()) return;
  ActiveFlags()[name] = value;
}

int32_t cGameController::GetIntVar(const std::string& name) const {
  bool found;
  return FindIntVar(name, found);
}

int32_t cGameController::FindIntVar(const std::string& name, bool& found) const {
  const tIntVarMap& vars = ActiveIntVars();
  auto it = vars.find(name);
  found = it != vars.end();
  return found ? it->second : 0;
}

void cGameController::ModifyIntVar(const std::string& name, int32_t operand, int operation) {
  if (name.empty()) return;
  tIntVarMap& vars = ActiveIntVars();
  auto it = vars.find(name);
  // Sums, differences and products wrap around in 32 bits: computed unsigned, where
  // overflow is defined, and converted back.
  const uint32_t v = uint32_t(operand);
  if (it == vars.end()) {
    int32_t initial = 0;
    switch (operation) {
      case kVarSet:
      case kVarAdd:
        initial = operand;
        break;
      case kVarSubtract:
        initial = int32_t(0u - v);
        break;
      case kVarRandom:
        // A random draw below 0 has no value: the variable starts at 0.
        if (v != 0) initial = int32_t(gApplication->random.Rand32() % v);
        break;
      default:
        break;
    }
    vars.emplace(name, initial);
    return;
  }
  int32_t& x = it->second;
  const uint32_t ux = uint32_t(x);
  switch (operation) {
    case kVarSet:
      x = operand;
      break;
    case kVarAdd:
      x = int32_t(ux + v);
      break;
    case kVarSubtract:
      x = int32_t(ux - v);
      break;
    case kVarMultiply:
      x = int32_t(ux * v);
      break;
    case kVarDivide:
      if (operand > 0) x /= operand;  // truncates toward zero
      break;
    case kVarRemainder:
      if (operand > 0) x %= operand;  // takes the sign of x
      break;
    case kVarRandom:
      if (v != 0) x = int32_t(gApplication->random.Rand32() % v);
      break;
    default:
      break;
  }
}

void cGameController::ResetFlags() {
  for (auto& [name, value] : m_flags)
    if (name.empty() || name[0] != '$') value = false;
}

void cGameController::ResetIntVars() {
  for (auto& [name, value] : m_intVars)
    if (name.empty() || name[0] != '$') value = 0;
}

void cGameController::UpdateRandomFlags() {
  static const char* const kNames[] = {"$random_flag_00", "$random_flag_01",
                                       "$random_flag_02", "$random_flag_03"};
  const int r = gApplication->random.RandRange(0, 3);
  for (int i = 0; i < 4; ++i) SetFlag(kNames[i], i == r);
}

void cGameController::SendMessage(cObject* target, const std::string& message, bool recurent) {
  if (!target) return;
  SetFlag(message, true);
  target->OnEvent(OnMessage, recurent);
  SetFlag(message, false);
}

// ---- continuations ----

void cGameController::ParkContinuation(cObject* object, int eventType, cScriptAction* action) {
  if (!action) return;
  ++action->parkCount;
  m_continuations.push_back({object, action, eventType, false});
}

void cGameController::RunContinuations() {
  if (m_continuations.empty()) return;
  const size_t count = m_continuations.size();
  for (size_t i = 0; i < count; ++i) {
    // Copied: running the action may park more records and move the list.
    const stContinuation record = m_continuations[i];
    if (record.dropped) continue;
    ExecuteActions(record.object, {record.action}, record.eventType);
  }
  ClearContinuations();
}

void cGameController::ClearContinuations() {
  for (stContinuation& record : m_continuations)
    if (!record.dropped) --record.action->parkCount;
  m_continuations.clear();
}

void cGameController::ForgetAction(const cScriptAction* action) {
  for (stContinuation& record : m_continuations) {
    if (record.dropped || record.action != action) continue;
    record.dropped = true;
    --record.action->parkCount;
  }
}

void cGameController::ForgetObject(const cObject* object) {
  for (stContinuation& record : m_continuations) {
    if (record.dropped || record.object != object) continue;
    record.dropped = true;
    --record.action->parkCount;
  }
}

// ---- location and input stand-ins ----

void cGameController::ResolveLocationPath(std::string& path) {
  path = sceneHost.ResolveLocationPath(path);
}

void cGameController::RegisterLocationLink(const std::string&) {
  // TODO: append to the current location record's linked locations once the location map
  // exists (it comes with the location switch); until then there is no current record.
}

cObject* cGameController::GetActiveRoot() const {
  return sceneHost.modalStack.empty() ? sceneHost.locationRoot : sceneHost.modalStack.back();
}

cObject* cGameController::GetCurrentLocationRoot() const { return sceneHost.locationRoot; }

std::string cGameController::GetCurrentLocationName() const {
  return GetCurrentLocationRoot() ? m_currentLocationName : std::string();
}

bool cGameController::IsInputAllowed() const { return sceneHost.inputAllowed; }

bool cGameController::IsInventoryItemComplete(const std::string&) const {
  // TODO: ask the inventory (cInventory::FindEntryByName) once the player aids exist.
  return false;
}
