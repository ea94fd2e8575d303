"""route  the whole game in one run, from a profile made in the main menu to the credits:
the hall's tutorial followed as it asks (the door opened first), the opening rooms, then
chapter by chapter every hidden-object scene and mini-game through the steps of its own
scenario module (solved or skipped as they do, with their restarts), the
gallery's gates between the chapters, the clock room's collapse board quit on and resumed in
its room, the last room's cut-scene and the credits to the main menu, a goal open after every
place until the last room; then the final save's coverage, and a second profile that starts a
new game with nothing done.

chapters  the gates and the ending alone, on a player seeded with the rooms before them done:
the key of the ninth and tenth alcoves, the clock room's board and the last room."""
import time

from harness import Region

# The gallery's gates (the chapters) and the last room.
GRILLE_KEY = (420, 533)               # the key in alcove 14, at its bow
GRILLE_NINE = (240, 405)              # a grille of alcove 9
ENDING_DOOR = (885, 553)              # alcove 16
KEEPSAKE = (512, 376)                 # the last room's keepsake on its pedestal
CLOCK_ROOM_DOOR = (670, 405)          # alcove 11
TILES_PLAQUE = (512, 636)             # the clock room's collapse board
BOARD_TILE = (296 + 72 * 2 + 36, 120 + 72 * 2 + 36)
MAT = (512, 734)
MENU_BUTTON = Region(10, 34, 88, 20)   # the GUI's Menu button, top left, inside its frame
BOARD_MAT = (511, 734)                # the collapse board's way back

# The rooms each chapter's gate waits for, by their completion flags.
CHAPTER2 = ["minigame_crossed_chains_complete", "minigame_mills_complete",
            "minigame_ropes_complete", "minigame_erasing_complete",
            "minigame_painting_complete", "minigame_wires_complete",
            "minigame_match3swap_complete"]
CHAPTER3 = ["minigame_pipes_complete", "minigame_shift_chips_complete",
            "minigame_stone_flap_complete", "minigame_stones_complete",
            "minigame_towertop_complete"]
CHAPTER4 = ["minigame_dots_complete", "minigame_clocks_complete",
            "minigame_coat_of_arms_complete", "minigame_springs_complete",
            "minigame_books_complete", "minigame_dumbbells_complete", "minigame_ship_complete",
            "minigame_beam_complete"]

# Two games keep no section: the swap board and the dots yard are never saved.
UNSAVED = {"minigame_match3swap", "minigame_dots"}
# The mini-game awards: every tier of a family counts the same finished puzzles up to its own
# target (game.xml), so the tiers read min(n, target) for one n. The route finishes the 19
# rooms' puzzles and the springs; all but the two it skips (the ropes and the swap board)
# count without a skip; how many beat their skip's charge depends on the machine's pace.
# Winning takes far less than the 300 s that award_time_to_win1 asks for.
MINIGAME_TIERS = {"award_mg_before_skip": (1, 3, 6, 10, 15),
                  "award_mg_without_skipping": (2, 5, 10, 20)}
FINISHED_WITHOUT_SKIP = 18


def use_grille_key(s):
    """The second chapter done: the key lies in alcove 14; taken onto the pointer and used on
    a grille of alcove 9, it lifts the grilles of alcoves 9 and 10."""
    s.step("gallery-key")
    s.click_stay(*GRILLE_KEY)         # the release seen over the key before the pointer leaves
    s.game.move(GRILLE_NINE[0] + 40, GRILLE_NINE[1] + 60)
    s.step("key-taken")
    s.click(*GRILLE_NINE)
    s.step("gallery-ninth-tenth-open")


def clock_board(s, pd, hub, restart):
    """From the gallery: the clock room (its hub showing as `hub`), its Tiles plaque to the
    collapse board, a tile clicked; with `restart` a quit on the board, and Play resumes in
    the clock room, else the board's mat back to it; the room's mat back to the gallery."""
    s.click_until(hub, *CLOCK_ROOM_DOOR)
    s.click(*TILES_PLAQUE)
    s.step("clock-board")
    s.click(*BOARD_TILE)
    if restart:
        s.quit()
        pd.expect("location saved on the clock room's board",
                  s.saved().get("current_location"), "clock_room")
        s.start_to_menu()
        s.press_play()
        s.step(hub)
    else:
        s.click_until(hub, *BOARD_MAT)
    s.click(*MAT)
    s.step("gallery")


def ending(s, pd, watch_gui=False):
    """From the gallery with every chapter done: the last room's door in alcove 16, the
    keepsake's closing cut-scene played out, the short credits, the main menu. With
    watch_gui, the room fades from the cut-scene's end to the credits without the GUI: its
    Menu button never shows on the way."""
    s.step("gallery-ending-door")
    s.click_until("ending-room", *ENDING_DOOR)
    s.click(*KEEPSAKE)
    s.step("ending-cutscene")
    if watch_gui:
        s.never_before(MENU_BUTTON, pd.ref("route_menu_button"), "credits", 30,
                       "the in-game GUI showed between the closing cut-scene and the credits")
    else:
        s.step("credits", timeout=30)
    s.step("main-menu", timeout=30)


def goal_open(s, pd, where):
    """While the game has a next step a goal names it: the goals the game last told of (its
    trace, at every change of the list and at a load) are not none."""
    told = s.game.last_trace(topic="goals: ")
    if not told or told[0] == "goals: none open":
        raise pd.GameError(f"after {where}: expected a goal open, the game told "
                           f"'{told[0] if told else 'nothing of its goals'}'")


def play_module(s, pd, name):
    """One module's route steps, timed into the log of the run; a goal is open after them."""
    started = time.time()
    pd.MODULES[name].route(s, pd)
    print(f"route: {name} took {time.time() - started:.1f} s", flush=True)
    goal_open(s, pd, name)


def check_coverage(s, pd):
    """The final save: every mini-game and scene complete, the awards counted."""
    flags = s.saved()["flags"]
    want = ([state + "_complete" for state in pd.MINIGAME_STATES] + ["minigame_springs_complete"]
            + pd.SCENE_FLAGS + ["chapter2_open", "chapter3_open", "chapter4_open", "ending_open",
                          "ending_seen"])
    missing = [flag for flag in want if flag not in flags]
    pd.expect("flags missing from the final save", missing, [])
    for state in pd.MINIGAME_STATES + ["minigame_springs"]:
        if state in UNSAVED:
            continue
        pd.expect(f"{state} complete", s.section(state, "complete:bool"), {"complete": "1"})
    keys = [f"{family}_{i + 1}" for family, targets in MINIGAME_TIERS.items()
            for i in range(len(targets))] + ["award_time_to_win1"]
    got = {k: int(v or "0") for k, v in s.section("game_awards",
                                                  *[k + ":int" for k in keys]).items()}
    for family, targets in MINIGAME_TIERS.items():
        counts = [got[f"{family}_{i + 1}"] for i in range(len(targets))]
        pd.expect(f"{family}'s tiers", counts, [min(counts[-1], t) for t in targets])
    pd.expect("puzzles counted without a skip", got["award_mg_without_skipping_4"],
              FINISHED_WITHOUT_SKIP)
    pd.expect("award_time_to_win1", got["award_time_to_win1"], 0)


def collector(s, pd):
    """The main menu's Replays after the ending: the puzzles' collector opens, a finished game
    replays afresh from it and its mat leads back to the collector; Back returns to the menu."""
    collectors = pd.MODULES["collectors"]
    s.click(*collectors.REPLAYS)
    s.step("route-replays")
    collectors.replay_and_leave(s, collectors.STONES, "stones-open", back="route-replays")
    s.click(*collectors.BACK)         # Back
    s.step("main-menu")


def second_profile(s, pd):
    """In the main menu after the ending: a new profile, Play: the hall as a new game shows
    it, the tutorial at its key; its save stands at the start with no puzzle done."""
    s.click(158, 570)                 # Profiles
    s.click(512, 428)                 # New: the name dialog
    s.step("name-dialog")
    s.type_name("second")
    s.press_play()
    s.step("tutorial-key")
    s.quit()
    save = s.saved()
    pd.expect("second player", save.get("player"), "second")
    pd.expect("second player's location", save.get("current_location"), "hall")
    done = sorted(f for f in save["flags"]
                  if f.endswith("_complete") or f.startswith("complete_")
                  or f.startswith("chapter") or f.startswith("ending"))
    pd.expect("second player's completed puzzles", done, [])


ROUTE = {
    # chapter 1: the attic's board first (a completed scene offers none), then the scene
    "hall": ["match3_collapse", "hog_attic"],
    "chapter1": ["hog_shapes", "hog_pairs"],
    "chapter2": ["chains_mills", "ropes", "brush_wires", "match3_swap"],
    "chapter3": ["pipes_chips_flap", "stones_towertop"],
    "chapter4": ["dots_clocks", "coat_books", "mechanisms"],
}


def play_chapter(s, pd, chapter):
    for name in ROUTE[chapter]:
        play_module(s, pd, name)


def run_route(s, pd):
    s.game.settings_override = pd.test_settings("route")
    started = time.time()
    s.start_to_menu(name_dialog=True)
    s.type_name("traveller")
    s.press_play()
    # A new player's tutorial, followed as it asks, opens the hall's door first.
    pd.follow_hall_tutorial(s)
    mark = s.game.trace_mark()
    s.click(*pd.REST)                 # any click closes the tutorial's last message
    s.game.wait_trace("tutorial: 'tut_done' closed", mark)
    play_chapter(s, pd, "hall")
    s.click_until("study", 690, 365)  # the opening rooms: the study, the garden, the lab
    goal_open(s, pd, "the hall")
    pd.study_to_gallery(s)
    goal_open(s, pd, "the way to the gallery")
    play_chapter(s, pd, "chapter1")
    play_chapter(s, pd, "chapter2")
    use_grille_key(s)
    goal_open(s, pd, "the grille's key")
    play_chapter(s, pd, "chapter3")
    play_chapter(s, pd, "chapter4")
    # the attic's board was quit on and resumed already: this one goes back by its mat
    clock_board(s, pd, "clock-room-both", restart=False)
    goal_open(s, pd, "the clock room's board")
    ending(s, pd)
    print(f"route: played in {time.time() - started:.1f} s", flush=True)
    if s.args.refresh:
        s.quit()
        return
    # In the main menu the play-through is saved as far as the coverage goes (leaving each room
    # saved it): the save is read with the game still running, which spares a restart. (The
    # credits' own flag is cleared in the save only at the next save; chapters checks it.)
    check_coverage(s, pd)
    collector(s, pd)
    second_profile(s, pd)


def run_chapters(s, pd):
    """The gates on a seeded player: the first two chapters done, the key and the grille; the
    other chapters' rooms done, the clock room's board through a restart, the last room."""
    s.probe("add-player", "tester")
    s.probe("flags", *pd.SCENE_FLAGS, "chapter2_open", *CHAPTER2)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    # The key's task, the board's longest, opens the tasks board's last page: both its lines
    # show whole in its row.
    s.click(676, 750)
    s.step("tasks-grille")
    s.click(794, 186)                 # the board's close button
    use_grille_key(s)
    s.quit()
    s.probe("flags", *CHAPTER3, *CHAPTER4)
    s.start_to_menu()
    s.press_play()                    # Play resumes in the gallery, every chapter open
    s.step("gallery")
    clock_board(s, pd, "clock-room-both", restart=True)
    ending(s, pd, watch_gui=True)
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    flags = save["flags"]
    for flag in ("chapter3_open", "chapter4_open", "ending_open", "ending_seen"):
        pd.expect(f"{flag} saved", flag in flags, True)
    pd.expect("the short credits' flag after the credits", "ending_credits" in flags, False)
    resume_after_ending(s, pd, save)


def resume_after_ending(s, pd, save):
    """A finished game stays playable: the save keeps the last room (not the credits, which
    hold nothing to resume), and Play goes back there."""
    pd.expect("location saved after the ending", save.get("current_location"), "ending")
    pd.expect("state saved after the ending", s.section("game_controller", "current_state:int"),
              {"current_state": "0"})
    s.start_to_menu()
    s.press_play()
    s.step("ending-room")
    s.quit()


def register(pd):
    nine_ten = pd.Region(136, 336, 424, 138)      # alcoves 9 and 10
    alcove14 = pd.Region(351, 484, 208, 138)
    alcove16 = pd.Region(781, 484, 208, 138)
    board = pd.Region(296, 120, 432, 432, allowed=0.03)
    room = pd.Region(412, 432, 200, 128)          # the last room: the keepsake's pedestal
    pd.CHECKS["gallery-key"] = [(alcove14, pd.ref("route_key"))]
    pd.CHECKS["tasks-grille"] = [(pd.TASKS, pd.ref("tasks_grille"))]
    pd.CHECKS["key-taken"] = [(alcove14, pd.ref("route_key_taken"))]
    pd.CHECKS["gallery-ninth-tenth-open"] = [(nine_ten, pd.ref("route_ninth_tenth_open"))]
    pd.CHECKS["clock-board"] = [(board, pd.ref("route_clock_board"))]
    pd.CHECKS["gallery-ending-door"] = [(alcove16, pd.ref("route_ending_door"))]
    pd.CHECKS["ending-room"] = [(room, pd.ref("route_ending_room"))]
    pd.CHECKS["route-replays"] = [(pd.Region(300, 60, 424, 60), pd.ref("route_replays_title"))]
    pd.CHECKS["ending-cutscene"] = [(pd.BOTTOM_BAR, pd.ref("route_ending_cutscene"))]
    pd.REFRESH_SETTLE["ending-cutscene"] = 1.5    # the first line of three
    pd.SCENARIOS["route"] = lambda s: run_route(s, pd)
    pd.SCENARIOS["chapters"] = lambda s: run_chapters(s, pd)
