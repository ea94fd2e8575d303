"""The opening: a first start, the fixed path through the hall, the study and the garden, and
the restart on its save.

start    a fresh player folder: the splash items pass, the loading screen finishes and the
         location main_menu appears and asks for the player's name; SIGTERM ends the game
         with exit code 0.
play     in a fresh folder H types the player's name into the menu's dialog, then plays the
         fixed path of docs/demo_walkthrough.md with real clicks (a new player's tutorial in
         the hall followed as it asks), ends the game with SIGTERM and reads the saved
         play-through back (save_probe show).
restart  starts again with the folder that `play` left: Play resumes in the garden where the
         save left off; walking back, the hall shows the door open and the key gone; the
         second save counts a second game.
"""
import time

from checks import REST
from scenario import expect
from walks import follow_hall_tutorial


# The goals the path leaves open, and every task given with whether it was reached.
PATH_GOALS = {"0": "goal_find_amulet", "1": "goal_amulet_halves", "2": "goal_reach_gallery",
              "3": None}
PATH_TASKS = {"0.text": "goal_open_door", "0.completed": "1",
              "1.text": "goal_find_amulet", "1.completed": "0",
              "2.text": "goal_explore_garden", "2.completed": "1",
              "3.text": "goal_amulet_halves", "3.completed": "0",
              "4.text": "goal_take_coin", "4.completed": "1",
              "5.text": "goal_reach_gallery", "5.completed": "0", "6.text": None}

# What the fixed path leaves in the save: every flag and variable it sets, nothing more.
PATH_FLAGS = {"key_taken", "key_seen", "door_open", "chest_seen", "coin_taken", "pager_greeted",
              "tutorial_enabled", "tut_key_shown", "tut_look_shown", "tut_done_shown"}
PATH_VARS = {"games_started": 1, "doors_opened": 1, "chest_opens": 1, "coins": 1}
# The inventory the path leaves: the left half of the amulet, and two of the three coins (one
# was used on the fountain: taken 1 x 65536 + count 2).
PATH_INVENTORY = {"inv_amulet:int": "1", "subinv_amulet_left:bool": "1",
                  "inv_coin:int": "65538"}


def run_start(s):
    s.start_to_menu(watch_splash=True, name_dialog=True)
    s.quit()


def run_play(s):
    s.start_to_menu(name_dialog=True)
    s.type_name("tester")
    s.press_play()                    # Play: fade to the hall, a new player's tutorial in it
    # The tutorial's messages followed: the door opened with the key, the candle clicked; its
    # last message shows below the door, clear of the banner.
    follow_hall_tutorial(s)
    s.step("banner")                  # "The key turns...": 5 s, slid down over the top edge
    # A press cuts a message short only after two seconds: then it goes at once (0.5 s slide),
    # long before its own end at 5 - 0.5 - 0.2 s. Those two seconds are what is tested: this pause
    # is the time under test, not a wait for the game. Timed from when the banner was seen,
    # since on a busy machine it can show well after the click.
    time.sleep(2.1)
    mark = s.game.trace_mark()
    s.click(*REST, then_rest=False)   # the tutorial's last message goes with the same press
    s.step("banner-gone", timeout=1.5)
    s.game.wait_trace("tutorial: 'tut_done' closed", mark)
    s.step("door-open")
    goal_note_steps(s)
    s.click(690, 365)                 # through the open door: fade to the study
    s.step("study")
    s.click(282, 622)                 # the amulet's left half flies into the inventory
    s.step("half-taken")
    s.game.move(54, 724)              # over its slot: the tooltip fits "Amulet" in its frame
    s.step("item-tooltip")
    s.game.move(*REST)
    s.click_until("garden", 915, 380)  # the arch, once the study takes input: the garden
    coin_popup_steps(s)
    tasks_board_steps(s)
    s.click(510, 615, then_rest=False)  # the chest: its close-up over the blurred garden
    s.step("closeup-open")
    s.click(320, 310)                 # the chest's two coins: "3/3"
    s.click(380, 320)
    s.step("three-coins")
    s.click(774, 218)                 # the close-up's close button
    s.step("closeup-closed")
    # The chest added the journal's closing leaf: the journal opens on its newest writing
    # (the door's page, "1 / 2"), the leaf one turn on.
    s.click(92, 627)
    s.step("journal-newest")
    s.click(880, 104)                 # the journal's close button
    s.step("closeup-closed")
    s.click(106, 724)                 # the coins' slot: a coin rides the pointer
    s.click(800, 560)                 # used on the fountain, which takes it: "2/2"
    s.game.click(*REST, button=3)     # the next coin, still on the pointer, back to its slot
    s.step("coin-wished")
    s.click(895, 405)                 # the signpost: a framed sign
    s.step("sign-open")
    s.click(512, 403)                 # the sign's "Map" button: a framed map over the sign
    s.step("map-open")
    s.click(734, 178)                 # the map's border close button closes the map only
    s.step("map-closed")
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    expect("player", save.get("player"), "tester")
    expect("save mark", save.get("save"), "1")
    expect("current location", save.get("current_location"), "garden")
    # The curtain's swinging hem hangs down to the key: a click on the key may touch it,
    # which the save remembers. Whether it did depends on where the hem swung.
    expect("flags", save["flags"] - {"curtain_touched"}, PATH_FLAGS)
    expect("variables", save["vars"], PATH_VARS)
    expect("inventory", s.section("game_inventory", *PATH_INVENTORY),
           {k.split(":")[0]: v for k, v in PATH_INVENTORY.items()})
    expect_goals_saved(s)


def expect_goals_saved(s):
    expect("goals", s.section("game_goals", *[k + ":string" for k in PATH_GOALS]), PATH_GOALS)
    expect("tasks", s.section("game_goals_list",
                              *[k + (":string" if k.endswith(".text") else ":bool")
                                for k in PATH_TASKS]), PATH_TASKS)


def goal_note_steps(s):
    """The open door reached the first goal: its note waits at the left edge for its OK."""
    s.step("goal-completed")
    s.click(53, 483)                  # OK
    s.step("goal-closed")


def coin_popup_steps(s):
    """The garden's coin is announced in the item pop-up; a click closes it and the coin
    flies from there into its slot. The garden waits for the landing (it hears the close), so
    the scene takes clicks again only then."""
    s.click(700, 670)                 # the coin: the pop-up shows it with its name
    s.step("coin-popup")
    mark = s.game.trace_mark()
    s.click(*REST)                    # any click closes it: the coin flies
    # The game's word that the flight is over and input is back: clicks before it are
    # refused, however the screen looks meanwhile.
    s.game.wait_trace("notify: the flight has landed", mark)
    s.step("coin-landed")


def tasks_board_steps(s):
    """The tasks board opens on its last page; its arrows page back and forth."""
    # Tasks: the last page, "2 / 2"
    s.click_until("tasks-last", 676, 750)
    s.click(240, 444)                 # back: "1 / 2", the door's task struck through
    s.step("tasks-first")
    s.click(370, 444)                 # on: "2 / 2" again
    s.step("tasks-next")
    s.click(794, 186)                 # close
    s.step("tasks-closed")


def run_restart(s):
    before = s.saved()
    expect("flags before the restart", before["flags"] - {"curtain_touched"}, PATH_FLAGS)
    s.start_to_menu()
    s.press_play()                    # Play: the garden, where the save left off
    s.step("sign-open")               # with the sign open over it, as it was left
    s.click(714, 248)                 # the sign's close button
    s.step("garden")
    s.click(45, 400)                  # the way left: the study
    s.step("study")
    s.click(512, 734)                 # the way back: the hall as the save left it
    s.step("door-open")
    s.step("coin-wished")             # the inventory row as it was
    s.quit()
    save = s.saved()
    expect("current location", save.get("current_location"), "hall")
    expect("flags", save["flags"] - {"curtain_touched"}, PATH_FLAGS)
    # Loaded from the save and counted up by the second Play.
    expect("variables", save["vars"], dict(PATH_VARS, games_started=2))
    expect("inventory", s.section("game_inventory", *PATH_INVENTORY),
           {k.split(":")[0]: v for k, v in PATH_INVENTORY.items()})
    expect_goals_saved(s)


SCENARIOS = {"start": run_start, "play": run_play, "restart": run_restart}
