#include "minigames/wires/minigame_wires.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "media/draw_helpers.h"
#include "minigames/brush/texture_rect_lock.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using RO50::TRect;
using RO50::TVec2;

namespace {

// trunc(v) toward zero, kept inside a range no overlay or mask reaches so that content's
// scale cannot overflow the pixel arithmetic.
int64_t TruncPixel(float v) {
  constexpr float kLimit = 1.0e9f;
  if (!(v > -kLimit)) return v < 0 ? -int64_t(kLimit) : 0;
  if (v > kLimit) return int64_t(kLimit);
  return int64_t(v);
}

cGraphics* FirstGraphic(cObject* object) {
  return object && object->GetGraphicsCount() > 0 ? object->GetGraphics(0) : nullptr;
}

// The alpha of graphic's source rectangle, row by row; the size of the rectangle read (0 by 0
// and an empty list when there is no texture or it cannot be locked).
TRect CaptureAlpha(cGraphics* graphic, std::vector<uint8_t>& out) {
  out.clear();
  if (!graphic || !graphic->GetTexture()) return TRect();
  const TRect rect = graphic->GetSourceRect();
  cTextureRectLock lock(graphic->GetTexture().get(), rect);
  if (!lock) return TRect();
  out.reserve(size_t(rect.Width()) * size_t(rect.Height()));
  for (int y = 0; y < rect.Height(); ++y)
    for (int x = 0; x < rect.Width(); ++x) out.push_back(lock.Alpha(x, y));
  return rect;
}

}  // namespace

cMinigameWires::cMinigameWires() : cMinigameState(kStateMinigameWires) {
  BindCommand("ClickOnCircle", &cMinigameWires::ClickOnCircle);
}

bool cMinigameWires::ClickOnCircle(enEventType, cObject*) { return true; }

bool cMinigameWires::OnFirstEntry() {
  ReadSettings();
  return true;
}

void cMinigameWires::ReadSettings() {
  cGameController* c = GetController();
  if (!c || !c->gameSettings.loaded) return;
  TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
  XmlGetFloat(node, "snap_time", snapTime);
  XmlGetString(node, "flag_to_check", flagToCheck);
  // Each object has its own key; a key that is missing names no object.
  std::string snivelName, backName, spotName;
  XmlGetString(node, "snivel", snivelName);
  XmlGetString(node, "back_shadow", backName);
  XmlGetFloat(node, "bs_inv_scale", bsInvScale);
  XmlGetString(node, "spot_light", spotName);
  spotOffset = TVec2(0, 0);
  XmlGetFloat(node, "sl_offset_x", spotOffset.x);
  XmlGetFloat(node, "sl_offset_y", spotOffset.y);
  cObject* root = c->GetCurrentLocationRoot();
  auto find = [root](const std::string& name) {
    return root && !name.empty() ? root->FindChild(name, true) : nullptr;
  };
  snivel = find(snivelName);
  backShadow = find(backName);
  spotLight = find(spotName);
  snivelPart = snivel ? snivel->FindChild("snivel", true) : nullptr;
  CaptureBackShadowAlpha();
  CaptureSpotLightAlpha();
}

void cMinigameWires::CaptureBackShadowAlpha() {
  // An overlay edited by an earlier capture gets its own alpha back before it is read again.
  if (m_backTexture && !backAlphas.empty()) {
    cTextureRectLock lock(m_backTexture.get(), m_backRect);
    const int w = m_backRect.Width();
    if (lock && backAlphas.size() == size_t(w) * size_t(m_backRect.Height()))
      for (int y = 0; y < m_backRect.Height(); ++y)
        for (int x = 0; x < w; ++x) lock.SetAlpha(x, y, backAlphas[size_t(y) * size_t(w) + size_t(x)]);
  }
  m_backTexture.reset();
  cGraphics* graphic = FirstGraphic(backShadow);
  // The overlay of a location that is still loading has no texture yet.
  if (graphic) graphic->LoadResources();
  m_backRect = CaptureAlpha(graphic, backAlphas);
  if (!backAlphas.empty()) m_backTexture = graphic->GetTexture();
}

void cMinigameWires::CaptureSpotLightAlpha() {
  cGraphics* graphic = FirstGraphic(spotLight);
  // A hidden spot light has not loaded its picture.
  if (graphic) graphic->LoadResources();
  const TRect rect = CaptureAlpha(graphic, spotAlphas);
  spotWidth = rect.Width();
  spotHeight = rect.Height();
}

void cMinigameWires::Update(float dt) {
  cGameController* c = GetController();
  if (lockDepth <= 0 && c && c->GetFlag(flagToCheck) && !complete) UpdateSnivel(dt);
  cMinigameState::Update(dt);
}

TVec2 cMinigameWires::GetPointerInSnivelSpace() const {
  const cInputManager* input = gApplication->inputManager.get();
  const stIntPoint p = input ? input->pointer : stIntPoint();
  if (snivel && snivel->GetParent())
    return ProjectPoint(p.x, p.y, InvertMatrix(snivel->GetParent()->GetWorldMatrix()));
  return TVec2(float(p.x), float(p.y));
}

void cMinigameWires::UpdateSnivel(float dt) {
  const TVec2 m = GetPointerInSnivelSpace();
  if (snivel && snivelPart) {
    const TVec2 p = snivel->GetPosition();
    const TVec2 d = m - p;
    swing = std::clamp(swing + d.x * dt * 0.01f, -1.0f, 1.0f);
    swingSpeed -= swing * dt * 10.0f;
    swing += swingSpeed * dt;
    swing = std::clamp(swing - swing * dt * 3.5f, -1.0f, 1.0f);
    snivel->SetPosition(p + d * snapTime);
    snivelPart->SetRotation(swing * 90.0f);
  }
  ApplySpotLight(m * bsInvScale);
}

void cMinigameWires::ApplySpotLight(const TVec2& p) {
  cGraphics* graphic = FirstGraphic(backShadow);
  if (!spotLight || !graphic || !graphic->GetTexture()) return;
  const TRect rect = graphic->GetSourceRect();
  const int w = rect.Width(), h = rect.Height();
  // The lists were taken from the captured rectangle; another one would read past them.
  if (!(rect == m_backRect) || backAlphas.size() != size_t(w) * size_t(h)) return;
  const bool hasSpot = spotWidth > 0 && spotHeight > 0 &&
                       spotAlphas.size() == size_t(spotWidth) * size_t(spotHeight);
  cTextureRectLock lock(graphic->GetTexture().get(), rect);
  if (!lock) return;
  const int64_t ox = TruncPixel(spotOffset.x) - TruncPixel(p.x);
  const int64_t oy = TruncPixel(spotOffset.y) - TruncPixel(p.y);
  for (int ry = 0; ry < h; ++ry) {
    const int64_t sy = oy + ry;
    for (int rx = 0; rx < w; ++rx) {
      const int64_t sx = ox + rx;
      uint8_t a = backAlphas[size_t(ry) * size_t(w) + size_t(rx)];
      if (hasSpot && sx >= 0 && sx < spotWidth && sy >= 0 && sy < spotHeight)
        a = std::min(a, spotAlphas[size_t(sy) * size_t(spotWidth) + size_t(sx)]);
      lock.SetAlpha(rx, ry, a);
    }
  }
}

void cMinigameWires::Reset() {
  cMinigameState::Reset();
  // The next capture must read the overlay as it was, not with the spot's hole.
  backShadow = nullptr;
  spotLight = nullptr;
  CaptureBackShadowAlpha();
  spotAlphas.clear();
  spotWidth = 0;
  spotHeight = 0;
  // The location trees may go with the new game.
  snivel = nullptr;
  snivelPart = nullptr;
}
