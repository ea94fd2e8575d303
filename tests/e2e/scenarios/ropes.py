"""ropes  the ropes room off the gallery: the white rope drawn from its start, three beads one by
one, then along its whole way, and tied to its end (it scrolls); a blue rope drawn across it
(the white one is cut), left by a click on its head, taken away by a click on its start; then the
four ropes drawn bead by bead and tied (white again, then blue, green and red along the ropes of
the solved picture): the puzzle is solved. The save holds the rope state 99 and the puzzle's
completion; quit there and Play, the room shows its solved board again.
`route` draws, cuts and leaves the ropes as here, then skips (its test settings charge the
skip in four seconds): the solved picture must join every start and end point to a bead of its
colour; then it walks back to the gallery over the mat."""
import importlib.util
import os
import sys
import time
import types

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import screen  # noqa: E402
from harness import hold, scaled  # noqa: E402

def board_layout():
    """The beads' centres and the solution's ropes, as the board's picture generator lays them
    out by the game's own rules (tools/demo_pictures/ropes.py, read without its drawing
    libraries): (positions, {colour: [bead, ...]}, {end point: position},
    {end point: the bead it sits beside})."""
    repo = os.path.dirname(os.path.dirname(os.path.dirname(os.path.dirname(
        os.path.abspath(__file__)))))
    stubs = {"PIL": types.ModuleType("PIL"), "demo_draw": types.ModuleType("demo_draw")}
    stubs["PIL"].ImageDraw = None
    for name in ("centred_text", "font", "gallery_mat", "new_rgba", "out_path", "save_jpg",
                 "save_png", "shaded_rect", "vertical_gradient"):
        setattr(stubs["demo_draw"], name, None)
    saved = {k: sys.modules.get(k) for k in stubs}
    sys.modules.update(stubs)
    try:
        found = importlib.util.spec_from_file_location(
            "ropes_layout", os.path.join(repo, "tools", "demo_pictures", "ropes.py"))
        gen = importlib.util.module_from_spec(found)
        found.loader.exec_module(gen)
    finally:
        for k, v in saved.items():
            if v is None:
                sys.modules.pop(k, None)
            else:
                sys.modules[k] = v
    pos = [(round(x), round(y)) for x, y in gen.layout()]
    ropes = {c: gen.ordered(gen.layout(), gen.PICTURE[c], gen.FIRST_BEAD[c]) for c in gen.PICTURE}
    points = {name: (round(pos[bead][0] + dx), round(pos[bead][1] + dy))
              for name, bead, dx, dy in gen.STARTS + gen.ENDS}
    beside = {name: bead for name, bead, _, _ in gen.STARTS + gen.ENDS}
    return pos, ropes, points, beside


# The board as the game lays it out: bead centres, the solution's ropes, the end points.
POS, ROPES, POINTS, BESIDE = board_layout()
S_W, E_W, S_B = POINTS["s_w"], POINTS["e_w"], POINTS["s_b"]
# The white rope's first beads, drawn one by one; the blue rope from its start to the first
# bead of the white rope that it reaches (the white rope is cut there).
WHITE = ROPES["w"][:3]
BLUE = [110, 111, 112, 113, 114, 115]


def bead_colour(r, g, b):
    """Which rope colour a bead's middle shows (None: grey or anything else)."""
    if b > r + 40 and b > g + 20:
        return "b"
    if g > r + 40 and g > b + 40:
        return "g"
    if r > g + 60 and r > b + 60:
        return "r"
    if r > 200 and g > 200 and b > 190:
        return "w"
    return None


def coloured(s, pd, beads, pos, colour):
    """How many of the beads, from the first on, show the rope's colour now (one grab)."""
    xs, ys = [pos[b][0] for b in beads], [pos[b][1] for b in beads]
    area = pd.Region(min(xs), min(ys) - 5, max(xs) - min(xs) + 6, max(ys) - min(ys) + 2)
    rows = screen.pixels(s.game, area)
    n = 0
    for b in beads:
        # the upper right of the bead: clear of the rope pieces and the hand pointer
        x, y = pos[b][0] + 4 - area.x, pos[b][1] - 5 - area.y
        spot = [rows[y + dy][x + dx] for dx in (0, 1) for dy in (0, 1)]
        if bead_colour(*(sum(p[i] for p in spot) / 4 for i in range(3))) != colour:
            break
        n += 1
    return n


def wait_coloured(s, pd, beads, pos, colour, timeout=1.5):
    """Polls until every bead of `beads` shows the rope's colour, or the time is up: how many,
    from the first on, do."""
    deadline = time.time() + scaled(timeout)
    while True:
        s.game.check_running()
        n = coloured(s, pd, beads, pos, colour)
        if n == len(beads) or time.time() > deadline:
            return n


def straight_on(pos, beads, done, most):
    """The beads from beads[done] on that go on the way of the step from the head
    beads[done - 1] to beads[done], at most `most`: the game follows the pointer's straight
    way between the places a frame sees, so a glide along a straight run passes over the
    rope's own beads alone, however few of its places a slow frame sees."""
    def way(a, b):
        dx, dy = pos[b][0] - pos[a][0], pos[b][1] - pos[a][1]
        if abs(dx) > abs(dy):
            return (1 if dx > 0 else -1, 0)
        return (0, 1 if dy > 0 else -1)
    first = way(beads[done - 1], beads[done])
    run = [beads[done]]
    while (len(run) < most and done + len(run) < len(beads)
           and way(run[-1], beads[done + len(run)]) == first):
        run.append(beads[done + len(run)])
    return run


def rope_head(s, colour, mark):
    """The bead the game last told the rope's head to be since the mark (it reached it, or
    stepped back to it), as its index; None when it told of none."""
    head = None
    for line in s.game.trace_since(mark):
        for told in (f"minigame_ropes: the {colour} rope reaches 'c_",
                     f"minigame_ropes: the {colour} rope steps back to 'c_"):
            if line.startswith(told):
                head = int(line[len(told):].split("'")[0])
    return head


def wait_head(s, colour, bead, mark, timeout=1.5):
    """Polls the game's word until the rope's head is the bead, or the time is up: the head
    it told of last since the mark (None: none)."""
    deadline = time.time() + scaled(timeout)
    while True:
        s.game.check_running()
        head = rope_head(s, colour, mark)
        if head == bead or time.time() > deadline:
            return head


def draw_whole_rope(s, pd, colour, beads, start, end, pos, drawn=0):
    """Clicks the start until the game tells that the rope reaches its first bead, then glides
    the pointer along the rope, a straight run of a few beads at a time, each run waited on
    until the game tells that the rope's head is its last bead: the rope goes on from where the
    game says its head is, and where the head stays short (a move the game did not see), the
    pointer goes back to the head and on one bead at a time.
    Then the end beside the last bead is clicked until the game tells that the rope is tied.
    With `drawn` beads of the rope already drawn, it goes on from its head."""
    started = time.time()
    for attempt in range(0 if drawn else 6):
        # Again on the start (a click there while the rope has begun changes nothing): the
        # press may have come before the board took input, or the pointer may have reached the
        # bead before the release was seen.
        mark = s.game.trace_mark()
        s.click_stay(*start)
        s.game.move(*pos[beads[0]])
        if wait_head(s, colour, beads[0], mark) == beads[0]:
            break
    else:
        if not drawn:
            raise pd.GameError(f"the {colour} rope does not start; "
                               f"see {s.game.screenshot('ropes-' + colour + '-start-failed')}")
    done, misses = max(drawn, 1), 0
    while done < len(beads):
        chunk = straight_on(pos, beads, done, 1 if misses else 5)
        mark = s.game.trace_mark()
        s.game.move(*pos[beads[done - 1]])    # the head, so that the run goes on from it
        hold(0.08)
        for b in chunk:
            s.game.move(*pos[b])
            hold(0.08)
        head = wait_head(s, colour, chunk[-1], mark)
        if head is not None and head not in beads:
            raise pd.GameError(f"the {colour} rope went off its way to bead {head} (from bead "
                               f"{beads[done - 1]} on toward {chunk}); "
                               f"see {s.game.screenshot('ropes-' + colour + '-off-way')}")
        # A slow frame may still be on earlier moves (the head short of the run, or past it
        # where the pointer went before): the rope goes on from where the game says it is.
        before = done
        if head is not None:
            done = beads.index(head) + 1
        misses = 0 if done > before else misses + 1
        if misses > 5:
            raise pd.GameError(f"the {colour} rope does not reach bead {beads[done]} from "
                               f"{beads[done - 1]}; "
                               f"see {s.game.screenshot('ropes-' + colour + '-failed')}")
    for attempt in range(3):
        # A click on the end before the frame saw the pointer come to it fails the rope, which
        # is kept as drawn: the next click on its end ties it.
        mark = s.game.trace_mark()
        s.click(*end)
        if s.game.told_within(f"minigame_ropes: the {colour} rope is tied", mark, 1.5):
            break
    else:
        raise pd.GameError(f"the {colour} rope is not tied; "
                           f"see {s.game.screenshot('ropes-' + colour + '-tie-failed')}")
    print(f"ropes: {colour} drawn over {len(beads)} beads in {time.time() - started:.1f} s",
          flush=True)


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
        s.game.move(*POS[b])
        s.step(f"ropes-{colour}-{b}")


def run_ropes(s, pd):
    s.probe("add-player", "tester")
    pd.open_chapters(s, 2)
    s.start_to_menu()
    enter_ropes(s, pd)
    ropes_solve(s, pd)
    s.quit()
    save = s.saved()
    pd.expect("m_r_state_game", save["vars"].get("m_r_state_game"), 99)
    pd.expect("completion", "minigame_ropes_complete" in save["flags"], True)
    ropes_restored_solved(s, pd)


def ropes_restored_solved(s, pd):
    """Quit on the solved board, then Play: the game resumes in the room, which tells that its
    solved puzzle was entered; the board shows its ropes again (every start and end point
    joined to a bead of its colour), under the message that they are tied."""
    s.start_to_menu()
    mark = s.game.trace_mark()
    s.press_play()
    if not s.args.refresh:
        s.game.wait_trace("minigame 'minigame_ropes' entered solved", mark)
    picture_joins_end_points(s, pd)
    s.step("ropes-tied")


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
            pd.CHECKS[f"ropes-{colour}-{b}"] = [(below_centre(*POS[b]),
                                                 pd.ref(f"ropes_{colour}_{b}"))]
    # The blue start and its beads up to the white rope (which lies right of them).
    board = pd.Region(596, 212, 122, 84)
    pd.CHECKS["ropes-board"] = [(board, pd.ref("ropes_board"))]
    # Tied: its first and last beads, a bead where the blue rope will cut it, the end.
    white = [centre(*POS[b]) for b in (ROPES["w"][0], BLUE[-1], ROPES["w"][-1])] + [centre(*E_W)]
    pd.CHECKS["ropes-white-tied"] = [(r, pd.ref(f"ropes_white_tied_{i}"))
                                     for i, r in enumerate(white)]
    # The blue rope's middle bead; the white beads past the cut turned plain, the white end
    # plain again.
    past_cut = ROPES["w"][ROPES["w"].index(BLUE[-1]) + 1:]
    cut = ([centre(*POS[BLUE[2]])] + [centre(*POS[b]) for b in (past_cut[0], past_cut[-1])]
           + [centre(*E_W)])
    pd.CHECKS["ropes-white-cut"] = [(r, pd.ref(f"ropes_white_cut_{i}")) for i, r in enumerate(cut)]
    # Taken away: what the cut left of the white rope, its first and last bead plain again.
    kept = ROPES["w"][:ROPES["w"].index(BLUE[-1])]
    pd.CHECKS["ropes-white-gone"] = [(centre(*POS[b]), pd.ref(f"ropes_white_gone_{i}"))
                                     for i, b in enumerate((kept[0], kept[-1]))]
    # Left: the rope's joint no longer covers the blue head.
    pd.CHECKS["ropes-blue-left"] = [(centre(*POS[BLUE[-1]]), pd.ref("ropes_blue_left"))]
    # Tied by hand: the message in the instruction's place under the board, the instruction
    # gone (each bead's colour was read as its rope reached it; the tied ropes scroll, so no
    # picture of them holds still).
    plaque = (pd.Region(330, 632, 580, 54), pd.ref("ropes_solved_plaque"))
    pd.CHECKS["ropes-tied"] = [plaque]
    # Skipped: the solved picture, a red, a green, a blue and a white bead of it; the message.
    solved = [centre(276, 50), centre(484, 258), centre(616, 258), centre(550, 363)]
    pd.CHECKS["ropes-solved"] = ([(r, pd.ref(f"ropes_solved_{i}")) for i, r in enumerate(solved)]
                                 + [plaque])
    pd.CHECKS["ropes-skip-charged"] = [(pd.Region(916, 620, 100, 118),
                                        pd.ref("ropes_skip_charged"))]
    pd.REFRESH_SETTLE["ropes-skip-charged"] = 5.0
    # Back in the gallery: alcove 6 with the ropes' plaque.
    pd.CHECKS["ropes-alcove"] = [(pd.Region(355, 192, 200, 130), pd.ref("ropes_alcove"))]
    pd.SCENARIOS["ropes"] = lambda s: run_ropes(s, pd)


def cut_white_with_blue(s, pd):
    """On a fresh board: the white rope drawn (three beads one by one, then the rest) and tied;
    the blue rope drawn across it (the white one is cut), then left with a click on its head."""
    draw_rope(s, "w", S_W, WHITE)
    draw_whole_rope(s, pd, "w", ROPES["w"], S_W, E_W, POS, drawn=len(WHITE))
    s.step("ropes-white-tied")
    # Blue from its start over its own beads into the white rope, which is cut there.
    draw_rope(s, "b", S_B, BLUE)
    # Left by a click on its head: the pointer stays there (on its way anywhere else, it would
    # draw the rope on over the beads it passed).
    s.click(*POS[BLUE[-1]])
    s.game.move(*pd.REST)
    s.step("ropes-white-cut")
    s.step("ropes-blue-left")


def ropes_solve(s, pd):
    """On the board: the white rope drawn and tied, the blue one drawn across it (the white is
    cut), left, and taken away; then the four ropes drawn and tied: solved."""
    cut_white_with_blue(s, pd)
    s.click(*S_B)                     # its start: the blue rope is taken away
    s.step("ropes-board")
    # What the cut left of the white rope goes with a click on its start (made again while
    # the screen shows no change: a click the board did not take).
    s.click_until("ropes-white-gone", *S_W)
    mark = s.game.trace_mark()
    for colour in "wbgr":
        draw_whole_rope(s, pd, colour, ROPES[colour], POINTS["s_" + colour],
                        POINTS["e_" + colour], POS)
        if colour == "w":
            s.step("ropes-white-tied")
    # The four ropes lie apart: none is cut while the next is drawn.
    cuts = [line for line in s.game.trace_since(mark) if " rope is cut at " in line]
    if cuts:
        raise pd.GameError(f"a tied rope was cut while the others were drawn: {cuts}")
    s.step("ropes-tied")


def picture_joins_end_points(s, pd):
    """The solved picture must be a solution of the board: beside every start and end point
    lies a bead of its colour (read from the screen)."""
    for name, bead in sorted(BESIDE.items()):
        colour = name[-1]
        if not wait_coloured(s, pd, [bead], POS, colour):
            raise pd.GameError(f"the solved picture leaves {name} alone: bead {bead} beside it "
                               f"is not {colour}; see {s.game.screenshot('ropes-picture-' + name)}")


def ropes_cut_and_skip(s, pd):
    """On the board: the white rope tied, cut by the blue one, which is left; then the skip
    (charged in four seconds under the route's test settings): the solved picture, whose ropes
    reach every start and end point."""
    cut_white_with_blue(s, pd)
    s.skip_charged("ropes-skip-charged", "minigame_ropes")
    s.click(964, 692)
    s.step("ropes-solved")
    picture_joins_end_points(s, pd)


def route(s, pd):
    """From the gallery: the plaque of alcove 6, the ropes drawn, cut and left as the scenario
    does, then (the whole board drawn by hand being this scenario's) the skip; the mat back to
    the gallery."""
    s.click_until("ropes-board", 455, 257)
    ropes_cut_and_skip(s, pd)
    s.solved_hold_over("minigame_ropes")
    s.click(512, 734)                 # the mat
    s.step("ropes-alcove")
