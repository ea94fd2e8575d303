#include "platform/framework/asset.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using RO50::TAsset;
using RO50::TAssetManager;

namespace {

std::vector<std::string> gLoadOrder;

// An asset whose load succeeds or fails on request and records the order of loads.
class cTestAsset : public TAsset {
 public:
  explicit cTestAsset(std::string name, bool ok = true) : m_name(std::move(name)), m_ok(ok) {}
  const char* GetTypeName() const override { return "cTestAsset"; }
  bool IsKindOf(std::string_view t) const override {
    return t == "cTestAsset" || TAsset::IsKindOf(t);
  }
  int loads = 0;

 protected:
  bool Load() override {
    ++loads;
    gLoadOrder.push_back(m_name);
    return m_ok;
  }

 private:
  std::string m_name;
  bool m_ok;
};

// An asset that sets its state itself, as the sound asset does.
class cSelfStating : public TAsset {
 protected:
  bool Load() override {
    SetLoadState(kLoaded);
    return false;
  }
};

class AssetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TAssetManager::GetInstance()->Clear();
    gLoadOrder.clear();
  }
  void TearDown() override { TAssetManager::GetInstance()->Clear(); }
  TAssetManager& M() { return *TAssetManager::GetInstance(); }
};

}  // namespace

TEST_F(AssetTest, LoadStates) {
  auto good = std::make_shared<cTestAsset>("good");
  EXPECT_EQ(good->GetLoadState(), TAsset::kNotLoaded);
  EXPECT_TRUE(good->LoadNow());
  EXPECT_TRUE(good->LoadNow());
  EXPECT_EQ(good->loads, 1);  // never loaded twice
  EXPECT_EQ(good->GetLoadState(), TAsset::kLoaded);

  auto bad = std::make_shared<cTestAsset>("bad", false);
  EXPECT_FALSE(bad->LoadNow());
  EXPECT_FALSE(bad->LoadNow());
  EXPECT_EQ(bad->loads, 1);
  EXPECT_EQ(bad->GetLoadState(), TAsset::kFailed);

  // The load's own state wins over its result.
  auto self = std::make_shared<cSelfStating>();
  EXPECT_TRUE(self->LoadNow());

  good->Release();
  EXPECT_EQ(good->GetLoadState(), TAsset::kFailed);
  good->Restore();
  EXPECT_EQ(good->GetLoadState(), TAsset::kLoaded);
  EXPECT_EQ(good->loads, 2);
}

TEST_F(AssetTest, KindByTypeName) {
  cTestAsset a("a");
  EXPECT_STREQ(a.GetTypeName(), "cTestAsset");
  EXPECT_TRUE(a.IsKindOf("cTestAsset"));
  EXPECT_TRUE(a.IsKindOf("TAsset"));
  EXPECT_FALSE(a.IsKindOf("TFMODSound"));
  EXPECT_FALSE(cSelfStating().IsKindOf("cTestAsset"));
}

TEST_F(AssetTest, SameKeySameAssetWhileItLives) {
  auto a = std::make_shared<cTestAsset>("a");
  EXPECT_TRUE(M().AddAsset("sfx/door?group=3", a));
  EXPECT_EQ(a->GetKey(), "sfx/door?group=3");
  EXPECT_EQ(M().GetAsset("sfx/door?group=3"), a);
  EXPECT_EQ(M().GetAsset("sfx/door"), nullptr);  // keys are exact
  // A second asset under a live key is refused: the first stays the key's asset.
  auto b = std::make_shared<cTestAsset>("b");
  EXPECT_FALSE(M().AddAsset("sfx/door?group=3", b));
  EXPECT_EQ(M().GetAsset("sfx/door?group=3"), a);
  EXPECT_FALSE(M().AddAsset("null", nullptr));

  // Strong entries keep a failed asset alive with nobody else holding it.
  std::weak_ptr<TAsset> watch;
  {
    auto failed = std::make_shared<cTestAsset>("failed", false);
    failed->LoadNow();
    M().AddAsset("missing", failed);
    watch = failed;
  }
  ASSERT_FALSE(watch.expired());
  EXPECT_EQ(M().GetAsset("missing")->GetLoadState(), TAsset::kFailed);
  M().RemoveAsset("missing");
  EXPECT_TRUE(watch.expired());
  EXPECT_EQ(M().GetAsset("missing"), nullptr);

  // A weak entry lasts while others hold the asset; then the key is free again.
  {
    auto w = std::make_shared<cTestAsset>("w");
    EXPECT_TRUE(M().AddAsset("weak", w, true));
    EXPECT_EQ(M().GetAsset("weak"), w);
  }
  EXPECT_EQ(M().GetAsset("weak"), nullptr);
  EXPECT_TRUE(M().AddAsset("weak", b, true));
}

TEST_F(AssetTest, QueuedLoadsRunInOrder) {
  auto a = std::make_shared<cTestAsset>("a");
  auto b = std::make_shared<cTestAsset>("b");
  auto c = std::make_shared<cTestAsset>("c");
  auto gone = std::make_shared<cTestAsset>("gone");
  a->QueueToLoad(false);
  gone->QueueToLoad(false);
  b->QueueToLoad(false);
  b->QueueToLoad(false);  // once is enough
  c->QueueToLoad(true);   // jumps the queue
  gone.reset();
  EXPECT_EQ(M().GetQueuedCount(), 4u);
  EXPECT_EQ(a->GetLoadState(), TAsset::kNotLoaded);
  EXPECT_EQ(M().LoadQueued(2), 2u);
  EXPECT_EQ(gLoadOrder, std::vector<std::string>({"c", "a"}));
  b->LoadNow();  // loaded meanwhile: not loaded again
  EXPECT_EQ(M().LoadQueued(), 0u);
  EXPECT_EQ(b->loads, 1);
  EXPECT_EQ(M().GetQueuedCount(), 0u);

  // An asset that no shared_ptr holds cannot wait in the queue: it loads at once.
  cTestAsset local("local");
  local.QueueToLoad(false);
  EXPECT_EQ(local.GetLoadState(), TAsset::kLoaded);
}
