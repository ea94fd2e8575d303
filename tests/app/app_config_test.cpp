// The configuration record from config.xml, the command line and streaming_config.xml.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app_config.h"
#include "app/cursors.h"
#include "platform/framework/null_renderer.h"
#include "platform/framework/debug.h"
#include "shell_test_support.h"
#include "xml/xml_helpers.h"

namespace {
// Checks two sources of start-up settings against expected values. The first group hands XML to
// ReadAppConfig, from a string or a fixture, and compares the stAppConfig it fills, including what
// stays at its default. The second group works on the shared gApplication in a temporary working
// folder: it writes a streaming_config.xml there, passes a command line to HandleCommandLine or
// OnInit, then reads back the application's flags and requested state. The file has to be written
// before that call, because the call is what reads it.
stAppConfig ReadConfigText(const std::string& text) {
  stXmlDocument doc;
  XmlParseDocument(doc, text.c_str());
  stAppConfig config;
  ReadAppConfig(doc, config);
  XmlReleaseDocument(doc);
  return config;
}

TEST(AppConfig, DefaultsWhenTheDocumentDidNotLoad) {
  stXmlDocument doc;
  stAppConfig config;
  // The document was never parsed, so each value checked below is the record's own default.
  ReadAppConfig(doc, config);
  EXPECT_FALSE(config.loaded);
  EXPECT_EQ(config.title, "Window Title");
  EXPECT_EQ(config.version, "0.1");
  EXPECT_EQ(config.language, "english");
  EXPECT_EQ(config.gameConfig, "game.xml");
  EXPECT_EQ(config.advancedConfig, "");
  EXPECT_EQ(config.pauseScreen, "");
  EXPECT_TRUE(config.widescreenDefault);
  EXPECT_FALSE(config.errorControl);
  EXPECT_EQ(config.desktopWidth, 2147483647u);
  EXPECT_EQ(config.videoNormal, (stDisplayMode{1024, 768, 32}));
  EXPECT_EQ(config.videoWide, (stDisplayMode{1024, 768, 32}));
}

TEST(AppConfig, ReadsEveryKeyOfTheFile) {
  stXmlDocument doc;
  ASSERT_TRUE(XmlLoadDocument(doc, KS_FIXTURES "/app/config_video.xml"));
  stAppConfig config;
  ReadAppConfig(doc, config);
  XmlReleaseDocument(doc);
  EXPECT_TRUE(config.loaded);
  EXPECT_EQ(config.title, "game_title");
  EXPECT_EQ(config.language, "german");
  EXPECT_EQ(config.gameConfig, "game_settings.xml");
  EXPECT_EQ(config.advancedConfig, "advanced.xml");
  EXPECT_EQ(config.pauseScreen, "pause");
  EXPECT_TRUE(config.errorControl);
  EXPECT_FALSE(config.widescreenDefault);
  EXPECT_EQ(config.videoNormal, (stDisplayMode{800, 600, 32}));
  EXPECT_EQ(config.videoWide, (stDisplayMode{1066, 600, 32}));
  // The design size follows widescreen_default: this file turns it off, so the design is 800x600
  // and not the wide 1066x600.
  EXPECT_EQ(config.designDefault, config.videoNormal) << "not wide by default";
}

TEST(AppConfig, WideFrameNeedsBothSizes) {
  struct stCase {
    const char* video;
    stDisplayMode normal, wide, design;
  };
  // No row sets widescreen_default, which defaults to true, so the design size equals the wide
  // frame in each row. In the last row the height alone changes the normal frame to 1024x700, and
  // the wide frame follows it.
  const stCase cases[] = {
      // A width alone is dropped: the wide frame is the normal one, width included.
      {"<video width='800' height='600' widescreen_width='1066'/>",
       {800, 600, 32}, {800, 600, 32}, {800, 600, 32}},
      // A height alone is not even read.
      {"<video widescreen_height='500'/>", {1024, 768, 32}, {1024, 768, 32}, {1024, 768, 32}},
      {"<video widescreen_width='1366' widescreen_height='768'/>",
       {1024, 768, 32}, {1366, 768, 32}, {1366, 768, 32}},
      {"<video height='700'/>", {1024, 700, 32}, {1024, 700, 32}, {1024, 700, 32}},
  };
  for (const auto& c : cases) {
    const stAppConfig config = ReadConfigText(std::string("<root>") + c.video + "</root>");
    EXPECT_EQ(config.videoNormal, c.normal) << c.video;
    EXPECT_EQ(config.videoWide, c.wide) << c.video;
    EXPECT_EQ(config.designDefault, c.design) << c.video;
  }
}

TEST(AppConfig, AbsentAttributesKeepWhatWasThere) {
  const stAppConfig config =
      ReadConfigText("<root><application title='t'/><video widescreen_default='maybe'/></root>");
  EXPECT_EQ(config.title, "t");
  EXPECT_EQ(config.gameConfig, "game.xml");
  EXPECT_TRUE(config.widescreenDefault) << "a bool that is neither 0/1 nor true/false is kept";
}

// Gives each test an empty working folder of its own, so a streaming file exists only if the test
// writes one.
class CommandLineTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    // streaming_config.xml is read from the working folder, the game's own folder: start-up
    // needs its data folder there too.
    m_home = std::filesystem::current_path();
    // The process id keeps test processes running side by side apart. Tests within one process
    // reuse the same path, so TearDown has to empty it.
    m_dir = std::filesystem::temp_directory_path() / ("ks_cmdline_" + std::to_string(getpid()));
    std::filesystem::create_directories(m_dir / "assets");
    std::filesystem::current_path(m_dir);
  }
  void TearDown() override {
    // Step out of the folder before deleting it: some systems refuse to remove a current folder,
    // and later tests need the old one back.
    std::filesystem::current_path(m_home);
    std::filesystem::remove_all(m_dir);
    ShellTest::TearDown();
  }
  void WriteStreamingConfig(const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // application opens the file.
    std::ofstream(m_dir / "streaming_config.xml") << text;
  }
  std::filesystem::path m_home, m_dir;
};

TEST_F(CommandLineTest, OnlyTheExactSwitchReadsTheStreamingFile) {
  // SetUp has already changed the working folder, so KS_FIXTURES must be an absolute path.
  std::ifstream in(KS_FIXTURES "/app/streaming_config.xml");
  WriteStreamingConfig(std::string(std::istreambuf_iterator<char>(in), {}));
  struct stCase {
    const char* line;
    bool read;
  };
  const stCase cases[] = {
      {"-streaming", true},  {"-Streaming", false}, {" -streaming", false},
      {"-streaming ", false}, {"-streamingx", false}, {"x -streaming", false},
      {"streaming", false},
  };
  for (const auto& c : cases) {
    cApplication& app = *gApplication;
    // The rows share one application, so the flags and the requested state are reset on each pass;
    // otherwise a row could pass on what an earlier one left behind.
    app.soundVolumeEnabled = app.useHardwareCursor = app.drawDefaultPointer = true;
    app.requestedStateId = kStateNone;
    app.HandleCommandLine(c.line);
    // The fixture sets UseHardwareCursor to 0, so the flag going off shows that the file was read.
    EXPECT_EQ(!app.useHardwareCursor, c.read) << "'" << c.line << "'";
    EXPECT_EQ(app.requestedStateId, kStateSplashScreen) << "'" << c.line << "'";
  }
}

TEST_F(CommandLineTest, StreamingFlagsFollowTheirTexts) {
  std::ifstream in(KS_FIXTURES "/app/streaming_config.xml");
  WriteStreamingConfig(std::string(std::istreambuf_iterator<char>(in), {}));
  cApplication& app = *gApplication;
  // A flag is on for a number above 0: 1 and 7 give true, while 0, -3 and an empty element give
  // false.
  app.HandleCommandLine("-streaming");
  EXPECT_FALSE(app.soundVolumeEnabled) << "0";
  EXPECT_TRUE(app.musicVolumeEnabled) << "1";
  EXPECT_FALSE(app.fullScreenEnabled) << "an element without text counts as 0";
  EXPECT_FALSE(app.customCursorEnabled) << "-3";
  EXPECT_TRUE(app.externalLinksEnabled) << "absent: unchanged";
  EXPECT_TRUE(app.brightnessEnabled) << "7";
  EXPECT_FALSE(app.useHardwareCursor);
  EXPECT_FALSE(app.drawDefaultPointer);
}

TEST_F(CommandLineTest, UnparsableStreamingFileShowsTheErrorAndKeepsDefaults) {
  // The text breaks off inside the closing tag, after a complete 0. That 0 must not reach the
  // flag: a file that fails to parse changes nothing.
  WriteStreamingConfig("<root><SystemConfiguration><UseHardwareCursor>0</Use");
  cApplication& app = *gApplication;
  app.HandleCommandLine("-streaming");
  EXPECT_TRUE(app.useHardwareCursor);
  EXPECT_NE(RO50::pfTakeDbgCapture().find("Can not found streaming_config.xml"),
            std::string::npos);
  EXPECT_EQ(app.requestedStateId, kStateSplashScreen);
}

TEST_F(CommandLineTest, StreamingFileChoosesTheCursorVariantAtStartUp) {
  // The file is read before the input manager is made, so its UseHardwareCursor counts.
  std::ifstream in(KS_FIXTURES "/app/streaming_config.xml");
  WriteStreamingConfig(std::string(std::istreambuf_iterator<char>(in), {}));
  RO50::NullRenderer::SetDesktop(1920, 1080, RO50::TRect(0, 0, 1920, 1080));
  // Set by hand, since the test folder holds no config.xml.
  gApplication->config.loaded = true;
  ASSERT_TRUE(cApplication::OnInit("-streaming"));
  EXPECT_NE(dynamic_cast<cDrawnCursorInput*>(gApplication->inputManager.get()), nullptr);
  ASSERT_NE(gApplication->currentState, nullptr);
  // OnInit goes further than HandleCommandLine: the splash screen is already the current state
  // here, not just the requested one.
  EXPECT_EQ(gApplication->currentState->GetStateId(), kStateSplashScreen);
}

TEST_F(CommandLineTest, MissingStreamingFileIsSkippedInSilence) {
  cApplication& app = *gApplication;
  app.HandleCommandLine("-streaming");
  EXPECT_TRUE(app.useHardwareCursor);
  // Only a file that exists and fails to parse gives the message; an absent one is a normal start.
  EXPECT_EQ(RO50::pfTakeDbgCapture().find("Can not found"), std::string::npos);
  EXPECT_EQ(app.requestedStateId, kStateSplashScreen);
}
}  // namespace
