#include "minigames/brush/minigame_erasing.h"

#include "scene/event.h"

cMinigameErasing::cMinigameErasing() : cBrushMaskState(kStateMinigameErasing, kErasing) {}

void cMinigameErasing::CompleteByStroke() { cMinigameState::CompleteMinigame(enEventType(42), nullptr); }
