#pragma once
// TAsset: a resource the program shares by std::shared_ptr (sounds, and whatever else derives
// from it), with a load state and a virtual load step. TAssetManager: the cache of assets by
// key, so that every request for one key gets the same asset while it lives.
//
// The manager holds its assets strongly by default: an asset registered under a key stays,
// loaded or failed, until it is removed, so a second request neither opens the file again
// nor repeats the first request's debug line. A weak entry (AddAsset with weak = true) only
// remembers an asset while others hold it.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace RO50 {

class TAsset : public std::enable_shared_from_this<TAsset> {
 public:
  enum enLoadState { kNotLoaded = 0, kLoaded = 1, kFailed = 2 };  // kFailed: failed or released

  TAsset() = default;
  virtual ~TAsset();
  TAsset(const TAsset&) = delete;
  TAsset& operator=(const TAsset&) = delete;

  virtual const char* GetTypeName() const { return "TAsset"; }
  // True for the asset's own type name and those of its bases; a derived class answers for
  // its name and forwards the rest to its base.
  virtual bool IsKindOf(std::string_view typeName) const { return typeName == "TAsset"; }

  // Loads a not-yet-loaded asset at once (through Load) and tells whether it is loaded. A
  // loaded or failed asset is not loaded again.
  virtual bool LoadNow();
  // Asks the manager to load the asset later: the frame loop loads the queue before each
  // frame's update (TAssetManager::LoadQueued); a high-priority request goes to the front. An
  // asset that no shared_ptr holds is loaded at once.
  void QueueToLoad(bool highPriority = false);
  // Gives up what the asset holds; the state becomes kFailed until Restore.
  virtual void Release();
  // Loads a released (or failed) asset again.
  virtual void Restore();

  int GetLoadState() const { return m_loadState; }
  void SetLoadState(int state) { m_loadState = state; }
  // The key the manager knows the asset by (empty until added).
  const std::string& GetKey() const { return m_key; }

 protected:
  // The type's own loading. Returns success; may set the state itself.
  virtual bool Load() = 0;

 private:
  friend class TAssetManager;
  int m_loadState = kNotLoaded;
  std::string m_key;
};

class TAssetManager {
 public:
  static TAssetManager* GetInstance();

  // The live asset under key, or null.
  std::shared_ptr<TAsset> GetAsset(const std::string& key);
  // Registers asset under key. False (and nothing changes) when the key already names a live
  // asset or asset is null: the first asset of a key stays that key's asset.
  bool AddAsset(const std::string& key, const std::shared_ptr<TAsset>& asset, bool weak = false);
  // Forgets the key; holders keep their asset.
  void RemoveAsset(const std::string& key);
  // Forgets every key and every queued request.
  void Clear();
  size_t GetCount() const { return m_assets.size(); }

  void Queue(const std::shared_ptr<TAsset>& asset, bool highPriority);
  // Loads up to maxCount queued assets, in queue order, skipping those that died or loaded
  // meanwhile. Returns how many loads this call ran (failed ones included).
  size_t LoadQueued(size_t maxCount = size_t(-1));
  size_t GetQueuedCount() const { return m_queue.size(); }

 private:
  struct stEntry {
    std::shared_ptr<TAsset> strong;
    std::weak_ptr<TAsset> weak;
  };
  std::map<std::string, stEntry> m_assets;
  std::deque<std::weak_ptr<TAsset>> m_queue;
};

}  // namespace RO50
