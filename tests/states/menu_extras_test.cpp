// The main menu's extras: paging the concept art and wallpapers, the wallpaper copy (with and
// without a calendar) and the desktop call, the soundtrack copy, and the bitmap writer. The
// real controller and menu state run over the null back-end; the documents folder is a
// scratch folder of the test, the desktop a recording setter.
#include "states/menu_extras.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/location_info.h"
#include "overlay_test_support.h"
#include "platform/framework/desktop_wallpaper.h"
#include "platform/framework/file.h"
#include "platform/framework/texture.h"
#include "platform/framework/text_graphic.h"
#include "states/main_menu_state.h"

namespace fs = std::filesystem;

namespace {

// Runs the extras as the menu does, by sending named commands to the real menu state, and judges
// them by what is left behind: visible graphics, copied files, raised flags, dialog texts and
// calls to a recording desktop. The fixture points the documents folder, the content folder and
// the desktop setter at test versions and puts them back afterwards, as these outlive a test. The
// bitmap tests need no menu: they make small pictures, call the writer directly and compare the
// file's bytes with values worked out by hand.
const std::string kExtras = "../tests/fixtures/states/extras/";
const char* const kGame = "Extras Test";

class cRecordingDesktop : public RO50::iDesktopWallpaper {
 public:
  // The path is noted before the answer is given, so refused calls are counted as well.
  bool Set(const std::string& path) override {
    paths.push_back(path);
    return answer;
  }
  std::vector<std::string> paths;
  bool answer = true;
};

// The bytes of a file (a content path, as the game names it); empty when there is none.
std::string ReadAll(const std::string& path) {
  // The resolved path is opened in binary mode, so bytes arrive unchanged. A missing file and an
  // empty one both give an empty string.
  std::ifstream in(RO50::ResolvePath(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Both files exist and hold the same bytes.
::testing::AssertionResult SameFile(const std::string& a, const std::string& b) {
  const std::string x = ReadAll(a), y = ReadAll(b);
  // An empty result counts as missing. Without this test two absent files would compare as equal
  // and pass.
  if (x.empty() || y.empty()) return ::testing::AssertionFailure() << "missing: " << (x.empty() ? a : b);
  if (x != y) return ::testing::AssertionFailure() << a << " differs from " << b;
  return ::testing::AssertionSuccess();
}

class MenuExtrasTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    Strings()->Load(kExtras + "strings.xml");
    RO50::TPlatform::GetInstance()->SetConfig(RO50::TPlatform::kGameName, kGame);
    m_docs = RO50::TPlatform::GetInstance()->GetUserFolder() + "extras_docs";
    // Clears what an interrupted run may have left, since several tests check that a file does not
    // exist.
    fs::remove_all(m_docs);
    setenv("XDG_DOCUMENTS_DIR", m_docs.c_str(), 1);
    MenuExtras::SetContentFolder(kExtras);
    RO50::SetDesktopWallpaperSetter(&desktop);
    cLocationInfo& info = controller->locations["main_menu"];
    info.root.reset(LoadObjectFile(kExtras + "menu.xml"));
    ASSERT_NE(info.root, nullptr);
    info.gameState = info.configuredGameState = kStateMainMenu;
    controller->SetCurrentLocationName("main_menu");
    SwitchTo(kStateMainMenu);
    // 1024 by 768 is exactly 4:3, so tests that do not set a size get the plain picture and not
    // the wide one.
    gApplication->config.desktopWidth = 1024;
    gApplication->config.desktopHeight = 768;
  }
  void TearDown() override {
    // The setter holds a pointer to a member of this fixture, so it is taken back before that
    // member goes.
    RO50::SetDesktopWallpaperSetter(nullptr);
    MenuExtras::SetContentFolder("extras/");
    unsetenv("XDG_DOCUMENTS_DIR");
    RO50::TPlatform::GetInstance()->SetConfig(RO50::TPlatform::kGameName, "");
    fs::remove_all(m_docs);
    OverlayTest::TearDown();
  }
  void Run(const char* command) {
    // True means that the menu knows the command, not that the command succeeded: commands whose
    // copy fails pass here too.
    ASSERT_TRUE(GetGameState(kStateMainMenu)->CallHandler(command, OnMouseClick, nullptr, ""))
        << command;
  }
  cObject* Find(const std::string& name) {
    return controller->GetCurrentLocationRoot()->FindChild(name, true);
  }
  // The graphics shown, as 0/1 per graphics.
  std::string Shown(const std::string& name) {
    // The digits follow the order of the list, so "010" means that the second of three is shown.
    std::string out;
    for (cGraphics* g : Find(name)->GetGraphicsList()) out += g->IsVisible() ? '1' : '0';
    return out;
  }
  // An index that matches none, such as -1, hides them all. Indexes count from 0 and the picture
  // files from 1, so index 2 is 3.jpg.
  void ShowWallpaper(int index) {
    const auto& list = Find("wallpapers")->GetGraphicsList();
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetVisible(int(i) == index, 0);
  }
  std::string DialogText(const std::string& dialog) {
    return Find(dialog)->FindGraphics("text")->GetText();
  }
  std::string Folder(const std::string& leaf) { return m_docs + "/" + kGame + "/" + leaf; }

  cRecordingDesktop desktop;
  std::string m_docs;
};

struct stPageCase {
  const char* label;
  const char* start;  // visibility before, one digit per graphics
  const char* command;
  const char* want;
};
// With three graphics, next from the last goes from index 2 round to 0, and previous from the
// first goes from 0 to 2. In "011" the first visible one, index 1, is the starting point: next
// shows index 2 and hides the rest, which leaves "001".
const stPageCase kPaging[] = {
    {"nothing shown, next shows the first", "000", "NextConceptArt", "100"},
    {"nothing shown, previous shows the last", "000", "PrevConceptArt", "001"},
    {"next steps on", "100", "NextConceptArt", "010"},
    {"next wraps from the last", "001", "NextConceptArt", "100"},
    {"previous wraps from the first", "100", "PrevConceptArt", "001"},
    {"previous steps back", "001", "PrevConceptArt", "010"},
    {"the first shown counts when two are", "011", "NextConceptArt", "001"},
    {"wallpapers: next wraps from the last", "001", "NextWallpaper", "100"},
    {"wallpapers: previous steps back", "010", "PrevWallpaper", "100"},
};

TEST_F(MenuExtrasTest, PagingWrapsAndFades) {
  for (const stPageCase& c : kPaging) {
    const std::string holder =
        std::string(c.command).find("Wallpaper") != std::string::npos ? "wallpapers"
                                                                       : "concept_arts";
    const auto& list = Find(holder)->GetGraphicsList();
    // Set with no fade time, so a fade found after the command was started by the paging. Each
    // start string needs a digit for each graphics of its holder.
    for (size_t i = 0; i < list.size(); ++i) list[i]->SetVisible(c.start[i] == '1', 0);
    Run(c.command);
    // Visibility is read straight after the command with no frame between, so it gives the new
    // page while the fade is still to run.
    EXPECT_EQ(Shown(holder), c.want) << c.label;
    for (cGraphics* g : list)
      if (g->GetFadeMaxTime() > 0) { EXPECT_FLOAT_EQ(g->GetFadeMaxTime(), 0.2f) << c.label; }
  }
}

TEST_F(MenuExtrasTest, TheWideFormIsChosenOnlyAboveFourToThree) {
  // The limit is width to height of 4:3, about 1.333. 1920 by 1080 and 1366 by 768 are near 1.78
  // and get the wide form; 1280 by 960 is exactly on the limit and 1280 by 1024, at 1.25, is below
  // it, so both stay plain.
  EXPECT_EQ(MenuExtras::WallpaperSuffix(1920, 1080), "_wide");
  EXPECT_EQ(MenuExtras::WallpaperSuffix(1280, 960), "");
  EXPECT_EQ(MenuExtras::WallpaperSuffix(1024, 768), "");
  EXPECT_EQ(MenuExtras::WallpaperSuffix(1280, 1024), "");
  EXPECT_EQ(MenuExtras::WallpaperSuffix(1366, 768), "_wide");

  // Index 2 is used because the fixtures hold this picture in both forms. The forms keep their own
  // names in the target folder, so neither copy replaces the other.
  ShowWallpaper(2);
  gApplication->config.desktopWidth = 1920;
  gApplication->config.desktopHeight = 1080;
  Run("SetWallpaper");
  EXPECT_TRUE(SameFile(Folder("Wallpapers/3_wide.jpg"), kExtras + "wp/3_wide.jpg"));
  gApplication->config.desktopWidth = 1280;
  gApplication->config.desktopHeight = 960;
  Run("SetWallpaper");
  EXPECT_TRUE(SameFile(Folder("Wallpapers/3.jpg"), kExtras + "wp/3.jpg"));
}

TEST_F(MenuExtrasTest, ASetWallpaperIsCopiedAnnouncedAndShownOnTheDesktop) {
  ShowWallpaper(1);
  Run("SetWallpaper");
  const std::string copy = Folder("Wallpapers/2.jpg");
  ASSERT_TRUE(fs::exists(copy));
  EXPECT_TRUE(SameFile(copy, kExtras + "wp/2.jpg"));
  EXPECT_TRUE(controller->GetFlag("$wallpaper_set"));
  EXPECT_EQ(DialogText("wallpaper_set_dlg"),
            std::string("Wallpaper saved in My Papers/") + kGame + "/Wallpapers");
  ASSERT_EQ(desktop.paths.size(), 1u);
  // Compared as paths, element by element, so a doubled slash makes no difference. The desktop
  // must be given an absolute path.
  EXPECT_EQ(fs::path(desktop.paths[0]), fs::absolute(copy));

  // A second time overwrites the same copy.
  {
    // The inner block closes the stream, so the stale bytes are on disk before the command runs
    // and have to be replaced.
    std::ofstream stale(copy, std::ios::binary | std::ios::trunc);
    stale << "stale";
  }
  Run("SetWallpaper");
  EXPECT_TRUE(SameFile(copy, kExtras + "wp/2.jpg"));
  EXPECT_EQ(desktop.paths.size(), 2u);
}

TEST_F(MenuExtrasTest, AFailedCopyRaisesNoFlagSetsNoTextAndLeavesTheDesktop) {
  // The game folder cannot be made: a file stands where it should be.
  fs::create_directories(m_docs);
  // The temporary stream closes at the end of the statement and leaves a plain file under the
  // game's name, so no folder can be made there.
  std::ofstream(m_docs + "/" + kGame) << "in the way";
  Run("SetWallpaper");
  EXPECT_FALSE(controller->GetFlag("$wallpaper_set"));
  EXPECT_EQ(DialogText("wallpaper_set_dlg"), "");
  EXPECT_TRUE(desktop.paths.empty());

  // A wallpaper without its picture does nothing either.
  fs::remove(m_docs + "/" + kGame);
  ShowWallpaper(1);
  gApplication->config.desktopWidth = 1920;
  gApplication->config.desktopHeight = 1080;  // 2_wide.jpg is not in the fixtures
  Run("SetWallpaper");
  EXPECT_FALSE(controller->GetFlag("$wallpaper_set"));
  EXPECT_TRUE(desktop.paths.empty());
  EXPECT_FALSE(fs::exists(Folder("Wallpapers/2_wide.jpg")));

  // Nothing shown: nothing to set.
  ShowWallpaper(-1);
  Run("SetWallpaper");
  EXPECT_TRUE(desktop.paths.empty());
}

TEST_F(MenuExtrasTest, ARefusingDesktopKeepsTheCopyAndReportsOnce) {
  desktop.answer = false;
  Run("SetWallpaper");
  EXPECT_TRUE(fs::exists(Folder("Wallpapers/1.jpg")));
  // The flag speaks of the saved copy and not of the desktop, so it is raised although the desktop
  // refused.
  EXPECT_TRUE(controller->GetFlag("$wallpaper_set"));
  EXPECT_EQ(desktop.paths.size(), 1u) << "no second call puts a default wallpaper in place";
}

TEST_F(MenuExtrasTest, ACalendarWallpaperIsRenderedCopiedAndItsScratchFileRemoved) {
  controller->SetFlag("$wp_calendar", true);
  ShowWallpaper(0);
  Run("SetWallpaper");
  const std::string copy = Folder("Wallpapers/1.jpg");
  ASSERT_TRUE(fs::exists(copy));
  // SameFile is also false for a missing file, so this line proves a difference only because the
  // copy was found to exist just before.
  EXPECT_FALSE(SameFile(copy, kExtras + "wp/1.jpg")) << "the calendar is drawn on it";
  // Loading the copy shows that the rendered result is still a readable picture and not just
  // different bytes.
  auto picture = RO50::TTexture::Get(copy);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->GetWidth(), 64);
  EXPECT_EQ(picture->GetHeight(), 48);
  EXPECT_FALSE(fs::exists(RO50::ResolvePath("user:1.jpg"))) << "the rendered file is removed";
  EXPECT_FALSE(controller->GetFlag("$wp_id_1")) << "the layout flag is down again";
  EXPECT_EQ(desktop.paths.size(), 1u);
}

TEST_F(MenuExtrasTest, SaveMusicCopiesTheTrackOfTheFirstVisibleMark) {
  cObject* music = Find("music");
  // Nothing marked: nothing copied.
  Run("SaveMusic");
  // Even the folder is missing: it is not made before there is a track to copy.
  EXPECT_FALSE(fs::exists(Folder("Music")));
  EXPECT_FALSE(controller->GetFlag("$music_save"));

  // Marks are the odd children: child 5 belongs to track 3 and child 3 to track 2, so child 2n - 1
  // marks track n.
  music->GetChild(5)->SetVisible(true, 0, false);
  Run("SaveMusic");
  EXPECT_TRUE(SameFile(Folder("Music/track_3.mp3"), kExtras + "music/track_3.mp3"));
  EXPECT_TRUE(controller->GetFlag("$music_save"));
  EXPECT_EQ(DialogText("music_save_dlg"),
            std::string("Track saved in My Papers/") + kGame + "/Music");

  // A track whose file is missing is silent: no flag, no text.
  controller->SetFlag("$music_save", false);
  Find("music_save_dlg")->FindGraphics("text")->SetText("", false, true);
  music->GetChild(5)->SetVisible(false, 0, false);
  music->GetChild(3)->SetVisible(true, 0, false);
  Run("SaveMusic");
  EXPECT_FALSE(fs::exists(Folder("Music/track_2.mp3")));
  EXPECT_FALSE(controller->GetFlag("$music_save"));
  EXPECT_EQ(DialogText("music_save_dlg"), "");

  // An even child (a track's own object) does not choose it.
  music->GetChild(3)->SetVisible(false, 0, false);
  Run("SaveMusic");
  EXPECT_FALSE(fs::exists(Folder("Music/track_1.mp3")));
}

// ---- the bitmap writer ----

class BitmapTest : public cStatesTest {
 protected:
  void SetUp() override {
    cStatesTest::SetUp();
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "bmp_test/";
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
  }
  void TearDown() override {
    fs::remove_all(m_dir);
    cStatesTest::TearDown();
  }
  // A picture file of the size whose pixel (x, y) is 0xAARRGGBB = f(x, y).
  std::string MakePicture(const std::string& name, int w, int h, uint32_t (*f)(int, int)) {
    auto t = RO50::TTexture::Create(w, h);
    int pitch = 0;
    uint32_t* p = t->Lock(RO50::TTexture::kLockWrite, pitch);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) p[y * pitch + x] = f(x, y);
    t->Unlock();
    const std::string path = m_dir + name;
    EXPECT_TRUE(t->Save(path));
    return path;
  }
  std::string m_dir;
};

uint32_t Fixture3x2(int x, int y) {
  // Top row: red, green, blue; bottom row: white, black, grey; alpha varies and is dropped.
  static const uint32_t k[2][3] = {{0xFFFF0000, 0xFF00FF00, 0xFF0000FF},
                                   {0xFFFFFFFF, 0xFF000000, 0xFF808080}};
  // The row comes first in the table, so y is the first index.
  return k[y][x];
}

TEST_F(BitmapTest, AThreeByTwoPictureIsWrittenByteForByte) {
  const std::string source = MakePicture("p3x2.png", 3, 2, Fixture3x2);
  const std::string target = m_dir + "p3x2.bmp";
  ASSERT_TRUE(MenuExtras::WriteTextureAsBmp(target, source));
  // A row of 3 pixels takes 9 bytes and is padded to 12, so the two rows take 24. With the headers
  // of 14 and 40 bytes the pixels begin at 54 and the file is 78 bytes long, the number after 'B',
  // 'M'. At 24 bits a pixel there is no place for alpha. The height of 2 is positive, which in
  // this format means that the bottom row is stored first.
  const std::vector<uint8_t> want = {
      'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
      40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 24, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // information header
      // the bottom row first: white, black, grey, then 3 bytes of padding
      0xFF, 0xFF, 0xFF, 0, 0, 0, 0x80, 0x80, 0x80, 0, 0, 0,
      // the top row: red, green, blue as blue, green, red bytes
      0, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0, 0, 0, 0, 0};
  const std::string got = ReadAll(target);
  // The length must match before the loop, which indexes both by the expected size.
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(uint8_t(got[i]), want[i]) << "byte " << i;
}

TEST_F(BitmapTest, RowsArePaddedToFourBytes) {
  struct stCase {
    int width;
    size_t row;
  };
  // 1366 pixels take 4098 bytes, so 2 are added to reach 4100. 1024 take 3072, which divides by 4
  // already, so nothing may be added.
  for (const stCase c : {stCase{1366, 4100}, stCase{1024, 3072}}) {
    const std::string name = "w" + std::to_string(c.width);
    const std::string source =
        MakePicture(name + ".png", c.width, 2, [](int, int) { return 0xFF123456u; });
    const std::string target = m_dir + name + ".bmp";
    ASSERT_TRUE(MenuExtras::WriteTextureAsBmp(target, source)) << c.width;
    const std::string got = ReadAll(target);
    ASSERT_EQ(got.size(), 54 + 2 * c.row) << c.width;
    // The padding after the last pixel of a row is zero.
    for (size_t i = size_t(c.width) * 3; i < c.row; ++i)
      EXPECT_EQ(got[54 + i], 0) << c.width << " byte " << i;
  }
}

TEST_F(BitmapTest, AFileThatCannotBeMadeOrWrittenFailsAndUnlocks) {
  const std::string source = MakePicture("p.png", 3, 2, Fixture3x2);
  // Held through the loop so that its lock can be asked about after each failed call.
  auto texture = RO50::TTexture::Get(source);
  ASSERT_NE(texture, nullptr);
  struct stCase {
    const char* label;
    std::string target;
  };
  // The two targets fail at different points. The first cannot be opened at all; /dev/full opens,
  // but writes to it fail for lack of space, so the failure shows after the writing has begun.
  const stCase cases[] = {{"no such folder", m_dir + "missing/p.bmp"},
                          {"a full device", "/dev/full"}};
  for (const stCase& c : cases) {
    EXPECT_FALSE(MenuExtras::WriteTextureAsBmp(c.target, source)) << c.label;
    EXPECT_FALSE(texture->IsLocked()) << c.label;
  }
  // The writer does not make missing folders. It does not clean up by deleting /dev/full either,
  // as the next check shows.
  EXPECT_FALSE(fs::exists(m_dir + "missing"));
  EXPECT_TRUE(fs::exists("/dev/full")) << "a device is never removed";
  // Without a source picture the call fails and leaves no empty target file behind.
  EXPECT_FALSE(MenuExtras::WriteTextureAsBmp(m_dir + "x.bmp", m_dir + "no_picture.png"));
  EXPECT_FALSE(fs::exists(m_dir + "x.bmp"));
}

}  // namespace
