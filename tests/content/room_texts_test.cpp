// The texts the demo's puzzle rooms give the player, read from the tree's own assets/: every
// room that runs a mini-game answers its Help with a message the string table holds, and every
// message the walkthrough quotes for the pairs room is a string some content shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "asset_xml.h"

// Named: the folder's suites are built as one unit, whose helpers must not meet.
namespace room_texts {

using asset_xml::ReadText;

// The string table: id -> text.
std::map<std::string, std::string> Strings() {
  std::map<std::string, std::string> table;
  const std::string text = ReadText("assets/strings.xml");
  const std::regex entry(R"re(<string id="([^"]+)">([^<]*)</string>)re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), entry);
       it != std::sregex_iterator(); ++it)
    table[(*it)[1]] = (*it)[2];
  return table;
}

std::vector<std::filesystem::path> LocationFiles() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator("assets/locations"))
    if (entry.path().extension() == ".xml") files.push_back(entry.path());
  return files;
}

// The message ids an event of the type shows (ShowMessage text="..."), all its blocks together.
std::vector<std::string> MessagesOf(const std::string& xml, const std::string& eventType) {
  std::vector<std::string> ids;
  const std::string open = "<event type=\"" + eventType + "\">";
  const std::regex message(R"re(type="ShowMessage" text="([^"]+)")re");
  for (size_t at = xml.find(open); at != std::string::npos; at = xml.find(open, at + 1)) {
    const size_t end = xml.find("</event>", at);
    const std::string body = xml.substr(at, end == std::string::npos ? end : end - at);
    for (auto it = std::sregex_iterator(body.begin(), body.end(), message);
         it != std::sregex_iterator(); ++it)
      ids.push_back((*it)[1]);
  }
  return ids;
}

TEST(RoomTexts, EveryPuzzleRoomsHelpShowsAText) {
  ASSERT_TRUE(std::filesystem::exists("assets/strings.xml")) << "run from the project's folder";
  const auto strings = Strings();
  int rooms = 0;
  for (const auto& file : LocationFiles()) {
    const std::string xml = ReadText(file);
    if (xml.find("function=\"StartMinigame\"") == std::string::npos) continue;
    ++rooms;
    const std::vector<std::string> help = MessagesOf(xml, "OnHelpRequest");
    EXPECT_FALSE(help.empty()) << file << ": the Help shows nothing";
    for (const std::string& id : help) {
      auto found = strings.find(id);
      EXPECT_TRUE(found != strings.end() && !found->second.empty())
          << file << ": the Help's message '" << id << "' has no text";
    }
  }
  EXPECT_GE(rooms, 20) << "the demo's puzzle rooms were not all found";
}

TEST(RoomTexts, ThePairsRoomsMessagesOfTheWalkthroughAreShown) {
  const auto strings = Strings();
  std::set<std::string> shownIds;
  const std::regex shown(R"re(text="([^"]+)")re");
  for (const auto& file : LocationFiles()) {
    const std::string xml = ReadText(file);
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), shown);
         it != std::sregex_iterator(); ++it)
      shownIds.insert((*it)[1]);
  }
  const std::string gui = ReadText("assets/gui/gui.xml");
  for (auto it = std::sregex_iterator(gui.begin(), gui.end(), shown);
       it != std::sregex_iterator(); ++it)
    shownIds.insert((*it)[1]);
  // The walkthrough's rows of the pairs room quote what the player reads.
  std::ifstream walkthrough("docs/demo_walkthrough.md");
  ASSERT_TRUE(walkthrough) << "docs/demo_walkthrough.md";
  const std::regex quoted(R"re("([^"]+)")re");
  int quotes = 0;
  for (std::string line; std::getline(walkthrough, line);) {
    if (line.rfind("| pairs room |", 0) != 0 && line.rfind("| gallery | (670, 109)", 0) != 0)
      continue;
    for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted);
         it != std::sregex_iterator(); ++it) {
      const std::string text = (*it)[1];
      ++quotes;
      std::string id;
      for (const auto& [key, value] : strings)
        if (value == text) id = key;
      EXPECT_FALSE(id.empty()) << "\"" << text << "\" is no string of the table";
      // The scene itself counts the pairs left in the strings named after its room.
      const bool counted = id.rfind("hog_pairs_gallery_pick_", 0) == 0;
      EXPECT_TRUE(id.empty() || counted || shownIds.count(id))
          << "\"" << text << "\" (" << id << ") is shown by no content";
    }
  }
  EXPECT_GE(quotes, 4) << "the walkthrough's pairs room was not found";
}

// A room that says something and then leaves on a timer waits for the whole message: the
// switch ends whatever message is still on screen, so a shorter pause cuts it off mid-read.
TEST(RoomTexts, ARoomThatLeavesAfterAMessageLetsItBeReadWhole) {
  const std::regex message(R"re(type="ShowMessage" text="([^"]+)" duration="([0-9.]+)")re");
  const std::regex timer(R"re(type="StartTimer" object="([^"]+)"[^>]*duration="([0-9.]+)")re");
  int pauses = 0;
  for (const auto& file : LocationFiles()) {
    const std::string xml = ReadText(file);
    for (size_t at = xml.find("<event "); at != std::string::npos;
         at = xml.find("<event ", at + 1)) {
      const size_t end = xml.find("</event>", at);
      const std::string body = xml.substr(at, end == std::string::npos ? end : end - at);
      std::smatch said, paused;
      if (!std::regex_search(body, said, message) || !std::regex_search(body, paused, timer))
        continue;
      // The timer's object leaves the room when it runs out.
      const std::string object = "<object name=\"" + paused[1].str() + "\">";
      const size_t holder = xml.find(object);
      if (holder == std::string::npos) continue;
      const size_t timerEnd = xml.find("<event type=\"OnTimerEnd\">", holder);
      const size_t close = xml.find("</event>", timerEnd);
      if (timerEnd == std::string::npos ||
          xml.substr(timerEnd, close - timerEnd).find("GotoLocation") == std::string::npos)
        continue;
      ++pauses;
      EXPECT_GE(std::stof(paused[2].str()), std::stof(said[2].str()))
          << file << ": '" << said[1] << "' is cut off by the way out of '" << paused[1] << "'";
    }
  }
  EXPECT_GE(pauses, 1) << "the pairs room's pause before it leaves was not found";
}

}  // namespace room_texts
