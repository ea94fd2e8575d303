#include "scene/glint_registry.h"

#include <algorithm>

#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"

cGlintRegistry gGlintRegistry;

void cGlintRegistry::CollectPending() {
  for (cGraphics* g : m_pending)
    if (cObject* owner = g->GetOwner()) m_roots[owner->GetModalRoot()].push_back(g);
  m_pending.clear();
}

void cGlintRegistry::Remove(cGraphics* graphics) {
  for (auto& [root, list] : m_roots)
    list.erase(std::remove(list.begin(), list.end(), graphics), list.end());
  m_pending.erase(std::remove(m_pending.begin(), m_pending.end(), graphics), m_pending.end());
}

void cGlintRegistry::Clear() {
  m_roots.clear();
  m_pending.clear();
  cursor = -1;
  timer = 0;
}

void cGlintRegistry::SetEnabled(bool on) {
  enabled = on;
  cObject* location = SceneHost().GetCurrentLocationRoot();
  if (!location) return;
  for (auto& [root, list] : m_roots)
    for (cGraphics* g : list) {
      cObject* owner = g->GetOwner();
      if (owner && (owner == location || owner->IsDescendantOf(location)))
        g->SetVisible(on, 0);
    }
}

void cGlintRegistry::Update(float dt) {
  timer += dt;
  if (!(timer > period)) return;
  cObject* active = SceneHost().GetActiveRoot();
  auto it = m_roots.find(active);
  if (it == m_roots.end() || it->second.empty()) {
    timer = 0;
    return;
  }
  const std::vector<cGraphics*>& list = it->second;
  const int n = int(list.size());
  bool found = false;
  for (int i = cursor + 1; i < n; ++i) {
    cGraphics* g = list[size_t(i)];
    if (!g->IsVisible() || g->IsPlaying()) continue;
    cObject* owner = g->GetOwner();
    if (owner && !(owner->GetWorldAlpha() > 0 && owner->IsEnabled())) continue;
    g->Restart();
    cursor = i;
    found = true;
    break;
  }
  if (cursor >= n - 1 || !found) cursor = -1;
  if (found) timer = 0;
}
