#include "widgets/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets_test_support.h"

namespace {

std::string Text(const char* name, const char* text) {
  return std::string("<graphics name=\"") + name +
         "\" type=\"text\" font=\"sans\" size=\"12\" width=\"100\" height=\"20\" text=\"" + text +
         "\"/>";
}

// A calendar with the three texts (unless told otherwise) and the given targets.
std::string Calendar(const std::string& targets, bool dayText = true) {
  return R"(<object type="calendar" name="cal" )" + targets + ">" + Text("month", "start") +
         (dayText ? Text("day", "start") : std::string("<graphics name=\"day\" source=\"marker_20x20.png\"/>")) +
         Text("week", "start") +
         R"(<event type="OnMarker"><action type="Marker"/></event>
            <event type="OnMessage"><action type="Message"/></event></object>)";
}

class Calendars : public cWidgetTest {
 protected:
  static void Send(cObject* o, const char* message) { SceneHost().SendMessage(o, message); }
  static GUI::cCalendar* Cal(const std::unique_ptr<cObject>& o) {
    return dynamic_cast<GUI::cCalendar*>(o.get());
  }
  static std::string Shown(const std::unique_ptr<cObject>& o, const char* name) {
    return o->FindGraphics(name)->GetText();
  }
  int Markers() const { return int(std::count(script.log.begin(), script.log.end(), "cal:Marker")); }
};

TEST_F(Calendars, LoadsWithoutTextAndTurnsEachCounterOnItsOwn) {
  std::unique_ptr<cObject> o = Make(Calendar(""));
  ASSERT_EQ(o->GetKind(), 8);
  EXPECT_EQ(Shown(o, "month"), "start") << "no text at load";
  EXPECT_EQ(Shown(o, "day"), "start");
  Send(o.get(), "$next_day");
  EXPECT_EQ(Shown(o, "month"), "january");
  EXPECT_EQ(Shown(o, "day"), "2");
  EXPECT_EQ(Shown(o, "week"), "monday") << "the weekday does not follow the day";
  Send(o.get(), "$next_week");
  EXPECT_EQ(Shown(o, "week"), "tuesday");
  EXPECT_EQ(Shown(o, "day"), "2");
  for (int i = 0; i < 12; ++i) Send(o.get(), "$next_month");
  EXPECT_EQ(Shown(o, "month"), "january") << "twelve months come round";
  EXPECT_EQ(Cal(o)->GetMonth(), 0u);
  for (int i = 0; i < 6; ++i) Send(o.get(), "$next_week");
  EXPECT_EQ(Shown(o, "week"), "monday");
}

TEST_F(Calendars, TheDayWrapsToTheMonth) {
  std::unique_ptr<cObject> o = Make(Calendar(""));
  for (int i = 0; i < 30; ++i) Send(o.get(), "$next_day");
  EXPECT_EQ(Shown(o, "day"), "31");
  Send(o.get(), "$next_month");
  EXPECT_EQ(Shown(o, "month"), "february");
  EXPECT_EQ(Shown(o, "day"), "1") << "31 is past February's last day";
  for (int i = 0; i < 27; ++i) Send(o.get(), "$next_day");
  EXPECT_EQ(Shown(o, "day"), "28");
  Send(o.get(), "$next_day");
  EXPECT_EQ(Shown(o, "day"), "1");
  // In a 31-day month the 31st wraps to the 1st of the same month.
  std::unique_ptr<cObject> march = Make(Calendar(""));
  Send(march.get(), "$next_month");
  Send(march.get(), "$next_month");
  for (int i = 0; i < 30; ++i) Send(march.get(), "$next_day");
  EXPECT_EQ(Shown(march, "day"), "31");
  Send(march.get(), "$next_day");
  EXPECT_EQ(Shown(march, "day"), "1");
  EXPECT_EQ(Shown(march, "month"), "march");
}

TEST_F(Calendars, WithoutADayTextTheDayIsNotHeldToTheMonth) {
  std::unique_ptr<cObject> o = Make(Calendar("", false));
  Send(o.get(), "$next_month");
  for (int i = 0; i < 30; ++i) Send(o.get(), "$next_day");
  EXPECT_EQ(Cal(o)->GetDay(), 30u);
  EXPECT_EQ(Shown(o, "month"), "february");
}

TEST_F(Calendars, TheTargetDateRaisesOnMarkerEachTimeAllThreeMatch) {
  std::unique_ptr<cObject> o =
      Make(Calendar(R"(target_month="2" target_day="14" target_week="7")"));
  Send(o.get(), "$next_month");
  for (int i = 0; i < 13; ++i) Send(o.get(), "$next_day");
  for (int i = 0; i < 5; ++i) Send(o.get(), "$next_week");
  EXPECT_EQ(Markers(), 0);
  Send(o.get(), "$next_week");
  EXPECT_EQ(Markers(), 1) << "February 14, Sunday";
  EXPECT_EQ(script.log.back(), "cal:Message") << "OnMarker runs before the message's handler";
  for (int i = 0; i < 7; ++i) Send(o.get(), "$next_week");
  EXPECT_EQ(Markers(), 2) << "back on Sunday";
  Send(o.get(), "$other");
  EXPECT_EQ(Markers(), 2) << "another message does nothing";
  EXPECT_EQ(Shown(o, "week"), "sunday");
  o->OnEvent(OnMessage, false);
  EXPECT_EQ(Markers(), 2) << "a message without a flag does nothing";
}

TEST_F(Calendars, TargetsZeroAndOneBothMeanTheFirst) {
  // Target 0/1/1 is January 1st, Monday: the turns that lead back there fire it.
  std::unique_ptr<cObject> o = Make(Calendar(R"(target_month="0" target_day="1" target_week="1")"));
  for (int i = 0; i < 12; ++i) Send(o.get(), "$next_month");
  EXPECT_EQ(Markers(), 1);
}

// The messages arrive as the flags a message sets: the first of the three that is true wins.
TEST_F(Calendars, MonthFlagWinsOverDayAndWeek) {
  std::unique_ptr<cObject> o = Make(Calendar(""));
  SceneHost().SetFlag("$next_day", true);
  SceneHost().SetFlag("$next_week", true);
  Send(o.get(), "$next_month");
  EXPECT_EQ(Cal(o)->GetMonth(), 1u);
  EXPECT_EQ(Cal(o)->GetDay(), 0u);
  EXPECT_EQ(Cal(o)->GetWeek(), 0u);
}

}  // namespace
