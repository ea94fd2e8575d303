#pragma once
// GUI::cSlider: a marker (thumb) that the player drags along a straight track, horizontally
// or vertically, to set a whole percentage 0..100. A fill picture is cut at the marker, an
// optional percent text shows the value, and a marker position with a snap distance lets the
// script react when the player reaches (OnMarkerEnter) or releases on (OnMarker) one value.
// Outside a drag the marker glides to the target percent.
//
// Graphics by position: 0 track, 1 fill (normal), 2 fill (hover and dragging), 3 marker,
// 4 fill while disabled (optional), 5 marker highlight in the hover state (optional).
// Positions along the track are in the slider's own units; the XML's `min_position` and
// `max_position` are the marker's left (top) edge at 0 % and 100 %, and become its centre at
// load. A scaled slider mixes its own units with pointer units, so content keeps sliders
// unscaled.
//
// The percent is not saved. The options and difficulty commands read `Chosen()` and set the
// value through SetPercent.
#include <string>

#include "platform/framework/math.h"
#include "scene/object.h"

namespace GUI {

class cSlider : public cObject {
 public:
  static constexpr int kKind = 7;
  enum enState { kNormal = 0, kHover = 1, kDragging = 2 };

  cSlider();

  // Keys and `percent_indicator`, the common object keys, the pictures (the geometry needs
  // their sizes even while the slider is hidden), the fill rectangles, the marker's pivot and
  // range, then SetPercent(`start_position`, immediate).
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  void Draw() override;
  // Step, then the base update.
  void Update(float dt) override;
  // Drag state while enabled, release on the marker position; then the base handling.
  void OnEvent(int type, bool recursive) override;

  // The value is clamped to 0..100. onlyTarget: the slider glides there; otherwise percent
  // and target jump there and the marker with them.
  void SetPercent(int value, bool onlyTarget);
  // Shows the percent in the `percent_indicator` object: its graphics "text", or the object
  // itself when it is a static text. The format is a string id, or the format itself when
  // the table has none. Each frame refreshes it only when the percent changed since it was
  // last shown.
  void UpdatePercentText();

  int GetState() const { return m_state; }
  float GetMinPosition() const { return m_minPosition; }
  float GetMaxPosition() const { return m_maxPosition; }
  // The marker's coordinate along the track (its position), 0 without a marker.
  float GetMarkerCoordinate() const;

  // The value the player has set, for whoever acts on it. While the marker is dragged the
  // shown percent catches up with it only after the move's handlers have run, so a handler
  // reading `percent` would apply the frame before's value and keep it once the drag stops.
  // The target is where the marker stands this frame and equals the percent at rest.
  int Chosen() const { return target; }

  int percent = 0;  // shown value
  int target = 0;   // value glided to

 private:
  // The per-frame work: drag or glide, the fill cut, the speed-limited percent, the text.
  void Step(float dt);
  // Moves the marker (and the highlight) to coordinate along the track.
  void PlaceMarkerAt(float coordinate);
  void PlaceMarker() { PlaceMarkerAt(MarkerCoordinateFor(percent)); }
  float MarkerCoordinateFor(int p) const;
  // The percent of a coordinate along the track in pointer units; 0 on an empty range.
  int PercentAt(float c) const;
  // The x where the fills are cut, for a fill rectangle's right edge.
  int CutFor(int right) const;
  void SyncPercentFromMarker();
  float TrackScale() const;
  void SendMoved() { OnEvent(OnSliderMoves, false); }
  // False when there is no indicator to show it in.
  bool ShowPercentText();

  int m_state = kNormal;
  float m_minPosition = 0;
  float m_maxPosition = 100;
  int m_fillOffset = 0;
  int m_markerPosition = -1;
  int m_snap = 0;
  bool m_vertical = false;
  int m_startPosition = 0;
  bool m_forceOnMarker = false;
  bool m_moveLikeDragged = false;
  float m_maxSliderSpeed = 0;
  RO50::TRect m_fillA;
  RO50::TRect m_fillB;
  RO50::TRect m_fillDisabled;  // graphics 4's uncut rectangle
  std::string m_percentTextName;
  std::string m_percentTextFormat;
  float m_scaleX = 1;
  float m_scaleY = 1;
  int m_shownPercent = -1;  // the percent the indicator shows; -1 none yet
};

}  // namespace GUI
