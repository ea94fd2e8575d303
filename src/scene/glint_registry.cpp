/*
 * Keeps lists of glints by modal root and restarts one of them whenever the timer passes the
 * period. Each entry of a list has a slot in m_slots that gives its list and index: Append makes
 * the two together, Remove empties the entry through its slot, and CloseGaps must run before a
 * list is walked. New glints wait in m_pending until CollectPending files them.
 */
#include "scene/glint_registry.h"

#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"

cGlintRegistry gGlintRegistry;

void cGlintRegistry::Append(tList& list, cGraphics* graphics) {
  m_slots.insert({graphics, {&list, list.size()}});
  list.push_back(graphics);
}

void cGlintRegistry::AddPending(cGraphics* graphics) { Append(m_pending, graphics); }

void cGlintRegistry::CollectPending() {
  CloseGaps();
  for (cGraphics* g : m_pending) {
    auto [first, last] = m_slots.equal_range(g);
    for (auto it = first; it != last;) {
      // A graphics may also have slots in root lists; only those of the pending list, about to be
      // cleared, go.
      if (it->second.list == &m_pending)
        it = m_slots.erase(it);
      else
        ++it;
    }
    if (cObject* owner = g->GetOwner()) Append(m_roots[owner->GetModalRoot()], g);
  }
  m_pending.clear();
}

void cGlintRegistry::Remove(cGraphics* graphics) {
  auto [first, last] = m_slots.equal_range(graphics);
  for (auto it = first; it != last; ++it) {
    (*it->second.list)[it->second.index] = nullptr;
    m_gapped.insert(it->second.list);
  }
  m_slots.erase(first, last);
}

void cGlintRegistry::CloseGaps() {
  for (tList* list : m_gapped) {
    size_t kept = 0;
    for (size_t i = 0; i < list->size(); ++i) {
      cGraphics* g = (*list)[i];
      if (!g) continue;
      // In [a, null, b], b moves from index 2 to 1, and its slot must follow or a later Remove
      // would empty the wrong entry.
      if (kept != i) {
        auto [first, last] = m_slots.equal_range(g);
        for (auto it = first; it != last; ++it)
          if (it->second.list == list && it->second.index == i) it->second.index = kept;
        (*list)[kept] = g;
      }
      ++kept;
    }
    list->resize(kept);
  }
  m_gapped.clear();
}

void cGlintRegistry::Clear() {
  m_roots.clear();
  m_pending.clear();
  m_slots.clear();
  m_gapped.clear();
  cursor = -1;
  timer = 0;
}

void cGlintRegistry::SetEnabled(bool on) {
  enabled = on;
  CloseGaps();
  cObject* location = SceneHost().GetCurrentLocationRoot();
  if (!location) return;
  for (auto& [root, list] : m_roots)
    for (size_t i = 0; i < list.size(); ++i) {
      cGraphics* g = list[i];
      if (!g) continue;  // died while an earlier one changed
      cObject* owner = g->GetOwner();
      if (owner && (owner == location || owner->IsDescendantOf(location)))
        g->SetVisible(on, 0);
    }
}

void cGlintRegistry::Update(float dt) {
  timer += dt;
  if (!(timer > period)) return;
  CloseGaps();
  cObject* active = SceneHost().GetActiveRoot();
  auto it = m_roots.find(active);
  if (it == m_roots.end() || it->second.empty()) {
    // With no glints on the active screen the full period starts again.
    timer = 0;
    return;
  }
  const std::vector<cGraphics*>& list = it->second;
  const int n = int(list.size());
  bool found = false;
  for (int i = cursor + 1; i < n; ++i) {
    cGraphics* g = list[size_t(i)];
    // IsPlaying is true for a glint still running, so it is passed over rather than cut short.
    if (!g || !g->IsVisible() || g->IsPlaying()) continue;
    cObject* owner = g->GetOwner();
    if (owner && !(owner->GetWorldAlpha() > 0 && owner->IsEnabled())) continue;
    g->Restart();
    cursor = i;
    found = true;
    break;
  }
  // The round starts over after the last glint, or when none after the cursor could play. In the
  // latter case the timer stays expired, so the next Update searches again from index 0 without
  // another wait.
  if (cursor >= n - 1 || !found) cursor = -1;
  if (found) timer = 0;
}
