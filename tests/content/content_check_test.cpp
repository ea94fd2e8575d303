// The content check over the tree's own assets/ (the working folder ctest gives it is the
// source tree; run the program from another tree's folder to check that tree), and over a
// small fixture with one fault of each kind, to show the check catches each.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "content_check.h"

namespace {

// The working folder moves to folder while the object lives.
class cWorkingFolder {
 public:
  explicit cWorkingFolder(const std::filesystem::path& folder)
      : m_saved(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~cWorkingFolder() { std::filesystem::current_path(m_saved); }

 private:
  std::filesystem::path m_saved;
};

TEST(Content, DemoContentHasNoFindings) {
  ASSERT_TRUE(std::filesystem::exists("assets/game.xml")) << "run from the project's folder";
  const std::vector<stContentFinding> findings = CheckContent();
  EXPECT_TRUE(findings.empty()) << findings.size() << " finding(s):\n" << FormatFindings(findings);
}

struct stExpected {
  const char* what;
  const char* file;  // the end of the file's name
  const char* text;  // a part of the finding's text
};

// One row per fault of the fixture; every other line of it is correct content.
const stExpected kFaults[] = {
    {"default skip time", "game.xml", "root/default_minigame skip_time is 20"},
    {"missing picture", "locations/room/room.xml", "no_such_picture.png"},
    {"missing template", "locations/room/room.xml",
     "object 'vase': template 'locations/room/no_such_vase.xml' not found"},
    {"missing string", "locations/room/room.xml", "no_such_string"},
    {"unknown event", "locations/room/room.xml", "event type 'OnClik' is not an event name"},
    {"duplicate name", "locations/room/room.xml", "duplicated object painting"},
    {"command of another state, from a template", "locations/room/lamp.xml",
     "object 'lamp' OnMouseClick calls 'ClickOnReset', which state 'play' or the mini-game 'box' "
     "it creates does not register"},
    {"command in a block, after a switch to a state without it", "locations/room/room.xml",
     "object 'mill_door' OnMouseClick calls 'PickObject', which state 'play' or the mini-game "
     "'box' it creates or 'minigame_mills' does not register"},
    {"command the named state lacks", "locations/room/room.xml",
     "calls 'PickObject', which state 'minigame_mills' does not register"},
    {"state that does not exist", "locations/room/room.xml",
     "calls 'ResetMG' of state 'no_such_state', which is not a registered state"},
    {"command of no state, in a loose object file", "gui/panel.xml",
     "object 'ok_button' OnMouseClick calls 'NoStateHasThis', which no state registers"},
    {"location whose state is misspelt", "locations/cellar/cellar.xml",
     "location 'cellar': game_state 'plya' is not a registered state"},
    {"mini-game board without its named objects, found as its state is entered",
     "locations/mill/mill.xml", "Skip button is missing in minigame_mills minigame state"},
    {"the same board, its circles", "locations/mill/mill.xml",
     "minigame_mills: rows of 0 and 0 circles, the scramble needs 3 in each"},
    {"click area over a clickable picture", "locations/room/room.xml",
     "object 'shelf' (area) takes the pointer over 50 pixels of the clickable 'clock''s picture "
     "(100..105 x 110..120)"},
    {"GUI button over a way out's painted mat", "locations/room/room.xml",
     "object 'btn_tasks' (area) takes the pointer over 560 pixels of the clickable 'door_mat''s "
     "click area (980..1000 x 740..768)"},
    {"location named like a saving state", "locations/stones/stones.xml",
     "location 'minigame_stones' saves its objects under the name of the state 'minigame_stones'"},
};

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST(Content, FixtureFaultsAreEachFoundOnce) {
  std::vector<stContentFinding> findings;
  {
    cWorkingFolder folder(std::string(KS_FIXTURES) + "/content/one_fault_each");
    findings = CheckContent();
  }
  const std::string all = FormatFindings(findings);
  for (const stExpected& fault : kFaults) {
    int found = 0;
    for (const stContentFinding& f : findings)
      if (EndsWith(f.file, fault.file) && f.text.find(fault.text) != std::string::npos) ++found;
    EXPECT_EQ(found, 1) << fault.what << "\nfindings:\n" << all;
  }
  // Nothing else: the correct content beside each fault gives no finding.
  EXPECT_EQ(findings.size(), std::size(kFaults)) << all;
}

}  // namespace
