#pragma once
// cBrushMaskState: the brush mask shared by the erasing and the painting mini-games. A picture
// (graphics 0 of the image object) is captured on the first entry: its alpha per pixel of the
// source rectangle, and a mask of one byte per pixel (row by row, index y * W + x). While the
// brush object rides on the cursor and the pointer moves, a soft round brush moves the mask
// toward 0 (erasing: the picture is wiped away) or toward 255 (painting: a blank picture fills
// in); a pixel shows trunc(captured alpha * v / 255 * 255) of its alpha, v being the mask's
// share, and its colour never changes. When enough counted pixels are done the mini-game
// completes.
//
// A started, unfinished picture is saved with the state: its size, its done count and its mask
// (as text, brush_mask_text.h). The first entry after a load captures the picture as usual and
// lays the saved mask over it when the sizes agree, so that a quit and a restart find the
// picture as the player left it; a save without the keys (or of another picture size) starts
// the picture afresh.
//
// The picture's texture is the texture cache's shared one and is edited in place, so the
// state keeps its own reference to the captured texture and writes the captured alpha back
// into it on a new game, before a later capture could read the edited pixels. The object
// pointers are borrowed from the active root's tree and dropped on a new game.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

class cGraphics;
struct stIntPoint;

namespace RO50 {
class TTexture;
}

class cBrushMaskState : public cMinigameState {
 public:
  enum enMode { kErasing, kPainting };

  cBrushMaskState(enGameStateId id, enMode mode);

  // The base's update, then a stroke while the brush rides on the cursor and the pointer
  // moved (a still pointer ends the drag once). While the right button is down or just went
  // up the brush is on its way back and strokes nothing.
  void Update(float dt) override;
  // The base's reset; the captured alpha goes back into the captured texture; the brush,
  // the lists and the found objects are dropped and brush_radius is back at its default.
  void Reset() override;
  void DescribeSavedState(cSavedLayout& layout) const override;

  // Reads graphic's alpha into the lists (the painting mode blanks the picture as it goes)
  // and returns the pixels that count toward the threshold; 0 and empty lists when the
  // texture cannot be locked.
  uint32_t CapturePicture(cGraphics& graphic);
  // One brush pass at pointer p (reference-frame pixels).
  void Stroke(const stIntPoint& p);
  // Every pixel's alpha from the mask again (after the texture may have been reloaded).
  void ApplyMask();
  // Every pixel of the picture at its captured alpha; the mask stays.
  void ShowWholePicture();
  // The picture as a first visit finds it: the mask untouched (erasing: whole, painting:
  // blank), nothing done, the progress bar empty, the drag ended.
  void ClearStrokes();

  // A started, unfinished picture clears its strokes; then the base's reset (the brush goes
  // back to its place).
  static bool ResetMinigame(enEventType event, cObject* sender);

  // Adds nothing: before its place's pictures are decoded (ahead or by its switch) the picture
  // the capture will lock, graphics 0 of the image object as the place's file names it, is
  // marked to keep its colours, so that the entry does not decode its file again.
  void CollectEntryPictures(std::vector<std::string>& names) const override;

  const enMode mode;
  cObject* brush = nullptr;
  cObject* image = nullptr;
  cObject* progress = nullptr;  // a GUI::cCooldown, or null
  static constexpr float kDefaultBrushRadius = 1;
  float brushRadius = kDefaultBrushRadius;
  float brushOpacity = 1;
  int32_t visiblePercents = 0;
  uint32_t doneCount = 0;
  uint32_t threshold = 0;
  bool brushActive = false;
  std::vector<uint8_t> mask;
  std::vector<uint8_t> capturedAlpha;

 protected:
  // The base's keys; a started, unfinished picture adds brush_mask_w and brush_mask_h (its
  // size), brush_done (the done count) and the mask's text in parts of at most 500
  // characters (brush_mask_parts of them, brush_mask_0 on).
  void SaveBoard(cPropertyBag& bag) override;
  // The base's keys; the picture's keys are kept for the next first entry when they hold a
  // whole mask of the size they give (a debug line otherwise).
  void LoadBoard(cPropertyBag& bag) override;
  // Settings, capture and threshold.
  bool OnFirstEntry() override;
  // On a later entry the mask goes back into a started picture's texture.
  void OnEntry(bool firstEntry) override;
  // Settings node keys and the capture of a first entry; overridden for the painting mode's
  // extra steps.
  virtual void ReadSettingsAndCapture();
  // The picture has just been captured (the painting mode registers for texture refreshes).
  virtual void OnCaptured() {}
  // A stroke's pointer lies inside the picture's bounds (before any pixel work).
  virtual void OnStrokeInBounds() {}
  // The done count reached the threshold.
  virtual void CompleteByStroke() = 0;
  // The progress bar full, as the stroke that reaches the threshold leaves it.
  void ShowSolved() override;
  // Reads the keys; true when the settings node exists.
  bool ReadSettings();
  // The picture graphic (graphics 0 of the image), or null.
  cGraphics* Picture() const;
  // A mask read from a save goes onto the picture just captured when the sizes agree: the
  // mask, the done count, the picture's alpha and the progress bar. The saved mask is
  // forgotten either way.
  void RestoreSavedMask();
  // threshold = trunc(counted * visible_percents * float(0.01)), the product in 32 bits.
  void SetThreshold(uint32_t counted);

 private:
  // The graphic's texture when its source rectangle is still the captured one.
  RO50::TTexture* CapturedTextureOf(cGraphics* graphic) const;
  // The captured alpha into texture's captured rectangle (null: nothing).
  void WriteCapturedAlpha(RO50::TTexture* texture);

  // A mask read from a save, waiting for the first entry's capture (empty: none).
  struct stSavedMask {
    int32_t width = 0, height = 0;
    uint32_t done = 0;
    std::vector<uint8_t> mask;
  } m_saved;
  std::shared_ptr<RO50::TTexture> m_capturedTexture;
  RO50::TRect m_capturedRect;
  // The picture the capture locks was marked (the mark holds for the program's run).
  mutable bool m_pictureMarked = false;
};
