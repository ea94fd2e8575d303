// The demo's messages that wait for a click, played on the null back-end: the garden's coin,
// taken, is announced by the item pop-up, which says that it waits for a click; the coin is
// gone from the grass meanwhile, as the pop-up says it was picked up.
#include <gtest/gtest.h>

#include <string>

#include "demo_player.h"
#include "game/game_controller.h"
#include "game/notify_messages.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

class WaitingMessageDemoTest : public DemoPlayerTest {
 public:
  static void SetUpTestSuite() { BeginSuite("ks_waiting_message_demo"); }
  static void TearDownTestSuite() { EndSuite(); }
};

TEST_F(WaitingMessageDemoTest, TheCoinsPopUpSaysItWaitsAndTheCoinIsGone) {
  Enter("garden");
  cObject* coin = Find("coin");
  ASSERT_NE(coin, nullptr);
  const std::shared_ptr<RO50::TTexture> coinPicture = coin->GetGraphics(0)->GetTexture();
  ASSERT_NE(coinPicture, nullptr);
  Click(Centre(*coin));
  cNotifyMessages& notify = *controller->notifyMessages;
  cObject* popup = GetNotifyMessageObject(notify);
  ASSERT_NE(popup, nullptr);
  cGraphics* sign = FindGraphicsInTree(popup, "go_on");
  ASSERT_NE(sign, nullptr) << "the item pop-up's sign";
  // A second of the pop-up: it waits, says so, and the coin lies on the grass no more.
  for (int i = 0; i < 60; ++i) {
    int coinDraws = 0;
    for (const RO50::TDrawRecord& d : RecordedDraws([] { Frames(1); }))
      coinDraws += d.texture == coinPicture;
    ASSERT_TRUE(popup->IsVisible()) << "frame " << i;
    EXPECT_TRUE(sign->IsVisible()) << "frame " << i;
    EXPECT_EQ(coinDraws, 0) << "frame " << i;
  }
  EXPECT_EQ(sign->GetText(), "notify_go_on");
  Click({60, 60});
  Frames(2);
  EXPECT_FALSE(popup->IsVisible()) << "a click closes it";
}

}  // namespace
