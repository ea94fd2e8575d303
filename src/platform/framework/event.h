#pragma once
// TEvent: one window or input event as the frame loop hands it to the game's event callback.
// The back-end translates its own events into these; the game never sees SDL's.
//
// Key codes: printable keys are their ASCII codes (letters in upper case), the named keys are
// the constants below, and the remaining keys carry Windows virtual-key numbers (CapsLock 20,
// NumLock 144, ScrollLock 145, Home 36, End 35, Clear 12, Pause 19). The named constants lie
// outside the printable range so that no named key can be mistaken for a character.
#include <cstdint>
#include <string>

#include "platform/framework/math.h"

namespace RO50 {

struct TEvent {
  enum EType {
    kQuit = 0,
    kMouseDown = 1,    // left button down
    kMouseButton = 2,  // other buttons, by mParam (see below)
    kMouseUp = 3,      // left button up
    kMouseMove = 4,    // mPoint in window pixels
    kKeyDown = 7,
    kKeyUp = 8,
    kActivate = 12,          // mParam 1: focus gained, 0: lost
    kFullScreenToggle = 13,  // Alt+Enter
    kTextInput = 20,         // mText: UTF-8 text typed (for text edits)
  };
  // mParam of kMouseButton.
  enum EButtonParam {
    kRightUp = 0,
    kRightDown = 1,
    kMiddleUp = 2,
    kMiddleDown = 3,
    kWheelUp = 6,
    kWheelDown = 7,
  };
  enum EKey : int32_t {
    kBackspace = 8,
    kTab = 9,
    kEnter = 13,
    kShiftKey = 16,
    kControlKey = 17,
    kAltKey = 18,
    kEscape = 27,
    kDelete = 127,
    kFnBase = 0x1000,  // F1 is kFnBase + 0 ... F15 is kFnBase + 14
    kUp = 0x1010,
    kDown,
    kLeft,
    kRight,
    kPageUp,
    kPageDown,
    kInsert,
    kPrintScreen,
    kWindowsKey,
    kMenuKey,
  };
  // Windows virtual-key numbers of the keys that have no named constant.
  enum EVirtualKey : int32_t {
    kVkClear = 12,
    kVkPause = 19,
    kVkCapsLock = 20,
    kVkEnd = 35,
    kVkHome = 36,
    kVkNumLock = 144,
    kVkScrollLock = 145,
  };
  // Bits of mModifiers.
  enum EModifier { kShiftModifier = 1, kControlModifier = 2, kAltModifier = 4 };

  int mType = kQuit;
  int mKey = 0;        // key events
  int mModifiers = 0;  // key events
  int mParam = 0;      // kMouseButton, kActivate
  TVec2 mPoint;        // mouse events, window pixels
  std::string mText;   // kTextInput
};

}  // namespace RO50
