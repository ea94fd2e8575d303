#!/usr/bin/python3
"""End-to-end tests: the real game plays the demo in assets/ in a real window under Xvfb.

    play_demo.py start   --game G --probe P --repo R --out DIR
    play_demo.py play    --game G --probe P --repo R --out DIR --home H
    play_demo.py restart --game G --probe P --repo R --out DIR --home H
    play_demo.py damaged --game G --probe P --repo R --out DIR

start    a fresh player folder: the splash items pass, the loading screen finishes and the
         location main_menu appears; SIGTERM ends the game with exit code 0.
play     makes one player in a fresh folder H (save_probe add-player), then plays the fixed
         path of docs/demo_walkthrough.md with real clicks, ends the game with SIGTERM and
         reads the saved play-through back (save_probe show).
restart  starts again with the folder that `play` left: the saved flags and locations are
         loaded, so the hall shows the door open and the key gone; the second save counts a
         second game.
damaged  a player's preferences file grown past the size saved data may have: the game reads
         none of it, keeps it aside as prefsdb.dat.damaged, says so in debug.log, and reaches
         the main menu as a fresh start does.

Each step waits until regions of the screen match their reference pictures in reference/
within a tolerance, and keeps a screenshot of the whole screen in DIR. `--refresh` replaces
the reference pictures instead (after a fixed settle time per step): look at them before
committing them.
"""
import argparse
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import Game, GameError, Region  # noqa: E402

REFERENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")

# Regions of the 1024x768 screen (the design frame: the window is 4:3, so no wide margin).
# Each reference picture is a grab of its region in the state that names it.
LOGO = Region(272, 264, 480, 240)          # branding/logo.png, centred
TITLE = Region(192, 304, 640, 160)         # the splash scene's splash_title panel
DOTS = Region(250, 588, 524, 44)           # the loading screen's bar with every dot lit
MENU = Region(192, 120, 640, 350)          # main_menu: title, subtitle, the Play button
DOOR = Region(590, 190, 200, 350)          # hall: the door to the study
RUG = Region(165, 585, 90, 50, allowed=0.08)  # hall: where the key lies; glints sparkle here
STUDY = Region(520, 120, 280, 300)         # study: the bookshelf
GATE = Region(412, 170, 200, 220)          # garden: the gate at the end of the path
CLOSEUP = Region(212, 184, 600, 400)       # garden: the chest's close-up panel

# The pointer rests here between steps: no object is under it in any location, so no exit
# highlight, tooltip or hover look shows in a grab.
REST = (60, 60)


def ref(name):
    return os.path.join(REFERENCES, name + ".png")


CHECKS = {
    "splash-logo": [(LOGO, ref("splash_logo"))],
    "splash-title": [(TITLE, ref("splash_title"))],
    "loading-done": [(DOTS, ref("loading_done"))],
    "main-menu": [(MENU, ref("main_menu"))],
    "hall": [(DOOR, ref("door_closed")), (RUG, ref("rug_key"))],
    "key-on-cursor": [(RUG, ref("rug_bare"))],
    "door-open": [(DOOR, ref("door_open")), (RUG, ref("rug_bare"))],
    "study": [(STUDY, ref("study"))],
    "garden": [(GATE, ref("garden_gate"))],
    "closeup-open": [(CLOSEUP, ref("closeup"))],
    "closeup-closed": [(GATE, ref("garden_gate"))],
}

# With --refresh a step waits this long (seconds since the step before) instead of comparing;
# the splash items are timed from the start of the game.
REFRESH_SETTLE = {"splash-logo": 1.2, "splash-title": 4.5, "loading-done": 2.2,
                  "main-menu": 2.0}
REFRESH_SPLASH = 8.0

# What the fixed path leaves in the save: every flag and variable it sets, nothing more.
PATH_FLAGS = {"key_taken", "key_seen", "door_open", "chest_seen"}
PATH_VARS = {"games_started": 1, "doors_opened": 1, "chest_opens": 1}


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

    def quit(self):
        code = self.game.quit()
        if code != 0:
            raise GameError(f"the game ended with exit code {code} after SIGTERM")

    def start_to_menu(self, watch_splash=False):
        self.game.launch()
        self.game.move(*REST)
        if watch_splash:
            self.step("splash-logo", timeout=30)
            self.step("splash-title", timeout=30)
            self.step("loading-done", timeout=30)
        elif self.args.refresh:
            time.sleep(REFRESH_SPLASH)
        self.step("main-menu", timeout=40)


def expect(what, got, want):
    if got != want:
        raise GameError(f"{what}: saved {got!r}, expected {want!r}")


def run_start(s):
    s.start_to_menu(watch_splash=True)
    s.quit()


def run_play(s):
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.click(508, 427)                 # Play: fade to the hall
    s.step("hall")
    s.click(210, 610, then_rest=False)  # the key sticks to the pointer...
    time.sleep(0.3)
    s.game.move(400, 680)             # ...and leaves the rug with it
    s.step("key-on-cursor")
    s.click(690, 365)                 # used on the door: the door opens, the key is gone
    s.step("door-open")
    s.click(690, 365)                 # through the open door: fade to the study
    s.step("study")
    s.click(915, 380)                 # the arch: the garden slides in
    s.step("garden")
    s.click(510, 615, then_rest=False)  # the chest: its close-up over the blurred garden
    s.step("closeup-open")
    s.click(774, 218)                 # the close-up's close button
    s.step("closeup-closed")
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    expect("player", save.get("player"), "tester")
    expect("save mark", save.get("save"), "1")
    expect("current location", save.get("current_location"), "garden")
    expect("flags", save["flags"], PATH_FLAGS)
    expect("variables", save["vars"], PATH_VARS)


def run_restart(s):
    before = s.saved()
    expect("flags before the restart", before["flags"], PATH_FLAGS)
    s.start_to_menu()
    s.click(508, 427)                 # Play: the hall as the save left it
    s.step("door-open")
    s.quit()
    save = s.saved()
    expect("current location", save.get("current_location"), "hall")
    expect("flags", save["flags"], PATH_FLAGS)
    # Loaded from the save and counted up by the second Play.
    expect("variables", save["vars"], dict(PATH_VARS, games_started=2))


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


SCENARIOS = {"start": run_start, "play": run_play, "restart": run_restart,
             "damaged": run_damaged}


def main():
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
    if args.scenario != "restart":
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
