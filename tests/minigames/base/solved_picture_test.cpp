// Every mini-game of the demo game shows one solved picture: skipped, solved by hand and
// restored solved (saved, the program started again, the room entered again). The demo is
// played as its benchmarks play it, frame by frame on the null back-end; a picture is what
// the room's board objects show once the solved picture's own moves have ended, inside the
// hold that keeps it in view.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/state_registry.h"
#include "demo_game.h"
#include "minigames/base/minigame_state.h"
#include "minigames/crossed_chains/minigame_crossed_chains.h"
#include "minigames/mills/minigame_mills.h"
#include "minigames/pipes/minigame_pipes.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "widgets/cooldown.h"

namespace {

constexpr float kFrame = 0.04f;

// What one object shows, and its children: name, where its picture's corner stands (a pivot
// moved with the position shows the same), scale and turn, how opaque it is, and the indices
// of its shown graphics. A hidden object, or one under a hidden parent, shows nothing; the
// children are listed by name, as the pieces of a board do not overlap; the scrolling of a
// rope's shine is motion, not picture, and so is the height of a piece that wobbles.
std::string Describe(const cObject& o, bool wobbles) {
  if (!o.IsVisible()) return "";
  const RO50::TVec2 p = o.GetPosition() - o.GetPivot();
  const RO50::TVec2 s = wobbles ? RO50::TVec2(o.GetScale().x, 1) : o.GetScale();
  char line[160];
  std::snprintf(line, sizeof line, "%s (%d,%d) x%.2f/%.2f r%d o%.1f:", o.GetName().c_str(),
                int(std::lround(p.x)), int(std::lround(p.y)), double(s.x), double(s.y),
                int(std::lround(std::fmod(o.GetRotation() + 360.0f, 360.0f))),
                double(o.GetOpacity()));
  std::string out = line;
  for (size_t i = 0; i < o.GetGraphicsCount(); ++i) {
    const cGraphics* g = o.GetGraphics(i);
    if (g && g->IsVisible() && g->GetOpacity() > 0.05f)
      out += " " + std::to_string(i) + (g->GetOpacity() < 0.95f ? "~" : "");
  }
  out += "\n";
  std::vector<std::string> children;
  for (const cObject* child : o.GetChildren()) children.push_back(Describe(*child, wobbles));
  std::sort(children.begin(), children.end());
  for (const std::string& child : children) out += child;
  return out;
}

bool ShownWithItsParents(const cObject* o) {
  for (; o; o = o->GetParent())
    if (!o->IsVisible()) return false;
  return true;
}

class SolvedPicture : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    OpenBenchPlayer("ks_solved_picture");
    controller = BeginDemoSuite();
  }
  static void TearDownTestSuite() { EndDemoSuite(controller); }
  static void Frames(float seconds) {
    for (float t = 0; t < seconds; t += kFrame) DemoFrame(kFrame);
  }
  // A new play-through, the gallery, then the room.
  static void NewGameIn(const std::string& room) {
    gApplication->currentState = nullptr;
    gApplication->stateHistory.clear();
    controller->NewGame(false);
    controller->GotoLocation("gallery", 0, 0, 0);
    Frames(0.6f);
    Enter(room);
  }
  static void Enter(const std::string& room) {
    controller->GotoLocation(room, 0, 0, 0);
    Frames(1.2f);
  }
  // The room entered again, its entry's moves ended (the books' wobble lasts 3 s).
  static void EnterAndSettle(const std::string& room) {
    Enter(room);
    Frames(3.0f);
  }
  // The GUI's skip button clicked, as a player clicks it once it has charged.
  static void Skip() {
    cObject* skip = controller->GetMainGuiRoot()->FindChild("minigame_skip", true);
    ASSERT_NE(skip, nullptr);
    skip->OnEvent(OnMouseClick, false);
  }
  // Saved where the player stands, the program started again (every state and the
  // controller made anew), Play, then the room.
  static void SaveRestartAndEnter(const std::string& room) {
    controller->SaveGame();
    gApplication->currentState = nullptr;
    gApplication->stateHistory.clear();
    UnregisterStates();
    gApplication->gameController = nullptr;
    delete controller;
    CreateRegisteredStates();
    controller = LoadDemoController().release();
    // As the loading screen does: every location read back, then the player's own keys.
    controller->PreloadLocations(true, true);
    controller->LoadGlobalSave();
    controller->LoadGame(false);
    Frames(1.2f);
    if (controller->GetCurrentLocationName() != room) Enter(room);
    Frames(3.0f);
  }
  static std::string Picture(const std::vector<std::string>& board, bool wobbles = false) {
    std::string out;
    cObject* root = controller->GetCurrentLocationRoot();
    for (const std::string& name : board) {
      cObject* o = root && root->GetName() == name ? root
                   : root                          ? root->FindChild(name, true)
                                                   : nullptr;
      if (!o) return "no '" + name + "' in " + controller->GetCurrentLocationName();
      if (ShownWithItsParents(o)) out += Describe(*o, wobbles);
    }
    return out;
  }
  // What a solved room shows of its being solved, empty when all is as the one rule wants:
  // its sign in view, and no skip, Reset or Help offering to play on.
  static std::string SolvedSign() {
    cMinigameState* m = cMinigameState::GetCurrentMinigame();
    if (!m) return "no mini-game";
    std::string out;
    cObject* sign = m->FindSolvedSign();
    if (!sign) out += "no sign; ";
    else if (!ShownWithItsParents(sign) || sign->GetOpacity() < 0.95f)
      out += "'" + sign->GetName() + "' hidden; ";
    for (const char* button : {"minigame_skip", "minigame_reset", "help"}) {
      cObject* o = controller->GetMainGuiRoot()->FindChild(button, true);
      if (o && o->IsVisible()) out += std::string(button) + " shows; ";
    }
    return out;
  }
  static cObject* Find(const std::string& name) {
    cObject* root = controller->GetCurrentLocationRoot();
    return root ? root->FindChild(name, true) : nullptr;
  }
  static bool Call(const std::string& command, cObject* sender) {
    cGameState* state = gApplication->currentState;
    return state && (state->CallLocalCallback(command, enEventType(42), sender, nullptr) ||
                     state->CallHandler(command, enEventType(42), sender, nullptr));
  }

  static cGameController* controller;
};
cGameController* SolvedPicture::controller = nullptr;

// One mini-game of the demo: its room, the objects that make its board, the moves of a hand
// solve (none where the game's moves are a long search: its picture is then checked by what
// the solved look must hold), and whether a saved game brings its room back solved (two
// boards are never saved: a new board is dealt).
struct stGame {
  const char* room;
  std::vector<std::string> board;
  std::function<void()> hand;
  // What the solved picture must show, read from the room; empty when nothing is asked.
  std::function<std::string()> look;
  bool saved = true;
  // The board's pieces wobble on their springs after each move and on entry: their height
  // is motion, not picture.
  bool wobbles = false;
  // What opens the puzzle in its room (a close-up); none when the room is the puzzle.
  std::function<void()> open = nullptr;
};

TEST_F(SolvedPicture, ASkipAHandSolveAndARestoredRoomShowOnePicture) {
  auto click = [](const char* name) {
    cObject* o = Find(name);
    ASSERT_NE(o, nullptr) << name;
    o->OnEvent(OnMouseClick, false);
  };
  auto call = [](const char* command, const char* sender) {
    cObject* o = Find(sender);
    ASSERT_NE(o, nullptr) << sender;
    Call(command, o);
  };
  // The collapse board is not here: the GUI offers it no skip, and its own suite shows that a
  // completion shows its goal reached as its last collapse does.
  const std::vector<stGame> games = {
      {"minigame_ropes", {"back", "starts", "ends"}, nullptr,
       [] {
         // No rope is being drawn: its three parts are hidden, and none follows the pointer;
         // every bead shows the colour of its rope, none the grey of an empty board.
         std::string out;
         for (const char* part : {"rope_round_l", "rope_round_r", "rope_part_scale"})
           out += Find(part)->IsVisible() ? std::string(part) + " shows " : "";
         int grey = 0;
         for (const cObject* bead : Find("back")->GetChildren())
           if (bead->GetName().rfind("c_", 0) == 0 && bead->GetGraphics(0)->IsVisible()) ++grey;
         return grey > 0 ? out + std::to_string(grey) + " grey beads" : out;
       },
       true, false,
       [] {
         // A rope begun at the red start: its tip follows the pointer.
         Call("MouseClick", Find("s_r"));
         ASSERT_TRUE(Find("rope_round_l")->IsVisible());
       }},
      {"spring_room", {"weight_a", "weight_b", "weight_c", "chain_0", "chain_1", "chain_2"},
       [&] {
         // weight_b lies on spring 0 and weight_a on spring 1: swap them, pull the lever.
         call("ClickOnArea", "spring_0");
         call("ClickOnArea", "spring_1");
         call("ClickOnArea", "spring_0");
         Frames(0.5f);
         click("spring_lever");
         Frames(0.6f);
       },
       [] {
         // Every weight down on its spring: 30 below the spring's top at 380.
         std::string out;
         for (const char* w : {"weight_a", "weight_b", "weight_c"})
           out += std::to_string(int(std::lround(Find(w)->GetPosition().y))) + " ";
         return out == "410 410 410 " ? std::string() : "weights at y " + out;
       }},
      {"minigame_match3swap", {"game_field"}, nullptr,
       [] {
         // The key has left the board.
         std::string out;
         std::function<void(cObject*)> walk = [&](cObject* o) {
           if (o->GetName() == "item_key" && o->IsVisible() && o->GetOpacity() > 0.05f)
             out += "the key still shows ";
           for (cObject* child : o->GetChildren()) walk(child);
         };
         walk(Find("game_field"));
         return out;
       },
       false},
      {"dusty_window", {"erase_progress", "clean_sign", "sponge", "grime"}, nullptr,
       [] {
         auto* bar = dynamic_cast<GUI::cCooldown*>(Find("erase_progress"));
         return bar && bar->GetValue() >= 1 ? std::string() : "the bar is not full";
       }},
      {"minigame_crossed_chains", {"chain_v0", "chain_v1", "chain_h0", "chain_h1"},
       [] {
         auto* chains = cMinigameState::Current<cMinigameCrossedChains>();
         ASSERT_NE(chains, nullptr);
         for (size_t i = 0; i < chains->chains.size(); ++i)
           for (size_t g = 0; g < chains->chains[i]->GetGraphicsCount(); ++g)
             chains->chains[i]->GetGraphics(g)->SetUVOffset(chains->targets[i]);
         // The next frame finds every chain in place.
         Frames(kFrame);
       },
       nullptr},
      {"minigame_mills", {"minigame_mills"},
       [] {
         // Each half-turn undoes itself: the scramble's turns in reverse order.
         auto* mills = cMinigameState::Current<cMinigameMills>();
         ASSERT_NE(mills, nullptr);
         for (auto [row, order] :
              {std::pair{&mills->upper, std::vector<int>{0, 2, 1, 2, 1, 0}},
               std::pair{&mills->lower, std::vector<int>{0, 1, 2, 1, 0, 2}}})
           for (int i : order) {
             Call("ClickOnCircle", (*row)[size_t(i)].circle);
             Frames(1.0f);
           }
       },
       nullptr},
      {"pipes_room", {"tile_1", "tile_2", "tile_3", "tile_4"},
       [] {
         // Take the first misplaced tile, lay each carried tile on its own place in turn.
         auto* pipes = cMinigameState::Current<cMinigamePipes>();
         ASSERT_NE(pipes, nullptr);
         for (int guard = 0; guard < 20 && !pipes->complete; ++guard) {
           const auto& places = pipes->GetPlaces();
           int target = -1;
           if (pipes->GetHeld() < 0) {
             for (size_t i = 0; i < places.size() && target < 0; ++i)
               if (places[i].current != places[i].correct) target = int(i);
           } else {
             for (size_t i = 0; i < places.size() && target < 0; ++i)
               if (places[i].correct == pipes->GetHeld()) target = int(i);
           }
           ASSERT_GE(target, 0);
           Call("ClickOnArea", places[size_t(target)].object);
           if (!pipes->complete) Frames(0.4f);
         }
       },
       nullptr},
      {"dark_cellar", {"darkness", "lamp", "lights_sign"}, [&] { click("wire_green"); }, nullptr},
      {"mural_wall", {"mural", "paintbrush", "painted_sign"}, nullptr, nullptr},
      {"stones_room", {"items"}, nullptr, nullptr},
      {"towertop_room", {"towertop_panel"}, nullptr, nullptr},
      {"shift_chips_room", {"chips_panel"}, nullptr, nullptr},
      {"stone_flap_room", {"flap_panel"}, nullptr, nullptr},
      {"heraldry_room", {"emblem_lion", "emblem_eagle", "emblem_tower", "emblem_star"}, nullptr,
       nullptr},
      {"bookshelf_room", {"book_0", "book_1", "book_2", "book_3", "book_4", "book_5"},
       [&] {
         for (const char* shelf : {"shelf_0", "shelf_1", "shelf_3", "shelf_4"}) {
           if (cMinigameState::GetCurrentMinigame()->complete) break;
           Frames(0.6f);
           call("ClickOnArea_books", shelf);
         }
       },
       nullptr, true, true},
      {"beam_room", {"beam_lamp_1", "beam_lamp_2", "beam_lamp_3"},
       [&] {
         // The game's answer to three balanced moves.
         for (int i = 0; i < 3; ++i) Find("clicker_to_go")->OnEvent(OnSuccess, false);
       },
       nullptr},
      {"dots_yard", {"field"}, nullptr, nullptr, false},
      {"clock_works", {"clock_panel"}, nullptr, nullptr},
      {"ship_room", {"ship_room"}, nullptr, nullptr},
      {"dumbbells_room", {"dumbbells_room"}, nullptr, nullptr},
      {"hall",
       {"lockbox", "lockbox_lamp_1", "lockbox_lamp_2", "lockbox_lamp_3"},
       [&] {
         for (const char* button : {"lockbox_btn_1", "lockbox_btn_2", "lockbox_btn_3"})
           click(button);
       },
       nullptr, true, false,
       [&] {
         // The lockbox opens its close-up and makes its puzzle; the puzzle starts there.
         click("lockbox");
         Frames(0.5f);
         Call("StartMinigame", nullptr);
       }},
  };
  for (const stGame& game : games) {
    SCOPED_TRACE(game.room);
    auto start = [&game] {
      NewGameIn(game.room);
      if (game.open) {
        game.open();
        Frames(1.0f);
      }
      cMinigameState* m = cMinigameState::GetCurrentMinigame();
      EXPECT_NE(m, nullptr) << "no mini-game in the room";
      return m;
    };
    // Skipped: the picture inside the hold. A skip that plays its solution out (the clock
    // works' ball, the ship's voyage) completes at the run's end.
    std::string skipped;
    {
      cMinigameState* m = start();
      ASSERT_NE(m, nullptr);
      ASSERT_TRUE(m->started);
      Skip();
      for (int i = 0; i < 400 && !m->complete; ++i) DemoFrame(kFrame);
      ASSERT_TRUE(m->complete) << "the skip did not complete";
      Frames(1.0f);
      skipped = Picture(game.board, game.wobbles);
      if (game.look) {
        EXPECT_EQ(game.look(), "") << "skipped";
      }
      EXPECT_EQ(SolvedSign(), "") << "skipped";
    }
    if (game.hand) {
      cMinigameState* m = start();
      ASSERT_NE(m, nullptr);
      game.hand();
      EXPECT_TRUE(m->complete) << "the hand solve did not complete";
      Frames(1.0f);
      EXPECT_EQ(Picture(game.board, game.wobbles), skipped) << "solved by hand";
      if (game.look) {
        EXPECT_EQ(game.look(), "") << "solved by hand";
      }
      EXPECT_EQ(SolvedSign(), "") << "solved by hand";
    }
    if (game.saved) {
      // After its way out, the room entered again in the same play-through, then after a
      // restart: the same picture.
      cMinigameState* m = start();
      ASSERT_NE(m, nullptr);
      Skip();
      for (int i = 0; i < 400 && !m->complete; ++i) DemoFrame(kFrame);
      Frames(4.0f);
      EnterAndSettle(game.room);
      // A room that is the puzzle (not a close-up opened in it) is entered solved.
      if (cMinigameState::GetCurrentMinigame()) {
        EXPECT_EQ(SolvedSign(), "") << "entered again";
      }
      const std::string revisited = Picture(game.board, game.wobbles);
      SaveRestartAndEnter(game.room);
      EXPECT_EQ(Picture(game.board, game.wobbles), revisited) << "restored";
      if (game.look) {
        EXPECT_EQ(game.look(), "") << "restored";
      }
    }
  }
}

}  // namespace
