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
constexpr int kMaxFillDraws = 10;

std::string CellName(const char* format, int x, int y) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, x, y);
  return buffer;
}

// Shortens a piece by n pixels at its right or bottom end.
void Shorten(cGraphics* piece, int n, bool atRight) {
  RO50::TRect rect = piece->GetSourceRect();
  if (atRight)
    rect.right -= n;
  else
    rect.bottom -= n;
  piece->SetTextureRect(rect);
}

uint32_t Draw32() { return gApplication->random.Rand32(); }

}  // namespace

bool cMinigameMatch3Swap::Inside(int x, int y) const {
  return level && x >= 0 && y >= 0 && x < level->width && y < level->height;
}

cObject* cMinigameMatch3Swap::CellAt(int x, int y) const {
  if (!Inside(x, y)) return nullptr;
  const size_t i = size_t(y) * size_t(level->width) + size_t(x);
  return i < cells.size() ? cells[i] : nullptr;
}

cObject* cMinigameMatch3Swap::FrontChild(cObject* cell) const {
  if (!cell || cell->GetChildCount() == 0) return nullptr;
  return dirtOnTop ? cell->GetChild(0) : cell->GetChild(cell->GetChildCount() - 1);
}

cObject* cMinigameMatch3Swap::ChipOf(cObject* cell) const {
  if (!cell) return nullptr;
  const size_t dirt = cell->FindChild("dirt_container", false) ? 1 : 0;
  return cell->GetChildCount() > dirt ? FrontChild(cell) : nullptr;
}

cObject* cMinigameMatch3Swap::GetChipAt(int x, int y) const { return ChipOf(CellAt(x, y)); }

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
    if (m_emptyPiecesReported & (1u << kind)) return nullptr;
    m_emptyPiecesReported |= 1u << kind;
    pfWriteDbg("minigame_match3swap: the cell artwork has no '%s' piece\n", kPieceNames[kind]);
    return nullptr;
  }
  TiXmlNode* element = list[Draw32() % list.size()];
  const int invKind = kind == kTopLeft ? kTopLeftInv : kind == kBottomLeft ? kBottomLeftInv : -1;
  if (inverted && invKind >= 0 && !pieceLists[size_t(invKind)].empty()) {
    const std::vector<TiXmlNode*>& inv = pieceLists[size_t(invKind)];
    element = inv[Draw32() % inv.size()];
  }
  auto* piece = new cGraphics();
  piece->LoadFromXml(SettingsDocument(), element);
  piece->LoadResources();
  return piece;
}

void cMinigameMatch3Swap::BuildField() {
  stXmlDocument* doc = SettingsDocument();
  TiXmlNode* frozen = nullptr;
  TiXmlNode* dirty = nullptr;
  std::unique_ptr<cObject> dirtPrototype;
  if (doc) {
    frozen = XmlFindPath(*doc, (GetSettingsPath() + "/frozen_cell").c_str());
    dirty = XmlFindPath(*doc, (GetSettingsPath() + "/dirty_cell").c_str());
    if (dirty) {
      dirtPrototype = std::make_unique<cObject>();
      dirtPrototype->LoadFromXml(doc, dirty);
    }
  }
  const float size = level->cellSize;
  for (int y = 0; y < level->height; ++y) {
    for (int x = 0; x < level->width; ++x) {
      const size_t index = size_t(y) * size_t(level->width) + size_t(x);
      const int cellClass = index < liveClasses.size() ? liveClasses[index] : kMatch3Hole;
      if (cellClass <= kMatch3Hole) {
        cells.push_back(nullptr);
        frostObjects.push_back(nullptr);
        continue;
      }
      // Neighbours to the right and below are not built yet: ask the classes.
      auto holds = [&](int nx, int ny) {
        if (!Inside(nx, ny)) return false;
        const size_t n = size_t(ny) * size_t(level->width) + size_t(nx);
        return n < liveClasses.size() && liveClasses[n] > kMatch3Hole;
      };
      auto* cell = new cObject();
      const RO50::TVec2 p(x * size, y * size);
      if (cell->IsEnabled()) cell->SetEnabled(false, false);
      cell->SetName(CellName("cell_%dx%d", x, y));
      auto add = [cell](cGraphics* piece, float px, float py) {
        if (!piece) return piece;
        piece->SetPosition(RO50::TVec2(px, py));
        cell->AddGraphics(piece, true);
        return piece;
      };
      if (cGraphics* centre = MakeCellPiece(kCenter, false)) {
        const RO50::TVec2 pivot(centre->GetWidth() * 0.5f, centre->GetHeight() * 0.5f);
        centre->SetPivot(pivot);
        centre->SetPosition(RO50::TVec2(p.x + pivot.x, p.y + pivot.y));
        gameField->AddGraphics(centre, true);
        m_centrePieces.push_back(centre);
      }
      if (!holds(x - 1, y)) {
        if (cGraphics* piece = MakeCellPiece(kLeft, false)) {
          const int w = piece->GetWidth();
          add(piece, float(-w), 0);
          if (holds(x - 1, y - 1)) {
            piece->SetPosition(RO50::TVec2(float(-w), float(w)));
            Shorten(piece, w, false);
          }
          if (holds(x - 1, y + 1)) Shorten(piece, w, false);
        }
        if (!holds(x - 1, y - 1) && !holds(x, y - 1))
          if (cGraphics* piece = MakeCellPiece(kTopLeft, false))
            add(piece, float(-piece->GetWidth()), float(-piece->GetHeight()));
        if (!holds(x - 1, y + 1) && !holds(x, y + 1))
          if (cGraphics* piece = MakeCellPiece(kBottomLeft, false))
            add(piece, float(-piece->GetWidth()), size);
      }
      if (!holds(x + 1, y)) {
        if (cGraphics* piece = MakeCellPiece(kRight, false)) {
          const int w = piece->GetWidth();
          add(piece, size, 0);
          if (holds(x + 1, y - 1)) {
            piece->SetPosition(RO50::TVec2(size, float(w)));
            Shorten(piece, w, false);
          }
          if (holds(x + 1, y + 1)) Shorten(piece, w, false);
        }
        if (!holds(x + 1, y - 1) && !holds(x, y - 1))
          if (cGraphics* piece = MakeCellPiece(kTopRight, false))
            add(piece, size, float(-piece->GetHeight()));
        if (!holds(x + 1, y + 1) && !holds(x, y + 1))
          if (cGraphics* piece = MakeCellPiece(kBottomRight, false)) add(piece, size, size);
      }
      if (!holds(x, y - 1))
        if (cGraphics* piece = MakeCellPiece(kTop, false)) {
          const int h = piece->GetHeight();
          add(piece, 0, float(-h));
          if (holds(x - 1, y - 1)) {
            piece->SetPosition(RO50::TVec2(float(h), float(-h)));
            Shorten(piece, h, true);
          }
          if (holds(x + 1, y - 1)) Shorten(piece, h, true);
        }
      if (!holds(x, y + 1))
        if (cGraphics* piece = MakeCellPiece(kBottom, false)) {
          const int h = piece->GetHeight();
          add(piece, 0, size);
          if (holds(x - 1, y + 1)) {
            piece->SetPosition(RO50::TVec2(float(h), size));
            Shorten(piece, h, true);
          }
          if (holds(x + 1, y + 1)) Shorten(piece, h, true);
        }
      if (holds(x - 1, y - 1)) {
        if (!holds(x, y - 1))
          if (cGraphics* piece = add(MakeCellPiece(kTopLeft, true), 0, 0))
            piece->SetScale(RO50::TVec2(1, -1));
        if (!holds(x - 1, y))
          if (cGraphics* piece = add(MakeCellPiece(kTopLeft, true), 0, 0))
            piece->SetScale(RO50::TVec2(-1, 1));
      }
      if (holds(x - 1, y + 1)) {
        if (!holds(x - 1, y))
          if (cGraphics* piece = MakeCellPiece(kBottomLeft, true)) {
            add(piece, 0, size - float(piece->GetHeight()));
            piece->SetScale(RO50::TVec2(-1, 1));
          }
        if (!holds(x, y + 1))
          if (cGraphics* piece = MakeCellPiece(kBottomLeft, true)) {
            add(piece, 0, size + float(piece->GetHeight()));
            piece->SetScale(RO50::TVec2(1, -1));
          }
      }
      cell->SetPosition(p);
      cell->SetSavingEnabled(false);
      cell->LoadResources();
      gameField->AddChild(cell, true);
      cells.push_back(cell);

      cObject* frost = nullptr;
      if ((cellClass == kMatch3CrackedIce || cellClass == kMatch3Ice) && frozen) {
        frost = new cObject();
        frost->LoadFromXml(doc, frozen);
        frost->LoadResources();
        frost->SetName(CellName("frost_%dx%d", x, y));
        frost->SetVisible(true, 0, false);
        frost->SetEnabled(true, false);
        frost->SetPosition(p);
        if (cellClass == kMatch3CrackedIce) {
          if (cGraphics* g = frost->FindGraphics("melted")) g->SetVisible(true, 0);
          if (cGraphics* g = frost->FindGraphics("frozen")) g->SetVisible(false, 0);
        }
        frozenTiles->AddChild(frost, true);
      }
      frostObjects.push_back(frost);

      if ((cellClass == kMatch3Dirt || cellClass == kMatch3DoubleDirt) && dirty && dirtPrototype) {
        XmlForEachChild(dirty, "event", [cell, doc](TiXmlNode* e) {
          cell->LoadEventElement(doc, e);
          return true;
        });
        auto* layer = new cObject();
        layer->LoadResources();
        layer->SetEnabled(false, false);
        layer->SetVisible(true, 0, false);
        layer->SetName("dirt_container");
        cell->AddChild(layer, true);
        const tGraphicsList& proto = dirtPrototype->GetGraphicsList();
        for (size_t i = 0; i < proto.size() && i < kMaxDirtGraphics; ++i) {
          auto* copy = new cGraphics();
          copy->CopyFrom(*proto[i]);
          layer->AddGraphics(copy, true);
          copy->LoadResources();
        }
        if (cGraphics* g = layer->FindGraphics(cellClass == kMatch3Dirt ? "dirt" : "dirt_x_2"))
          g->SetVisible(true, 0);
      }
    }
  }
}

cObject* cMinigameMatch3Swap::TakeChipObject(int index, const std::vector<TiXmlNode*>& definitions,
                                            int tag) {
  if (index < 0 || size_t(index) >= definitions.size()) return nullptr;
  for (size_t i = 0; i < chipPool.size(); ++i) {
    if (TagOf(chipPool[i]) != tag) continue;
    cObject* chip = chipPool[i];
    chipPool.erase(chipPool.begin() + std::ptrdiff_t(i));
    chip->OnEvent(OnStart, false);
    return chip;
  }
  auto* chip = new cMatch3Chip();
  chip->LoadFromXml(SettingsDocument(), definitions[size_t(index)]);
  chip->tag = tag;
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
  cell->AddChild(layer, dirtOnTop);
}

void cMinigameMatch3Swap::PlaceChip(cObject* cell, cObject* chip) {
  if (!cell || !chip) return;
  chip->SetPosition(chip->GetPivot());
  cell->AddChild(chip, true);
  PlaceDirtLayer(cell);
}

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
    cObject* item = TakeChipObject(d, itemDefinitions, chipTypes + d);
    if (!item) continue;
    item->SetPosition(item->GetPivot());
    item->OnEvent(OnDrop, false);
    PlaceChip(CellAt(x, y), item);
  }
  if (chipTypes == 0 && level->availableChips.empty()) return;
  for (int x = 0; x < w; ++x) {
    for (int y = 0; y < h; ++y) {
      cObject* cell = CellAt(x, y);
      if (!cell || ChipOf(cell)) continue;
      int t = 0;
      for (int draw = 0; draw < kMaxFillDraws; ++draw) {
        const std::vector<int32_t>& avail = level->availableChips;
        t = avail.empty() ? int(Draw32() % uint32_t(chipTypes))
                          : avail[Draw32() % uint32_t(avail.size())];
        if (!WouldMatch(x, y, t)) break;
      }
      cObject* chip = TakeChipObject(t, chipDefinitions, t);
      if (!chip) continue;
      chip->SetPosition(chip->GetPivot());
      chip->OnEvent(OnDrop, false);
      PlaceChip(cell, chip);
    }
  }
}
