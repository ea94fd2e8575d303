/*
 * Runs a calendar of three separate counters, month, day and weekday, shown in the text graphics
 * "month", "day" and "week". A message with a flag set advances one counter through OnEvent, then
 * Layout has Show wrap and display them and fires OnMarker when all three match the target. The
 * counters do not carry over: passing the last day changes neither month nor weekday. Counters and
 * targets count from 0.
 */
#include "widgets/calendar.h"

#include <cstdio>

#include "app/property_bag.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

namespace GUI {

namespace {

const char* const kMonths[12] = {"january", "february", "march",     "april",   "may",      "june",
                                 "july",    "august",   "september", "october", "november",
                                 "december"};
const char* const kWeekdays[7] = {"monday", "tuesday",  "wednesday", "thursday",
                                  "friday", "saturday", "sunday"};
// The last day index of each month; February always has 28 days.
const unsigned kLastDay[12] = {30, 27, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30};

// A graphics of that name which is not a text counts as absent; Show then skips it.
cGraphics* TextGraphics(cObject& o, const char* name) {
  cGraphics* g = o.FindGraphics(name);
  return g && g->GetType() == eGraphicsText ? g : nullptr;
}

// XML counts from 1; 0 and 1 both mean the first entry.
void ReadTarget(TiXmlNode* element, const char* key, unsigned& out) {
  int v = 0;
  // A missing key leaves the target as it was. A value out of range, such as month 13 (index 12),
  // is kept but cannot be reached by the wrapped counter.
  if (!XmlGetInt(element, key, v)) return;
  out = unsigned(v);
  if (out != 0) --out;
}

}  // namespace

cCalendar::cCalendar() { m_kind = kKind; }

void cCalendar::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  cObject::LoadFromXml(doc, element);
  ReadTarget(element, "target_month", m_targetMonth);
  ReadTarget(element, "target_day", m_targetDay);
  ReadTarget(element, "target_week", m_targetWeek);
}

void cCalendar::OnEvent(int type, bool recursive) {
  if (type == OnMessage) {
    iSceneHost& host = SceneHost();
    bool turned = true;
    // One counter moves per message; with several flags set, month wins over day and day over
    // week.
    if (host.GetFlag("$next_month"))
      ++m_month;
    else if (host.GetFlag("$next_day"))
      ++m_day;
    else if (host.GetFlag("$next_week"))
      ++m_week;
    else
      turned = false;
    // Runs before the base handlers, so OnMarker is handled ahead of this OnMessage. The nested
    // OnEvent has another type and does not turn again.
    if (turned) Layout();
  }
  cObject::OnEvent(type, recursive);
}

void cCalendar::SaveState(cPropertyBag* bag, const std::string& path) {
  // An unturned calendar writes no keys. For path "room" and name "cal" the first key is
  // "room::cal.calendar_month".
  if (bag && m_turned) {
    const std::string p = (path.empty() ? m_name : path + "::" + m_name) + ".calendar_";
    bag->SetInt(p + "month", int32_t(m_month));
    bag->SetInt(p + "day", int32_t(m_day));
    bag->SetInt(p + "week", int32_t(m_week));
  }
  cObject::SaveState(bag, path);
}

void cCalendar::LoadState(cPropertyBag* bag, const std::string& path) {
  if (bag) {
    const std::string p = (path.empty() ? m_name : path + "::" + m_name) + ".calendar_";
    int32_t month = 0, day = 0, week = 0;
    // All three values or none are taken. Show is called instead of Layout, so loading a solved
    // calendar does not fire OnMarker again.
    if (bag->GetInt(p + "month", month) && bag->GetInt(p + "day", day) &&
        bag->GetInt(p + "week", week)) {
      // A damaged value must not index past the name tables: Show wraps each counter.
      m_month = unsigned(month);
      m_day = unsigned(day);
      m_week = unsigned(week);
      m_turned = true;
      Show();
    }
  }
  cObject::LoadState(bag, path);
}

void cCalendar::Show() {
  m_week %= 7;
  m_month %= 12;
  m_day %= 31;
  if (cGraphics* g = TextGraphics(*this, "month")) g->SetText(kMonths[m_month], true, true);
  if (cGraphics* g = TextGraphics(*this, "day")) {
    // Without a day text the day is never held to the month's length.
    if (m_day > kLastDay[m_month]) m_day = 0;
    char digits[16];
    snprintf(digits, sizeof digits, "%d", int(m_day + 1));
    g->SetText(digits, false, true);
  }
  if (cGraphics* g = TextGraphics(*this, "week")) g->SetText(kWeekdays[m_week], true, true);
}

void cCalendar::Layout() {
  m_turned = true;
  Show();
  // Compared after Show, because a counter just past its end, such as month 12, equals target 0
  // only once wrapped.
  if (m_day == m_targetDay && m_month == m_targetMonth && m_week == m_targetWeek)
    OnEvent(OnMarker, false);
}

}  // namespace GUI
