// Reading the collapse games from the settings node.
#include "game/game_controller.h"
#include "minigames/match3_collapse/match3_collapse.h"

// ReadCollapseGameSettings and ReadCollapseGames size their tables with this count before adding
// records. Siblings ahead of first are not counted, so callers pass the first match; null or a
// non-element node gives 0.
int CountSiblingElements(const RO50::TiXmlNode* first) {
  if (!first || !first->ToElement()) return 0;
  int n = 0;
  for (const RO50::TiXmlElement* e = first->ToElement(); e; e = e->NextSiblingElement(first->Value()))
    ++n;
  return n;
}

namespace Match3Collapse {

namespace {
// The result of XmlGetInt is ignored: def is the answer whenever the call leaves v untouched.
// FloatOr and BoolOr work the same way.
int IntOr(const RO50::TiXmlNode* e, const char* key, int def) {
  int v = def;
  XmlGetInt(e, key, v);
  return v;
}
float FloatOr(const RO50::TiXmlNode* e, const char* key, float def) {
  float v = def;
  XmlGetFloat(e, key, v);
  return v;
}
bool BoolOr(const RO50::TiXmlNode* e, const char* key, bool def) {
  bool v = def;
  XmlGetBool(e, key, v);
  return v;
}
}  // namespace

void ReadCollapseTileSettings(const RO50::TiXmlNode* e, cMatch3CollapseGameTileSettings& r) {
  r.object = XmlGetStringOr(e, "object", "");
  r.onAppear = XmlGetStringOr(e, "onAppear", "$OnAppear");
  r.onDisappeared = XmlGetStringOr(e, "onDisappeared", "$OnDisappeared");
  r.onDisappearing = XmlGetStringOr(e, "onDisappearing", "$OnDisappearing");
  r.onCollapse = XmlGetStringOr(e, "onCollapse", "$OnCollapse");
  // Empty by default, unlike the four messages above: cMatch3CollapseTile::Update sends nothing
  // for an empty name.
  r.onReachBottom = XmlGetStringOr(e, "onReachBottom", "");
  r.collapsable = BoolOr(e, "collapsable", true);
  r.probability = FloatOr(e, "probability", 0);
  r.min = IntOr(e, "min", 0);
  r.max = IntOr(e, "max", std::numeric_limits<int32_t>::max());
  r.goalMax = BoolOr(e, "goalMax", false);
}

void ReadCollapseGameSettings(const RO50::TiXmlNode* e, cMatch3CollapseGameSettings& r) {
  // Read before wonFlag, whose default is built from it: a game named "attic" gets
  // "minigame_match3_collapse_attic_complete". The fallback "default" matches the key used in
  // ReadCollapseGames.
  r.name = XmlGetStringOr(e, "name", "default");
  r.location = XmlGetStringOr(e, "location", "default_location_m3");
  r.boardWidth = IntOr(e, "boardWidth", 0);
  r.boardHeight = IntOr(e, "boardHeight", 0);
  r.tileOffsetX = IntOr(e, "tileOffsetX", 0);
  r.tileOffsetY = IntOr(e, "tileOffsetY", 0);
  r.tileWidth = IntOr(e, "tileWidth", 0);
  r.tileHeight = IntOr(e, "tileHeight", 0);
  r.seed = IntOr(e, "seed", 0);
  r.goal = IntOr(e, "goal", 0);
  r.moves = IntOr(e, "moves", 0);
  r.collapseAdjacentTilesGreatThan = IntOr(e, "collapseAdjacentTilesGreatThan", 2);
  r.onCollapseSucceed = XmlGetStringOr(e, "onCollapseSucceed", "");
  r.onCollapseFailed = XmlGetStringOr(e, "onCollapseFailed", "");
  r.moveTime = FloatOr(e, "moveTime", 0.1f);
  r.delayBeforeDelete = FloatOr(e, "delayBeforeDelete", 0.8f);
  r.goalWidget = XmlGetStringOr(e, "goalWidget", "");
  r.movesWidget = XmlGetStringOr(e, "movesWidget", "");
  r.onInitialize = XmlGetStringOr(e, "onInitialize", "$OnInitialize");
  // On a game the key names the delete-type flag; on a tile it is the collapse message.
  r.onDeleteType = XmlGetStringOr(e, "onCollapse", "$OnDeleteType");
  // Without the key the record is named after the game: two boards never share one.
  r.wonFlag = XmlGetStringOr(e, "wonFlag", "minigame_match3_collapse_" + r.name + "_complete");
  RO50::TiXmlNode* first = XmlFindPath(e, "tile");
  // Must come before the first GetOrAdd: Reserve drops the old records, and the room it makes
  // keeps their addresses steady while tiles are added. Three tile elements reserve room for
  // three.
  r.tiles.Reserve(CountSiblingElements(first));
  XmlForEachChild(e, "tile", [&](RO50::TiXmlNode* t) {
    // The object name is the key, so two tile elements with the same object share one record, and
    // the later one overwrites every field, with defaults where it has no attribute.
    cMatch3CollapseGameTileSettings* tile = r.tiles.GetOrAdd(XmlGetStringOr(t, "object", ""));
    ReadCollapseTileSettings(t, *tile);
    return true;
  });
}

void ReadCollapseGames(const RO50::TiXmlNode* node, tGames& games) {
  RO50::TiXmlNode* first = node ? XmlFindPath(node, "game") : nullptr;
  // Runs even when there is no game element, so reading again from an empty or null node leaves an
  // empty table and not the old games.
  games.Reserve(CountSiblingElements(first));
  if (!first) return;
  XmlForEachChild(node, "game", [&](RO50::TiXmlNode* g) {
    // A repeated name returns the earlier record, which is then refilled and its tiles rebuilt.
    cMatch3CollapseGameSettings* game = games.GetOrAdd(XmlGetStringOr(g, "name", "default"));
    ReadCollapseGameSettings(g, *game);
    return true;
  });
}

}  // namespace Match3Collapse
