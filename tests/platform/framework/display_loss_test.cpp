// The game's end when its display goes away: the save under way reaches the disk whole, or,
// on a disk that hangs, the game ends without it after a while and says so; the exit code
// says why, and no clean-up runs (it would reach for the dead display).
#include "platform/framework/display_loss.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_writer.h"

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The clean-up a normal exit runs (the GL back-end's destructor is one): here it leaves a mark.
std::string gCleanUpMark;
void MarkCleanUp() { std::ofstream(gCleanUpMark) << "ran"; }

TEST(DisplayLossDeathTest, TheSaveUnderWayIsWrittenWholeAndNoCleanUpRuns) {
  const std::string dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "display_loss_test";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = dir + "/prefsdb.dat";
  gCleanUpMark = dir + "/clean-up-ran";
  const std::string save(200000, 's');
  EXPECT_EXIT(
      {
        std::atexit(&MarkCleanUp);
        RO50::TPrefsWriter writer(path);
        // A slow disk: the write goes on only once the game has told that the display went
        // away, so the save is still under way when the game sets out to end.
        writer.SetWriteHook([](const std::string&) {
          std::string told;
          while (told.find("The display went away") == std::string::npos) {
            told += RO50::pfTakeDbgCapture();
            std::this_thread::yield();
          }
          return 0;
        });
        writer.Submit([&] { return save; });
        RO50::EndOnDisplayLost();
      },
      ::testing::ExitedWithCode(RO50::kExitDisplayLost),
      "The display went away: the game ends \\(exit code 3\\)");
  EXPECT_EQ(ReadFile(path), save) << "the save under way was not waited for";
  EXPECT_FALSE(fs::exists(gCleanUpMark)) << "the process ran its clean-up";
}

TEST(DisplayLossDeathTest, ASaveThatHangsIsGivenUpAfterItsWaitAndNamed) {
  const std::string dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "display_loss_hang";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string path = dir + "/prefsdb.dat";
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EXIT(
      {
        RO50::TPrefsWriter writer(path);
        // A disk that hangs: the write would go on only after ten seconds, far past the wait
        // the game gives it.
        writer.SetWriteHook([](const std::string&) {
          const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
          while (std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
          return 0;
        });
        writer.Submit([] { return std::string(1000, 's'); });
        RO50::EndOnDisplayLost(std::chrono::milliseconds(100));
      },
      ::testing::ExitedWithCode(RO50::kExitDisplayLost),
      "the save of '[^']*/display_loss_hang/prefsdb\\.dat' was not written within 100 ms; the "
      "game ends without it");
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_LT(took, std::chrono::seconds(5)) << "the game waited for the hanging save";
  EXPECT_FALSE(fs::exists(path)) << "the save was written after all";
}

}  // namespace
