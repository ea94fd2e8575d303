"""ropes  the ropes room off the gallery: a white rope drawn from its start over three beads and
tied to its end (it scrolls), a blue rope drawn across it (the white one is cut), left by a
click on a bead, then the skip (charged in four seconds under the test settings): the board
shows its solved picture. The save holds the
rope state 99 and the puzzle's completion.
`route` solves the same from the gallery and walks back to it over the mat."""

# Centres of the board's objects (tools/demo_pictures/ropes.py lays them out).
S_W, E_W, S_B = (665, 232), (709, 280), (616, 232)
BEAD = {110: (616, 258), 111: (642, 258), 112: (665, 258), 113: (687, 258), 114: (709, 258),
        0: (188, 50)}
SKIP = (964, 692)
WHITE, BLUE = [112, 113, 114], [110, 111, 112]


def enter_ropes(s, pd):
    """From a new game to the ropes room: the gallery, then the plaque in alcove 6."""
    pd.walk_to_gallery(s)
    s.click_until("ropes-board", 455, 257)


def draw_rope(s, colour, start, beads):
    """A click on the start (the rope's tip shows on it), then the pointer onto each bead in
    turn, each time until the bead has taken the rope's colour."""
    s.click(*start, then_rest=False)
    s.step(f"ropes-{colour}-start")
    for b in beads:
        s.game.move(*BEAD[b])
        s.step(f"ropes-{colour}-{b}")


def run_ropes(s, pd):
    s.game.settings_override = pd.test_settings("ropes_skip")
    s.probe("add-player", "tester")
    pd.open_chapters(s, 2)
    s.start_to_menu()
    enter_ropes(s, pd)
    ropes_solve(s, pd)
    s.quit()
    save = s.saved()
    pd.expect("m_r_state_game", save["vars"].get("m_r_state_game"), 99)
    pd.expect("completion", "minigame_ropes_complete" in save["flags"], True)


def register(pd):
    def centre(x, y):
        return pd.Region(x - 4, y - 4, 8, 8)

    def below_centre(x, y):
        # A strip of the bead's colour that the rope's round tip and joint (on the head's
        # centre) leave free.
        return pd.Region(x - 3, y + 5, 6, 2)

    for colour, start, beads in (("w", S_W, WHITE), ("b", S_B, BLUE)):
        pd.CHECKS[f"ropes-{colour}-start"] = [(centre(*start), pd.ref(f"ropes_{colour}_start"))]
        for b in beads:
            pd.CHECKS[f"ropes-{colour}-{b}"] = [(below_centre(*BEAD[b]),
                                                 pd.ref(f"ropes_{colour}_{b}"))]
    board = pd.Region(596, 212, 128, 84)          # the white and blue end points and beads
    white = [centre(*BEAD[b]) for b in (112, 113, 114)] + [centre(*E_W)]
    pd.CHECKS["ropes-board"] = [(board, pd.ref("ropes_board"))]
    pd.CHECKS["ropes-white-tied"] = [(r, pd.ref(f"ropes_white_tied_{i}"))
                                     for i, r in enumerate(white)]
    # The blue rope's middle bead, the white beads turned plain, the white end plain again.
    cut = [centre(*BEAD[111]), centre(*BEAD[113]), centre(*BEAD[114]), centre(*E_W)]
    pd.CHECKS["ropes-white-cut"] = [(r, pd.ref(f"ropes_white_cut_{i}")) for i, r in enumerate(cut)]
    # Left: the rope's joint no longer covers the blue head.
    pd.CHECKS["ropes-blue-left"] = [(centre(*BEAD[112]), pd.ref("ropes_blue_left"))]
    pd.CHECKS["ropes-skip-charged"] = [(pd.Region(916, 620, 100, 118),
                                        pd.ref("ropes_skip_charged"))]
    # The solved picture: a red, a green, a blue and a white bead of it; the message.
    solved = [centre(276, 50), centre(484, 258), centre(616, 258), centre(550, 363)]
    pd.CHECKS["ropes-solved"] = ([(r, pd.ref(f"ropes_solved_{i}")) for i, r in enumerate(solved)]
                                 + [(pd.Region(10, 640, 300, 44), pd.ref("ropes_solved_plaque"))])
    pd.REFRESH_SETTLE["ropes-skip-charged"] = 5.0
    # Back in the gallery: alcove 6 with the ropes' plaque.
    pd.CHECKS["ropes-alcove"] = [(pd.Region(355, 192, 200, 130), pd.ref("ropes_alcove"))]
    pd.SCENARIOS["ropes"] = lambda s: run_ropes(s, pd)


def ropes_solve(s, pd):
    """On the board: the white rope drawn and tied, the blue one drawn across it (the white is
    cut) and left, then the charged skip: the solved picture."""
    draw_rope(s, "w", S_W, WHITE)
    s.click(*E_W)                     # beside the head: the rope is tied and scrolls
    s.step("ropes-white-tied")
    # Blue from its start over its own beads into the white rope, which is cut there.
    draw_rope(s, "b", S_B, BLUE)
    s.game.move(*pd.REST)
    s.step("ropes-white-cut")
    s.click(*BEAD[0])                 # a bead far from the head: the blue rope is left
    s.step("ropes-blue-left")
    s.step("ropes-skip-charged")
    s.click(*SKIP)
    s.step("ropes-solved")


def route(s, pd):
    """From the gallery: the plaque of alcove 6, the board solved as the scenario does, the mat
    back to the gallery."""
    s.click_until("ropes-board", 455, 257)
    ropes_solve(s, pd)
    s.click(512, 734)                 # the mat
    s.step("ropes-alcove")
