/*
 * Turns pointer movement into edits of a picture's alpha and counts finished pixels until a
 * threshold ends the puzzle. The first entry reads the settings, captures the picture's alpha and
 * only then lays a loaded mask over it, because the restore is checked against the captured lists.
 * After that an update can run one stroke, which changes the mask, the done count, the texture and
 * the progress widget together. Saving splits the mask's text over numbered keys, while loading
 * just decodes it and parks the result for the next first entry. Since the texture is edited in
 * place, repainting and undoing both start from the captured alpha.
 */
#include "minigames/brush/brush_mask_state.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "app/application.h"
#include "app/input_manager.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "game/game_controller.h"
#include "game/location_info.h"
#include "media/draw_helpers.h"
#include "minigames/brush/brush_mask_text.h"
#include "minigames/brush/texture_rect_lock.h"
#include "platform/framework/debug.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_file_pictures.h"
#include "states/play_state.h"
#include "widgets/cooldown.h"
#include "xml/xml_helpers.h"

using RO50::TMat3;
using RO50::TRect;
using RO50::TVec2;

namespace {

// The alpha a pixel shows for the mask share v (0..1), in single precision as the picture's
// fades have always been computed.
uint8_t ShownAlpha(uint8_t captured, float v) {
  // The cast truncates: a captured 101 at share 0.5 is 50.5 and shows as 50.
  return uint8_t(float(captured) * v / 255.0f * 255.0f);
}

// The saved picture's keys. A side longer than kMaxSavedSide, or a mask whose text needs more
// than kMaxMaskParts parts, is not saved: the picture starts afresh after a restart.
constexpr const char* kMaskWidth = "brush_mask_w";
constexpr const char* kMaskHeight = "brush_mask_h";
constexpr const char* kDone = "brush_done";
constexpr const char* kMaskParts = "brush_mask_parts";
constexpr int32_t kMaxSavedSide = 4096;
// 512 parts of 500 characters cap the saved text at 256000 characters.
constexpr int32_t kMaxMaskParts = 512;
constexpr size_t kMaskPartLength = 500;

std::string MaskPartKey(int32_t i) { return "brush_mask_" + std::to_string(i); }

// The saved mask's text, its parts joined; nullopt when the count is missing or a part is.
std::optional<std::string> SavedMaskText(const cPropertyBag& bag, int32_t& width,
                                         int32_t& height, int32_t& done) {
  int32_t parts = 0;
  // The outputs are filled as the reads go, so a nullopt return can leave some of them already
  // changed.
  if (!bag.GetInt(kMaskParts, parts) || !bag.GetInt(kMaskWidth, width) ||
      !bag.GetInt(kMaskHeight, height) || !bag.GetInt(kDone, done))
    return std::nullopt;
  // The limits are tested before the loop, so a damaged part count cannot drive it. They also keep
  // width * height within 32 bits for the callers. The done count is not bounded here; each caller
  // checks it against the size.
  if (parts < 1 || parts > kMaxMaskParts || width < 1 || width > kMaxSavedSide || height < 1 ||
      height > kMaxSavedSide)
    return std::nullopt;
  std::string text;
  for (int32_t i = 0; i < parts; ++i) {
    std::string part;
    if (!bag.GetString(MaskPartKey(i), part)) return std::nullopt;
    text += part;
  }
  return text;
}

// Start (inclusive) or end (exclusive) of a brush row or column: trunc(edge), kept to 0..n so
// that a huge radius neither overflows nor walks past the picture.
int BrushEdge(float edge, int n) {
  // The negated test sends a NaN to 0 as well, since converting it to int would be undefined. For
  // a centre of 10.5 and a radius of 3 the edges are 7.5 and 13.5, so the brush visits columns 7
  // to 12.
  if (!(edge > 0)) return 0;
  if (edge >= float(n)) return n;
  return int(edge);
}

}  // namespace

cBrushMaskState::cBrushMaskState(enGameStateId id, enMode mode) : cMinigameState(id), mode(mode) {
  // The common hint command: unlike the base's it works while the puzzle runs.
  RegisterHandler("ShowHint", cPlayState::ShowHint);
  RegisterHandler("ResetMinigame", ResetMinigame);
}

cGraphics* cBrushMaskState::Picture() const {
  return image && image->GetGraphicsCount() > 0 ? image->GetGraphics(0) : nullptr;
}

bool cBrushMaskState::OnFirstEntry() {
  ReadSettingsAndCapture();
  RestoreSavedMask();
  return true;
}

void cBrushMaskState::RestoreSavedMask() {
  // The parked mask is taken out and the member cleared before any test, so each return below
  // leaves nothing for a later entry to apply.
  stSavedMask saved = std::move(m_saved);
  m_saved = stSavedMask();
  if (saved.mask.empty() || complete || !started) return;
  cGraphics* picture = Picture();
  const TRect rect = picture ? picture->GetSourceRect() : TRect();
  // Both sides are compared besides the pixel count: 20x30 and 30x20 hold 600 pixels each, but the
  // rows would be cut in the wrong places.
  if (!picture || mask.size() != saved.mask.size() || rect.Width() != saved.width ||
      rect.Height() != saved.height) {
    pfWriteDbg("%s: the saved picture of %dx%d does not fit the picture of %dx%d; it starts "
               "afresh\n",
               GetName(), int(saved.width), int(saved.height), int(rect.Width()),
               int(rect.Height()));
    return;
  }
  // The done count never holds more than the pixels that have reached the end value.
  uint32_t reached = 0;
  // Painting counts a full mask byte only where the captured alpha is above 16, the same limit
  // that the capture and the stroke use, so the result can be compared with the threshold.
  for (size_t i = 0; i < saved.mask.size(); ++i)
    reached += mode == kErasing ? saved.mask[i] == 0
                                : (saved.mask[i] == 255 && capturedAlpha[i] > 16);
  mask = std::move(saved.mask);
  // A saved count of 500 over a mask with 450 finished pixels becomes 450.
  doneCount = std::min(saved.done, reached);
  ApplyMask();
  // The saved count can exceed the threshold, for example after visible_percents was lowered, so
  // the share is capped at 1. Completion is not tested here; the next stroke within reach of the
  // picture does that.
  if (auto* cooldown = dynamic_cast<GUI::cCooldown*>(progress))
    cooldown->SetValue(threshold > 0 ? std::min(float(doneCount) / float(threshold), 1.0f) : 0.0f);
  pfWriteTrace("%s: the saved picture is laid back, %u of %u pixels done", GetName(),
               unsigned(doneCount), unsigned(threshold));
}

void cBrushMaskState::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  // With no mask keys in the bag, LoadBoard parks nothing and the picture starts from its capture.
  if (!started || complete || mask.empty()) return;
  const int32_t w = m_capturedRect.Width(), h = m_capturedRect.Height();
  if (w < 1 || h < 1 || w > kMaxSavedSide || h > kMaxSavedSide ||
      mask.size() != size_t(w) * size_t(h))
    return;
  const std::string text = EncodeBrushMask(mask);
  // Rounds up, so 1000 characters need 2 parts and 1001 need 3.
  const size_t parts = (text.size() + kMaskPartLength - 1) / kMaskPartLength;
  // Tested before the first key is written, so the bag gets either the whole picture or none of
  // it.
  if (parts > size_t(kMaxMaskParts)) {
    pfWriteDbg("%s: the picture's mask needs %d parts, more than %d: not saved\n", GetName(),
               int(parts), int(kMaxMaskParts));
    return;
  }
  bag.SetInt(kMaskWidth, w);
  bag.SetInt(kMaskHeight, h);
  bag.SetInt(kDone, int32_t(doneCount));
  bag.SetInt(kMaskParts, int32_t(parts));
  for (size_t i = 0; i < parts; ++i)
    bag.SetString(MaskPartKey(int32_t(i)), text.substr(i * kMaskPartLength, kMaskPartLength));
}

void cBrushMaskState::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  // The largest done count, 4096 * 4096 = 16777216, fits an int32_t; a side limit above 46340
  // would overflow this product.
  layout.Int(kMaskWidth, 1, kMaxSavedSide)
      .Int(kMaskHeight, 1, kMaxSavedSide)
      .Int(kDone, 0, kMaxSavedSide * kMaxSavedSide)
      .Int(kMaskParts, 1, kMaxMaskParts)
      .Text("brush_mask_#")
      .Below(kMaskParts);
  // The parts make one mask of the size given, with no more pixels done than it holds.
  layout.Rule([](const cPropertyBag& bag) -> std::string {
    int32_t parts = 0;
    // A missing part count means that no picture was saved, which is valid, so the rule reports
    // nothing.
    if (!bag.GetInt(kMaskParts, parts)) return std::string();
    int32_t w = 0, h = 0, done = 0;
    const std::optional<std::string> text = SavedMaskText(bag, w, h, done);
    if (!text) return "the picture's mask lacks its size, its done count or a part";
    if (!DecodeBrushMask(*text, size_t(w) * size_t(h)))
      return "the picture's mask is not one of " + std::to_string(w) + "x" + std::to_string(h);
    // The product cannot overflow, because SavedMaskText has already limited both sides.
    if (done > w * h) return "more pixels done than the picture has";
    return std::string();
  });
}

void cBrushMaskState::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  // Drops a mask parked by an earlier load, which would otherwise survive a bag that has no
  // picture keys.
  m_saved = stSavedMask();
  int32_t parts = 0;
  if (!bag.GetInt(kMaskParts, parts)) return;
  int32_t w = 0, h = 0, done = 0;
  const std::optional<std::string> text = SavedMaskText(bag, w, h, done);
  std::optional<std::vector<uint8_t>> decoded;
  // A negative done count must be refused here, because the cast to uint32_t below would turn it
  // into a huge one.
  if (text && done >= 0 && int64_t(done) <= int64_t(w) * h)
    decoded = DecodeBrushMask(*text, size_t(w) * size_t(h));
  if (!decoded) {
    pfWriteDbg("%s: the saved picture's mask cannot be read; the picture starts afresh\n",
               GetName());
    return;
  }
  m_saved.width = w;
  m_saved.height = h;
  m_saved.done = uint32_t(done);
  m_saved.mask = std::move(*decoded);
}

void cBrushMaskState::OnEntry(bool firstEntry) {
  // A first entry is left to OnFirstEntry, which captures the picture and restores the mask
  // itself.
  if (!firstEntry && started && !complete) ApplyMask();
}

bool cBrushMaskState::ReadSettings() {
  cGameController* c = GetController();
  // Leaves before any field is touched, so without settings the present values stand and nothing
  // is captured.
  if (!c || !c->gameSettings.loaded) return false;
  TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
  if (!node) return false;
  cObject* root = c->GetActiveRoot();
  auto resolve = [root](const std::string& name) {
    return root ? root->ResolveReference(name) : nullptr;
  };
  std::string name;
  if (XmlGetString(node, "image", name)) image = resolve(name);
  if (XmlGetString(node, "brush", name)) brush = resolve(name);
  XmlGetFloat(node, "brush_radius", brushRadius);
  XmlGetFloat(node, "brush_opacity", brushOpacity);
  // Erasing asks for nothing wiped unless the node says otherwise; painting keeps its value.
  if (mode == kErasing) visiblePercents = 0;
  XmlGetInt(node, "visible_percents", visiblePercents);
  // The string still holds the brush's reference at this point and must not be taken for the
  // progress widget's.
  name.clear();
  if (XmlGetString(node, "progress", name) && !name.empty()) {
    auto* cooldown = dynamic_cast<GUI::cCooldown*>(resolve(name));
    // An object of another type gives null here, and the later casts of progress then skip the
    // bar.
    progress = cooldown;
    if (cooldown) cooldown->SetValue(0);
  }
  return true;
}

void cBrushMaskState::ReadSettingsAndCapture() {
  // A solved picture is not captured, so its mask stays empty and neither Update nor SaveBoard
  // works on it.
  if (!ReadSettings() || complete) return;
  if (cGraphics* picture = Picture()) SetThreshold(CapturePicture(*picture));
}

void cBrushMaskState::CollectEntryPictures(std::vector<std::string>&) const {
  cGameController* c = GetController();
  // While the settings are not loaded the flag stays false, so a later call tries again. Once the
  // image name has been read, the search through the locations runs a single time.
  if (m_pictureMarked || !c || !c->gameSettings.loaded) return;
  TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
  std::string imageName;
  if (!XmlGetString(node, "image", imageName) || imageName.empty()) return;
  m_pictureMarked = true;
  // Every place this state plays: the picture its capture will lock there.
  for (const auto& [id, info] : c->GetLocations()) {
    if (info.gameState != GetStateId()) continue;
    const std::string picture = ObjectFileFirstPicture(info.source, info.folder, imageName);
    if (!picture.empty()) RO50::TTexture::KeepPixelsOf(picture);
  }
}

void cBrushMaskState::SetThreshold(uint32_t counted) {
  // With 10000 counted pixels and 95 percent the product is 950000. The float 0.01 lies slightly
  // below one hundredth, so the result is 9499.9998 and truncates to 9499, not 9500. Computing in
  // another precision would move the threshold.
  const uint32_t product = counted * uint32_t(visiblePercents);
  threshold = uint32_t(double(product) * double(0.01f));
}

RO50::TTexture* cBrushMaskState::CapturedTextureOf(cGraphics* graphic) const {
  if (!graphic || !graphic->GetTexture()) return nullptr;
  const TRect rect = graphic->GetSourceRect();
  // A picture whose rectangle changed since the capture no longer matches the lists.
  if (!(rect == m_capturedRect)) return nullptr;
  // Callers index both lists by the rectangle's width and height, so a size that differs must stop
  // them here.
  if (mask.size() != size_t(rect.Width()) * size_t(rect.Height()) ||
      capturedAlpha.size() != mask.size())
    return nullptr;
  return graphic->GetTexture().get();
}

void cBrushMaskState::WriteCapturedAlpha(RO50::TTexture* texture) {
  if (!texture || capturedAlpha.empty()) return;
  // Uses the rectangle stored at the capture, not the graphic's current one, because the alpha
  // list is laid out by it.
  cTextureRectLock lock(texture, m_capturedRect);
  const int w = m_capturedRect.Width(), h = m_capturedRect.Height();
  if (!lock || capturedAlpha.size() != size_t(w) * size_t(h)) return;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      lock.SetAlpha(x, y, capturedAlpha[size_t(y) * size_t(w) + size_t(x)]);
}

uint32_t cBrushMaskState::CapturePicture(cGraphics& graphic) {
  graphic.LoadResources();
  // A texture edited by an earlier capture gets its own alpha back before it is read again.
  WriteCapturedAlpha(m_capturedTexture.get());
  // The lists may be cleared only after the write-back above, which reads them.
  m_capturedTexture.reset();
  mask.clear();
  capturedAlpha.clear();
  doneCount = 0;
  const TRect rect = graphic.GetSourceRect();
  // A negative side would become an enormous size_t in the reserve calls.
  const int w = std::max(rect.Width(), 0), h = std::max(rect.Height(), 0);
  mask.reserve(size_t(w) * size_t(h));
  capturedAlpha.reserve(size_t(w) * size_t(h));
  cTextureRectLock lock(graphic.GetTexture().get(), rect);
  // After a failed lock the lists are empty and no texture is held, so strokes, saving and
  // ApplyMask do nothing.
  if (!lock) return 0;
  uint32_t counted = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t alpha = lock.Alpha(x, y);
      // The alpha is stored before painting mode sets the pixel to 0 below; the texture no longer
      // holds it after that.
      capturedAlpha.push_back(alpha);
      if (mode == kErasing) {
        mask.push_back(255);
        counted += alpha != 0;
      } else {
        mask.push_back(0);
        counted += alpha > 16;
        lock.SetAlpha(x, y, 0);
      }
    }
  }
  // Holding the texture keeps it alive until its own alpha can be written back, even if the
  // graphic lets go of it.
  m_capturedTexture = graphic.GetTexture();
  m_capturedRect = rect;
  OnCaptured();
  return counted;
}

void cBrushMaskState::Update(float dt) {
  cMinigameState::Update(dt);
  cGameController* c = GetController();
  cInputManager* input = gApplication->inputManager.get();
  // An empty mask also covers a picture that could not be locked at its capture.
  if (!started || complete || !brush || !Picture() || mask.empty() || !c || !input) return;
  if (c->sceneHost.GetCursorObject() != brush) return;
  // A right click only sends the brush back: the move that comes with its press or release
  // must not paint or wipe on the way.
  const bool rightClick = input->buttonStates[cInputManager::kRight] != cInputManager::kUp ||
                          input->rawButtons[cInputManager::kRight];
  if (input->pointer == input->previousPointer || rightClick) {
    if (brushActive) {
      brush->OnEvent(OnDraggingStop, false);
      brushActive = false;
    }
    return;
  }
  Stroke(input->pointer);
}

// Maps the pointer into the picture, fades the mask under the brush, then updates the bar, tests
// for completion and reports a change of drag state to the brush.
void cBrushMaskState::Stroke(const stIntPoint& p) {
  const float r = brushRadius;
  bool changed = false;
  cGraphics* picture = Picture();
  if (picture) {
    const TRect bounds = image->GetBounds(false);
    if (p.x >= bounds.left && p.x < bounds.right && p.y >= bounds.top && p.y < bounds.bottom) {
      OnStrokeInBounds();
      // The graphic's own placement first, then the object's (row vectors).
      const TMat3 world = picture->GetWorldMatrix();
      // The inverse matrix takes the pointer into the picture's own pixels, so brushRadius counts
      // picture pixels: on a picture drawn at twice its size, a radius of 10 reaches 20 pixels on
      // screen.
      const TVec2 l = ProjectPoint(p.x, p.y, InvertMatrix(world));
      const TRect rect = picture->GetSourceRect();
      const int w = rect.Width(), h = rect.Height();
      // The margin of r lets a centre just outside the source rectangle still touch its border
      // pixels.
      if (-r < l.x && l.x < float(w) + r && -r < l.y && l.y < float(h) + r) {
        if (RO50::TTexture* texture = CapturedTextureOf(picture)) {
          cTextureRectLock lock(texture, rect);
          if (lock) {
            const int y1 = BrushEdge(l.y + r, h), x1 = BrushEdge(l.x + r, w);
            for (int y = BrushEdge(l.y - r, h); y < y1; ++y) {
              for (int x = BrushEdge(l.x - r, w); x < x1; ++x) {
                const float dx = l.x - float(x), dy = l.y - float(y);
                // The strength falls in a line from brushOpacity at the centre to 0 at the radius:
                // with radius 10 and opacity 1, a pixel 5 away gets 0.5.
                const float s = (1.0f - std::sqrt(dx * dx + dy * dy) / r) * brushOpacity;
                if (!(s > 0)) continue;
                const size_t i = size_t(y) * size_t(w) + size_t(x);
                const uint8_t current = mask[i];
                const float share = float(current) / 255.0f;
                const float v = std::clamp(mode == kErasing ? share - s : share + s, 0.0f, 1.0f);
                // Erasing an untouched pixel with strength 0.3 gives v = 0.7 and n = 178.5, stored
                // as 178; a second such pass stores 101.
                const double n = 255.0 * double(v);
                // A pixel already at its end value fails this test, so it is not counted as done
                // twice. Without it, each further pass over a finished spot would raise doneCount.
                const bool write = mode == kErasing ? (n < current || current == 255)
                                                    : (n > current || current == 0);
                if (!write) continue;
                mask[i] = uint8_t(n);
                if (mode == kErasing ? v == 0.0f : (v == 1.0f && capturedAlpha[i] > 16))
                  ++doneCount;
                lock.SetAlpha(x, y, ShownAlpha(capturedAlpha[i], v));
                changed = true;
              }
            }
          }
        }
        // With nothing to reach the bar is full.
        if (auto* cooldown = dynamic_cast<GUI::cCooldown*>(progress))
          cooldown->SetValue(threshold > 0 ? float(doneCount) / float(threshold) : 1.0f);
        // Tested even when this stroke changed no pixel, so a restored count that already meets
        // the threshold, or a threshold of 0, completes here.
        if (doneCount >= threshold) {
          CompleteByStroke();
          // Makes the block below end an active drag with OnDraggingStop.
          changed = false;
        }
      }
    }
  }
  // Events go out only when the state flips, so a run of changing strokes sends OnDragged once.
  if (brush && changed != brushActive) {
    brush->OnEvent(changed ? OnDragged : OnDraggingStop, false);
    brushActive = changed;
  }
}

void cBrushMaskState::ApplyMask() {
  cGraphics* picture = Picture();
  if (mask.empty() || capturedAlpha.empty() || !picture) return;
  picture->LoadResources();
  RO50::TTexture* texture = CapturedTextureOf(picture);
  if (!texture) return;
  const TRect rect = picture->GetSourceRect();
  cTextureRectLock lock(texture, rect);
  if (!lock) return;
  // A reloaded picture is the one a new game must restore.
  m_capturedTexture = picture->GetTexture();
  const int w = rect.Width(), h = rect.Height();
  // Each pixel is computed from the captured alpha and not from the texture's present one, so
  // repeated calls do not fade the picture further.
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(y) * size_t(w) + size_t(x);
      lock.SetAlpha(x, y, ShownAlpha(capturedAlpha[i], std::clamp(float(mask[i]) / 255.0f, 0.0f, 1.0f)));
    }
  }
}

void cBrushMaskState::ShowSolved() {
  if (auto* cooldown = dynamic_cast<GUI::cCooldown*>(progress)) cooldown->SetValue(1);
}

// A missing picture or a changed rectangle gives a null texture, which WriteCapturedAlpha ignores.
void cBrushMaskState::ShowWholePicture() { WriteCapturedAlpha(CapturedTextureOf(Picture())); }

void cBrushMaskState::ClearStrokes() {
  // The mask must be refilled before ApplyMask draws from it. The captured alpha and the threshold
  // stay, so no new capture is needed.
  std::fill(mask.begin(), mask.end(), uint8_t(mode == kErasing ? 255 : 0));
  doneCount = 0;
  ApplyMask();
  if (auto* cooldown = dynamic_cast<GUI::cCooldown*>(progress)) cooldown->SetValue(0);
  if (brush && brushActive) brush->OnEvent(OnDraggingStop, false);
  brushActive = false;
}

bool cBrushMaskState::ResetMinigame(enEventType event, cObject* sender) {
  cBrushMaskState* game = Current<cBrushMaskState>();
  // A solved picture keeps its strokes and its count; only the base's reset runs for it.
  if (game && game->started && !game->complete) game->ClearStrokes();
  return cMinigameState::ResetMinigame(event, sender);
}

void cBrushMaskState::Reset() {
  cMinigameState::Reset();
  // The cached picture was edited in place; the next capture must read it as it was.
  WriteCapturedAlpha(m_capturedTexture.get());
  m_capturedTexture.reset();
  // The radius a fresh game starts with: 0 would make a node without brush_radius a brush
  // that never changes anything.
  brushRadius = kDefaultBrushRadius;
  brushOpacity = 1;
  brushActive = false;
  brush = nullptr;
  image = nullptr;
  // The widget's tree may go with the new game; the next reading finds it again.
  progress = nullptr;
  threshold = 0;
  doneCount = 0;
  mask.clear();
  capturedAlpha.clear();
  // Without this, a mask loaded for the old game could be laid over the new game's picture.
  m_saved = stSavedMask();
}
