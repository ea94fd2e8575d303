#include "minigames/stone_flap/minigame_stone_flap.h"

#include <string>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "minigames/base/saved_parts.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

const int gStoneFlapDirections[4][2] = {{1, 0}, {0, -1}, {-1, 0}, {0, 1}};

namespace {

cObject* FindIn(cObject* root, const std::string& name) {
  if (!root || name.empty()) return nullptr;
  return root->FindChild(name, true);
}

// The most chips a save holds: more is no board the settings lay out.
constexpr int32_t kMaxSavedChips = 256;
// The largest cell index a save holds, on either axis.
constexpr int32_t kMaxSavedCell = 4096;

std::string ChipKey(size_t i, const char* axis) {
  return "flap_chip_" + std::to_string(i) + "." + axis;
}

void SetPositionAtOnce(cObject* object, const TVec2& position) {
  // A zero-length animation sets the value and stops a slide still running on the channel.
  if (object) object->AnimateChannel(1, 0, false, false, false, position);
}

}  // namespace

cMinigameStoneFlap::cMinigameStoneFlap() : cMinigameState(kStateMinigameStoneFlap) {
  BindCommand("ClickOnChip", &cMinigameStoneFlap::ClickOnChip);
  BindCommand("SetChipsToFinalPositions", &cMinigameStoneFlap::SetChipsToFinalPositions);
  RegisterHandler("ResetMinigame", ResetMinigame);
}

void cMinigameStoneFlap::DirectionOf(int direction, int& dx, int& dy) {
  if (direction < 0 || direction > 3) {
    dx = dy = 0;
    return;
  }
  dx = gStoneFlapDirections[direction][0];
  dy = gStoneFlapDirections[direction][1];
}

TVec2 cMinigameStoneFlap::CellPosition(int column, int row) const {
  return TVec2(float(column) * float(offset) + float(leftPoint),
               float(row) * float(offset) + float(topPoint));
}

bool cMinigameStoneFlap::OnFirstEntry() {
  cGameController* c = GetController();
  if (!c || !c->gameSettings.loaded) return false;
  TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
  XmlGetInt(node, "field_width", fieldWidth);
  XmlGetInt(node, "field_height", fieldHeight);
  XmlGetFloat(node, "speed", speed);
  XmlGetInt(node, "left_point", leftPoint);
  XmlGetInt(node, "top_point", topPoint);
  XmlGetInt(node, "offset", offset);
  chips.clear();
  cObject* root = c->GetActiveRoot();
  if (node)
    XmlForEachChild(node, "chip", [this, root](TiXmlNode* element) {
      ReadChip(element, root);
      return true;
    });
  PlaceChipsAtStart();
  if (started && !complete) RestoreSavedCells();
  m_savedCells.clear();
  PlaceHoles();
  return true;
}

void cMinigameStoneFlap::RestoreSavedCells() {
  if (m_savedCells.empty()) return;
  if (m_savedCells.size() != chips.size()) {
    RO50::pfWriteDbg("%s: the save holds %d chips, the settings %d; the chips start afresh\n",
                     GetName(), int(m_savedCells.size()), int(chips.size()));
    return;
  }
  // A chip whose saved cell is off the grid keeps its start cell.
  for (size_t i = 0; i < chips.size(); ++i) {
    const int x = m_savedCells[i].first, y = m_savedCells[i].second;
    if (x < 0 || y < 0 || x >= fieldWidth || y >= fieldHeight) {
      RO50::pfWriteDbg("%s: chip '%s' saved on cell %d,%d, off the %dx%d grid; it starts on its "
                       "start cell\n",
                       GetName(), chips[i].object->GetName().c_str(), x, y, fieldWidth,
                       fieldHeight);
      continue;
    }
    chips[i].currentX = x;
    chips[i].currentY = y;
  }
  // Two chips on one cell is no board a move makes: all start afresh.
  for (size_t i = 0; i < chips.size(); ++i)
    for (size_t j = i + 1; j < chips.size(); ++j)
      if (chips[i].currentX == chips[j].currentX && chips[i].currentY == chips[j].currentY) {
        RO50::pfWriteDbg("%s: chips '%s' and '%s' saved on one cell; the chips start afresh\n",
                         GetName(), chips[i].object->GetName().c_str(),
                         chips[j].object->GetName().c_str());
        PlaceChipsAtStart();
        return;
      }
  for (stStoneFlapChip& chip : chips)
    SetPositionAtOnce(chip.object, CellPosition(chip.currentX, chip.currentY));
  // Each chip shows whether it lies home, as the moves left it.
  IsSolved();
}

void cMinigameStoneFlap::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  if (!started || complete) return;
  // Entered, its board not built (its location lacks the pieces; one not entered since the
  // load is saved as read by the base): the
  // cells read go back as they came.
  std::vector<std::pair<int, int>> cells = m_savedCells;
  if (!chips.empty()) {
    cells.clear();
    for (const stStoneFlapChip& chip : chips) cells.emplace_back(chip.currentX, chip.currentY);
  }
  if (cells.empty() || cells.size() > size_t(kMaxSavedChips)) return;
  bag.SetInt("flap_chips", int32_t(cells.size()));
  for (size_t i = 0; i < cells.size(); ++i) {
    bag.SetInt(ChipKey(i, "x"), cells[i].first);
    bag.SetInt(ChipKey(i, "y"), cells[i].second);
  }
}

void cMinigameStoneFlap::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  layout.Int("flap_chips", 1, kMaxSavedChips)
      .Int("flap_chip_#.x", 0, kMaxSavedCell)
      .Below("flap_chips")
      .Int("flap_chip_#.y", 0, kMaxSavedCell)
      .Below("flap_chips");
}

void cMinigameStoneFlap::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  m_savedCells.clear();
  const int32_t count =
      LoadSavedCount(bag, GetName(), "flap_chips", kMaxSavedChips, "the chips start afresh");
  for (size_t i = 0; i < size_t(count); ++i) {
    // A missing cell is off every grid: that chip alone starts on its start cell.
    int32_t x = -1, y = -1;
    bag.GetInt(ChipKey(i, "x"), x);
    bag.GetInt(ChipKey(i, "y"), y);
    m_savedCells.emplace_back(x, y);
  }
}

void cMinigameStoneFlap::Reset() {
  m_savedCells.clear();
  cMinigameState::Reset();
}

void cMinigameStoneFlap::ReadChip(TiXmlNode* element, cObject* root) {
  std::string name;
  XmlGetString(element, "name", name);
  stStoneFlapChip chip;
  chip.object = FindIn(root, name);
  if (!chip.object) {
    RO50::pfWriteDbg("%s: chip '%s' not found, left out\n", GetName(), name.c_str());
    return;
  }
  XmlGetInt(element, "start_x", chip.startX);
  XmlGetInt(element, "start_y", chip.startY);
  XmlGetInt(element, "final_x", chip.finalX);
  XmlGetInt(element, "final_y", chip.finalY);
  int direction = 0;
  XmlGetInt(element, "direction", direction);
  DirectionOf(direction, chip.dx, chip.dy);
  chips.push_back(chip);
}

void cMinigameStoneFlap::PlaceChipsAtStart() {
  for (stStoneFlapChip& chip : chips) {
    chip.currentX = chip.startX;
    chip.currentY = chip.startY;
    SetPositionAtOnce(chip.object, CellPosition(chip.currentX, chip.currentY));
    chip.object->SetEnabled(true, false);
  }
}

void cMinigameStoneFlap::PlaceHoles() {
  cGameController* c = GetController();
  cObject* root = c ? c->GetActiveRoot() : nullptr;
  for (const stStoneFlapChip& chip : chips)
    SetPositionAtOnce(FindIn(root, chip.object->GetName() + "_hole"),
                      CellPosition(chip.finalX, chip.finalY));
}

bool cMinigameStoneFlap::IsCellBlocked(int column, int row) const {
  if (column < 0 || row < 0 || column > fieldWidth - 1 || row > fieldHeight - 1) return true;
  for (const stStoneFlapChip& chip : chips)
    if (chip.currentX == column && chip.currentY == row) return true;
  return false;
}

int cMinigameStoneFlap::FindChipAt(int i) const {
  const stStoneFlapChip& me = chips[i];
  for (size_t j = 0; j < chips.size(); ++j)
    if (chips[j].currentX == me.currentX + me.dx && chips[j].currentY == me.currentY + me.dy)
      return int(j);
  return i;
}

void cMinigameStoneFlap::MoveTo(stStoneFlapChip& chip, int column, int row) {
  chip.currentX = column;
  chip.currentY = row;
  chip.object->AnimateChannel(1, speed, false, false, false, CellPosition(column, row));
}

bool cMinigameStoneFlap::TrySlide(int i) {
  const stStoneFlapChip& me = chips[i];
  const int c = me.currentX, r = me.currentY, dx = me.dx, dy = me.dy;
  if (!IsCellBlocked(c + dx, r + dy)) return true;
  if (IsCellBlocked(c + 2 * dx, r + 2 * dy)) return false;
  // Only one chip is pushed, and it goes the pusher's way.
  stStoneFlapChip& pushed = chips[FindChipAt(i)];
  MoveTo(pushed, pushed.currentX + dx, pushed.currentY + dy);
  return true;
}

bool cMinigameStoneFlap::ClickOnChip(enEventType, cObject* obj) {
  // A solved board keeps every chip on its final cell: no slide, no push.
  if (!obj || complete) return true;
  bool moved = false;
  for (size_t i = 0; i < chips.size(); ++i) {
    stStoneFlapChip& chip = chips[i];
    if (chip.object->GetName() != obj->GetName()) continue;
    if (!TrySlide(int(i))) return true;
    MoveTo(chip, chip.currentX + chip.dx, chip.currentY + chip.dy);
    moved = true;
  }
  // A click on something that is no chip changes nothing, and tells the chips nothing.
  if (moved && IsSolved()) Complete(nullptr);
  return true;
}

bool cMinigameStoneFlap::IsSolved() {
  bool all = true;
  for (stStoneFlapChip& chip : chips) {
    const bool home = chip.currentX == chip.finalX && chip.currentY == chip.finalY;
    chip.object->OnEvent(home ? OnSuccess : OnFail, false);
    all = all && home;
  }
  return all;
}

bool cMinigameStoneFlap::SetChipsToFinalPositions(enEventType, cObject*) {
  for (stStoneFlapChip& chip : chips)
    SetPositionAtOnce(chip.object, CellPosition(chip.finalX, chip.finalY));
  return true;
}

void cMinigameStoneFlap::ShowSolved() {
  // Chips the player brought home glide on to their cells and have been told; any other
  // board (a skip, a game read back, whose cells are not saved) has every chip on its final
  // cell at once, in the cells the game plays with as in the picture, each told of its
  // success as a hand solve tells it.
  for (const stStoneFlapChip& chip : chips)
    if (chip.currentX != chip.finalX || chip.currentY != chip.finalY) {
      for (stStoneFlapChip& home : chips) {
        home.currentX = home.finalX;
        home.currentY = home.finalY;
      }
      SetChipsToFinalPositions(enEventType(42), nullptr);
      for (stStoneFlapChip& home : chips) home.object->OnEvent(OnSuccess, false);
      return;
    }
}

bool cMinigameStoneFlap::ResetMinigame(enEventType event, cObject* sender) {
  auto* game = Current<cMinigameStoneFlap>();
  if (game && game->active && !game->complete) {
    game->PlaceChipsAtStart();
    game->PlaceHoles();
    // A first visit shows no chip marked home: the marks the moves gave go.
    for (stStoneFlapChip& chip : game->chips) chip.object->OnEvent(OnFail, false);
  }
  return cMinigameState::ResetMinigame(event, sender);
}
