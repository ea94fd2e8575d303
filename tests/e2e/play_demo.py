#!/usr/bin/python3
"""End-to-end tests: the real game plays the demo in assets/ in a real window under Xvfb.

    play_demo.py SCENARIO --game G --probe P --repo R --out DIR [--home H] [--refresh]

Every scenario plays in its own X server with its own player folder H (default DIR/home,
emptied first; `restart` and `lock_restart` go on with the folder their first half left).
The scenarios of the first rooms and the menus live in areas/*.py (opening, hall,
study_garden, menus, player_data), those of the later rooms in scenarios/*.py; each module's
docstring says what its scenarios play. What they share: harness.py (the game, its X server
and real input), checks.py (the regions and reference pictures of every step), scenario.py
(a scenario's steps, clicks and save_probe read-backs) and walks.py (the fixed ways into the
game).

Each step waits until regions of the screen match their reference pictures in reference/
within a tolerance, and keeps a screenshot of the whole screen in DIR. `--refresh` replaces
the reference pictures instead (after a fixed settle time per step): look at them before
committing them.

The scenario modules of scenarios/ each have register(pd), pd being this module: they add to
its SCENARIOS and CHECKS and use the shared names it gathers here.
"""
import argparse
import importlib
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
# What the scenario modules find in pd: the checks, the walks, the harness's names.
from checks import *  # noqa: E402,F401,F403
from checks import CHECKS, REFRESH_SETTLE, ref  # noqa: E402,F401
from harness import Game, GameError, Region, game_log, pace  # noqa: E402,F401
import harness  # noqa: E402
from scenario import Scenario, expect  # noqa: E402,F401
from walks import *  # noqa: E402,F401,F403

AREAS = ("opening", "hall", "study_garden", "menus", "player_data")

SCENARIOS = {}
for _area in AREAS:
    SCENARIOS.update(importlib.import_module("areas." + _area).SCENARIOS)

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
    p.add_argument("--screen-probe", required=True)
    p.add_argument("--repo", required=True)
    p.add_argument("--out", required=True, help="artefact folder, emptied first")
    p.add_argument("--home", help="player folder (XDG_DATA_HOME); default DIR/home")
    p.add_argument("--refresh", action="store_true", help="rewrite the reference pictures")
    args = p.parse_args()
    harness.SCREEN_PROBE = args.screen_probe
    shutil.rmtree(args.out, ignore_errors=True)
    if not args.home:
        args.home = os.path.join(args.out, "home")
    if args.scenario not in ("restart", "lock_restart"):
        shutil.rmtree(args.home, ignore_errors=True)
    elif not os.path.isdir(args.home):
        print(f"restart: no player folder {args.home}; the play scenario makes it")
        return 1
    s = Scenario(args)
    # Measured before the game starts, and told so that a slow run can be read as such.
    print(f"{args.scenario}: pace {pace():.2f} (time limits stretched by this factor)")
    started = time.time()
    try:
        SCENARIOS[args.scenario](s)
    except GameError as e:
        print(f"FAILED {args.scenario}: {e}")
        if "the game's last events" not in str(e):
            print(s.game.events_told().lstrip("\n"))
        return 1
    finally:
        s.game.close()
    print(f"{args.scenario}: passed in {time.time() - started:.1f} s; screenshots in {args.out}")
    return 0


if __name__ == "__main__":
    sys.exit(main())

