// The coat of arms' loupe, which reveals each item's hidden layer only under its lens, and
// the springs under the items, which the scripts compress and release.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "media/draw_helpers.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

using RO50::TRect;
using RO50::TTexture;
using RO50::TVec2;

namespace {

constexpr float kSpringTime = 0.5f;

// A texture lock that unlocks when it goes; no pixels when the lock is refused.
class cPixelLock {
 public:
  cPixelLock(TTexture* texture, int mode) : m_texture(texture) {
    if (m_texture) m_pixels = m_texture->Lock(mode, m_pitch);
  }
  ~cPixelLock() {
    if (m_pixels) m_texture->Unlock();
  }
  cPixelLock(const cPixelLock&) = delete;
  cPixelLock& operator=(const cPixelLock&) = delete;

  explicit operator bool() const { return m_pixels != nullptr; }
  int Pitch() const { return m_pitch; }
  // Pixel (x, y) of the texture; null outside it.
  uint32_t* At(int x, int y) const {
    if (!m_pixels || x < 0 || y < 0 || x >= m_texture->GetWidth() || y >= m_texture->GetHeight())
      return nullptr;
    return &m_pixels[size_t(y) * size_t(m_pitch) + size_t(x)];
  }

 private:
  TTexture* m_texture = nullptr;
  uint32_t* m_pixels = nullptr;
  int m_pitch = 0;
};

void SetAlpha(uint32_t& pixel, uint8_t alpha) {
  pixel = (pixel & 0x00FFFFFFu) | uint32_t(alpha) << 24;
}

// The index of texture pixel (x, y) in a mask: x + y * the texture's row length.
int64_t MaskIndex(int x, int y, int pitch) { return int64_t(x) + int64_t(y) * pitch; }

cGraphics* SecondGraphics(cObject* object) {
  return object && object->GetGraphicsCount() >= 2 ? object->GetGraphics(1) : nullptr;
}

// Bounds that only touch at an edge count as overlapping.
bool Touches(const TRect& a, const TRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// Where the graphics' top left lies in its owner's parent's space.
TVec2 LayerOrigin(cObject* owner, cGraphics* layer) {
  return owner->GetPosition() + layer->GetPosition() - owner->GetPivot() - layer->GetPivot();
}

void ShowAtOnce(cGraphics* graphics) {
  if (!graphics->IsVisible()) graphics->SetVisible(true, 0);
}

}  // namespace

void CaptureAlphaMask(cGraphics* graphics, std::vector<uint8_t>& mask) {
  if (!graphics || !graphics->GetTexture()) return;
  const TRect rect = graphics->GetSourceRect();
  mask.assign(size_t(std::max(rect.Width(), 0)) * size_t(std::max(rect.Height(), 0)), 0);
  cPixelLock lock(graphics->GetTexture().get(), TTexture::kLockRead);
  if (!lock) return;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      const int64_t index = MaskIndex(x, y, lock.Pitch());
      const uint32_t* pixel = lock.At(x, y);
      if (pixel && index >= 0 && index < int64_t(mask.size())) mask[size_t(index)] = uint8_t(*pixel >> 24);
    }
}

const std::vector<uint8_t>* FindCoupleMask(const cObject* object) {
  cMinigameCoatOfArms* game = cMinigameState::Current<cMinigameCoatOfArms>();
  if (!game || !object) return nullptr;
  for (const stCouple& couple : game->couples)
    if (couple.maskOwner == object) return &couple.mask;
  return nullptr;
}

TVec2 cMinigameCoatOfArms::GetLoupePosition() const {
  cInputManager* input = gApplication->inputManager.get();
  const int x = input ? input->pointer.x : 0;
  const int y = input ? input->pointer.y : 0;
  cObject* parent = loupe ? loupe->GetParent() : nullptr;
  if (!parent) return TVec2(float(x), float(y));
  return ProjectPoint(x, y, InvertMatrix(parent->GetWorldMatrix()));
}

void cMinigameCoatOfArms::Update(float dt) {
  cGameController* c = GetController();
  const bool loupeOn = c && c->GetFlag(loupeFlag) && lockDepth <= 0;
  if (complete) {
    // Whatever the flag says, a solved coat shows every layer whole; and its frame goes on
    // (the scripts that lead out of the solved room run in it).
    if (lockDepth <= 0) RevealWholeMasks();
    cMinigameState::Update(dt);
    return;
  }
  // While the room slides in the loupe keeps its place in the room and comes in with it: the
  // pointer's place on the screen is not yet its place in the room.
  const bool comingIn = c && c->IsSwitching();
  if (loupeOn && loupe && loupe->IsVisible() && !comingIn) {
    const TVec2 p = GetLoupePosition();
    const bool anywhere = loupeArea.right <= loupeArea.left || loupeArea.bottom <= loupeArea.top;
    loupe->SetPosition(anywhere || loupeArea.Contains(int(p.x), int(p.y)) ? p : loupeRest);
    RevealUnderLens();
  }
  cMinigameState::Update(dt);
}

void cMinigameCoatOfArms::CaptureLateMasks() {
  for (stCouple& couple : couples) {
    cGraphics* layer = SecondGraphics(couple.maskOwner);
    if (couple.mask.empty() && layer && layer->GetTexture()) CaptureAlphaMask(layer, couple.mask);
  }
}

void cMinigameCoatOfArms::RevealUnderLens() {
  cGraphics* lens = SecondGraphics(loupe);
  if (!lens) return;
  CaptureLateMasks();
  const TVec2 lensOriginF = LayerOrigin(loupe, lens);
  const int lensX = int(lensOriginF.x), lensY = int(lensOriginF.y);
  const TRect lensRect(lensX, lensY, lensX + lens->GetWidth(), lensY + lens->GetHeight());
  // The graphics keep their bounds until told: the loupe and the items have moved.
  lens->InvalidateCachedMatrices();
  const TRect lensBounds = lens->GetBounds();
  const TRect lensSource = lens->GetSourceRect();
  // Read once for the whole frame; a refused lock reveals nothing under it.
  cPixelLock lensLock(lens->GetTexture().get(), TTexture::kLockRead);
  // The items on the places, and the one on the pointer: an item lifted by another laid on
  // its place lies on no place while it is held, and its layer follows the lens all the same.
  std::vector<cObject*> items;
  for (const stCouple& couple : couples)
    if (couple.current) items.push_back(couple.current);
  cGameController* c = GetController();
  cObject* held = c ? c->sceneHost.cursorObject : nullptr;
  if (held && std::find(items.begin(), items.end(), held) == items.end() &&
      std::any_of(couples.begin(), couples.end(),
                  [held](const stCouple& couple) { return couple.item == held; }))
    items.push_back(held);
  for (cObject* item : items) {
    cGraphics* layer = SecondGraphics(item);
    // A layer whose picture is not loaded has nothing to reveal; the others still follow.
    if (!layer || !layer->GetTexture()) continue;
    ShowAtOnce(layer);
    layer->InvalidateCachedMatrices();
    if (!Touches(layer->GetBounds(), lensBounds)) {
      if (layer->IsVisible()) layer->SetVisible(false, 0);
      continue;
    }
    cPixelLock lock(layer->GetTexture().get(), TTexture::kLockReadWrite);
    if (!lock) continue;
    const std::vector<uint8_t>* mask = FindCoupleMask(item);
    const TVec2 originF = LayerOrigin(item, layer);
    const int ox = int(originF.x), oy = int(originF.y);
    const TRect source = layer->GetSourceRect();
    for (int y = source.top; y < source.bottom; ++y)
      for (int x = source.left; x < source.right; ++x) {
        uint32_t* pixel = lock.At(x, y);
        if (!pixel) continue;
        const int px = ox + (x - source.left), py = oy + (y - source.top);
        if (!lensRect.Contains(px, py)) {
          SetAlpha(*pixel, 0);
          continue;
        }
        if (!lensLock) continue;
        const uint32_t* lensPixel =
            lensLock.At(lensSource.left + px - lensX, lensSource.top + py - lensY);
        if (!lensPixel || (*lensPixel & 0x00FFFFFFu) == 0) {
          SetAlpha(*pixel, 0);
          continue;
        }
        if (!mask) continue;
        const int64_t index = MaskIndex(x, y, lock.Pitch());
        if (index >= 0 && index < int64_t(mask->size())) SetAlpha(*pixel, (*mask)[size_t(index)]);
      }
  }
}

void cMinigameCoatOfArms::RevealWholeMasks() {
  CaptureLateMasks();
  for (stCouple& couple : couples) {
    cGraphics* layer = SecondGraphics(couple.maskOwner);
    if (!layer || !layer->GetTexture()) continue;
    ShowAtOnce(layer);
    cPixelLock lock(layer->GetTexture().get(), TTexture::kLockReadWrite);
    if (!lock) continue;
    const TRect source = layer->GetSourceRect();
    for (int y = source.top; y < source.bottom; ++y)
      for (int x = source.left; x < source.right; ++x) {
        uint32_t* pixel = lock.At(x, y);
        const int64_t index = MaskIndex(x, y, lock.Pitch());
        if (pixel && index >= 0 && index < int64_t(couple.mask.size()))
          SetAlpha(*pixel, couple.mask[size_t(index)]);
      }
  }
}

void cMinigameCoatOfArms::MoveSprings(bool compress) {
  for (stCouple& couple : couples) {
    cObject* item = couple.current;
    if (!item || !couple.item || item->GetName() != couple.item->GetName()) continue;
    couple.presses += compress ? 1 : -1;
    // The scale channel counts in percent; the settings give factors.
    const float height = 100.0f * (compress ? couple.completeScale : couple.scale);
    const TVec2 travel(0, compress ? -couple.offsetY : couple.offsetY);
    item->AnimateChannel(eChannelScale, kSpringTime, false, false, false, TVec2(100, height));
    if (couple.chain)
      couple.chain->AnimateChannel(eChannelPosition, kSpringTime, true, false, false, travel);
    item->AnimateChannel(eChannelPosition, kSpringTime, true, false, false, travel);
  }
}

void cMinigameCoatOfArms::PressSpringsDown() {
  for (stCouple& couple : couples) {
    cObject* item = couple.item;
    if (!item || couple.current != item || couple.presses > 0) continue;
    couple.presses = 1;
    const TVec2 travel(0, -couple.offsetY);
    item->AnimateChannel(eChannelScale, kSpringTime, false, false, false,
                         TVec2(100, 100.0f * couple.completeScale));
    if (couple.chain)
      couple.chain->AnimateChannel(eChannelPosition, kSpringTime, true, false, false, travel);
    // Onto the place and down by the travel: a weight still being laid home goes on from
    // where it is.
    if (couple.place)
      item->AnimateChannel(eChannelPosition, kSpringTime, false, false, false,
                           couple.place->GetPosition() + travel);
  }
}

// A solved room's springs stay as its solution pressed them: the lever moves nothing.
bool cMinigameCoatOfArms::CompressSprings(enEventType, cObject*) {
  if (complete) return true;
  MoveSprings(true);
  if (CheckArrangement(true)) CompleteMinigame(enEventType(42), nullptr);
  return true;
}

bool cMinigameCoatOfArms::UnCompressSprings(enEventType, cObject*) {
  if (complete) return true;
  MoveSprings(false);
  return true;
}
