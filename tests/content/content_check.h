#pragma once
// The content check: the game's content under "assets/" of the working folder, loaded as the
// game loads it (the settings documents, the GUI, every state's configuration, every location
// of the locations file and of the bonus chapter's, the pause screen and then every other
// object file in assets/), every picture, animation, particle and video file opened, and each
// location entered in its state; on the null back-end with no window. Each debug line this
// writes is a finding (a missing file, template or string, an unknown event, a duplicate
// name, a mini-game board without its named objects: content the game would show wrong), and
// so is a location whose game_state names no state, and each command an action calls that
// the state it reaches does not register. Nothing is written to the content's folder.
//
// Which state a command reaches: the one its `state` names; otherwise the state of the
// location whose file (or template) holds it, a state a SetGameState or GotoLocation earlier
// in the same action list switches to (the call then waits for that state), or the mini-game a
// CreateMinigame of that location makes (it runs in the custom host); in a file no location
// owns (the GUI, overlays, loose object files), in a location without a state or after a
// PopGameState, any registered state will do.
#include <string>
#include <vector>

struct stContentFinding {
  std::string file;  // the content file, as its loader named it
  std::string text;  // what is wrong, with the object's name where there is one
};

// Runs the check over "assets/" of the current working folder and gives every finding, in the
// order they were met, each once (the calls of one command that fail alike in one file are
// one finding naming every calling object). Builds its own states, controller and
// managers and takes them down again; the application must have none when it is called.
std::vector<stContentFinding> CheckContent();

// One line per finding, "file: text".
std::string FormatFindings(const std::vector<stContentFinding>& findings);
