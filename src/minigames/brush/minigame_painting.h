#pragma once
// cMinigamePainting: the mirror of erasing. The picture is blanked when it is captured and the
// brush on the cursor paints it in; at `visible_percents` of its clearly visible pixels
// (alpha above 16) the whole picture shows and the mini-game completes. The picture object
// shows while the puzzle runs and hides when the state is left.
//
// The painted state lives only in the texture's alpha, so the state listens for texture
// refreshes (the device rebuilt its textures) and paints the mask back; it withdraws itself
// from the platform when it dies.
#include "minigames/brush/brush_mask_state.h"
#include "platform/framework/task.h"

class cMinigamePainting : public cBrushMaskState, public RO50::TTask {
 public:
  cMinigamePainting();
  ~cMinigamePainting() override;

  // The base's leave; the picture object hides at once.
  void Leave() override;
  bool OnTexturesRefreshed() override;

  // The picture object shows at once, then the base's start.
  static bool StartMinigame(enEventType event, cObject* sender);

 protected:
  // The brush mask's entry; a started, unfinished picture shows (its mask painted back).
  void OnEntry(bool firstEntry) override;
  void ReadSettingsAndCapture() override;
  void OnCaptured() override;
  void OnStrokeInBounds() override;
  void CompleteByStroke() override;
  // The brush mask's solved picture, and every pixel at its captured alpha.
  void ShowSolved() override;

 private:
  void ShowImage();
};
