// screen_probe: the end-to-end tests' eyes on the X server, one process for a whole scenario.
// Grabbing a region with an image tool and comparing it with another costs two processes and
// most of a second on a quiet machine; a step that polls the screen did that many times, and
// on a loaded machine the harness took the cores the game needed. This reads the region
// straight from the server and compares it in memory.
//
// It reads one command a line on stdin and answers one line on stdout:
//   grab X Y W H PATH          the region (W and H 0: the whole screen) as a PNG at PATH;
//                              "ok"
//   diff X Y W H FUZZ PATH     how many pixels of the region differ from the picture at PATH
//                              by more than FUZZ (a fraction of the full colour range); the
//                              picture must have the region's size
//   pixels X Y W H             the region's pixels, row by row, as hex of 8-bit r, g, b
//   still EVERY_MS WITHIN_MS FUZZ LIMIT
//                              grabs the whole screen every EVERY_MS until two grabs in a row
//                              differ in at most LIMIT pixels (by FUZZ), or WITHIN_MS has
//                              passed; "still MS" or "moving MS" with the time it took
// PATH is the rest of the line.
// A command that cannot be done answers "error WHY" and the probe goes on. The display is
// DISPLAY's.
//
// Two pixels differ when one of their red, green and blue differs by more than the fuzz: the
// rule of the image tool the reference pictures and their limits were first tuned with, so
// that every region's limit keeps its meaning.
#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Picture {
  int w = 0, h = 0;
  std::vector<uint8_t> rgb;  // w * h * 3
};

// The position of a mask's lowest set bit and its width, to read a channel out of a pixel.
void MaskShift(unsigned long mask, int& shift, int& bits) {
  shift = 0;
  bits = 0;
  if (!mask) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

uint8_t Channel(unsigned long pixel, int shift, int bits) {
  const unsigned long v = (pixel >> shift) & ((1ul << bits) - 1);
  return bits == 8 ? uint8_t(v) : uint8_t(v * 255 / ((1ul << bits) - 1));
}

class ServerScreen {
 public:
  ServerScreen() = default;
  ServerScreen(const ServerScreen&) = delete;
  ServerScreen& operator=(const ServerScreen&) = delete;
  // The connection is closed, unless the server has gone (a scenario that ends it): Xlib would
  // report the broken connection and end the process.
  ~ServerScreen() {
    if (m_display && ServerStillThere()) XCloseDisplay(m_display);
  }

  bool Open() {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) return false;
    m_root = DefaultRootWindow(m_display);
    XWindowAttributes a;
    XGetWindowAttributes(m_display, m_root, &a);
    m_w = a.width;
    m_h = a.height;
    return true;
  }

  bool Grab(int x, int y, int w, int h, Picture& out, std::string& why) {
    if (w == 0 && h == 0) {
      x = y = 0;
      w = m_w;
      h = m_h;
    }
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > m_w || y + h > m_h) {
      why = "the region is not on the screen";
      return false;
    }
    XImage* image = XGetImage(m_display, m_root, x, y, unsigned(w), unsigned(h), AllPlanes,
                              ZPixmap);
    if (!image) {
      why = "the server gave no image";
      return false;
    }
    int rs, rb, gs, gb, bs, bb;
    MaskShift(image->red_mask, rs, rb);
    MaskShift(image->green_mask, gs, gb);
    MaskShift(image->blue_mask, bs, bb);
    out.w = w;
    out.h = h;
    out.rgb.resize(size_t(w) * h * 3);
    uint8_t* o = out.rgb.data();
    // The usual layout (32 bits a pixel, 8 a channel, in this machine's byte order) is read
    // straight from the image's rows: XGetPixel is a call a pixel, and the screen is read whole
    // ten times a second while a step waits for it to stand still.
    const bool direct = image->bits_per_pixel == 32 && rb == 8 && gb == 8 && bb == 8 &&
                        image->byte_order == (std::endian::native == std::endian::little ? LSBFirst : MSBFirst);
    for (int row = 0; row < h; ++row) {
      if (direct) {
        const char* line = image->data + size_t(row) * size_t(image->bytes_per_line);
        for (int col = 0; col < w; ++col) {
          uint32_t p;
          std::memcpy(&p, line + size_t(col) * 4, 4);
          *o++ = uint8_t(p >> rs);
          *o++ = uint8_t(p >> gs);
          *o++ = uint8_t(p >> bs);
        }
        continue;
      }
      for (int col = 0; col < w; ++col) {
        const unsigned long p = XGetPixel(image, col, row);
        *o++ = Channel(p, rs, rb);
        *o++ = Channel(p, gs, gb);
        *o++ = Channel(p, bs, bb);
      }
    }
    XDestroyImage(image);
    return true;
  }

 private:
  // False once the server closed its end of the connection (nothing waits there but its end).
  bool ServerStillThere() const {
    pollfd p{ConnectionNumber(m_display), POLLIN, 0};
    if (::poll(&p, 1, 0) == 0) return true;
    char byte = 0;
    return (p.revents & POLLIN) && ::recv(p.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) > 0;
  }

  Display* m_display = nullptr;
  Window m_root = 0;
  int m_w = 0, m_h = 0;
};

bool Load(const std::string& path, Picture& out, std::string& why) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded) {
    why = std::string("cannot read ") + path + ": " + IMG_GetError();
    return false;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
  SDL_FreeSurface(loaded);
  if (!s) {
    why = std::string("cannot convert ") + path;
    return false;
  }
  out.w = s->w;
  out.h = s->h;
  out.rgb.resize(size_t(s->w) * s->h * 3);
  for (int row = 0; row < s->h; ++row)
    std::copy_n(static_cast<const uint8_t*>(s->pixels) + row * s->pitch, size_t(s->w) * 3,
                out.rgb.begin() + size_t(row) * s->w * 3);
  SDL_FreeSurface(s);
  return true;
}

bool Save(const Picture& p, const std::string& path, std::string& why) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint8_t*>(p.rgb.data()), p.w, p.h, 24, p.w * 3, SDL_PIXELFORMAT_RGB24);
  const bool ok = s && IMG_SavePNG(s, path.c_str()) == 0;
  if (!ok) why = std::string("cannot write ") + path + ": " + IMG_GetError();
  if (s) SDL_FreeSurface(s);
  return ok;
}

// Pictures read from files, kept while the file stays as it was. A file the probe writes
// itself is forgotten at once: two writes within one tick of the file clock look alike.
class Pictures {
 public:
  void Forget(const std::string& path) { m_cache.erase(path); }

  const Picture* Get(const std::string& path, std::string& why) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
      why = "no picture at " + path;
      return nullptr;
    }
    auto it = m_cache.find(path);
    if (it != m_cache.end() && it->second.mtime == st.st_mtim.tv_sec &&
        it->second.mtimeNs == st.st_mtim.tv_nsec && it->second.size == st.st_size)
      return &it->second.picture;
    Entry e;
    if (!Load(path, e.picture, why)) return nullptr;
    e.mtime = st.st_mtim.tv_sec;
    e.mtimeNs = st.st_mtim.tv_nsec;
    e.size = st.st_size;
    return &(m_cache[path] = std::move(e)).picture;
  }

 private:
  struct Entry {
    Picture picture;
    long mtime = 0, mtimeNs = 0;
    long long size = 0;
  };
  std::map<std::string, Entry> m_cache;
};

long Differing(const Picture& a, const Picture& b, double fuzz) {
  const double limit = fuzz * 255.0;
  long n = 0;
  for (size_t i = 0; i + 2 < a.rgb.size(); i += 3) {
    const int d = std::max({std::abs(a.rgb[i] - b.rgb[i]), std::abs(a.rgb[i + 1] - b.rgb[i + 1]),
                            std::abs(a.rgb[i + 2] - b.rgb[i + 2])});
    if (d > limit) ++n;
  }
  return n;
}

std::string Hex(const Picture& p) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  out.reserve(p.rgb.size() * 2);
  for (uint8_t v : p.rgb) {
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}

std::string Run(ServerScreen& screen, Pictures& files, const std::string& line) {
  std::istringstream in(line);
  std::string command, why;
  in >> command;
  int x = 0, y = 0, w = 0, h = 0;
  Picture grabbed;
  if (command == "grab" || command == "diff" || command == "pixels") {
    if (!(in >> x >> y >> w >> h)) return "error the region needs X Y W H";
    if (!screen.Grab(x, y, w, h, grabbed, why)) return "error " + why;
  }
  if (command == "grab") {
    std::string path;
    if (!std::getline(in >> std::ws, path) || path.empty()) return "error grab needs a path";
    files.Forget(path);
    return Save(grabbed, path, why) ? "ok" : "error " + why;
  }
  if (command == "pixels") return Hex(grabbed);
  if (command == "still") {
    int every = 0, within = 0;
    double fuzz = 0;
    long limit = 0;
    if (!(in >> every >> within >> fuzz >> limit) || every <= 0)
      return "error still needs EVERY_MS WITHIN_MS FUZZ LIMIT";
    const auto start = std::chrono::steady_clock::now();
    Picture last, now;
    if (!screen.Grab(0, 0, 0, 0, last, why)) return "error " + why;
    for (;;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(every));
      if (!screen.Grab(0, 0, 0, 0, now, why)) return "error " + why;
      const long took = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                                 std::chrono::steady_clock::now() - start)
                                 .count());
      if (Differing(now, last, fuzz) <= limit) return "still " + std::to_string(took);
      if (took >= within) return "moving " + std::to_string(took);
      std::swap(last, now);
    }
  }
  if (command == "diff") {
    double fuzz = 0;
    std::string path;
    if (!(in >> fuzz) || !std::getline(in >> std::ws, path) || path.empty())
      return "error diff needs FUZZ PATH";
    const Picture* reference = files.Get(path, why);
    if (!reference) return "error " + why;
    if (reference->w != grabbed.w || reference->h != grabbed.h)
      return "error " + path + " is not the region's size";
    return std::to_string(Differing(grabbed, *reference, fuzz));
  }
  return "error unknown command '" + command + "'";
}

}  // namespace

int main() {
  ServerScreen screen;
  if (!screen.Open()) {
    std::fprintf(stderr, "screen_probe: cannot open the display\n");
    return 1;
  }
  Pictures files;
  std::string line;
  while (std::getline(std::cin, line)) {
    if (line.empty()) continue;
    std::cout << Run(screen, files, line) << '\n' << std::flush;
  }
  return 0;
}
