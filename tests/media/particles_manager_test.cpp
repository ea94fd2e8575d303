// cParticlesManager as the particle library's device: indices, vertex copies, textures, the
// file cache.
#include "media/particles_manager.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/image_reloader.h"
#include "media/particle_effect.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"

namespace {

namespace fs = std::filesystem;

// Particle files are named below "assets/"; the fixtures live beside the tests.
const std::string kFixtures = "../tests/fixtures/particles/";

// The fixture object, and with it the manager, is new for each test, but the null renderer's draw
// list and the renderer are shared by the whole process.
class ParticlesManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without this the draws of an earlier test would be counted, and checks for exactly one draw
    // or for none would fail.
    RO50::NullRenderer::ClearDraws();
    RO50::TRenderer::GetInstance()->Reset();
    manager.Init();
    // A fixed seed makes the random choices repeat from run to run.
    manager.SetSeed(5);
  }
  cParticlesManager manager;
};

TEST_F(ParticlesManagerTest, TwoQuadsDrawWithTheQuadIndexList) {
  auto effect = manager.CreateEffect(kFixtures + "two_quads.xml");
  ASSERT_NE(effect, nullptr);
  effect->Update(0.25f, 10, 20, true);
  effect->Render();
  const auto& draws = RO50::NullRenderer::Draws();
  ASSERT_EQ(draws.size(), 1u);
  // A quad has four vertices and two triangles, 0-2-3 and 0-1-2. The second quad repeats the
  // pattern with 4 added, so 2 quads make 12 indices over 8 vertices.
  EXPECT_EQ(draws[0].indices,
            (std::vector<uint16_t>{0, 2, 3, 0, 1, 2, 4, 6, 7, 4, 5, 6}));
  ASSERT_EQ(draws[0].verts.size(), 8u);
  EXPECT_EQ(draws[0].type, RO50::TRenderer::kTriangleList);
  EXPECT_EQ(draws[0].blend, 2) << "additive emitter";
  ASSERT_NE(draws[0].texture, nullptr);
  EXPECT_EQ(draws[0].texture->GetWidth(), 2);
  // The vertices arrive as the library wrote them: the quad around (10, 20).
  EXPECT_FLOAT_EQ((draws[0].verts[0].position.x + draws[0].verts[2].position.x) / 2, 10.f);
  // Vertices 0 and 2 are the corners both triangles share, so they lie opposite each other and
  // their mean is the centre at any size or angle.
  EXPECT_FLOAT_EQ((draws[0].verts[0].position.y + draws[0].verts[2].position.y) / 2, 20.f);
  EXPECT_EQ(draws[0].verts[0].color.argb, 0xFFFFFFFFu);
  EXPECT_EQ(RO50::TRenderer::GetInstance()->GetEffect()->GetBlendMode(), 0)
      << "the effect puts the blend mode back";
}

TEST_F(ParticlesManagerTest, RenderQuadsCopiesOnlyWhatFits) {
  std::unique_ptr<ptl::IVertexBuffer> buffer;
  // Eight vertices hold two quads. The stride of 24 bytes is six values of four bytes: x, y, z,
  // colour, u and v.
  ASSERT_EQ(manager.CreateVertexBuffer(buffer, 8, 24, 0), 0);
  auto& vb = static_cast<cParticlesManager::cPyroVertexBuffer&>(*buffer);
  // A quad count of 0 draws nothing and leaves a vertex count of 0.
  EXPECT_EQ(manager.RenderQuads(*buffer, 0, 0), 0);
  EXPECT_EQ(vb.GetVertexSet().GetCount(), 0);
  EXPECT_TRUE(RO50::NullRenderer::Draws().empty());
  // The second quad of the buffer lands in the first framework vertices.
  auto* v = reinterpret_cast<ptl::Vertex*>(buffer->GetData());
  // Quad 1 starts at vertex 1 * 4 = 4, yet its copy is expected at index 0 of the framework
  // vertices.
  v[4] = {7, 8, 0, 0xFF00FF00u, 0.5f, 0.25f};
  EXPECT_EQ(manager.RenderQuads(*buffer, 1, 1), 0);
  EXPECT_EQ(vb.GetVertices()[0].position.x, 7.f);
  EXPECT_EQ(vb.GetVertices()[0].color.argb, 0xFF00FF00u);
  EXPECT_EQ(vb.GetVertices()[0].uv.y, 0.25f);
  EXPECT_EQ(vb.GetVertexSet().GetCount(), 4);
  // Quads past the buffer, or a vertex layout that is not the renderer's, are refused.
  EXPECT_EQ(manager.RenderQuads(*buffer, 1, 2), -1);
  std::unique_ptr<ptl::IVertexBuffer> narrow;
  // Four vertices are enough for the one quad asked for, so only the stride of 16 can cause the
  // refusal.
  ASSERT_EQ(manager.CreateVertexBuffer(narrow, 4, 16, 0), 0);
  EXPECT_EQ(manager.RenderQuads(*narrow, 0, 1), -1);
}

TEST_F(ParticlesManagerTest, BitmapBytesBecomeArgbAndTheReloaderKeepsThem) {
  const uint8_t bytes[] = {10, 20, 30, 255, 1, 2, 3, 4};
  // The reloader is shared, so the test compares with the count it found instead of expecting a
  // fixed number.
  const size_t before = cImageReloader::Instance().GetRecords().size();
  std::unique_ptr<ptl::ITexture> out;
  // One pixel wide and two high, four bytes a pixel in the order red, green, blue, alpha.
  ASSERT_EQ(manager.CreateTexture(out, ptl::Bitmap{bytes, 1, 2}), 0);
  auto* pyro = static_cast<cParticlesManager::cPyroTexture*>(out.get());
  const auto& tex = pyro->GetTexture();
  ASSERT_NE(tex, nullptr);
  int pitch = 0;
  const uint32_t* p = tex->Lock(RO50::TTexture::kLockRead, pitch);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[0], 0xFF0A141Eu) << "alpha 255, red 10, green 20, blue 30";
  // The pitch counts pixels, not bytes, as it indexes a uint32_t pointer; p[pitch] is the first
  // pixel of the second row.
  EXPECT_EQ(p[pitch], 0x04010203u);
  tex->Unlock();
  EXPECT_EQ(cImageReloader::Instance().GetRecords().size(), before + 1);
  // This destroys the object that tex refers into, so neither tex nor p may be used afterwards.
  out.reset();
  EXPECT_EQ(cImageReloader::Instance().GetRecords().size(), before) << "withdrawn with it";
}

TEST_F(ParticlesManagerTest, FilesAreReadOnceAndMissingOnesGiveNothing) {
  // A copy the test can take away again, named relative to "assets/".
  const fs::path home = fs::path(std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME")
                                                               : "/tmp") / "particles_cache";
  fs::create_directories(home);
  const fs::path copy = home / "burst_copy.xml";
  fs::copy_file(std::string(KS_FIXTURES) + "/particles/burst.xml", copy,
                fs::copy_options::overwrite_existing);
  // The leading "../" steps out of "assets/", which the manager's file names are relative to.
  const std::string name = "../" + fs::relative(copy, fs::current_path()).string();

  EXPECT_TRUE(manager.PreloadFile(name));
  // From here on only the cached content can satisfy the two CreateEffect calls.
  fs::remove(copy);
  auto first = manager.CreateEffect(name);
  auto second = manager.CreateEffect(name);
  ASSERT_NE(first, nullptr) << "served from the cache after the file went away";
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->GetEmitterCount(), 1);

  // Taking the capture also empties it, so the check after the next call sees that call's messages
  // alone.
  RO50::pfTakeDbgCapture();
  EXPECT_EQ(manager.CreateEffect(kFixtures + "missing.xml"), nullptr);
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "") << "a missing file is no message";
  // Preloading reports false for a file that is there but unusable; a missing one still counts as
  // success.
  EXPECT_TRUE(manager.PreloadFile(kFixtures + "missing.xml"));
  EXPECT_FALSE(manager.PreloadFile(kFixtures + "not_xml.xml")) << "exists, fails to load";
  RO50::pfTakeDbgCapture();

  cParticlesManager idle;  // never initialised: no library
  // This file exists and loads elsewhere, so the null result comes from the skipped Init.
  EXPECT_EQ(idle.CreateEffect(kFixtures + "burst.xml"), nullptr);
  EXPECT_TRUE(idle.PreloadFile(kFixtures + "burst.xml"));
}

}  // namespace
