"""dots_clocks  the clock room off the gallery's eleventh alcove: the clock works' cases turned,
left by the mat and entered again as they were, the ball sent off, a quit while it rolls and a restart that rolls it on to the last case;
then the dots yard's prisoner walled in with fixed clicks; each solved room stays in view about
1.5 s before it leaves (the trace); the save holds both completions.
`route` plays the same from the gallery, its restart included, and walks back to it."""
import os
import time

from harness import Region

DOOR = (670, 405)                     # the gallery's alcove 11: the clock room
DOTS_DOOR = (310, 390)                # the clock room's doors
CLOCKS_DOOR = (714, 390)
# Clock works: the up arrows of cases 1 to 3 and the last case.
UP = [(402, 170), (602, 170), (802, 170)]
LAST_CASE = (802, 350)
CLOCKS_MAT = (476, 734)               # the clock works' way back to the clock room
# Dots yard: the cells, 50 apart from (287, 110), every odd column half a cell higher; the
# clicks that wall the prisoner in (it starts on cell 40; 38, 49 and 57 are blocked).
TRAP = [65, 55, 47, 66, 39]
# The dots yard's field, told moving by a few hundred pixels: a cell blocked, the prisoner's hop.
FIELD_MOVES = Region(330, 160, 380, 380, allowed=0.002)
# Where the ball rests before it is sent off, on the first case's pipe: it has left once most
# of its pixels there have changed.
BALL_START = Region(186, 284, 32, 32, allowed=0.3)


def cell(index):
    column, row = divmod(index, 9)
    return (287 + 50 * column + 30, 110 + 52 * row - (26 if column % 2 else 0) + 26)


def clocks_turn_and_send(s):
    """In the clock room: into the clock works; each turning case one step up (the solution
    pipes); out to the clock room and in again, the cases as turned; then the last case
    clicked: the ball starts rolling. Returns a grab of the ball at rest, from just before."""
    s.click(*CLOCKS_DOOR)
    s.step("clocks-start")
    for arrow in UP:
        s.click(*arrow)
    s.step("clocks-turned")
    # Out by the mat and in again: the cases stay as they were turned.
    s.click(*CLOCKS_MAT)
    s.step("clock-room")
    s.click(*CLOCKS_DOOR)
    s.step("clocks-turned")
    resting = s.game.grab(os.path.join(s.game.scratch, "ball-start.png"), BALL_START)
    s.click(*LAST_CASE)
    return resting


def dots_trap(s):
    """In the clock room: into the dots yard; five cells blocked, one hop of the prisoner
    after each; walled in, back in the clock room."""
    s.click_until("dots-start", *DOTS_DOOR)
    for index in TRAP[:-1]:
        s.click_done(*cell(index), FIELD_MOVES)   # the hop ends before the next click
    mark = s.game.trace_mark()
    s.click(*cell(TRAP[-1]))                      # walled in: the yard gives way
    s.step("clock-room-both")
    s.solved_shown("minigame_dots", mark)


def run(s, pd):
    s.probe("add-player", "tester")
    pd.open_chapters(s, 4)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    clocks_quit_while_rolling(s)
    clocks_resume(s)
    dots_trap(s)
    s.quit()                          # in the hub: the dots yard is never saved
    if s.args.refresh:
        return
    flags = s.saved()["flags"]
    for state in ("minigame_clocks", "minigame_dots"):
        if state + "_complete" not in flags:
            raise pd.GameError(f"flag {state}_complete missing from the save: {sorted(flags)}")
    got = s.section("minigame_clocks", "complete:bool")
    if got.get("complete") != "1":
        raise pd.GameError(f"minigame_clocks: complete is {got.get('complete')}, expected 1")


def register(pd):
    hub = pd.Region(190, 210, 644, 360)           # the clock room's two doors and their lamps
    # The clock works' cases and arrows, below where the award pop-ups show.
    cases = pd.Region(100, 156, 800, 400)
    # While the ball rolls over the cases it may differ in its own 24 x 24 pixels.
    rolling = pd.Region(100, 156, 800, 400, allowed=0.01)
    field = pd.Region(330, 160, 380, 380)         # the dots yard's field
    pd.CHECKS["clock-room"] = [(hub, pd.ref("dots_clocks_hub"))]
    pd.CHECKS["clocks-start"] = [(cases, pd.ref("dots_clocks_cases_start"))]
    pd.CHECKS["clocks-turned"] = [(cases, pd.ref("dots_clocks_cases_turned"))]
    pd.CHECKS["clocks-resumed"] = [(rolling, pd.ref("dots_clocks_cases_resumed"))]
    pd.CHECKS["clock-room-clocks"] = [(hub, pd.ref("dots_clocks_hub_clocks"))]
    pd.CHECKS["dots-start"] = [(field, pd.ref("dots_clocks_field_start"))]
    pd.CHECKS["clock-room-both"] = [(hub, pd.ref("dots_clocks_hub_both"))]
    # back in the gallery: alcove 11 with the clock room's door
    pd.CHECKS["clock-alcove"] = [(pd.Region(570, 340, 200, 130), pd.ref("dots_clocks_alcove"))]
    pd.SCENARIOS["dots_clocks"] = lambda s: run(s, pd)


def clocks_quit_while_rolling(s):
    """From the gallery: into the clock room and the clock works, the cases turned and the
    ball sent off; the game quits while it rolls."""
    s.click(*DOOR)
    s.step("clock-room")
    resting = clocks_turn_and_send(s)
    # Quit once the ball has left its place, long before its fifteen segments (0.4 s each)
    # have run.
    s.wait_changed(resting, BALL_START, 5, "the ball did not leave its place", "ball-start")
    s.quit()


def clocks_resume(s):
    """Started again: the cases as they were turned, the ball rolls on from where it was
    saved to the last case; the game completes and goes back to the clock room."""
    s.start_to_menu()
    mark = s.game.trace_mark()
    s.press_play()                    # Play
    s.step("clocks-resumed")
    if s.args.refresh:
        time.sleep(8)                 # the rest of the way, the completion, back in the hub
    s.step("clock-room-clocks", timeout=30)
    s.solved_shown("minigame_clocks", mark)   # the ball seen in the last case


def route(s, pd):
    """From the gallery: the clock works with their quit and resume, the dots yard, then the
    clock room's mat back to the gallery."""
    clocks_quit_while_rolling(s)
    clocks_resume(s)
    dots_trap(s)
    s.click(512, 734)                 # the clock room's mat
    s.step("clock-alcove")
