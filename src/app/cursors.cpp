/*
 * Builds cursor definitions from an XML list, puts the chosen one into effect on the platform and
 * steps its animation with each Update. The current and the running definition are held as plain
 * pointers into the two maps, whose entries do not move when others are added. Two kinds of
 * animation meet here: the frames listed in a definition, run by the shared class, and the steps
 * inside an animated cursor file, which the hardware variant plays while no frame animation runs.
 * The choice between own and framework cursors hangs on customCursors at the moment an id is
 * looked up.
 */
#include "app/cursors.h"

#include <cmath>

#include "app/application.h"
#include "app/cursor_file.h"
#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/framework/platform.h"
#include "platform/framework/texture.h"
#include "xml/xml_helpers.h"

namespace {
constexpr float kDefaultFps = 4.0f;

// A coordinate that cannot be read keeps the value it had.
void ReadPoint(RO50::TiXmlNode* node, const char* nameX, const char* nameY, stIntPoint& p) {
  int v = 0;
  if (XmlGetInt(node, nameX, v)) p.x = v;
  if (XmlGetInt(node, nameY, v)) p.y = v;
}
}  // namespace

namespace {
// The pitch counts pixels, not bytes. With width 30 and pitch 32, pixel (2, 1) is read from index
// 32 and written to index 34.
stCursorImage MakeImage(const stDecodedCursor& decoded) {
  auto texture = RO50::TTexture::Create(decoded.width, decoded.height);
  if (!texture) return {};
  int pitch = 0;
  if (uint32_t* pixels = texture->Lock(RO50::TTexture::kLockWrite, pitch)) {
    for (int y = 0; y < decoded.height; ++y)
      for (int x = 0; x < decoded.width; ++x)
        pixels[y * pitch + x] = decoded.pixels[size_t(y) * size_t(decoded.width) + size_t(x)];
    texture->Unlock();
  }
  return {texture, {decoded.hotspotX, decoded.hotspotY}, nullptr};
}
}  // namespace

stCursorImage LoadCursorImageFile(const std::string& path) {
  std::string bytes;
  if (!RO50::ReadContentFile(path, RO50::enFileKind::kCursor, bytes)) {
    pfWriteDbg("cursor file %s: not found\n", path.c_str());
    return {};
  }
  stDecodedCursorFile decoded;
  std::string error;
  if (!DecodeCursorFile(bytes, decoded, error)) {
    pfWriteDbg("cursor file %s: %s\n", path.c_str(), error.c_str());
    return {};
  }
  std::vector<stCursorImage> frames;
  // A frame that gives no texture still takes its place as an empty image, because the steps refer
  // to frames by index.
  for (const stDecodedCursor& frame : decoded.frames) frames.push_back(MakeImage(frame));
  // Fewer than two steps make a still picture without a track.
  if (decoded.steps.size() < 2) {
    const size_t first = decoded.steps.empty() ? 0 : size_t(decoded.steps.front());
    return frames[first];
  }
  // Step images carry no track of their own, so the track never holds a reference to itself. Steps
  // of 0.1, 0.2 and 0.1 seconds give a total of 0.4.
  auto track = std::make_shared<stCursorTrack>();
  for (size_t i = 0; i < decoded.steps.size(); ++i) {
    track->steps.push_back(frames[size_t(decoded.steps[i])]);
    track->seconds.push_back(decoded.stepSeconds[i]);
    track->total += decoded.stepSeconds[i];
  }
  stCursorImage image = track->steps.front();
  image.track = track;
  return image;
}

// ---- shared ----

cCursorInputManager::cCursorInputManager() { ApplyCurrent(nullptr); }

cCursorInputManager::~cCursorInputManager() = default;

// A call during a running animation changes nothing, so it does not start over. The picture itself
// changes only in the next Update.
void cCursorInputManager::StartAnimation() {
  if (animatingDef || !currentDef || currentDef->frames.empty()) return;
  animatingDef = currentDef;
  animatingDef->elapsed = 0;
}

void cCursorInputManager::LoadCursors(const std::string& path) {
  stXmlDocument doc;
  XmlLoadDocument(doc, path);
  RO50::TiXmlNode* root = doc.loaded ? XmlFindPath(doc, "root") : nullptr;
  if (root) {
    XmlGetString(root, "default_cursor", defaultCursorName);
    XmlForEachChild(root, "cursor", [&](RO50::TiXmlNode* node) {
      std::string id, source;
      if (!XmlGetString(node, "id", id) || id.empty() || !XmlGetString(node, "source", source) ||
          source.empty())
        return true;
      bool system = false;
      XmlGetBool(node, "system", system);
      stCursorDef def;
      // Framework cursors take one texture and no frames, so the fps and loop settings are not
      // read for them.
      if (system) {
        def.systemTexture = RO50::TTexture::Get(source);
        if (!def.systemTexture) return true;
      } else {
        def.handle = LoadOwnImage(source);
        XmlForEachChild(node, "frame", [&](RO50::TiXmlNode* frameNode) {
          std::string frameSource;
          if (XmlGetString(frameNode, "source", frameSource) && !frameSource.empty())
            if (stCursorImage frame = LoadOwnImage(frameSource)) def.frames.push_back(frame);
          return true;
        });
        // An entry whose main image does not load borrows its first frame; with neither it is left
        // out.
        if (!def.handle && !def.frames.empty()) def.handle = def.frames.front();
        if (!def.handle) return true;
      }
      ReadPoint(node, "hotspot_x", "hotspot_y", def.hotspot);
      ReadPoint(node, "attach_point_x", "attach_point_y", def.attachPoint);
      if (!def.frames.empty()) {
        float fps = kDefaultFps;
        XmlGetFloat(node, "fps", fps);
        // The negated test also catches NaN. An infinite rate would give a frame time of 0, by
        // which Update divides.
        if (!(fps > 0) || !std::isfinite(fps)) {
          pfWriteDbg("%s: cursor '%s': fps %g is not above 0, using 4\n", path.c_str(),
                     id.c_str(), double(fps));
          fps = kDefaultFps;
        }
        def.frameTime = 1.0f / fps;
        XmlGetBool(node, "loop", def.loop);
      }
      // The first definition of an id stays.
      (system ? systemCursors : ownCursors).emplace(id, std::move(def));
      return true;
    });
  }
  XmlReleaseDocument(doc);
}

// An unknown id leaves the cursor as it is, and choosing the current definition again does not
// disturb its animation. After customCursors changes, the same id leads to the other set's
// definition and is applied anew.
void cCursorInputManager::SetCursorByName(const std::string& id) {
  auto& cursors = customCursors ? ownCursors : systemCursors;
  auto it = cursors.find(id);
  if (it == cursors.end() || &it->second == currentDef) return;
  currentDef = &it->second;
  currentName = id;
  ApplyCurrent(currentDef);
}

void cCursorInputManager::ResetCursor() {
  if (!defaultCursorName.empty()) {
    SetCursorByName(defaultCursorName);
    return;
  }
  currentDef = nullptr;
  ApplyCurrent(nullptr);
}

// The constructor passes null, which clears customCursors and so keeps to the branch without
// virtual calls; the variants' overrides are not reachable during construction.
void cCursorInputManager::ApplyCurrent(const stCursorDef* def) {
  if (def) {
    currentImage = def->handle;
    hotspot = def->hotspot;
    // A new definition stops a running looping animation.
    if (animatingDef && animatingDef->loop) {
      animatingDef->elapsed = 0;
      animatingDef = nullptr;
    }
  } else {
    currentImage = {};
    hotspot = {};
    customCursors = false;
  }
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  if (!platform) return;
  if (customCursors) {
    // The drawn variant leaves it hidden, as its ShowOwnCursor does nothing; the hardware variant
    // shows it again when cursorVisible is set.
    platform->ShowCursor(false);
    ShowOwnCursor(cursorVisible);
    if (cursorVisible && !animatingDef) ApplySystemCursor();
  } else {
    platform->SetCursor(def ? def->systemTexture : nullptr, hotspot.x, hotspot.y);
    platform->ShowCursor(cursorVisible);
  }
}

void cCursorInputManager::Update(float dt) {
  if (!currentImage || !cursorVisible || !customCursors) return;
  // Looping definitions start by themselves, while others wait for StartAnimation. The starting
  // call only sets the clock to 0, so its dt is not counted.
  if (!animatingDef) {
    if (currentDef && currentDef->loop && !currentDef->frames.empty()) StartAnimation();
    return;
  }
  stCursorDef& def = *animatingDef;
  const int n = int(def.frames.size());
  if (n == 0) {
    animatingDef = nullptr;
    return;
  }
  def.elapsed += dt;
  const float t = def.frameTime;
  // With 0.25 seconds per frame, an elapsed time of 0.6 gives index 2.
  const int index = int(def.elapsed / t);
  if (index >= 0 && index < n) {
    currentImage = def.frames[size_t(index)];
  } else if (def.loop) {
    const float period = t * float(n);
    // Takes off all whole rounds at once, so a long dt is no trouble: three frames of 0.25 make a
    // period of 0.75, and 2.4 becomes 0.15, which is frame 0.
    def.elapsed -= period * std::trunc(def.elapsed / period);
    int wrapped = int(def.elapsed / t);
    // Rounding can leave the time right at the end of the period, one past the last frame.
    if (wrapped < 0 || wrapped >= n) wrapped = 0;
    currentImage = def.frames[size_t(wrapped)];
  } else {
    // A single run ends on the main image, with the clock ready for another start.
    def.elapsed = 0;
    animatingDef = nullptr;
    currentImage = def.handle;
  }
  ApplySystemCursor();
  ShowOwnCursor(true);
}

stIntPoint cCursorInputManager::GetCursorPosition() const {
  if (!currentDef) return pointer;
  return {pointer.x + currentDef->attachPoint.x, pointer.y + currentDef->attachPoint.y};
}

// ---- hardware variant ----

cHardwareCursorInput::cHardwareCursorInput() {
  // The platform asks before it hides the cursor: a hide request while the game's own cursor
  // should show is refused.
  RO50::TPlatform::GetInstance()->SetCursorHook(
      [this](bool show) { return show || !(cursorVisible && customCursors); });
}

cHardwareCursorInput::~cHardwareCursorInput() {
  // The hook holds this object's pointer, so it must go before the object does.
  RO50::TPlatform::GetInstance()->SetCursorHook(nullptr);
}

const stCursorImage& cHardwareCursorInput::ShownImage() const {
  // Until Update has taken up a new track, the stored step belongs to the old one; the comparison
  // then falls back to currentImage.
  if (m_track && m_track == currentImage.track.get() && m_trackStep < m_track->steps.size())
    return m_track->steps[m_trackStep];
  return currentImage;
}

void cHardwareCursorInput::ApplySystemCursor() {
  const stCursorImage& image = ShownImage();
  // The hotspot is the one from the cursor file, not the definition's.
  RO50::TPlatform::GetInstance()->SetCursor(image.texture, image.fileHotspot.x,
                                            image.fileHotspot.y);
}

void cHardwareCursorInput::Update(float dt) {
  // Runs first because it may replace currentImage, whose track is looked at next.
  cCursorInputManager::Update(dt);
  // An animated cursor file plays its own steps, as the system would play it.
  const stCursorTrack* track = currentImage.track.get();
  if (track != m_track) {
    m_track = track;
    m_trackTime = 0;
    m_trackStep = 0;
    return;
  }
  // The total must be above 0 because it is the divisor of fmod.
  if (!track || animatingDef || !cursorVisible || !customCursors || !(track->total > 0)) return;
  m_trackTime = std::fmod(m_trackTime + dt, track->total);
  size_t step = 0;
  // With steps of 0.1, 0.2 and 0.1 seconds, a time of 0.25 leaves 0.15 after the first and stops
  // at step 1. The last step takes whatever remains.
  for (float t = m_trackTime; step + 1 < track->steps.size() && t >= track->seconds[step]; ++step)
    t -= track->seconds[step];
  if (step != m_trackStep) {
    m_trackStep = step;
    ApplySystemCursor();
  }
}

void cHardwareCursorInput::ShowOwnCursor(bool show) {
  RO50::TPlatform::GetInstance()->ShowCursor(show);
}

bool cHardwareCursorInput::NeedsSystemCursor() const {
  return currentImage && cursorVisible && customCursors && !animatingDef;
}

stCursorImage cHardwareCursorInput::LoadOwnImage(const std::string& source) {
  std::string path = source + ".cur";
  // The second name is not checked here; if it is missing too, the loader logs it and returns an
  // empty image.
  if (!RO50::TFile::Exists(path)) path = source + ".ani";
  return LoadCursorImageFile(path);
}

// ---- drawn variant ----

stCursorImage cDrawnCursorInput::LoadOwnImage(const std::string& source) {
  return {RO50::TTexture::Get(source), {}, nullptr};
}

void cDrawnCursorInput::DrawCursor() {
  if (!gApplication->drawDefaultPointer && currentName == defaultCursorName) return;
  if (!cursorVisible || !customCursors || !currentImage) return;
  const RO50::TMat4& view = gApplication->viewMatrix;
  const float x = float(pointer.x - hotspot.x);
  const float y = float(pointer.y - hotspot.y);
  // The texture at its own pixel size, its top-left corner at the pointer's screen point.
  RO50::TSpriteParams params;
  // The hotspot is taken off before the view scales the point: pointer 50, hotspot 5, scale 2 and
  // shift 100 give 190.
  params.matrix = RO50::TMat3::GetTranslation(x * view[0] + y * view[4] + view[12],
                                              x * view[1] + y * view[5] + view[13]);
  currentImage.texture->Draw(params);
}
