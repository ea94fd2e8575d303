#include "platform/framework/content_reader.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "scoped_root.h"

using RO50::enFileKind;
using RO50::LoadXmlFile;
using RO50::ParseXmlText;
using RO50::PrepareXmlBytes;
using RO50::ReadContentFile;

// Everything that exists but is no regular file is refused like a missing file, with one line
// naming the path; a missing file is left for the caller to report.
TEST(ContentReader, RefusesWhatIsNotARegularFile) {
  cScopedRoot root("content_reader_kinds");
  root.Write("assets/objects/hall/a.xml", "<a/>");
  ASSERT_EQ(mkfifo((root.Root() + "/assets/pipe.xml").c_str(), 0600), 0);
  RO50::pfTakeDbgCapture();

  struct stCase {
    const char* path;
    const char* line;  // part of the debug line, or "" for none
  };
  const stCase cases[] = {
      {"objects/hall", "'objects/hall' (assets/objects/hall) is a folder, not a file"},
      {"objects\\hall\\", "is a folder, not a file: treated as missing"},
      {"", "'' (assets/) is a folder"},
      {"pipe.xml", "'pipe.xml' (assets/pipe.xml) is not a regular file"},
      {"/dev/zero", "'/dev/zero' (/dev/zero) is not a regular file"},
      {"objects/hall/missing.xml", ""},
  };
  for (const auto& c : cases) {
    std::string bytes = "left over";
    EXPECT_FALSE(ReadContentFile(c.path, enFileKind::kXml, bytes)) << c.path;
    EXPECT_TRUE(bytes.empty()) << c.path;
    const std::string dbg = RO50::pfTakeDbgCapture();
    if (*c.line) {
      EXPECT_NE(dbg.find(c.line), std::string::npos) << c.path << ": " << dbg;
      EXPECT_EQ(std::count(dbg.begin(), dbg.end(), '\n'), 1) << c.path << ": " << dbg;
    } else {
      EXPECT_EQ(dbg, "") << c.path;
    }
    // The framework's own file object and its existence check agree with the reader.
    RO50::TFile f;
    EXPECT_FALSE(f.Open(c.path, RO50::TFile::kRead)) << c.path;
    EXPECT_FALSE(RO50::TFile::Exists(c.path)) << c.path;
    RO50::pfTakeDbgCapture();
  }

  std::string bytes;
  EXPECT_TRUE(ReadContentFile("objects/hall/a.xml", enFileKind::kXml, bytes));
  EXPECT_EQ(bytes, "<a/>");
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "");
}

TEST(ContentReader, EachKindHasASizeLimit) {
  cScopedRoot root("content_reader_limits");
  std::filesystem::create_directories("assets");
  const enFileKind kinds[] = {enFileKind::kXml,    enFileKind::kText,  enFileKind::kImage,
                              enFileKind::kFont,   enFileKind::kCursor, enFileKind::kSound,
                              enFileKind::kSave};
  for (enFileKind kind : kinds) {
    const size_t limit = RO50::MaxFileBytes(kind);
    SCOPED_TRACE(limit);
    // Sparse files: the limit is checked before anything is allocated or read.
    std::ofstream("assets/over.bin").close();
    std::filesystem::resize_file("assets/over.bin", limit + 1);
    std::string bytes;
    RO50::pfTakeDbgCapture();
    EXPECT_FALSE(ReadContentFile("over.bin", kind, bytes));
    EXPECT_NE(RO50::pfTakeDbgCapture().find("'over.bin' is " + std::to_string(limit + 1) +
                                            " bytes, more than"),
              std::string::npos);
  }
  // Exactly at the limit is read.
  std::filesystem::resize_file("assets/over.bin", RO50::MaxFileBytes(enFileKind::kCursor));
  std::string bytes;
  EXPECT_TRUE(ReadContentFile("over.bin", enFileKind::kCursor, bytes));
  EXPECT_EQ(bytes.size(), RO50::MaxFileBytes(enFileKind::kCursor));
}

// TinyXML steps over a UTF-8 character by its lead byte; a text that ends inside one must lose
// the incomplete character, so that no step can pass the terminating zero.
TEST(ContentReader, XmlBytesLoseAnIncompleteLastCharacter) {
  struct stCase {
    std::string in;
    std::string want;
  };
  const stCase cases[] = {
      {"<a/>\xC3", "<a/>"},                  // 2-byte lead, nothing after
      {"<a/>\xE2", "<a/>"},                  // 3-byte lead alone
      {"<a/>\xE2\x82", "<a/>"},              // 3-byte lead, one of two continuations
      {"<a/>\xF0", "<a/>"},                  // 4-byte lead alone
      {"<a/>\xF0\x9F", "<a/>"},              //   with one continuation
      {"<a/>\xF0\x9F\x98", "<a/>"},          //   with two
      {"<a/>\xF0x", "<a/>"},                 // the lead byte alone decides the step
      {"<a/>\xE2\xF0\x9F", "<a/>"},          // dropping one exposes another
      {"<a/>\xC3\xA9", "<a/>\xC3\xA9"},      // complete characters stay
      {"<a/>\xE2\x82\xAC", "<a/>\xE2\x82\xAC"},
      {"<a/>\xF0\x9F\x98\x80", "<a/>\xF0\x9F\x98\x80"},
      {"\xC3", ""},
      {"", ""},
      {std::string("<a/>\xF0\0<b/>", 9), "<a/>"},  // cut at the first zero byte first
  };
  for (const auto& c : cases) {
    std::string bytes = c.in;
    const size_t length = PrepareXmlBytes(bytes);
    EXPECT_EQ(bytes.substr(0, length), c.want) << testing::PrintToString(c.in);
    // Zeros follow, past the longest step TinyXML takes.
    EXPECT_EQ(bytes.substr(length), std::string(4, '\0')) << testing::PrintToString(c.in);
  }
}

// Raw TinyXML steps over the end of "<a v="\xF0" and reads what lies behind the terminator;
// the parse must stop at the end of the text it was given.
TEST(ContentReader, ParseDoesNotReadPastTheText) {
  const std::string memory = std::string("<a v=\"\xF0", 7) + '\0' + "xy\"/>";
  TiXmlDocument raw;
  raw.Parse(memory.c_str(), nullptr, TIXML_ENCODING_UTF8);
  ASSERT_FALSE(raw.Error()) << "TinyXML no longer steps over the terminator; the guard stays";

  TiXmlDocument doc;
  EXPECT_FALSE(ParseXmlText(doc, memory.c_str()));
  EXPECT_TRUE(doc.Error());
}

// Files cut after each kind of lead byte load as far as they go, under ASan without a read
// past the buffer.
TEST(ContentReader, TruncatedXmlFilesLoadSafely) {
  cScopedRoot root("content_reader_truncated");
  struct stCase {
    const char* tail;
    bool parses;
  };
  const stCase cases[] = {
      {"\xC3", true}, {"\xE2", true}, {"\xE2\x82", true},
      {"\xF0", true}, {"\xF0\x9F", true}, {"\xF0\x9F\x98", true},
  };
  for (const auto& c : cases) {
    // After the root element: the cut character is dropped and the document is whole.
    root.Write("assets/t.xml", std::string("<root a=\"\xC3\xA9\"/>") + c.tail);
    TiXmlDocument doc;
    EXPECT_EQ(LoadXmlFile(doc, "t.xml"), c.parses) << testing::PrintToString(c.tail);
    // Inside an attribute and inside text: the document is broken, and says so.
    for (const char* head : {"<root a=\"x", "<root>x", "<root><!-- x"}) {
      root.Write("assets/t.xml", std::string(head) + c.tail);
      TiXmlDocument cut;
      EXPECT_FALSE(LoadXmlFile(cut, "t.xml")) << head << testing::PrintToString(c.tail);
      EXPECT_TRUE(cut.Error()) << head;
    }
  }
}

TEST(ContentReader, XmlFilesReadLineEndsAsTinyXmlDoes) {
  cScopedRoot root("content_reader_lines");
  root.Write("assets/l.xml", "<r>\r\n<a>x</a>\r\r<b/>\r\n</r>");
  TiXmlDocument doc;
  ASSERT_TRUE(LoadXmlFile(doc, "l.xml"));
  // A lone "\r" is a line end too: <b> is on the fourth line.
  ASSERT_NE(doc.RootElement()->FirstChildElement("b"), nullptr);
  EXPECT_EQ(doc.RootElement()->FirstChildElement("a")->Row(), 2);
  EXPECT_EQ(doc.RootElement()->FirstChildElement("b")->Row(), 4);
  EXPECT_STREQ(doc.Value(), "assets/l.xml");

  // A refused file leaves no parse error behind: the caller's missing-file path runs.
  std::filesystem::create_directories("assets/folder.xml");
  RO50::pfTakeDbgCapture();
  TiXmlDocument none;
  EXPECT_FALSE(LoadXmlFile(none, "folder.xml"));
  EXPECT_FALSE(none.Error());
  EXPECT_NE(RO50::pfTakeDbgCapture().find("'folder.xml' (assets/folder.xml) is a folder"),
            std::string::npos);
}
