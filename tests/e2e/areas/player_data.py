"""The player's own data in trouble, and a start without the game's data.

damaged  a player's preferences file grown past the size saved data may have: the game reads
         none of it, keeps it aside as prefsdb.dat.damaged, says so in debug.log, and reaches
         the main menu as a fresh start does.
no_data  started from a folder without the game's data, the game says where it looked for
         it and ends by itself with a non-zero exit code.
player_files
         a damaged player file, a folder in its place, a player folder that cannot be made,
         and a save that fails at quit: each is told once, in the game's own message on the
         main menu (what was kept by its file name, a folder to fix by its whole path), never
         in an error box; nothing that existed is lost, and SIGTERM still ends the game with
         code 0. A player file damaged on disk, or left empty, is replaced by its backup,
         told once on the main menu; saved awards that no play can reach start afresh, told
         once as the menu comes up. Saved goals whose bytes cannot be read in the file come
         back from the backup, told once, and the next save writes them into both. A saved
         state of the loading screen (file and backup alike): Play enters the start room in
         its own state, told once.
display_lost
         the X server ends under the game just after the hall's Shop button saved the game:
         the game ends by itself within a second, with exit code 3, and the save is whole on
         disk.

Each step waits until regions of the screen match their reference pictures in reference/
"""
import os
import subprocess
import time

from harness import Deadline, Game, GameError, Region, game_log, run_until_exit, scaled
from scenario import expect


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
    got = game_log(game, this_start=True).count(" Error: " + text)
    if got != times:
        raise GameError(f"the log says {text!r} {got} times, expected {times}; "
                        f"see {game.log_path}")


def told_in_message(game, text, times=1):
    """The game's own message told text exactly `times` times (each notice it shows is
    written to the log as "Told in the game's message: <text>")."""
    got = game_log(game, this_start=True).count("Told in the game's message: " + text)
    if got != times:
        raise GameError(f"the game's message told {text!r} {got} times, expected {times}; "
                        f"see {game.log_path}")


# The main menu's message band: its text slides in over the top of the screen.
NOTICE_BAND = Region(0, 0, 1024, 56)


def await_notice_on_screen(game, what, timeout=10):
    """Waits until the menu's message band is down and still: its cream text (the sky
    behind holds a few white stars at most) reads the same twice in a row."""
    deadline = time.time() + scaled(timeout)
    previous = None
    while True:
        band = game.pixels(NOTICE_BAND)
        lit = sum(1 for i in range(0, len(band), 3)
                  if band[i] > 230 and band[i + 1] > 220 and band[i + 2] > 180)
        if lit > 400 and band == previous:
            return
        previous = band
        if time.time() > deadline:
            shot = game.screenshot("notice-failed")
            raise GameError(f"{what}: the menu's message band never showed its text "
                            f"({lit} lit pixels in the band); see {shot}")
        time.sleep(0.05)


def run_player_files(s):
    def fresh_game(name, home=None):
        home = home or os.path.join(s.args.out, name, "home")
        s.game = Game(s.args.game, s.args.repo, os.path.join(s.args.out, name), home)
        folder = os.path.join(home, *PLAYER_FOLDER)
        os.makedirs(folder, exist_ok=True)
        return os.path.join(folder, "prefsdb.dat")

    def await_log(text, what):
        deadline = time.time() + scaled(20)
        while text not in game_log(s.game):
            if time.time() > deadline:
                raise GameError(f"{what}: the log never said {text!r}; see {s.game.log_path}")
            time.sleep(0.1)

    def play_and_quit(clean_log=True, notice=None):
        """Up to the main menu (or its name dialog) and out again; with notice, the step
        waits on the menu until the game's message has told it, and keeps its picture."""
        try:
            s.start_to_menu_or_name_dialog()
            if notice:
                await_log("Told in the game's message: " + notice, "the notice on the menu")
                await_notice_on_screen(s.game, "the notice on the menu")
                s.game.screenshot("notice")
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
    text = ("Your player file could not be read, so the game starts without players. "
            "The file was kept as prefsdb.dat.damaged.")
    play_and_quit(notice=text)
    told_in_message(s.game, text)
    told(s.game, text, times=0)
    if read_bytes(path + ".damaged") != damaged:
        raise GameError("the damaged player file was not kept as it was")

    # A folder where the file belongs: moved aside with what it holds, never an abort.
    path = fresh_game("folder")
    os.makedirs(path)
    with open(os.path.join(path, "inside.txt"), "w") as f:
        f.write("kept")
    play_and_quit(notice=text)
    told_in_message(s.game, text)
    if not os.path.isfile(os.path.join(path + ".damaged", "inside.txt")):
        raise GameError("the folder in the player file's place was not kept")

    # The player folder cannot be made (its parent is a file): told once at start; the quit,
    # whose last save fails too, ends cleanly.
    fresh_game("unwritable")
    blocker = os.path.join(s.args.out, "unwritable", "a_file")
    with open(blocker, "w") as f:
        f.write("not a folder")
    s.game.home = os.path.join(blocker, "data")
    folder = os.path.join(s.game.home, *PLAYER_FOLDER)
    text = f"The game cannot save in {folder} (a file is in the way of the folder)."
    play_and_quit(notice=text)
    told_in_message(s.game, text)
    told(s.game, text, times=0)
    told(s.game, "could not be saved", times=0)

    def probe(*command):
        done = subprocess.run([s.args.probe, *command], cwd=s.args.repo,
                              env=dict(os.environ, XDG_DATA_HOME=s.game.home),
                              capture_output=True, text=True)
        if done.returncode != 0:
            raise GameError(f"save_probe {' '.join(command)} failed: {done.stderr.strip()}")
        return done.stdout

    # A player file damaged on disk (a block of it overwritten) with its backup beside it: the
    # players come back from the backup, the damaged file is kept, and it is told once.
    path = fresh_game("restored")
    probe("add-player", "tester")
    probe("flags", "e2e_saved_twice")  # a second save: the backup holds the versioned file
    damaged = bytearray(read_bytes(path))
    damaged[40:72] = bytes(32)
    with open(path, "wb") as f:
        f.write(bytes(damaged))
    play_and_quit(notice="Your player file could not be read, so the players were restored "
                         "as they were last saved on ")
    told_in_message(s.game, "Your player file could not be read, so the players were "
                            "restored as they were last saved on ")
    if "The damaged file was kept as prefsdb.dat.damaged." not in game_log(s.game):
        raise GameError(f"the restore did not name the damaged copy; see {s.game.log_path}")
    if read_bytes(path + ".damaged") != bytes(damaged):
        raise GameError("the damaged player file was not kept as it was")
    if "player tester" not in probe("players"):
        raise GameError("the player did not come back from the backup")

    # An empty player file (what a power cut may leave; the game never writes one) beside a
    # good backup: the players come back from the backup, and the main menu tells it.
    path = fresh_game("empty_restored")
    probe("add-player", "tester")
    probe("flags", "e2e_saved_twice")  # a second save: the backup holds the player
    os.truncate(path, 0)
    text = ("Your player file was empty, so the players were restored from its backup as "
            "they were last saved on ")
    try:
        if s.start_to_menu_or_name_dialog() != "main-menu":
            raise GameError("an empty file beside a good backup: the game asked for a name "
                            "instead of restoring the player")
        await_log("Told in the game's message: " + text, "empty file restored")
        await_notice_on_screen(s.game, "empty file restored")
        s.game.screenshot("empty-restored-notice")
        s.quit()
    finally:
        s.game.close()
    told_in_message(s.game, text)
    told(s.game, text, times=0)
    if "player tester" not in probe("players"):
        raise GameError("the player did not come back from the backup of an empty file")
    if os.path.getsize(path) == 0:
        raise GameError("the player file is still empty after the restore")

    # Saved awards that no play can reach (a count below zero; one above its target is an
    # award won to a target the content lowered since), in a file that still reads: the
    # awards start afresh, and the main menu's message says so once as the menu comes up.
    fresh_game("damaged_awards")
    probe("add-player", "tester")
    probe("flags", "e2e_saved_game")
    probe("set-int", "game_awards", "award_note", "-5")
    text = ("Some of your saved progress could not be read (awards) and no backup held it "
            "whole, so that part starts afresh. Everything else was loaded; the player file "
            "as it was is kept as prefsdb.dat.damaged.")
    try:
        s.start_to_menu()
        await_log("Told in the game's message: " + text, "damaged awards")
        s.quit()
    finally:
        s.game.close()
    told_in_message(s.game, text)
    told(s.game, text, times=0)

    # Three goals in the saved game; then the file's goals turn to bytes that do not parse (its
    # checksum right again) while the backup keeps them whole. The menu tells once that they
    # came from the backup; after Play and quit the file and the backup both hold them.
    path = fresh_game("damaged_goals")
    probe("add-player", "tester")
    probe("flags", "e2e_saved_game")
    goals = ("goal_open_door", "goal_find_amulet", "goal_explore_garden")
    for i, goal in enumerate(goals):
        probe("set-string", "game_goals", str(i), goal)
    probe("garble", "game_goals")
    keys = [f"{i}:string" for i in range(len(goals))]
    whole = "".join(f"{i} {goal}\n" for i, goal in enumerate(goals))
    got = probe("backup-section", "game_goals", *keys)
    if got != whole:
        raise GameError(f"before the start the backup's goals read {got!r}, expected {whole!r}")
    damaged = read_bytes(path)
    text = ("Some of your saved progress could not be read in the player file (goals), so "
            "that part was taken from its backup. Everything else was loaded; the player file "
            "as it was is kept as prefsdb.dat.damaged.")
    try:
        s.start_to_menu()
        await_log("Told in the game's message: " + text, "goals from the backup")
        await_notice_on_screen(s.game, "goals from the backup")
        s.game.screenshot("goals-restored-notice")
        s.press_play()
        s.step("hall")
        s.quit()
    finally:
        s.game.close()
    told_in_message(s.game, text)
    told(s.game, text, times=0)
    told(s.game, "could not be read", times=0)
    if read_bytes(path + ".damaged") != damaged:
        raise GameError("the player file with the damaged goals was not kept as it was")
    for which in ("section", "backup-section"):
        got = probe(which, "game_goals", *keys)
        if got != whole:
            raise GameError(f"after Play and quit, {which} game_goals reads {got!r}, "
                            f"expected {whole!r}")

    # The saved state is one the game's place cannot hold, in the file and its backup alike
    # (what a crash in the middle of a save or a bad disk may leave): the loading screen, which
    # would build the game a second time, or the awards, an overlay that would show over
    # nothing. The wrong state alone is given up: Play enters the saved room in its own state,
    # the rest of the game's part kept, tells once that what it could not take was left out,
    # and the game plays on and quits cleanly.
    for state, name in (("15", "loading_state"), ("5", "awards_state")):
        fresh_game(name)
        probe("add-player", "tester")
        probe("flags", "e2e_saved_game")
        for _ in range(2):  # the second save makes the backup the same
            probe("set-int", "game_controller", "current_state", state)
        text = ("Some of your saved progress is of things this version of the game does not "
                "have (game), so they were left out. Everything else was loaded.")
        try:
            s.start_to_menu()
            s.press_play()
            s.step("hall")
            await_log("Told in the game's message: " + text, "the saved state " + state)
            s.game.screenshot(name.replace("_", "-") + "-notice")
            s.quit()
        finally:
            s.game.close()
        told_in_message(s.game, text)
        told(s.game, text, times=0)

    # A folder appears where the save's temporary file goes while the game runs: the save at
    # quit fails, is told, and the last good file stays.
    path = fresh_game("blocked_save")
    probe("add-player", "tester")
    try:
        s.start_to_menu()
        before = read_bytes(path)
        os.makedirs(path + ".tmp")
        s.press_play()                    # Play: into the hall, then quit there
        s.step("hall")
        # The save on entering fails: wait for the game to tell it, and keep the picture.
        deadline = time.time() + scaled(10)
        while "Told in the game's message" not in game_log(s.game) and time.time() < deadline:
            time.sleep(0.1)
        s.game.screenshot("save-failed-message")
        s.quit()
    finally:
        s.game.close()
    # During play the game's own message widget tells it (no box stops the game), once.
    text = f"Your progress could not be saved in {path}.tmp (a folder is in the way)."
    got = game_log(s.game).count("Told in the game's message: " + text)
    if got != 1:
        raise GameError(f"the message widget told {text!r} {got} times, expected 1; "
                        f"see {s.game.log_path}")
    told(s.game, text, times=0)
    if read_bytes(path) != before:
        raise GameError("the player file changed although every save failed")


# The game's exit code when its display went away (README, "Playing").
EXIT_DISPLAY_LOST = 3


def run_display_lost(s):
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()
    s.step("hall")
    # The Shop button saves the game before its screen opens: the display goes as soon as
    # the game says the button took the click, while the save may still be on its way.
    s.click_taken(884, 750, "btn_shop")
    # Within a second at the pace of the machine as loaded when the display went, or as
    # loaded by the end if it got busier meanwhile.
    bound = Deadline(1.0)
    code, took = s.game.lose_display()
    print(f"display_lost: the game ended {took:.3f} s after its X server, code {code}")
    if code != EXIT_DISPLAY_LOST:
        raise GameError(f"the game ended with exit code {code} when its display went away, "
                        f"expected {EXIT_DISPLAY_LOST}; see {s.game.log_path}")
    if not bound.allows(took):
        raise GameError(f"the game ended {took:.2f} s after its display went away, expected "
                        f"within {bound.limit():.2f} s")
    if "The display went away" not in game_log(s.game):
        raise GameError(f"the game did not say why it ended; see {s.game.log_path}")
    saved = s.saved()
    expect("the location of the save the Shop button made",
           saved.get("current_location"), "hall")
    expect("the games started", saved["vars"].get("games_started"), 1)


SCENARIOS = {"damaged": run_damaged, "no_data": run_no_data, "player_files": run_player_files,
             "display_lost": run_display_lost}
