// The wires mini-game on the registered state: the snivel's pull and swing under the script
// flag, the spot light's hole in the back shadow around the pointer, the settings' object
// names, and a new game over the overlay that play edited in place.
#include <cmath>
#include <memory>
#include <string>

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
  int Alpha(int x, int y) {
    int pitch = 0;
    const uint32_t* px = back->Lock(RO50::TTexture::kLockRead, pitch);
    const uint32_t p = px[y * pitch + x];
    back->Unlock();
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

// A new game over the overlay that play edited: the overlay gets its own alpha back and the
// next capture reads it as it was, not with the spot's hole. A changed rectangle is left alone.
TEST_F(WiresTest, ANewGameCapturesTheOverlayAsItWas) {
  cMinigameWires* m = EnterCellar();
  SetPointer(200, 100);
  Frames(1, 0.02f);
  ASSERT_EQ(Alpha(100, 50), 0);
  m->Reset();
  EXPECT_EQ(Alpha(100, 50), 200);
  EnterCellar();
  EXPECT_EQ(m->backAlphas[50 * kBackW + 100], 200);
  location->FindChild("shadow", true)->GetGraphics(0)->SetTextureRect(RO50::TRect(0, 0, 64, 64));
  SetPointer(20, 20);
  Frames(1, 0.02f);
  EXPECT_EQ(Alpha(10, 10), 200);
}

TEST_F(WiresTest, ClickOnCircleChangesNothing) {
  cMinigameWires* m = EnterCellar();
  ASSERT_TRUE(m->CallLocalCallback("ClickOnCircle", enEventType(42), nullptr, nullptr));
  EXPECT_FALSE(m->complete);
  EXPECT_FALSE(m->started);
}

}  // namespace
