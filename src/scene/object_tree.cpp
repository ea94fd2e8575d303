// cObject: tree structure, world values, lookups, script references, visibility and enabling.
#include <algorithm>
#include <deque>

#include "app/application.h"
#include "app/input_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"

using RO50::TMat3;
using RO50::TVec2;

// ---- structure ----

void cObject::AddChild(cObject* child, bool append) {
  // A child that is already here keeps its place in the order; BringChildToFront and
  // SendChildToBack are the calls that move it.
  if (!child || child->m_parent == this) return;
  // Must come before m_parent is changed: RemoveChild ignores a child whose m_parent is not
  // itself, and the old parent would keep the pointer in its list.
  if (child->m_parent) child->m_parent->RemoveChild(child);
  child->m_parent = this;
  child->InvalidateTransform();
  // The end of the list is the front and its beginning the back, as in BringChildToFront and
  // SendChildToBack.
  if (append)
    m_children.push_back(child);
  else
    m_children.insert(m_children.begin(), child);
}

void cObject::AddGraphics(cGraphics* graphics, bool append) {
  if (!graphics || graphics->GetOwner() == this) return;
  // The old owner lets go first, since RemoveGraphics acts only while the graphic still names it
  // as owner.
  if (cObject* old = graphics->GetOwner()) old->RemoveGraphics(graphics);
  graphics->SetOwner(this);
  graphics->InvalidateCachedMatrices();
  m_boundsValid = false;
  if (append)
    m_graphics.push_back(graphics);
  else
    m_graphics.insert(m_graphics.begin(), graphics);
}

// Detaches the child without deleting it; afterwards it is the root of its own tree. An object
// that is not a direct child is ignored.
void cObject::RemoveChild(cObject* child) {
  if (!child || child->m_parent != this) return;
  // A window whose close button leaves with this subtree has no button to click any more.
  for (cObject* a = this; a; a = a->m_parent)
    if (a->m_closeButton && (a->m_closeButton == child || a->m_closeButton->IsDescendantOf(child)))
      a->m_closeButton = nullptr;
  child->m_parent = nullptr;
  child->InvalidateTransform();
  m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
}

void cObject::RemoveGraphics(cGraphics* graphics) {
  if (!graphics || graphics->GetOwner() != this) return;
  graphics->SetOwner(nullptr);
  graphics->InvalidateCachedMatrices();
  m_graphics.erase(std::remove(m_graphics.begin(), m_graphics.end(), graphics), m_graphics.end());
  // The render target is one of the object's own graphics, so the pointer must not outlast its
  // removal from the list.
  if (m_backRenderTarget == graphics) m_backRenderTarget = nullptr;
  m_boundsValid = false;
}

bool cObject::InsertChildBefore(cObject* sibling, cObject* child) {
  if (!sibling || !child || sibling == child) return false;
  if (child->m_parent) child->m_parent->RemoveChild(child);
  child->m_parent = this;
  child->InvalidateTransform();
  // Searched for only after the removal above, which may have shifted this very list. With
  // children A, B, C, putting C before A first leaves A, B and then gives C, A, B. If the sibling
  // is not in the list, the child goes to the end.
  auto it = std::find(m_children.begin(), m_children.end(), sibling);
  m_children.insert(it, child);
  return true;
}

void cObject::BringChildToFront(cObject* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  m_children.push_back(child);
}

void cObject::SendChildToBack(cObject* child) {
  auto it = std::find(m_children.begin(), m_children.end(), child);
  if (it == m_children.end()) return;
  m_children.erase(it);
  m_children.insert(m_children.begin(), child);
}

// Each entry goes to the end in turn, so the modal children finish in stack order in front of the
// others: children a, b, c, d with the stack c, a become b, d, c, a. Entries that are not children
// of this object are passed over by BringChildToFront.
void cObject::ReorderModalChildren() {
  const std::vector<cObject*> stack = SceneHost().GetModalStack();
  for (cObject* entry : stack) BringChildToFront(entry);
}

cObject* cObject::GetRoot() {
  cObject* o = this;
  while (o->m_parent) o = o->m_parent;
  return o;
}

// The nearest modal object going upwards, this one included, or the tree's root if there is none.
cObject* cObject::GetModalRoot() {
  cObject* o = this;
  while (!o->m_modal && o->m_parent) o = o->m_parent;
  return o;
}

// An object does not count as its own descendant, which is why RemoveChild also compares the close
// button with the child directly.
bool cObject::IsDescendantOf(const cObject* ancestor) const {
  for (const cObject* p = m_parent; p; p = p->m_parent)
    if (p == ancestor) return true;
  return false;
}

// Goes through the whole subtree because the world matrix of each descendant contains this
// object's matrix.
void cObject::InvalidateTransform() {
  m_matrixValid = false;
  m_boundsValid = false;
  for (cGraphics* g : m_graphics) g->InvalidateCachedMatrices();
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->InvalidateTransform();
}

// ---- world values ----

const TMat3& cObject::GetWorldMatrix() {
  // The cached matrix counts only if every ancestor's is valid too, so a change higher up is
  // noticed even where this object's own flag is still set.
  bool valid = m_matrixValid;
  for (const cObject* p = m_parent; valid && p; p = p->m_parent) valid = p->m_matrixValid;
  if (valid) return m_worldMatrix;
  // Clears the descendants as well: once this matrix is valid again, a descendant with its flag
  // still set would pass the check above with a product of the old matrix.
  InvalidateTransform();
  UpdateMatrix();
  m_worldMatrix = m_parent ? m_matrix * m_parent->GetWorldMatrix() : m_matrix;
  // Set last, because the parent's GetWorldMatrix may invalidate its whole subtree, this object
  // included.
  m_matrixValid = true;
  return m_worldMatrix;
}

// Opacities multiply up the tree: 0.5 under a parent of 0.5 gives 0.25.
float cObject::GetWorldAlpha() const {
  return m_parent ? m_opacity * m_parent->GetWorldAlpha() : m_opacity;
}

// Looks at the flags, not the opacity: an object that is fading out already counts as hidden,
// since SetVisible clears the flag at the start of the fade.
bool cObject::IsShownInHierarchy() const {
  for (const cObject* o = this; o; o = o->m_parent)
    if (!o->m_visible) return false;
  return true;
}

// Climbs towards the root and gives up at the first hidden object. The climb succeeds at the
// active root, if that is modal or has no parent, or at the main GUI root.
bool cObject::IsInActiveScene() {
  if (!m_visible) return false;
  iSceneHost& host = SceneHost();
  cObject* active = host.GetActiveRoot();
  if (this == active && (m_modal || !m_parent)) return true;
  cObject* gui = host.GetMainGuiRoot();
  // While the active root lies inside the GUI tree, the rest of the GUI is not active; objects
  // under a modal active root have already returned true on the way up.
  if (gui && this == gui) return !(active && active->GetRoot() == gui);
  return m_parent ? m_parent->IsInActiveScene() : false;
}

// ---- lookup ----

cObject* cObject::FindChild(const std::string& name, bool recursive) {
  // Depth first: a child's whole subtree is searched before its next sibling, so with duplicate
  // names a deeper object in an earlier branch wins over a later direct child. This object itself
  // is not compared.
  for (size_t i = 0; i < m_children.size(); ++i) {
    cObject* c = m_children[i];
    if (!c) continue;
    if (c->m_name == name) return c;
    if (recursive)
      if (cObject* hit = c->FindChild(name, true)) return hit;
  }
  return nullptr;
}

cObject* cObject::FindByKindAndNamePart(const std::string& part, int kind, bool restart) {
  // One queue for the whole program, so that a search can be continued; calls never nest.
  static std::deque<cObject*> queue;
  if (restart) {
    queue.clear();
    queue.push_back(this);
  }
  while (!queue.empty()) {
    cObject* o = queue.front();
    queue.pop_front();
    // Breadth first, so a match on a nearer level wins over a deeper one. The starting object is
    // not tested, and an empty part fits any name.
    for (size_t i = 0; i < o->m_children.size(); ++i) {
      cObject* c = o->m_children[i];
      if (c->m_kind == kind && c->m_name.find(part) != std::string::npos) {
        queue.clear();
        return c;
      }
      queue.push_back(c);
    }
  }
  return nullptr;
}

cGraphics* cObject::FindGraphics(const std::string& name) {
  // "#2" means the third graphic. Text after the digits is ignored, while no digits, a negative
  // number or one past the end gives null. A name starting with "#" is never compared with the
  // graphics' names.
  if (!name.empty() && name[0] == '#') {
    char* end = nullptr;
    const long n = strtol(name.c_str() + 1, &end, 10);
    if (end == name.c_str() + 1) return nullptr;
    return n >= 0 && size_t(n) < m_graphics.size() ? m_graphics[size_t(n)] : nullptr;
  }
  for (cGraphics* g : m_graphics)
    if (g->GetName() == name) return g;
  return nullptr;
}

cObject* cObject::ResolveReference(const char* text) {
  if (!text) return nullptr;
  const std::string name = text;
  // The search goes from near to far: this object, its subtree, the active scene, its own tree,
  // the GUI and last a named location. The first hit wins, so a name used twice resolves
  // differently depending on the asking object.
  if (name.empty() || name == m_name) return this;
  iSceneHost& host = SceneHost();
  // Without a parent, or below without a used object, the word falls through and is looked up like
  // an ordinary name.
  if (name == "$parent" && m_parent) return m_parent;
  if (name == "$used_object")
    if (cObject* used = host.GetCursorObject()) return used;
  if (cObject* hit = FindChild(name, true)) return hit;
  cObject* active = host.GetActiveRoot();
  cObject* location = host.GetCurrentLocationRoot();
  if (active != location) {
    // If this object is the active root, its subtree has just been searched, so the current
    // location takes its place.
    cObject* root = active == this ? location : active;
    if (root) {
      if (root->m_name == name) return root;
      if (cObject* hit = root->FindChild(name, true)) return hit;
    }
  }
  cObject* root = GetRoot();
  if (root->m_name == name) return root;
  if (cObject* hit = root->FindChild(name, true)) return hit;
  if (cObject* gui = host.FindGuiObject(name)) return gui;
  // Tried last, so an object whose full name contains a colon is found first. "hall:door" splits
  // at the first colon into the location "hall" and the object "door".
  const size_t colon = name.find(':');
  if (colon != std::string::npos) {
    const std::string location = name.substr(0, colon), object = name.substr(colon + 1);
    if (cObject* locRoot = host.GetLocationRoot(location)) {
      cObject* hit = locRoot->FindChild(object, true);
      // The location is marked even when the object was not found in it.
      host.MarkLocationTouched(location);
      return hit;
    }
  }
  return nullptr;
}

// ---- visibility and state ----

void cObject::SetVisible(bool visible, float fadeTime, bool recursive) {
  if (visible != m_visible) {
    // The share of the new fade that is already done, so that a reversal midway goes on from the
    // current opacity without a jump. Hiding at opacity 0.75 with a fade of 2 gives 0.25, hence a
    // current time of 0.5.
    const float f = visible ? m_opacity : 1 - m_opacity;
    m_visible = visible;
    m_fadeCurrentTime = fadeTime * f;
    m_fadeMaxTime = fadeTime;
    if (fadeTime == 0) m_opacity = visible ? 1.0f : 0.0f;
    gOccluder = nullptr;
    // Resources are loaded on the first showing, before OnShow is raised, so that its handlers run
    // after the load.
    if (visible && !m_loaded) LoadResources();
    if (m_backRenderTarget && visible) gRenderTargets.RequestRender(this);
    OnEvent(visible ? OnShow : OnHide, false);
    if (m_modal) {
      if (visible) {
        SceneHost().PushModalObject(this);
        if (m_parent) m_parent->m_reorderPending = true;
      } else {
        SceneHost().RemoveModalObject(this, true);
      }
    }
  }
  // The children are visited even if this object's flag did not change, as theirs may differ from
  // it.
  if (recursive)
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->SetVisible(visible, fadeTime, true);
}

void cObject::SetEnabled(bool enabled, bool recursive) {
  // The event is raised on a real change only; repeating the current state still passes it on to
  // the children when recursive.
  if (enabled != m_enabled) {
    m_enabled = enabled;
    OnEvent(enabled ? OnEnabled : OnDisabled, false);
  }
  if (recursive)
    for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->SetEnabled(enabled, true);
}

void cObject::PushVisibleModalChildren() {
  for (size_t i = 0; i < m_children.size(); ++i) {
    cObject* c = m_children[i];
    if (!c->m_visible) continue;
    if (c->m_modal) {
      // The scene behind the modal child falls silent but for voice-over; the child's own
      // sounds come back.
      iSceneHost& host = SceneHost();
      // The active root is asked for before the push, while it can still be the scene behind.
      // Pausing also comes before resuming: the child may lie under that root, and the resume then
      // undoes what the pause did to it.
      if (cObject* active = host.GetActiveRoot()) active->PauseNonVoiceSounds();
      c->ResumePausedSounds();
      host.PushModalObject(c);
      m_reorderPending = true;
    }
    // Nested windows are pushed after the one that holds them and so come later on the stack.
    // Nothing under a hidden child is reached.
    c->PushVisibleModalChildren();
  }
}

void cObject::SetHintPriority(int value) {
  m_hintPriority = value;
  SceneHost().RefreshItemMakerIndicators();
}

void cObject::SetCursorName(const std::string& name) {
  m_cursor = name;
  iSceneHost& host = SceneHost();
  // The name is stored in any case; the cursor on screen changes at once only when it is over this
  // object.
  if (host.GetObjectUnderCursor() != this || !gApplication->inputManager) return;
  if (!m_cursor.empty() && host.ObjectCursorsAllowed())
    gApplication->inputManager->SetCursorByName(m_cursor);
  else
    gApplication->inputManager->ResetCursor();
}

void cObject::AddRandomTimerDelay(float span) {
  // One draw serves both values, so the difference between the duration and the period stays the
  // same.
  const float r = gApplication->random.RandFloat() * span;
  m_timerDuration += r;
  m_timerPeriod += r;
}

void cObject::AddClickAction(cScriptAction* action) {
  cEvent* click = OwnHandler(OnMouseClick);
  if (!click) {
    auto made = std::make_shared<cEvent>();
    made->type = OnMouseClick;
    // Taken before the move, after which "made" no longer holds the event.
    click = made.get();
    SetEvent(OnMouseClick, std::move(made));
  }
  click->actions.push_back(action);
}

// Returns the first inventory item named by the click handler: its direct actions come first, then
// for each block the list fetched with false before the one fetched with true. Empty if there is
// no script, no handler or no such item.
std::string cObject::FindClickInventoryItem() const {
  iEventScript* script = GetEventScript();
  const cEvent* click = FindHandler(OnMouseClick);
  if (!script || !click) return std::string();
  auto firstIn = [script](const std::vector<cScriptAction*>* actions) {
    if (actions)
      for (const cScriptAction* a : *actions) {
        std::string item = script->GetInventoryItem(a);
        if (!item.empty()) return item;
      }
    return std::string();
  };
  std::string item = firstIn(&click->actions);
  for (size_t i = 0; item.empty() && i < click->blocks.size(); ++i) {
    item = firstIn(script->GetBlockActions(click->blocks[i], false));
    if (item.empty()) item = firstIn(script->GetBlockActions(click->blocks[i], true));
  }
  return item;
}

cTransformationController* cObject::FindAnimatedController() {
  auto hasPosition = [](cTransformationController* c) {
    return c && c->GetKeyCount(eChannelPosition) > 0;
  };
  // The object's own controller is taken even if it loops; the ancestors below are considered only
  // when theirs does not.
  if (hasPosition(m_controller) || !m_parent) return m_controller;
  cObject* last = this;
  for (cObject* p = m_parent; p; p = p->m_parent) {
    if (hasPosition(p->m_controller) && !p->m_controller->GetLoop()) return p->m_controller;
    last = p;
  }
  // No ancestor fits, so the topmost one's controller is returned, which may be null or have no
  // position keys.
  return last->m_controller;
}

// ---- helpers over objects ----

TVec2 GetAncestorsOffset(const cObject* object) {
  // (-1, -1) stands for a null object; a real sum can also have this value, so callers can't tell
  // the two apart by it.
  if (!object) return TVec2(-1, -1);
  TVec2 sum(0, 0);
  // The object's own position is left out, and rotation and scale are not considered. A parent at
  // (100, 50) with pivot (20, 10) adds (80, 40).
  for (const cObject* p = object->GetParent(); p; p = p->GetParent())
    sum += p->GetPosition() - p->GetPivot();
  return sum;
}

void CenterPivotOnFirstGraphic(cObject* object) {
  if (!object || object->GetGraphicsCount() == 0) return;
  cGraphics* g0 = object->GetGraphics(0);
  if (!g0->IsVisible()) {
    // Showing it for a moment restarts its particle effect.
    g0->SetVisible(true, 0);
    g0->SetVisible(false, 0);
  }
  // Halved as floats, so a width of 5 gives 2.5 and not 2.
  MovePivot(object, TVec2(float(g0->GetWidth()) / 2, float(g0->GetHeight()) / 2));
  // Has to follow MovePivot, since the particles are placed on the new pivot.
  for (cGraphics* g : object->GetGraphicsList())
    if (g->GetType() == eGraphicsParticles) g->SetPosition(object->GetPivot());
}

void CenterGraphicPivots(cObject* object) {
  if (!object || object->GetGraphicsCount() == 0) return;
  // Read before the loop, which may overwrite the first graphic's pivot: the particles go to where
  // that pivot was, while the other graphics get theirs at their own centre.
  const TVec2 pivot0 = object->GetGraphics(0)->GetPivot();
  for (cGraphics* g : object->GetGraphicsList()) {
    if (g->GetType() == eGraphicsParticles)
      g->SetPosition(pivot0);
    else
      g->SetPivot(TVec2(float(g->GetWidth()) / 2, float(g->GetHeight()) / 2));
  }
}
