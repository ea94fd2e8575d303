#pragma once
// cGlintRegistry (one instance, gGlintRegistry): plays the glints (sparkle graphics marked
// `glint` in the object files) one after another, one every `period` seconds, over the glints
// of the screen that has the input (the top modal object, else the current location). It
// also switches the current location's glints on and off, and tells the object loader whether
// clickable objects get the shared default glint.
//
// The registry borrows the graphics; a graphics removes itself when it dies. Removal is
// constant time: the slot is emptied and the list closes up before it is next read, so a
// large tree dies in time linear in its glints.
#include <cstddef>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class cGraphics;
class cObject;

class cGlintRegistry {
 public:
  cGlintRegistry() { m_pending.reserve(16); }

  // A glint graphics was read; it is filed under its owner's modal root by CollectPending.
  void AddPending(cGraphics* graphics);
  // Files the pending glints by their owners' modal roots; those without owner are dropped.
  void CollectPending();
  // Erases every occurrence of the graphics.
  void Remove(cGraphics* graphics);
  // Shows or hides every glint under the current location's root at once.
  void SetEnabled(bool on);
  void Update(float dt);
  // Forgets everything (tests, a new play-through).
  void Clear();

  int cursor = -1;
  float period = 5.0f;
  float timer = 0;
  bool enabled = true;
  bool defaultGlint = true;

  const std::map<cObject*, std::vector<cGraphics*>>& GetRoots() {
    CloseGaps();
    return m_roots;
  }
  const std::vector<cGraphics*>& GetPending() {
    CloseGaps();
    return m_pending;
  }

 private:
  using tList = std::vector<cGraphics*>;
  // Where one occurrence of a graphics sits.
  struct stSlot {
    tList* list;
    size_t index;
  };
  void Append(tList& list, cGraphics* graphics);
  // Takes the emptied slots out of every list that has some, keeping the order.
  void CloseGaps();

  std::map<cObject*, tList> m_roots;  // map nodes do not move: slots may point at the lists
  tList m_pending;
  std::unordered_multimap<cGraphics*, stSlot> m_slots;
  std::unordered_set<tList*> m_gapped;
};

extern cGlintRegistry gGlintRegistry;
