// The demo's puzzle rooms that work on a picture, entered from the gallery on the null
// back-end: what their entry frames are left to do once the switch has made ready what they
// need.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "app/state_registry.h"
#include "demo_player.h"
#include "minigames/wires/minigame_wires.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class RoomsEntryTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_rooms_entry"); }
  static void TearDownTestSuite() { EndSuite(); }
};

// The brush rooms' pictures keep their colours from their decoding on, so the capture on entry
// locks them without decoding their files again; the cellar's overlay texture is made while
// the switch fades the gallery out, and the entry takes it. No entry frame decodes a picture.
TEST_F(RoomsEntryTest, AnEntryFrameDecodesNoPictureAndMakesNoOverlay) {
  struct stCase {
    const char* room;
    enGameStateId state;
  };
  const stCase kCases[] = {{"dusty_window", kStateMinigameErasing},
                           {"mural_wall", kStateMinigamePainting},
                           {"dark_cellar", kStateMinigameWires}};
  auto* wires = dynamic_cast<cMinigameWires*>(GetGameState(kStateMinigameWires));
  ASSERT_NE(wires, nullptr);
  for (const stCase& c : kCases) {
    SCOPED_TRACE(c.room);
    cGameState* state = GetGameState(c.state);
    ASSERT_NE(state, nullptr);
    ASSERT_FALSE(state->loaded) << "entered before: its entry would not take its picture";
    Enter("gallery");
    ASSERT_EQ(Room(), "gallery");
    controller->GotoLocation(c.room, 0.4f, 0.6f, 0);
    std::shared_ptr<RO50::TTexture> overlayAhead;
    uint64_t decodedOnEntry = 0;
    for (int i = 0; i < 300 && Room() != c.room; ++i) {
      overlayAhead = wires->BackShadowTexture();
      const uint64_t before = RO50::TTexture::DecodedCount();
      Frames(1);
      decodedOnEntry = RO50::TTexture::DecodedCount() - before;
    }
    ASSERT_EQ(Room(), c.room);
    EXPECT_TRUE(state->loaded);
    EXPECT_EQ(decodedOnEntry, 0u) << "pictures decoded on the entry frame";
    if (c.state == kStateMinigameWires) {
      ASSERT_NE(overlayAhead, nullptr) << "the overlay's texture was made on the entry frame";
      cObject* darkness = Find("darkness");
      ASSERT_NE(darkness, nullptr);
      EXPECT_EQ(darkness->GetGraphics(0)->GetTexture(), overlayAhead);
    }
    Settle();
  }
}

}  // namespace
