/*
 * Checks the calendar widget, which keeps a month, a day and a weekday as separate counters and
 * turns them by messages. The tests build an object from XML, send it message names through the
 * scene host, then read the shown texts or the counters. Counters start at 0, so the day text is
 * the counter plus one. The XML handlers write to a script log, which tells how often and in what
 * order OnMarker and OnMessage ran. The last tests pass the counters through a property bag to
 * check saving and loading.
 */
#include "widgets/calendar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "app/property_bag.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets_test_support.h"

namespace {

// The text goes into the attribute unescaped, so it must hold no quotes, ampersands or angle
// brackets.
std::string Text(const char* name, const char* text) {
  return std::string("<graphics name=\"") + name +
         "\" type=\"text\" font=\"sans\" size=\"12\" width=\"100\" height=\"20\" text=\"" + text +
         "\"/>";
}

// A calendar with the three texts (unless told otherwise) and the given targets.
std::string Calendar(const std::string& targets, bool dayText = true) {
  // The opening tag is left unfinished so that targets can add attributes to it; pass attributes
  // only, not child elements. Without dayText a graphic named "day" still exists, but it is a
  // picture.
  return R"(<object type="calendar" name="cal" )" + targets + ">" + Text("month", "start") +
         (dayText ? Text("day", "start") : std::string("<graphics name=\"day\" source=\"marker_20x20.png\"/>")) +
         Text("week", "start") +
         R"(<event type="OnMarker"><action type="Marker"/></event>
            <event type="OnMessage"><action type="Message"/></event></object>)";
}

class Calendars : public cWidgetTest {
 protected:
  static void Send(cObject* o, const char* message) { SceneHost().SendMessage(o, message); }
  // Gives null if the object is of another type, and the callers do not check for it.
  static GUI::cCalendar* Cal(const std::unique_ptr<cObject>& o) {
    return dynamic_cast<GUI::cCalendar*>(o.get());
  }
  // The name must be one of the graphics in the markup, because the result of FindGraphics is used
  // unchecked.
  static std::string Shown(const std::unique_ptr<cObject>& o, const char* name) {
    return o->FindGraphics(name)->GetText();
  }
  // Counts over the whole log, so several calendars in one test add up: they are all named "cal".
  int Markers() const { return int(std::count(script.log.begin(), script.log.end(), "cal:Marker")); }
};

TEST_F(Calendars, LoadsWithoutTextAndTurnsEachCounterOnItsOwn) {
  std::unique_ptr<cObject> o = Make(Calendar(""));
  ASSERT_EQ(o->GetKind(), 8);
  EXPECT_EQ(Shown(o, "month"), "start") << "no text at load";
  EXPECT_EQ(Shown(o, "day"), "start");
  // One turn writes all three texts, so the month changes from "start" to "january" although its
  // counter is still 0.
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
  // One week turn was made above, so six more make seven and bring the counter back to 0.
  for (int i = 0; i < 6; ++i) Send(o.get(), "$next_week");
  EXPECT_EQ(Shown(o, "week"), "monday");
}

TEST_F(Calendars, TheDayWrapsToTheMonth) {
  std::unique_ptr<cObject> o = Make(Calendar(""));
  // 30 turns take the counter from 0 to 30, which is shown as 31, the last day of January.
  for (int i = 0; i < 30; ++i) Send(o.get(), "$next_day");
  EXPECT_EQ(Shown(o, "day"), "31");
  // The day falls back to the 1st; it is not cut to the 28th.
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
  // Both month turns come while the day is the 1st, so the shorter February cannot change the day
  // on the way.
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
  // With a day text the counter would go back to 0 after 27 in February; here it runs on to 30.
  for (int i = 0; i < 30; ++i) Send(o.get(), "$next_day");
  EXPECT_EQ(Cal(o)->GetDay(), 30u);
  EXPECT_EQ(Shown(o, "month"), "february");
}

TEST_F(Calendars, TheTargetDateRaisesOnMarkerEachTimeAllThreeMatch) {
  std::unique_ptr<cObject> o =
      Make(Calendar(R"(target_month="2" target_day="14" target_week="7")"));
  // Targets count from 1 and counters from 0: one turn gives month 2, thirteen give day 14, and
  // six week turns give weekday 7. Only five are made at first, so the date stops one short, on
  // Saturday.
  Send(o.get(), "$next_month");
  for (int i = 0; i < 13; ++i) Send(o.get(), "$next_day");
  for (int i = 0; i < 5; ++i) Send(o.get(), "$next_week");
  EXPECT_EQ(Markers(), 0);
  Send(o.get(), "$next_week");
  EXPECT_EQ(Markers(), 1) << "February 14, Sunday";
  EXPECT_EQ(script.log.back(), "cal:Message") << "OnMarker runs before the message's handler";
  for (int i = 0; i < 7; ++i) Send(o.get(), "$next_week");
  EXPECT_EQ(Markers(), 2) << "back on Sunday";
  // The date still matches the target here, so a check made on every message would log a third
  // marker.
  Send(o.get(), "$other");
  EXPECT_EQ(Markers(), 2) << "another message does nothing";
  EXPECT_EQ(Shown(o, "week"), "sunday");
  o->OnEvent(OnMessage, false);
  EXPECT_EQ(Markers(), 2) << "a message without a flag does nothing";
}

TEST_F(Calendars, TargetsZeroAndOneBothMeanTheFirst) {
  // Target 0/1/1 is January 1st, Monday: the turns that lead back there fire it.
  std::unique_ptr<cObject> o = Make(Calendar(R"(target_month="0" target_day="1" target_week="1")"));
  // The date matches from the start, yet the total after twelve turns is 1: making the object
  // raises nothing, and neither do the eleven months between.
  for (int i = 0; i < 12; ++i) Send(o.get(), "$next_month");
  EXPECT_EQ(Markers(), 1);
}

// The messages arrive as the flags a message sets: the first of the three that is true wins.
TEST_F(Calendars, MonthFlagWinsOverDayAndWeek) {
  std::unique_ptr<cObject> o = Make(Calendar(""));
  // These flags are set by hand and are still true when the message below arrives, so the calendar
  // sees all three at once and has to choose.
  SceneHost().SetFlag("$next_day", true);
  SceneHost().SetFlag("$next_week", true);
  Send(o.get(), "$next_month");
  EXPECT_EQ(Cal(o)->GetMonth(), 1u);
  EXPECT_EQ(Cal(o)->GetDay(), 0u);
  EXPECT_EQ(Cal(o)->GetWeek(), 0u);
}

// What the player set is saved with the calendar: a restart must not put it back on its first
// date while what the target date opened stays open.
TEST_F(Calendars, ATurnedDateIsSavedAndComesBackWithoutTheMarker) {
  const std::string targets = R"(target_month="2" target_day="3" target_week="2")";
  std::unique_ptr<cObject> o = Make(Calendar(targets));
  // The target is reached only by the last message: month counter 1, day counter 2, week counter
  // 1.
  for (const char* m : {"$next_month", "$next_day", "$next_day", "$next_week"})
    Send(o.get(), m);
  ASSERT_EQ(Markers(), 1);
  cPropertyBag bag;
  o->SaveState(&bag, "study");
  int32_t month = 0;
  // The key is made of the prefix given to SaveState, "::", the object's name and the field. The
  // value is the counter from 0, so February is 1.
  EXPECT_TRUE(bag.GetInt("study::cal.calendar_month", month));
  EXPECT_EQ(month, 1);

  std::unique_ptr<cObject> loaded = Make(Calendar(targets));
  loaded->LoadState(&bag, "study");
  EXPECT_EQ(Shown(loaded, "month"), "february");
  EXPECT_EQ(Shown(loaded, "day"), "3");
  EXPECT_EQ(Shown(loaded, "week"), "tuesday");
  EXPECT_EQ(Markers(), 1) << "a loaded date runs no marker: what it opened is saved already";
  Send(loaded.get(), "$next_day");
  EXPECT_EQ(Shown(loaded, "day"), "4") << "turns go on from the loaded date";

  // Never turned: nothing of its own is saved, and loading leaves the object file's texts.
  std::unique_ptr<cObject> untouched = Make(Calendar(targets));
  cPropertyBag plain;
  untouched->SaveState(&plain, "study");
  EXPECT_FALSE(plain.GetInt("study::cal.calendar_month", month));
  std::unique_ptr<cObject> fresh = Make(Calendar(targets));
  fresh->LoadState(&plain, "study");
  EXPECT_EQ(Shown(fresh, "month"), "start");
  EXPECT_EQ(Cal(fresh)->GetMonth(), 0u);
}

// A damaged save must not reach past the name tables: each counter wraps as a turn would.
TEST_F(Calendars, DamagedSavedCountersWrap) {
  struct stCase {
    int32_t month, day, week;
    const char *shownMonth, *shownDay, *shownWeek;
  };
  // 12 months and 7 weekdays wrap to 0, and 13 leaves 6, Sunday. Day counter 30 is past February,
  // so it becomes the 1st. Read as unsigned, -1 is 4294967295, which leaves 3 when divided by 12,
  // 31 or 7: april, the 4th, thursday.
  const stCase cases[] = {
      {12, 0, 7, "january", "1", "monday"},
      {1, 30, 13, "february", "1", "sunday"},
      {-1, -1, -1, "april", "4", "thursday"},
  };
  for (const stCase& c : cases) {
    cPropertyBag bag;
    bag.SetInt("cal.calendar_month", c.month);
    bag.SetInt("cal.calendar_day", c.day);
    bag.SetInt("cal.calendar_week", c.week);
    std::unique_ptr<cObject> o = Make(Calendar(""));
    o->LoadState(&bag, "");
    EXPECT_EQ(Shown(o, "month"), c.shownMonth) << c.month;
    EXPECT_EQ(Shown(o, "day"), c.shownDay) << c.day;
    EXPECT_EQ(Shown(o, "week"), c.shownWeek) << c.week;
  }
}

}  // namespace
