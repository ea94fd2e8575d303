#include "game/neighbour_services.h"

namespace {
iNeighbourServices* gServices = nullptr;
}  // namespace

iNeighbourServices& NeighbourServices() {
  // Never destroyed: statics of other files may reach it while they die.
  static iNeighbourServices* builtIn = new iNeighbourServices();
  return gServices ? *gServices : *builtIn;
}

void SetNeighbourServices(iNeighbourServices* services) { gServices = services; }
