#!/usr/bin/python3
"""End-to-end tests: the real game plays the demo in assets/ in a real window under Xvfb.

    play_demo.py start   --game G --probe P --repo R --out DIR
    play_demo.py play    --game G --probe P --repo R --out DIR --home H
    play_demo.py restart --game G --probe P --repo R --out DIR --home H
    play_demo.py damaged --game G --probe P --repo R --out DIR
    play_demo.py lockbox --game G --probe P --repo R --out DIR [--home H]
    play_demo.py minigame --game G --probe P --repo R --out DIR [--home H]
    play_demo.py cutscene --game G --probe P --repo R --out DIR [--home H]
    play_demo.py overlays --game G --probe P --repo R --out DIR [--home H]
    play_demo.py widgets --game G --probe P --repo R --out DIR --home H
    play_demo.py lock    --game G --probe P --repo R --out DIR --home H
    play_demo.py lock_restart --game G --probe P --repo R --out DIR --home H
    play_demo.py puzzles --game G --probe P --repo R --out DIR --home H
    play_demo.py mesh    --game G --probe P --repo R --out DIR --home H
    play_demo.py options --game G --probe P --repo R --out DIR --home H
    play_demo.py difficulty --game G --probe P --repo R --out DIR [--home H]
    play_demo.py profiles --game G --probe P --repo R --out DIR [--home H]

start    a fresh player folder: the splash items pass, the loading screen finishes and the
         location main_menu appears and asks for the player's name; SIGTERM ends the game
         with exit code 0.
play     in a fresh folder H types the player's name into the menu's dialog, then plays the
         fixed path of docs/demo_walkthrough.md with real clicks, ends the game with SIGTERM
         and reads the saved play-through back (save_probe show).
restart  starts again with the folder that `play` left: Play resumes in the garden where the
         save left off; walking back, the hall shows the door open and the key gone; the
         second save counts a second game.
profiles a fresh folder: "ann" is typed into the name dialog, then the profiles dialog makes
         "bob", lists both, and selects ann again; the replay screen shows the lockbox's
         button greyed; save_probe players reads both back, ann current.
cutscene a fresh player clicks the hall's portrait: the intro plays on the bars, Escape skips
         it and its end chains a short line, then the hall; a second click starts the
         conversation; a click anywhere shows its next line, and quitting leaves it in the
         save of its start (state 8 and the cut-scene's own section).
lockbox  a fresh player opens the hall's lockbox (a named mini-game inside the custom host),
         quits, and checks the saved host and instance sections; started again, Play resumes
         inside the lockbox, which is solved and closed.
minigame a fresh player opens the hall's lockbox: the mini-game buttons take the hint's
         place and the skip charges its five lamps; the charged skip opens the box and
         returns to the hall; the save holds lockbox_puzzle_complete and the instance's
         section complete 1.
overlays a fresh player finds the pages and purses of the study and the garden and reads the
         study's note, buys the shop's lamp, opens and closes the awards, pages and shop
         screens, quits and checks the three saved sections; started again, the shop shows
         the lamp sold.
widgets  in a fresh folder H: drags the hall radio's dial to its station (the slider snaps
         and sets radio_tuned), then types "Ann-2" into the study's name plate (the edit box
         keeps "Ann2") and presses OK; the saved flags are read back.
lock     in a fresh folder H: opens the study's lock, turns its brass dial along an arc to
         the notch that opens the drawer (the small dial and the bead follow), sets the lever
         with its two buttons; drawer_open is read back from the save.
lock_restart
         starts again with the folder that `lock` left: the drawer is open, the bead and the
         lever are where they were.
mesh     in a fresh folder H: sweeps the pointer through the hall's curtain (it swings away:
         its region changes, curtain_touched is saved), then in the garden pulls the sluice
         lever: the shimmering pond drains to the bare grass.
puzzles  in a fresh folder H: the study's calendar opens the cupboard, the pager pages back;
         the garden's tiles slide, the key piece opens the lock plate, the amulet rides the
         cursor onto the statue; the flags are saved, and started again the pager shows the
         same page.
tutorial a fresh player starts with the main menu's Tutorial button: the hall darkens around
         the key with its message beside it; a click elsewhere keeps the message, a click on
         the key closes it and the door's message follows; quit and started again, the door's
         message comes back (game_tutorial read back between).
options  in a fresh folder H: the GUI's Menu button opens the options; the music slider
         dragged to 40 and OK keep it in the player's settings, dragged again and Cancel do
         not; the player's window goes full screen (fullscreen_mode 1 after quitting), and
         started again the other button goes back to a window (0); Escape opens the menu,
         its "Main menu" leads to the main menu and its "Quit" ends the game, saved.
difficulty
         a fresh player opens the main menu's Difficulty, chooses Custom, drags the hint
         slider, unticks glints and presses OK; after Play and quitting in the hall the
         saved controller section holds the new hint time and glints off.
damaged  a player's preferences file grown past the size saved data may have: the game reads
         none of it, keeps it aside as prefsdb.dat.damaged, says so in debug.log, and reaches
         the main menu as a fresh start does.
no_data  started from a folder without the game's data, the game says where it looked for
         it and ends by itself with a non-zero exit code.
player_files
         a damaged player file, a folder in its place, a player folder that cannot be made,
         and a save that fails at quit: each is told once in the error box (logged under
         test), nothing that existed is lost, and SIGTERM still ends the game with code 0.

Each step waits until regions of the screen match their reference pictures in reference/
within a tolerance, and keeps a screenshot of the whole screen in DIR. `--refresh` replaces
the reference pictures instead (after a fixed settle time per step): look at them before
committing them.
"""
import argparse
import math
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, Region, differing_pixels  # noqa: E402
from harness import game_log, run_until_exit  # noqa: E402

REFERENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")

# Regions of the 1024x768 screen (the design frame: the window is 4:3, so no wide margin).
# Each reference picture is a grab of its region in the state that names it.
LOGO = Region(272, 264, 480, 240)          # branding/logo.png, centred
TITLE = Region(192, 304, 640, 160)         # the splash scene's splash_title panel
DOTS = Region(250, 588, 524, 44)           # the loading screen's bar with every dot lit
MENU = Region(192, 120, 640, 350)          # main_menu: title, subtitle, the Play button
NAME_DLG = Region(282, 234, 460, 300)      # main_menu: the new player's name dialog
PROFILES_DLG = Region(282, 200, 460, 300)  # main_menu: the profiles dialog and its slots
REPLAYS = Region(80, 60, 840, 410)         # replays: the title, the buttons, the preview frame
DOOR = Region(590, 190, 200, 350)          # hall: the door to the study
RUG = Region(165, 585, 90, 50, allowed=0.08)  # hall: where the key lies; glints sparkle here
STUDY = Region(520, 120, 280, 300)         # study: the bookshelf
GATE = Region(412, 170, 200, 220)          # garden: the gate at the end of the path
CLOSEUP = Region(212, 184, 600, 400)       # garden: the chest's close-up panel
LOCKBOX = Region(395, 385, 160, 175)       # hall: the lockbox on its side table
RADIO = Region(212, 184, 600, 400)         # hall: the radio's close-up, the dial at 20
TUNED = Region(232, 210, 480, 170)         # hall: the needle on the station, its lamp lit
LAMP = Region(236, 216, 48, 48)            # hall: the radio's lamp, lit once tuned
DIAL_TEXT = Region(420, 346, 120, 24)      # hall: "Dial 70", clear of the pointer on the dial
PLATE_PANEL = Region(212, 184, 600, 120)   # study: the name plate's close-up, its title
PLATE = Region(292, 314, 440, 80)          # study: the name engraved, without a caret
PLATE_OK = Region(420, 460, 184, 80)       # study: where OK was before it went away
BANNER = Region(112, 0, 800, 26)           # the message banner's band over the top edge
SIGN = Region(292, 240, 440, 220)          # garden: the framed sign
MAP = Region(272, 164, 480, 346)           # garden: the framed map, its close button included
INVENTORY = Region(14, 702, 284, 52)       # inside the inventory bar (bottom left): five slots
TOOLTIP = Region(10, 668, 110, 42)         # the item tooltip over the first slot
CURTAIN = Region(140, 154, 150, 240)        # hall: the curtain at the window
POND = Region(740, 604, 170, 70, allowed=0.06)  # garden: the pond, shimmering until drained
LOCK_PANEL = Region(212, 184, 600, 400)    # study: the lock's close-up as it opens
LOCK_DRAWER = Region(250, 500, 220, 76)    # study: the lock's drawer, shut or pulled out
LOCK_BEAD = Region(430, 270, 220, 180)     # study: the bead on its wire, its percent text
LEVER_SLOT = Region(704, 280, 52, 224)     # study: the lever in its slot
CUPBOARD = Region(850, 24, 150, 130)       # study: the cupboard the calendar opens
PAGER = Region(110, 24, 330, 88)           # study: the pager, its message and page count
BOARD = Region(232, 254, 560, 310)         # garden: the tile board's close-up, inside the panel
STATUE = Region(740, 250, 70, 110)         # garden: the statue, with the amulet once placed
BOTTOM_BAR = Region(0, 672, 1024, 96)      # a cut-scene's bottom bar: subtitle and portraits
HALL_FLOOR = Region(0, 700, 1024, 68)      # hall: the floor under the rug, where bars come
NOTE = Region(262, 250, 500, 120)          # the lockbox's note, read over the close-up
SKIP = Region(890, 20, 124, 56)            # a cut-scene's "Skip" button on the top bar
OVERLAY = Region(202, 154, 620, 460)       # the achievements, collections and shop panels
POPUPS = Region(332, 60, 360, 200)         # the award and collection pop-ups of the GUI
MONEY_POP = Region(880, 52, 144, 48)       # the GUI's money pop-up
STUDY_FINDS = Region(190, 550, 290, 110)   # study: the page and the purse on the floor
GARDEN_PAGE = Region(120, 590, 70, 80)     # garden: the page in the grass
GARDEN_PURSE = Region(360, 600, 70, 60)    # garden: the purse beside the path
PORTHOLE_CORNER = Region(704, 34, 26, 20)  # hall: the porthole box's corner, outside its ellipse
SEA_SKY = Region(748, 53, 60, 20)          # hall: the porthole's sky, above the sailing ship
SEA_FOOT = Region(768, 140, 50, 14)        # hall: the porthole's waves, below the ship
ROOM_VIEW = Region(936, 330, 70, 52)       # hall: the small room view on the wall
KEYHOLE_SIDES = Region(706, 640, 16, 46)   # study: the keyhole plate left of the slot
KEYHOLE_TOP = Region(706, 576, 18, 16)     # study: the plate's corner beside the round top
OPTIONS_TOP = Region(264, 130, 496, 100)   # the options dialog: its title and sound slider
OPTIONS_BUTTONS = Region(256, 392, 512, 170)  # the options dialog: its buttons, OK and Cancel
MUSIC_VALUE = Region(722, 246, 40, 26)     # the options dialog: the music slider's percent
KEYHOLE_VIEW = Region(742, 600, 30, 16)    # study: inside the keyhole, where the room pans
MG_SKIP = Region(840, 626, 176, 142)       # the mini-game buttons: help, reset, the skip
BOOK = Region(112, 84, 800, 600)           # the guide's and the journal's book, its counter
GOAL_NOTE = Region(8, 420, 140, 80)        # the goal note at the left edge, clear of the curtain
COIN_POP = Region(332, 300, 360, 96)       # the GUI's item pop-up: picture, text and name
TASKS = Region(202, 164, 620, 300)         # the tasks board: tasks, page arrows, open goals
TUT_KEY = Region(100, 540, 540, 150, allowed=0.08)  # hall: the key's hole and its message
TUT_DOOR = Region(220, 300, 330, 130)      # hall: the door's message, left of the door
DIFFICULTY = Region(312, 180, 400, 330)    # main_menu: the choice of difficulty
CUSTOM = Region(162, 60, 700, 620)         # main_menu: the custom difficulty dialog
HINT_LABEL = Region(540, 140, 300, 26)     # main_menu: the custom dialog's hint recharge text

# The pointer rests here between steps: no object is under it in any location, so no exit
# highlight, tooltip or hover look shows in a grab.
REST = (60, 60)
PLAY_BUTTON = (508, 427)              # the main menu's Play


def ref(name):
    return os.path.join(REFERENCES, name + ".png")


CHECKS = {
    "splash-logo": [(LOGO, ref("splash_logo"))],
    "splash-title": [(TITLE, ref("splash_title"))],
    "loading-done": [(DOTS, ref("loading_done"))],
    "main-menu": [(MENU, ref("main_menu"))],
    "name-dialog": [(NAME_DLG, ref("name_dialog"))],
    "profiles-listed": [(PROFILES_DLG, ref("profiles_listed"))],
    "replays": [(REPLAYS, ref("replays"))],
    "hall": [(DOOR, ref("door_closed")), (RUG, ref("rug_key"))],
    "key-on-cursor": [(RUG, ref("rug_bare"))],
    "door-open": [(DOOR, ref("door_open")), (RUG, ref("rug_bare"))],
    "study": [(STUDY, ref("study"))],
    "garden": [(GATE, ref("garden_gate"))],
    "closeup-open": [(CLOSEUP, ref("closeup"))],
    "closeup-closed": [(GATE, ref("garden_gate"))],
    "lockbox-open": [(CLOSEUP, ref("lockbox_closeup"))],
    "lockbox-solved": [(CLOSEUP, ref("lockbox_solved"))],
    "lockbox-opened": [(LOCKBOX, ref("lockbox_opened"))],
    "radio-open": [(RADIO, ref("radio_closeup"))],
    "radio-released": [(LAMP, ref("radio_lamp")), (DIAL_TEXT, ref("radio_dial70"))],
    "radio-tuned": [(TUNED, ref("radio_tuned"))],
    "nameplate-open": [(PLATE_PANEL, ref("nameplate_closeup"))],
    # The caret blinks: only OK's going tells that the box was disabled.
    "name-engraved": [(PLATE_OK, ref("name_ok_gone")), (PLATE, ref("name_engraved"))],
    "banner": [(BANNER, ref("banner"))],
    "banner-gone": [(BANNER, ref("hall_top"))],
    "sign-open": [(SIGN, ref("sign"))],
    "map-open": [(MAP, ref("map"))],
    "map-closed": [(SIGN, ref("sign"))],
    "half-taken": [(INVENTORY, ref("inv_half"))],
    "item-tooltip": [(TOOLTIP, ref("inv_tooltip"))],
    "three-coins": [(INVENTORY, ref("inv_three_coins"))],
    "coin-wished": [(INVENTORY, ref("inv_two_coins"))],
    "pond-drained": [(POND, ref("pond_drained"))],
    "lock-open": [(LOCK_PANEL, ref("lock_closeup"))],
    "lock-drawer": [(LOCK_DRAWER, ref("lock_drawer_open")), (LOCK_BEAD, ref("lock_bead"))],
    "lever-top": [(LEVER_SLOT, ref("lever_top"))],
    "lever-down": [(LEVER_SLOT, ref("lever_down"))],
    "cupboard-open": [(CUPBOARD, ref("cupboard_open"))],
    "pager-paged": [(PAGER, ref("pager_2_of_3"))],
    "board-open": [(BOARD, ref("board_open"))],
    "board-solved": [(BOARD, ref("board_solved"))],
    "amulet-placed": [(STATUE, ref("statue_amulet"))],
    "lockbox-note": [(NOTE, ref("lockbox_note"))],
    # The Skip button shows once the bars are in, when Escape starts to count.
    "intro-1": [(BOTTOM_BAR, ref("cutscene_intro_1")), (SKIP, ref("cutscene_skip"))],
    "candle": [(BOTTOM_BAR, ref("cutscene_candle"))],
    "hall-floor": [(HALL_FLOOR, ref("hall_floor"))],
    "talk-1": [(BOTTOM_BAR, ref("cutscene_talk_1"))],
    "talk-2": [(BOTTOM_BAR, ref("cutscene_talk_2"))],
    "study-found": [(STUDY_FINDS, ref("study_found"))],
    "garden-found": [(GARDEN_PAGE, ref("garden_page_found")),
                     (GARDEN_PURSE, ref("garden_purse_found"))],
    "garden-quiet": [(POPUPS, ref("garden_no_popups")), (MONEY_POP, ref("garden_no_money"))],
    "shop-open": [(OVERLAY, ref("shop_open"))],
    "shop-bought": [(OVERLAY, ref("shop_bought"))],
    "awards-open": [(OVERLAY, ref("awards_open"))],
    "pages-open": [(OVERLAY, ref("pages_open"))],
    "overlay-closed": [(GATE, ref("garden_gate"))],
    "porthole": [(PORTHOLE_CORNER, ref("porthole_corner")), (SEA_SKY, ref("porthole_sky")),
                 (SEA_FOOT, ref("porthole_waves")), (ROOM_VIEW, ref("room_view"))],
    "porthole-shut": [(SEA_SKY, ref("porthole_shut"))],
    "keyhole": [(KEYHOLE_SIDES, ref("keyhole_sides")), (KEYHOLE_TOP, ref("keyhole_top"))],
    "hall-again": [(ROOM_VIEW, ref("room_view"))],
    # The skip charged: all five lamps lit above it, beside the help and reset buttons.
    "skip-charged": [(MG_SKIP, ref("minigame_skip_charged"))],
    "lockbox-skipped": [(LOCKBOX, ref("lockbox_opened")), (MG_SKIP, ref("minigame_gui_gone"))],
    "journal-door": [(BOOK, ref("journal_door"))],
    "bestiary-locked": [(BOOK, ref("bestiary_locked"))],
    "journal-closed": [(DOOR, ref("door_open"))],
    "guide-contents": [(BOOK, ref("guide_contents"))],
    "guide-garden": [(BOOK, ref("guide_garden"))],
    "goal-completed": [(GOAL_NOTE, ref("goal_note"))],
    "goal-closed": [(GOAL_NOTE, ref("goal_note_gone"))],
    "coin-popup": [(COIN_POP, ref("coin_popup"))],
    "coin-landed": [(COIN_POP, ref("coin_popup_gone")), (INVENTORY, ref("inv_half_coin"))],
    "tasks-last": [(TASKS, ref("tasks_page_2"))],
    "tasks-first": [(TASKS, ref("tasks_page_1"))],
    "tasks-next": [(TASKS, ref("tasks_page_2"))],
    "tasks-closed": [(GATE, ref("garden_gate"))],
    "tutorial-key": [(TUT_KEY, ref("tutorial_key"))],
    "tutorial-door": [(TUT_DOOR, ref("tutorial_door"))],
    # The music slider moves between openings: its row is not compared.
    "options-open": [(OPTIONS_TOP, ref("options_top")),
                     (OPTIONS_BUTTONS, ref("options_buttons"))],
    "options-window": [(OPTIONS_TOP, ref("options_top")),
                       (OPTIONS_BUTTONS, ref("options_buttons_window"))],
    # A drag follows the pointer up to the frame that sees the release: the pointer stays
    # until the value shows.
    "music-40": [(MUSIC_VALUE, ref("options_music_40"))],
    "music-20": [(MUSIC_VALUE, ref("options_music_20"))],
    "difficulty-open": [(DIFFICULTY, ref("difficulty_dialog"))],
    "custom-open": [(CUSTOM, ref("custom_dialog"))],
    "custom-hint-dragged": [(HINT_LABEL, ref("custom_hint_11"))],
    "custom-changed": [(CUSTOM, ref("custom_changed"))],
    # the hall without comparing the rug: with glints off the key has no sparkle there
    "hall-door-closed": [(DOOR, ref("door_closed"))],
}

# With --refresh a step waits this long (seconds since the step before) instead of comparing;
# the splash items are timed from the start of the game.
REFRESH_SETTLE = {"splash-logo": 1.2, "splash-title": 4.5, "loading-done": 2.2,
                  "main-menu": 2.0, "lockbox-open": 3.5, "banner": 0.2, "banner-gone": 1.2,
                  "lockbox-note": 1.5, "lockbox-solved": 7.0, "garden-quiet": 9.0,
                  "skip-charged": 12.0, "lockbox-skipped": 1.5,
                  "goal-completed": 0.3, "coin-popup": 1.0}
REFRESH_SPLASH = 8.0

# The goals the path leaves open, and every task given with whether it was reached.
PATH_GOALS = {"0": "goal_find_amulet", "1": None}
PATH_TASKS = {"0.text": "goal_open_door", "0.completed": "1",
              "1.text": "goal_find_amulet", "1.completed": "0",
              "2.text": "goal_explore_garden", "2.completed": "1",
              "3.text": "goal_take_coin", "3.completed": "1", "4.text": None}

# What the fixed path leaves in the save: every flag and variable it sets, nothing more.
PATH_FLAGS = {"key_taken", "key_seen", "door_open", "chest_seen", "coin_taken", "pager_greeted"}
PATH_VARS = {"games_started": 1, "doors_opened": 1, "chest_opens": 1, "coins": 1}
# The inventory the path leaves: the left half of the amulet, and two of the three coins (one
# went to the fountain: taken 1 x 65536 + count 2).
PATH_INVENTORY = {"inv_amulet:int": "1", "subinv_amulet_left:bool": "1",
                  "inv_coin:int": "65538"}


class Scenario:
    def __init__(self, args):
        self.args = args
        self.game = Game(args.game, args.repo, args.out, args.home)

    def step(self, name, timeout=20):
        if self.args.refresh:
            time.sleep(REFRESH_SETTLE.get(name, 2.5))
            for region, reference in CHECKS[name]:
                self.game.grab(reference, region)
            self.game.screenshot(name)
            return
        self.game.wait_for(name, CHECKS[name], timeout)

    def click_until(self, name, x, y, tries=4, each=3):
        """Clicks until the step shows: for a click that may come before the scene takes
        input again (the end of an item's flight is not visible on the screen)."""
        for attempt in range(tries):
            self.click(x, y)
            try:
                self.step(name, timeout=each if attempt < tries - 1 else 20)
                return
            except GameError:
                if attempt == tries - 1:
                    raise

    def press_play(self):
        """Presses the main menu's Play until the menu gives way (see leave_menu)."""
        self.leave_menu(*PLAY_BUTTON)

    def leave_menu(self, x, y, tries=4, each=3):
        """Clicks a main-menu button that takes the menu away (Play, Replays) until it has
        gone. Just after a start the menu may not take input yet and the click does nothing:
        it is clicked again while the menu still shows as it was after `each` seconds, never
        once it has begun to give way (a click on the room behind would land on whatever lies
        under the button). Gone means unlike the menu for a while, not for the moment the
        button lights under the pointer."""
        if self.args.refresh:
            time.sleep(3)                 # a refresh clicks once, when the menu surely takes it
            self.click(x, y)
            return
        for attempt in range(tries):
            self.click(x, y)
            deadline = time.time() + each
            gone_since = None
            while True:
                self.game.check_running()
                now = time.time()
                if all(self.game.matches(region, reference) <= region.limit
                       for region, reference in CHECKS["main-menu"]):
                    gone_since = None
                    if now > deadline:
                        break
                else:
                    gone_since = gone_since or now
                    if now - gone_since >= 0.8:
                        return
                if now > deadline + 20:
                    raise GameError(f"the main menu neither stayed nor went after a click at "
                                    f"({x}, {y})")
                time.sleep(0.05)
        shot = self.game.screenshot("menu-stays-failed")
        raise GameError(f"the main menu took none of {tries} clicks at ({x}, {y}); see {shot}")

    def click(self, x, y, then_rest=True):
        self.game.click(x, y)
        if then_rest:
            # Not before the release has surely been seen over the target.
            time.sleep(0.25)
            self.game.move(*REST)

    def probe(self, *command):
        env = dict(os.environ, XDG_DATA_HOME=self.args.home)
        r = subprocess.run([self.args.probe, *command], cwd=self.args.repo, env=env,
                           capture_output=True, text=True)
        if r.returncode != 0:
            raise GameError(f"save_probe {' '.join(command)} failed ({r.returncode}): "
                            f"{r.stderr.strip()}")
        return r.stdout

    def saved(self):
        """The saved play-through as save_probe shows it."""
        out = {"flags": set(), "vars": {}}
        for line in self.probe("show").splitlines():
            words = line.split()
            if words[0] == "flag":
                out["flags"].add(words[1])
            elif words[0] == "var":
                out["vars"][words[1]] = int(words[2])
            else:
                out[words[0]] = " ".join(words[1:])
        return out

    def section(self, name, *keys):
        """One saved section through save_probe's section command: {key: text of its value}
        for keys given as "KEY:TYPE" (None when absent), or every key's raw listing without."""
        out = {}
        for line in self.probe("section", name, *keys).splitlines():
            key, _, value = line.partition(" ")
            out[key] = None if value == "absent" else value
        return out

    def settings(self):
        """The current player's settings through save_probe: {key: int}."""
        out = {}
        for line in self.probe("settings").splitlines():
            key, _, value = line.partition(" ")
            out[key] = int(value)
        return out

    def quit(self):
        code = self.game.quit()
        if code != 0:
            raise GameError(f"the game ended with exit code {code} after SIGTERM")

    def start_to_menu(self, watch_splash=False, name_dialog=False):
        """Up to the main menu; with name_dialog, a folder without players, up to the menu's
        question for the player's name."""
        self.game.launch()
        self.game.move(*REST)
        if watch_splash:
            self.step("splash-logo", timeout=30)
            self.step("splash-title", timeout=30)
            self.step("loading-done", timeout=30)
        elif self.args.refresh:
            time.sleep(REFRESH_SPLASH)
        self.step("name-dialog" if name_dialog else "main-menu", timeout=40)

    def start_to_menu_or_name_dialog(self, timeout=40):
        """Up to the main menu, or its question for the player's name when the folder has
        no player the game can read; returns which one shows."""
        self.game.launch()
        self.game.move(*REST)
        deadline = time.time() + timeout
        while True:
            self.game.check_running()
            for name in ("main-menu", "name-dialog"):
                if all(self.game.matches(region, reference) <= region.limit
                       for region, reference in CHECKS[name]):
                    self.game.screenshot(name)
                    return name
            if time.time() > deadline:
                shot = self.game.screenshot("menu-failed")
                raise GameError(f"neither the main menu nor the name dialog after {timeout} s; "
                                f"see {shot}")
            time.sleep(0.05)

    def type_name(self, name):
        """Types a new player's name into the menu's dialog and presses Enter: the dialog
        goes, the menu shows whole."""
        self.game.type_text(name)
        self.game.key("Return")
        self.step("main-menu")


def expect(what, got, want):
    if got != want:
        raise GameError(f"{what}: saved {got!r}, expected {want!r}")


def run_start(s):
    s.start_to_menu(watch_splash=True, name_dialog=True)
    s.quit()


def run_play(s):
    s.start_to_menu(name_dialog=True)
    s.type_name("tester")
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    s.click(180, 612, then_rest=False)  # the key (its ring, left of the hem) sticks...
    time.sleep(0.3)
    s.game.move(400, 680)             # ...and leaves the rug with it
    s.step("key-on-cursor")
    s.click(690, 365)                 # used on the door: the door opens, the key is gone
    s.step("door-open")
    s.step("banner")                  # "The key turns...": 5 s, slid down over the top edge
    # A press cuts a message short only after two seconds: then it goes at once (0.5 s slide),
    # long before its own end at 5 - 0.5 - 0.2 s. Timed from when the banner was seen, since on
    # a busy machine it can show well after the click.
    time.sleep(2.1)
    s.click(*REST, then_rest=False)
    s.step("banner-gone", timeout=1.5)
    goal_note_steps(s)
    s.click(690, 365)                 # through the open door: fade to the study
    s.step("study")
    s.click(282, 622)                 # the amulet's left half flies into the inventory
    s.step("half-taken")
    s.game.move(54, 724)              # over its slot: the tooltip fits "Amulet" in its frame
    s.step("item-tooltip")
    s.game.move(*REST)
    s.click(915, 380)                 # the arch: the garden slides in
    s.step("garden")
    coin_popup_steps(s)
    tasks_board_steps(s)
    s.click(510, 615, then_rest=False)  # the chest: its close-up over the blurred garden
    s.step("closeup-open")
    s.click(320, 310)                 # the chest's two coins: "3/3"
    s.click(380, 320)
    s.step("three-coins")
    s.click(774, 218)                 # the close-up's close button
    s.step("closeup-closed")
    s.click(800, 560)                 # the fountain takes a coin: "2/2"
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
    s.click(*REST)                    # any click closes it: the coin flies
    s.step("coin-landed")


def tasks_board_steps(s):
    """The tasks board opens on its last page; its arrows page back and forth."""
    # Tasks: the last page, "2 / 2"; the garden takes input once the coin's landing is told
    s.click_until("tasks-last", 676, 750)
    s.click(240, 414)                 # back: "1 / 2", the door's task struck through
    s.step("tasks-first")
    s.click(370, 414)                 # on: "2 / 2" again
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


def run_lockbox(s):
    """The hall's lockbox runs as the named mini-game "lockbox_puzzle" inside the custom
    host (state 4); quitting with it open saves the host's list and the instance's own
    section, and the next Play resumes inside it."""
    # Also when refreshing: without a player nothing is saved, and nothing resumes.
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: the hall
    s.step("hall")
    s.click(475, 422)                 # the lockbox: its close-up, inside state 4
    s.step("lockbox-open")
    s.quit()
    if not s.args.refresh:
        expect("state", s.section("game_controller", "current_state:int"),
               {"current_state": "4"})
        expect("host section", s.section("custom_mg_state", "custom_mg_cnt:int",
                                         "custom_current:string", "name_0:string",
                                         "type_0:int", "name_1:string"),
               {"custom_mg_cnt": "1", "custom_current": "lockbox_puzzle",
                "name_0": "lockbox_puzzle", "type_0": "35", "name_1": None})
        s.section("lockbox_puzzle")   # fails when the instance's own section is missing

    s.start_to_menu()
    s.press_play()                    # Play: resumes inside the open lockbox
    s.step("lockbox-open")
    s.click(512, 402)                 # I
    s.click(652, 402)                 # II
    s.click(372, 402)                 # III: all lamps lit, the box springs open
    s.step("lockbox-note")            # the note inside, read over the close-up (a cut-scene)
    s.step("lockbox-solved")          # then back to the puzzle
    s.click(774, 218)                 # the close button: back to the hall
    s.step("lockbox-opened")
    s.click(475, 422)                 # the same instance once more
    s.step("lockbox-solved")
    s.click(774, 218)
    s.step("lockbox-opened")
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    expect("current location", save.get("current_location"), "hall")
    expect("flag lockbox_puzzle", "lockbox_puzzle" in save["flags"], True)
    expect("state", s.section("game_controller", "current_state:int"), {"current_state": "0"})
    expect("host section", s.section("custom_mg_state", "custom_mg_cnt:int",
                                     "custom_current:string"),
           {"custom_mg_cnt": "1", "custom_current": "lockbox_puzzle"})


def open_lockbox(s):
    """From the hall: the lockbox's close-up, its puzzle started (the skip begins to charge)."""
    s.click(475, 422)
    s.step("lockbox-open")


def skip_lockbox(s):
    """In the open lockbox: waits for the skip's fifth lamp, then skips: the box opens and
    the close-up goes, back in the hall with the hint in its place again."""
    s.step("skip-charged")
    s.click(964, 692)
    s.step("lockbox-skipped")


def run_minigame(s):
    """The hall's lockbox as a mini-game: its skip charges over five seconds and, clicked,
    completes it as skipped."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: the hall
    s.step("hall-again")              # the room view only: the curtain may swing over the rug
    open_lockbox(s)
    skip_lockbox(s)
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    for flag in ("lockbox_puzzle", "lockbox_puzzle_complete"):
        expect(f"flag {flag}", flag in save["flags"], True)
    expect("state", s.section("game_controller", "current_state:int"), {"current_state": "0"})
    expect("instance section", s.section("lockbox_puzzle", "started:bool", "complete:bool"),
           {"started": "0", "complete": "1"})


def run_widgets(s):
    """The radio's sliders in the hall and the name plate's edit box in the study."""
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    s.click(335, 508, then_rest=False)  # the radio: its close-up
    s.step("radio-open")
    s.game.drag(367, 320, 559, 320)   # the needle from 20 to about 70: it snaps to the station
    # The pointer stays on the dial until the release has been seen: a drag follows the
    # pointer up to the frame that sees the release.
    s.step("radio-released")
    s.game.move(*REST)
    s.step("radio-tuned")
    s.click(774, 218)                 # the close-up's close button
    s.step("hall")
    hall_to_study(s)                  # the key to the door, and through it to the study
    s.click(230, 480, then_rest=False)  # the name plate: its close-up, the box takes the keys
    s.step("nameplate-open")
    s.game.type_text("Ann-2")         # the hyphen is typed, and filtered out again
    s.click(512, 499)                 # OK: the box is disabled, its caret and OK go
    s.step("name-engraved")
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    missing = {"radio_tuned", "name_engraved"} - save["flags"]
    if missing:
        raise GameError(f"flags {sorted(missing)} not saved; saved {sorted(save['flags'])}")


def run_cutscene(s):
    """The hall's portrait starts cut-scenes (state 8) over the hall: the intro, skipped with
    Escape, chains a short line from its end; the conversation started next waits for a
    click for each line and is saved by the cut-scene's own autosave at its start."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: the hall
    s.step("hall")
    s.click(905, 240)                 # the portrait: the intro, its first line on the bar
    s.step("intro-1")
    s.game.key("Escape")              # skips the intro; its end chains the candle line
    s.step("candle")
    s.step("hall-floor")              # the bars gone: the hall again
    s.click(905, 240)                 # the portrait again: the conversation
    s.step("talk-1")
    s.click(480, 200)                 # a click anywhere (the bare wall): the next line
    s.step("talk-2")
    s.quit()
    if not s.args.refresh:
        save = s.saved()
        expect("flags", save["flags"], {"cutscene_has_been_skipped", "intro_seen"})
        expect("state", s.section("game_controller", "current_state:int"),
               {"current_state": "8"})
        expect("cut-scene section",
               s.section("cutscene", "cutscene:bool", "cutscene_source:string",
                         "cutscene_time:float", "cutscene_prev_state:int"),
               {"cutscene": "1", "cutscene_source": "locations/hall/cutscene_talk.xml",
                "cutscene_time": "0", "cutscene_prev_state": "0"})

    # Resuming the conversation after a restart needs the main menu's Play to load the saved
    # play-through (current_state 8 and this section); it comes with the main menu.


def walk_to_study(s):
    """The fixed path from the main menu to the study: the key opens the hall's door."""
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    hall_to_study(s)


def hall_to_study(s):
    """From the hall as a new game shows it to the study: the key opens the door."""
    s.click(180, 612, then_rest=False)  # the key (its ring, left of the hem) sticks...
    time.sleep(0.3)
    s.game.move(400, 680)             # ...and leaves the rug with it
    s.step("key-on-cursor")
    s.click(690, 365)                 # used on the door: the door opens, the key is gone
    s.step("door-open")
    s.click(690, 365)                 # through the open door: fade to the study
    s.step("study")


def run_overlays(s):
    """Awards, collections and money found in the rooms pop up; the three screens open over
    the garden and close back to it; the shop sells the lamp; all of it survives a restart."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    walk_to_study(s)
    s.click(250, 300)                 # the note: the award "Careful Reader"
    s.click(224, 590)                 # a diary page (two finds: its own and half the torn one)
    s.click(444, 632)                 # a purse: 10 coins fly to the money pop-up
    s.step("study-found")
    s.click(915, 380)                 # the arch: the garden slides in
    s.step("garden")
    s.click(154, 630)                 # the garden's page: the diary is complete
    s.click(394, 632)                 # the garden's purse: 20 coins in all
    s.step("garden-found")
    s.step("garden-quiet", timeout=30)  # every pop-up has had its turn
    s.click(884, 750)                  # Shop
    s.step("shop-open")
    s.click(360, 310)                 # the lamp, for 10 of the 20 coins
    s.step("shop-bought")
    s.click(790, 180)                 # close: back to the garden
    s.step("overlay-closed")
    s.click(748, 750)                  # Awards
    s.step("awards-open")
    s.click(790, 180)
    s.step("overlay-closed")
    s.click(816, 750)                  # Pages
    s.step("pages-open")
    s.click(790, 180)
    s.step("overlay-closed")
    s.quit()
    if not s.args.refresh:
        expect("awards", s.section("game_awards", "award_note:int", "award_collector:int",
                                   "award_fascinated1:int"),
               {"award_note": "1", "award_collector": "4", "award_fascinated1": "0"})
        expect("collections", s.section("game_collections", "page_study:int",
                                         "page_garden:int", "page_torn:int", "coin_garden:int"),
               {"page_study": "1", "page_garden": "1", "page_torn": "2", "coin_garden": "0"})
        expect("shop", s.section("game_shop", "money:int", "shop_lamp:bool", "shop_map:bool"),
               {"money": "10", "shop_lamp": "1", "shop_map": "0"})

    s.start_to_menu()
    s.press_play()                    # Play: the garden, where the save left off
    s.step("overlay-closed")
    s.click(884, 750)                  # Shop: the lamp is sold, 10 coins are left
    s.step("shop-bought")
    s.quit()


def run_mesh(s):
    """The hall's curtain swings away from a sweeping pointer; the garden's pond shimmers
    until its sluice drains it."""
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    still = s.game.grab(os.path.join(s.args.out, "curtain_still.png"), CURTAIN)
    # Across the curtain and back in small moves, a frame or more apart: the cloth is pushed
    # along each move.
    for x in list(range(140, 300, 8)) + list(range(300, 140, -8)):
        s.game.move(x, 270)
        time.sleep(0.03)
    s.game.move(*REST)
    deadline = time.time() + 5
    while True:
        moved = s.game.grab(os.path.join(s.args.out, "curtain_moved.png"), CURTAIN)
        if differing_pixels(still, moved, CURTAIN.fuzz) > CURTAIN.limit:
            break
        if time.time() > deadline:
            raise GameError("the curtain did not move under the sweeping pointer")
        time.sleep(0.05)
    s.game.screenshot("curtain-swung")
    hall_to_study(s)                  # the key to the door, and through it to the study
    s.click(915, 380)                 # the arch: the garden slides in
    s.step("garden")
    s.game.screenshot("pond-shimmers")
    s.click(936, 580)                 # the sluice lever: the pond drains
    s.step("pond-drained")
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    missing = {"curtain_touched", "sluice_closed"} - save["flags"]
    if missing:
        raise GameError(f"flags {sorted(missing)} not saved; saved {sorted(save['flags'])}")


def dial_arc(cx, cy, radius, start, end, step=5):
    """Window points on a circle round (cx, cy), degrees clockwise from straight up."""
    points = []
    a = start
    while True:
        r = math.radians(a)
        points.append((cx + radius * math.sin(r), cy - radius * math.cos(r)))
        if a == end:
            return points
        a = min(a + step, end) if end > start else max(a - step, end)


def run_lock(s):
    """The study's lock: the brass dial turned along an arc to its second notch opens the
    drawer; the small dial and the bead follow; the lever's buttons set it."""
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    hall_to_study(s)                  # the key to the door, and through it to the study
    s.click(405, 505, then_rest=False)  # the lock: its close-up
    s.step("lock-open")
    # The brass dial (centre 330, 380) from straight up clockwise to its notch at 200.
    s.game.drag_path(dial_arc(330, 380, 70, 0, 200))
    # Not before the release has surely been seen: a drag follows the pointer up to then.
    time.sleep(0.25)
    s.game.move(*REST)
    s.step("lock-drawer")
    # The lever dragged up by hand: it eases after the pointer (only looked at, since how
    # far it gets depends on the frames the drag spans).
    s.game.drag(730, 480, 730, 330, steps=30, step_time=0.03)
    time.sleep(0.25)
    s.game.move(*REST)
    s.game.screenshot("lever-dragged")
    s.click(585, 532)                 # Top: the lever at the top of its slot
    s.step("lever-top")
    s.click(705, 532)                 # Down: a quarter of the slot back
    s.step("lever-down")
    s.click(774, 218)                 # the close button
    s.step("study")
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    if "drawer_open" not in save["flags"]:
        raise GameError(f"flag drawer_open not saved; saved {sorted(save['flags'])}")


def run_lock_restart(s):
    """Started again on the lock's player folder: the study comes back with the drawer open,
    the bead where the dial left it and the lever where the buttons put it."""
    s.start_to_menu()
    s.press_play()                    # Play: the study, where the save left off
    s.step("study")
    s.click(405, 505, then_rest=False)
    s.step("lock-drawer")
    s.step("lever-down")
    s.quit()


def run_puzzles(s):
    """The study's calendar opens the cupboard and the pager pages back; in the garden the
    tiles slide and stop at each other, the key piece opens the lock plate and the amulet is
    carried onto the statue. Started again, the pager shows the same page and count."""
    # Also when refreshing: the second start needs the save.
    s.probe("add-player", "tester")
    s.start_to_menu()
    walk_to_study(s)                  # the pager greets with two messages
    for x in (549, 651, 651, 742):    # month, day, day, week: February 3rd, a Tuesday
        s.click(x, 91)
    s.step("cupboard-open")           # ...and the pager tells it: 3/3
    s.click(383, 83)                  # the pager's back arrow: 2/3
    s.step("pager-paged")
    s.click(915, 380)                 # the arch: the garden
    s.step("garden")
    s.click(660, 445)                 # the tile board: its close-up
    s.step("board-open")
    # After each release the pointer stays until a frame has seen it: a pressed piece follows
    # the pointer up to the frame that sees the release.
    s.game.drag(312, 324, 512, 324)   # the red tile slides right until it meets the blue one
    time.sleep(0.3)
    s.game.drag(492, 324, 492, 424)   # the blue tile slides down and pulls the green one
    time.sleep(0.3)
    s.game.drag(322, 484, 722, 404)   # the key piece onto the lock plate
    time.sleep(0.3)
    s.game.move(*REST)
    s.step("board-solved")
    s.click(774, 218)                 # the close-up's close button
    s.step("garden")
    s.game.drag(170, 660, 775, 300)   # the amulet rides the cursor onto the statue
    time.sleep(0.3)
    s.game.move(*REST)
    s.step("amulet-placed")
    s.quit()
    if not s.args.refresh:
        save = s.saved()
        missing = {"cupboard_open", "board_solved", "amulet_placed"} - save["flags"]
        if missing:
            raise GameError(f"flags {sorted(missing)} not saved; saved {sorted(save['flags'])}")
    s.start_to_menu()
    s.press_play()                    # Play: the garden, the amulet on its statue
    s.step("amulet-placed")
    s.click(45, 400)                  # the study: the pager as it was left, page 2 of 3
    s.step("pager-paged")
    s.step("cupboard-open")
    s.quit()


def run_difficulty(s):
    """The main menu's Difficulty button: the custom dialog shows the current settings; the
    hint slider dragged and glints switched off take effect with OK and are saved with the
    game once Play has reached the hall."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.click(895, 597)                 # Difficulty: normal, advanced or custom
    s.step("difficulty-open")
    s.click(508, 416)                 # Custom: every box ticked, hint and skip 60 s, glints 5 s
    s.step("custom-open")
    # The hint slider's knob from 60 % (its centre at 670) down to about 10 %, in small steps
    # as a hand drags; the release stores the last position.
    s.game.drag(670, 190, 570, 190)
    # The pointer stays on the slider until the release has been seen: a drag follows the
    # pointer up to the frame that sees the release.
    s.step("custom-hint-dragged")
    s.game.move(*REST)
    s.click(250, 458)                 # Glints: unticked
    s.click(250, 194)                 # Tutorial: unticked, so the hall shows no tutorial message
    s.step("custom-changed")
    s.click(508, 626)                 # OK: applied, the dialog goes
    s.step("main-menu")
    s.press_play()                    # Play: the hall, its key without a glint
    s.step("hall-door-closed")
    s.quit()
    if s.args.refresh:
        return
    got = s.section("game_controller", "custom_mode_hint_recharge_time:float",
                    "custom_mode_glitters_on:bool", "custom_mode_skip_recharge_time:float")
    hint = float(got["custom_mode_hint_recharge_time"] or "nan")
    if not 6 <= hint <= 16:
        raise GameError(f"hint recharge {got['custom_mode_hint_recharge_time']} saved, not the "
                        "dragged value of about 11 s")
    expect("glints and skip", {k: got[k] for k in ("custom_mode_glitters_on",
                                                  "custom_mode_skip_recharge_time")},
           {"custom_mode_glitters_on": "0", "custom_mode_skip_recharge_time": "60"})
    if "custom_mode" not in s.saved()["flags"]:
        raise GameError("the custom mode flag was not saved")


def run_damaged(s):
    if not s.args.refresh:
        s.probe("add-player", "tester")
    prefs = [os.path.join(d, "prefsdb.dat") for d, _, files in os.walk(s.args.home)
             if "prefsdb.dat" in files]
    if len(prefs) != 1:
        raise GameError(f"save_probe made {len(prefs)} preferences files, expected one")
    # A sparse file: 64 MiB and one byte, past the limit of saved data, costs no disk.
    os.truncate(prefs[0], 64 * 1024 * 1024 + 1)
    s.start_to_menu()
    s.quit()
    if not os.path.exists(prefs[0] + ".damaged"):
        raise GameError("the oversized preferences file was not kept aside as .damaged")
    with open(os.path.join(os.path.dirname(prefs[0]), "debug.log"), errors="replace") as log:
        text = log.read()
    if "more than a saved file may have" not in text:
        raise GameError("debug.log does not say why the preferences file was refused")


def run_windows(s):
    """The hall's porthole shows its sea only inside its ellipse, before and after it fades
    shut and open; the study's keyhole shows the room view cut to its shape; back in the hall
    the same picture on the wall is whole."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("porthole")
    s.click(793, 103)                 # the porthole's rim: it fades shut...
    s.step("porthole-shut")
    s.click(793, 103)                 # ...and open again, its target built anew
    s.step("porthole")
    hall_to_study(s)
    s.step("keyhole")
    if not s.args.refresh:
        # The room pans behind the keyhole: its view changes while the plate stays.
        first = s.game.grab(os.path.join(s.args.out, "keyhole_view_1.png"), KEYHOLE_VIEW)
        deadline = time.time() + 6
        while True:
            later = s.game.grab(os.path.join(s.args.out, "keyhole_view_2.png"), KEYHOLE_VIEW)
            if differing_pixels(first, later, KEYHOLE_VIEW.fuzz) > KEYHOLE_VIEW.limit:
                break
            if time.time() > deadline:
                raise GameError("the room did not pan behind the keyhole")
            time.sleep(0.1)
    s.click(512, 734)                 # the way back to the hall
    s.step("hall-again")
    s.quit()


def run_guide(s):
    """The journal's first page, unlocked by the hall's door, and the strategy guide's
    contents page and the garden's chapter; the save holds both."""
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    s.click(210, 610, then_rest=False)  # the key sticks to the pointer...
    time.sleep(0.3)
    s.game.move(400, 680)
    s.step("key-on-cursor")
    s.click(690, 365)                 # used on the door: the journal's first page unlocks
    s.step("door-open")
    s.click(92, 627)                  # the Journal button: "1 / 1"
    s.step("journal-door")
    s.click(582, 106)                 # the "Creatures" tab: four creatures, none found, "1 / 4"
    s.step("bestiary-locked")
    s.click(886, 110)                 # the diaries' close button
    s.step("journal-closed")
    s.click(32, 627)                  # the Guide button: the contents page, "1 / 6"
    s.step("guide-contents")
    s.click(250, 264)                 # the second contents entry: the garden, "5 / 6"
    s.step("guide-garden")
    s.quit()
    if s.args.refresh:
        return
    expect("journal", s.section("journal", "0:string", "1:string"),
           {"0": "page_door", "1": None})
    expect("tales", s.section("tales", "unlocked_pages_size:int", "p0:string",
                              "unlocked_narratives_size:int"),
           {"unlocked_pages_size": "1", "p0": "tale_house", "unlocked_narratives_size": "0"})
    expect("bestiary", s.section("bestiary", "found:int"), {"found": "0"})
    expect("guide page", s.section("game_controller", "guide_page:int"), {"guide_page": "4"})


def run_tutorial(s):
    """The main menu's Tutorial button switches the tutorial on: the hall's messages point at
    the key, then at the door; the one on screen is saved and comes back after a restart."""
    s.probe("add-player", "tester")   # also when refreshing: the restart needs the save
    s.start_to_menu()
    s.click(895, 527)                 # Tutorial: the hall, darkened around the key
    s.step("tutorial-key")
    s.click(60, 300)                  # a miss: the message shakes and stays
    s.step("tutorial-key")
    s.click(210, 610)                 # the key: its message closes, the door's follows
    s.step("tutorial-door")
    s.quit()
    if not s.args.refresh:
        expect("tutorial", s.section("game_tutorial", "msg_cnt:int", "location:string",
                                     "curr_message:bool", "curr_target:string", "curr_x:float"),
               {"msg_cnt": "1", "location": "hall", "curr_message": "1",
                "curr_target": "study", "curr_x": None})
    s.start_to_menu()
    s.press_play()                    # Play: the hall with the door's message again
    s.step("tutorial-door")
    s.quit()
# The options dialog (frame at 252, 120): the Menu button, the music slider's knob at 50 and
# at 40 (the knob's centre runs from 424 to 708 for 0..100 at y 259), OK, Cancel, and the
# place of the full-screen and window buttons.
MENU_BUTTON = (54, 18)
MUSIC_AT_50 = (566, 259)
MUSIC_AT_40 = (538, 259)
MUSIC_AT_20 = (481, 259)
OPTIONS_OK = (423, 525)
OPTIONS_CANCEL = (593, 520)
DISPLAY_BUTTON = (334, 418)
OPTIONS_MAIN_MENU = (423, 588)
OPTIONS_QUIT = (593, 588)


def run_options(s):
    """The in-game menu's options dialog: a volume kept by OK and not by Cancel, and the two
    display buttons into full screen and out again. The player starts in a window."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    s.click(*MENU_BUTTON)             # the in-game menu with the options
    s.step("options-window")
    s.game.drag(*MUSIC_AT_50, *MUSIC_AT_40)
    s.step("music-40")
    s.game.move(*REST)
    s.click(*OPTIONS_OK)              # kept: the menu goes
    s.step("hall")
    s.click(*MENU_BUTTON)
    s.step("options-window")
    s.game.drag(*MUSIC_AT_40, *MUSIC_AT_20)
    s.step("music-20")
    s.game.move(*REST)
    s.click(*OPTIONS_CANCEL)          # dropped
    s.step("hall")
    s.click(*MENU_BUTTON)
    s.step("options-window")
    s.step("music-40")
    s.click(*DISPLAY_BUTTON)          # "Full screen": the other button shows
    s.step("options-open")
    s.click(*OPTIONS_OK)
    s.step("hall")
    s.quit()
    if not s.args.refresh:
        got = s.settings()
        if abs(got["music_volume"] - 40) > 2:
            raise GameError(f"music_volume {got['music_volume']} after OK, expected about 40")
        expect("fullscreen_mode", got["fullscreen_mode"], 1)
    s.start_to_menu()                 # in full screen now
    s.press_play()
    s.step("hall")
    s.click(*MENU_BUTTON)
    s.step("options-open")
    s.click(*DISPLAY_BUTTON)          # "Window": out of full screen
    s.step("options-window")
    s.click(*OPTIONS_OK)
    s.step("hall")
    ingame_menu_ways_out(s)
    if not s.args.refresh:
        got = s.settings()
        expect("fullscreen_mode", got["fullscreen_mode"], 0)
        if abs(got["music_volume"] - 40) > 2:
            raise GameError(f"music_volume {got['music_volume']} later, expected about 40")


def ingame_menu_ways_out(s):
    """From the hall: Escape opens the in-game menu and OK closes it: the hall plays on (the
    key taken opens the door). Escape again: "Main menu" leads to the main menu and Play comes
    back to the hall; Escape once more, and "Quit" ends the game by itself, saved in the
    hall."""
    s.game.key("Escape")
    s.step("options-window")
    s.click(*OPTIONS_OK)
    s.step("hall")
    s.click(180, 612, then_rest=False)  # the key: it follows the pointer only in a live scene
    time.sleep(0.3)
    s.game.move(400, 680)
    s.step("key-on-cursor")
    s.click(690, 365)
    s.step("door-open")
    s.game.key("Escape")
    s.step("options-window")
    s.click(*OPTIONS_MAIN_MENU)
    s.step("main-menu")
    s.press_play()
    s.step("door-open")
    s.game.key("Escape")
    s.step("options-window")
    s.click(*OPTIONS_QUIT, then_rest=False)
    try:
        code = s.game.proc.wait(timeout=30)
    except subprocess.TimeoutExpired:
        raise GameError("the game still runs 30 s after the in-game menu's Quit")
    expect("exit code after the in-game menu's Quit", code, 0)
    if not s.args.refresh:
        expect("location saved by Quit", s.saved().get("current_location"), "hall")


def run_profiles(s):
    """Two players made in the menu, the first selected again: both are kept, in the order
    they were made, and the first is current."""
    s.start_to_menu(name_dialog=True)
    s.type_name("ann")
    s.click(158, 570)                 # Profiles: the dialog, ann marked
    s.click(512, 428)                 # New: the name dialog again
    s.step("name-dialog")
    s.type_name("bob")                # bob is made and current
    s.click(158, 570)                 # Profiles: ann and bob, bob marked
    s.step("profiles-listed")
    s.click(512, 241)                 # ann's slot
    s.click(370, 428)                 # Select
    s.step("main-menu")
    s.click(158, 630)                 # Replays: the lockbox's button greyed, no preview yet
    s.step("replays")
    s.click(148, 688)                 # Back: the menu again
    s.step("main-menu")
    s.quit()
    if s.args.refresh:
        return
    expect("players", s.probe("players").splitlines(),
           ["player ann", "player bob", "current ann"])


SCENARIOS = {"start": run_start, "play": run_play, "restart": run_restart,
             "lockbox": run_lockbox, "minigame": run_minigame, "widgets": run_widgets, "cutscene": run_cutscene,
             "overlays": run_overlays, "mesh": run_mesh, "lock": run_lock,
             "lock_restart": run_lock_restart, "puzzles": run_puzzles,
             "damaged": run_damaged, "tutorial": run_tutorial, "profiles": run_profiles}


def run_no_data(s):
    empty = os.path.realpath(os.path.join(s.args.out, "no_data_here"))
    os.makedirs(empty, exist_ok=True)
    code = run_until_exit(s.game, empty)
    told(s.game, f"The game's data was not found: there is no folder {empty}/assets.")
    if code == 0:
        raise GameError("the game ended with exit code 0 without its data")


# The player folder inside XDG_DATA_HOME, as the demo's config.xml names the game.
PLAYER_FOLDER = ("Tindervale", "Silent_Keepsake")


def read_bytes(path):
    with open(path, "rb") as f:
        return f.read()


def told(game, text, times=1):
    """The error box showed text exactly `times` times: under test the box is logged as
    "<title> Error: <text>" (and the text once more as a plain debug line)."""
    got = game_log(game).count(" Error: " + text)
    if got != times:
        raise GameError(f"the log says {text!r} {got} times, expected {times}; "
                        f"see {game.log_path}")


def run_player_files(s):
    def fresh_game(name, home=None):
        home = home or os.path.join(s.args.out, name, "home")
        s.game = Game(s.args.game, s.args.repo, os.path.join(s.args.out, name), home)
        folder = os.path.join(home, *PLAYER_FOLDER)
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, "prefsdb.dat")

    def play_and_quit(clean_log=True):
        try:
            s.start_to_menu_or_name_dialog()
            s.quit()
        finally:
            s.game.close()
        if clean_log and ("double free" in game_log(s.game) or "Aborted" in game_log(s.game)):
            raise GameError(f"the game aborted on its way out; see {s.game.log_path}")

    # A damaged file: kept aside whole, told once at start.
    path = fresh_game("damaged")
    damaged = bytes((i * 37 + 11) % 256 for i in range(300))
    with open(path, "wb") as f:
        f.write(damaged)
    play_and_quit()
    told(s.game, "Your player file could not be read, so the game starts without players. "
                 f"The file was kept as {path}.damaged.")
    if read_bytes(path + ".damaged") != damaged:
        raise GameError("the damaged player file was not kept as it was")

    # A folder where the file belongs: moved aside with what it holds, never an abort.
    path = fresh_game("folder")
    os.makedirs(path)
    with open(os.path.join(path, "inside.txt"), "w") as f:
        f.write("kept")
    play_and_quit()
    told(s.game, "Your player file could not be read, so the game starts without players. "
                 f"The file was kept as {path}.damaged.")
    if not os.path.isfile(os.path.join(path + ".damaged", "inside.txt")):
        raise GameError("the folder in the player file's place was not kept")

    # The player folder cannot be made (its parent is a file): told once at start; the quit,
    # whose last save fails too, ends cleanly.
    fresh_game("unwritable")
    blocker = os.path.join(s.args.out, "unwritable", "a_file")
    with open(blocker, "w") as f:
        f.write("not a folder")
    s.game.home = os.path.join(blocker, "data")
    play_and_quit()
    folder = os.path.join(s.game.home, *PLAYER_FOLDER)
    told(s.game, f"The game cannot save in {folder} (Not a directory).")
    told(s.game, "could not be saved", times=0)

    # A folder appears where the save's temporary file goes while the game runs: the save at
    # quit fails, is told, and the last good file stays.
    path = fresh_game("blocked_save")
    probe = subprocess.run([s.args.probe, "add-player", "tester"], cwd=s.args.repo,
                           env=dict(os.environ, XDG_DATA_HOME=s.game.home),
                           capture_output=True, text=True)
    if probe.returncode != 0:
        raise GameError(f"save_probe add-player failed: {probe.stderr.strip()}")
    try:
        s.start_to_menu()
        before = read_bytes(path)
        os.makedirs(path + ".tmp")
        s.press_play()                    # Play: into the hall, then quit there
        s.step("hall")
        # The save on entering fails: wait for the game to tell it, and keep the picture.
        deadline = time.time() + 10
        while "Told in the game's message" not in game_log(s.game) and time.time() < deadline:
            time.sleep(0.1)
        s.game.screenshot("save-failed-message")
        s.quit()
    finally:
        s.game.close()
    # During play the game's own message widget tells it (no box stops the game), once.
    text = f"Your progress could not be saved in {path}.tmp (Is a directory)."
    got = game_log(s.game).count("Told in the game's message: " + text)
    if got != 1:
        raise GameError(f"the message widget told {text!r} {got} times, expected 1; "
                        f"see {s.game.log_path}")
    told(s.game, text, times=0)
    if read_bytes(path) != before:
        raise GameError("the player file changed although every save failed")


SCENARIOS.update({"no_data": run_no_data, "player_files": run_player_files})
SCENARIOS["windows"] = run_windows
SCENARIOS["guide"] = run_guide
SCENARIOS["options"] = run_options
SCENARIOS["difficulty"] = run_difficulty


def walk_to_gallery(s):
    """From the main menu of a new game to the gallery: the hall's key and door, the study's
    arch, the garden's gate, the lab's intro card and its gallery door."""
    walk_to_study(s)
    study_to_gallery(s)


def study_to_gallery(s):
    """From the study to the gallery: the study's arch, the garden's gate, the lab's intro card
    and its gallery door."""
    s.click(915, 380)                 # the study's arch: slide to the garden
    s.step("garden")
    s.click_until("lab", 512, 280)    # the gate (the garden's first banner may take a click)
    s.click_until("lab-card-gone", 512, 400)  # the lab's first-visit card: any click closes it
    s.click_until("gallery", 70, 450)  # the gallery door at the lab's left wall


# Every mini-game state (ids 16 to 34) the demo plays, and the completion flags of its three
# hidden-object scenes: what the route finishes and the replay screens offer.
MINIGAME_STATES = ["minigame_stones", "minigame_coat_of_arms", "minigame_painting",
                   "minigame_erasing", "minigame_beam", "minigame_clocks", "minigame_dumbbells",
                   "minigame_match3swap", "minigame_mills", "minigame_books", "minigame_wires",
                   "minigame_stone_flap", "minigame_pipes", "minigame_ship",
                   "minigame_towertop", "minigame_shift_chips", "minigame_crossed_chains",
                   "minigame_ropes", "minigame_dots"]
SCENE_FLAGS = ["complete_hog_attic", "complete_hog_shapes", "complete_hog_pairs_gallery"]

# The flags that open the gallery's chapters, seeded into a new player by open_chapters: the
# second row of alcoves (5 to 8); the ninth and tenth (the key given and used on their grille);
# the eleventh to thirteenth.
CHAPTER_FLAGS = {2: ["chapter2_open"], 3: ["grille_key_given", "chapter3_open"],
                 4: ["chapter4_open"]}


def open_chapters(s, upto):
    """Seeds the current player with the chapters up to `upto` (2 to 4) open, as if the rooms
    before them were done: for a scenario that walks straight into a later alcove."""
    flags = [f for chapter in range(2, upto + 1) for f in CHAPTER_FLAGS[chapter]]
    s.probe("flags", *flags)


# The scenario modules by name (the file's name without .py), so that one scenario can play
# the steps another module defines.
MODULES = {}


def load_scenario_modules():
    """Scenarios of later rooms live in scenarios/*.py, each with register(pd), which adds
    to this module's SCENARIOS and CHECKS and may use its helpers (pd is this module)."""
    import importlib.util
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "scenarios")
    if not os.path.isdir(folder):
        return
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".py"):
            continue
        found = importlib.util.spec_from_file_location("scenario_" + name[:-3],
                                                       os.path.join(folder, name))
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        MODULES[name[:-3]] = module
        module.register(sys.modules[__name__])


def main():
    load_scenario_modules()
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("scenario", choices=sorted(SCENARIOS))
    p.add_argument("--game", required=True)
    p.add_argument("--probe", required=True)
    p.add_argument("--repo", required=True)
    p.add_argument("--out", required=True, help="artefact folder, emptied first")
    p.add_argument("--home", help="player folder (XDG_DATA_HOME); default DIR/home")
    p.add_argument("--refresh", action="store_true", help="rewrite the reference pictures")
    args = p.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    if not args.home:
        args.home = os.path.join(args.out, "home")
    if args.scenario not in ("restart", "lock_restart"):
        shutil.rmtree(args.home, ignore_errors=True)
    elif not os.path.isdir(args.home):
        print(f"restart: no player folder {args.home}; the play scenario makes it")
        return 1
    s = Scenario(args)
    started = time.time()
    try:
        SCENARIOS[args.scenario](s)
    except GameError as e:
        print(f"FAILED {args.scenario}: {e}")
        return 1
    finally:
        s.game.close()
    print(f"{args.scenario}: passed in {time.time() - started:.1f} s; screenshots in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
