// What the player is told about their own data: a start without the game's data, a damaged
// player file at start-up, a save that fails during play and the quit after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/framework/debug.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_db.h"
#include "shell_test_support.h"

namespace fs = std::filesystem;

namespace {

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The application's profiles in a folder of the test's own.
class PlayerNoticesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "notices_test/" + info->name();
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    m_path = m_dir + "/prefsdb.dat";
    gApplication->profiles.SetPath(m_path);
    RO50::NullRenderer::SetDesktop(1920, 1080, RO50::TRect(0, 0, 1920, 1080));
    gApplication->config.loaded = true;
  }
  // Until the writer's thread has finished every save handed to it, without taking the
  // outcome: that is the frame's to take.
  static void AwaitWriter() {
    while (gApplication->profiles.GetDB() && gApplication->profiles.GetDB()->WritesPending())
      std::this_thread::yield();
  }
  // The play state runs with Ann's saves written on the writer's thread, her first one
  // written; returns what a save blocked by a folder at the temporary file's place tells.
  std::string PlayWithAnnSaved() {
    PutRecordingState(kStatePlay);
    gApplication->requestedStateId = kStatePlay;
    gApplication->SwitchState();
    gApplication->active = true;
    cProfiles& profiles = gApplication->profiles;
    profiles.SetWriteInBackground(true);
    profiles.Open();
    profiles.AddUser("Ann");
    profiles.Save();
    profiles.WaitForWrites();
    return "Your progress could not be saved in " + m_path + ".tmp (a folder is in the way).";
  }
  void TearDown() override {
    gApplication->profiles.SetWriteInBackground(false);
    gApplication->profiles.TakeNotices();
    gApplication->profiles.ResetFile(false);
    gApplication->profiles.SetPath("");
    ShellTest::TearDown();
  }
  std::string m_dir;
  std::string m_path;
};

TEST_F(PlayerNoticesTest, WithoutTheDataFolderStartUpSaysWhereItLookedAndEnds) {
  const fs::path home = fs::current_path();
  fs::current_path(m_dir);
  const bool started = cApplication::OnInit("");
  fs::current_path(home);
  EXPECT_FALSE(started);
  const std::string out = RO50::pfTakeDbgCapture();
  EXPECT_NE(out.find(" Error: The game's data was not found: there is no folder " + m_dir +
                     "/assets."),
            std::string::npos)
      << out;
  EXPECT_EQ(out.find("Display mode"), std::string::npos)
      << "no display is set yet, so the box has no full screen to leave: " << out;
  EXPECT_TRUE(services.log.empty()) << "nothing is made before the data is found";
  EXPECT_EQ(gApplication->currentState, nullptr);
  EXPECT_FALSE(gApplication->active);
}

// A damaged player file is written to the log at start-up and told in the game's own
// message once the main menu shows, by the copy's file name; no error box stops the start.
TEST_F(PlayerNoticesTest, ADamagedPlayerFileIsToldOnTheMainMenuByTheCopysName) {
  std::ofstream(m_path, std::ios::binary) << std::string(200, '\x7f');
  const std::string text =
      "Your player file could not be read, so the game starts without players. The file was "
      "kept as prefsdb.dat.damaged.";
  ASSERT_TRUE(cApplication::OnInit(""));
  std::string out = RO50::pfTakeDbgCapture();
  EXPECT_EQ(Count(out, "Player notice: " + text), 1u) << out;
  EXPECT_EQ(Count(out, " Error: "), 0u) << "no error box: " << out;
  EXPECT_TRUE(fs::exists(m_path + ".damaged"));
  const auto shown = [&] {
    return std::count(services.log.begin(), services.log.end(), "ShowPlayerMessage " + text);
  };
  services.messageWidget = true;
  const struct {
    const char* what;
    enGameStateId state;
    long shownTimes;  // in all, after a frame of it
  } steps[] = {
      {"the splash screen", kStateSplashScreen, 0},
      {"the main menu", kStateMainMenu, 1},
      {"the main menu's next frame", kStateMainMenu, 1},
  };
  for (const auto& step : steps) {
    if (!gApplication->currentState || gApplication->currentState->GetStateId() != step.state) {
      PutRecordingState(step.state);
      gApplication->requestedStateId = step.state;
      gApplication->SwitchState();
    }
    gApplication->Update(0.02f);
    EXPECT_EQ(shown(), step.shownTimes) << step.what;
  }
  EXPECT_TRUE(gApplication->GetWaitingNotices().empty());
  out = RO50::pfTakeDbgCapture();
  EXPECT_EQ(Count(out, "Told in the game's message: " + text), 1u) << out;
  EXPECT_EQ(Count(out, " Error: "), 0u) << out;
}

// Each start of the player file and its backup, in the words the player reads: what happened
// to the progress and to the backup, told once each, and no two lines that disagree (no "there
// was no backup" beside a backup kept aside, no "not kept" when only the backup is stale).
TEST_F(PlayerNoticesTest, EachStartOfTheFileAndBackupIsToldInWordsThatAgree) {
  // A file the game writes, with one player; stored size off by `sizeDelta`.
  const auto writeFile = [](const std::string& path, const std::string& version,
                            int sizeDelta) {
    RO50::TPrefsDB db(path, false);
    db.SetSizeKey("prefsdb_size");
    if (!version.empty()) db.SetStr("game_version", version, RO50::TPrefsDB::kGlobal, false);
    db.SetCurrentUser(0);
    db.SetStr("name", "Ann", RO50::TPrefsDB::kCurrent, false);
    db.SavePrefs();
    if (sizeDelta != 0) {
      db.SetSizeKey("");
      db.SetInt("prefsdb_size", int(fs::file_size(path)) + sizeDelta, RO50::TPrefsDB::kGlobal,
                true);
    }
  };
  // The running version, as the profiles read it.
  std::string version = RO50::TPlatform::GetInstance()->GetConfig(RO50::TPlatform::kGameVersion);
  if (version.empty()) version = "0.1";
  const std::string garbage(200, '\x7f');
  const struct {
    const char* name;
    std::function<void(const std::string&)> make;
    std::vector<std::string> told;
  } cases[] = {
      {"a file that fails its size check",
       [&](const std::string& p) {
         writeFile(p, version, 1);
         fs::remove(p + ".bak");  // the first write, which was right
       },
       {"Your player file did not pass its check, so the game starts without players. The file "
        "was kept as prefsdb.dat.rejected."}},
      {"an empty file and an empty backup",
       [&](const std::string& p) {
         std::ofstream(p, std::ios::binary).flush();
         std::ofstream(p + ".bak", std::ios::binary).flush();
       },
       {"Your player file was empty and its backup could not be used either, so the game "
        "starts without players.",
        "The backup of your player file was not used (it could not be read). It was kept as "
        "prefsdb.dat.bak.damaged."}},
      {"a file without a version beside a damaged backup",
       [&](const std::string& p) {
         writeFile(p, "", 0);
         std::ofstream(p + ".bak", std::ios::binary) << garbage;
       },
       {"Your player file does not say which version of the game wrote it, and its backup "
        "could not be used either. Its players were loaded; the file was kept as "
        "prefsdb.dat.noversion.",
        "The backup of your player file was not used (it could not be read). It was kept as "
        "prefsdb.dat.bak.damaged."}},
      {"a folder where the backup's temporary file goes",
       [&](const std::string& p) {
         writeFile(p, version, 0);
         fs::create_directories(p + ".bak.tmp");
       },
       {"Your progress is saved, but its backup cannot be written in " + m_path +
        ".bak.tmp (a folder is in the way). The last backup stays as it was until this is "
        "fixed."}},
  };
  for (const auto& c : cases) {
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    c.make(m_path);
    gApplication->profiles.Open();
    RO50::pfTakeDbgCapture();
    gApplication->ReportProfileNotices(true);
    const std::string out = RO50::pfTakeDbgCapture();
    std::vector<std::string> told;
    const std::string mark = "Player notice: ";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
      const size_t from = at + mark.size();
      told.push_back(out.substr(from, out.find('\n', from) - from));
    }
    EXPECT_EQ(told, c.told) << c.name;
    gApplication->profiles.Close();
  }
}

// A notice the game's message could not take before the quit (a main menu that never
// showed) goes to the error box then, once.
TEST_F(PlayerNoticesTest, ANoticeNeverShownGoesToTheBoxAtQuit) {
  std::ofstream(m_path, std::ios::binary).flush();
  ASSERT_TRUE(cApplication::OnInit(""));
  RO50::pfTakeDbgCapture();
  gApplication->Shutdown();
  const std::string out = RO50::pfTakeDbgCapture();
  EXPECT_EQ(Count(out, " Error: Your player file was empty and there was no backup to restore, "
                       "so the game starts without players."),
            1u)
      << out;
}

// Saves during play go to the writer's thread as in the game; each failure comes back at the
// frame after the writer finished.
TEST_F(PlayerNoticesTest, AFailedSaveDuringPlayIsToldOnceUntilASaveSucceeds) {
  const std::string told = " Error: " + PlayWithAnnSaved();
  auto* play = dynamic_cast<cRecordingState*>(gApplication->currentState);
  ASSERT_NE(play, nullptr);
  cProfiles& profiles = gApplication->profiles;
  // The first save's temporary file must be gone before a folder is put in its way.
  AwaitWriter();
  ASSERT_FALSE(profiles.HasNotices());
  const std::string temp = m_path + ".tmp";
  RO50::pfTakeDbgCapture();
  const struct {
    const char* what;
    bool blocked;  // a folder stands where the temporary file goes
    size_t toldTimes;
  } steps[] = {
      {"the first failed save", true, 1},
      {"the second failed save", true, 0},
      {"a save that succeeds", false, 0},
      {"a failure after that success", true, 1},
  };
  for (const auto& step : steps) {
    if (step.blocked)
      fs::create_directories(temp);
    else
      fs::remove(temp);
    profiles.Save();
    AwaitWriter();
    gApplication->Update(0.02f);
    const std::string out = RO50::pfTakeDbgCapture();
    EXPECT_EQ(Count(out, told), step.toldTimes) << step.what << ": " << out;
  }
  EXPECT_EQ(play->updates.size(), 4u) << "the game keeps running";
  fs::remove(temp);
}

// With a message widget in the game the failure is told there, and the play goes on without
// an error box; once the widget is gone (at quit) the box tells it again.
TEST_F(PlayerNoticesTest, AFailedSaveDuringPlayGoesToTheMessageWidgetWhenThereIsOne) {
  const std::string text = PlayWithAnnSaved();
  cProfiles& profiles = gApplication->profiles;
  const std::string temp = m_path + ".tmp";
  services.messageWidget = true;
  fs::create_directories(temp);
  RO50::pfTakeDbgCapture();
  services.log.clear();
  profiles.Save();
  AwaitWriter();
  gApplication->Update(0.02f);
  std::string out = RO50::pfTakeDbgCapture();
  EXPECT_EQ(Count(out, " Error: "), 0u) << out;
  const std::string shown = "ShowPlayerMessage " + text;
  EXPECT_EQ(std::count_if(services.log.begin(), services.log.end(),
                          [&](const std::string& line) { return line.rfind(shown, 0) == 0; }),
            1) << "the widget is given the text once";

  services.messageWidget = false;
  fs::remove(temp);
  profiles.Save();  // a success in between: the next failure is told again
  AwaitWriter();
  fs::create_directories(temp);
  profiles.Save();
  AwaitWriter();
  gApplication->Update(0.02f);
  out = RO50::pfTakeDbgCapture();
  EXPECT_EQ(Count(out, " Error: " + text), 1u) << "no widget: the error box tells it: " << out;
  fs::remove(temp);
}

// A save that fails while no message shows (the switch whose own save failed is under way)
// is neither lost nor put in the error box over the game: it waits, and the first frame that
// can show the message tells it, once.
TEST_F(PlayerNoticesTest, AFailedSaveWhileNoMessageShowsIsToldOnTheNextScreen) {
  const std::string text = PlayWithAnnSaved();
  cProfiles& profiles = gApplication->profiles;
  const std::string temp = m_path + ".tmp";
  services.messageWidget = false;
  services.messageLater = true;
  fs::create_directories(temp);
  RO50::pfTakeDbgCapture();
  profiles.Save();
  AwaitWriter();
  const struct {
    const char* what;
    bool shows;
    size_t told;
  } frames[] = {
      {"during the switch", false, 0},
      {"still switching", false, 0},
      {"the next screen", true, 1},
      {"a frame later", true, 0},
  };
  for (const auto& f : frames) {
    services.messageWidget = f.shows;
    gApplication->Update(0.02f);
    const std::string out = RO50::pfTakeDbgCapture();
    EXPECT_EQ(Count(out, " Error: "), 0u) << f.what << ": no error box over the game: " << out;
    EXPECT_EQ(Count(out, "Told in the game's message: " + text), f.told) << f.what << ": " << out;
  }
  services.messageLater = false;
  fs::remove(temp);
}

// The whole quit runs in a child process that ends as the game does, static objects
// included: with the player folder impossible to create, nothing aborts on the way out.
TEST_F(PlayerNoticesTest, QuitAfterAFailedSaveEndsCleanly) {
  std::ofstream(m_dir + "/afile") << "not a folder";
  gApplication->profiles.SetPath(m_dir + "/afile/sub/prefsdb.dat");
  cRecordingState* play = PutRecordingState(kStatePlay);
  play->savingEnabled = true;
  EXPECT_EXIT(
      {
        cProfiles& profiles = gApplication->profiles;
        profiles.Open();
        profiles.AddUser("Ann");
        profiles.SetMusicVolume(20);
        gApplication->requestedStateId = kStatePlay;
        gApplication->SwitchState();
        gApplication->Shutdown();
        std::exit(profiles.GetDB() == nullptr ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "Your progress could not be saved in " + m_dir +
                                        "/afile/sub \\(a file is in the way of the folder\\)");
}

}  // namespace
