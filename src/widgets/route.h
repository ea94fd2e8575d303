#pragma once
// cRouteObject: an object that travels along a fixed polyline (a bead on a wire, a lever in a
// slot). Its state is one value from 0 (the first point) to 1 (the last); the object stands at
// the path point at that fraction of the path's length. The player drags it (the pointer's
// movement is projected on the current segment), the script sets it (`SetRoutePosition`), a
// spinner may drive it, and connected routes follow it in proportion. Marker zones raise
// OnMarkerEnter on every refresh inside and OnMarkerLeave once on leaving, with the flag
// "$<index>" true while the handler runs; a percent indicator text can show the value.
//
// The path is held as the position keys of a keyframe controller (one key per point at its
// share of the path length), so the object moves at an even speed along it. A path of length
// 0 (no points, or all on the start) never moves.
//
// Saved: the value, under the object's save prefix followed directly by "cur_value".
#include <string>
#include <vector>

#include "platform/framework/math.h"
#include "scene/object.h"

class cTransformationController;

class cRouteObject : public cObject {
 public:
  static constexpr int kKind = 12;

  cRouteObject();
  ~cRouteObject() override;

  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  void LoadSettings(stXmlDocument* doc, TiXmlNode* element) override;
  void AfterLoad() override;
  void Update(float dt) override;
  void OnEvent(int type, bool recursive) override;
  void SaveState(cPropertyBag* bag, const std::string& path) override;
  void LoadState(cPropertyBag* bag, const std::string& path) override;

  // The script's `SetRoutePosition`: distance in path units (the points' coordinates), from
  // the start or, relative, from the current place. Connected routes follow.
  void SetValue(float distance, bool relative);
  // Clamps to [0, 1], moves the object there and refreshes markers and indicator.
  void SetPosition(float value);
  // Markers, then the percent indicator.
  void Refresh();

  float GetValue() const { return m_value; }
  float GetPathLength() const { return m_points.empty() ? 0 : m_points.back().length; }
  size_t GetPointCount() const { return m_points.size(); }
  // A spinner that links this route drives it: the route no longer follows the pointer.
  bool IsSpinnerDriven() const { return m_spinnerDriven; }
  void SetSpinnerDriven(bool on) { m_spinnerDriven = on; }

  // The drag of one frame (pixels) projected on the current segment, within its length.
  float ProjectOnSegment(const RO50::TVec2& d) const;
  // Moves toward value + p / length (eased with `move_time`); p is returned.
  float DragAlongRoute(const RO50::TVec2& d, float dt);
  void MoveByAmount(float p, float dt);

 private:
  struct stPoint {
    float x = 0, y = 0;
    float length = 0;  // path length from the first point to this one
  };
  struct stMarker {
    float centre = 0, halfWidth = 0;  // fractions of the path
    bool inside = false;
  };
  struct stConnection {
    std::string name;
    cObject* route = nullptr;  // a cRouteObject; watched: null once it dies
    float coef = 0;
    bool parentClipping = false;
  };

  int GetCurrentSegment() const;
  RO50::TVec2 SegmentVector(int segment) const;
  void SetTarget(float p);
  void MoveBy(float p, float dt);
  void UpdatePercentIndicator();
  bool HasLength() const { return GetPathLength() > 0; }

  bool m_spinnerDriven = false;
  bool m_settingValue = false;  // a SetValue runs: a ring of connections ends here
  std::vector<stMarker> m_markers;
  cTransformationController* m_path = nullptr;
  std::vector<stConnection> m_connected;
  int m_pressState = 0;
  bool m_pressed = false;
  bool m_still = false;
  std::vector<stPoint> m_points;
  bool m_valueRestored = false;
  float m_value = 0;
  float m_target = 0;
  float m_moveTime = 0;
  std::string m_indicatorName;
  std::string m_indicatorFormat;
};
