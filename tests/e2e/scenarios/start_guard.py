"""The game's start where it must not play.

no_display    started with no display at all (no X server, no Wayland, no SDL video driver
              named) on a player folder whose player file is damaged: the game says so (its
              output and debug.log) and ends by itself with exit code 4 before it reads the
              player file: the file stays byte for byte as it was, nothing is set aside.
no_glx        the same on an X server without GLX, where no window with an OpenGL context can
              be made: no display to play on either, exit code 4, the file as it was.
second_start  the game started a second time on the player folder of a game that runs (a
              double click on its icon): the second says the game is already running, names
              the first's process, and ends by itself with exit code 5, changing nothing in the
              folder (the first's debug.log included). The first plays on into the hall's
              lockbox and quits: its save is the one that stands.
second_start_unusable_lock
              the same with a folder named game.lock in the player folder, where the lock
              file would be (a lock file the game cannot open for writing): the first game
              holds the folder by its own lock and says so in its debug.log; the second is
              refused alike, without a process number (nothing carries it).
"""
import os

from harness import Game, GameError, game_log, run_until_exit

# The player folder inside XDG_DATA_HOME, as the demo's config.xml names the game.
PLAYER_FOLDER = ("Tindervale", "Silent_Keepsake")
EXIT_NO_DISPLAY = 4
EXIT_FOLDER_IN_USE = 5


def same(what, got, want):
    if got != want:
        raise GameError(f"{what}: expected {want!r}, saw {got!r}")


def folder_files(folder):
    """Every file of the folder (not below it) by name, with its bytes."""
    out = {}
    for name in sorted(os.listdir(folder)):
        path = os.path.join(folder, name)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                out[name] = f.read()
    return out


def expect_said(game, words, what):
    said = game_log(game)
    if words not in said:
        tail = "\n    ".join(said.splitlines()[-8:])
        raise GameError(f"{what}: expected the game to say {words!r}; it said:\n    {tail}")


def start_without_display(s, display, told):
    """Starts the game on a player folder whose player file is damaged, where it finds no
    display to play on (display: run_until_exit's), and checks that it said so (told: the
    words of its output and debug.log), ended with code 4 and left the folder as it was."""
    folder = os.path.join(s.args.home, *PLAYER_FOLDER)
    s.probe("add-player", "tester")
    prefs = os.path.join(folder, "prefsdb.dat")
    with open(prefs, "rb") as f:
        damaged = bytearray(f.read())
    # One byte changed: a file the game, once it reads it, sets aside as prefsdb.dat.damaged.
    damaged[len(damaged) // 2] ^= 0x20
    with open(prefs, "wb") as f:
        f.write(damaged)
    before = folder_files(folder)
    before.pop("debug.log", None)
    code = run_until_exit(s.game, s.args.repo, timeout=30, display=display)
    same("the exit code without a display", code, EXIT_NO_DISPLAY)
    after = folder_files(folder)
    with open(os.path.join(folder, "debug.log"), errors="replace") as f:
        logged = f.read()
    for words in told:
        expect_said(s.game, words, "the game's output")
        if words not in logged:
            raise GameError(f"debug.log does not say {words!r}")
    # The player file as it was; nothing new but the log and the folder's lock.
    for name, data in before.items():
        if after.get(name) != data:
            raise GameError(f"{name} changed (or went) although the game found no display")
    same("the files in the player folder", sorted(after),
           sorted(set(before) | {"debug.log", "game.lock"}))


def run_no_display(s):
    start_without_display(s, False, ["no display could be opened"])


def run_no_glx(s):
    s.game.xvfb_args = ["-extension", "GLX"]
    start_without_display(s, True, ["the display makes no window for OpenGL",
                                    "no display could be opened"])


def run_second_start(s, unusable_lock=False):
    folder = os.path.join(s.args.home, *PLAYER_FOLDER)
    s.probe("add-player", "tester")
    if unusable_lock:
        os.makedirs(os.path.join(folder, "game.lock"))
    s.start_to_menu()
    first = s.game
    before = folder_files(folder)
    second = Game(s.args.game, s.args.repo, os.path.join(s.args.out, "second"), s.args.home)
    # The same X server, as a second start on the same desktop finds it; it stays the first's.
    second.xvfb, second.display = first.xvfb, first.display
    try:
        code = run_until_exit(second, s.args.repo, timeout=30)
    finally:
        second.xvfb = None
        second.close()
    same("the second start's exit code", code, EXIT_FOLDER_IN_USE)
    expect_said(second, "The game is already running", "the second start")
    if unusable_lock:
        expect_said(second, "The game is already running for the player folder",
                    "the second start")
        expect_said(first, "the player folder is held by its own lock", "the first game")
    else:
        expect_said(second, f"(process {first.proc.pid})", "the second start")
    first.check_running()
    after = folder_files(folder)
    same("the files in the player folder after the second start", sorted(after),
           sorted(before))
    for name, data in before.items():
        # The first game's log may have grown meanwhile, never lost a line.
        if name == "debug.log" and after[name].startswith(data):
            continue
        if after[name] != data:
            raise GameError(f"{name} changed when the second start was refused")
    # The first plays on: into the hall's lockbox, which its save at quit keeps.
    s.press_play()
    s.step("hall")
    s.click(475, 422)
    s.step("lockbox-open")
    s.quit()
    same("the saved state", s.section("game_controller", "current_state:int"),
           {"current_state": "4"})


def register(pd):
    pd.SCENARIOS["no_display"] = run_no_display
    pd.SCENARIOS["no_glx"] = run_no_glx
    pd.SCENARIOS["second_start"] = run_second_start
    pd.SCENARIOS["second_start_unusable_lock"] = lambda s: run_second_start(s, True)
