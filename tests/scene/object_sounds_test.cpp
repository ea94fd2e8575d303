// Object sounds on the null sound back-end: the clock only moves when a test steps it, so
// starts, ends and fades are exact. Definitions come from tests/fixtures/sound/defs ("click"
// 250 ms and "shared" 1 s in group "sound", "loop" a 1 s loop in group "sound", "voice" 1 s in
// group "vo", "fade_out" 10 s with kill_fade 1) and tests/fixtures/scene/object_sounds.xml
// ("ambience" a 10 s loop in group "sfx" with play_fade 2, "narration" 10 s in group "vo").
#include <gtest/gtest.h>

#include <functional>

#include "../media/sound_test_support.h"
#include "app/application.h"
#include "app/property_bag.h"
#include "media/sound.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "scene_test_support.h"

namespace {

// Puts a real sound manager, a plain scene host and a logging script behind the objects under
// test. The base class supplies the manager, the Step that moves its clock, and IsAlive, which
// tells whether the manager still holds a sound.
class ObjectSounds : public SoundManagerTest {
 protected:
  // The base class goes first because the manager is used right after it. The plain host is
  // replaced by a fresh one, so that locations or a modal stack set by an earlier test do not
  // carry over.
  void SetUp() override {
    SoundManagerTest::SetUp();
    m_manager.LoadDefinitions(std::string(KS_FIXTURES) + "/scene/object_sounds.xml");
    SetSceneHost(nullptr);
    PlainSceneHost() = cPlainSceneHost();
    SetEventScript(&m_script);
    gApplication->soundManager = &m_manager;
  }
  // Clears the global pointers to the fixture's own members before the base class takes its part
  // down, so nothing global still points at them afterwards.
  void TearDown() override {
    gApplication->soundManager = nullptr;
    SetEventScript(nullptr);
    PlainSceneHost() = cPlainSceneHost();
    SoundManagerTest::TearDown();
  }
  // The child is handed to the parent with AddChild and is not deleted by the tests; the returned
  // pointer is for access only. A caller may pass an object of its own instead of the plain one.
  static cObject* Child(cObject& parent, const std::string& name, cObject* child = nullptr) {
    if (!child) child = new cObject();
    child->SetName(name);
    parent.AddChild(child);
    return child;
  }
  // Starts a sound on the object and lets the manager start it.
  cSound* Start(cObject& o, const std::string& name) {
    // The arguments after the name are start (false stops), multiple, delay in seconds and
    // restart. With multiple set, a new instance is added even if the name is already playing,
    // which is why the last sound in the list is the one just asked for.
    o.PlaySound(name, true, true, 0, false);
    Step(0.f);
    return o.GetSounds().empty() ? nullptr : o.GetSounds().back();
  }
  // The cast is needed because the list is read through an accessor called on a non-const object;
  // nothing is changed here. Each match adds one, as a true comparison counts as 1.
  static int Count(const cObject& o, const std::string& name) {
    int n = 0;
    for (const cSound* s : const_cast<cObject&>(o).GetSounds()) n += s->GetId() == name;
    return n;
  }

  cTestEventScript m_script;
};

// A cut-scene player that records what the object asks of it.
struct cFakeCutscene : iCutscenePlayer {
  explicit cFakeCutscene(bool* deleted) : deleted(deleted) {}
  ~cFakeCutscene() override { *deleted = true; }
  bool IsPaused() const override { return false; }
  float GetElapsed() const override { return 0; }
  void SetElapsed(float) override {}
  float GetDuration() const override { return 100; }
  void UpdateSubtitles(float) override {}
  void SetVoiceOverPaused(bool pause) override { voicePauses.push_back(pause); }
  bool* deleted;
  // One entry for each call, in order, so a test can check how often the pause was passed on as
  // well as its last value.
  std::vector<bool> voicePauses;
};

TEST_F(ObjectSounds, DelayedSoundStartsWhenItsDelayHasRunOut) {
  cObject o;
  o.PlaySound("click", true, true, 1.5f, false);
  // The delay of 1.5 s counts down with the object's own updates: 0.5 s is left after this one,
  // and the next update of 0.6 s uses it up.
  o.Update(1.0f);
  EXPECT_TRUE(o.GetSounds().empty());
  ASSERT_EQ(o.GetDelayedSounds().size(), 1u);
  EXPECT_FLOAT_EQ(o.GetDelayedSounds()[0].delay, 0.5f);
  o.Update(0.6f);
  EXPECT_TRUE(o.GetDelayedSounds().empty());
  ASSERT_EQ(o.GetSounds().size(), 1u) << "started during the second update";
  cSound* s = o.GetSounds()[0];
  EXPECT_EQ(s->GetOwner(), &o);
  // PlaySound only asks for the sound. The manager starts it on its next step, and a step of zero
  // length does so without moving the clock.
  Step(0.f);
  EXPECT_TRUE(s->IsChannelPlaying());

  // A delay without multiple is no delay: the sound is asked for at once.
  cObject single;
  single.PlaySound("click", true, false, 1.5f, false);
  EXPECT_TRUE(single.GetDelayedSounds().empty());
  EXPECT_EQ(single.GetSounds().size(), 1u);
}

TEST_F(ObjectSounds, PendingSoundsStartWithTheResources) {
  cObject o;
  // The names are placed in the pending list directly, as loading a saved state would do, and wait
  // there until the resources are loaded.
  o.GetPendingSounds() = {"loop", "loop"};
  o.LoadResources();
  EXPECT_TRUE(o.GetPendingSounds().empty());
  EXPECT_EQ(Count(o, "loop"), 1) << "a pending name starts once (multiple false)";
}

TEST_F(ObjectSounds, SameNameAgainRestartsOrAddsAsAsked) {
  struct stCase {
    const char* what;
    bool multiple, restart;
    int instances;
    bool restarted;
  };
  const stCase cases[] = {
      {"playing, no restart: only found", false, false, 1, false},
      {"playing, restart: the first starts again", false, true, 1, true},
      {"multiple: a second instance", true, false, 2, false},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    cObject o;
    cSound* first = Start(o, "shared");  // 1 s
    // The sound is now 0.6 s into its one second. A further 0.6 s makes 1.2 s, past the end unless
    // it was started again.
    Step(0.6f);
    o.PlaySound("shared", true, c.multiple, 0, c.restart);
    Step(0.f);
    EXPECT_EQ(Count(o, "shared"), c.instances);
    // In all three cases the first sound keeps its place at the front: a restart reuses it, and a
    // second instance is added behind it.
    EXPECT_EQ(o.GetSounds()[0], first);
    // Started again from the beginning, the sound still plays 0.6 s later; otherwise its one
    // second is over and the manager has let it go.
    Step(0.6f);
    EXPECT_EQ(IsAlive(first), c.restarted);
  }
}

TEST_F(ObjectSounds, ASoundThatStoppedIsStartedAgainNotDoubled) {
  cObject o;
  cSound* s = Start(o, "shared");
  m_manager.StopGroup("sound");  // the channel ends; the sound stays until the next update
  ASSERT_FALSE(s->IsChannelPlaying());
  // With multiple false the ended sound is found by name and its channel is started again, so the
  // count stays at one and the pointer is the same.
  o.PlaySound("shared", true, false, 0, false);
  EXPECT_EQ(Count(o, "shared"), 1);
  EXPECT_TRUE(s->IsChannelPlaying());
  // A manager update lets go of sounds that have ended, so this step shows that the restarted one
  // is no longer taken for ended.
  Step(0.1f);
  EXPECT_EQ(o.GetSounds(), std::vector<cSound*>{s}) << "alive again, not ended";
}

TEST_F(ObjectSounds, EngineOffMakesOnlyLoopsAndUnknownNamesMakeNothing) {
  cObject o;
  m_manager.SetEngineEnabled(false);
  o.PlaySound("click", true, false, 0, false);
  EXPECT_TRUE(o.GetSounds().empty());
  o.PlaySound("loop", true, false, 0, false);
  EXPECT_EQ(Count(o, "loop"), 1) << "a loop is made so that it runs once sound is back";
  m_manager.SetEngineEnabled(true);
  o.PlaySound("nonesuch", true, true, 0, false);
  // Only the loop from before is in the list; the unknown name adds nothing and is named in the
  // debug output.
  EXPECT_EQ(o.GetSounds().size(), 1u);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("nonesuch"), std::string::npos);

  gApplication->soundManager = nullptr;
  cObject silent;
  silent.PlaySound("click", true, true, 0, false);
  // The stop path is tried without a manager too, not just the start path.
  silent.PlaySound("click", false, false, 0, false);
  EXPECT_TRUE(silent.GetSounds().empty()) << "no manager, no sound, no crash";
}

TEST_F(ObjectSounds, StopByNameCleansEveryListAndReportsNoEnd) {
  cLoggingObject o;
  cSound* click = Start(o, "click");
  cSound* loop = Start(o, "loop");
  // A paused sound stays in the list of sounds and is entered in the paused list as well. With the
  // delayed requests below, both names are then present in all three lists.
  o.PauseNonVoiceSounds();
  ASSERT_EQ(o.GetPausedSounds().size(), 2u);
  o.PlaySound("click", true, true, 2.f, false);
  o.PlaySound("loop", true, true, 2.f, false);
  // The first flag is false, so this stops the sound. Only "click" may leave the three lists;
  // "loop" has to remain in each of them.
  o.PlaySound("click", false, false, 0, false);
  EXPECT_EQ(o.GetSounds(), std::vector<cSound*>{loop});
  EXPECT_EQ(o.GetPausedSounds(), std::vector<cSound*>{loop});
  ASSERT_EQ(o.GetDelayedSounds().size(), 1u);
  EXPECT_EQ(o.GetDelayedSounds()[0].name, "loop");
  Step(0.1f);
  EXPECT_FALSE(IsAlive(click)) << "released and deleted by the manager";
  EXPECT_EQ(o.Count(OnSoundEnd), 0) << "a stop is not an end";

  o.PlaySound("voice", false, false, 0, false);  // nothing of that name: nothing changes
  EXPECT_EQ(o.GetSounds().size(), 1u);
}

TEST_F(ObjectSounds, AnEndedSoundFiresOnSoundEndOnceAndLeavesTheLists) {
  cLoggingObject o;
  cSound* s = Start(o, "click");  // 250 ms
  // 0.2 s lies before the end of the 250 ms sound and the next 0.1 s passes it. The last step
  // makes sure that the event is not raised again.
  Step(0.2f);
  EXPECT_EQ(o.Count(OnSoundEnd), 0);
  Step(0.1f);
  EXPECT_EQ(o.Count(OnSoundEnd), 1);
  EXPECT_FALSE(IsAlive(s));
  EXPECT_TRUE(o.GetSounds().empty());
  Step(0.1f);
  EXPECT_EQ(o.Count(OnSoundEnd), 1);
}

TEST_F(ObjectSounds, AGroupStopEndsAPausedSoundAndItLeavesBothLists) {
  cLoggingObject o;
  cSound* s = Start(o, "click");
  o.PauseNonVoiceSounds();
  ASSERT_EQ(o.GetPausedSounds(), std::vector<cSound*>{s});
  // A group stop comes from the manager, not from the object, so it counts as an end and raises
  // OnSoundEnd, unlike stopping by name through PlaySound.
  m_manager.StopGroup("sound");
  Step(0.f);
  EXPECT_FALSE(IsAlive(s));
  EXPECT_TRUE(o.GetSounds().empty());
  EXPECT_TRUE(o.GetPausedSounds().empty());
  EXPECT_EQ(o.Count(OnSoundEnd), 1);
  o.ResumePausedSounds();  // nothing dangling to resume
}

TEST_F(ObjectSounds, StopAllReleasesEverythingAndDropsTheCutscene) {
  cObject o;
  cSound* fading = Start(o, "fade_out");  // kill_fade 1
  Start(o, "click");
  o.PlaySound("click", true, true, 3.f, false);
  // Together with the delayed request, this fills the playing, paused and delayed lists, so that
  // StopAllSounds has something to clear in each.
  o.PauseNonVoiceSounds();
  bool deleted = false;
  o.SetCutscenePlayer(std::make_unique<cFakeCutscene>(&deleted));
  o.StopAllSounds();
  EXPECT_TRUE(o.GetSounds().empty());
  EXPECT_TRUE(o.GetPausedSounds().empty());
  EXPECT_TRUE(o.GetDelayedSounds().empty());
  EXPECT_TRUE(deleted);
  // The object has let go of the sound, but the manager still holds it for its kill_fade of 1 s:
  // it is alive after 0.5 s and gone after 1.1 s.
  EXPECT_TRUE(fading->IsStopRequested());
  Step(0.5f);
  EXPECT_TRUE(IsAlive(fading)) << "the manager lets it fade out";
  Step(0.6f);
  EXPECT_FALSE(IsAlive(fading));
  EXPECT_TRUE(m_manager.GetActiveSounds().empty());
}

// A track whose subtitle step runs a script on its owner, as an icon's OnShow may.
struct cScriptedCutscene : cFakeCutscene {
  using cFakeCutscene::cFakeCutscene;
  void UpdateSubtitles(float) override {
    // An empty std::function throws when called, so a track without a script does nothing here.
    if (script) script();
  }
  std::function<void()> script;
};

TEST_F(ObjectSounds, ATrackDroppedDuringItsOwnStepDiesAfterIt) {
  for (bool replace : {false, true}) {
    SCOPED_TRACE(replace ? "PlayVOFromCutscene" : "StopSounds");
    // Both flags are declared before the object, so they still exist when its destructor deletes a
    // player it holds and that player writes to its flag.
    bool deleted = false, replacementDeleted = false;
    cObject o;
    auto track = std::make_unique<cScriptedCutscene>(&deleted);
    bool aliveInside = false;
    track->script = [&] {
      if (replace) {
        // The running track is dropped first and a new one set after it, still inside the old
        // track's step. Deleting the old one at once would destroy the function being executed.
        o.SetCutscenePlayer(nullptr);
        o.SetCutscenePlayer(std::make_unique<cFakeCutscene>(&replacementDeleted));
      } else {
        o.StopAllSounds();
      }
      // Read before the step returns, so it records whether the track outlived its own removal for
      // as long as it was running.
      aliveInside = !deleted;
    };
    o.SetCutscenePlayer(std::move(track));
    o.Update(0.1f);
    EXPECT_TRUE(aliveInside) << "not deleted while its step runs";
    EXPECT_TRUE(deleted) << "deleted once the step has returned";
    // After a replacement the new player is still in place; after a plain stop there is none. The
    // delayed deletion must not reach the new player either.
    EXPECT_EQ(o.GetCutscenePlayer() != nullptr, replace);
    EXPECT_FALSE(replacementDeleted);
  }
}

TEST_F(ObjectSounds, ADeletedObjectsSoundsStopWithoutReportingBack) {
  cSound* fading = nullptr;
  {
    // The inner scope destroys the object while its sound is playing. The sound belongs to the
    // manager and fades out over 1 s, so its owner has to be cleared for the end not to be
    // reported to a deleted object.
    cLoggingObject o;
    fading = Start(o, "fade_out");
  }
  EXPECT_TRUE(fading->IsStopRequested());
  EXPECT_EQ(fading->GetOwner(), nullptr);
  Step(1.1f);
  EXPECT_FALSE(IsAlive(fading));
}

TEST_F(ObjectSounds, PauseSoundsFollowsTheTreeAndTheVoiceOver) {
  cObject root;
  cObject* child = Child(root, "child");
  cSound* own = Start(root, "loop");
  cSound* below = Start(*child, "voice");
  bool deleted = false;
  auto cutscene = std::make_unique<cFakeCutscene>(&deleted);
  // The unique_ptr is moved into the object, so a plain pointer is kept to read the recorded
  // calls.
  cFakeCutscene* player = cutscene.get();
  root.SetCutscenePlayer(std::move(cutscene));

  // The second flag tells whether the children are included. The player is told on each of the
  // three calls, whatever that flag says.
  root.PauseSounds(true, false);
  EXPECT_TRUE(own->IsPaused());
  EXPECT_FALSE(below->IsPaused()) << "not recursive";
  root.PauseSounds(true, true);
  EXPECT_TRUE(below->IsPaused()) << "voice-over too: this pause spares nothing";
  root.PauseSounds(false, true);
  EXPECT_FALSE(own->IsPaused());
  EXPECT_FALSE(below->IsPaused());
  EXPECT_EQ(player->voicePauses, (std::vector<bool>{true, true, false}));
  EXPECT_TRUE(root.GetPausedSounds().empty()) << "not the modal pause's list";
}

// A location root "loc" with an ambience and a voice-over on a scene object, and a visible
// modal popup with a sound of its own.
TEST_F(ObjectSounds, AModalPausesAllButVoiceOverAndClosingItResumesWithPlayFade) {
  cObject loc;
  loc.SetName("loc");
  // Registering the object and making it the location root is what exempts its own sounds from the
  // modal pause checked below.
  PlainSceneHost().locations = {{"loc", &loc}};
  PlainSceneHost().locationRoot = &loc;
  cObject* scene = Child(loc, "scene");
  cObject* popup = Child(loc, "popup");
  popup->SetModal(true);
  cSound* ambience = Start(*scene, "ambience");
  cSound* voice = Start(*scene, "narration");
  cSound* rootSound = Start(loc, "loop");
  cSound* popupSound = Start(*popup, "loop");
  // Two seconds match the play_fade of "ambience", so it has reached full volume and the drop to
  // silence can be measured.
  Step(2.f);
  ASSERT_FLOAT_EQ(ambience->GetChannelVolume(), 1.f);

  // Pushes the visible popup onto the modal stack, which also pauses the sounds behind it. Each
  // object notes in its paused list what this pause took, so that closing resumes exactly that.
  loc.PushVisibleModalChildren();
  EXPECT_EQ(PlainSceneHost().modalStack, std::vector<cObject*>{popup});
  EXPECT_TRUE(ambience->IsPaused());
  EXPECT_EQ(scene->GetPausedSounds(), std::vector<cSound*>{ambience});
  EXPECT_FALSE(voice->IsPaused()) << "voice-over keeps playing";
  EXPECT_FALSE(popupSound->IsPaused()) << "the modal window itself is not behind itself";
  EXPECT_FALSE(rootSound->IsPaused()) << "the root of a loaded location keeps its own sounds";
  EXPECT_FLOAT_EQ(ambience->GetChannelVolume(), 0.f) << "no kill_fade: silent at once";
  Step(0.5f);
  EXPECT_FLOAT_EQ(ambience->GetChannelVolume(), 0.f);
  EXPECT_TRUE(ambience->IsChannelPlaying()) << "a paused channel waits";

  // Closing: what the controller does when the popup leaves the stack.
  SceneHost().RemoveModalObject(popup, true);
  loc.ResumePausedSounds();
  popup->PauseNonVoiceSounds();
  EXPECT_FALSE(ambience->IsPaused());
  EXPECT_TRUE(scene->GetPausedSounds().empty());
  Step(1.f);
  // One second of the 2 s play_fade has passed, hence 0.5. Had the fade run on during the pause,
  // the volume would be higher.
  EXPECT_FLOAT_EQ(ambience->GetChannelVolume(), 0.5f) << "fading in over play_fade";
  Step(1.f);
  EXPECT_FLOAT_EQ(ambience->GetChannelVolume(), 1.f);
}

TEST_F(ObjectSounds, WhichPartsOfATreePauseBehindAModal) {
  struct stCase {
    // The parts of one case: whether the modal window has a video graphics, whether it is visible,
    // whether it is a glint, and which of the two sounds must pause.
    const char* what;
    bool video, videoVisible;
    bool glint;
    bool ownPaused, childPaused;
  };
  const stCase cases[] = {
      {"a modal window is skipped with its subtree", false, false, false, false, false},
      {"one showing a video keeps its sounds, its children pause", true, true, false, false,
       true},
      {"a hidden video does not count", true, false, false, false, false},
      {"a glint video does not count", true, true, true, false, false},
  };
  for (const stCase& c : cases) {
    SCOPED_TRACE(c.what);
    cObject root;
    cObject* modal = Child(root, "modal");
    modal->SetModal(true);
    cObject* inner = Child(*modal, "inner");
    if (c.video) {
      auto* g = new cGraphics();
      g->SetType(eGraphicsVideo);
      modal->AddGraphics(g);
      g->SetVisible(c.videoVisible, 0);
      if (c.glint) {
        stParsed p(R"(<graphics glint="true" type="video"/>)");
        // The glint mark is set by loading it from XML, after the graphics has been added and its
        // visibility set.
        g->LoadFromXml(&p.doc, p.node);
      }
    }
    EXPECT_EQ(modal->HasPlayingVideo(), c.video && c.videoVisible && !c.glint);
    cSound* own = Start(*modal, "loop");
    cSound* below = Start(*inner, "loop");
    // The call starts at the parent, so the rule for modal windows is applied while descending
    // into it.
    root.PauseNonVoiceSounds();
    EXPECT_EQ(own->IsPaused(), c.ownPaused);
    EXPECT_EQ(below->IsPaused(), c.childPaused);
    root.ResumePausedSounds();
    EXPECT_FALSE(below->IsPaused());
  }
}

TEST_F(ObjectSounds, OnlyPlainPlayingSoundsOfVisitedObjectsPause) {
  cObject root;
  cObject* kind = Child(root, "widget");
  // Any kind other than 0 will do: the object's own sound is left alone, while the walk still goes
  // on to its children.
  kind->SetKind(3);
  cObject* underKind = Child(*kind, "leaf");
  cObject* hiddenPlain = Child(root, "hidden_plain");
  hiddenPlain->SetVisible(false, 0, false);
  cSound* kindSound = Start(*kind, "loop");
  cSound* leafSound = Start(*underKind, "loop");
  cSound* hiddenSound = Start(*hiddenPlain, "loop");
  cSound* paused = Start(root, "shared");
  // Paused directly, not by the tree walk, so it is in no paused list and the later resume must
  // leave it as it is.
  paused->SetPaused(true, true, false);
  root.PauseNonVoiceSounds();
  EXPECT_FALSE(kindSound->IsPaused()) << "only plain objects (kind 0)";
  EXPECT_TRUE(leafSound->IsPaused()) << "but their children are visited";
  EXPECT_TRUE(hiddenSound->IsPaused()) << "a hidden plain child is visited";
  EXPECT_TRUE(root.GetPausedSounds().empty()) << "a sound paused already is not taken over";
  root.ResumePausedSounds();
  EXPECT_TRUE(paused->IsPaused()) << "and so is not resumed either";
  EXPECT_FALSE(leafSound->IsPaused());
}

TEST_F(ObjectSounds, LeavingALocationStopsLoopsAtOnceAndEnteringRestartsThem) {
  cObject loc;
  cObject* fountain = Child(loc, "fountain");
  cSound* loop = Start(*fountain, "ambience");  // play_fade 2
  cSound* fade = Start(*fountain, "fade_out");  // not looping, kill_fade 1
  // Three seconds are enough for the 2 s play_fade to finish, so the fade after returning can be
  // told from the first one.
  Step(3.f);
  ASSERT_FLOAT_EQ(loop->GetChannelVolume(), 1.f);
  // The event is raised on the location while the sounds belong to its child, so it has to be
  // passed down the tree to reach them.
  loc.OnEvent(OnLeaveLocation, true);
  EXPECT_FALSE(loop->IsChannelPlaying()) << "stopped at once, no fade";
  EXPECT_FALSE(loop->IsStopRequested());
  EXPECT_TRUE(fade->IsChannelPlaying()) << "only loops stop";
  // An ended sound would normally be released by this update. The loop has no playing channel but
  // must survive, because entering the location restarts that same sound object.
  Step(0.1f);
  EXPECT_EQ(Count(*fountain, "ambience"), 1) << "a looping sound is kept for the return";
  // The playback instance is remembered to tell a new start from a resumed channel, which would
  // keep the same one.
  const RO50::TFMODSoundInstance* before = loop->GetInstance();
  loc.OnEvent(OnEnterLocation, true);
  EXPECT_TRUE(loop->IsChannelPlaying());
  EXPECT_NE(loop->GetInstance(), before) << "a new playback from the beginning";
  EXPECT_FLOAT_EQ(loop->GetChannelVolume(), 0.f) << "fading in again";
  Step(1.f);
  EXPECT_FLOAT_EQ(loop->GetChannelVolume(), 0.5f);
}

TEST_F(ObjectSounds, SaveSoundsMarkWritesPlayingSoundsAndLoadStartsThem) {
  cObject o;
  o.SetName("X");
  Start(o, "loop");
  cSound* stopped = Start(o, "shared");
  o.PlaySound("voice", true, true, 0, false);  // requested, not started yet: counts as playing
  m_manager.StopGroup("sound");                // "shared" ends; "loop" is spared
  ASSERT_FALSE(stopped->IsChannelPlaying());

  cPropertyBag ordinary;
  o.SaveState(&ordinary, "");
  ASSERT_GT(ordinary.GetCount(), 0);
  // An ordinary save must not hold either form of sound key, the numbered "X:sound_00.source" or
  // the counter "X.sounds_cnt". The check above it makes sure the bag is not simply empty.
  for (int i = 0; i < ordinary.GetCount(); ++i) {
    const std::string key = ordinary.GetKey(unsigned(i));
    EXPECT_EQ(key.find(":sound_"), std::string::npos) << key;
    EXPECT_EQ(key.find(".sounds_cnt"), std::string::npos) << key;
  }

  // The flag is set only around this one save, so the rest of the test runs with ordinary saving.
  m_manager.SetSaveSounds(true);
  cPropertyBag bag;
  o.SaveState(&bag, "");
  m_manager.SetSaveSounds(false);
  int32_t count = -1;
  ASSERT_TRUE(bag.GetInt("X.sounds_cnt", count));
  EXPECT_EQ(count, 2);
  std::string name;
  // Entries are numbered by what is written, not by place in the list: the stopped "shared" is
  // left out, and "voice", third in the list, gets number 01.
  ASSERT_TRUE(bag.GetString("X:sound_00.source", name));
  EXPECT_EQ(name, "loop");
  ASSERT_TRUE(bag.GetString("X:sound_01.source", name));
  EXPECT_EQ(name, "voice");
  EXPECT_FALSE(bag.GetString("X:sound_02.source", name));

  cObject restored;
  // The keys begin with the object's name, so the object that loads them must have the same one.
  restored.SetName("X");
  restored.LoadState(&bag, "");
  // Loading the state only notes the names as pending. They start in LoadResources, and the
  // following manager step opens their channels.
  EXPECT_EQ(restored.GetPendingSounds(), (std::vector<std::string>{"loop", "voice"}));
  restored.LoadResources();
  Step(0.f);
  EXPECT_EQ(Count(restored, "loop"), 1);
  EXPECT_EQ(Count(restored, "voice"), 1);
  EXPECT_TRUE(restored.GetSounds()[0]->IsChannelPlaying());

  cObject fromOrdinary;
  fromOrdinary.SetName("X");
  fromOrdinary.LoadState(&ordinary, "");
  fromOrdinary.LoadResources();
  EXPECT_TRUE(fromOrdinary.GetSounds().empty()) << "an ordinary save starts no sounds";
}

}  // namespace
