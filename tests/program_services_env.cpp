// Installs the program's own shell services into the application before the suite's first
// test, as main does before the game starts.
#include <gtest/gtest.h>

#include "app/application.h"
#include "program/shell_services.h"

namespace {

class cProgramServicesEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { gApplication->SetServices(&GetProgramServices()); }
};

const ::testing::Environment* const gEnvironment =
    ::testing::AddGlobalTestEnvironment(new cProgramServicesEnvironment);

}  // namespace
