/*
 * Runs a board of places joined by one-way links, where pieces move into empty places until the
 * places that need a piece hold one they accept. BuildBoard pairs grid slots with pieces, reads
 * links, needs and starts from the settings, then lays a saved, solved, scrambled or listed
 * arrangement. Clicking a piece selects its place and opens the slots within reach; clicking such
 * a slot moves the piece, and its coming to rest leads to the win check. The arrangement lives in
 * m_places, which m_selected indexes. A loaded save waits as names until the pieces can be looked
 * up.
 */
#include "minigames/stones/minigame_stones.h"

#include <algorithm>
#include <cstdio>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "media/sound_manager.h"
#include "minigames/base/custom_mg_state.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/framework/random.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

// Passed where this class calls its own handlers directly; ItemCameToRest takes it as a sign that
// no move was made and skips the win check.
constexpr enEventType kNoEvent = enEventType(42);
// How many times Scramble goes over the whole board.
constexpr int kSweeps = 5;
constexpr int kPositionChannel = 1;
constexpr int32_t kMaxSavedPlaces = 1000;

void SetObjectSounds(bool on) {
  if (cSoundManager* sounds = gApplication->soundManager) sounds->SetEngineEnabled(on);
}

// At once, leaving any running controller alone.
void PutAt(cObject* piece, const TVec2& position) {
  if (!piece) return;
  piece->SetPosition(position);
  piece->InvalidateTransform();
}

// A place without a slot counts as lying at (0, 0).
TVec2 SlotPosition(const stStonesPlace& place) {
  return place.slot ? place.slot->GetPosition() : TVec2(0, 0);
}

// The mark is optional: a piece without a "selection" graphics is left as it is, and so is a mark
// already in the wanted state.
void ShowSelection(cObject* piece, bool on, float fade) {
  if (!piece) return;
  if (cGraphics* mark = piece->FindGraphics("selection"))
    if (mark->IsVisible() != on) mark->SetVisible(on, fade);
}

}  // namespace

// Unused entries of neededItems are null, so a null item has to be refused first; otherwise an
// empty place would seem to hold what it needs.
bool stStonesPlace::Needs(const cObject* item) const {
  if (!item) return false;
  return std::find(neededItems.begin(), neededItems.end(), item) != neededItems.end();
}

// Puts index into the mask's single %d or %i without handing the mask to printf, since it comes
// from the settings. "fx_%02d.xml" with 7 gives "fx_07.xml", and "%%" gives one percent sign.
// Anything else after a percent sign, or a second conversion, sets ok to false and returns the
// mask unchanged. A mask with no conversion at all is accepted.
std::string FormatPathMask(const std::string& mask, int index, bool* ok) {
  std::string out;
  int conversions = 0;
  bool bad = false;
  for (size_t i = 0; i < mask.size(); ++i) {
    if (mask[i] != '%') {
      out += mask[i];
      continue;
    }
    if (i + 1 < mask.size() && mask[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    size_t j = i + 1;
    const bool zero = j < mask.size() && mask[j] == '0';
    if (zero) ++j;
    int width = 0;
    // The bound on width keeps the number from overflowing: at most four significant digits are
    // read, and a digit left over then fails the conversion test below.
    while (j < mask.size() && mask[j] >= '0' && mask[j] <= '9' && width < 1000)
      width = width * 10 + (mask[j++] - '0');
    if (j < mask.size() && (mask[j] == 'd' || mask[j] == 'i') && conversions == 0) {
      std::string digits = std::to_string(index < 0 ? -long(index) : long(index));
      const size_t sign = index < 0 ? 1 : 0;
      std::string padded;
      // The sign counts towards the width. For -5, "%03d" pads with one zero to "-05", the zeros
      // after the sign, while "%3d" pads with one space to " -5", the space before it.
      if (digits.size() + sign < size_t(width)) {
        const size_t pad = size_t(width) - digits.size() - sign;
        padded = zero ? (sign ? "-" : "") + std::string(pad, '0') + digits
                      : std::string(pad, ' ') + (sign ? "-" : "") + digits;
      } else {
        padded = (sign ? "-" : "") + digits;
      }
      out += padded;
      ++conversions;
      i = j;
      continue;
    }
    bad = true;
    break;
  }
  if (ok) *ok = !bad;
  return bad ? mask : out;
}

// The registered handlers are static and look up the running game themselves; the two bound
// commands are members and act on this instance.
cMinigameStones::cMinigameStones() : cMinigameState(kStateMinigameStones) {
  RegisterHandler("ClickOnItem", ClickOnItem);
  RegisterHandler("ClickOnSlot", ClickOnSlot);
  RegisterHandler("ItemOnPlace", ItemOnPlace);
  RegisterHandler("PlaceItemsOnPlaces", PlaceItemsOnPlaces);
  RegisterHandler("ResetMinigame", ResetMinigame);
  BindCommand("ResetItems", &cMinigameStones::ResetItems);
  BindCommand("SortItems", &cMinigameStones::SortItems);
}

cMinigameStones::~cMinigameStones() { ClearPlaces(); }

// The places hold a reference on each path effect they loaded, given back here. The selection is
// an index into m_places and would point at nothing once the list is empty.
void cMinigameStones::ClearPlaces() {
  for (stStonesPlace& place : m_places)
    for (cTransformationController*& effect : place.pathEffects) {
      if (effect) effect->Release();
      effect = nullptr;
    }
  m_places.clear();
  m_selected = -1;
}

// Looks below the root of the current location; null when there is no controller, no root or an
// empty name.
cObject* cMinigameStones::FindObject(const std::string& name) const {
  cGameController* c = GetController();
  cObject* root = c ? c->GetCurrentLocationRoot() : nullptr;
  if (!root || name.empty()) return nullptr;
  return root->FindChild(name, true);
}

bool cMinigameStones::OnFirstEntry() {
  BuildBoard();
  return true;
}

// A selection does not carry over from one entry to the next, so its marks go with it before the
// pieces are put in drawing order.
void cMinigameStones::OnEntry(bool) {
  m_selected = -1;
  ClearMarks();
  SortItems(kNoEvent, nullptr);
}

// Place i is child i of "grid" and starts with child i of "items". The order of the steps matters:
// slots and pieces first, because links and places refer to them by index and name, then the saved
// arrangement over the listed one, and only then the positions on screen.
void cMinigameStones::BuildBoard() {
  ClearPlaces();
  cObject* grid = FindObject("grid");
  cObject* items = FindObject("items");
  cGameController* c = GetController();
  if (!grid || !items) {
    RO50::pfWriteDbg("%s: no \"%s\" in the location, no board\n", GetName(),
                     grid ? "items" : "grid");
    return;
  }
  m_places.reserve(grid->GetChildCount());
  bool randomize = true;
  if (c && c->gameSettings.loaded) {
    TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
    bool currentAsNeeded = true;
    XmlGetBool(node, "current_item_as_needed", currentAsNeeded);
    if (node) {
      for (size_t i = 0; i < grid->GetChildCount(); ++i) {
        stStonesPlace& place = m_places.emplace_back();
        place.slot = grid->GetChild(i);
        cObject* piece = items->GetChild(i);
        // A place with no piece of its index keeps its slot and stays empty; pieces can only move
        // into such gaps.
        if (!piece) continue;
        place.currentItem = place.startItem = piece;
        // Takes the first entry, so that pieces named later by "place" elements are added as
        // alternatives. With current_item_as_needed off, those elements are the only source of
        // needs.
        if (currentAsNeeded) place.neededItems[0] = piece;
        // SaveBoard writes the pieces by name and place.
        piece->SetSavingEnabled(false);
        // Once the game has started or is solved, all pieces are in play and shown. Before that, a
        // piece the save recorded as visible is shown again, while one recorded as hidden is not
        // touched.
        if (started || complete) {
          piece->SetVisible(true, 0, false);
          piece->SetEnabled(true, false);
        } else {
          auto it = m_visibility.find(piece->GetName());
          if (it != m_visibility.end() && it->second && !piece->IsVisible())
            piece->SetVisible(true, 0, false);
        }
      }
      XmlGetBool(node, "randomize_start_positions", randomize);
      // Must be read before the links, because LoadLink builds the effect file names from it.
      XmlGetString(node, "effects_path_mask", m_pathMask);
      XmlGetFloat(node, "move_time", m_moveTime);
      XmlForEachChild(node, "link", [this](TiXmlNode* link) {
        LoadLink(link);
        return true;
      });
      XmlForEachChild(node, "place", [this](TiXmlNode* place) {
        LoadPlace(place);
        return true;
      });
    }
  }
  const bool restored = !complete && started && RestoreSavedPlaces(items);
  m_savedPlaces.clear();
  // One pass is enough here: LoadPlace and RestoreSavedPlaces change only the record of who lies
  // where, not the positions.
  for (const stStonesPlace& place : m_places) PutAt(place.currentItem, SlotPosition(place));
  if (restored) {
    // The pieces lie where the player left them: no scramble, each at rest on its place.
    for (const stStonesPlace& place : m_places) ItemCameToRest(kNoEvent, place.currentItem);
  } else if (complete) {
    // The arrangement is not saved: a solved game read back builds its board solved, every
    // piece home at once, rather than a start (scrambled or listed) that slides home.
    LayPiecesHome(0);
  } else if (randomize && !m_places.empty()) {
    RO50::TRandom& random = gApplication->random;
    Scramble([&random](int a, int b) { return random.RandRange(a, b); });
    // Pieces that the scramble left on a place needing them get their success events now, with the
    // sound engine off so that the laying out is not heard.
    SetObjectSounds(false);
    const bool wasStarted = started;
    started = true;
    for (size_t i = 0; i < m_places.size(); ++i) {
      // Taken after the scramble, so that ResetItems goes back to the scrambled board and not to
      // the solved or listed one.
      m_places[i].startItem = m_places[i].currentItem;
      ItemCameToRest(kNoEvent, m_places[i].currentItem);
    }
    // The game counts as started only while the events above run.
    started = wasStarted;
    SetObjectSounds(true);
  }
}

// All or nothing: the names are resolved into two local lists, and m_places is written only after
// every one has passed. A false return therefore leaves the listed arrangement whole for
// BuildBoard to go on with.
bool cMinigameStones::RestoreSavedPlaces(cObject* items) {
  if (m_savedPlaces.empty()) return false;
  if (m_savedPlaces.size() != m_places.size()) {
    RO50::pfWriteDbg("%s: the save holds %d places, the board %d; the pieces start afresh\n",
                     GetName(), int(m_savedPlaces.size()), int(m_places.size()));
    return false;
  }
  // Each named piece of "items" on one place at most, for where it lies and where it was dealt.
  std::vector<cObject*> current(m_places.size(), nullptr), start(m_places.size(), nullptr);
  for (bool dealt : {false, true}) {
    std::vector<cObject*>& pieces = dealt ? start : current;
    for (size_t i = 0; i < m_savedPlaces.size(); ++i) {
      const std::string& name = dealt ? m_savedPlaces[i].start : m_savedPlaces[i].name;
      // An empty name stands for an empty place and stays null in the list.
      if (name.empty()) continue;
      cObject* piece = items->FindChild(name, false);
      if (!piece || std::find(pieces.begin(), pieces.end(), piece) != pieces.end()) {
        RO50::pfWriteDbg("%s: saved place %d holds '%s', %s; the pieces start afresh\n",
                         GetName(), int(i), name.c_str(),
                         piece ? "a piece on two places" : "no piece of the board");
        return false;
      }
      pieces[i] = piece;
    }
  }
  // A save of an earlier tree names no dealt pieces: the Reset lays the board as it was saved.
  const bool withStarts = std::any_of(start.begin(), start.end(), [](cObject* o) { return o; });
  for (size_t i = 0; i < m_places.size(); ++i) {
    m_places[i].currentItem = current[i];
    m_places[i].startItem = withStarts ? start[i] : current[i];
  }
  return true;
}

// A link goes one way: place_index 2 with neighbor_index 5 lets a piece move from 2 to 5, and the
// way back needs a link of its own. The neighbour, its path effect and its highlight share one
// entry number k in their three arrays.
void cMinigameStones::LoadLink(TiXmlNode* link) {
  const int count = int(m_places.size());
  int from = -1, to = -1;
  if (!XmlGetInt(link, "place_index", from) || from < 0 || from >= count) {
    RO50::pfWriteDbg("%s: link place_index %d not in 0..%d, link ignored\n", GetName(), from,
                     count - 1);
    return;
  }
  stStonesPlace& place = m_places[from];
  // Free entries hold -1. A link given twice takes two entries, but lookups by neighbour find the
  // first, so the first one's effect and highlight are used.
  auto free = std::find(place.neighbours.begin(), place.neighbours.end(), -1);
  if (free == place.neighbours.end()) {
    RO50::pfWriteDbg("%s: place %d has eight links already, link ignored\n", GetName(), from);
    return;
  }
  if (!XmlGetInt(link, "neighbor_index", to) || to < 0 || to >= count) {
    RO50::pfWriteDbg("%s: link neighbor_index %d not in 0..%d, link ignored\n", GetName(), to,
                     count - 1);
    return;
  }
  const size_t k = size_t(free - place.neighbours.begin());
  // Written only after both indices have passed, so a bad link uses up no entry.
  place.neighbours[k] = to;
  if (!m_pathMask.empty()) {
    bool ok = true;
    // The file is chosen by the place left and the controller in it by the place reached: with
    // "fx_%02d.xml", the link from 3 to 7 loads controller "7" of fx_03.xml.
    std::string file = FormatPathMask(m_pathMask, from, &ok);
    if (!ok)
      RO50::pfWriteDbg("%s: effects_path_mask '%s' is not one integer conversion, used as it "
                       "stands\n",
                       GetName(), m_pathMask.c_str());
    if (cGameController* c = GetController()) c->ResolveLocationPath(file);
    char id[16];
    std::snprintf(id, sizeof id, "%d", to);
    // The file is optional; a link without an effect moves its piece by a plain position animation
    // in MoveSelectedTo.
    if (RO50::TFile::Exists(file)) {
      if (cTransformationController* effect = cTransformationController::Load(file, id)) {
        const TVec2 a = SlotPosition(place), b = SlotPosition(m_places[to]);
        // The end points come from the slots, so the effect starts and ends on the grid whatever
        // positions its file holds.
        effect->SetPositionStartKey(a.x, a.y);
        effect->SetPositionEndKey(b.x, b.y);
        place.pathEffects[k] = effect;
      }
    }
  }
  std::string highlight;
  XmlGetString(link, "path_highlight", highlight);
  if (!highlight.empty()) place.pathHighlights[k] = FindObject(highlight);
}

// Adds one accepted piece to a place and may choose the piece it starts with. Several elements may
// name the same place, each filling the next free entry of neededItems.
void cMinigameStones::LoadPlace(TiXmlNode* element) {
  const int count = int(m_places.size());
  int index = -1;
  if (!XmlGetInt(element, "place_index", index) || index < 0 || index >= count) {
    RO50::pfWriteDbg("%s: place place_index %d not in 0..%d, place ignored\n", GetName(), index,
                     count - 1);
    return;
  }
  stStonesPlace& place = m_places[index];
  auto free = std::find(place.neededItems.begin(), place.neededItems.end(), nullptr);
  if (free == place.neededItems.end()) {
    RO50::pfWriteDbg("%s: place %d needs eight pieces already, place ignored\n", GetName(),
                     index);
    return;
  }
  std::string needed, starting;
  XmlGetString(element, "needed_object", needed);
  XmlGetString(element, "starting_object", starting);
  if (!needed.empty()) {
    // Names are matched against pieces lying on the board; a name found on no place adds no need.
    for (const stStonesPlace& p : m_places) {
      if (p.currentItem && p.currentItem->GetName() == needed) {
        *free = p.currentItem;
        break;
      }
    }
  }
  if (!starting.empty()) {
    for (stStonesPlace& p : m_places) {
      if (p.currentItem && p.currentItem->GetName() == starting && p.slot != place.slot) {
        // A swap, so that no piece is lost or doubled: with A on place 0 and B on place 1,
        // starting_object B for place 0 leaves B on 0 and A on 1. Needs are kept as pieces, so
        // they do not move along.
        std::swap(place.currentItem, p.currentItem);
        place.startItem = place.currentItem;
        p.startItem = p.currentItem;
        break;
      }
    }
  }
  XmlGetInt(element, "z_index", place.zIndex);
}

// Shuffles by moving pieces along links into empty places, so the result is one the links can
// reach from the loaded arrangement. In each sweep a place gives up its piece at most once.
void cMinigameStones::Scramble(const std::function<int(int, int)>& draw) {
  for (int sweep = 0; sweep < kSweeps; ++sweep) {
    std::vector<int> list(m_places.size());
    for (size_t i = 0; i < list.size(); ++i) list[i] = int(i);
    // Passes repeat because one move can free the way for another. With links 0 to 1 and 1 to 2,
    // and only place 2 empty, the first pass skips 0 and moves 1's piece to 2; the next can then
    // move 0's piece to 1. A pass that moves nothing ends the sweep.
    for (;;) {
      const size_t before = list.size();
      size_t cursor = 0;
      while (cursor < list.size()) {
        stStonesPlace& from = m_places[list[cursor]];
        int candidates[stStonesPlace::kEntries];
        int n = 0;
        for (int neighbour : from.neighbours) {
          if (neighbour < 0) continue;
          const stStonesPlace& to = m_places[neighbour];
          // A piece is not moved onto a place that needs it, so the scramble does not bring it
          // home.
          if (to.currentItem || to.Needs(from.currentItem)) continue;
          candidates[n++] = neighbour;
        }
        if (n == 0) {
          ++cursor;
          continue;
        }
        int pick = 0;
        // A single candidate uses no random draw. The clamp keeps the index inside the candidates
        // whatever the draw function returns.
        if (n > 1) pick = std::clamp(draw(0, n - 1), 0, n - 1);
        stStonesPlace& to = m_places[candidates[pick]];
        std::swap(from.currentItem, to.currentItem);
        PutAt(to.currentItem, SlotPosition(to));
        PutAt(from.currentItem, SlotPosition(from));
        // The next place slides into the cursor's position, so the cursor stays put after a move.
        list.erase(list.begin() + long(cursor));
      }
      if (list.size() == before || list.empty()) break;
    }
  }
}

int cMinigameStones::FindPlaceOfItem(const cObject* item) const {
  // Empty places hold null, so without this test a null item would be found on the first of them.
  if (!item) return -1;
  for (size_t i = 0; i < m_places.size(); ++i)
    if (m_places[i].currentItem == item) return int(i);
  return -1;
}

bool cMinigameStones::ClickOnItem(enEventType, cObject* obj) {
  cMinigameStones* game = Current<cMinigameStones>();
  // A piece with a controller is still under way and takes no click.
  if (!game || !obj || !game->started || obj->GetController()) return true;
  const int place = game->FindPlaceOfItem(obj);
  if (place < 0) return true;
  game->m_selected = place;
  game->ShowMoves();
  return true;
}

// Marks what the selected piece can do. The old marks go first, which also disables all slots;
// then every empty place is shown as open or closed, while taken places stay unmarked and
// disabled.
void cMinigameStones::ShowMoves() {
  ClearMarks();
  if (m_selected < 0 || m_selected >= int(m_places.size())) return;
  cGameController* c = GetController();
  const float fade = c ? c->defaultFadeTime : 0;
  stStonesPlace& selected = m_places[m_selected];
  ShowSelection(selected.currentItem, true, fade);
  bool any = false;
  for (size_t i = 0; i < m_places.size(); ++i) {
    stStonesPlace& p = m_places[i];
    if (p.currentItem || int(i) == m_selected) continue;
    // The position in neighbours, not the place number, is the key to the highlight of this path.
    auto at = std::find(selected.neighbours.begin(), selected.neighbours.end(), int(i));
    const bool reachable = at != selected.neighbours.end();
    if (reachable) {
      if (cObject* highlight = selected.pathHighlights[size_t(at - selected.neighbours.begin())])
        highlight->SetVisible(true, fade, false);
      any = true;
    }
    SetSlotState(p, reachable, fade);
  }
  if (c) c->SendMessage(selected.currentItem, any ? "$can_move" : "$no_moves", false);
}

// Graphics 0 is the picture of an empty place within reach, graphics 1 that of one out of reach;
// either may be missing.
void cMinigameStones::SetSlotState(stStonesPlace& place, bool available, float fade) {
  cObject* slot = place.slot;
  if (!slot) return;
  slot->SetEnabled(available, false);
  if (cGraphics* open = slot->GetGraphics(0)) open->SetVisible(available, fade);
  if (cGraphics* closed = slot->GetGraphics(1)) closed->SetVisible(!available, fade);
}

// Hides all marks and disables every slot, so that none is open until ShowMoves runs again. The
// selection itself is left to the caller, since ShowMoves needs it afterwards.
void cMinigameStones::ClearMarks() {
  cGameController* c = GetController();
  const float fade = c ? c->defaultFadeTime : 0;
  for (size_t i = 0; i < m_places.size(); ++i) {
    stStonesPlace& p = m_places[i];
    ShowSelection(p.currentItem, false, fade);
    if (cObject* slot = p.slot) {
      for (size_t g = 0; g < slot->GetGraphicsCount(); ++g)
        if (cGraphics* graphics = slot->GetGraphics(g))
          if (graphics->IsVisible()) graphics->SetVisible(false, fade);
    }
    for (cObject* highlight : p.pathHighlights)
      if (highlight && highlight->IsVisible()) highlight->SetVisible(false, fade, false);
    if (p.slot) p.slot->SetEnabled(false, false);
  }
}

bool cMinigameStones::ClickOnSlot(enEventType, cObject* obj) {
  cMinigameStones* game = Current<cMinigameStones>();
  // MoveSelectedTo indexes m_places with the selection unchecked, so a click without one has to
  // end here.
  if (!game || !obj || !game->started || obj->GetController() || game->m_selected < 0)
    return true;
  game->MoveSelectedTo(obj);
  return true;
}

void cMinigameStones::MoveSelectedTo(cObject* slot) {
  int target = -1;
  for (size_t i = 0; i < m_places.size() && target < 0; ++i)
    if (m_places[i].slot == slot) target = int(i);
  // The slot belongs to no place of this board.
  if (target < 0) return;
  stStonesPlace& from = m_places[m_selected];
  auto at = std::find(from.neighbours.begin(), from.neighbours.end(), target);
  if (at == from.neighbours.end()) return;
  stStonesPlace& to = m_places[target];
  // Only open slots take clicks, and only empty neighbours open; a script may still name a
  // place that is taken.
  if (to.currentItem) return;
  cObject* piece = from.currentItem;
  if (!piece) return;
  const size_t k = size_t(at - from.neighbours.begin());
  if (cTransformationController* effect = from.pathEffects[k]) {
    piece->AttachController(effect, false);
    const float duration = effect->GetDuration();
    // An effect lasting 2 with a move_time of 0.5 gets speed 2 / 0.5 = 4. A move_time of zero or
    // less leaves the effect at its own pace.
    if (m_moveTime > 0 && m_moveTime != duration) effect->SetSpeed(duration / m_moveTime);
    // The place keeps its effect for later moves along the same link, and ClearPlaces still
    // releases it.
    effect->AddRef();
  } else {
    piece->AnimateChannel(kPositionChannel, m_moveTime, false, false, false, SlotPosition(to));
  }
  piece->OnEvent(OnUseItem, false);
  if (from.slot) from.slot->OnEvent(OnUseItem, false);
  // The board changes as soon as the move begins, not when it ends, so ItemCameToRest finds the
  // piece on its new place and no other piece can be sent there meanwhile.
  to.currentItem = piece;
  from.currentItem = nullptr;
  m_selected = -1;
  ClearMarks();
}

bool cMinigameStones::ItemOnPlace(enEventType event, cObject* obj) {
  if (cMinigameStones* game = Current<cMinigameStones>()) game->ItemCameToRest(event, obj);
  return true;
}

// Tells the piece and its slot of the success when the place holding the piece needs it; on any
// other place nothing happens.
void cMinigameStones::ItemCameToRest(enEventType event, cObject* obj) {
  if (!obj) return;
  for (size_t i = 0; i < m_places.size(); ++i) {
    stStonesPlace& p = m_places[i];
    if (p.currentItem != obj || !p.Needs(obj)) continue;
    obj->OnEvent(OnComplete, false);
    if (p.slot) p.slot->OnEvent(OnComplete, false);
    // Laying out a board passes kNoEvent and so cannot complete the game; only a rest reported by
    // a real event can.
    if (started && event != kNoEvent) CheckWin();
  }
}

// Needs are filled from the first entry on, so a null first entry means that the place needs
// nothing and may hold anything or be empty. A place with several needs is content with any one of
// them, and an empty place with a need fails.
void cMinigameStones::CheckWin() {
  if (complete) return;
  for (const stStonesPlace& p : m_places) {
    if (!p.neededItems[0]) continue;
    if (!p.Needs(p.currentItem)) return;
  }
  cGameController* c = GetController();
  if (c)
    if (cObject* root = c->GetActiveRoot()) root->OnEvent(OnSliderMoves, false);
  Complete(nullptr);
}

// Takes off the piece's controller only if it is one of the board's path effects, compared by
// pointer; any other controller stays attached.
void cMinigameStones::DetachPathEffect(cObject* piece) {
  cTransformationController* running = piece ? piece->GetController() : nullptr;
  if (!running) return;
  for (const stStonesPlace& p : m_places)
    for (cTransformationController* effect : p.pathEffects)
      if (effect == running) {
        piece->AttachController(nullptr, false);
        return;
      }
}

bool cMinigameStones::ResetItems(enEventType, cObject*) {
  if (!started || complete) return true;
  SetObjectSounds(false);
  // All places are set before the first event goes out, so a handler sees the complete start
  // arrangement and not a half-reset one.
  for (stStonesPlace& p : m_places) p.currentItem = p.startItem;
  for (size_t i = 0; i < m_places.size(); ++i) {
    cObject* piece = m_places[i].currentItem;
    if (!piece) continue;
    piece->AttachController(nullptr, false);
    PutAt(piece, SlotPosition(m_places[i]));
    piece->OnEvent(OnUseItem, false);
    // The piece jumps to its place without an animation, so the end of the movement is reported by
    // hand.
    piece->OnEvent(OnTransformEnd, false);
  }
  SetObjectSounds(true);
  return true;
}

bool cMinigameStones::ResetMinigame(enEventType event, cObject* obj) {
  // ResetItems does nothing unless the game is started and unsolved, so it has to run before the
  // base resets that state.
  if (cMinigameStones* game = Current<cMinigameStones>()) game->ResetItems(event, obj);
  return cMinigameState::ResetMinigame(event, obj);
}

bool cMinigameStones::PlaceItemsOnPlaces(enEventType, cObject* obj) {
  cMinigameStones* game = Current<cMinigameStones>();
  if (game && obj) game->LayPiecesHome(game->m_moveTime);
  return true;
}

// Each place takes its first needed piece, even if it held an accepted alternative; a place
// without needs is recorded as empty. A path effect still running is taken off before the piece is
// sent home by the position animation.
void cMinigameStones::LayPiecesHome(float time) {
  for (stStonesPlace& p : m_places) {
    p.currentItem = p.neededItems[0];
    if (cObject* piece = p.currentItem) {
      DetachPathEffect(piece);
      piece->AnimateChannel(kPositionChannel, time, false, false, false, SlotPosition(p));
    }
  }
}

void cMinigameStones::ShowSolved() {
  m_selected = -1;
  ClearMarks();
  // Pieces the player brought home stay; any other board slides every piece home, where its
  // rest tells it and its slot of the success as a move home does.
  for (const stStonesPlace& p : m_places)
    if (p.neededItems[0] && !p.Needs(p.currentItem)) {
      // One unmet place is enough, since this call rearranges the whole board.
      LayPiecesHome(m_moveTime);
      return;
    }
}

// Takes pieces out of their parent and adds them again in rising z_index. With indices 2, 0 and 1
// on places 0, 1 and 2, the pieces of places 1, 2 and 0 are added in that order.
bool cMinigameStones::SortItems(enEventType, cObject*) {
  const int count = int(m_places.size());
  for (int z = 0; z < count; ++z) {
    for (const stStonesPlace& p : m_places) {
      if (p.zIndex != z) continue;
      cObject* piece = p.currentItem;
      if (piece)
        if (cObject* parent = piece->GetParent()) {
          parent->RemoveChild(piece);
          parent->AddChild(piece, true);
        }
      // Only the first place with a given index counts; an index outside 0 to count - 1 is passed
      // over.
      break;
    }
  }
  return true;
}

void cMinigameStones::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  char key[48];
  if (m_places.empty()) {
    // Entered, its board not built (its location lacks the pieces; one not entered since the
    // load is saved as read by the base): the
    // arrangement read goes back as it came.
    bag.SetInt("items_num", int32_t(m_savedPlaces.size()));
    for (size_t i = 0; i < m_savedPlaces.size(); ++i) {
      const stSavedPlace& saved = m_savedPlaces[i];
      if (saved.name.empty()) continue;
      std::snprintf(key, sizeof key, "item_%02d.name", int(i));
      bag.SetString(key, saved.name);
      std::snprintf(key, sizeof key, "item_%02d.visible", int(i));
      bag.SetBool(key, saved.visible);
      if (saved.start.empty()) continue;
      std::snprintf(key, sizeof key, "item_%02d.start", int(i));
      bag.SetString(key, saved.start);
    }
    return;
  }
  // Counts places, not pieces, because RestoreSavedPlaces compares it with the size of the board.
  // An empty place writes no name, so the gap is kept by its missing number: with place 1 empty,
  // item_00.name is followed by item_02.name.
  bag.SetInt("items_num", int32_t(m_places.size()));
  for (size_t i = 0; i < m_places.size(); ++i) {
    // The piece the place was dealt, which the Reset lays again.
    if (const cObject* start = m_places[i].startItem) {
      std::snprintf(key, sizeof key, "item_%02d.start", int(i));
      bag.SetString(key, start->GetName());
    }
    const cObject* piece = m_places[i].currentItem;
    if (!piece) continue;
    std::snprintf(key, sizeof key, "item_%02d.name", int(i));
    bag.SetString(key, piece->GetName());
    std::snprintf(key, sizeof key, "item_%02d.visible", int(i));
    bag.SetBool(key, piece->IsVisible());
  }
}

// The keys and the upper bound have to agree with what SaveBoard writes and LoadBoard accepts.
void cMinigameStones::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  layout.Int("items_num", 0, kMaxSavedPlaces)
      .Text("item_#.name")
      .Below("items_num")
      .Bool("item_#.visible")
      .Below("items_num")
      .Text("item_#.start")
      .Below("items_num");
}

// Only names are read here, as the pieces may not exist yet. The save feeds two uses in
// BuildBoard: m_visibility for a game not yet started, and m_savedPlaces for one under way.
void cMinigameStones::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  m_savedPlaces.clear();
  int32_t count = 0;
  bag.GetInt("items_num", count);
  // Two-digit keys name at most a hundred places, a damaged save may name billions.
  if (count > kMaxSavedPlaces) {
    RO50::pfWriteDbg("%s: items_num %d in the save, reading %d\n", GetName(), int(count),
                     kMaxSavedPlaces);
    count = kMaxSavedPlaces;
  }
  char key[48];
  for (int32_t i = 0; i < count; ++i) {
    std::string name;
    bool visible = false;
    std::snprintf(key, sizeof key, "item_%02d.name", int(i));
    bag.GetString(key, name);
    std::snprintf(key, sizeof key, "item_%02d.visible", int(i));
    bag.GetBool(key, visible);
    if (!name.empty()) m_visibility.emplace(name, visible);
    // An entry is added even without a name, so that the position in the list remains the place
    // number.
    stSavedPlace& saved = m_savedPlaces.emplace_back();
    saved.name = name;
    saved.visible = visible;
    std::snprintf(key, sizeof key, "item_%02d.start", int(i));
    bag.GetString(key, saved.start);
  }
}

// Drops the board together with everything read from a save, so that the next board is built from
// the settings alone.
void cMinigameStones::Reset() {
  cMinigameState::Reset();
  ClearPlaces();
  m_visibility.clear();
  m_savedPlaces.clear();
}
