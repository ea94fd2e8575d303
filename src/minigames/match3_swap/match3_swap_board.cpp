// The swap game's board: the cell objects framed by artwork chosen from the shape around each
// cell, the ice overlays and dirt layers, the pool of chip objects, and the first fill that
// avoids ready-made runs.
#include <algorithm>
#include <cstdio>

#include "app/application.h"
#include "game/game_controller.h"
#include "minigames/match3_swap/match3_swap_state.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "xml/xml_helpers.h"

namespace {

constexpr size_t kMaxDirtGraphics = 255;
// Bounds the redraws in FillField. If all ten draws would make a run, the last one is kept, so the
// fill ends even with a single chip kind.
constexpr int kMaxFillDraws = 10;

// CellName("cell_%dx%d", 3, 1) gives "cell_3x1". The format must take exactly two ints; longer
// text is cut to the buffer.
std::string CellName(const char* format, int x, int y) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x, y);
  return buffer;
}

// Shortens a piece by n pixels at its right or bottom end.
void Shorten(cGraphics* piece, int n, bool atRight) {
  // Starts from the current rectangle, so a second call trims again: with bottom at 40 and n 6, it
  // goes to 34 and then 28. FrameCellSides relies on this when both ends of a side have to give
  // way.
  RO50::TRect rect = piece->GetSourceRect();
  if (atRight)
    rect.right -= n;
  else
    rect.bottom -= n;
  piece->SetTextureRect(rect);
}

}  // namespace

// A non-zero seed draws from the game's own generator, so the number and order of calls decide the
// board. Adding, dropping or moving a draw changes every later choice of a seeded game.
uint32_t cMinigameMatch3Swap::Draw32() {
  return seed != 0 ? seededRandom.Rand32() : gApplication->random.Rand32();
}

bool cMinigameMatch3Swap::Inside(int x, int y) const {
  return level && x >= 0 && y >= 0 && x < level->width && y < level->height;
}

cObject* cMinigameMatch3Swap::CellAt(int x, int y) const {
  if (!Inside(x, y)) return nullptr;
  const size_t i = size_t(y) * size_t(level->width) + size_t(x);
  // Cells are stored row by row: at width 8, (3, 2) is entry 19. The size check matters while
  // BuildField is still appending, when later cells have no entry yet.
  return i < cells.size() ? cells[i] : nullptr;
}

// Children are ordered by dirtOnTop: with dirt on top the chip is child 0, otherwise the last
// child. In a cell with dirt and no chip this returns the dirt layer, which is why ChipOf counts
// the children first.
cObject* cMinigameMatch3Swap::FrontChild(cObject* cell) const {
  if (!cell || cell->GetChildCount() == 0) return nullptr;
  return dirtOnTop ? cell->GetChild(0) : cell->GetChild(cell->GetChildCount() - 1);
}

cObject* cMinigameMatch3Swap::ChipOf(cObject* cell) const {
  if (!cell) return nullptr;
  // The dirt layer is a child too and must not pass for a chip: one child that is dirt gives 1 >
  // 1, so null; dirt plus a chip gives 2 > 1.
  const size_t dirt = cell->FindChild("dirt_container", false) ? 1 : 0;
  return cell->GetChildCount() > dirt ? FrontChild(cell) : nullptr;
}

cObject* cMinigameMatch3Swap::GetChipAt(int x, int y) const { return ChipOf(CellAt(x, y)); }

// -1 stands for null and for objects that are not chips, so the result can be compared with a real
// tag without a null check.
int cMinigameMatch3Swap::TagOf(const cObject* object) {
  const auto* chip = dynamic_cast<const cMatch3Chip*>(object);
  return chip ? chip->tag : -1;
}

bool cMinigameMatch3Swap::IsAnimating(const cObject* object) {
  const cTransformationController* c = object ? object->GetController() : nullptr;
  return c && !c->IsFinished();
}

cGraphics* cMinigameMatch3Swap::MakeCellPiece(int kind, bool inverted) {
  const std::vector<TiXmlNode*>& list = pieceLists[size_t(kind)];
  if (list.empty()) {
    // One bit per kind, so each empty list is reported once and not for every cell that asks for
    // it.
    if (m_emptyPiecesReported & (1u << kind)) return nullptr;
    m_emptyPiecesReported |= 1u << kind;
    pfWriteDbg("minigame_match3swap: the cell artwork has no '%s' piece\n", kPieceNames[kind]);
    return nullptr;
  }
  TiXmlNode* element = list[Draw32() % list.size()];
  // Only the two left corners have an inverted variant; other kinds, or an empty inverted list,
  // fall back to the normal piece.
  const int invKind = kind == kTopLeft ? kTopLeftInv : kind == kBottomLeft ? kBottomLeftInv : -1;
  if (inverted && invKind >= 0 && !pieceLists[size_t(invKind)].empty()) {
    const std::vector<TiXmlNode*>& inv = pieceLists[size_t(invKind)];
    // An inverted piece costs two draws, as the normal variant was already drawn above. Skipping
    // the first would shift the random sequence of seeded boards.
    element = inv[Draw32() % inv.size()];
  }
  auto* piece = new cGraphics();
  piece->LoadFromXml(SettingsDocument(), element);
  piece->LoadResources();
  // The caller takes over the new piece and has to attach it to an object.
  return piece;
}

// Answers from the class list, which is complete before any cell object exists. Outside the board
// and a hole both give false, so the board's edge and a hole's edge are framed alike.
bool cMinigameMatch3Swap::HoldsCell(int x, int y) const {
  if (!Inside(x, y)) return false;
  const size_t n = size_t(y) * size_t(level->width) + size_t(x);
  return n < liveClasses.size() && liveClasses[n] > kMatch3Hole;
}

// Appends to cells and frostObjects and computes the index from x and y, so both lists must be
// empty on entry. Otherwise CellAt would find the wrong objects.
void cMinigameMatch3Swap::BuildField() {
  stXmlDocument* doc = SettingsDocument();
  TiXmlNode* frozen = nullptr;
  TiXmlNode* dirty = nullptr;
  // The dirt layer of every dirty cell copies this object's graphics.
  std::unique_ptr<cObject> dirtPrototype;
  if (doc) {
    frozen = XmlFindPath(*doc, (GetSettingsPath() + "/frozen_cell").c_str());
    dirty = XmlFindPath(*doc, (GetSettingsPath() + "/dirty_cell").c_str());
    if (dirty) {
      dirtPrototype = std::make_unique<cObject>();
      dirtPrototype->LoadFromXml(doc, dirty);
    }
  }
  // Row by row; a hole keeps its place in both lists with null. The pieces are drawn at
  // random in this order, so that a seeded game builds the same board.
  for (int y = 0; y < level->height; ++y) {
    for (int x = 0; x < level->width; ++x) {
      const size_t index = size_t(y) * size_t(level->width) + size_t(x);
      // A position past the end of the class list counts as a hole.
      const int cellClass = index < liveClasses.size() ? liveClasses[index] : kMatch3Hole;
      if (cellClass <= kMatch3Hole) {
        cells.push_back(nullptr);
        frostObjects.push_back(nullptr);
        continue;
      }
      AddCentrePiece(x, y);
      cObject* cell = MakeFramedCell(x, y);
      cells.push_back(cell);
      frostObjects.push_back((cellClass == kMatch3CrackedIce || cellClass == kMatch3Ice) && frozen
                                 ? MakeFrost(x, y, cellClass == kMatch3CrackedIce, frozen)
                                 : nullptr);
      // Comes after MakeFramedCell, because the layer and its event handlers are attached to the
      // finished cell.
      if ((cellClass == kMatch3Dirt || cellClass == kMatch3DoubleDirt) && dirty && dirtPrototype)
        AddDirtLayer(*cell, cellClass == kMatch3DoubleDirt, dirty, *dirtPrototype);
    }
  }
}

void cMinigameMatch3Swap::AddCentrePiece(int x, int y) {
  cGraphics* centre = MakeCellPiece(kCenter, false);
  if (!centre) return;
  const float size = level->cellSize;
  const RO50::TVec2 pivot(centre->GetWidth() * 0.5f, centre->GetHeight() * 0.5f);
  centre->SetPivot(pivot);
  // The pivot is in the middle of the piece, so it is added back to keep the top left corner on
  // the cell's corner: x 2, size 64 and a piece 64 wide give 128 + 32 = 160. The piece belongs to
  // gameField, not to the cell, and m_centrePieces only remembers it.
  centre->SetPosition(RO50::TVec2(x * size + pivot.x, y * size + pivot.y));
  gameField->AddGraphics(centre, true);
  m_centrePieces.push_back(centre);
}

cObject* cMinigameMatch3Swap::MakeFramedCell(int x, int y) {
  const float size = level->cellSize;
  auto* cell = new cObject();
  if (cell->IsEnabled()) cell->SetEnabled(false, false);
  cell->SetName(CellName("cell_%dx%d", x, y));
  // Sides come before inner corners, and both draw random pieces, so swapping these calls changes
  // a seeded board. Their coordinates are the cell's own, independent of the position set below.
  FrameCellSides(*cell, x, y);
  AddInnerCorners(*cell, x, y);
  cell->SetPosition(RO50::TVec2(x * size, y * size));
  cell->SetSavingEnabled(false);
  cell->LoadResources();
  gameField->AddChild(cell, true);
  return cell;
}

namespace {
// Adds the piece (null: nothing) to the cell at (px, py) in the cell's own coordinates.
cGraphics* AddPiece(cObject& cell, cGraphics* piece, float px, float py) {
  // Null passes straight through, so callers can add a piece and test the result in one condition.
  if (!piece) return piece;
  piece->SetPosition(RO50::TVec2(px, py));
  cell.AddGraphics(piece, true);
  return piece;
}
}  // namespace

void cMinigameMatch3Swap::FrameCellSides(cObject& cell, int x, int y) {
  // Neighbours to the right and below are not built yet: the classes answer for them. A side
  // piece that meets a neighbour's frame around a corner is shortened by its own thickness.
  const float size = level->cellSize;
  // The strip lies outside the cell, its right edge on x 0. With a cell of 64, a strip 64 high and
  // 8 wide, and both left diagonals present, it starts at y 8 and is cut twice to 48, ending at
  // 56: it clears 8 at each end.
  if (!HoldsCell(x - 1, y)) {
    if (cGraphics* piece = MakeCellPiece(kLeft, false)) {
      const int w = piece->GetWidth();
      AddPiece(cell, piece, float(-w), 0);
      // Moving the start down by w would push the far end out by w, so the same amount is cut off
      // the bottom.
      if (HoldsCell(x - 1, y - 1)) {
        piece->SetPosition(RO50::TVec2(float(-w), float(w)));
        Shorten(piece, w, false);
      }
      if (HoldsCell(x - 1, y + 1)) Shorten(piece, w, false);
    }
    // An outer corner needs the side, the diagonal and the cell above all empty; with any of them
    // present, the frame runs on or turns inwards instead.
    if (!HoldsCell(x - 1, y - 1) && !HoldsCell(x, y - 1))
      if (cGraphics* piece = MakeCellPiece(kTopLeft, false))
        AddPiece(cell, piece, float(-piece->GetWidth()), float(-piece->GetHeight()));
    if (!HoldsCell(x - 1, y + 1) && !HoldsCell(x, y + 1))
      if (cGraphics* piece = MakeCellPiece(kBottomLeft, false))
        AddPiece(cell, piece, float(-piece->GetWidth()), size);
  }
  // The left side mirrored: the strip starts at x = size, so only y changes when an end gives way.
  if (!HoldsCell(x + 1, y)) {
    if (cGraphics* piece = MakeCellPiece(kRight, false)) {
      const int w = piece->GetWidth();
      AddPiece(cell, piece, size, 0);
      if (HoldsCell(x + 1, y - 1)) {
        piece->SetPosition(RO50::TVec2(size, float(w)));
        Shorten(piece, w, false);
      }
      if (HoldsCell(x + 1, y + 1)) Shorten(piece, w, false);
    }
    if (!HoldsCell(x + 1, y - 1) && !HoldsCell(x, y - 1))
      if (cGraphics* piece = MakeCellPiece(kTopRight, false))
        AddPiece(cell, piece, size, float(-piece->GetHeight()));
    if (!HoldsCell(x + 1, y + 1) && !HoldsCell(x, y + 1))
      if (cGraphics* piece = MakeCellPiece(kBottomRight, false)) AddPiece(cell, piece, size, size);
  }
  // Thickness is now the height, and the ends give way along x: a strip 64 wide and 8 high with a
  // cell at the upper left starts at x 8 and is 56 wide. Outer corners were already added with the
  // left and right sides.
  if (!HoldsCell(x, y - 1))
    if (cGraphics* piece = MakeCellPiece(kTop, false)) {
      const int h = piece->GetHeight();
      AddPiece(cell, piece, 0, float(-h));
      if (HoldsCell(x - 1, y - 1)) {
        piece->SetPosition(RO50::TVec2(float(h), float(-h)));
        Shorten(piece, h, true);
      }
      if (HoldsCell(x + 1, y - 1)) Shorten(piece, h, true);
    }
  if (!HoldsCell(x, y + 1))
    if (cGraphics* piece = MakeCellPiece(kBottom, false)) {
      const int h = piece->GetHeight();
      AddPiece(cell, piece, 0, size);
      if (HoldsCell(x - 1, y + 1)) {
        piece->SetPosition(RO50::TVec2(float(h), size));
        Shorten(piece, h, true);
      }
      if (HoldsCell(x + 1, y + 1)) Shorten(piece, h, true);
    }
}

void cMinigameMatch3Swap::AddInnerCorners(cObject& cell, int x, int y) {
  // Where a diagonal neighbour on the left exists but a side neighbour does not, the frame
  // turns inwards: the corner pieces, mirrored.
  const float size = level->cellSize;
  // Only left diagonals are tested: of two cells that touch diagonally, the right one sees the
  // other on its left, so each such pair is handled once. If both side cells between them are
  // empty, two pieces are added, one for each empty side.
  if (HoldsCell(x - 1, y - 1)) {
    if (!HoldsCell(x, y - 1))
      if (cGraphics* piece = AddPiece(cell, MakeCellPiece(kTopLeft, true), 0, 0))
        piece->SetScale(RO50::TVec2(1, -1));
    if (!HoldsCell(x - 1, y))
      if (cGraphics* piece = AddPiece(cell, MakeCellPiece(kTopLeft, true), 0, 0))
        piece->SetScale(RO50::TVec2(-1, 1));
  }
  if (HoldsCell(x - 1, y + 1)) {
    if (!HoldsCell(x - 1, y))
      if (cGraphics* piece = MakeCellPiece(kBottomLeft, true)) {
        // The negative x scale mirrors the piece into the empty cell on the left; its y is chosen
        // so that it ends at the cell's bottom edge.
        AddPiece(cell, piece, 0, size - float(piece->GetHeight()));
        piece->SetScale(RO50::TVec2(-1, 1));
      }
    if (!HoldsCell(x, y + 1))
      if (cGraphics* piece = MakeCellPiece(kBottomLeft, true)) {
        // The position is one piece height below the edge because the negative y scale makes the
        // piece run upwards, back to the cell's bottom edge.
        AddPiece(cell, piece, 0, size + float(piece->GetHeight()));
        piece->SetScale(RO50::TVec2(1, -1));
      }
  }
}

// The overlay is a child of frozenTiles, not of the cell, yet uses the same cell coordinates.
// BuildField stores it under the cell's index, which is what ties the two together.
cObject* cMinigameMatch3Swap::MakeFrost(int x, int y, bool cracked, TiXmlNode* frozen) {
  const float size = level->cellSize;
  auto* frost = new cObject();
  frost->LoadFromXml(SettingsDocument(), frozen);
  frost->LoadResources();
  frost->SetName(CellName("frost_%dx%d", x, y));
  frost->SetVisible(true, 0, false);
  frost->SetEnabled(true, false);
  frost->SetPosition(RO50::TVec2(x * size, y * size));
  // Cracked ice shows melted: one more hit frees the cell.
  if (cracked) {
    if (cGraphics* g = frost->FindGraphics("melted")) g->SetVisible(true, 0);
    if (cGraphics* g = frost->FindGraphics("frozen")) g->SetVisible(false, 0);
  }
  frozenTiles->AddChild(frost, true);
  return frost;
}

void cMinigameMatch3Swap::AddDirtLayer(cObject& cell, bool twice, TiXmlNode* dirty,
                                      const cObject& prototype) {
  stXmlDocument* doc = SettingsDocument();
  // The event elements are loaded into the cell itself; the layer gets only the graphics.
  XmlForEachChild(dirty, "event", [&cell, doc](TiXmlNode* e) {
    cell.LoadEventElement(doc, e);
    return true;
  });
  auto* layer = new cObject();
  layer->LoadResources();
  layer->SetEnabled(false, false);
  layer->SetVisible(true, 0, false);
  // ChipOf and PlaceDirtLayer find the layer by this exact name; under another name, ChipOf would
  // take the dirt for a chip.
  layer->SetName("dirt_container");
  cell.AddChild(layer, true);
  const tGraphicsList& proto = prototype.GetGraphicsList();
  for (size_t i = 0; i < proto.size() && i < kMaxDirtGraphics; ++i) {
    auto* copy = new cGraphics();
    copy->CopyFrom(*proto[i]);
    layer->AddGraphics(copy, true);
    copy->LoadResources();
  }
  // Only the graphic for this dirt level is switched on; the others keep the visibility copied
  // from the prototype.
  if (cGraphics* g = layer->FindGraphics(twice ? "dirt_x_2" : "dirt")) g->SetVisible(true, 0);
}

cObject* cMinigameMatch3Swap::TakeChipObject(int index, const std::vector<TiXmlNode*>& definitions,
                                            int tag) {
  if (index < 0 || size_t(index) >= definitions.size()) return nullptr;
  // The pool is searched by tag, not by index, because chips and items share it. A match leaves
  // the pool before OnStart runs, so a handler cannot be given the same object again.
  for (size_t i = 0; i < chipPool.size(); ++i) {
    if (TagOf(chipPool[i]) != tag) continue;
    cObject* chip = chipPool[i];
    chipPool.erase(chipPool.begin() + std::ptrdiff_t(i));
    chip->OnEvent(OnStart, false);
    return chip;
  }
  auto* chip = new cMatch3Chip();
  chip->LoadFromXml(SettingsDocument(), definitions[size_t(index)]);
  // Set before the handlers are shared and OnStart is sent. The tag is also how a pooled chip is
  // found again.
  chip->tag = tag;
  ShareChipHandlers(*chip, tag);
  chip->LoadResources();
  chip->OnEvent(OnStart, false);
  return chip;
}

void cMinigameMatch3Swap::PlaceDirtLayer(cObject* cell) {
  if (!cell) return;
  cObject* layer = cell->FindChild("dirt_container", true);
  if (!layer) return;
  // The layer may sit deeper than the cell itself: take it from wherever it is.
  cObject* parent = layer->GetParent();
  if (parent) parent->RemoveChild(layer);
  // Taking the layer out and adding it again restores the order FrontChild expects: the layer
  // after the chip when dirtOnTop is set, before it otherwise.
  cell->AddChild(layer, dirtOnTop);
}

void cMinigameMatch3Swap::PlaceChip(cObject* cell, cObject* chip) {
  if (!cell || !chip) return;
  chip->SetPosition(chip->GetPivot());
  cell->AddChild(chip, true);
  // Has to follow AddChild: the new chip may have landed on the wrong side of the dirt, and ChipOf
  // would then return the layer.
  PlaceDirtLayer(cell);
}

// Treats the cell as if it already held t and looks for three in a row within two cells on each
// side. With tags 2, 2 to the left and t 2 the count reaches 3; with 2, 4 to the left the scan
// stops at the 4 with count 1.
bool cMinigameMatch3Swap::WouldMatch(int x, int y, int t) {
  auto scan = [&](bool row) {
    const int at = row ? x : y;
    const int last = row ? level->width - 1 : level->height - 1;
    int count = 0;
    for (int c = std::max(at - 2, 0); c <= std::min(at + 2, last); ++c) {
      if (c == at) {
        ++count;
        continue;
      }
      const cObject* chip = row ? GetChipAt(c, y) : GetChipAt(x, c);
      // A cell without a chip ends the scan. FillField goes column by column and downwards, so the
      // chips it has just placed lie to the left and above, ahead of this point.
      if (!chip) break;
      if (TagOf(chip) == t)
        ++count;
      else if (count > 0)
        break;
    }
    return count >= 3;
  };
  return scan(true) || scan(false);
}

void cMinigameMatch3Swap::FillField() {
  if (!level) return;
  const int w = level->width;
  const int h = level->height;
  const int chipTypes = ChipTypeCount();
  // Items need a plain cell, so ice and dirt are refused here, while the chip loop below accepts
  // them. The ChipOf test keeps two items out of one cell.
  auto eligible = [this](int x, int y) {
    cObject* cell = CellAt(x, y);
    const size_t i = size_t(y) * size_t(level->width) + size_t(x);
    return cell && !ChipOf(cell) && i < liveClasses.size() && liveClasses[i] == kMatch3Plain;
  };
  for (size_t k = 0; k < level->availableItems.size(); ++k) {
    // Items go into the upper half of the rows; the draw repeats until it hits an empty plain
    // cell, so first make sure there is one.
    const int rows = h / 2;
    int free = 0;
    for (int y = 0; y < rows; ++y)
      for (int x = 0; x < w; ++x) free += eligible(x, y) ? 1 : 0;
    // Also covers a board one row high: rows is then 0, free stays 0, and the draw below does not
    // divide by zero.
    if (free == 0) {
      pfWriteDbg("minigame_match3swap: no empty plain cell in the upper half for item %d\n",
                 int(k));
      continue;
    }
    int x = 0, y = 0;
    do {
      x = int(Draw32() % uint32_t(w));
      y = int(Draw32() % uint32_t(rows));
    } while (!eligible(x, y));
    const int d = level->availableItems[k];
    // Item tags start after the chip tags: with 5 chip types, item 1 gets tag 6. It therefore
    // cannot match a chip in WouldMatch or be taken from the pool as one.
    cObject* item = TakeChipObject(d, itemDefinitions, chipTypes + d);
    if (!item) continue;
    item->SetPosition(item->GetPivot());
    item->OnEvent(OnDrop, false);
    PlaceChip(CellAt(x, y), item);
  }
  // With neither chip types nor a list of allowed chips, the draw below would take a remainder by
  // zero. Items are already placed by then.
  if (chipTypes == 0 && level->availableChips.empty()) return;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      cObject* cell = CellAt(x, y);
      // Filled cells are left alone, so the items placed above survive.
      if (!cell || ChipOf(cell)) continue;
      int t = 0;
      for (int draw = 0; draw < kMaxFillDraws; ++draw) {
        const std::vector<int32_t>& avail = level->availableChips;
        // An empty list allows every chip type. Otherwise the list itself is drawn from, so an
        // entry that appears twice comes up twice as often.
        t = avail.empty() ? int(Draw32() % uint32_t(chipTypes))
                          : avail[Draw32() % uint32_t(avail.size())];
        if (!WouldMatch(x, y, t)) break;
      }
      cObject* chip = TakeChipObject(t, chipDefinitions, t);
      // A tag without a definition gives no chip, and the cell stays empty.
      if (!chip) continue;
      chip->SetPosition(chip->GetPivot());
      chip->OnEvent(OnDrop, false);
      PlaceChip(cell, chip);
    }
  }
}
