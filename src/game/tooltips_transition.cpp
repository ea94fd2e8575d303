// Tooltips over items and exits, and the drawing of the location transition.
#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "media/draw_helpers.h"
#include "media/render_targets.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/script_action.h"
#include "script/script_block.h"
#include "widgets/frame.h"
#include "widgets/static_text.h"

namespace {

constexpr int kKindStaticText = 2;
constexpr float kDesignHeight = 768.0f;

std::string LookUp(const std::string& id) {
  RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
  return strings ? strings->GetString(RO50::str(id)).std() : std::string(RO50::TStringTable::kMissing);
}

// The location the object's click would go to now: the first GotoLocation among the actions
// its OnMouseClick runs under the present flags; empty when it goes nowhere.
// "$prev_location" stands for previous.
std::string ClickDestination(cObject& object, const std::string& previous) {
  const std::shared_ptr<cEvent>& click = object.GetEvent(OnMouseClick);
  if (!click) return std::string();
  auto first = [&](const std::vector<cScriptAction*>& actions) {
    for (const cScriptAction* a : actions)
      if (a && a->type == kActionGotoLocation)
        return a->location == "$prev_location" ? previous : a->location.str();
    return std::string();
  };
  std::string found = first(click->actions);
  for (size_t i = 0; found.empty() && i < click->blocks.size(); ++i)
    if (cScriptBlock* b = click->blocks[i]) found = first(b->SelectActions(&object));
  return found;
}

// Hidden as SetVisible(false) with the default fade time does it.
void HideTooltip(cObject* tooltip, float fadeTime) {
  if (tooltip->IsVisible()) tooltip->SetVisible(false, fadeTime, false);
}

}  // namespace

RO50::TVec2 cGameController::GetSlideStartOffset(int direction) const {
  const float w = float(gApplication->config.videoNormal.width);
  const float h = float(gApplication->config.videoNormal.height);
  switch (direction) {
    case 1: return {w, 0};
    case 2: return {-w, 0};
    case 3: return {0, h};
    case 4: return {0, -h};
    default: return {0, 0};
  }
}

void cGameController::UpdateItemTooltip() {
  // Nothing hovered: the tooltip fades out.
  if (!tooltip) return;
  cObject* hovered = sceneHost.hovered;
  if (!hovered) {
    HideTooltip(tooltip, defaultFadeTime);
    return;
  }
  // The item in the hovered slot, else the ability button's own picture.
  cGraphics* g = nullptr;
  if (cGraphics* held = inventory.GetItemInSlot(hovered)) g = inventory.GetDisplayGraphics(held);
  if (!g && abilities.Contains(hovered->GetName())) g = GetItemGraphic(hovered, true, guiRoot.get());
  // Shown only over an item.
  tooltip->SetVisible(g != nullptr, defaultFadeTime, false);
  if (!g || !g->GetOwner()) return;
  // The tooltip is a frame (kind 3) that fits its text: the text plus the side edges' widths
  // and the upper and lower edges' heights.
  auto* frame = tooltip->GetKind() == GUI::cFrame::kKind ? dynamic_cast<GUI::cFrame*>(tooltip)
                                                         : nullptr;
  auto partWidth = [frame](int part) { return frame ? frame->GetPartSize(part).x : 0.0f; };
  auto partHeight = [frame](int part) { return frame ? frame->GetPartSize(part).y : 0.0f; };
  cObject* text = tooltip->GetChild(0);
  if (text && text->GetKind() == kKindStaticText) {
    auto* staticText = dynamic_cast<GUI::cStaticText*>(text);
    if (staticText) {
      staticText->SetText(g->GetName(), true);
      if (RO50::TTextGraphic* graphic = staticText->GetTextGraphic()) {
        const RO50::TRect tb = graphic->GetTextBounds(1.0f);
        const int tw = tb.right - tb.left;
        const int th = tb.bottom - tb.top;
        if (frame)
          frame->SetSize(tw + int(partWidth(GUI::cFrame::kLeft)) +
                             int(partWidth(GUI::cFrame::kRight)),
                         th + int(partHeight(GUI::cFrame::kUp)) +
                             int(partHeight(GUI::cFrame::kDown)),
                         true);
      }
    }
  }
  // The owner's area in the world, else its bounds.
  cObject* owner = g->GetOwner();
  RO50::TRect r = owner->GetAreaRect(true);
  if (r.left == r.right && r.top == r.bottom) r = owner->GetBounds(true);
  // Centred over the owner; wholly above it when it would reach below its middle. A
  // tooltip that is no frame measures its own bounds.
  int fw = 0, fh = 0;
  if (frame) {
    fw = frame->GetWidth();
    fh = frame->GetHeight();
  } else {
    const RO50::TRect b = tooltip->GetBounds(false);
    fw = b.right - b.left;
    fh = b.bottom - b.top;
  }
  const int x = r.left + (r.right - r.left - fw) / 2;
  int y = r.top - fh / 2;
  if (float(r.top + r.bottom) * 0.5f < float(y + fh)) y = r.top - fh;
  tooltip->SetPosition({float(x), float(y)});
  // The background stretched over the frame; a picture of size 0 keeps scale 1.
  if (cGraphics* background = tooltip->GetGraphics(0)) {
    const float bw = float(background->GetWidth());
    const float bh = float(background->GetHeight());
    const float sx = bw > 0 ? (float(fw) - partWidth(GUI::cFrame::kRight)) / bw : 1.0f;
    const float sy = bh > 0 ? (float(fh) - partHeight(GUI::cFrame::kDown)) / bh : 1.0f;
    background->SetScale({sx, sy});
  }
}

void cGameController::UpdateLocationTooltip(float) {
  UpdateItemTooltip();
  // Nothing hovered: the tooltip fades out.
  if (!locationTooltip) return;
  cObject* hovered = sceneHost.hovered;
  if (!hovered) {
    HideTooltip(locationTooltip, defaultFadeTime);
    return;
  }
  // Only an exit named after a known location, and it names where its click leads now (an
  // exit that leads elsewhere under a condition, such as a replay's way back, says so).
  std::string exit = hovered->GetName();
  if (locations.count(exit)) {
    const std::string leads = ClickDestination(*hovered, previousLocationId);
    if (!leads.empty()) exit = leads;
  }
  const std::string name = LookUp(exit);
  const bool show = locations.count(exit) && name != RO50::TStringTable::kMissing;
  locationTooltip->SetVisible(show, defaultFadeTime, false);
  // The highlight frames the hovered exit.
  if (!locationTooltip->IsVisible()) return;
  const RO50::TRect b = hovered->GetBounds(true);
  if (cGraphics* highlight = locationTooltip->GetGraphics(0)) {
    const float gw = float(highlight->GetWidth());
    const float gh = float(highlight->GetHeight());
    highlight->SetScale({gw > 0 ? float(b.right - b.left) / gw : 1.0f,
                         gh > 0 ? float(b.bottom - b.top) / gh : 1.0f});
    highlight->SetPosition({float(b.left), float(b.top)});
  }
  cObject* c = locationTooltip->GetChild(0);
  if (!c) return;
  const RO50::TRect cb = c->GetBounds(true);
  const int cw = cb.right - cb.left;
  const int ch = cb.bottom - cb.top;
  const int half = cw / 2;
  // The picture's edges: the wide frame's where it shows, else the 4:3 picture's.
  const float pictureLeft = gApplication->PictureLeft();
  const float pictureRight = pictureLeft + gApplication->PictureWidth();
  const cInputManager* input = gApplication->inputManager.get();
  const float px = input ? float(input->pointer.x) : 0;
  const float py = input ? float(input->pointer.y) : 0;
  // A text wider than the screen has low > high: the clamp then keeps the low edge.
  const float low = pictureLeft + float(half);
  const float high = pictureRight - float(half);
  const float X = std::max(low, std::min(px, high));
  const std::string& cursor = hovered->GetCursorName();
  RO50::TVec2 at;
  if (cursor == "go_back") {
    at = {X - float(cw / 2) - 24, py - float(ch) - 48};
  } else if (cursor == "go_front") {
    at = {X - float(cw / 2) - 24, py};
  } else if (cursor == "go_left") {
    at = {X, py - float(ch / 2) - 24};
  } else if (cursor == "go_right") {
    at = {X - float(cw) - 48, py - float(ch / 2) - 24};
  } else {
    HideTooltip(locationTooltip, defaultFadeTime);
    return;
  }
  c->SetPosition(at);
  // Every static text of the box names the location.
  RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
  const std::string text =
      strings ? strings->GetString("LOCATION_TOOLTIP", RO50::str(name)).std() : name;
  for (size_t i = 0; i < c->GetChildCount(); ++i)
    if (auto* t = dynamic_cast<GUI::cStaticText*>(c->GetChild(i))) t->SetText(text, false);
}

float cGameController::SwitchFadeFraction() const {
  // Zero-length phases are over at once.
  if (pendingLocation == locations.end())
    return appearTime > 0 ? 1.0f - transitionElapsed / appearTime : 0.0f;
  return fadeOutTime > 0 ? transitionElapsed / fadeOutTime : 1.0f;
}

float cGameController::GetSwitchCover() const {
  if (!IsSwitching() || scrollDirection != 0 || oldRootSnapshot) return 0;
  // A zoom still running shows the location itself.
  if (cObject* root = GetCurrentLocationRoot(); root && root->GetController()) return 0;
  return std::clamp(SwitchFadeFraction(), 0.0f, 1.0f);
}

void cGameController::DrawLocationTransition() {
  cObject* root = GetCurrentLocationRoot();
  // A zoom still running draws the location itself.
  if (root && root->GetController()) return;
  const bool pending = pendingLocation != locations.end();
  float a = SwitchFadeFraction();
  RO50::TVec2 offset{0, 0};
  bool draw = false;
  // How far the old location's picture slid ahead of the new location.
  RO50::TVec2 lead{0, 0};
  if (scrollDirection != 0 && slideLead > 0 && appearTime > 0) {
    const RO50::TVec2 d = GetSlideStartOffset(scrollDirection);
    const float t = std::min(slideLead / appearTime, 1.0f);
    lead = {d.x * t, d.y * t};
  }
  // The old picture slides off alone while the new location's pictures are made: what it
  // uncovers is dark, as a fade's darkest, until the new location follows.
  if (pending && oldRootSnapshot && (lead.x != 0 || lead.y != 0)) {
    stRectFiller filler;
    filler.fillColour = RO50::TColor32(0, 0, 0, 255);
    filler.FillRect(gApplication->PictureLeft(), 0, gApplication->PictureWidth(), kDesignHeight);
    offset = {-lead.x, -lead.y};
    a = 1;
  }
  // Slides. The root was drawn where the last frame put it; the old picture lies right
  // beside it, and the root moves on for the next frame.
  bool slideOver = false;
  if (scrollDirection != 0 && root && !pending) {
    const RO50::TVec2 d = GetSlideStartOffset(scrollDirection);
    const RO50::TVec2 before = root->GetPosition();
    offset = {before.x - d.x, before.y - d.y};
    slideOver = transitionElapsed >= appearTime;
    root->SetPosition(slideOver ? RO50::TVec2{0, 0} : RO50::TVec2{d.x * a, d.y * a});
    a = 1;
    draw = true;
    if (slideOver) {
      scrollDirection = 0;
      // The frame that ends the slide still shows the old picture's last step beside the
      // root, unless the root stood in its place already.
      if (!oldRootSnapshot || (before.x == 0 && before.y == 0)) {
        if (oldRootSnapshot) gRenderTargets.ReleaseClaimed(oldRootSnapshot);
        oldRootSnapshot = nullptr;
        return;
      }
    }
  }
  // Nothing left to fade: the old location's picture is released once the switch is done.
  if (!draw && a <= 0) {
    if (oldRootSnapshot && !pending) {
      gRenderTargets.ReleaseClaimed(oldRootSnapshot);
      oldRootSnapshot = nullptr;
    }
    return;
  }
  // The old location's picture over the new one, at the fade's opacity.
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  if (!renderer) return;
  if (oldRootSnapshot) {
    cRenderTargetManager::tSlot* slot = gRenderTargets.Claim(oldRootSnapshot);
    if (!slot || !*slot) return;
    RO50::TTexture& texture = **slot;
    const float m = (float(gApplication->config.videoWide.width) -
                     float(gApplication->config.videoNormal.width)) / 2;
    const stSpriteDrawParams params({float(texture.GetWidth()) / 2 - m + offset.x,
                                     float(texture.GetHeight()) / 2 + offset.y},
                                    a, 1.0f);
    renderer->DrawSprite(texture, params, true);
    if (slideOver) {
      gRenderTargets.ReleaseClaimed(oldRootSnapshot);
      oldRootSnapshot = nullptr;
    }
  } else {
    stRectFiller filler;
    filler.fillColour = RO50::TColor32(0, 0, 0, uint8_t(std::clamp(a, 0.0f, 1.0f) * 255));
    // The whole picture, the wide frame's margins included.
    filler.FillRect(gApplication->PictureLeft(), 0, gApplication->PictureWidth(), kDesignHeight);
  }
}
