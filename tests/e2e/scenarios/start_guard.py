"""The game's start where it must not play.

no_display    started with no display at all (no X server, no Wayland, no SDL video driver
              named) on a player folder whose player file is damaged: the game says so (its
              output and debug.log) and ends by itself with exit code 4 before it reads the
              player file: the file stays byte for byte as it was, nothing is set aside.
no_glx        the same on an X server without GLX, where no window with an OpenGL context can
              be made: no display to play on either, exit code 4, the file as it was.
second_start  the game started a second time on the player folder of a game that runs (a
              double click on its icon), while another program's window covers the game: the
              second shows, on top of every window, a box named as the game's window with
              " Error", which says the game is already running and names the first's process,
              and waits for the player. Closed with Return, as a player does, it ends by itself
              with exit code 5, changing nothing in the folder (the first's debug.log
              included), and the first comes to the front: it tells so in its trace, and its
              window is above the other program's. The first plays on into the hall's lockbox
              and quits: its save is the one that stands.
second_start_hidden
              the same with the first game's window taken off the screen (unmapped, as a
              desktop does with a minimised window): the first comes back on the screen, on top.
second_start_unusable_lock
              the same with a folder named game.lock in the player folder, where the lock
              file would be (a lock file the game cannot open for writing): the first game
              holds the folder by its own lock and says so in its debug.log; the second is
              refused alike, in a box, without a process number (nothing carries it), and so
              asks no process to come to the front: the other program's window stays on top.
"""
import os
import time

from harness import (Deadline, Game, GameError, Region, game_log, run_until_exit, start_to_exit,
                     wait_exit)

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


def differing_pixels(before, after, fuzz=8):
    """How many of the pixels (r, g, b bytes) of two grabs of one region differ."""
    return sum(1 for i in range(0, len(before), 3)
               if max(abs(before[i + k] - after[i + k]) for k in range(3)) > fuzz)


def above(game, window, other):
    """Whether the window is above the other in the screen's stacking order."""
    order = game.stacking()
    return window in order and other in order and order.index(window) < order.index(other)


def run_second_start(s, unusable_lock=False, hidden=False):
    folder = os.path.join(s.args.home, *PLAYER_FOLDER)
    s.probe("add-player", "tester")
    if unusable_lock:
        os.makedirs(os.path.join(folder, "game.lock"))
    s.start_to_menu()
    first = s.game
    game_window = int(first.window)
    before = folder_files(folder)
    # The player has turned to another program: its window covers the game's.
    other = first.open_other_window()
    second = Game(s.args.game, s.args.repo, os.path.join(s.args.out, "second"), s.args.home)
    # The same X server, as a second start on the same desktop finds it; it stays the first's.
    second.xvfb, second.display = first.xvfb, first.display
    # A player sees the box and closes it.
    second.message_boxes = True
    try:
        other_window = other.window
        if not above(first, other_window, game_window):
            raise GameError(f"expected the other program's window above the game's; the "
                            f"windows, top-most first: {first.window_names()}")
        if hidden:
            # Minimised where the desktop takes a minimised window off the screen.
            first.xdo("windowunmap", first.window)
            deadline = Deadline(10)
            while game_window in first.shown_windows("--pid", str(first.proc.pid)):
                if deadline.passed():
                    raise GameError("expected the game's window off the screen once unmapped; "
                                    f"it still shows: {first.window_names()}")
                time.sleep(0.05)
        mark = first.trace_mark()
        where = start_to_exit(second, s.args.repo)
        box = first.wait_shown_window("the second start's box", "--pid", str(second.proc.pid),
                                      proc=second.proc)
        want = first.window_name(game_window) + " Error"
        same("the name of the second start's box", first.window_name(box), want)
        # On top of every window, the other program's and the game's.
        same("the top-most window", (first.window_names() or ["none"])[0], want)
        # On the screen: what shows there now is the box (it goes when the box closes).
        x, y, w, h = first.window_geometry(box)
        area = Region(x, y, w, h)
        shown = first.pixels(area)
        first.screenshot("second-start-box")
        # The box waits for its player.
        if second.proc.poll() is not None:
            raise GameError(f"expected the second start to wait with its box shown; it ended "
                            f"with exit code {second.proc.returncode}")
        first.xdo("mousemove", str(x + w // 2), str(y + h // 3))
        first.xdo("key", "Return")
        code = wait_exit(second, where, timeout=30)
        # The box goes from the screen with its process.
        deadline = Deadline(10)
        while True:
            differ = differing_pixels(shown, first.pixels(area))
            if box not in first.stacking() and differ >= w * h // 2:
                break
            if deadline.passed():
                raise GameError(f"expected the second start's box gone from the windows and the "
                                f"screen once it ended; the windows, top-most first: "
                                f"{first.window_names()}; {differ} of the {w * h} pixels of its "
                                f"area changed")
            time.sleep(0.05)
    except BaseException:
        other.kill()
        other.wait()
        raise
    finally:
        second.xvfb = None
        second.close()
    same("the second start's exit code", code, EXIT_FOLDER_IN_USE)
    expect_said(second, "The game is already running", "the second start")
    if unusable_lock:
        expect_said(second, "The game is already running for the player folder",
                    "the second start")
        expect_said(first, "the player folder is held by its own lock", "the first game")
        # No process number, no request: the other program stays on top.
        if not above(first, other_window, game_window):
            raise GameError(f"expected the other program's window to stay above the game's; "
                            f"the windows, top-most first: {first.window_names()}")
    else:
        expect_said(second, f"(process {first.proc.pid})", "the second start")
        first.wait_trace("window raised by a second start", mark)
        first.wait_shown_window("the game's window back on the screen", "--pid",
                                str(first.proc.pid), timeout=10)
        if not above(first, game_window, other_window):
            raise GameError(f"expected the game's window raised above the other program's; "
                            f"the windows, top-most first: {first.window_names()}")
    other.terminate()
    other.wait()
    if unusable_lock:
        # The player switches to the game by hand (a click on it, where a window manager
        # gives it the keyboard; here without one, the keyboard given straight away).
        first.xdo("windowfocus", first.window)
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
    if unusable_lock:
        raised = [line for line in first.trace_since(mark) if "raised by a second start" in line]
        same("the first game's raises without a process number to ask", raised, [])


def register(pd):
    pd.SCENARIOS["no_display"] = run_no_display
    pd.SCENARIOS["no_glx"] = run_no_glx
    pd.SCENARIOS["second_start"] = run_second_start
    pd.SCENARIOS["second_start_unusable_lock"] = lambda s: run_second_start(s, unusable_lock=True)
    pd.SCENARIOS["second_start_hidden"] = lambda s: run_second_start(s, hidden=True)
