// The coat of arms' loupe on in-memory textures: what its lens reveals of an item's hidden
// layer from the captured mask, what the flag and the completion change, and the mask capture
// on a texture wider than the picture's source rectangle.
#include <memory>
#include <string>

#include "game_state_test_kit.h"
#include "minigames/coat_of_arms/minigame_coat_of_arms.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "xml/xml_helpers.h"

namespace {

// Place p0 at (100, 100) holds item a, whose second graphics is the 16 x 16 hidden layer; the
// loupe's second graphics is its 8 x 8 lens.
const char* const kLoupeShield =
    "<object name='shield'>"
    "  <object name='p0'><transform><position x='100' y='100'/></transform></object>"
    "  <object name='p1'><transform><position x='300' y='100'/></transform></object>"
    "  <object name='p2'><transform><position x='500' y='100'/></transform></object>"
    "  <object name='p3'><transform><position x='700' y='100'/></transform></object>"
    "  <object name='a'><graphics name='look'/><graphics name='rune'/></object>"
    "  <object name='b'/><object name='c'/><object name='d'/>"
    "  <object name='loupe'><graphics name='frame'/><graphics name='lens'/></object>"
    "</object>";

// The layer's alpha: 1 + x + 16 y, so that every pixel's byte is its own.
uint8_t RuneAlpha(int x, int y) { return uint8_t(1 + x + 16 * y); }

std::shared_ptr<RO50::TTexture> Texture(int w, int h, uint32_t (*pixel)(int, int)) {
  auto texture = RO50::TTexture::Create(w, h);
  int pitch = 0;
  uint32_t* px = texture->Lock(RO50::TTexture::kLockWrite, pitch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * pitch + x] = pixel(x, y);
  texture->Unlock();
  return texture;
}
uint32_t RunePixel(int x, int y) { return uint32_t(RuneAlpha(x, y)) << 24 | 0x405060u; }
// White glass with one black pixel at (1, 1).
uint32_t LensPixel(int x, int y) { return x == 1 && y == 1 ? 0xFF000000u : 0xFFFFFFFFu; }

class CoatLoupeTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/coat_books.xml");
    SetLocation(kLoupeShield);
    rune = Texture(16, 16, RunePixel);
    lens = Texture(8, 8, LensPixel);
    Object("a")->GetGraphics(1)->SetTexture(rune);
    Object("loupe")->GetGraphics(1)->SetTexture(lens);
  }
  cMinigameCoatOfArms* Enter() {
    SwitchTo(kStateMinigameCoatOfArms);
    return dynamic_cast<cMinigameCoatOfArms*>(gApplication->currentState);
  }
  cObject* Object(const std::string& name) { return location->FindChild(name, true); }
  int Alpha(int x, int y) {
    int pitch = 0;
    const uint32_t* px = rune->Lock(RO50::TTexture::kLockRead, pitch);
    const uint32_t p = px[y * pitch + x];
    rune->Unlock();
    EXPECT_EQ(p & 0xFFFFFFu, 0x405060u) << "colour at " << x << "," << y;
    return int(p >> 24);
  }
  cGraphics* Layer() { return Object("a")->GetGraphics(1); }

  std::shared_ptr<RO50::TTexture> rune;
  std::shared_ptr<RO50::TTexture> lens;
};

TEST_F(CoatLoupeTest, TheMaskIsCapturedFromTheCurrentItemsSecondGraphics) {
  cMinigameCoatOfArms* game = Enter();
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game->loupe, Object("loupe"));
  ASSERT_EQ(game->couples[1].maskOwner, Object("a")) << "a lies on place 1 at the start";
  ASSERT_EQ(game->couples[1].mask.size(), 256u);
  EXPECT_EQ(game->couples[1].mask[5 + 16 * 3], RuneAlpha(5, 3));
  EXPECT_EQ(FindCoupleMask(Object("a")), &game->couples[1].mask);
  EXPECT_EQ(FindCoupleMask(Object("b")), nullptr);
}

TEST_F(CoatLoupeTest, OnlyTheLensRevealsTheLayer) {
  Enter();
  // a lies on p1 at (300, 100); the lens covers (304, 104) .. (312, 112).
  controller->SetFlag("loupe_on", true);
  SetPointer(304, 104);
  Frames(1, 0.02f);
  EXPECT_FLOAT_EQ(Object("loupe")->GetPosition().x, 304);
  EXPECT_TRUE(Layer()->IsVisible());
  struct stCase { int x, y, alpha; const char* label; };
  const stCase cases[] = {
      {0, 0, 0, "outside the lens"},          {3, 4, 0, "just left of the lens"},
      {4, 4, RuneAlpha(4, 4), "lens corner"}, {11, 11, RuneAlpha(11, 11), "last lens pixel"},
      {12, 11, 0, "right edge is outside"},   {5, 5, 0, "under the black lens pixel"},
      {6, 5, RuneAlpha(6, 5), "beside the black pixel"}};
  for (const stCase& c : cases) EXPECT_EQ(Alpha(c.x, c.y), c.alpha) << c.label;
  // The lens leaves: the layer is hidden at once and keeps its last alpha.
  SetPointer(900, 600);
  Frames(1, 0.02f);
  EXPECT_FALSE(Layer()->IsVisible());
  EXPECT_EQ(Alpha(4, 4), RuneAlpha(4, 4));
}

TEST_F(CoatLoupeTest, WithTheFlagOffTheLoupeNeitherMovesNorReveals) {
  Enter();
  SetPointer(304, 104);
  Frames(2, 0.02f);
  EXPECT_FLOAT_EQ(Object("loupe")->GetPosition().x, 0);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(Alpha(i, i), RuneAlpha(i, i)) << i;
}

TEST_F(CoatLoupeTest, WhileTheRoomComesInTheLoupeKeepsItsPlaceInTheRoom) {
  Enter();
  controller->SetFlag("loupe_on", true);
  SetPointer(304, 104);
  Frames(1, 0.02f);
  ASSERT_FLOAT_EQ(Object("loupe")->GetPosition().x, 304);
  // The room slides in (entered by a slide): the pointer's place on the screen is not its
  // place in the room yet, and the loupe comes in where it lies.
  controller->transitionElapsed = 0;
  controller->appearTime = 0.5f;
  SetPointer(500, 300);
  Frames(2, 0.02f);
  ASSERT_TRUE(controller->IsSwitching());
  EXPECT_FLOAT_EQ(Object("loupe")->GetPosition().x, 304);
  EXPECT_FLOAT_EQ(Object("loupe")->GetPosition().y, 104);
  // In whole: it follows the pointer again.
  controller->transitionElapsed = controller->appearTime;
  Frames(1, 0.02f);
  ASSERT_FALSE(controller->IsSwitching());
  EXPECT_FLOAT_EQ(Object("loupe")->GetPosition().x, 500);
  EXPECT_FLOAT_EQ(Object("loupe")->GetPosition().y, 300);
}

TEST_F(CoatLoupeTest, ASolvedCoatShowsTheWholeMaskWhateverTheFlag) {
  cMinigameCoatOfArms* game = Enter();
  controller->SetFlag("loupe_on", true);
  SetPointer(900, 600);
  Frames(1, 0.02f);
  ASSERT_FALSE(Layer()->IsVisible());
  Command("StartMinigame");
  Command("CompleteMinigame", "minigame_skip");
  ASSERT_TRUE(game->complete);
  controller->SetFlag("loupe_on", false);
  // Wipe the layer: every frame writes the mask back.
  {
    int pitch = 0;
    uint32_t* px = rune->Lock(RO50::TTexture::kLockWrite, pitch);
    for (int i = 0; i < 16 * 16; ++i) px[i] &= 0x00FFFFFFu;
    rune->Unlock();
  }
  Frames(1, 0.02f);
  EXPECT_TRUE(Layer()->IsVisible());
  EXPECT_EQ(Alpha(0, 0), RuneAlpha(0, 0));
  EXPECT_EQ(Alpha(15, 15), RuneAlpha(15, 15));
  // The solved game's frames go on with the flag off: the skip's moves home finish.
  Frames(20, 0.02f);
  EXPECT_FLOAT_EQ(Object("a")->GetPosition().x, 100);
}

// With an area of its own (the shield) the loupe follows the pointer there alone; anywhere
// else (the Menu and Map buttons) it lies where the room put it, showing nothing.
TEST_F(CoatLoupeTest, TheLoupeFollowsOnlyOverItsArea) {
  TiXmlElement area("loupe_area");
  area.SetAttribute("x", "250");
  area.SetAttribute("y", "50");
  area.SetAttribute("w", "200");
  area.SetAttribute("h", "150");
  XmlFindPath(controller->gameSettings, "root/minigame_coat_of_arms")->InsertEndChild(area);
  Object("loupe")->SetPosition({-200, -200});
  Enter();
  controller->SetFlag("loupe_on", true);
  struct stCase {
    int x, y;
    float loupeX;
    bool layer;
  };
  const stCase cases[] = {{304, 104, 304, true}, {60, 60, -200, false}, {449, 199, 449, false},
                          {450, 104, -200, false}, {304, 104, 304, true}};
  for (const stCase& c : cases) {
    SetPointer(c.x, c.y);
    Frames(1, 0.02f);
    EXPECT_FLOAT_EQ(Object("loupe")->GetPosition().x, c.loupeX) << c.x << "," << c.y;
    EXPECT_EQ(Layer()->IsVisible(), c.layer) << c.x << "," << c.y;
  }
}

// An item that starts on no place (d, as the star brought from the inventory) shows its hidden
// layer whole on the solved coat like every other.
TEST_F(CoatLoupeTest, AnItemFromNoPlaceShowsItsLayerOnTheSolvedCoat) {
  SetLocation(
      "<object name='shield'>"
      "  <object name='p0'><transform><position x='100' y='100'/></transform></object>"
      "  <object name='p1'><transform><position x='300' y='100'/></transform></object>"
      "  <object name='p2'><transform><position x='500' y='100'/></transform></object>"
      "  <object name='p3'><transform><position x='700' y='100'/></transform></object>"
      "  <object name='a'/><object name='b'/><object name='c'/>"
      "  <object name='d' visible='false'><graphics name='look'/><graphics name='rune'/></object>"
      "  <object name='loupe'><graphics name='frame'/><graphics name='lens'/></object>"
      "</object>");
  Object("d")->GetGraphics(1)->SetTexture(rune);
  Object("loupe")->GetGraphics(1)->SetTexture(lens);
  cMinigameCoatOfArms* game = Enter();
  Command("StartMinigame");
  Command("CompleteMinigame", "minigame_skip");
  ASSERT_TRUE(game->complete);
  {
    int pitch = 0;
    uint32_t* px = rune->Lock(RO50::TTexture::kLockWrite, pitch);
    for (int i = 0; i < 16 * 16; ++i) px[i] &= 0x00FFFFFFu;
    rune->Unlock();
  }
  Frames(1, 0.02f);
  EXPECT_TRUE(Object("d")->GetGraphics(1)->IsVisible());
  EXPECT_EQ(Alpha(0, 0), RuneAlpha(0, 0));
  EXPECT_EQ(Alpha(15, 15), RuneAlpha(15, 15));
}

TEST_F(CoatLoupeTest, ATextureWiderThanItsPictureIsNeverTouchedOutsideTheMask) {
  // A 32 x 16 texture showing its left 16 x 16: the mask holds 256 bytes, indexed with the
  // texture's row of 32, so only rows 0..7 of the picture have bytes.
  auto wide = Texture(32, 16, RunePixel);
  Layer()->SetTexture(wide);
  Layer()->SetTextureRect(RO50::TRect(0, 0, 16, 16));
  rune = wide;
  cMinigameCoatOfArms* game = Enter();
  ASSERT_EQ(game->couples[1].mask.size(), 256u);
  EXPECT_EQ(game->couples[1].mask[3 + 32 * 2], RuneAlpha(3, 2));
  Command("StartMinigame");
  Command("CompleteMinigame", "minigame_skip");
  Frames(1, 0.02f);
  EXPECT_EQ(Alpha(20, 3), RuneAlpha(20, 3)) << "right of the source rectangle";
  EXPECT_EQ(Alpha(20, 12), RuneAlpha(20, 12));
  EXPECT_EQ(Alpha(3, 2), RuneAlpha(3, 2));
}

}  // namespace
