#pragma once
// The controller's parts: panels of a higher layer (the goals list, the tasks board, the
// diaries, the video collector, the strategy guide) that live with the controller without
// being its members. Each borrows objects of the controller's GUI tree, keeps its own save
// sections or keys, and some take part in the frame. Their module registers them here at
// start-up (before any controller is made); the controller calls every registered part at the
// same points of its life, in the order of kControllerPartNames, which is also the order of
// their sections in the save.
//
// The saves expect every named part: MissingControllerParts lists those never registered, and
// the program refuses to start while one is missing.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "xml/xml_helpers.h"

class cGameController;
class cObject;
class cProfiles;
class cPropertyBag;
class cSavedLayout;

class iControllerPart {
 public:
  virtual ~iControllerPart() = default;
  // The controller's GUI tree is loaded (before its OnStart): the part finds its objects.
  virtual void BindGui(cGameController& /*controller*/, cObject& /*guiRoot*/) {}
  // The controller's settings, read after the GUI tree.
  virtual void ReadSettings(cGameController& /*controller*/, const TiXmlNode* /*settings*/) {}
  // The GUI tree goes: every borrowed object is forgotten.
  virtual void ReleaseGui() {}
  // An object dies: no pointer to it may stay.
  virtual void ForgetObject(const cObject* /*object*/) {}
  // The part's own sections of the save.
  virtual void Save(cProfiles& /*profiles*/) {}
  virtual void Load(cProfiles& /*profiles*/) {}
  // The part's keys in the controller's own section.
  virtual void SaveKeys(cPropertyBag& /*controllerBag*/) {}
  virtual void LoadKeys(const cPropertyBag& /*controllerBag*/) {}
  // The layout of a saved section of the part's own, as Save writes it (the profiles judge
  // every player's copy by it): false for a section that is not the part's. Every section
  // Save writes is described here.
  virtual bool DescribeSection(const std::string& /*section*/, cSavedLayout& /*layout*/) const {
    return false;
  }
  // The keys SaveKeys writes, added to the layout of the controller's section.
  virtual void DescribeKeys(cSavedLayout& /*controllerLayout*/) const {}
  // A new game: back to where a player starts.
  virtual void NewGame() {}
  // True while the part covers the screen: the hint, the notices, the inventory scroll and
  // the flights wait, and the hint and the held item are not drawn.
  virtual bool CoversScreen() const { return false; }
  // A notice is shown: a part that covers the screen gives way.
  virtual void GiveWayToNotice(float /*fadeTime*/) {}
  // The player released the left button while input is allowed.
  virtual void OnClickReleased() {}
  // Appends the goals open now, oldest first (the goals list's part answers; the hint ranks
  // the steps of open goals by them).
  virtual void CollectOpenGoals(std::vector<std::string>& /*goals*/) const {}
};

// The parts the saves expect, in the order the controller calls them.
inline constexpr size_t kControllerPartCount = 5;
extern const char* const kControllerPartNames[kControllerPartCount];

// Records part under a name of kControllerPartNames (replacing an earlier one); false, keeping
// nothing, for a name the controller does not expect or a null part.
bool RegisterControllerPart(const std::string& name, iControllerPart* part);
// Forgets every part (shutdown).
void WithdrawControllerParts();
// The registered parts in the order of kControllerPartNames. Nothing here is destroyed at
// exit: objects that die then still tell the controller, which tells its parts.
std::span<iControllerPart* const> ControllerParts();
// The expected names no part was registered under.
std::vector<std::string> MissingControllerParts();
