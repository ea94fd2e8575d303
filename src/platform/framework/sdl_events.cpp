// SDL events into TEvents.
#include "platform/framework/sdl_events.h"

namespace RO50 {

int KeyCodeFromSdl(SDL_Keycode key) {
  // SDL names letter keys by their lower-case character whether or not Shift is held; the
  // framework's code is the capital, so 'a' gives 65.
  if (key >= 'a' && key <= 'z') return int(key - 'a' + 'A');
  switch (key) {
    case SDLK_BACKSPACE: return TEvent::kBackspace;
    case SDLK_TAB: return TEvent::kTab;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER: return TEvent::kEnter;
    case SDLK_ESCAPE: return TEvent::kEscape;
    case SDLK_DELETE: return TEvent::kDelete;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT: return TEvent::kShiftKey;
    case SDLK_LCTRL:
    case SDLK_RCTRL: return TEvent::kControlKey;
    case SDLK_LALT:
    case SDLK_RALT: return TEvent::kAltKey;
    case SDLK_UP: return TEvent::kUp;
    case SDLK_DOWN: return TEvent::kDown;
    case SDLK_LEFT: return TEvent::kLeft;
    case SDLK_RIGHT: return TEvent::kRight;
    case SDLK_PAGEUP: return TEvent::kPageUp;
    case SDLK_PAGEDOWN: return TEvent::kPageDown;
    case SDLK_INSERT: return TEvent::kInsert;
    case SDLK_PRINTSCREEN: return TEvent::kPrintScreen;
    case SDLK_LGUI:
    case SDLK_RGUI: return TEvent::kWindowsKey;
    case SDLK_APPLICATION: return TEvent::kMenuKey;
    case SDLK_HOME: return TEvent::kVkHome;
    case SDLK_END: return TEvent::kVkEnd;
    case SDLK_CAPSLOCK: return TEvent::kVkCapsLock;
    case SDLK_NUMLOCKCLEAR: return TEvent::kVkNumLock;
    case SDLK_SCROLLLOCK: return TEvent::kVkScrollLock;
    case SDLK_PAUSE: return TEvent::kVkPause;
    case SDLK_CLEAR:
    case SDLK_KP_CLEAR: return TEvent::kVkClear;
    case SDLK_KP_0: return '0';
    case SDLK_KP_PERIOD: return '.';
    case SDLK_KP_DIVIDE: return '/';
    case SDLK_KP_MULTIPLY: return '*';
    case SDLK_KP_MINUS: return '-';
    case SDLK_KP_PLUS: return '+';
    case SDLK_KP_EQUALS: return '=';
    default: break;
  }
  // SDL numbers keypad 1 to 9 in one run with 0 after the 9, which is why 0 has a case of its own
  // above. Keypad 5 gives '5', the same code as the main row.
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return int('1' + (key - SDLK_KP_1));
  if (key >= SDLK_F1 && key <= SDLK_F12) return TEvent::kFnBase + int(key - SDLK_F1);
  // F13 does not follow F12 in SDL's numbering, so this run is based again: F13 gives kFnBase +
  // 12, straight after F12's kFnBase + 11.
  if (key >= SDLK_F13 && key <= SDLK_F15) return TEvent::kFnBase + 12 + int(key - SDLK_F13);
  // Printable ASCII passes unchanged. Keys that SDL derives from scan codes lie far above this
  // range, so the ones without a case fall through to 0.
  if (key >= 32 && key < 127) return int(key);
  return 0;
}

// The KMOD masks cover the left and right keys together, so either side sets the bit.
int ModifiersFromSdl(Uint16 mod) {
  int m = 0;
  if (mod & KMOD_SHIFT) m |= TEvent::kShiftModifier;
  if (mod & KMOD_CTRL) m |= TEvent::kControlModifier;
  if (mod & KMOD_ALT) m |= TEvent::kAltModifier;
  return m;
}

// The output is reset first, so no field of an earlier event survives. It means something only
// when the result is true: an extra mouse button fills in a type and a point before returning
// false.
bool TranslateSdlEvent(const SDL_Event& in, TEvent& out) {
  out = TEvent();
  switch (in.type) {
    case SDL_QUIT:
      out.mType = TEvent::kQuit;
      return true;
    case SDL_WINDOWEVENT:
      if (in.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
          in.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        out.mType = TEvent::kActivate;
        out.mParam = in.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0;
        return true;
      }
      return false;
    case SDL_MOUSEMOTION:
      out.mType = TEvent::kMouseMove;
      out.mPoint = {float(in.motion.x), float(in.motion.y)};
      return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const bool down = in.type == SDL_MOUSEBUTTONDOWN;
      out.mPoint = {float(in.button.x), float(in.button.y)};
      // The left button has event types of its own; right and middle share kMouseButton with the
      // wheel and differ in mParam.
      if (in.button.button == SDL_BUTTON_LEFT) {
        out.mType = down ? TEvent::kMouseDown : TEvent::kMouseUp;
        return true;
      }
      out.mType = TEvent::kMouseButton;
      if (in.button.button == SDL_BUTTON_RIGHT) {
        out.mParam = down ? TEvent::kRightDown : TEvent::kRightUp;
        return true;
      }
      if (in.button.button == SDL_BUTTON_MIDDLE) {
        out.mParam = down ? TEvent::kMiddleDown : TEvent::kMiddleUp;
        return true;
      }
      return false;
    }
    case SDL_MOUSEWHEEL: {
      int y = in.wheel.y;
      // With a flipped direction SDL reports the wheel values reversed, and negating undoes that.
      // A purely horizontal scroll has y = 0 and is dropped; a y of 3 still makes a single
      // kWheelUp.
      if (in.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
      if (y == 0) return false;
      out.mType = TEvent::kMouseButton;
      out.mParam = y > 0 ? TEvent::kWheelUp : TEvent::kWheelDown;
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const int code = KeyCodeFromSdl(in.key.keysym.sym);
      if (code == 0) return false;
      out.mKey = code;
      out.mModifiers = ModifiersFromSdl(in.key.keysym.mod);
      // Alt+Enter going down becomes the full-screen toggle instead of a key press, for the
      // keypad's Enter too. The second reset clears the key and modifiers already stored. Its
      // release still arrives as an ordinary kKeyUp.
      if (in.type == SDL_KEYDOWN && code == TEvent::kEnter &&
          (out.mModifiers & TEvent::kAltModifier)) {
        out = TEvent();
        out.mType = TEvent::kFullScreenToggle;
        return true;
      }
      out.mType = in.type == SDL_KEYDOWN ? TEvent::kKeyDown : TEvent::kKeyUp;
      return true;
    }
    case SDL_TEXTINPUT:
      out.mType = TEvent::kTextInput;
      // SDL delivers UTF-8 here, so one event may hold several bytes for a single character.
      out.mText = in.text.text;
      return true;
    default:
      return false;
  }
}

TDisplayMode DisplayModeFromSdl(const SDL_DisplayMode& mode) {
  TDisplayMode m;
  m.width = mode.w;
  m.height = mode.h;
  const int bytes = int(SDL_BYTESPERPIXEL(mode.format));
  // Bits are reported as SDL gives them only below 4 bytes: RGB565 takes 2 bytes and gives 16,
  // packed RGB24 takes 3 and gives 24.
  m.bpp = bytes >= 4 ? 32 : int(SDL_BITSPERPIXEL(mode.format));
  return m;
}

}  // namespace RO50
