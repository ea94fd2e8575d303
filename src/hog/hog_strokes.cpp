// The strokes of cHogState: one over each complete entry's slot, drawn on over the stroke
// duration and, while entries wait behind the slots, handing the slot on 0.4 s after it is
// whole.
#include <algorithm>

#include "app/application.h"
#include "hog/hog_state.h"
#include "platform/framework/random.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/object.h"
#include "widgets/static_text.h"

void GetSlotTextBox(cObject* slot, float& left, float& top, float& width, float& height) {
  left = top = width = height = 0;
  auto* text = dynamic_cast<GUI::cStaticText*>(slot);
  RO50::TTextGraphic* graphic = text ? text->GetTextGraphic() : nullptr;
  if (!graphic) return;
  const RO50::TRect bounds = graphic->GetTextBounds(1.0f);
  if (bounds.IsEmpty()) {
    width = float(graphic->GetBoxWidth());
    height = float(graphic->GetBoxHeight());
    return;
  }
  left = float(bounds.left);
  top = float(bounds.top);
  width = float(bounds.Width());
  height = float(bounds.Height());
}

namespace {

// How long a whole stroke stays before its slot goes to a waiting entry, in seconds.
constexpr float kHandOverDelay = 0.4f;
// How far a stroke reaches past either end of its word, in pixels.
constexpr float kStrokeOverhang = 4.0f;

// The slot's world matrix, moved so that the texture is centred on the slot's text and
// stretched or shrunk in x to span the word and a little more: a stroke picture is drawn for
// no word in particular, and a short word struck with it whole was lost under a long line.
void PlaceStroke(stStroke& stroke) {
  if (!stroke.slot) return;
  float left = 0, top = 0, textWidth = 0, textHeight = 0;
  GetSlotTextBox(stroke.slot, left, top, textWidth, textHeight);
  const float span = textWidth + 2 * kStrokeOverhang;
  const float sx = textWidth > 0 && stroke.width > 0 ? span / float(stroke.width) : 1.0f;
  const float dx = left + float(int((textWidth - float(stroke.width) * sx) / 2));
  const float dy = top + float(int((textHeight - float(stroke.height)) / 2));
  stroke.matrix = RO50::TMat3::GetScale(sx, 1.0f) * RO50::TMat3::GetTranslation(dx, dy) *
                  stroke.slot->GetWorldMatrix();
}

}  // namespace

RO50::TRandom& cHogState::StrokeRandom() {
  static RO50::TRandom random;
  return random;
}

void cHogState::AddStroke(cObject* slot, bool drawnAtOnce, float delay) {
  stStroke stroke;
  // A scene without stroke pictures still needs the stroke: it hands the slot on.
  if (!strokeTextures.empty()) {
    const int pick = StrokeRandom().RandRange(0, int(strokeTextures.size()) - 1);
    stroke.texture = strokeTextures[size_t(pick)];
  }
  stroke.slot = slot;
  stroke.time = drawnAtOnce ? strokeDuration : -delay;
  if (stroke.texture) {
    stroke.width = stroke.texture->GetWidth();
    stroke.height = stroke.texture->GetHeight();
  }
  stroke.drawnWidth = drawnAtOnce ? stroke.width : 0;
  PlaceStroke(stroke);
  strokes.push_back(std::move(stroke));
}

bool cHogState::RemoveStroke(const cObject* slot) {
  auto it = std::find_if(strokes.begin(), strokes.end(),
                         [slot](const stStroke& s) { return s.slot == slot; });
  if (it == strokes.end()) return false;
  strokes.erase(it);
  return true;
}

void cHogState::UpdateStrokes(float dt) {
  for (size_t i = 0; i < strokes.size();) {
    stStroke& stroke = strokes[i];
    if (stroke.time < strokeDuration) {
      stroke.time = std::min(stroke.time + dt, strokeDuration);
      stroke.drawnWidth =
          stroke.time > 0 ? int(stroke.time / strokeDuration * float(stroke.width)) : 0;
      // A stroke that has just become whole shows whole; its wait starts with the next frame.
      if (stroke.time >= strokeDuration) stroke.drawnWidth = stroke.width;
    } else {
      stroke.drawnWidth = stroke.width;
      if (queue.size() > listSlots.size()) {
        stroke.time += dt;
        if (stroke.time > strokeDuration + kHandOverDelay) {
          cObject* slot = stroke.slot;
          // The last stroke takes this place and is looked at next.
          strokes[i] = std::move(strokes.back());
          strokes.pop_back();
          FillListQueue(slot);
          continue;
        }
      }
    }
    PlaceStroke(strokes[i]);
    ++i;
  }
}

void cHogState::DrawListOverlay(cObject* panel) {
  // The callback stays on the panel after the scene is left; it draws only in a scene.
  cHogState* hog = GetHogState();
  if (!hog || !panel || !gApplication || !dynamic_cast<cHogState*>(gApplication->currentState))
    return;
  const float alpha = panel->GetDrawAlpha();
  for (const stStroke& stroke : hog->strokes) {
    if (!stroke.texture || stroke.time < 0 || stroke.drawnWidth <= 0) continue;
    RO50::TSpriteParams params;
    params.matrix = stroke.matrix;
    params.alpha = alpha * stroke.opacity;
    params.srcRect = RO50::TRect(0, 0, stroke.drawnWidth, stroke.height);
    params.flags = RO50::TSpriteParams::kUseSourceRect | RO50::TSpriteParams::kFiltered;
    stroke.texture->Draw(params);
  }
  hog->DrawFlights();
}
