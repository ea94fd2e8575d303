#pragma once
// GUI::cCalendar: a date dial of three independent counters (month, day, weekday) shown in its
// text graphics "month", "day" and "week". The script turns them with the messages
// `$next_month`, `$next_day` and `$next_week`; whenever a turn leaves all three on the target
// date (`target_month`, `target_day`, `target_week`, counted from 1) the calendar runs its
// OnMarker handler. The day does not carry into the month and the weekday does not follow the
// day; a shown day beyond the month's length wraps to the 1st. No text is set at load: the
// graphics show what the object file gives them until the first turn.
//
// Once turned, the counters are saved with the calendar, under its own key prefix: what the
// player set stays with what the target date opened (a cupboard left open after a restart
// must not face a calendar back on its first date). A loaded date is shown without OnMarker:
// what the marker did is saved with the objects it changed.
#include <string>

#include "scene/object.h"

namespace GUI {

class cCalendar : public cObject {
 public:
  static constexpr int kKind = 8;

  cCalendar();

  // The common object keys, then the targets.
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  // OnMessage turns a counter by the message's flag; every event then goes to the base.
  void OnEvent(int type, bool recursive) override;
  void SaveState(cPropertyBag* bag, const std::string& path) override;
  // Saved counters replace those held and are shown; a bag without them (a calendar never
  // turned, an older save) leaves the calendar as it is.
  void LoadState(cPropertyBag* bag, const std::string& path) override;

  // Indices from 0 (0 = January, the 1st, Monday).
  unsigned GetMonth() const { return m_month; }
  unsigned GetDay() const { return m_day; }
  unsigned GetWeek() const { return m_week; }

 private:
  // Wraps the counters, shows them and tests the target.
  void Layout();
  // Wraps the counters and shows them.
  void Show();

  unsigned m_month = 0;
  unsigned m_day = 0;
  unsigned m_week = 0;
  unsigned m_targetMonth = 0;
  unsigned m_targetDay = 0;
  unsigned m_targetWeek = 0;
  // A counter has been turned (or loaded): the counters are what the calendar shows.
  bool m_turned = false;
};

}  // namespace GUI
