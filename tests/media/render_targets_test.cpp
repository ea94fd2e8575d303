/*
 * Drives the pool of textures that scene objects are drawn into, using objects that record what
 * the manager asks of them. An object gets a texture in one of two ways: as a frame target, drawn
 * by Render and then fetched with TakeFrameTarget or kept with Claim, or through a request, where
 * Render draws the object's root and hands the picture to the object itself. The texture and free
 * counts show when a loan ends and whether textures are reused. A claim lasts until
 * ReleaseClaimed, Forget or ReleaseAll.
 */
#include "media/render_targets.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

using RO50::TTexture;

namespace {

// A scene object as the manager sees it, recording what it was asked to do.
struct stDrawSeen {
  TTexture* target;
  // The horizontal shift, element 12 of the world matrix.
  float worldX;
  iRenderTargetObject* current;
};

// Stands in for a scene object. It draws nothing, so whatever its texture holds after Render was
// put there by the manager.
class cRecordingObject : public iRenderTargetObject {
 public:
  explicit cRecordingObject(cRenderTargetManager& m, cRecordingObject* parent = nullptr)
      : manager(m), parent(parent) {}
  void RenderTargetDraw() override {
    RO50::TRenderer* r = RO50::TRenderer::GetInstance();
    // These values must be read during the draw, because the manager puts the renderer's state
    // back afterwards.
    draws.push_back({r->GetRenderTarget(), r->GetWorldMatrix()[12], manager.GetCurrentObject()});
  }
  // Follows the parent links to the top; an object without a parent is its own root.
  iRenderTargetObject* RenderTargetRoot() override {
    cRecordingObject* o = this;
    while (o->parent) o = o->parent;
    return o;
  }
  void RenderTargetEvent(int event) override { events.push_back(event); }
  // Keeping the shared pointer holds the texture alive for the checks after Render.
  void RenderTargetPicture(const std::shared_ptr<TTexture>& t) override { pictures.push_back(t); }

  cRenderTargetManager& manager;
  cRecordingObject* parent;
  std::vector<stDrawSeen> draws;
  std::vector<int> events;
  std::vector<std::shared_ptr<TTexture>> pictures;
};

// Both frames are 768 high, so the choice of wide changes only the width, 1366 against 1024.
stDesignFrame Frame(bool wide) {
  stDesignFrame f;
  f.normalWidth = 1024;
  f.normalHeight = 768;
  f.wideWidth = 1366;
  f.wideHeight = 768;
  f.widescreenDefault = wide;
  return f;
}

TEST(RenderTargets, TwoFrameTargetsReuseTwoTextures) {
  cRenderTargetManager m;
  m.SetDesignFrame(Frame(false));
  cRecordingObject a(m), b(m);
  // The second pass is the real check: if taking a target did not free its texture, the count
  // would grow to 4.
  for (int frame = 0; frame < 2; ++frame) {
    m.AddFrameTarget(&a);
    m.AddFrameTarget(&b);
    m.Render();
    ASSERT_EQ(a.draws.size(), size_t(frame + 1));
    ASSERT_EQ(b.draws.size(), size_t(frame + 1));
    // Both loans are open at the same time, so they cannot share a texture.
    EXPECT_NE(a.draws.back().target, b.draws.back().target);
    EXPECT_EQ(a.draws.back().current, &a);
    cRenderTargetManager::tSlot* sa = m.TakeFrameTarget(&a);
    cRenderTargetManager::tSlot* sb = m.TakeFrameTarget(&b);
    ASSERT_TRUE(sa && sb);
    // The slot still leads to the drawn texture although the pool already counts it as free, so
    // the picture is to be used before the next target is added.
    EXPECT_EQ(sa->get(), a.draws.back().target) << "the texture the object was drawn into";
    EXPECT_EQ(m.GetTextureCount(), 2u) << "frame " << frame;
    EXPECT_EQ(m.GetFreeCount(), 2u) << "frame " << frame;
  }
  EXPECT_EQ(m.TakeFrameTarget(&a), nullptr) << "taken already";
  EXPECT_FALSE(m.IsRendering());
}

TEST(RenderTargets, AnObjectIsAddedOnce) {
  cRenderTargetManager m;
  cRecordingObject a(m), b(m);
  m.AddFrameTarget(&a);
  m.AddFrameTarget(&a);
  // An object that is already a frame target cannot become a request as well, and the reverse is
  // tried with b below.
  m.RequestRender(&a);
  EXPECT_FALSE(m.IsPending(&a));
  m.RequestRender(&b);
  m.RequestRender(&b);
  m.AddFrameTarget(&b);
  EXPECT_TRUE(m.IsPending(&b));
  // One texture for each object, before any Render: a request takes its texture when it is made,
  // and the repeated calls take none.
  EXPECT_EQ(m.GetTextureCount(), 2u);
  EXPECT_EQ(m.TakeFrameTarget(&b), nullptr);
}

TEST(RenderTargets, ReleasedClaimsTrimThePoolToOneTexture) {
  cRenderTargetManager m;
  cRecordingObject o[3] = {cRecordingObject(m), cRecordingObject(m), cRecordingObject(m)};
  cRenderTargetManager::tSlot* slots[3];
  for (int i = 0; i < 3; ++i) m.AddFrameTarget(&o[i]);
  m.Render();
  for (int i = 0; i < 3; ++i) {
    // Claiming turns the frame loan into a lasting one, so the texture stays out of the free list
    // over later Render calls.
    slots[i] = m.Claim(&o[i]);
    ASSERT_NE(slots[i], nullptr);
    EXPECT_EQ(m.Claim(&o[i]), slots[i]) << "the same picture on every call";
    EXPECT_EQ(m.TakeFrameTarget(&o[i]), nullptr) << "claimed, no longer a frame target";
  }
  m.Render();
  EXPECT_EQ(o[0].draws.size(), 1u) << "a claimed picture is not drawn again";
  // A release keeps at most one free texture. After the first, one is free and two are claimed, 3
  // in all; the second leaves 1 + 1 = 2, and the third 1 + 0 = 1.
  const size_t wantTextures[3] = {3, 2, 1};
  for (int i = 0; i < 3; ++i) {
    m.ReleaseClaimed(&o[i]);
    EXPECT_EQ(m.GetTextureCount(), wantTextures[i]) << "after releasing claim " << i;
    EXPECT_EQ(m.GetFreeCount(), 1u);
  }
  EXPECT_EQ(m.Claim(&o[0]), nullptr);
}

TEST(RenderTargets, PendingRequestDrawsTheRootFiresEvent39AndHandsOutItsTexture) {
  cRenderTargetManager m;
  m.SetDesignFrame(Frame(false));
  cRecordingObject root(m), child(m, &root);
  m.RequestRender(&child);
  ASSERT_TRUE(m.IsPending(&child));
  m.Render();
  // The child asks for the picture but is not drawn directly by the manager; its root is, and
  // would draw the child as part of the scene.
  EXPECT_TRUE(child.draws.empty());
  ASSERT_EQ(root.draws.size(), 1u) << "the whole scene, from its root";
  EXPECT_EQ(root.draws[0].current, &child) << "the requesting object is the current one";
  // The event goes to the root, while the picture below goes to the child.
  EXPECT_EQ(root.events, std::vector<int>{39});
  ASSERT_EQ(child.pictures.size(), 1u);
  ASSERT_TRUE(child.pictures[0]);
  EXPECT_EQ(child.pictures[0].get(), root.draws[0].target);
  EXPECT_EQ(child.pictures[0]->GetWidth(), 1024);
  EXPECT_EQ(child.pictures[0]->GetHeight(), 768);
  EXPECT_FALSE(m.IsPending(&child));
  EXPECT_EQ(m.GetFreeCount(), 1u);
  EXPECT_FALSE(m.IsRenderingPending());
}

TEST(RenderTargets, WideDesignDrawsAtTheNormalFramesOffset) {
  // The wide shift centres the normal frame in the wide one: (1366 - 1024) / 2 = 171.
  const struct { bool wide; int width; float worldX; } cases[] = {{true, 1366, 171},
                                                                  {false, 1024, 0}};
  for (const auto& c : cases) {
    cRenderTargetManager m;
    m.SetDesignFrame(Frame(c.wide));
    cRecordingObject a(m);
    m.AddFrameTarget(&a);
    m.Render();
    ASSERT_EQ(a.draws.size(), 1u);
    EXPECT_FLOAT_EQ(a.draws[0].worldX, c.worldX) << "wide " << c.wide;
    cRenderTargetManager::tSlot* s = m.TakeFrameTarget(&a);
    ASSERT_TRUE(s && *s);
    EXPECT_EQ((*s)->GetWidth(), c.width);
    EXPECT_EQ(RO50::TRenderer::GetInstance()->GetWorldMatrix()[12], 0) << "put back";
  }
}

TEST(RenderTargets, OnlyDrawsTheNamedObject) {
  cRenderTargetManager m;
  cRecordingObject a(m), b(m);
  m.AddFrameTarget(&a);
  m.AddFrameTarget(&b);
  m.Render(&b);
  // a was added first, so its empty list shows that the argument filters and does not merely stop
  // after one object.
  EXPECT_TRUE(a.draws.empty());
  EXPECT_EQ(b.draws.size(), 1u);
}

TEST(RenderTargets, TexturesAreClearedBeforeDrawing) {
  cRenderTargetManager m;
  m.SetDesignFrame(Frame(false));
  cRecordingObject a(m);
  // Puts one texture in the pool, which the next AddFrameTarget then borrows.
  m.GrowPool();
  ASSERT_EQ(m.GetFreeCount(), 1u);
  m.AddFrameTarget(&a);
  cRenderTargetManager::tSlot* s = m.Claim(&a);
  ASSERT_TRUE(s && *s);
  int pitch = 0;
  uint32_t* px = (*s)->Lock(TTexture::kLockWrite, pitch);
  ASSERT_NE(px, nullptr);
  // A mark left in the texture, for the clearing to remove.
  px[0] = 0xFFFFFFFFu;
  (*s)->Unlock();
  // The released texture is the only one in the pool and survives the trimming, so the next target
  // borrows it again and s stays usable.
  m.ReleaseClaimed(&a);
  m.AddFrameTarget(&a);
  m.Render();
  const uint32_t* read = (*s)->Lock(TTexture::kLockRead, pitch);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read[0], 0u);
  (*s)->Unlock();
}

TEST(RenderTargets, StopFlagIsClearedByRender) {
  cRenderTargetManager m;
  m.SetStopFlag(true);
  m.Render();
  EXPECT_FALSE(m.GetStopFlag());
}

TEST(RenderTargets, AForgottenObjectGetsNoPicture) {
  cRenderTargetManager m;
  cRecordingObject a(m), b(m), c(m);
  // The three objects cover the three kinds of hold: a request, a frame target and a claim. The
  // manager keeps plain pointers, so an object has to be forgotten before it is destroyed.
  m.RequestRender(&a);
  m.AddFrameTarget(&b);
  m.AddFrameTarget(&c);
  m.Claim(&c);
  m.Forget(&a);
  m.Forget(&b);
  m.Forget(&c);
  m.Render();
  EXPECT_TRUE(a.draws.empty());
  EXPECT_TRUE(a.pictures.empty());
  EXPECT_TRUE(b.draws.empty());
  // Forget frees the textures but, unlike ReleaseClaimed, does not trim the pool.
  EXPECT_EQ(m.GetFreeCount(), 3u);
}

TEST(RenderTargets, ReleaseAllDropsTexturesAndLoans) {
  cRenderTargetManager m;
  cRecordingObject a(m);
  m.AddFrameTarget(&a);
  // One texture is now on loan and one is free, so both kinds have to go.
  m.GrowPool();
  m.ReleaseAll();
  EXPECT_EQ(m.GetTextureCount(), 0u);
  EXPECT_EQ(m.GetFreeCount(), 0u);
  EXPECT_EQ(m.TakeFrameTarget(&a), nullptr) << "no loan points at a destroyed texture";
}

}  // namespace
