"""Runs the real game in a real window under Xvfb and drives it with real X input.

Each game gets its own X server (Xvfb picks a free display number itself), its own player
folder (XDG_DATA_HOME) and OpenAL Soft's silent output. There is no window manager under
Xvfb: the game is closed with SIGTERM to its pid, which SDL turns into the quit event, so the
ordered shutdown (and its save) runs.

Waits are on conditions: a region of the screen is grabbed again and again until it matches
a reference picture within a tolerance, or a time limit passes. Every matched step and every
failed wait leaves a screenshot in the artefact folder. Grabs and comparisons go through one
screen_probe process per X server (SCREEN_PROBE, set by the caller), which reads the server
directly: a poll costs a millisecond, not most of a second of a busy machine.

Time limits and the holds of a click are given for a quiet machine and stretched by the pace:
how much slower than that this run goes, measured when the first game starts (the share of a
processor a busy process gets here now) and multiplied by KS_E2E_PACE when that is set (ctest
or a caller that knows the machine is slow). A game starved of processor time draws fewer
frames and its timers and fades, counted in frames' time, take longer by the same factor. The
load may rise while a scenario runs (other entries start beside it): a limit that seems to
have passed measures the pace again, and holds by the larger of the paces at its start and at
its end (`Deadline`), so that a sound game is not failed by a load that came later.
"""
import os
import shutil
import signal
import subprocess
import time

# The screen_probe executable (tests/e2e/screen_probe.cpp); play_demo.py sets it.
SCREEN_PROBE = None


_pace = None
# When the pace was last measured (time.monotonic()); None before the first measure.
_paced_at = None
# Whether a limit that seems to have passed measures the pace again (off in the helpers' own
# tests, which run on a clock of their own).
follow_load = True


def measure_pace(sample=0.3):
    """Wall time over processor time of a busy loop: 1 when this process has a processor to
    itself, 2 when it gets half of one (the game and the X server, alike runnable, get the
    same share)."""
    wall0, cpu0 = time.monotonic(), time.process_time()
    n = 0
    while time.monotonic() - wall0 < sample:
        n += 1
    wall, cpu = time.monotonic() - wall0, time.process_time() - cpu0
    return wall / max(cpu, 1e-3)


def pace():
    """The factor of this run's time limits (at least 1): measured at the first limit, and
    again by repace."""
    global _pace, _paced_at
    if _pace is None:
        given = float(os.environ.get("KS_E2E_PACE", "1") or "1")
        # A few samples, the best kept: one unlucky slice of a busy machine says little.
        measured = min(measure_pace(0.1) for _ in range(3))
        _pace = max(1.0, given * measured)
        _paced_at = time.monotonic()
    return _pace


def repace():
    """The pace measured again now, kept for the limits that follow: the load of the machine
    may have changed since the last measure. At most once a second (a measure keeps a
    processor busy for 0.3 s); without follow_load, the pace as it stands."""
    global _pace, _paced_at
    if not follow_load:
        return pace()
    now = time.monotonic()
    if _pace is None or _paced_at is None or now - _paced_at >= 1.0:
        given = float(os.environ.get("KS_E2E_PACE", "1") or "1")
        measured = min(measure_pace(0.1) for _ in range(3))
        _pace = max(1.0, given * measured)
        _paced_at = time.monotonic()
    return _pace


class Deadline:
    """A time limit given for a quiet machine that follows the load while it runs: stretched
    by the pace at its start, and once it seems to have passed, by the pace measured then if
    that is larger (the machine got busier meanwhile)."""

    def __init__(self, seconds):
        self.seconds = seconds
        self.start = time.time()
        self.pace = pace()

    def limit(self):
        """The limit in seconds at the pace it holds by now."""
        return self.seconds * self.pace

    def allows(self, took):
        """Whether `took` seconds are within the limit, the pace measured again when they
        seem not to be."""
        if took <= self.limit():
            return True
        self.pace = max(self.pace, repace())
        return took <= self.limit()

    def passed(self):
        """Whether the limit has passed since its start."""
        return not self.allows(time.time() - self.start)


def scaled(seconds):
    """A time limit given for a quiet machine, at this run's pace."""
    return seconds * pace()


def hold(seconds):
    """Rests as a hand would between a pointer's moves, its press and its release: long enough
    for a frame at this run's pace to see each."""
    time.sleep(scaled(seconds))


class Region:
    """A rectangle of the 1024x768 screen and how far a grab of it may differ from its
    reference: pixels whose colour differs by more than `fuzz` count, and at most `allowed`
    (a fraction of the region's pixels) may."""

    def __init__(self, x, y, w, h, allowed=0.02, fuzz="10%"):
        self.x, self.y, self.w, self.h = x, y, w, h
        self.allowed = allowed
        self.fuzz = fuzz

    @property
    def geometry(self):
        return f"{self.w}x{self.h}+{self.x}+{self.y}"

    @property
    def limit(self):
        return int(self.w * self.h * self.allowed)

    @property
    def fuzz_fraction(self):
        return float(self.fuzz.rstrip("%")) / 100.0


class GameError(RuntimeError):
    pass


class Game:
    def __init__(self, exe, repo, artefacts, home, width=1024, height=768):
        self.exe = exe
        self.repo = repo
        self.artefacts = artefacts
        self.home = home
        self.size = (width, height)
        self.xvfb = None
        self.proc = None
        self.window = None
        self.display = None
        self.shots = 0
        self.log_path = os.path.join(artefacts, "game.log")
        os.makedirs(artefacts, exist_ok=True)
        os.makedirs(home, exist_ok=True)
        self.scratch = os.path.join(artefacts, "scratch")
        os.makedirs(self.scratch, exist_ok=True)
        self.documents = os.path.join(artefacts, "documents")
        # a test settings file laid over the game's settings (KS_SETTINGS_OVERRIDE), or None
        self.settings_override = None
        # more arguments for the game's own X server (e.g. ["-extension", "GLX"]: a server
        # without GLX), set before it starts
        self.xvfb_args = []
        # whether the game's error box is shown (and waits for a player) instead of logged
        self.message_boxes = False
        self.screen_probe = None    # the screen_probe process of this X server
        self._trace_lines = []      # the game's event trace read so far (see _read_trace)
        self._trace_ms = []         # each line's time stamp (ms since its game started)
        self._trace_pos = 0
        self._run_start = 0         # the first trace line of the game's current start

    # ---- X server ----
    def start_x(self):
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp", *self.xvfb_args],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise GameError("Xvfb did not start")
        self.display = f":{number}"
        # Games launched the moment the server named its display were seen, on a loaded
        # machine, to find no display. A game starts once the server has answered a client.
        deadline = time.time() + scaled(20)
        while subprocess.run(["xdotool", "getdisplaygeometry"], env=self.env(),
                             capture_output=True).returncode != 0:
            if time.time() > deadline:
                raise GameError(f"Xvfb on {self.display} answered no client within "
                                f"{scaled(20):.0f} s")
            time.sleep(0.05)

    def env(self):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        e["XDG_DATA_HOME"] = self.home
        e["ALSOFT_DRIVERS"] = "null"
        # an error box is logged, never left waiting on screen, unless a scenario closes it
        if not self.message_boxes:
            e["KS_NO_MESSAGE_BOX"] = "1"
        # the extras copy into the documents folder: one of the run's own; the desktop's
        # wallpaper is only logged, never changed
        e["XDG_DOCUMENTS_DIR"] = self.documents
        e["KS_NO_DESKTOP_WALLPAPER"] = "1"
        # the game's event trace: a line in its log for each click, switch, save and lock of
        # input, which the walk reads and a failure quotes
        e["KS_EVENT_TRACE"] = "1"
        # Mesa's software GL draws each frame in the game's own thread rather than handing
        # it to render threads (as many as processors): a frame of this game takes a few
        # milliseconds alone, and with scenarios beside each other the threads' hand-overs
        # cost a quarter more processor time than they save (a caller may set its own).
        e.setdefault("LP_NUM_THREADS", "0")
        e.pop("SDL_VIDEODRIVER", None)
        e.pop("KS_SETTINGS_OVERRIDE", None)
        if self.settings_override:
            e["KS_SETTINGS_OVERRIDE"] = self.settings_override
        return e

    def xdo(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env(), check=check,
                              capture_output=True, text=True).stdout.strip()

    # ---- the windows of the X server ----
    def stacking(self):
        """The ids (numbers) of the screen's top-level windows, the top-most first, mapped or
        not."""
        out = subprocess.run(["xwininfo", "-root", "-children"], env=self.env(), check=True,
                             capture_output=True, text=True).stdout
        return [int(line.split()[0], 16) for line in out.splitlines()
                if line.strip().startswith("0x")]

    def shown_windows(self, *search):
        """The ids (numbers) of the shown windows that xdotool's search finds by its options
        (e.g. "--pid", "123": the windows of that process, which names itself on them)."""
        out = self.xdo("search", "--onlyvisible", *search, check=False)
        return [int(w) for w in out.split()]

    def window_name(self, window):
        """The window's name (its title) as the X server has it."""
        return self.xdo("getwindowname", str(window), check=False)

    def window_geometry(self, window):
        """The window's place and size on the screen: (x, y, width, height)."""
        out = subprocess.run(["xwininfo", "-id", str(window)], env=self.env(), check=True,
                             capture_output=True, text=True).stdout
        value = {}
        for line in out.splitlines():
            key, _, rest = line.strip().partition(":")
            value[key] = rest.strip()
        return (int(value["Absolute upper-left X"]), int(value["Absolute upper-left Y"]),
                int(value["Width"]), int(value["Height"]))

    def wait_shown_window(self, what, *search, timeout=20, proc=None):
        """The first window that the search finds (shown_windows) once the X server shows it;
        fails after `timeout` seconds (stretched by the pace), or as soon as the process that
        would show it (proc, a Popen) has ended, saying what it expected."""
        deadline = Deadline(timeout)
        while True:
            shown = self.shown_windows(*search)
            if shown:
                return shown[0]
            if proc is not None and proc.poll() is not None:
                shot = self.screenshot("window-failed")
                raise GameError(f"expected {what} on {self.display}; its process ended with "
                                f"exit code {proc.returncode} and showed none; the screen's "
                                f"windows, the top-most first: {self.window_names()}; see {shot}")
            if deadline.passed():
                shot = self.screenshot("window-failed")
                raise GameError(f"expected {what} on {self.display} within "
                                f"{deadline.limit():.0f} s; the screen's windows, the top-most "
                                f"first: {self.window_names()}; see {shot}")
            time.sleep(0.05)

    def window_names(self):
        """The names of the screen's shown top-level windows, the top-most first."""
        shown = set(int(w) for w in self.xdo("search", "--onlyvisible", "--name", "",
                                             check=False).split())
        return [self.window_name(w) or hex(w) for w in self.stacking() if w in shown]

    def open_other_window(self, text="another program", timeout=20):
        """Opens another program's window over the whole screen, on top of the game's, as a
        player's desktop has them (xmessage); returns its process once it shows, its window's
        id (a number) as `window`. The caller ends it (terminate, wait)."""
        # xmessage does not name its process on its window: a resource name of its own finds it
        other = subprocess.Popen(
            ["xmessage", "-name", f"other_program_{os.getpid()}",
             "-geometry", f"{self.size[0]}x{self.size[1]}+0+0", text],
            env=self.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            other.window = self.wait_shown_window(
                f"the window of '{text}'", "--classname", f"other_program_{os.getpid()}",
                timeout=timeout, proc=other)
        except GameError:
            other.kill()
            other.wait()
            raise
        return other

    # ---- the game ----
    # The game's exit code when it found no display (framework_main.h): it ends before it
    # reads or writes anything in the player's folder.
    EXIT_NO_DISPLAY = 4

    def launch(self, timeout=30):
        """Starts the game and waits for its window. A game that found no display says so and
        ends at once without touching the player's folder: that start is made once more, on
        the folder as it is, and the log says so. Any other launch that shows no window fails
        with what it expected and what it saw."""
        try:
            self._launch_once(timeout)
        except GameError as first:
            if self.proc.poll() != self.EXIT_NO_DISPLAY:
                raise
            with open(self.log_path, "a") as log:
                log.write(f"---- no display ({first}); starting once more ----\n")
            self._launch_once(timeout)

    def _launch_once(self, timeout):
        if self.xvfb is None:
            self.start_x()
        with open(self.log_path, "a") as log:
            log.write(f"---- start on {self.display} ----\n")
            start = log.tell()
        self._run_start = self.trace_mark()
        log = open(self.log_path, "a")
        env = self.env()
        env["SDL_VIDEODRIVER"] = "x11"
        self.proc = subprocess.Popen([self.exe], cwd=self.repo, env=env, stdout=log,
                                     stderr=subprocess.STDOUT)
        log.close()
        timeout = scaled(timeout)
        deadline = time.time() + timeout
        expected = f"expected the game's window on {self.display} within {timeout:.0f} s"
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise GameError(f"{expected}; the game ended with exit code "
                                f"{self.proc.returncode}{self._said_since(start)}")
            out = self.xdo("search", "--onlyvisible", "--pid", str(self.proc.pid), check=False)
            if out:
                self.window = out.splitlines()[0]
                return
            time.sleep(0.1)
        # A game that runs on with no window is stopped: nothing could play it.
        self.proc.kill()
        self.proc.wait()
        raise GameError(f"{expected}; the game ran on and showed none (stopped)"
                        f"{self._said_since(start)}")

    def _said_since(self, start, lines=6):
        """The last lines the game wrote to its log since the offset start, for a failure."""
        try:
            with open(self.log_path, "rb") as f:
                f.seek(start)
                said = f.read().decode(errors="replace").splitlines()[-lines:]
        except OSError:
            said = []
        if not said:
            return f"; it said nothing (see {self.log_path})"
        return "; it said:\n    " + "\n    ".join(said)

    # ---- the game's event trace (its lines in game.log, "trace <ms>: ...") ----
    def _read_trace(self):
        """Takes in the trace lines the game has written since the last read."""
        try:
            with open(self.log_path, "rb") as f:
                f.seek(self._trace_pos)
                data = f.read()
        except OSError:
            return
        end = data.rfind(b"\n") + 1        # a line still being written waits
        self._trace_pos += end
        for line in data[:end].decode(errors="replace").splitlines():
            if line.startswith("trace "):
                stamp, _, text = line.partition(": ")
                self._trace_lines.append(text)
                self._trace_ms.append(int(stamp[len("trace "):]))

    def trace_mark(self):
        """Where the trace stands now: trace_since(mark) gives the lines written after it."""
        self._read_trace()
        return len(self._trace_lines)

    def start_mark(self):
        """The mark at the game's current start: a launch made again (no window the first
        time) starts it anew, so what the first try told is not read as this start's."""
        return self._run_start

    def mark_of_last(self, prefix):
        """The mark just before the last trace line of the game's current start that starts
        with prefix (the current start's first line when none does): trace_since(it) holds
        what the game told from then on."""
        self._read_trace()
        for i in range(len(self._trace_lines) - 1, self._run_start - 1, -1):
            if self._trace_lines[i].startswith(prefix):
                return i
        return self._run_start

    def trace_since(self, mark):
        """The event trace's lines written since the mark, without their "trace <ms>: "."""
        self._read_trace()
        return self._trace_lines[mark:]

    def wait_trace(self, prefix, mark, timeout=20, ending=None, containing=None):
        """The first trace line since the mark that starts with prefix (and with `ending`,
        ends with that; with `containing`, holds that), once the game has written it; fails
        after `timeout` seconds (stretched by the pace as the load stands while it runs)."""
        deadline = Deadline(timeout)
        while True:
            self.check_running()
            for line in self.trace_since(mark):
                if (line.startswith(prefix) and (ending is None or line.endswith(ending))
                        and (containing is None or containing in line)):
                    return line
            if deadline.passed():
                shot = self.screenshot("trace-failed")
                raise GameError(f"the game did not tell '{prefix}...{containing or ''}..."
                                f"{ending or ''}' within "
                                f"{deadline.limit():.0f} s; see {shot}{self.events_told()}")
            time.sleep(0.05)

    def trace_gap(self, first, then, mark, timeout=20):
        """Seconds, by the game's own time stamps, from the first trace line since the mark
        that starts with `first` to the first line after it that starts with `then`, once the
        game has written both; fails after `timeout` seconds (stretched by the pace)."""
        self.wait_trace(first, mark, timeout)
        i = next(k for k in range(mark, len(self._trace_lines))
                 if self._trace_lines[k].startswith(first))
        self.wait_trace(then, i + 1, timeout)
        j = next(k for k in range(i + 1, len(self._trace_lines))
                 if self._trace_lines[k].startswith(then))
        return (self._trace_ms[j] - self._trace_ms[i]) / 1000

    def wait_state(self, topic, state, timeout=20):
        """Waits until the last trace line of the topic (what the game last told of it) is
        the state; fails after `timeout` seconds (stretched by the pace)."""
        deadline = Deadline(timeout)
        while self.last_trace(topic=topic) != [state]:
            self.check_running()
            if deadline.passed():
                seen = self.last_trace(topic=topic)
                shot = self.screenshot("state-failed")
                raise GameError(f"expected the game to tell '{state}', it last told "
                                f"'{seen[0] if seen else 'nothing'}' after {deadline.limit():.0f} s;"
                                f" see {shot}{self.events_told()}")
            time.sleep(0.05)

    def last_trace(self, count=8, topic=None):
        """The last `count` trace lines of this run (with `topic`, the last line that starts
        with it, in a list, or none)."""
        self._read_trace()
        if topic is None:
            return self._trace_lines[-count:]
        # what the current start of the game told: an earlier start's state is gone
        for line in reversed(self._trace_lines[self._run_start:]):
            if line.startswith(topic):
                return [line]
        return []

    def keep_debug_log(self):
        """Appends the game's own debug.log (in the player folder) to the artefacts' one: each
        start of the game writes it afresh."""
        for folder, _, files in os.walk(self.home):
            if "debug.log" in files:
                with open(os.path.join(folder, "debug.log"), errors="replace") as src, \
                        open(os.path.join(self.artefacts, "debug.log"), "a") as dst:
                    dst.write(f"---- debug.log of the game on {self.display} ----\n")
                    dst.write(src.read())
                return

    def check_running(self):
        if self.proc.poll() is not None:
            raise GameError(f"the game ended unexpectedly with exit code {self.proc.returncode};"
                            f" see {self.log_path}")

    def move(self, x, y):
        """Moves the pointer to window pixel (x, y)."""
        self.xdo("mousemove", "--window", self.window, str(x), str(y))

    def click(self, x, y, button=1):
        """A click (left, or button 3: right) at window pixel (x, y), paced like a hand's: the
        pointer rests over the target before the press, and the button stays down a while, so
        that even a slow frame sees the target hovered at the press and again at the release
        (a click counts only on the object the press began on). The release comes once the
        game tells of the press (a left press on an object: the frame that saw it has run),
        or after a hand's hold when it tells nothing (a press over nothing, the right button)."""
        self.move(x, y)
        hold(0.15)
        mark = self.trace_mark()
        self.xdo("mousedown", str(button))
        self.told_within("press ", mark, 0.1)
        self.xdo("mouseup", str(button))

    def told_within(self, prefix, mark, seconds):
        """Whether the game writes a trace line starting with prefix since the mark within
        `seconds` (stretched by the pace): for a wait the game's word ends at once and a hand's
        rest bounds (a busy machine stretches every rest many times over)."""
        deadline = time.time() + scaled(seconds)
        while not any(line.startswith(prefix) for line in self.trace_since(mark)):
            if time.time() > deadline:
                return False
            time.sleep(0.01)
        return True

    def drag(self, x0, y0, x1, y1, steps=12, step_time=0.05):
        """Drags with the left button from window pixel (x0, y0) to (x1, y1): the press over
        the start, then small moves a frame or more apart (so every frame sees the pointer
        move a little, as a hand's drag does), then the release over the end."""
        self.move(x0, y0)
        hold(0.15)
        self.xdo("mousedown", "1")
        hold(0.1)
        for i in range(1, steps + 1):
            self.move(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps))
            hold(step_time)
        hold(0.1)
        self.xdo("mouseup", "1")

    def drag_path(self, points, step_time=0.04):
        """Drags with the left button along window pixels: the press over the first point,
        a small move a frame or more apart to each next one (an arc turns a dial), then the
        release over the last."""
        self.move(*points[0])
        hold(0.15)
        self.xdo("mousedown", "1")
        hold(0.1)
        for x, y in points[1:]:
            self.move(round(x), round(y))
            hold(step_time)
        hold(0.1)
        self.xdo("mouseup", "1")

    def type_text(self, text, delay_ms=120):
        """Types text with real key presses into the window under the pointer (X's focus
        follows the pointer when there is no window manager)."""
        self.xdo("type", "--delay", str(delay_ms), text)

    def key(self, name):
        """Presses and releases a key (an X keysym name, e.g. "Escape") in the game window,
        held a while like a hand's so that a slow frame sees it down."""
        self.xdo("windowfocus", self.window, check=False)
        self.xdo("keydown", name)
        hold(0.1)
        self.xdo("keyup", name)

    def ask_screen(self, command):
        """One command to this X server's screen_probe, its answer back."""
        if self.screen_probe is None:
            if not SCREEN_PROBE:
                raise GameError("no screen_probe given (harness.SCREEN_PROBE)")
            self.screen_probe = subprocess.Popen(
                [SCREEN_PROBE], env=self.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                text=True)
        self.screen_probe.stdin.write(command + "\n")
        self.screen_probe.stdin.flush()
        answer = self.screen_probe.stdout.readline().rstrip("\n")
        if not answer or answer.startswith("error"):
            raise GameError(f"screen_probe '{command}': {answer or 'no answer'}")
        return answer

    @staticmethod
    def _area(region):
        return f"{region.x} {region.y} {region.w} {region.h}" if region else "0 0 0 0"

    def grab(self, path, region=None):
        """The region (or the whole screen) as a PNG at path."""
        self.ask_screen(f"grab {self._area(region)} {path}")
        return path

    def screenshot(self, name):
        """Keeps the whole screen as the next numbered artefact."""
        self.shots += 1
        return self.grab(os.path.join(self.artefacts, f"{self.shots:02d}-{name}.png"))

    def matches(self, region, reference):
        """How many pixels of the region differ from the picture (of the region's size) by more
        than the region's fuzz."""
        return int(self.ask_screen(f"diff {self._area(region)} {region.fuzz_fraction} {reference}"))

    def settle(self, within=1.0):
        """Waits until the whole screen stops changing, for at most `within` seconds (at this
        run's pace): a step's picture can match in the last frames of a fade or a slide, and a
        scene takes no clicks until those have run out. A scene that never stands still (a
        flickering monitor, a fountain) costs the whole wait, never a failure. Returns whether
        the screen stood still."""
        # A twentieth of the screen may still move (sparkles, a fountain's drops, the hint's
        # ring charging); a fade or a slide moves all of it.
        answer = self.ask_screen(f"still 100 {int(scaled(within) * 1000)} 0.1 "
                                 f"{self.size[0] * self.size[1] // 20}")
        return answer.startswith("still")

    def showing(self, checks):
        """Whether every (region, reference picture) of checks matches now."""
        return all(self.matches(region, reference) <= region.limit
                   for region, reference in checks)

    def pixels(self, region):
        """The region's pixels now, as bytes of r, g, b row by row."""
        return bytes.fromhex(self.ask_screen(f"pixels {self._area(region)}"))

    def wait_for(self, step, checks, timeout=20, says=None):
        """Waits until every (region, reference picture) of checks matches; keeps a screenshot
        named after the step. On time-out the screenshot is kept with "-failed" and the error
        names the region that did not match and by how much, and says in words what the step
        expected and what the game last told (`says`: (words, trace topic or None), see
        checks.SAYS), with its last events. The time limit is for a quiet machine and
        stretched by the pace, as the load stands while it runs (Deadline)."""
        deadline = Deadline(timeout)
        words, topic, exact = (tuple(says) + (None, None))[:3] if says else (None, None, None)
        while True:
            self.check_running()
            worst = None
            for region, reference in checks:
                diff = self.matches(region, reference)
                if diff > region.limit:
                    worst = (reference, diff, region.limit)
                    break
            # A picture that matches within its tolerance may still show an earlier state
            # (a word of a list): where the game tells the state itself, it must agree.
            if worst is None and exact is not None:
                seen = self.last_trace(topic=topic)
                if seen != [exact]:
                    worst = ("the game's trace", f"'{seen[0] if seen else 'nothing'}'", exact)
            if worst is None:
                self.settle()
                self.screenshot(step)
                return
            if deadline.passed():
                shot = self.screenshot(step + "-failed")
                if worst[0] == "the game's trace":
                    what = f"the game's trace still tells {worst[1]}, not '{worst[2]}'"
                else:
                    what = (f"{os.path.basename(worst[0])} still differs in {worst[1]} pixels "
                            f"(at most {worst[2]})")
                raise GameError(f"step '{step}': {self.told(says)}{what} after "
                                f"{deadline.limit():.0f} s; "
                                f"see {shot}{self.events_told()}")
            time.sleep(0.05)

    def told(self, says):
        """A failed step's words: what it expected and what the game's trace last said of it."""
        if not says:
            return ""
        words, topic = says[0], says[1]
        out = f"expected {words}"
        if topic:
            seen = self.last_trace(topic=topic)
            out += f"; the game last told: {seen[0] if seen else f'no {topic!r} line'}"
        return out + "; "

    def events_told(self, count=8):
        """The game's last events (its trace) for a failure's message."""
        lines = self.last_trace(count)
        if not lines:
            return ""
        return "\n  the game's last events:\n    " + "\n    ".join(lines)

    def quit(self, timeout=30):
        """SIGTERM to the window's pid (SDL's quit event); returns the exit code."""
        pid = self.xdo("getwindowpid", self.window, check=False) or str(self.proc.pid)
        if int(pid) != self.proc.pid:
            raise GameError(f"the window belongs to pid {pid}, not to the game {self.proc.pid}")
        os.kill(self.proc.pid, signal.SIGTERM)
        timeout = scaled(timeout)
        try:
            code = self.proc.wait(timeout=timeout)
            self.keep_debug_log()
            return code
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            raise GameError(f"the game did not end within {timeout:.0f} s of SIGTERM")

    def lose_display(self, timeout=10):
        """Ends the game's X server under it, as a display that goes away does, and waits,
        polling, for the game to end by itself. Returns its exit code and the seconds from the
        server's end to the game's; a game still running after `timeout` seconds (stretched
        by the pace) is killed and fails the step."""
        self.xvfb.terminate()
        self.xvfb.wait()
        self.xvfb = None
        gone = time.monotonic()
        deadline = Deadline(timeout)
        while self.proc.poll() is None:
            if deadline.passed():
                self.proc.kill()
                self.proc.wait()
                raise GameError(f"the game still ran {deadline.limit():.0f} s after its display "
                                f"went away; see {self.log_path}")
            time.sleep(0.01)
        took = time.monotonic() - gone
        self.keep_debug_log()
        return self.proc.returncode, took

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
            self.keep_debug_log()
        if self.screen_probe:
            self.screen_probe.stdin.close()
            self.screen_probe.wait()
            self.screen_probe = None
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
            self.xvfb = None
        shutil.rmtree(self.scratch, ignore_errors=True)


def run_until_exit(game, cwd, timeout=30, display=True):
    """Starts the game in cwd (its own X server, player folder and log as launch gives it) and
    waits, polling, for it to end by itself. Returns its exit code; a game still running
    after timeout seconds is killed and fails the step. With display False the game gets no
    X server and no display of any kind (no DISPLAY, no Wayland, no SDL video driver named)."""
    where = start_to_exit(game, cwd, display)
    return wait_exit(game, where, timeout)


def start_to_exit(game, cwd, display=True):
    """Starts the game in cwd as run_until_exit does, without waiting for its end (a start
    that shows a box waits for a player); returns where it runs, for wait_exit."""
    env = None
    if display:
        if game.xvfb is None:
            game.start_x()
        env = game.env()
        where = f"on {game.display}"
    else:
        env = game.env()
        for name in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
            env.pop(name, None)
        where = "with no display"
    with open(game.log_path, "a") as log:
        log.write(f"---- start in {cwd} {where} ----\n")
    log = open(game.log_path, "a")
    game.proc = subprocess.Popen([game.exe], cwd=cwd, env=env, stdout=log,
                                 stderr=subprocess.STDOUT)
    log.close()
    return where


def wait_exit(game, where, timeout=30):
    """Waits, polling, for a game started by start_to_exit to end by itself; returns its exit
    code. A game still running after timeout seconds (stretched by the pace) is killed and
    fails the step."""
    timeout = scaled(timeout)
    deadline = time.time() + timeout
    while game.proc.poll() is None:
        if time.time() > deadline:
            game.proc.kill()
            game.proc.wait()
            raise GameError(f"the game was still running {timeout:.0f} s after its start "
                            f"{where}; see {game.log_path}")
        time.sleep(0.05)
    return game.proc.returncode


def game_log(game, this_start=False):
    """Everything the game wrote to stdout and stderr so far (the error box's text included:
    under the tests' KS_NO_MESSAGE_BOX it is logged instead of shown). this_start: only what
    the current start wrote (a launch made again, when the first showed no window, starts anew
    on the player's folder as the first found it, so what the first try told is not this
    start's)."""
    with open(game.log_path, errors="replace") as f:
        text = f.read()
    if this_start:
        at = text.rfind("---- start on ")
        text = text[at:] if at >= 0 else text
    return text
