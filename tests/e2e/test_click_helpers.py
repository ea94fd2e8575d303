"""The e2e's click helper (Scenario.click_until) against a game of its own making: a trace and
a screen that answer each click as a script says, on a clock of the test's own, so that a row
plays in no time. Each row says what the game does with each click and what click_until must
make of it: the step shown or failed, after how many clicks. And the harness's launch of the
game, against a stand-in that finds no display, fails or shows no window."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import harness  # noqa: E402
import scenario  # noqa: E402
from harness import GameError  # noqa: E402

STEP = "main-menu"      # any step's name: the fake game decides whether it shows
AT = (512, 700)


class Clock:
    """time() and sleep() of the module under test, on the test's own clock."""

    def __init__(self):
        self.now = 1000.0

    def time(self):
        return self.now

    def monotonic(self):
        return self.now

    def sleep(self, seconds):
        self.now += max(seconds, 0.001)


class FakeGame:
    """The game as click_until sees it. `scripts` gives, for each click in turn, what follows
    it: "trace" [(seconds after the click, line)], "screen" [(seconds after, picture)] (what
    the screen shows from then on) and "shows" (seconds after, when the step shows; None:
    never). The first click's script may give "before": the lines the game told before that
    click (an input lock already in force). A click beyond the scripts changes nothing and
    tells nothing."""

    def __init__(self, clock, scripts):
        self.clock = clock
        self.scripts = scripts
        self.clicks = []          # the time of each click
        self.grabbed = {}         # the picture of each path grabbed to
        self.scratch = "/nonexistent"

    def _script(self, i):
        return self.scripts[i] if i < len(self.scripts) else {}

    def _lines(self):
        out = [(0.0, "switch: 'room' entered")]
        out += [(0.0, line) for line in self._script(0).get("before", [])]
        for i, t0 in enumerate(self.clicks):
            out += [(t0 + after, line) for after, line in self._script(i).get("trace", [])]
        return [line for t, line in sorted(out, key=lambda e: e[0]) if t <= self.clock.now]

    def _picture(self):
        picture, since = 0, -1.0
        for i, t0 in enumerate(self.clicks):
            for after, shown in self._script(i).get("screen", []):
                if since <= t0 + after <= self.clock.now:
                    picture, since = shown, t0 + after
        return picture

    # what scenario.py asks of a game
    def click(self, x, y, button=1):
        self.clicks.append(self.clock.now)

    def move(self, x, y):
        pass

    def check_running(self):
        pass

    def settle(self, within=1.0):
        pass

    def grab(self, path, region=None):
        self.grabbed[path] = self._picture()
        return path

    def matches(self, region, before):
        return 0 if self._picture() == self.grabbed.get(before, before) else region.limit + 1

    def showing(self, checks):
        for i, t0 in enumerate(self.clicks):
            shows = self._script(i).get("shows")
            if shows is not None and self.clock.now >= t0 + shows:
                return True
        return False

    def trace_mark(self):
        return len(self._lines())

    def start_mark(self):
        return 0

    def told_within(self, prefix, mark, seconds):
        self.clock.sleep(seconds)
        return False

    def trace_since(self, mark):
        return self._lines()[mark:]

    def last_trace(self, count=8, topic=None):
        return self._lines()[-count:]

    def screenshot(self, name):
        return name + ".png"

    def wait_for(self, step, checks, timeout=20, says=None):
        if not self.showing(checks):
            raise GameError(f"step '{step}' not showing")

    def events_told(self, count=8):
        return ""


def click_line(how):
    return f"click ({AT[0]}, {AT[1]}) {how} [state sPlay]"


REFUSED = click_line("not taken (switch under way) over 'way_back'")
LOCKED = click_line("not taken (input locked) over 'way_back'")
TAKEN = click_line("taken by 'way_back' at (30, 20)")
NOBODY = click_line("taken by no object, over 'background'")
SWITCH = "switch begun: 'gallery' from 'swap_room'"
PRESS_REFUSED = f"press ({AT[0]}, {AT[1]}) not taken (switch under way) over 'way_back' [state sPlay]"
RELEASED_ON_NOBODY = click_line("taken by no object, over 'way_back'")
PRESS_ON_BACKGROUND = f"press ({AT[0]}, {AT[1]}) on 'background' [state sPlay]"
PRESS_REFUSED_OVER_NOTHING = f"press ({AT[0]}, {AT[1]}) not taken (switch under way) over nothing [state sPlay]"
# An input lock as the game tells it, with who took it and the place in the code, and its end.
FLIGHT_LOCK = "input locked by LockInputForMessage (notify_messages.cpp:28)"
FLIGHT = "notify: input held while 'inv_coin' flies to the inventory"
UNLOCK = "input unlocked by ReleaseInputLock (notify_messages.cpp:34)"

# A refused click during a fade-in: the screen changes all the while, the game says no.
REFUSED_IN_FADE = {"trace": [(0.3, REFUSED)], "screen": [(0.05, 1), (0.6, 2), (1.2, 3)]}
# A click that begins the switch the step is for, which shows `shows` seconds later.
SWITCHES = {"trace": [(0.3, TAKEN), (0.35, SWITCH)], "screen": [(0.5, 7)], "shows": 1.5}

CASES = [
    # (what, scripts of the clicks in turn, target, expected outcome, clicks expected)
    ("a click refused while a fade changes the screen is made again",
     [REFUSED_IN_FADE, SWITCHES], None, "shown", 2),
    ("two refused in a fade, then taken", [REFUSED_IN_FADE, REFUSED_IN_FADE, SWITCHES], None,
     "shown", 3),
    ("a press refused during the switch, its release told as taken by no object, while the "
     "fade changes the screen, is made again",
     [{"trace": [(0.2, PRESS_REFUSED), (0.3, RELEASED_ON_NOBODY)],
       "screen": [(0.05, 1), (0.6, 2), (1.2, 3)]}, SWITCHES], None, "shown", 2),
    ("a click refused on a still screen while a flight holds input is made again",
     [{"before": [FLIGHT_LOCK, FLIGHT], "trace": [(0.3, LOCKED)]}, SWITCHES], None, "shown", 2),
    ("a click refused as locked with no lock in force (the last one given back) fails, made "
     "once", [{"before": [FLIGHT_LOCK, UNLOCK], "trace": [(0.3, LOCKED)]}, SWITCHES], None,
     "failed", 1),
    ("the refusal told after the screen changed still counts",
     [{"trace": [(2.0, REFUSED)], "screen": [(0.1, 1)]}, SWITCHES], None, "shown", 2),
    ("a click that began a switch is never made again, however long it takes",
     [{"trace": [(0.3, TAKEN), (0.35, SWITCH)], "shows": 12.0}], None, "shown", 1),
    ("a click the target took is never made again",
     [{"trace": [(0.3, TAKEN)], "shows": 9.0}], "way_back", "shown", 1),
    ("a screen changed for good without the step fails after one click",
     [{"trace": [(0.2, PRESS_ON_BACKGROUND), (0.3, NOBODY)], "screen": [(0.4, 5)]}], None,
     "failed", 1),
    ("a press refused over nothing (the switch still coming in), its release told as taken by "
     "no object while the switch's last frames change the screen, is made again",
     [{"trace": [(0.2, PRESS_REFUSED_OVER_NOTHING), (0.3, RELEASED_ON_NOBODY)],
       "screen": [(0.05, 1), (0.6, 2)]}, SWITCHES], None, "shown", 2),
    ("every click refused: all four made, then the step fails",
     [REFUSED_IN_FADE] * 4, None, "failed", 4),
    ("a click that reached nothing while a lock ran (given back between its press and its "
     "release) is made again",
     [{"before": [FLIGHT_LOCK], "trace": [(0.2, UNLOCK), (0.3, NOBODY)]}, SWITCHES], None,
     "shown", 2),
    ("a click that reached nothing with input allowed and nothing running fails the step, "
     "made once", [{"trace": [(0.3, NOBODY)]}, SWITCHES], None, "failed", 1),
    ("a press untold and its release taken by no object, with input allowed and no switch, "
     "fails the step while the screen changes, made once",
     [{"trace": [(0.3, RELEASED_ON_NOBODY)], "screen": [(0.05, 1), (0.6, 2)]}, SWITCHES], None,
     "failed", 1),
    ("a release on no object while a thing is held is the thing's, not a refusal",
     [{"trace": [(0.3, click_line("taken by no object, over nothing holding 'inv_key'"))],
       "screen": [(0.4, 6)], "shows": 1.0}], None, "shown", 1),
]


class OnTheFakeClock(unittest.TestCase):
    """The scenario's and the harness's clock replaced by the fake one, the pace plain."""
    def setUp(self):
        self.clock = Clock()
        self.saved = (scenario.time, harness.time, harness._pace, harness.follow_load)
        scenario.time = harness.time = self.clock
        harness._pace = 1.0
        harness.follow_load = False

    def tearDown(self):
        scenario.time, harness.time, harness._pace, harness.follow_load = self.saved


class ClickUntil(OnTheFakeClock):

    def test_cases(self):
        for what, scripts, target, outcome, clicks in CASES:
            with self.subTest(what):
                s = scenario.Scenario.__new__(scenario.Scenario)
                s.args = type("Args", (), {"refresh": False})()
                s.game = FakeGame(self.clock, scripts)
                try:
                    s.click_until(STEP, *AT, target=target)
                    got = "shown"
                except GameError:
                    got = "failed"
                self.assertEqual((got, len(s.game.clicks)), (outcome, clicks))


LOCKED_OVER_NOTHING = click_line("not taken (input locked) over nothing")
TURN_LOCK = "input locked by Update (match3_collapse_state.cpp:310)"
# The turn before still running: its input locked, the region moving until 0.8 s on.
REFUSED_WHILE_TURNING = {"before": [TURN_LOCK], "trace": [(0.05, LOCKED_OVER_NOTHING)],
                         "screen": [(0.02, 1), (0.4, 2), (0.8, 3)]}
# A click taken, its turn moving the region until 1 s on.
TURNS = {"trace": [(0.05, TAKEN)], "screen": [(0.1, 4), (1.0, 5)]}

DONE_CASES = [
    # (what, scripts of the clicks in turn, expected outcome, clicks expected)
    ("a click taken is made once, its turn waited out", [TURNS], "done", 1),
    ("a click refused while the turn before still moves the region is made again once it "
     "stands still", [REFUSED_WHILE_TURNING, TURNS], "done", 2),
    ("refused twice, then taken", [REFUSED_WHILE_TURNING, REFUSED_WHILE_TURNING, TURNS],
     "done", 3),
    ("a click that changes nothing fails, made once", [{"trace": [(0.05, TAKEN)]}], "failed", 1),
    ("a click refused as locked while no lock is in force fails, made once",
     [{"trace": [(0.05, LOCKED_OVER_NOTHING)], "screen": [(0.02, 1), (0.4, 2), (0.8, 3)]},
      TURNS], "failed", 1),
]


class ClickDone(OnTheFakeClock):

    def test_cases(self):
        for what, scripts, outcome, clicks in DONE_CASES:
            with self.subTest(what):
                s = scenario.Scenario.__new__(scenario.Scenario)
                s.args = type("Args", (), {"refresh": False})()
                s.game = FakeGame(self.clock, scripts)
                try:
                    s.click_done(*AT, harness.Region(0, 0, 10, 10))
                    got = "done"
                except GameError:
                    got = "failed"
                self.assertEqual((got, len(s.game.clicks)), (outcome, clicks))


class LimitsFollowTheLoad(unittest.TestCase):
    """A limit stretched by the pace holds by the larger of the paces at its start and at its
    end: a load that rose while it ran stretches it further, one that fell does not shorten
    it. The pace is measured (on the test's own clock) as each row's load stands then."""

    ROWS = [
        # (what, pace at the start, pace measured later, limit given, seconds taken, allowed)
        ("the display lost beside a host whose load rose: 2.37 s against 1 s at 2.31, then 2.6",
         2.31, 2.6, 1.0, 2.37, True),
        ("a load that stayed: 2.37 s against 1 s at 2.31 fails", 2.31, 2.31, 1.0, 2.37, False),
        ("a load that fell does not shorten the limit", 2.31, 1.0, 1.0, 2.2, True),
        ("a load that rose past what was taken still fails a slower end", 1.0, 3.0, 2.0, 6.5,
         False),
    ]

    def setUp(self):
        self.clock = Clock()
        self.saved = (harness.time, harness._pace, harness._paced_at, harness.follow_load,
                      harness.measure_pace)
        harness.time = self.clock
        harness.follow_load = True

    def tearDown(self):
        (harness.time, harness._pace, harness._paced_at, harness.follow_load,
         harness.measure_pace) = self.saved

    def test_rows(self):
        for what, start, later, seconds, took, allowed in self.ROWS:
            with self.subTest(what):
                harness._pace, harness._paced_at = start, self.clock.monotonic()
                harness.measure_pace = lambda sample=0.3, later=later: later
                deadline = harness.Deadline(seconds)
                self.clock.sleep(took)
                self.assertEqual((deadline.allows(took), not deadline.passed()),
                                 (allowed, allowed))

    def test_a_wait_lasts_while_the_load_keeps_it_within(self):
        """A wait's limit passes at the pace measured when it seemed to pass: at 2 s on a
        quiet machine, at 6 s once the load tripled."""
        harness._pace, harness._paced_at = 1.0, self.clock.monotonic()
        harness.measure_pace = lambda sample=0.3: 3.0
        deadline = harness.Deadline(2.0)
        waited = 0.0
        while not deadline.passed():
            self.clock.sleep(0.5)
            waited += 0.5
        self.assertEqual(waited, 6.5)


# A stand-in for the game, run as the game is: each start appends its number to starts.txt
# in its working folder and acts as the row's argument says for that start.
FAKE_GAME = """#!/bin/sh
cd "$(dirname "$0")"
echo x >> starts.txt
n=$(wc -l < starts.txt)
act=$(sed -n "${n}p" acts.txt)
case "$act" in
  no_display) echo "start-up: no display could be opened" >&2; exit 4 ;;
  damage_then_no_display)
    mv home/prefsdb.dat home/prefsdb.dat.damaged
    echo "start-up: no display could be opened" >&2; exit 4 ;;
  fails) echo "boom: the game could not start" >&2; exit 1 ;;
  window|windowless) exec sleep 30 ;;
esac
"""


class Launch(unittest.TestCase):
    """The harness's launch: a game that found no display (it touched nothing) is started once
    more on the player's folder as it is; any other start without a window fails at once,
    saying what it expected and what it saw. Each row: what each start does, then whether the
    launch succeeds, how many starts were made, and what its failure must quote."""

    ROWS = [
        ("a window at once", ["window"], True, 1, None),
        ("no display, then a window", ["no_display", "window"], True, 2, None),
        ("no display twice fails, quoting the game", ["no_display", "no_display"], False, 2,
         ["exit code 4", "no display could be opened"]),
        ("a game that fails is not started again", ["fails", "window"], False, 1,
         ["exit code 1", "boom: the game could not start"]),
        ("a game running without a window is stopped, not started again",
         ["windowless", "window"], False, 1, ["ran on and showed none"]),
    ]

    def setUp(self):
        self.saved_pace = harness._pace
        harness._pace = 1.0

    def tearDown(self):
        harness._pace = self.saved_pace

    def launch(self, root, acts):
        exe = os.path.join(root, "game.sh")
        with open(exe, "w") as f:
            f.write(FAKE_GAME)
        os.chmod(exe, 0o755)
        with open(os.path.join(root, "acts.txt"), "w") as f:
            f.write("\n".join(acts) + "\n")
        home = os.path.join(root, "home")
        game = harness.Game(exe, root, os.path.join(root, "artefacts"), home)
        with open(os.path.join(home, "prefsdb.dat"), "w") as f:
            f.write("damaged")
        # No X server: the game's window is the fake game's own process, shown once it runs
        # as a "window" start.
        game.xvfb, game.display = object(), ":99"

        def xdo(*args, check=True):
            if args[0] != "search":
                return ""
            try:
                with open(os.path.join(root, "starts.txt")) as f:
                    n = len(f.read().splitlines())
            except FileNotFoundError:
                return ""       # not started yet
            return "4242" if n and acts[n - 1] == "window" else ""

        game.xdo = xdo
        try:
            game.launch(timeout=1)
            return game, None
        except GameError as e:
            return game, str(e)
        finally:
            if game.proc and game.proc.poll() is None:
                game.proc.kill()
                game.proc.wait()

    def test_rows(self):
        for what, acts, ok, starts, quoted in self.ROWS:
            with self.subTest(what), tempfile.TemporaryDirectory() as root:
                game, error = self.launch(root, acts)
                with open(os.path.join(root, "starts.txt")) as f:
                    made = len(f.read().splitlines())
                self.assertEqual((error is None, made), (ok, starts), error)
                for words in quoted or []:
                    self.assertIn(words, error)
                if error:
                    self.assertIn("expected the game's window", error)

    def test_a_folder_a_start_changed_stays_as_it_left_it(self):
        """The harness puts nothing back: what a start did to the player's folder is seen."""
        with tempfile.TemporaryDirectory() as root:
            game, error = self.launch(root, ["damage_then_no_display", "window"])
            self.assertIsNone(error)
            self.assertEqual(sorted(os.listdir(os.path.join(root, "home"))),
                             ["prefsdb.dat.damaged"])


if __name__ == "__main__":
    unittest.main()
