/*
 * Moves a scene object with the pointer between press and release, held back by a bounding
 * rectangle and by its siblings' areas. Loading only stores names; AfterLoad turns them into the
 * object pointers the rest works with. OnEvent records the grab offset or hands the object to the
 * cursor, Update acts only while m_pressed is set, and Release decides what the drop does.
 * m_insensitive and m_dragged carry the state of the drag from frame to frame, and a move is
 * clipped before it is applied and passed on to connected objects.
 */
#include "widgets/dragged_object.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/application.h"
#include "app/input_manager.h"
#include "platform/framework/debug.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

using RO50::TRect;
using RO50::TVec2;

namespace {

TiXmlElement* Child(TiXmlNode* node, const char* name) {
  return node ? node->FirstChildElement(name) : nullptr;
}

const char* ChildText(TiXmlNode* node, const char* name) {
  TiXmlElement* e = Child(node, name);
  return e ? e->GetText() : nullptr;
}

// A missing element or one without text leaves `out` as it was, so defaults and values read
// earlier survive.
void ChildBool(TiXmlNode* node, const char* name, bool& out) {
  if (const char* t = ChildText(node, name)) ParseBool(t, out);
}

// Unlike ChildBool, an element that is present but empty clears the string, so settings can remove
// a name an attribute gave.
void ChildString(TiXmlNode* node, const char* name, std::string& out) {
  if (TiXmlElement* e = Child(node, name)) out = e->GetText() ? e->GetText() : "";
}

// x and y of a `directions` child, each kept when absent.
void ReadDirections(TiXmlNode* node, TVec2& out) {
  if (TiXmlNode* d = Child(node, "directions")) {
    XmlGetFloat(d, "x", out.x);
    XmlGetFloat(d, "y", out.y);
  }
}

// This frame's pointer movement in pixels, Manhattan.
int PointerTravel() {
  if (!gApplication || !gApplication->inputManager) return 0;
  const cInputManager& input = *gApplication->inputManager;
  return std::abs(input.pointer.x - input.previousPointer.x) +
         std::abs(input.pointer.y - input.previousPointer.y);
}

TVec2 Pointer() {
  if (!gApplication || !gApplication->inputManager) return {0, 0};
  const auto& p = gApplication->inputManager->pointer;
  return {float(p.x), float(p.y)};
}

bool IsEmpty(const TRect& r) { return r.left >= r.right || r.top >= r.bottom; }

TRect Moved(const TRect& r, int dx, int dy) {
  return TRect(r.left + dx, r.top + dy, r.right + dx, r.bottom + dy);
}

}  // namespace

cDraggedObject::cDraggedObject() {
  m_kind = kKind;
  WatchObjectPointer(&m_boundingObject);
  WatchObjectPointer(&m_completeAreaObject);
}

cDraggedObject::~cDraggedObject() {
  UnwatchObjectPointer(&m_boundingObject);
  UnwatchObjectPointer(&m_completeAreaObject);
  // Each watch is registered by the address of its slot, so it must end before the list frees that
  // slot.
  for (stDragConnection& c : m_connections) UnwatchObjectPointer(&c.object);
}

void cDraggedObject::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  XmlGetBool(element, "on_cursor_if_mousedown", m_onCursorIfMouseDown);
  XmlGetBool(element, "always_in_top", m_alwaysInTop);
  XmlGetInt(element, "insensitivity", m_insensitivity);
  XmlGetBool(element, "leave_on_place", m_leaveOnPlace);
  XmlGetBool(element, "collisions", m_collisions);
  XmlGetString(element, "bounding", m_bounding);
  XmlGetString(element, "complete_area", m_completeArea);
  ReadDirections(element, m_directions);
  cObject::LoadFromXml(doc, element);
}

void cDraggedObject::LoadSettings(stXmlDocument* doc, TiXmlNode* element) {
  cObject::LoadSettings(doc, element);
  TiXmlNode* s = Child(element, "settings");
  if (!s) return;
  ChildBool(s, "on_cursor_if_mousedown", m_onCursorIfMouseDown);
  ChildBool(s, "always_in_top", m_alwaysInTop);
  // atoi gives 0 for text that is no number; with 0 even a resting pointer passes the threshold in
  // Update.
  if (const char* t = ChildText(s, "insensitivity")) m_insensitivity = atoi(t);
  ChildBool(s, "leave_on_place", m_leaveOnPlace);
  ChildBool(s, "collisions", m_collisions);
  ChildString(s, "bounding", m_bounding);
  ChildString(s, "complete_area", m_completeArea);
  ReadDirections(s, m_directions);
  for (TiXmlElement* c = Child(s, "connection"); c; c = c->NextSiblingElement("connection")) {
    stDragConnection connection;
    ChildString(c, "name", connection.name);
    // A connection without a name could never be resolved, so it is dropped here.
    if (connection.name.empty()) continue;
    ReadDirections(c, connection.directions);
    m_connections.push_back(connection);
    // The slot watched is the one in the list, not the local copy that dies with this pass.
    // std::list keeps its elements in place while others are added or erased; a vector would move
    // them and leave the watch on a stale address.
    WatchObjectPointer(&m_connections.back().object);
  }
}

cObject* cDraggedObject::FindByName(const std::string& name) {
  // A preloaded object resolves while its own location file loads, before it is current.
  if (cObject* found = GetRoot()->FindChild(name, true)) return found;
  cObject* location = SceneHost().GetCurrentLocationRoot();
  return location ? location->FindChild(name, true) : nullptr;
}

void cDraggedObject::Resolve(const std::string& name, cObject*& slot) {
  slot = name.empty() ? nullptr : FindByName(name);
}

void cDraggedObject::AfterLoad() {
  Resolve(m_bounding, m_boundingObject);
  Resolve(m_completeArea, m_completeAreaObject);
  for (auto it = m_connections.begin(); it != m_connections.end();) {
    cObject* found = FindByName(it->name);
    // An object connected to itself would be moved a second time by its own Update. The watch ends
    // before erase frees the slot.
    if (found == this) {
      UnwatchObjectPointer(&it->object);
      it = m_connections.erase(it);
      continue;
    }
    // Update casts connected objects to cDraggedObject without a check and relies on this test. A
    // rejected or unfound entry stays in the list with a null object, which Update skips.
    if (found && found->GetKind() != kKind) {
      pfWriteDbg("Dragged object '%s': connection '%s' is no dragged object\n", m_name.c_str(),
                 it->name.c_str());
      found = nullptr;
    }
    it->object = found;
    ++it;
  }
  cObject::AfterLoad();
}

void cDraggedObject::OnEvent(int type, bool recursive) {
  if (type == OnMouseDown) {
    OnEvent(OnMouseEnter, false);
    m_pressPoint = Pointer();
    if (m_onCursorIfMouseDown) {
      SceneHost().SetCursorObject(this, 0, nullptr);
      if (m_alwaysInTop && m_parent) m_parent->BringChildToFront(this);
    } else {
      // The offset keeps the grabbed spot under the pointer: pressed at x 90 with the object at
      // 100 it is 10, so a pointer at 95 asks for 105.
      m_grabOffset = GetPosition() - Pointer();
    }
    m_pressed = true;
    // Starting as insensitive keeps Update from raising OnDraggingStop for a pointer that has not
    // moved since the press.
    m_insensitive = true;
    m_dragged = false;
  } else if (type == OnMouseUp) {
    // Runs before the flags are cleared, so handlers called from Release still see the object as
    // pressed.
    Release();
    m_pressed = false;
    m_insensitive = false;
    m_dragged = false;
  }
  cObject::OnEvent(type, recursive);
}

void cDraggedObject::Release() {
  iSceneHost& host = SceneHost();
  if (m_onCursorIfMouseDown) {
    // Let go where it was pressed, it was clicked, not dragged: it stays on the pointer, to be
    // used by a click and sent back as every held thing is.
    const TVec2 p = Pointer();
    // Pressed at (100, 100), a release at (102, 102) measures 4 and is a click; (103, 102)
    // measures 5 and is a drop. The click returns before any flag is set or OnUseItem is sent.
    if (host.GetCursorObject() == this &&
        std::abs(p.x - m_pressPoint.x) + std::abs(p.y - m_pressPoint.y) <= kClickSlop)
      return;
    host.SetFlag(m_name, true);
    if (cObject* target = host.GetObjectUnderCursor()) target->OnEvent(OnUseItem, false);
    host.SetFlag(m_name, false);
    // Read before the cursor lets go of the object, because that may move it and the position is
    // put back below.
    const TVec2 at = GetPosition();
    host.SetCursorObject(nullptr, 0, m_boundingObject);
    if (m_leaveOnPlace) {
      SetPosition(at);
      InvalidateTransform();
    }
    return;
  }
  if (m_completeAreaObject) {
    const TRect bounds = GetBounds(true);
    const TRect area = m_completeAreaObject->GetAreaRect(true);
    // The intersection equals the bounds only when nothing sticks out: 10 to 20 in an area of 0 to
    // 50 stays 10 to 20, but 45 to 55 is cut to 45 to 50 and fails.
    if (bounds.Intersect(area) == bounds) {
      const std::string flag = "$" + m_name;
      host.SetFlag(flag, true);
      m_completeAreaObject->OnEvent(OnUseItem, false);
      host.SetFlag(flag, false);
    }
  }
  OnEvent(OnDraggingStop, false);
}

void cDraggedObject::Update(float dt) {
  cObject::Update(dt);
  if (!m_pressed) return;
  const int dist = PointerTravel();
  // The threshold applies to one frame's travel and is not summed up. Slow movement is not lost,
  // though: the target is worked out from the pointer's position, so the next fast enough frame
  // catches up.
  if (dist < m_insensitivity && !m_insensitive) {
    OnEvent(OnDraggingStop, false);
    m_insensitive = true;
    m_dragged = false;
    return;
  }
  if (dist < m_insensitivity || m_onCursorIfMouseDown) {
    // The controller moves a cursor object.
    if (dist >= m_insensitivity && m_insensitive) {
      OnEvent(OnDragged, false);
      m_insensitive = false;
    }
    return;
  }
  const TVec2 target = Pointer() + m_grabOffset;
  const TVec2 position = GetPosition();
  // The full distance to the target, cut to whole pixels; the factor comes in after clipping. With
  // a factor of 0.5 and 20 pixels to go the object moves 10, then 5 on the next moving frame.
  int dx = m_directions.x == 0 ? 0 : int(target.x - position.x);
  int dy = m_directions.y == 0 ? 0 : int(target.y - position.y);
  // ClipToBounding reads m_rect, so it must be refreshed before each move.
  m_rect = TakeRect();
  ClipToBounding(dx, dy);
  ClipByCollisions(dx, dy);
  const TVec2 m{m_directions.x * float(dx), m_directions.y * float(dy)};
  // Connected objects get the length of the move, not its direction: (-3, -4) gives 5. Going from
  // (30, 40) to (27, 36) brings the distance to the origin from 50 to 45, so the sign turns and
  // they get -5.
  float amount = std::sqrt(m.x * m.x + m.y * m.y);
  const TVec2 moved = position + m;
  SetPosition(moved);
  InvalidateTransform();
  // Toward the parent's origin counts as backward for the connected objects.
  if (std::hypot(moved.x, moved.y) < std::hypot(position.x, position.y)) amount = -amount;
  if (dx != 0 || dy != 0)
    for (stDragConnection& c : m_connections)
      if (c.object) MoveConnected(static_cast<cDraggedObject&>(*c.object), c.directions, amount);
  // Raised once per drag, even when clipping left nothing of the move.
  if (!m_dragged) {
    OnEvent(OnDragged, false);
    m_dragged = true;
    m_insensitive = false;
  }
}

// Places the other object directly instead of through its Update, so two objects connected to each
// other do not push back and forth without end. The pointer's travel is tested against the other's
// own insensitivity, which may be higher than the pusher's.
void cDraggedObject::MoveConnected(cDraggedObject& other, const TVec2& directions, float amount) {
  const int dist = PointerTravel();
  if (dist < other.m_insensitivity) {
    if (!other.m_insensitive) {
      other.OnEvent(OnDraggingStop, false);
      other.m_insensitive = true;
      other.m_dragged = false;
    }
    return;
  }
  const TVec2 own = other.m_directions;
  other.m_directions = directions;
  // Each open axis gets the whole amount, cut toward zero: 5.7 with directions (1, 1) moves it by
  // (5, 5).
  int dx = directions.x == 0 ? 0 : int(amount);
  int dy = directions.y == 0 ? 0 : int(amount);
  other.m_rect = other.TakeRect();
  other.ClipToBounding(dx, dy);
  other.ClipByCollisions(dx, dy);
  other.SetPosition(other.GetPosition() + TVec2{float(dx) * directions.x, float(dy) * directions.y});
  other.InvalidateTransform();
  // Restored before OnDragged, so that handlers see the object's own directions.
  other.m_directions = own;
  if (!other.m_dragged) {
    other.OnEvent(OnDragged, false);
    other.m_dragged = true;
    other.m_insensitive = false;
  }
}

TRect cDraggedObject::TakeRect() {
  const TRect area = GetAreaRect(true);
  return IsEmpty(area) ? GetBounds(true) : area;
}

TRect cDraggedObject::GetBoundingRect() {
  if (!m_boundingObject) return TRect(0, 0, 0, 0);
  const TRect area = m_boundingObject->GetAreaRect(true);
  return IsEmpty(area) ? m_boundingObject->GetBounds(true) : area;
}

void cDraggedObject::ClipToBounding(int& dx, int& dy) {
  const TRect b = GetBoundingRect();
  // Without a bounding object the rectangle is empty and the move stays unlimited.
  if (IsEmpty(b)) return;
  const TRect& r = m_rect;
  if (r.left + dx >= b.left && r.right + dx <= b.right && r.top + dy >= b.top &&
      r.bottom + dy <= b.bottom)
    return;
  // Partly outside: a move that pushes no moving edge further out stands.
  const bool outward = (dx < 0 && r.left + dx < b.left) || (dx > 0 && r.right + dx > b.right) ||
                       (dy < 0 && r.top + dy < b.top) || (dy > 0 && r.bottom + dy > b.bottom);
  if (!outward) return;
  // Being inside guarantees that the lower limit is at most 0 and the upper at least 0, as
  // std::clamp needs its limits in order. A box of 0 to 100 and an object at 70 to 90 cut a dx of
  // 30 to 10.
  if (r.left >= b.left && r.right <= b.right && r.top >= b.top && r.bottom <= b.bottom) {
    dx = std::clamp(dx, b.left - r.left, b.right - r.right);
    dy = std::clamp(dy, b.top - r.top, b.bottom - r.bottom);
    return;
  }
  // For an object already sticking out the limits could be reversed, so an outward push cancels
  // the move on both axes.
  dx = dy = 0;
}

void cDraggedObject::ClipByCollisions(int& dx, int& dy) {
  if (!m_collisions || (dx == 0 && dy == 0) || !m_parent) return;
  std::vector<TRect> obstacles;
  for (cObject* sibling : m_parent->GetChildren()) {
    if (sibling == this) continue;
    const TRect a = sibling->GetAreaRect(true);
    if (!IsEmpty(a)) obstacles.push_back(a);
  }
  // Rectangles that only touch have an empty intersection, so an object may rest flush against an
  // obstacle.
  const auto free = [&obstacles](const TRect& r) {
    for (const TRect& o : obstacles)
      if (!IsEmpty(r.Intersect(o))) return false;
    return true;
  };
  TRect r = GetAreaRect(true);
  // Single pixel steps keep a fast move from jumping over a thin obstacle. With 10 wanted and 4
  // free it returns 4; with 0 wanted the loop does not start.
  const auto walk = [&](int want, bool alongX) {
    const int step = want < 0 ? -1 : 1;
    int taken = 0;
    while (taken != want) {
      const TRect next = alongX ? Moved(r, step, 0) : Moved(r, 0, step);
      if (!free(next)) break;
      r = next;
      taken += step;
    }
    return taken;
  };
  dx = walk(dx, true);
  // Starts from where the walk along x ended, since both share r. An object blocked on one axis
  // can still slide along the other.
  dy = walk(dy, false);
}
