/*
 * Checks how cTextureAtlas turns an image path into a sheet path and a rectangle, using the
 * atlas.xml in the image's own folder. The tests write small XML files below a scratch assets/
 * folder, resolve paths against them and compare the outputs, in places also the entry count. What
 * a folder gave, even nothing, is kept until Clear, so the order of writes, lookups and Clear
 * calls carries the meaning of the caching tests.
 */
#include "media/texture_atlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/framework/platform.h"

namespace {

// A scratch game folder that is the working directory while the test runs, so that relative
// image paths resolve below its assets/.
class AtlasTest : public ::testing::Test {
 protected:
  // The old directory is saved before the change, for TearDown to return to. TearDown leaves the
  // scratch folder on disk, so it is wiped here: an atlas.xml left by an earlier test could
  // otherwise answer a lookup.
  void SetUp() override {
    m_old = std::filesystem::current_path();
    m_root = RO50::TPlatform::GetInstance()->GetUserFolder() + "atlas_root";
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root + "/assets");
    std::filesystem::current_path(m_root);
  }
  void TearDown() override { std::filesystem::current_path(m_old); }
  // Replaces a file that exists. The stream is a temporary, so it is closed, and the text written
  // out, before the next lookup.
  void Write(const std::string& rel, const std::string& text) {
    const std::filesystem::path p = std::filesystem::path(m_root) / "assets" / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  // Takes a width and height, while the rectangle from Resolve holds right and bottom edges.
  static std::string Entry(const char* id, const char* source, int x, int y, int w, int h) {
    return std::string("<graphics id=\"") + id + "\" source=\"" + source + "\" x=\"" +
           std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" w=\"" + std::to_string(w) +
           "\" h=\"" + std::to_string(h) + "\"/>\n";
  }

  cTextureAtlas atlas;
  std::filesystem::path m_old;
  std::string m_root;
};

TEST_F(AtlasTest, ResolvesAPackedImage) {
  Write("locations/hall/atlas.xml",
        "<root>\n" + Entry("lamp.png", "atlas0.png", 10, 20, 30, 40) + "</root>\n");
  std::string path = "locations/hall/lamp.png";
  RO50::TRect rect;
  // Input and output are one string, so Resolve must finish with the path before it writes the
  // source.
  ASSERT_TRUE(atlas.Resolve(path, path, rect)) << "the loader passes its path as the out source";
  EXPECT_EQ(path, "locations/hall/atlas0.png");
  // Right is 10 + 30, bottom is 20 + 40.
  EXPECT_EQ(rect, RO50::TRect(10, 20, 40, 60));

  std::string source = "untouched";
  EXPECT_FALSE(atlas.Resolve("locations/hall/chair.png", source, rect));
  EXPECT_EQ(source, "untouched");
  // Another separator names another folder and image: the same file is read again for it, and
  // the answer keeps the caller's spelling.
  EXPECT_TRUE(atlas.Resolve("locations\\hall\\lamp.png", source, rect));
  EXPECT_EQ(source, "locations\\hall\\atlas0.png");
  // One lamp entry for each spelling of the folder; the miss on the chair added none.
  EXPECT_EQ(atlas.GetEntryCount(), 2u);
}

TEST_F(AtlasTest, AFolderIsReadOnceUntilClear) {
  Write("a/atlas.xml", "<root>\n" + Entry("one.png", "sheet.png", 0, 0, 8, 8) + "</root>\n");
  std::string source;
  RO50::TRect rect;
  EXPECT_FALSE(atlas.Resolve("a/two.png", source, rect));
  // The file changes after it was read: the atlas keeps what it read.
  Write("a/atlas.xml", "<root>\n" + Entry("one.png", "sheet.png", 0, 0, 8, 8) +
                           Entry("two.png", "sheet.png", 8, 0, 8, 8) + "</root>\n");
  EXPECT_FALSE(atlas.Resolve("a/two.png", source, rect));
  EXPECT_TRUE(atlas.Resolve("a/one.png", source, rect));
  EXPECT_EQ(atlas.GetEntryCount(), 1u);
  atlas.Clear();
  EXPECT_TRUE(atlas.Resolve("a/two.png", source, rect));
  EXPECT_EQ(rect, RO50::TRect(8, 0, 16, 8));
}

TEST_F(AtlasTest, AFolderWithoutAtlasIsProbedOnceUntilClear) {
  std::string source;
  RO50::TRect rect;
  // The folder does not exist yet, and this miss is what gets remembered.
  EXPECT_FALSE(atlas.Resolve("b/pic.png", source, rect));
  Write("b/atlas.xml", "<root>\n" + Entry("pic.png", "sheet.png", 1, 2, 3, 4) + "</root>\n");
  EXPECT_FALSE(atlas.Resolve("b/pic.png", source, rect)) << "not probed again";
  atlas.Clear();
  EXPECT_TRUE(atlas.Resolve("b/pic.png", source, rect));
  EXPECT_EQ(source, "b/sheet.png");
}

TEST_F(AtlasTest, PathWithoutFolderUsesTheAssetsRoot) {
  Write("atlas.xml", "<root>\n" + Entry("logo.png", "sheet.png", 0, 0, 5, 5) + "</root>\n");
  std::string source;
  RO50::TRect rect;
  EXPECT_TRUE(atlas.Resolve("logo.png", source, rect));
  EXPECT_EQ(source, "sheet.png");
}

TEST_F(AtlasTest, FirstOfTwoEqualIdsWinsAndMissingAttributesAreZero) {
  Write("c/atlas.xml", "<root>\n<graphics id=\"x.png\" source=\"s.png\"/>\n" +
                           Entry("x.png", "t.png", 1, 1, 1, 1) + "</root>\n");
  std::string source;
  // Starts non-zero, so the zeros below must come from Resolve.
  RO50::TRect rect(9, 9, 9, 9);
  ASSERT_TRUE(atlas.Resolve("c/x.png", source, rect));
  EXPECT_EQ(source, "c/s.png");
  EXPECT_EQ(rect, RO50::TRect(0, 0, 0, 0));
}

TEST_F(AtlasTest, AFileWithoutRootAddsNothing) {
  Write("d/atlas.xml", "<other>\n" + Entry("x.png", "s.png", 1, 1, 1, 1) + "</other>\n");
  std::string source;
  RO50::TRect rect;
  EXPECT_FALSE(atlas.Resolve("d/x.png", source, rect));
  EXPECT_EQ(atlas.GetEntryCount(), 0u);
}

}  // namespace
