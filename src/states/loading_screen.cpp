/*
 * Shows loading progress either through a scene object or, when there is none, through a
 * background texture and a bar. LoadLoadingScreenSettings fills the shared settings and has to run
 * before Load, which chooses between the two forms. Update then takes the progress as a fraction
 * of the whole load, not as a time step, and passes it to the scene's dots and percent text; the
 * tips follow the platform clock instead. Draw shows the scene or the two textures.
 */
#include "states/loading_screen.h"

#include <algorithm>
#include <limits>

#include "app/application.h"
#include "media/draw_helpers.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/str.h"
#include "platform/framework/string_table.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/state_services.h"
#include "xml/xml_helpers.h"

stLoadingScreenSettings gLoadingScreenSettings;
cLoadingScreen* gLoadingScreen = nullptr;

namespace {
constexpr int kStaticTextKind = 2;
constexpr const char* kDefaultPercentFormat = "%d %%";

float Clamp01(float p) { return std::clamp(p, 0.0f, 1.0f); }

// Shown at once with the opacity, or hidden at once with opacity 0.
void ShowDot(cGraphics* dot, bool shown, float opacity) {
  dot->SetVisible(shown, 0);
  dot->SetOpacity(shown ? opacity : 0.0f);
}
}  // namespace

// The result reports only the bar_position read; the other reads are not checked.
bool LoadLoadingScreenSettings(const TiXmlNode* node) {
  if (!node) return false;
  stLoadingScreenSettings& s = gLoadingScreenSettings;
  XmlGetString(node, "back", s.back);
  XmlGetString(node, "progress_bar", s.progressBar);
  XmlGetString(node, "scene", s.scene);
  XmlGetString(node, "dotted_progress", s.dottedProgress);
  XmlGetString(node, "gameplay_tips", s.gameplayTips);
  XmlGetFloat(node, "tips_per_second", s.tipsPerSecond);
  XmlGetString(node, "percent_progress", s.percentProgress);
  return XmlGetVec2(node, "bar_position", s.barPosition);
}

cLoadingScreen::cLoadingScreen() { gLoadingScreen = this; }

// An older screen destroyed after a newer one was made must not clear the newer one's pointer.
cLoadingScreen::~cLoadingScreen() {
  if (gLoadingScreen == this) gLoadingScreen = nullptr;
}

void cLoadingScreen::Load() {
  const stLoadingScreenSettings& s = gLoadingScreenSettings;
  // If no scene comes back, the code falls through to the textures.
  if (!s.scene.empty()) m_scene.reset(StateServices().LoadObjectFile(s.scene));
  if (m_scene) {
    m_scene->LoadResources();
    m_scene->OnEvent(OnStart, true);
    return;
  }
  if (!s.back.empty()) m_background = RO50::TTexture::Get(s.back);
  if (!s.progressBar.empty()) m_bar = RO50::TTexture::Get(s.progressBar);
}

// An empty name stands for an element that is not configured. The root is compared by itself
// before its children are searched.
cObject* cLoadingScreen::FindSceneObject(const std::string& name) const {
  if (!m_scene || name.empty()) return nullptr;
  if (m_scene->GetName() == name) return m_scene.get();
  return m_scene->FindChild(name, true);
}

void cLoadingScreen::Update(float p) {
  if (!m_scene) {
    m_progress = Clamp01(p);
    return;
  }
  // The scene's clock is the progress itself: going from 0.25 to 0.5 advances it by 0.25.
  // m_progress must therefore keep the previous value until the end of this method.
  m_scene->Update(p - m_progress);
  UpdateDots(p);
  UpdateTip();
  // Sent on each update with p at 1 or more, so the scene's answer has to bear repetition.
  if (p >= 1.0f) StateServices().SendMessage(m_scene.get(), "$loading_complete");
  UpdatePercent(p);
  m_progress = Clamp01(p);
}

// Dot i is complete once p reaches (i + 1) / n; the first incomplete dot shows the part of its
// share that p has covered; the dots after it are hidden.
void cLoadingScreen::UpdateDots(float p) {
  cObject* dots = FindSceneObject(gLoadingScreenSettings.dottedProgress);
  if (!dots) return;
  const size_t n = dots->GetGraphicsCount();
  bool earlierComplete = true;
  for (size_t i = 0; i < dots->GetGraphicsCount(); ++i) {
    cGraphics* dot = dots->GetGraphics(i);
    // An empty slot still counts in n and keeps its share of the progress.
    if (!dot) continue;
    if (!earlierComplete) {
      ShowDot(dot, false, 0);
      continue;
    }
    if (p - float(i + 1) / float(n) >= 0) {
      ShowDot(dot, true, 1.0f);
      continue;
    }
    earlierComplete = false;
    // With 4 dots and p = 0.6, dots 0 and 1 are complete, dot 2 gets 2.4 - 2 = 0.4 and dot 3 is
    // hidden. At exactly p = 0.5, dot 2 gets 0 and stays hidden.
    const float a = p * float(n) - float(i);
    ShowDot(dot, a > 0, a);
  }
}

void cLoadingScreen::UpdateTip() {
  const stLoadingScreenSettings& s = gLoadingScreenSettings;
  // A rate of 0 or less has no interval: the tip never changes.
  if (s.gameplayTips.empty() || !(s.tipsPerSecond > 0)) return;
  cObject* tips = FindSceneObject(s.gameplayTips);
  if (!tips) return;
  // Milliseconds per tip: a rate of 0.2 gives 5000. The cap keeps a tiny rate's interval within
  // what uint32_t can hold.
  const float interval =
      std::min(1000.0f / s.tipsPerSecond, float(std::numeric_limits<uint32_t>::max() / 2));
  const uint32_t now = RO50::TPlatform::GetInstance()->GetTime();
  // The unsigned difference stays right when the clock wraps past its maximum.
  if (now - m_lastTipTime <= uint32_t(interval)) return;
  const int k = NextTip();
  for (size_t i = 0; i < tips->GetGraphicsCount(); ++i)
    if (cGraphics* tip = tips->GetGraphics(i)) tip->SetOpacity(int(i) == k ? 1.0f : 0.0f);
  m_lastTipTime = now;
}

void cLoadingScreen::UpdatePercent(float p) {
  cObject* percent = FindSceneObject(gLoadingScreenSettings.percentProgress);
  if (!percent) return;
  std::string format;
  if (RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable())
    format = strings->GetString("percent_load_format").std();
  // The looked-up text is used as a format for one int, so a translation must keep a matching
  // conversion.
  if (format.empty() || format == RO50::TStringTable::kMissing) format = kDefaultPercentFormat;
  // Truncated, so 0.999 shows 99 and 100 appears only when p reaches 1.
  const int value = int(Clamp01(p) * 100.0f);
  const std::string text = RO50::str::format(format, value).std();
  if (cGraphics* graphics = percent->FindGraphics("text"))
    graphics->SetText(text, true, true);
  else if (percent->GetKind() == kStaticTextKind)
    StateServices().SetStaticText(*percent, text);
}

// Draws from a bag of indexes, so no tip repeats until the bag is empty: from 0, 1, 2 a draw of 1
// leaves 0 and 2. After a refill the last tip may come up again at once.
int cLoadingScreen::NextTip() {
  cObject* tips = FindSceneObject(gLoadingScreenSettings.gameplayTips);
  const int n = tips ? int(tips->GetGraphicsCount()) : 0;
  if (n <= 0) return -1;
  if (m_remainingTips.empty())
    for (int i = 0; i < n; ++i) m_remainingTips.push_back(i);
  const size_t r = gApplication->random.Rand32() % m_remainingTips.size();
  const int tip = m_remainingTips[r];
  m_remainingTips.erase(m_remainingTips.begin() + long(r));
  // A tips object that lost graphics since the bag was filled shows no tip for that index.
  return tip < n ? tip : -1;
}

void cLoadingScreen::Draw() {
  if (m_scene) {
    m_scene->Draw();
    return;
  }
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  const RO50::TVec2 viewScale = gApplication->GetViewScale();
  if (m_background) {
    int width = 0, height = 0;
    RO50::TPlatform::GetInstance()->GetDisplay(width, height);
    // The background is centred in display pixels, so the view matrix is set aside and only its
    // scale goes into the sprite's matrix. The bar below needs the view matrix back.
    renderer->SetWorldMatrix(RO50::TMat4::Identity());
    stSpriteDrawParams params(RO50::TVec2{width * 0.5f, height * 0.5f}, 1.0f, 1.0f);
    params.matrix.m[0][0] = viewScale.x;
    params.matrix.m[1][1] = viewScale.y;
    m_background->DrawCentered(params);
    renderer->SetWorldMatrix(gApplication->viewMatrix);
  }
  if (m_bar && m_progress > 0) {
    // The bar is cropped, not squeezed: a 400 pixel texture at 0.25 shows its left 100 pixels.
    // Progress too small for one whole pixel draws nothing.
    const int width = int(float(m_bar->GetWidth()) * m_progress);
    if (width <= 0) return;
    stSpriteDrawParams params(gLoadingScreenSettings.barPosition, 1.0f, 1.0f);
    params.srcRect = RO50::TRect(0, 0, width, m_bar->GetHeight());
    params.flags |= RO50::TSpriteParams::kUseSourceRect;
    m_bar->Draw(params);
  }
}
