"""match3_collapse  the attic offers the collapse board: a new game climbs to the attic, whose
"Match 3" button (main GUI) opens the board of the attic's game; three known tiles are clicked
(groups of three or more alike collapse, the tiles above fall and new ones drop in) and the
moves counter shows what is left. Quitting on the board resumes in the attic: the save's
location is the attic and the board's state writes no section.
`route` does the same from the hall (before the attic's scene is played) and goes back down."""

MATCH3_BUTTON = (964, 627)            # the GUI's "Match 3" button over the hint
# Tiles of the seeded board: (column, row) -> the centre of its cell.
TILE = lambda c, r: (296 + 72 * c + 36, 120 + 72 * r + 36)
# A group of seven rubies, then five rubies on the left (untouched by the first fall), then a
# pair of rubies at the bottom right, too small: two moves spent of twelve.
CLICKS = [TILE(3, 3), TILE(0, 3), TILE(5, 5)]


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
        s.click(*where)
        s.step(f"m3-click-{i + 1}")


def run_match3_collapse(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    enter_attic(s, pd)
    open_collapse_board(s, pd)
    collapse_three(s, pd)
    quit_on_board_saved_attic(s, pd)
    try:
        s.section("minigame_match3_collapse")
    except pd.GameError:
        return
    raise pd.GameError("the save has a section for the collapse game")


def register(pd):
    board = pd.Region(296, 120, 432, 432, allowed=0.03)
    moves = pd.Region(60, 172, 180, 56)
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
    s.step("hall")
