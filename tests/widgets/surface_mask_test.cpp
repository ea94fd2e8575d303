// The surface (content rendered into a texture and shown through an ellipse) and the alpha
// mask (pictures cut to a mask's shape), on the recording null back-end.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "media/render_targets.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/transformation_controller.h"
#include "widgets/alpha_mask.h"
#include "widgets/surface.h"
#include "widgets_test_support.h"

using RO50::TDrawRecord;
using RO50::TTexture;
using RO50::TVec2;

namespace {

// `inside` becomes the content of the surface element, which is how tests give it children.
std::string SurfaceXml(const std::string& attributes, const std::string& inside = "") {
  return R"(<object type="surface" name="porthole" )" + attributes + ">" + inside + "</object>";
}

cSurface* AsSurface(const std::unique_ptr<cObject>& o) { return dynamic_cast<cSurface*>(o.get()); }
cAlphaMask* AsMask(const std::unique_ptr<cObject>& o) {
  return dynamic_cast<cAlphaMask*>(o.get());
}

// A texture of width x 1 whose pixel x is white with alpha alphaOf(x).
template <typename F>
std::shared_ptr<TTexture> AlphaRow(int width, F alphaOf) {
  // One row is enough for the mask tests and keeps the pitch out of the writing loop. `alphaOf`
  // must return 0 to 255, since the cast keeps only the low eight bits and 256 would turn into 0.
  std::shared_ptr<TTexture> t = TTexture::Create(width, 1, true, TTexture::kPicture);
  int pitch = 0;
  uint32_t* p = t->Lock(TTexture::kLockWrite, pitch);
  for (int x = 0; x < width; ++x) p[x] = RO50::TColor32(255, 255, 255, uint8_t(alphaOf(x))).argb;
  t->Unlock();
  return t;
}

// Rows are packed by width, whatever the texture's pitch, so callers find a pixel at x + y *
// width.
std::vector<int> Alphas(const std::shared_ptr<TTexture>& t) {
  std::vector<int> out;
  int pitch = 0;
  const uint32_t* p = t->Lock(TTexture::kLockRead, pitch);
  // The pitch counts pixels, not bytes, because it is added to a uint32_t pointer.
  for (int y = 0; y < t->GetHeight(); ++y)
    for (int x = 0; x < t->GetWidth(); ++x)
      out.push_back(RO50::TColor32(p[x + y * pitch]).Alpha());
  t->Unlock();
  return out;
}

// An alpha mask with a mask and a picture whose textures are replaced by rows of alphas
// before the load completes.
struct stMasked {
  // Owns the mask object; the two pointers below are borrowed from it and stay valid only as long
  // as it lives. Moving the struct keeps them valid, since the object itself does not move.
  std::unique_ptr<cObject> object;
  cAlphaMask* mask = nullptr;
  cGraphics* picture = nullptr;
};

class SurfaceMask : public cWidgetTest {
 protected:
  template <typename M, typename P>
  static stMasked MakeMasked(int maskWidth, M maskAlpha, int pictureWidth, P pictureAlpha) {
    stMasked m;
    // The graphics named "alpha_mask" serves as the mask, and the other one is the picture to be
    // cut. The PNG sources are only placeholders for the rows set below.
    m.object = Make(
        R"(<object type="alphamask" name="keyhole"><graphics name="alpha_mask" source="marker_20x20.png"/>)"
        R"(<graphics name="room" source="marker_20x20.png"/></object>)");
    m.mask = AsMask(m.object);
    m.object->GetGraphics(0)->SetTexture(AlphaRow(maskWidth, maskAlpha));
    m.picture = m.object->GetGraphics(1);
    m.picture->SetTexture(AlphaRow(pictureWidth, pictureAlpha));
    // The cut is made here from the textures in place at that moment, so both rows must be set
    // before this call.
    m.object->AfterLoad();
    return m;
  }
};


// ---- surface: texture size and disc ----

TEST_F(SurfaceMask, TextureSidesAreTwiceThePowerOfTwoBelowCappedAndNoneForEmptySizes) {
  // The largest power of two not above the size is doubled and then capped: 600 gives 512 and so
  // 1024, and 200 gives 128 and so 256. An exact power is doubled too, 512 to 1024. With a limit
  // of 2048, 3000 would reach 4096 and is cut back to 2048. Zero and negative sizes give 0,
  // meaning no texture.
  struct stCase { int size, limit, side; };
  const stCase cases[] = {
      {600, 4096, 1024}, {300, 2048, 512}, {512, 4096, 1024}, {256, 2048, 512},
      {200, 4096, 256},  {100, 2048, 128}, {5000, 4096, 4096}, {3000, 2048, 2048},
      {1, 4096, 2},      {0, 4096, 0},      {-5, 4096, 0},      {-5, 2048, 0}};
  for (const stCase& c : cases)
    EXPECT_EQ(cSurface::TextureSide(c.size, c.limit), c.side) << c.size << " up to " << c.limit;
}

TEST_F(SurfaceMask, SurfaceWithoutPositiveSizeHasNoTargetAndDrawsNothing) {
  // One side at zero is enough to leave the surface without a target. Load, update and draw must
  // all run through in that state.
  for (const char* size : {R"(width="0" height="100")", R"(width="-5" height="-5")",
                           R"(width="200" height="0")"}) {
    std::unique_ptr<cObject> o = Make(SurfaceXml(size));
    o->AfterLoad();
    o->Update(0.1f);
    RO50::NullRenderer::ClearDraws();
    o->Draw();
    EXPECT_EQ(AsSurface(o)->GetTarget(), nullptr) << size;
    EXPECT_TRUE(RO50::NullRenderer::Draws().empty()) << size;
  }
}

TEST_F(SurfaceMask, DiscHasCentreAndClockwiseRimOverTheEllipse) {
  std::unique_ptr<cObject> o = Make(SurfaceXml(R"(width="200" height="100")"));
  ASSERT_NE(AsSurface(o), nullptr) << "the factory makes the kind";
  EXPECT_EQ(o->GetKind(), cSurface::kKind);
  o->AfterLoad();
  cSurface* s = AsSurface(o);
  ASSERT_NE(s->GetTarget(), nullptr);
  EXPECT_EQ(s->GetTarget()->GetWidth(), 256);
  EXPECT_EQ(s->GetTarget()->GetHeight(), 128);
  const std::vector<RO50::TTransformedLitVert>& v = s->GetLocalVertices();
  const std::vector<uint16_t>& idx = s->GetIndices();
  // One centre plus 60 rim points, and three indices for each of the 60 triangles.
  ASSERT_EQ(v.size(), 61u);
  ASSERT_EQ(idx.size(), 180u);
  EXPECT_EQ(std::vector<uint16_t>(idx.begin(), idx.begin() + 3), (std::vector<uint16_t>{0, 1, 2}));
  // The last triangle returns to rim point 1 instead of using a duplicate vertex, which closes the
  // ellipse.
  EXPECT_EQ(std::vector<uint16_t>(idx.end() - 3, idx.end()), (std::vector<uint16_t>{0, 60, 1}));
  EXPECT_FLOAT_EQ(v[0].position.x, 100);
  EXPECT_FLOAT_EQ(v[0].position.y, 50);
  // Texture coordinates divide by the texture's sides, not the surface's, because the content
  // fills only 200 by 100 of the 256 by 128 pixels.
  EXPECT_FLOAT_EQ(v[0].uv.x, 100.0f / 256);
  EXPECT_FLOAT_EQ(v[0].uv.y, 50.0f / 128);
  // Right, bottom, left, top: the rim runs clockwise on the screen.
  const struct { size_t i; float x, y; } rim[] = {{1, 200, 50}, {16, 100, 100}, {31, 0, 50},
                                                  {46, 100, 0}};
  for (const auto& r : rim) {
    EXPECT_NEAR(v[r.i].position.x, r.x, 1e-3) << r.i;
    EXPECT_NEAR(v[r.i].position.y, r.y, 1e-3) << r.i;
    EXPECT_NEAR(v[r.i].uv.x, r.x / 256, 1e-5) << r.i;
  }
  for (const RO50::TTransformedLitVert& p : v) EXPECT_EQ(p.color.argb, 0xFFFFFFFFu);
}

TEST_F(SurfaceMask, FewerThanOneTriangleCountsAsOne) {
  std::unique_ptr<cObject> o = Make(SurfaceXml(R"(width="20" height="20" triangles="0")"));
  o->AfterLoad();
  EXPECT_EQ(AsSurface(o)->GetTriangles(), 1);
  EXPECT_EQ(AsSurface(o)->GetLocalVertices().size(), 2u);
  // With a single triangle the wrap to the first rim point gives 0, 1, 1, which has no area.
  // Still, the buffers are not empty.
  EXPECT_EQ(AsSurface(o)->GetIndices(), (std::vector<uint16_t>{0, 1, 1}));
}

// ---- surface: the render pass and the disc draw ----

TEST_F(SurfaceMask, UpdateRendersContentAtLocalPlaceThenDrawShowsOnlyTheDisc) {
  std::unique_ptr<cObject> o = Make(SurfaceXml(
      R"(width="200" height="100")",
      R"(<object name="sea"><graphics name="ship" source="marker_20x20.png"/></object>)"));
  o->SetPosition(TVec2(100, 50));
  cObject* sea = o->GetChild(0);
  sea->SetPosition(TVec2(10, 20));
  sea->SetOpacity(0.5f);
  o->AfterLoad();
  cSurface* s = AsSurface(o);
  ASSERT_NE(s->GetTarget(), nullptr);
  // Taken by value, so it can be compared after the pass has drawn the content without the
  // surface's own position.
  const RO50::TMat3 world = o->GetWorldMatrix();
  // Last frame's content, which the pass must clear away.
  int pitch = 0;
  uint32_t* px = s->GetTarget()->Lock(TTexture::kLockWrite, pitch);
  // Marks the far corner, which the ship does not reach, so only clearing can remove it.
  px[255 + 127 * pitch] = 0xFFFFFFFFu;
  s->GetTarget()->Unlock();
  RO50::NullRenderer::ClearDraws();
  // Update is what renders the content into the texture; Draw later shows only the result. A step
  // of 0 keeps time out of the test.
  o->Update(0);
  const std::vector<TDrawRecord> pass = RO50::NullRenderer::Draws();
  // Exactly one fill and one sprite, in that order: clearing after the content would wipe it out.
  ASSERT_EQ(pass.size(), 2u);
  // Cleared where it is drawn (on the device), not in its CPU copy, which would go up whole.
  EXPECT_EQ(pass[0].kind, TDrawRecord::kFill);
  EXPECT_EQ(pass[0].target, s->GetTarget().get());
  EXPECT_EQ(pass[0].fillRect, RO50::TRect(0, 0, 256, 128));
  EXPECT_EQ(RO50::TColor32(pass[0].fillColor).argb, 0u);
  EXPECT_EQ(pass[1].kind, TDrawRecord::kSprite);
  EXPECT_EQ(pass[1].target, s->GetTarget().get()) << "the content goes into the texture";
  // The child sits at its own place, not moved by the surface's (100, 50).
  EXPECT_FLOAT_EQ(pass[1].matrix.m[2][0], 10);
  EXPECT_FLOAT_EQ(pass[1].matrix.m[2][1], 20);
  EXPECT_FLOAT_EQ(pass[1].alpha, 0.5f) << "drawn with its own opacity";
  const std::vector<int> alphas = Alphas(s->GetTarget());
  EXPECT_EQ(alphas[255 + 127 * 256], 0) << "the texture is cleared first";
  // The 20 by 20 ship at (10, 20) covers x 10 to 29 and y 20 to 39, so (20, 30) lies in its
  // middle.
  EXPECT_GT(alphas[20 + 30 * 256], 0) << "the ship is in the texture at its local place";
  // If the surface's (100, 50) had been added, the ship would cover x 110 to 129 and y 70 to 89,
  // and this pixel would be set.
  EXPECT_EQ(alphas[120 + 80 * 256], 0);
  EXPECT_FALSE(gRenderTargets.IsRendering()) << "the flag comes back";
  // The surface must be back at its real place after the pass, or the disc would be drawn at the
  // wrong position.
  EXPECT_FLOAT_EQ(o->GetWorldMatrix().m[2][0], world.m[2][0]);
  EXPECT_FLOAT_EQ(o->GetWorldMatrix().m[2][1], world.m[2][1]);

  RO50::NullRenderer::ClearDraws();
  o->Draw();
  const std::vector<TDrawRecord> shown = RO50::NullRenderer::Draws();
  ASSERT_EQ(shown.size(), 1u) << "the content is never drawn directly";
  EXPECT_EQ(shown[0].kind, TDrawRecord::kVertices);
  EXPECT_EQ(shown[0].type, RO50::TRenderer::kTriangleFan);
  EXPECT_EQ(shown[0].texture, s->GetTarget());
  // A null target means that the disc goes to the screen.
  EXPECT_EQ(shown[0].target, nullptr);
  EXPECT_EQ(shown[0].indices.size(), 180u);
  EXPECT_EQ(shown[0].blend, 0);
  // Rim point 1 is the right end, (200, 50) locally, moved by the surface's (100, 50).
  EXPECT_NEAR(s->GetScreenVertices()[1].position.x, 300, 1e-3);
  EXPECT_NEAR(s->GetScreenVertices()[1].position.y, 100, 1e-3);
}

// Reads back actual pixels to show that the index list works as a fan. Indices beginning 0, 1, 2,
// 0, 2, 3 give the triangles 0 1 2 and 0 2 3, and between them 0 2 0 and 0 0 2, which have no area
// and paint nothing.
TEST_F(SurfaceMask, DiscDrawnAsAFanCoversTheWholeEllipseAndNothingOutside) {
  std::unique_ptr<cObject> o = Make(SurfaceXml(R"(width="200" height="100")",
      R"(<object><graphics source="mesh_200x100.png"/></object>)"));
  o->AfterLoad();
  // Without this pass the texture would have no content for the disc to show.
  o->Update(0);
  RO50::TRenderer& r = *RO50::TRenderer::GetInstance();
  // Stands in for the screen at exactly the surface's size, so surface units and pixels coincide.
  std::shared_ptr<TTexture> screen = TTexture::Create(200, 100, true, TTexture::kRenderTarget);
  ASSERT_TRUE(r.BeginRenderTarget(screen));
  o->Draw();
  r.EndRenderTarget();
  const std::vector<int> a = Alphas(screen);
  // Points near the ends of both axes and two on the diagonal. For (160, 80) the ellipse sum is
  // 0.6² + 0.6² = 0.72, inside the rim at 1, whereas the corner points checked below come close to
  // 2.
  const int inside[][2] = {{100, 50}, {190, 50}, {100, 92}, {10, 50}, {100, 8}, {160, 80},
                           {40, 20}};
  for (const auto& p : inside) EXPECT_GT(a[size_t(p[0] + p[1] * 200)], 0) << p[0] << ", " << p[1];
  for (const auto& p : {std::pair{1, 1}, std::pair{198, 1}, std::pair{1, 98}, std::pair{198, 98}})
    EXPECT_EQ(a[size_t(p.first + p.second * 200)], 0) << p.first << ", " << p.second;
}

TEST_F(SurfaceMask, DiscAlphaIsTheTruncatedWorldAlpha) {
  std::unique_ptr<cObject> o = Make(SurfaceXml(R"(width="20" height="20")"));
  o->SetOpacity(0.5f);
  o->AfterLoad();
  AsSurface(o)->TransformVertices();
  // 0.5 * 255 is 127.5, which is cut to 127; rounding would give 128.
  for (const RO50::TTransformedLitVert& v : AsSurface(o)->GetScreenVertices())
    EXPECT_EQ(v.color.Alpha(), 127);
}

// ---- surface: lifecycle ----

TEST_F(SurfaceMask, FadingOutFreesTheTargetAndShowingAgainRebuildsIt) {
  std::unique_ptr<cObject> parent = Make(R"(<object name="wall"/>)");
  std::unique_ptr<cObject> o = Make(SurfaceXml(R"(width="64" height="32")"));
  cSurface* s = AsSurface(o);
  // The parent gets a raw pointer while this test keeps ownership, so the child is taken out again
  // before either object is destroyed.
  parent->AddChild(o.get());
  o->AfterLoad();
  ASSERT_NE(s->GetTarget(), nullptr);
  // Nearly but not quite zero, to show that a threshold decides and not a test for 0. Update makes
  // the decision, so one follows each change of opacity.
  o->SetOpacity(0.0005f);
  o->Update(0);
  EXPECT_EQ(s->GetTarget(), nullptr) << "own opacity below 0.001";
  // The disc's geometry goes together with the texture.
  EXPECT_TRUE(s->GetIndices().empty());
  o->SetOpacity(1);
  o->Update(0);
  EXPECT_NE(s->GetTarget(), nullptr);
  // The surface's own opacity is back at 1, so only the inherited alpha can free the target now.
  parent->SetOpacity(0.0005f);
  o->Update(0);
  EXPECT_EQ(s->GetTarget(), nullptr) << "the parent's world alpha counts";
  parent->SetOpacity(1);
  o->Update(0);
  ASSERT_NE(s->GetTarget(), nullptr);
  parent->SetVisible(false, 0, false);
  // Hiding the parent does not reach into the surface at once; the target stays until OnEvent runs
  // on the surface.
  EXPECT_NE(s->GetTarget(), nullptr);
  o->OnEvent(0, false);
  EXPECT_EQ(s->GetTarget(), nullptr) << "a hidden parent frees it at the next event";
  parent->SetVisible(true, 0, false);
  o->OnEvent(0, false);
  EXPECT_NE(s->GetTarget(), nullptr);
  parent->RemoveChild(o.get());
}

TEST_F(SurfaceMask, UnloadingFreesTheTargetAndDropsTheManagersClaim) {
  std::unique_ptr<cObject> o = Make(SurfaceXml(R"(width="64" height="32")"));
  o->AfterLoad();
  gRenderTargets.AddFrameTarget(o.get());
  // A claim succeeds while the object is registered and loaded, which makes the null after
  // unloading meaningful.
  ASSERT_NE(gRenderTargets.Claim(o.get()), nullptr);
  o->UnloadResources();
  EXPECT_EQ(AsSurface(o)->GetTarget(), nullptr);
  EXPECT_EQ(gRenderTargets.Claim(o.get()), nullptr) << "the claim was given back";
  // The manager is global and outlives this object, so the object is withdrawn before it is
  // destroyed.
  gRenderTargets.Forget(o.get());
}

// ---- alpha mask ----

TEST_F(SurfaceMask, MaskMultipliesAlphasAndClearsWhatLiesOutside) {
  // 255 * 128 / 255 leaves exactly 128.
  stMasked half = MakeMasked(4, [](int) { return 128; }, 4, [](int) { return 255; });
  ASSERT_NE(half.mask, nullptr) << "the factory makes the kind";
  EXPECT_EQ(half.object->GetKind(), cAlphaMask::kKind);
  EXPECT_EQ(Alphas(half.picture->GetTexture()), (std::vector<int>{128, 128, 128, 128}));
  EXPECT_FALSE(half.mask->GetMaskGraphics()->IsVisible()) << "the mask itself is hidden";
  EXPECT_EQ(half.mask->GetMaskGraphics()->GetOpacity(), 0);

  // Runs through all 256 alpha values to show that a fully opaque mask loses nothing. Dividing by
  // 256 instead of 255 would already turn 255 into 254.
  stMasked full = MakeMasked(256, [](int) { return 255; }, 256, [](int x) { return x; });
  const std::vector<int> alphas = Alphas(full.picture->GetTexture());
  for (int x = 0; x < 256; ++x) EXPECT_EQ(alphas[size_t(x)], x) << "a full mask keeps " << x;

  // The picture is wider than its mask. Columns 10 to 19 have no mask pixel above them and must
  // become clear, not stay as they were.
  stMasked narrow = MakeMasked(10, [](int) { return 255; }, 20, [](int) { return 200; });
  const std::vector<int> cut = Alphas(narrow.picture->GetTexture());
  for (int x = 0; x < 20; ++x) EXPECT_EQ(cut[size_t(x)], x < 10 ? 200 : 0) << x;

  // Masking again starts from the stored alphas, not from the masked ones.
  narrow.mask->ApplyMask(1);
  EXPECT_EQ(Alphas(narrow.picture->GetTexture()), cut);
}

// A picture with a controller can move under a mask that stays put, so its cut has to be worked
// out anew. Each time it must start from the uncut alphas: pixel 0 lies over mask column 5 in
// frame 1 and is cleared, but over column 10 in frame 2 and must be opaque again.
TEST_F(SurfaceMask, ControlledPictureIsRemaskedForItsPlaceEveryFrameUnlessTransparent) {
  // Opaque on the right half only.
  stMasked m = MakeMasked(20, [](int x) { return x < 10 ? 0 : 255; }, 20, [](int) { return 255; });
  m.picture->AttachController(cTransformationController::Create(), false);
  for (int frame = 1; frame <= 3; ++frame) {
    m.picture->SetPosition(TVec2(float(frame * 5), 0));
    m.object->Update(0);
    // Picture pixel x lies over mask column x + shift.
    const int shift = frame * 5;
    const std::vector<int> a = Alphas(m.picture->GetTexture());
    for (int x = 0; x < 20; ++x) {
      const int column = x + shift;
      // Opaque pixels are x 5 to 14 in frame 1, 0 to 9 in frame 2 and 0 to 4 in frame 3. Columns
      // from 20 on lie beyond the mask and count as clear.
      EXPECT_EQ(a[size_t(x)], column >= 10 && column < 20 ? 255 : 0) << frame << " " << x;
    }
  }
  const std::vector<int> before = Alphas(m.picture->GetTexture());
  m.picture->SetOpacity(0);
  // At place 0 a new cut would show x 10 to 19, so keeping frame 3's alphas proves that no cut was
  // made.
  m.picture->SetPosition(TVec2(0, 0));
  m.object->Update(0);
  EXPECT_EQ(Alphas(m.picture->GetTexture()), before) << "a transparent picture waits";
}

// With no graphics named "alpha_mask" the object keeps its very texture, not an equal copy, and
// stores no mask alphas.
TEST_F(SurfaceMask, WithoutAMaskGraphicsTheObjectIsPlain) {
  std::unique_ptr<cObject> o = Make(
      R"(<object type="alphamask" name="plain"><graphics name="room" source="marker_20x20.png"/></object>)");
  const std::shared_ptr<TTexture> loaded = o->GetGraphics(0)->GetTexture();
  const std::vector<int> before = Alphas(loaded);
  o->AfterLoad();
  EXPECT_EQ(AsMask(o)->GetMaskGraphics(), nullptr);
  EXPECT_TRUE(AsMask(o)->GetMaskAlpha().empty());
  EXPECT_EQ(o->GetGraphics(0)->GetTexture(), loaded);
  EXPECT_EQ(Alphas(loaded), before);
}

// Both objects name the same source and so can share one texture. The cut must therefore go into a
// texture of the masked object's own, or the wall's picture would lose pixels too.
TEST_F(SurfaceMask, PictureSharedWithAnUnmaskedObjectStaysWholeThere) {
  std::unique_ptr<cObject> plain = Make(
      R"(<object name="wall"><graphics name="room" source="look_40x20.png"/></object>)");
  std::unique_ptr<cObject> masked = Make(
      R"(<object type="alphamask" name="keyhole"><graphics name="alpha_mask" source="look_40x20_left_clear.png"/>)"
      R"(<graphics name="room" source="look_40x20.png"/></object>)");
  const std::vector<int> loaded = Alphas(plain->GetGraphics(0)->GetTexture());
  // Noted before the cut: the private copy must keep the same source rectangle, so the sprite
  // still shows the same part.
  const RO50::TRect source = masked->GetGraphics(1)->GetSprite().srcRect;
  masked->AfterLoad();
  EXPECT_EQ(Alphas(plain->GetGraphics(0)->GetTexture()), loaded);
  EXPECT_NE(masked->GetGraphics(1)->GetTexture(), plain->GetGraphics(0)->GetTexture());
  EXPECT_EQ(masked->GetGraphics(1)->GetSprite().srcRect, source);
  EXPECT_NE(Alphas(masked->GetGraphics(1)->GetTexture()), loaded) << "the masked copy is cut";
  // Loaded again (the location revisited): cut again, and the shared picture still whole.
  const std::vector<int> cut = Alphas(masked->GetGraphics(1)->GetTexture());
  masked->UnloadResources();
  // AfterLoad is not called a second time, so reloading has to repeat the cut by itself.
  masked->LoadResources();
  EXPECT_EQ(Alphas(masked->GetGraphics(1)->GetTexture()), cut);
  EXPECT_EQ(Alphas(plain->GetGraphics(0)->GetTexture()), loaded);
}


// A masked picture takes the pointer only where it shows after the cut: beside the mask's
// shape the pointer reaches the object drawn under it (a keyhole beside a letter), and a
// picture moved by a controller takes it where its cut has moved to.
TEST_F(SurfaceMask, MaskedPictureTakesThePointerOnlyWhereItShows) {
  // The keyhole is the later child and lies over the letter at the same place, so the pointer
  // reaches the letter only where the keyhole lets it through.
  std::unique_ptr<cObject> room = Make(
      R"(<object name="room"><object name="letter"><graphics source="marker_20x20.png"/></object>)"
      R"(<object type="alphamask" name="keyhole"><graphics name="alpha_mask" source="marker_20x20.png"/>)"
      R"(<graphics name="view" source="marker_20x20.png"/></object></object>)");
  cObject* letter = room->GetChild(0);
  cObject* keyhole = room->GetChild(1);
  // The mask is opaque on columns 10..19; the view is opaque but for its column 12.
  keyhole->GetGraphics(0)->SetTexture(AlphaRow(20, [](int x) { return x < 10 ? 0 : 255; }));
  cGraphics* view = keyhole->GetGraphics(1);
  view->SetTexture(AlphaRow(20, [](int x) { return x == 12 ? 0 : 255; }));
  keyhole->AfterLoad();
  // Clears the last result first, so a pointer that hits nothing gives null and not the previous
  // object. Row 0 is used because the replaced textures are one pixel high.
  auto hoveredAt = [&](int x) {
    PlainSceneHost().hovered = nullptr;
    SetPointer(x, 0);
    room->Update(0);
    return PlainSceneHost().hovered;
  };
  struct stCase {
    int x;
    cObject* want;
  };
  // Columns 0 and 9 are cut away by the mask, while 12 is a hole in the view itself; in both cases
  // the letter gets the pointer.
  const stCase still[] = {{0, letter}, {9, letter}, {10, keyhole}, {12, letter}, {19, keyhole}};
  for (const stCase& c : still) EXPECT_EQ(hoveredAt(c.x), c.want) << "x " << c.x;

  // Moved 5 to the right, the view shows over its columns 5..14 (the mask's 10..19 lie over
  // them), that is screen x 10..19 again, with the view's transparent column 12 at x 17.
  view->AttachController(cTransformationController::Create(), false);
  view->SetPosition(TVec2(5, 0));
  // With the old cut still in place, x 10 would fall on view column 5, which was clear then, and
  // the letter would be hit instead of the keyhole.
  const stCase moved[] = {{9, letter}, {10, keyhole}, {16, keyhole}, {17, letter}, {19, keyhole}};
  for (const stCase& c : moved) EXPECT_EQ(hoveredAt(c.x), c.want) << "moved, x " << c.x;
}

}  // namespace
