#pragma once
// The program's own shell services: each call reaches its subsystem; a manager that does not
// exist (its pointer null) does nothing and answers false. main installs them into the
// application before it starts.
#include "app/shell_services.h"

iShellServices& GetProgramServices();
