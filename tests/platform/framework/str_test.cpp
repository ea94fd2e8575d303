/*
 * Checks the framework's string class on formatting, UTF-8 text, number parsing, and search and
 * replace. Plain lengths and positions count bytes, while the _u methods count code points.
 */
#include "platform/framework/str.h"

#include <gtest/gtest.h>

using RO50::str;

struct stFormatCase {
  const char* name;
  str got;
  const char* want;
};

TEST(Str, FormatFillsArgumentsInOrder) {
  // A conversion without an argument stays as text, and an unknown one uses none up: in "%y %d"
  // the 5 goes to %d. A float under %d is cut toward zero, where C's printf would be undefined.
  // 1.005f is stored slightly below 1.005, so two decimals give 1.00.
  const stFormatCase cases[] = {
      {"int", str::format("%d", 42), "42"},
      {"dollar", str::format("$%d", 7), "$7"},
      {"float to int truncates", str::format("%d", 2.9f), "2"},
      {"negative float truncates toward zero", str::format("%d", -2.9), "-2"},
      {"percent", str::format("100%%"), "100%"},
      {"surplus conversion literal", str::format("%d and %d", 1), "1 and %d"},
      {"unknown conversion literal", str::format("%y %d", 5), "%y 5"},
      {"text", str::format("%s-%s", "a", std::string("b")), "a-b"},
      {"precision", str::format("%.2f", 1.005f), "1.00"},
      {"width", str::format("%03d", 5), "005"},
      {"content stays text", str::format("%s", "%n%s%x"), "%n%s%x"},
      {"trailing percent", str::format("50%"), "50%"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.got.std(), c.want) << c.name;
}

TEST(Str, CodePointsAndAtoi) {
  str s("añb€");
  // The characters take 1 + 2 + 1 + 3 bytes, which makes 7 bytes for 4 code points.
  EXPECT_EQ(s.length(), 7u);
  EXPECT_EQ(s.length_u(), 4u);
  EXPECT_EQ(s.substr_u(1, 2).std(), "ñb");
  EXPECT_EQ(str("  -12x").to_int(), -12);
  EXPECT_EQ(str("abc").to_int(), 0);
  // A number too large for int stops at the largest int and does not wrap round.
  EXPECT_EQ(str("99999999999").to_int(), 2147483647);
  str r("aXbXc");
  r.replace("X", "XX");
  EXPECT_EQ(r.std(), "aXXbXXc");
  EXPECT_EQ(str("Émile").to_upper().std(), "ÉMILE");
  EXPECT_EQ(RO50::pf_utf8::to_lower("ÀÉÎ Ж"), "àéî ж");
}

TEST(Str, FindAndSubstrOfAKeyQuery) {
  // The way asset keys are taken apart: "name?group=3&inmemory".
  const str key("sfx/door?group=3&inmemory");
  const size_t q = key.find('?');
  ASSERT_EQ(q, 8u);
  EXPECT_EQ(key.substr(0, q).std(), "sfx/door");
  const size_t g = key.find("group=", q);
  ASSERT_NE(g, std::string::npos);
  // "group=" is six characters long, and to_int stops at the '&', so "3&inmemory" reads as 3.
  EXPECT_EQ(key.substr(g + 6).to_int(), 3);
  EXPECT_EQ(key.find("inmemory", q), 17u);
  EXPECT_EQ(key.find('?', q + 1), std::string::npos);
  // A start beyond the end gives an empty string, where std::string::substr would throw.
  EXPECT_EQ(key.substr(99).std(), "");
  EXPECT_STREQ(key.get_utf8(), "sfx/door?group=3&inmemory");
  // Replace-all goes on behind each inserted text and ignores an empty pattern.
  str v("VALUE of VALUE");
  v.replace("VALUE", "1");
  EXPECT_EQ(v.std(), "1 of 1");
  v.replace("", "x");
  EXPECT_EQ(v.std(), "1 of 1");
  str backslashes("a\\b\\c");
  backslashes.replace("\\", "/");
  EXPECT_EQ(backslashes.std(), "a/b/c");
}
