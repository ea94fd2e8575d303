/*
 * Turns one emitter element of a particle file into a ready Emitter and evaluates the curves it
 * holds. ReadEmitter walks the child elements and passes them to a Reader, which replaces missing
 * or bad values by defaults, so a faulty file still gives a usable emitter and a debug line. The
 * sprite comes from a picture file or, failing that, from a shape computed here; both end as
 * packed RGBA bytes in Emitter::pixels. No device texture is made at this stage.
 */
#include "platform/particles/emitter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include <SDL.h>
#include <SDL_image.h>
#include <tinyxml.h>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"

namespace ptl {

// Finds the first key at or after t and blends from the key before it. With size 8 at time 0 and
// size 0 at time 1, t = 0.25 gives f = 0.25 and a size of 6. The keys must be sorted by time, or
// the wrong pair is picked.
void Curve::Sample(float t, float out[4]) const {
  if (keys.empty()) {
    std::fill(out, out + 4, 0.f);
    return;
  }
  if (t <= keys.front().time) {
    std::copy(keys.front().value, keys.front().value + 4, out);
    return;
  }
  for (size_t i = 1; i < keys.size(); ++i) {
    const Key& a = keys[i - 1];
    const Key& b = keys[i];
    if (t <= b.time) {
      const float span = b.time - a.time;
      const float f = span > 0 ? (t - a.time) / span : 1.f;
      for (int c = 0; c < 4; ++c) out[c] = a.value[c] + (b.value[c] - a.value[c]) * f;
      return;
    }
  }
  std::copy(keys.back().value, keys.back().value + 4, out);
}

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Holds references, not copies: the file name and the emitter id must outlive the Reader.
struct Reader {
  const std::string& file;
  const std::string& emitter;

  // The attribute as a float; absent gives def, a bad or out-of-range value gives def and a
  // debug line.
  float Float(const TiXmlElement* el, const char* name, float def, float lo = -kInf,
              float hi = kInf) const {
    if (!el) return def;
    const char* text = el->Attribute(name);
    if (!text) return def;
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    // The whole text has to be a number, so "12px" is refused, and isfinite refuses "inf" and
    // "nan", which strtof accepts. Both limits are themselves allowed.
    if (end == text || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) {
      pfWriteDbg("%s: emitter '%s': <%s %s=\"%s\"> is not a valid value, using %g\n",
                 file.c_str(), emitter.c_str(), el->Value(), name, text, double(def));
      return def;
    }
    return v;
  }
  bool Bool(const TiXmlElement* el, const char* name, bool def) const {
    if (!el) return def;
    const char* text = el->Attribute(name);
    if (!text) return def;
    // The comparison is exact: "True" or "yes" gets the default and a debug line.
    if (!std::strcmp(text, "true") || !std::strcmp(text, "1")) return true;
    if (!std::strcmp(text, "false") || !std::strcmp(text, "0")) return false;
    pfWriteDbg("%s: emitter '%s': <%s %s=\"%s\"> is not true or false, using %s\n",
               file.c_str(), emitter.c_str(), el->Value(), name, text, def ? "true" : "false");
    return def;
  }
  // A min/max pair; max below min swaps them.
  void Range(const TiXmlElement* el, float& lo, float& hi, float floor) const {
    lo = Float(el, "min", lo, floor);
    // The default for max is the min just read, so min="2" alone gives 2 to 2. A missing min keeps
    // the value the caller's field already had.
    hi = Float(el, "max", lo, floor);
    if (hi < lo) std::swap(lo, hi);
  }
  // Keys of a curve: <key time=".." .../>; values read by names. No keys keeps def.
  Curve ReadCurve(const TiXmlElement* el, const char* const* names, int count,
                  const Curve& def, float lo) const {
    if (!el) return def;
    Curve c;
    for (const TiXmlElement* k = el->FirstChildElement("key"); k;
         k = k->NextSiblingElement("key")) {
      Curve::Key key;
      key.time = Float(k, "time", 0.f, 0.f, 1.f);
      // A channel missing from a key takes the first key of def, so def must have at least one
      // key. Colours (count 4) are limited to 1; sizes have no upper limit.
      for (int i = 0; i < count; ++i)
        key.value[i] = Float(k, names[i], def.keys.front().value[i], lo,
                             count == 4 ? 1.f : kInf);
      c.keys.push_back(key);
    }
    if (c.keys.empty()) return def;
    // Keys may stand in any order in the file. A stable sort keeps file order for equal times,
    // which allows a jump: at exactly that time Sample gives the first of the two keys, and just
    // after it blends on from the second.
    std::stable_sort(c.keys.begin(), c.keys.end(),
                     [](const Curve::Key& a, const Curve::Key& b) { return a.time < b.time; });
    return c;
  }
};

// Built-in sprite shapes, so that simple effects need no picture file.
void MakeShape(Emitter& e, const std::string& shape, int size) {
  e.textureWidth = e.textureHeight = size;
  // All four channels start at 255, so the sprite is white and takes the particle's colour
  // unchanged; the loop shapes only the alpha. "square" matches neither test below and stays
  // opaque.
  e.pixels.assign(size_t(size) * size * 4, 255);
  const float c = (size - 1) * 0.5f;
  const float r = size * 0.5f;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      // For size 32 the centre is 15.5 and r is 16. Pixel (16, 16) has d = 0.044, which gives soft
      // an alpha of 0.956 squared, stored as 233; the corner has d = 1.37 and alpha 0.
      const float d = std::hypot(x - c, y - c) / r;  // 0 at the centre, 1 at the edge
      float a = 1.f;
      if (shape == "disc") a = d <= 1.f ? 1.f : 0.f;
      else if (shape == "soft") a = std::max(0.f, 1.f - d) * std::max(0.f, 1.f - d);
      e.pixels[(size_t(y) * size + x) * 4 + 3] = uint8_t(std::lround(a * 255.f));
    }
}

bool LoadPicture(Emitter& e, const std::string& path) {
  std::string bytes;
  if (!RO50::ReadContentFile(path, RO50::enFileKind::kImage, bytes)) return false;
  // SDL reads straight from bytes without copying, so the string must stay alive until the picture
  // is decoded.
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), int(bytes.size()));
  if (!rw) return false;
  // The 1 makes SDL_image close rw, on failure too, so it must not be closed here.
  SDL_Surface* loaded = IMG_Load_RW(rw, 1);
  if (!loaded) return false;
  // ABGR8888 is the bytes R, G, B, A in memory on a little-endian machine; RGBA32 names
  // that byte order on every machine.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(loaded);
  if (!rgba) return false;
  e.textureWidth = rgba->w;
  e.textureHeight = rgba->h;
  e.pixels.resize(size_t(rgba->w) * rgba->h * 4);
  SDL_LockSurface(rgba);
  // Copied row by row because a surface row may be padded: pitch can be larger than width * 4,
  // while pixels must be packed.
  for (int y = 0; y < rgba->h; ++y)
    std::memcpy(&e.pixels[size_t(y) * rgba->w * 4],
                static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch,
                size_t(rgba->w) * 4);
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  return true;
}

}  // namespace

// Never returns null. A missing child element reaches the Reader as a null pointer and yields the
// defaults. An emitter without a name is called after its index, such as "emitter3".
std::shared_ptr<Emitter> ReadEmitter(const TiXmlElement& el, const std::string& file,
                                     const std::string& folder, int index) {
  auto e = std::make_shared<Emitter>();
  const char* id = el.Attribute("name");
  e->id = id && *id ? id : "emitter" + std::to_string(index);
  const Reader r{file, e->id};

  const TiXmlElement* emission = el.FirstChildElement("emission");
  e->rate = r.Float(emission, "rate", 0.f, 0.f);
  // The limit also keeps the value within int; a fraction is cut off, so 2.9 gives 2.
  e->burst = int(r.Float(emission, "burst", 0.f, 0.f, 100000.f));
  e->duration = r.Float(emission, "duration", 0.f, 0.f);
  e->loop = r.Bool(emission, "loop", false);

  r.Range(el.FirstChildElement("life"), e->lifeMin, e->lifeMax, 0.f);
  // Only the upper end has to be above 0. With lifeMin 0 a particle may still draw a life of 0,
  // which EmitterInstance::Spawn does not store.
  if (e->lifeMax <= 0) {
    pfWriteDbg("%s: emitter '%s': <life> is 0, using 1 second\n", file.c_str(), e->id.c_str());
    e->lifeMin = e->lifeMax = 1.f;
  }
  r.Range(el.FirstChildElement("speed"), e->speedMin, e->speedMax, 0.f);
  const TiXmlElement* dir = el.FirstChildElement("direction");
  e->angle = r.Float(dir, "angle", -90.f);
  e->spread = r.Float(dir, "spread", 0.f, 0.f, 360.f);
  e->radius = r.Float(el.FirstChildElement("spawn"), "radius", 0.f, 0.f);
  const TiXmlElement* gravity = el.FirstChildElement("gravity");
  e->gravityX = r.Float(gravity, "x", 0.f);
  e->gravityY = r.Float(gravity, "y", 0.f);
  const TiXmlElement* wind = el.FirstChildElement("wind");
  e->windX = r.Float(wind, "x", 0.f);
  e->windY = r.Float(wind, "y", 0.f);
  e->drag = r.Float(wind, "drag", 0.f, 0.f);

  static const char* const kRgba[] = {"r", "g", "b", "a"};
  static const char* const kValue[] = {"value"};
  // The default curves need their one key: ReadCurve takes missing channels from it and returns
  // the whole curve when the element has no keys.
  Curve white;
  white.keys.push_back({0.f, {1, 1, 1, 1}});
  Curve eight;
  eight.keys.push_back({0.f, {8, 0, 0, 0}});
  e->color = r.ReadCurve(el.FirstChildElement("color"), kRgba, 4, white, 0.f);
  e->size = r.ReadCurve(el.FirstChildElement("size"), kValue, 1, eight, 0.f);

  if (const TiXmlElement* blend = el.FirstChildElement("blend")) {
    const char* mode = blend->Attribute("mode");
    if (mode && !std::strcmp(mode, "additive")) e->blend = Blend::Additive;
    else if (mode && std::strcmp(mode, "normal"))
      pfWriteDbg("%s: emitter '%s': blend mode '%s' is unknown, using normal\n", file.c_str(),
                 e->id.c_str(), mode);
  }

  const TiXmlElement* tex = el.FirstChildElement("texture");
  const char* picture = tex ? tex->Attribute("file") : nullptr;
  bool haveTexture = false;
  if (picture && *picture) {
    // The two strings are simply joined, so folder must end with its separator.
    haveTexture = LoadPicture(*e, folder + picture);
    if (!haveTexture)
      pfWriteDbg("%s: emitter '%s': texture '%s' cannot be read, using the soft shape\n",
                 file.c_str(), e->id.c_str(), picture);
  }
  if (!haveTexture) {
    std::string shape = "soft";
    if (tex && tex->Attribute("shape")) {
      shape = tex->Attribute("shape");
      if (shape != "soft" && shape != "disc" && shape != "square") {
        pfWriteDbg("%s: emitter '%s': texture shape '%s' is unknown, using soft\n",
                   file.c_str(), e->id.c_str(), shape.c_str());
        shape = "soft";
      }
    }
    // tex may be null here and then gives size 32. The limit of 256 keeps the shape to at most 256
    // * 256 * 4 = 262144 bytes.
    MakeShape(*e, shape, int(r.Float(tex, "size", 32.f, 1.f, 256.f)));
  }
  return e;
}

}  // namespace ptl
