/*
 * Checks the two picture meshes, cloth and distortion, without a GPU: objects are built from XML,
 * stepped by Update or directly by Animate and SatisfyLinks, and then read through their
 * particles, points and vertices or through the draws the null renderer recorded. Both kinds share
 * the triangle table and the image's texture rectangle; the cloth moves vertex positions, the
 * distortion moves texture coordinates. Pointer, game state, random generator and input lock are
 * globals, which the fixture sets before each test. The draw list has to be cleared before the
 * draw that is to be examined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "../states/plain_game_state.h"
#include "app/application.h"
#include "app/game_state.h"
#include "app/input_manager.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/renderer.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "widgets/cloth.h"
#include "widgets/distortion.h"
#include "widgets/mesh_image.h"
#include "widgets_test_support.h"

using RO50::TDrawRecord;
using RO50::TVec2;

namespace {

// A mesh kind over the 200 x 100 test picture (which fills its texture); inside goes into the
// graphics element.
std::string Mesh(const std::string& type, const std::string& attributes,
                 const std::string& inside = "") {
  // The attributes sit on the object and need double quotes or none at all in the string. The name
  // "mesh" and the Dragged action belong together: the test script logs them as "mesh:Dragged",
  // which Dragged() counts.
  return R"(<object type=")" + type + R"(" name="mesh" )" + attributes +
         R"(><graphics name="picture" source="mesh_200x100.png">)" + inside +
         R"(</graphics><event type="OnDragged"><action type="Dragged"/></event></object>)";
}

// Gives null for any other kind. The tests that run over both kinds use this to tell which one
// they hold.
cCloth* AsCloth(const std::unique_ptr<cObject>& o) { return dynamic_cast<cCloth*>(o.get()); }
cDistortion* AsDistortion(const std::unique_ptr<cObject>& o) {
  return dynamic_cast<cDistortion*>(o.get());
}

// Keeps the vertex draws and drops the rest, so a picture drawn flat does not count as a mesh;
// Sprites() is used to look for those.
std::vector<TDrawRecord> MeshDraws() {
  std::vector<TDrawRecord> out;
  for (const TDrawRecord& d : RO50::NullRenderer::Draws())
    if (d.kind == TDrawRecord::kVertices) out.push_back(d);
  return out;
}

class MeshKinds : public cWidgetTest {
 protected:
  // The fixed seed makes the distortion's start phases repeat from run to run. Pointer and
  // previous pointer are equal and far from the picture, so nothing is pushed until a test calls
  // Move.
  void SetUp() override {
    cWidgetTest::SetUp();
    PlainSceneHost().inputAllowed = true;
    gApplication->currentState = nullptr;
    gApplication->random.Seed(1);
    Move({-1000, -1000}, {-1000, -1000});
  }
  // The cutscene test puts the address of a local state into the application, so the pointer must
  // not outlive the test.
  void TearDown() override {
    gApplication->currentState = nullptr;
    cWidgetTest::TearDown();
  }
  // The pointer's place at the previous frame and now.
  static void Move(const TVec2& from, const TVec2& to) {
    // A push depends on the movement between these two places, so both have to be set. Coordinates
    // are cut to whole pixels.
    gApplication->inputManager->previousPointer = {int(from.x), int(from.y)};
    gApplication->inputManager->pointer = {int(to.x), int(to.y)};
  }
  int Dragged() const {
    return int(std::count(script.log.begin(), script.log.end(), "mesh:Dragged"));
  }
};

// ---- the shared mesh table and image rectangle ----

TEST_F(MeshKinds, GridsBuildTwoTrianglesAndSixLinksPerCell) {
  // The default grid is 4 x 4 vertices, which makes 9 cells and 9 * 6 = 54 indices. Vertices are
  // numbered row by row, so the first cell has the corners 0, 1, 4 and 5 and the last one 10, 11,
  // 14 and 15.
  std::unique_ptr<cObject> cloth = Make(Mesh("cloth", ""));
  ASSERT_NE(AsCloth(cloth), nullptr) << "the factory makes the kind";
  EXPECT_EQ(cloth->GetKind(), cCloth::kKind);
  const std::vector<uint16_t>& idx = AsCloth(cloth)->GetIndices();
  ASSERT_EQ(idx.size(), 54u);
  EXPECT_EQ(std::vector<uint16_t>(idx.begin(), idx.begin() + 6),
            (std::vector<uint16_t>{0, 5, 1, 0, 4, 5}));
  EXPECT_EQ(std::vector<uint16_t>(idx.end() - 6, idx.end()),
            (std::vector<uint16_t>{10, 15, 11, 10, 14, 15}));
  // Six links per cell: four sides and both diagonals. Neighbouring cells each bring their common
  // side, so the 12 inner sides are in the list twice; without the repeats there would be 42
  // links.
  const std::vector<cCloth::stClothLink>& links = AsCloth(cloth)->GetLinks();
  ASSERT_EQ(links.size(), 54u);
  // TL-BR, BR-TR, TR-TL, TL-BL, BL-BR, BL-TR of the first cell.
  const int first[6][2] = {{0, 5}, {5, 1}, {1, 0}, {0, 4}, {4, 5}, {4, 1}};
  for (int k = 0; k < 6; ++k) {
    EXPECT_EQ(links[size_t(k)].a, first[k][0]) << k;
    EXPECT_EQ(links[size_t(k)].b, first[k][1]) << k;
  }
  EXPECT_EQ(AsCloth(cloth)->GetVertices().size(), 16u);

  std::unique_ptr<cObject> distortion = Make(Mesh("distortion", ""));
  ASSERT_NE(AsDistortion(distortion), nullptr);
  EXPECT_EQ(AsDistortion(distortion)->GetIndices(), idx) << "the same triangle table";
  EXPECT_EQ(AsDistortion(distortion)->GetPoints().size(), 16u);
}

// A side below 2 has no cells and falls back to 4 on its own: 0 x 3 becomes 4 x 3. A grid with too
// many vertices for 16-bit indices loses both sides: 300 x 300 is 90000, while 255 x 257 is 65535
// and is kept.
TEST_F(MeshKinds, BadGridsFallBackToFourByFour) {
  struct stCase {
    const char* attributes;
    unsigned width, height;
    bool reported;
  } cases[] = {
      {R"(grid_width="1" grid_height="1")", 4, 4, true},
      {R"(grid_width="0" grid_height="3")", 4, 3, true},
      {R"(grid_width="-1")", 4, 4, true},
      {R"(grid_width="300" grid_height="300")", 4, 4, true},
      {R"(grid_width="255" grid_height="257")", 255, 257, false},
      {R"(grid_width="2" grid_height="2")", 2, 2, false},
  };
  for (const char* type : {"cloth", "distortion"}) {
    for (const stCase& c : cases) {
      // Taking the capture here throws away messages from earlier cases, so the text taken below
      // belongs to this object alone.
      RO50::pfTakeDbgCapture();
      std::unique_ptr<cObject> o = Make(Mesh(type, c.attributes));
      // Exactly one of the two casts succeeds, so a null cloth means the object is a distortion.
      const unsigned w = AsCloth(o) ? AsCloth(o)->GetGridWidth() : AsDistortion(o)->GetGridWidth();
      const unsigned h =
          AsCloth(o) ? AsCloth(o)->GetGridHeight() : AsDistortion(o)->GetGridHeight();
      EXPECT_EQ(w, c.width) << type << " " << c.attributes;
      EXPECT_EQ(h, c.height) << type << " " << c.attributes;
      const size_t indices = AsCloth(o) ? AsCloth(o)->GetIndices().size()
                                        : AsDistortion(o)->GetIndices().size();
      // Computed from the grid actually in use, so a table still built for the rejected size would
      // show up here.
      EXPECT_EQ(indices, size_t(w - 1) * (h - 1) * 6) << type << " " << c.attributes;
      const std::string dbg = RO50::pfTakeDbgCapture();
      EXPECT_EQ(dbg.find("grid") != std::string::npos, c.reported)
          << type << " " << c.attributes << ": " << dbg;
    }
  }
}

// The rectangle comes from the picture's source part and texture size, pulled in by one image row
// at top and bottom. Left and right are not pulled in.
TEST_F(MeshKinds, ImageUVRectIsTheTexturedQuadsRectangle) {
  TVec2 lo, hi;
  {
    std::unique_ptr<cObject> o = Make(Mesh("distortion", ""));
    cGraphics* g = o->GetGraphics(0);
    ASSERT_TRUE(GetImageUVRect(*g, lo, hi));
    // One texel row in at each end: v from 1/100 to 99/100.
    EXPECT_FLOAT_EQ(lo.x, 0);
    EXPECT_FLOAT_EQ(lo.y, 0.01f);
    EXPECT_FLOAT_EQ(hi.x, 1);
    EXPECT_FLOAT_EQ(hi.y, 0.99f);
    // The offset is added to both corners, so the size stays 1 x 0.98 and the far corner may lie
    // beyond 1, as in u = 1 + 0.25.
    g->SetUVOffset(TVec2(0.25f, 0.5f));
    ASSERT_TRUE(GetImageUVRect(*g, lo, hi));
    EXPECT_FLOAT_EQ(lo.x, 0.25f);
    EXPECT_FLOAT_EQ(lo.y, 0.51f);
    EXPECT_FLOAT_EQ(hi.x, 1.25f);
    EXPECT_FLOAT_EQ(hi.y, 1.49f);
  }
  {
    std::unique_ptr<cObject> o =
        Make(Mesh("distortion", "", R"(<source_rect x="64" y="10" w="100" h="40"/>)"));
    ASSERT_TRUE(GetImageUVRect(*o->GetGraphics(0), lo, hi));
    EXPECT_FLOAT_EQ(lo.x, 64.f / 200);
    // The inset is one part in the height of the source rectangle, 1/40, and not one texture row
    // of 1/100. So v runs from 0.1 + 0.025 = 0.125 to 0.5 - 0.025 = 0.475.
    EXPECT_FLOAT_EQ(lo.y, 10.f / 100 + 1.f / 40);
    EXPECT_FLOAT_EQ(hi.x, 164.f / 200);
    EXPECT_FLOAT_EQ(hi.y, 50.f / 100 - 1.f / 40);
  }
  {
    // A picture that failed to load has no texture: the outputs stay as they were.
    std::unique_ptr<cObject> o = Make(R"(<object type="distortion"><graphics source="none.png"/>
                                         </object>)");
    // Values no real rectangle would give here, so that any write by the failing call is noticed.
    lo = TVec2(7, 7);
    hi = TVec2(8, 8);
    EXPECT_FALSE(GetImageUVRect(*o->GetGraphics(0), lo, hi));
    EXPECT_EQ(lo, TVec2(7, 7));
    EXPECT_EQ(hi, TVec2(8, 8));
  }
}

// The search has to pass over the particle system at the end and stop at the second picture, not
// at the first.
TEST_F(MeshKinds, TheSourceIsTheLastPictureThatIsNoParticleSystem) {
  std::unique_ptr<cObject> o = Make(R"(<object type="cloth">
      <graphics name="first" source="mesh_200x100.png"/>
      <graphics name="second" source="bar_100x20.png"/>
      <graphics name="sparks" type="particle_system" source="none.xml"/>
    </object>)");
  ASSERT_NE(AsCloth(o)->GetSource(), nullptr);
  EXPECT_EQ(AsCloth(o)->GetSource()->GetName(), "second");

  // Without one the kind neither draws a mesh nor simulates.
  std::unique_ptr<cObject> bare =
      Make(R"(<object type="distortion" radius="5"><graphics type="particle_system" source="none.xml"/>
              </object>)");
  EXPECT_EQ(AsDistortion(bare)->GetSource(), nullptr);
  // The radius is set, so the update has a reason to animate; it must cope with having no source
  // picture.
  bare->Update(0.1f);
  RO50::NullRenderer::ClearDraws();
  bare->Draw();
  EXPECT_TRUE(MeshDraws().empty());
}

// ---- cloth ----

TEST_F(MeshKinds, ClothLaysItsGridOverTheImageWithIntegerCells) {
  // Cells are whole pixels: 100 / 3 gives 33 and 20 / 3 gives 6. The last column is therefore at
  // 99 and the last row at 18, just short of the picture's 100 x 20.
  std::unique_ptr<cObject> o = Make(R"(<object type="cloth" name="mesh">
      <graphics source="bar_100x20.png"/></object>)");
  cCloth* cloth = AsCloth(o);
  EXPECT_FALSE(cloth->GetSource()->IsVisible()) << "hidden at once: the cloth draws it";
  EXPECT_FLOAT_EQ(cloth->GetSource()->GetOpacity(), 0);
  const float columns[4] = {0, 33, 66, 99};
  for (int j = 0; j < 4; ++j) {
    EXPECT_FLOAT_EQ(cloth->GetParticles()[size_t(j)].position.x, columns[j]) << j;
    EXPECT_FLOAT_EQ(cloth->GetParticles()[size_t(j)].position.y, 0) << j;
    // Index j + 12 is the fourth row, after three rows of 4 particles.
    EXPECT_FLOAT_EQ(cloth->GetParticles()[size_t(j) + 12].position.x, columns[j])
        << "at load the gravity has not acted yet";
    EXPECT_FLOAT_EQ(cloth->GetParticles()[size_t(j) + 12].position.y, 18) << "20 / 3 = 6";
  }
  // The rest lengths of the laid grid, and the vertices' texture corners.
  EXPECT_FLOAT_EQ(cloth->GetLinks()[0].rest, std::sqrt(33.f * 33 + 6 * 6));
  EXPECT_FLOAT_EQ(cloth->GetVertices()[0].uv.x, 0);
  EXPECT_FLOAT_EQ(cloth->GetVertices()[0].uv.y, 1.f / 20);
  // The texture corners span the full image rectangle although the grid ends at 99, so the picture
  // is squeezed slightly and not cut off.
  EXPECT_FLOAT_EQ(cloth->GetVertices()[15].uv.x, 1);
  EXPECT_FLOAT_EQ(cloth->GetVertices()[15].uv.y, 1 - 1.f / 20);
  EXPECT_FLOAT_EQ(cloth->GetVertices()[5].position.x, 33) << "the settling placed the vertices";
}

// Each word sets one bit: top 1, right 2, bottom 4, left 8. "left right" gives 8 + 2 = 10, and an
// empty or absent attribute falls back to the top, so the cloth does not fall freely.
TEST_F(MeshKinds, AnchorSidesAreReadAsWords) {
  struct stCase {
    const char* attributes;
    int bits;
  } cases[] = {
      {R"(anchor_side="left right")", 10}, {R"(anchor_side="")", 1}, {"", 1},
      {R"(anchor_side="top left")", 9},    {R"(anchor_side="bottom")", 4},
  };
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o = Make(Mesh("cloth", c.attributes));
    cCloth* cloth = AsCloth(o);
    EXPECT_EQ(cloth->GetAnchorSides(), c.bits) << c.attributes;
    for (unsigned i = 0; i < 4; ++i) {
      for (unsigned j = 0; j < 4; ++j) {
        // Row 0 is the top and column 0 the left side. A corner is fixed if either of its sides is
        // anchored; weight 0 means that links cannot move the particle.
        const bool fixed = (i == 0 && (c.bits & 1)) || (j == 3 && (c.bits & 2)) ||
                           (i == 3 && (c.bits & 4)) || (j == 0 && (c.bits & 8));
        EXPECT_EQ(cloth->GetParticles()[j + 4 * i].weight, fixed ? 0.f : 0.5f)
            << c.attributes << " row " << i << " column " << j;
      }
    }
  }
}

TEST_F(MeshKinds, LinksPullOnlyStretchedParticlesBack) {
  std::unique_ptr<cObject> o = Make(Mesh("cloth", ""));
  cCloth* cloth = AsCloth(o);
  std::vector<cCloth::stClothParticle>& p = cloth->GetParticles();
  std::vector<cCloth::stClothLink>& links = cloth->GetLinks();
  // Replaces the whole table by one link of rest length 10, so that the other links cannot move
  // the two particles under test.
  links.assign(1, cCloth::stClothLink{0, 1, 10});
  struct stCase {
    float distance, weightA, weightB, moveA, moveB;
  } cases[] = {
      {12, 0.5f, 0.5f, 2.f / 24, 2.f / 24},  // each moves (d - rest) / (2d)
      {12, 0, 0.5f, 0, 2.f / 12},            // the free one alone
      {8, 0.5f, 0.5f, 0, 0},                 // compressed: left alone
      {12, 0, 0, 0, 0},                      // both fixed
      {0, 0.5f, 0.5f, 0, 0},                 // on one spot: no direction, no NaN
  };
  for (const stCase& c : cases) {
    // Both ends are placed again for each case because SatisfyLinks changes positions in place.
    p[0].position = TVec2(0, 0);
    p[0].weight = c.weightA;
    p[1].position = TVec2(c.distance, 0);
    p[1].weight = c.weightB;
    // The correction is shared by weight and is gradual. At distance 12 the pull is (12 - 10) / 12
    // = 0.167 pixels, half for each end if the weights are equal, so the link shortens to 11.83
    // and not to 10.
    cloth->SatisfyLinks();
    EXPECT_FLOAT_EQ(p[0].position.x, c.moveA) << c.distance << " " << c.weightA;
    EXPECT_FLOAT_EQ(p[1].position.x, c.distance - c.moveB) << c.distance << " " << c.weightA;
    EXPECT_FLOAT_EQ(p[1].position.y, 0);
  }
}

TEST_F(MeshKinds, ClothIsPushedOnlyByAMovingPointerWhileInputIsAllowed) {
  // Particles 66 pixels apart in x, 33 in y; the pointer moves 10 pixels right onto the
  // particle at (66, 33).
  struct stCase {
    const char* why;
    const char* attributes;
    bool inputAllowed;
    TVec2 from, to;
    int dragged;
  } cases[] = {
      {"a sweep: one push in each of the 10 steps", R"(reaction_force="1")", true, {56, 33},
       {66, 33}, 10},
      {"3 steps, 3 pushes", R"(simulation_steps="3")", true, {56, 33}, {66, 33}, 3},
      {"no reaction force", R"(reaction_force="0")", true, {56, 33}, {66, 33}, 0},
      {"input locked", "", false, {56, 33}, {66, 33}, 0},
      {"a still pointer", "", true, {66, 33}, {66, 33}, 0},
      {"far from every particle", "", true, {80, 50}, {90, 50}, 0},
  };
  // A new cloth for each case, since a pushed one keeps its displacement, and an empty log, since
  // Dragged() counts everything in it.
  for (const stCase& c : cases) {
    script.log.clear();
    std::unique_ptr<cObject> o = Make(Mesh("cloth", c.attributes));
    cCloth* cloth = AsCloth(o);
    // Particle 5 is in row 1, column 1, at (66, 33), exactly where the sweep ends.
    const TVec2 before = cloth->GetParticles()[5].position;
    PlainSceneHost().inputAllowed = c.inputAllowed;
    Move(c.from, c.to);
    // One frame of 1/50 s is divided into the simulation steps, and the event is raised once for
    // every step with a push. That is why the count is 10 by default and 3 with simulation_steps
    // at 3.
    o->Update(0.02f);
    EXPECT_EQ(Dragged(), c.dragged) << c.why;
    const TVec2 after = cloth->GetParticles()[5].position;
    if (c.dragged > 0)
      EXPECT_GT(after.x, before.x + 0.01f) << c.why << ": pushed along the movement";
    else
      EXPECT_NEAR(after.x, before.x, 0.001f) << c.why << ": gravity only";
    // Puts the pointer to rest far away, so that the next cloth is not created while a sweep is
    // still in the globals.
    Move({-1000, -1000}, {-1000, -1000});
  }
}

// Particles live in the object's own coordinates and vertices in those of the reference frame. The
// pointer has to be brought into the former, and the object's position must be added for the
// latter.
TEST_F(MeshKinds, ClothFollowsItsSourcesPlaceAndGravity) {
  std::unique_ptr<cObject> o = Make(Mesh("cloth", ""));
  o->SetPosition(TVec2(300, 100));
  cCloth* cloth = AsCloth(o);
  // Pushed through the inverse of the world matrix: the pointer at (366, 133) is at the
  // particle (66, 33).
  Move({356, 133}, {366, 133});
  o->Update(0.02f);
  EXPECT_EQ(Dragged(), 10);
  EXPECT_FLOAT_EQ(cloth->GetVertices()[0].position.x, 300) << "vertices in the reference frame";
  EXPECT_FLOAT_EQ(cloth->GetVertices()[0].position.y, 100);
  // A free particle falls under gravity; the anchored top row does not.
  Move({-1000, -1000}, {-1000, -1000});
  // Particle 13 is 1 + 4 * 3: the bottom row, second column. It is free, whereas particle 1 is in
  // the same column of the anchored top row.
  const float bottom = cloth->GetParticles()[13].position.y;
  for (int frame = 0; frame < 10; ++frame) o->Update(0.1f);
  EXPECT_GT(cloth->GetParticles()[13].position.y, bottom);
  EXPECT_FLOAT_EQ(cloth->GetParticles()[1].position.y, 0);
}

// The cloth sits out a frame if it is long and a cutscene is running. Neither is enough alone:
// 0.05 s in a cutscene moves it, and so does 0.1 s during play or with no state set.
TEST_F(MeshKinds, ALongFrameDuringACutsceneLeavesTheClothAlone) {
  cPlainGameState cutscene(kStateCutscene), play(kStatePlay);
  struct stCase {
    cGameState* state;
    float dt;
    bool moves;
  } cases[] = {{&cutscene, 0.1f, false}, {&cutscene, 0.05f, true}, {&play, 0.1f, true},
               {nullptr, 0.1f, true}};
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o = Make(Mesh("cloth", ""));
    cCloth* cloth = AsCloth(o);
    // The state is read in Update, so it is set after the cloth has been made and removed again
    // before the next one is.
    gApplication->currentState = c.state;
    const TVec2 before = cloth->GetParticles()[13].position;
    o->Update(c.dt);
    EXPECT_EQ(cloth->GetParticles()[13].position != before, c.moves) << c.dt;
    gApplication->currentState = nullptr;
  }
}

TEST_F(MeshKinds, ClothDrawsItsMeshWithTheParentsAlpha) {
  std::unique_ptr<cObject> parent = Make(R"(<object name="parent"/>)");
  parent->SetOpacity(0.5f);
  std::unique_ptr<cObject> o = Make(Mesh("cloth", ""));
  o->SetOpacity(0.8f);
  // The smart pointer gives the object up before it becomes the parent's child. From here on it is
  // reached through the raw pointer.
  cObject* cloth = o.release();
  parent->AddChild(cloth);
  RO50::NullRenderer::ClearDraws();
  cloth->Draw();
  std::vector<TDrawRecord> draws = MeshDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, RO50::TRenderer::kTriangleList);
  EXPECT_EQ(draws[0].indices.size(), 54u);
  EXPECT_EQ(draws[0].texture, dynamic_cast<cCloth*>(cloth)->GetSource()->GetTexture());
  // The opacities multiply along the parent chain: 0.5 * 0.8 = 0.4, which is 102 of 255.
  EXPECT_EQ(draws[0].verts[0].color.Alpha(), uint8_t(std::lround(0.4 * 255)));
  EXPECT_TRUE(Sprites().empty()) << "the hidden source is not drawn flat";
  // The default effect is shared by everything drawn in 2D, so its blend mode has to be back at 0
  // after the mesh.
  EXPECT_EQ(RO50::TRenderer::GetInstance()->GetDefault2dEffect()->GetBlendMode(), 0);
}

// The copy starts as a 4 x 4 cloth anchored at the top. Taking over the sizes alone would leave
// tables of the wrong length, so particles, links and indices have to be built again.
TEST_F(MeshKinds, ACopiedClothRebuildsItsGrid) {
  std::unique_ptr<cObject> source =
      Make(Mesh("cloth", R"(grid_width="3" grid_height="5" anchor_side="left")"));
  std::unique_ptr<cObject> copy = Make(Mesh("cloth", ""));
  copy->CopyFrom(*source);
  cCloth* cloth = AsCloth(copy);
  EXPECT_EQ(cloth->GetGridWidth(), 3u);
  EXPECT_EQ(cloth->GetGridHeight(), 5u);
  EXPECT_EQ(cloth->GetAnchorSides(), 8);
  // 3 x 5 vertices make 2 x 4 cells of six indices each, 48 in all.
  EXPECT_EQ(cloth->GetIndices().size(), 2u * 4 * 6);
  EXPECT_EQ(cloth->GetParticles().size(), 15u);
  EXPECT_FLOAT_EQ(cloth->GetParticles()[2].position.x, 200) << "laid out: 200 / 2 per cell";

  // From an object of another kind only the common part is copied.
  std::unique_ptr<cObject> plain = Make(R"(<object type="simple" name="plain"/>)");
  std::unique_ptr<cObject> other = Make(Mesh("cloth", R"(grid_width="5")"));
  other->CopyFrom(*plain);
  EXPECT_EQ(AsCloth(other)->GetGridWidth(), 5u);
  // The grid of its own is kept: 5 columns by the default 4 rows.
  EXPECT_EQ(AsCloth(other)->GetParticles().size(), 20u);
}

// ---- distortion ----

TEST_F(MeshKinds, DistortionCirclesItsInnerVerticesByTheRadius) {
  // One inner vertex (index 4) in a 3 x 3 grid over the 200 x 100 picture.
  std::unique_ptr<cObject> o =
      Make(Mesh("distortion", R"(grid_width="3" grid_height="3" radius="5")"));
  cDistortion* d = AsDistortion(o);
  // The mesh draws the source picture in its place, so the picture is disabled, though it stays
  // visible: its visibility is the switch tested further down.
  EXPECT_FALSE(d->GetSource()->IsEnabled()) << "its own update stops";
  // Offsets are measured against the texture rectangle in use. Its height is 0.98, so a wobble of
  // 5 pixels in 100 is 0.049 in v, not 0.05.
  const TVec2 lo = d->GetUVMin(), span = d->GetUVMax() - d->GetUVMin();
  std::vector<TVec2> border;
  for (int frame = 0; frame < 20; ++frame) {
    // Animate moves the phases and rewrites the vertices without the rest of Update. The phase is
    // read afterwards, as it is the one these coordinates were made from.
    d->Animate(0.1f);
    const float phase = d->GetPoints()[4].phase;
    const TVec2 uv = d->GetVertices()[4].uv;
    // The texture under it circles 5 image pixels: 5/200 of the UV width, 5/100 of the height.
    EXPECT_NEAR(uv.x, lo.x + span.x * (0.5f + std::cos(phase) * 5 / 200), 1e-5) << frame;
    EXPECT_NEAR(uv.y, lo.y + span.y * (0.5f + std::sin(phase) * 5 / 100), 1e-5) << frame;
    std::vector<TVec2> now;
    for (size_t k = 0; k < 9; ++k)
      if (k != 4) now.push_back(d->GetVertices()[k].uv);
    // The first frame becomes the reference for the eight outer vertices. Were they to move, the
    // edge of the picture would shimmer against its surroundings.
    if (frame == 0) border = now;
    EXPECT_EQ(now, border) << "border vertices never move, frame " << frame;
  }
  EXPECT_FLOAT_EQ(d->GetVertices()[8].uv.x, 1);
  EXPECT_FLOAT_EQ(d->GetVertices()[8].uv.y, 0.99f);
  EXPECT_FLOAT_EQ(d->GetVertices()[8].position.x, 200) << "positions are the grid's";
  EXPECT_FLOAT_EQ(d->GetVertices()[8].position.y, 100);

  // The phase turns at distortion_speed radians a second.
  std::unique_ptr<cObject> fast = Make(Mesh("distortion", R"(distortion_speed="2")"));
  // Point 5 is an inner one in the default 4 x 4 grid. A quarter of a second at speed 2 adds 0.5
  // radians.
  const float start = AsDistortion(fast)->GetPoints()[5].phase;
  AsDistortion(fast)->Animate(0.25f);
  EXPECT_FLOAT_EQ(AsDistortion(fast)->GetPoints()[5].phase, start + 0.5f);
}

// In a 2 x 2 grid all four vertices are on the border, and in the second case no radius is given.
// Either way the coordinates must be the evenly divided rectangle, with v running from 0.01 to
// 0.99.
TEST_F(MeshKinds, DistortionWithoutInnerVerticesOrRadiusStaysFlat) {
  struct stCase {
    const char* attributes;
  } cases[] = {{R"(grid_width="2" grid_height="2" radius="5")"}, {R"(grid_width="5")"}};
  for (const stCase& c : cases) {
    std::unique_ptr<cObject> o = Make(Mesh("distortion", c.attributes));
    cDistortion* d = AsDistortion(o);
    d->Animate(0.7f);
    const unsigned w = d->GetGridWidth(), h = d->GetGridHeight();
    for (unsigned i = 0; i < h; ++i)
      for (unsigned j = 0; j < w; ++j) {
        const TVec2 uv = d->GetVertices()[j + w * i].uv;
        EXPECT_FLOAT_EQ(uv.x, float(j) / float(w - 1)) << c.attributes;
        EXPECT_FLOAT_EQ(uv.y, 0.01f + 0.98f * float(i) / float(h - 1)) << c.attributes;
      }
  }
  // An empty image rectangle does not wobble (and makes no NaN).
  std::unique_ptr<cObject> o = Make(Mesh("distortion", R"(radius="5")"));
  // The wobble is the radius divided by the picture's size, so an empty rectangle would mean
  // dividing by zero if it were not caught.
  AsDistortion(o)->GetSource()->GetSprite().srcRect = RO50::TRect(0, 0, 0, 0);
  AsDistortion(o)->Animate(0.3f);
  for (const RO50::TTransformedLitVert& v : AsDistortion(o)->GetVertices())
    EXPECT_FALSE(std::isnan(v.uv.x) || std::isnan(v.uv.y));
}

TEST_F(MeshKinds, DistortionOfAPartOfATextureStaysOnThatPart) {
  std::unique_ptr<cObject> o =
      Make(Mesh("distortion", R"(radius="5")", R"(<source_rect x="64" y="0" w="100" h="50"/>)"));
  cDistortion* d = AsDistortion(o);
  // A step of zero length fills in the coordinates without turning the phases. The three vertices
  // read below are corners, so the radius has no effect on them.
  d->Animate(0);
  EXPECT_FLOAT_EQ(d->GetVertices()[0].uv.x, 64.f / 200);
  // The part's x offset enters once: (64 + 100) / 200 = 0.82. Adding it again to the right edge
  // would sample the texture beyond the part.
  EXPECT_FLOAT_EQ(d->GetVertices()[3].uv.x, 164.f / 200) << "not shifted by its own offset";
  // The part ends at 50 of 100 rows and the inset is one of its own 50 rows, which gives 0.5 -
  // 0.02 = 0.48.
  EXPECT_FLOAT_EQ(d->GetVertices()[15].uv.y, 0.5f - 1.f / 50);
  EXPECT_FLOAT_EQ(d->GetPoints()[3].x, 99) << "100 / 3 = 33 per cell";
}

TEST_F(MeshKinds, TheSameSeedGivesTheSamePhases) {
  // The start phases are drawn from the application's generator while the object is made, so it is
  // seeded just before. The third object is made without seeding and continues the sequence.
  gApplication->random.Seed(42);
  std::unique_ptr<cObject> a = Make(Mesh("distortion", ""));
  gApplication->random.Seed(42);
  std::unique_ptr<cObject> b = Make(Mesh("distortion", ""));
  std::unique_ptr<cObject> c = Make(Mesh("distortion", ""));
  bool differs = false;
  for (size_t k = 0; k < 16; ++k) {
    const float pa = AsDistortion(a)->GetPoints()[k].phase;
    EXPECT_FLOAT_EQ(pa, AsDistortion(b)->GetPoints()[k].phase) << k;
    EXPECT_GE(pa, 0);
    // The bound lies just above two pi, so a start phase covers one full turn.
    EXPECT_LT(pa, 6.2832f);
    differs = differs || pa != AsDistortion(c)->GetPoints()[k].phase;
  }
  EXPECT_TRUE(differs) << "the generator runs on";
}

// The object itself stays visible throughout; showing or hiding the source picture decides whether
// the mesh is drawn.
TEST_F(MeshKinds, TheSourcesVisibilitySwitchesTheDistortion) {
  std::unique_ptr<cObject> o = Make(Mesh("distortion", R"(radius="3")"));
  cDistortion* d = AsDistortion(o);
  cGraphics* source = d->GetSource();
  source->SetBlendMode(RO50::TEffect::kBlendAdditive);
  o->SetOpacity(0.6f);
  o->Update(0.02f);
  RO50::NullRenderer::ClearDraws();
  o->Draw();
  std::vector<TDrawRecord> draws = MeshDraws();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].type, RO50::TRenderer::kTriangleList);
  EXPECT_EQ(draws[0].indices.size(), 54u);
  // Wobbling coordinates can leave the range 0 to 1 when the picture fills its texture, so the
  // draw needs a repeating texture.
  EXPECT_EQ(draws[0].mapU, 1) << "the texture repeats while the mesh draws";
  EXPECT_EQ(draws[0].mapV, 1);
  EXPECT_EQ(draws[0].texture, source->GetTexture());
  EXPECT_EQ(draws[0].blend, RO50::TEffect::kBlendAdditive) << "the source's blend mode";
  EXPECT_EQ(draws[0].verts[0].color.Alpha(), uint8_t(std::lround(0.6 * 255)));
  RO50::TBasicEffect* effect = RO50::TRenderer::GetInstance()->GetDefault2dEffect();
  // Repeat mode is set on the shared default effect, so it has to be undone or later sprites would
  // wrap at their edges.
  EXPECT_EQ(effect->GetMapU(), 0) << "clamped again afterwards";
  EXPECT_EQ(effect->GetMapV(), 0);
  EXPECT_EQ(effect->GetBlendMode(), 0);
  EXPECT_TRUE(Sprites().empty()) << "never drawn flat";
  EXPECT_TRUE(source->IsVisible()) << "restored after the draw";
  EXPECT_FLOAT_EQ(source->GetOpacity(), 1);

  source->SetVisible(false, 0);
  RO50::NullRenderer::ClearDraws();
  o->Draw();
  // Hiding the source stops the mesh, and the draw must not turn the source visible again while
  // restoring its state.
  EXPECT_TRUE(MeshDraws().empty());
  EXPECT_FALSE(source->IsVisible());

  // Shown again, the phases have run on meanwhile.
  const float phase = d->GetPoints()[5].phase;
  // Updating while hidden still turns the phases, so the picture does not resume from where it was
  // left.
  o->Update(0.5f);
  EXPECT_GT(d->GetPoints()[5].phase, phase);
  source->SetVisible(true, 0);
  RO50::NullRenderer::ClearDraws();
  o->Draw();
  EXPECT_EQ(MeshDraws().size(), 1u);
}

}  // namespace

TEST_F(MeshKinds, LongFramesDoNotPourTheClothDownTheScreen) {
  // Links are pulled back only gradually, so the cloth's hang depends on the step; a busy
  // machine's long frames once made it stretch without end. A frame longer than 1/50 s moves
  // the cloth as 1/50 s does.
  auto lowestAfter = [&](float dt) {
    // The grid is 6 x 5, with cells of 40 x 25 pixels, so the bottom row starts at y = 4 * 25 =
    // 100. The gravity is set explicitly to make the sag easy to measure.
    std::unique_ptr<cObject> o = Make(
        R"(<object type="cloth" name="mesh" grid_width="6" grid_height="5" anchor_side="top">)"
        R"(<gravity x="0" y="300"/><graphics name="picture" source="mesh_200x100.png"/></object>)");
    // The number of frames is fixed, not the simulated time. With the step capped, 200 frames of
    // 0.25 s move the cloth exactly as 200 frames of 0.02 s do.
    for (int frame = 0; frame < 200; ++frame) o->Update(dt);
    float lowest = 0;
    // y grows downwards, so the lowest particle is the one with the greatest y.
    for (const auto& p : AsCloth(o)->GetParticles()) lowest = std::max(lowest, p.position.y);
    return lowest;
  };
  const float steady = lowestAfter(0.02f);
  EXPECT_GT(steady, 100) << "it sags under its gravity";
  EXPECT_LT(steady, 160) << "and hangs within 60 % of its height";
  // A frame of 1/60 s is under the cap and is used as it is; the smaller step stretches the links
  // less, so the cloth hangs higher.
  EXPECT_LT(lowestAfter(1 / 60.0f), steady);
  // All four steps are above 0.02 s and are cut to it, so the result is the same value and not
  // merely a similar one.
  for (float dt : {0.05f, 0.1f, 0.25f, 1.0f}) EXPECT_FLOAT_EQ(lowestAfter(dt), steady) << dt;
}
