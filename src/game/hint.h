#pragma once
// cHint: the recharging player aid. The hint widget (a cooldown indicator named "hint" in the
// main GUI) shows the charge; a started hint flies particles (or an animator) from the hint
// button to the target, then shows the effect object on it, an arrow taken from the target's
// cursor and, when the target needs an inventory item, a stretched pointer (the effect's
// "tool") from that item to the target. Scripts learn of it through "$hint_..." messages to
// the widget and the restore animations.
//
// Ownership: exactly one cHint, owned by the game controller (back pointer borrowed). It owns
// the effect object, the animator, the particle list and its textures; every other object
// pointer is borrowed from a scene tree and cleared when its object dies.
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/math.h"
#include "scene/transformation.h"

class TiXmlNode;
class cAnimator;
class cGameController;
class cObject;
namespace RO50 {
class TRandom;
class TTexture;
}  // namespace RO50
namespace ptl {
struct Particle;
}

// Degrees of a direction on the y-down screen: 0 points up, angles grow clockwise; a
// horizontal vector gives 90 (x >= 0) or -90.
float AngleDegrees(const RO50::TVec2& v);

// The frames (graphics) of a charge indicator, count of them, with current the frame reached:
// it shows as far lit as `lit` (0..1, its share of its part of the charge), the one before it
// fully, and the others hide when onlyCurrent is set or nothing is charged (current 0). The
// lit share comes from the charge itself, not from a timed fade: a fade would go on while the
// charge stands still (a paused game) and show a charge not reached. The hint's restore ring
// and the mini-games' skip lamps follow this one rule, and the skip's disc keeps it too: the
// part of an indicator still charging shows at most kChargingLitAtMost lit, so that nothing of
// it looks charged before the charge is (a lamp at nine tenths of its share read as lit, and
// a disc filled to its last sliver as full). Only a frame whose share is charged shows fully.
constexpr float kChargingLitAtMost = 0.5f;
void ShowChargeFrames(cObject* frames, int count, int current, float lit, bool onlyCurrent);

// One spark of the hint's flight: it waits (time < 0), flies along a fixed route from the
// hint button's corner to its place on a circle around the target (phase 0), fades there
// (phase 1) and is done (phase 2).
struct stHintParticle {
  // Start point of every route and the centre that splits the screen into the routes.
  static constexpr float kStartX = 912, kStartY = 675;
  static constexpr int kSplitX = 512, kSplitY = 393;

  RO50::TVec2 endPoint{0, 0};
  int centreX = 0, centreY = 0;
  int radius = 100;
  float angle = 0;  // radians
  RO50::TVec2 position{0, 0};
  RO50::TVec2 scale{1, 1};
  float rotation = 0;  // degrees
  float colour[4] = {1, 1, 1, 1};
  RO50::TVec2 pivotOffset{0, 0};
  float spin = 0;  // degrees per second
  int phase = 0;
  float time = 0;
  float flyTime = 1.6f;
  float fadeTime = 3.0f;
  float angleOffset = 0;

  // A particle around (cx, cy) at angle a (radians) that starts after -delay seconds; scale,
  // rotation and spin are drawn from HintParticlesRandom.
  static stHintParticle Make(int cx, int cy, float a, float delay, float flyTime);
  void Update(float dt);
  // The route position at the flight fraction time / fly time.
  void UpdateFlight();
  void UpdateFade();
  // Additive, centred on the texture; nothing while waiting, when done or without texture.
  void Draw(RO50::TTexture* texture, float alpha, cTransformation& scratch) const;
};

// The seedable generator of the hint particles' looks (created on first use).
RO50::TRandom& HintParticlesRandom();

// Emitter callback of the tool's particle system: a newborn particle is moved along the tool
// toward the hint point by a random share of its length. context: the cHint.
void PlaceParticleAlongTool(ptl::Particle& particle, void* context);

class cHint {
 public:
  // The arrow picture's placement; its controller is released with it.
  class cArrow : public cTransformation {};

  explicit cHint(cGameController* controller);
  ~cHint();
  cHint(const cHint&) = delete;
  cHint& operator=(const cHint&) = delete;

  // The `hint` settings element: duration, recharge, restore frames, the widget, the effect
  // object, particles or animator, the arrow's controller. Missing keys keep the defaults.
  void LoadSettings(cObject* guiRoot, const TiXmlNode* element);
  // Points the hint at target. paid: the charge is spent unless the target is named like a
  // location of a play or hidden-object state. Null target: "$hint_failed", then a free
  // hint at the close button of the top modal window when there is one.
  void Start(cObject* target, bool paid);
  void Update(float dt);
  void Draw(float alpha = 1.0f);
  // Full charge, the running hint stopped, widget and restore animations told, then enabled
  // as the game mode decides.
  void Refill();
  // Stops the running hint (flight, effect, arrow, item pointer); the charge stays.
  void Reset();
  // Sets the charge from a saved game; the restore animations are told, the widget is not.
  void SetRechargeElapsed(float seconds);
  // Off: no period and no charge (the hint never recharges until it gets a period again).
  void SetEnabled(bool on);
  // The charged fraction stays the same.
  void SetRechargeTime(float seconds);
  // A disabled hint (period 0, charge 0) counts as charged.
  bool IsCharged() const { return rechargeElapsed >= rechargeTime; }

  // ---- pointing ----
  // The arrival: effect on the target, arrow, item pointer.
  void ShowAtTarget();
  // One trace line: the target, the ring's centre and the arrow's tip (or no arrow).
  void TraceArrival(const std::string& target, const RO50::TVec2& centre) const;
  // The rectangle the hint aims at (empty for null); withMotion adds where a keyframed or
  // scrolling object is still going.
  RO50::TRect GetTargetRect(cObject* object, bool withMotion);
  // When the link object's click hands out an item (or puts an object on the cursor), the
  // pointer runs from it to the object that takes that item.
  void LinkGiverToReceiver(bool cursorOnly);
  // The hint points at an inventory item: the item panel is disabled while it does (its
  // OnDisabled / OnEnabled fire when that changes).
  void SetItemHintActive(bool on);
  void UpdateEffect(float dt);
  // Turns the tool toward the hint point and stretches it to reach there.
  void AimTool();

  cGameController* controller;
  float rechargeTime = 0;     // the period; 0: the hint cannot recharge
  float rechargeElapsed = 0;  // the charge, 0..rechargeTime
  std::unique_ptr<cObject> effectObject;
  cObject* hintWidget = nullptr;
  cObject* linkObject = nullptr;
  cObject* pointedObject = nullptr;
  // The window on top when the hint started (null: none); never dereferenced, only compared.
  const cObject* windowAtStart = nullptr;
  cObject* restoreAnim = nullptr;
  cObject* secondRestoreAnim = nullptr;
  bool itemHint = false;
  bool fadeFrames = true;
  bool onlyCurrentFrame = true;
  // Set by callers right after Start; consumed by the arrival.
  cObject* explicitObject = nullptr;
  float displayTime = 0;
  float displayDuration = 0;
  RO50::TVec2 hintPoint{0, 0};
  std::string itemName;
  cObject* itemSource = nullptr;
  cObject* tool = nullptr;
  cArrow arrow;
  cTransformationController* arrowController = nullptr;
  std::shared_ptr<RO50::TTexture> arrowPicture;
  std::vector<stHintParticle> particles;
  std::shared_ptr<RO50::TTexture> particleTexture;
  std::unique_ptr<cAnimator> animator;
  int particleCount = 40;
  float flyTime = 1.6f;

 private:
  void StartParticleFlight(cObject* target);
  void StartAnimatorFlight(cObject* target);
  void UpdateRecharge(float dt);
  void UpdateRestoreFrames();
  void UpdateFlight(float dt);
  void UpdateDisplay(float dt);
  void DrawPercent();
  // Gives the controller's item panel back when the item hint had taken it.
  void EndItemHint();
  void SetWidgetValue(float value);
  // The flag raised around OnMessage of both restore animations.
  void TellRestoreAnims(const char* message);
  cObject* ItemPanel() const;

  cTransformation m_particleTransform;  // reused for every particle draw
};
