/*
 * Drives the music player against a real sound manager with small fixture sounds and playlists.
 * Music comes from numbered slots, set by Play, or from one current playlist, with at most one
 * more queued behind it; pausing moves what was playing to a parked place. Time passes only
 * through Frame, which steps the sound manager before the player updates, so the player sees
 * sounds that ended in that same frame. The tests cover replacing, queueing, pausing, saving and
 * the random choice of an idle player.
 */
#include "media/music_player.h"

#include <unistd.h>

#include <fstream>

#include "app/property_bag.h"
#include "media/music_playlist.h"
#include "media/sound.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/random.h"
#include "sound_test_support.h"
#include "xml/xml_helpers.h"

namespace {

// Playlists are named as the game names them ("music/x.xml", under the content folder), so
// these tests run inside a small content folder of their own.
class MusicPlayer : public SoundManagerTest {
 protected:
  void SetUp() override {
    SoundManagerTest::SetUp();
    char buf[4096];
    ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
    // The working directory belongs to the whole process, so it is kept here and put back in
    // TearDown; otherwise later tests would look for their files in the wrong folder.
    m_cwd = buf;
    ASSERT_EQ(chdir((std::string(KS_FIXTURES) + "/sound/game").c_str()), 0);
  }
  void TearDown() override {
    EXPECT_EQ(chdir(m_cwd.c_str()), 0);
    SoundManagerTest::TearDown();
  }
  // A frame of the game: the sound manager, then the music player.
  void Frame(float seconds) {
    Step(seconds);
    m_player.Update();
  }
  // Gives the id at the playlist's current position, or an empty string when no playlist is
  // current or it has no sounds. The second check matters because an empty playlist can stay
  // current, and indexing it would read past the end.
  std::string PlayingId() const {
    const cMusicPlaylist* list = m_player.GetCurrentPlaylist();
    if (!list || list->GetSounds().empty()) return "";
    return list->GetSounds()[size_t(list->GetPosition())]->GetId();
  }

  std::string m_cwd;
  // Built on the base fixture's manager, which therefore exists before the player and is destroyed
  // after it.
  cMusicPlayer m_player{m_manager};
};

TEST_F(MusicPlayer, SameIdInASlotDoesNotRestartUntilItEnded) {
  m_player.Play("theme_a", 1, false);
  cSound* first = m_player.GetSlot(1);
  ASSERT_NE(first, nullptr);
  // A frame of no length comes first, so that the half second after it is the whole of the
  // position read below.
  Frame(0.f);
  Frame(0.5f);
  m_player.Play("theme_a", 1, false);
  EXPECT_EQ(m_player.GetSlot(1), first) << "the same music continues";
  uint32_t pos = 0;
  first->GetInstance()->GetChannel().GetPosition(&pos);
  // The position is in milliseconds. A restart by the second Play would have set it back to 0.
  EXPECT_EQ(pos, 500u);
  // Step leaves out the player's Update, so Play itself has to notice that the sound in the slot
  // is over.
  Step(0.5f);  // ended; the player has not looked yet
  m_player.Play("theme_a", 1, false);
  cSound* second = m_player.GetSlot(1);
  Frame(0.f);
  EXPECT_TRUE(second->IsChannelPlaying()) << "after the end the same call starts it again";
}

TEST_F(MusicPlayer, SlotsAndReplaceAll) {
  m_player.Play("theme_a", 1, false);
  m_player.Play("theme_loop", 2, false);
  m_player.Play("theme_c", 4, false);
  // Slot 3 is the last one used in these tests; the check shows that the number 4 is not clamped
  // to it.
  EXPECT_EQ(m_player.GetSlot(3), nullptr) << "slot 4 does nothing";
  m_player.Play("nonesuch", 1, false);
  // theme_a was in this slot: a failed Play still removes the old music.
  EXPECT_EQ(m_player.GetSlot(1), nullptr) << "an unknown id leaves the slot empty";
  m_player.Play("theme_b", 0, false);
  // Without replace all, Play on slot 0 leaves the other slots alone.
  EXPECT_NE(m_player.GetSlot(2), nullptr);
  m_player.Play("theme_c", 0, true);
  EXPECT_EQ(m_player.GetSlot(2), nullptr) << "replace all on slot 0 empties every slot";
  EXPECT_EQ(m_player.GetSlot(0)->GetId(), "theme_c");
}

TEST_F(MusicPlayer, PlaylistEndsAfterItsLastSoundOrLoops) {
  for (bool loop : {false, true}) {
    SCOPED_TRACE(loop ? "looping" : "once");
    m_player.PlayPlaylist("music/list_abc.xml", true, loop);
    std::vector<std::string> heard;
    // The limit of 50 frames keeps a playlist that never ends from hanging the test.
    for (int i = 0; i < 50 && m_player.GetCurrentPlaylist(); ++i) {
      // A sound lasts several frames, so an id is noted only when it changes. This works because
      // no two neighbours in the list share an id.
      if (heard.empty() || heard.back() != PlayingId()) heard.push_back(PlayingId());
      // Five entries are enough to see the wrap: three sounds, then the first two again.
      if (heard.size() == 5) break;
      Frame(0.25f);
    }
    if (loop) {
      EXPECT_EQ(heard, (std::vector<std::string>{"theme_a", "theme_b", "theme_c", "theme_a",
                                                 "theme_b"}));
    } else {
      EXPECT_EQ(heard, (std::vector<std::string>{"theme_a", "theme_b", "theme_c"}));
      EXPECT_EQ(m_player.GetCurrentPlaylist(), nullptr);
    }
    m_player.StopAll();
  }
}

TEST_F(MusicPlayer, QueuedPlaylistStartsAfterTheCurrentSoundAndCanBeCancelled) {
  m_player.PlayPlaylist("music/list_abc.xml", true, false);
  Frame(0.f);
  Frame(0.5f);
  // The second argument asks for an immediate start. With false and a playlist already current,
  // the new one waits in the queue.
  m_player.PlayPlaylist("music/list_b.xml", false, false);
  ASSERT_NE(m_player.GetQueuedPlaylist(), nullptr);
  // An immediate start leaves the player marked as stopped, as the idle player test checks;
  // queueing clears that mark.
  EXPECT_FALSE(m_player.IsStopped());
  // theme_a lasts one second, and this frame brings it to 0.75. The next one ends it.
  Frame(0.25f);
  EXPECT_EQ(PlayingId(), "theme_a") << "the current sound finishes first";
  Frame(0.25f);
  // Gives the player one more update without moving time, so the switch need not fall in the very
  // frame where the sound ended.
  Frame(0.f);
  ASSERT_NE(m_player.GetCurrentPlaylist(), nullptr);
  EXPECT_EQ(m_player.GetCurrentPlaylist()->GetName(), "music/list_b.xml");
  EXPECT_EQ(PlayingId(), "theme_b");
  EXPECT_EQ(m_player.GetQueuedPlaylist(), nullptr);

  // Asking for the current playlist again before the switch cancels it.
  m_player.PlayPlaylist("music/list_abc.xml", false, false);
  m_player.PlayPlaylist("music/list_b.xml", false, true);
  EXPECT_EQ(m_player.GetQueuedPlaylist(), nullptr);
  // Two seconds pass. list_b was started without looping, and the loop flag of the cancelling call
  // does not change that, or the list would still be current here.
  for (int i = 0; i < 8; ++i) Frame(0.25f);
  EXPECT_EQ(m_player.GetCurrentPlaylist(), nullptr) << "list_b played out: no switch";
}

// A playlist passes over entries without a sound, and over a sound whose file is missing.
TEST_F(MusicPlayer, PlaylistSkipsMissingSounds) {
  m_player.PlayPlaylist("music/list_gaps.xml", true, false);
  const cMusicPlaylist* list = m_player.GetCurrentPlaylist();
  ASSERT_NE(list, nullptr);
  // Entries without a sound are left out at load, but "lost" stays: its sound object exists, and
  // only its file is missing, so it is passed over at playback.
  ASSERT_EQ(list->GetSounds().size(), 2u);
  EXPECT_EQ(list->GetSounds()[0]->GetId(), "lost");
  Frame(0.f);
  EXPECT_EQ(PlayingId(), "theme_b");
  EXPECT_TRUE(list->GetSounds()[1]->IsChannelPlaying());

  // A playlist file that does not exist gives an empty list, not a failed call.
  m_player.PlayPlaylist("music/missing.xml", true, false);
  for (int i = 0; i < 3; ++i) Frame(1.f);
  ASSERT_NE(m_player.GetCurrentPlaylist(), nullptr) << "an empty playlist stays current";
}

// Every sound of a playlist is made when it loads: a damaged playlist of endless entries keeps
// its first kMaxSounds and says it left the rest out.
TEST_F(MusicPlayer, PlaylistKeepsAtMostItsSoundLimit) {
  const std::string path =
      RO50::TPlatform::GetInstance()->GetUserFolder() + "long_playlist.xml";
  std::string text = "<root>";
  for (int i = 0; i < cMusicPlaylist::kMaxSounds + 3; ++i) text += "<sound sound_id=\"theme_b\"/>";
  std::ofstream(path) << text << "</root>";
  // The result is thrown away, so that only messages written during the load below can satisfy the
  // search.
  RO50::pfTakeDbgCapture();
  cMusicPlaylist list(m_manager);
  list.Load(path);
  EXPECT_EQ(list.GetSounds().size(), 1024u);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("more than 1024 sounds in the playlist; the rest are "
                                          "left out"),
            std::string::npos);
  list.Clear();
}

TEST_F(MusicPlayer, PausingParksThePlaylistAndResumingRestoresIt) {
  m_player.Play("theme_loop", 1, false);
  m_player.PlayPlaylist("music/list_abc.xml", false, false);  // nothing current: at once
  EXPECT_EQ(m_player.GetSlot(1), nullptr) << "an immediate start stops the slots";
  // Started again because the playlist's immediate start has just emptied the slot. From here on a
  // slot and a playlist play together.
  m_player.Play("theme_loop", 1, false);
  Frame(0.f);
  // Kept as plain pointers, since after the pause and the resume the player no longer hands out
  // the slot's sound.
  cSound* slot = m_player.GetSlot(1);
  cSound* song = m_player.GetCurrentPlaylist()->GetSounds()[0];
  m_player.SetPaused(true);
  EXPECT_EQ(m_player.GetCurrentPlaylist(), nullptr);
  ASSERT_NE(m_player.GetParkedPlaylist(), nullptr);
  EXPECT_TRUE(song->IsPaused());
  EXPECT_FALSE(slot->IsPaused()) << "the slots play on";
  // Five seconds is far longer than the song, so without the pause it would have ended here.
  Frame(5.f);
  EXPECT_TRUE(song->IsChannelPlaying()) << "a paused song waits";
  m_player.SetPaused(false);
  EXPECT_EQ(m_player.GetCurrentPlaylist()->GetSounds()[0], song);
  EXPECT_FALSE(song->IsPaused());
  EXPECT_EQ(m_player.GetSlot(1), nullptr) << "resuming gives the slot sounds back";
  // Stopping is a request; the sound object remains until the manager deals with it in a later
  // frame.
  EXPECT_TRUE(slot->IsStopRequested());
}

TEST_F(MusicPlayer, PausingWithoutPlaylistParksTheSlotsAndResumesThem) {
  m_player.Play("theme_loop", 0, false);
  Frame(0.f);
  cSound* music = m_player.GetSlot(0);
  m_player.SetPaused(true);
  EXPECT_EQ(m_player.GetSlot(0), nullptr);
  EXPECT_EQ(m_player.GetParkedSlot(0), music);
  EXPECT_TRUE(music->IsPaused());
  // The live slot is free during the pause because the paused music moved to the parked one, so
  // this sound does not overwrite it.
  m_player.Play("theme_b", 0, false);  // started during the pause
  cSound* during = m_player.GetSlot(0);
  Frame(0.1f);
  m_player.SetPaused(false);
  // The same object returns, so the music goes on from where it was paused and does not start
  // anew.
  EXPECT_EQ(m_player.GetSlot(0), music);
  EXPECT_EQ(m_player.GetParkedSlot(0), nullptr);
  EXPECT_FALSE(music->IsPaused());
  EXPECT_TRUE(during->IsStopRequested()) << "the sound of the pause is given back";
  // The manager needs a frame to carry out the stop request and remove the sound.
  Frame(1.f);
  EXPECT_FALSE(IsAlive(during));
}

TEST_F(MusicPlayer, SaveAndLoadKeys) {
  m_player.Play("theme_loop", 2, false);
  m_player.PlayPlaylist("music/list_abc.xml", true, true);
  // Comes after the immediate start, so unlike slot 2 it is still filled when the player is saved.
  m_player.Play("theme_loop", 3, false);
  m_player.PlayPlaylist("music/list_b.xml", false, false);  // queued: saved in its place
  cPropertyBag bag;
  m_player.Save(bag);
  std::string text;
  EXPECT_FALSE(bag.GetString("music_track_2", text)) << "the immediate start stopped slot 2";
  ASSERT_TRUE(bag.GetString("music_track_3", text));
  EXPECT_EQ(text, "theme_loop");
  ASSERT_TRUE(bag.GetString("playlist", text));
  EXPECT_EQ(text, "music/list_b.xml");
  bool flag = true;
  ASSERT_TRUE(bag.GetBool("playlist_loop", flag));
  // The current list loops and the queued one does not, so false shows that the flag was taken
  // from the queued list along with its name.
  EXPECT_FALSE(flag);

  cPropertyBag saved;
  saved.SetString("music_track_1", "theme_loop");
  saved.SetString("playlist", "music/list_abc.xml");
  saved.SetBool("playlist_loop", true);
  // Save stores this flag as false, as the next test shows, so the bag is filled by hand to reach
  // a load that starts paused. The playlist then goes straight to the parked place.
  saved.SetBool("playlist_paused", true);
  cMusicPlayer loaded(m_manager);
  loaded.Load(saved);
  EXPECT_TRUE(loaded.IsPaused());
  ASSERT_NE(loaded.GetParkedPlaylist(), nullptr);
  EXPECT_EQ(loaded.GetParkedPlaylist()->GetName(), "music/list_abc.xml");
  EXPECT_TRUE(loaded.GetParkedPlaylist()->GetLoop());
}

// Saving resumes a paused player for good, and stores it as not paused.
TEST_F(MusicPlayer, SaveOfAPausedPlayerResumesIt) {
  m_player.PlayPlaylist("music/list_abc.xml", true, false);
  Frame(0.f);
  m_player.SetPaused(true);
  cPropertyBag bag;
  m_player.Save(bag);
  EXPECT_FALSE(m_player.IsPaused());
  ASSERT_NE(m_player.GetCurrentPlaylist(), nullptr);
  EXPECT_FALSE(m_player.GetCurrentPlaylist()->GetSounds()[0]->IsPaused());
  // Starts as the opposite of the expected value, so the check depends on what the bag holds.
  bool paused = true;
  ASSERT_TRUE(bag.GetBool("playlist_paused", paused));
  EXPECT_FALSE(paused);
}

TEST_F(MusicPlayer, PlaylistNamesFromTheGameSettings) {
  stXmlDocument doc;
  ASSERT_TRUE(XmlLoadDocument(doc, "settings.xml"));
  m_player.LoadPlaylists(doc);
  XmlReleaseDocument(doc);
  // The empty middle name is kept, so the names after it keep their index. Names carry no folder
  // or ending; the player adds "music/" and ".xml" when it picks one.
  EXPECT_EQ(m_player.GetPlaylistNames(), (std::vector<std::string>{"list_b", "", "list_abc"}));
}

// With nothing playing the player picks a playlist at random; every immediate start stops the
// player again, so after that one playlist the music stays silent until a script asks.
TEST_F(MusicPlayer, IdlePlayerPlaysOneRandomPlaylistThenStaysSilent) {
  stXmlDocument doc;
  ASSERT_TRUE(XmlLoadDocument(doc, "settings_one.xml"));
  m_player.LoadPlaylists(doc);
  XmlReleaseDocument(doc);
  RO50::TRandom random(7);
  m_player.SetRandom(&random);
  m_player.Update();
  ASSERT_NE(m_player.GetCurrentPlaylist(), nullptr);
  EXPECT_EQ(m_player.GetCurrentPlaylist()->GetName(), "music/list_b.xml");
  // True although a playlist is current: the mark prevents another random choice and does not mean
  // silence.
  EXPECT_TRUE(m_player.IsStopped());
  // Five seconds, enough for the list to play out and for a second choice to show if one were
  // made.
  for (int i = 0; i < 20; ++i) Frame(0.25f);
  EXPECT_EQ(m_player.GetCurrentPlaylist(), nullptr);
  EXPECT_TRUE(m_manager.GetActiveSounds().empty()) << "silent";

  m_player.StopAll();
  m_player.Update();
  EXPECT_EQ(m_player.GetCurrentPlaylist(), nullptr) << "a stopped player picks nothing";

  // A player given no generator still chooses, with the sound manager's.
  cMusicPlayer own(m_manager);
  ASSERT_TRUE(XmlLoadDocument(doc, "settings_one.xml"));
  own.LoadPlaylists(doc);
  XmlReleaseDocument(doc);
  own.Update();
  ASSERT_NE(own.GetCurrentPlaylist(), nullptr);
  EXPECT_EQ(own.GetCurrentPlaylist()->GetName(), "music/list_b.xml");
}

TEST_F(MusicPlayer, VolumeGoesToThePlaylistElseToTheSlots) {
  m_player.Play("theme_loop", 1, false);
  m_player.Play("theme_loop", 2, false);
  Frame(0.f);
  // No playlist is current and 9 is not a slot number, so the volume goes to both filled slots. A
  // real slot number, as in the call with 2, changes that slot alone.
  m_player.SetVolume(9, 0.5f, 0.f);
  EXPECT_FLOAT_EQ(m_player.GetSlot(1)->GetChannelVolume(), 0.5f);
  EXPECT_FLOAT_EQ(m_player.GetSlot(2)->GetChannelVolume(), 0.5f);
  m_player.SetVolume(2, 0.25f, 0.f);
  EXPECT_FLOAT_EQ(m_player.GetSlot(1)->GetChannelVolume(), 0.5f);
  EXPECT_FLOAT_EQ(m_player.GetSlot(2)->GetChannelVolume(), 0.25f);
}

}  // namespace
