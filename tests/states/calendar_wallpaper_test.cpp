// The calendar wallpaper: the date functions against the standard calendar, the grid's layout
// and today's dates on 35- and 42-cell grids, the container's scale to the picture, and the
// rendered file. Layout files are written by the tests with known sizes; the null back-end
// renders.
#include "states/calendar_wallpaper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/framework/file.h"
#include "platform/framework/platform.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states_test_support.h"

namespace fs = std::filesystem;

namespace {

// Sizes of the generated layout: cell W x H, day-of-week header height D, month height M.
constexpr int kW = 60, kH = 40, kD = 30, kM = 50;
// Calendar order matters here: the tests read the children of "months" by index and expect index
// month - 1 to be the visible one.
const char* const kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun",
                               "jul", "aug", "sep", "oct", "nov", "dec"};

std::string TextGraphics(int w, int h) {
  return "<graphics name=\"t\" type=\"text\" font=\"sans\" size=\"12\" width=\"" +
         std::to_string(w) + "\" height=\"" + std::to_string(h) + "\"/>";
}

// A calendar layout with the given number of day cells.
std::string Layout(int cells) {
  // The back picture sits beside the container, not in it, while the grid, headers, month names
  // and year all lie inside. A scale set on the container therefore reaches the calendar's parts
  // and leaves "back" alone.
  std::string s = "<root><object name=\"calendar\"><object name=\"back\"><graphics name=\"pic\"/>"
                  "</object><object name=\"container\"><object name=\"grid\">";
  for (int i = 0; i < cells; ++i)
    s += "<object name=\"cell" + std::to_string(i) + "\">" + TextGraphics(kW, kH) + "</object>";
  s += "</object><object name=\"days\">";
  for (int i = 0; i < 7; ++i)
    s += "<object name=\"day" + std::to_string(i) + "\">" + TextGraphics(kW, kD) + "</object>";
  s += "</object><object name=\"months\">";
  // The names start hidden, so one that is visible later was shown by the calendar and not by the
  // layout.
  for (const char* m : kMonths)
    s += std::string("<object name=\"") + m + "\" visible=\"false\">" + TextGraphics(200, kM) +
         "</object>";
  s += "</object><object name=\"year\">" + TextGraphics(100, kM) +
       "</object></object></object></root>";
  return s;
}

// The fields of std::tm count years from 1900 and months from 0, so December 2026 becomes 126 and
// 11. With tm_isdst at -1, mktime works out daylight saving itself, and noon keeps an hour's shift
// from changing the date.
std::time_t LocalNoon(int year, int month, int day) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

class CalendarTest : public cStatesTest {
 protected:
  void SetUp() override {
    cStatesTest::SetUp();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "calendar_test/";
    // Files left by an interrupted run would upset the checks that no output exists, so the folder
    // starts empty.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    // The clock is set through a static function and outlives any one calendar; clearing it keeps
    // this test's date out of the next test.
    cCalendarWallpaper::SetClock(nullptr);
    fs::remove_all(m_dir);
    cStatesTest::TearDown();
  }
  std::string WriteLayout(int cells) {
    const std::string path = m_dir + "cal" + std::to_string(cells) + ".xml";
    // The temporary stream is destroyed at the end of this statement, so the file is flushed and
    // closed before its path is used.
    std::ofstream(path) << Layout(cells);
    return path;
  }
  // A calendar of the layout for the month, laid out and filled.
  std::unique_ptr<cCalendarWallpaper> Filled(int cells, int year, int month) {
    // Year and month are captured by value because the clock stays set after this function has
    // returned.
    cCalendarWallpaper::SetClock([=] { return LocalNoon(year, month, 15); });
    auto c = std::make_unique<cCalendarWallpaper>("pic.png", m_dir + "out.png");
    c->SetLayoutFile(WriteLayout(cells));
    // ASSERT_TRUE cannot be used here, since it needs a function that returns void.
    EXPECT_TRUE(c->Load());
    c->LayoutGrid();
    c->FillDates();
    return c;
  }
  static std::string Text(cObject* object) { return object->GetGraphics(0)->GetText(); }
  static cObject* Child(cCalendarWallpaper& c, const char* holder, int i) {
    return c.GetRoot()->FindChild(holder, true)->GetChildAt(size_t(i));
  }
  std::string m_dir;
};

// The two functions take their arguments in opposite order: month then year for the weekday, year
// then month for the day count. Weekdays run from 0 for Sunday.
TEST(CalendarDates, AgreeWithTheStandardCalendar) {
  using namespace std::chrono;
  EXPECT_EQ(cCalendarWallpaper::FirstWeekdayOfMonth(12, 2026), 2) << "December 2026: Tuesday";
  // 2000 is a leap year because 400 divides it, 2028 because 4 does; 2100 is divisible by 100 but
  // not by 400, so it has 28 days. Months outside 1 to 12 give 0.
  EXPECT_EQ(cCalendarWallpaper::DaysInMonth(2000, 2), 29);
  EXPECT_EQ(cCalendarWallpaper::DaysInMonth(2028, 2), 29);
  EXPECT_EQ(cCalendarWallpaper::DaysInMonth(2100, 2), 28);
  EXPECT_EQ(cCalendarWallpaper::DaysInMonth(2026, 0), 0);
  EXPECT_EQ(cCalendarWallpaper::DaysInMonth(2026, 13), 0);
  for (int y = 1900; y <= 2100; ++y) {
    for (unsigned m = 1; m <= 12; ++m) {
      const year_month_day first{year{y} / month{m} / day{1}};
      const year_month_day_last last{year{y} / month{m} / std::chrono::last};
      ASSERT_EQ(cCalendarWallpaper::FirstWeekdayOfMonth(int(m), y),
                int(weekday{sys_days{first}}.c_encoding()))
          << y << "-" << m;
      ASSERT_EQ(cCalendarWallpaper::DaysInMonth(y, int(m)), int(unsigned(last.day())))
          << y << "-" << m;
    }
  }
}

// Cells run row by row below the month name and the header row. Cell 8 is row 1, column 1, so it
// lies at x = 60 and y = 50 + 30 + 40 = 120.
TEST_F(CalendarTest, HeadersAndCellsArePlacedInWeekRows) {
  auto c = Filled(35, 2026, 12);
  for (int col = 0; col < 7; ++col) {
    cObject* header = Child(*c, "days", col);
    EXPECT_EQ(header->GetPosition(), RO50::TVec2(col * kW, kM)) << "header " << col;
    EXPECT_EQ(Text(header), std::string(1, "SMTWTFS"[col])) << "header " << col;
  }
  for (int r = 0; r < 5; ++r)
    for (int col = 0; col < 7; ++col)
      EXPECT_EQ(Child(*c, "grid", r * 7 + col)->GetPosition(),
                RO50::TVec2(col * kW, kM + kD + r * kH))
          << "row " << r << " column " << col;
}

TEST_F(CalendarTest, TodaysMonthFillsItsCells) {
  struct stCase {
    const char* label;
    int cells, year, month;
    // firstCell is the weekday of the 1st, and the last day falls in cell firstCell + lastDay - 1:
    // 2 + 31 - 1 = 32 for December 2026. August 2026 needs cell 36, which a 35-cell grid lacks.
    int firstCell, lastDay, lastCell;  // lastCell -1: the last day has no cell
  };
  const stCase cases[] = {
      {"December 2026 starts on a Tuesday", 35, 2026, 12, 2, 31, 32},
      {"February 2100 has 28 days", 35, 2100, 2, 1, 28, 28},
      {"a 31-day month from a Saturday on 35 cells drops its last days", 35, 2026, 8, 6, 31, -1},
      {"the same month on 42 cells shows every day", 42, 2026, 8, 6, 31, 36},
  };
  for (const stCase& k : cases) {
    auto c = Filled(k.cells, k.year, k.month);
    cObject* grid = c->GetRoot()->FindChild("grid", true);
    for (int i = 0; i < k.cells; ++i) {
      // With firstCell 2, cell 1 gives day 0 and stays blank, cell 2 gives day 1, and cell 33
      // gives day 32, blank again.
      const int day = i - k.firstCell + 1;
      const bool shown = day >= 1 && day <= k.lastDay;
      EXPECT_EQ(Text(grid->GetChildAt(size_t(i))), shown ? std::to_string(day) : "")
          << k.label << ": cell " << i;
    }
    if (k.lastCell >= 0) {
      EXPECT_EQ(Text(grid->GetChildAt(size_t(k.lastCell))), std::to_string(k.lastDay)) << k.label;
    }
    // Cell 36 is row 5, column 1, a row that only the larger grid has; its y is 50 + 30 + 5 * 40 =
    // 280.
    if (k.cells == 42) {
      EXPECT_EQ(grid->GetChildAt(36)->GetPosition(), RO50::TVec2(kW, kM + kD + 5 * kH))
          << k.label << ": the sixth row is laid out";
    }
    // Only this month's name is shown; the year is written.
    for (int m = 0; m < 12; ++m)
      EXPECT_EQ(Child(*c, "months", m)->IsVisible(), m == k.month - 1) << k.label << " " << m;
    EXPECT_EQ(Text(c->GetRoot()->FindChild("year", true)), std::to_string(k.year)) << k.label;
  }
}

// Each axis scales on its own against 1920 x 1080: 1280 / 1920 = 0.6667 and 1024 / 1080 = 0.9481,
// so the calendar may be stretched. The saved file has the picture's size, not the design's.
TEST_F(CalendarTest, TheContainerIsScaledToThePictureAndTheFileKeepsItsSize) {
  struct stCase {
    int w, h;
    float sx, sy;
  };
  for (const stCase k : {stCase{1920, 1080, 1, 1}, stCase{1280, 1024, 0.6667f, 0.9481f}}) {
    const std::string picture = m_dir + "pic" + std::to_string(k.w) + ".png";
    ASSERT_TRUE(RO50::TTexture::Create(k.w, k.h)->Save(picture));
    // The width in both names keeps the second case from reading the first one's files.
    const std::string out = m_dir + "out" + std::to_string(k.w) + ".png";
    cCalendarWallpaper::SetClock([] { return LocalNoon(2026, 12, 12); });
    cCalendarWallpaper c(picture, out);
    c.SetLayoutFile(WriteLayout(35));
    c.Build();
    const RO50::TVec2 scale = c.GetRoot()->FindChild("container", true)->GetScale();
    EXPECT_NEAR(scale.x, k.sx, 1e-4) << k.w;
    EXPECT_NEAR(scale.y, k.sy, 1e-4) << k.w;
    auto saved = RO50::TTexture::Get(out);
    ASSERT_NE(saved, nullptr) << k.w;
    EXPECT_EQ(saved->GetWidth(), k.w);
    EXPECT_EQ(saved->GetHeight(), k.h);
  }
}

// Two failures are covered: a layout that loads but has no container or grid, and a layout file
// that does not exist. Build must return from both without writing, and separate output names keep
// the two checks independent.
TEST_F(CalendarTest, ALayoutWithoutGridOrPictureSavesNothing) {
  const std::string path = m_dir + "bare.xml";
  std::ofstream(path) << "<root><object name=\"calendar\"/></root>";
  cCalendarWallpaper c("pic.png", m_dir + "bare.png");
  c.SetLayoutFile(path);
  c.Build();
  EXPECT_FALSE(fs::exists(m_dir + "bare.png"));
  cCalendarWallpaper missing("pic.png", m_dir + "none.png");
  missing.SetLayoutFile(m_dir + "no_such_layout.xml");
  missing.Build();
  EXPECT_FALSE(fs::exists(m_dir + "none.png"));
}

}  // namespace
