"""stones_towertop  the two rooms of the gallery's tenth alcove. Stones: the red stone picked
(its ring, the one socket it can reach and the bent path lit), then the four fixed moves, the
first along the bent path, each awaited; solved, back in the gallery. Towertop: the three fixed
swaps (across the bottom edge, to the left, to the right), each turn awaited and compared (both
pieces exactly on their triangles); solved, back in the gallery. Each solved room stays in view
about 1.5 s before it leaves (the trace's completion to its switch). The save holds both
completions. `route` plays both rooms from the gallery and ends back in it."""

DOORS = {"stones": (409, 405), "towertop": (501, 405)}
# Socket centres of the stone paths (locations/stones_room): 90-pixel sockets.
SOCKET = [(335, 215), (512, 215), (689, 215), (335, 395), (512, 395), (689, 395), (512, 575)]
# The moves that solve the stones, (from, to): red round the bent path, then up; green and
# blue straight up.
STONE_MOVES = [(6, 3), (3, 0), (4, 1), (5, 2)]
# Points inside each triangle of the tower top (1..9, row by row from the apex).
TRIANGLE = {1: (512, 269), 2: (452, 373), 3: (512, 339), 4: (572, 373), 5: (392, 477),
            6: (452, 443), 7: (512, 477), 8: (572, 443), 9: (632, 477)}
# The swaps that solve the tower top: (selected triangle, neighbour clicked second).
TOWER_SWAPS = [(1, 3), (7, 6), (8, 9)]


def stones_pick(s):
    """In the gallery: into the stone paths; the red stone on the bottom socket picked."""
    s.click(*DOORS["stones"])
    s.step("stones-open")
    s.click(*SOCKET[6])
    s.step("stones-picked")


def stones_solve(s, picked=True):
    """The four moves, each awaited (the first picks nothing again when the red stone is
    picked already); solved, back in the gallery."""
    for n, (start, end) in enumerate(STONE_MOVES, start=1):
        if n > 1 or not picked:
            s.click(*SOCKET[start])
        mark = s.game.trace_mark()
        s.click(*SOCKET[end])
        if n < len(STONE_MOVES):
            s.step(f"stones-move{n}")
    s.step("gallery-tenth-stones")
    s.solved_shown("minigame_stones", mark)


def towertop_solve(s):
    """In the gallery: into the tower top; the three swaps, each turn awaited; solved, back in
    the gallery."""
    s.click(*DOORS["towertop"])
    s.step("towertop-open")
    for n, (first, second) in enumerate(TOWER_SWAPS, start=1):
        s.click(*TRIANGLE[first])
        mark = s.game.trace_mark()
        s.click(*TRIANGLE[second])
        if n < len(TOWER_SWAPS):
            s.step(f"towertop-swap{n}")
    s.step("gallery-tenth-both")
    s.solved_shown("minigame_towertop", mark)


def run(s, pd):
    s.probe("add-player", "tester")
    pd.open_chapters(s, 3)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    stones_pick(s)
    stones_solve(s)
    towertop_solve(s)
    s.quit()
    if s.args.refresh:
        return
    flags = s.saved()["flags"]
    for state in ("minigame_stones", "minigame_towertop"):
        if state + "_complete" not in flags:
            raise pd.GameError(f"flag {state}_complete missing from the save: {sorted(flags)}")
        got = s.section(state, "complete:bool")
        if got.get("complete") != "1":
            raise pd.GameError(f"{state}: complete is {got.get('complete')}, expected 1")


def register(pd):
    board = pd.Region(250, 130, 524, 530)         # the stone paths' board
    tower = pd.Region(300, 180, 424, 350)         # the tower top
    alcove = pd.Region(355, 340, 200, 130)        # the gallery's tenth alcove
    pd.CHECKS["stones-open"] = [(board, pd.ref("stones_towertop_board_start"))]
    pd.CHECKS["stones-picked"] = [(board, pd.ref("stones_towertop_board_picked"))]
    for n in range(1, len(STONE_MOVES)):
        pd.CHECKS[f"stones-move{n}"] = [(board, pd.ref(f"stones_towertop_board_move{n}"))]
    pd.CHECKS["gallery-tenth-stones"] = [(alcove, pd.ref("stones_towertop_alcove_stones"))]
    pd.CHECKS["towertop-open"] = [(tower, pd.ref("stones_towertop_tower_start"))]
    for n in range(1, len(TOWER_SWAPS)):
        pd.CHECKS[f"towertop-swap{n}"] = [(tower, pd.ref(f"stones_towertop_tower_swap{n}"))]
    pd.CHECKS["gallery-tenth-both"] = [(alcove, pd.ref("stones_towertop_alcove_both"))]
    pd.SCENARIOS["stones_towertop"] = lambda s: run(s, pd)


def route(s, pd):
    """From the gallery: the stones picked and solved, the tower top solved; back at the
    gallery's tenth alcove."""
    stones_pick(s)
    stones_solve(s)
    towertop_solve(s)
