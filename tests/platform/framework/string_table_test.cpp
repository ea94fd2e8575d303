/*
 * Loads string tables from XML and checks how lookups fill in parameters, what unknown ids return
 * and how mistakes in the content are reported. A lookup that finds nothing returns the marker
 * "#####", while an entry with empty text returns an empty string. The last test goes through the
 * platform's own table, which reads assets/strings.xml from the working directory and so needs a
 * scratch root.
 */
#include "platform/framework/string_table.h"

#include <gtest/gtest.h>

#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "scoped_root.h"

using RO50::str;
using RO50::TStringTable;

namespace {
const std::string kDir = std::string(KS_FIXTURES) + "/framework/";
}

TEST(StringTable, PlaceholdersFillInOrder) {
  TStringTable t;
  ASSERT_TRUE(t.Load(kDir + "strings_placeholders.xml"));
  struct stCase {
    const char* name;
    str got;
    const char* want;
  };
  // Parameters replace %s from left to right in a single pass, so a "%s" inside a parameter is not
  // filled again. Placeholders left over stay visible and surplus parameters are dropped. The
  // stored text is not changed by a lookup: "two" still reads "%s of %s" after it has been filled.
  const stCase cases[] = {
      {"one", t.GetString("greeting", "Ann"), "Hello, Ann!"},
      {"two in order", t.GetString("two", "3", "7"), "3 of 7"},
      {"too few params", t.GetString("two", "3"), "3 of %s"},
      {"too many params", t.GetString("two", "1", "2", "3", "4", "5"), "1 of 2"},
      {"no params keeps text", t.GetString("two"), "%s of %s"},
      {"param text is not expanded", t.GetString("two", "%s%d", "x"), "%s%d of x"},
      {"only %s is a placeholder", t.GetString("percent", "a"), "100% %d a"},
      {"entities and UTF-8", t.GetString("utf"), "Grüße & more"},
      {"empty text", t.GetString("empty"), ""},
      {"missing id", t.GetString("nope"), "#####"},
      {"missing id with params", t.GetString("nope", "a", "b"), "#####"},
      {"ids are case-sensitive", t.GetString("Greeting", "x"), "#####"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.std(), c.want) << c.name;
  EXPECT_TRUE(t.StringExists("empty"));
  EXPECT_FALSE(t.StringExists("nope"));
}

TEST(StringTable, ContentMistakesGiveDebugLines) {
  RO50::pfTakeDbgCapture();
  TStringTable t;
  // A repeated or absent id does not make the load fail; it only leaves a debug line, and the
  // first definition of a repeated id wins.
  ASSERT_TRUE(t.Load(kDir + "strings_placeholders.xml"));
  EXPECT_EQ(t.GetString("dup").std(), "first");
  const std::string dbg = RO50::pfTakeDbgCapture();
  EXPECT_NE(dbg.find("'dup' defined twice"), std::string::npos) << dbg;
  EXPECT_NE(dbg.find("has no id"), std::string::npos) << dbg;

  EXPECT_FALSE(t.Load(kDir + "strings_broken.xml"));
  // The failed load also discards what the earlier successful one had put into the same table.
  EXPECT_EQ(t.GetCount(), 0u);
  EXPECT_EQ(t.GetString("a").std(), "#####");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("strings_broken.xml"), std::string::npos);

  EXPECT_FALSE(t.Load(kDir + "no_such_strings.xml"));
  EXPECT_NE(RO50::pfTakeDbgCapture().find("no_such_strings.xml"), std::string::npos);
}

TEST(StringTable, PlatformLoadsAssetsStringsLazily) {
  // The root comes first, so that the file is in place under the working directory when the
  // platform is asked for its table.
  cScopedRoot root("strings_root");
  root.Write("assets/strings.xml", "<strings><string id=\"title\">Game %s</string></strings>");
  RO50::TStringTable* t = RO50::TPlatform::GetInstance()->GetStringTable();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->GetString("title", "One").std(), "Game One");
  EXPECT_EQ(RO50::TPlatform::GetInstance()->GetStringTable(), t);
}
