/*
 * Turns platform events into a pointer position in design coordinates and into up, pressed, held
 * and released states for keys and buttons. HandleEvent sets raw down flags as events arrive, and
 * once per stepped frame the application calls RollKeys and RollButtons to advance the states from
 * those flags. The rolls come after the current state's update, so a key press is seen one stepped
 * frame later, while most button changes are also written to the state at once and are seen in the
 * next update. Reset drops all of this when the application is activated or deactivated.
 */
#include "app/input_manager.h"

#include <array>

#include "app/application.h"
#include "platform/framework/event.h"
#include "platform/framework/math.h"
#include "platform/framework/platform.h"

namespace {
using RO50::TEvent;
// SetKey uses positions in this table as indices into rawKeys, so kKeyCount must not be smaller.
constexpr int kTableSize = 110;

// Key codes by key number: indices 1..83 follow the keyboard's scan-code order, the rest hold
// further keys. A code listed twice (shift, Enter, Control, Alt) is found at its lower index.
std::array<int32_t, kTableSize> BuildKeyTable() {
  std::array<int32_t, kTableSize> t{};
  const int32_t fn = TEvent::kFnBase;
  // The position of an entry is its key number, so unused numbers need a 0 to keep later keys in
  // place: '1' stands at 2 and 'Q' at 16.
  const int32_t head[] = {
      0, TEvent::kEscape, '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=',
      TEvent::kBackspace, TEvent::kTab,
      'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '[', ']', TEvent::kEnter,
      TEvent::kControlKey,
      'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ';', 39, 96, TEvent::kShiftKey, 92,
      'Z', 'X', 'C', 'V', 'B', 'N', 'M', ',', '.', '/', TEvent::kShiftKey, '*',
      TEvent::kAltKey, 32, 20,
      fn + 0, fn + 1, fn + 2, fn + 3, fn + 4, fn + 5, fn + 6, fn + 7, fn + 8, fn + 9, 144, 145,
      0, 0, 0, 0, 0, 12, 0, '+', 0, 0, 0, 0, 46, 0,
      fn + 10, fn + 11, fn + 12, fn + 13, fn + 14, 0, TEvent::kEnter, TEvent::kControlKey, 0,
      44, TEvent::kAltKey,
      4, 36, TEvent::kUp, TEvent::kPageUp, TEvent::kLeft, TEvent::kRight, 35, TEvent::kDown,
      TEvent::kPageDown, -124, TEvent::kDelete, 91, 92, 93};
  static_assert(sizeof(head) / sizeof(head[0]) == kTableSize);
  for (int i = 0; i < kTableSize; ++i) t[i] = head[i];
  return t;
}

const std::array<int32_t, kTableSize>& KeyTable() {
  static const std::array<int32_t, kTableSize> table = BuildKeyTable();
  return table;
}

// Advances one key or button by one frame. Down for two frames and then up gives kPressed, kHeld,
// kReleased, kUp, so pressed and released each last a single roll.
int32_t Roll(int32_t state, bool down) {
  if (down) return (state == cInputManager::kPressed || state == cInputManager::kHeld)
                        ? cInputManager::kHeld
                        : cInputManager::kPressed;
  return (state == cInputManager::kPressed || state == cInputManager::kHeld)
             ? cInputManager::kReleased
             : cInputManager::kUp;
}

constexpr uint8_t kDown = 128;
}  // namespace

cInputManager::cInputManager() = default;
cInputManager::~cInputManager() = default;

int cInputManager::KeyIndexOf(int32_t code) {
  // 0 fills the unused slots and would otherwise match index 0.
  if (code == 0) return -1;
  const auto& table = KeyTable();
  for (int i = 0; i < kTableSize; ++i)
    if (table[i] == code) return i;
  return -1;
}

void cInputManager::SetKey(int32_t code, bool down) {
  const int index = KeyIndexOf(code);
  // Codes missing from the table are ignored.
  if (index >= 0) rawKeys[index] = down ? kDown : 0;
}

void cInputManager::RollKeys() {
  for (int i = 0; i < kKeyCount; ++i) keyStates[i] = Roll(keyStates[i], rawKeys[i] != 0);
}

void cInputManager::RollButtons() {
  for (int i = 0; i < kButtonCount; ++i)
    buttonStates[i] = Roll(buttonStates[i], rawButtons[i] != 0);
}

void cInputManager::PressButtonNow(int button) {
  if (button < 0 || button >= kButtonCount) return;
  // A repeated down event must not turn a held button back into a fresh press. The raw flag set
  // beside this call makes the next roll turn kPressed into kHeld.
  if (buttonStates[button] != kPressed && buttonStates[button] != kHeld)
    buttonStates[button] = kPressed;
}

void cInputManager::ReleaseButtonNow(int button) {
  if (button < 0 || button >= kButtonCount) return;
  // A press no frame has seen yet (pressed in this same batch) is left to the roll-over, so
  // that a frame sees it pressed before it sees it released.
  if (buttonStates[button] == kHeld) buttonStates[button] = kReleased;
}

bool cInputManager::AnyMouseButtonPressed() const {
  // Wheel steps count too, since they are entries of the same array. The answer holds only until
  // the next RollButtons.
  for (int32_t s : buttonStates)
    if (s == kPressed) return true;
  return false;
}

void cInputManager::ShowCursor(bool show) {
  if (show == cursorVisible) return;
  // Stored before the platform check, so the wish is remembered even when there is no platform to
  // carry it out.
  cursorVisible = show;
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  if (!platform) return;
  if (customCursors) {
    // With custom cursors the system cursor stays hidden whatever show says, and only the own
    // cursor follows it.
    platform->ShowCursor(false);
    ShowOwnCursor(show);
  } else {
    platform->ShowCursor(show);
  }
}

void cInputManager::Reset() {
  for (auto& k : rawKeys) k = 0;
  for (auto& b : rawButtons) b = 0;
  // States go straight to kUp without passing kReleased, so code waiting for a release sees none.
  // A button still held down reads as up until its next down event.
  for (auto& k : keyStates) k = kUp;
  for (auto& b : buttonStates) b = kUp;
  wheelUpCount = 0;
  wheelDownCount = 0;
}

void cInputManager::HandleEvent(const RO50::TEvent& event) {
  switch (event.mType) {
    case TEvent::kMouseMove: {
      // Window pixels to design coordinates through the inverse view matrix.
      const RO50::TMat4 inv = gApplication->viewMatrix.Inverse();
      // Keeps the two-dimensional part of the inverse: elements 0, 1, 4 and 5 scale and rotate, 12
      // and 13 shift. If the view scales by 2 and shifts x by 100, window x 500 becomes 200.
      RO50::TMat3 m;
      m.m[0][0] = inv[0];
      m.m[0][1] = inv[1];
      m.m[1][0] = inv[4];
      m.m[1][1] = inv[5];
      m.m[2][0] = inv[12];
      m.m[2][1] = inv[13];
      const RO50::TVec2 p = m.Transform(event.mPoint);
      // The conversion cuts toward zero, so -0.5 becomes 0.
      pointer = {int32_t(p.x), int32_t(p.y)};
      if (NeedsSystemCursor()) {
        ApplySystemCursor();
        ShowOwnCursor(true);
      }
      return;
    }
    case TEvent::kMouseDown:
      // Left button events count only while the application is active; the other buttons are not
      // tested for this.
      if (gApplication->active) {
        rawButtons[kLeft] = kDown;
        PressButtonNow(kLeft);
      }
      if (NeedsSystemCursor()) {
        StartAnimation();
        ApplySystemCursor();
      }
      return;
    case TEvent::kMouseUp:
      if (gApplication->active) {
        rawButtons[kLeft] = 0;
        ReleaseButtonNow(kLeft);
      }
      break;
    case TEvent::kMouseButton:
      switch (event.mParam) {
        case TEvent::kRightUp:
          rawButtons[kRight] = 0;
          ReleaseButtonNow(kRight);
          break;
        case TEvent::kRightDown:
          rawButtons[kRight] = kDown;
          PressButtonNow(kRight);
          break;
        // Only the raw flag changes, so the release appears with the next roll instead of at once
        // as for the right button.
        case TEvent::kMiddleUp: rawButtons[kMiddle] = 0; break;
        case TEvent::kMiddleDown:
          rawButtons[kMiddle] = kDown;
          PressButtonNow(kMiddle);
          break;
        // A wheel step leaves its button down until the next Reset.
        case TEvent::kWheelUp:
          rawButtons[kWheelUp] = kDown;
          PressButtonNow(kWheelUp);
          // While the wheel button is held, a further step changes no button state, and only this
          // count shows it.
          ++wheelUpCount;
          break;
        case TEvent::kWheelDown:
          rawButtons[kWheelDown] = kDown;
          PressButtonNow(kWheelDown);
          ++wheelDownCount;
          break;
        default: break;
      }
      break;
    case TEvent::kKeyDown:
    case TEvent::kKeyUp: {
      const bool down = event.mType == TEvent::kKeyDown;
      int32_t k = event.mKey;
      // The table lists only '-', so both characters of that key must lead to the same index, 12.
      if (k == '_') k = '-';
      if (k != 0) SetKey(k, down);
      if (down) {
        // A key pressed with the shift modifier marks shift as down even if shift sent no event of
        // its own.
        if (k != TEvent::kShiftKey && (event.mModifiers & TEvent::kShiftModifier))
          SetKey(TEvent::kShiftKey, true);
      } else {
        // Every key release also releases shift.
        SetKey(TEvent::kShiftKey, false);
      }
      return;
    }
    default: return;
  }
  // Reached after a left release and after right, middle and wheel events; the other cases return
  // earlier.
  if (NeedsSystemCursor()) ApplySystemCursor();
}
