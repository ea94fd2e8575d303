#pragma once
// cMinigameErasing: the player wipes a picture away with a brush carried on the cursor; the
// mini-game completes when `visible_percents` of the picture's non-transparent pixels are
// wiped clean. The brush mask does the work; a skip completes without wiping the rest.
#include "minigames/brush/brush_mask_state.h"

class cMinigameErasing : public cBrushMaskState {
 public:
  cMinigameErasing();

 protected:
  void CompleteByStroke() override;
};
