// save_probe: the end-to-end tests' view of the player folder, through the game's own profile
// and property-bag code, so that the tests read exactly what the game writes.
//
//   save_probe add-player NAME   makes NAME the one player of a fresh player folder (the menus
//                                that create players come later; the game saves to the current
//                                player only)
//   save_probe show              prints what the saved play-through holds, one fact a line:
//                                  player NAME
//                                  save 1
//                                  current_location ID
//                                  flag NAME          (each flag stored as set)
//                                  var NAME VALUE     (each integer variable)
//   save_probe settings          prints the current player's settings, "KEY VALUE" a line:
//                                  music_volume, sfx_volume, vo_volume, brightness_volume
//                                  (0..100), fullscreen_mode, custom_cursors, widescreen_mode
//                                  (0 or 1)
//   save_probe players           prints every player in list order, "player NAME" a line, and
//                                "current NAME" (empty when none is current)
//   save_probe section NAME [KEY:TYPE ...]
//                                prints one saved section (a property bag, which keeps no
//                                types): with keys, "KEY VALUE" a line in the order asked,
//                                TYPE one of int, float, bool, string ("KEY absent" when the
//                                key is not there); without keys, every key as
//                                "KEY [SIZE] HEX" with its first 16 bytes, and, when the value
//                                is four bytes, "= INT" after them
//   save_probe backup-section NAME [KEY:TYPE ...]
//                                the same of the backup, prefsdb.dat.bak
//   save_probe set-int SECTION KEY VALUE
//   save_probe set-string SECTION KEY TEXT
//                                stores VALUE as KEY's int (TEXT as its text) in the current
//                                player's saved section, keeping its other keys, in a file
//                                that stays whole: a count no play can reach stands for a
//                                section damaged inside a file that still reads
//   save_probe garble SECTION    overwrites the current player's saved section with bytes
//                                that do not parse, in a file whose checksum stays right; the
//                                save keeps the file it replaces as the backup
//   save_probe manifest          prints the finds of every player in the file, for a kept
//                                player file's manifest (run it on a copy: switching players
//                                to read their sections marks the file for a write). One fact
//                                a line, each player's after its "player NAME" line, and first
//                                "current NAME":
//                                  location ID        (the saved location)
//                                  flag NAME          (each flag stored as set)
//                                  collection GROUP N (the pieces found of a page, summed by
//                                                     the groups of assets/game.xml)
//                                  award NAME N       (each award counted above 0)
//                                  earned NAME        (each award whose count reached its
//                                                     target in assets/game.xml: won)
//                                  complete SECTION   (a puzzle's or scene's section that
//                                                     holds complete 1)
//                                  page DIARY NAME, narrative DIARY NAME, found DIARY INDEX
//                                                     (the diaries of assets/game.xml)
//                                  video NAME         (each video unlocked)
//                                  item KEY VALUE     (the inventory's section as stored)
//                                  money N, bought ITEM  (the shop's)
//   save_probe flags FLAG...     sets each FLAG in the current player's saved flags, keeping
//                                those already there, as a later chapter's scenario needs the
//                                chapters before it opened. The game reads saved flags only
//                                with a saved play-through: a player without one gets one that
//                                stands at the start location (locations.xml start_location),
//                                so that Play starts there with the flags
//
// Run it with the game's working directory (it reads assets/config.xml for the game's name and
// version, as the game does) and the game's XDG_DATA_HOME. Exit code 0 on success; 1 with a
// line on stderr when the folder holds no player or no saved play-through.
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/profiles.h"
#include "app/property_bag.h"
#include "platform/framework/file.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_db.h"
#include "xml/xml_helpers.h"

namespace {

// The game names its player folder and stamps its version from the project element.
void ConfigureAsTheGame() {
  std::string name = "Silent_Keepsake";
  std::string version = "0.1";
  std::string text;
  if (RO50::ReadWholeFile("assets/config.xml", text)) {
    stXmlDocument doc;
    if (XmlParseDocument(doc, text.c_str())) {
      if (RO50::TiXmlNode* project = XmlFindPath(doc, "root/project")) {
        XmlGetString(project, "name", name);
        XmlGetString(project, "version", version);
      }
    }
    XmlReleaseDocument(doc);
  } else {
    std::fprintf(stderr, "save_probe: assets/config.xml not found; run from the repository\n");
  }
  RO50::TPlatform* platform = RO50::TPlatform::GetInstance();
  platform->SetConfig(RO50::TPlatform::kPublisherName, "Tindervale");
  platform->SetConfig(RO50::TPlatform::kGameName, name);
  platform->SetConfig(RO50::TPlatform::kGameVersion, version);
}

int AddPlayer(const std::string& name) {
  cProfiles profiles;
  profiles.Open();
  if (!profiles.AddUser(name)) {
    std::fprintf(stderr, "save_probe: no preferences database at %s\n",
                 profiles.GetPath().c_str());
    return 1;
  }
  // A second write, as a save of the game makes: the backup then holds the player too.
  profiles.Save();
  std::printf("player %s\n", profiles.GetCurrentUserName().c_str());
  return 0;
}

// Opens the player file; false (with the reason on stderr) when it has no current player.
bool OpenCurrentPlayer(cProfiles& profiles) {
  profiles.Open();
  // The probe changes the file as a fault or an earlier game would: the records are judged as
  // read, before any change, as a start of the game judges them; a check left for the first
  // write would judge (and mend) the probe's own damage.
  profiles.CheckPlayers();
  RO50::TPrefsDB* db = profiles.GetDB();
  if (profiles.IsValid() && db && db->GetCurrentUser() >= 0) return true;
  std::fprintf(stderr, "save_probe: %s holds no current player\n", profiles.GetPath().c_str());
  return false;
}

int Show() {
  cProfiles profiles;
  if (!OpenCurrentPlayer(profiles)) return 1;
  std::printf("player %s\n", profiles.GetCurrentUserName().c_str());
  std::printf("save %d\n", profiles.GetDB()->GetInt("save", 0, RO50::TPrefsDB::kCurrent));

  cPropertyBag controller;
  if (!profiles.LoadPropertyBag("game_controller", &controller)) {
    std::fprintf(stderr, "save_probe: no section game_controller\n");
    return 1;
  }
  std::string location;
  if (controller.GetString("current_location", location))
    std::printf("current_location %s\n", location.c_str());

  // Both sections are written only when they hold something.
  cPropertyBag flags;
  if (profiles.LoadPropertyBag("game_flags", &flags)) {
    for (int i = 0; i < flags.GetCount(); ++i) {
      const std::string key = flags.GetKey(unsigned(i));
      bool value = false;
      if (flags.GetBool(key, value) && value) std::printf("flag %s\n", key.c_str());
    }
  }
  cPropertyBag vars;
  if (profiles.LoadPropertyBag("game_int_vars", &vars)) {
    for (int i = 0; i < vars.GetCount(); ++i) {
      const std::string key = vars.GetKey(unsigned(i));
      int32_t value = 0;
      if (vars.GetInt(key, value)) std::printf("var %s %d\n", key.c_str(), int(value));
    }
  }
  return 0;
}

int Settings() {
  cProfiles profiles;
  if (!OpenCurrentPlayer(profiles)) return 1;
  stUserSettings s;
  profiles.GetSettings(s);
  std::printf("music_volume %d\nsfx_volume %d\nvo_volume %d\nbrightness_volume %d\n",
              int(s.music_volume), int(s.sfx_volume), int(s.vo_volume),
              int(s.brightness_volume));
  std::printf("fullscreen_mode %d\ncustom_cursors %d\nwidescreen_mode %d\n", s.fullscreen ? 1 : 0,
              s.custom_cursors ? 1 : 0, s.widescreen ? 1 : 0);
  return 0;
}

// One of the current player's display settings, as a screen the player was made on left it.
int SetSetting(const std::string& key, const std::string& value) {
  cProfiles profiles;
  if (!OpenCurrentPlayer(profiles)) return 1;
  stUserSettings s;
  profiles.GetSettings(s);
  const bool on = value != "0";
  if (key == "fullscreen_mode") {
    s.fullscreen = on;
  } else if (key == "widescreen_mode") {
    s.widescreen = on;
  } else {
    std::fprintf(stderr, "save_probe: '%s' is not fullscreen_mode nor widescreen_mode\n",
                 key.c_str());
    return 2;
  }
  profiles.SetSettings(s);
  profiles.Save();
  std::printf("%s %d\n", key.c_str(), on ? 1 : 0);
  return 0;
}

bool PrintValue(const cPropertyBag& bag, const std::string& key, const std::string& type) {
  bool found = false;
  if (type == "int") {
    int32_t v = 0;
    if ((found = bag.GetInt(key, v))) std::printf("%s %d\n", key.c_str(), int(v));
  } else if (type == "float") {
    float v = 0;
    if ((found = bag.GetFloat(key, v))) std::printf("%s %g\n", key.c_str(), double(v));
  } else if (type == "bool") {
    bool v = false;
    if ((found = bag.GetBool(key, v))) std::printf("%s %d\n", key.c_str(), v ? 1 : 0);
  } else if (type == "string") {
    std::string v;
    if ((found = bag.GetString(key, v))) std::printf("%s %s\n", key.c_str(), v.c_str());
  } else {
    std::fprintf(stderr, "save_probe: type '%s' of key '%s' is none of int, float, bool, "
                 "string\n", type.c_str(), key.c_str());
    return false;
  }
  if (!found) std::printf("%s absent\n", key.c_str());
  return true;
}

// path: the player file or its backup ("" for the player file).
int Section(const std::string& path, const std::string& name, int count, char** keys) {
  cProfiles profiles;
  if (!path.empty()) profiles.SetPath(path);
  if (!OpenCurrentPlayer(profiles)) return 1;
  cPropertyBag bag;
  if (!profiles.LoadPropertyBag(name, &bag)) {
    std::fprintf(stderr, "save_probe: no section %s\n", name.c_str());
    return 1;
  }
  if (count == 0) {
    for (int i = 0; i < bag.GetCount(); ++i) {
      const std::string key = bag.GetKey(unsigned(i));
      const uint8_t* data = nullptr;
      int32_t size = 0;
      bag.GetRaw(key, data, size);
      std::printf("%s [%d] ", key.c_str(), int(size));
      for (int32_t b = 0; b < size && b < 16; ++b) std::printf("%02x", data[b]);
      int32_t asInt = 0;
      if (size == 4 && bag.GetInt(key, asInt)) std::printf(" = %d", int(asInt));
      std::printf("\n");
    }
    return 0;
  }
  for (int i = 0; i < count; ++i) {
    const std::string spec = keys[i];
    const size_t colon = spec.rfind(':');
    if (colon == std::string::npos) {
      std::fprintf(stderr, "save_probe: '%s' is not KEY:TYPE\n", spec.c_str());
      return 2;
    }
    if (!PrintValue(bag, spec.substr(0, colon), spec.substr(colon + 1))) return 2;
  }
  return 0;
}

// The location a new play-through starts at, as the game reads it.
std::string StartLocation() {
  std::string location = "hall";
  std::string text;
  if (RO50::ReadWholeFile("assets/locations.xml", text)) {
    stXmlDocument doc;
    if (XmlParseDocument(doc, text.c_str()))
      if (RO50::TiXmlNode* root = XmlFindPath(doc, "root")) XmlGetString(root, "start_location", location);
    XmlReleaseDocument(doc);
  }
  return location;
}

int SeedFlags(int count, char** names) {
  cProfiles profiles;
  if (!OpenCurrentPlayer(profiles)) return 1;
  RO50::TPrefsDB* db = profiles.GetDB();
  if (db->GetInt("save", 0, RO50::TPrefsDB::kCurrent) == 0) {
    cPropertyBag controller;
    controller.SetString("current_location", StartLocation());
    if (!profiles.SavePropertyBag("game_controller", &controller)) {
      std::fprintf(stderr, "save_probe: %s could not be written\n", profiles.GetPath().c_str());
      return 1;
    }
    db->SetInt("save", 1, RO50::TPrefsDB::kCurrent, false);
  }
  cPropertyBag flags;
  profiles.LoadPropertyBag("game_flags", &flags);
  for (int i = 0; i < count; ++i) flags.SetBool(names[i], true);
  if (!profiles.SavePropertyBag("game_flags", &flags)) {
    std::fprintf(stderr, "save_probe: %s could not be written\n", profiles.GetPath().c_str());
    return 1;
  }
  profiles.Save();
  for (int i = 0; i < count; ++i) std::printf("flag %s\n", names[i]);
  return 0;
}

int SetSectionValue(const std::string& section, const std::string& key, bool text,
                    const std::string& value) {
  cProfiles profiles;
  if (!OpenCurrentPlayer(profiles)) return 1;
  cPropertyBag bag;
  profiles.LoadPropertyBag(section, &bag);
  if (text)
    bag.SetString(key, value);
  else
    bag.SetInt(key, int32_t(std::stoll(value)));
  if (!profiles.SavePropertyBag(section, &bag)) {
    std::fprintf(stderr, "save_probe: %s could not be written\n", profiles.GetPath().c_str());
    return 1;
  }
  profiles.Save();
  std::printf("%s %s %s\n", section.c_str(), key.c_str(), value.c_str());
  return 0;
}

int Garble(const std::string& section) {
  cProfiles profiles;
  if (!OpenCurrentPlayer(profiles)) return 1;
  RO50::TPrefsDB* db = profiles.GetDB();
  // No zero byte anywhere, so no key of the bag's table can end.
  const std::string garbage(96, '\xff');
  db->SetInt(section + "_size", 1, RO50::TPrefsDB::kCurrent, false);
  db->SetBinary(section + "_0", garbage.data(), int(garbage.size()), RO50::TPrefsDB::kCurrent,
                false);
  profiles.Save();
  std::printf("garbled %s\n", section.c_str());
  return 0;
}

// The player file opened to be read; null (said on stderr) when it cannot be.
RO50::TPrefsDB* OpenForReading(cProfiles& profiles) {
  profiles.Open();
  RO50::TPrefsDB* db = profiles.GetDB();
  if (!profiles.IsValid() || !db)
    std::fprintf(stderr, "save_probe: %s cannot be read\n", profiles.GetPath().c_str());
  return profiles.IsValid() ? db : nullptr;
}

int Players() {
  cProfiles profiles;
  RO50::TPrefsDB* db = OpenForReading(profiles);
  if (!db) return 1;
  for (int i = 0; i < db->GetNumUsers(); ++i)
    std::printf("player %s\n", profiles.GetUserName(i).c_str());
  std::printf("current %s\n",
              db->GetCurrentUser() >= 0 ? profiles.GetCurrentUserName().c_str() : "");
  return 0;
}

// What assets/game.xml says of the saved finds: the page each collection piece is on, the
// count that wins each award, and the diaries by name with their kind.
struct stContent {
  std::map<std::string, std::string> groups;  // piece -> page
  std::map<std::string, int> awardTargets;
  std::vector<std::pair<std::string, std::string>> diaries;  // name, type ("" for plain)
};

stContent ReadContent() {
  stContent content;
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, "assets/game.xml")) {
    std::fprintf(stderr, "save_probe: assets/game.xml not found; run from the repository\n");
    return content;
  }
  XmlForEachChild(XmlFindPath(doc, "root/collections"), "collection", [&](RO50::TiXmlNode* e) {
    std::string name, group;
    XmlGetString(e, "name", name);
    XmlGetString(e, "group", group);
    content.groups[name] = group;
    return true;
  });
  XmlForEachChild(XmlFindPath(doc, "root/achievements"), "award", [&](RO50::TiXmlNode* e) {
    std::string name;
    int target = 1;  // without a value, one step wins it (as the game reads it)
    XmlGetString(e, "name", name);
    XmlGetInt(e, "value", target);
    content.awardTargets[name] = target;
    return true;
  });
  XmlForEachChild(XmlFindPath(doc, "root/diaries"), "diary", [&](RO50::TiXmlNode* e) {
    std::string name, type;
    XmlGetString(e, "object_name", name);
    XmlGetString(e, "type", type);
    content.diaries.emplace_back(name, type);
    return true;
  });
  XmlReleaseDocument(doc);
  return content;
}

// Prints "WHAT DIARY NAME" for the texts stored under PREFIX0, PREFIX1, ... until one is absent.
void PrintListed(const cPropertyBag& bag, const char* prefix, const char* what,
                 const std::string& diary) {
  std::string name;
  for (int i = 0; bag.GetString(prefix + std::to_string(i), name); ++i)
    std::printf("%s %s%s%s\n", what, diary.c_str(), diary.empty() ? "" : " ", name.c_str());
}

// The current player's finds, as the manifest lists them.
void PrintFinds(cProfiles& profiles, const stContent& content) {
  std::printf("player %s\n", profiles.GetCurrentUserName().c_str());
  cPropertyBag controller;
  std::string location;
  if (profiles.LoadPropertyBag("game_controller", &controller) &&
      controller.GetString("current_location", location))
    std::printf("location %s\n", location.c_str());
  cPropertyBag flags;
  if (profiles.LoadPropertyBag("game_flags", &flags)) {
    for (int i = 0; i < flags.GetCount(); ++i) {
      bool value = false;
      if (flags.GetBool(flags.GetKey(unsigned(i)), value) && value)
        std::printf("flag %s\n", flags.GetKey(unsigned(i)).c_str());
    }
  }
  cPropertyBag collections;
  if (profiles.LoadPropertyBag("game_collections", &collections)) {
    std::map<std::string, int> found;  // by page
    for (int i = 0; i < collections.GetCount(); ++i) {
      const std::string piece = collections.GetKey(unsigned(i));
      int32_t count = 0;
      const auto group = content.groups.find(piece);
      if (collections.GetInt(piece, count))
        found[group != content.groups.end() ? group->second : piece] += count;
    }
    for (const auto& [group, count] : found)
      if (count > 0) std::printf("collection %s %d\n", group.c_str(), count);
  }
  cPropertyBag awards;
  if (profiles.LoadPropertyBag("game_awards", &awards)) {
    std::vector<std::string> earned;
    for (int i = 0; i < awards.GetCount(); ++i) {
      const std::string award = awards.GetKey(unsigned(i));
      int32_t count = 0;
      if (!awards.GetInt(award, count) || count <= 0) continue;
      std::printf("award %s %d\n", award.c_str(), int(count));
      const auto target = content.awardTargets.find(award);
      if (target != content.awardTargets.end() && count >= target->second) earned.push_back(award);
    }
    for (const std::string& award : earned) std::printf("earned %s\n", award.c_str());
  }
  // Every section of the player's record: those that hold complete 1 are finished puzzles.
  static const std::string kSize = "_size";
  for (const std::string& key : profiles.GetDB()->GetKeys(RO50::TPrefsDB::kCurrent)) {
    if (key.size() <= kSize.size() || key.compare(key.size() - kSize.size(), kSize.size(), kSize))
      continue;
    const std::string section = key.substr(0, key.size() - kSize.size());
    cPropertyBag bag;
    bool complete = false;
    if (profiles.LoadPropertyBag(section, &bag) && bag.GetBool("complete", complete) && complete)
      std::printf("complete %s\n", section.c_str());
  }
  for (const auto& [diary, type] : content.diaries) {
    cPropertyBag bag;
    if (!profiles.LoadPropertyBag(diary, &bag)) continue;
    if (type == "bestiary") {
      int32_t count = 0, index = 0;
      bag.GetInt("found", count);
      for (int i = 0; i < count; ++i)
        if (bag.GetInt(std::to_string(i), index))
          std::printf("found %s %d\n", diary.c_str(), int(index));
    } else if (type == "multiple_narratives_diary") {
      PrintListed(bag, "p", "page", diary);
      PrintListed(bag, "n", "narrative", diary);
    } else {
      PrintListed(bag, "", "page", diary);
    }
  }
  cPropertyBag videos;
  if (profiles.LoadPropertyBag("game_video_collector", &videos))
    PrintListed(videos, "", "video", "");
  cPropertyBag inventory;
  if (profiles.LoadPropertyBag("game_inventory", &inventory)) {
    for (int i = 0; i < inventory.GetCount(); ++i) {
      // Counts of items and the parts held of items made of parts, each by its size.
      const std::string key = inventory.GetKey(unsigned(i));
      const uint8_t* data = nullptr;
      int32_t size = 0;
      int32_t count = 0;
      bool held = false;
      inventory.GetRaw(key, data, size);
      if (size == 4 && inventory.GetInt(key, count))
        std::printf("item %s %d\n", key.c_str(), int(count));
      else if (size == 1 && inventory.GetBool(key, held))
        std::printf("item %s %d\n", key.c_str(), held ? 1 : 0);
    }
  }
  cPropertyBag shop;
  if (profiles.LoadPropertyBag("game_shop", &shop)) {
    int32_t money = 0;
    if (shop.GetInt("money", money)) std::printf("money %d\n", int(money));
    for (int i = 0; i < shop.GetCount(); ++i) {
      bool bought = false;
      if (shop.GetKey(unsigned(i)) != "money" && shop.GetBool(shop.GetKey(unsigned(i)), bought) &&
          bought)
        std::printf("bought %s\n", shop.GetKey(unsigned(i)).c_str());
    }
  }
}

int Manifest() {
  cProfiles profiles;
  RO50::TPrefsDB* db = OpenForReading(profiles);
  if (!db) return 1;
  const stContent content = ReadContent();
  std::printf("current %s\n",
              db->GetCurrentUser() >= 0 ? profiles.GetCurrentUserName().c_str() : "");
  for (int user = 0; user < db->GetNumUsers(); ++user) {
    db->SetCurrentUser(user);
    PrintFinds(profiles, content);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "add-player" && argc == 3) {
    ConfigureAsTheGame();
    return AddPlayer(argv[2]);
  }
  if (command == "show" && argc == 2) {
    ConfigureAsTheGame();
    return Show();
  }
  if (command == "settings" && argc == 2) {
    ConfigureAsTheGame();
    return Settings();
  }
  if (command == "players" && argc == 2) {
    ConfigureAsTheGame();
    return Players();
  }
  if ((command == "section" || command == "backup-section") && argc >= 3) {
    ConfigureAsTheGame();
    const std::string path =
        command == "section" ? std::string() : RO50::TPrefsDB::DefaultPath() + ".bak";
    return Section(path, argv[2], argc - 3, argv + 3);
  }
  if ((command == "set-int" || command == "set-string") && argc == 5) {
    ConfigureAsTheGame();
    return SetSectionValue(argv[2], argv[3], command == "set-string", argv[4]);
  }
  if (command == "garble" && argc == 3) {
    ConfigureAsTheGame();
    return Garble(argv[2]);
  }
  if (command == "set-setting" && argc == 4) {
    ConfigureAsTheGame();
    return SetSetting(argv[2], argv[3]);
  }
  if (command == "manifest" && argc == 2) {
    ConfigureAsTheGame();
    return Manifest();
  }
  if (command == "flags" && argc >= 3) {
    ConfigureAsTheGame();
    return SeedFlags(argc - 2, argv + 2);
  }
  std::fprintf(stderr, "usage: save_probe add-player NAME | save_probe show | "
               "save_probe settings | save_probe players | save_probe section NAME [KEY:TYPE ...] | "
               "save_probe backup-section NAME [KEY:TYPE ...] | "
               "save_probe set-int SECTION KEY VALUE | save_probe set-string SECTION KEY TEXT | "
               "save_probe garble SECTION | save_probe set-setting KEY 0|1 | "
               "save_probe manifest | save_probe flags FLAG...\n");
  return 2;
}
