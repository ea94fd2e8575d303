"""Runs the real game in a real window under Xvfb and drives it with real X input.

Each test gets its own X display, its own player folder (XDG_DATA_HOME) and OpenAL Soft's
silent output. There is no window manager under Xvfb: the game is closed with SIGTERM to its
pid, which SDL turns into the quit event, so the ordered shutdown (and its save) runs.
Screenshots are kept in the artefact folder given to the harness.
"""
import os
import shutil
import signal
import subprocess
import tempfile
import time

IMPORT = "/usr/bin/import"
COMPARE = "/usr/bin/compare"


def free_display():
    for n in range(90, 200):
        if not os.path.exists(f"/tmp/.X{n}-lock") and not os.path.exists(f"/tmp/.X11-unix/X{n}"):
            return n
    raise RuntimeError("no free X display number")


class Game:
    def __init__(self, exe, repo, artefacts, home=None, width=1024, height=768):
        self.exe = exe
        self.repo = repo
        self.artefacts = artefacts
        os.makedirs(artefacts, exist_ok=True)
        self.home = home or tempfile.mkdtemp(prefix="e2e-home-")
        self.size = (width, height)
        self.xvfb = None
        self.proc = None
        self.window = None
        self.display = None
        self.shots = 0

    # ---- X server ----
    def start_x(self):
        # Xvfb picks a free display number itself and writes it to the pipe: tests that start
        # at the same time never race for one number.
        read_end, write_end = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             f"{self.size[0]}x{self.size[1]}x24", "-nolisten", "tcp"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, pass_fds=(write_end,))
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            number = pipe.readline().strip()
        if not number:
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"

    def env(self):
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        e["XDG_DATA_HOME"] = self.home
        e["ALSOFT_DRIVERS"] = "null"
        e["KS_NO_MESSAGE_BOX"] = "1"  # an error box is logged, never left waiting on screen
        e.pop("SDL_VIDEODRIVER", None)
        return e

    def xdo(self, *args, check=True):
        return subprocess.run(["xdotool", *args], env=self.env(), check=check,
                              capture_output=True, text=True).stdout.strip()

    # ---- the game ----
    def launch(self, *args, timeout=20):
        if self.xvfb is None:
            self.start_x()
        log = open(os.path.join(self.artefacts, "game.log"), "a")
        self.proc = subprocess.Popen([self.exe, *args], cwd=self.repo, env=self.env(),
                                     stdout=log, stderr=subprocess.STDOUT)
        deadline = time.time() + timeout
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError(f"game exited early with {self.proc.returncode}")
            out = self.xdo("search", "--onlyvisible", "--pid", str(self.proc.pid), check=False)
            if out:
                self.window = out.splitlines()[0]
                return
            time.sleep(0.1)
        raise RuntimeError("no game window appeared")

    def click(self, x, y, button=1, settle=0.3):
        """Clicks at window pixel (x, y)."""
        self.xdo("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.05)
        self.xdo("click", str(button))
        time.sleep(settle)

    def key(self, name, settle=0.2):
        self.xdo("key", "--window", self.window, name)
        time.sleep(settle)

    def screenshot(self, name):
        self.shots += 1
        path = os.path.join(self.artefacts, f"{self.shots:02d}-{name}.png")
        subprocess.run([IMPORT, "-display", self.display, "-window", "root", path], check=True,
                       env=self.env())
        return path

    def wait(self, seconds):
        time.sleep(seconds)

    def quit(self, timeout=20):
        """SIGTERM to the game's pid (SDL's quit event); returns the exit code."""
        pid = self.xdo("getwindowpid", self.window, check=False) or str(self.proc.pid)
        os.kill(int(pid), signal.SIGTERM)
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            raise RuntimeError("game did not end after SIGTERM")

    def close(self):
        if self.proc and self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()
            self.xvfb = None


def difference(a, b, region=None, fuzz="8%"):
    """Number of pixels that differ beyond the fuzz between two pictures (optionally a crop
    "WxH+X+Y" of both)."""
    args = [COMPARE, "-metric", "AE", "-fuzz", fuzz]
    if region:
        args += [a + f"[{region}]", b + f"[{region}]"]
    else:
        args += [a, b]
    args.append("null:")
    r = subprocess.run(args, capture_output=True, text=True)
    try:
        return int(float(r.stderr.split()[0]))
    except (ValueError, IndexError):
        raise RuntimeError(f"compare failed: {r.stderr}")


def pixel(path, x, y):
    """(r, g, b) of one pixel, through ImageMagick."""
    r = subprocess.run(["/usr/bin/convert", path, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],"
                        f"%[fx:int(255*p{{{x},{y}}}.g)],%[fx:int(255*p{{{x},{y}}}.b)]", "info:"],
                       capture_output=True, text=True, check=True)
    return tuple(int(v) for v in r.stdout.strip().split(","))
