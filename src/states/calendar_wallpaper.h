#pragma once
// cCalendarWallpaper: a wallpaper picture composed with this month's calendar. It loads the
// calendar layout ("extras/calendar/calendar.xml", designed for 1920 x 1080), writes the
// day-of-week letters, the day numbers, the month and the year of today, puts the picture
// behind them, renders the tree into a texture of the picture's size and saves it under the
// output name. Short-lived: the wallpaper command builds one, uses the file and deletes both.
//
// The record owns the loaded calendar tree.
#include <ctime>
#include <functional>
#include <memory>
#include <string>

class cObject;

class cCalendarWallpaper {
 public:
  // source: the picture behind the calendar ('\' read as '/'); output: a framework path such
  // as "user:" + a file name, whose extension chooses the format.
  cCalendarWallpaper(const std::string& source, const std::string& output);
  ~cCalendarWallpaper();
  cCalendarWallpaper(const cCalendarWallpaper&) = delete;
  cCalendarWallpaper& operator=(const cCalendarWallpaper&) = delete;

  // Loads the layout, lays out the grid, fills today's dates and renders the file.
  void Build();
  // The steps of Build, public for the tests; each skips what the layout lacks.
  void LayoutGrid();
  void FillDates();
  // False when nothing was saved.
  bool RenderToFile();

  // 0 for a month outside 1..12.
  static int DaysInMonth(int year, int month);
  // The Gregorian weekday of day 1: 0 Sunday .. 6 Saturday.
  static int FirstWeekdayOfMonth(int month, int year);

  // Today's date comes from this clock (seconds as time() gives them); an empty function
  // restores the real one.
  static void SetClock(std::function<std::time_t()> clock);

  // The loaded tree (null before Build); tests load their own layout file with SetLayoutFile.
  cObject* GetRoot() const { return m_root.get(); }
  void SetLayoutFile(const std::string& file) { m_layoutFile = file; }
  // Loads the layout only (Build's first step).
  bool Load();

 private:
  cObject* Find(const std::string& name) const;

  std::string m_gridName = "grid";
  std::string m_daysName = "days";
  std::string m_monthsName = "months";
  std::string m_yearName = "year";
  std::string m_backName = "back";
  std::string m_outputName;
  std::string m_containerName = "container";
  std::string m_sourceName;
  std::string m_layoutFile = "extras/calendar/calendar.xml";
  std::unique_ptr<cObject> m_root;
};
