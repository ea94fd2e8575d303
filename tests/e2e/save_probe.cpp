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
//
// Run it with the game's working directory (it reads assets/config.xml for the game's name and
// version, as the game does) and the game's XDG_DATA_HOME. Exit code 0 on success; 1 with a
// line on stderr when the folder holds no player or no saved play-through.
#include <cstdio>
#include <string>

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
  // Stamps the version: a file without it makes the game drop every player at start-up.
  profiles.Save();
  std::printf("player %s\n", profiles.GetCurrentUserName().c_str());
  return 0;
}

int Show() {
  cProfiles profiles;
  profiles.Open();
  RO50::TPrefsDB* db = profiles.GetDB();
  if (!profiles.IsValid() || !db || db->GetCurrentUser() < 0) {
    std::fprintf(stderr, "save_probe: %s holds no current player\n", profiles.GetPath().c_str());
    return 1;
  }
  std::printf("player %s\n", profiles.GetCurrentUserName().c_str());
  std::printf("save %d\n", db->GetInt("save", 0, RO50::TPrefsDB::kCurrent));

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
  std::fprintf(stderr, "usage: save_probe add-player NAME | save_probe show\n");
  return 2;
}
