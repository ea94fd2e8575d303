/*
 * Runs a shelf on which a book is moved by two clicks: the first marks it as picked, the second
 * exchanges it with the book on the clicked place. A click runs from ClickOnArea_books through
 * PutBook, which moves the objects and updates the couples, to RefreshMarks, whose verdict
 * completes the game. A picked book stays its couple's current all the while, so dropping the pick
 * moves nothing. The pick has to go before the couples are cleared or laid anew. Separately, each
 * Update can stretch the books with a timed wobble.
 */
#include "minigames/coat_of_arms/minigame_books.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "app/state_registry.h"
#include "game/game_controller.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

constexpr float kSwapTime = 0.4f;
constexpr float kMarkFade = 0.8f;
constexpr float kPickFade = 0.2f;
constexpr float kDropFade = 0.1f;
// The wobble's envelope (5u - u^2) spans a 5 s timer.
constexpr float kWobbleSpan = 5.0f;
// The envelope peaks halfway, at u = 2.5, with 12.5 - 6.25 = 6.25, and 6.25 * 0.16 = 1: the
// amplitude is thus the largest departure from scale 1.
constexpr float kWobbleGain = 0.16f;

void ShowGraphics(cObject* object, const char* name, bool show, float fade) {
  if (!object) return;
  if (cGraphics* graphics = object->FindGraphics(name)) graphics->SetVisible(show, fade);
}

void FireEvent(cObject* object, int event) {
  if (object) object->OnEvent(event, false);
}

void SetPositionAtOnce(cObject* object, const TVec2& position) {
  if (object) object->AnimateChannel(eChannelPosition, 0, false, false, false, position);
}

}  // namespace

cMinigameBooks::cMinigameBooks() : cMinigameCoatOfArms(kStateMinigameBooks) {
  BindCommand("ClickOnArea_books", &cMinigameBooks::ClickOnArea_books);
}

void cMinigameBooks::OnEntry(bool) {
  cGameController* c = GetController();
  if (c && c->gameSettings.loaded)
    XmlGetBool(XmlFindPath(c->gameSettings, GetSettingsPath().c_str()), "only_neighbours",
               onlyNeighbours);
  for (stCouple& couple : couples)
    if (couple.current && couple.place) SetPositionAtOnce(couple.current, couple.place->GetPosition());
  RefreshMarks();
}

bool cMinigameBooks::RefreshMarks() {
  for (stCouple& couple : couples) {
    cObject* book = couple.current;
    if (!book) continue;
    // The marks ignore the couple's check setting, while CheckArrangement passes a couple with
    // check off: a book there can be marked wrong on a shelf that counts as in order.
    const bool right = book == couple.item;
    if (cGraphics* look = book->GetGraphics(0)) {
      const float tint = right ? rightTint : 1.0f;
      look->SetColor(RO50::TColor(tint, tint, tint, 1));
    }
    ShowGraphics(book, "wrong_add", !right, kMarkFade);
    ShowGraphics(book, "right_add", right, kMarkFade);
  }
  return CheckArrangement(false);
}

void cMinigameBooks::PutHeldBack() { DropPick(); }

void cMinigameBooks::LayStartArrangement() {
  cMinigameCoatOfArms::LayStartArrangement();
  RefreshMarks();
}

void cMinigameBooks::DropPick() {
  if (!heldBook) return;
  ShowGraphics(heldBook, "add", false, kDropFade);
  heldBook = nullptr;
}

bool cMinigameBooks::ClickOnArea_books(enEventType, cObject* place) {
  cGameController* c = GetController();
  // A shelf in order keeps every book home: it picks none and swaps none.
  if (!c || complete) return true;
  // A selected inventory item counts as held just like a picked book.
  const bool holding = c->selectedItem || heldBook;
  if (stCouple* couple = FindCoupleByPlace(place)) {
    if (!holding && !couple->current) {
      FireEvent(place, OnFail);
    } else if (!holding || !PutBook(*couple)) {
      // Reached with nothing held, or when the selected item has no object in the active root: the
      // click then picks the book lying here.
      couple = FindCoupleByPlace(place);
      if (couple && couple->current) {
        cObject* book = couple->current;
        if (cObject* parent = book->GetParent()) parent->BringChildToFront(book);
        heldBook = book;
        ShowGraphics(book, "add", true, kPickFade);
      }
    }
  } else if (holding) {
    c->PutHeldBack();
  }
  for (stCouple& couple : couples)
    if (couple.place) couple.place->SetCursorName(couple.current ? "hand" : "gears");
  if (RefreshMarks()) CompleteMinigame(enEventType(42), nullptr);
  return true;
}

bool cMinigameBooks::AreNeighbours(const cObject* a, const cObject* b) const {
  // A book is not its own neighbour, so under only_neighbours a second click on the picked book is
  // refused and merely drops the pick.
  if (a == b) return false;
  int ia = -1, ib = -1;
  for (size_t i = 0; i < couples.size(); ++i) {
    if (a && couples[i].current == a) ia = int(i);
    if (b && couples[i].current == b) ib = int(i);
  }
  // An empty target or a book that lies on no place has no index, so only_neighbours refuses those
  // moves too.
  if (ia < 0 || ib < 0) return false;
  return std::abs(ia - ib) == 1;
}

// Returns true even for a refused swap, so that the caller does not take the same click as a new
// pick.
bool cMinigameBooks::PutBook(stCouple& target) {
  cGameController* c = GetController();
  if (!c) return false;
  cObject* held = c->selectedItem ? FindInActiveRoot(c->selectedItem->GetName()) : heldBook;
  if (!held) return false;
  // The target must be an element of couples. Its index is kept because the event handlers fired
  // below may change the vector.
  const size_t index = size_t(&target - couples.data());
  cObject* other = target.current;
  cObject* place = target.place;
  const bool allowed = !onlyNeighbours || AreNeighbours(held, other);
  if (allowed) {
    const TVec2 home = place ? place->GetPosition() : held->GetPosition();
    if (held->IsVisible()) {
      if (other)
        other->AnimateChannel(eChannelPosition, kSwapTime, false, false, false, held->GetPosition());
      held->AnimateChannel(eChannelPosition, kSwapTime, false, false, false, home);
      FireEvent(c->GetActiveRoot(), OnMessage);
    } else {
      held->SetVisible(true, c->defaultFadeTime, false);
      // The other book takes the held one's position before that one moves; in the reverse order
      // both would be sent to the target place.
      SetPositionAtOnce(other, held->GetPosition());
      SetPositionAtOnce(held, home);
    }
    if (held != other) {
      // One pass exchanges the two: with A on couple 0 and B on couple 2, couple 0 gets B, couple
      // 2 gets A, and changed is 0, 2. The else keeps a couple just given B from being turned
      // back, and the test of other keeps a null from matching every empty couple.
      std::vector<size_t> changed;
      for (size_t i = 0; i < couples.size(); ++i) {
        stCouple& couple = couples[i];
        if (couple.current == held) {
          couple.current = other;
          changed.push_back(i);
        } else if (other && couple.current == other) {
          couple.current = held;
          changed.push_back(i);
          c->SendMessage(held, "$play_sound_swap", false);
        }
      }
      // A move onto an empty place: only the held book's old place and the target change.
      if (!other && index < couples.size() && !couples[index].current) {
        couples[index].current = held;
        changed.push_back(index);
      }
      // Events wait until both couples are updated, so a handler sees the finished swap, and books
      // that did not move get none.
      for (size_t i : changed) {
        if (i >= couples.size()) continue;
        stCouple& couple = couples[i];
        if (!couple.current) continue;
        if (couple.current == couple.item) {
          FireEvent(couple.current, OnSuccess);
          FireEvent(couple.place, OnSuccess);
        } else {
          FireEvent(couple.current, OnFail);
        }
      }
    }
  } else {
    FireEvent(c->GetActiveRoot(), OnFail);
  }
  DropPick();
  if (index < couples.size() && couples[index].current) {
    if (c->selectedItem) UseUpSelectedItem();
    cObject* book = couples[index].current;
    if (cObject* parent = book->GetParent()) parent->BringChildToFront(book);
  }
  return true;
}

// Expects t within 0 to 5. The scale is exactly 1 at both ends, so the wobble starts and stops
// without a jump; above 5 the envelope turns negative and grows.
float cMinigameBooks::WobbleScale(float t, float stiffness, float amplitude) {
  const float u = kWobbleSpan - t;
  return 1.0f + std::sin(u * stiffness) * (kWobbleSpan * u - u * u) * amplitude * kWobbleGain;
}

void cMinigameBooks::UpdateWobble(cMinigameCoatOfArms& game) {
  cGameController* c = GetController();
  if (!c) return;
  for (size_t i = 0; i < game.couples.size(); ++i) {
    cObject* book = game.couples[i].current;
    if (!book) continue;
    const std::string& name = book->GetName();
    if (!c->GetFlag(name + "_can_update")) continue;
    float amplitude;
    if (c->GetFlag(name + "_set_amp")) {
      // Taken once, from the scale the book has when the flag is set: 1.25 and 0.75 both give
      // 0.25, stored as 25 percent. Clearing the flag keeps later frames from measuring the
      // wobble's own scale.
      amplitude = std::fabs(book->GetScale().y - 1.0f);
      c->ModifyIntVar(name + "_amp", int32_t(amplitude * 100.0f), kVarSet);
      c->SetFlag(name + "_set_amp", false);
    } else {
      amplitude = float(c->GetIntVar(name + "_amp")) / 100.0f;
    }
    const float t = book->GetTimerDuration();
    if (t > 0) book->SetScale(TVec2(1.0f, WobbleScale(t, game.stiffness, amplitude)));
  }
}

void cMinigameBooks::Update(float dt) {
  if (springs) {
    cMinigameBooks* game = Current<cMinigameBooks>();
    UpdateWobble(game ? *game : *this);
  }
  // Skips the coat's own Update, so no lens or mask work runs here, even on a solved shelf.
  cMinigameState::Update(dt);
}

void cMinigameBooks::LoadBoard(cPropertyBag& bag) {
  DropPick();
  cMinigameCoatOfArms::LoadBoard(bag);
}

void cMinigameBooks::Reset() {
  DropPick();
  cMinigameCoatOfArms::Reset();
}

void cMinigameBooks::ShowSolved() {
  DropPick();
  // Does not call the coat's version, so no success events are fired. A couple without an item
  // keeps what lies on it.
  for (stCouple& couple : couples) {
    cObject* item = couple.item;
    if (!item) continue;
    // A book the player put home is on its way there already.
    if (couple.current != item && couple.place)
      SetPositionAtOnce(item, couple.place->GetPosition());
    item->SetVisible(true, 0, false);
    couple.current = item;
  }
  // Every book tinted and marked right, as the shelf put in order by hand shows them.
  RefreshMarks();
}
