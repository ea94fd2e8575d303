/*
 * Runs a scene node from its first load to its destruction. In a frame, Update advances motion,
 * fade, timer and sounds, then the children, and only then lets the node's own graphics and click
 * area claim the pointer; Draw paints the graphics and then the children over them. The claim is
 * kept by the scene host and shared by the whole tree, so whoever takes it first shuts out the
 * rest. LoadResources has to mark a node loaded before Draw paints it or Update lets it claim the
 * pointer. Bounds are cached and recomputed on request.
 */
#include "scene/object.h"

#include <algorithm>
#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "media/draw_helpers.h"
#include "media/sound.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/hint_step.h"
#include "scene/scene_services.h"

using RO50::TMat3;
using RO50::TRect;
using RO50::TVec2;

namespace {
tBoneAnimationFactory gBoneFactory;

// An inverted rectangle counts as empty too.
bool HasArea(const TRect& r) { return r.Width() > 0 && r.Height() > 0; }

// A relative area is tested in the object's own space, by bringing the pointer back through the
// inverse world matrix, so a turned object is hit exactly and not by its surrounding box. The
// edges are half open: with left 10 and right 20, 10 is inside and 20 is not, so two areas that
// touch never both answer.
bool PointerInArea(cObject& o, const TRect& area) {
  if (!gApplication->inputManager) return false;
  const stIntPoint p = gApplication->inputManager->pointer;
  if (o.IsAreaRelative()) {
    const TVec2 local = ProjectPoint(p.x, p.y, InvertMatrix(o.GetWorldMatrix()));
    return area.left <= local.x && local.x < area.right && area.top <= local.y &&
           local.y < area.bottom;
  }
  return area.Contains(p.x, p.y);
}

// A frame's walk over a large tree misses the cache on nearly every object and graphics: the
// walks ask for the hot fields (declared first in both classes) of the children a few steps
// ahead. Prefetching reads nothing and changes nothing.
constexpr size_t kHotBytes = 384;
constexpr size_t kObjectsAhead = 4;

// 384 bytes in steps of 64 make six requests. Running past the end of a smaller object does no
// harm, since a prefetch of a bad address does not fault.
inline void PrefetchHot(const void* p) {
  const char* c = static_cast<const char*>(p);
  for (size_t o = 0; o < kHotBytes; o += 64) __builtin_prefetch(c + o);
}

// Asks the cache for the children a walk reaches after child `next`, going by step (1
// forwards, size_t(-1) backwards), staged: the object far ahead, the list of graphics of a
// nearer one (its object has arrived by then), the first graphics of the next one.
void PrefetchChildren(const std::vector<cObject*>& children, size_t next, size_t step) {
  const size_t n = children.size();
  // Draw passes i + 1, which equals the count at the last child.
  if (next >= n) return;
  // Going forwards from next = 1, the far child is 4 and the near one 2. Going backwards from next
  // = 2, the far index 2 - 3 wraps round to a huge number, and the same test against n rejects it.
  if (const size_t far = next + (kObjectsAhead - 1) * step; far < n) PrefetchHot(children[far]);
  if (const size_t near = next + step; near < n && children[near]->GetGraphicsCount())
    __builtin_prefetch(children[near]->GetGraphicsList().data());
  if (cGraphics* g = children[next]->GetGraphics(0)) PrefetchHot(g);
}

// How many windows that are going away (hidden, still fading out) the update walk is inside.
// Such a window's tree still moves and draws, but it takes no pointer: a hover or a click
// meant for what shows under it, or for the same window opened again, must not land on it.
int gHidingWindows = 0;

}  // namespace

void SetBoneAnimationFactory(tBoneAnimationFactory factory) { gBoneFactory = std::move(factory); }

cObject::cObject() = default;

namespace {
// Never destroyed: objects owned by statics may die after this file's statics.
std::vector<cObject**>& WatchedPointers() {
  static auto* slots = new std::vector<cObject**>();
  return *slots;
}
}  // namespace

// The slot must be unwatched before its own storage goes away, because every object's destructor
// reads through all the slots still listed. Watching a slot twice keeps one entry.
void WatchObjectPointer(cObject** slot) {
  std::vector<cObject**>& slots = WatchedPointers();
  if (slot && std::find(slots.begin(), slots.end(), slot) == slots.end()) slots.push_back(slot);
}

void UnwatchObjectPointer(cObject** slot) {
  std::vector<cObject**>& slots = WatchedPointers();
  slots.erase(std::remove(slots.begin(), slots.end(), slot), slots.end());
}

cObject::~cObject() {
  // Done first, so that nothing called during the rest of the teardown can reach this object
  // through a watched pointer.
  for (cObject** slot : WatchedPointers())
    if (*slot == this) *slot = nullptr;
  ForgetHintStep(this);
  gRenderTargets.Forget(this);
  if (m_modal && m_visible) SceneHost().RemoveModalObject(this, false);
  // The bone animation unbinds its graphics when it is deleted, so it has to go while this object
  // still holds them.
  m_boneAnimation.reset();
  // Another holder may keep a graphics alive past this Release, so it must not be left pointing at
  // an owner that is gone.
  for (cGraphics* g : m_graphics) {
    g->SetOwner(nullptr);
    g->InvalidateCachedMatrices();
    g->Release();
  }
  m_graphics.clear();
  m_cutscene.reset();
  for (cSound* s : m_sounds) s->ReleaseRef(false);
  m_sounds.clear();
  m_pausedSounds.clear();
  // A child's destructor may not reach back into this list.
  std::vector<cObject*> children;
  children.swap(m_children);
  for (cObject* c : children) {
    c->m_parent = nullptr;
    delete c;
  }
  m_events.clear();
  // The cursor question comes before ForgetObject, since afterwards the host may no longer name
  // this object as the one under the cursor.
  iSceneHost& host = SceneHost();
  if (host.GetObjectUnderCursor() == this && !m_cursor.empty() && gApplication->inputManager)
    gApplication->inputManager->ResetCursor();
  host.ForgetObject(this);
}

namespace {
template <class tSlots>
auto FirstSlotFrom(tSlots& slots, int type) {
  // Gives the first slot whose id is not below type. With slots 3, 7 and 12, asking for 7 gives
  // slot 7, asking for 8 gives slot 12 and asking for 13 gives the end; callers therefore compare
  // the id before using the result.
  return std::lower_bound(slots.begin(), slots.end(), type,
                          [](const auto& slot, int t) { return slot.type < t; });
}
}  // namespace

// The pointer goes stale as soon as SetEvent inserts or erases a slot.
const cObject::stEventSlot* cObject::FindSlot(int type) const {
  const auto it = FirstSlotFrom(m_events, type);
  return it != m_events.end() && it->type == type ? &*it : nullptr;
}

cEvent* cObject::FindHandler(int type) const {
  const stEventSlot* slot = FindSlot(type);
  return slot ? slot->handler.get() : nullptr;
}

// A handler held by this slot alone has a count of 1 and is changed in place. While RunOwnHandler
// runs it the count is at least 2, so a change made by the handler to itself lands in a copy and
// shows from the next run on.
cEvent* cObject::OwnHandler(int type) {
  const auto it = FirstSlotFrom(m_events, type);
  if (it == m_events.end() || it->type != type) return nullptr;
  // Any other holder counts: an object sharing it, or a run of the handler under way (whose
  // list must not change under it either).
  if (it->handler.use_count() > 1) it->handler = it->handler->Clone();
  return it->handler.get();
}

std::shared_ptr<cEvent> cObject::GetEvent(int type) const {
  const stEventSlot* slot = FindSlot(type);
  return slot ? slot->handler : nullptr;
}

// A null event removes the slot, so no slot is ever left without a handler. A new one goes in at
// the lower bound, which keeps the ids ascending for the binary search: with slots 3 and 12, id 7
// is inserted before 12. An id out of range is ignored.
void cObject::SetEvent(int type, std::shared_ptr<cEvent> event) {
  if (type < 0 || type >= kEventCount) return;
  const auto it = FirstSlotFrom(m_events, type);
  const bool present = it != m_events.end() && it->type == type;
  if (!event) {
    if (present) m_events.erase(it);
  } else if (present) {
    it->handler = std::move(event);
  } else {
    m_events.insert(it, stEventSlot{type, std::move(event)});
  }
}

// Merges rather than replaces: ids that only this object handles keep their handlers.
void cObject::ShareHandlersOf(const cObject& like) {
  for (const stEventSlot& slot : like.m_events) SetEvent(slot.type, slot.handler);
}

// For writers only. The getters test m_rare themselves and return a shared default, so reading a
// setting never allocates.
cObject::stRareFields& cObject::Rare() {
  if (!m_rare) m_rare = std::make_unique<stRareFields>();
  return *m_rare;
}

const std::string& cObject::GetPickableGroup() const {
  static const std::string kNone;
  return m_rare ? m_rare->pickableGroup : kNone;
}

const std::string& cObject::GetDefaultButtonName() const {
  static const std::string kNone;
  return m_rare ? m_rare->defaultButton : kNone;
}

const TVec2& cObject::GetHintOffset() const {
  static const TVec2 kNone(0, 0);
  return m_rare ? m_rare->hintOffset : kNone;
}

const std::string& cObject::GetHintScroller(int i) const {
  static const std::string kNone;
  // The mask keeps any index within the four entries: 5 reads entry 1 and -1 reads entry 3.
  return m_rare ? m_rare->hintScrollers[i & 3] : kNone;
}

// ---- update ----

void cObject::UpdateController(float dt) {
  // False means that the motion has ended. The controller is released before the event, so a
  // handler may start a new motion without having it released right after.
  if (!m_controller->Update(dt)) {
    ReleaseController();
    OnEvent(OnTransformEnd, false);
  }
}

// Opacity follows the elapsed share: 0.5 s into a 2 s fade gives 0.25 when showing and 0.75 when
// hiding. Clamping the time makes the last step land exactly on 1 or 0. With both times zero the
// branch is skipped, so nothing is divided by zero.
void cObject::Fade(float dt) {
  if (m_fadeCurrentTime < m_fadeMaxTime) {
    m_fadeCurrentTime += dt;
    if (m_fadeCurrentTime > m_fadeMaxTime) m_fadeCurrentTime = m_fadeMaxTime;
    const float f = m_fadeCurrentTime / m_fadeMaxTime;
    m_opacity = m_visible ? f : 1 - f;
  }
}

void cObject::UpdateTimer(float dt) {
  if (m_timerDuration <= 0) return;
  m_timerDuration -= dt;
  // The step that uses up the duration sends OnTimerEnd alone, without a last tick. The zero is
  // stored before the event, so a handler may set the timer again, and the return keeps this step
  // from counting against the new one.
  if (m_timerDuration <= 0) {
    m_timerDuration = 0;
    OnEvent(OnTimerEnd, false);
    return;
  }
  m_timerPeriodTime += dt;
  if (m_timerPeriod <= 0) {
    // No period: a tick on every update while the duration runs.
    m_timerPeriodTime = 0;
    OnEvent(OnTimer, false);
  } else if (m_timerPeriod < m_timerPeriodTime) {
    // Keeps the remainder, so ticks do not drift. With a period of 0.5 and 1.7 gathered, three
    // whole periods are taken off and 0.2 stays; a single tick is sent for all three.
    m_timerPeriodTime -= m_timerPeriod * std::trunc(m_timerPeriodTime / m_timerPeriod);
    OnEvent(OnTimer, false);
  }
}

void cObject::Update(float dt) {
  if (m_controller && (m_visible || m_controllerActive)) UpdateController(dt);
  Fade(dt);
  UpdateTimer(dt);
  if (m_boneAnimation && (m_visible || m_controllerActive)) m_boneAnimation->Update(dt);
  // The running mark keeps a nested Update from stepping the track again, and tells
  // SetCutscenePlayer to park a replaced track instead of deleting it under its own call.
  if (m_cutscene && !m_cutscene->IsPaused() && !m_cutsceneRunning) {
    iCutscenePlayer* track = m_cutscene.get();
    track->SetElapsed(track->GetElapsed() + dt);
    m_cutsceneRunning = true;
    track->UpdateSubtitles(dt);
    m_cutsceneRunning = false;
    m_droppedCutscenes.clear();
    // Looked up afresh, because the subtitle step may have dropped or replaced the track.
    if (m_cutscene && m_cutscene->GetDuration() < m_cutscene->GetElapsed()) m_cutscene.reset();
  }
  for (size_t i = 0; i < m_delayedSounds.size();) {
    m_delayedSounds[i].delay -= dt;
    if (m_delayedSounds[i].delay > 0) {
      ++i;
      continue;
    }
    // The name is copied and the entry erased before the sound starts, so PlaySound finds the list
    // in order and free of this entry. The index stays put because the next entry has moved into
    // its place. The delay passed on is 0, so the sound does not wait a second time.
    const std::string name = m_delayedSounds[i].name;
    m_delayedSounds.erase(m_delayedSounds.begin() + std::ptrdiff_t(i));
    PlaySound(name, true, true, 0, false);
  }
  // A hidden modal window goes on updating its children until its fade is over; the children of
  // other hidden objects stop at once.
  if (m_visible || (m_opacity > 0 && m_modal)) {
    const bool hiding = !m_visible;
    // A counter and not a flag, since one window fading out may lie inside another. Each increment
    // needs its decrement after the walk, or the whole tree would stop taking the pointer.
    if (hiding) ++gHidingWindows;
    for (size_t i = m_children.size(); i-- > 0;) {
      // Skips down until the index is valid again: if a handler at child 9 of 10 removes four, 8,
      // 7 and 6 are passed over and the walk resumes at 5.
      if (i >= m_children.size()) continue;  // a handler removed children meanwhile
      if (i > 0) PrefetchChildren(m_children, i - 1, size_t(-1));
      m_children[i]->Update(dt);
    }
    if (hiding) --gHidingWindows;
  }
  if (m_opacity > 0 && m_loaded) {
    iSceneHost& host = SceneHost();
    const bool pointerAllowed =
        m_visible && m_enabled && gHidingWindows == 0 && host.IsInputAllowed();
    if (m_visible) {
      for (size_t i = m_graphics.size(); i-- > 0;) {
        if (i >= m_graphics.size()) continue;
        // The host is asked again for each graphics, because the one just updated, or a child
        // before it, may have claimed the pointer. The object's own area comes last for the same
        // reason.
        m_graphics[i]->Update(dt, pointerAllowed && !host.GetObjectUnderCursor());
      }
    }
    if (m_graphics.empty() || !m_visible) GetWorldMatrix();
    if (pointerAllowed && !host.GetObjectUnderCursor() && HasArea(m_area)) HitTestArea();
    TrackMouse();
  }
  // A window that has finished fading out gives its resources back here. LoadResources skips
  // hidden objects, so it has to be visible again before it can load them.
  if (m_opacity <= 0 && !m_visible && m_modal && m_loaded) UnloadResources();
  if (m_updateCallback) m_updateCallback(this, dt);
  // Held back until the walk over the children is done; reordering during it could skip a child or
  // update it twice.
  if (m_reorderPending) {
    ReorderModalChildren();
    m_reorderPending = false;
  }
  // Only a partial fade needs the picture in between. At full opacity the object is drawn
  // directly, and at zero Draw returns early.
  if (m_useRenderTarget && m_opacity > 0 && m_opacity < 1) gRenderTargets.AddFrameTarget(this);
}

void cObject::UpdateBehindModal(float dt) {
  iSceneHost& host = SceneHost();
  // The window on top has had its own update.
  if (!host.GetModalStack().empty() && host.GetActiveRoot() == this) return;
  // What must answer whatever window is up (the way to the game's menu) lives on as if none
  // were; only an object with a click handler can be that.
  if (m_visible && GetEvent(OnMouseClick) && host.AnswersBehindWindows(*this)) {
    Update(dt);
    return;
  }
  // Behind a window just one kind of motion goes on: that of a hidden object whose controller is
  // marked active and does not loop, so that it can come to its end.
  if (m_controller && !m_visible && m_controllerActive && !m_controller->GetLoop())
    UpdateController(dt);
  // The fade and the timer go on as usual, while sounds waiting for their delay, the cut-scene
  // track and the pointer tracking stand still.
  Fade(dt);
  UpdateTimer(dt);
  if (m_visible) {
    if (m_backRenderTarget) m_backRenderTarget->CheckOccluder();
    for (size_t i = m_children.size(); i-- > 0;) {
      if (i >= m_children.size()) continue;
      m_children[i]->UpdateBehindModal(dt);
    }
  }
  if (m_reorderPending) {
    ReorderModalChildren();
    m_reorderPending = false;
  }
}

void cObject::HitTestArea() {
  if (PointerInArea(*this, m_area)) SceneHost().SetObjectUnderCursor(this);
}

void cObject::TrackMouse() {
  if (!m_trackingMouseBySelf || !m_enabled) return;
  iSceneHost& host = SceneHost();
  if (!IsInActiveScene()) {
    cObject* gui = host.GetMainGuiRoot();
    if (gui && gui->FindChild("panel", false) == this) return;
    // The inventory's item maker is not part of the scene tree yet: nothing else tracks.
    return;
  }
  if (!host.IsInputAllowed()) {
    OnEvent(OnMouseLeave, false);
    m_mouseInside = false;
    return;
  }
  // Who has claimed the pointer is not asked here, so an object may count as entered while another
  // one holds the claim.
  bool inside = HasArea(m_area) && PointerInArea(*this, m_area);
  if (!inside && gApplication->inputManager) {
    const stIntPoint p = gApplication->inputManager->pointer;
    for (size_t i = m_graphics.size(); i-- > 0 && !inside;) {
      if (i >= m_graphics.size()) continue;
      cGraphics* g = m_graphics[i];
      if (g->IsVisible() && g->IsEnabled() && g->IsPointOver(TVec2(float(p.x), float(p.y))))
        inside = true;
    }
  }
  // Sent on every call and not just on a crossing. The mark is updated after the event, so a
  // handler that reads IsMouseInside still sees the previous state and can tell the two apart.
  OnEvent(inside ? OnMouseEnter : OnMouseLeave, false);
  m_mouseInside = inside;
}

// ---- drawing ----

bool cObject::DrawFromRenderTarget() {
  // Returns true when Draw has nothing left to do: the faded picture stood in for the object, or
  // the drawing into a texture has been stopped.
  cRenderTargetManager& rt = gRenderTargets;
  if (m_useRenderTarget && !rt.IsRendering()) {
    if (cRenderTargetManager::tSlot* slot = rt.TakeFrameTarget(this)) {
      // An empty slot still counts as handled, so the object is left out of this frame and not
      // drawn directly.
      if (*slot) {
        const RO50::TTexture& t = **slot;
        const stAppConfig& c = gApplication->config;
        // Moves the centre from the wide picture to the normal one. With a texture and a wide
        // width of 1366 and a normal width of 1024, x is 683 - 171 = 512, the middle of the normal
        // picture.
        const float x = t.GetWidth() * 0.5f -
                        (float(c.videoWide.width) - float(c.videoNormal.width)) * 0.5f;
        stSpriteDrawParams p(TVec2(x, t.GetHeight() * 0.5f), m_opacity, 1.0f);
        (*slot)->DrawCentered(p);
      }
      return true;
    }
  }
  if (rt.GetStopFlag()) return true;
  // While the picture behind this object is being drawn, reaching the object itself ends the job:
  // the flag makes each later cObject::Draw return early, so the texture holds only what lies
  // beneath.
  if (m_backRenderTarget && !m_useRenderTarget && rt.IsRendering() &&
      rt.GetCurrentObject() == this) {
    rt.SetStopFlag(true);
    return true;
  }
  return false;
}

void cObject::Draw() {
  if (m_opacity <= 0 || !m_loaded) return;
  if (DrawFromRenderTarget()) return;
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  TRect saved = r->GetClippingRectangle();
  if (m_clipByBBox) {
    // The object's own bounds without its children, taken to the screen by scale and offset alone:
    // with a scale of 1.5 and an offset of 100, a left edge of 20 becomes 130.
    const TRect b = GetBounds(false);
    const RO50::TMat4& m = r->GetWorldMatrix();
    TRect c(int(b.left * m[0] + m[12]), int(b.top * m[5] + m[13]), int(b.right * m[0] + m[12]),
            int(b.bottom * m[5] + m[13]));
    // Never past the picture into the bars beside or above it.
    const TRect picture = gApplication->PictureRect();
    c.left = std::max(c.left, picture.left);
    c.top = std::max(c.top, picture.top);
    c.right = std::min(c.right, picture.right);
    c.bottom = std::min(c.bottom, picture.bottom);
    r->SetClippingRectangle(c);
  }
  cRenderTargetManager& rt = gRenderTargets;
  const float alpha = GetDrawAlpha();
  for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->Draw(alpha);
  for (size_t i = 0; i < m_children.size(); ++i) {
    PrefetchChildren(m_children, i + 1, 1);
    m_children[i]->Draw();
  }
  if (rt.GetCurrentObject() != this) {
    const RO50::TMat4& m = r->GetWorldMatrix();
    const float sx = m[0], sy = m[5];
    saved.left = std::max(saved.left, 0);
    saved.top = std::max(saved.top, 0);
    // These two edges can only grow: at scale 0.5 an edge of 800 becomes 1600, while at scale 2
    // the quotient 400 loses to 800. A zero scale is passed over to avoid the division.
    if (sx != 0) saved.right = std::max(saved.right, int(float(saved.right) / sx));
    if (sy != 0) saved.bottom = std::max(saved.bottom, int(float(saved.bottom) / sy));
  }
  if (m_clipByBBox) r->SetClippingRectangle(saved);
  // Called after the clipping rectangle is restored, so what it draws is not cut to this object's
  // bounds.
  if (m_postDraw) m_postDraw(this);
}

float cObject::GetDrawAlpha() const {
  const cRenderTargetManager& rt = gRenderTargets;
  // The fade is applied once, when the finished texture is drawn. Applied here as well, an opacity
  // of 0.5 would come out as 0.25.
  if (m_useRenderTarget && rt.GetCurrentObject() == this) return 1;
  if (rt.IsRendering() && !rt.IsRenderingPending()) return m_opacity;
  return GetWorldAlpha();
}

void cObject::RenderTargetPicture(const std::shared_ptr<RO50::TTexture>& texture) {
  if (m_backRenderTarget) m_backRenderTarget->ApplyEffect(2, texture);
}

TRect cObject::GetMaskTargetBounds() const { return const_cast<cObject*>(this)->GetBounds(true); }

// ---- resources ----

void cObject::LoadResources() {
  // A hidden object is passed over with its whole subtree and stays unloaded, so a later call can
  // still load it once it is visible.
  if (m_loaded || !m_visible) return;
  for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->LoadResources();
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->LoadResources();
  if (m_backRenderTarget) gRenderTargets.RequestRender(this);
  // The names are moved out first, so a sound queued while these start goes into a fresh list and
  // does not disturb the loop.
  const std::vector<std::string> pending = std::move(m_pendingSounds);
  m_pendingSounds.clear();
  for (const std::string& name : pending) PlaySound(name, true, false, 0, true);
  m_loaded = true;
  AfterLoad();
}

void cObject::CollectPictureNames(std::vector<std::string>& out, bool asShown,
                                  std::vector<std::string>* videos) const {
  // The same test as in LoadResources, loosened by asShown for this object alone: children are
  // asked with false, so a hidden child adds nothing.
  if (m_loaded || !(m_visible || asShown)) return;
  for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->CollectPictureNames(out, videos);
  for (size_t i = 0; i < m_children.size(); ++i)
    m_children[i]->CollectPictureNames(out, false, videos);
}

void cObject::UnloadResources() {
  // Visibility does not matter here, unlike in loading, so parts hidden since they were loaded are
  // freed too.
  if (!m_loaded) return;
  for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->UnloadResources();
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->UnloadResources();
  m_loaded = false;
}

void cObject::AfterLoad() {
  for (size_t i = 0; i < m_graphics.size(); ++i) {
    cGraphics* g = m_graphics[i];
    // A glint still at (0, 0) counts as not placed and goes to the middle: bounds of 200 by 80 put
    // it at (100, 40). The graphics have to be loaded by now, since ComputeBounds leaves out those
    // that are not.
    if (!g->IsGlint() || g->GetPosition() != TVec2(0, 0)) continue;
    const TRect b = GetBounds(false);
    g->SetPosition(TVec2(float(b.right - b.left) * 0.5f, float(b.bottom - b.top) * 0.5f));
    g->InvalidateCachedMatrices();
  }
}

bool cObject::ShowsTexel(const cGraphics&, int, int) const { return true; }

// ---- bounds ----

TRect cObject::GetBounds(bool withChildren) {
  // One cache serves both flags: withChildren matters only when the bounds are computed anew, and
  // a valid rectangle is returned as it stands.
  if (!m_boundsValid) {
    ComputeBounds(withChildren);
    m_boundsValid = true;
  }
  return m_bounds;
}

void cObject::ComputeBounds(bool withChildren) {
  const bool areaEmpty = m_area.right == m_area.left && m_area.bottom == m_area.top;
  if (m_graphics.empty() && areaEmpty && (!withChildren || m_children.empty() || m_clipByBBox)) {
    m_bounds = TRect(0, 0, 0, 0);
    return;
  }
  TRect b(2147483647, 2147483647, -2147483647, -2147483647);
  bool any = false;
  auto add = [&](const TRect& r) {
    // An empty rectangle at the origin would otherwise drag the union there: a part spanning 300
    // to 400 would end up spanning 0 to 400.
    if (!HasArea(r)) return;
    b = any ? b.Union(r) : r;
    any = true;
  };
  for (size_t i = 0; i < m_graphics.size(); ++i) {
    cGraphics* g = m_graphics[i];
    if (g->IsVisible() && g->IsLoaded() && g->GetType() != eGraphicsParticles) add(g->GetBounds());
  }
  if (HasArea(m_area)) {
    if (m_areaRelative) {
      TRect t;
      TransformRectBounds(m_area, GetWorldMatrix(), t);
      add(t);
    } else {
      add(m_area);
    }
  }
  // The children of a clipping object are cut to its own bounds when drawn, so they must not widen
  // them.
  if (withChildren && !m_clipByBBox) {
    for (size_t i = 0; i < m_children.size(); ++i) {
      cObject* c = m_children[i];
      if (!c->IsVisible() || c == m_closeButton) continue;
      if (m_kind == 3 && !c->GetName().empty() && c->GetName()[0] == '$') continue;
      add(c->GetBounds(true));
    }
  }
  // Nothing qualified: an empty union is (0, 0, 0, 0), not the inverted start rectangle.
  m_bounds = any ? b : TRect(0, 0, 0, 0);
}

// With transformed false, a relative area comes back in the object's own coordinates.
TRect cObject::GetAreaRect(bool transformed) {
  if (m_areaRelative && transformed) {
    TRect t;
    TransformRectBounds(m_area, GetWorldMatrix(), t);
    return t;
  }
  return m_area;
}

void cObject::RecomputeBounds() {
  m_boundsValid = false;
  InvalidateTransform();
  // The children go first, because GetBounds(true) joins their cached rectangles and would
  // otherwise take in stale ones.
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->RecomputeBounds();
  GetBounds(true);
}

void cObject::StartBoneAnimation(const std::string& file, bool loop, bool restart, float speed) {
  // Asking for the file already playing keeps the animation and only adjusts it; restart has a
  // meaning in that case alone. If there is no factory or it fails, the current animation stays
  // untouched.
  if (!m_boneAnimation || m_boneAnimation->GetSource() != file) {
    if (!gBoneFactory) return;
    std::unique_ptr<iBoneAnimation> bone = gBoneFactory(file);
    if (!bone) return;
    // The old animation lets go of the graphics before the new one binds them: deleted
    // afterwards, it would unbind the new one's.
    m_boneAnimation.reset();
    m_boneAnimation = std::move(bone);
    m_boneAnimation->SetLoop(loop);
    m_boneAnimation->Bind(this);
    m_boneAnimation->Update(0);
    m_boneAnimation->SetSpeed(speed);
    return;
  }
  m_boneAnimation->SetLoop(loop);
  m_boneAnimation->SetSpeed(speed);
  m_boneAnimation->SetPaused(false);
  if (restart) m_boneAnimation->SetTime(0);
}

// ---- events ----

void cObject::RunOwnHandler(int type) {
  if (type < 0 || type >= kEventCount) return;
  // Held while it runs: a handler may replace or drop this object's slot.
  std::shared_ptr<cEvent> handler = GetEvent(type);
  iEventScript* script = GetEventScript();
  if (handler && script && script->ExecuteActions(this, handler->actions, type)) {
    for (size_t i = 0; i < handler->blocks.size(); ++i)
      if (!script->RunScriptBlock(this, type, handler->blocks[i])) break;
  }
}

void cObject::OnEvent(int type, bool recursive) {
  iSceneHost& host = SceneHost();
  // Entering needs a visible, enabled object, but leaving does not, so an object hidden or
  // disabled under the pointer still gives the cursor back.
  if (!m_cursor.empty() && !host.IsToolCursorActive() && gApplication->inputManager) {
    if (type == OnMouseEnter && m_visible && m_enabled && host.ObjectCursorsAllowed())
      gApplication->inputManager->SetCursorByName(m_cursor);
    else if (type == OnMouseLeave)
      gApplication->inputManager->ResetCursor();
  }
  // The handler must not delete this object, whose children and sounds are used after it returns.
  RunOwnHandler(type);
  if (recursive)
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->OnEvent(type, true);
  if (type == OnLeaveLocation || type == OnEnterLocation) LocationSounds(type == OnEnterLocation);
}
