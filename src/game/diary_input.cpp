// The flights of objects into the diary book, and the scripted input lock.
#include "app/application.h"
#include "game/game_controller.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "media/particle_effect.h"
#include "platform/framework/debug.h"

namespace {

// The size of the first graphics' source rectangle, else of the bounds.
RO50::TVec2 SizeOf(cObject* object, bool withChildren) {
  if (cGraphics* g = object->GetGraphics(0)) {
    const RO50::TRect r = g->GetSourceRect();
    return {float(r.right - r.left), float(r.bottom - r.top)};
  }
  const RO50::TRect b = object->GetBounds(withChildren);
  return {float(b.right - b.left), float(b.bottom - b.top)};
}

}  // namespace

void cGameController::DropObjectToDiary(cObject* object, bool atOnce) {
  if (!object) return;
  // The flight ends on the diary's book in the GUI; without it nothing flies.
  cObject* book = guiRoot ? guiRoot->FindChild(diaryDropObjectName, true) : nullptr;
  if (!book) return;
  auto animator = std::make_unique<cAnimator>();
  if (!diaryPickFile.empty()) animator->LoadFromXml(diaryPickFile);
  // A queued drop carries the object itself, out of its parent. An object without a parent
  // is the root of a tree that someone else owns (a location, the GUI): it stays where it is,
  // whole, and only its picture flies, as in a drop at once.
  const bool carryObject = !atOnce && object->GetParent();
  // Full-screen backgrounds stay behind.
  if (carryObject) {
    const float screenW = float(gApplication->config.videoWide.width);
    const float screenH = float(gApplication->config.videoWide.height);
    for (size_t i = 0; i < object->GetGraphicsCount();) {
      cGraphics* g = object->GetGraphics(i);
      const RO50::TRect r = g->GetSourceRect();
      if (float(r.right - r.left) * g->GetScale().x >= screenW &&
          float(r.bottom - r.top) * g->GetScale().y >= screenH) {
        object->RemoveGraphics(g);
        g->Release();
      } else {
        ++i;
      }
    }
  }
  // A window flying into the diary no longer holds the input.
  if (object->IsModal() && object->IsVisible()) RemoveModalObject(object, true);
  // Centred on the book when it arrives.
  const RO50::TVec2 s0 = SizeOf(object, true);
  const RO50::TVec2 s1 = SizeOf(book, false);
  const RO50::TVec2 start = object->GetWorldMatrix().GetTranslation();
  const RO50::TVec2 bookAt = book->GetWorldMatrix().GetTranslation();
  const RO50::TVec2 end{bookAt.x + (s1.x - s0.x) * 0.5f, bookAt.y + (s1.y - s0.y) * 0.5f};
  // The object itself flies, or a copy of its picture.
  if (carryObject)
    animator->SetObject(object, false);
  else
    animator->SetGraphics(object->GetGraphics(0));
  // A picture of width 0 keeps its scale.
  const float scale = s0.x != 0 ? s1.x / s0.x : 1.0f;
  animator->AddScalePoint({1, 1});
  animator->AddScalePoint({scale, scale});
  animator->AddPathPoint(start);
  animator->AddPathPoint(end);
  diaryFlights.push_back(std::move(animator));
}

void cGameController::AllowInput(bool allow, bool scripted, float disableTime,
                                 const char* where, int line, const char* by) {
  // Refused whole under a hold: the automatic unlock of the hold's lock stays as it was.
  if (allow && m_inputHolder) {
    RefuseUnlock(where, line, by);
    return;
  }
  SetInputAllowed(allow, where, line, by);
  inputStateScripted = scripted;
  autoUnlockTime = allow ? 0 : disableTime;
  autoUnlockElapsed = 0;
}

void cGameController::HoldInput(const void* owner, const std::string& name, float disableTime) {
  if (!owner) return;
  AllowInput(false, true, disableTime);
  m_inputHolder = owner;
  m_inputHolderName = name;
  m_holdRefusalTold = false;
  pfWriteTrace("input held for %s", name.c_str());
}

void cGameController::ReleaseInputHold(const void* owner) {
  if (!owner || owner != m_inputHolder) return;
  pfWriteTrace("input held no longer for %s", m_inputHolderName.c_str());
  m_inputHolder = nullptr;
  m_inputHolderName.clear();
}
