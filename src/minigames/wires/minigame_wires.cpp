#include "minigames/wires/minigame_wires.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "game/location_info.h"
#include "media/draw_helpers.h"
#include "platform/framework/renderer.h"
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
  CaptureBackShadow();
  CaptureSpotLight();
}

bool cMinigameWires::PrepareEntry(double /*budgetMs*/) {
  cGameController* c = GetController();
  if (loaded || !c || !c->gameSettings.loaded) return true;
  // The place the switch under way goes to, once its tree is built and every picture it
  // shows is decoded: loading the overlay's picture then decodes nothing here. Asked every
  // frame the exits are read ahead: the settings are read only for that switch.
  if (c->pendingLocation == c->locations.end()) return true;
  const cLocationInfo& next = c->pendingLocation->second;
  if (next.gameState != GetStateId() || !next.root || !RO50::TTexture::PrefetchStep(0))
    return true;
  TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
  std::string backName;
  if (!XmlGetString(node, "back_shadow", backName) || backName.empty()) return true;
  cGraphics* graphic = FirstGraphic(next.root->FindChild(backName, true));
  if (!graphic) return true;
  graphic->LoadResources();
  // A tree kept from before shows the state's texture already.
  if (graphic->GetTexture() && graphic->GetTexture() != m_backTarget)
    TakeBackShadowPicture(graphic->GetTexture());
  return true;
}

void cMinigameWires::TakeBackShadowPicture(const std::shared_ptr<RO50::TTexture>& source) {
  if (source != m_backSource) {
    m_backSource = source;
    m_backWhole = false;
  }
  if (!m_backTarget || m_backTarget->GetWidth() != source->GetWidth() ||
      m_backTarget->GetHeight() != source->GetHeight()) {
    m_backTarget = RO50::TTexture::Create(source->GetWidth(), source->GetHeight(), true,
                                          RO50::TTexture::kRenderTarget);
    m_backWhole = false;
  }
  if (!m_backWhole) DrawBackShadow();
}

void cMinigameWires::CaptureBackShadow() {
  m_spotPlaced = false;
  cGraphics* graphic = FirstGraphic(backShadow);
  // The overlay of a location that is still loading has no texture yet.
  if (graphic) graphic->LoadResources();
  if (!graphic || !graphic->GetTexture()) return;
  // A tree kept from before shows the state's texture already: its picture is the one taken.
  if (graphic->GetTexture() != m_backTarget) TakeBackShadowPicture(graphic->GetTexture());
  else if (m_backSource) TakeBackShadowPicture(m_backSource);
  if (!m_backTarget) return;
  const TRect rect = graphic->GetSourceRect();
  graphic->SetTexture(m_backTarget);
  graphic->SetTextureRect(rect);
}

void cMinigameWires::CaptureSpotLight() {
  m_spotPlaced = false;
  cGraphics* graphic = FirstGraphic(spotLight);
  // A hidden spot light has not loaded its picture.
  if (graphic) graphic->LoadResources();
  m_spotTexture = graphic ? graphic->GetTexture() : nullptr;
  m_spotRect = m_spotTexture ? graphic->GetSourceRect() : TRect();
}

void cMinigameWires::DrawBackShadow() {
  m_backWhole = false;
  if (!m_backSource || !m_backTarget) return;
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  if (!renderer->BeginRenderTarget(m_backTarget)) return;
  RO50::TSpriteParams copy;
  copy.blend = RO50::TEffect::kBlendCopy;
  m_backSource->Draw(copy);
  if (m_spotPlaced && m_spotTexture && !m_spotRect.IsEmpty()) {
    renderer->PushClippingRectangle(m_spotClip);
    RO50::TSpriteParams cut;
    cut.matrix = RO50::TMat3::GetTranslation(float(m_spotX), float(m_spotY));
    cut.srcRect = m_spotRect;
    cut.flags = RO50::TSpriteParams::kUseSourceRect;
    cut.blend = RO50::TEffect::kBlendMinAlpha;
    m_spotTexture->Draw(cut);
    renderer->PopClippingRectangle();
  } else {
    m_backWhole = true;
  }
  renderer->EndRenderTarget();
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
  if (!spotLight || !graphic || !m_backTarget || graphic->GetTexture() != m_backTarget) return;
  const TRect rect = graphic->GetSourceRect().Intersect(
      TRect(0, 0, m_backTarget->GetWidth(), m_backTarget->GetHeight()));
  // The mask's texel (sx, sy) lies over the overlay's pixel (sx, sy) - spot offset + p.
  const int64_t x = rect.left + TruncPixel(p.x) - TruncPixel(spotOffset.x);
  const int64_t y = rect.top + TruncPixel(p.y) - TruncPixel(spotOffset.y);
  if (m_spotPlaced && x == m_spotX && y == m_spotY && rect == m_spotClip) return;
  m_spotPlaced = true;
  m_spotX = x;
  m_spotY = y;
  m_spotClip = rect;
  DrawBackShadow();
}

void cMinigameWires::Reset() {
  cMinigameState::Reset();
  // A tree kept over the new game shows the overlay whole.
  backShadow = nullptr;
  spotLight = nullptr;
  m_spotPlaced = false;
  DrawBackShadow();
  m_spotTexture.reset();
  // The location trees may go with the new game.
  snivel = nullptr;
  snivelPart = nullptr;
}
