#pragma once
// cInputManager: the per-frame input state the game polls. Window events set raw flags; once
// per frame the frame step rolls every key and mouse button over into one of four states
// (0 up, 1 released, 2 pressed, 3 held). The pointer is kept in design coordinates, through
// the inverse of the application's view matrix.
//
// The base is abstract: the two cursor variants (cursors.h) add the cursors. The application
// owns the one instance.
#include <cstdint>
#include <string>

namespace RO50 {
struct TEvent;
}

struct stIntPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const stIntPoint& o) const { return x == o.x && y == o.y; }
};

class cInputManager {
 public:
  enum enInputState { kUp = 0, kReleased = 1, kPressed = 2, kHeld = 3 };
  enum enButton { kLeft = 0, kRight = 1, kMiddle = 2, kWheelUp = 3, kWheelDown = 4 };
  static constexpr int kKeyCount = 256;
  static constexpr int kButtonCount = 5;
  // Indices of the key table (keyboard scan-code order).
  static constexpr int kKeyMinus = 12;
  static constexpr int kKeyEnter = 28;
  static constexpr int kKeyShift = 42;

  cInputManager();
  virtual ~cInputManager();
  cInputManager(const cInputManager&) = delete;
  cInputManager& operator=(const cInputManager&) = delete;

  // ---- the cursor variants ----
  virtual void StartAnimation() = 0;
  // Advances the cursor animation.
  virtual void Update(float dt) = 0;
  // Sets the current image as the system cursor (hardware variant).
  virtual void ApplySystemCursor() = 0;
  virtual void ShowOwnCursor(bool show) = 0;
  // Whether the system cursor must be (re)applied after input.
  virtual bool NeedsSystemCursor() const = 0;
  virtual void ResetCursor() = 0;
  virtual void LoadCursors(const std::string& path) = 0;
  virtual void SetCursorByName(const std::string& id) = 0;
  virtual void DrawCursor() = 0;
  // The pointer plus the current cursor's attach point.
  virtual stIntPoint GetCursorPosition() const = 0;

  // ---- input ----
  void HandleEvent(const RO50::TEvent& event);
  // Raw flag of the key table entry of code; codes not in the table are ignored.
  void SetKey(int32_t code, bool down);
  void RollKeys();
  void RollButtons();
  // Makes a press visible in the same frame, before the roll-over.
  void PressButtonNow(int button);
  // Makes the release of a held button visible in the same frame, with the pointer where the
  // button went up: the roll-over at the frame's end comes after the frame has used the
  // input, by when the next frame's moves may have carried the pointer elsewhere.
  void ReleaseButtonNow(int button);
  bool AnyMouseButtonPressed() const;
  void ShowCursor(bool show);
  // All raw flags up, all states 0, both wheel counters 0.
  void Reset();

  // The key-table index of a framework key code; -1 when the table has none (0 included).
  static int KeyIndexOf(int32_t code);

  int32_t keyStates[kKeyCount] = {};
  int32_t buttonStates[kButtonCount] = {};
  uint8_t rawKeys[kKeyCount] = {};
  uint8_t rawButtons[kButtonCount] = {};
  // The current cursor's hotspot, in design units.
  stIntPoint hotspot;
  // The pointer in design coordinates, and where it was at the previous frame.
  stIntPoint pointer;
  stIntPoint previousPointer;
  bool cursorVisible = true;
  // The player's custom-cursor setting: which cursor set the variants use.
  bool customCursors = false;
  int32_t wheelUpCount = 0;
  int32_t wheelDownCount = 0;
};
