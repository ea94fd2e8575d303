// The wires mini-game on the registered state: the snivel's pull and swing under the script
// flag, the spot light's hole in the back shadow around the pointer, the settings' object
// names, and a new game over an overlay that play lit.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/state_registry.h"
#include "game/location_info.h"
#include "game_state_test_kit.h"
#include "minigames/wires/minigame_wires.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "xml/xml_helpers.h"

namespace {

// The lamp hangs in a group that sits at the origin; the overlay is 128 x 64 (alpha 200), the
// spot mask 9 x 7 with alpha 0 at its offset pixel (4, 3) and 10 * (|dx| + |dy|) around it.
const char* const kCellar =
    "<object name='cellar'>"
    "  <object name='group'>"
    "    <object name='lamp'><object name='snivel'/></object>"
    "  </object>"
    "  <object name='shadow'><graphics name='dark'/></object>"
    "  <object name='spot' visible='false'><graphics name='mask'/></object>"
    "</object>";

constexpr int kBackW = 128, kBackH = 64;

std::shared_ptr<RO50::TTexture> Filled(int w, int h, uint8_t (*alpha)(int, int)) {
  auto texture = RO50::TTexture::Create(w, h);
  int pitch = 0;
  uint32_t* px = texture->Lock(RO50::TTexture::kLockWrite, pitch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) px[y * pitch + x] = uint32_t(alpha(x, y)) << 24 | 0x102030u;
  texture->Unlock();
  return texture;
}
uint8_t BackAlpha(int, int) { return 200; }
uint8_t SpotAlpha(int x, int y) { return uint8_t(10 * (std::abs(x - 4) + std::abs(y - 3))); }

class WiresTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/brush_settings.xml");
    back = Filled(kBackW, kBackH, BackAlpha);
    spot = Filled(9, 7, SpotAlpha);
  }
  void Setting(const char* key, const char* value) {
    TiXmlNode* node = XmlFindPath(controller->gameSettings, "root/minigame_wires");
    if (value)
      node->ToElement()->SetAttribute(key, value);
    else
      node->ToElement()->RemoveAttribute(key);
  }
  cMinigameWires* EnterCellar() {
    SetLocation(kCellar);
    location->FindChild("shadow", true)->GetGraphics(0)->SetTexture(back);
    location->FindChild("spot", true)->GetGraphics(0)->SetTexture(spot);
    cGameState* current = gApplication->currentState;
    if (current && current->GetStateId() == kStateMinigameWires)
      current->Enter();
    else
      SwitchTo(kStateMinigameWires);
    auto* m = dynamic_cast<cMinigameWires*>(gApplication->currentState);
    EXPECT_NE(m, nullptr);
    controller->SetFlag("snival_can_update", true);
    return m;
  }
  // The overlay as it shows.
  int Alpha(int x, int y) {
    const std::shared_ptr<RO50::TTexture> shown =
        location->FindChild("shadow", true)->GetGraphics(0)->GetTexture();
    int pitch = 0;
    const uint32_t* px = shown->Lock(RO50::TTexture::kLockRead, pitch);
    const uint32_t p = px[y * pitch + x];
    shown->Unlock();
    EXPECT_EQ(p & 0xFFFFFFu, 0x102030u) << "colour at " << x << "," << y;
    return int(p >> 24);
  }
  cObject* Lamp() { return location->FindChild("lamp", true); }

  std::shared_ptr<RO50::TTexture> back;
  std::shared_ptr<RO50::TTexture> spot;
};

// snap_time is the share of the remaining distance covered per frame.
TEST_F(WiresTest, TheSnivelCoversItsShareOfTheDistance) {
  struct stCase {
    const char* snap;
    float x1, x2;  // after one and two frames toward x = 400 from 0
  };
  const stCase cases[] = {{"0.5", 200, 300}, {"1", 400, 400}, {"0", 0, 0}};
  for (const stCase& c : cases) {
    Setting("snap_time", c.snap);
    cMinigameWires* m = EnterCellar();
    SetPointer(400, 40);
    Frames(1, 0.02f);
    EXPECT_FLOAT_EQ(Lamp()->GetPosition().x, c.x1) << c.snap;
    Frames(1, 0.02f);
    EXPECT_FLOAT_EQ(Lamp()->GetPosition().x, c.x2) << c.snap;
    m->Reset();
  }
  Setting("snap_time", "0.5");
}

TEST_F(WiresTest, TheSwingStaysWithinAQuarterTurnHoweverThePointerJumps) {
  cMinigameWires* m = EnterCellar();
  cObject* part = Lamp()->FindChild("snivel", true);
  float widest = 0;
  for (int i = 0; i < 300; ++i) {
    SetPointer(i % 2 ? -1000 : 1000, 40);
    Frames(1, 0.05f);
    ASSERT_LE(std::abs(m->swing), 1.0f) << "frame " << i;
    ASSERT_LE(std::abs(part->GetRotation()), 90.0f) << "frame " << i;
    widest = std::max(widest, std::abs(part->GetRotation()));
  }
  EXPECT_GT(widest, 10.0f);  // it does swing
}

// No parent transform, bs_inv_scale 0.5, the pointer at (200, 100): the mask's offset pixel
// lands on overlay pixel (100, 50); moving away restores the overlay there the next frame.
TEST_F(WiresTest, TheSpotLightOpensTheShadowAroundThePointer) {
  EnterCellar();
  SetPointer(200, 100);
  Frames(1, 0.02f);
  EXPECT_EQ(Alpha(100, 50), 0);
  EXPECT_EQ(Alpha(101, 50), 10);
  EXPECT_EQ(Alpha(98, 48), 40);
  EXPECT_EQ(Alpha(96, 50), 40);   // the mask's left edge
  EXPECT_EQ(Alpha(95, 50), 200);  // outside it
  EXPECT_EQ(Alpha(10, 10), 200);
  SetPointer(40, 20);
  Frames(1, 0.02f);
  EXPECT_EQ(Alpha(100, 50), 200);
  EXPECT_EQ(Alpha(20, 10), 0);
}

// Without the flag, or once complete, neither the snivel nor the overlay changes.
TEST_F(WiresTest, NothingMovesWithoutTheFlagOrAfterCompletion) {
  for (bool complete : {false, true}) {
    cMinigameWires* m = EnterCellar();
    if (complete)
      Command("CompleteMinigame");
    else
      controller->SetFlag("snival_can_update", false);
    SetPointer(200, 100);
    Frames(3, 0.02f);
    EXPECT_FLOAT_EQ(Lamp()->GetPosition().x, 0) << complete;
    EXPECT_EQ(Alpha(100, 50), 200) << complete;
    EXPECT_EQ(m->swing, 0.0f) << complete;
    m->Reset();
  }
}

// The lamp's group is moved and scaled: the pointer is taken into the group's space.
TEST_F(WiresTest, ThePointerIsTakenIntoTheSnivelsParentSpace) {
  Setting("snap_time", "1");
  cMinigameWires* m = EnterCellar();
  cObject* group = location->FindChild("group", true);
  group->SetPosition(RO50::TVec2(100, 20));
  group->SetScale(RO50::TVec2(2, 2));
  SetPointer(300, 120);
  EXPECT_FLOAT_EQ(m->GetPointerInSnivelSpace().x, 100);
  EXPECT_FLOAT_EQ(m->GetPointerInSnivelSpace().y, 50);
  Frames(1, 0.02f);
  EXPECT_FLOAT_EQ(Lamp()->GetPosition().x, 100);
  // the spot follows the point in the group's space, halved
  EXPECT_EQ(Alpha(50, 25), 0);
  Setting("snap_time", "0.5");
}

// Each object has its own key: a node without back_shadow has no overlay (the lamp stays the
// lamp), and the other effects go on.
TEST_F(WiresTest, AMissingNameFindsNoObject) {
  Setting("back_shadow", nullptr);
  cMinigameWires* m = EnterCellar();
  EXPECT_EQ(m->backShadow, nullptr);
  EXPECT_EQ(m->snivel, Lamp());
  EXPECT_EQ(m->spotLight, location->FindChild("spot", true));
  SetPointer(200, 100);
  Frames(1, 0.02f);
  EXPECT_EQ(Alpha(100, 50), 200);
  EXPECT_FLOAT_EQ(Lamp()->GetPosition().x, 100);
  Setting("back_shadow", "shadow");
}

// The overlay's picture is never changed: a new game shows the overlay whole, and entering
// again (a tree kept, or a new one) lights it from the picture as loaded. A source rectangle
// of the overlay holds the light within it.
TEST_F(WiresTest, ANewGameShowsTheOverlayWholeAndItsPictureIsNeverChanged) {
  cMinigameWires* m = EnterCellar();
  SetPointer(200, 100);
  Frames(1, 0.02f);
  ASSERT_EQ(Alpha(100, 50), 0);
  int pitch = 0;
  const uint32_t* px = back->Lock(RO50::TTexture::kLockRead, pitch);
  EXPECT_EQ(px[50 * pitch + 100] >> 24, 200u) << "the picture changed";
  back->Unlock();
  m->Reset();
  EXPECT_EQ(Alpha(100, 50), 200) << "a tree kept over the new game";
  m->Enter();
  controller->SetFlag("snival_can_update", true);
  Frames(1, 0.02f);
  EXPECT_EQ(Alpha(100, 50), 0) << "entered again with the tree kept";
  m->Reset();
  EnterCellar();
  SetPointer(20, 20);
  Frames(1, 0.02f);
  EXPECT_EQ(Alpha(10, 10), 0) << "a new tree";
  EXPECT_EQ(Alpha(100, 50), 200);
  location->FindChild("shadow", true)->GetGraphics(0)->SetTextureRect(RO50::TRect(16, 0, 80, 64));
  SetPointer(40, 40);
  Frames(1, 0.02f);
  EXPECT_EQ(Alpha(36, 20), 0) << "the rectangle's pixel (20, 20)";
  SetPointer(128, 40);  // the mask's middle on the rectangle's right edge, x 80
  Frames(1, 0.02f);
  EXPECT_EQ(Alpha(76, 20), 40) << "the mask's left column";
  EXPECT_EQ(Alpha(79, 20), 10) << "the rectangle's last column";
  EXPECT_EQ(Alpha(80, 20), 200) << "the mask's middle, beyond the rectangle";
}

// The overlay's texture is made while the switch to the cellar fades the old place out, once
// the cellar's tree is built: the entry takes that very texture. Made ahead, it shows the
// overlay's picture whole, and once entered the light around the pointer pixel for pixel.
TEST_F(WiresTest, TheOverlayIsMadeWhileTheSwitchFadesAndTheEntryTakesIt) {
  auto* m = dynamic_cast<cMinigameWires*>(GetGameState(kStateMinigameWires));
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->BackShadowTexture(), nullptr);
  SetLocation(kCellar);
  location->FindChild("shadow", true)->GetGraphics(0)->SetTexture(back);
  location->FindChild("spot", true)->GetGraphics(0)->SetTexture(spot);
  cLocationInfo& record = controller->locations["cellar"];
  record.gameState = kStateMinigameWires;
  record.root = std::move(location);
  controller->sceneHost.locationRoot = nullptr;
  controller->pendingLocation = controller->locations.find("cellar");
  EXPECT_TRUE(m->PrepareEntry(2.0));
  controller->pendingLocation = controller->locations.end();
  const std::shared_ptr<RO50::TTexture> ahead = m->BackShadowTexture();
  ASSERT_NE(ahead, nullptr) << "nothing was made ahead";
  const auto pixels = [](RO50::TTexture& t) {
    int pitch = 0;
    const uint32_t* px = t.Lock(RO50::TTexture::kLockRead, pitch);
    std::vector<uint32_t> out;
    for (int y = 0; px && y < t.GetHeight(); ++y)
      out.insert(out.end(), px + y * pitch, px + y * pitch + t.GetWidth());
    t.Unlock();
    return out;
  };
  EXPECT_EQ(pixels(*ahead), pixels(*back)) << "made ahead, the overlay is not the picture whole";

  location = std::move(record.root);
  controller->locations.erase("cellar");
  controller->sceneHost.locationRoot = location.get();
  SwitchTo(kStateMinigameWires);
  controller->SetFlag("snival_can_update", true);
  EXPECT_EQ(location->FindChild("shadow", true)->GetGraphics(0)->GetTexture(), ahead);
  EXPECT_EQ(m->BackShadowTexture(), ahead);
  // The pointer at (200, 100): the mask's offset pixel (4, 3) on overlay pixel (100, 50).
  SetPointer(200, 100);
  Frames(1, 0.02f);
  const std::vector<uint32_t> lit = pixels(*ahead);
  ASSERT_EQ(lit.size(), size_t(kBackW * kBackH));
  int wrong = 0;
  for (int y = 0; y < kBackH; ++y)
    for (int x = 0; x < kBackW; ++x) {
      const int sx = x - 96, sy = y - 47;
      const bool inMask = sx >= 0 && sx < 9 && sy >= 0 && sy < 7;
      const uint32_t want =
          uint32_t(inMask ? std::min(200, int(SpotAlpha(sx, sy))) : 200) << 24 | 0x102030u;
      if (lit[size_t(y * kBackW + x)] != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex
                      << lit[size_t(y * kBackW + x)] << " instead of " << want;
    }
  EXPECT_EQ(wrong, 0);
}

TEST_F(WiresTest, ClickOnCircleChangesNothing) {
  cMinigameWires* m = EnterCellar();
  ASSERT_TRUE(m->CallLocalCallback("ClickOnCircle", enEventType(42), nullptr, nullptr));
  EXPECT_FALSE(m->complete);
  EXPECT_FALSE(m->started);
}

}  // namespace
