// Template files are parsed once per load, while everything an object takes from its template
// (substitutions, nested templates, the cycle guard) stays per object.
#include "scene/template_cache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include <unistd.h>

#include "platform/framework/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "scene_test_support.h"
#include "xml/xml_helpers.h"

namespace {

// Reads per resolved path, counted by the reader the cache is given.
std::map<std::string, int> gReads;

// The count goes up before the load is tried, so a file that cannot be read counts too: the
// missing template below is expected to show exactly one read.
bool CountingReader(stXmlDocument& doc, const std::string& path) {
  ++gReads[path];
  return XmlLoadDocument(doc, path);
}

// The search resumes one character after each match, not after its end, so overlapping matches
// would count separately: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// Names come out in list order, so comparing two results also checks the order in which templates
// added their graphics.
std::vector<std::string> GraphicsNames(const cObject& o) {
  std::vector<std::string> out;
  for (const cGraphics* g : o.GetGraphicsList()) out.push_back(g->GetName());
  return out;
}

// Puts the counting reader in front of the template cache for one test and restores the earlier
// one afterwards. The base SetUp runs first, then the counts and the debug capture are emptied so
// that a test sees only its own reads and messages.
class TemplateCache : public cSceneTest {
 protected:
  void SetUp() override {
    cSceneTest::SetUp();
    gReads.clear();
    m_previous = SetTemplateReader(&CountingReader);
    RO50::pfTakeDbgCapture();
  }
  void TearDown() override {
    SetTemplateReader(m_previous);
    cSceneTest::TearDown();
  }
  // The parsed document is released when this returns, so later checks see only what the object
  // itself took from it.
  static void Load(cObject& o, const std::string& xml) {
    stParsed p(xml);
    o.LoadFromXml(&p.doc, p.node);
  }
  // A location whose children are `count` copies of one object element.
  static std::string Location(const std::string& child, int count) {
    std::string xml = "<object name=\"location\">";
    for (int i = 0; i < count; ++i) xml += child;
    return xml + "</object>";
  }

 private:
  TemplateReader m_previous = nullptr;
};

// Loads 40 equal children in one go for each case and compares reads, graphics and cycle messages.
// The two looping files are read once each, yet the cycle is reported 40 times, once per child:
// the cache must not swallow the guard. A missing file is also tried once, not 40 times, and the
// child keeps its own graphics.
TEST_F(TemplateCache, EachTemplateFileIsReadOncePerLoad) {
  constexpr int kObjects = 40;
  struct stCase {
    const char* child;
    std::map<std::string, int> reads;
    std::vector<std::string> graphics;  // of every child
    size_t cycleLines;                  // the guard still speaks for every object
  } cases[] = {
      {R"(<object template="tpl_stem.xml" user_data="pic"/>)",
       {{kSceneFixtures + "tpl_stem.xml", 1}}, {"pic"}, 0},
      {R"(<object template="tpl_loop_a.xml"/>)",
       {{kSceneFixtures + "tpl_loop_a.xml", 1}, {kSceneFixtures + "tpl_loop_b.xml", 1}},
       {"b", "a"}, kObjects},
      {R"(<object template="tpl_child_loop.xml"/>)",
       {{kSceneFixtures + "tpl_child_loop.xml", 1}}, {}, kObjects},
      {R"(<object template="no_such_template.xml"><graphics name="own"/></object>)",
       {{kSceneFixtures + "no_such_template.xml", 1}}, {"own"}, 0},
  };
  for (const stCase& c : cases) {
    // The whole map is compared, so paths left from the previous case would make this one fail.
    gReads.clear();
    cObject root;
    Load(root, Location(c.child, kObjects));
    EXPECT_EQ(gReads, c.reads) << c.child;
    // Stops here on a wrong count.
    ASSERT_EQ(root.GetChildCount(), size_t(kObjects)) << c.child;
    for (size_t i = 0; i < root.GetChildCount(); ++i)
      EXPECT_EQ(GraphicsNames(*root.GetChildAt(i)), c.graphics) << c.child << " child " << i;
    // Taking the capture also empties it, so the next case counts its messages from zero.
    EXPECT_EQ(Count(RO50::pfTakeDbgCapture(), "names itself"), c.cycleLines) << c.child;
  }
}

TEST_F(TemplateCache, SubstitutionsStillDifferPerObject) {
  // A marker entry: the load may add substitutions while it works, but the last check wants
  // exactly this table back.
  gTextSubstitutions = {{"zz", "q"}};
  cObject root;
  Load(root, R"(<object name="location">
    <object template="tpl_stem.xml" user_data="s0"/>
    <object template="tpl_stem.xml" user_data="s1"/>
    <object template="tpl_stem.xml"/>
    <object template="tpl_stem.xml"><user_data f="@" val="s3"/></object>
    <object template="tpl_stem.xml" user_data="s4"/>
  </object>)");
  // The third child has no user_data and follows s1, so a substitution leaking from its neighbour
  // would give s1.png instead of @.png. The fourth gives its value as a child element rather than
  // an attribute.
  const std::string want[] = {"s0.png", "s1.png", "@.png", "s3.png", "s4.png"};
  ASSERT_EQ(root.GetChildCount(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    const cObject* child = root.GetChildAt(i);
    ASSERT_EQ(child->GetGraphicsCount(), 1u) << "child " << i;
    EXPECT_EQ(child->GetGraphics(0)->GetSource(), kSceneFixtures + want[i])
        << "child " << i << ": an object without user_data keeps the key as written";
  }
  EXPECT_EQ(gReads, (std::map<std::string, int>{{kSceneFixtures + "tpl_stem.xml", 1}}));
  EXPECT_EQ(gTextSubstitutions, (std::vector<std::pair<std::string, std::string>>{{"zz", "q"}}));
}

TEST_F(TemplateCache, ALaterLoadReadsTheFileAfresh) {
  // A location loaded again sees its template as it is now, not as the first load left it.
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("ks_template_cache_" + std::to_string(getpid()));
  // The process id in the name keeps test runs going on at the same time out of each other's
  // files.
  std::filesystem::create_directories(dir);
  const std::string folder = dir.string() + "/";
  PlainSceneHost().locationFolder = folder;
  const char* names[] = {"first", "second"};
  for (const char* name : names) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the load reads it.
    std::ofstream(folder + "tpl_fresh.xml")
        << "<root><object><graphics name=\"" << name << "\"/></object></root>";
    cObject root;
    Load(root, Location(R"(<object template="tpl_fresh.xml"/>)", 3));
    for (size_t i = 0; i < root.GetChildCount(); ++i)
      EXPECT_EQ(GraphicsNames(*root.GetChildAt(i)), std::vector<std::string>{name}) << i;
  }
  // Two loads of three children each make two reads: one per load, neither six nor one.
  EXPECT_EQ(gReads, (std::map<std::string, int>{{folder + "tpl_fresh.xml", 2}}));
  std::filesystem::remove_all(dir);
}

TEST_F(TemplateCache, AnOwnersScopeSharesTemplatesAcrossLoads) {
  const std::string stem = kSceneFixtures + "tpl_stem.xml";
  {
    // While this scope is open, the two separate loads share one parsed template, hence one read.
    // The source b.png shows that the second object still applied its own user_data to the shared
    // document.
    cTemplateCacheScope batch;
    cObject a, b;
    Load(a, R"(<object template="tpl_stem.xml" user_data="a"/>)");
    Load(b, R"(<object template="tpl_stem.xml" user_data="b"/>)");
    EXPECT_EQ(b.GetGraphics(0)->GetSource(), kSceneFixtures + "b.png");
    EXPECT_EQ(gReads[stem], 1);
  }
  // Loaded after the scope has closed, so the file has to be read again and the count goes from 1
  // to 2.
  cObject c;
  Load(c, R"(<object template="tpl_stem.xml"/>)");
  EXPECT_EQ(gReads[stem], 2) << "the documents go when the outermost scope closes";
}

}  // namespace
