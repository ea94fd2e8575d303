"""match3_swap  the swap match-three room off the gallery (alcove 8): its board framed by the
form picture's shape with ice and dirt, the hint on request, the skip, and the completion kept
in the save while the room itself never saves.
`route` plays the same from the gallery and ends back in it, checked at alcove 8."""

# The board lies at (288, 120), 8 x 7 cells of 56; the chips are drawn at random, so only what
# covers no chip is compared: the frame pieces outside the cells and the nearly opaque ice.
BOARD_BOTTOM = (280, 512, 464, 8)       # the bottom edge under the full bottom row
BOARD_RIGHT = (736, 112, 8, 408)        # the right edge, corners included
ICE = (512, 176, 56, 56)                # cell (4, 1): ice
NOTCH = (288, 112, 120, 64)             # the top-left notch: its edges and inner corners
HINT_NOTE = (76, 356, 140, 40)          # "Try that move" beside the Hint button
PLAQUE = (885, 257)                     # the gallery's plaque in alcove 8
HINT_BUTTON = (146, 324)
SKIP = (924, 626, 90, 110)              # the skip's lamps and button (no reset button here)


def open_match3swap(s):
    """From the gallery: the swap room with its board built and the game started."""
    s.click(*PLAQUE)
    s.step("match3swap")


def ask_match3swap_hint(s):
    """In the swap room: the Hint button; the arrow shows over the board with its note."""
    s.click(*HINT_BUTTON)
    s.step("match3swap-hint")


def skip_match3swap(s, back="gallery"):
    """In the swap room: waits for the skip's charge (eight seconds under the test settings),
    skips, and is back in the gallery (the step back names what is compared there)."""
    s.step("match3swap-skip-charged")
    s.click(964, 692)
    s.step(back)


def run_match3swap(s, pd):
    s.game.settings_override = pd.test_settings("match3swap_skip")
    s.probe("add-player", "tester")
    pd.open_chapters(s, 2)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    open_match3swap(s)
    ask_match3swap_hint(s)
    skip_match3swap(s)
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
    pd.REFRESH_SETTLE["match3swap-skip-charged"] = 10.0   # the test settings' 8 s skip
    pd.CHECKS["match3swap-skip-charged"] = [(pd.Region(*SKIP), pd.ref("match3_swap_skip_charged"))]
    pd.CHECKS["match3swap-alcove"] = [(pd.Region(785, 192, 200, 130), pd.ref("match3_swap_alcove"))]
    pd.SCENARIOS["match3_swap"] = lambda s: run_match3swap(s, pd)


def route(s, pd):
    """From the gallery: the board, the hint, the charged skip; back in the gallery, whose
    alcove 8 is checked (other alcoves' lamps may be lit by then)."""
    open_match3swap(s)
    ask_match3swap_hint(s)
    skip_match3swap(s, back="match3swap-alcove")
