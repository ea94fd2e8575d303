#pragma once
// cDraggedObject: a scene object the player moves with the pointer: a tile pushed along its
// rail, a piece carried onto a target. While pressed it jumps to the pointer (plus where it
// was grabbed) on every frame in which the pointer moves at least `insensitivity` pixels
// (Manhattan), along the axes its `directions` allow (a factor below 1 makes it trail). It
// stays inside its `bounding` object's rectangle, with `collisions` it stops pixel by pixel at
// the area of every sibling that has one (hidden ones too), and it pushes its connected
// dragged objects along their own directions (they do not pass it on). It raises OnDragged
// when it starts moving, OnDraggingStop when it stops and at the release.
//
// A release with its bounds wholly inside the `complete_area` object's area sends that object
// OnUseItem while the flag "$" + name is true. With `on_cursor_if_mousedown` it rides the
// cursor instead while pressed and, released, sends the object under the pointer OnUseItem
// while the flag named like it is true (`leave_on_place` keeps it where it was let go). A
// click on it (let go within kClickSlop pixels of the press) leaves it on the cursor instead:
// the controller then uses it by the next click, as any held thing.
//
// Names are found at load in the object's own tree first, then in the current location.
// Nothing of its own is saved: the base saves its position.
#include <list>
#include <string>

#include "platform/framework/math.h"
#include "scene/object.h"

class cDraggedObject : public cObject {
 public:
  static constexpr int kKind = 10;
  // How far (Manhattan, in pixels) the pointer may move between press and release of a click.
  static constexpr float kClickSlop = 4;

  struct stDragConnection {
    cObject* object = nullptr;  // a dragged object; borrowed and watched
    std::string name;
    RO50::TVec2 directions{0, 0};
  };

  cDraggedObject();
  ~cDraggedObject() override;

  // The attributes, then the base loading (whose settings override them).
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  void LoadSettings(stXmlDocument* doc, TiXmlNode* element) override;
  void AfterLoad() override;
  void Update(float dt) override;
  void OnEvent(int type, bool recursive) override;

  // The bounding object's rectangle; empty without one.
  RO50::TRect GetBoundingRect();
  // Shorten a move (dx, dy) in place.
  void ClipToBounding(int& dx, int& dy);
  void ClipByCollisions(int& dx, int& dy);

  const RO50::TVec2& GetDirections() const { return m_directions; }
  int GetInsensitivity() const { return m_insensitivity; }
  bool IsCursorMode() const { return m_onCursorIfMouseDown; }
  bool IsPressed() const { return m_pressed; }
  bool IsDragged() const { return m_dragged; }
  cObject* GetBoundingObject() const { return m_boundingObject; }
  cObject* GetCompleteAreaObject() const { return m_completeAreaObject; }
  const std::list<stDragConnection>& GetConnections() const { return m_connections; }

 private:
  // The area rectangle (mapped) when not empty, else the bounds.
  RO50::TRect TakeRect();
  void MoveConnected(cDraggedObject& other, const RO50::TVec2& directions, float amount);
  void Release();
  void Resolve(const std::string& name, cObject*& slot);
  cObject* FindByName(const std::string& name);

  bool m_dragged = false;
  std::string m_bounding;
  std::string m_completeArea;
  RO50::TVec2 m_directions{1, 1};
  RO50::TVec2 m_grabOffset{0, 0};
  RO50::TVec2 m_pressPoint{0, 0};
  cObject* m_completeAreaObject = nullptr;
  RO50::TRect m_rect;
  bool m_pressed = false;
  bool m_insensitive = false;
  bool m_onCursorIfMouseDown = false;
  bool m_alwaysInTop = false;
  bool m_leaveOnPlace = true;
  bool m_collisions = false;
  cObject* m_boundingObject = nullptr;
  int m_insensitivity = 2;
  std::list<stDragConnection> m_connections;
};
