/*
 * Composes a picture with the current month's calendar and saves it. Build runs the steps in
 * order: the tree is loaded, the grid pass places and blanks the cells, the date pass writes
 * numbers into them, and the render pass puts the source picture behind and draws the result into
 * a texture. The steps share the loaded tree and look its objects up by name. Running the grid
 * pass after the date pass would wipe the numbers, because it clears the cells' text.
 */
#include "states/calendar_wallpaper.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {
// The size the calendar file is laid out for.
constexpr float kDesignWidth = 1920.0f;
constexpr float kDesignHeight = 1080.0f;
constexpr int kWeekDays = 7;
const char kWeekLetters[] = "SMTWTFS";

std::function<std::time_t()> gClock;

std::time_t Now() { return gClock ? gClock() : std::time(nullptr); }

cGraphics* FirstGraphics(cObject* object) { return object ? object->GetGraphics(0) : nullptr; }
}  // namespace

cCalendarWallpaper::cCalendarWallpaper(const std::string& source, const std::string& output)
    : m_outputName(output), m_sourceName(source) {
  std::replace(m_sourceName.begin(), m_sourceName.end(), '\\', '/');
}

cCalendarWallpaper::~cCalendarWallpaper() = default;

void cCalendarWallpaper::SetClock(std::function<std::time_t()> clock) { gClock = std::move(clock); }

cObject* cCalendarWallpaper::Find(const std::string& name) const {
  return m_root ? m_root->FindChild(name, true) : nullptr;
}

// The new tree replaces the old one, so pointers taken from the previous tree are dead after this
// call.
bool cCalendarWallpaper::Load() {
  m_root.reset(LoadObjectFile(m_layoutFile));
  if (!m_root) {
    pfWriteDbg("calendar wallpaper: %s did not load, no calendar drawn\n", m_layoutFile.c_str());
    return false;
  }
  m_root->LoadResources();
  return true;
}

void cCalendarWallpaper::Build() {
  // The result can be ignored: without a tree the later steps find no objects and RenderToFile
  // returns false at once.
  Load();
  LayoutGrid();
  FillDates();
  RenderToFile();
}

void cCalendarWallpaper::LayoutGrid() {
  // The cells' size is the first cell's.
  cObject* grid = Find(m_gridName);
  cGraphics* firstCell = FirstGraphics(grid ? grid->GetChild(0) : nullptr);
  // Past this line grid is not null, since firstCell was reached through it.
  if (!firstCell) return;
  const float w = float(firstCell->GetWidth());
  const float h = float(firstCell->GetHeight());
  cObject* days = Find(m_daysName);
  cObject* months = Find(m_monthsName);
  // The month's line height above the grid.
  cGraphics* monthText = FirstGraphics(months ? months->GetChild(0) : nullptr);
  const float m = monthText ? float(monthText->GetHeight()) : 0.0f;
  // As many full week rows as the grid has cells for: 5 rows of 35 cells, or 6 of 42.
  const int rows = int(grid->GetChildCount()) / kWeekDays;
  // Height of the weekday letters, read in row 0 before the cells that need it are placed. With w
  // 100, h 80, m 40 and d 20, cell 9 is row 1, column 2 and lands at (200, 140).
  float d = 0;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < kWeekDays; ++c) {
      if (r == 0) {
        cObject* header = days ? days->GetChild(size_t(c)) : nullptr;
        if (cGraphics* letter = FirstGraphics(header)) {
          d = float(letter->GetHeight());
          letter->SetText(std::string(1, kWeekLetters[c]), false, true);
        }
        if (header) header->SetPosition({c * w, m});
      }
      cObject* cell = grid->GetChild(size_t(r * kWeekDays + c));
      if (!cell) continue;
      // FillDates writes only the cells that hold a day, so the ones before the 1st and after the
      // last day must be blanked here.
      if (cGraphics* text = FirstGraphics(cell)) text->SetText("", false, true);
      cell->SetPosition({c * w, m + d + r * h});
    }
  }
}

void cCalendarWallpaper::FillDates() {
  // This month, on the local clock.
  const std::time_t now = Now();
  std::tm local{};
  localtime_r(&now, &local);
  char text[32] = {};
  // For February 2024 the text is "2024_02", read back as year 2024 and month 2. The month is thus
  // 1-based, unlike tm_mon.
  std::strftime(text, sizeof(text), "%Y_%m", &local);
  int year = 1583, month = 1;
  std::sscanf(text, "%d_%d", &year, &month);
  // The weekday the month starts on sets the first cell.
  const int first = FirstWeekdayOfMonth(month, year);
  // A day whose cell the grid does not have is not shown.
  cObject* grid = Find(m_gridName);
  cGraphics* firstCell = FirstGraphics(grid ? grid->GetChild(0) : nullptr);
  if (firstCell) {
    const int count = DaysInMonth(year, month);
    // Day 1 goes to the cell of its weekday. February 2024 starts on a Thursday (4), so its days
    // fill cells 4 to 32.
    for (int day = 1; day <= count; ++day)
      if (cGraphics* cell = FirstGraphics(grid->GetChild(size_t(first + day - 1))))
        cell->SetText(std::to_string(day), false, true);
  }
  // Only this month's name shows.
  cObject* months = Find(m_monthsName);
  cObject* current = months && month >= 1 ? months->GetChild(size_t(month - 1)) : nullptr;
  if (current) {
    if (cGraphics* name = FirstGraphics(current)) {
      // The name's rectangle spans all seven columns. The clamps to 0 matter because a negative
      // size cast to unsigned would become huge.
      const int w = firstCell ? firstCell->GetWidth() : name->GetWidth();
      name->SetTextRect(unsigned(std::max(0, kWeekDays * w)), unsigned(std::max(0, name->GetHeight())));
    }
    // Nothing here hides the other months, so the layout has to keep them hidden.
    current->SetVisible(true, 0, false);
  }
  if (cGraphics* yearText = FirstGraphics(Find(m_yearName)))
    yearText->SetText(std::to_string(year), false, true);
}

bool cCalendarWallpaper::RenderToFile() {
  if (!m_root) return false;
  // The calendar's scripts read the flags of the moment.
  m_root->OnEvent(OnMessage, true);
  m_root->Update(0);
  // The background is the wallpaper being set.
  cGraphics* back = FirstGraphics(Find(m_backName));
  std::shared_ptr<RO50::TTexture> picture = RO50::TTexture::Get(m_sourceName);
  if (back) {
    back->LoadResources();
    back->SetTexture(picture);
  }
  // The picture's size is the background's.
  const int w = back ? back->GetWidth() : 0;
  const int h = back ? back->GetHeight() : 0;
  // A layout without the background object ends here too, as both sizes are then 0.
  if (w <= 0 || h <= 0) {
    pfWriteDbg("calendar wallpaper: %s: no picture %s to draw on\n", m_layoutFile.c_str(),
               m_sourceName.c_str());
    return false;
  }
  // The calendar, designed for one size, is scaled to the picture's.
  if (cObject* container = Find(m_containerName)) {
    // Each axis has its own factor, so another aspect ratio stretches the calendar: 1280 x 1024
    // gives about 0.67 and 0.95.
    container->SetScale({float(w) / kDesignWidth, float(h) / kDesignHeight});
    m_root->Update(0);
  }
  // Drawn into a transparent render target of that size.
  std::shared_ptr<RO50::TTexture> target =
      RO50::TTexture::Create(w, h, true, RO50::TTexture::kRenderTarget);
  if (!target) return false;
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  renderer->FillRect(RO50::TRect(0, 0, w, h), RO50::TColor(0, 0, 0, 0), target);
  if (!renderer->BeginRenderTarget(target)) return false;
  if (renderer->Begin2d()) {
    m_root->Draw();
    renderer->SetWorldMatrix(RO50::TMat4::Identity());
    renderer->End2d();
  }
  renderer->EndRenderTarget();
  return target->Save(m_outputName, 1.0f);
}

int cCalendarWallpaper::DaysInMonth(int year, int month) {
  switch (month) {
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      // 2024 and 2000 give 29, 1900 gives 28.
      return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0) ? 29 : 28;
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    default:
      return 0;
  }
}

// January and February count as months 11 and 12 of the year before, which puts the leap day at
// the year's end. For February 2024: a = 1, y = 2023, m = 12, the sum is 9545, and 9545 % 7 = 4, a
// Thursday.
int cCalendarWallpaper::FirstWeekdayOfMonth(int month, int year) {
  const int a = (14 - month) / 12;
  const int y = year - a;
  const int m = month + 12 * a - 2;
  return (y / 4 + (31 * m) / 12 + y / 400 + y - y / 100 + 7001) % 7;
}
