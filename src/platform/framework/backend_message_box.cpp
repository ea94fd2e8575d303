/*
 * Builds a small error window out of two rendered text surfaces and a filled rectangle for the
 * button, then runs a nested event loop until the player dismisses it. Everything is laid out
 * once, before the window exists, since the window's size follows from the height of the wrapped
 * text. The loop takes events from the one queue the whole program shares, so it sets aside those
 * meant for others and puts them back on the way out.
 */
#include "platform/framework/backend_message_box.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <vector>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"

namespace RO50 {
namespace {

constexpr int kFontSize = 15;
constexpr int kTextWidth = 440;  // where the text wraps
constexpr int kMargin = 20;
constexpr int kButtonW = 96, kButtonH = 32;
constexpr SDL_Color kText{20, 20, 20, 255};

// Owns whatever has been made so far. Members start null and the destructor skips null ones, so
// each early return frees a half-built box correctly.
struct stBox {
  SDL_Window* window = nullptr;
  TTF_Font* font = nullptr;
  SDL_Surface* text = nullptr;
  SDL_Surface* ok = nullptr;
  SDL_Rect button{};
  int width = 0, height = 0;
  ~stBox() {
    if (ok) SDL_FreeSurface(ok);
    if (text) SDL_FreeSurface(text);
    if (font) TTF_CloseFont(font);
    if (window) SDL_DestroyWindow(window);
  }
};

void Fill(SDL_Surface* s, const SDL_Rect& r, Uint8 red, Uint8 green, Uint8 blue) {
  SDL_FillRect(s, &r, SDL_MapRGB(s->format, red, green, blue));
}

// The whole box, drawn again wherever the window was uncovered.
void Draw(stBox& box) {
  // Fetched on each draw and not kept: SDL owns this surface, and a resize makes the old one
  // invalid.
  SDL_Surface* s = SDL_GetWindowSurface(box.window);
  if (!s) return;
  Fill(s, {0, 0, s->w, s->h}, 236, 236, 236);
  SDL_Rect at{kMargin, kMargin, box.text->w, box.text->h};
  SDL_BlitSurface(box.text, nullptr, s, &at);
  const SDL_Rect& b = box.button;
  Fill(s, b, 110, 110, 110);
  // One pixel in on each side, so the darker fill beneath stays visible as the button's border.
  Fill(s, {b.x + 1, b.y + 1, b.w - 2, b.h - 2}, 214, 214, 214);
  SDL_Rect label{b.x + (b.w - box.ok->w) / 2, b.y + (b.h - box.ok->h) / 2, box.ok->w, box.ok->h};
  SDL_BlitSurface(box.ok, nullptr, s, &label);
  SDL_UpdateWindowSurface(box.window);
}

bool InButton(const stBox& box, int x, int y) {
  const SDL_Point p{x, y};
  // The right and bottom edges are outside: with x = 192 and a width of 96, the last column that
  // hits is 287.
  return SDL_PointInRect(&p, &box.button) == SDL_TRUE;
}

}  // namespace

// False comes back only before the window is shown and before an event is taken, so the caller can
// still report the message another way.
bool ShowDrawnMessageBox(const std::string& title, const std::string& text,
                         const std::string& fontFile) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    pfWriteDbg("message box: SDL_ttf does not start (%s)\n", TTF_GetError());
    return false;
  }
  // SDL_ttf reads the face for as long as the font is open: the bytes outlive the box.
  std::string face;
  if (fontFile.empty() || !ReadContentFile(fontFile, enFileKind::kFont, face)) {
    pfWriteDbg("message box: no font to write with ('%s')\n", fontFile.c_str());
    return false;
  }
  // Declared after the face bytes, so it is destroyed first and the font closes while they still
  // exist.
  stBox box;
  SDL_RWops* rw = SDL_RWFromConstMem(face.data(), int(face.size()));
  // The 1 hands the stream to SDL_ttf, which closes it even when opening fails.
  box.font = rw ? TTF_OpenFontRW(rw, 1, kFontSize) : nullptr;
  if (box.font)
    box.text = TTF_RenderUTF8_Blended_Wrapped(box.font, text.c_str(), kText, kTextWidth);
  if (box.text) box.ok = TTF_RenderUTF8_Blended(box.font, "OK", kText);
  // Each step above runs only if the one before it worked, so this single test catches a failure
  // in any of them.
  if (!box.ok) {
    pfWriteDbg("message box: the text cannot be laid out (%s)\n", TTF_GetError());
    return false;
  }
  box.width = std::max(kTextWidth, box.text->w) + 2 * kMargin;
  box.height = kMargin + box.text->h + kMargin + kButtonH + kMargin;
  // With text 440 wide and 60 high the box is 480 by 152 and the button lies at (192, 100), one
  // margin below the text, which ends at 80.
  box.button = {(box.width - kButtonW) / 2, box.height - kMargin - kButtonH, kButtonW, kButtonH};
  // Above the other windows (a game in full screen included) where the desktop keeps such.
  box.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                box.width, box.height,
                                SDL_WINDOW_HIDDEN | SDL_WINDOW_ALWAYS_ON_TOP);
  if (!box.window) {
    pfWriteDbg("message box: no window (%s)\n", SDL_GetError());
    return false;
  }
  SDL_ShowWindow(box.window);
  SDL_RaiseWindow(box.window);
  Draw(box);
  const Uint32 id = SDL_GetWindowID(box.window);
  // The events of the game's own window wait for it (a quit above all), in their order; the
  // pointer's moves over it are long past when the box closes.
  std::vector<SDL_Event> theGames;
  // Runs only when the loop is left; pushed back earlier, the same events would be fetched again
  // at once.
  const auto giveBack = [&theGames] {
    for (SDL_Event& e : theGames) SDL_PushEvent(&e);
    return true;
  };
  bool pressed = false;  // the left button went down on OK
  for (;;) {
    SDL_Event e;
    if (!SDL_WaitEvent(&e)) {
      pfWriteDbg("message box: no more events (%s)\n", SDL_GetError());
      return giveBack();
    }
    const bool ours = (e.type == SDL_WINDOWEVENT && e.window.windowID == id) ||
                      ((e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) && e.key.windowID == id) ||
                      ((e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) &&
                       e.button.windowID == id) ||
                      (e.type == SDL_MOUSEMOTION && e.motion.windowID == id);
    // A quit names no window, so it is kept here too and reaches the game through giveBack.
    if (!ours && e.type != SDL_MOUSEMOTION) theGames.push_back(e);
    // Events of other windows come through here as well, so the cases below check the window id
    // themselves.
    switch (e.type) {
      case SDL_QUIT:  // the system ends the program: the box goes, the game hears it
        return giveBack();
      case SDL_WINDOWEVENT:
        if (e.window.windowID != id) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return giveBack();
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
            e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
          Draw(box);
        break;
      case SDL_KEYDOWN:
        if (e.key.windowID != id) break;
        switch (e.key.keysym.sym) {
          case SDLK_RETURN:
          case SDLK_KP_ENTER:
          case SDLK_ESCAPE:
          case SDLK_SPACE:
            return giveBack();
          default:
            break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
        // A left press outside OK clears the flag.
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT)
          pressed = InButton(box, e.button.x, e.button.y);
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
          // Press and release must both land on OK; sliding off before letting go cancels the
          // click.
          if (pressed && InButton(box, e.button.x, e.button.y)) return giveBack();
          pressed = false;
        }
        break;
      default:
        break;
    }
  }
}

}  // namespace RO50
