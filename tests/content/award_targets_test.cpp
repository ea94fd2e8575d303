// The demo's award tiers (assets/game.xml, root/achievements): within each family of tiers
// (award_x, award_x_2, ... or award_x_1, award_x_2, ...) every tier asks for more than the one
// before, and the last asks for no more than the play-through offers: its puzzles (the
// mini-game rooms of the location list and the mini-games its rooms create, not a replay's own
// copy) or its hidden-object scenes. One puzzle or one scene thus never reaches two tiers of a
// family at once. The quick picks' tiers are told apart by the run of picks they need, so
// each is reached once (target 1).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "asset_xml.h"
#include "xml/xml_helpers.h"

namespace {

using asset_xml::ReadText;

// An award's family and tier: "award_x_3" is tier 3 of "award_x"; a name without a number is
// tier 1 of its own family.
struct stTier {
  std::string family;
  int tier = 1;
  int target = 0;
};

stTier TierOf(const std::string& name, int target) {
  size_t digits = name.size();
  while (digits > 0 && std::isdigit(static_cast<unsigned char>(name[digits - 1]))) --digits;
  if (digits == name.size()) return {name, 1, target};
  const size_t family = digits > 0 && name[digits - 1] == '_' ? digits - 1 : digits;
  return {name.substr(0, family), std::stoi(name.substr(digits)), target};
}

// The names of the mini-games a location file's script creates: the name="..." (lower-case
// letters, digits and '_') that follows each type="CreateMinigame" after white space.
std::vector<std::string> CreatedMinigames(const std::string& text) {
  static const std::string kType = "type=\"CreateMinigame\"", kName = "name=\"";
  std::vector<std::string> names;
  for (size_t at = text.find(kType); at != std::string::npos; at = text.find(kType, at)) {
    at += kType.size();
    size_t i = at;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i == at || text.compare(i, kName.size(), kName) != 0) continue;
    i += kName.size();
    const size_t end = text.find_first_not_of("abcdefghijklmnopqrstuvwxyz_0123456789", i);
    if (end == std::string::npos || end == i || text[end] != '"') continue;
    names.push_back(text.substr(i, end - i));
  }
  return names;
}

class cAssets {
 public:
  cAssets() {
    XmlParseDocument(m_game, ReadText("assets/game.xml").c_str());
    XmlParseDocument(m_locations, ReadText("assets/locations.xml").c_str());
  }
  ~cAssets() {
    XmlReleaseDocument(m_game);
    XmlReleaseDocument(m_locations);
  }
  bool Loaded() const { return m_game.loaded && m_locations.loaded; }

  std::vector<stTier> Awards() const {
    std::vector<stTier> tiers;
    XmlForEachChild(XmlFindPath(m_game, "root/achievements"), "award", [&](RO50::TiXmlNode* n) {
      std::string name;
      int target = 0;
      XmlGetString(n, "name", name);
      XmlGetInt(n, "value", target);
      tiers.push_back(TierOf(name, target));
      return true;
    });
    return tiers;
  }

  // The play-through's puzzles: each mini-game state a location plays, and each mini-game a
  // location's script creates by name, unless its settings say it is never saved (a replay's
  // own copy, outside the play-through). The collapse boards' wins are their own and count
  // no award.
  int Puzzles() const {
    std::set<std::string> puzzles;
    ForEachLocation([&](const std::string& state, const std::string& source) {
      if (state.rfind("minigame_", 0) == 0 && state != "minigame_match3_collapse")
        puzzles.insert(state);
      for (const std::string& name : CreatedMinigames(ReadText("assets/" + source))) {
        bool saved = true;
        XmlGetBool(XmlFindPath(m_game, ("root/" + name).c_str()), "saving_enabled", saved);
        if (saved) puzzles.insert(name);
      }
    });
    return int(puzzles.size());
  }
  // The locations played as a hidden-object scene of any kind.
  int Scenes() const {
    int scenes = 0;
    ForEachLocation([&](const std::string& state, const std::string&) {
      if (state == "hog" || state == "hog_by_form" || state == "hog_pairs") ++scenes;
    });
    return scenes;
  }

 private:
  template <class tVisit>
  void ForEachLocation(tVisit&& visit) const {
    XmlForEachChild(XmlFindPath(m_locations, "root"), "location", [&](RO50::TiXmlNode* n) {
      std::string state, source;
      XmlGetString(n, "game_state", state);
      XmlGetString(n, "source", source);
      visit(state, source);
      return true;
    });
  }

  stXmlDocument m_game;
  stXmlDocument m_locations;
};

TEST(Content, AwardTiersGrowWithinWhatThePlayThroughOffers) {
  ASSERT_TRUE(std::filesystem::exists("assets/game.xml")) << "run from the project's folder";
  cAssets assets;
  ASSERT_TRUE(assets.Loaded());
  const int puzzles = assets.Puzzles();
  const int scenes = assets.Scenes();
  // What the demo offers, counted from its content (a change there shows here).
  EXPECT_EQ(puzzles, 21) << "19 puzzle rooms, the hall's lockbox, the spring room's weights";
  EXPECT_EQ(scenes, 3) << "the attic, the shapes room, the pairs gallery";
  // What each family counts; a family of tiers missing here fails below.
  const std::map<std::string, int> kCountedOver = {
      {"award_mg_before_skip", puzzles},
      {"award_mg_without_skipping", puzzles},
      {"award_ho_without_hint", scenes},
      {"award_ho_without_missclick", scenes},
  };
  const std::set<std::string> kByRunLength = {"award_ho_fast_picking"};

  std::map<std::string, std::vector<stTier>> families;
  for (const stTier& t : assets.Awards()) families[t.family].push_back(t);
  ASSERT_GE(families.size(), 4u);
  for (auto& [family, tiers] : families) {
    if (tiers.size() < 2) continue;  // an award on its own
    std::sort(tiers.begin(), tiers.end(),
              [](const stTier& a, const stTier& b) { return a.tier < b.tier; });
    if (kByRunLength.count(family)) {
      for (const stTier& t : tiers) EXPECT_EQ(t.target, 1) << family << " tier " << t.tier;
      continue;
    }
    const auto counted = kCountedOver.find(family);
    ASSERT_NE(counted, kCountedOver.end()) << family << ": what does it count in the demo?";
    EXPECT_GE(tiers.front().target, 1) << family;
    for (size_t i = 1; i < tiers.size(); ++i)
      EXPECT_GT(tiers[i].target, tiers[i - 1].target)
          << family << ": tier " << tiers[i].tier << " asks no more than tier " << tiers[i - 1].tier;
    EXPECT_LE(tiers.back().target, counted->second)
        << family << ": tier " << tiers.back().tier << " is out of the play-through's reach";
  }
}

}  // namespace
