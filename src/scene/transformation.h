#pragma once
// cTransformation: the 2D placement every drawable thing of a scene carries (objects,
// graphics, path animators, the hint arrow derive from it). Holds position, scale, pivot,
// rotation (degrees) and opacity (0..1), caches the local matrix built from them, and owns at
// most one keyframe controller that animates those values. The controller is handed back with
// cTransformationController::Release, never deleted.
//
// The saved-game keys written by SaveState and SaveControllerState are part of the save
// format and must not change.
#include <string>
#include <vector>

#include "platform/framework/math.h"
#include "scene/transformation_controller.h"

class TiXmlNode;
class cPropertyBag;

// One key handed to AnimateChannelKeys: value (x, y) at time seconds from the start.
struct stKeyframe {
  float x = 0;
  float y = 0;
  float time = 0;
};

class cTransformation {
 public:
  cTransformation() = default;
  cTransformation(const cTransformation&) = delete;
  cTransformation& operator=(const cTransformation&) = delete;
  virtual ~cTransformation();

  // The local matrix (rebuilt first when a value changed). Objects and graphics return their
  // world matrix instead.
  virtual const RO50::TMat3& GetMatrix();
  // The transform and, for a controller loaded from a file, its play state. Nothing happens
  // without a bag.
  virtual void SaveState(cPropertyBag* bag, const std::string& prefix);
  virtual void LoadState(cPropertyBag* bag, const std::string& prefix);
  // What is left of a controller built in code, channel by channel; loading restarts it with
  // AnimateChannel. Call LoadControllerState after LoadState.
  virtual void SaveControllerState(cPropertyBag* bag, const std::string& prefix);
  virtual void LoadControllerState(cPropertyBag* bag, const std::string& prefix);

  // Reads the children of a `transform` element (position, scale, rotation, pivot, opacity);
  // a missing element or attribute keeps the field as it was. Opacity is clamped.
  void LoadFromXml(const TiXmlNode* node);
  // Local matrix: translate(-pivot), scale, rotate, translate(+position); row vectors.
  void UpdateMatrix();
  // Pivot, position, scale and rotation; opacity clamped. Not the controller.
  void CopyFrom(const cTransformation& other);
  // Back to the defaults; the controller is released.
  void Reset();

  // Takes over the controller (null only releases the current one). Relative: its keys are
  // offsets from this transformation's current values.
  void AttachController(cTransformationController* controller, bool relative);
  // Animates one value from its current value to `value` over duration seconds (units of
  // the channel: pixels, percent, degrees); a duration of 0 or less sets it at once.
  // Relative adds the current value to `value`. Rewinds the whole controller.
  void AnimateChannel(int channel, float duration, bool relative, bool spline, bool reverse,
                      RO50::TVec2 value);
  // Animates one value from its current value through the keys.
  void AnimateChannelKeys(int channel, const std::vector<stKeyframe>& keys);
  // Releases the controller, if any, and clears the controller-active flag. Owners call this
  // when Update of the controller returned false.
  void ReleaseController();

  const RO50::TVec2& GetPosition() const { return m_position; }
  const RO50::TVec2& GetScale() const { return m_scale; }
  const RO50::TVec2& GetPivot() const { return m_pivot; }
  float GetRotation() const { return m_rotation; }
  float GetOpacity() const { return m_opacity; }
  void SetPosition(const RO50::TVec2& v) { m_position = v; m_matrixValid = false; }
  void SetScale(const RO50::TVec2& v) { m_scale = v; m_matrixValid = false; }
  void SetPivot(const RO50::TVec2& v) { m_pivot = v; m_matrixValid = false; }
  void SetRotation(float degrees) { m_rotation = degrees; m_matrixValid = false; }
  // Clamped to [0, 1] (NaN gives 0).
  void SetOpacity(float value);
  bool IsMatrixValid() const { return m_matrixValid; }
  void InvalidateMatrix() { m_matrixValid = false; }

  cTransformationController* GetController() const { return m_controller; }
  // Owners advance the controller while hidden too when this is set (a fade-in that starts
  // on a hidden element keeps running).
  bool IsControllerActive() const { return m_controllerActive; }
  void SetControllerActive(bool on) { m_controllerActive = on; }

  // The channel's current value in key units: pivot, position, scale x 100, (rotation, 0),
  // (opacity x 100, 0).
  RO50::TVec2 ChannelValue(int channel) const;

 protected:
  bool m_matrixValid = false;
  RO50::TVec2 m_position{0, 0};
  RO50::TVec2 m_scale{1, 1};
  RO50::TVec2 m_pivot{0, 0};
  float m_rotation = 0;
  float m_opacity = 1;
  RO50::TMat3 m_matrix;
  bool m_controllerActive = false;
  cTransformationController* m_controller = nullptr;
};

// Moves the pivot and compensates the position so that the element stays where it is on
// screen: position += (newPivot - pivot) * scale. Nothing for null.
void MovePivot(cTransformation* transformation, const RO50::TVec2& newPivot);
