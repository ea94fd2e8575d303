// The swap game's frame: construction, entry, the level and its binding to the screen, the
// order of work in each frame, the reset of a new game and the hint command.
#include "minigames/match3_swap/match3_swap_state.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object_file_pictures.h"
#include "states/play_state.h"
#include "xml/xml_helpers.h"

namespace {

// Every picture of the tree takes no pointer: the objects under it get the presses.
void LetPointerThrough(cObject* object) {
  if (!object) return;
  for (size_t i = 0; i < object->GetGraphicsCount(); ++i)
    if (cGraphics* g = object->GetGraphics(i)) g->SetEnabled(false);
  for (cObject* child : object->GetChildren()) LetPointerThrough(child);
}

}  // namespace

const char* const cMinigameMatch3Swap::kPieceNames[kPieceKinds] = {
    "center", "left",   "top_left",    "top",          "top_right",      "right",
    "bottom_right", "bottom", "bottom_left", "top_left_inv", "bottom_left_inv"};

cMinigameMatch3Swap::cMinigameMatch3Swap() : cMinigameState(kStateMinigameMatch3Swap) {
  BindCommand("ClickOnChip", &cMinigameMatch3Swap::ClickOnChip);
  BindCommand("DeleteChip", &cMinigameMatch3Swap::DeleteChip);
  BindCommand("DeleteFx", &cMinigameMatch3Swap::DeleteFx);
  BindCommand("CleanField", &cMinigameMatch3Swap::CleanField);
  RegisterHandler("ShowHint", ShowHint);
  name = "minigame_match3swap";
  for (cObject** slot : {&gameField, &fieldBlocker, &fxLayer, &frozenTiles, &gameHint,
                         &m_piecesOwner})
    WatchObjectPointer(slot);
}

cMinigameMatch3Swap::~cMinigameMatch3Swap() {
  // The state dies after the controller and the scene trees: only what it owns goes, and the
  // base's reset (which reaches into the GUI) does not run.
  for (cObject* chip : chipPool) delete chip;
  chipPool.clear();
  for (cObject** slot : {&gameField, &fieldBlocker, &fxLayer, &frozenTiles, &gameHint,
                         &m_piecesOwner})
    UnwatchObjectPointer(slot);
}

stXmlDocument* cMinigameMatch3Swap::SettingsDocument() const {
  cGameController* c = GetController();
  return c && c->gameSettings.loaded ? &c->gameSettings : nullptr;
}

void cMinigameMatch3Swap::SendToActiveRoot(const char* message) {
  cGameController* c = GetController();
  if (!c) return;
  if (cObject* root = c->GetActiveRoot()) c->SendMessage(root, message, false);
}

void cMinigameMatch3Swap::Enter() {
  if (active) {
    cleaning = false;
    return;
  }
  cMinigameState::Enter();
}

bool cMinigameMatch3Swap::OnFirstEntry() {
  // Nothing of the state is saved: the completion flag, saved with the play-through, is the
  // record that the board was solved, and a restarted game enters it solved (a replay's
  // flags are its own: it plays the board afresh).
  if (cGameController* c = GetController();
      c && !complete && c->GetFlag(std::string(GetName()) + "_complete")) {
    complete = true;
    started = false;
  }
  stXmlDocument* doc = SettingsDocument();
  if (doc) {
    if (TiXmlNode* node = XmlFindPath(*doc, GetSettingsPath().c_str())) {
      XmlGetFloat(node, "chip_fall_time", fallTime);
      XmlGetFloat(node, "chip_swap_time", swapTime);
      XmlGetFloat(node, "chip_die_time", dieTime);
      XmlGetBool(node, "random_hint", randomHint);
      XmlGetBool(node, "keep_dirt_on_top", dirtOnTop);
      XmlGetInt(node, "seed", seed);
      XmlForEachChild(node, "chip", [this](TiXmlNode* e) {
        chipDefinitions.push_back(e);
        return true;
      });
      XmlForEachChild(node, "item", [this](TiXmlNode* e) {
        itemDefinitions.push_back(e);
        return true;
      });
      XmlForEachChild(node, "chip_fx", [this](TiXmlNode* e) {
        std::string fxName;
        if (XmlGetString(e, "name", fxName) && !fxName.empty()) chipEffects.emplace(fxName, e);
        return true;
      });
      if (TiXmlNode* cell = XmlFindPath(node, "cell"))
        for (int kind = 0; kind < kPieceKinds; ++kind)
          XmlCollectChildren(doc, cell, kPieceNames[kind], pieceLists[size_t(kind)]);
      LoadLevel(XmlFindPath(node, "scene"));
    }
  }
  return true;
}

void cMinigameMatch3Swap::OnEntry(bool firstEntry) {
  // The screen's tree was made anew (a loaded game): the board goes into the new one.
  if (!firstEntry && level && !gameField) BindScene();
  counters.assign(chipDefinitions.size() + itemDefinitions.size(), 0);
  cleaning = false;
}

void cMinigameMatch3Swap::LoadLevel(TiXmlNode* scene) {
  if (!scene) return;
  level = m_preparedLevel ? std::move(m_preparedLevel)
                          : ReadLevel(scene, chipDefinitions.size(), itemDefinitions.size());
  // Without its classes the board cannot be indexed: no level, the state stays idle.
  if (level) BindScene();
}

std::unique_ptr<stMatch3SwapLevel> cMinigameMatch3Swap::ReadLevel(TiXmlNode* scene, size_t chips,
                                                                  size_t items) const {
  if (!scene) return nullptr;
  auto out = std::make_unique<stMatch3SwapLevel>();
  out->goalType = 0;
  XmlGetFloat(scene, "cell_size", out->cellSize);
  XmlGetInt(scene, "type", out->goalType);
  XmlGetFloat(scene, "help_time", out->helpTime);
  if (!ReadForm(scene, *out)) {
    std::string form;
    XmlGetString(scene, "form", form);
    pfWriteDbg("minigame_match3swap: form image '%s' cannot be read; no board\n", form.c_str());
    return nullptr;
  }
  std::string list;
  if (XmlGetString(scene, "available_chips", list))
    out->availableChips = ParseMatch3IndexList(list, chips);
  if (XmlGetString(scene, "available_items", list))
    out->availableItems = ParseMatch3IndexList(list, items);
  if (XmlGetString(scene, "goal_chips_number", list))
    out->goalCounts = ParseMatch3GoalCounts(list, chips);
  return out;
}

bool cMinigameMatch3Swap::ReadForm(TiXmlNode* scene, stMatch3SwapLevel& out) const {
  std::string form;
  if (!scene || !XmlGetString(scene, "form", form) || form.empty()) return false;
  if (cGameController* c = GetController()) c->ResolveLocationPath(form);
  std::shared_ptr<RO50::TTexture> texture = RO50::TTexture::Get(form);
  int pitch = 0;
  const uint32_t* pixels =
      texture && texture->LoadNow() ? texture->Lock(RO50::TTexture::kLockRead, pitch) : nullptr;
  if (!pixels) return false;
  out.width = texture->GetWidth();
  out.height = texture->GetHeight();
  ReadMatch3Form(pixels, out.width, out.height, pitch, out.cellClasses);
  texture->Unlock();
  return true;
}

bool cMinigameMatch3Swap::PrepareEntry(double budgetMs) {
  stXmlDocument* doc = SettingsDocument();
  if (loaded || !doc) return true;
  if (!m_preparePlanned) {
    m_preparePlanned = true;
    m_toPrepare.clear();
    TiXmlNode* node = XmlFindPath(*doc, GetSettingsPath().c_str());
    std::vector<TiXmlNode*> chips, items;
    XmlForEachChild(node, "chip", [&](TiXmlNode* e) {
      chips.push_back(e);
      return true;
    });
    XmlForEachChild(node, "item", [&](TiXmlNode* e) {
      items.push_back(e);
      return true;
    });
    m_preparedLevel = ReadLevel(node ? XmlFindPath(node, "scene") : nullptr, chips.size(),
                                items.size());
    if (!m_preparedLevel) return true;
    std::vector<int32_t> types = m_preparedLevel->availableChips;
    if (types.empty())
      for (int32_t t = 0; t < int32_t(chips.size()); ++t) types.push_back(t);
    const std::vector<int32_t>& cellClasses = m_preparedLevel->cellClasses;
    const int64_t cells =
        std::count_if(cellClasses.begin(), cellClasses.end(), [](int32_t c) { return c != 0; });
    if (!types.empty()) {
      const int64_t each = (cells * 3 + int64_t(types.size()) * 2 - 1) / (int64_t(types.size()) * 2);
      for (int64_t i = 0; i < each; ++i)
        for (int32_t t : types) m_toPrepare.emplace_back(chips[size_t(t)], t);
    }
    for (int32_t d : m_preparedLevel->availableItems)
      m_toPrepare.emplace_back(items[size_t(d)], int32_t(chips.size()) + d);
    // Reading the level is this call's work; the chips begin with the next.
    return m_toPrepare.empty();
  }
  const auto start = std::chrono::steady_clock::now();
  for (int made = 0, most = ChipsPerStep(budgetMs); made < most && !m_toPrepare.empty();
       ++made) {
    auto* chip = new cMatch3Chip();
    chip->LoadFromXml(doc, m_toPrepare.back().first);
    chip->tag = m_toPrepare.back().second;
    ShareChipHandlers(*chip, chip->tag);
    chip->LoadResources();
    chipPool.push_back(chip);
    m_toPrepare.pop_back();
    if (std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() >= budgetMs)
      break;
  }
  return m_toPrepare.empty();
}

int cMinigameMatch3Swap::ChipsPerStep(double budgetMs) {
  // A share past any board's count (a caller that wants everything at once) makes them all.
  return int(std::clamp(budgetMs / kChipMs, 1.0, 1e6));
}

void cMinigameMatch3Swap::CollectEntryPictures(std::vector<std::string>& names) const {
  stXmlDocument* doc = SettingsDocument();
  if (loaded || !doc) return;
  TiXmlNode* node = XmlFindPath(*doc, GetSettingsPath().c_str());
  if (!node) return;
  std::string form;
  if (XmlGetString(XmlFindPath(node, "scene"), "form", form) && !form.empty()) {
    if (cGameController* c = GetController()) c->ResolveLocationPath(form);
    // The level reads its colours: they stay when the display takes the picture.
    RO50::TTexture::KeepPixelsOf(form);
    names.push_back(form);
  }
  for (const char* kind : {"chip", "item"})
    XmlForEachChild(node, kind, [&](TiXmlNode* e) {
      if (const RO50::TiXmlElement* element = e->ToElement())
        for (std::string& name : ObjectElementPictures(*element, ""))
          names.push_back(std::move(name));
      return true;
    });
}

void cMinigameMatch3Swap::ShareChipHandlers(cObject& chip, int32_t tag) {
  std::unique_ptr<cObject>& holder = m_chipHandlers[tag];
  if (holder) {
    chip.ShareHandlersOf(*holder);
  } else {
    holder = std::make_unique<cObject>();
    holder->ShareHandlersOf(chip);
  }
}

void cMinigameMatch3Swap::ForgetDeadBoard() {
  cells.clear();
  frostObjects.clear();
  removals.clear();
  effects.clear();
  selection = nullptr;
  swapDx = swapDy = 0;
}

void cMinigameMatch3Swap::BindScene() {
  if (!level) return;
  liveClasses = level->cellClasses;
  cGameController* c = GetController();
  cObject* root = c ? c->GetActiveRoot() : nullptr;
  auto find = [root](const char* objectName) {
    return root ? root->FindChild(objectName, true) : nullptr;
  };
  gameField = find("game_field");
  fieldBlocker = find("game_field_blocker");
  frozenTiles = find("frozen_tiles");
  gameHint = find("game_hint");
  // The marker lies over the two chips of the move it shows: its pictures must take no
  // pointer, or a press on a hinted chip would be the marker's and the move could not be made.
  LetPointerThrough(gameHint);
  fxLayer = find("fx_layer");
  ForgetDeadBoard();
  for (int32_t& count : counters) count = 0;
  if (!gameField || !frozenTiles) {
    pfWriteDbg("minigame_match3swap: the screen has no '%s'; no board\n",
               gameField ? "frozen_tiles" : "game_field");
    level.reset();
    return;
  }
  while (gameField->GetChildCount() > 0) {
    cObject* child = gameField->GetChild(gameField->GetChildCount() - 1);
    gameField->RemoveChild(child);
    delete child;
  }
  while (frozenTiles->GetChildCount() > 0) {
    cObject* child = frozenTiles->GetChild(frozenTiles->GetChildCount() - 1);
    frozenTiles->RemoveChild(child);
    delete child;
  }
  // The centre pieces of an earlier board on the same field go too, or they would pile up.
  if (m_piecesOwner == gameField)
    for (cGraphics* piece : m_centrePieces)
      if (piece->GetOwner() == gameField) {
        gameField->RemoveGraphics(piece);
        piece->Release();
      }
  m_centrePieces.clear();
  m_piecesOwner = gameField;
  m_emptyPiecesReported = 0;
  // A seeded board is dealt the same every time it is built.
  if (seed != 0) seededRandom.Seed(uint32_t(seed));
  BuildField();
  FillField();
  checkMoves = true;
  if (fieldBlocker) {
    const RO50::TRect bounds = fieldBlocker->GetBounds(false);
    // A blocker without extent cannot be scaled over the board.
    if (bounds.Width() != 0 && bounds.Height() != 0)
      fieldBlocker->SetScale(RO50::TVec2(level->width * level->cellSize / float(bounds.Width()),
                                         level->height * level->cellSize / float(bounds.Height())));
    fieldBlocker->SetPosition(gameField->GetPosition());
    if (fieldBlocker->IsEnabled()) fieldBlocker->SetEnabled(false, false);
    pfWriteTrace("match3: the board takes clicks");
  }
  if (fxLayer) {
    while (fxLayer->GetChildCount() > 0) {
      cObject* child = fxLayer->GetChild(fxLayer->GetChildCount() - 1);
      fxLayer->RemoveChild(child);
      delete child;
    }
    effects.clear();
    fxLayer->SetPosition(gameField->GetPosition());
  }
}

void cMinigameMatch3Swap::Update(float dt) {
  cMinigameState::Update(dt);
  if (level && !gameField) ForgetDeadBoard();
  if (lockDepth <= 0 && started && level && gameField) {
    bool still = true, gaps = false;
    InspectField(still, gaps);
    if (still) {
      if (!removals.empty()) ReleaseDeadChips();
      if (gaps && !cleaning) {
        if (refillRequest) {
          FillField();
          checkMatches = true;
          refillRequest = false;
          SendToActiveRoot("$match3_reset");
        } else {
          checkMatches = FallStep();
        }
        checkMoves = true;
      } else {
        if (checkMoves) {
          CheckMovesOrClear();
          checkMoves = false;
        }
        if (checkMatches || swapDx != 0 || swapDy != 0) {
          const bool matched = ResolveMatches();
          if (matched && IsGoalReached()) {
            Complete(nullptr);
            hintRequest = 0;
          } else if (!matched && (swapDx != 0 || swapDy != 0)) {
            SwapChips(selectedColumn, selectedRow, swapDx, swapDy);
          }
          checkMatches = false;
          selection = nullptr;
          swapDx = swapDy = 0;
        }
        if (!complete && hintRequest > level->helpTime) ShowMoveHint();
      }
    }
    // The board takes clicks only at rest, judged after this frame's work (which may have set
    // chips going again): nothing moving or missing, and nothing left for a still frame to do
    // (a run to judge, a swap to undo, a chip to release, a refill, the move search). Judged
    // before it, a cascade would take clicks for a frame between each of its steps.
    InspectField(still, gaps);
    const bool releasing = std::any_of(removals.begin(), removals.end(),
                                       [](const stRemoval& r) { return r.released; });
    SetFieldBlocked(!(still && !gaps && !complete && !releasing && !checkMatches && !checkMoves &&
                      !refillRequest && swapDx == 0 && swapDy == 0));
  }
  for (size_t i = 0; i < effects.size();) {
    if (!effects[i].finished) {
      ++i;
      continue;
    }
    cObject* effect = effects[i].effect;
    effects.erase(effects.begin() + std::ptrdiff_t(i));
    if (fxLayer && effect && effect->GetParent() == fxLayer) {
      fxLayer->RemoveChild(effect);
      delete effect;
    }
  }
}

void cMinigameMatch3Swap::Reset() {
  cMinigameState::Reset();
  for (cObject* chip : chipPool) delete chip;
  chipPool.clear();
  m_toPrepare.clear();
  m_preparePlanned = false;
  m_preparedLevel.reset();
  m_chipHandlers.clear();
  chipDefinitions.clear();
  itemDefinitions.clear();
  removals.clear();
  effects.clear();
  for (std::vector<TiXmlNode*>& list : pieceLists) list.clear();
  gameField = fieldBlocker = fxLayer = gameHint = nullptr;
  cells.clear();
  cleaning = false;
  level.reset();
  selection = nullptr;
  swapDx = swapDy = 0;
}

bool cMinigameMatch3Swap::ShowHint(enEventType event, cObject* sender) {
  auto* game = Current<cMinigameMatch3Swap>();
  if (!game) return true;
  if (game->started)
    game->hintRequest = (game->level ? game->level->helpTime : stMatch3SwapLevel().helpTime) + 1;
  else
    cPlayState::ShowHint(event, sender);
  return true;
}
