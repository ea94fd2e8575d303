#pragma once
// GUI::cButton: a scene object whose look follows the pointer. Graphics 0 to 3 are its normal,
// hover, pressed and disabled looks (4 to 7 a second set switched in step with the first when
// `extended_graphics` is on); a positive `state_switch_time` cross-fades the changes and keeps
// graphics 0 (and 4) visible as a base under the others. What a click does belongs to the
// button's own OnMouseClick handler, never to the button.
//
// The look is not saved. The game controller sends the mouse events (enter, leave, down to the
// object under the pointer, up to the object the press began on); cObject::SetEnabled sends
// OnEnabled and OnDisabled.
#include "scene/object.h"

namespace GUI {

class cButton : public cObject {
 public:
  static constexpr int kKind = 1;
  // Looks, as the graphics indices of each set.
  enum enLook { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  cButton();

  // Reads `state_switch_time`, `check_by_bbox` and `extended_graphics` from the object's own
  // element, then the common object keys, then shows the initial look at once.
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // With `check_by_bbox` and no area of its own, the button's area becomes the size of
  // graphics 0 (relative, so it follows the transformation) and its look graphics leave the
  // per-pixel pointer test.
  void AfterLoad() override;
  // Updates the look, then runs the object's handlers as any object does.
  void OnEvent(int type, bool recursive) override;
  // The fade time, `clip_by_bbox` and `extended_graphics` come along from another button;
  // `check_by_bbox` and the look stay this button's own.
  void CopyFrom(const cObject& source) override;

  int GetState() const { return m_state; }
  int GetShownState() const { return m_shownState; }
  float GetStateSwitchTime() const { return m_stateSwitchTime; }
  bool IsCheckByBBox() const { return m_checkByBBox; }
  bool HasExtendedGraphics() const { return m_extendedGraphics; }

 private:
  // Shows the graphics of the wanted look and hides the other looks, with a fade time.
  void ShowLook(float fadeTime, bool fromLoad);

  int m_state = kNormal;
  int m_shownState = kNormal;
  float m_stateSwitchTime = 0;
  bool m_checkByBBox = true;
  bool m_extendedGraphics = false;
};

}  // namespace GUI
