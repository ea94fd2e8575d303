// The longest frame of a location switch in the demo game: a fresh play-through walks from
// the main menu into the hall, opens the lockbox's puzzle there and closes it, walks study,
// garden (a slide), lab, the gallery (in and out of an alcove's room and the cellar), and back
// through lab, garden and study to the hall, each first visit included, and opens the chest's
// close-up in the garden (its pictures and its blurred back); every frame is one application
// update and draw.
// The counter max_frame_cpu_ms is the main thread's CPU time in the worst frame of the walk
// (the 60 Hz budget is 16.7 ms), the median over the walks. On the null back-end it leaves out
// the time that back-end spends setting pixels, a GPU's work (the close-up's blurred back
// alone takes ~90 ms there); through OpenGL it holds all the driver did on the thread,
// llvmpipe's vertex work and shader compiles included. The timed figure is the whole walk,
// frames paced to 60 Hz. Through OpenGL, max_frame_upload_kb and max_frame_readback_px are the
// most one frame of the walk sent to the device and read back from it.
//
// The second argument is how the player walks:
// - 0: each room stands for 2 s before its exit is clicked, as a player looks around first;
// - 1: the exit is clicked 0.5 s after arriving (or once the room has come in whole, when it
//   takes longer), the pointer resting on its door from the arrival on (a door that leads
//   there, where the room has one);
// - 2: as 0 without reading the exits ahead (a budget of 0), the resident set to compare with.
// The third is how long a room stands before its exit is clicked in walks 0 and 2, in seconds:
// at 8 the read-ahead has done all it would in every place. With the fourth at 1 the walk is
// the tour: every room off the gallery in turn (in and back out) in the place of the two the
// walk visits there. The tour takes 15-25 minutes and runs only with KS_BENCH_TOUR=1 in the
// environment.
// max_click_to_move_frames is the most frames from an exit's click (frame 0) to the first
// frame that shows its transition move, exit_pictures_mb the most the pictures made ready for
// the exits held at once (their pixels; the device holds a copy of each too), max_rss_mb the
// process's largest resident set over the walk, and max_read_ahead_ms the longest a frame
// spent reading ahead (its share is 4 ms; on a shared machine the thread may wait for a core
// within it), max_read_ahead_cpu_ms the most main-thread CPU time it took. Each exit's figures are printed: the frames to its
// first move and to its switch (the worst of the walks), the autosave's CPU time on the
// switch's frame (the median), and for the place it leaves the most held ahead and the
// resident set there. Last, what the resident set held at its peak: the C heap in use (the
// device's copies of the textures among it under llvmpipe) and free in it (the main heap's
// free top among it, which the memory thread's trim gives back), the device's pictures and
// drawn-into textures, the exits' pictures held, and what the walk was doing then.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iterator>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <malloc.h>
#include <unistd.h>

#include "app/cursors.h"
#include "app/game_state.h"
#include "app/state_registry.h"
#include "demo_game.h"
#include "game/exit_pictures.h"
#include "platform/framework/backend.h"
#include "platform/framework/debug.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/object.h"

namespace {

struct stStep {
  const char* location;
  float fade, appear;
  int direction;
  // Objects clicked in turn once the location is in (their scripts run as a click's would).
  std::vector<const char*> clicks;
};
// From the main menu into the hall, where the lockbox's puzzle opens and closes again; then
// through the demo's doors: fades of 0.4 s, a slide to the garden, the gallery's slides and
// the fades into its rooms, slides back to the study and a fade of 0 back to the hall.
const stStep kWalk[] = {{"hall", 0.4f, 0.4f, 0, {"lockbox", "lockbox_close"}},
                        {"study", 0.4f, 0.4f, 0, {}},
                        {"garden", 0, 0.8f, 1, {}},
                        {"lab", 0.4f, 0.4f, 0, {}},
                        {"gallery", 0, 0.8f, 1, {}},
                        {"mural_wall", 0.4f, 0.6f, 0, {}},
                        {"gallery", 0, 0.6f, 1, {}},
                        {"dark_cellar", 0.4f, 0.6f, 0, {}},
                        {"gallery", 0, 0.6f, 1, {}},
                        {"lab", 0, 0.8f, 1, {}},
                        {"garden", 0, 0.8f, 1, {}},
                        {"study", 0, 0.8f, 1, {}},
                        {"hall", 0, 0.5f, 0, {}}};
// The steps of kWalk that visit the gallery's rooms: the tour replaces them by every room off
// the gallery.
constexpr size_t kGalleryStep = 4, kRoomsEnd = 9;
const char* const kGallery = "gallery";
enum enWalk { kStay = 0, kQuickClick = 1, kNoReadAhead = 2 };
const char* const kMenu = "main_menu";
// Shown (and hidden again) once its location is in.
const char* const kCloseUp = "closeup_chest";
constexpr float kFrame = 1.0f / 60;
// The frames played after an exit's click.
constexpr int kExitFrames = 60;

struct stPlayer {
  stPlayer() {
    // The framework starts as the game's does (its allocator set up for pictures), on the null
    // back-end unless the OpenGL walk started it already.
    if (!RO50::GfxBackend().IsReal()) RO50::FrameworkInit(false);
    RO50::NullRenderer::SetRecording(false);
    // As in the game, the autosave hands its file to the writer's thread.
    gApplication->profiles.SetWriteInBackground(true);
    OpenBenchPlayer("ks_switch_bench");
  }
};

// The most one frame of the walk uploaded and read back.
RO50::TFrameCounts gWorstCounts;
// The largest resident set of the walk, and the longest a frame read ahead.
uint64_t gMostResident = 0;
double gMostReadAheadMs = 0, gMostReadAheadCpuMs = 0;
// The same since the current place was entered.
uint64_t gPlaceResident = 0;
double gPlaceReadAheadCpuMs = 0;

// What the resident set held at its peak: the C heap's blocks in use (those of the pictures'
// pixels among them, the large ones their own mappings) and free but not handed back, the
// device's textures (llvmpipe keeps them in the process's memory too) and the exits' pictures
// held ahead.
struct stResidentBreakdown {
  uint64_t resident = 0, heapUsed = 0, heapMapped = 0, heapFree = 0, heapTop = 0;
  uint64_t devicePictures = 0, deviceTargets = 0, exitPictures = 0;
  std::string where;
};
stResidentBreakdown gPeak;
// What the walk does now, for the peak's breakdown.
std::string gDoing;

// One application frame, paced to 60 Hz as the display would (pictures decoded ahead need the
// time between frames); returns the main thread's CPU time of the frame in milliseconds.
double Frame() {
  const auto t0 = std::chrono::steady_clock::now();
  const double c0 = RO50::pfThreadCpuMs();
  DemoFrame(kFrame);
  const RO50::TFrameCounts c = RO50::TRenderer::GetInstance()->GetLastFrameCounts();
  const double cpu = RO50::pfThreadCpuMs() - c0 - c.drawCpuMs;
  gWorstCounts.bytesUploaded = std::max(gWorstCounts.bytesUploaded, c.bytesUploaded);
  gWorstCounts.pixelsReadBack = std::max(gWorstCounts.pixelsReadBack, c.pixelsReadBack);
  const uint64_t resident = ResidentBytes();
  if (resident > gPeak.resident) {
    const struct mallinfo2 heap = mallinfo2();
    gPeak = {resident, heap.uordblks + heap.hblkhd, heap.hblkhd, heap.fordblks, heap.keepcost,
             c.devicePictureBytes, c.deviceTargetBytes, 0, gDoing};
    if (const cGameController* controller = gApplication->gameController)
      gPeak.exitPictures = controller->exitPictures.HeldBytes();
  }
  gMostResident = std::max(gMostResident, resident);
  gPlaceResident = std::max(gPlaceResident, resident);
  if (const cGameController* controller = gApplication->gameController) {
    // The step's pictures go up at the frame's end: that is the step's work too.
    const double stepCpu =
        controller->exitPictures.LastStepCpuMs() + RO50::TTexture::LastFrameEndSendCpuMs();
    gMostReadAheadMs = std::max(gMostReadAheadMs, controller->exitPictures.LastStepMs());
    gMostReadAheadCpuMs = std::max(gMostReadAheadCpuMs, stepCpu);
    gPlaceReadAheadCpuMs = std::max(gPlaceReadAheadCpuMs, stepCpu);
  }
  std::this_thread::sleep_until(t0 + std::chrono::microseconds(16667));
  return cpu;
}

// The worst frame of what a click does (its own time counted in the first frame) and the
// frames that follow it, each shown to after(frame, cpu) once played; KS_TRACE names those
// over 2 ms.
template <class tClick, class tAfter = void (*)(int, double)>
double Play(tClick&& click, int frames, const std::string& what,
            tAfter&& after = [](int, double) {}) {
  const double c0 = RO50::pfThreadCpuMs();
  click();
  const double clicked = RO50::pfThreadCpuMs() - c0;
  double w = 0;
  for (int i = 0; i < frames; ++i) {
    const double f = Frame() + (i == 0 ? clicked : 0);
    after(i, f);
    if (getenv("KS_TRACE") && f > 2)
      fprintf(stderr, "%s, frame %d: %.1f ms\n", what.c_str(), i, f);
    w = std::max(w, f);
  }
  return w;
}

// What one exit of the walk measured, over the walks.
struct stExitFigures {
  std::string from, to;
  int moved = -1, in = -1;  // the worst of the walks
  std::vector<double> autosaveMs;
  bool pointed = false;  // the pointer rested on a door that leads there
  // In the room left, the most of the walks.
  uint64_t heldAhead = 0, resident = 0;
  double readAheadCpuMs = 0;
  // The place entered: its entry frame and the worst frame from the click on, the worst of
  // the walks.
  double entryCpuMs = 0, wayInCpuMs = 0;
  // The frame that made the autosave (-1: none), and its CPU time, the worst of the walks.
  int savedAt = -1;
  double saveFrameCpuMs = 0;
};

constexpr double kMiB = 1024.0 * 1024.0;
// A door's room is on time when it comes in at most this long after its transition's own time.
constexpr double kOnTimeMs = 100;

// What the resident set held at its peak since gPeak was last cleared.
void PrintResidentPeak() {
  printf("  resident peak %.0f MiB: C heap in use %.0f MiB (%.0f MiB of it large blocks mapped "
         "alone), free in the heap %.0f MiB (%.0f MiB of it the main heap's top); the device's "
         "pictures %.0f MiB and drawn-into textures %.0f MiB; the exits' pictures held %.0f MiB%s%s\n",
         double(gPeak.resident) / kMiB, double(gPeak.heapUsed) / kMiB,
         double(gPeak.heapMapped) / kMiB, double(gPeak.heapFree) / kMiB,
         double(gPeak.heapTop) / kMiB, double(gPeak.devicePictures) / kMiB,
         double(gPeak.deviceTargets) / kMiB, double(gPeak.exitPictures) / kMiB,
         gPeak.where.empty() ? "" : "; ", gPeak.where.c_str());
  fflush(stdout);
}

void PrintExitFigures(const char* name, int walk, int stay, bool tour,
                      const std::vector<stStep>& steps, const std::vector<stExitFigures>& exits) {
  if (walk == kQuickClick)
    printf("%s: frames from the click (frame 0), 0.5 s after arriving, the pointer on the door",
           name);
  else
    printf("%s: frames from the click (frame 0), after %d s in the room%s", name, stay,
           walk == kNoReadAhead ? ", nothing read ahead" : "");
  printf("%s\n", tour ? ", every room of the gallery" : "");
  for (size_t i = 0; i < exits.size() && i < steps.size(); ++i) {
    std::vector<double> ms = exits[i].autosaveMs;
    std::sort(ms.begin(), ms.end());
    const stStep& s = steps[i];
    printf("  %-11s -> %-11s %-11s first move at frame %2d, in at frame %2d, autosave %.2f ms CPU,"
           " held ahead %5.1f MiB, resident %5.1f MiB, longest read-ahead step %5.2f ms CPU%s\n",
           exits[i].from.c_str(), s.location,
           s.direction ? "(slide)" : s.fade > 0 ? "(fade)" : "(fade of 0)", exits[i].moved,
           exits[i].in, ms.empty() ? 0.0 : ms[ms.size() / 2], double(exits[i].heldAhead) / kMiB,
           double(exits[i].resident) / kMiB, exits[i].readAheadCpuMs,
           walk == kQuickClick && !exits[i].pointed ? " (no door leads there)" : "");
    printf("    %-22s entry frame %5.1f ms CPU, worst frame of the way in %5.1f ms CPU",
           ("'" + exits[i].to + "' entered:").c_str(), exits[i].entryCpuMs, exits[i].wayInCpuMs);
    if (exits[i].savedAt >= 0)
      printf(", autosave in frame %d (%.1f ms CPU)", exits[i].savedAt, exits[i].saveFrameCpuMs);
    printf("\n");
  }
  fflush(stdout);
}

// A walk's controller let go, with the states' hold on it.
void EndWalk(std::unique_ptr<cGameController>& controller) {
  LetGoOfDemoStates();
  gApplication->gameController = nullptr;
  controller.reset();
}

// The walk's steps: kWalk, or for the tour with the gallery's rooms (read from its tree, in
// its order; the way back left out) in the place of those kWalk visits.
std::vector<stStep> TourSteps(const cObject& gallery) {
  std::vector<stStep> steps(std::begin(kWalk), std::begin(kWalk) + kGalleryStep + 1);
  for (const std::string& id : cExitPictures::ExitsOf(gallery, kWalk[kGalleryStep - 1].location)) {
    if (id == kWalk[kGalleryStep - 1].location) continue;
    // The ids live in the static list below for the rest of the program.
    static std::vector<std::unique_ptr<std::string>> names;
    names.push_back(std::make_unique<std::string>(id));
    steps.push_back({names.back()->c_str(), 0.4f, 0.6f, 0, {}});
    steps.push_back({kGallery, 0, 0.6f, 1, {}});
  }
  steps.insert(steps.end(), std::begin(kWalk) + kRoomsEnd, std::end(kWalk));
  return steps;
}

// Rests the pointer on the centre of the current room's door to id; false when none leads
// there (the pointer goes to a corner).
bool RestPointerOn(cGameController& controller, const std::string& id) {
  stIntPoint& pointer = gApplication->inputManager->pointer;
  pointer = {0, 0};
  cObject* root = controller.GetCurrentLocationRoot();
  if (!root) return false;
  for (const cExitPictures::stDoor& door : cExitPictures::DoorsOf(*root, controller.previousLocationId)) {
    if (door.id != id) continue;
    const auto b = door.door->GetBounds(false);
    const RO50::TVec2 at = root->GetPosition();
    pointer = {int32_t((b.left + b.right) / 2 - at.x), int32_t((b.top + b.bottom) / 2 - at.y)};
    return true;
  }
  return false;
}

void BM_LocationSwitchLongestFrame(benchmark::State& state) {
  static stPlayer player;
  // The arguments: threads that decode pictures ahead (the game has two with a display), and
  // how the player walks.
  RO50::TTexture::SetDecodeWorkers(int(state.range(0)));
  const int walk = int(state.range(1));
  const int staySeconds = int(state.range(2));
  const bool tour = state.range(3) != 0;
  if (!gApplication->inputManager) gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
  // The worst frame of each walk; the median over the walks keeps a stall of the shared
  // machine out of the figure.
  std::vector<double> worst;
  gWorstCounts = {};
  gMostResident = 0;
  gPeak = {};
  gMostReadAheadMs = 0;
  gMostReadAheadCpuMs = 0;
  std::vector<stStep> steps(std::begin(kWalk), std::end(kWalk));
  std::vector<stExitFigures> exits;
  uint64_t mostHeld = 0;
  double worstEntry = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto controller = LoadDemoController();
    if (walk == kNoReadAhead) controller->exitPictures.SetBudget(0);
    gApplication->active = true;
    gApplication->currentState = nullptr;
    gApplication->inputManager->pointer = {0, 0};
    state.ResumeTiming();
    double w = 0;
    controller->GotoLocation(kMenu, 0, 0, 0);
    for (int i = 0; i < 30; ++i) w = std::max(w, Frame());
    // Frames played since the arrival (the exit's frames of the step before included).
    int sinceArrival = 30;
    gPlaceResident = 0;
    gPlaceReadAheadCpuMs = 0;
    for (size_t step = 0; step < steps.size(); ++step) {
      if (exits.size() < steps.size()) exits.resize(steps.size());
      // A copy: the tour replaces the steps once it stands in the gallery.
      const stStep s = steps[step];
      stExitFigures& figures = exits[step];
      gDoing = "in " + controller->GetCurrentLocationName() + " and on to " + s.location;
      // The room stands for its stay before its exit is clicked, or 0.5 s from its arrival.
      // A quick click comes once the room takes clicks (it has come in whole).
      const int stay = walk == kQuickClick ? std::max(0, 30 - sinceArrival) : 60 * staySeconds;
      uint64_t held = 0;
      for (int i = 0; i < stay || (walk == kQuickClick && controller->IsSwitching()); ++i) {
        w = std::max(w, Frame());
        held = std::max(held, controller->exitPictures.HeldBytes());
      }
      mostHeld = std::max(mostHeld, held);
      figures.heldAhead = std::max(figures.heldAhead, held);
      figures.resident = std::max(figures.resident, gPlaceResident);
      figures.readAheadCpuMs = std::max(figures.readAheadCpuMs, gPlaceReadAheadCpuMs);
      figures.from = controller->GetCurrentLocationName();
      figures.to = s.location;
      const std::string from = figures.from;
      int moved = -1, in = -1, savedAt = -1;
      double entry = 0, wayIn = 0, saveFrame = 0;
      int saves = controller->saveCount;
      // The exit's click runs in a frame: the request is part of it.
      const auto exit = [&] {
        controller->GotoLocation(s.location, s.fade, s.appear, s.direction);
      };
      const auto watch = [&](int frame, double cpu) {
        wayIn = std::max(wayIn, cpu);
        if (savedAt < 0 && controller->saveCount != saves) {
          savedAt = frame;
          saveFrame = cpu;
        }
        saves = controller->saveCount;
        if (moved < 0 && SwitchHasMoved(*controller)) moved = frame;
        if (in < 0 && controller->GetCurrentLocationName() != from) {
          in = frame;
          entry = cpu;
          gPlaceResident = 0;
          gPlaceReadAheadCpuMs = 0;
          // The pointer rests on the next exit's door from the arrival on.
          if (walk == kQuickClick && step + 1 < steps.size())
            exits[step + 1].pointed = RestPointerOn(*controller, steps[step + 1].location);
        }
      };
      // A quick click's room is clicked 0.5 s after its arrival: the exit's frames end there.
      const int frames = walk == kQuickClick ? 33 : kExitFrames;
      w = std::max(w, Play(exit, frames, s.location, watch));
      sinceArrival = in < 0 ? 0 : frames - 1 - in;
      // Not within the frames played: counted as all of them.
      figures.moved = std::max(figures.moved, moved < 0 ? frames : moved);
      figures.in = std::max(figures.in, in < 0 ? frames : in);
      figures.entryCpuMs = std::max(figures.entryCpuMs, entry);
      figures.wayInCpuMs = std::max(figures.wayInCpuMs, wayIn);
      figures.savedAt = savedAt;
      figures.saveFrameCpuMs = std::max(figures.saveFrameCpuMs, saveFrame);
      worstEntry = std::max(worstEntry, entry);
      figures.autosaveMs.push_back(controller->lastAutosaveCpuMs);
      // The tour goes through every room of the gallery, found once it stands.
      if (tour && step == kGalleryStep && steps.size() == std::size(kWalk)) {
        const cObject* gallery = controller->GetCurrentLocationRoot();
        if (!gallery || controller->GetCurrentLocationName() != kGallery) {
          state.SkipWithError("the walk did not reach the gallery");
          return;
        }
        steps = TourSteps(*gallery);
      }
      cObject* root = controller->GetCurrentLocationRoot();
      for (const char* name : s.clicks) {
        cObject* object = root ? root->FindChild(name, true) : nullptr;
        if (!object) {
          state.SkipWithError("an object the walk clicks is missing");
          return;
        }
        w = std::max(w, Play([&] { object->OnEvent(OnMouseClick, false); }, 40,
                             std::string(name) + " clicked"));
      }
      cObject* closeup = root ? root->ResolveReference(kCloseUp) : nullptr;
      if (!closeup) continue;
      for (bool show : {true, false})
        w = std::max(w, Play([&] { closeup->SetVisible(show, 0, false); }, 30,
                             std::string(kCloseUp) + (show ? " shown" : " hidden")));
    }
    worst.push_back(w);
    state.PauseTiming();
    EndWalk(controller);
    state.ResumeTiming();
  }
  std::sort(worst.begin(), worst.end());
  int mostFrames = 0;
  for (const stExitFigures& e : exits) mostFrames = std::max(mostFrames, e.moved);
  state.counters["max_frame_cpu_ms"] = worst.empty() ? 0 : worst[worst.size() / 2];
  state.counters["max_frame_upload_kb"] = double(gWorstCounts.bytesUploaded) / 1024;
  state.counters["max_frame_readback_px"] = double(gWorstCounts.pixelsReadBack);
  state.counters["max_click_to_move_frames"] = mostFrames;
  state.counters["exit_pictures_mb"] = double(mostHeld) / kMiB;
  state.counters["max_rss_mb"] = double(gMostResident) / kMiB;
  state.counters["max_read_ahead_ms"] = gMostReadAheadMs;
  state.counters["max_read_ahead_cpu_ms"] = gMostReadAheadCpuMs;
  state.counters["max_entry_frame_cpu_ms"] = worstEntry;
  const std::string name = std::string(RO50::GfxBackend().IsReal() ? "OpenGL" : "null back-end") +
                           ", decode workers " + std::to_string(state.range(0));
  PrintExitFigures(name.c_str(), walk, staySeconds, tour, steps, exits);
  PrintResidentPeak();
}
BENCHMARK(BM_LocationSwitchLongestFrame)
    ->Args({0, kStay, 2, 0})
    ->Args({2, kStay, 2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Every door of the gallery, each clicked as a player would (its own handler, its own fade or
// slide) after the gallery has stood 2 s since it came in whole, every chapter open: the
// gallery is reached through the hall, the study, the garden and the lab, and each room is
// left again for the gallery as soon as it has come in. A few minutes where the tour takes a
// quarter of an hour. The arguments are the decode workers and the frames the pointer rests on
// the door before the click, at the end of the stay (a player's pointer comes to the door; 0:
// it stays in a corner and the door is clicked from there). Each door's first moving frame
// (the click's frame is 0), the frame that shows its room, the room's entry frame's CPU time,
// and whether its pictures were held ahead at the click are printed; max_click_to_move_frames
// is the latest first move, max_wait_ms the longest a room came in after its transition's own
// time (a fade's fade-out; a slide's request and tree frames), doors_late how many came in
// more than 100 ms after it, max_entry_frame_cpu_ms the costliest entry frame and
// exit_pictures_mb the most held ahead; a line tells whether every door was on time (within
// 100 ms) within the 32 MiB. Last, what the resident set held at its peak, as in the walk above
// (max_rss_mb).
// Before the doors, once the gallery has stood 2 s with the pointer in a corner, the pointer
// sweeps across every door and back, kSweepPixels a frame (a frame or a few on each door, as
// a moving pointer crosses them): sweep_rooms_lost counts the rooms held (or being made)
// before the sweep that are not held (nor still being made) after it.
// The pointer's pace in the sweep across the gallery's doors (60 to 120 pixels wide and
// tall): 1-5 frames on each.
constexpr float kSweepPixels = 24;

// Moves the pointer from where it stands through each point in turn, kSweepPixels a frame, a
// frame played at each position.
template <class tFrame>
void SweepPointer(const std::vector<stIntPoint>& points, tFrame&& frame) {
  stIntPoint& pointer = gApplication->inputManager->pointer;
  for (const stIntPoint& to : points) {
    const float x0 = float(pointer.x), y0 = float(pointer.y);
    const float dx = float(to.x) - x0, dy = float(to.y) - y0;
    // Where it stands already, it plays no frame: a pointer that stops is at rest.
    const int steps = int(std::ceil(std::hypot(dx, dy) / kSweepPixels));
    for (int i = 1; i <= steps; ++i) {
      const float t = float(i) / float(steps);
      pointer = {int32_t(std::lround(x0 + dx * t)), int32_t(std::lround(y0 + dy * t))};
      frame();
    }
  }
}

void BM_GalleryDoorsAfterAStay(benchmark::State& state) {
  static stPlayer player;
  RO50::TTexture::SetDecodeWorkers(int(state.range(0)));
  const int hoverFrames = int(state.range(1));
  if (!gApplication->inputManager) gApplication->inputManager = std::make_unique<cDrawnCursorInput>();
  struct stDoorFigures {
    std::string id;
    int moved = -1, in = -1;  // the worst of the walks
    int ownFrames = 0;        // the frames its transition takes before the room is in
    double entryCpuMs = 0;    // the worst of the walks
    bool heldAhead = true;    // in every walk
  };
  std::vector<stDoorFigures> doors;
  gWorstCounts = {};
  gMostReadAheadCpuMs = 0;
  gPeak = {};
  uint64_t mostHeld = 0;
  int sweepLost = 0;
  std::string sweepReport;
  // Frames until the switch under way is over (10 s of game time at most).
  const auto settle = [&](cGameController& c) {
    for (int i = 0; i < 600 && c.IsSwitching(); ++i) {
      Frame();
      mostHeld = std::max(mostHeld, c.exitPictures.HeldBytes());
    }
  };
  for (auto _ : state) {
    state.PauseTiming();
    auto controller = LoadDemoController();
    gApplication->active = true;
    gApplication->currentState = nullptr;
    gApplication->inputManager->pointer = {0, 0};
    for (const char* chapter : {"chapter2_open", "chapter3_open", "chapter4_open"})
      controller->SetFlag(chapter, true);
    state.ResumeTiming();
    gDoing = "on the way to the gallery";
    controller->GotoLocation(kMenu, 0, 0, 0);
    settle(*controller);
    for (size_t step = 0; step <= kGalleryStep; ++step) {
      const stStep& s = kWalk[step];
      controller->GotoLocation(s.location, s.fade, s.appear, s.direction);
      settle(*controller);
    }
    cObject* gallery = controller->GetCurrentLocationRoot();
    if (!gallery || controller->GetCurrentLocationName() != kGallery) {
      state.SkipWithError("the walk did not reach the gallery");
      return;
    }
    const std::string wayBack = kWalk[kGalleryStep - 1].location;
    std::vector<std::string> ids;
    for (const cExitPictures::stDoor& door : cExitPictures::DoorsOf(*gallery, wayBack))
      if (door.id != wayBack && door.id != "ending") ids.push_back(door.id);  // the ending leaves the play
    if (doors.empty())
      for (const std::string& id : ids) doors.push_back({id});
    // The sweep: the gallery stands 2 s, the pointer in a corner; what is held (and being
    // made) then is still there once the pointer has crossed every door and come back.
    {
      gDoing = "sweeping across the gallery's doors";
      cExitPictures& ahead = controller->exitPictures;
      for (int i = 0; i < 120; ++i) Frame();
      std::vector<std::string> before;
      for (const std::string& id : ahead.Likeliest())
        if (ahead.Holds(id) || ahead.Making() == id) before.push_back(id);
      const std::string making = ahead.Making();
      std::vector<stIntPoint> path;
      const RO50::TVec2 at = gallery->GetPosition();
      for (const cExitPictures::stDoor& door : cExitPictures::DoorsOf(*gallery, wayBack)) {
        const auto b = door.door->GetBounds(false);
        path.push_back({int32_t((b.left + b.right) / 2 - at.x), int32_t((b.top + b.bottom) / 2 - at.y)});
      }
      for (size_t i = path.size(); i-- > 0;) path.push_back(path[i]);
      path.push_back({0, 0});
      int sweepFrames = 0;
      SweepPointer(path, [&] {
        Frame();
        ++sweepFrames;
        mostHeld = std::max(mostHeld, ahead.HeldBytes());
      });
      std::string lost;
      for (const std::string& id : before)
        if (!ahead.Holds(id) && ahead.Making() != id) {
          ++sweepLost;
          lost += " " + id;
        }
      sweepReport = "the pointer swept across " + std::to_string(path.size() / 2) +
                    " doors and back in " + std::to_string(sweepFrames) + " frames: " +
                    std::to_string(before.size()) + " rooms held or being made before" +
                    (making.empty() ? "" : " (" + making + " being made)") + ", " +
                    (lost.empty() ? "all still there after" : "lost:" + lost);
    }
    for (stDoorFigures& figures : doors) {
      cObject* door = nullptr;
      for (const cExitPictures::stDoor& d : cExitPictures::DoorsOf(*gallery, wayBack))
        if (d.id == figures.id) door = d.door;
      if (!door) {
        state.SkipWithError("a door of the gallery is missing");
        return;
      }
      gApplication->inputManager->pointer = {0, 0};
      gDoing = "in the gallery before the door to " + figures.id;
      for (int i = 0; i < 120; ++i) {
        if (i == 120 - hoverFrames) RestPointerOn(*controller, figures.id);
        Frame();
        mostHeld = std::max(mostHeld, controller->exitPictures.HeldBytes());
      }
      figures.heldAhead = figures.heldAhead && controller->exitPictures.Holds(figures.id);
      int moved = -1, in = -1;
      double entry = 0;
      // A fade's room is in on the frame after its fade-out; a slide's after its request's
      // frame and its tree's.
      const auto click = [&] {
        door->OnEvent(OnMouseClick, false);
        figures.ownFrames =
            controller->scrollDirection != 0 || controller->fadeOutTime <= 0.001f
                ? 2
                : int(std::ceil(controller->fadeOutTime * 60 - 0.01f)) + 1;
      };
      gDoing = "through the door to " + figures.id;
      Play(click, 120, figures.id,
           [&](int frame, double cpu) {
             if (moved < 0 && SwitchHasMoved(*controller)) moved = frame;
             if (in < 0 && controller->GetCurrentLocationName() == figures.id) {
               in = frame;
               entry = cpu;
             }
           });
      figures.moved = std::max(figures.moved, moved < 0 ? 120 : moved);
      figures.in = std::max(figures.in, in < 0 ? 120 : in);
      figures.entryCpuMs = std::max(figures.entryCpuMs, entry);
      settle(*controller);
      gApplication->inputManager->pointer = {0, 0};
      gDoing = "back to the gallery from " + figures.id;
      controller->GotoLocation(kGallery, 0, 0.6f, 1);
      settle(*controller);
      if (controller->GetCurrentLocationName() != kGallery) {
        state.SkipWithError("the way back to the gallery failed");
        return;
      }
    }
    state.PauseTiming();
    EndWalk(controller);
    state.ResumeTiming();
  }
  int latest = 0, late = 0;
  double longestWait = 0, costliestEntry = 0;
  printf("%s, decode workers %d: the gallery's doors after 2 s there, every chapter open, %s\n",
         RO50::GfxBackend().IsReal() ? "OpenGL" : "null back-end", int(state.range(0)),
         hoverFrames > 0 ? ("the pointer on the door for the stay's last " +
                            std::to_string(hoverFrames) + " frames").c_str()
                         : "the pointer in a corner");
  for (const stDoorFigures& d : doors) {
    const double wait = std::max(0, d.in - d.ownFrames) * 1000.0 / 60;
    printf("  %-24s first move at frame %3d, in at frame %3d (%3.0f ms after its transition's "
           "own), entry frame %5.1f ms CPU%s\n",
           d.id.c_str(), d.moved, d.in, wait, d.entryCpuMs, d.heldAhead ? ", held ahead" : "");
    latest = std::max(latest, d.moved);
    longestWait = std::max(longestWait, wait);
    late += wait > kOnTimeMs ? 1 : 0;
    costliestEntry = std::max(costliestEntry, d.entryCpuMs);
  }
  const double heldMiB = double(mostHeld) / kMiB;
  printf("  %s: %d of %zu doors more than %.0f ms after their transition's own time (the "
         "longest %.0f ms), at most %.1f MiB held ahead (the budget %.0f MiB)\n",
         late == 0 && mostHeld <= cExitPictures::kBudgetBytes ? "ON TIME" : "LATE", late,
         doors.size(), kOnTimeMs, longestWait, heldMiB,
         double(cExitPictures::kBudgetBytes) / kMiB);
  printf("  sweep: %s\n", sweepReport.c_str());
  PrintResidentPeak();
  state.counters["max_click_to_move_frames"] = latest;
  state.counters["max_wait_ms"] = longestWait;
  state.counters["doors_late"] = late;
  state.counters["sweep_rooms_lost"] = sweepLost;
  state.counters["max_entry_frame_cpu_ms"] = costliestEntry;
  state.counters["exit_pictures_mb"] = heldMiB;
  state.counters["max_frame_upload_kb"] = double(gWorstCounts.bytesUploaded) / 1024;
  state.counters["max_read_ahead_cpu_ms"] = gMostReadAheadCpuMs;
  state.counters["max_rss_mb"] = double(gPeak.resident) / kMiB;
}
BENCHMARK(BM_GalleryDoorsAfterAStay)->Args({2, 30})->Unit(benchmark::kMillisecond)->Iterations(1);

// The same walk drawn through the OpenGL back-end on SDL's offscreen driver, as the game runs
// (registered last: the back-end stays for the rest of the program).
void BM_LocationSwitchLongestFrameGl(benchmark::State& state) {
  if (!StartOffscreenGl()) {
    state.SkipWithError("no OpenGL back-end");
    return;
  }
  BM_LocationSwitchLongestFrame(state);
}
BENCHMARK(BM_LocationSwitchLongestFrameGl)
    ->Args({0, kStay, 2, 0})
    ->Args({2, kStay, 2, 0})
    ->Args({2, kQuickClick, 2, 0})
    ->Args({2, kNoReadAhead, 2, 0})
    ->Args({2, kStay, 8, 0})
    ->Args({2, kNoReadAhead, 8, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
void BM_GalleryDoorsAfterAStayGl(benchmark::State& state) {
  if (!StartOffscreenGl()) {
    state.SkipWithError("no OpenGL back-end");
    return;
  }
  BM_GalleryDoorsAfterAStay(state);
}
// The pointer on the door for the stay's last half second, for its last 7 frames (a player's
// pointer reaches the door about 120 ms before the click: every room within 100 ms of its
// transition's own time, within the 32 MiB), and left in a corner.
BENCHMARK(BM_GalleryDoorsAfterAStayGl)
    ->Args({2, 30})
    ->Args({2, 7})
    ->Args({2, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// The tour takes 15-25 minutes: once, and only asked for (KS_BENCH_TOUR=1), so that the
// other walks keep `make bench` short.
const bool kTourRegistered = [] {
  const char* asked = getenv("KS_BENCH_TOUR");
  if (!asked || std::string(asked) != "1") return false;
  // The same tour on the null back-end (before the OpenGL one, which stays once started).
  benchmark::RegisterBenchmark("BM_LocationSwitchLongestFrame", BM_LocationSwitchLongestFrame)
      ->Args({2, kStay, 8, 1})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  benchmark::RegisterBenchmark("BM_LocationSwitchLongestFrameGl", BM_LocationSwitchLongestFrameGl)
      ->Args({2, kStay, 8, 1})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(1);
  return true;
}();

}  // namespace
