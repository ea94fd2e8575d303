#include "xml/xml_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/framework/debug.h"
#include "platform/framework/platform.h"

namespace {

const std::string kDir = std::string(KS_FIXTURES) + "/xml/";

// Loads a fixture for one test and releases it afterwards.
class cXmlFile {
 public:
  explicit cXmlFile(const std::string& name) { XmlLoadDocument(m_doc, kDir + name); }
  ~cXmlFile() { XmlReleaseDocument(m_doc); }
  stXmlDocument& Doc() { return m_doc; }
  RO50::TiXmlNode* Find(const char* path) { return XmlFindPath(m_doc.document, path); }

 private:
  stXmlDocument m_doc;
};

// Swaps in a substitution table for one test and restores the old one.
class cSubstitutions {
 public:
  cSubstitutions(std::initializer_list<std::pair<std::string, std::string>> table) {
    m_saved.swap(gTextSubstitutions);
    gTextSubstitutions.assign(table);
  }
  cSubstitutions(const cSubstitutions&) = delete;
  ~cSubstitutions() { gTextSubstitutions.swap(m_saved); }

 private:
  std::vector<std::pair<std::string, std::string>> m_saved;
};

std::string Attr(RO50::TiXmlNode* n, const char* name) {
  const RO50::TiXmlElement* e = n ? n->ToElement() : nullptr;
  const char* v = e ? e->Attribute(name) : nullptr;
  return v ? v : "(none)";
}

}  // namespace

TEST(XmlDocument, LoadParseAndRelease) {
  stXmlDocument doc;
  EXPECT_TRUE(XmlLoadDocument(doc, kDir + "find_path.xml"));
  EXPECT_TRUE(doc.loaded);
  XmlReleaseDocument(doc);
  EXPECT_EQ(doc.document, nullptr);

  // A failed load still creates the document, so every load is released.
  EXPECT_FALSE(XmlLoadDocument(doc, kDir + "missing.xml"));
  EXPECT_FALSE(doc.loaded);
  EXPECT_NE(doc.document, nullptr);
  XmlReleaseDocument(doc);

  // Paths go through the framework's resolver: "user:" and a case-blind file name.
  const std::string user = RO50::TPlatform::GetInstance()->GetUserFolder();
  std::filesystem::copy_file(kDir + "find_path.xml", user + "Find_Path.XML",
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_TRUE(XmlLoadDocument(doc, "user:find_path.xml"));
  EXPECT_NE(XmlFindPath(doc.document, "root/video"), nullptr);
  XmlReleaseDocument(doc);

  EXPECT_TRUE(XmlParseDocument(doc, "<root><a/></root>"));
  EXPECT_NE(XmlFindPath(doc.document, "root/a"), nullptr);
  EXPECT_FALSE(XmlParseDocument(doc, "<root><a></root>"));
  EXPECT_FALSE(XmlParseDocument(doc, ""));
  XmlReleaseDocument(doc);
}

TEST(XmlDocument, FindPathTable) {
  cXmlFile f("find_path.xml");
  ASSERT_TRUE(f.Doc().loaded);
  RO50::TiXmlNode* root = f.Doc().document->FirstChildElement("root");
  RO50::TiXmlNode* video = root->FirstChild("video");
  RO50::TiXmlNode* firstTip = root->FirstChild("loading")->FirstChild("tip");
  struct stCase {
    const char* path;
    RO50::TiXmlNode* want;
  };
  const stCase cases[] = {
      {"root/video", video},
      {"root\\video", video},
      {"root/loading\\tip", firstTip},
      {"root/", root},
      {"root/video/", video},
      {"", f.Doc().document},
      {nullptr, f.Doc().document},
      {"root//video", nullptr},
      {"/root/video", nullptr},
      {"\\root", nullptr},
      {"root/audio", nullptr},
      {"Root/video", nullptr},  // names are case-sensitive
  };
  for (const auto& c : cases)
    EXPECT_EQ(XmlFindPath(f.Doc().document, c.path), c.want) << (c.path ? c.path : "null");
  EXPECT_EQ(XmlFindPath(nullptr, "root"), nullptr);
  EXPECT_EQ(XmlFindPath(static_cast<RO50::TiXmlNode*>(nullptr), ""), nullptr);

  // A path far longer than any fixed buffer is walked segment by segment.
  std::string deep = "<a>", path = "a";
  for (int i = 0; i < 200; ++i) {
    deep += "<segment_number_" + std::to_string(i) + ">";
    path += "/segment_number_" + std::to_string(i);
  }
  deep += "<leaf/>";
  for (int i = 199; i >= 0; --i) deep += "</segment_number_" + std::to_string(i) + ">";
  deep += "</a>";
  stXmlDocument d;
  ASSERT_TRUE(XmlParseDocument(d, deep.c_str()));
  ASSERT_GT(path.size(), 512u);
  RO50::TiXmlNode* leaf = XmlFindPath(d.document, path + "/leaf");
  ASSERT_NE(leaf, nullptr);
  EXPECT_STREQ(leaf->Value(), "leaf");
  XmlReleaseDocument(d);
}

TEST(XmlDocument, WalksOverChildren) {
  cXmlFile f("find_path.xml");
  RO50::TiXmlNode* root = f.Find("root");
  std::vector<std::string> seen;
  auto collect = [](stXmlDocument*, RO50::TiXmlNode* n, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(Attr(n, "text"));
    return true;
  };
  EXPECT_EQ(XmlForEachChild(&f.Doc(), root, "loading/tip", collect, &seen), nullptr);
  // The walk goes on by the segment's own name only when the name is not a path.
  EXPECT_EQ(seen, std::vector<std::string>({"first"}));

  seen.clear();
  RO50::TiXmlNode* loading = f.Find("root/loading");
  EXPECT_EQ(XmlForEachChild(&f.Doc(), loading, "tip", collect, &seen), nullptr);
  EXPECT_EQ(seen, std::vector<std::string>({"first", "second", "third"}));
  seen.clear();
  EXPECT_EQ(XmlForEachChild(loading, "tip", collect, &seen), nullptr);
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(XmlCountChildren(&f.Doc(), loading, "tip"), 3);
  EXPECT_EQ(XmlCountChildren(&f.Doc(), loading, "none"), 0);

  // Stopping early returns the node where the walk stopped.
  int calls = 0;
  RO50::TiXmlNode* stop = XmlForEachChild(loading, "tip", [&](RO50::TiXmlNode* n) {
    ++calls;
    return Attr(n, "text") != "second";
  });
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(Attr(stop, "text"), "second");

  std::vector<RO50::TiXmlNode*> nodes = {nullptr};
  XmlCollectChildren(&f.Doc(), loading, "tip", nodes);
  ASSERT_EQ(nodes.size(), 3u);
  EXPECT_EQ(Attr(nodes[2], "text"), "third");
  XmlCollectChildren(&f.Doc(), loading, "none", nodes);
  EXPECT_TRUE(nodes.empty());

  // Siblings of any kind, while the callback says yes: tip, comment, tip, other, tip.
  std::vector<std::string> values;
  auto values_until_other = [](stXmlDocument*, RO50::TiXmlNode* n, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(n->Value());
    return std::string(n->Value()) != "other";
  };
  EXPECT_FALSE(XmlForEachSiblingWhile(&f.Doc(), "root/loading/tip", values_until_other, &values));
  EXPECT_EQ(values.size(), 4u);
  values.clear();
  auto all = [](stXmlDocument*, RO50::TiXmlNode*, void* user) {
    ++*static_cast<int*>(user);
    return true;
  };
  int count = 0;
  EXPECT_TRUE(XmlForEachSiblingWhile(&f.Doc(), "root/loading/tip", all, &count));
  EXPECT_EQ(count, 5);
  EXPECT_FALSE(XmlForEachSiblingWhile(&f.Doc(), "root/nothing", all, &count));
}

TEST(XmlGetters, BoolAcceptsOnlyFourTexts) {
  cXmlFile f("attributes.xml");
  RO50::TiXmlNode* n = f.Find("root/bools");
  ASSERT_NE(n, nullptr);
  struct stCase {
    const char* attr;
    bool ok;
    bool want;  // the value after the call, starting from the opposite of want when ok
  };
  const stCase cases[] = {
      {"t", true, true},       {"one", true, true},     {"f", true, false},
      {"zero", true, false},   {"upper", false, false}, {"yes", false, false},
      {"two", false, false},   {"empty", false, false}, {"spaced", false, false},
      {"missing", false, false},
  };
  for (const auto& c : cases) {
    for (bool start : {false, true}) {
      bool v = start;
      EXPECT_EQ(XmlGetBool(n, c.attr, v), c.ok) << c.attr;
      EXPECT_EQ(v, c.ok ? c.want : start) << c.attr << " from " << start;
    }
  }
  bool v = true;
  EXPECT_TRUE(ParseBool("0", v));
  EXPECT_FALSE(v);
  EXPECT_FALSE(ParseBool(nullptr, v));
  EXPECT_FALSE(ParseBool("False", v));
}

TEST(XmlGetters, NumbersAndMissingNodes) {
  cXmlFile f("attributes.xml");
  RO50::TiXmlNode* n = f.Find("root/numbers");
  int i = 7;
  EXPECT_TRUE(XmlGetInt(n, "i", i));
  EXPECT_EQ(i, -42);
  EXPECT_TRUE(XmlGetInt(n, "junk", i));
  EXPECT_EQ(i, 12);  // atoi stops at the first non-digit
  EXPECT_TRUE(XmlGetInt(n, "none", i));
  EXPECT_EQ(i, 0);
  // Digits beyond the int range give the nearest int.
  stXmlDocument big;
  XmlParseDocument(big, R"(<n up="99999999999999999999" down="-3000000000"/>)");
  EXPECT_TRUE(XmlGetInt(XmlFindPath(big.document, "n"), "up", i));
  EXPECT_EQ(i, INT_MAX);
  EXPECT_TRUE(XmlGetInt(XmlFindPath(big.document, "n"), "down", i));
  EXPECT_EQ(i, INT_MIN);
  XmlReleaseDocument(big);
  i = 7;
  EXPECT_FALSE(XmlGetInt(n, "absent", i));
  EXPECT_EQ(i, 7);
  unsigned u = 5;
  EXPECT_TRUE(XmlGetUnsigned(n, "neg", u));
  EXPECT_EQ(u, 0xFFFFFFFFu);
  float fl = 1;
  EXPECT_TRUE(XmlGetFloat(n, "f", fl));
  EXPECT_FLOAT_EQ(fl, 2.5f);
  std::string s = "keep";
  // Null nodes and non-element nodes leave the value alone.
  EXPECT_FALSE(XmlGetString(nullptr, "i", s));
  RO50::TiXmlNode* comment = f.Find("root/loading");
  EXPECT_FALSE(XmlGetString(comment, "i", s));
  stXmlDocument text;
  XmlParseDocument(text, "<root>just text</root>");
  EXPECT_FALSE(XmlGetString(XmlFindPath(text.document, "root")->FirstChild(), "x", s));
  XmlReleaseDocument(text);
  EXPECT_EQ(s, "keep");
}

TEST(XmlGetters, ColorAndVector) {
  cXmlFile f("attributes.xml");
  RO50::TiXmlNode* n = f.Find("root/tinted");
  RO50::TColor c(0.25f, 0.5f, 0.75f, 1.f);
  ASSERT_TRUE(XmlGetColor("color", n, c));
  EXPECT_NEAR(c.a, 0.50196f, 1e-5f);
  EXPECT_FLOAT_EQ(c.r, 0.25f);
  EXPECT_FLOAT_EQ(c.g, 0.5f);
  EXPECT_FLOAT_EQ(c.b, 0.75f);
  ASSERT_TRUE(XmlGetColor(n, "full", c));
  EXPECT_NEAR(c.r, 1.f, 1e-6f);
  EXPECT_EQ(c.g, 0.f);
  EXPECT_NEAR(c.b, 0.2f, 1e-6f);
  RO50::TColor keep(0.1f, 0.2f, 0.3f, 0.4f);
  EXPECT_FALSE(XmlGetColor("nothing", n, keep));
  EXPECT_EQ(keep, RO50::TColor(0.1f, 0.2f, 0.3f, 0.4f));

  RO50::TVec2 v(3, 4);
  ASSERT_TRUE(XmlGetVec2("pos", n, v));
  EXPECT_FLOAT_EQ(v.x, 10.5f);
  EXPECT_FLOAT_EQ(v.y, 4.f);
  EXPECT_FALSE(XmlGetVec2(n, "nowhere", v));
}

TEST(XmlGetters, SubstitutionAllFirstAndFaultyEntries) {
  cXmlFile f("attributes.xml");
  RO50::TiXmlNode* n = f.Find("root/texts");
  {
    cSubstitutions table{{"@", "X"}};
    std::string s;
    char buf[512] = "untouched";
    EXPECT_TRUE(XmlGetString(n, "twice", s));
    EXPECT_EQ(s, "X and X");  // every occurrence
    EXPECT_TRUE(XmlGetCharArray(n, "twice", buf));
    EXPECT_STREQ(buf, "X and @");  // the first occurrence only
    EXPECT_EQ(ApplyTextSubstitutions("@@"), "X@");
    EXPECT_EQ(ApplyTextSubstitutions(nullptr), "");
  }
  {
    // Entries apply in table order: the first entry's value meets the second entry's key.
    cSubstitutions table{{"@", "key"}, {"key", "lock"}};
    std::string s;
    EXPECT_TRUE(XmlGetString(n, "name", s));
    EXPECT_EQ(s, "door_lock");
    int i = 0;
    cSubstitutions numbers{{"N", "12"}};
    stXmlDocument d;
    XmlParseDocument(d, "<n v=\"N5\" f=\"0.N\"/>");
    EXPECT_TRUE(XmlGetInt(d.document->FirstChild(), "v", i));
    EXPECT_EQ(i, 125);
    float fl = 0;
    EXPECT_TRUE(XmlGetFloat(d.document->FirstChild(), "f", fl));
    EXPECT_FLOAT_EQ(fl, 0.12f);
    XmlReleaseDocument(d);
  }
  {
    // An empty key is skipped and a value holding its own key is inserted once per
    // occurrence: both used to replace forever.
    cSubstitutions table{{"", "never"}, {"key", "key key"}};
    std::string s;
    ASSERT_TRUE(XmlGetString(n, "self", s));
    EXPECT_EQ(s, "key key key key");
    char buf[512];
    ASSERT_TRUE(XmlGetCharArray(n, "self", buf));
    EXPECT_STREQ(buf, "key key key");
    EXPECT_EQ(ApplyTextSubstitutions("a"), "a");
    bool b = false;
    cSubstitutions yes{{"@", "@1"}};
    stXmlDocument d;
    XmlParseDocument(d, "<n b=\"@\"/>");
    EXPECT_FALSE(XmlGetBool(d.document->FirstChild(), "b", b));  // "@1" is no bool text
    XmlReleaseDocument(d);
  }
}

// A table whose values each hold the next key twice doubles the text with every key: 40 keys
// would make a terabyte. The text stops growing at the limit, before the key that passes it.
TEST(XmlGetters, GrowingSubstitutionsStopAtTheLimit) {
  std::vector<std::pair<std::string, std::string>> growing;
  for (int k = 0; k < 40; ++k)
    growing.emplace_back("$" + std::to_string(k) + ";",
                         "$" + std::to_string(k + 1) + ";$" + std::to_string(k + 1) + ";");
  std::vector<std::pair<std::string, std::string>> saved(std::move(growing));
  saved.swap(gTextSubstitutions);
  stXmlDocument d;
  ASSERT_TRUE(XmlParseDocument(d, "<n t=\"[$0;]\"/>"));
  RO50::pfTakeDbgCapture();
  std::string s;
  ASSERT_TRUE(XmlGetString(d.document->FirstChild(), "t", s));
  // Replacing "$k;" leaves 2^(k+1) copies of the next key; 2^9 copies of "$9;" are 1.5 KiB
  // and the brackets, and replacing "$9;" by two four-byte keys would pass 4 KiB.
  EXPECT_EQ(s.size(), (size_t(1) << 9) * 3 + 2);
  EXPECT_EQ(s.substr(0, 7), "[$9;$9;");
  std::string dbg = RO50::pfTakeDbgCapture();
  EXPECT_NE(dbg.find("replacing '$9;' makes the text longer than 4096 bytes"),
            std::string::npos) << dbg;

  // The first-occurrence form grows by a value per key at most, and stops the same way.
  const std::string big(3 * 1024, 'x');
  cSubstitutions table{{"a", big}, {"b", big}};
  EXPECT_EQ(ApplyTextSubstitutions("ab").size(), big.size() + 1);
  dbg = RO50::pfTakeDbgCapture();
  EXPECT_NE(dbg.find("replacing 'b' makes"), std::string::npos) << dbg;
  gTextSubstitutions.swap(saved);
  XmlReleaseDocument(d);
}

TEST(XmlGetters, CharArrayLimitOf510Bytes) {
  const std::string fits(510, 'a'), over(511, 'a');
  const std::string xml =
      "<n fits=\"" + fits + "\" over=\"" + over + "\" grows=\"" + std::string(509, 'b') + "@\"/>";
  stXmlDocument d;
  ASSERT_TRUE(XmlParseDocument(d, xml.c_str()));
  RO50::TiXmlNode* n = d.document->FirstChild();
  char buf[512] = "untouched";
  EXPECT_TRUE(XmlGetCharArray(n, "fits", buf));
  EXPECT_EQ(std::string(buf), fits);
  strcpy(buf, "untouched");
  EXPECT_FALSE(XmlGetCharArray(n, "over", buf));
  EXPECT_STREQ(buf, "untouched");
  {
    // 510 bytes before substitution, 511 after: refused rather than overrunning.
    cSubstitutions table{{"@", "cc"}};
    EXPECT_FALSE(XmlGetCharArray(n, "grows", buf));
    EXPECT_STREQ(buf, "untouched");
  }
  {
    cSubstitutions table{{"@", "c"}};
    EXPECT_TRUE(XmlGetCharArray(n, "grows", buf));
    EXPECT_EQ(strlen(buf), 510u);
  }
  XmlReleaseDocument(d);
}

TEST(XmlText, SplitString) {
  struct stCase {
    const char* text;
    const char* delim;
    bool skip;
    std::vector<std::string> want;
  };
  const stCase cases[] = {
      {"a,,b", ",", true, {"a", "b"}},
      {"a,,b", ",", false, {"a", "", "b"}},
      {"whole", ",", true, {"whole"}},
      {"whole", ",", false, {"whole"}},
      {"", ",", true, {}},
      {"", ",", false, {""}},
      {"a, b, ", ", ", false, {"a", "b", ""}},
      {",a", ",", true, {"a"}},
      {"a::b", "::", false, {"a", "b"}},
      {"no delimiter", "", false, {"no delimiter"}},  // an empty delimiter splits nothing
  };
  for (const auto& c : cases) {
    std::vector<std::string> out = {"kept"};
    SplitString(c.text, out, c.delim, c.skip);
    std::vector<std::string> want = {"kept"};
    want.insert(want.end(), c.want.begin(), c.want.end());
    EXPECT_EQ(out, want) << "'" << c.text << "' by '" << c.delim << "' skip " << c.skip;
  }
}
