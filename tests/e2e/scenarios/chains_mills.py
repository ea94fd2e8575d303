"""chains_mills  the two puzzle rooms behind the gallery's fifth alcove. Chains: button II held a
moment runs chains 1 and 2 only; Reset puts them back; then I, II and III are held in short
steps, each red link read from the screen between them, until it stands between its golden
brackets: both lamps light and the gate on opens. Mills: every bar put on its colour with four
wheels turned half round leaves the gate shut, and the room says that the notches must be up;
Reset, then the scramble solved by hand, upper 0, 2, 1, 2, 1, 0 and lower 0, 1, 2, 1, 0, 2,
each turn awaited; the gate on opens. Both doors show their lamp; the save holds both
completions, and started again the rooms stay solved. The mills replayed from the main menu
start from their scramble and, solved there, leave the gallery's Mills door leading into the
play-through's solved mills. While the chains run, their mat leads back to the gallery and their door in again.
`route` plays both rooms from the gallery (no restart) and ends back in it."""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
import harness  # noqa: E402
import screen  # noqa: E402
from areas.menus import OPTIONS_MAIN_MENU  # noqa: E402

# window pixels of the wheels' centres, upper and lower row
WHEELS = {"u": [(332, 250), (512, 250), (692, 250)], "l": [(332, 480), (512, 480), (692, 480)]}
UPPER_SOLVE = [0, 2, 1, 2, 1, 0]
LOWER_SOLVE = [0, 1, 2, 1, 0, 2]
# From the scramble: every bar onto its colour, with two wheels of each row turned half round
# (their notches down). Half the rule: the gate stays shut.
HALF_RULE = [(512, 250), (332, 250), (512, 250), (692, 250),
             (692, 480), (512, 480), (332, 480), (512, 480)]
MILLS_RESET = (928, 602)              # the room's Reset: the scramble again


BUTTON = {"I": (288, 626), "II": (408, 626), "III": (528, 626)}
RESET = (760, 626)


def hold(s, x, y, seconds):
    """Presses the left button over (x, y), keeps it down `seconds`, releases it there. How
    long the press lasts is how far the chains run, on the game's clock, which keeps to the
    wall clock's (a frame counts up to 40 ms): it is not stretched by the pace, only the hand's
    rests around it are."""
    s.game.move(x, y)
    harness.hold(0.15)
    s.game.xdo("mousedown", "1")
    time.sleep(seconds)
    s.game.xdo("mouseup", "1")
    harness.hold(0.25)
    s.game.move(60, 60)


def open_chains(s):
    s.click(193, 257)                 # the gallery's Chains door
    s.step("chains-open")


def hold_button_two(s):
    hold(s, 408, 626, 0.5)            # button II: chains 1 and 2 run, 0 and 3 stay
    s.step("chains-held")
    s.click(*RESET)                   # every chain back to its start
    s.step("chains-open")


def leave_by_mat(s):
    """While the puzzle runs (its panel takes the room's clicks): the mat below the panel leads
    back to the gallery at once, as the trace tells; the Chains door opens the puzzle again."""
    mark = s.game.trace_mark()
    s.click(420, 734)
    s.game.wait_trace("switch begun: 'minigame_crossed_chains' to 'gallery'", mark)
    s.click_until("chains-open", 193, 257)


def is_red(r, g, b):
    return r > 170 and g < 90 and b < 90


# Where each chain's red link is read (a strip along the chain, clear of the other chains' red
# links on their way), which way it runs, and where its brackets hold it (window pixels).
LINKS = {"left": ((362, 75, 40, 490), 1, 300), "top": ((247, 197, 490, 26), 0, 470),
         "right": ((630, 75, 20, 490), 1, 460), "bottom": ((247, 422, 490, 16), 0, 550)}


def link_at(s, pd, chain):
    """The window pixel where the chain's red link stands along its run now."""
    area, axis, _ = LINKS[chain]
    pos = screen.centroid(s.game, pd.Region(*area), is_red)[:2]
    if pos[axis] is None:
        raise pd.GameError(f"no red link on the {chain} chain; see {s.game.screenshot('no-link')}")
    return pos[axis]


def shows(s, pd, step):
    return s.game.showing(pd.CHECKS[step])


def hold_until_home(s, pd, button, chain, lamps=None):
    """Holds the button in short steps, reading the chain's red link between them, until the
    link stands between its brackets (or has just passed their middle), or, with `lamps`, until
    the lamps show as that step names (the game's own word that the chains are home). Each
    press is timed to run the link about half its way home, so the steps shrink as it nears
    the brackets, which take it within about thirty pixels."""
    target = LINKS[chain][2]
    x, y = BUTTON[button]
    area = LINKS[chain][0]
    strip = pd.Region(*area, allowed=10 / (area[2] * area[3]))   # a link moved by a pixel
    s.game.move(x, y)
    harness.hold(0.15)
    before = link_at(s, pd, chain)
    for _ in range(60):
        # half the way left, at a quarter of a 480-pixel chain a second (on the wall clock, as
        # in hold above)
        s.game.xdo("mousedown", "1")
        time.sleep(min(0.35, max(0.05, 0.5 * abs(target - before) / 120)))
        s.game.xdo("mouseup", "1")
        # the link read where the release left it, not on its way there
        if not s.wait_still(strip, timeout=5, quiet=0.1):
            raise pd.GameError(f"the {chain} chain still ran after {button} was let go; see "
                               f"{s.game.screenshot('chains-' + chain + '-running-failed')}")
        if lamps and shows(s, pd, lamps):
            s.game.move(60, 60)
            return
        now = link_at(s, pd, chain)
        step = abs(now - before)
        # (a link that wraps round the chain's end jumps: that is no passing of the brackets)
        passed = (before - target) * (now - target) < 0 and step < 60
        if not lamps and (abs(now - target) <= max(6, step / 2) or passed):
            s.game.move(60, 60)
            print(f"chains: {button} left the {chain} link at {now:.0f} (home {target})",
                  flush=True)
            return
        if lamps and abs(now - target) > 40 and passed:
            break
        before = now
    raise pd.GameError(f"the {chain} chain's red link never came home holding {button}; "
                       f"see {s.game.screenshot('chains-' + chain + '-failed')}")


def solve_chains(s, pd):
    """I runs the left chain home (the top one along), II the top one (the right one along),
    III the bottom one (the right one with it): both lamps light and the gate on opens."""
    hold_until_home(s, pd, "I", "left")
    hold_until_home(s, pd, "II", "top", lamps="chains-left-lamp")
    s.step("chains-left-lamp")
    hold_until_home(s, pd, "III", "bottom", lamps="chains-solved")
    s.step("chains-solved")
    s.step("chains-way-on")


def through_gate(s, step):
    s.click_until(step, 970, 400)     # the open gate: back to the gallery


def open_mills(s):
    s.click(289, 257)                 # the gallery's Mills door
    s.step("mills-open")


def turn_mills_home(s):
    for row, order in (("u", UPPER_SOLVE), ("l", LOWER_SOLVE)):
        for n, index in enumerate(order, start=1):
            s.click(*WHEELS[row][index])
            s.step(f"mills-{row}{n}")     # the turn has ended where it must


def mills_half_rule(s, pd):
    """From the scramble: the turns that put every bar on its colour but leave four notches
    down. No hub lights, the gate stays shut, and the room says why, in its trace and on the
    screen's banner; the Reset scrambles again."""
    mark = s.game.trace_mark()
    for x, y in HALF_RULE:
        s.click_done(x, y, pd.Region(140, 185, 750, 360, allowed=0.002))   # the turn awaited
    s.game.wait_trace("minigame_mills: every bar is home", mark, containing="4 wheel(s)")
    s.step("mills-half-rule")
    if any(line.startswith("minigame 'minigame_mills' complete")
           for line in s.game.trace_since(mark)):
        raise pd.GameError("the mills completed with four wheels turned half round")
    s.click(*MILLS_RESET)
    s.step("mills-open")


def solve_mills(s):
    turn_mills_home(s)
    s.step("mills-way-on")


def mills_replayed(s, pd):
    """From the chains room to the main menu and its replays: the mills replayed start from
    their scramble (not from the play-through's solved wheels), solved by hand there they end
    on the replay screen; Back, Play, and the gallery's Mills door still enters the solved
    mills of the play-through, never the replays."""
    collectors = pd.MODULES["collectors"]
    s.game.move(*pd.REST)
    s.game.key("Escape")
    s.step("options-window")
    s.click(*OPTIONS_MAIN_MENU)
    s.step("main-menu")
    mark = s.game.trace_mark()
    s.leave_menu(*collectors.REPLAYS)
    s.game.wait_trace("switch: 'replays' entered", mark)
    # The screen comes in after its entry: a click in its last frames is refused.
    s.click_taken(*collectors.grid_button(pd.MINIGAME_STATES.index("minigame_mills")),
                  "minigame_mills_complete")
    mark = s.game.trace_mark()
    s.click(*collectors.PLAY)
    s.game.wait_trace("minigame 'minigame_mills' started", mark, timeout=30)
    s.step("mills-open")              # the scramble of a first visit
    mark = s.game.trace_mark()
    turn_mills_home(s)
    s.game.wait_trace("switch: 'replays' entered", mark, timeout=30)
    mark = s.click_taken(*collectors.BACK, "back_btn")   # once the screen takes clicks
    s.game.wait_trace("switch: 'main_menu' entered", mark)
    s.step("main-menu")
    s.press_play()                    # Play: back in the chains room, as saved
    s.step("chains-way-on")
    s.click(485, 734)                 # the mat: back to the gallery
    s.step("alcove5-both")
    s.click(289, 257)                 # the Mills door: the play-through's solved mills
    s.step("mills-way-on")


def run_chains_mills(s, pd):
    s.probe("add-player", "tester")
    pd.open_chapters(s, 2)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    chains_and_mills(s, pd, half_rule=True)
    s.quit()
    flags = s.saved()["flags"]
    for flag in ("minigame_crossed_chains_complete", "minigame_mills_complete"):
        if flag not in flags:
            raise pd.GameError(f"the save lacks {flag}: {sorted(flags)}")
    # started again: the gallery's lamps, and both rooms open on
    s.start_to_menu()
    s.press_play()                    # Play: back in the gallery
    s.step("alcove5-both")
    s.click(289, 257)
    s.step("mills-way-on")
    s.click(485, 734)                 # the mat: back to the gallery
    s.step("alcove5-both")
    s.click(193, 257)
    s.step("chains-way-on")
    mills_replayed(s, pd)
    s.quit()


def register(pd):
    panel = pd.Region(112, 30, 720, 640)      # chains: the panel
    v0 = pd.Region(360, 240, 40, 160)         # chains: chain 0 between the crossings
    h1 = pd.Region(410, 410, 200, 40)         # chains: chain 3 between the crossings
    gate = pd.Region(930, 300, 80, 200)       # either room: the gate on
    alcove = pd.Region(140, 192, 200, 130)    # gallery: alcove 5 with both doors
    upper = pd.Region(140, 185, 750, 130)     # mills: the upper row
    lower = pd.Region(140, 415, 750, 130)     # mills: the lower row
    board = pd.Region(140, 185, 750, 360)     # mills: both rows
    pd.CHECKS["chains-open"] = [(panel, pd.ref("chains_mills_panel"))]
    pd.CHECKS["chains-held"] = [(v0, pd.ref("chains_mills_v0_still")),
                                (h1, pd.ref("chains_mills_h1_still"))]
    # the lamps at the panel's top corners: the left one lit once the left and top chains
    # are home, both once every chain is
    lamp_l = pd.Region(148, 86, 40, 40)
    lamp_r = pd.Region(756, 86, 40, 40)
    pd.CHECKS["chains-left-lamp"] = [(lamp_l, pd.ref("chains_mills_lamp_lit_left")),
                                     (lamp_r, pd.ref("chains_mills_lamp_dark_right"))]
    pd.CHECKS["chains-solved"] = [(lamp_l, pd.ref("chains_mills_lamp_lit_left")),
                                  (lamp_r, pd.ref("chains_mills_lamp_lit_right"))]
    pd.CHECKS["chains-way-on"] = [(gate, pd.ref("chains_mills_gate_open"))]
    pd.CHECKS["alcove5-chains"] = [(alcove, pd.ref("chains_mills_alcove_chains"))]
    pd.CHECKS["alcove5-both"] = [(alcove, pd.ref("chains_mills_alcove_both"))]
    pd.CHECKS["mills-open"] = [(board, pd.ref("chains_mills_scrambled"))]
    # every bar home, four notches down, no hub lit; the gate shut; the banner says why, in
    # two lines below the Menu button and the room's title
    told = pd.Region(0, 112, 1024, 40)
    pd.CHECKS["mills-half-rule"] = [(board, pd.ref("chains_mills_half_rule")),
                                    (gate, pd.ref("chains_mills_gate_shut")),
                                    (told, pd.ref("chains_mills_told_notches"))]
    for row, order, region in (("u", UPPER_SOLVE, upper), ("l", LOWER_SOLVE, lower)):
        for n in range(1, len(order) + 1):
            pd.CHECKS[f"mills-{row}{n}"] = [(region, pd.ref(f"chains_mills_{row}{n}"))]
    # solved: every bar home and lit, every hub lit, the gate open (and so after a restart)
    pd.CHECKS["mills-way-on"] = [(gate, pd.ref("chains_mills_gate_open")),
                                 (board, pd.ref("chains_mills_solved"))]
    pd.SCENARIOS["chains_mills"] = lambda s: run_chains_mills(s, pd)


def chains_and_mills(s, pd, half_rule=False):
    """From the gallery: chains and mills solved by hand (with half_rule, the mills' bars put
    home with wheels turned half round first), each through its gate back to the gallery,
    alcove 5 showing both lamps."""
    open_chains(s)
    hold_button_two(s)
    leave_by_mat(s)
    solve_chains(s, pd)
    through_gate(s, "alcove5-chains")
    open_mills(s)
    if half_rule:
        mills_half_rule(s, pd)
    solve_mills(s)
    through_gate(s, "alcove5-both")


def route(s, pd):
    """From the gallery: both rooms as the scenario plays them, back in the gallery."""
    chains_and_mills(s, pd)
