#include "game/neighbour_services.h"

#include "scene/object.h"

namespace {
iNeighbourServices* gServices = nullptr;
}  // namespace

iNeighbourServices& NeighbourServices() {
  // Never destroyed: statics of other files may reach it while they die.
  static iNeighbourServices* builtIn = new iNeighbourServices();
  return gServices ? *gServices : *builtIn;
}

void SetNeighbourServices(iNeighbourServices* services) { gServices = services; }

void iNeighbourServices::StopObjectSounds(cObject& object) { object.StopAllSounds(); }

void iNeighbourServices::PauseObjectSounds(cObject& object, bool pause) {
  // The object's own sounds only, not its children's.
  object.PauseSounds(pause, false);
}

void iNeighbourServices::PauseNonVoiceSounds(cObject& object) { object.PauseNonVoiceSounds(); }

void iNeighbourServices::ResumePausedSounds(cObject& object) { object.ResumePausedSounds(); }

std::unique_ptr<iCutscenePlayer> iNeighbourServices::MakeVoiceOverPlayer(const std::string&) {
  return nullptr;
}

void iNeighbourServices::PauseVoiceOver(cObject& object, bool pause) {
  if (iCutscenePlayer* player = object.GetCutscenePlayer()) player->SetVoiceOverPaused(pause);
}
