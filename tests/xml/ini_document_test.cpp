#include "xml/ini_document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/framework/debug.h"
#include "platform/framework/platform.h"

namespace {

// The INI fixtures include each other by "user:" paths, so they are copied to the player
// folder first.
class IniTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = RO50::TPlatform::GetInstance()->GetUserFolder() + "ini/";
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    for (const auto& e :
         std::filesystem::directory_iterator(std::string(KS_FIXTURES) + "/xml/ini"))
      std::filesystem::copy_file(e.path(), m_dir + e.path().filename().string());
    RO50::pfTakeDbgCapture();
  }
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(m_dir + name, std::ios::binary) << bytes;
  }
  std::string m_dir;
};

typedef std::vector<std::pair<std::string, std::string>> tEntries;

// The entries of one section, read the way the font loader reads them.
tEntries ReadSection(cIniFile& ini, const std::string& name) {
  tEntries out;
  if (!ini.FindSection(name) || !ini.FirstKey()) return out;
  while (!ini.IsEndOfSection()) {
    out.emplace_back(ini.GetKey(), ini.GetValue());
    ini.NextKey();
  }
  return out;
}

std::vector<std::string> Names(const cIniFile& ini) {
  std::vector<std::string> names;
  for (const auto& s : ini.GetSections()) names.push_back(s.name);
  return names;
}

}  // namespace

TEST_F(IniTest, LayoutCommentsIncludesAndDuplicates) {
  cIniFile ini("user:ini/layout.ini");
  EXPECT_EQ(Names(ini), std::vector<std::string>({"first", "inc", "first", "open header"}));
  // Before any header the key line is dropped; the included file's header-less keys go into
  // the includer's section, and the includer's next keys go on in the included section.
  EXPECT_EQ(ReadSection(ini, "first"), tEntries({{"key", "value "},
                                                 {"k2", "v2"},
                                                 {"k3", "a=b"},
                                                 {"", "novalue"},
                                                 {"\ttabbed", "x"},
                                                 {"#define", "1"},
                                                 {"fromInclude", "1"}}));
  EXPECT_EQ(ReadSection(ini, "inc"), tEntries({{"i", "2"}, {"after", "include"}}));
  EXPECT_EQ(ini.GetSections()[2].entries.size(), 1u);  // the second [first] stays apart
  EXPECT_EQ(ReadSection(ini, "open header"), tEntries({{"x", "1"}}));
}

TEST_F(IniTest, PositionRules) {
  cIniFile ini("user:ini/layout.ini");
  // Right after construction the first section is current, with no current entry.
  EXPECT_TRUE(ini.IsEndOfSection());
  EXPECT_EQ(ini.GetKey(), "");
  ASSERT_TRUE(ini.FirstKey());
  EXPECT_EQ(ini.GetKey(), "key");
  ASSERT_TRUE(ini.FindSection("inc"));
  EXPECT_FALSE(ini.FindSection("INC"));  // byte for byte
  ASSERT_TRUE(ini.FirstKey());
  EXPECT_EQ(ini.GetValue(), "2");  // the failed lookup kept "inc"
  ini.NextKey();
  ini.NextKey();
  EXPECT_TRUE(ini.IsEndOfSection());
  ini.NextKey();  // stepping at the end stays there
  EXPECT_EQ(ini.GetValue(), "");

  cIniFile none("user:ini/no_such.ini");
  EXPECT_TRUE(none.GetSections().empty());
  EXPECT_FALSE(none.FirstKey());
  EXPECT_TRUE(none.IsEndOfSection());
  EXPECT_FALSE(none.FindSection("first"));
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "");  // a missing file is not reported
}

TEST_F(IniTest, IncludeCyclesStopAndRepeatsRead) {
  cIniFile cycle("user:ini/cycle_a.ini");
  EXPECT_EQ(Names(cycle), std::vector<std::string>({"a", "b"}));
  EXPECT_EQ(ReadSection(cycle, "a"), tEntries({{"x", "1"}}));
  EXPECT_EQ(ReadSection(cycle, "b"), tEntries({{"y", "2"}, {"z", "3"}}));
  EXPECT_NE(RO50::pfTakeDbgCapture().find("already being read"), std::string::npos);

  // The same file under another spelling is still the same file.
  cIniFile self("user:ini/self.ini");
  EXPECT_EQ(ReadSection(self, "self"), tEntries({{"s", "1"}, {"t", "2"}}));

  // Two includes of one file without a cycle read it twice.
  cIniFile twice("user:ini/twice.ini");
  EXPECT_EQ(ReadSection(twice, "twice"), tEntries({{"p", "1"}, {"p", "1"}}));
  EXPECT_EQ(RO50::pfTakeDbgCapture().find("twice"), std::string::npos);
}

// Includes that multiply each other (ten files, each naming the next ten times) would read
// 10^9 files; the document stops at kMaxFiles files read and says so once.
TEST_F(IniTest, MultiplyingIncludesStopAtTheFileLimit) {
  for (int level = 0; level < 9; ++level) {
    std::string text = "[l" + std::to_string(level) + "]\nk=v\n";
    for (int i = 0; i < 10; ++i)
      text += "#include \"user:ini/m" + std::to_string(level + 1) + ".ini\"\n";
    WriteFile("m" + std::to_string(level) + ".ini", text);
  }
  WriteFile("m9.ini", "leaf=1\n");
  cIniFile ini("user:ini/m0.ini");
  size_t entries = 0;
  for (const auto& section : ini.GetSections()) entries += section.entries.size();
  // Depth first: m0..m8 once each, then the 247 files left of the budget.
  EXPECT_EQ(entries, size_t(cIniFile::kMaxFiles));
  const std::string dbg = RO50::pfTakeDbgCapture();
  EXPECT_NE(dbg.find("more than 256 files included; the rest are skipped"), std::string::npos)
      << dbg;
  EXPECT_EQ(dbg.find("more than", dbg.find("more than") + 1), std::string::npos) << "said once";

  // The next document starts with a fresh budget.
  cIniFile twice("user:ini/twice.ini");
  EXPECT_EQ(ReadSection(twice, "twice"), tEntries({{"p", "1"}, {"p", "1"}}));
}

TEST_F(IniTest, IncludeLineForms) {
  WriteFile("forms.ini",
            "[s]\n"
            "#include\n"                            // no path
            "#include user:ini/piece.ini\n"         // no quotes: nothing
            "#include \"\"\n"                       // empty path
            "#include \"user:ini/piece.ini\n"       // unclosed quote: the rest is the path
            "#include   \"user:ini/piece.ini\" x\n");
  cIniFile ini("user:ini/forms.ini");
  EXPECT_EQ(ReadSection(ini, "s"), tEntries({{"p", "1"}, {"p", "1"}}));
}

TEST_F(IniTest, LongLinesAreKeptWhole) {
  const std::string value(5000, 'v'), name(3000, 'n'), key(2000, 'k');
  WriteFile("long.ini", "[" + name + "]\n" + key + "=" + value + ";cut\n");
  cIniFile ini("user:ini/long.ini");
  EXPECT_EQ(ReadSection(ini, name), tEntries({{key, value}}));
}

TEST(IniLines, SplitTextLinesTable) {
  struct stCase {
    std::string bytes;
    std::vector<std::string> want;
  };
  const std::vector<std::string> ab = {"a", "b"};
  const stCase cases[] = {
      {"a\r\nb\r\n", ab}, {"a\nb\n", ab},     {"a\r\r\nb", ab},    {"a\rb", ab},
      {"\n\n a\n\r\nb", {" a", "b"}}, {"", {}}, {"\r\n", {}},     {"last", {"last"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SplitTextLines(c.bytes.data(), c.bytes.size()), c.want) << c.bytes;
  EXPECT_TRUE(SplitTextLines(nullptr, 5).empty());
}

TEST_F(IniTest, LineEndsReadTheSame) {
  const char* forms[] = {"[s]\r\nk=v\r\nk2=w", "[s]\nk=v\nk2=w\n", "[s]\r\r\nk=v\r\r\nk2=w\r\r\n"};
  for (const char* bytes : forms) {
    WriteFile("ends.ini", bytes);
    cIniFile ini("user:ini/ends.ini");
    EXPECT_EQ(ReadSection(ini, "s"), tEntries({{"k", "v"}, {"k2", "w"}})) << bytes;
  }
}
