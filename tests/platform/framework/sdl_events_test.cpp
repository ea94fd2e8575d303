// SDL's events, keys and display modes into the framework's.
#include "platform/framework/sdl_events.h"

#include <gtest/gtest.h>

namespace RO50 {
namespace {

// The event starts zeroed, so fields a test does not set read as 0; leaving out mod means no
// modifier is held.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint16 mod = 0) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  return e;
}

// A want of 0 marks a key that has no framework code, as with SDLK_MUTE.
struct stKeyCase {
  SDL_Keycode sym;
  int want;
};

// SDL names letter keys by their lower-case character, so SDLK_a (97) has to become 'A' (65).
// Keypad keys share the code of the main key: SDLK_KP_7 gives '7'. The function keys must come out
// consecutive although SDL's are not: its F13 to F15 lie apart from F1 to F12, so subtracting
// SDLK_F1 from SDLK_F15 gives 48 instead of the 14 wanted here.
TEST(SdlEvents, KeyCodesFollowTheInputTable) {
  const stKeyCase cases[] = {
      {SDLK_a, 'A'},          {SDLK_z, 'Z'},          {SDLK_0, '0'},
      {SDLK_MINUS, '-'},      {SDLK_EQUALS, '='},     {SDLK_LEFTBRACKET, '['},
      {SDLK_QUOTE, 39},       {SDLK_BACKQUOTE, 96},   {SDLK_BACKSLASH, 92},
      {SDLK_SPACE, 32},       {SDLK_SLASH, '/'},      {SDLK_KP_MULTIPLY, '*'},
      {SDLK_KP_PLUS, '+'},    {SDLK_KP_7, '7'},       {SDLK_ESCAPE, TEvent::kEscape},
      {SDLK_BACKSPACE, TEvent::kBackspace},           {SDLK_TAB, TEvent::kTab},
      {SDLK_RETURN, TEvent::kEnter},                  {SDLK_KP_ENTER, TEvent::kEnter},
      {SDLK_LCTRL, TEvent::kControlKey},              {SDLK_RSHIFT, TEvent::kShiftKey},
      {SDLK_LALT, TEvent::kAltKey},                   {SDLK_F1, TEvent::kFnBase},
      {SDLK_F10, TEvent::kFnBase + 9},                {SDLK_F11, TEvent::kFnBase + 10},
      {SDLK_F15, TEvent::kFnBase + 14},               {SDLK_UP, TEvent::kUp},
      {SDLK_PAGEDOWN, TEvent::kPageDown},             {SDLK_DELETE, TEvent::kDelete},
      {SDLK_CAPSLOCK, 20},    {SDLK_NUMLOCKCLEAR, 144}, {SDLK_SCROLLLOCK, 145},
      {SDLK_HOME, 36},        {SDLK_END, 35},         {SDLK_MUTE, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyCodeFromSdl(c.sym), c.want) << SDL_GetKeyName(c.sym);
}

TEST(SdlEvents, NamedKeysNeverAliasPrintableKeys) {
  // The input table takes the first match, so a named key equal to a character would land on
  // that character's slot.
  const int named[] = {TEvent::kUp,     TEvent::kDown,     TEvent::kLeft,  TEvent::kRight,
                       TEvent::kPageUp, TEvent::kPageDown, TEvent::kDelete, TEvent::kInsert};
  // 32 to 126 is the printable ASCII range; 127 is a control character, hence the exclusive upper
  // bound.
  for (int k : named) EXPECT_FALSE(k >= 32 && k < 127) << k;
}

TEST(SdlEvents, KeyEventsCarryShift) {
  TEvent e;
  ASSERT_TRUE(TranslateSdlEvent(Key(SDL_KEYDOWN, SDLK_q, KMOD_LSHIFT), e));
  EXPECT_EQ(e.mType, TEvent::kKeyDown);
  // The key code is the upper-case letter with or without Shift; only the modifier bit tells the
  // two apart.
  EXPECT_EQ(e.mKey, 'Q');
  EXPECT_EQ(e.mModifiers & TEvent::kShiftModifier, TEvent::kShiftModifier);
  // The same e is used again, so a Shift bit left over from the previous event would show up in
  // the check for 0 below.
  ASSERT_TRUE(TranslateSdlEvent(Key(SDL_KEYUP, SDLK_q), e));
  EXPECT_EQ(e.mType, TEvent::kKeyUp);
  EXPECT_EQ(e.mModifiers, 0);
  // A key whose code is 0 produces no event at all, reported by the false return.
  EXPECT_FALSE(TranslateSdlEvent(Key(SDL_KEYDOWN, SDLK_MUTE), e));
}

TEST(SdlEvents, AltEnterAsksForFullScreen) {
  TEvent e;
  // With Alt held, Enter turns into the toggle request in place of a key-down; the second half
  // checks that plain Enter still arrives as a key.
  ASSERT_TRUE(TranslateSdlEvent(Key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT), e));
  EXPECT_EQ(e.mType, TEvent::kFullScreenToggle);
  ASSERT_TRUE(TranslateSdlEvent(Key(SDL_KEYDOWN, SDLK_RETURN), e));
  EXPECT_EQ(e.mType, TEvent::kKeyDown);
  EXPECT_EQ(e.mKey, TEvent::kEnter);
}

struct stMouseCase {
  Uint32 type;
  Uint8 button;
  int wantType;
  int wantParam;
};

TEST(SdlEvents, MouseButtons) {
  // The left button has types of its own, 1 for down and 3 for up, with parameter 0. Right and
  // middle share type 2 and are told apart by the parameter: an even number for up and the next
  // odd one for down, so right is 0 and 1, middle 2 and 3.
  const stMouseCase cases[] = {
      {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 0},   {SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 3, 0},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 0},    {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 1},
      {SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 2, 2},   {SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 2, 3},
  };
  for (const auto& c : cases) {
    SDL_Event in{};
    in.type = c.type;
    in.button.button = c.button;
    in.button.x = 12;
    in.button.y = 34;
    TEvent e;
    ASSERT_TRUE(TranslateSdlEvent(in, e)) << int(c.button);
    EXPECT_EQ(e.mType, c.wantType) << int(c.button);
    EXPECT_EQ(e.mParam, c.wantParam) << int(c.button);
  }
  SDL_Event x1{};
  x1.type = SDL_MOUSEBUTTONDOWN;
  x1.button.button = SDL_BUTTON_X1;
  TEvent e;
  // Buttons beyond left, right and middle are not translated, so the call returns false.
  EXPECT_FALSE(TranslateSdlEvent(x1, e));
}

TEST(SdlEvents, WheelMoveFocusQuitText) {
  TEvent e;
  SDL_Event w{};
  w.type = SDL_MOUSEWHEEL;
  w.wheel.y = 1;
  ASSERT_TRUE(TranslateSdlEvent(w, e));
  EXPECT_EQ(e.mType, TEvent::kMouseButton);
  // The wheel is reported as a button event: parameter 6 for up, 7 for down.
  EXPECT_EQ(e.mParam, 6);
  w.wheel.y = -2;
  ASSERT_TRUE(TranslateSdlEvent(w, e));
  // Two notches down give the same 7 as one would: the parameter holds the direction, not the
  // distance.
  EXPECT_EQ(e.mParam, 7);
  w.wheel.y = 1;
  // With a flipped direction SDL delivers y with its sign reversed, so +1 here means down and must
  // give 7, not 6.
  w.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  ASSERT_TRUE(TranslateSdlEvent(w, e));
  EXPECT_EQ(e.mParam, 7);

  SDL_Event m{};
  m.type = SDL_MOUSEMOTION;
  m.motion.x = 640;
  m.motion.y = 360;
  ASSERT_TRUE(TranslateSdlEvent(m, e));
  EXPECT_EQ(e.mType, TEvent::kMouseMove);
  EXPECT_EQ(e.mPoint, TVec2(640, 360));

  SDL_Event f{};
  f.type = SDL_WINDOWEVENT;
  f.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
  ASSERT_TRUE(TranslateSdlEvent(f, e));
  EXPECT_EQ(e.mType, TEvent::kActivate);
  // Gaining and losing focus share one event type; the parameter is 1 for gained and 0 for lost.
  EXPECT_EQ(e.mParam, 1);
  f.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  ASSERT_TRUE(TranslateSdlEvent(f, e));
  EXPECT_EQ(e.mParam, 0);

  SDL_Event q{};
  q.type = SDL_QUIT;
  ASSERT_TRUE(TranslateSdlEvent(q, e));
  EXPECT_EQ(e.mType, TEvent::kQuit);

  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  // The two bytes are the UTF-8 form of a single character, é, and must reach mText unchanged.
  strcpy(t.text.text, "\xC3\xA9");
  ASSERT_TRUE(TranslateSdlEvent(t, e));
  EXPECT_EQ(e.mType, TEvent::kTextInput);
  EXPECT_EQ(e.mText, "\xC3\xA9");
}

TEST(SdlEvents, DisplayModesReport32BitsForFourBytePixels) {
  struct stCase {
    Uint32 format;
    int bpp;
  };
  // The depth follows the bytes a pixel occupies, not its colour bits. RGB888 has 24 colour bits
  // but is stored in four bytes, so it counts as 32, while RGB24 is packed in three bytes and
  // stays 24.
  const stCase cases[] = {{SDL_PIXELFORMAT_RGB888, 32},
                          {SDL_PIXELFORMAT_ARGB8888, 32},
                          {SDL_PIXELFORMAT_RGB565, 16},
                          {SDL_PIXELFORMAT_RGB24, 24}};
  for (const auto& c : cases) {
    SDL_DisplayMode m{c.format, 1280, 720, 60, nullptr};
    const TDisplayMode d = DisplayModeFromSdl(m);
    EXPECT_EQ(d.bpp, c.bpp) << SDL_GetPixelFormatName(c.format);
    EXPECT_EQ(d.width, 1280);
    EXPECT_EQ(d.height, 720);
  }
}

}  // namespace
}  // namespace RO50
