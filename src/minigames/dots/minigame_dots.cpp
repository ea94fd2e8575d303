/*
 * Runs a chase over a flat vector of hexagonal cells whose states are passed on to scene objects
 * by messages. LoadField clears the old field, reads the sizes, lets BuildField make the cells and
 * then lays the initial blocks. From there a click enters at ClickOnCell and goes on to
 * AutoPrisonerEscape, which moves the prisoner one entry along path and has FindEscapePath search
 * again when that path is empty or cut. The front of a non-empty path is the cell the prisoner
 * stands on, and prisonerCell has to pass IsPlayable before it indexes cells.
 */
#include "minigames/dots/minigame_dots.h"

#include <algorithm>
#include <cstdlib>
#include <deque>

#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "media/sound_manager.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

// Entry k here must describe the same side as neighbours[k] in BuildField: MovePrisoner finds k in
// the neighbour list and uses this name for both the jump and the message.
const char* const gDotsDirections[6] = {"top",    "top_right",   "bottom_right",
                                        "bottom", "bottom_left", "top_left"};

namespace {

// Indexed by enDotsCellState, so the order has to follow the enumerators 0 to 3.
const char* const kInitMessages[4] = {"$init_non_drawable", "$init_blocked", "$init_prisoner",
                                      "$init_empty"};

const char* InitMessage(int state) {
  return state >= 0 && state < 4 ? kInitMessages[state] : kInitMessages[kDotsOutside];
}

}  // namespace

// Appends to out without clearing it. Spaces go before the split, so they also join digits: "3, 1
// 2,,x" becomes "3,12,,x" and yields 3 and 12.
void SplitNumbers(const std::string& text, char separator, std::vector<int>& out) {
  std::string compact;
  for (char ch : text)
    if (ch != ' ') compact += ch;
  size_t start = 0;
  while (true) {
    const size_t end = compact.find(separator, start);
    const std::string part = compact.substr(start, end == std::string::npos ? end : end - start);
    // An empty or unreadable part names no cell (it would read as cell 0).
    char* stop = nullptr;
    // strtol leaves stop at the start of the part when it reads no digit, which tells "x" from a
    // real 0; "7a" still counts as 7.
    const long value = std::strtol(part.c_str(), &stop, 10);
    if (stop != part.c_str()) out.push_back(int(value));
    if (end == std::string::npos) break;
    start = end + 1;
  }
}

cMinigameDots::cMinigameDots() : cMinigameStateEx(kStateMinigameDots) {
  BindCommand("ClickOnCell", &cMinigameDots::ClickOnCell);
  BindCommand("AutoPrisonerEscape", &cMinigameDots::AutoPrisonerEscape);
  BindCommand("ReleaseDots", &cMinigameDots::ReleaseDots);
  RegisterHandler("ResetMinigame", ResetMinigame);
}

// The cell objects belong to the location's tree.
cMinigameDots::~cMinigameDots() = default;

cObject* cMinigameDots::FindObject(const std::string& objectName) const {
  cGameController* c = GetController();
  cObject* root = c ? c->GetActiveRoot() : nullptr;
  if (!root || objectName.empty()) return nullptr;
  return root->FindChild(objectName, true);
}

// A null object is skipped, so the rules run unchanged on cells that have no scene object.
void cMinigameDots::Send(cObject* object, const char* message) {
  cGameController* c = GetController();
  if (c && object) c->SendMessage(object, message, false);
}

// An empty field has a count of 0 and fails for whatever index, so this one test covers both a
// missing template and a bad start position.
bool cMinigameDots::IsPlayable() const {
  return prisonerCell >= 0 && prisonerCell < CellCount();
}

void cMinigameDots::ResetField() {
  cells.clear();
  path.clear();
  moveTime = 0;
  prisonerCell = 0;
  prisoner = nullptr;
  complete = false;
}

bool cMinigameDots::OnFirstEntry() {
  cMinigameStateEx::OnFirstEntry();
  // The field is built afresh (building it forgets the completion); the solved picture is
  // then laid on it as on a skipped one.
  if (cGameController* c = GetController();
      c && !complete && c->GetFlag(std::string(GetName()) + "_complete")) {
    complete = true;
    started = false;
  }
  return true;
}

bool cMinigameDots::ReleaseDots(enEventType, cObject*) {
  if (cObject* field = FindObject("field")) {
    // Every child of "field" goes, whoever added it. Each is detached before it is deleted, and
    // ResetField has to follow because cells still holds pointers to the deleted objects.
    while (field->GetChildCount() > 0) {
      cObject* child = field->GetChild(field->GetChildCount() - 1);
      field->RemoveChild(child);
      delete child;
    }
  }
  ResetField();
  return true;
}

void cMinigameDots::LoadField(stSettingsNode& settings) {
  // Must run before the values below are set, since ResetField zeroes moveTime and prisonerCell.
  // ReleaseDots uses neither of its arguments.
  ReleaseDots(enEventType(42), nullptr);
  TiXmlNode* node = settings.node;
  firstRowShort = true;
  prisonerStart = 1;
  int fieldRows = 1, fieldCols = 1;
  cellWidth = 80;
  cellHeight = 70;
  cellShift = -20;
  moveTime = 0.4f;
  std::string prisonerName = "prisoner";
  jumpSource = "locations/ce/bonus_game/effects.xml";
  std::string blockedText, templateFile;
  XmlGetBool(node, "first_row_short", firstRowShort);
  XmlGetInt(node, "prisoner_position", prisonerStart);
  XmlGetInt(node, "field_rows", fieldRows);
  XmlGetInt(node, "field_cols", fieldCols);
  XmlGetFloat(node, "cell_width", cellWidth);
  XmlGetFloat(node, "cell_height", cellHeight);
  XmlGetFloat(node, "cell_shift", cellShift);
  XmlGetFloat(node, "move_time", moveTime);
  XmlGetString(node, "prisoner_object", prisonerName);
  XmlGetString(node, "jump_source", jumpSource);
  XmlGetString(node, "blocked_cells", blockedText);
  XmlGetString(node, "cell_template", templateFile);
  // A negative size would make no frame at all.
  rows = std::max(fieldRows, 0) + 2;
  // The frame adds one column on each side: field_cols 6 gives 8 columns, with columns 1 to 6
  // inside the frame.
  columns = std::max(fieldCols, 0) + 2;
  prisonerCell = prisonerStart;
  prisoner = FindObject(prisonerName);
  std::vector<int> blocked;
  SplitNumbers(blockedText, ',', blocked);
  BuildField(templateFile);
  // Leaving here keeps the code below from indexing cells with a start position that does not
  // exist.
  if (!IsPlayable()) {
    RO50::pfWriteDbg("%s: prisoner_position %d is not a cell of the field (%d cells); no turns\n",
                     GetName(), prisonerStart, CellCount());
    return;
  }
  if (prisoner && cells[prisonerStart].object)
    prisoner->SetPosition(cells[prisonerStart].object->GetPosition());
  cSoundManager* sounds = gApplication->soundManager;
  const bool soundsOn = sounds && sounds->IsEngineEnabled();
  // The initial blocks use the same message as a player's click, so the engine is switched off
  // while they are laid. Its former state is put back afterwards, which leaves sounds off if they
  // were off before.
  if (sounds) sounds->SetEngineEnabled(false);
  for (int n : blocked) {
    if (n < 0 || n >= CellCount() || n == prisonerStart) continue;
    // Setting initialState as well makes ResetCells bring these blocks back, unlike the ones the
    // player adds.
    cells[n].state = cells[n].initialState = kDotsBlocked;
    Send(cells[n].object, "$make_blocked");
  }
  if (sounds) sounds->SetEngineEnabled(soundsOn);
}

void cMinigameDots::BuildField(const std::string& templateFile) {
  cells.clear();
  stXmlDocument doc;
  TiXmlNode* templateNode = nullptr;
  if (XmlLoadDocument(doc, templateFile)) templateNode = XmlFindPath(doc, "root/object");
  if (!templateNode) {
    RO50::pfWriteDbg("%s: cell template '%s' does not load; no cells\n", GetName(),
                     templateFile.c_str());
    XmlReleaseDocument(doc);
    return;
  }
  cObject* field = FindObject("field");
  if (!field) RO50::pfWriteDbg("%s: no 'field' object; the cells stay unseen\n", GetName());
  // The template is read into one model and copied for each cell, so its XML is parsed once
  // however large the field is.
  cObject model;
  model.LoadFromXml(&doc, templateNode);
  const int R = rows, K = columns;
  cells.reserve(size_t(K) * size_t(R));
  for (int j = 0; j < K; ++j) {
    // With firstRowShort the odd columns are the raised ones, without it the even ones.
    const bool shifted = (j % 2 == 1) == firstRowShort;
    for (int i = 0; i < R; ++i) {
      const int index = j * R + i;
      stDotsCell cell;
      // With 5 rows and firstRowShort, column 1 holds cells 5 to 9: 5 and 9 are frame, 6 is lost
      // to the raised column, and 7 and 8 stay empty.
      const bool border = i == 0 || j == 0 || i == R - 1 || j == K - 1 || (shifted && i == 1);
      cell.state = border ? kDotsOutside : kDotsEmpty;
      // Comes after the border test, so the start cell is the prisoner's even when it lies on the
      // frame.
      if (index == prisonerStart) cell.state = kDotsPrisoner;
      cell.initialState = cell.state;
      // The side columns are half a cell off, so the diagonal neighbours depend on which kind of
      // column this is. With 5 rows, cell 12 in a lower column gets 11, 17, 18, 13, 8, 7, while
      // cell 7 in the raised column beside it gets 6, 11, 12, 8, 2, 1. The two lists agree: 12 is
      // bottom_right of 7, and 7 is top_left of 12.
      const int straight[6] = {index - 1, index + R,     index + R + 1,
                               index + 1, index + 1 - R, index - R};
      const int lifted[6] = {index - 1, index + R - 1, index + R,
                             index + 1, index - R,     index - R - 1};
      for (int k = 0; k < 6; ++k) cell.neighbours[k] = shifted ? lifted[k] : straight[k];
      if (field) {
        auto* object = new cObject();
        object->CopyFrom(model);
        object->SetName(std::to_string(index));
        object->SetSavingEnabled(false);
        Send(object, InitMessage(cell.state));
        // With the default sizes columns are 80 - 20 = 60 apart, so row 2 of raised column 1
        // stands at (60, 140 - 35) = (60, 105).
        object->SetPosition(TVec2((cellWidth + cellShift) * float(j),
                                  cellHeight * float(i) - (shifted ? cellHeight * 0.5f : 0.0f)));
        object->LoadResources();
        field->AddChild(object, true);
        cell.object = object;
      }
      cells.push_back(cell);
    }
  }
  XmlReleaseDocument(doc);
}

void cMinigameDots::ResetCells() {
  for (stDotsCell& cell : cells) {
    cell.state = cell.initialState;
    Send(cell.object, "$clear");
    Send(cell.object, InitMessage(cell.state));
  }
  // The stored way starts at the cell the prisoner is about to leave, so it cannot be kept.
  path.clear();
  prisonerCell = prisonerStart;
  if (prisoner) {
    prisoner->AttachController(nullptr, false);
    if (IsPlayable() && cells[prisonerCell].object)
      prisoner->SetPosition(cells[prisonerCell].object->GetPosition());
  }
}

bool cMinigameDots::ResetMinigame(enEventType event, cObject* sender) {
  // A static handler has no object of its own and asks for the running game; the base's reset
  // follows whether or not there is one.
  if (auto* game = Current<cMinigameDots>()) game->ResetCells();
  return cMinigameState::ResetMinigame(event, sender);
}

// A path that is not cut need not be searched again: blocking a cell elsewhere cannot make another
// way shorter, and the rest of a shortest way is itself shortest.
bool cMinigameDots::IsPathOpen() const {
  if (path.empty()) return false;
  for (int index : path)
    if (index < 0 || index >= CellCount() || cells[index].state == kDotsBlocked) return false;
  return true;
}

// Breadth first from the border inward: every empty cell learns its number of steps to the
// nearest border cell along the neighbour lists, and the prisoner then walks down those
// numbers taking the first direction that comes one nearer. That gives the shortest way that
// comes first in direction order, in time linear in the field.
void cMinigameDots::FindEscapePath() {
  path.clear();
  if (!IsPlayable()) return;
  const int count = CellCount();
  auto valid = [count](int n) { return n >= 0 && n < count; };
  // Who steps onto whom: an edge c -> n for every empty cell (and the prisoner's) c.
  std::vector<std::vector<int>> arrivals(static_cast<size_t>(count));
  for (int c = 0; c < count; ++c) {
    if (cells[c].state != kDotsEmpty && c != prisonerCell) continue;
    // The neighbour lists are turned round here because the search runs from the border inward and
    // must ask which cells lead to n.
    for (int n : cells[c].neighbours)
      if (valid(n)) arrivals[size_t(n)].push_back(c);
  }
  const unsigned kUnreached = ~0u;
  for (stDotsCell& cell : cells) cell.distance = kUnreached;
  std::deque<int> queue;
  for (int c = 0; c < count; ++c)
    if (cells[c].state == kDotsOutside) {
      cells[c].distance = 0;
      queue.push_back(c);
    }
  while (!queue.empty()) {
    const int n = queue.front();
    queue.pop_front();
    for (int c : arrivals[size_t(n)]) {
      // The queue hands out cells in order of distance, so the first number a cell gets is its
      // smallest.
      if (cells[c].distance != kUnreached) continue;
      cells[c].distance = cells[n].distance + 1;
      // The prisoner's cell is a start, never a way through.
      if (c != prisonerCell) queue.push_back(c);
    }
  }
  if (cells[prisonerCell].distance == kUnreached) return;
  int current = prisonerCell;
  path.push_back(current);
  while (cells[current].distance > 0) {
    int next = -1;
    for (int n : cells[current].neighbours) {
      if (!valid(n) || n == prisonerCell) continue;
      const int state = cells[n].state;
      if (state != kDotsEmpty && state != kDotsOutside) continue;
      // An unreached neighbour cannot match: ~0u + 1 wraps to 0, while the current distance is at
      // least 1 inside this loop. A prisoner at distance 3 ends with a path of 4 cells, its own
      // included.
      if (cells[n].distance + 1 == cells[current].distance) {
        next = n;
        break;
      }
    }
    if (next < 0) break;  // cannot happen: a nearer neighbour set the distance
    path.push_back(next);
    current = next;
  }
  for (stDotsCell& cell : cells) cell.distance = kUnreached;
}

void cMinigameDots::ShowSolved() {
  if (!IsPlayable()) return;
  FindEscapePath();
  // The search serves only as a test here: a way out has at least two cells, the prisoner's and
  // the next one.
  const bool trapped = path.size() < 2;
  path.clear();
  if (trapped) return;
  for (int next : cells[size_t(prisonerCell)].neighbours) {
    if (next < 0 || next >= CellCount() || cells[size_t(next)].state != kDotsEmpty) continue;
    cells[size_t(next)].state = kDotsBlocked;
    Send(cells[size_t(next)].object, "$make_blocked");
  }
}

bool cMinigameDots::ClickOnCell(enEventType event, cObject* cell) {
  // A field without a prisoner's cell takes no turns. After the escape a click still blocks
  // its cell (the content's reset puts it back); the turn that follows has no step left. A
  // trapped prisoner's field stays as it was solved.
  if (!IsPlayable() || complete) return true;
  for (stDotsCell& c : cells) {
    // A null, blocked or occupied cell changes nothing here, yet the prisoner still takes its turn
    // below.
    if (cell && c.object == cell && c.state == kDotsEmpty) {
      c.state = kDotsBlocked;
      Send(cell, "$make_blocked");
      break;
    }
  }
  return AutoPrisonerEscape(event, cell);
}

// Going from 12 to 18 in a five-row field finds k = 2, hence "bottom_right" and the message
// "$bottom_right". A target that is no neighbour falls back to "top".
void cMinigameDots::MovePrisoner(int from, int to) {
  if (!prisoner) return;
  int k = 0;
  while (k < 6 && cells[from].neighbours[k] != to) ++k;
  const char* direction = gDotsDirections[k < 6 ? k : 0];
  if (!jumpSource.empty()) {
    if (cTransformationController* jump = cTransformationController::Load(jumpSource, direction)) {
      jump->SetLoop(false);
      prisoner->AttachController(jump, true);
    }
  }
  Send(prisoner, (std::string("$") + direction).c_str());
}

bool cMinigameDots::AutoPrisonerEscape(enEventType, cObject* sender) {
  if (!IsPlayable()) return true;
  if (!IsPathOpen()) {
    FindEscapePath();
    // A short path straight after a search means no way out, so the player has won. A short path
    // that was still open, handled below, means the prisoner has already arrived.
    if (path.size() < 2) {
      Complete(sender);
      return true;
    }
  } else if (path.size() < 2) {
    // The prisoner stands at the end of its way: nothing left to walk.
    return true;
  }
  const int from = prisonerCell;
  cells[from].state = kDotsEmpty;
  Send(cells[from].object, "$prisoner_out");
  // Dropping the cell just left keeps the prisoner's cell at the front; the path had at least two
  // entries, so front() is valid.
  path.erase(path.begin());
  prisonerCell = path.front();
  MovePrisoner(from, prisonerCell);
  stDotsCell& arrived = cells[prisonerCell];
  arrived.state = kDotsPrisoner;
  Send(arrived.object, "$prisoner_in");
  if (jumpSource.empty() && prisoner && arrived.object)
    prisoner->AnimateChannel(1, moveTime, false, false, false, arrived.object->GetPosition());
  // Two entries left means one more step reaches the border. A path of 4 shrinks to 3, then to 2,
  // which fires this event, then to 1 on the border, which fires OnFail below.
  if (path.size() == 2 && prisoner) prisoner->OnEvent(OnSuccess, false);
  // Asks initialState because state was overwritten with kDotsPrisoner a few lines above.
  if (arrived.initialState == kDotsOutside) {
    cGameController* c = GetController();
    if (cObject* location = c ? c->GetCurrentLocationRoot() : nullptr)
      location->OnEvent(OnFail, false);
  }
  return true;
}
