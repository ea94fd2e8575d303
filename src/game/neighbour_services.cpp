/*
 * Gives callers one access point for services that higher layers supply. NeighbourServices() looks
 * at a shared pointer on each call and returns the installed object, or a fallback that logs the
 * call and returns null, false or empty. The object sound methods have working bodies in the base
 * class, so the fallback inherits them and an implementation overrides them only where it needs
 * to.
 */
#include "game/neighbour_services.h"

#include "platform/framework/debug.h"
#include "scene/object.h"

namespace {
// Not owned: whoever installs an object must keep it alive until another one or null replaces it.
iNeighbourServices* gServices = nullptr;

// What answers before the program installs its services: each call upwards is told in a
// debug line and answers "not done"; the object sounds are the base's own.
class cNotInstalledNeighbourServices final : public iNeighbourServices {
 public:
  // Null is a normal answer here, as in FindAward, so callers have to test the result.
  std::unique_ptr<iCutscenePlayer> MakeVoiceOverPlayer(const std::string& file) override {
    Missing("MakeVoiceOverPlayer", file);
    return nullptr;
  }
  stAward* FindAward(const std::string& name) override {
    Missing("FindAward", name);
    return nullptr;
  }
  void ShowAwardMessage(const std::string& name) override { Missing("ShowAwardMessage", name); }
  void AddAwardProgress(const std::string& award, int, bool) override {
    Missing("AddAwardProgress", award);
  }
  void AddCollectionItem(const std::string& collection, int, bool) override {
    Missing("AddCollectionItem", collection);
  }
  void AddMoney(int, cObject*) override { Missing("AddMoney", ""); }
  bool SelectCustomMinigame(const std::string& instance, const std::string&, bool) override {
    Missing("SelectCustomMinigame", instance);
    return false;
  }
  bool ResetCustomMinigame() override {
    Missing("ResetCustomMinigame", "");
    return false;
  }
  std::string CurrentCustomMinigame() override {
    Missing("CurrentCustomMinigame", "");
    return {};
  }
  bool StartCutscene(const std::string& file) override {
    Missing("StartCutscene", file);
    return false;
  }
  void LoadCredits(const std::string& file) override { Missing("LoadCredits", file); }

 private:
  // Calls without a name pass "", which prints as empty quotes, as in AddMoney('').
  static void Missing(const char* call, const std::string& what) {
    pfWriteDbg("%s('%s'): no game states are installed to answer it\n", call, what.c_str());
  }
};
}  // namespace

// The reference is chosen at the time of the call; one kept across SetNeighbourServices would
// still point to the earlier object.
iNeighbourServices& NeighbourServices() {
  // Never destroyed: statics of other files may reach it while they die.
  static iNeighbourServices* notInstalled = new cNotInstalledNeighbourServices();
  return gServices ? *gServices : *notInstalled;
}

void SetNeighbourServices(iNeighbourServices* services) { gServices = services; }

// Tests the pointer itself, since NeighbourServices() returns an object in either case.
bool HasNeighbourServices() { return gServices != nullptr; }

void iNeighbourServices::StopObjectSounds(cObject& object) { object.StopAllSounds(); }

void iNeighbourServices::PauseObjectSounds(cObject& object, bool pause) {
  // The object's own sounds only, not its children's.
  object.PauseSounds(pause, false);
}

void iNeighbourServices::PauseNonVoiceSounds(cObject& object) { object.PauseNonVoiceSounds(); }

void iNeighbourServices::ResumePausedSounds(cObject& object) { object.ResumePausedSounds(); }

// An object without a cut-scene player has nothing to pause, and the call does nothing.
void iNeighbourServices::PauseVoiceOver(cObject& object, bool pause) {
  if (iCutscenePlayer* player = object.GetCutscenePlayer()) player->SetVoiceOverPaused(pause);
}
