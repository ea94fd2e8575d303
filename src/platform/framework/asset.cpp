/*
 * Loads shared assets at once or from a queue, and finds them again by key. The load state steers
 * it all: Load runs just for kNotLoaded, and Restore returns a failed or released asset to that
 * state first. The queue holds weak references, so a waiting request does not keep its asset
 * alive.
 */
#include "platform/framework/asset.h"

namespace RO50 {

TAsset::~TAsset() = default;

bool TAsset::LoadNow() {
  if (m_loadState == kNotLoaded) {
    const bool ok = Load();
    // Load may have set the state itself; its return value decides only when it did not.
    if (m_loadState == kNotLoaded) m_loadState = ok ? kLoaded : kFailed;
  }
  return m_loadState == kLoaded;
}

void TAsset::QueueToLoad(bool highPriority) {
  std::shared_ptr<TAsset> self = weak_from_this().lock();
  if (!self) {
    LoadNow();
    return;
  }
  TAssetManager::GetInstance()->Queue(self, highPriority);
}

void TAsset::Release() { m_loadState = kFailed; }

void TAsset::Restore() {
  if (m_loadState == kFailed) {
    m_loadState = kNotLoaded;
    LoadNow();
  }
}

TAssetManager* TAssetManager::GetInstance() {
  static TAssetManager instance;
  return &instance;
}

std::shared_ptr<TAsset> TAssetManager::GetAsset(const std::string& key) {
  auto it = m_assets.find(key);
  if (it == m_assets.end()) return nullptr;
  if (it->second.strong) return it->second.strong;
  std::shared_ptr<TAsset> asset = it->second.weak.lock();
  if (!asset) m_assets.erase(it);  // a weak entry whose asset died
  return asset;
}

bool TAssetManager::AddAsset(const std::string& key, const std::shared_ptr<TAsset>& asset,
                             bool weak) {
  // GetAsset also erases a weak entry whose asset died, so the key can be registered anew.
  if (!asset || GetAsset(key)) return false;
  stEntry& e = m_assets[key];
  if (weak)
    e.weak = asset;
  else
    e.strong = asset;
  asset->m_key = key;
  return true;
}

void TAssetManager::RemoveAsset(const std::string& key) { m_assets.erase(key); }

void TAssetManager::Clear() {
  m_assets.clear();
  m_queue.clear();
}

void TAssetManager::Queue(const std::shared_ptr<TAsset>& asset, bool highPriority) {
  if (!asset || asset->GetLoadState() != TAsset::kNotLoaded) return;
  // A repeated request keeps its first place, even when the new one is high priority.
  for (const auto& q : m_queue)
    if (q.lock() == asset) return;  // queued already
  if (highPriority)
    m_queue.push_front(asset);
  else
    m_queue.push_back(asset);
}

size_t TAssetManager::LoadQueued(size_t maxCount) {
  size_t loaded = 0;
  while (loaded < maxCount && !m_queue.empty()) {
    std::shared_ptr<TAsset> asset = m_queue.front().lock();
    // Removed before loading, because loading can change the queue. Skipped entries do not count
    // towards maxCount.
    m_queue.pop_front();
    if (!asset || asset->GetLoadState() != TAsset::kNotLoaded) continue;
    // Loading may queue further assets; they go on behind the current queue.
    asset->LoadNow();
    ++loaded;
  }
  return loaded;
}

}  // namespace RO50
