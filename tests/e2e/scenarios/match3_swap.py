"""match3_swap  the swap match-three room off the gallery (alcove 8): its board framed by the
form picture's shape with ice and dirt, the hint on request and the hinted move made by clicking
the two chips under its arrow, then the game played to its end by hand: the board (dealt from a fixed seed by the test settings, so every run plays the same one)
is read from the screen and each swap chosen that lines up chips under the key (any line when
none does), until the key has come down to the bottom row and is collected;
the completion is kept in the save while the room itself never saves.
`route` opens the board and asks for the hint as here, then skips (its test settings charge
the skip in eight seconds), and ends back in the gallery, checked at alcove 8."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import screen  # noqa: E402

# The board lies at (288, 120), 8 x 7 cells of 56; the comparisons stay with what covers no
# chip (the play reads the chips themselves): the frame pieces outside the cells and the nearly opaque ice.
BOARD_BOTTOM = (280, 512, 464, 8)       # the bottom edge under the full bottom row
BOARD_RIGHT = (736, 112, 8, 408)        # the right edge, corners included
ICE = (512, 176, 56, 56)                # cell (4, 1): ice
NOTCH = (288, 112, 120, 64)             # the top-left notch: its edges and inner corners
HINT_NOTE = (76, 356, 140, 40)          # "Try that move" beside the Hint button
PLAQUE = (885, 257)                     # the gallery's plaque in alcove 8
HINT_BUTTON = (146, 324)
# The game's word of a board at rest (the trace's topic and its line): it takes clicks.
AT_REST = ("match3: the board ", "match3: the board takes clicks")


def open_match3swap(s):
    """From the gallery: the swap room with its board built and the game started."""
    s.click(*PLAQUE)
    s.step("match3swap")


def ask_match3swap_hint(s):
    """In the swap room: the Hint button; the arrow shows over the board with its note."""
    mark = s.game.trace_mark()
    s.click(*HINT_BUTTON)
    if not s.args.refresh:            # the game's word first: the arrow moves over the board
        s.game.wait_trace("match3: the hint shows the swap of ", mark)
    s.step("match3swap-hint")
    return mark


def hinted_swap(s, pd, mark):
    """The swap the hint shows, as the game's trace tells it: ((c, r), (x, y))."""
    for line in reversed(s.game.trace_since(mark)):
        if line.startswith("match3: the hint shows the swap of "):
            numbers = [int(n) for n in line.replace("(", " ").replace(")", " ")
                       .replace(",", " ").split() if n.isdigit()]
            return (numbers[0], numbers[1]), (numbers[2], numbers[3])
    raise pd.GameError(f"the game did not tell which swap the hint shows{s.game.events_told()}")


def play_hinted_swap(s, pd, mark):
    """The two chips under the hint's arrow, clicked at once: the arrow lies over both, and
    each press must still reach its chip; the swap is made and the board changes."""
    (c, r), (x, y) = hinted_swap(s, pd, mark)
    print(f"match3_swap: the hinted move ({c}, {r}) with ({x}, {y})", flush=True)
    for cell, expected in (((c, r), "selected"), ((x, y), "swapped")):
        seen = click_chip(s, pd, cell)
        if seen != expected:
            raise pd.GameError(f"the hinted chip at {cell} under the hint's arrow: expected it "
                               f"{expected}, the game told {seen or 'no press on the board'}; "
                               f"see {s.game.screenshot('match3swap-hinted-failed')}"
                               f"{s.game.events_told()}")


COLS, ROWS, CELL = 8, 7, 56
# The middle of each kind of chip as it shows on its cell (the key is half transparent).
KINDS = {"ruby": (222, 54, 64), "emerald": (54, 184, 94), "sapphire": (64, 114, 231),
         "topaz": (241, 193, 44), "amethyst": (164, 84, 212), "key": (157, 128, 67)}


def kind_of(rgb):
    """The kind of chip a cell's middle shows; None for an empty cell, ice or a chip in
    motion."""
    best, dist = None, 1e9
    for kind, ref in KINDS.items():
        d = sum((a - b) ** 2 for a, b in zip(rgb, ref))
        if d < dist:
            best, dist = kind, d
    return best if dist < 45 ** 2 else None


def read_swap_board(s, pd):
    """The board as rows of kinds, as it shows now."""
    area = pd.Region(288, 120, COLS * CELL, ROWS * CELL)
    return [[kind_of(rgb) for rgb in row] for row in screen.cell_colours(s.game, area, COLS, ROWS)]


def lines(board):
    """The cells of every line of three or more alike chips (the key never lines up)."""
    out = set()
    for r in range(ROWS):
        for c in range(COLS):
            kind = board[r][c]
            if kind in (None, "key"):
                continue
            for dc, dr in ((1, 0), (0, 1)):
                run = [(c, r)]
                while True:
                    x, y = run[-1][0] + dc, run[-1][1] + dr
                    if x < COLS and y < ROWS and board[y][x] == kind:
                        run.append((x, y))
                    else:
                        break
                if len(run) >= 3:
                    out.update(run)
    return out


# The cells that hold no chip: the top-left notch outside the level's form, and its hole. A
# chip never falls through the hole: the key above it stays there until swapped aside.
UNPLAYABLE = {(0, 0), (1, 0), (0, 1), (5, 2)}


def reach(c, r):
    """The lowest row the key at (c, r) can fall to straight down."""
    while r + 1 < ROWS and (c, r + 1) not in UNPLAYABLE:
        r += 1
    return r


def best_swap(board, avoid=()):
    """The swap that brings the key furthest down: the key kept where it can fall to the
    bottom row (swapped aside from above the hole), then the key swapped down or chips under
    it lined up, then the lowest swap; None when no swap makes a line."""
    key = next(((c, r) for r in range(ROWS) for c in range(COLS) if board[r][c] == "key"), None)
    best, score = None, None
    for r in range(ROWS):
        for c in range(COLS):
            for dc, dr in ((1, 0), (0, 1)):
                x, y = c + dc, r + dr
                if x >= COLS or y >= ROWS or board[r][c] is None or board[y][x] is None:
                    continue
                if ((c, r), (x, y)) in avoid:
                    continue
                after = [row[:] for row in board]
                after[r][c], after[y][x] = after[y][x], after[r][c]
                gone = lines(after)
                if not gone:
                    continue
                value = (False, 0, y)
                if key:
                    k = key
                    if key in ((c, r), (x, y)):
                        k = (x, y) if key == (c, r) else (c, r)
                    low = reach(*k)
                    drop = sum(1 for (gx, gy) in gone if gx == k[0] and k[1] < gy <= low)
                    value = (low == ROWS - 1, k[1] + drop, y)
                if score is None or value > score:
                    best, score = ((c, r), (x, y)), value
    return best


def cell_centre(c, r):
    return 288 + CELL * c + CELL // 2, 120 + CELL * r + CELL // 2


def back_in(s, pd, back):
    return s.game.showing(pd.CHECKS[back])


def settled_board(s, pd, back, unlike=None, moved=None):
    """The board once the game tells that it takes clicks (at rest: nothing moving or left to
    judge; with `moved`, a trace mark from before a swap, told since it) and it has shown
    alike over three reads in a row since (the last chips' bursts fade over it a while; with
    `unlike`, a board other than that one); None once the room has given way to the
    gallery."""
    return screen.read_until_stable(s.game, lambda: read_swap_board(s, pd), "the swap board",
                                    reads=3, every=0.15, timeout=30,
                                    complete=None if unlike is None else lambda b: b != unlike,
                                    gone=lambda: back_in(s, pd, back),
                                    at_rest=(*AT_REST, moved))


def click_chip(s, pd, cell):
    """Clicks the chip of a cell once the game tells that the board takes clicks (it looks
    still a while before its last chip has stopped), and returns what the game made of the
    press, as its trace tells it: "selected", "swapped" (with the chip selected before),
    "refused" (a swap that lines nothing up) or "unselected". A press the board did not take
    (it had begun to move again) is made again; None after three such presses."""
    x, y = cell_centre(*cell)
    outcomes = (("match3: swap of ", "swapped"), ("match3: the swap of ", "refused"),
                (f"match3: ({cell[0]}, {cell[1]}) selected", "selected"),
                ("match3: (", "unselected"))
    for _ in range(3):
        s.game.wait_state(*AT_REST)
        mark = s.game.trace_mark()
        s.click(x, y)
        s.game.wait_trace(f"click ({x}, {y}) ", mark)
        told = s.game.trace_since(mark)
        for prefix, outcome in outcomes:
            if any(line.startswith(prefix) for line in told):
                return outcome
    return None


def play_match3swap(s, pd, back="gallery"):
    """In the swap room: swaps chosen from the board as it shows until the key is collected
    and the room gives way to the gallery (the step back names what is compared there). Each
    click is seen taken before the next: the chip's selection, then the swap. The won board
    stays in view about 1.5 s before the room leaves (the trace)."""
    mark = s.game.trace_mark()
    board = settled_board(s, pd, back)
    # Swaps that left the board as it was (a chip misread): tried again only once the board
    # has changed.
    unchanged = set()
    swaps = 0
    # A guard only: the test's dealt board is won in a handful of swaps.
    while board is not None and swaps < 150:
        # the won board stays in view, input locked, before the room gives way: no more moves
        if any(line.startswith("minigame 'minigame_match3swap' complete")
               for line in s.game.trace_since(mark)):
            break
        swap = best_swap(board, unchanged)
        if swap is None and unchanged:
            unchanged = set()         # every move tried: try them again
            continue
        if swap is None:
            # No line to make among the chips as they show: the game deals a stuck board
            # afresh, so wait for it to change.
            print("match3_swap: no swap on the board as read; waiting for a change", flush=True)
            board = settled_board(s, pd, back, unlike=board)
            continue
        swaps += 1
        (c, r), (x, y) = swap
        print(f"match3_swap: move {swaps}: ({c}, {r}) with ({x}, {y})", flush=True)
        moved = s.game.trace_mark()
        first = click_chip(s, pd, (c, r))
        # A chip left selected by a refused swap swaps with the first chip when they are
        # neighbours (the board has changed: it is read again); a refused one leaves the
        # first chip selected, as a plain selection does.
        second = click_chip(s, pd, (x, y)) if first in ("selected", "refused") else first
        if second is None:
            raise pd.GameError(f"the swap of ({c}, {r}) with ({x}, {y}) was not taken: "
                               f"expected the game to tell the chips selected and swapped, it "
                               f"took no press on the board; see "
                               f"{s.game.screenshot('match3swap-click-failed')}"
                               f"{s.game.events_told()}")
        before, board = board, settled_board(s, pd, back,
                                             moved=moved if second == "swapped" else None)
        unchanged = unchanged | {swap} if second != "swapped" or board == before else set()
    s.step(back)
    s.solved_shown("minigame_match3swap", mark)


def run_match3swap(s, pd):
    s.game.settings_override = pd.test_settings("swap_dealt")
    s.probe("add-player", "tester")
    pd.open_chapters(s, 2)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    open_match3swap(s)
    mark = ask_match3swap_hint(s)
    play_hinted_swap(s, pd, mark)
    play_match3swap(s, pd)
    s.quit()
    flags = s.saved()["flags"]
    if "minigame_match3swap_complete" not in flags:
        raise pd.GameError(f"the save lacks minigame_match3swap_complete: {sorted(flags)}")
    # The room's game never writes a section of its own.
    try:
        s.section("minigame_match3swap")
    except pd.GameError:
        return
    raise pd.GameError("the save has a section for the swap game")


def register(pd):
    board = [(pd.Region(*BOARD_BOTTOM), pd.ref("match3_swap_bottom")),
             (pd.Region(*BOARD_RIGHT), pd.ref("match3_swap_right")),
             (pd.Region(*ICE), pd.ref("match3_swap_ice")),
             (pd.Region(*NOTCH, allowed=0.05), pd.ref("match3_swap_notch"))]
    pd.CHECKS["match3swap"] = board
    # The hint's arrow is drawn over whichever move it picks (at random among the moves), so
    # with it on screen only the board's outer edges and the note are compared.
    pd.CHECKS["match3swap-hint"] = board[:2] + [(pd.Region(*HINT_NOTE), pd.ref("match3_swap_hint"))]
    pd.REFRESH_SETTLE["match3swap-skip-charged"] = 10.0
    pd.CHECKS["match3swap-skip-charged"] = [(pd.Region(924, 626, 90, 110),
                                             pd.ref("match3_swap_skip_charged"))]
    pd.CHECKS["match3swap-alcove"] = [(pd.Region(785, 192, 200, 130), pd.ref("match3_swap_alcove"))]
    pd.SCENARIOS["match3_swap"] = lambda s: run_match3swap(s, pd)


def skip_match3swap(s, back):
    """In the swap room: waits for the skip's charge (eight seconds under the route's test
    settings), skips, and is back in the gallery once the skipped board has shown. The charge
    counts the game's time, which falls far behind the clock where frames come slowly (with
    the hint's arrow over the board, eight seconds of play took forty by the clock on a
    loaded machine): the game's word of it is waited for that long."""
    s.skip_charged("match3swap-skip-charged", "minigame_match3swap", timeout=90)
    mark = s.game.trace_mark()
    s.click(964, 692)
    s.step(back)
    s.solved_shown("minigame_match3swap", mark)


def route(s, pd):
    """From the gallery: the board, the hint, the charged skip (the game played by hand is this
    scenario's); back in the gallery, whose alcove 8 is checked (other alcoves' lamps may be lit
    by then)."""
    open_match3swap(s)
    ask_match3swap_hint(s)
    skip_match3swap(s, back="match3swap-alcove")
