// The custom puzzles a room holds, read from its file before any tree is built: what decides
// whether a saved room (or the place Play resumes) may be in the custom mini-games' host.
#include "game/room_custom_puzzles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const std::string kFolder = std::string(KS_FIXTURES) + "/game/custom_puzzles/";

// Every CreateMinigame's name, each once in document order: on entry, in a branch of a
// handler, in the template a close-up names (its name lower-cased into the room's folder) and
// in a template that names itself, which is read once. A commented action, an action of another
// type and one without a name make none.
TEST(RoomCustomPuzzles, NamesEveryInstanceTheFileAndItsTemplatesCreate) {
  EXPECT_EQ(RoomCustomPuzzles(kFolder + "room.xml", kFolder),
            (std::vector<std::string>{"box", "chest_lock", "panel_puzzle", "loop_puzzle"}));
  // A template on its own is a file like any other.
  EXPECT_EQ(RoomCustomPuzzles(kFolder + "panel.xml", kFolder),
            std::vector<std::string>{"panel_puzzle"});
}

// A room whose file makes none, or cannot be read, holds none: the host is no state of it.
TEST(RoomCustomPuzzles, HoldsNoneWithoutACreateMinigame) {
  EXPECT_EQ(RoomCustomPuzzles(std::string(KS_FIXTURES) + "/game/loc/garden.xml",
                              std::string(KS_FIXTURES) + "/game/loc/"),
            std::vector<std::string>{});
  EXPECT_EQ(RoomCustomPuzzles(kFolder + "missing.xml", kFolder), std::vector<std::string>{});
}

}  // namespace
