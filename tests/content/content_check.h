#pragma once
// The content check: the game's content under "assets/" of the working folder, loaded as the
// game loads it (the settings documents, the GUI, every state's configuration, every location
// of the locations file, the pause screen and then every other object file in assets/), on the
// null back-end with no window. Each debug line a load writes is a finding (a missing file,
// template or string, an unknown event, a duplicate name: content the game would show wrong),
// and so is each command an action calls that the state it reaches does not register.
//
// Which state a command reaches: the one its `state` names; otherwise the state of the
// location whose file (or template) holds it, or a state a SetGameState earlier in the same
// action list switches to (the call then waits for that state); in a file no location owns
// (the GUI, overlays, loose object files) any registered state will do.
#include <string>
#include <vector>

struct stContentFinding {
  std::string file;  // the content file, as its loader named it
  std::string text;  // what is wrong, with the object's name where there is one
};

// Runs the check over "assets/" of the current working folder and gives every finding, in the
// order they were met, each distinct text once. Builds its own states, controller and
// managers and takes them down again; the application must have none when it is called.
std::vector<stContentFinding> CheckContent();

// One line per finding, "file: text".
std::string FormatFindings(const std::vector<stContentFinding>& findings);
