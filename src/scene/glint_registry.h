#pragma once
// cGlintRegistry (one instance, gGlintRegistry): plays the glints (sparkle graphics marked
// `glint` in the object files) one after another, one every `period` seconds, over the glints
// of the screen that has the input (the top modal object, else the current location). It
// also switches the current location's glints on and off, and tells the object loader whether
// clickable objects get the shared default glint.
//
// The registry borrows the graphics; a graphics removes itself when it dies.
#include <map>
#include <vector>

class cGraphics;
class cObject;

class cGlintRegistry {
 public:
  cGlintRegistry() { m_pending.reserve(16); }

  // A glint graphics was read; it is filed under its owner's modal root by CollectPending.
  void AddPending(cGraphics* graphics) { m_pending.push_back(graphics); }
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

  const std::map<cObject*, std::vector<cGraphics*>>& GetRoots() const { return m_roots; }
  const std::vector<cGraphics*>& GetPending() const { return m_pending; }

 private:
  std::map<cObject*, std::vector<cGraphics*>> m_roots;
  std::vector<cGraphics*> m_pending;
};

extern cGlintRegistry gGlintRegistry;
