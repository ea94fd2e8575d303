"""pipes_chips_flap  the three puzzle rooms of the gallery's ninth alcove: two chips slid on the
ring of sockets, a restart that finds them where they were, the ring solved, the stone flaps
solved with fixed clicks, the pipe bench skipped once its skip is charged; the save holds each
state's completion.
`route` plays the same from the gallery, its restart included, and ends back in it."""
import time

# Socket centres of the ring (locations/minigame_shift_chips).
SOCKET = {"c": (512, 370), "n": (512, 190), "ne": (668, 280), "se": (668, 460),
          "s": (512, 550), "sw": (356, 460), "nw": (356, 280)}
DOORS = {"pipes": (176, 405), "chips": (240, 405), "flap": (304, 405)}
# Cell centres of the stone flaps' grid: 80 pixels from (312, 200).
CELL = lambda c, r: (352 + 80 * c, 240 + 80 * r)


def slide(s, start, end):
    """Selects the chip on one socket and slides it to a free neighbour (after the markers
    have had time to show, and the slide time to run)."""
    s.click(*SOCKET[start])
    time.sleep(0.4)
    s.click(*SOCKET[end])
    time.sleep(0.5)


def chips_first_two(s):
    """In the gallery: into the ring, blue from the centre to its socket, green out of the
    way of red."""
    s.click(*DOORS["chips"])
    s.step("chips-start")
    slide(s, "c", "se")
    slide(s, "n", "nw")
    s.step("chips-two-slid")


def chips_finish(s):
    """In the ring with two chips slid: green to its socket, red through the centre to its
    own; solved, back in the gallery."""
    slide(s, "nw", "sw")
    slide(s, "s", "c")
    slide(s, "c", "n")
    s.step("gallery-ninth")


def flap_solve(s):
    """In the gallery: into the stone flaps; the first stone pushes the second to the end of
    its row, the third goes up, the fourth left; solved, back in the gallery."""
    s.click(*DOORS["flap"])
    s.step("flap-start")
    for cell in [(0, 0), (1, 0), (2, 0)]:
        s.click(*CELL(*cell))
        time.sleep(0.4)               # the slide (0.25 s) ends before the next click
    s.step("flap-pushed")
    for cell in [(0, 3), (0, 2), (4, 3), (3, 3)]:
        s.click(*CELL(*cell))
        time.sleep(0.4)
    s.step("gallery-ninth")


def pipes_skip(s):
    """In the gallery: into the pipe bench; its skip charges in four seconds and lays the
    tiles home; back in the gallery."""
    s.click(*DOORS["pipes"])
    s.step("pipes-open")
    s.step("skip-charged")
    s.click(964, 692)
    s.step("gallery-ninth")


def run(s, pd):
    s.probe("add-player", "tester")
    pd.open_chapters(s, 3)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    chips_first_two(s)
    chips_quit_and_resume(s)
    chips_finish(s)
    flap_solve(s)
    pipes_skip(s)
    s.quit()
    if s.args.refresh:
        return
    flags = s.saved()["flags"]
    for state in ("minigame_shift_chips", "minigame_stone_flap", "minigame_pipes"):
        if state + "_complete" not in flags:
            raise pd.GameError(f"flag {state}_complete missing from the save: {sorted(flags)}")
        got = s.section(state, "complete:bool")
        if got.get("complete") != "1":
            raise pd.GameError(f"{state}: complete is {got.get('complete')}, expected 1")


def register(pd):
    ring = pd.Region(262, 130, 500, 480)          # the ring of sockets with its chips
    grid = pd.Region(292, 180, 440, 360)          # the stone flaps' grid
    bench = pd.Region(160, 200, 720, 95)          # the pipe bench's top (tiles are shuffled)
    alcove = pd.Region(140, 340, 200, 130)        # the gallery's ninth alcove
    pd.CHECKS["chips-start"] = [(ring, pd.ref("pipes_chips_flap_ring_start"))]
    pd.CHECKS["chips-two-slid"] = [(ring, pd.ref("pipes_chips_flap_ring_two_slid"))]
    pd.CHECKS["gallery-ninth"] = [(alcove, pd.ref("pipes_chips_flap_alcove"))]
    pd.CHECKS["flap-start"] = [(grid, pd.ref("pipes_chips_flap_grid_start"))]
    pd.CHECKS["flap-pushed"] = [(grid, pd.ref("pipes_chips_flap_grid_pushed"))]
    pd.CHECKS["pipes-open"] = [(bench, pd.ref("pipes_chips_flap_bench"))]
    pd.SCENARIOS["pipes_chips_flap"] = lambda s: run(s, pd)


def chips_quit_and_resume(s):
    """Quit in the ring and started again: Play goes on in the ring, the chips where they
    were."""
    s.quit()
    s.start_to_menu()
    s.press_play()                    # Play
    s.step("chips-two-slid")


def route(s, pd):
    """From the gallery: two chips slid, the quit and resume, the ring finished, the flaps
    solved and the pipe bench skipped; each ends back at the gallery's ninth alcove."""
    chips_first_two(s)
    chips_quit_and_resume(s)
    chips_finish(s)
    flap_solve(s)
    pipes_skip(s)
