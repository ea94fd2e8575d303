#include "states/program_neighbours.h"

void InstallProgramNeighbourServices() {
  static cProgramNeighbourServices program;
  SetNeighbourServices(&program);
}

void WithdrawProgramNeighbourServices() { SetNeighbourServices(nullptr); }
