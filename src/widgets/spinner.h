#pragma once
// GUI::cSpinner: an object the player turns by dragging the pointer around a centre (a dial,
// a wheel, a combination lock). Its angle is its own rotation in degrees. It may turn freely
// or in steps, stay within limits (a range may cross 0), report marker angles (OnMarkerEnter,
// OnMarker, OnMarkerLeave, with the flag "$<index>" true while the handler runs), follow the
// pointer without a press (`auto_track`), and turn linked spinners and move linked routes in
// proportion to its own movement.
//
// Links name a spinner, or with `is_route` a route; a name that finds another kind of object
// is skipped. At load names are looked up in the spinner's own tree only, so a spinner loaded
// with a location that is not current (or in the GUI tree) binds to its own neighbours; a
// name not found there (or not loaded yet: a preloaded spinner comes ahead of them) is looked
// up again, in its own tree and then anywhere the script could reach, when the spinner is
// grabbed or its location is entered.
//
// The angle is saved by the base as the rotation.
#include <string>
#include <vector>

#include "platform/framework/math.h"
#include "scene/object.h"

class cRouteObject;

namespace GUI {

class cSpinner : public cObject {
 public:
  static constexpr int kKind = 9;

  struct stLink {
    std::string name;
    cObject* object = nullptr;  // resolved after loading; a spinner or a route, not owned
    float rotationFactor = 0;
    bool childClipping = false;
    bool parentClipping = false;
    bool isRoute = false;
  };

  cSpinner();
  ~cSpinner() override;

  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  void AfterLoad() override;
  void Update(float dt) override;
  void OnEvent(int type, bool recursive) override;

  // The rotation: with `wrap` in [0, 360), without it clamped to [0, 360].
  float GetAngle() const;
  // The index of the first marker the angle is on (within `snap`), -1 for none.
  int FindMarker() const;
  // Raises the marker events for the angle as it is now.
  void UpdateMarker();

  // Into [0, 360).
  static float Normalise(float x);
  // The angle normalised and held within the spinner's limits; outside them it goes to the
  // nearer limit (the lower one on a tie).
  static float ClampToLimits(float angle, const cSpinner& limits);
  // The signed shortest turn from b to a, degrees.
  static float SignedAngleDelta(float a, float b);

  int GetCurrentMarker() const { return m_currentMarker; }
  int GetDirection() const { return m_direction; }
  bool IsDragging() const { return m_dragging; }
  const std::vector<float>& GetMarkers() const { return m_markers; }
  const std::vector<stLink>& GetLinks() const { return m_links; }
  const RO50::TVec2& GetCentre() const { return m_centre; }

 private:
  void Grab(int type, bool recursive);
  void PointerLeave();
  void ResolveLinks(bool ownTreeOnly);
  cObject* FindLinkTarget(const stLink& link, bool ownTreeOnly);
  RO50::TVec2 ComputeCentre();
  float PointerAngle() const;
  void RaiseOwn(int type) { RunOwnHandler(type); }

  bool m_dragging = false;
  bool m_autoTrack = false;
  int m_currentMarker = -1;
  float m_pointerAngle = 0;
  float m_referenceAngle = 0;
  float m_grabOffset = 0;
  float m_minAngle = 0;
  float m_maxAngle = 360;
  RO50::TVec2 m_centre{0, 0};
  RO50::TVec2 m_rotationPivot{0, 0};
  float m_angleStep = 1;
  float m_markerPosition = 0;
  std::vector<float> m_markers;
  int m_snap = 0;
  bool m_wrap = true;
  float m_angleRange = 0;
  int m_direction = 0;
  std::vector<stLink> m_links;
  bool m_linksPending = false;  // a link name found nothing yet
};

}  // namespace GUI
