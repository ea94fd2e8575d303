#pragma once
// cGameController: the state of one play-through. The application creates exactly one and
// reaches it through gApplication->gameController.
//
// Built so far: the script flags and integer variables (two pairs of maps behind a switch),
// the messages to scripts (SendMessage), the per-frame random flags, and the continuation list
// that parks script actions for the next update. The settings documents, the locations and
// their switching, the modal stack, the cursor item and the GUI tree come next; until then the
// location queries below answer from the fields of the controller's scene host (sceneHost),
// and the parse-time settings keep their defaults.
//
// On creation the controller installs its scene host (withdrawn again when it is deleted) and
// the script language, so that object files loaded from then on run their scripts.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/controller_scene_host.h"

class cObject;
class cScriptAction;

// The default of both location transition times (fade out, appear), in seconds.
constexpr float kDefaultLocationTransitionTime = 0.3f;

// The operations of ModifyIntVar, in the order of the SetVar operators.
enum enIntVarOperation : int {
  kVarSet = 0,       // =
  kVarAdd = 1,       // +=
  kVarSubtract = 2,  // -=
  kVarMultiply = 3,  // *=
  kVarDivide = 4,    // /=
  kVarRemainder = 5, // %=
  kVarRandom = 6,    // random
};

// One parked action: run again by itself at the start of the next update, with the object it
// resolved as its context. A record whose object or action has died since is dropped.
struct stContinuation {
  cObject* object = nullptr;        // not owned
  cScriptAction* action = nullptr;  // not owned
  int eventType = 0;
  // Set when the object or the action died; the pointers are not touched again.
  bool dropped = false;
};

class cGameController {
 public:
  using tFlagMap = std::map<std::string, bool>;
  using tIntVarMap = std::map<std::string, int32_t>;

  // Sets the flags $demo_version, $survey_version and $mac_os_x to false, and installs the
  // scene host (SetSceneHost) and the script language (InstallEventScript).
  cGameController();
  ~cGameController();
  cGameController(const cGameController&) = delete;
  cGameController& operator=(const cGameController&) = delete;

  // ---- script flags and integer variables ----
  // All of these work on the active maps: the second pair while secondMapsInUse is set.
  // False for an absent name.
  bool GetFlag(const std::string& name) const;
  // Inserts or overwrites; an empty name changes nothing.
  void SetFlag(const std::string& name, bool value);
  // 0 for an absent name.
  int32_t GetIntVar(const std::string& name) const;
  // As GetIntVar; found tells an absent variable from a 0.
  int32_t FindIntVar(const std::string& name, bool& found) const;
  // Applies an enIntVarOperation with 32-bit wrap-around. Division and remainder need a
  // positive operand and otherwise leave the value; random with operand 0 leaves an existing
  // value and creates an absent one with 0. An absent name is created with the operand (set,
  // add), its negation (subtract), a random draw (random) or 0 (any other operation). An
  // empty name changes nothing.
  void ModifyIntVar(const std::string& name, int32_t operand, int operation);
  // New game: every main-map entry whose name does not begin with '$' becomes false / 0
  // (the entries stay). Always the main maps, whatever the switch says.
  void ResetFlags();
  void ResetIntVars();
  // Once per frame: exactly one of $random_flag_00..03 is true, drawn from the application's
  // random generator.
  void UpdateRandomFlags();
  // The main maps (the save reads these).
  const tFlagMap& GetFlags() const { return m_flags; }
  const tIntVarMap& GetIntVars() const { return m_intVars; }

  // A message to scripts: the flag `message` is true only while `target` (and, when
  // recurent, its subtree) runs OnMessage; it is false afterwards whatever it was before.
  // A null target does nothing.
  void SendMessage(cObject* target, const std::string& message, bool recurent);

  // ---- continuations ----
  void ParkContinuation(cObject* object, int eventType, cScriptAction* action);
  // The first step of every update: runs each record parked before the call, once, in
  // parking order, then empties the list; records parked meanwhile are dropped with it.
  void RunContinuations();
  size_t GetContinuationCount() const { return m_continuations.size(); }
  // A dying action or object: records that point at it are dropped, never run.
  void ForgetAction(const cScriptAction* action);
  void ForgetObject(const cObject* object);

  // ---- what the script needs of the locations and the input lock ----
  // Stand-ins that answer from sceneHost's fields until the controller keeps its locations,
  // its modal stack and its input lock itself.
  // A content file name: lower-cased and put into the folder of the location being loaded
  // when it has no folder of its own.
  void ResolveLocationPath(std::string& path);
  // Records a location that the current location's scripts can go to. Without a current
  // location record (the location map comes with the location switch) nothing is recorded.
  void RegisterLocationLink(const std::string& location);
  // The top of the modal stack, else the current location's root, else null.
  cObject* GetActiveRoot() const;
  cObject* GetCurrentLocationRoot() const;
  // The id of the current location; empty when there is none.
  std::string GetCurrentLocationName() const;
  bool IsInputAllowed() const;
  // Whether the inventory holds the complete item. The inventory belongs to the player aids,
  // which are not built yet; until they are, no item is held.
  bool IsInventoryItemComplete(const std::string& item) const;
  // Stand-in for the location map: the id of the location whose root is current.
  void SetCurrentLocationName(const std::string& id) { m_currentLocationName = id; }

  // ---- settings read when an action is parsed ----
  float defaultFadeTime = 0.0f;
  float defaultLocationFadeTime = kDefaultLocationTransitionTime;
  float defaultLocationAppearTime = kDefaultLocationTransitionTime;

  // What the scene asks of the controller. Its fields (location root, folder, modal stack,
  // input permission) stand in for the controller's own until those exist.
  cControllerSceneHost sceneHost{*this};

  // Switches flags and variables over to the second pair of maps. Nothing in the game sets
  // it; the operations honour it all the same.
  bool secondMapsInUse = false;

 private:
  tFlagMap& ActiveFlags() { return secondMapsInUse ? m_secondFlags : m_flags; }
  const tFlagMap& ActiveFlags() const { return secondMapsInUse ? m_secondFlags : m_flags; }
  tIntVarMap& ActiveIntVars() { return secondMapsInUse ? m_secondIntVars : m_intVars; }
  const tIntVarMap& ActiveIntVars() const {
    return secondMapsInUse ? m_secondIntVars : m_intVars;
  }
  void ClearContinuations();

  tFlagMap m_flags;
  tIntVarMap m_intVars;
  tFlagMap m_secondFlags;
  tIntVarMap m_secondIntVars;
  std::vector<stContinuation> m_continuations;
  std::string m_currentLocationName;
};
