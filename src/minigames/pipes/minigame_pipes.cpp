/*
 * Runs a board of couples, each an item and the place it belongs on, where the player carries
 * items between places until every place holds its own. OnFirstEntry reads the couples, then
 * restores a saved arrangement or deals one. Places refer to items by index, and m_held is the
 * index of the carried item, or -1 for none. Clicks pass through FindPlace to TakeOrLay, which
 * changes the indices, has PutItemOnPlace move the scene object and has CheckPlaces compare the
 * board. A save holds both the current arrangement and the dealt one, so that ResetMinigame can
 * lay out the same deal after a load.
 */
#include "minigames/pipes/minigame_pipes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/application.h"
#include "app/input_manager.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "minigames/base/saved_parts.h"
#include "platform/framework/debug.h"
#include "platform/framework/random.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

// How long an item glides when the player lays it or the solved picture is shown. Building,
// resetting and saving a board pass 0 instead.
constexpr float kMoveTime = 0.3f;
// Passed when CompleteIfSolved calls the completion handler itself, with no scene event or sender
// behind the call.
constexpr enEventType kNoEvent = enEventType(42);

// An empty name gives null without a search, so a couple without a "current" attribute simply has
// no start item.
cObject* FindIn(cObject* root, const std::string& name) {
  if (!root || name.empty()) return nullptr;
  return root->FindChild(name, true);
}

void SetVisibleAtOnce(cObject* object, bool visible) {
  if (object) object->SetVisible(visible, 0, false);
}

// Zero counts as positive, so the result is never 0 and a scale multiplied by it keeps its size.
float Sign(float v) { return v < 0 ? -1.0f : 1.0f; }

// The most places a save holds: more is no board the settings lay out.
constexpr int32_t kMaxSavedPlaces = 4096;

std::string PlaceKey(size_t i, const char* what) {
  return "pipes_place_" + std::to_string(i) + "." + what;
}

// Whether every entry is an item index below n or -1 (empty), no item on two places.
bool IsArrangement(const std::vector<int>& items, size_t n) {
  // With n = 3, {2, -1, 0} passes, while {2, 2, 0} fails on the repeat and {3, 1, 0} fails on the
  // range. Several empty places are allowed; a caller that wants none must count them itself.
  std::vector<bool> seen(n, false);
  for (int item : items) {
    if (item == -1) continue;
    if (item < 0 || size_t(item) >= n || seen[size_t(item)]) return false;
    seen[size_t(item)] = true;
  }
  return true;
}

}  // namespace

cMinigamePipes::cMinigamePipes() : cMinigameState(kStateMinigamePipes) {
  RegisterHandler("StartMinigame", StartMinigame);
  RegisterHandler("ClickOnArea", ClickOnArea);
  RegisterHandler("WrongClick", WrongClick);
  RegisterHandler("EnterOnArea", EnterOnArea);
  RegisterHandler("LeaveArea", LeaveArea);
  RegisterHandler("ResetMinigame", ResetMinigame);
}

// Adds one couple to m_items, m_places and m_startObjects together, so that one index means the
// same couple in all three. A couple lacking its item or place is skipped before any of them grows
// and leaves no gap.
void cMinigamePipes::LoadCouple(TiXmlNode* couple, cObject* root) {
  std::string itemName, placeName, currentName;
  XmlGetString(couple, "item", itemName);
  XmlGetString(couple, "place", placeName);
  XmlGetString(couple, "current", currentName);
  cObject* item = FindIn(root, itemName);
  cObject* place = FindIn(root, placeName);
  if (!item || !place) {
    RO50::pfWriteDbg("%s: couple item '%s' place '%s': %s not found, couple skipped\n", GetName(),
                     itemName.c_str(), placeName.c_str(), item ? "place" : "item");
    return;
  }
  stPipesPlace p;
  p.object = place;
  // Taken before the push below, so it is the index the item is about to get: the first couple
  // gets 0, the next one 1.
  p.correct = int(m_items.size());
  XmlGetBool(couple, "flip_h", p.flipH);
  XmlGetBool(couple, "flip_v", p.flipV);
  m_items.push_back({item, false});
  // A null is pushed as well: it keeps the indices in step, and OnFirstEntry reads it as a call to
  // shuffle the board.
  m_startObjects.push_back(FindIn(root, currentName));
  m_places.push_back(p);
}

bool cMinigamePipes::OnFirstEntry() {
  // The defaults are set again on each first entry, because a setting may be absent and
  // m_useRandom can have been turned on further down by an earlier one.
  m_itemsCount = 8;
  m_centeredPivot = false;
  m_useRandom = true;
  cGameController* c = GetController();
  if (c && c->gameSettings.loaded) {
    TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
    XmlGetInt(node, "items_count", m_itemsCount);
    XmlGetBool(node, "centered_pvt", m_centeredPivot);
    XmlGetBool(node, "use_random", m_useRandom);
    m_items.clear();
    m_places.clear();
    m_startObjects.clear();
    m_held = -1;
    // The count merely sizes the reservation here; the couples that load decide how large the
    // board is. The bounds keep a senseless setting from asking for a huge allocation.
    if (m_itemsCount > 0 && m_itemsCount < 4096) {
      m_items.reserve(size_t(m_itemsCount) * 2);
      m_places.reserve(size_t(m_itemsCount) * 2);
    }
    cObject* root = c->GetCurrentLocationRoot();
    if (node)
      XmlForEachChild(node, "couple", [this, root](TiXmlNode* couple) {
        LoadCouple(couple, root);
        return true;
      });
    if (m_centeredPivot) {
      for (size_t i = 0; i < m_items.size(); ++i) {
        cObject* item = m_items[i].object;
        item->SetVisible(!item->IsVisible(), 0, false);
        CenterPivotOnFirstGraphic(item);
        // PutItemOnPlace copies the place's position to the item, so both have to measure from the
        // same pivot or the item would lie off its place.
        MovePivot(m_places[i].object, item->GetPivot());
        item->SetVisible(!item->IsVisible(), 0, false);
      }
    }
  }
  // The listed arrangement; a couple without a start item makes the whole board shuffle.
  for (size_t i = 0; i < m_startObjects.size() && i < m_places.size(); ++i) {
    cObject* start = m_startObjects[i];
    if (!start) m_useRandom = true;
    for (const stPipesPlace& p : m_places)
      if (start && start == m_items[p.correct].object) m_places[i].current = p.correct;
  }
  m_startObjects.clear();
  if (m_useRandom || complete)
    for (stPipesPlace& p : m_places) p.current = p.correct;
  // A save is tried for a started, unfinished puzzle alone. On failure the arrangement set above
  // is still intact, since RestoreSavedPlaces changes no place before its checks pass.
  const bool restored = started && !complete && RestoreSavedPlaces();
  if (!restored && !complete && m_useRandom) {
    RO50::TRandom& random = gApplication->random;
    Shuffle([&random] { return random.Rand32(); });
  }
  for (const stPipesPlace& p : m_places) PutItemOnPlace(p, 0);
  // A restored board keeps the deal that came with the save; recording the current places here
  // would make a reset return to the moment of saving.
  if (!restored) {
    m_builtArrangement.clear();
    for (const stPipesPlace& p : m_places) m_builtArrangement.push_back(p.current);
  }
  m_savedItems.clear();
  m_savedDealt.clear();
  // Sets the marks and the enabled places for the board just laid. The result is ignored, so
  // entering does not complete the puzzle.
  CheckPlaces();
  return true;
}

bool cMinigamePipes::RestoreSavedPlaces() {
  if (m_savedItems.empty()) return false;
  const size_t n = m_places.size();
  if (m_savedItems.size() != n || !IsArrangement(m_savedItems, n)) {
    RO50::pfWriteDbg("%s: the saved board (%d places) does not fit the %d couples; the board "
                     "is dealt afresh\n",
                     GetName(), int(m_savedItems.size()), int(n));
    return false;
  }
  // Safe to index from here on: the size equals the number of places, and each entry is -1 or an
  // item index below n.
  for (size_t i = 0; i < n; ++i) m_places[i].current = m_savedItems[i];
  // The board as dealt, for the Reset; a damaged one lays the board as it was saved.
  m_builtArrangement = m_savedDealt;
  // A deal must fill every place, so -1 is refused here although the saved current board may
  // contain it.
  if (m_builtArrangement.size() != n || !IsArrangement(m_builtArrangement, n) ||
      std::count(m_builtArrangement.begin(), m_builtArrangement.end(), -1) != 0) {
    if (!m_savedDealt.empty())
      RO50::pfWriteDbg("%s: the saved deal does not fit the board; the Reset lays the board as "
                       "it was saved\n",
                       GetName());
    m_builtArrangement = m_savedItems;
  }
  return true;
}

// Swaps random pairs until no place holds its own item. Every swap keeps the items a permutation,
// so none is lost or doubled even when the draws run out.
void cMinigamePipes::Shuffle(const std::function<uint32_t()>& draw) {
  const uint32_t n = uint32_t(m_places.size());
  // One place can hold nothing but its own item: no shuffled arrangement exists.
  if (n < 2) return;
  for (int draws = 0; !IsShuffled(); ++draws) {
    if (draws == kMaxShuffleDraws) {
      RO50::pfWriteDbg("%s: no shuffled arrangement after %d draws, board left as it is\n",
                       GetName(), kMaxShuffleDraws);
      return;
    }
    const uint32_t w = draw() % n;
    const uint32_t d = draw() % n;
    // This swap would put w's own item on w. From {0, 1}, drawing w = 0 and d = 0 is skipped,
    // while w = 0 and d = 1 gives {1, 0} and ends the loop. A skipped pair still counts as a draw.
    if (m_places[w].correct == m_places[d].current) continue;
    std::swap(m_places[w].current, m_places[d].current);
  }
}

bool cMinigamePipes::IsShuffled() const {
  for (const stPipesPlace& p : m_places)
    if (p.current == p.correct) return false;
  return true;
}

// Moves the item's position (channel 1) and scale (channel 2) to suit the place; the indices must
// be set beforehand. An empty place does nothing.
void cMinigamePipes::PutItemOnPlace(const stPipesPlace& place, float duration) {
  if (place.current < 0) return;
  cObject* item = m_items[place.current].object;
  if (!item) return;
  item->AnimateChannel(1, duration, false, false, false, place.object->GetPosition());
  // The mirroring belongs to the place, not the item: flip_h alone gives (-100, 100), full size
  // and mirrored across. An item moved to a place without flips turns back to (100, 100).
  item->AnimateChannel(2, duration, false, false, false,
                       TVec2(place.flipH ? -100.0f : 100.0f, place.flipV ? -100.0f : 100.0f));
}

// Brings marks, enabled states and done flags in line with the indices and tells whether all
// places match. It must run after any change to a place's current item.
bool cMinigamePipes::CheckPlaces() {
  bool all = true;
  for (stPipesPlace& p : m_places) {
    const bool match = p.current == p.correct;
    // The done flag lets OnSuccess through once per match, however often the board is checked. It
    // drops when the match breaks, so a new match is reported again.
    if (match && !p.done) {
      p.object->OnEvent(OnSuccess, false);
      p.done = true;
    } else if (!match) {
      p.done = false;
      all = false;
    }
    if (p.current >= 0) {
      cObject* item = m_items[p.current].object;
      if (item && item->GetGraphicsCount() > 1) item->GetGraphics(1)->SetVisible(match, 0);
    }
    p.object->SetEnabled(!match, false);
  }
  return all;
}

int cMinigamePipes::FindPlace(const cObject* object) const {
  if (!object) return -1;
  for (size_t i = 0; i < m_places.size(); ++i)
    if (m_places[i].object == object) return int(i);
  return -1;
}

void cMinigamePipes::CompleteIfSolved() {
  // The check comes first because it also refreshes the marks, which is needed after every lay,
  // solved or not.
  if (!CheckPlaces()) return;
  if (cGameState* state = gApplication->currentState)
    state->CallHandler("CompleteMinigame", kNoEvent, nullptr, nullptr);
}

void cMinigamePipes::DropHeldOn(int place) {
  // The index goes to the place before m_held is cleared, and both before the check, which would
  // otherwise see the place as still empty.
  m_places[place].current = m_held;
  m_held = -1;
  PutItemOnPlace(m_places[place], kMoveTime);
  CompleteIfSolved();
}

// The hand and the place decide: both full swaps, a full hand lays, an empty hand takes, both
// empty does nothing. An index of -1, a click on no known place, leaves the board alone and just
// raises a carried item.
void cMinigamePipes::TakeOrLay(int index) {
  if (index >= 0) {
    stPipesPlace& place = m_places[index];
    if (m_held >= 0 && place.current >= 0) {
      // A swap: the carried item goes down, the one lying here is carried next. With one
      // place empty all along, a swap never completes the board.
      m_items[m_held].takenUp = false;
      // m_held names another item after this line, hence the flag written on either side of it.
      // Holding 2 over a place with 5 leaves 2 lying there and 5 in hand.
      std::swap(place.current, m_held);
      m_items[m_held].takenUp = true;
      PutItemOnPlace(place, kMoveTime);
      CompleteIfSolved();
    } else if (m_held >= 0) {
      DropHeldOn(index);
    } else if (place.current >= 0) {
      m_held = place.current;
      m_items[m_held].takenUp = true;
      place.current = -1;
      // The match is gone with the item: laying it back reports the match again.
      place.done = false;
    }
    if (m_held >= 0)
      if (cObject* item = m_items[m_held].object) item->OnEvent(OnMessage, false);
  }
  if (m_held >= 0) {
    cObject* item = m_items[m_held].object;
    if (item && item->GetParent()) item->GetParent()->BringChildToFront(item);
  }
}

bool cMinigamePipes::ClickOnArea(enEventType, cObject* place) {
  cMinigamePipes* game = Current<cMinigamePipes>();
  if (!game || !game->started) return true;
  game->TakeOrLay(game->FindPlace(place));
  return true;
}

// Lays the carried item on the first empty place in list order, by the same path as a click, so
// this can complete the board too.
void cMinigamePipes::PutHeldBack() {
  if (m_held < 0) return;
  for (size_t i = 0; i < m_places.size(); ++i) {
    if (m_places[i].current < 0) {
      DropHeldOn(int(i));
      return;
    }
  }
}

void cMinigamePipes::Update(float dt) {
  cGameController* c = GetController();
  // The track is looked up only while a tile is carried, not in every frame.
  if (started && !complete && c && gApplication->inputManager && m_held >= 0 &&
      m_items[m_held].takenUp) {
    cObject* track = FindIn(c->GetCurrentLocationRoot(), "track");
    const stIntPoint p = gApplication->inputManager->pointer;
    cObject* item = m_items[m_held].object;
    if (track && item) {
      // Off the bench the tile stays at the bench's edge nearest the pointer: it is always
      // in view, never left lying over the place it was swapped off.
      const RO50::TRect r = track->GetAreaRect(true);
      // Each axis is held to the track's rectangle by itself: with edges at 100 and 500, a pointer
      // at x = 620 puts the tile at 500 while y still follows the pointer.
      const TVec2 at(std::clamp(float(p.x), float(r.left), float(r.right)),
                     std::clamp(float(p.y), float(r.top), float(r.bottom)));
      // The item's own position is in its parent's frame.
      item->SetPosition(at - GetAncestorsOffset(item));
      item->InvalidateMatrix();
    }
  }
  cMinigameState::Update(dt);
}

bool cMinigamePipes::WrongClick(enEventType, cObject*) {
  cMinigamePipes* game = Current<cMinigamePipes>();
  if (!game || !game->started || game->m_held < 0) return true;
  cObject* item = game->m_items[game->m_held].object;
  if (!item) return true;
  const cTransformationController* controller = item->GetController();
  // Scale keys already present mean the item is still changing size; a further wrong click is
  // ignored so the pulse does not pile up or restart.
  if (controller && controller->GetKeyCount(2) != 0) return true;
  // The signs carry the mirroring through the pulse: an item at (-100, 100) goes to (-80, 80) and
  // back to (-100, 100) instead of flipping over.
  const float sx = Sign(item->GetScale().x);
  const float sy = Sign(item->GetScale().y);
  item->AnimateChannelKeys(2, {{80 * sx, 80 * sy, 0.2f}, {100 * sx, 100 * sy, 0.5f}});
  return true;
}

bool cMinigamePipes::EnterOnArea(enEventType, cObject* place) {
  cMinigamePipes* game = Current<cMinigamePipes>();
  if (!game || !game->started) return true;
  const int i = game->FindPlace(place);
  if (i >= 0 && game->m_places[i].current >= 0)
    if (cObject* item = game->m_items[game->m_places[i].current].object)
      item->OnEvent(OnMouseEnter, false);
  return true;
}

bool cMinigamePipes::LeaveArea(enEventType, cObject* place) {
  cMinigamePipes* game = Current<cMinigamePipes>();
  if (!game || !game->started) return true;
  const int i = game->FindPlace(place);
  if (i >= 0 && game->m_places[i].current >= 0)
    if (cObject* item = game->m_items[game->m_places[i].current].object)
      item->OnEvent(OnMouseLeave, false);
  return true;
}

bool cMinigamePipes::StartMinigame(enEventType event, cObject* sender) {
  // Applies the rule of CheckPlaces before the base starts the game: a place that already holds
  // its own item is disabled, the others are enabled.
  if (cMinigamePipes* game = Current<cMinigamePipes>())
    for (stPipesPlace& p : game->m_places) p.object->SetEnabled(p.current != p.correct, false);
  return cMinigameState::StartMinigame(event, sender);
}

void cMinigamePipes::ShowSolved() {
  // The carried item needs no special care: it lies on no place, so its own place fails the
  // comparison below and fetches it home.
  m_held = -1;
  cGameController* c = GetController();
  SetVisibleAtOnce(FindIn(c ? c->GetCurrentLocationRoot() : nullptr, "track"), false);
  // Every item onto its own place; one the player laid there already stays as it lies.
  for (stPipesPlace& p : m_places) {
    if (p.current != p.correct) {
      p.current = p.correct;
      cObject* item = p.current >= 0 ? m_items[p.current].object : nullptr;
      if (item && item->IsEnabled()) item->SetEnabled(false, false);
      PutItemOnPlace(p, kMoveTime);
    }
    SetVisibleAtOnce(p.object, false);
  }
  // Runs once all indices are home, so places that were not yet matched send their OnSuccess and
  // every item shows its matched graphic.
  CheckPlaces();
  if (c)
    if (cObject* root = c->GetActiveRoot()) root->OnEvent(OnSliderMoves, false);
}

void cMinigamePipes::SaveBoard(cPropertyBag& bag) {
  // A carried item belongs to no place and would be missing from the saved indices, so it is first
  // laid at once on the first empty place. This changes the live board too: the hand is empty
  // afterwards.
  if (m_held >= 0) {
    for (stPipesPlace& p : m_places) {
      if (p.current >= 0) continue;
      p.current = m_held;
      if (cObject* item = m_items[m_held].object)
        item->AnimateChannel(1, 0, false, false, false, p.object->GetPosition());
      break;
    }
    m_held = -1;
  }
  cMinigameState::SaveBoard(bag);
  if (!started || complete) return;
  // Entered, its board not built (its location lacks the pieces; one not entered since the
  // load is saved as read by the base): the
  // board read goes back as it came.
  std::vector<int> items = m_savedItems, dealt = m_savedDealt;
  if (!m_places.empty()) {
    items.clear();
    for (const stPipesPlace& p : m_places) items.push_back(p.current);
    dealt = m_builtArrangement;
  }
  if (items.empty() || items.size() > size_t(kMaxSavedPlaces)) return;
  bag.SetInt("pipes_places", int32_t(items.size()));
  for (size_t i = 0; i < items.size(); ++i) {
    bag.SetInt(PlaceKey(i, "item"), items[i]);
    // An entry without a deal gets no key. LoadBoard then reads -2 for it, the deal is refused on
    // restoring, and a reset uses the saved board.
    if (i < dealt.size()) bag.SetInt(PlaceKey(i, "dealt"), dealt[i]);
  }
}

void cMinigamePipes::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  // An item's index among the couples; -1: the place is empty.
  layout.Int("pipes_places", 1, kMaxSavedPlaces)
      .Int("pipes_place_#.item", -1, kMaxSavedPlaces - 1)
      .Below("pipes_places")
      .Int("pipes_place_#.dealt", -1, kMaxSavedPlaces - 1)
      .Below("pipes_places");
}

// Only collects the numbers; the couples are not known yet, so checking them against the board
// waits for RestoreSavedPlaces at the first entry.
void cMinigamePipes::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  m_savedItems.clear();
  m_savedDealt.clear();
  const int32_t count =
      LoadSavedCount(bag, GetName(), "pipes_places", kMaxSavedPlaces, "the board is dealt afresh");
  for (size_t i = 0; i < size_t(count); ++i) {
    // A missing item is no index: the arrangement does not fit and the board is dealt afresh.
    int32_t item = -2, dealt = -2;
    bag.GetInt(PlaceKey(i, "item"), item);
    bag.GetInt(PlaceKey(i, "dealt"), dealt);
    m_savedItems.push_back(item);
    m_savedDealt.push_back(dealt);
  }
}

bool cMinigamePipes::ResetMinigame(enEventType event, cObject* sender) {
  cMinigamePipes* game = Current<cMinigamePipes>();
  // Read before the base's reset runs, so the choice rests on the state the player was in and not
  // on what the base leaves behind. It also proves game non-null for the lines below.
  const bool underway = game && game->started && !game->complete;
  cMinigameState::ResetMinigame(event, sender);
  // Without a recorded deal of the same length there is nothing to lay out, and the loop would
  // read past its end.
  if (!underway || game->m_builtArrangement.size() != game->m_places.size()) return true;
  for (size_t i = 0; i < game->m_places.size(); ++i) {
    game->m_places[i].current = game->m_builtArrangement[i];
    game->PutItemOnPlace(game->m_places[i], 0);
  }
  for (stPipesItem& item : game->m_items) item.takenUp = false;
  game->CheckPlaces();
  return true;
}

// Forgets the board and any save still waiting, so the next first entry looks the objects up again
// and finds nothing to restore.
void cMinigamePipes::Reset() {
  m_savedItems.clear();
  m_savedDealt.clear();
  m_builtArrangement.clear();
  m_places.clear();
  m_items.clear();
  m_startObjects.clear();
  m_held = -1;
  cMinigameState::Reset();
}
