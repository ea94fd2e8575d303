// The program's entry: everything after the program name goes to the game as one text, the
// words separated by single spaces ("-streaming" must be the whole of it to count).
#include <string>

#include "app/application.h"
#include "program/shell_services.h"

int main(int argc, char** argv) {
  std::string commandLine;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) commandLine += ' ';
    commandLine += argv[i];
  }
  gApplication->SetServices(&GetProgramServices());
  return cApplication::Main(commandLine);
}
