#pragma once
// Small geometry helpers the player aids share (the hint's pointer, the tutorial's arrows).
#include "platform/framework/math.h"

// The direction of v in degrees: 0 points up (negative y) and angles grow clockwise on the
// y-down screen; atan2(v.x, -v.y) for v.y != 0, else 90 when v.x >= 0 and -90 otherwise.
float AngleDegrees(const RO50::TVec2& v);
