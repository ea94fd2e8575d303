/*
 * Drives a mechanism with three shelves that sink under the sinkers laid on them and move linked
 * parts. A sinker becomes cursorSinker, PutSinker places it on a shelf, and ShiftDown lowers the
 * shelf, records the pair in sinkerOnShelf and shelf and empties the cursor. Once three shelves
 * are loaded their sinkers are compared with the solution, and CogwheelRotate acts on the solved
 * flag. Between sessions the pointers are kept as object names, which LoadBoard checks and
 * OnFirstEntry turns back into pointers. The player commands do nothing once complete is set.
 */
#include "minigames/dumbbells/minigame_dumbbells.h"

#include <cctype>

#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"

using RO50::TVec2;

namespace {

// Shared by the shelf, the parts and the sinker riding on the shelf, so that they start and stop
// together.
constexpr float kMoveTime = 1.0f;
// Indexed by shelf number minus 1. These are the x of each shelf and its raised y; the lowered y
// depends on the weight and comes from ShelfDownY.
constexpr float kShelfX[cMinigameDumbbells::kShelves] = {529, 694, 872};
constexpr float kShelfUpY[cMinigameDumbbells::kShelves] = {123, 122, 122};

// One part of the mechanism that follows a shelf: its value down and up on a channel.
struct stPartMove {
  // The shelf's number from 1 to 3, not an array index.
  int shelf;
  const char* name;
  int channel;
  TVec2 down;
  TVec2 up;
};
// A part that both turns and moves has one row for each channel, as device_5 does. Rotations carry
// their angle in x and leave y at 0.
const stPartMove kPartMoves[] = {
    {1, "device_4_", eChannelRotation, {15, 0}, {4, 0}},
    {1, "device_5", eChannelRotation, {-28, 0}, {0, 0}},
    {1, "device_5", eChannelPosition, {610, 355}, {575, 329}},
    {1, "device_1", eChannelPosition, {510, 308}, {510, 260}},
    {1, "cogwheel_1", eChannelPosition, {610, 355}, {572, 327}},
    {1, "device_2", eChannelPosition, {610, 355}, {572, 327}},
    {2, "cogwheel_2", eChannelPosition, {677, 280}, {695, 265}},
    {3, "cogwheel_3", eChannelPosition, {813, 288}, {860, 260}},
};

// The crank: degrees each cogwheel turns when the mechanism runs, and when it jams.
struct stCogTurn {
  const char* name;
  float solved;
  float jam;
};
// The signs alternate from one cogwheel to the next, and a jam turns each the same way as a full
// run, only less far.
const stCogTurn kCogTurns[] = {
    {"cogwheel_1", 600, 40},   {"cogwheel_2", -420, -20}, {"cogwheel_3", 420, 20},
    {"cogwheel_4", -560, -30}, {"cogwheel_5", 360, 20},   {"cogwheel_6", -300, -15},
    {"cogwheel_7", 360, 20},
};

// Indexed by shelf number minus 1. ShiftDown compares these names and ShowSolved looks them up in
// the scene, so they must match the objects' names exactly.
const char* const kSolution[cMinigameDumbbells::kShelves] = {"sinker_5", "sinker_8", "sinker_4"};

// The keys after "<name>", in the order of the stored names.
const char* const kStoredKeys[cMinigameDumbbells::kStoredCount] = {
    ".cursor_object", ".sinker_on_shelf_1", ".sinker_on_shelf_2", ".sinker_on_shelf_3",
    ".shelf_1",       ".shelf_2",           ".shelf_3"};

std::string UnlockFlag(int shelf) { return "shelf_" + std::to_string(shelf) + "_unlock"; }

void SetAtOnce(cObject* object, const TVec2& position) {
  if (object) object->AnimateChannel(eChannelPosition, 0, false, false, false, position);
}

void StartTimer(cObject* object, float duration) {
  if (!object) return;
  object->SetTimer(duration, 0);
  object->SetTimerPeriodTime(0);
}

// Reorders the object among its siblings; one without a parent is left alone.
void MoveToTop(cObject* object) {
  if (object && object->GetParent()) object->GetParent()->BringChildToFront(object);
}

}  // namespace

cMinigameDumbbells::cMinigameDumbbells() : cMinigameState(kStateMinigameDumbbells) {
  BindCommand("ShiftDown", &cMinigameDumbbells::ShiftDown);
  BindCommand("ShiftUp", &cMinigameDumbbells::ShiftUp);
  BindCommand("OnCursor", &cMinigameDumbbells::OnCursor);
  BindCommand("DownSinker", &cMinigameDumbbells::DownSinker);
  BindCommand("SinkerOnShelf", &cMinigameDumbbells::SinkerOnShelf);
  BindCommand("PutSinker", &cMinigameDumbbells::PutSinker);
  BindCommand("CogwheelRotate", &cMinigameDumbbells::CogwheelRotate);
  BindCommand("SinkerMatchesShelf", &cMinigameDumbbells::SinkerMatchesShelf);
  BindCommand("SwapSinkerOnShelf", &cMinigameDumbbells::SwapSinkerOnShelf);
  BindCommand("SwitchSinkerOnCursor", &cMinigameDumbbells::SwitchSinkerOnCursor);
}

// The weight is the last character of the name: "sinker_8" weighs 8, while a name that is empty or
// ends in another character weighs 0. The cast matters because isdigit is undefined for negative
// char values.
int cMinigameDumbbells::WeightOf(const std::string& name) {
  if (name.empty()) return 0;
  const unsigned char last = static_cast<unsigned char>(name.back());
  return std::isdigit(last) ? last - '0' : 0;
}

// Returns 0 for anything but the three exact names, so callers can test the result directly and
// must subtract 1 before indexing.
int cMinigameDumbbells::ShelfNumber(const cObject* object) {
  if (!object) return 0;
  const std::string& n = object->GetName();
  if (n == "shelf_1") return 1;
  if (n == "shelf_2") return 2;
  if (n == "shelf_3") return 3;
  return 0;
}

// Shelves 2 and 3 sink in proportion to the weight: weight 8 on shelf 2 gives 122 + 224 / 9, about
// 146.9, and weight 4 on shelf 3 about 144.2. Shelf 1 goes to 170 under any weight. Converting
// weight to float first keeps the division from truncating.
float cMinigameDumbbells::ShelfDownY(int shelfNumber, int weight) {
  switch (shelfNumber) {
    case 2:
      return 122 + float(weight) * 28 / 9;
    case 3:
      return 122 + float(weight) * 50 / 9;
    default:
      return 170;
  }
}

cObject* cMinigameDumbbells::Find(const std::string& name) const {
  cGameController* c = GetController();
  cObject* root = c ? c->GetActiveRoot() : nullptr;
  if (!root || name.empty()) return nullptr;
  return root->FindChild(name, true);
}

// The rack slot of "sinker_5" is the object "sinker_5_sh". With the slot at (100, 300), its
// picture 40 wide and the sinker's 60 high, home is (120, 280). Without both pictures out stays
// untouched, and callers then leave the sinker where it is.
bool cMinigameDumbbells::HomePosition(cObject* sinker, TVec2& out) const {
  if (!sinker) return false;
  cObject* slot = Find(sinker->GetName() + "_sh");
  cGraphics* slotPicture = slot ? slot->GetGraphics(0) : nullptr;
  cGraphics* sinkerPicture = sinker->GetGraphics(0);
  if (!slotPicture || !sinkerPicture) return false;
  out.x = slot->GetPosition().x + float(slotPicture->GetWidth() / 2);
  out.y = slot->GetPosition().y - float(sinkerPicture->GetHeight()) / 3;
  return true;
}

int cMinigameDumbbells::ShelfHolding(const cObject* sinker) const {
  // Needed because an empty shelf is stored as null: a search for null would otherwise report the
  // first empty shelf.
  if (!sinker) return 0;
  for (int k = 0; k < kShelves; ++k)
    if (sinkerOnShelf[k] == sinker) return k + 1;
  return 0;
}

void cMinigameDumbbells::MoveParts(int shelfNumber, bool down) {
  for (const stPartMove& m : kPartMoves) {
    if (m.shelf != shelfNumber) continue;
    if (cObject* part = Find(m.name))
      part->AnimateChannel(m.channel, kMoveTime, false, false, false, down ? m.down : m.up);
  }
}

bool cMinigameDumbbells::OnCursor(enEventType, cObject* sinker) {
  if (complete) return true;
  cursorSinker = sinker;
  return true;
}

bool cMinigameDumbbells::PutSinker(enEventType, cObject* target) {
  if (complete) return true;
  if (!cursorSinker || !target) return true;
  // The sinker is raised by half its height: on a target at y 122, a picture 60 high puts it at y
  // 92. Without a picture it takes the target's own position.
  const cGraphics* picture = cursorSinker->GetGraphics(0);
  const int h = picture ? picture->GetHeight() : 0;
  SetAtOnce(cursorSinker, {target->GetPosition().x, target->GetPosition().y - float(h / 2)});
  if (int k = ShelfNumber(target)) {
    // ShiftDown lets the sinker ride down with the shelf only while this flag is off, so PutSinker
    // has to come before ShiftDown.
    if (cGameController* c = GetController()) c->SetFlag(UnlockFlag(k), false);
  }
  if (cGameController* c = GetController()) c->SendMessage(target, "put_play", false);
  return true;
}

bool cMinigameDumbbells::ShiftDown(enEventType, cObject* target) {
  if (complete) return true;
  if (!cursorSinker) return true;
  cGameController* c = GetController();
  if (int k = ShelfNumber(target)) {
    const float downY = ShelfDownY(k, WeightOf(cursorSinker->GetName()));
    // Read before the animation starts, because the sinker below is moved by the difference: from
    // y 122 to 146.9 it travels about 24.9.
    const float shelfY = target->GetPosition().y;
    target->AnimateChannel(eChannelPosition, kMoveTime, false, false, false,
                           {kShelfX[k - 1], downY});
    target->OnEvent(OnSuccess, false);
    MoveParts(k, true);
    // A sinker moved from one shelf to another is taken off the old one first, so it is never
    // counted on two shelves.
    for (int j = 0; j < kShelves; ++j)
      if (j != k - 1 && sinkerOnShelf[j] == cursorSinker) sinkerOnShelf[j] = nullptr;
    sinkerOnShelf[k - 1] = cursorSinker;
    shelf[k - 1] = target;
    // An unlocked shelf rises by itself; its sinker stays where it was laid.
    if (c && !c->GetFlag(UnlockFlag(k)))
      cursorSinker->AnimateChannel(eChannelPosition, kMoveTime, true, false, false,
                                   {0, downY - shelfY});
  }
  const bool full = sinkerOnShelf[0] && sinkerOnShelf[1] && sinkerOnShelf[2];
  // Written both ways, so the flag also drops when a shelf has lost its sinker.
  if (c) c->SetFlag("rotate_all", full);
  if (full) {
    StartTimer(Find("game_scene"), 1.2f);
    // The crank's banner comes with the third shelf, not after the timer: a crank turned
    // meanwhile would otherwise be followed by a banner asking for it.
    if (c) c->SendMessage(Find("game_scene"), "$shelves_loaded", false);
    bool right = true;
    // All three pointers are known to be set here, since full was true.
    for (int j = 0; j < kShelves; ++j) right = right && sinkerOnShelf[j]->GetName() == kSolution[j];
    if (right) solved = true;
  }
  if (target && c) c->SendMessage(target, "shift_down_play", false);
  // The cursor sinker may have gone in the events above.
  if (cursorSinker) cursorSinker->SetEnabled(true, false);
  // Reached even when the target is not a shelf; the cursor is emptied in that case too.
  cursorSinker = nullptr;
  return true;
}

// Moves the shelf and its parts but leaves sinkerOnShelf alone: a raised shelf still counts its
// sinker until that is laid elsewhere or taken home.
bool cMinigameDumbbells::ShiftUp(enEventType, cObject* target) {
  if (complete) return true;
  const int k = ShelfNumber(target);
  if (!k) return true;
  target->AnimateChannel(eChannelPosition, kMoveTime, false, false, false,
                         {kShelfX[k - 1], kShelfUpY[k - 1]});
  target->OnEvent(OnSuccess, false);
  MoveParts(k, false);
  return true;
}

bool cMinigameDumbbells::SinkerOnShelf(enEventType event, cObject* sinker) {
  if (complete) return true;
  const int k = ShelfHolding(sinker);
  if (!k) return true;
  ShiftUp(event, shelf[k - 1]);
  if (cGameController* c = GetController()) {
    c->SetFlag(UnlockFlag(k), true);
    c->SetFlag("sinker_on_shelf", true);
  }
  return true;
}

bool cMinigameDumbbells::DownSinker(enEventType, cObject*) {
  if (complete) return true;
  LayCursorSinkerHome();
  return true;
}

// Works on cursorSinker, not on an argument. Without a home position the sinker stays where it is
// but is still enabled, taken off its shelf and released.
void cMinigameDumbbells::LayCursorSinkerHome() {
  if (!cursorSinker) return;
  cObject* sinker = cursorSinker;
  cObject* slot = Find(sinker->GetName() + "_sh");
  if (slot && !slot->IsVisible()) slot->SetVisible(true, 0, false);
  TVec2 home;
  if (HomePosition(sinker, home)) SetAtOnce(sinker, home);
  sinker->SetEnabled(true, false);
  // Without this the shelf would still count the sinker when ShiftDown tests whether all three are
  // loaded.
  if (int k = ShelfHolding(sinker)) sinkerOnShelf[k - 1] = nullptr;
  cursorSinker = nullptr;
}

// Differs from DownSinker in that it also works after completion and clears the "on_cursor" flag.
void cMinigameDumbbells::PutHeldBack() {
  if (!cursorSinker) return;
  LayCursorSinkerHome();
  if (cGameController* c = GetController()) c->SetFlag("on_cursor", false);
}

// The argument serves to find the shelf; what is laid there is cursorSinker. With an empty cursor
// both calls below return at once, yet the flags are still set.
bool cMinigameDumbbells::SinkerMatchesShelf(enEventType event, cObject* sinker) {
  if (complete) return true;
  const int k = ShelfHolding(sinker);
  if (!k) return true;
  cGameController* c = GetController();
  if (c) {
    c->SetFlag("on_cursor", false);
    c->SetCursorObject(nullptr, 0, false, nullptr, true);
  }
  PutSinker(event, shelf[k - 1]);
  ShiftDown(event, shelf[k - 1]);
  if (c) {
    c->SetFlag("no_cursor", true);
    c->SetFlag("sinker_return", true);
  }
  return true;
}

// Leaves cursorSinker unchanged; the callers set it themselves once the previous sinker has been
// dealt with.
void cMinigameDumbbells::TakeOnCursor(cObject* sinker) {
  TVec2 home;
  if (HomePosition(sinker, home)) SetAtOnce(sinker, home);
  if (cGameController* c = GetController()) c->SetCursorObject(sinker, 0, false, nullptr, false);
}

bool cMinigameDumbbells::SwapSinkerOnShelf(enEventType event, cObject* target) {
  if (complete) return true;
  if (!cursorSinker || !target) return true;
  int k = 0;
  // Compares with the recorded shelf pointers, so a shelf that has had no sinker recorded on it is
  // not found and the swap ends here.
  for (int j = 0; j < kShelves && !k; ++j)
    if (shelf[j] == target) k = j + 1;
  if (!k) return true;
  // Must be read before ShiftDown, which overwrites the entry. With sinker_3 on the shelf and
  // sinker_5 held, sinker_5 ends on the shelf and sinker_3 on the cursor.
  cObject* lifted = sinkerOnShelf[k - 1];
  ShiftUp(event, target);
  PutSinker(event, target);
  ShiftDown(event, target);
  if (!lifted || lifted == sinkerOnShelf[k - 1]) return true;
  TakeOnCursor(lifted);
  // Set after ShiftDown because that call ends by emptying the cursor.
  cursorSinker = lifted;
  MoveToTop(lifted);
  return true;
}

bool cMinigameDumbbells::SwitchSinkerOnCursor(enEventType event, cObject* sinker) {
  if (complete) return true;
  if (!sinker) return true;
  cGameController* c = GetController();
  // A sinker lying on a shelf changes places with the held one; any other is picked up and the
  // held one goes back to the rack.
  if (int k = ShelfHolding(sinker)) {
    if (c) c->SetFlag("no_swap", false);
    SwapSinkerOnShelf(event, shelf[k - 1]);
    if (c) {
      c->SetFlag("no_swap", true);
      c->SetFlag(UnlockFlag(k), false);
    }
    return true;
  }
  TakeOnCursor(sinker);
  // DownSinker acts on cursorSinker, which still names the previous sinker here, so the new one
  // may be stored only afterwards.
  if (cursorSinker != sinker) DownSinker(event, nullptr);
  if (c) c->SendMessage(sinker, "play_down_sinker", false);
  cursorSinker = sinker;
  MoveToTop(sinker);
  return true;
}

bool cMinigameDumbbells::CogwheelRotate(enEventType, cObject*) {
  if (complete) return true;
  cGameController* c = GetController();
  if (c) c->ModifyIntVar("win", solved ? 1 : 0, kVarSet);
  // Both timers outlast the turns below: 1.3 against 1.2 for a full run, 1.0 against 0.3 for a
  // jam.
  StartTimer(Find("back"), solved ? 1.3f : 1.0f);
  for (const stCogTurn& t : kCogTurns)
    if (cObject* cog = Find(t.name))
      cog->AnimateChannel(eChannelRotation, solved ? 1.2f : 0.3f, true, false, false,
                          {solved ? t.solved : t.jam, 0});
  if (solved)
    for (const char* name : {"shelf_1_particle", "shelf_2_particle", "shelf_3_particle"})
      if (cObject* particle = Find(name)) particle->SetVisible(true, 0, false);
  return true;
}

void cMinigameDumbbells::ShowSolved() {
  cGameController* c = GetController();
  // Whatever the player held goes back the one way held things go back, at once; what was
  // laid elsewhere goes back to the rack.
  if (c)
    c->PutHeldBack(true);
  else
    PutHeldBack();
  // Misplaced sinkers all go home before the first correct one is laid. In a single loop, sinker_5
  // lying on shelf 2 would be put on shelf 1 and then sent to the rack when shelf 2 had its turn.
  for (int k = 0; k < kShelves; ++k) {
    cObject* lying = sinkerOnShelf[k];
    TVec2 home;
    if (lying && lying->GetName() != kSolution[k] && HomePosition(lying, home))
      SetAtOnce(lying, home);
  }
  for (int k = 0; k < kShelves; ++k) {
    const std::string shelfName = "shelf_" + std::to_string(k + 1);
    cObject* sinker = Find(kSolution[k]);
    cObject* target = Find(shelfName);
    sinkerOnShelf[k] = sinker;
    shelf[k] = target;
    if (!sinker || !target) {
      pfWriteDbg("minigame_dumbbells: '%s' or '%s' is not in the scene; shelf %d shows empty\n",
                 kSolution[k], shelfName.c_str(), k + 1);
      continue;
    }
    const float downY = ShelfDownY(k + 1, WeightOf(sinker->GetName()));
    SetAtOnce(target, {kShelfX[k], downY});
    // Uses the same rows as MoveParts, but with a duration of 0, so the parts stand in place at
    // once.
    for (const stPartMove& m : kPartMoves)
      if (m.shelf == k + 1)
        if (cObject* part = Find(m.name))
          part->AnimateChannel(m.channel, 0, false, false, false, m.down);
    const cGraphics* picture = sinker->GetGraphics(0);
    const int h = picture ? picture->GetHeight() : 0;
    SetAtOnce(sinker, {kShelfX[k], downY - float(h / 2)});
    if (c) {
      c->SetFlag(shelfName + "_full", true);
      c->SetFlag(UnlockFlag(k + 1), false);
    }
  }
  // Set directly, since nothing here goes through ShiftDown; a later turn of the crank then takes
  // the winning branch.
  solved = true;
  cursorSinker = nullptr;
  if (c) {
    c->SetFlag("on_cursor", false);
    c->SetFlag("rotate_all", true);
  }
  for (const char* name : {"shelf_1_particle", "shelf_2_particle", "shelf_3_particle"})
    if (cObject* particle = Find(name)) particle->SetVisible(true, 0, false);
}

bool cMinigameDumbbells::OnFirstEntry() {
  if (!stored) return true;
  // The names stand in the order of kStoredKeys: 0 is the cursor, 1 to 3 the sinkers, 4 to 6 the
  // shelves. Find gives null for an empty name.
  cursorSinker = Find(storedNames[0]);
  for (int k = 0; k < kShelves; ++k) {
    sinkerOnShelf[k] = Find(storedNames[1 + k]);
    shelf[k] = Find(storedNames[4 + k]);
  }
  // A sinker can be on the cursor and still be recorded on the shelf it was lifted from. It is
  // laid back there, and ShiftDown then empties the cursor.
  const int k = ShelfHolding(cursorSinker);
  if (k && shelf[k - 1]) {
    PutSinker(OnSuccess, shelf[k - 1]);
    ShiftDown(OnSuccess, shelf[k - 1]);
  }
  return true;
}

void cMinigameDumbbells::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  if (!started) return;
  const std::string n = GetName();
  bag.SetBool(n + "_stored", true);
  const cObject* fields[kStoredCount] = {cursorSinker, sinkerOnShelf[0], sinkerOnShelf[1],
                                         sinkerOnShelf[2], shelf[0], shelf[1], shelf[2]};
  // Null pointers write no key; LoadBoard empties the names before reading.
  for (int i = 0; i < kStoredCount; ++i)
    if (fields[i]) bag.SetString(n + kStoredKeys[i], fields[i]->GetName());
}

// Returns null when the names fit together, otherwise the text of the first mismatch. The cursor's
// name is deliberately not compared with the shelves, because OnFirstEntry handles a sinker found
// in both places.
const char* cMinigameDumbbells::StoredNamesFault(
    const std::array<std::string, kStoredCount>& names) {
  // "sinker_5" passes and so does an empty name; a bare "sinker_" does not, nor does
  // "sinker_5_sh", which is a rack slot.
  const auto isSinker = [](const std::string& name) {
    return name.empty() || (name.compare(0, 7, "sinker_") == 0 && name.size() > 7 &&
                            name.find("_sh", 7) == std::string::npos);
  };
  for (int k = 0; k < kShelves; ++k) {
    const std::string& sinker = names[size_t(1 + k)];
    const std::string& shelfName = names[size_t(4 + k)];
    if (!isSinker(sinker)) return "a shelf holds what is not a sinker";
    if (!shelfName.empty() && shelfName != "shelf_" + std::to_string(k + 1))
      return "a shelf's record names another object";
    for (int j = 0; j < k; ++j)
      if (!sinker.empty() && names[size_t(1 + j)] == sinker) return "a sinker lies on two shelves";
  }
  if (!isSinker(names[0])) return "the cursor holds what is not a sinker";
  return nullptr;
}

void cMinigameDumbbells::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  const std::string n = GetName();
  layout.Bool(n + "_stored");
  for (const char* key : kStoredKeys) layout.Text(n + key);
  // The name is captured by value, so the rule does not depend on this function's local variable.
  // An empty result means no fault, and the test is the one LoadBoard applies.
  layout.Rule([n](const cPropertyBag& bag) {
    std::array<std::string, kStoredCount> names;
    for (int i = 0; i < kStoredCount; ++i) bag.GetString(n + kStoredKeys[i], names[size_t(i)]);
    const char* fault = StoredNamesFault(names);
    return std::string(fault ? fault : "");
  });
}

void cMinigameDumbbells::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  const std::string n = GetName();
  bag.GetBool(n + "_stored", stored);
  for (std::string& name : storedNames) name.clear();
  if (!stored) return;
  for (int i = 0; i < kStoredCount; ++i) bag.GetString(n + kStoredKeys[i], storedNames[i]);
  // Anything else than a mechanism can hold is damage (a shelf on the cursor, one sinker on
  // two shelves) and the mechanism starts as set up, nothing held.
  if (const char* damage = StoredNamesFault(storedNames)) {
    RO50::pfWriteDbg("%s: section '%s': %s; the mechanism starts as set up\n", n.c_str(),
                     bag.GetSection().c_str(), damage);
    // With stored off, OnFirstEntry returns before it looks up a single name.
    stored = false;
    for (std::string& name : storedNames) name.clear();
  }
}

// Forgets the pointers and names without moving or deleting the objects behind them.
void cMinigameDumbbells::Reset() {
  cMinigameState::Reset();
  solved = false;
  stored = false;
  cursorSinker = nullptr;
  sinkerOnShelf.fill(nullptr);
  shelf.fill(nullptr);
  for (std::string& name : storedNames) name.clear();
}
