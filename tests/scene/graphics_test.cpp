/*
 * Follows cGraphics from its XML element to the records it leaves with the null renderer:
 * pictures, frame animations, texts, effects, videos, particles and saved state. Most tests hang a
 * graphics on an owner, load its resources, step it with Update, clear the draw list, draw and
 * read the records. Saves go through a cPropertyBag under a prefix and are read back into a second
 * graphics made from the same XML. Events are counted at the owner. Several tests set shared state
 * such as gOccluder, the scene host's root or a pointer in gApplication, and put it back
 * themselves.
 */
#include "scene/graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <tuple>

#include "app/property_bag.h"
#include "media/video_stream.h"
#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "platform/framework/texture.h"
#include "scene/appear_mask_effect.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "scene_test_support.h"

using RO50::TDrawRecord;
using RO50::TRect;
using RO50::TTexture;
using RO50::TVec2;

namespace {

class Graphics : public cSceneTest {
 protected:
  // The graphics is hung on its owner before the element is read. The owner holds the only
  // reference, so the pointer is good while the owner lives. This only reads the XML; a test that
  // needs the texture calls LoadResources itself.
  cGraphics* Load(cObject& owner, const std::string& xml) {
    stParsed p(xml);
    auto* g = new cGraphics();
    owner.AddGraphics(g);
    g->LoadFromXml(&p.doc, p.node);
    return g;
  }
  // Keeps the two kinds of record a picture can leave, sprites and vertex lists, in drawing order.
  // The records are copied, so they stay as they are after a later ClearDraws.
  static std::vector<TDrawRecord> Sprites() {
    std::vector<TDrawRecord> out;
    for (const TDrawRecord& r : RO50::NullRenderer::Draws())
      if (r.kind == TDrawRecord::kSprite || r.kind == TDrawRecord::kVertices) out.push_back(r);
    return out;
  }
};

struct stElementCase {
  const char* xml;
  int type, effect, blend;
};

// A word that is unknown or in the wrong case counts as if it were not given and leaves 0: Video
// is a plain picture and Add blends normally. The short and the long word for subtracting both
// give 3.
TEST_F(Graphics, ElementNamesAreExactAndCaseSensitive) {
  const stElementCase cases[] = {
      {R"(<graphics/>)", 0, 0, 0},
      {R"(<graphics type="Video"/>)", 0, 0, 0},
      {R"(<graphics type="text_box"/>)", 0, 0, 0},
      {R"(<graphics type="animation"/>)", 1, 0, 0},
      {R"(<graphics type="particle_system"/>)", 2, 0, 0},
      {R"(<graphics type="video"/>)", 3, 0, 0},
      {R"(<graphics effect="Blur"/>)", 0, 0, 0},
      {R"(<graphics effect="blur"/>)", 0, 2, 0},
      {R"(<graphics effect="grayscale_blur"/>)", 0, 4, 0},
      {R"(<graphics blend="sub"/>)", 0, 0, 3},
      {R"(<graphics blend="subtractive"/>)", 0, 0, 3},
      {R"(<graphics blend="Add"/>)", 0, 0, 0},
      {R"(<graphics blend="add"/>)", 0, 0, 2},
      {R"(<graphics blend="mul"/>)", 0, 0, 4},
      {R"(<graphics blend="screen"/>)", 0, 0, 0},
  };
  for (const stElementCase& c : cases) {
    cObject owner;
    cGraphics* g = Load(owner, c.xml);
    EXPECT_EQ(g->GetType(), c.type) << c.xml;
    EXPECT_EQ(g->GetEffect(), c.effect) << c.xml;
    EXPECT_EQ(g->GetBlendMode(), c.blend) << c.xml;
  }
}

// A pick mask starts invisible and at opacity 0 unless the element asks for visible; the attribute
// has the last word.
TEST_F(Graphics, PickMaskWithoutVisibleStartsHidden) {
  cObject owner;
  cGraphics* hidden = Load(owner, R"(<graphics pick_mask="true"/>)");
  EXPECT_FALSE(hidden->IsVisible());
  EXPECT_EQ(hidden->GetOpacity(), 0.0f);
  cGraphics* shown = Load(owner, R"(<graphics pick_mask="true" visible="true"/>)");
  EXPECT_TRUE(shown->IsVisible());
  EXPECT_EQ(shown->GetOpacity(), 1.0f);
}

TEST_F(Graphics, SourceRectIsMarkedOnlyWithSize) {
  cObject owner;
  cGraphics* zero = Load(owner, R"(<graphics source="opaque_8x4.png">
      <source_rect x="1" y="2" w="0" h="3"/></graphics>)");
  // The rectangle is kept as edges: x 1 and width 0 give 1 to 1, y 2 and height 3 give 2 to 5.
  // With no width it is stored but not flagged, and it is the flag that keeps LoadResources from
  // putting the whole texture in its place.
  EXPECT_EQ(zero->GetSprite().srcRect, TRect(1, 2, 1, 5));
  EXPECT_EQ(zero->GetSprite().flags & cGraphics::kSpriteFlagSourceRect, 0u);
  zero->LoadResources();
  EXPECT_EQ(zero->GetSprite().srcRect, TRect(0, 0, 8, 4)) << "the texture's size replaces it";

  cGraphics* part = Load(owner, R"(<graphics source="opaque_8x4.png">
      <source_rect x="1" y="1" w="2" h="3"/></graphics>)");
  part->LoadResources();
  // The edges are x + w = 3 and y + h = 4; loading leaves them alone because both sizes are above
  // zero.
  EXPECT_EQ(part->GetSprite().srcRect, TRect(1, 1, 3, 4));
}

TEST_F(Graphics, StartFrameWithinTheFrames) {
  // The ten frames last 0.1 s each, so frame 5 begins at 0.5 s. 10 and -1 lie outside 0 to 9 and
  // fall back to the start.
  const std::pair<int, float> cases[] = {{0, 0.0f}, {5, 0.5f}, {9, 0.9f}, {10, 0.0f}, {-1, 0.0f}};
  for (auto [frame, time] : cases) {
    cObject owner;
    cGraphics* g = Load(owner, "<graphics type=\"animation\" source=\"ten_frames.xml\" start_frame=\"" +
                                   std::to_string(frame) + "\"/>");
    EXPECT_NEAR(g->GetAnimation().time, time, 1e-6f) << "start_frame " << frame;
  }
}

TEST_F(Graphics, AnimationStopsOnItsLastFrameWithOneEnd) {
  for (bool reverse : {false, true}) {
    cLoggingObject owner;
    cGraphics* g = Load(owner, R"(<graphics type="animation" source="ten_frames.xml"/>)");
    g->LoadResources();
    g->Play(reverse);
    // Six steps make 1.5 s for an animation of 1 s, so there are updates after its end, which must
    // neither move the frame nor send a second event. Backwards it comes to rest on frame 0.
    for (int i = 0; i < 6; ++i) g->Update(0.25f, false);
    EXPECT_EQ(g->GetAnimation().currentFrame, reverse ? 0 : 9) << "reverse " << reverse;
    EXPECT_FALSE(g->IsPlaying());
    EXPECT_EQ(owner.Count(OnAnimationEnd), 1) << "reverse " << reverse;
  }
}

TEST_F(Graphics, UnplayableAnimationsNeverStepOutsideTheirFrames) {
  struct stCase {
    const char* file;
    bool loop;
    int ends;
  } cases[] = {{"no_frames.xml", false, 1}, {"zero_fps.xml", false, 1}};
  // Played once, a file without frames or without speed ends and says so a single time, as there
  // is nothing to wait for. The three updates and the draw also check that no frame is read from
  // such a file.
  for (const stCase& c : cases) {
    cLoggingObject owner;
    cGraphics* g = Load(owner, std::string("<graphics type=\"animation\" source=\"") + c.file + "\"/>");
    EXPECT_NE(RO50::pfTakeDbgCapture().find("cannot play"), std::string::npos) << c.file;
    g->LoadResources();
    for (int i = 0; i < 3; ++i) g->Update(0.1f, false);
    EXPECT_EQ(owner.Count(OnAnimationEnd), c.ends) << c.file;
    g->Draw(1.0f);
  }
  cLoggingObject owner;
  cGraphics* held = Load(owner, R"(<graphics type="animation" source="zero_fps.xml"/>)");
  // Looping, the same file has no end to report: it holds frame 0 and goes on counting as playing.
  held->GetAnimation().loop = true;
  held->LoadResources();
  for (int i = 0; i < 3; ++i) held->Update(0.1f, false);
  EXPECT_EQ(owner.Count(OnAnimationEnd), 0);
  EXPECT_EQ(held->GetAnimation().currentFrame, 0);
  EXPECT_TRUE(held->IsPlaying());
}

TEST_F(Graphics, FrameWithUnknownTextureDrawsNothing) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics type="animation" source="bad_texture_id.xml"/>)");
  // The unknown texture is reported while the XML is read. The frame itself stays in the animation
  // and is left out when it is drawn.
  EXPECT_NE(RO50::pfTakeDbgCapture().find("texture_id 3"), std::string::npos);
  g->LoadResources();
  g->Update(0.05f, false);
  RO50::NullRenderer::ClearDraws();
  g->Draw(1.0f);
  EXPECT_TRUE(Sprites().empty());
}

TEST_F(Graphics, LoopingAnimationCrossFadesOnlyWhenAdditive) {
  for (int blend : {2, 0}) {
    cObject owner;
    cGraphics* g = Load(owner, R"(<graphics type="animation" source="looping_pair.xml"/>)");
    g->SetBlendMode(blend);
    g->LoadResources();
    // 0.175 s is 0.1 s for frame 0 and 0.075 of the 0.1 s of frame 1, which gives the weight 0.75.
    g->Update(0.175f, false);  // frame 1, three quarters in: next is frame 0 again
    RO50::NullRenderer::ClearDraws();
    g->Draw(1.0f);
    const std::vector<TDrawRecord> draws = Sprites();
    if (blend == 2) {
      // The current frame is drawn with 1 - 0.75 = 0.25 and the next with 0.75. The weights add up
      // to 1, so adding the two keeps the brightness even. In the normal blend mode only one frame
      // is drawn.
      ASSERT_EQ(draws.size(), 2u);
      EXPECT_NEAR(draws[0].alpha, 0.25f, 1e-4f);
      EXPECT_NEAR(draws[1].alpha, 0.75f, 1e-4f);
      EXPECT_EQ(draws[0].srcRect, TRect(4, 0, 8, 10));
      EXPECT_EQ(draws[1].srcRect, TRect(0, 0, 4, 10));
    } else {
      EXPECT_EQ(draws.size(), 1u);
    }
  }
}

TEST_F(Graphics, UvScrollDropsTheWholePart) {
  // The offset is the time multiplied by 0.5. 3 s give 1.5, which becomes 0.5; 2 s give exactly 1,
  // which stays, because only a value past 1 loses its whole part.
  const std::pair<float, float> cases[] = {{3.0f, 0.5f}, {2.0f, 1.0f}, {1.0f, 0.5f}};
  for (auto [dt, want] : cases) {
    cObject owner;
    cGraphics* g = Load(owner, R"(<graphics u_direction="0.5"/>)");
    g->Update(dt, false);
    EXPECT_FLOAT_EQ(g->GetUVOffset().x, want) << "dt " << dt;
  }
}

TEST_F(Graphics, StrokeDrawsACrossOfWholeOffsets) {
  struct stCase {
    // The places of the copies along x in drawing order. The picture itself, at 0, comes last so
    // that it lies on top of its outline.
    float offset;
    std::vector<float> xs;
  } cases[] = {{2.0f, {-2, -1, 1, 2, 0}}, {0.5f, {-0.5f, 0}}, {3.0f, {-3, -2, -1, 1, 2, 3, 0}}};
  for (const stCase& c : cases) {
    cObject owner;
    cGraphics* g = Load(owner, R"(<graphics source="opaque_8x4.png"><shadow a="255" stroke="true"/></graphics>)");
    // Replaces the colour and offset read from the XML; the stroke flag from the element stays.
    // With a y of 0 only the horizontal arm of the cross is drawn.
    g->SetShadow(RO50::TColor(0, 0, 0, 1), TVec2(c.offset, 0));
    g->LoadResources();
    RO50::NullRenderer::ClearDraws();
    g->Draw(1.0f);
    const std::vector<TDrawRecord> draws = Sprites();
    ASSERT_EQ(draws.size(), c.xs.size()) << "offset " << c.offset;
    for (size_t i = 0; i < draws.size(); ++i)
      EXPECT_FLOAT_EQ(draws[i].matrix.m[2][0], c.xs[i]) << "offset " << c.offset << " draw " << i;
    // The copies are drawn at shifted places, and the graphics' own position must come out
    // unchanged.
    EXPECT_EQ(g->GetPosition(), TVec2(0, 0));
  }
}

TEST_F(Graphics, NothingDrawsAtZeroAlphaNotEvenTheShadow) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics source="opaque_8x4.png"><shadow x="2" y="2" a="255"/></graphics>)");
  g->LoadResources();
  RO50::NullRenderer::ClearDraws();
  // The alpha given to Draw covers the shadow as well. At 1 the same graphics leaves two records,
  // shadow and picture.
  g->Draw(0.0f);
  EXPECT_TRUE(Sprites().empty());
  g->Draw(1.0f);
  EXPECT_EQ(Sprites().size(), 2u);
}

TEST_F(Graphics, TextGetsAPowerOfTwoTextureOnceEachChange) {
  RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  struct stCase {
    int w, h, tw, th;
  } cases[] = {{300, 20, 512, 32}, {0, 0, 2, 2}, {64, 65, 64, 128}};
  // Each side goes up to the next power of two: 300 to 512, 20 to 32, 65 to 128. A side of 64
  // already is one and stays, and a side of 0 still gets 2, so there is always a texture to draw
  // into.
  for (const stCase& c : cases) {
    cObject owner;
    cGraphics* g = Load(owner, "<graphics type=\"text\" text=\"hello\" width=\"" +
                                   std::to_string(c.w) + "\" height=\"" + std::to_string(c.h) + "\"/>");
    // The texture of a text is made by the update; no LoadResources is needed for it.
    g->Update(0.01f, false);
    ASSERT_NE(g->GetTexture(), nullptr);
    EXPECT_EQ(g->GetTexture()->GetWidth(), c.tw);
    EXPECT_EQ(g->GetTexture()->GetHeight(), c.th);
  }
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics type="text" text="hello" width="100" height="20"/>)");
  g->Update(0.01f, false);
  g->SetText("other", false, true);
  // A new text only marks the texture as out of date, and the next update draws it. That is why
  // the flag can tell below whether setting the same text again would cost another drawing.
  EXPECT_TRUE(g->IsTextTextureDirty());
  g->Update(0.01f, false);
  g->SetText("other", false, true);
  EXPECT_FALSE(g->IsTextTextureDirty()) << "the same text is not drawn again";
}

TEST_F(Graphics, TextLookUpUpperCaseAndAppearByCharacter) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics type="text" text="no_such_id" to_upper="true" width="100" height="20"/>)");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("GraphicsText: strings.xml doesn't contain text for id no_such_id"),
            std::string::npos);
  // The look-up uses the id as it is written, and the upper case comes after it: the message names
  // no_such_id, while the text shown in its place is NO_SUCH_ID.
  EXPECT_EQ(g->GetTextGraphic()->GetText(), "NO_SUCH_ID");

  cGraphics* appear = Load(owner, R"(<graphics type="text" width="100" height="20" appear_char_time="0.5"/>)");
  appear->SetText("ab<font size=\"2\">cd</font>", false, true);
  // Nothing is shown before the first update; from there each 0.5 s adds one character.
  EXPECT_EQ(appear->GetTextGraphic()->GetText(), "");
  appear->Update(0.5f, false);
  EXPECT_EQ(appear->GetTextGraphic()->GetText(), "a");
  appear->Update(0.5f, false);
  EXPECT_EQ(appear->GetTextGraphic()->GetText(), "ab<font size=\"2\">")
      << "a cut at a tag moves past its end";
  // The count runs over the raw text with its tags: 2 letters and the 15 characters of the font
  // tag make 17. The next step then goes on with the c behind the tag.
  EXPECT_EQ(appear->GetShownCharacters(), 17);
  appear->Update(0.5f, false);
  EXPECT_EQ(appear->GetTextGraphic()->GetText(), "ab<font size=\"2\">c");
}

// A 4x4 texture filled with one colour.
std::shared_ptr<TTexture> Filled(int w, int h, uint32_t argb) {
  std::shared_ptr<TTexture> t = TTexture::Create(w, h);
  int pitch = 0;
  // The pitch is counted in pixels, as it indexes a uint32_t pointer, and it need not equal the
  // width. Rows are therefore found at y * pitch.
  uint32_t* p = t->Lock(TTexture::kLockWrite, pitch);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p[y * pitch + x] = argb;
  t->Unlock();
  return t;
}

uint32_t PixelAt(const std::shared_ptr<TTexture>& t, int x, int y) {
  int pitch = 0;
  const uint32_t* p = t->Lock(TTexture::kLockRead, pitch);
  // Copied out while the texture is locked, since the pointer belongs to the lock.
  const uint32_t v = p[y * pitch + x];
  t->Unlock();
  return v;
}

TEST_F(Graphics, EffectsOnAKnownPicture) {
  struct stCase {
    const char* effect;
    // Colours are 0xAARRGGBB. The grey effects keep the alpha of 0x80, while the blur raises its
    // 0x20 to fully opaque.
    uint32_t in, out;
  } cases[] = {
      {"", 0x801E3C5Au, 0x801E3C5Au},
      {"grayscale", 0x801E3C5Au, 0x803C3C3Cu},        // (30, 60, 90) -> 60
      {"blur", 0x20000000u, 0xFF000000u},              // fully opaque
      {"bloom", 0xFFFFFFFFu, 0xFFFFFFFFu},             // white stays white
      {"grayscale_blur", 0x801E3C5Au, 0x803C3C3Cu},
  };
  for (const stCase& c : cases) {
    cObject owner;
    cGraphics* g = Load(owner, std::string("<graphics effect=\"") + c.effect + "\"/>");
    // A divisor of 2 turns the 16 x 16 picture into 8 x 8. The blur reaches 3 pixels to each side,
    // so from (4, 4) it reads 1 to 7 and stays inside.
    g->ApplyEffect(2, Filled(16, 16, c.in));
    ASSERT_NE(g->GetTexture(), nullptr) << c.effect;
    // The centre sees only full neighbourhoods.
    EXPECT_EQ(PixelAt(g->GetTexture(), 4, 4), c.out) << c.effect;
  }
}

TEST_F(Graphics, BlurIsOpaqueAtTheEdgesToo) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics effect="blur"/>)");
  // The source is fully transparent and the divisor 1 keeps its size. Along the top row, and most
  // of all in the corners, taps fall outside the picture; the alpha must not sink with them.
  g->ApplyEffect(1, Filled(8, 8, 0x00102030u));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(PixelAt(g->GetTexture(), i, 0) >> 24, 255u) << i;
}

// The blur as it is meant, worked on the CPU: the row pass into the picture, then the column
// pass in place, top to bottom (each row reads the rows above it already filtered); taps past
// an edge left out, sums truncated, alpha opaque. The renderer draws it as a separable filter
// (on the GPU in the game); this is what that filter must match.
std::vector<uint32_t> BlurInPlace(const std::vector<uint32_t>& in, int w, int h) {
  // The weights add up to 1, so a plain area keeps its colour. Taps left out at an edge are not
  // made up for: at x = 0 only 0.3 + 0.2 + 0.1 + 0.05 = 0.65 remains, and 255 becomes 165.
  static const float k[7] = {0.05f, 0.1f, 0.2f, 0.3f, 0.2f, 0.1f, 0.05f};
  // One function serves both passes: the caller's read turns a place along the line into a pixel
  // of a row or of a column.
  const auto taps = [&](int at, int n, auto read) {
    float s[3] = {0, 0, 0};
    for (int d = -3; d <= 3; ++d) {
      if (at + d < 0 || at + d >= n) continue;
      const uint32_t p = read(at + d);
      // c runs over red, green and blue, at the shifts 16, 8 and 0.
      for (int c = 0; c < 3; ++c) s[c] += k[d + 3] * float((p >> (16 - 8 * c)) & 0xFF);
    }
    return 0xFF000000u | uint32_t(int(s[0])) << 16 | uint32_t(int(s[1])) << 8 | uint32_t(int(s[2]));
  };
  std::vector<uint32_t> out(in.size());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[y * w + x] = taps(x, w, [&](int i) { return in[y * w + i]; });
  // Reads and writes the same picture, so the order of rows is part of the result: row 5 takes
  // rows 2 to 4 after both passes, and rows 5 to 8 after the row pass only.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) out[y * w + x] = taps(y, h, [&](int i) { return out[i * w + x]; });
  return out;
}

TEST_F(Graphics, TheBlurMatchesTheInPlaceBlurOnEveryRow) {
  constexpr int kW = 24, kH = 40;
  // Pictures whose rows differ sharply, where an error in the unrolled column pass shows: a
  // bright row at the very top and one in the middle, a step from black to white, noise.
  struct stCase {
    const char* what;
    // Takes coordinates of the half-size picture; the source below is twice as large on both
    // sides.
    uint32_t (*pixel)(int x, int y);
  } cases[] = {
      {"a bright first row", [](int, int y) { return y == 0 ? 0xFFFFFFFFu : 0xFF000000u; }},
      {"a bright middle row", [](int, int y) { return y == 20 ? 0xFFFFC080u : 0xFF102030u; }},
      {"a step", [](int x, int y) { return y < 9 || x < 5 ? 0xFF000000u : 0xFFFFFFFFu; }},
      {"noise", [](int x, int y) { return 0xFF000000u | uint32_t(x * 2654435761u ^ y * 40503u) * 2246822519u >> 8; }},
  };
  for (const stCase& c : cases) {
    std::vector<uint32_t> picture(kW * kH);
    std::shared_ptr<TTexture> source = TTexture::Create(kW * 2, kH * 2);
    int pitch = 0;
    uint32_t* p = source->Lock(TTexture::kLockWrite, pitch);
    for (int y = 0; y < kH * 2; ++y)
      for (int x = 0; x < kW * 2; ++x) {
        // Every other pixel and row is what the half-size blur samples.
        p[y * pitch + x] = (x | y) & 1 ? 0xFF808080u : c.pixel(x / 2, y / 2);
        // x | y is even only when both are even. Those pixels carry the picture and are also
        // collected for the CPU blur; the others hold a middle grey, so that a sample taken from
        // the wrong place shows in the result.
        if (!((x | y) & 1)) picture[(y / 2) * kW + x / 2] = p[y * pitch + x];
      }
    source->Unlock();
    cObject owner;
    cGraphics* g = Load(owner, R"(<graphics effect="blur"/>)");
    g->ApplyEffect(2, source);
    ASSERT_NE(g->GetTexture(), nullptr);
    const std::vector<uint32_t> want = BlurInPlace(picture, kW, kH);
    int worst = 0, worstX = 0, worstY = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) {
        const uint32_t got = PixelAt(g->GetTexture(), x, y), w = want[y * kW + x];
        // The alpha has to be exact, while the colours may differ by one step.
        ASSERT_EQ(got >> 24, 255u) << c.what << " at " << x << "," << y;
        for (int s = 0; s < 24; s += 8) {
          // The largest difference over all pixels and colours is kept with its place, so that a
          // failure names the spot where it is worst and does not list thousands of pixels.
          const int d = std::abs(int((got >> s) & 0xFF) - int((w >> s) & 0xFF));
          if (d > worst) std::tie(worst, worstX, worstY) = std::make_tuple(d, x, y);
        }
      }
    // Each pass truncates, and the in-place pass feeds its truncations on into the rows below.
    EXPECT_LE(worst, 1) << c.what << ": worst at " << worstX << "," << worstY;
  }
}

TEST_F(Graphics, ApplyEffectMakesAHalfSizeTextureOnce) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics effect="grayscale"/>)");
  const std::shared_ptr<TTexture> source = Filled(1024, 768, 0xFF000000u);
  g->ApplyEffect(2, source);
  ASSERT_NE(g->GetTexture(), nullptr);
  EXPECT_EQ(g->GetTexture()->GetWidth(), 512);
  EXPECT_EQ(g->GetTexture()->GetHeight(), 384);
  // The drawn part follows the new size; with the old rectangle the graphics would reach beyond
  // its half-size texture.
  EXPECT_EQ(g->GetSprite().srcRect, TRect(0, 0, 512, 384));
  TTexture* first = g->GetTexture().get();
  // The second call finds the effect already applied and keeps the texture. Comparing the raw
  // pointers shows that no equal copy was made.
  g->ApplyEffect(2, source);
  EXPECT_EQ(g->GetTexture().get(), first);

  cGraphics* text = Load(owner, R"(<graphics type="text"/>)");
  text->ApplyEffect(2, source);
  EXPECT_EQ(text->GetTexture(), nullptr) << "only pictures take effects";
  // A divisor of 0 leaves the texture as it is.
  g->ApplyEffect(0, source);
  EXPECT_EQ(g->GetTexture().get(), first);
}

TEST_F(Graphics, PickMaskLooksAtThePixel) {
  struct stCase {
    bool pickMask;
    TVec2 point;
    // The left part of the picture is clear, so with a pick mask (1, 1) misses and (6, 1) hits.
    // Without one, any point in the 8 x 4 rectangle counts. (9, 1) and (6, -1) lie outside it and
    // miss in any case.
    bool over;
  } cases[] = {{true, {1, 1}, false}, {true, {6, 1}, true},  {false, {1, 1}, true},
               {false, {6, 1}, true}, {true, {9, 1}, false}, {true, {6, -1}, false}};
  for (const stCase& c : cases) {
    cObject owner;
    cGraphics* g = Load(owner, std::string(R"(<graphics source="left_clear_8x4.png" visible="true" pick_mask=")") +
                                   (c.pickMask ? "true" : "false") + "\"/>");
    g->LoadResources();
    EXPECT_EQ(g->IsPointOver(c.point), c.over)
        << "pick mask " << c.pickMask << " at " << c.point.x << "," << c.point.y;
    // The same once the picture's colours went to the display, from its alpha alone.
    const std::shared_ptr<RO50::TTexture>& texture = g->GetTexture();
    // Drops the colours from memory, so the second look has only the alpha to go by.
    texture->KeepAlphaOnly();
    ASSERT_EQ(texture->Pixels(), nullptr);
    const uint64_t alphaBytes = texture->CpuBytes();
    EXPECT_EQ(g->IsPointOver(c.point), c.over)
        << "alpha only: pick mask " << c.pickMask << " at " << c.point.x << "," << c.point.y;
    // The size in memory is the same before and after the test of the point, so the look did not
    // bring the whole picture back.
    EXPECT_EQ(texture->CpuBytes(), alphaBytes) << "the colours did not come back";
  }
}

TEST_F(Graphics, PointerTestClaimsTheOwner) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics source="left_clear_8x4.png" pick_mask="true" visible="true"/>)");
  owner.SetPosition(TVec2(100, 100));
  g->LoadResources();
  // The owner stands at (100, 100), so the pointer falls on (6, 1) of the picture, which is
  // opaque. (101, 101) further down falls on (1, 1), which is clear.
  SetPointer(106, 101);
  g->Update(0.01f, true);
  EXPECT_EQ(PlainSceneHost().hovered, &owner);
  // Cleared by hand, so that the check after the next update can tell a new claim from the old
  // one.
  PlainSceneHost().hovered = nullptr;
  SetPointer(101, 101);
  g->Update(0.01f, true);
  EXPECT_EQ(PlainSceneHost().hovered, nullptr);
}

TEST_F(Graphics, OcclusionSkipsWhatLiesBeforeTheOccluder) {
  cObject owner;
  cGraphics* before = Load(owner, R"(<graphics source="opaque_8x4.png"/>)");
  cGraphics* occluder = Load(owner, R"(<graphics source="opaque_8x4.png"/>)");
  cGraphics* after = Load(owner, R"(<graphics source="opaque_8x4.png"/>)");
  for (cGraphics* g : {before, occluder, after}) g->LoadResources();
  // While an occluder is set, everything drawn before it is skipped, as it would be covered. The
  // occluder draws itself and clears the pointer, so the graphics after it is drawn again: two
  // records in all.
  gOccluder = occluder;
  gOcclusionCulling = true;
  RO50::NullRenderer::ClearDraws();
  before->Draw(1);
  occluder->Draw(1);
  after->Draw(1);
  // Put back at once, since the flag is shared with the tests that follow.
  gOcclusionCulling = false;
  EXPECT_EQ(Sprites().size(), 2u);
  EXPECT_EQ(gOccluder, nullptr);
}

TEST_F(Graphics, ShowingFadesFromWhereTheOpacityStands) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics/>)");
  // Half of the one-second fade leaves 0.5. Showing over 2 s goes on from there at 0.5 a second,
  // so 1 s is enough to reach 1; a fade that began anew at 0 would only stand at 0.5.
  g->SetVisible(false, 1.0f);
  g->Update(0.5f, false);
  EXPECT_NEAR(g->GetOpacity(), 0.5f, 1e-5f);
  g->SetVisible(true, 2.0f);
  g->Update(1.0f, false);
  EXPECT_NEAR(g->GetOpacity(), 1.0f, 1e-5f);
}

TEST_F(Graphics, ImagesAlwaysCountAsPlaying) {
  cObject owner;
  EXPECT_TRUE(Load(owner, R"(<graphics source="opaque_8x4.png"/>)")->IsPlaying());
}

// A text set while its object gets no updates (a modal window above it takes them) is
// laid out when it is drawn: into its own texture, before that texture goes to the screen,
// and not again on the next update.
TEST_F(Graphics, ATextChangedWithoutAnUpdateIsLaidOutBeforeItIsDrawn) {
  RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics type="text" text="" font="sans" size="16" width="200" height="24"/>)");
  g->SetText("Diary pages: 2 / 4", false, true);
  // Makes the texture for the first text, so that the draw below has an old picture it could
  // wrongly show.
  g->Update(0.01f, false);
  ASSERT_NE(g->GetTexture(), nullptr);
  g->SetText("Old coins: 1 / 1", false, true);
  RO50::NullRenderer::ClearDraws();
  g->Draw(1.0f);
  const TTexture* own = g->GetTexture().get();
  const auto& draws = RO50::NullRenderer::Draws();
  // Both start at draws.size(), which means not found. intoOwn becomes the first record drawn into
  // the text's texture, ofOwn the last one that draws this texture to the screen. If the text was
  // not laid out, intoOwn stays at the size and the comparison below fails.
  size_t intoOwn = draws.size(), ofOwn = draws.size();
  for (size_t i = 0; i < draws.size(); ++i) {
    if (draws[i].target == own && intoOwn == draws.size()) intoOwn = i;
    if (!draws[i].target && draws[i].texture.get() == own) ofOwn = i;
  }
  ASSERT_LT(ofOwn, draws.size()) << "the text's texture was drawn";
  EXPECT_LT(intoOwn, ofOwn) << "the new text is laid out into it first";
  EXPECT_FALSE(g->IsTextTextureDirty());
}

TEST_F(Graphics, CloneSharesTheTextureButNotTheMarkup) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics name="pic" source="opaque_8x4.png" index="3"/>)");
  g->LoadResources();
  cGraphics clone;
  clone.CopyFrom(*g);
  EXPECT_EQ(clone.GetTexture(), g->GetTexture());
  EXPECT_EQ(clone.GetName(), "pic");
  // The index of 3 stays with the graphics that was read from the XML; the copy has -1.
  EXPECT_EQ(clone.index, -1);
  EXPECT_EQ(clone.GetSprite().srcRect, TRect(0, 0, 8, 4));
}

TEST_F(Graphics, SavedStateRoundTrip) {
  const char* xml = R"(<graphics type="animation" source="looping_pair.xml" u_direction="0.25"/>)";
  cObject a;
  cGraphics* g = Load(a, xml);
  g->SetPosition(TVec2(3, 4));
  g->SetColor(RO50::TColor(1, 0, 0, 1));
  g->Update(0.05f, false);
  // Starts a fade that is still running when the state is saved: 0.5 of its 2 s are over. The
  // graphics already counts as not visible then, and both times have to come back for the fade to
  // go on.
  g->SetVisible(false, 2.0f);
  g->Update(0.5f, false);
  cPropertyBag bag;
  g->SaveState(&bag, "p");
  float uOffset = 0;
  EXPECT_TRUE(bag.GetFloat("p.u_offset", uOffset));
  EXPECT_FALSE(bag.GetFloat("p.v_offset", uOffset)) << "a zero offset is not written";

  cObject b;
  cGraphics* r = Load(b, xml);
  // Set before the state is read: v has no key in the bag, so this value must still be there
  // afterwards, while u is replaced.
  r->SetUVOffset(TVec2(0, 0.75f));
  r->LoadState(&bag, "p");
  EXPECT_EQ(r->GetPosition(), TVec2(3, 4));
  EXPECT_FALSE(r->IsVisible());
  EXPECT_FLOAT_EQ(r->GetFadeMaxTime(), 2.0f);
  EXPECT_FLOAT_EQ(r->GetFadeCurrentTime(), 0.5f);
  EXPECT_FLOAT_EQ(r->GetUVOffset().x, g->GetUVOffset().x);
  EXPECT_FLOAT_EQ(r->GetUVOffset().y, 0.75f) << "a missing key keeps the value";
  EXPECT_FLOAT_EQ(r->GetUVDirection().x, 0.25f);
  EXPECT_EQ(r->GetSprite().color, RO50::TColor(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(r->GetAnimation().time, g->GetAnimation().time);
  EXPECT_EQ(r->GetAnimation().playing, g->GetAnimation().playing);
}

TEST_F(Graphics, UnloadedGraphicsSavesOneKeyAndStaysOut) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics source="opaque_8x4.png"/>)");
  cPropertyBag in;
  in.SetBool("p.unloaded", true);
  g->LoadState(&in, "p");
  EXPECT_FALSE(g->IsVisible());
  EXPECT_FALSE(g->IsEnabled());
  EXPECT_EQ(g->GetOpacity(), 0.0f);
  // A graphics marked as unloaded refuses to load from here on.
  g->LoadResources();
  EXPECT_FALSE(g->IsLoaded());
  cPropertyBag out;
  g->SaveState(&out, "p");
  // The one key is all that is written, so the mark survives another save and load without any
  // other state.
  EXPECT_EQ(out.GetCount(), 1);
  bool unloaded = false;
  EXPECT_TRUE(out.GetBool("p.unloaded", unloaded));
  EXPECT_TRUE(unloaded);
}

TEST_F(Graphics, ReleaseDeletesAtTheLastReference) {
  cGraphics* g = new cGraphics();
  // new already counts as one reference, so this makes two. Release returns what is left; at 0 the
  // object is gone and g must not be used again.
  g->AddRef();
  EXPECT_EQ(g->Release(), 1);
  EXPECT_EQ(g->Release(), 0);
}

// A board of rope pieces holds thousands of plain pictures for the whole run: what a picture
// goes through in play must not make the parts only animations, texts, videos and particles
// use, and a picture stays under half of what it was with them inline (872 bytes); the name
// of its file is held once for all the pictures of that file.
TEST_F(Graphics, APlainPictureMakesNoExtraPartsWhateverItGoesThrough) {
  EXPECT_LT(sizeof(cGraphics), 480u);
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics source="opaque_8x4.png" u_direction="0.5"/>)");
  g->LoadResources();
  g->SetVisible(false, 0.5f);
  g->SetVisible(true, 0);
  g->SetEnabled(false);
  g->SetEnabled(true);
  g->Play(false);
  g->Restart();
  g->Stop();
  EXPECT_TRUE(g->IsPlaying());
  // These calls are meant for texts. On a picture they must have no effect and, above all, must
  // not make the extra parts in order to store the value.
  g->SetText("x", true, true);
  g->SetTextRect(4, 4);
  // With an offset of zero there is no shadow to draw, so this makes nothing either. The offset of
  // (2, 3) further down does make the parts.
  g->SetShadow(RO50::TColor(0, 0, 0, 1), TVec2(0, 0));
  g->Update(0.1f, true);
  g->Draw(1);
  g->DrawAt(TVec2(1, 1));
  cPropertyBag bag;
  g->SaveState(&bag, "p");
  g->LoadState(&bag, "p");
  std::vector<std::string> pictures;
  g->CollectPictureNames(pictures);
  cGraphics clone;
  clone.CopyFrom(*g);
  g->UnloadResources();
  EXPECT_FALSE(g->HasExtra());
  EXPECT_FALSE(clone.HasExtra());
  // The getters answer with an empty text, no effect and a default animation; asking must not
  // create the parts.
  EXPECT_EQ(g->GetText(), "");
  EXPECT_EQ(g->GetParticleEffect(), nullptr);
  EXPECT_FALSE(g->GetAnimation().playing) << "the const parts of a picture read as a new one's";

  // A shadow given by a script, or a texture mode, makes them, and they are drawn.
  cGraphics* shadowed = Load(owner, R"(<graphics source="opaque_8x4.png"/>)");
  shadowed->LoadResources();
  EXPECT_EQ(shadowed->GetSource(), g->GetSource());
  // Equal data pointers mean the same characters in memory, not two equal strings.
  EXPECT_EQ(shadowed->GetSource().data(), g->GetSource().data()) << "a file's name is kept once";
  shadowed->SetShadow(RO50::TColor(0, 0, 0, 1), TVec2(2, 3));
  EXPECT_TRUE(shadowed->HasExtra());
  RO50::NullRenderer::ClearDraws();
  shadowed->Draw(1);
  EXPECT_EQ(Sprites().size(), 2u) << "the shadow and the picture";
}

}  // namespace

namespace {

class GraphicsVideo : public cSceneTest {};

TEST_F(GraphicsVideo, PlaysToItsEndOnceAndComesBackOnTheLastFrame) {
  // Streams open under "assets/"; the fixture is reached from there.
  const std::string xml = R"(<graphics type="video" source="../tests/fixtures/video/four_fps.ogv"/>)";
  cLoggingObject owner;
  stParsed p(xml);
  auto* g = new cGraphics();
  owner.AddGraphics(g);
  g->LoadFromXml(&p.doc, p.node);
  g->LoadResources();
  ASSERT_NE(g->GetTexture(), nullptr);
  ASSERT_NE(g->GetColorStream(), nullptr);
  // The drawn part is as wide as the stream's picture, whatever the width of the texture that
  // holds it.
  EXPECT_EQ(g->GetSprite().srcRect.Width(), g->GetColorStream()->GetWidth());
  // At most 400 steps, or 100 s: a stream that never ends then fails the check below and does not
  // hang the test.
  for (int i = 0; i < 400 && !g->GetEnded(); ++i) g->Update(0.25f, false);
  ASSERT_TRUE(g->GetEnded());
  // Two more seconds after the end, during which no second end may be sent.
  for (int i = 0; i < 8; ++i) g->Update(0.25f, false);
  EXPECT_EQ(owner.Count(OnVideoEnd), 1);
  EXPECT_FALSE(g->IsPlaying());
  cPropertyBag bag;
  g->SaveState(&bag, "v");
  bool ended = false;
  EXPECT_TRUE(bag.GetBool("v.ended", ended));
  EXPECT_TRUE(ended);

  cObject other;
  stParsed q(xml);
  auto* r = new cGraphics();
  other.AddGraphics(r);
  r->LoadFromXml(&q.doc, q.node);
  // The state is read before the resources are loaded, so the stream is opened with its end
  // already known and can be brought to the last frame.
  r->LoadState(&bag, "v");
  r->LoadResources();
  // The play flag stays as it was saved; it is the end that makes IsPlaying false. The draw below
  // still leaves one record, so the last frame is shown and not an empty place.
  EXPECT_TRUE(r->GetPlay());
  EXPECT_TRUE(r->GetEnded());
  EXPECT_FALSE(r->IsPlaying()) << "run to its last frame";
  RO50::NullRenderer::ClearDraws();
  r->Draw(1.0f);
  EXPECT_EQ(RO50::NullRenderer::Draws().size(), 1u);
}

TEST_F(Graphics, ZeroCharacterTimeShowsTheWholeText) {
  cObject owner;
  // Zero seconds for each character means no waiting at all: the first update shows the whole
  // text.
  cGraphics* g = Load(owner, R"(<graphics type="text" width="100" height="20" appear_char_time="0"/>)");
  g->SetText("abc", false, true);
  g->Update(0.01f, false);
  EXPECT_EQ(g->GetTextGraphic()->GetText(), "abc");
}

TEST_F(Graphics, PivotHelpersCentreOnTheGraphics) {
  cObject o;
  cGraphics* g = Load(o, R"(<graphics source="opaque_8x4.png"/>)");
  cGraphics* sparks = Load(o, R"(<graphics type="particle_system"/>)");
  g->LoadResources();
  o.SetPosition(TVec2(100, 100));
  o.SetScale(TVec2(2, 2));
  // The pivot goes to the centre of the 8 x 4 picture, (4, 2). At scale 2 that centre lies (8, 4)
  // away from the object's origin, so the position moves from (100, 100) to (108, 104) to make up
  // for it.
  CenterPivotOnFirstGraphic(&o);
  EXPECT_EQ(o.GetPivot(), TVec2(4, 2));
  EXPECT_EQ(o.GetPosition(), TVec2(108, 104)) << "the object stays where it is on screen";
  // Particles have no picture size to centre on; they are moved to the new pivot.
  EXPECT_EQ(sparks->GetPosition(), TVec2(4, 2));
  CenterGraphicPivots(&o);
  EXPECT_EQ(g->GetPivot(), TVec2(4, 2));
  g->SetColor(RO50::TColor(0.5f, 0.25f, 1, 0.5f));
  EXPECT_EQ(g->GetSprite().color, RO50::TColor(0.5f, 0.25f, 1, 0.5f));
}

}  // namespace

#include "app/application.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"

namespace {

class GraphicsParticles : public cSceneTest {
 protected:
  void SetUp() override {
    cSceneTest::SetUp();
    manager.Init();
    // The application only borrows the manager, which is a member of the fixture.
    gApplication->particlesManager = &manager;
  }
  void TearDown() override {
    // Cleared first, so that nothing reaches the manager through the application while the base
    // class cleans up and the fixture is destroyed.
    gApplication->particlesManager = nullptr;
    cSceneTest::TearDown();
  }
  cParticlesManager manager;
};

TEST_F(GraphicsParticles, SavedRunIsPreRunForAtMostTwelveSeconds) {
  const std::string xml =
      R"(<graphics type="particle_system" source="../tests/fixtures/particles/immortal.xml"/>)";
  cLoggingObject owner;
  stParsed p(xml);
  auto* g = new cGraphics();
  owner.AddGraphics(g);
  g->LoadFromXml(&p.doc, p.node);
  cPropertyBag bag;
  const float thirty = 30.0f;
  // The 4 is the size of the float in bytes.
  bag.SetBlob(4, "s.time", &thirty);
  bag.SetBool("s.active", true);
  // Has to come before LoadResources: the effect is made there and is run ahead to the saved time,
  // which is cut from 30 s to 12 s so that loading does not take too long.
  g->LoadState(&bag, "s");
  g->LoadResources();
  ASSERT_NE(g->GetParticleEffect(), nullptr);
  EXPECT_NEAR(g->GetParticleEffect()->GetTime(), 12.0f, 1e-4f);
  EXPECT_TRUE(g->IsPlaying());

  // Unloading destroys the effect but first keeps its time as the start time.
  g->UnloadResources();
  EXPECT_EQ(g->GetParticleEffect(), nullptr);
  EXPECT_NEAR(g->GetStartTime(), 12.0f, 1e-4f) << "kept for the next load";
}

}  // namespace

#include "media/text_font.h"
#include "media/text_graphic.h"

namespace {

// A bitmap font's page not drawn yet is named with the text's pictures, so that a place's
// read-ahead makes it with them; once a text has taken it, it is named no more.
TEST_F(Graphics, ABitmapFontsPageIsNamedWithTheTextsPicturesUntilDrawn) {
  cObject owner;
  const std::string font = std::string(KS_FIXTURES) + "/fonts/mini_fnt";
  cGraphics* g = Load(owner, R"(<graphics type="text" use_bm_font="true" font=")" + font +
                                 R"(" size="16" text="hi" width="64" height="16"/>)");
  ASSERT_NE(g->GetMarkupText(), nullptr);
  const std::shared_ptr<cTextFont> bitmap = g->GetMarkupText()->GetFont();
  ASSERT_NE(bitmap, nullptr);
  std::vector<std::string> names;
  g->CollectPictureNames(names);
  ASSERT_EQ(names.size(), 1u);
  // Only the file name is compared, as the folder depends on where the fixtures lie.
  EXPECT_EQ(std::filesystem::path(names[0]).filename(), "mini.png");
  // Asking for the page is what makes its texture; from then on there is nothing left to read
  // ahead.
  ASSERT_NE(bitmap->GetPageTexture(0), nullptr);
  names.clear();
  g->CollectPictureNames(names);
  // names[0] is read only when the check fails, and then the list is not empty.
  EXPECT_TRUE(names.empty()) << names[0];
}

TEST_F(Graphics, BitmapFontTextUsesTheMarkupGraphicAndIsNotCloned) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics type="text" use_bm_font="true" char_spacing="3"
      line_padding="7" width="100" height="20"/>)");
  ASSERT_NE(g->GetMarkupText(), nullptr);
  // A text has one of two helpers, the markup graphic for bitmap fonts or the text graphic, so the
  // other one must be null.
  EXPECT_EQ(g->GetTextGraphic(), nullptr);
  EXPECT_EQ(g->GetMarkupText()->m_charSpacing, 3);
  EXPECT_EQ(g->GetMarkupText()->m_linePadding, 7);
  g->SetText("<b>hi</b>", false, true);
  EXPECT_EQ(g->GetMarkupText()->GetText().std(), "<b>hi</b>");
  EXPECT_TRUE(g->IsTextTextureDirty());
  cGraphics clone;
  clone.CopyFrom(*g);
  // The copy gets neither helper: the markup graphic is not copied, and no plain text graphic is
  // made in its place.
  EXPECT_EQ(clone.GetMarkupText(), nullptr);
  EXPECT_EQ(clone.GetTextGraphic(), nullptr);
}

}  // namespace

namespace {

TEST_F(Graphics, AppearMaskTimeIsSavedAndReplayed) {
  const char* xml = R"(<graphics><appear_mask mask="one_opaque_pixel_8x8.png" duration="3"
      glints_number="10"/></graphics>)";
  cObject a;
  cGraphics* g = Load(a, xml);
  g->Update(1.0f, false);
  cPropertyBag bag;
  g->SaveState(&bag, "m");
  bool on = false;
  float time = 0;
  EXPECT_TRUE(bag.GetBool("m.appear_mask", on));
  // The effect is still running after 1 of its 3 s, so both the mark and its time are written.
  EXPECT_TRUE(on);
  EXPECT_TRUE(bag.GetFloat("m.appear_mask_time", time));
  EXPECT_FLOAT_EQ(time, 1.0f);

  cObject b;
  cGraphics* r = Load(b, xml);
  r->LoadState(&bag, "m");
  ASSERT_NE(r->GetAppearMask(), nullptr);
  // The restored effect stands at 1 s from the start and does not begin anew.
  EXPECT_FLOAT_EQ(r->GetAppearMask()->elapsed, 1.0f);

  cPropertyBag without;
  without.SetBool("m.visible", true);
  cObject c;
  // The XML gives this graphics a fresh effect, which the state without an appear_mask key then
  // has to take away.
  cGraphics* gone = Load(c, xml);
  gone->LoadState(&without, "m");
  EXPECT_EQ(gone->GetAppearMask(), nullptr) << "an effect that was over when saved is dropped";
}

}  // namespace

#include "media/image_reloader.h"

namespace {

TEST_F(Graphics, UserNameIsReplacedAfterTheUpperCase) {
  // The profiles are shared by the tests of the program, so the user may already be there and is
  // added only when needed.
  if (gApplication->profiles.GetCurrentUserName() != "Ada") {
    gApplication->profiles.Open();
    ASSERT_TRUE(gApplication->profiles.AddUser("Ada"));
  }
  struct stCase {
    // The name keeps its small letters because it goes in after the upper case; the placeholder is
    // in capitals already and is still found then. Both places are replaced, and without
    // replace_constants the text stays as it is.
    const char* attributes;
    const char* want;
  } cases[] = {{R"(replace_constants="true")", "hi Ada, Ada"},
               {R"(replace_constants="true" to_upper="true")", "HI Ada, Ada"},
               {"", "hi $USERNAME$, $USERNAME$"}};
  for (const stCase& c : cases) {
    cObject owner;
    cGraphics* g = Load(owner, std::string(R"(<graphics type="text" width="100" height="20" )") +
                                   c.attributes + "/>");
    g->SetText("hi $USERNAME$, $USERNAME$", true, true);
    EXPECT_EQ(g->GetTextGraphic()->GetText(), c.want) << c.attributes;
  }
}

TEST_F(Graphics, TextTextureDroppedByADeviceRefreshIsRenderedAgain) {
  cObject owner;
  cGraphics* g = Load(owner, R"(<graphics type="text" text="hello" width="100" height="20"/>)");
  g->Update(0.01f, false);
  ASSERT_NE(g->GetTexture(), nullptr);
  cImageReloader::Instance().OnTexturesRefreshed();
  EXPECT_EQ(g->GetTexture(), nullptr) << "its pixels are not kept: the texture is dropped";
  g->Update(0.01f, false);
  ASSERT_NE(g->GetTexture(), nullptr) << "and made again from the text";
  // The width of 100 goes up to 128 again, as at the first drawing.
  EXPECT_EQ(g->GetTexture()->GetWidth(), 128);

  // A picture that went through an effect keeps its pixels instead.
  cGraphics* shaded = Load(owner, R"(<graphics effect="grayscale"/>)");
  shaded->ApplyEffect(1, Filled(4, 4, 0xFF1E3C5Au));
  const std::shared_ptr<TTexture> kept = shaded->GetTexture();
  int pitch = 0;
  // One pixel is spoiled by hand. The refresh has to write the kept pixels back into the same
  // texture, so the grey of 0x3C returns.
  kept->Lock(TTexture::kLockWrite, pitch)[0] = 0;
  kept->Unlock();
  cImageReloader::Instance().OnTexturesRefreshed();
  EXPECT_EQ(shaded->GetTexture(), kept);
  EXPECT_EQ(PixelAt(kept, 0, 0), 0xFF3C3C3Cu);
}

TEST_F(Graphics, TheOccluderIsAFullyOpaqueBackRenderTarget) {
  struct stCase {
    const char* name;
    const char* xml;
    float ownerOpacity;
    bool occludes;
  } cases[] = {
      {"opaque", R"(<graphics name="back_render_target"/>)", 1, true},
      {"additive", R"(<graphics name="back_render_target" blend="add"/>)", 1, false},
      {"half transparent owner", R"(<graphics name="back_render_target"/>)", 0.5f, false},
      {"hidden", R"(<graphics name="back_render_target" visible="false"/>)", 1, false},
      {"not the back render target", R"(<graphics name="picture"/>)", 1, false},
  };
  // Each case but the first breaks one condition: normal blending, an opaque owner, being visible,
  // the right name. Something that lets the picture behind it show through must not hide it.
  for (const stCase& c : cases) {
    cObject root;
    stParsed p(std::string("<object>") + c.xml + "</object>");
    root.LoadFromXml(&p.doc, p.node);
    root.SetOpacity(c.ownerOpacity);
    // Cleared for each case, because an occluder that is already set is not replaced, as the check
    // after the loop shows.
    gOccluder = nullptr;
    root.GetGraphics(0)->CheckOccluder();
    EXPECT_EQ(gOccluder == root.GetGraphics(0), c.occludes) << c.name;
  }
  cObject a, b;
  stParsed p(R"(<object><graphics name="back_render_target"/></object>)");
  a.LoadFromXml(&p.doc, p.node);
  b.LoadFromXml(&p.doc, p.node);
  gOccluder = nullptr;
  a.GetGraphics(0)->CheckOccluder();
  b.GetGraphics(0)->CheckOccluder();
  EXPECT_EQ(gOccluder, a.GetGraphics(0)) << "the first one found stays";
  gOccluder = nullptr;
}

// Starts a new move of its first graphics when the graphics' animation ends.
class cChainingObject : public cObject {
 public:
  void OnEvent(int type, bool recursive) override {
    cObject::OnEvent(type, recursive);
    // Only the first end starts a new move. The second is merely counted, or the object would go
    // on chaining moves for ever.
    if (type == OnTransformEnd && ++ends == 1)
      GetGraphics(0)->AnimateChannel(eChannelPosition, 1.0f, false, false, false, TVec2(20, 0));
  }
  int ends = 0;
};

TEST_F(Graphics, AnimationStartedWhenTheLastOneEndsKeepsRunning) {
  cChainingObject owner;
  cGraphics* g = Load(owner, R"(<graphics/>)");
  g->AnimateChannel(eChannelPosition, 0.5f, false, false, false, TVec2(10, 0));
  // Runs past the 0.5 s of the first move, so its end is reported from inside this update. The
  // handler attaches a new controller there, and the update must not drop it together with the one
  // that has ended.
  g->Update(1.0f, false);
  EXPECT_EQ(owner.ends, 1);
  ASSERT_NE(g->GetController(), nullptr) << "the handler's new animation is not released";
  g->Update(1.5f, false);
  EXPECT_EQ(g->GetPosition(), TVec2(20, 0));
  EXPECT_EQ(owner.ends, 2);
}

TEST_F(Graphics, SavedStateCarriesCodeBuiltAnimationsFlagsAndDirection) {
  const char* xml = R"(<graphics type="animation" source="ten_frames.xml"/>)";
  cObject a;
  cGraphics* g = Load(a, xml);
  g->LoadResources();
  g->Play(true);
  g->Update(0.25f, false);
  g->SetEnabled(false);
  g->AnimateChannel(eChannelRotation, 2.0f, false, false, false, TVec2(90, 0));
  // Makes 0.75 s of the one second the frames last, so the animation still runs backwards when it
  // is saved, and 0.5 s of the 2 s rotation.
  g->Update(0.5f, false);
  cPropertyBag bag;
  g->SaveState(&bag, "g");
  bool custom = false;
  EXPECT_TRUE(bag.GetBool("g.custom_controller", custom));
  EXPECT_TRUE(custom);

  cObject b;
  cGraphics* r = Load(b, xml);
  r->LoadState(&bag, "g");
  EXPECT_FALSE(r->IsEnabled());
  EXPECT_EQ(r->GetAnimation().reverse, 1);
  EXPECT_TRUE(r->GetAnimation().playing);
  ASSERT_NE(r->GetController(), nullptr) << "the rotation goes on";
  // The rotation is saved as what is left of it, 2 - 0.5 = 1.5 s, and ends at the same 90 degrees.
  EXPECT_FLOAT_EQ(r->GetController()->GetDuration(), 1.5f) << "what was left of it";
  r->Update(1.5f, false);
  EXPECT_NEAR(r->GetRotation(), 90.0f, 1e-3f);

  // A file animation is restored by reference and hands its blending to the graphics.
  cObject c;
  cGraphics* f = Load(c, R"(<graphics/>)");
  f->AttachController(cTransformationController::Load(kSceneFixtures + "controllers.xml", "fade_move"),
                      false);
  cPropertyBag byFile;
  f->SaveState(&byFile, "f");
  cObject d;
  cGraphics* back = Load(d, R"(<graphics/>)");
  back->LoadState(&byFile, "f");
  ASSERT_NE(back->GetController(), nullptr);
  EXPECT_EQ(back->GetBlendMode(), 2) << "the file's BlendingMode add";
}

}  // namespace

namespace {

TEST_F(GraphicsVideo, LeftPartWayItComesBackWhereItWasAfterASave) {
  const std::string xml = R"(<graphics type="video" source="../tests/fixtures/video/four_fps.ogv"/>)";
  cObject owner;
  stParsed p(xml);
  auto* g = new cGraphics();
  owner.AddGraphics(g);
  g->LoadFromXml(&p.doc, p.node);
  g->LoadResources();
  g->Update(0.5f, false);
  g->UnloadResources();  // the location was left: its streams are closed
  cPropertyBag bag;
  g->SaveState(&bag, "v");
  // Starts with the opposite of the expected value, so the check shows that the key was really
  // read.
  bool ended = true;
  EXPECT_TRUE(bag.GetBool("v.ended", ended));
  EXPECT_FALSE(ended) << "a closed stream has not played to its end";

  cObject other;
  auto* r = new cGraphics();
  other.AddGraphics(r);
  r->LoadFromXml(&p.doc, p.node);
  r->LoadState(&bag, "v");
  r->LoadResources();
  EXPECT_TRUE(r->IsPlaying()) << "it goes on instead of showing its last frame";
  EXPECT_FALSE(r->GetEnded());
}

TEST_F(GraphicsVideo, EndlessLoopSavedAsEndedStillLoads) {
  const std::string xml =
      R"(<graphics type="video" loop="true" source="../tests/fixtures/video/four_fps.ogv"/>)";
  cObject owner;
  stParsed p(xml);
  auto* g = new cGraphics();
  owner.AddGraphics(g);
  g->LoadFromXml(&p.doc, p.node);
  cPropertyBag bag;
  bag.SetBool("v.ended", true);
  // Saved as ended and as playing at once. For a looping stream the loop wins: it loads, plays and
  // is drawn.
  bag.SetBool("v.play", true);
  g->LoadState(&bag, "v");
  g->LoadResources();  // a stream that loops for ever has no last frame to run to
  EXPECT_TRUE(g->IsLoaded());
  EXPECT_TRUE(g->IsPlaying());
  RO50::NullRenderer::ClearDraws();
  g->Draw(1.0f);
  EXPECT_EQ(RO50::NullRenderer::Draws().size(), 1u);
}

TEST_F(GraphicsParticles, ParticlesMaskResolvesItsGraphicsAndTarget) {
  RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  struct stCase {
    const char* name;
    const char* mask;
    const char* wantMaskGraphics;  // "" for none
    const char* wantTarget;
  } cases[] = {
      {"first graphics of the named object", R"(mask_object="shape")", "pic", ""},
      {"named graphics of the named object", R"(mask_object="shape" mask_graphics="label")", "label", ""},
      {"named graphics of the owner", R"(mask_graphics="own_pic")", "own_pic", ""},
      {"the particles themselves", R"(mask_graphics="sparks")", "", ""},
      {"a picture that did not load", R"(mask_object="broken")", "", ""},
      {"the target without a mask", R"(mask_object="nobody" target="shape")", "", "shape"},
      {"with a target", R"(mask_object="shape" target="goal")", "pic", "goal"},
  };
  // A mask is named by object, by graphics or by both; without a graphics name the first one of
  // the object is taken, and without an object name the owner is searched. Particles cannot mask
  // themselves, and a picture that did not load is no mask. The target is resolved on its own,
  // whether there is a mask or not.
  for (const stCase& c : cases) {
    cObject location;
    stParsed p(std::string(R"(<object name="loc">
        <object name="shape"><graphics name="pic" source="opaque_8x4.png"/>
          <graphics name="label" type="text" text="hi" width="30" height="10"/></object>
        <object name="broken"><graphics name="gone" source="missing.png"/></object>
        <object name="goal"/>
        <object name="emitter"><graphics name="own_pic" source="opaque_8x4.png"/>
          <graphics name="sparks" type="particle_system"
              source="../tests/fixtures/particles/immortal.xml"><particles_mask )") +
              c.mask + "/></graphics></object></object>");
    location.LoadFromXml(&p.doc, p.node);
    // The names are looked up from the location's root, so it has to be set before the particles
    // load.
    PlainSceneHost().locationRoot = &location;
    cObject* emitter = location.FindChild("emitter", false);
    cGraphics* sparks = emitter->FindGraphics("sparks");
    sparks->LoadResources();
    const stParticlesMask& mask = sparks->GetParticlesMask();
    // The mask holds its graphics and target as pointers of other types; the cast gives null for
    // none, which the cases write as an empty name.
    const auto* maskGraphics = dynamic_cast<const cGraphics*>(mask.maskGraphics);
    EXPECT_EQ(maskGraphics ? maskGraphics->GetName() : "", c.wantMaskGraphics) << c.name;
    if (maskGraphics) {
      // Only the particles were loaded by the test, so the mask's picture must have been loaded,
      // or its text drawn, on their behalf.
      EXPECT_TRUE(maskGraphics->IsLoaded()) << c.name;
      EXPECT_NE(maskGraphics->GetTexture(), nullptr) << c.name << ": a text is rendered for it";
    }
    const auto* target = dynamic_cast<const cObject*>(mask.target);
    EXPECT_EQ(target ? target->GetName() : "", c.wantTarget) << c.name;
    // The location dies at the end of this turn, so the host must not keep its address.
    PlainSceneHost().locationRoot = nullptr;
  }
}

// A script may delete the object whose picture the particles use as their mask while they
// still emit: the picture stays alive, ownerless, until the particles let go of it.
TEST_F(GraphicsParticles, MaskPictureOutlivesItsDeletedObject) {
  cObject location;
  stParsed p(R"(<object name="loc">
      <object name="shape"><graphics name="pic" source="opaque_8x4.png"/></object>
      <object name="emitter"><graphics name="sparks" type="particle_system"
          source="../tests/fixtures/particles/immortal.xml"><particles_mask mask_object="shape"/>
      </graphics></object></object>)");
  location.LoadFromXml(&p.doc, p.node);
  PlainSceneHost().locationRoot = &location;
  cGraphics* sparks = location.FindChild("emitter", false)->FindGraphics("sparks");
  sparks->LoadResources();
  cObject* shape = location.FindChild("shape", false);
  cGraphics* pic = shape->FindGraphics("pic");
  ASSERT_EQ(sparks->GetParticlesMask().maskGraphics, pic);
  // One reference is held by the shape, the other by the particles.
  EXPECT_EQ(pic->GetRefCount(), 2);
  // Taken out of the location first, so that the location does not delete the shape a second time.
  location.RemoveChild(shape);
  delete shape;
  EXPECT_EQ(pic->GetRefCount(), 1) << "held by the particles alone";
  EXPECT_EQ(pic->GetOwner(), nullptr);
  EXPECT_NE(pic->GetTexture(), nullptr);
  // An update with the mask's owner already gone; the particles may use the picture but find no
  // owner on it.
  sparks->Update(0.25f, false);
  // Drops the last reference, so pic is no longer valid after this line.
  sparks->UnloadResources();
  EXPECT_EQ(sparks->GetParticlesMask().maskGraphics, nullptr);
  PlainSceneHost().locationRoot = nullptr;
}

}  // namespace

namespace {

TEST_F(Graphics, ScrollingAndTilingDrawAWrappedQuad) {
  struct stCase {
    const char* name;
    const char* xml;
    float dt;
    TVec2 corner, uvTopLeft, uvBottomRight;
  } cases[] = {
      // 8 x 4 picture scrolled by a quarter of its width; V is pulled in by 1/h at both ends.
      {"scrolling", R"(<graphics source="opaque_8x4.png" u_direction="0.25"/>)", 1.0f, {8, 4},
       {0.25f, 0.25f}, {1.25f, 0.75f}},
      {"tiling", R"(<graphics source="opaque_8x4.png"><texture_mode width="32" height="8"/></graphics>)",
       0.0f, {32, 8}, {0, 0.125f}, {4, 1.875f}},
  };
  // Scrolling: u starts at 0.25 and spans one width; v is pulled in by 1/4 at both ends, giving
  // 0.25 to 0.75. Tiling: 32 / 8 = 4 repeats across and 8 / 4 = 2 down, with v pulled in by 1/8 to
  // 0.125 and 1.875.
  for (const stCase& c : cases) {
    cObject owner;
    cGraphics* g = Load(owner, c.xml);
    g->LoadResources();
    g->Update(c.dt, false);
    RO50::NullRenderer::ClearDraws();
    g->Draw(1.0f);
    const std::vector<TDrawRecord> draws = Sprites();
    ASSERT_EQ(draws.size(), 1u) << c.name;
    const TDrawRecord& d = draws[0];
    EXPECT_EQ(d.kind, TDrawRecord::kVertices) << c.name;
    EXPECT_EQ(d.type, RO50::TRenderer::kTriangleFan) << c.name;
    EXPECT_EQ(d.mapU, 1) << c.name << ": wraps";
    // The fan goes round the quad: vertex 0 is the top left corner and vertex 2 the bottom right,
    // so these two fix both the size and the texture range.
    ASSERT_EQ(d.verts.size(), 4u) << c.name;
    EXPECT_FLOAT_EQ(d.verts[2].position.x, c.corner.x) << c.name;
    EXPECT_FLOAT_EQ(d.verts[2].position.y, c.corner.y) << c.name;
    EXPECT_FLOAT_EQ(d.verts[0].uv.x, c.uvTopLeft.x) << c.name;
    EXPECT_FLOAT_EQ(d.verts[0].uv.y, c.uvTopLeft.y) << c.name;
    EXPECT_FLOAT_EQ(d.verts[2].uv.x, c.uvBottomRight.x) << c.name;
    EXPECT_FLOAT_EQ(d.verts[2].uv.y, c.uvBottomRight.y) << c.name;
  }
}

}  // namespace

#include "media/texture_atlas.h"

namespace {

TEST_F(Graphics, PackedPictureDrawsItsAtlasRectangle) {
  cTextureAtlas atlas;
  // The atlas is needed only while the element is read: the source is changed to the packed sheet
  // there, together with the rectangle. The pointer is therefore cleared before the resources are
  // loaded.
  gApplication->textureAtlas = &atlas;
  cObject owner;
  cGraphics* g = Load(owner, "<graphics source=\"" + kSceneFixtures + "atlas/chair.png\"/>");
  gApplication->textureAtlas = nullptr;
  EXPECT_EQ(g->GetSource(), kSceneFixtures + "atlas/../strip_40x10.png");
  g->LoadResources();
  ASSERT_NE(g->GetTexture(), nullptr);
  EXPECT_EQ(g->GetTexture()->GetWidth(), 40);
  // The sheet is 40 wide, the packed picture only 12 - 8 = 4. The rectangle has to survive
  // loading, or the whole sheet would be drawn.
  EXPECT_EQ(g->GetSprite().srcRect, TRect(8, 0, 12, 10)) << "the loaded size does not replace it";
  EXPECT_EQ(g->GetWidth(), 4);
  RO50::NullRenderer::ClearDraws();
  g->Draw(1.0f);
  const std::vector<TDrawRecord> draws = Sprites();
  ASSERT_EQ(draws.size(), 1u);
  EXPECT_EQ(draws[0].srcRect, TRect(8, 0, 12, 10));
}

}  // namespace
