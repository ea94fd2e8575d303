"""pipes_chips_flap  the three puzzle rooms of the gallery's ninth alcove: two chips slid on the
ring of sockets, a restart that finds them where they were, the ring solved, the stone flaps
solved with fixed clicks, the pipe bench (dealt as one fixed round under the test settings
pipes_dealt.xml) solved by carrying each tile to its place; the save holds each state's
completion.
`route` plays the same from the gallery, its restart included, and ends back in it."""
from harness import Region

# Socket centres of the ring (locations/minigame_shift_chips).
SOCKET = {"c": (512, 370), "n": (512, 190), "ne": (668, 280), "se": (668, 460),
          "s": (512, 550), "sw": (356, 460), "nw": (356, 280)}
DOORS = {"pipes": (176, 405), "chips": (240, 405), "flap": (304, 405)}
# Cell centres of the stone flaps' grid: 80 pixels from (312, 200).
CELL = lambda c, r: (352 + 80 * c, 240 + 80 * r)
# Where a chip's markers and slides, and the stones' slides, are seen.
RING = Region(262, 130, 500, 480, allowed=0.001)
GRID = Region(292, 180, 440, 360, allowed=0.005)


def slide(s, start, end):
    """Selects the chip on one socket (its markers seen shown) and slides it to a free
    neighbour (the slide seen ended)."""
    s.click_done(*SOCKET[start], RING)
    s.click_done(*SOCKET[end], RING)


def chips_first_two(s):
    """In the gallery: into the ring, blue from the centre to its socket, green out of the
    way of red."""
    s.click(*DOORS["chips"])
    s.step("chips-start")
    slide(s, "c", "se")
    slide(s, "n", "nw")
    s.step("chips-two-slid")


def chips_finish(s, see_solved=False):
    """In the ring with two chips slid: green to its socket, red through the centre to its
    own; solved, back in the gallery. With see_solved, the last move is seen ended (red on
    its socket, the centre empty) before the room leaves."""
    slide(s, "nw", "sw")
    slide(s, "s", "c")
    if see_solved:
        s.click_done(*SOCKET["c"], RING)
        s.click(*SOCKET["n"])
        s.step("chips-solved", timeout=5)
    else:
        slide(s, "c", "n")
    s.step("gallery-ninth")


def flap_solve(s, see_solved=False):
    """In the gallery: into the stone flaps; the first stone pushes the second to the end of
    its row, the third goes up, the fourth left; solved, back in the gallery. With
    see_solved, the last slide is seen ended (every stone on its mark) before the room
    leaves."""
    s.click(*DOORS["flap"])
    s.step("flap-start")
    for cell in [(0, 0), (1, 0), (2, 0)]:
        s.click_done(*CELL(*cell), GRID)  # the slide (0.25 s) ends before the next click
    s.step("flap-pushed")
    for cell in [(0, 3), (0, 2), (4, 3)]:
        s.click_done(*CELL(*cell), GRID)
    s.click(*CELL(3, 3))              # the last stone on its mark: the room gives way
    if see_solved:
        s.step("flap-solved", timeout=5)
    s.step("gallery-ninth")


# The pipe bench's places (centres), and the clicks that solve the deal of pipes_dealt.xml
# (tiles 4, 1, 2, 3 on places 1 to 4): tile 4 taken up, laid on place 4 (tile 3 comes up), on
# place 3 (tile 2 up), on place 2 (tile 1 up), and tile 1 on the empty place 1.
PIPE_PLACE = lambda i: (317 + 130 * (i - 1), 355)
PIPES_SOLVE = [1, 4, 3, 2, 1]
PIPES_ASIDE = (512, 490)


def pipes_solve(s):
    """In the gallery: into the pipe bench as dealt; each tile carried to its own place,
    where it lights; the last one completes the bench: back in the gallery."""
    s.click(*DOORS["pipes"])
    s.step("pipes-open")
    s.step("pipes-dealt")
    for n, place in enumerate(PIPES_SOLVE):
        s.click_stay(*PIPE_PLACE(place))
        # the carried tile follows the pointer over the bench: below the places, clear of them
        s.game.move(*PIPES_ASIDE)
        if 0 < n < len(PIPES_SOLVE) - 1:
            s.step(f"pipes-lit-{place}")
    s.game.move(60, 60)
    s.step("gallery-ninth")


def run(s, pd):
    s.game.settings_override = pd.test_settings("pipes_dealt")
    s.probe("add-player", "tester")
    pd.open_chapters(s, 3)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    chips_first_two(s)
    chips_quit_and_resume(s)
    chips_finish(s, see_solved=True)
    flap_solve(s, see_solved=True)
    pipes_solve(s)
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
    # the ring's centre and north socket once the last chip has slid home, shown a moment
    # before the room leaves; below the awards' pop-up, which may show then (a refresh grabs
    # it just after the slide's time)
    pd.CHECKS["chips-solved"] = [(pd.Region(462, 158, 100, 262),
                                  pd.ref("pipes_chips_flap_ring_solved"))]
    pd.REFRESH_SETTLE["chips-solved"] = 0.6
    pd.CHECKS["gallery-ninth"] = [(alcove, pd.ref("pipes_chips_flap_alcove"))]
    pd.CHECKS["flap-start"] = [(grid, pd.ref("pipes_chips_flap_grid_start"))]
    pd.CHECKS["flap-pushed"] = [(grid, pd.ref("pipes_chips_flap_grid_pushed"))]
    # the last stone slid onto its mark and every stone lit, a moment before the room leaves
    pd.CHECKS["flap-solved"] = [(grid, pd.ref("pipes_chips_flap_grid_solved"))]
    pd.REFRESH_SETTLE["flap-solved"] = 0.4
    pd.CHECKS["pipes-open"] = [(bench, pd.ref("pipes_chips_flap_bench"))]
    # the tiles as pipes_dealt.xml lays them, and each place lit once its tile lies on it
    pd.CHECKS["pipes-dealt"] = [(pd.Region(252, 290, 520, 130), pd.ref("pipes_chips_flap_dealt"))]
    for place in (4, 3, 2):
        x, y = PIPE_PLACE(place)
        pd.CHECKS[f"pipes-lit-{place}"] = [(pd.Region(x - 55, y - 55, 110, 110),
                                            pd.ref(f"pipes_chips_flap_lit_{place}"))]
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
    and the pipe bench (dealt by the route's test settings) solved; each ends back at the
    gallery's ninth alcove."""
    chips_first_two(s)
    chips_quit_and_resume(s)
    chips_finish(s)
    flap_solve(s)
    pipes_solve(s)
