// The particle library: versions, file loading, the emitter model and drawing through a
// recording device.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/particles/device.h"
#include "platform/particles/emitter.h"
#include "platform/particles/emitter_instance.h"
#include "platform/particles/library.h"
#include "platform/particles/particle_file.h"

namespace {

// Tests the particle library from file to drawn quads without a display. Fixture files are loaded
// into emitters, instances are stepped through simulated time, and a recording device copies the
// quads they draw. Loaded ties library, device and file together for one test, and Simulate steps
// an instance by calling Move and then Prepare. The checks read the particle count, the recorded
// vertices or the captured debug text; taking that text empties it, so several tests take it once
// beforehand to drop what earlier code left there.
const std::string kDir = std::string(KS_FIXTURES) + "/particles/";

struct RecordedTexture : ptl::ITexture {
  int width, height;
  std::vector<uint8_t> pixels;
};

// Plain memory that the library fills through GetData and RenderQuads reads back.
struct RecordedBuffer : ptl::IVertexBuffer {
  std::vector<uint8_t> data;
  uint8_t* GetData() override { return data.data(); }
};

// A device that keeps what it was asked to draw.
struct RecordingDevice : ptl::IDevice {
  // One RenderQuads call with the blend and texture in force at that moment. The vertices are
  // copied because the same buffer is filled again for the next chunk.
  struct Draw {
    ptl::Blend blend;
    ptl::ITexture* texture;
    std::vector<ptl::Vertex> vertices;
  };
  // Blend and texture are device state: they hold for the draws that follow until set again.
  ptl::Blend blend = ptl::Blend::Normal;
  ptl::ITexture* texture = nullptr;
  std::vector<Draw> draws;
  int buffersMade = 0;

  int SetBlend(ptl::Blend b) override { blend = b; return 0; }
  int CreateVertexBuffer(std::unique_ptr<ptl::IVertexBuffer>& out, int count, int size,
                         int) override {
    auto buffer = std::make_unique<RecordedBuffer>();
    buffer->data.resize(size_t(count) * size);
    out = std::move(buffer);
    ++buffersMade;
    return 0;
  }
  int CreateTexture(std::unique_ptr<ptl::ITexture>& out, const ptl::Bitmap& bmp) override {
    auto t = std::make_unique<RecordedTexture>();
    t->width = bmp.width;
    t->height = bmp.height;
    t->pixels.assign(bmp.pixels, bmp.pixels + size_t(bmp.width) * bmp.height * 4);
    // Four bytes a pixel, copied so that they can be compared after the call; a 2 x 1 picture
    // keeps 8.
    out = std::move(t);
    return 0;
  }
  int SetTexture(ptl::ITexture* t) override { texture = t; return 0; }
  int RenderQuads(ptl::IVertexBuffer& buffer, int first, int count) override {
    // first and count are in quads, four vertices each: 5 quads copy 20 vertices.
    const auto* v = reinterpret_cast<const ptl::Vertex*>(buffer.GetData()) + first * 4;
    draws.push_back({blend, texture, std::vector<ptl::Vertex>(v, v + count * 4)});
    return 0;
  }
  // Centres of every quad drawn so far, in draw order.
  std::vector<std::pair<float, float>> Centres() const {
    // Corners 0 and 2 lie opposite each other, so their midpoint is the quad's centre.
    std::vector<std::pair<float, float>> out;
    for (const auto& d : draws)
      for (size_t q = 0; q + 3 < d.vertices.size(); q += 4)
        out.push_back({(d.vertices[q].x + d.vertices[q + 2].x) / 2,
                       (d.vertices[q].y + d.vertices[q + 2].y) / 2});
    return out;
  }
};

struct Loaded {
  // The library keeps a pointer to this device, which as a member outlives the destructor's body,
  // where the library is shut down and destroyed.
  RecordingDevice device;
  ptl::Library* library = nullptr;
  std::unique_ptr<ptl::File> file;
  explicit Loaded(const std::string& name, uint32_t seed = 1) {
    library = ptl::CreateLibrary(ptl::kVersion, ptl::kVertexXyzColorUv);
    library->SetDevice(&device);
    library->SetSeed(seed);
    file = library->LoadFile(kDir + name);
    // A file that fails to load leaves file null, so a test can check it; Instance must not be
    // called then.
    if (file) file->Prepare();
  }
  ~Loaded() {
    // Textures are released while the library and its device are still there.
    if (file) file->ReleaseResources();
    library->Shutdown();
    ptl::DestroyLibrary(library);
  }
  std::unique_ptr<ptl::EmitterInstance> Instance(int i = 0) {
    return file->CreateInstance(file->GetEmitterId(i));
  }
};

// Runs an instance the way an effect does: move, then prepare, time after.
void Simulate(ptl::EmitterInstance& e, float seconds, float step, bool emit = true, float x = 0,
         float y = 0) {
  // Adding up float steps can land just under the end, and the 1e-4 keeps that from running one
  // step too many: 1 s by 0.1 gives ten steps. Time starts from 0 on each call.
  for (float t = 0; t < seconds - 1e-4f; t += step) {
    // Move acts on the particles of earlier steps; those that Prepare adds wait for the next
    // step's Move.
    e.Move(t, step);
    e.Prepare(t, step, x, y, 0, emit);
  }
}

TEST(ParticleLibrary, VersionAndVertexFormatAreChecked) {
  struct Case { uint32_t version; int format; bool ok; };
  const Case cases[] = {
      {ptl::kVersion, ptl::kVertexXyzColorUv, true},
      {0x10100, ptl::kVertexXyzColorUv, true},    // an older revision of the same major
      {0x1010F, ptl::kVertexXyzColorUv, false},   // newer than this library
      {0x2010E, ptl::kVertexXyzColorUv, false},   // another major version
      {ptl::kVersion, 1, false},                  // a vertex layout we do not write
  };
  for (const auto& c : cases) {
    ptl::Library* lib = ptl::CreateLibrary(c.version, c.format);
    EXPECT_EQ(lib != nullptr, c.ok) << std::hex << c.version << " format " << c.format;
    // The refused cases pass null here, so DestroyLibrary has to accept it.
    ptl::DestroyLibrary(lib);
  }
  // Drops any lines the refusals wrote, so that a later test does not read them as its own.
  RO50::pfTakeDbgCapture();
}

TEST(ParticleLibrary, LoadingFilesAndEmitters) {
  ptl::Library* lib = ptl::CreateLibrary(ptl::kVersion, ptl::kVertexXyzColorUv);
  EXPECT_GT(lib->GetMaxQuads(), 0);
  // Four vertices a quad and indices up to 65535 allow 16384 quads at most.
  EXPECT_LE(lib->GetMaxQuads() * 4, 65536) << "quad indices are 16-bit";
  EXPECT_EQ(lib->LoadFile(kDir + "missing.xml"), nullptr);
  EXPECT_EQ(lib->LoadFile(kDir + "not_xml.xml"), nullptr);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("not_xml.xml"), std::string::npos);

  auto file = lib->LoadFile(kDir + "timing.xml");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->GetEmitterCount(), 3);
  EXPECT_EQ(file->GetEmitterId(0), "steady");
  EXPECT_EQ(file->GetEmitterId(2), "pulse");
  // An index out of range gives a null emitter or an empty id, and an unknown id gives no
  // instance.
  EXPECT_EQ(file->GetEmitter(3), nullptr);
  EXPECT_EQ(file->GetEmitterId(-1), "");
  EXPECT_EQ(file->CreateInstance("nobody"), nullptr);
  EXPECT_NE(file->CreateInstance("short"), nullptr);
  ptl::DestroyLibrary(lib);
}

// Each emitter holds its own picture (up to 256 x 256), so a file of many small emitters
// would ask for gigabytes: the first kMaxEmitters are kept, the rest are said to be left out.
TEST(ParticleLibrary, EmittersPastTheLimitAreLeftOut) {
  const std::string dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "many_emitters/";
  std::filesystem::create_directories(dir);
  std::string text = "<particles>";
  for (int i = 0; i < ptl::Library::kMaxEmitters + 5; ++i)
    text += "<emitter name=\"e" + std::to_string(i) + "\"><texture size=\"4\"/></emitter>";
  // The stream is a temporary, closed at the end of this statement, so the text is on disk before
  // LoadFile reads it.
  std::ofstream(dir + "many.xml") << text << "</particles>";
  // No device is set: loading a file does not need one, only drawing does.
  ptl::Library lib;
  RO50::pfTakeDbgCapture();
  auto file = lib.LoadFile(dir + "many.xml");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetEmitterCount(), 256);
  EXPECT_EQ(file->GetEmitterId(255), "e255");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("many.xml: more than 256 emitters; the rest are left out"),
            std::string::npos);
}

TEST(ParticleLibrary, BadValuesTakeDefaultsWithADebugLine) {
  // Taken before the file is loaded, so that the log read below holds only this file's lines.
  RO50::pfTakeDbgCapture();
  Loaded l("bad_values.xml");
  ASSERT_NE(l.file, nullptr);
  const ptl::Emitter& e = *l.file->GetEmitter(0);
  EXPECT_EQ(e.rate, 0.f);
  EXPECT_EQ(e.lifeMin, 1.f);
  EXPECT_EQ(e.lifeMax, 1.f);
  EXPECT_EQ(e.spread, 0.f);
  EXPECT_EQ(e.blend, ptl::Blend::Normal);
  EXPECT_EQ(e.textureWidth, 32) << "the missing picture falls back to the soft shape";
  const std::string log = RO50::pfTakeDbgCapture();
  // Each refused value must be quoted in the log, so that whoever wrote the file can find it.
  for (const char* bad : {"\"lots\"", "\"-3\"", "\"720\"", "'glow'", "'no_such_picture.png'"})
    EXPECT_NE(log.find(bad), std::string::npos) << bad << " in\n" << log;
  EXPECT_NE(log.find("bad_values.xml: emitter 'broken'"), std::string::npos) << log;
}

TEST(ParticleEmitter, BurstGivesItsCountAndLifeEndsThem) {
  Loaded l("burst.xml");
  auto e = l.Instance();
  e->Move(0, 0.25f);
  e->Prepare(0, 0.25f, 0, 0, 0, true);
  EXPECT_EQ(e->GetParticleCount(), 25);
  // Two steps of 0.25 bring the burst to age 0.5, and the 0.5 of the Move below brings it to 1.0.
  Simulate(*e, 0.5f, 0.25f);
  EXPECT_EQ(e->GetParticleCount(), 25) << "a burst fires once";
  e->Move(0.75f, 0.5f);  // age 1.0: the end of their life
  EXPECT_EQ(e->GetParticleCount(), 0);
  e->Reset();
  e->Prepare(0, 0.f, 0, 0, 0, true);
  EXPECT_EQ(e->GetParticleCount(), 25) << "after Reset the burst fires again, even with dt 0";
  e->Reset();
  // The burst's moment passes in this step with emission off; the next step emits again but must
  // not make up for it.
  e->Prepare(0, 0.25f, 0, 0, 0, false);
  e->Prepare(0.25f, 0.25f, 0, 0, 0, true);
  EXPECT_EQ(e->GetParticleCount(), 0) << "a burst missed while not emitting is skipped";
}

TEST(ParticleEmitter, RateDurationAndLoopTiming) {
  Loaded l("timing.xml");
  struct Case { int emitter; float seconds; int want; };
  const Case cases[] = {
      {0, 1.0f, 10},   // 10 a second, endless
      {0, 3.0f, 30},
      {1, 2.0f, 5},    // stops after half a second
      {2, 2.5f, 12},   // bursts of 4 at 0, 1 and 2 s
  };
  for (const auto& c : cases) {
    // The count is of living particles, so it equals the births only while none has died; the
    // fixture's particles must therefore last through the longest run, 3 s.
    auto e = l.Instance(c.emitter);
    Simulate(*e, c.seconds, 0.1f);
    EXPECT_EQ(e->GetParticleCount(), c.want) << l.file->GetEmitterId(c.emitter) << " after "
                                             << c.seconds << " s";
  }
}

TEST(ParticleEmitter, BirthsStopAtTheParticleLimit) {
  Loaded l("flood.xml");
  auto e = l.Instance();
  e->Prepare(0, 10.f, 0, 0, 0, true);  // ten seconds of bursts and rate in one step
  EXPECT_EQ(e->GetParticleCount(), ptl::EmitterInstance::kMaxParticles);
  // Four more steps go by with the pool full, and the count must stay exactly at the limit.
  Simulate(*e, 1.f, 0.25f);
  EXPECT_EQ(e->GetParticleCount(), ptl::EmitterInstance::kMaxParticles);
}

TEST(ParticleEmitter, GravityPullsDownAndTheSameSeedRepeats) {
  auto positions = [](uint32_t seed, float seconds) {
    // Each call builds its own library, so the random sequence starts again from the seed and two
    // calls can be compared.
    Loaded l("falling.xml", seed);
    auto e = l.Instance();
    Simulate(*e, seconds, 0.05f, true, 100, 100);
    e->Render();
    return l.device.Centres();
  };
  const auto start = positions(7, 0.05f);
  const auto later = positions(7, 2.0f);
  // All ten are present at both times, so index i is taken as the same particle in both lists.
  ASSERT_EQ(start.size(), 10u);
  ASSERT_EQ(later.size(), 10u);
  // The first Move finds no particles, so the later set has fallen for 39 steps of 0.05 s, 1.95 s:
  // about 190 px, less 58.5 for one thrown straight up at 30 px/s. That leaves some 131, just over
  // the 130 asked for.
  for (size_t i = 0; i < start.size(); ++i) {
    // Thrown at 30 px/s at most, then 2 s under 100 px/s^2: at least 200 - 60 px lower.
    EXPECT_GT(later[i].second, start[i].second + 130) << "particle " << i;
  }
  EXPECT_EQ(positions(7, 2.0f), later) << "same seed, same positions";
  EXPECT_NE(positions(8, 2.0f), later) << "another seed, other positions";
}

TEST(ParticleEmitter, AirDragsAndTheTransformPlacesTheEmitter) {
  Loaded l("windy.xml");
  auto e = l.Instance();
  // Three rows of four, with the translation in the last column: the emitter's origin goes to
  // (100, 50).
  const float m[3][4] = {{1, 0, 0, 100}, {0, 1, 0, 50}, {0, 0, 1, 0}};
  e->SetTransform(m);
  // With a step of 0 the particles are drawn exactly where they were born.
  e->Prepare(0, 0, 0, 0, 0, true);
  e->Render();
  ASSERT_EQ(l.device.Centres().size(), 3u);
  EXPECT_FLOAT_EQ(l.device.Centres()[0].first, 100.f);
  EXPECT_FLOAT_EQ(l.device.Centres()[0].second, 50.f);
  EXPECT_EQ(l.device.draws[0].blend, ptl::Blend::Additive);
  EXPECT_EQ(l.device.draws[0].vertices[0].color, 0xFFFF0000u) << "opaque red at birth";

  e->SetAirVector(40, 0, 0);
  e->SetColor(1, 1, 1, 0.5f);
  // Emission is off, so the particles drawn afterwards are the first three, now 5 s older.
  Simulate(*e, 5.0f, 0.1f, false);
  // Without this, draws[0] would still be the picture at birth.
  l.device.draws.clear();
  e->Render();
  // Drag 5/s: after 5 s the particles move at nearly the air's 40 px/s.
  const float x = l.device.Centres()[0].first;
  // From rest, a particle with drag 5/s lags the air by 40 / 5 = 8 px in the end, so it should be
  // near 100 + 200 - 8 = 292, inside the 290 to 300 allowed.
  EXPECT_GT(x, 100 + 40 * 5 - 10);
  EXPECT_LT(x, 100 + 40 * 5);
  // 255 x 0.5 x 0.5 is 63.75, which rounds to 64; the alpha is the top byte of the colour.
  EXPECT_EQ(l.device.draws[0].vertices[0].color >> 24, 64u) << "alpha 0.5 of the half-faded key";
}

TEST(ParticleEmitter, DrawsInChunksOfTheLargestQuadCount) {
  Loaded l("many.xml");
  auto e = l.Instance();
  e->Prepare(0, 0, 0, 0, 0, true);
  // 4101 is two full chunks of 2048 and a rest of 5, so both the split and the short last chunk
  // are tried.
  ASSERT_EQ(e->GetParticleCount(), 4101);
  e->Render();
  ASSERT_EQ(l.device.draws.size(), 3u);
  EXPECT_EQ(l.device.draws[0].vertices.size(), 2048u * 4);
  EXPECT_EQ(l.device.draws[1].vertices.size(), 2048u * 4);
  EXPECT_EQ(l.device.draws[2].vertices.size(), 5u * 4);
  // Adds three more draws behind the first three, so the indices used below still mean the first
  // Render.
  e->Render();
  EXPECT_EQ(l.device.buffersMade, 1) << "the vertex buffer is made once";
  // The emitter's texture went to the device, and each quad runs top-left, top-right,
  // bottom-right, bottom-left with the texture's corners.
  auto* tex = static_cast<RecordedTexture*>(l.device.draws[0].texture);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width, 2);
  const ptl::Vertex* q = l.device.draws[2].vertices.data();
  EXPECT_LT(q[0].x, q[1].x);
  EXPECT_EQ(q[1].y, q[0].y);
  EXPECT_EQ(q[2].x, q[1].x);
  // y grows downwards, so the bottom corners have the larger y.
  EXPECT_GT(q[2].y, q[1].y);
  EXPECT_EQ(q[3].x, q[0].x);
  EXPECT_EQ(q[2].u, 1.f);
  EXPECT_EQ(q[2].v, 1.f);
  EXPECT_EQ(q[3].u, 0.f);

  // Without a device (the library shut down) nothing draws, yet the instance lives on.
  l.library->Shutdown();
  // The destructor of Loaded calls Shutdown again, so the library has to bear it twice.
  l.device.draws.clear();
  e->Render();
  EXPECT_TRUE(l.device.draws.empty());
}

TEST(ParticleLibrary, PictureTexturesReachTheDeviceAsRgbaBytes) {
  Loaded l("picture.xml");
  ASSERT_NE(l.file, nullptr);
  auto e = l.Instance();
  e->Prepare(0, 0, 0, 0, 0, true);
  e->Render();
  ASSERT_EQ(l.device.draws.size(), 1u);
  // The cast holds because this device makes no other kind of texture.
  auto* tex = static_cast<RecordedTexture*>(l.device.draws[0].texture);
  ASSERT_NE(tex, nullptr);
  EXPECT_EQ(tex->width, 2);
  EXPECT_EQ(tex->height, 1);
  // Red comes first and alpha last in each pixel's four bytes, unlike the vertex colours, which
  // are packed with alpha on top.
  EXPECT_EQ(tex->pixels, (std::vector<uint8_t>{10, 20, 30, 255, 200, 100, 50, 128}));
  // This lets the recorded texture go, so its size and bytes are checked before.
  l.file->ReleaseResources();
  EXPECT_EQ(l.file->GetEmitter(0)->texture, nullptr);
  EXPECT_EQ(l.file->Prepare(), 0);
  EXPECT_NE(l.file->GetEmitter(0)->texture, nullptr) << "Prepare makes it again";
}

// Moves every newborn particle to (5, 6) and aims it straight down.
void PlaceAt56(ptl::Particle& p, void* calls) {
  // calls is the pointer handed to SetParticleCallback and must point to an int that outlives the
  // instance's use of it.
  ++*static_cast<int*>(calls);
  p.x = 5;
  p.y = 6;
  p.dirX = 0;
  p.dirY = 3;  // not unit: the library normalises it
}
// A direction of length zero cannot be normalised, since that would divide by zero.
void ZeroDirection(ptl::Particle& p, void*) { p.dirX = p.dirY = 0; }

TEST(ParticleEmitter, CallbackPlacesAndAimsNewbornParticles) {
  Loaded l("falling.xml");
  auto e = l.Instance();
  int calls = 0;
  e->SetParticleCallback(&PlaceAt56, &calls);
  e->Prepare(0, 0, 0, 0, 0, true);
  // Once for each newborn of the burst, and not again for particles already alive.
  EXPECT_EQ(calls, 10);
  e->Render();
  for (const auto& c : l.device.Centres()) {
    EXPECT_FLOAT_EQ(c.first, 5.f);
    EXPECT_FLOAT_EQ(c.second, 6.f);
  }
  e->Move(0, 0.1f);  // speed 10..30 straight down, gravity 100: 1..3 px + 1 px
  l.device.draws.clear();
  e->Render();
  for (const auto& c : l.device.Centres()) {
    EXPECT_FLOAT_EQ(c.first, 5.f);
    // The slowest goes 10 x 0.1 = 1 px and gravity adds 100 x 0.1 x 0.1 = 1 px, so the speed is
    // updated before the position. The bounds are 8 and 10; a direction left at length 3 would
    // give 3 to 9 px from the throw alone.
    EXPECT_GE(c.second, 6.f + 1.f + 1.f - 1e-3f);
    EXPECT_LE(c.second, 6.f + 3.f + 1.f + 1e-3f);
  }

  // A callback that leaves no direction keeps the library's own: nothing becomes NaN.
  Loaded m("falling.xml");
  auto f = m.Instance();
  f->SetParticleCallback(&ZeroDirection, nullptr);
  f->Prepare(0, 0, 0, 0, 0, true);
  f->Move(0, 0.5f);
  f->Render();
  // The sum is not finite if either coordinate is not, so one check covers both.
  for (const auto& c : m.device.Centres()) EXPECT_TRUE(std::isfinite(c.first + c.second));
}

TEST(ParticleLibrary, DemoFilesLoadCleanly) {
  ptl::Library* lib = ptl::CreateLibrary(ptl::kVersion, ptl::kVertexXyzColorUv);
  RO50::pfTakeDbgCapture();
  for (const char* name : {"demo_rate", "demo_burst", "demo_loop", "demo_gravity", "demo_wind",
                           "demo_colors", "demo_texture"}) {
    auto file = lib->LoadFile(std::string(KS_ASSETS) + "/particles/" + name + ".xml");
    ASSERT_NE(file, nullptr) << name;
    EXPECT_GT(file->GetEmitterCount(), 0) << name;
    // Taking the text empties it for the next file, so a complaint is reported under the name of
    // the file that caused it.
    EXPECT_EQ(RO50::pfTakeDbgCapture(), "") << name;
  }
  ptl::DestroyLibrary(lib);
}

}  // namespace
