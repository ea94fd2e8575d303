/*
 * Turns a screen vector into degrees, treating horizontal vectors separately.
 */
#include "panels/panel_math.h"

#include <cmath>

float AngleDegrees(const RO50::TVec2& v) {
  if (v.y == 0) return v.x >= 0 ? 90.0f : -90.0f;
  return std::atan2(v.x, -v.y) * (180.0f / 3.14159265358979f);
}
