#pragma once
// The custom puzzles a room holds: the names of the instances its scripts create in the custom
// mini-games' host (CreateMinigame), read from the room's file without building its tree. A
// room is played in the host only while the host runs one of these; the saved states of a
// room and of the place Play resumes are judged by them before any tree exists.
//
// Every action element counts, in every handler and branch, and the templates the file's
// objects name are followed (in their own folders, as the loader reads them). A file that
// cannot be read holds none.
#include <string>
#include <vector>

// The instance names, each once, in document order. folder as cLocationInfo::folder: a
// template name without '/' or '\' is lower-cased and put into the folder of the file that
// names it.
std::vector<std::string> RoomCustomPuzzles(const std::string& source, const std::string& folder);
