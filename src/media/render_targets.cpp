/*
 * Lends textures to scene objects by moving slot addresses between a free list and three maps,
 * while the textures themselves stay in m_textures. AddFrameTarget and RequestRender lend a slot
 * and Render draws into it. The Take calls then put it back on the free list, whereas Claim holds
 * it back until ReleaseClaimed. Slots are plain pointers, so whatever removes a texture must also
 * remove its address from the list or map that holds it.
 */
#include "media/render_targets.h"

#include <algorithm>

#include "app/app_config.h"
#include "media/image_reloader.h"
#include "platform/framework/debug.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

using RO50::TRenderer;
using RO50::TTexture;

cRenderTargetManager gRenderTargets;

cRenderTargetManager::cRenderTargetManager() {
  // The reloader must outlive the pool: ReleaseAll unregisters from it at exit.
  cImageReloader::Instance();
}

cRenderTargetManager::~cRenderTargetManager() { ReleaseAll(); }

cRenderTargetManager::tSlot* cRenderTargetManager::NewTexture() {
  const int w = m_frame.widescreenDefault ? m_frame.wideWidth : m_frame.normalWidth;
  const int h = m_frame.widescreenDefault ? m_frame.wideHeight : m_frame.normalHeight;
  tSlot texture = TTexture::Create(w, h, true, TTexture::kRenderTarget);
  if (!texture) {
    pfWriteDbg("RenderTargets: no render texture of %d x %d could be made\n", w, h);
    return nullptr;
  }
  // The container has to be a list: adding or erasing one element leaves the addresses of the
  // others valid, and those addresses are what the maps and the free list store.
  m_textures.push_back(std::move(texture));
  return &m_textures.back();
}

void cRenderTargetManager::GrowPool() {
  if (tSlot* slot = NewTexture()) m_freeSlots.push_back(slot);
}

cRenderTargetManager::tSlot* cRenderTargetManager::TakeSlot() {
  if (m_freeSlots.empty()) return NewTexture();
  // Slots are taken from the front and returned at the back, so a picture just taken, which its
  // caller has yet to draw, is overwritten as late as possible.
  tSlot* slot = m_freeSlots.front();
  m_freeSlots.erase(m_freeSlots.begin());
  return slot;
}

void cRenderTargetManager::AddFrameTarget(iRenderTargetObject* object) {
  // Keeps an object out of a second loan in these two maps. A claim does not count here: an object
  // whose old picture is claimed can still borrow another slot.
  if (!object || m_frameTargets.count(object) || IsPending(object)) return;
  if (tSlot* slot = TakeSlot()) m_frameTargets[object] = slot;
}

void cRenderTargetManager::RequestRender(iRenderTargetObject* object) {
  if (!object || m_frameTargets.count(object) || IsPending(object)) return;
  if (tSlot* slot = TakeSlot()) m_pending[object] = slot;
}

bool cRenderTargetManager::IsPending(iRenderTargetObject* object) const {
  return m_pending.count(object) != 0;
}

namespace {

cRenderTargetManager::tSlot* TakeFrom(std::map<iRenderTargetObject*,
                                               cRenderTargetManager::tSlot*>& map,
                                      iRenderTargetObject* object,
                                      std::vector<cRenderTargetManager::tSlot*>& freeSlots) {
  auto it = map.find(object);
  if (it == map.end()) return nullptr;
  cRenderTargetManager::tSlot* slot = it->second;
  map.erase(it);
  // The slot is free and also returned. Its picture stays usable only until the slot is lent and
  // drawn again or trimmed away.
  freeSlots.push_back(slot);
  return slot;
}

}  // namespace

cRenderTargetManager::tSlot* cRenderTargetManager::TakeFrameTarget(iRenderTargetObject* object) {
  return TakeFrom(m_frameTargets, object, m_freeSlots);
}

cRenderTargetManager::tSlot* cRenderTargetManager::TakePending(iRenderTargetObject* object) {
  return TakeFrom(m_pending, object, m_freeSlots);
}

cRenderTargetManager::tSlot* cRenderTargetManager::Claim(iRenderTargetObject* object) {
  auto claimed = m_claimed.find(object);
  if (claimed != m_claimed.end()) return claimed->second;
  for (tSlotMap* from : {&m_frameTargets, &m_pending}) {
    auto it = from->find(object);
    if (it == from->end()) continue;
    tSlot* slot = it->second;
    // Once out of this map the object is no longer drawn by Render, so the claimed picture stays
    // as it is. The slot skips the free list, which keeps it from being lent to another object.
    from->erase(it);
    m_claimed[object] = slot;
    return slot;
  }
  return nullptr;
}

void cRenderTargetManager::ReleaseClaimed(iRenderTargetObject* object) {
  auto it = m_claimed.find(object);
  if (it == m_claimed.end()) return;
  m_freeSlots.push_back(it->second);
  // Trimming keeps only the front slot, so when another slot was already free, the one just
  // released is destroyed. The maps are not touched by it, and the iterator stays valid for the
  // erase below.
  if (m_freeSlots.size() >= 2) TrimPool();
  m_claimed.erase(it);
}

void cRenderTargetManager::DestroySlot(tSlot* slot) {
  // The address is taken from the reloader before the list element behind it disappears. Erasing
  // drops only the pool's reference; a copy of the shared pointer, like the one in DrawInto, keeps
  // the texture alive.
  cImageReloader::Instance().Unregister(slot);
  for (auto it = m_textures.begin(); it != m_textures.end(); ++it)
    if (&*it == slot) {
      m_textures.erase(it);
      return;
    }
}

void cRenderTargetManager::TrimPool() {
  if (m_freeSlots.size() < 2) return;
  // Starts at 1 to spare the front slot: of three free slots the second and third are destroyed.
  for (size_t i = 1; i < m_freeSlots.size(); ++i) DestroySlot(m_freeSlots[i]);
  m_freeSlots.resize(1);
}

void cRenderTargetManager::Forget(iRenderTargetObject* object) {
  TakeFrom(m_frameTargets, object, m_freeSlots);
  TakeFrom(m_pending, object, m_freeSlots);
  TakeFrom(m_claimed, object, m_freeSlots);
  // Otherwise GetCurrentObject could return a destroyed object to drawing code that is still
  // running.
  if (m_currentObject == object) m_currentObject = nullptr;
}

void cRenderTargetManager::DrawInto(tSlot* slot, iRenderTargetObject* current,
                                    iRenderTargetObject* drawn, bool fireEvent) {
  TRenderer* r = TRenderer::GetInstance();
  const tSlot texture = *slot;  // held while drawing, whatever the handlers do to the pool
  if (!r->BeginRenderTarget(texture)) return;
  // Each end call is made only when its begin succeeded. The shift below is half the difference in
  // width: a wide frame of 1366 and a normal one of 1024 move the drawing right by 171.
  if (r->Begin2d()) {
    // Cleared where it is drawn, not in the CPU copy (which would go up whole every time).
    r->FillRect({0, 0, texture->GetWidth(), texture->GetHeight()}, RO50::TColor(0, 0, 0, 0));
    // The design frame's x = 0 lies where the normal frame sits inside the wide one.
    if (m_frame.widescreenDefault)
      r->SetWorldMatrix(
          RO50::TMat4::Translation((m_frame.wideWidth - m_frame.normalWidth) * 0.5f, 0, 0));
    m_currentObject = current;
    drawn->RenderTargetDraw();
    // Fired while the target is still open and the current object still set, so a handler sees the
    // same state as the drawing did.
    if (fireEvent) drawn->RenderTargetEvent(kOnRenderToTextureEnd);
    m_currentObject = nullptr;
    r->SetWorldMatrix(RO50::TMat4::Identity());
    r->End2d();
  }
  r->EndRenderTarget();
}

void cRenderTargetManager::Render(iRenderTargetObject* only) {
  // Drawing code and event handlers may add or take entries while we walk: each walk goes over
  // a copy and re-checks that the entry is still there.
  if (!m_frameTargets.empty()) {
    m_rendering = true;
    const tSlotMap entries = m_frameTargets;
    for (const auto& [object, slot] : entries) {
      if (only && object != only) continue;
      auto it = m_frameTargets.find(object);
      // A different slot means the entry was taken and made anew during the walk. The copied slot
      // may by now belong to another object, so nothing is drawn into it.
      if (it == m_frameTargets.end() || it->second != slot) continue;
      DrawInto(slot, object, object, false);
    }
    m_rendering = false;
  }
  if (!m_pending.empty()) {
    m_rendering = true;
    m_renderingPending = true;
    const tSlotMap entries = m_pending;
    for (const auto& [object, slot] : entries) {
      if (only && object != only) continue;
      auto it = m_pending.find(object);
      if (it == m_pending.end() || it->second != slot) continue;
      // The whole scene is drawn from its root, while the requesting object is passed as the
      // current one, so that drawing code can tell whose picture is being made.
      iRenderTargetObject* root = object->RenderTargetRoot();
      DrawInto(slot, object, root ? root : object, true);
    }
    m_rendering = false;
    m_renderingPending = false;
  }
  // Every request present now is handed out, drawn or not; one that a hand-out makes waits
  // for the next Render.
  const tSlotMap handOut = m_pending;
  for (const auto& [object, slot] : handOut) {
    // An earlier hand-out may have removed this object. The test uses only its address, so an
    // object that was forgotten and destroyed is not touched.
    if (!IsPending(object)) continue;
    // The slot is already free when the object receives the picture, so a request made during the
    // hand-out can be given the same slot.
    tSlot* taken = TakePending(object);
    if (taken) object->RenderTargetPicture(*taken);
  }
  m_stopDrawing = false;
}

void cRenderTargetManager::ReleaseAll() {
  for (auto& texture : m_textures) {
    // Unregistered while the list element still exists, since the reloader is addressed by the
    // slot's address.
    cImageReloader::Instance().Unregister(&texture);
    texture.reset();
  }
  m_textures.clear();
  m_freeSlots.clear();
  // Entries still lent point at textures that are gone.
  m_frameTargets.clear();
  m_pending.clear();
  m_claimed.clear();
}

// Returns a copy, so a later change of the configuration has no effect until SetDesignFrame is
// called again; textures already in the pool keep their size.
stDesignFrame DesignFrameOf(const stAppConfig& config) {
  stDesignFrame frame;
  frame.normalWidth = int(config.videoNormal.width);
  frame.normalHeight = int(config.videoNormal.height);
  frame.wideWidth = int(config.videoWide.width);
  frame.wideHeight = int(config.videoWide.height);
  frame.widescreenDefault = config.widescreenDefault;
  return frame;
}
