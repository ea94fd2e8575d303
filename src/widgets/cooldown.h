#pragma once
// GUI::cCooldown: a button-like object that shows a recharge. A value from 0 to 1 fills its
// ready picture (graphics 0) over its waiting picture (graphics 3), from the left or from the
// top, while an optional number text (the first graphics of the descendant named "value")
// counts from `min_value` to `max_value`. At 1 the indicator is ready; with `auto_enabling`
// it is enabled exactly while the value is 1 and tells its own handlers through OnEnabled
// and OnDisabled. Graphics 1 to 3 are its hover, pressed and disabled looks (5 to 7 a second
// set with `extended_graphics`, whose pieces 4 and 7 are cut like 0 and 3).
//
// Other code drives it with SetValue (the hint's recharge, a mini-game's skip). Nothing of the
// indicator is saved; the value text graphics is borrowed from the descendant, which the
// indicator's tree owns.
#include <string>

#include "platform/framework/math.h"
#include "scene/object.h"

namespace GUI {

class cCooldown : public cObject {
 public:
  static constexpr int kKind = 5;
  enum enLook { kNormal = 0, kHover = 1, kPressed = 2, kDisabled = 3 };

  cCooldown();

  // Reads the indicator's keys from its own element (a `max_value` below `min_value` becomes
  // `min_value`), then the common object keys, then finds the "value" text.
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // Below 1 the two pictures are cut at the value and the looks 1 and 2 are not drawn; at 1
  // it draws as any object.
  void Draw() override;
  // The look, the approach toward the target at `change_speed`, the number text, then the
  // base update.
  void Update(float dt) override;
  // Pointer looks while enabled, then the base handling.
  void OnEvent(int type, bool recursive) override;

  // The target becomes v clamped to 0..1 (a NaN counts as 0); with `change_speed` 0 the
  // value jumps there at once.
  void SetValue(float v);
  // cObject::CopyFrom, then the value, the look, the fade time and the fill direction of
  // another indicator (not its target, speed, limits or format).
  void CopyCooldown(const cCooldown& other);

  float GetValue() const { return m_value; }
  float GetTarget() const { return m_target; }
  int GetState() const { return m_state; }
  int GetMinValue() const { return m_minValue; }
  int GetMaxValue() const { return m_maxValue; }
  cGraphics* GetValueText() const { return m_valueText; }

 private:
  // With `auto_enabling`: the enabled flag follows "the value is 1", and a change is sent
  // through the indicator's own OnEvent slot.
  void FollowValue();
  // One piece of the cut: an image is drawn through its source rectangle r with the matrix;
  // a text is drawn whole inside r mapped through the reference graphics' world matrix.
  void DrawPiece(cGraphics* piece, cGraphics* reference, const RO50::TRect& r,
                 const RO50::TMat3& matrix, float alpha);

  int m_state = kNormal;
  float m_stateSwitchTime = 0;
  float m_value = 1;
  float m_target = 1;
  float m_changeSpeed = 0;
  bool m_autoEnabling = true;
  bool m_extendedGraphics = false;
  bool m_halign = true;
  std::string m_formatString;
  int m_minValue = 0;
  int m_maxValue = 0;
  cGraphics* m_valueText = nullptr;
};

}  // namespace GUI
