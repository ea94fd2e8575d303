"""match3_collapse  the attic offers the collapse board: a new game climbs to the attic, whose
"Match 3" button (main GUI) opens the board of the attic's game; three known tiles are clicked
(groups of three or more alike collapse, the tiles above fall and new ones drop in under the
board's top edge: nothing above the board changes while they fall) and the moves counter shows
what is left. Tasks opened over the board holds the click on a tile under
it, and Escape closes it. Then the board is played out of moves (groups read from the
screen: rubies and emeralds, stars only where nothing else is left and never a third time): it
starts again as it began, its counters back at 12
moves and no star. Quitting on the board resumes in the attic: the save's location is the
attic. Started again, the board is played to a win (star groups, else the fall that brings
stars together), its counter read at two stars, and the third star group brings the attic
back; opened again, the won board is laid out won. The save holds the attic board's win
(not the clock room's) and the board's state writes no section.
`route` does the same from the hall (before the attic's scene is played) and goes back down."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import screen  # noqa: E402
from harness import scaled  # noqa: E402

MATCH3_BUTTON = (964, 627)            # the GUI's "Match 3" button over the hint
# Tiles of the seeded board: (column, row) -> the centre of its cell.
TILE = lambda c, r: (296 + 72 * c + 36, 120 + 72 * r + 36)
# A group of six rubies in the middle, then the emeralds of the fifth row (joined by those the
# first fall brings down), then the lone emerald at the bottom right, too small: two moves
# spent of twelve.
CLICKS = [TILE(3, 3), TILE(0, 4), TILE(5, 5)]


def enter_attic(s, pd):
    """From the hall as a new game shows it: up the ladder into the attic."""
    s.click(75, 290)                  # the ladder at the hall's left wall
    s.step("attic")


def open_collapse_board(s, pd):
    """From the attic: the Match 3 button goes to the board, which starts at once."""
    s.click(*MATCH3_BUTTON)
    s.step("m3-board")


def collapse_three(s, pd):
    for i, where in enumerate(CLICKS):
        if i == 0:
            click_heading_kept(s, pd, where, f"m3-click-{i + 1}")
        else:
            s.click(*where)
        s.step(f"m3-click-{i + 1}")


def click_heading_kept(s, pd, where, step, timeout=20):
    """Clicks a group and watches what lies above the board (the heading and the board's
    frame) as fast as the screen allows until the step's board shows: the new tiles fall in
    under the board's top edge, so nothing of that strip may change meanwhile."""
    before = s.game.grab(os.path.join(s.game.scratch, "heading.png"), HEADING)
    s.click(*where)
    if s.args.refresh:
        return
    deadline = time.time() + scaled(timeout)
    samples = 0
    while not s.game.showing(pd.CHECKS[step]):
        samples += 1
        differs = s.game.matches(HEADING, before)
        if differs > HEADING.limit:
            shot = s.game.screenshot("m3-tile-over-heading-failed")
            raise pd.GameError(f"a collapse's new tiles fall in under the board's top edge: "
                               f"expected {HEADING.geometry} above the board to stay as it was, "
                               f"sample {samples} saw {differs} pixels changed (at most "
                               f"{HEADING.limit}); see {shot}")
        if time.time() > deadline:
            raise pd.GameError(f"step '{step}' not shown within {scaled(timeout):.0f} s after "
                               f"the click at {where}; see "
                               f"{s.game.screenshot(step + '-failed')}")


TASKS_BUTTON = (676, 750)
UNDER_TASKS = TILE(2, 5)              # a tile under the tasks board's empty lower half


def tasks_over_board(s, pd):
    """The GUI's windows stand over the board as over any room: with Tasks open, a click on
    a tile under it is the board's (no tile takes it, no move is spent), and Escape closes the
    tasks board; the board is then as it was."""
    s.click_taken(*TASKS_BUTTON, "btn_tasks")
    mark = s.game.trace_mark()
    s.click(*UNDER_TASKS)
    if not s.args.refresh:
        line = s.game.wait_trace("click (", mark)
        if "taken by no object" not in line:
            raise pd.GameError(f"a click over the tasks board on the collapse board: the game "
                               f"told '{line}', expected no object to take it"
                               f"{s.game.events_told()}")
    mark = s.game.trace_mark()
    s.game.key("Escape")
    if not s.args.refresh:
        s.game.wait_trace("escape: ", mark)
        told = [e for e in s.game.trace_since(mark) if e.startswith("escape: ")]
        pd.expect("what Escape over the tasks board on the collapse board did", told,
                  ["escape: the close button of 'tasks_board'"])
    s.step("m3-click-3")              # the tasks board gone, the board and its moves as they were


# What a cell's middle looks like: the board's four kinds (a star, a stone, an emerald, a ruby).
def kind_of(r, g, b):
    if r > 200 and g > 170 and b < 130:
        return "star"
    if abs(r - g) < 15 and abs(g - b) < 15 and 70 < r < 140:
        return "stone"
    if g > 170 and r < 120:
        return "emerald"
    if r > 190 and g < 110:
        return "ruby"
    return None


def read_board(s, pd, timeout=20):
    """The board as rows of kinds once it has settled (every cell a known kind, the same in
    two reads a moment apart)."""
    return screen.read_until_stable(
        s.game, lambda: [[kind_of(*rgb) for rgb in row]
                         for row in screen.cell_colours(s.game, BOARD, 6, 6)],
        "the collapse board", reads=2, every=0.25, timeout=timeout,
        complete=lambda board: all(all(row) for row in board))


def groups(board):
    """Every group of three or more alike tiles (stones never collapse): [(kind, cells)]."""
    seen, out = set(), []
    for r in range(6):
        for c in range(6):
            kind = board[r][c]
            if (c, r) in seen or kind in (None, "stone"):
                continue
            cells, stack = [], [(c, r)]
            seen.add((c, r))
            while stack:
                x, y = stack.pop()
                cells.append((x, y))
                for nx, ny in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
                    if 0 <= nx < 6 and 0 <= ny < 6 and (nx, ny) not in seen \
                            and board[ny][nx] == kind:
                        seen.add((nx, ny))
                        stack.append((nx, ny))
            if len(cells) >= 3:
                out.append((kind, cells))
    return out


def after_collapse(board, cells):
    """The board once the group has gone and the tiles above have fallen (what drops in from
    above is unknown: None)."""
    gone = set(cells)
    out = [[None] * 6 for _ in range(6)]
    for c in range(6):
        column = [board[r][c] for r in range(6) if (c, r) not in gone]
        for i, kind in enumerate(reversed(column)):
            out[5 - i][c] = kind
    return out


def star_promise(board):
    """How near the stars of a board stand to a group: the largest star group's size."""
    best = 0
    for kind, cells in groups([[k if k == "star" else None for k in row] for row in board]) \
            or []:
        best = max(best, len(cells))
    stars = [[k == "star" for k in row] for row in board]
    for r in range(6):
        for c in range(6):
            if stars[r][c]:
                n = sum(1 for x, y in ((c + 1, r), (c, r + 1))
                        if x < 6 and y < 6 and stars[y][x])
                best = max(best, 1 + n)
    return best


def collapse(s, pd, board, cells):
    """Clicks a group and waits until the board has changed and settled again (a click that
    came before the board took input again is repeated)."""
    c, r = cells[0]
    for _ in range(4):
        s.click(*TILE(c, r))
        deadline = time.time() + scaled(6)
        while time.time() < deadline:
            now = read_board(s, pd)
            if now != board:
                return now
        # the board never changed: the click came too early
    raise pd.GameError(f"the group at {cells[0]} did not collapse; "
                       f"see {s.game.screenshot('m3-no-collapse')}")


def play_out_of_moves(s, pd, moves):
    """Spends the moves left on rubies and emeralds, and on stars only where no other group is
    left and never on a third star group: the last move fails the game and the board starts
    again as it began."""
    board = read_board(s, pd)
    stars = 0
    for left in range(moves, 0, -1):
        found = groups(board)
        plain = [g for g in found if g[0] != "star"]
        if not plain and stars < 2:
            plain = [g for g in found if g[0] == "star"]
        if not plain:
            raise pd.GameError(f"no group to spend a move on with {left} moves left; "
                               f"see {s.game.screenshot('m3-no-plain')}")
        if left == 1:
            s.step(f"m3-one-move-{stars}")
            s.click(*TILE(*plain[0][1][0]))
            return
        board = collapse(s, pd, board, plain[0][1])
        stars += plain[0][0] == "star"


def play_to_win(s, pd, moves):
    """Collapses a star group whenever there is one, else the group whose fall brings the
    stars nearest to a group; the third star group ends the game in the attic."""
    board = read_board(s, pd)
    stars = 0
    for left in range(moves, 0, -1):
        found = groups(board)
        star_groups = [g for g in found if g[0] == "star"]
        if star_groups:
            if stars == 2:
                s.step("m3-two-stars")
                mark = s.game.trace_mark()
                s.click(*TILE(*star_groups[0][1][0]))
                s.step("attic")
                # the won board stays in view before it leaves
                s.solved_shown("minigame_match3_collapse", mark)
                return
            board = collapse(s, pd, board, star_groups[0][1])
            stars += 1
            continue
        if not found:
            raise pd.GameError(f"no group to collapse; see {s.game.screenshot('m3-stuck')}")
        best = max(found, key=lambda g: star_promise(after_collapse(board, g[1])))
        board = collapse(s, pd, board, best[1])
    raise pd.GameError(f"{moves} moves did not win the board; "
                       f"see {s.game.screenshot('m3-not-won')}")


def run_match3_collapse(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    enter_attic(s, pd)
    open_collapse_board(s, pd)
    collapse_three(s, pd)
    tasks_over_board(s, pd)
    play_out_of_moves(s, pd, 10)
    s.step("m3-restarted")            # the board as it began, 12 moves, no star
    quit_on_board_saved_attic(s, pd)
    # Started again: the same board played to a win.
    s.start_to_menu()
    s.press_play()                    # Play: the attic, where quitting on the board left it
    s.step("attic")
    open_collapse_board(s, pd)
    play_to_win(s, pd, 12)
    won_stays_won(s, pd)
    s.quit()
    saved = s.saved()
    s.expect_flags_saved("minigame_match3_collapse_hog_attic_complete")
    if "clock_room_tiles_won" in saved["flags"]:
        raise pd.GameError("the attic's win marked the clock room's board won too")
    try:
        s.section("minigame_match3_collapse")
    except pd.GameError:
        return
    raise pd.GameError("the save has a section for the collapse game")


def won_stays_won(s, pd):
    """Back in the attic after the win, its Match 3 opens the board again: the board is laid
    out won (the game tells it), not dealt afresh."""
    mark = s.click_taken(*MATCH3_BUTTON, "btn_match3")
    if not s.args.refresh:
        s.game.wait_trace("minigame 'minigame_match3_collapse': the board of 'hog_attic' is won",
                          mark, timeout=30)


BOARD = None
HEADING = None


def register(pd):
    global BOARD, HEADING
    BOARD = pd.Region(296, 120, 432, 432)
    # above the board: the heading and the board's frame, down to the first row of tiles
    HEADING = pd.Region(282, 30, 460, 90, allowed=0.002)
    board = pd.Region(296, 120, 432, 432, allowed=0.03)
    moves = pd.Region(60, 172, 180, 56)
    stars = pd.Region(60, 302, 180, 56)
    # the counters: one move left with the stars spent so far (before the losing move); 12 and
    # no star once the board has started again; two stars before the winning one
    for n in range(3):
        pd.CHECKS[f"m3-one-move-{n}"] = [(moves, pd.ref("match3_collapse_moves_1")),
                                         (stars, pd.ref(f"match3_collapse_stars_{n}"))]
    pd.CHECKS["m3-restarted"] = [(board, pd.ref("match3_collapse_board")),
                                 (moves, pd.ref("match3_collapse_moves_12")),
                                 (stars, pd.ref("match3_collapse_stars_0"))]
    pd.CHECKS["m3-two-stars"] = [(stars, pd.ref("match3_collapse_stars_2"))]
    pd.CHECKS["m3-board"] = [(board, pd.ref("match3_collapse_board"))]
    pd.CHECKS["m3-click-1"] = [(board, pd.ref("match3_collapse_click1"))]
    pd.CHECKS["m3-click-2"] = [(board, pd.ref("match3_collapse_click2"))]
    pd.CHECKS["m3-click-3"] = [(board, pd.ref("match3_collapse_click3")),
                               (moves, pd.ref("match3_collapse_moves"))]
    pd.SCENARIOS["match3_collapse"] = lambda s: run_match3_collapse(s, pd)


def quit_on_board_saved_attic(s, pd):
    """Quits on the board: the save's location is the board's origin, the attic."""
    s.quit()
    saved = s.saved()
    if saved.get("current_location") != "hog_attic":
        raise pd.GameError(f"quitting on the board saved location {saved.get('current_location')}")


def route(s, pd):
    """From the hall, before the attic's scene is played (a complete scene offers no board):
    the board, three clicks, a quit on the board; started again, Play resumes in the attic
    with its list as it was; down to the hall."""
    enter_attic(s, pd)
    open_collapse_board(s, pd)
    collapse_three(s, pd)
    quit_on_board_saved_attic(s, pd)
    s.start_to_menu()
    s.press_play()
    s.step("attic")
    s.click(511, 734)                 # the mat: down the ladder
    s.step("door-open")               # the hall, its door opened by the tutorial's first steps
