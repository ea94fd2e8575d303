#pragma once
// cMinigameWires: a dark cellar lit around the pointer. The state judges nothing (the screen's
// scripts or the skip complete it); while the script flag `flag_to_check` is set it pulls a
// hanging object, the snivel, toward the pointer and swings its part named "snivel" like a
// pendulum, and lifts a dark overlay, the back shadow, around the pointer through a spot mask:
// within the overlay's rectangle each pixel's alpha is the lesser of its own and the mask's.
//
// The overlay shows a texture of the state's own, drawn on the device from the overlay's
// picture and the mask whenever the spot moves: the picture, the cache's shared one, is never
// changed, and nothing goes up to the device per frame. That texture is made, and the picture
// drawn into it whole, once the cellar's tree is built, ahead of the entry (PrepareEntry); the
// entry then only takes it. The object pointers are borrowed from the location's tree and
// dropped on a new game, which shows the overlay whole again.
#include <cstdint>
#include <memory>
#include <string>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

namespace RO50 {
class TTexture;
}

class cMinigameWires : public cMinigameState {
 public:
  cMinigameWires();

  // The snivel and the spot light while the flag allows, then the base's update.
  void Update(float dt) override;
  // The base's reset; the overlay's texture shows the overlay whole again, objects dropped.
  void Reset() override;

  // One frame of the snivel's pull and swing, then the spot light at the pointer.
  void UpdateSnivel(float dt);
  // The pointer in the snivel's parent space (the pointer itself without a parent).
  RO50::TVec2 GetPointerInSnivelSpace() const;
  // Takes the overlay's picture and gives the overlay the state's texture, drawn whole.
  void CaptureBackShadow();
  void CaptureSpotLight();
  // The overlay's own alpha, no more opaque than the spot mask placed with its offset pixel
  // at p (overlay pixels).
  void ApplySpotLight(const RO50::TVec2& p);
  bool ClickOnCircle(enEventType event, cObject* sender);
  // Before the first entry, while the switch to a place this state plays fades the old place
  // out, once the new tree is built and its pictures decoded: the overlay's texture is made
  // and shows the overlay's picture whole. Nothing is left for later calls: true.
  bool PrepareEntry(double budgetMs) override;
  // The texture the overlay shows while the state plays (null before it is made).
  const std::shared_ptr<RO50::TTexture>& BackShadowTexture() const { return m_backTarget; }

  cObject* backShadow = nullptr;
  cObject* spotLight = nullptr;
  float bsInvScale = 0.5f;
  RO50::TVec2 spotOffset{0, 0};
  cObject* snivel = nullptr;
  cObject* snivelPart = nullptr;
  float snapTime = 0;
  float swing = 0;
  float swingSpeed = 0;
  std::string flagToCheck = "snival_can_update";

 protected:
  // Settings, objects, the overlay's picture and the mask.
  bool OnFirstEntry() override;

 private:
  void ReadSettings();
  // The overlay's picture into the state's texture, and the spot where it was placed last
  // (none since a capture or a reset).
  void DrawBackShadow();
  // The state's texture for the overlay's picture source, made when it has none of its size;
  // it shows the picture whole afterwards (drawn unless it does already).
  void TakeBackShadowPicture(const std::shared_ptr<RO50::TTexture>& source);

  std::shared_ptr<RO50::TTexture> m_backSource;  // the overlay's picture
  std::shared_ptr<RO50::TTexture> m_backTarget;  // what the overlay shows
  std::shared_ptr<RO50::TTexture> m_spotTexture;
  RO50::TRect m_spotRect;
  // Where the spot was placed last, its offset pixel's place in the state's texture and the
  // overlay's rectangle that holds it, so that a still pointer draws nothing.
  bool m_spotPlaced = false;
  int64_t m_spotX = 0, m_spotY = 0;
  RO50::TRect m_spotClip;
  // The state's texture holds the overlay's picture whole, no spot cut into it.
  bool m_backWhole = false;
};
