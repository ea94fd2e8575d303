#pragma once
// cMinigameCoatOfArms (state 17): places, each with the one item that belongs on it, and items
// lying on wrong places. A click on a place takes its item onto the cursor, a click on another
// place lays it there (an item already there comes onto the cursor instead); items may be
// dragged and dropped too. Solved when every place that counts holds its own item.
//
// The same class serves the springs variant (a custom host instance named "minigame_springs",
// which never completes by itself after a move, only through CompressSprings or
// CheckComplete) and is the base of the books game. A loupe may follow the pointer and
// reveal, through its lens (its second graphics), the hidden layer of each item (the item's
// second graphics) from an alpha mask captured when the couple is read.
//
// The couples' object pointers are borrowed from the location's tree.
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

class TiXmlNode;
class cGraphics;

// One place and the item that belongs on it, in settings order.
struct stCouple {
  cObject* place = nullptr;
  cObject* current = nullptr;  // the item lying on the place now
  cObject* item = nullptr;     // the item that belongs there
  cObject* start = nullptr;    // the item a first visit finds there (settings' `current`)
  bool background = false;     // the item on this place stays behind its siblings
  bool check = true;           // the place counts for the solution
  cObject* maskOwner = nullptr;
  std::vector<uint8_t> mask;  // alpha of the owner's second graphics, index x + y * row length
  float offsetY = 0;          // spring travel
  float completeScale = 1.0f;  // vertical scale of a compressed spring
  float scale = 1.0f;          // vertical scale of a released spring
  cObject* chain = nullptr;    // moved with the item when its spring moves
  int presses = 0;             // compressions less releases of its spring
};

class cMinigameCoatOfArms : public cMinigameState {
 public:
  static constexpr size_t kMaxCouples = 255;
  static constexpr const char* kSpringsName = "minigame_springs";

  cMinigameCoatOfArms();

  // What is held goes back first (the controller's PutHeldBack: a carried item glides back to
  // the place it was taken from, which still counts it, and one lifted off its place by
  // another is laid on a free place by its drop, OnDrop; an inventory item stays there).
  void Leave() override;
  // The state's part of the one way back: an item lifted off its place by a swap and left on
  // no place (its content without the OnDrop link that lays it) is laid on the first free
  // place.
  void PutHeldBack() override;
  // The loupe's reveal (or, once complete, every layer's whole mask), then the base's update.
  void Update(float dt) override;
  // PLACES_CNT up to kMaxCouples and the places' pairs below it.
  void DescribeSavedState(cSavedLayout& layout) const override;
  void Reset() override;

  // Commands (sender: the place, the dropped item, or any). A solved game takes no click and
  // no drop.
  bool ClickOnArea(enEventType event, cObject* place);
  bool OnDrop(enEventType event, cObject* item);
  bool MouseEnter(enEventType event, cObject* place);
  bool MouseLeave(enEventType event, cObject* place);
  bool CompressSprings(enEventType event, cObject* sender);
  bool UnCompressSprings(enEventType event, cObject* sender);
  bool CheckComplete(enEventType event, cObject* sender);
  // The first misplaced item and its right place; otherwise the common hint.
  static bool ShowHint(enEventType event, cObject* sender);
  // A started, unsolved game lays its start arrangement again
  // (LayStartArrangement); then the base's reset, whose OnReset lets the room restore what
  // lies outside the couples (an item taken into the inventory).
  static bool ResetMinigame(enEventType event, cObject* sender);

  // The current game is not the springs variant.
  static bool CurrentGameAutoChecks();

  // Right when every counting place holds its item. With events: OnMessage on a wrong item,
  // OnSuccess on a right one and its place. Background items go to the back; the places'
  // cursors become "hand" (occupied) or "gears" (empty).
  bool CheckArrangement(bool events);
  // Lays the held object on the couple's place; false when nothing is held.
  bool PutOnPlace(stCouple& couple);
  // What is held goes back first; then every place holds the item a first visit finds on it
  // (moved there at once), an item that starts on no place is no place's, and the places'
  // cursors follow.
  virtual void LayStartArrangement();
  // The item onto the cursor (it keeps its place as its couple's current item).
  void TakeOntoCursor(cObject* item);
  void ReadCouple(TiXmlNode* element);
  // The selected item's object under the active root, else the cursor object; null for none.
  cObject* GetHeld() const;
  // An inventory item is selected or an object is on the cursor.
  bool IsHolding() const;
  // The pointer in the loupe's parent's space.
  RO50::TVec2 GetLoupePosition() const;
  // One frame of the loupe: each current item's hidden layer shows its mask inside the lens,
  // nothing outside it; a layer the lens does not touch is hidden.
  void RevealUnderLens();
  // Every mask owner's hidden layer shows its whole mask.
  void RevealWholeMasks();
  // Takes the mask of each owner whose layer's picture was not loaded when the board was set
  // up (an item hidden until it is brought, as the star), before anything writes into it.
  void CaptureLateMasks();
  // The couple whose place is the object; null when none.
  stCouple* FindCoupleByPlace(cObject* place);

  std::vector<stCouple> couples;
  std::map<std::string, std::string> savedPlacements;  // place name -> item name
  // The section's count and placement keys as read, saved as they came while no couple is
  // built (the custom host saves every instance it holds, entered or not).
  int32_t readCount = 0;
  std::vector<std::pair<std::string, std::string>> readPlacements;  // key -> text
  cObject* loupe = nullptr;
  // Where the loupe follows the pointer (the settings' `loupe_area`: the shield); an empty
  // area, everywhere. Elsewhere the loupe lies where the room put it, loupeRest, off the
  // Menu and Map buttons and whatever else the pointer visits.
  RO50::TRect loupeArea;
  RO50::TVec2 loupeRest;
  // The item the last swap lifted off its place onto the cursor, until it lies on one again.
  cObject* swappedOff = nullptr;
  std::string loupeFlag = "loupe_can_update";
  bool springs = false;
  float stiffness = 5.0f;

 protected:
  // A carried item is put back first; then `started`, `complete`, "PLACES_CNT" and the
  // "item_%02d.place"/"item_%02d.item" keys of the occupied places.
  void SaveBoard(cPropertyBag& bag) override;
  // The placements wait for the next first Enter.
  void LoadBoard(cPropertyBag& bag) override;
  // Settings, saved placements and the quiet first check.
  bool OnFirstEntry() override;
  // A carried item let go; unless the arrangement is right already, every item laid home;
  // in the springs variant every spring not pressed yet pressed down under its weight.
  void ShowSolved() override;
  // For the books game.
  explicit cMinigameCoatOfArms(enGameStateId id);
  cObject* FindInActiveRoot(const std::string& name) const;
  // One of the selected item taken out of the inventory and the selection dropped.
  void UseUpSelectedItem();

 private:
  void RegisterCommands();
  void ReadSettings();
  void ApplySavedPlacements();
  // Every item laid home, as a skip does.
  void LayItemsHome();
  void MoveSprings(bool compress);
  // Every spring not pressed yet goes down under its weight, laid home: the springs' solved
  // picture.
  void PressSpringsDown();
};

// Captures the alpha of the graphics' source rectangle into mask (resized to its width x
// height); pixel (x, y) goes to x + y * the texture's row length, and positions outside the
// mask or the texture are skipped. Nothing without a texture.
void CaptureAlphaMask(cGraphics* graphics, std::vector<uint8_t>& mask);
// The mask of the current game's first couple whose mask owner is object; null when none.
const std::vector<uint8_t>* FindCoupleMask(const cObject* object);
