#pragma once
// cMinigameWires: a dark cellar lit around the pointer. The state judges nothing (the screen's
// scripts or the skip complete it); while the script flag `flag_to_check` is set it pulls a
// hanging object, the snivel, toward the pointer and swings its part named "snivel" like a
// pendulum, and lifts a dark overlay, the back shadow, around the pointer by rewriting the
// overlay texture's alpha every frame through a spot mask.
//
// The overlay's texture is the cache's shared one and is edited in place: the state keeps its
// own reference to it and writes the captured alpha back on a new game. The object pointers
// are borrowed from the location's tree and dropped on a new game. The state does not listen
// for texture refreshes: the textures keep their edited pixels over a refresh, so capturing
// again would read the spot hole as the overlay's own alpha.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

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
  // The base's reset; the overlay gets its captured alpha back, lists and objects dropped.
  void Reset() override;

  // One frame of the snivel's pull and swing, then the spot light at the pointer.
  void UpdateSnivel(float dt);
  // The pointer in the snivel's parent space (the pointer itself without a parent).
  RO50::TVec2 GetPointerInSnivelSpace() const;
  void CaptureBackShadowAlpha();
  void CaptureSpotLightAlpha();
  // The overlay's captured alpha, no more opaque than the spot mask placed with its offset
  // pixel at p (overlay pixels).
  void ApplySpotLight(const RO50::TVec2& p);
  bool ClickOnCircle(enEventType event, cObject* sender);

  cObject* backShadow = nullptr;
  cObject* spotLight = nullptr;
  std::vector<uint8_t> backAlphas;
  std::vector<uint8_t> spotAlphas;
  float bsInvScale = 0.5f;
  RO50::TVec2 spotOffset{0, 0};
  int32_t spotWidth = 0;
  int32_t spotHeight = 0;
  cObject* snivel = nullptr;
  cObject* snivelPart = nullptr;
  float snapTime = 0;
  float swing = 0;
  float swingSpeed = 0;
  std::string flagToCheck = "snival_can_update";

 protected:
  // Settings, objects and the two alpha copies.
  bool OnFirstEntry() override;

 private:
  void ReadSettings();

  std::shared_ptr<RO50::TTexture> m_backTexture;
  RO50::TRect m_backRect;
};
