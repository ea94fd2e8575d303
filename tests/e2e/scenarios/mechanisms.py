"""mechanisms  the three mechanism rooms of the gallery's thirteenth alcove: the weights 5, 8 and
4 laid on the shelves and the crank turned; a route into a rock, a first leg sailed, then the
right route sailed to the harbour (the route set after a voyage begins anew); the beam's relay
played to its third success. Each solved room stays in view about 1.5 s before it leaves (the
trace's completion to its switch). The save holds each state's completion, and the beam's
section its three keys.
weights_skip  the weights skipped with a sinker held, left and entered again: the solution shows
(5, 8 and 4 on their shelves) and a click on a sinker moves nothing; the save holds the
completion and nothing held.
`route` plays the three rooms from the gallery and ends back in it."""
import time

from harness import Region

DOORS = {"dumbbells": (176, 553), "ship": (240, 553), "beam": (304, 553)}
# Weights room: sinker n stands centred over its slot (130 + 84 (n - 1), 560); the shelves' tops.
SINKER = lambda n: (165 + 84 * (n - 1), 540)
SHELF = {1: (529, 130), 2: (694, 129), 3: (872, 129)}
CRANK = (105, 445)
MG_RESET = (882, 704)                 # the mini-game buttons' Reset
# Ship room: the direction buttons, Sail and Start again.
SHIP_BUTTON = {"N": (880, 260), "W": (840, 330), "E": (920, 330), "S": (880, 400)}
SAIL, SHIP_RESET = (930, 495), (930, 565)
RIGHT_ROUTE = "NNNEEEEEN"
FIRST_LEG = "NNN"                     # from the start up the west side: sea all the way
# Beam room: ball 1 at rest, the Go button.
BALL_1, GO = (260, 600), (890, 410)
# Where the weights and the balls are seen move: a sinker lifted off the rack or laid on a
# shelf, a ball rolled onto the plate or sent on. The beam's is clear of the Go button, which
# lights under the pointer.
RACK = Region(110, 500, 790, 92, allowed=0.005)
SHELVES = Region(440, 90, 520, 140, allowed=0.005)
BEAM_MOVES = Region(180, 330, 630, 320, allowed=0.002)


def dumbbells_solve(s, ways_back=False):
    """In the gallery: into the weights room (with ways_back, the held sinker's ways back to
    the rack first); 5, 8 and 4 on shelves 1, 2 and 3, the crank; the wheels run and the game
    completes: back in the gallery."""
    s.click(*DOORS["dumbbells"])
    s.step("dumbbells-start")
    if ways_back:
        dumbbells_ways_back(s)
    for n, shelf in ((5, 1), (8, 2), (4, 3)):
        s.click_done(*SINKER(n), RACK)
        s.click_done(*SHELF[shelf], SHELVES)
    s.step("dumbbells-loaded")
    mark = s.game.trace_mark()
    s.click(*CRANK)
    s.step("gallery-thirteenth")
    s.solved_shown("minigame_dumbbells", mark)


def dumbbells_ways_back(s):
    """In the weights room as it starts: a held sinker goes back to its rack place by a left
    click on that empty place, and by a click on the crank (which then tells that a shelf is
    empty); one laid on a shelf goes back with the Reset. Each time the rack is whole again."""
    s.click_done(*SINKER(5), RACK)
    s.click(*SINKER(5))               # its own empty place
    s.step("dumbbells-start")
    s.click_done(*SINKER(5), RACK)
    s.click(*CRANK)
    s.step("dumbbells-start")
    s.click_done(*SINKER(5), RACK)
    s.click_done(*SHELF[1], SHELVES)
    s.click(*MG_RESET)
    s.step("dumbbells-start")


def ship_route(s, route):
    for letter in route:
        s.click(*SHIP_BUTTON[letter])


def ship_crash_then_sail(s):
    """In the gallery: into the ship room; east runs onto a rock at once (the splash shows);
    start again, a first leg north sailed (the ship stops on the sea); the right route set
    after it begins anew (the box shows it alone, not after the leg sailed) and sails from the
    start to the harbour, which completes: back in the gallery."""
    s.click(*DOORS["ship"])
    s.step("ship-start")
    ship_route(s, "E")
    s.click(*SAIL)
    s.step("ship-crashed")
    s.click(*SHIP_RESET)
    ship_route(s, FIRST_LEG)
    s.click(*SAIL)
    s.step("ship-leg-sailed")
    ship_route(s, RIGHT_ROUTE)
    s.step("ship-route")
    mark = s.game.trace_mark()
    s.click(*SAIL)
    if s.args.refresh:
        time.sleep(4)                 # the voyage (3.6 s) before the gallery's settle time
    s.step("gallery-thirteenth")
    s.solved_shown("minigame_ship", mark)      # the ship seen in the harbour


def beam_relay(s):
    """In the gallery: into the beam room; ball 1 on the plate and Go, six presses (ball 1
    stays on the plate after the third and the fifth); the third success completes: back in
    the gallery."""
    s.click(*DOORS["beam"])
    s.step("beam-start")
    presses = (True, True, True, False, True, False)
    for n, ball_first in enumerate(presses, start=1):
        if ball_first:
            s.click_done(*BALL_1, BEAM_MOVES)     # the roll onto the plate (0.3 s)
        if n < len(presses):
            s.click_done(*GO, BEAM_MOVES)         # the balls sent on or back (0.5 s)
        else:
            mark = s.game.trace_mark()
            s.click(*GO)                          # the last: the room gives way
    s.step("gallery-thirteenth")
    s.solved_shown("minigame_beam", mark)         # the ball seen arriving


def run(s, pd):
    s.probe("add-player", "tester")
    pd.open_chapters(s, 4)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    dumbbells_solve(s, ways_back=True)
    ship_crash_then_sail(s)
    beam_relay(s)
    s.quit()
    if s.args.refresh:
        return
    flags = s.saved()["flags"]
    for state in ("minigame_dumbbells", "minigame_ship", "minigame_beam"):
        if state + "_complete" not in flags:
            raise pd.GameError(f"flag {state}_complete missing from the save: {sorted(flags)}")
    got = s.section("minigame_beam", "complete:bool", "mg_13_beam_saved:bool",
                    "mg_13_beam_ball_2_started:bool", "mg_13_beam_ball_3_started:bool")
    # the solving press is the last: ball 2 is not sent on after it
    want = {"complete": "1", "mg_13_beam_saved": "1", "mg_13_beam_ball_2_started": "0",
            "mg_13_beam_ball_3_started": "0"}
    if got != want:
        raise pd.GameError(f"minigame_beam section: {got}, expected {want}")


# Sinker 5 where the solution lays it: on shelf 1, sunk to 170.
SOLVED_SINKER_5 = (529, 140)


def weights_skipped_seen_again(s, pd):
    """In the gallery: into the weights room, sinker 9 taken on the cursor, the skip once
    charged: the solution is laid (5, 8 and 4 on their shelves, 9 back in its rack) and the
    room gives way. Entered again, the weights show that solution; a click on sinker 5, on its
    empty rack place and on sinker 9 moves nothing."""
    s.click(*DOORS["dumbbells"])
    s.step("dumbbells-start")
    s.click_done(*SINKER(9), RACK)    # held when the skip comes
    s.skip_charged("dumbbells-skip-charged", "minigame_dumbbells")
    mark = s.game.trace_mark()
    s.click(964, 692)
    s.step("gallery-thirteenth")
    s.solved_shown("minigame_dumbbells", mark)
    mark = s.game.trace_mark()
    s.click(*DOORS["dumbbells"])
    s.game.wait_trace("minigame 'minigame_dumbbells' entered solved", mark)
    s.step("dumbbells-solved")
    for x, y in (SOLVED_SINKER_5, SINKER(5), SINKER(9)):
        s.click(x, y)
        for region, reference in pd.CHECKS["dumbbells-solved"]:
            s.stays_as(region, reference, 1.5,
                       f"a click at ({x}, {y}) moved the solved weights", "dumbbells-solved")


def run_weights_skip(s, pd):
    s.game.settings_override = pd.test_settings("weights_skip")
    s.probe("add-player", "tester")
    pd.open_chapters(s, 4)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    weights_skipped_seen_again(s, pd)
    s.quit()
    if s.args.refresh:
        return
    saved = s.saved()
    if "minigame_dumbbells_complete" not in saved["flags"] or "on_cursor" in saved["flags"]:
        raise pd.GameError(f"the save should hold the weights complete, nothing held: "
                           f"{sorted(saved['flags'])}")
    got = s.section("minigame_dumbbells", "complete:bool", "minigame_dumbbells_stored:bool",
                    "minigame_dumbbells.cursor_object:string")
    want = {"complete": "1", "minigame_dumbbells_stored": None,
            "minigame_dumbbells.cursor_object": None}
    if got != want:
        raise pd.GameError(f"minigame_dumbbells section: {got}, expected {want}")


def register(pd):
    shelves = pd.Region(440, 90, 520, 140)         # the three shelves with their sinkers
    rack = pd.Region(110, 500, 790, 92)            # the rack of sinkers
    sea = pd.Region(180, 160, 600, 415)            # the sea below the award pop-ups' reach
    route = pd.Region(850, 150, 154, 50)           # the route's box
    beam = pd.Region(180, 330, 660, 320)           # the plate and the balls at rest
    alcove = pd.Region(140, 488, 200, 130)         # the gallery's thirteenth alcove
    pd.CHECKS["dumbbells-start"] = [(rack, pd.ref("mechanisms_rack"))]
    pd.CHECKS["dumbbells-loaded"] = [(shelves, pd.ref("mechanisms_shelves_loaded"))]
    # the solution as the skip lays it: 5, 8 and 4 down on their shelves, aglow; the rest in
    # the rack
    pd.CHECKS["dumbbells-solved"] = [(shelves, pd.ref("mechanisms_shelves_solved")),
                                     (rack, pd.ref("mechanisms_rack_solved"))]
    pd.REFRESH_SETTLE["dumbbells-skip-charged"] = 6.0
    pd.CHECKS["dumbbells-skip-charged"] = [(pd.Region(924, 626, 90, 110),
                                            pd.ref("mechanisms_skip_charged"))]
    pd.CHECKS["ship-start"] = [(sea, pd.ref("mechanisms_sea_start"))]
    pd.CHECKS["ship-crashed"] = [(sea, pd.ref("mechanisms_sea_crashed"))]
    pd.CHECKS["ship-route"] = [(route, pd.ref("mechanisms_route"))]
    # the first leg sailed: the ship three cells up, the box showing the leg
    pd.CHECKS["ship-leg-sailed"] = [(sea, pd.ref("mechanisms_sea_leg")),
                                    (route, pd.ref("mechanisms_route_leg"))]
    pd.CHECKS["beam-start"] = [(beam, pd.ref("mechanisms_beam_start"))]
    pd.CHECKS["gallery-thirteenth"] = [(alcove, pd.ref("mechanisms_alcove"))]
    pd.SCENARIOS["mechanisms"] = lambda s: run(s, pd)
    pd.SCENARIOS["weights_skip"] = lambda s: run_weights_skip(s, pd)


def route(s, pd):
    """From the gallery: the weights, the ship's crash and voyage, the beam's relay; back at
    the gallery's thirteenth alcove."""
    dumbbells_solve(s)
    ship_crash_then_sail(s)
    beam_relay(s)
