// The brush mask on the registered erasing and painting states: the stroke's pixel rules in
// both modes, the counting and the threshold, the pointer's way into the picture, the drag and
// slider events, the painting's picture life (blank capture, completion, refresh, leave and
// re-entry) and a new game over a picture that play edited in place.
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "game_state_test_kit.h"
#include "minigames/brush/brush_mask_text.h"
#include "minigames/brush/minigame_erasing.h"
#include "minigames/brush/minigame_painting.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "xml/xml_helpers.h"

namespace {

// The picture sits at (100, 200); a second, larger graphic (a frame) widens the object's
// bounds 12 pixels around it.
const char* const kRoom =
    "<object name='room'>"
    "  <event type='OnComplete'/>"
    "  <object name='picture'>"
    "    <transform><position x='100' y='200'/></transform>"
    "    <graphics name='pic'/>"
    "    <graphics name='frame'><transform><position x='-12' y='-12'/></transform></graphics>"
    "  </object>"
    "  <object name='sponge'>"
    "    <event type='OnDragged'/><event type='OnDraggingStop'/><event type='OnSliderMoves'/>"
    "  </object>"
    "  <object name='bar' type='cooldown'/>"
    "</object>";

constexpr int kSize = 16;

// Colour of picture pixel (x, y): every pixel its own, so a changed colour byte shows.
uint32_t Colour(int x, int y) { return uint32_t(x * 16 + y) << 8 | uint32_t(255 - x - y); }
// Row 15 is transparent, the left half of row 14 barely visible (alpha 10), the rest opaque:
// 240 pixels count for erasing, 232 for painting.
uint8_t SourceAlpha(int x, int y) {
  if (y == 15) return 0;
  if (y == 14 && x < 8) return 10;
  return 255;
}

std::shared_ptr<RO50::TTexture> MakePicture(int w = kSize, int h = kSize) {
  auto texture = RO50::TTexture::Create(w, h);
  int pitch = 0;
  uint32_t* px = texture->Lock(RO50::TTexture::kLockWrite, pitch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px[y * pitch + x] = uint32_t(SourceAlpha(x % kSize, y % kSize)) << 24 | Colour(x, y);
  texture->Unlock();
  return texture;
}

class BrushMaskTest : public GameStateTest {
 protected:
  void SetUp() override {
    GameStateTest::SetUp();
    StartGame("minigames/brush_settings.xml");
    picture = MakePicture();
  }
  // Sets (or, with null, removes) a key of the state's settings node.
  void Setting(const char* state, const char* key, const char* value) {
    TiXmlNode* node = XmlFindPath(controller->gameSettings, (std::string("root/") + state).c_str());
    ASSERT_NE(node, nullptr);
    if (value)
      node->ToElement()->SetAttribute(key, value);
    else
      node->ToElement()->RemoveAttribute(key);
  }
  // A fresh room whose picture graphic shows `picture`, then the state entered.
  cBrushMaskState* EnterRoom(int id) {
    SetLocation(kRoom);
    AttachPicture();
    cGameState* current = gApplication->currentState;
    if (current && current->GetStateId() == id)
      current->Enter();  // a new game's entry of the state still current
    else
      SwitchTo(id);
    return dynamic_cast<cBrushMaskState*>(gApplication->currentState);
  }
  void AttachPicture() {
    cObject* object = location->FindChild("picture", true);
    object->GetGraphics(0)->SetTexture(picture);
    object->GetGraphics(0)->InvalidateCachedMatrices();
    frame = RO50::TTexture::Create(40, 40);
    object->GetGraphics(1)->SetTexture(frame);
    object->GetGraphics(1)->InvalidateCachedMatrices();
    object->GetGraphics(1)->LoadResources();  // only loaded graphics make the bounds
  }
  cBrushMaskState* Started(int id) {
    cBrushMaskState* m = EnterRoom(id);
    EXPECT_NE(m, nullptr);
    Command("StartMinigame");
    return m;
  }
  uint32_t Pixel(int x, int y) {
    int pitch = 0;
    const uint32_t* px = picture->Lock(RO50::TTexture::kLockRead, pitch);
    const uint32_t p = px[y * pitch + x];
    picture->Unlock();
    return p;
  }
  int Alpha(int x, int y) { return int(Pixel(x, y) >> 24); }
  // A stroke with the brush centre on picture pixel (x, y).
  void StrokeAt(cBrushMaskState* m, float x, float y) {
    m->Stroke(stIntPoint{100 + int(x), 200 + int(y)});
  }
  void ExpectColoursKept(const std::string& label) {
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        ASSERT_EQ(Pixel(x, y) & 0xFFFFFFu, Colour(x, y)) << label << " at " << x << "," << y;
  }
  void PutSpongeOnCursor() { controller->sceneHost.cursorObject = location->FindChild("sponge", true); }

  std::shared_ptr<RO50::TTexture> picture;
  std::shared_ptr<RO50::TTexture> frame;
};

struct stModeCase {
  const char* label;
  int id;
  const char* settings;
  int untouchedMask;  // the mask as captured
  int centreMask;     // under the brush centre after one full stroke
};
const stModeCase kModes[] = {
    {"erasing", kStateMinigameErasing, "minigame_erasing", 255, 0},
    {"painting", kStateMinigamePainting, "minigame_painting", 0, 255},
};

// Radius 3, opacity 1, the centre on pixel (5, 8): the centre pixel reaches the end value and
// counts at once, pixels at distance 3 or more keep their capture, colours never change.
TEST_F(BrushMaskTest, OneFullStrokeOnASixteenPixelPicture) {
  for (const stModeCase& c : kModes) {
    cBrushMaskState* m = Started(c.id);
    ASSERT_NE(m, nullptr) << c.label;
    StrokeAt(m, 5, 8);
    auto mask = [&](int x, int y) { return int(m->mask[size_t(y * kSize + x)]); };
    EXPECT_EQ(mask(5, 8), c.centreMask) << c.label;
    EXPECT_EQ(Alpha(5, 8), c.centreMask == 0 ? 0 : 255) << c.label;
    EXPECT_EQ(m->doneCount, 1u) << c.label;
    // distance 3 along the axes, and 3.16 diagonally
    for (auto [x, y] : {std::pair{8, 8}, {2, 8}, {5, 5}, {5, 11}, {8, 9}, {0, 0}}) {
      EXPECT_EQ(mask(x, y), c.untouchedMask) << c.label << " at " << x << "," << y;
      EXPECT_EQ(Alpha(x, y), c.untouchedMask == 0 ? 0 : 255) << c.label << " at " << x << "," << y;
    }
    // inside the circle but off centre: on its way, not there
    EXPECT_NE(mask(6, 8), c.untouchedMask) << c.label;
    EXPECT_NE(mask(6, 8), c.centreMask) << c.label;
    ExpectColoursKept(c.label);
    m->Reset();
  }
}

// Opacity 0.5: the centre moves half way per stroke (127 after one: 255 x 0.5 truncated), and
// the mask only ever moves toward the mode's end value, however weak the pass.
TEST_F(BrushMaskTest, HalfOpacityFadesOverStrokesAndTheMaskNeverTurnsBack) {
  struct stCase {
    const stModeCase& mode;
    std::vector<int> centre;  // after each stroke
  };
  const stCase cases[] = {{kModes[0], {127, 0, 0}}, {kModes[1], {127, 254, 255}}};
  for (const stCase& c : cases) {
    Setting(c.mode.settings, "brush_opacity", "0.5");
    cBrushMaskState* m = Started(c.mode.id);
    std::vector<uint8_t> before = m->mask;
    for (size_t i = 0; i < c.centre.size(); ++i) {
      StrokeAt(m, 5, 8);
      EXPECT_EQ(int(m->mask[8 * kSize + 5]), c.centre[i]) << c.mode.label << " stroke " << i;
      // a weaker pass beside it, out of the centre's reach
      m->brushOpacity = 0.1f;
      StrokeAt(m, 8, 8);
      m->brushOpacity = 0.5f;
      for (size_t p = 0; p < m->mask.size(); ++p) {
        if (c.mode.id == kStateMinigameErasing)
          ASSERT_LE(m->mask[p], before[p]) << c.mode.label << " pixel " << p;
        else
          ASSERT_GE(m->mask[p], before[p]) << c.mode.label << " pixel " << p;
      }
      before = m->mask;
    }
    EXPECT_EQ(Alpha(5, 8), c.mode.id == kStateMinigameErasing ? 0 : 255) << c.mode.label;
    ExpectColoursKept(c.mode.label);
    m->Reset();
    Setting(c.mode.settings, "brush_opacity", "1");
  }
}

// Erasing counts every pixel that is not transparent (240 here), painting only the clearly
// visible ones (232); the 32-bit product through the single-precision hundredth truncates:
// 100 % of 240 is 239. A transparent pixel wiped to 0 is done; a faint one painted in is not.
TEST_F(BrushMaskTest, CountingAndThreshold) {
  struct stCase {
    const stModeCase& mode;
    uint32_t threshold;
    int x, y;       // the stroke's centre
    uint32_t done;  // after it
  };
  const stCase cases[] = {
      {kModes[0], 239, 5, 15, 1},  // transparent pixel wiped
      {kModes[1], 231, 5, 14, 0},  // alpha 10 painted in: not counted
      {kModes[1], 231, 12, 14, 1},
  };
  for (const stCase& c : cases) {
    cBrushMaskState* m = Started(c.mode.id);
    EXPECT_EQ(m->threshold, c.threshold) << c.mode.label;
    StrokeAt(m, float(c.x), float(c.y));
    EXPECT_EQ(m->doneCount, c.done) << c.mode.label << " at " << c.x << "," << c.y;
    EXPECT_FLOAT_EQ(dynamic_cast<GUI::cCooldown*>(m->progress)->GetTarget(),
                    float(c.done) / float(c.threshold))
        << c.mode.label;
    m->Reset();
  }
  // 80 % of 10000 counted pixels
  picture = MakePicture(100, 100);
  for (int y = 0; y < 100; ++y) {
    int pitch = 0;
    uint32_t* px = picture->Lock(RO50::TTexture::kLockReadWrite, pitch);
    for (int x = 0; x < 100; ++x) px[y * pitch + x] |= 0xFF000000u;
    picture->Unlock();
  }
  Setting("minigame_erasing", "visible_percents", "80");
  cBrushMaskState* m = Started(kStateMinigameErasing);
  EXPECT_EQ(m->threshold, 7999u);
}

// With visible_percents 0 (or the key missing, for erasing) the first stroke that reaches the
// picture completes; the progress bar is full then, not a division by zero.
TEST_F(BrushMaskTest, NothingToReachCompletesAtTheFirstStroke) {
  struct stCase {
    const stModeCase& mode;
    const char* percents;
  };
  const stCase cases[] = {{kModes[0], nullptr}, {kModes[0], "0"}, {kModes[1], "0"}};
  for (const stCase& c : cases) {
    Setting(c.mode.settings, "visible_percents", c.percents);
    cBrushMaskState* m = Started(c.mode.id);
    EXPECT_EQ(m->threshold, 0u);
    m->Stroke(stIntPoint{50, 50});  // off the picture
    EXPECT_FALSE(m->complete) << c.mode.label;
    StrokeAt(m, 3, 3);
    EXPECT_TRUE(m->complete) << c.mode.label;
    EXPECT_TRUE(controller->GetFlag(std::string(c.mode.settings) + "_complete")) << c.mode.label;
    EXPECT_FLOAT_EQ(dynamic_cast<GUI::cCooldown*>(m->progress)->GetTarget(), 1.0f) << c.mode.label;
    m->Reset();
    Setting(c.mode.settings, "visible_percents", "100");
    controller->SetFlag(std::string(c.mode.settings) + "_complete", false);
  }
}

// Object at (100, 50) scaled by 2, its picture graphic moved by (3, 4) inside it: the graphic's
// placement applies first, so pointer (116, 70) is picture pixel (5, 6).
TEST_F(BrushMaskTest, ThePointerReachesThePictureThroughGraphicThenObject) {
  const char* const room =
      "<object name='room'>"
      "  <object name='picture'>"
      "    <transform><position x='100' y='50'/><scale x='2' y='2'/></transform>"
      "    <graphics name='pic'><transform><position x='3' y='4'/></transform></graphics>"
      "    <graphics name='frame'/>"
      "  </object>"
      "  <object name='sponge'/><object name='bar' type='cooldown'/>"
      "</object>";
  SetLocation(room);
  AttachPicture();
  SwitchTo(kStateMinigameErasing);
  Command("StartMinigame");
  auto* m = dynamic_cast<cBrushMaskState*>(gApplication->currentState);
  m->Stroke(stIntPoint{116, 70});
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      EXPECT_EQ(m->mask[size_t(y * kSize + x)] == 0, x == 5 && y == 6) << x << "," << y;
}

// Through the frame: strokes only while the brush rides on the cursor and the pointer moves; a
// still pointer ends the drag once; painting tells the brush of every moved frame inside the
// bounds, even where the brush cannot reach the picture.
TEST_F(BrushMaskTest, DragAndSliderEventsFollowThePointer) {
  struct stStep {
    int x, y;
    bool onCursor;
    int dragged, stopped;  // totals so far
  };
  const stStep steps[] = {
      {105, 205, false, 0, 0},  // not carried: nothing
      {106, 205, true, 1, 0},   {107, 205, true, 1, 0},   {107, 205, true, 1, 1},
      {107, 205, true, 1, 1},   {108, 206, true, 2, 1},
      {91, 191, true, 2, 2},  // in the frame, out of the brush's reach
  };
  for (const stModeCase& c : kModes) {
    cBrushMaskState* m = Started(c.id);
    recorder.Clear();
    int moved = 0;
    for (const stStep& s : steps) {
      controller->sceneHost.cursorObject = s.onCursor ? location->FindChild("sponge", true) : nullptr;
      const bool moves = !(gApplication->inputManager->pointer == stIntPoint{s.x, s.y});
      SetPointer(s.x, s.y);
      Frames(1, 0.02f);
      moved += s.onCursor && moves;
      EXPECT_EQ(recorder.Count("sponge", OnDragged), size_t(s.dragged)) << c.label << " " << s.x;
      EXPECT_EQ(recorder.Count("sponge", OnDraggingStop), size_t(s.stopped)) << c.label << " " << s.x;
    }
    EXPECT_EQ(recorder.Count("sponge", OnSliderMoves), c.id == kStateMinigamePainting ? size_t(moved) : 0u)
        << c.label;
    m->Reset();
  }
}

TEST_F(BrushMaskTest, PaintingBlanksThePictureAndShowsItAllOnCompletion) {
  cBrushMaskState* m = EnterRoom(kStateMinigamePainting);
  cObject* object = location->FindChild("picture", true);
  ASSERT_TRUE(object->IsVisible());
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_EQ(Alpha(x, y), 0) << x << "," << y;
  ExpectColoursKept("after capture");
  object->SetVisible(false, 0, false);
  Command("StartMinigame");
  EXPECT_TRUE(object->IsVisible());
  StrokeAt(m, 5, 5);
  // The skip completes: every pixel at its captured alpha, the mask as painted.
  Command("CompleteMinigame", "minigame_skip");
  EXPECT_TRUE(m->complete);
  EXPECT_EQ(int(m->mask[0]), 0);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) ASSERT_EQ(Alpha(x, y), SourceAlpha(x, y)) << x << "," << y;
}

// The painted state lives in the texture: a device refresh, a leave and a re-entry all paint
// the mask back; leaving hides the picture, re-entering a started game shows it.
TEST_F(BrushMaskTest, PaintingRestoresItsMaskAfterRefreshAndReentry) {
  cBrushMaskState* m = Started(kStateMinigamePainting);
  StrokeAt(m, 5, 5);
  const int painted = Alpha(6, 5);
  ASSERT_GT(painted, 0);
  ASSERT_LT(painted, 255);
  auto wipe = [&] {  // as a recreated device texture holds the file's pixels
    int pitch = 0;
    uint32_t* px = picture->Lock(RO50::TTexture::kLockReadWrite, pitch);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) px[y * pitch + x] = uint32_t(SourceAlpha(x, y)) << 24 | Colour(x, y);
    picture->Unlock();
  };
  wipe();
  RO50::TPlatform::GetInstance()->FireTextureRefresh();
  EXPECT_EQ(Alpha(6, 5), painted);
  EXPECT_EQ(Alpha(0, 0), 0);
  cObject* object = location->FindChild("picture", true);
  m->Leave();
  EXPECT_FALSE(object->IsVisible());
  wipe();
  m->Enter();
  EXPECT_TRUE(object->IsVisible());
  EXPECT_EQ(Alpha(6, 5), painted);
  EXPECT_EQ(Alpha(0, 0), 0);
}

// A new game over a picture that play edited in place: the texture gets its own alpha back,
// the next capture reads it as it was, the progress widget of the old tree is forgotten, and a
// node without brush_radius gives the brush its first game's radius again (0 would leave a
// brush that never changes anything, a game that cannot be finished).
TEST_F(BrushMaskTest, ANewGameCapturesThePictureAsItWas) {
  for (const stModeCase& c : kModes) {
    cBrushMaskState* m = Started(c.id);
    StrokeAt(m, 5, 5);
    StrokeAt(m, 9, 9);
    m->Reset();
    EXPECT_EQ(m->progress, nullptr) << c.label;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        ASSERT_EQ(Alpha(x, y), SourceAlpha(x, y)) << c.label << " at " << x << "," << y;
    // the new game's tree, with the cached picture
    Setting(c.settings, "brush_radius", nullptr);
    SetLocation(kRoom);
    AttachPicture();
    m->Enter();
    Command("StartMinigame");
    EXPECT_EQ(m->brushRadius, 1.0f) << c.label;
    EXPECT_EQ(m->capturedAlpha[5 * kSize + 5], 255) << c.label;
    EXPECT_EQ(m->threshold, c.id == kStateMinigameErasing ? 239u : 231u) << c.label;
    const std::vector<uint8_t> mask = m->mask;
    StrokeAt(m, 5, 5);
    EXPECT_NE(m->mask, mask) << c.label;
    m->Reset();
    Setting(c.settings, "brush_radius", "3");
  }
}

// A picture whose rectangle changed since the capture is left alone by strokes and by the
// re-application: the lists no longer describe it.
TEST_F(BrushMaskTest, AChangedRectangleIsLeftAlone) {
  for (const stModeCase& c : kModes) {
    cBrushMaskState* m = Started(c.id);
    cGraphics* g = location->FindChild("picture", true)->GetGraphics(0);
    g->SetTextureRect(RO50::TRect(0, 0, 8, 8));
    const int before = Alpha(5, 5);
    StrokeAt(m, 5, 5);
    m->ApplyMask();
    EXPECT_EQ(Alpha(5, 5), before) << c.label;
    EXPECT_EQ(int(m->mask[5 * kSize + 5]), c.untouchedMask) << c.label;
    m->Reset();
  }
}

// The mask's text gives back every mask it was made of, runs of one and of many, every byte
// value; any other text, or a text of another size, gives none.
TEST(BrushMaskText, GivesBackTheMaskItWasMadeOfAndNothingElse) {
  std::vector<uint8_t> every(256);
  for (int i = 0; i < 256; ++i) every[size_t(i)] = uint8_t(i);
  std::vector<uint8_t> runs(70400, 255);
  std::fill(runs.begin() + 1000, runs.begin() + 40000, 0);
  for (size_t i = 40000; i < 40500; ++i) runs[i] = uint8_t(i % 7 * 30);
  const std::vector<std::vector<uint8_t>> masks = {{0}, {255, 255}, {7, 7, 7, 8}, every, runs};
  for (size_t m = 0; m < masks.size(); ++m) {
    const std::string text = EncodeBrushMask(masks[m]);
    for (char c : text) ASSERT_TRUE(c >= '0' && c <= 'o') << "mask " << m;
    const auto back = DecodeBrushMask(text, masks[m].size());
    ASSERT_TRUE(back.has_value()) << "mask " << m;
    EXPECT_EQ(*back, masks[m]) << "mask " << m;
    EXPECT_FALSE(DecodeBrushMask(text, masks[m].size() + 1).has_value()) << "mask " << m;
    if (masks[m].size() > 1) {
      EXPECT_FALSE(DecodeBrushMask(text, masks[m].size() - 1).has_value()) << "mask " << m;
    }
  }
  // 70400 pixels, a third wiped, in a few hundred characters.
  EXPECT_LT(EncodeBrushMask(runs).size(), 2000u);
  struct stBad {
    const char* label;
    std::string text;
  };
  const stBad bad[] = {
      {"empty for one pixel", ""},
      {"a character outside the alphabet", "0 "},
      {"a number cut short", "P"},
      {"a byte above 255", std::string("0") + char('0' + 32) + "P"},
      {"a run longer than the mask", "1" + std::string("oooooo") + "1"},
  };
  for (const stBad& b : bad) EXPECT_FALSE(DecodeBrushMask(b.text, 1).has_value()) << b.label;
}

class BrushSaveTest : public BrushMaskTest {
 protected:
  // The state's section as the profile keeps it: written, judged by the state's own layout,
  // turned into the file's bytes and read back into a fresh bag.
  std::string SaveInto(cBrushMaskState* m, cPropertyBag& read) {
    cPropertyBag written;
    m->SaveState(written);
    cSavedLayout layout;
    m->DescribeSavedState(layout);
    const stSavedVerdict verdict = layout.Judge(written);
    const uint8_t* image = nullptr;
    int32_t length = 0;
    written.Serialize(&image, &length);
    read.Parse(image, length);
    return verdict.fault;
  }
  // A new game (the picture's own alpha back), the bag loaded, the room built anew and entered.
  cBrushMaskState* LoadAndEnter(cBrushMaskState* m, int id, cPropertyBag& bag) {
    m->Reset();
    gApplication->currentState = nullptr;
    m->LoadState(bag);
    return EnterRoom(id);
  }
  std::vector<int> Alphas() {
    std::vector<int> out;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) out.push_back(Alpha(x, y));
    return out;
  }
};

// A started picture worked on, saved and loaded into a new game: the next entry shows the mask,
// the count, the bar and the picture as they were; the brush goes on from there.
TEST_F(BrushSaveTest, AWorkedPictureComesBackAfterASaveAndALoad) {
  for (const stModeCase& c : kModes) {
    cBrushMaskState* m = Started(c.id);
    ASSERT_NE(m, nullptr) << c.label;
    Setting(c.settings, "brush_opacity", "0.6");
    m->brushOpacity = 0.6f;
    for (auto [x, y] : {std::pair{5, 5}, {5, 5}, {6, 5}, {11, 9}, {2, 13}}) StrokeAt(m, float(x), float(y));
    const std::vector<uint8_t> mask = m->mask;
    const uint32_t done = m->doneCount;
    const std::vector<int> alphas = Alphas();
    ASSERT_GT(done, 0u) << c.label;
    cPropertyBag bag;
    EXPECT_EQ(SaveInto(m, bag), "") << c.label;
    m = LoadAndEnter(m, c.id, bag);
    ASSERT_NE(m, nullptr) << c.label;
    EXPECT_TRUE(m->started) << c.label;
    EXPECT_EQ(m->mask, mask) << c.label;
    EXPECT_EQ(m->doneCount, done) << c.label;
    EXPECT_EQ(Alphas(), alphas) << c.label;
    EXPECT_FLOAT_EQ(dynamic_cast<GUI::cCooldown*>(m->progress)->GetTarget(),
                    float(done) / float(m->threshold))
        << c.label;
    StrokeAt(m, 9, 2);
    StrokeAt(m, 9, 2);
    EXPECT_GT(m->doneCount, done) << c.label;
    m->Reset();
    Setting(c.settings, "brush_opacity", "1");
  }
}

// A section an earlier game wrote (no picture keys), one of another picture's size, and one
// whose mask is damaged: each loads, and the picture starts as a first visit finds it; the
// damaged one is no section the game writes.
TEST_F(BrushSaveTest, ASectionWithoutAFittingMaskStartsThePictureAfresh) {
  struct stCase {
    const char* label;
    std::function<void(cPropertyBag&)> fill;
    bool whole;
  };
  auto started = [](cPropertyBag& bag) {
    const uint8_t one = 1, zero = 0;
    bag.SetBlob(1, "started", &one);
    bag.SetBlob(1, "complete", &zero);
  };
  auto mask = [started](int w, int h, const std::string& text, int done) {
    return [=](cPropertyBag& bag) {
      started(bag);
      bag.SetInt("brush_mask_w", w);
      bag.SetInt("brush_mask_h", h);
      bag.SetInt("brush_done", done);
      bag.SetInt("brush_mask_parts", 1);
      bag.SetString("brush_mask_0", text);
    };
  };
  const std::vector<uint8_t> other(8 * 8, 0);
  const stCase cases[] = {
      {"an earlier game's section", started, true},
      {"a picture of 8 x 8", mask(8, 8, EncodeBrushMask(other), 64), true},
      {"a mask of too few pixels", mask(kSize, kSize, EncodeBrushMask(other), 0), false},
      {"more done than pixels", mask(kSize, kSize, EncodeBrushMask(std::vector<uint8_t>(256, 0)), 300),
       false},
  };
  for (const stModeCase& mode : kModes) {
    for (const stCase& c : cases) {
      cBrushMaskState* m = Started(mode.id);
      ASSERT_NE(m, nullptr);
      const std::vector<int> fresh = Alphas();
      StrokeAt(m, 5, 5);
      cPropertyBag bag;
      c.fill(bag);
      cSavedLayout layout;
      m->DescribeSavedState(layout);
      EXPECT_EQ(layout.Judge(bag).Whole(), c.whole) << mode.label << ", " << c.label;
      m = LoadAndEnter(m, mode.id, bag);
      ASSERT_NE(m, nullptr);
      EXPECT_TRUE(m->started) << mode.label << ", " << c.label;
      EXPECT_EQ(m->doneCount, 0u) << mode.label << ", " << c.label;
      EXPECT_EQ(std::count(m->mask.begin(), m->mask.end(), uint8_t(mode.untouchedMask)),
                kSize * kSize)
          << mode.label << ", " << c.label;
      EXPECT_EQ(Alphas(), fresh) << mode.label << ", " << c.label;
      m->Reset();
    }
  }
}

}  // namespace
