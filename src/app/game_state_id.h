#pragma once
// enGameStateId: the ids of the 35 game states, and the name table beside them. An id read
// from a save or from content is checked with IsValidStateId before it indexes anything;
// kStateNone (35) means "no state".
#include <string>

enum enGameStateId : int {
  kStatePlay = 0,
  kStateHog = 1,
  kStateHogByForm = 2,
  kStateHogPairs = 3,
  kStateCustomMinigame = 4,
  kStateAchievements = 5,
  kStateCollections = 6,
  kStateMainMenu = 7,
  kStateCutscene = 8,
  kStateSplashScreen = 9,
  kStateMGCollector = 10,
  kStateHOCollector = 11,
  kStateMatch3Collapse = 12,
  kStateShop = 13,
  kStateCredits = 14,
  kStateLoading = 15,
  kStateMinigameStones = 16,
  kStateMinigameCoatOfArms = 17,
  kStateMinigamePainting = 18,
  kStateMinigameErasing = 19,
  kStateMinigameBeam = 20,
  kStateMinigameClocks = 21,
  kStateMinigameDumbbells = 22,
  kStateMinigameMatch3Swap = 23,
  kStateMinigameMills = 24,
  kStateMinigameBooks = 25,
  kStateMinigameWires = 26,
  kStateMinigameStoneFlap = 27,
  kStateMinigamePipes = 28,
  kStateMinigameShip = 29,
  kStateMinigameTowertop = 30,
  kStateMinigameShiftChips = 31,
  kStateMinigameCrossedChains = 32,
  kStateMinigameRopes = 33,
  kStateMinigameDots = 34,
  kStateNone = 35,
};

constexpr int kGameStateCount = 35;

// True for ids 0..34.
inline bool IsValidStateId(int id) { return id >= 0 && id < kGameStateCount; }

// Whether a state of this id plays a puzzle: the custom mini-game host (4) and the registered
// mini-games (16..34). The one answer to "is this a mini-game" wherever it is asked.
inline bool IsMinigameStateId(int id) {
  return id == kStateCustomMinigame || (id >= kStateMinigameStones && id <= kStateMinigameDots);
}

// Whether a state of this id is a hidden-object scene (by list, by form, by pairs). The one
// answer to "is this a hidden-object scene" wherever it is asked.
inline bool IsHiddenObjectStateId(int id) { return id >= kStateHog && id <= kStateHogPairs; }

// Whether a state of this id is a screen of its own around the play (the main menu, the splash
// and loading screens, the two replay screens, the credits): no room is played in it and none
// a saved game could resume in. The one answer to "is this a screen" wherever it is asked.
inline bool IsScreenStateId(int id) {
  return id == kStateMainMenu || id == kStateSplashScreen || id == kStateLoading ||
         id == kStateMGCollector || id == kStateHOCollector || id == kStateCredits;
}

// The fixed name of a state id ("play", "hog", ...); "" for an id outside 0..34.
const char* GetGameStateName(int id);
// The id whose fixed name equals name exactly (case-sensitive); kStateNone when none does.
enGameStateId GetGameStateIdByName(const std::string& name);
