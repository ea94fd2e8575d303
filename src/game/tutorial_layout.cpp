// The tutorial message on screen: its texts, its place beside the target (or at a fixed
// place) with the arrow, the darkening around one target (a scaled highlight sprite and four
// bands) or several (the hole texture), the free-area search when targets are added, and the
// arrows of the extra targets.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/application.h"
#include "game/game_controller.h"
#include "game/hint.h"
#include "game/tutorial.h"
#include "media/image_reloader.h"
#include "platform/framework/debug.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"

using RO50::TRect;
using RO50::TVec2;

namespace {

constexpr int kTextGraphics = 4;

TVec2 Centre(const TRect& r) {
  return {float(r.left + r.right) * 0.5f, float(r.top + r.bottom) * 0.5f};
}

// How far left of the normal area the picture begins, in reference units (the wide frame's
// left margin; none where the 4:3 picture stands between bars).
float ViewOffsetX() { return -gApplication->PictureLeft(); }

void SetLine(cObject* message, const char* name, const std::string& id) {
  cGraphics* g = message->FindGraphics(name);
  if (g && g->GetType() == kTextGraphics) g->SetText(id, true, true);
}

}  // namespace

TVec2 cTutorial::GetLayoutScreenSize() {
  const stAppConfig& c = gApplication->config;
  const bool runningWide = c.wideActive && gApplication->designSize == c.videoWide;
  const stDisplayMode& frame = runningWide && c.widescreenDefault ? c.videoWide : c.videoNormal;
  return {float(frame.width), float(frame.height)};
}

TVec2 cTutorial::GetPictureEdges() {
  const float left = std::ceil(gApplication->PictureLeft());
  return {left, std::floor(gApplication->PictureLeft() + gApplication->PictureWidth())};
}

TRect cTutorial::GetTargetScreenRect(cObject* object) {
  const TRect area = object->GetArea();
  if (area.Width() != 0 && area.Height() != 0) {
    const TRect r = object->GetAreaRect(true);
    if (r.Width() != 0 && r.Height() != 0) return r;
  }
  return object->GetBounds(true);
}

TVec2 cTutorial::AimArrow(const TVec2& d) {
  const float length = d.Length();
  // A target centred on the message has no direction: the arrow keeps its rotation.
  if (!(length > 0) || !std::isfinite(length)) return {0, 0};
  const TVec2 n = d / length;
  if (arrow) arrow->SetRotation(AngleDegrees(n) - 90.0f);
  return n;
}

// ---- showing ----

void cTutorial::ShowCurrentMessage() {
  active = true;
  if (!messageObject) return;
  cObject* target = FindTargetObject(current.target);
  // Shown at once the first time, so that its size is known for the layout.
  if (!messageObject->IsVisible()) {
    pfWriteTrace("tutorial: '%s' shown at '%s'", current.text.c_str(), current.target.c_str());
    messageObject->SetVisible(true, 0, false);
    messageObject->LoadResources();
    const cGameController* c = gApplication->gameController;
    shownDuringPress = c && c->sceneHost.pressed;
  }
  // The two text lines; an empty one is hidden.
  SetLine(messageObject, "text", current.text);
  SetLine(messageObject, "action_text", current.actionText);
  // The highlight shows again only with its target; the arrow only when there is one.
  if (highlight && highlight->IsVisible()) highlight->SetVisible(false, 0);
  if (arrow) arrow->SetVisible(target != nullptr, 0);
  if (!target) return;
  // The message beside the target.
  const TRect r = GetTargetScreenRect(target);
  LayOut(r);
  // The highlight sprite sits on the target, twice its size.
  if (current.highlighted && highlight) {
    const int hw = highlight->GetWidth(), hh = highlight->GetHeight();
    if (hw > 0 && hh > 0)
      highlight->SetScale({float(r.Width()) / float(hw) * 2.0f,
                           float(r.Height()) / float(hh) * 2.0f});
    highlight->SetPosition(Centre(r) - m_topLeft);
  }
  messageObject->InvalidateTransform();
  // Several targets: the hole texture takes over the darkening.
  if (!current.extraTargets.empty() && !holeTexture && current.highlighted) {
    if (highlight) highlight->SetScale({0, 0});
    CreateHoleTexture();
    PunchHighlightHole(target->GetBounds(true));
    for (const std::string& name : current.extraTargets)
      if (cObject* o = FindTargetObject(name)) PunchHighlightHole(o->GetBounds(true));
  }
}

void cTutorial::LayOut(const TRect& r) {
  const TVec2 screen = GetLayoutScreenSize();
  const TVec2 edges = GetPictureEdges();
  const int X0 = int(edges.x), X1 = int(edges.y), H = int(screen.y);
  const int L = r.left, T = r.top, R = r.right, B = r.bottom;
  const int aw = arrowWidth, mw = messageWidth, mh = messageHeight;
  if (current.IsAutomatic()) {
    // Integer arithmetic; division truncates toward zero.
    const int xc = L + (R - L) / 2, yc = T + (B - T) / 2;
    const int y0 = T + (B - T - mh) / 2;
    const float pivotX = arrow ? arrow->GetPivot().x : 0.0f;
    int px = 0, py = 0;
    TVec2 arrowAt;
    float rotation = 0;
    if (L - aw - mw > X0 && y0 + mh < H && y0 > 0) {
      px = L - mw - aw, py = y0;
      arrowAt = {float(L - aw) + pivotX, float(yc)};
      rotation = 0;
    } else if (R + aw + mw < X1 && y0 + mh < H && y0 > 0) {
      px = R + aw, py = y0;
      arrowAt = {float(R + aw) - pivotX, float(yc)};
      rotation = 180;
    } else if (T - aw - mh > 0) {
      px = L + (R - L - mw) / 2, py = T - aw - mh;
      arrowAt = {float(xc), float(T - aw) + pivotX};
      rotation = 90;
    } else {
      px = L + (R - L - mw) / 2, py = B + aw;
      arrowAt = {float(xc), float(B + aw) - pivotX};
      rotation = 270;
    }
    // Only x is kept on the picture.
    if (px < X0) px = X0;
    if (px + mw > X1) px = X1 - mw;
    m_topLeft = {float(px), float(py)};
    // Animations of the message turn and scale about the target's centre.
    messageObject->SetPosition({float(xc), float(yc)});
    messageObject->SetPivot(TVec2(float(xc), float(yc)) - m_topLeft);
    messageObject->InvalidateTransform();
    if (arrow) {
      arrow->SetPosition(arrowAt - m_topLeft);
      arrow->SetRotation(rotation);
    }
    return;
  }
  // A fixed place; the arrow is aimed at the target's centre from the message's centre.
  m_topLeft = current.position;
  messageObject->SetPosition(m_topLeft);
  messageObject->SetPivot({0, 0});
  messageObject->RecomputeBounds();
  const TRect mb = messageObject->GetBounds(true);
  const TVec2 tc((float(L) + float(R)) * 0.5f, (float(T) + float(B)) * 0.5f);
  const TVec2 d = AimArrow(tc - Centre(mb));
  if (arrow) arrow->SetPosition(tc - d * float(arrowHeight) - m_topLeft);
}

// ---- moving into free space ----

void cTutorial::RelocateMessage() {
  // Only with a second target: the message then moves to a free area between them.
  cObject* target = FindTargetObject(current.target);
  if (!target || current.extraTargets.empty() || !messageObject) return;
  // The largest free area the message fits into; none: it stays.
  const TRect f = FindFreeArea();
  messageObject->RecomputeBounds();
  const TRect mb = messageObject->GetBounds(true);
  if (f.Width() == 0 || f.Height() == 0) return;
  const TVec2 tc = Centre(GetTargetScreenRect(target));
  const TVec2 g = Centre(f);
  // An automatic message centres on the free area, its box kept on the picture (its bounds
  // may reach past the box with the arrow, which shifts the centre).
  if (current.IsAutomatic()) {
    const TVec2 pivot(std::floor(float(mb.right - mb.left) * 0.5f),
                      std::floor(float(mb.bottom - mb.top) * 0.5f));
    float x = std::floor(g.x);
    const TVec2 edges = GetPictureEdges();
    const float left = x - pivot.x;
    if (left + float(messageWidth) > edges.y) x -= left + float(messageWidth) - edges.y;
    if (x - pivot.x < edges.x) x += edges.x - (x - pivot.x);
    messageObject->SetPivot(pivot);
    messageObject->SetPosition({x, std::floor(g.y)});
  }
  // The arrow points from the message at the target.
  const TVec2 d = AimArrow(tc - g);
  if (arrow)
    arrow->SetPosition(tc - d * float(arrowHeight) - messageObject->GetPosition() +
                       messageObject->GetPivot());
  messageObject->InvalidateTransform();
}

TRect cTutorial::FindFreeArea() const {
  const TVec2 screen = GetLayoutScreenSize();
  const TVec2 edges = GetPictureEdges();
  const int W = int(screen.x), H = int(screen.y);
  const int mw = messageWidth, mh = messageHeight;
  // The targets, each grown by the arrow's size.
  std::vector<std::string> names = current.extraTargets;
  names.push_back(current.target);
  std::vector<TRect> grown;
  std::vector<TVec2> centres;
  TVec2 sum;
  for (const std::string& name : names) {
    cObject* o = FindTargetObject(name);
    if (!o) continue;  // a name that resolves to nothing takes no room
    TRect r = GetTargetScreenRect(o);
    r.left -= arrowWidth, r.right += arrowWidth;
    r.top -= arrowHeight, r.bottom += arrowHeight;
    grown.push_back(r);
    centres.push_back(Centre(r));
    sum += centres.back();
  }
  if (grown.empty()) return TRect();
  // The edges of the target areas, and of the screen, are the candidate borders.
  std::vector<int> xs, ys;
  for (const TRect& r : grown) {
    xs.push_back(r.left - 1), xs.push_back(r.right + 1);
    ys.push_back(r.top - 1), ys.push_back(r.bottom + 1);
  }
  xs.push_back(int(edges.x)), xs.push_back(int(edges.y));
  ys.push_back(0), ys.push_back(H);
  std::stable_sort(xs.begin(), xs.end());
  std::stable_sort(ys.begin(), ys.end());
  // The area nearest the average of the targets' centres wins.
  const TVec2 average = sum / float(grown.size());
  float best = float(W) * float(W);
  TRect result;
  bool found = false;
  // The first of equal scores wins.
  for (size_t i = 0; i + 1 < xs.size(); ++i)
    for (size_t j = i + 1; j < xs.size(); ++j) {
      if (xs[j] - xs[i] < mw) continue;
      for (size_t k = 0; k + 1 < ys.size(); ++k)
        for (size_t m = k + 1; m < ys.size(); ++m) {
          if (ys[m] - ys[k] < mh) continue;
          const TRect candidate(xs[i], ys[k], xs[j], ys[m]);
          bool free = true;
          for (const TRect& r : grown) free = free && !candidate.Overlaps(r);
          if (!free) continue;
          const TVec2 c = Centre(candidate);
          float score = 0;
          for (const TVec2& t : centres) score += (t - c).Dot(t - c);
          if (best > score) {
            best = score;
            result = candidate;
            found = true;
          }
        }
    }
  if (!found) return TRect();
  // The message centred on the targets, moved the least into the area.
  TRect m;
  m.left = int(average.x - float(mw) * 0.5f);
  m.top = int(average.y - float(mh) * 0.5f);
  m.right = m.left + mw;
  m.bottom = m.top + mh;
  int dx = 0, dy = 0;
  if (m.left < result.left)
    dx = result.left - m.left;
  else if (result.right < m.right)
    dx = result.right - m.right;
  if (m.top < result.top)
    dy = result.top - m.top;
  else if (result.bottom < m.bottom)
    dy = result.bottom - m.bottom;
  return TRect(m.left + dx, m.top + dy, m.right + dx, m.bottom + dy);
}

// ---- the hole texture ----

void cTutorial::CreateHoleTexture() {
  holeTexture = RO50::TTexture::Create(kHoleTextureWidth, kHoleTextureHeight);
  if (!holeTexture) return;
  int pitch = 0;
  uint32_t* pixels = holeTexture->Lock(RO50::TTexture::kLockWrite, pitch);
  if (!pixels) return;
  for (int y = 0; y < holeTexture->GetHeight(); ++y)
    std::fill_n(pixels + size_t(y) * size_t(pitch), holeTexture->GetWidth(), 0xFF000000u);
  holeTexture->Unlock();
}

void cTutorial::PunchHighlightHole(const TRect& r) {
  // Only with a hole texture and a highlight picture to punch with.
  if (!holeTexture || !highlight || !highlight->GetTexture()) return;
  const int hw = highlight->GetWidth(), hh = highlight->GetHeight();
  const TVec2 screen = GetLayoutScreenSize();
  if (hw <= 0 || hh <= 0 || screen.x <= 0 || screen.y <= 0) return;
  // The target rectangle in the hole texture's pixels, which cover the layout screen.
  const int tw = holeTexture->GetWidth(), th = holeTexture->GetHeight();
  const TVec2 scale(float(tw) / screen.x, float(th) / screen.y);
  const TVec2 step(float(r.Width()) / float(hw), float(r.Height()) / float(hh));
  const TVec2 origin(float(r.left) + ViewOffsetX(), float(r.top));
  int pitch = 0;
  uint32_t* hole = holeTexture->Lock(RO50::TTexture::kLockReadWrite, pitch);
  if (!hole) return;
  RO50::TTexture& source = *highlight->GetTexture();
  int sourcePitch = 0;
  if (const uint32_t* pixels = source.Lock(RO50::TTexture::kLockRead, sourcePitch)) {
    // The highlight's pixels within its rectangle of the (atlas) texture.
    const TRect src = highlight->GetSourceRect();
    for (int y = 0; y < hh; ++y) {
      const int sy = src.top + y;
      if (sy < 0 || sy >= source.GetHeight()) continue;
      const int ty = int((origin.y + float(y) * step.y) * scale.y);
      if (ty < 0 || ty >= th) continue;
      for (int x = 0; x < hw; ++x) {
        const int sx = src.left + x;
        if (sx < 0 || sx >= source.GetWidth()) continue;
        const int tx = int((float(x) * step.x + origin.x) * scale.x);
        if (tx < 0 || tx >= tw) continue;
        const uint32_t a = pixels[size_t(sy) * size_t(sourcePitch) + size_t(sx)] >> 24;
        uint32_t& p = hole[size_t(ty) * size_t(pitch) + size_t(tx)];
        if (a < (p >> 24)) p = (p & 0x00FFFFFFu) | (a << 24);
      }
    }
    source.Unlock();
  }
  // One record of the latest pixels for a device refresh.
  holeTexture->Unlock();
  cImageReloader::Instance().Unregister(&holeTexture);
  cImageReloader::Instance().Register(0, &holeTexture, true, false);
}

// ---- drawing ----

void cTutorial::Draw() {
  if (!messageObject) return;
  // The message belongs to the room it points into: it fades out and in with the room when
  // the locations change (never standing on black), and waits while a room slides in.
  float show = 1;
  if (const cGameController* c = gApplication->gameController; c && c->IsSwitching()) {
    if (c->scrollDirection != 0) return;
    show = 1 - c->GetSwitchCover();
  }
  if (show <= 0) return;
  const float opacity = messageObject->GetOpacity();
  messageObject->SetOpacity(opacity * show);
  DrawLayers();
  messageObject->SetOpacity(opacity);
}

void cTutorial::DrawLayers() {
  const stDisplayMode& design = gApplication->designSize;
  const float wd = float(design.width), hd = float(design.height);
  // The darkening.
  if (current.highlighted && highlight) {
    const float alpha = std::min(messageObject->GetOpacity(), highlightOpacity);
    if (!current.extraTargets.empty() && holeTexture) {
      RO50::TSpriteParams p;
      p.matrix = RO50::TMat3::GetScale(wd / float(holeTexture->GetWidth()),
                                       hd / float(holeTexture->GetHeight())) *
                 RO50::TMat3::GetTranslation(wd * 0.5f - ViewOffsetX(), hd * 0.5f);
      p.alpha = alpha;
      p.flags = RO50::TSpriteParams::kFiltered;
      holeTexture->DrawCentered(p);
    } else {
      // The sprite where the message at rest puts it, on the target: the message's own
      // swing or scale (a shake on a missed press) must not move the light off the target
      // nor turn the sprite against the bands, which are upright.
      cTransformation rest;
      rest.CopyFrom(*highlight);
      rest.SetPosition(highlight->GetPosition() + messageObject->GetPosition() -
                       messageObject->GetPivot());
      const RO50::TMat3& m = rest.GetMatrix();
      highlight->DrawWithMatrix(m, RO50::TColor32(0xFFFFFFFFu), alpha, nullptr);
      // Black bands around the sprite's rectangle.
      const float x0 = m.m[2][0], y0 = m.m[2][1];
      const float x1 = x0 + float(highlight->GetWidth()) * std::hypot(m.m[0][0], m.m[0][1]);
      const float y1 = y0 + float(highlight->GetHeight()) * std::hypot(m.m[1][0], m.m[1][1]);
      const float left = -std::floor(ViewOffsetX() + 0.5f);
      rectFiller.renderer = RO50::TRenderer::GetInstance();
      rectFiller.fillColour = RO50::TColor32(0, 0, 0, uint8_t(alpha * 255.0f));
      rectFiller.FillRect(left, 0, wd, y0);
      rectFiller.FillRect(left, y1, wd, hd - y1);
      if (left < x0) rectFiller.FillRect(left, y0, std::fabs(x0 - left), y1 - y0);
      rectFiller.FillRect(x1, y0, wd - x1, y1 - y0);
    }
  }
  // The message over the darkening.
  messageObject->Draw();
  // An arrow at each further target.
  if (arrow && !current.extraTargets.empty()) DrawExtraArrows();
}

void cTutorial::DrawExtraArrows() {
  if (!messageObject || !arrow) return;
  const TVec2 mc = Centre(messageObject->GetBounds(true));
  for (const std::string& name : current.extraTargets) {
    cObject* o = FindTargetObject(name);
    if (!o) continue;
    const TVec2 tc = Centre(o->GetBounds(true));
    const TVec2 d = tc - mc;
    const float length = d.Length();
    cTransformation t;
    t.CopyFrom(*arrow);
    TVec2 n(0, 0);
    if (length > 0 && std::isfinite(length)) {
      n = d / length;
      t.SetRotation(AngleDegrees(n) - 90.0f);
    }
    t.SetPosition(tc - n * float(arrowHeight));
    arrow->DrawWithMatrix(t.GetMatrix(), RO50::TColor32(0xFFFFFFFFu),
                          messageObject->GetOpacity(), nullptr);
  }
}
