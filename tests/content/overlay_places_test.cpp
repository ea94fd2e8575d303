// The demo's overlay screens give everything they count a place a player can see:
// - the awards screen (assets/game.xml root/achievements, its object file) has a medal for
//   every award of the list, inside the panel and clear of the others, with its pop-up
//   picture, its title and its tooltip; every award the content or the program grants by
//   name is one of the list or one the content has dropped (no award pops up that the screen
//   cannot show);
// - the collections screen (root/collections) shows, for each page, as many slots as the page
//   counts (the sum of its items' targets, which its tooltip reads "n / total" from), and an
//   object for each item.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "asset_xml.h"
#include "xml/xml_helpers.h"

namespace fs = std::filesystem;

// A namespace of its own: the suite is built as one unit with its neighbours.
namespace overlay_places {

using asset_xml::Attribute;
using asset_xml::cXmlFile;
using asset_xml::ReadText;

// The first `object` element of that name below node, at any depth; null when none.
RO50::TiXmlNode* FindObject(const RO50::TiXmlNode* node, const std::string& name) {
  RO50::TiXmlNode* found = nullptr;
  XmlForEachChild(node, "object", [&](RO50::TiXmlNode* child) {
    found = Attribute(child, "name") == name ? child : FindObject(child, name);
    return found == nullptr;
  });
  return found;
}

// The names of an element's `graphics` children.
std::set<std::string> GraphicsNames(const RO50::TiXmlNode* node) {
  std::set<std::string> names;
  XmlForEachChild(node, "graphics", [&](RO50::TiXmlNode* g) {
    names.insert(Attribute(g, "name"));
    return true;
  });
  return names;
}

// An object's place on the screen: its position (relative to the screen's root, which
// stands at 0, 0), and its area scaled by its transform's scale.
struct stPlace {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool Overlaps(const stPlace& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
};
std::ostream& operator<<(std::ostream& os, const stPlace& p) {
  return os << "(" << p.left << ", " << p.top << ")-(" << p.right << ", " << p.bottom << ")";
}

stPlace PlaceOf(const RO50::TiXmlNode* object) {
  RO50::TVec2 at{0, 0}, scale{1, 1};
  XmlGetVec2(object, "transform/position", at);
  XmlGetVec2(object, "transform/scale", scale);
  float w = 0, h = 0;
  if (const RO50::TiXmlNode* area = XmlFindPath(object, "area")) {
    XmlGetFloat(area, "w", w);
    XmlGetFloat(area, "h", h);
  }
  return {at.x, at.y, at.x + w * scale.x, at.y + h * scale.y};
}

std::set<std::string> StringIds() {
  cXmlFile strings("strings.xml");
  std::set<std::string> ids;
  XmlForEachChild(strings.Find("strings"), "string", [&](RO50::TiXmlNode* s) {
    ids.insert(Attribute(s, "id"));
    return true;
  });
  return ids;
}

// Every match of the pattern's first group in the files under folder whose names end so.
std::map<std::string, std::string> Grants(const fs::path& folder, const std::string& ending,
                                          const std::regex& pattern) {
  std::map<std::string, std::string> found;  // award -> the first file naming it
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string path = entry.path().string();
    if (!entry.is_regular_file() || path.size() < ending.size() ||
        path.compare(path.size() - ending.size(), ending.size(), ending) != 0)
      continue;
    const std::string text = ReadText(entry.path());
    for (std::sregex_iterator m(text.begin(), text.end(), pattern), end; m != end; ++m)
      found.emplace((*m)[1].str(), path);
  }
  return found;
}

TEST(Content, EveryAwardHasItsPlaceOnTheAwardsScreen) {
  ASSERT_TRUE(fs::exists("assets/game.xml")) << "run from the project's folder";
  cXmlFile game("game.xml");
  ASSERT_TRUE(game.Loaded());
  const RO50::TiXmlNode* achievements = game.Find("root/achievements");
  ASSERT_NE(achievements, nullptr);
  cXmlFile screenFile(Attribute(achievements, "object"));
  ASSERT_TRUE(screenFile.Loaded()) << Attribute(achievements, "object");
  cXmlFile gui("gui/gui.xml");
  const RO50::TiXmlNode* popup = FindObject(gui.Find("root"), "award_message");
  ASSERT_NE(popup, nullptr) << "the pop-up of a reached award";
  const std::set<std::string> popupPictures = GraphicsNames(popup);
  const std::set<std::string> strings = StringIds();

  std::vector<std::string> listed;
  XmlForEachChild(achievements, "award", [&](RO50::TiXmlNode* a) {
    listed.push_back(Attribute(a, "name"));
    return true;
  });
  ASSERT_GE(listed.size(), 24u) << "the story's 3, the puzzles' 10, the scenes' 11";

  // The screen's panel, where every medal must lie whole.
  const RO50::TiXmlNode* screen = screenFile.Find("root/object");
  ASSERT_NE(screen, nullptr);
  const stPlace panel{192, 144, 192 + 640, 144 + 480};
  std::map<std::string, stPlace> places;
  for (const std::string& award : listed) {
    const RO50::TiXmlNode* medal = FindObject(screen, award);
    if (!medal) {
      ADD_FAILURE() << award << ": no place on the awards screen";
      continue;
    }
    // What the screen shows once the award is reached: its graphics or its child "unlocked".
    EXPECT_TRUE(GraphicsNames(medal).count("unlocked") || FindObject(medal, "unlocked"))
        << award << ": nothing to show it reached";
    EXPECT_TRUE(GraphicsNames(medal).count("locked")) << award << ": nothing shows it unreached";
    const stPlace place = PlaceOf(medal);
    EXPECT_GT(place.right - place.left, 0) << award << ": no area to point at";
    EXPECT_TRUE(place.left >= panel.left && place.right <= panel.right &&
                place.top >= panel.top && place.bottom <= panel.bottom)
        << award << " at " << place << " is not inside the panel " << panel;
    for (const auto& [other, at] : places)
      EXPECT_FALSE(place.Overlaps(at)) << award << " at " << place << " lies over " << other;
    places[award] = place;
    EXPECT_TRUE(popupPictures.count(award)) << award << ": no picture in award_message";
    EXPECT_TRUE(strings.count(award)) << award << ": no title in strings.xml";
    EXPECT_TRUE(strings.count(award + "_tooltip")) << award << ": no tooltip in strings.xml";
  }

  // What is granted by name: the content's IncAwardValue and the program's own names. Each
  // is listed (and so has its place above) or dropped by the content on purpose.
  std::set<std::string> dropped;
  XmlForEachChild(game.Find("root/saved_names"), "dropped", [&](RO50::TiXmlNode* d) {
    dropped.insert(Attribute(d, "name"));
    return true;
  });
  const std::set<std::string> list(listed.begin(), listed.end());
  const auto byContent = Grants("assets", ".xml", std::regex(R"(award="(award_\w+)\")"));
  EXPECT_GE(byContent.size(), 2u) << "the study's note, the hidden things";
  for (const auto& [award, file] : byContent)
    EXPECT_TRUE(list.count(award)) << file << " grants " << award << ", which the list lacks";
  const auto byProgram = Grants("src", ".cpp", std::regex(R"re("(award_(?!message)\w+)")re"));
  EXPECT_GE(byProgram.size(), 20u) << "the scenes' and the puzzles' awards";
  // Awards of the program that this game leaves out of its list: an award the list lacks is
  // never given (its progress is ignored), so it needs no place. A new name of the program
  // fails here until the content lists it, with its place, or names it here.
  const std::set<std::string> kNotInThisGame = {"award_video_unlock", "award_diary_page_unlock"};
  for (const auto& [award, file] : byProgram)
    EXPECT_TRUE(list.count(award) || dropped.count(award) || kNotInThisGame.count(award))
        << file << " grants " << award << ", which the list lacks";
}

TEST(Content, EachCollectionPageShowsAsManySlotsAsItCounts) {
  ASSERT_TRUE(fs::exists("assets/game.xml")) << "run from the project's folder";
  cXmlFile game("game.xml");
  const RO50::TiXmlNode* collections = game.Find("root/collections");
  ASSERT_NE(collections, nullptr);
  cXmlFile screenFile(Attribute(collections, "object"));
  ASSERT_TRUE(screenFile.Loaded()) << Attribute(collections, "object");
  const RO50::TiXmlNode* screen = screenFile.Find("root/object");

  std::map<std::string, int> totals;
  std::map<std::string, std::vector<std::string>> items;
  XmlForEachChild(collections, "collection", [&](RO50::TiXmlNode* c) {
    int target = 0;
    XmlGetInt(c, "value", target);
    totals[Attribute(c, "group")] += target;
    items[Attribute(c, "group")].push_back(Attribute(c, "name"));
    return true;
  });
  ASSERT_GE(totals.size(), 2u);
  for (const auto& [group, total] : totals) {
    const RO50::TiXmlNode* page = FindObject(screen, group);
    ASSERT_NE(page, nullptr) << group << ": no page on the collections screen";
    int slots = 0;
    for (const std::string& g : GraphicsNames(page)) slots += g.rfind("slot", 0) == 0;
    EXPECT_EQ(slots, total) << group << ": its tooltip counts " << total << ", it shows "
                            << slots << " slots";
    std::set<std::pair<float, float>> at;
    for (const std::string& item : items[group]) {
      const RO50::TiXmlNode* shown = FindObject(page, item);
      if (!shown) {
        ADD_FAILURE() << item << ": nothing on page " << group << " shows it";
        continue;
      }
      const stPlace p = PlaceOf(shown);
      EXPECT_TRUE(at.insert({p.left, p.top}).second) << item << " shares its slot on " << group;
    }
  }
}

}  // namespace overlay_places

namespace overlay_places {

// A picture's size from its PNG header; 0, 0 when it is no PNG.
std::pair<int, int> PngSize(const fs::path& path) {
  const std::string head = ReadText(path).substr(0, 24);
  if (head.size() < 24 || head.compare(1, 3, "PNG") != 0) return {0, 0};
  const auto be = [&head](size_t at) {
    int v = 0;
    for (size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(head[at + i]);
    return v;
  };
  return {be(16), be(20)};
}

struct stButton {
  std::string name;
  stPlace place;
  std::set<std::string> leadsTo;  // the locations its click goes to
};

// The locations an element's actions (in its events and their if-blocks) go to.
void CollectGotos(const RO50::TiXmlNode* node, std::set<std::string>& out) {
  for (const RO50::TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
    if (child->Type() != RO50::TiXmlNode::TINYXML_ELEMENT) continue;
    if (std::string(child->Value()) == "object") continue;
    if (std::string(child->Value()) == "action" && Attribute(child, "type") == "GotoLocation")
      out.insert(Attribute(child, "location"));
    CollectGotos(child, out);
  }
}

// The buttons a screen shows when it opens (none inside a hidden object), placed by their
// ancestors' positions and sized by their first picture.
void CollectButtons(const RO50::TiXmlNode* node, const std::string& folder, RO50::TVec2 origin,
                    std::vector<stButton>& out) {
  XmlForEachChild(node, "object", [&](RO50::TiXmlNode* o) {
    bool visible = true;
    XmlGetBool(o, "visible", visible);
    if (!visible) return true;
    RO50::TVec2 at{0, 0}, scale{1, 1};
    XmlGetVec2(o, "transform/position", at);
    XmlGetVec2(o, "transform/scale", scale);
    at = {origin.x + at.x, origin.y + at.y};
    if (Attribute(o, "type") == "button") {
      std::string source;
      XmlGetString(XmlFindPath(o, "graphics"), "source", source);
      std::pair<int, int> size = PngSize("assets/" + source);
      if (size.first == 0) size = PngSize("assets/" + folder + source);
      stButton b{Attribute(o, "name"),
                 {at.x, at.y, at.x + float(size.first) * scale.x,
                  at.y + float(size.second) * scale.y},
                 {}};
      XmlForEachChild(o, "event", [&](RO50::TiXmlNode* e) {
        if (Attribute(e, "type") == "OnMouseClick") CollectGotos(e, b.leadsTo);
        return true;
      });
      out.push_back(b);
    }
    CollectButtons(o, folder, at, out);
    return true;
  });
}


// A button that leads to another screen does not lie over a button of that screen: a double
// click (or a second click while the screen fades) would land on it there.
TEST(Content, AButtonDoesNotLieOverAButtonOfTheScreenItLeadsTo) {
  ASSERT_TRUE(fs::exists("assets/locations.xml")) << "run from the project's folder";
  cXmlFile locations("locations.xml");
  std::map<std::string, std::vector<stButton>> buttons;
  XmlForEachChild(locations.Find("root"), "location", [&](RO50::TiXmlNode* l) {
    const std::string source = Attribute(l, "source");
    cXmlFile file(source);
    if (file.Loaded())
      CollectButtons(file.Find("root"), source.substr(0, source.rfind('/') + 1), {0, 0},
                     buttons[Attribute(l, "id")]);
    return true;
  });
  ASSERT_TRUE(buttons.count("main_menu") && buttons.count("replays"));
  int leads = 0;
  for (const auto& [location, own] : buttons)
    for (const stButton& b : own)
      for (const std::string& to : b.leadsTo) {
        if (to == location || !buttons.count(to)) continue;
        ++leads;
        for (const stButton& there : buttons[to])
          EXPECT_FALSE(b.place.Overlaps(there.place))
              << location << "'s " << b.name << " at " << b.place << " lies over " << to
              << "'s " << there.name << " at " << there.place;
      }
  EXPECT_GE(leads, 3) << "the replay screens' ways back, the main menu's ways there";
}

}  // namespace overlay_places
