/*
 * Checks how written paths resolve to real files, and how the file object opens, seeks, reads and
 * writes through such paths. Each test first lays out what it needs on disk, content under a
 * scoped root and player files in the platform's user folder, then asks for it under altered
 * spellings or by names that lead nowhere. Paths starting with "user:" are expected in the user
 * folder, other relative ones under assets/.
 */
#include "platform/framework/file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/framework/platform.h"
#include "scoped_root.h"

using RO50::ResolvePath;
using RO50::TFile;

namespace {
// Callers append names directly, so the returned folder must end in a separator.
std::string User() { return RO50::TPlatform::GetInstance()->GetUserFolder(); }
}  // namespace

struct stResolveCase {
  const char* path;
  std::string want;
};

TEST(File, ResolverTable) {
  cScopedRoot root("resolver_root");
  root.Write("assets/sounds/Door.ogg", "x");
  root.Write("assets/gui/Fonts/main.ttf", "x");
  // A leftover from an earlier run, such as a second spelling of Slot1.dat, could give the
  // case-insensitive lookup another match.
  std::filesystem::remove_all(User() + "Saves");
  std::filesystem::create_directories(User() + "Saves");
  std::ofstream(User() + "Saves/Slot1.dat") << "s";

  const stResolveCase cases[] = {
      {"sounds/Door.ogg", "assets/sounds/Door.ogg"},
      {"assets/sounds/Door.ogg", "assets/sounds/Door.ogg"},
      {"./assets/sounds/Door.ogg", "assets/sounds/Door.ogg"},
      {"sounds\\Door.ogg", "assets/sounds/Door.ogg"},
      {"assets\\sounds\\Door.ogg", "assets/sounds/Door.ogg"},
      // Case-insensitive fallback, per component.
      {"SOUNDS/door.OGG", "assets/sounds/Door.ogg"},
      {"gui\\fonts\\MAIN.TTF", "assets/gui/Fonts/main.ttf"},
      {"Assets/Sounds/door.ogg", "assets/sounds/Door.ogg"},
      // Missing: the part that exists takes its real spelling, the rest stays as written.
      {"sounds/Missing.ogg", "assets/sounds/Missing.ogg"},
      {"GUI/Nothing/Here.png", "assets/gui/Nothing/Here.png"},
      {"user:Saves/Slot1.dat", User() + "Saves/Slot1.dat"},
      {"user:saves\\slot1.DAT", User() + "Saves/Slot1.dat"},
      {"user:prefsdb.dat", User() + "prefsdb.dat"},
  };
  for (const auto& c : cases) EXPECT_EQ(ResolvePath(c.path), c.want) << c.path;
}

TEST(File, AbsolutePathsKeepTheirFolders) {
  const std::string dir = User() + "AbsCase/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + "Data.Bin") << "abc";
  EXPECT_EQ(ResolvePath(dir + "Data.Bin"), dir + "Data.Bin");
  // An absolute path gets the same per-component fallback, but no assets/ in front.
  EXPECT_EQ(ResolvePath(User() + "abscase/data.bin"), dir + "Data.Bin");
  EXPECT_TRUE(TFile::Exists(User() + "ABSCASE\\DATA.BIN"));
}

TEST(File, WriteSeekReadRoundTrip) {
  {
    // The writer's scope ends before the file is opened again for reading.
    TFile f;
    ASSERT_TRUE(f.Open("user:roundtrip.bin", TFile::kWrite));
    EXPECT_EQ(f.Write("0123456789", 10), 10u);
    EXPECT_EQ(f.Size(), 10);
  }
  TFile f("user:ROUNDTRIP.bin", TFile::kRead);
  ASSERT_TRUE(f.IsValid());
  EXPECT_EQ(f.Size(), 10);
  char buf[8] = {};
  ASSERT_TRUE(f.Seek(6));
  EXPECT_EQ(f.Read(buf, sizeof buf), 4u);  // only four bytes remain
  EXPECT_EQ(std::string(buf, 4), "6789");
  // Three before the end of ten bytes is offset 7; reading "78" moves to 9, and the step back by
  // four lands on 5.
  ASSERT_TRUE(f.Seek(-3, TFile::kSeekEnd));
  EXPECT_EQ(f.Read(buf, 2), 2u);
  EXPECT_EQ(std::string(buf, 2), "78");
  ASSERT_TRUE(f.Seek(-4, TFile::kSeekCur));
  EXPECT_EQ(f.Tell(), 5);
  EXPECT_EQ(f.Write("x", 1), 0u);  // opened for reading
  // Once closed, the object answers calls with failure values: no bytes read, seek refused.
  f.Close();
  EXPECT_FALSE(f.IsValid());
  EXPECT_EQ(f.Read(buf, 1), 0u);
  EXPECT_FALSE(f.Seek(0));

  std::string all;
  ASSERT_TRUE(RO50::ReadWholeFile("user:roundtrip.bin", all));
  EXPECT_EQ(all, "0123456789");
}

TEST(File, MissingFilesAndFolders) {
  // One object serves several failed opens in turn, so a failure must leave it invalid yet usable.
  TFile f;
  EXPECT_FALSE(f.Open("user:no_such_file.bin", TFile::kRead));
  EXPECT_FALSE(f.IsValid());
  EXPECT_EQ(f.Size(), 0);
  EXPECT_FALSE(TFile::Exists("user:no_such_file.bin"));
  // A folder is not a file, though fopen would open it.
  std::filesystem::create_directories(User() + "a_folder");
  EXPECT_FALSE(TFile::Exists("user:a_folder"));
  EXPECT_FALSE(f.Open("user:a_folder", TFile::kRead));
  // Writing needs the folder to exist; nothing is created on the way.
  EXPECT_FALSE(f.Open("user:no_folder/x.bin", TFile::kWrite));
  // Filled beforehand to show that a failed read empties the caller's string.
  std::string bytes = "stale";
  EXPECT_FALSE(RO50::ReadWholeFile("user:no_such_file.bin", bytes));
  EXPECT_EQ(bytes, "");
  // An empty file reads as no bytes, successfully.
  { TFile w("user:empty.bin", TFile::kWrite); }
  // The string is already empty here, so only the return value tells an empty file from a missing
  // one.
  EXPECT_TRUE(RO50::ReadWholeFile("user:empty.bin", bytes));
  EXPECT_EQ(bytes, "");
}
