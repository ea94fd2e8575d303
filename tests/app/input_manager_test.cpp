// The input manager: the four input states, the key table, the pointer through the view
// matrix, the wheel and the cursor's visibility.
#include "app/input_manager.h"

#include <gtest/gtest.h>

#include "app/cursors.h"
#include "platform/framework/event.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "shell_test_support.h"

namespace {
using RO50::TEvent;

// Feeds hand-built events to a cDrawnCursorInput and reads its public tables directly. Events fill
// the raw tables, and for buttons the visible state changes at once as well; Roll then plays the
// end of a frame, moving pressed to held and released to up. Two things come from the global
// application: its active flag, which a left press needs, and its view matrix, which turns window
// positions into game positions. Tests that check a state therefore depend on exactly how many
// times Roll has run.
TEvent Mouse(int type, int param = 0, float x = 0, float y = 0) {
  TEvent e;
  e.mType = type;
  e.mParam = param;
  e.mPoint = RO50::TVec2(x, y);
  return e;
}

TEvent Key(int type, int key, int modifiers = 0) {
  TEvent e;
  e.mType = type;
  e.mKey = key;
  e.mModifiers = modifiers;
  return e;
}

class InputTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // Without this the left presses in the tests below would be dropped, as the inactive test
    // shows.
    gApplication->active = true;
  }
  // One frame's roll-over.
  void Roll() {
    input.RollKeys();
    input.RollButtons();
  }
  cDrawnCursorInput input;
};

TEST_F(InputTest, PressAndReleaseBetweenFramesIsSeenAsPressedThenReleased) {
  input.HandleEvent(Mouse(TEvent::kMouseDown));
  EXPECT_EQ(input.buttonStates[0], cInputManager::kPressed) << "visible before the roll-over";
  EXPECT_TRUE(input.AnyMouseButtonPressed());
  // The release arrives before the press has been rolled over. The first Roll has to give released
  // and not held or up, otherwise a quick click inside one frame would be lost.
  input.HandleEvent(Mouse(TEvent::kMouseUp));
  Roll();
  EXPECT_EQ(input.buttonStates[0], cInputManager::kReleased) << "never seen as held";
  Roll();
  EXPECT_EQ(input.buttonStates[0], cInputManager::kUp);
}

TEST_F(InputTest, HeldButtonRollsFromPressedToHeld) {
  // The right button comes as a kMouseButton event whose parameter tells down from up, and it
  // lands at index 1; the left button has event types of its own and uses index 0.
  input.HandleEvent(Mouse(TEvent::kMouseButton, TEvent::kRightDown));
  EXPECT_EQ(input.buttonStates[1], cInputManager::kPressed);
  Roll();
  EXPECT_EQ(input.buttonStates[1], cInputManager::kHeld);
  EXPECT_FALSE(input.AnyMouseButtonPressed());
  input.HandleEvent(Mouse(TEvent::kMouseButton, TEvent::kRightUp));
  EXPECT_EQ(input.buttonStates[1], cInputManager::kReleased) << "seen at once, like a press";
  Roll();
  EXPECT_EQ(input.buttonStates[1], cInputManager::kUp);
}

// The release of a held button is seen in the frame whose events hold it, with the pointer
// there: the next frame's moves come only after that frame has taken the click.
TEST_F(InputTest, AHeldButtonsReleaseIsSeenInItsOwnFrame) {
  input.HandleEvent(Mouse(TEvent::kMouseMove, 0, 300, 500));
  input.HandleEvent(Mouse(TEvent::kMouseDown));
  Roll();
  ASSERT_EQ(input.buttonStates[0], cInputManager::kHeld);
  input.HandleEvent(Mouse(TEvent::kMouseUp));
  EXPECT_EQ(input.buttonStates[0], cInputManager::kReleased);
  EXPECT_EQ(input.pointer, (stIntPoint{300, 500}));
  Roll();
  input.HandleEvent(Mouse(TEvent::kMouseMove, 0, 60, 60));
  EXPECT_EQ(input.buttonStates[0], cInputManager::kUp) << "released once only";
}

TEST_F(InputTest, LeftButtonIsIgnoredWhileInactive) {
  gApplication->active = false;
  input.HandleEvent(Mouse(TEvent::kMouseDown));
  EXPECT_EQ(input.buttonStates[0], cInputManager::kUp);
  EXPECT_EQ(input.rawButtons[0], 0);
}

TEST_F(InputTest, WheelStepStaysHeldUntilReset) {
  input.HandleEvent(Mouse(TEvent::kMouseButton, TEvent::kWheelUp));
  input.HandleEvent(Mouse(TEvent::kMouseButton, TEvent::kWheelUp));
  input.HandleEvent(Mouse(TEvent::kMouseButton, TEvent::kWheelDown));
  EXPECT_EQ(input.wheelUpCount, 2);
  EXPECT_EQ(input.wheelDownCount, 1);
  // A wheel step has no release event, so its slots (3 for up, 4 for down) stay held however many
  // frames pass, and only the counts tell how many steps came.
  for (int i = 0; i < 3; ++i) Roll();
  EXPECT_EQ(input.buttonStates[3], cInputManager::kHeld);
  EXPECT_EQ(input.buttonStates[4], cInputManager::kHeld);
  input.Reset();
  EXPECT_EQ(input.buttonStates[3], cInputManager::kUp);
  EXPECT_EQ(input.wheelUpCount, 0);
  // Rolling again after Reset shows that the raw table was cleared too; a raw value left behind
  // would raise the state again here.
  Roll();
  EXPECT_EQ(input.buttonStates[3], cInputManager::kUp);
}

TEST_F(InputTest, KeyTable) {
  struct stCase {
    int code;
    int index;  // -1: not in the table
  };
  const stCase cases[] = {
      {TEvent::kEscape, 1},     {'1', 2},       {'0', 11},       {'-', 12},
      {'_', 12},                {TEvent::kEnter, 28},  // listed twice: the lower index
      {TEvent::kShiftKey, 42},  {'A', 30},      {'Z', 44},       {' ', 57},
      {TEvent::kFnBase + 0, 59}, {TEvent::kFnBase + 9, 68}, {TEvent::kFnBase + 14, 89},
      {TEvent::kUp, 98},        {TEvent::kDelete, 106}, {93, 27}, {-124, 105}, {144, 69}, {'a', -1}, {5000, -1},
  };
  for (const auto& c : cases) {
    // A new object for each row keeps the key of one row from being found in the next.
    cDrawnCursorInput fresh;
    fresh.HandleEvent(Key(TEvent::kKeyDown, c.code));
    int found = -1;
    // The loop keeps the highest index that is down. Enter expects 28, the lower of its two
    // entries, so the row also proves that the second entry is left alone.
    for (int i = 0; i < cInputManager::kKeyCount; ++i)
      if (fresh.rawKeys[i]) found = i;
    EXPECT_EQ(found, c.index) << "code " << c.code;
  }
  EXPECT_EQ(cInputManager::KeyIndexOf(0), -1) << "code 0 never matches";
}

TEST_F(InputTest, ShiftFollowsTheModifierAndEveryReleaseReleasesIt) {
  input.HandleEvent(Key(TEvent::kKeyDown, TEvent::kShiftKey, TEvent::kShiftModifier));
  input.HandleEvent(Key(TEvent::kKeyDown, 'A', TEvent::kShiftModifier));
  EXPECT_EQ(input.rawKeys[cInputManager::kKeyShift], 128);
  EXPECT_EQ(input.rawKeys[30], 128);
  input.HandleEvent(Key(TEvent::kKeyUp, 'A', TEvent::kShiftModifier));
  EXPECT_EQ(input.rawKeys[30], 0);
  EXPECT_EQ(input.rawKeys[cInputManager::kKeyShift], 0) << "released though still held";
  // A key pressed with shift held raises shift again.
  input.HandleEvent(Key(TEvent::kKeyDown, 'S', TEvent::kShiftModifier));
  EXPECT_EQ(input.rawKeys[cInputManager::kKeyShift], 128);
  Roll();
  // Keys reach pressed at the first roll and held at the second, while a button is already pressed
  // at its event and held after one roll.
  EXPECT_EQ(input.keyStates[31], cInputManager::kPressed);
  Roll();
  EXPECT_EQ(input.keyStates[31], cInputManager::kHeld);
}

TEST_F(InputTest, PointerGoesThroughTheInverseOfALetterboxedView) {
  // Full screen 1280x800 with the 1366x768 wide frame: scale 800/768, normal area at x 106.67.
  RO50::TMat4 view = RO50::TMat4::Scale(800.0f / 768.0f, 800.0f / 768.0f, 800.0f / 768.0f);
  // Element 12 is the shift along x. The normal area is 1024 * 1.0417 = 1066.67 pixels wide, which
  // leaves 213.33 of 1280, half of it on each side. The height needs no shift, since 768 scales to
  // exactly 800.
  view[12] = (1280.0f - 1024.0f * 800.0f / 768.0f) * 0.5f;
  gApplication->viewMatrix = view;
  struct stCase {
    float x, y;
    int wantX, wantY;
  };
  const stCase cases[] = {
      {700, 501, 569, 480},    // (700 - 106.67) / 1.0417 = 569.6, 501 / 1.0417 = 480.96
      {50, 10, -54, 9},        // left of the normal area: negative, truncated toward zero
      {1280, 800, 1126, 768},  // the far corner of the wide frame
  };
  for (const auto& c : cases) {
    input.HandleEvent(Mouse(TEvent::kMouseMove, 0, c.x, c.y));
    // Coordinates are cut, not rounded: 569.6 gives 569. For x = 50 the result is -54.4, which
    // becomes -54, where rounding down would give -55.
    EXPECT_EQ(input.pointer, (stIntPoint{c.wantX, c.wantY})) << c.x << "," << c.y;
  }
}

TEST_F(InputTest, ShowCursorCallsThePlatformOnlyOnChange) {
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  input.ShowCursor(false);
  EXPECT_FALSE(platform->IsCursorShown());
  // The platform's cursor is switched on behind the input manager's back, so a repeated hide that
  // did reach the platform would show up as a hidden cursor.
  platform->ShowCursor(true);
  input.ShowCursor(false);  // no change: the platform is not asked again
  EXPECT_TRUE(platform->IsCursorShown());
  input.ShowCursor(true);
  input.ShowCursor(true);
  EXPECT_TRUE(platform->IsCursorShown());
}
}  // namespace
