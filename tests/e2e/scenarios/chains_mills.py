"""chains_mills  the two puzzle rooms behind the gallery's fifth alcove. Chains: button II held a
second runs chains 1 and 2 only; the skip, once charged, snaps every chain and the gate on
opens. Mills: the scramble solved by hand, upper 0, 2, 1, 2, 1, 0 and lower 0, 1, 2, 1, 0, 2,
each turn awaited; the gate on opens. Both doors show their lamp; the save holds both
completions, and started again the rooms stay solved.
`route` plays both rooms from the gallery (no restart) and ends back in it."""
import time

# window pixels of the wheels' centres, upper and lower row
WHEELS = {"u": [(332, 250), (512, 250), (692, 250)], "l": [(332, 480), (512, 480), (692, 480)]}
UPPER_SOLVE = [0, 2, 1, 2, 1, 0]
LOWER_SOLVE = [0, 1, 2, 1, 0, 2]


def hold(s, x, y, seconds):
    """Presses the left button over (x, y), keeps it down, releases it there."""
    s.game.move(x, y)
    time.sleep(0.15)
    s.game.xdo("mousedown", "1")
    time.sleep(seconds)
    s.game.xdo("mouseup", "1")
    time.sleep(0.25)
    s.game.move(60, 60)


def open_chains(s):
    s.click(193, 257)                 # the gallery's Chains door
    s.step("chains-open")


def hold_button_two(s):
    hold(s, 408, 626, 1.0)            # button II: chains 1 and 2 run, 0 and 3 stay
    s.step("chains-held")


def skip_chains(s):
    s.step("chains-skip-charged", timeout=30)
    s.click(964, 692)                 # the charged skip
    s.step("chains-snapped")          # every red link between its brackets, the chains gold
    s.step("chains-way-on")


def through_gate(s, step):
    s.click_until(step, 970, 400)     # the open gate: back to the gallery


def open_mills(s):
    s.click(289, 257)                 # the gallery's Mills door
    s.step("mills-open")


def solve_mills(s):
    for row, order in (("u", UPPER_SOLVE), ("l", LOWER_SOLVE)):
        for n, index in enumerate(order, start=1):
            s.click(*WHEELS[row][index])
            s.step(f"mills-{row}{n}")     # the turn has ended where it must
    s.step("mills-way-on")


def run_chains_mills(s, pd):
    s.probe("add-player", "tester")
    pd.open_chapters(s, 2)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    chains_and_mills(s)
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
    s.quit()


def register(pd):
    panel = pd.Region(112, 30, 800, 640)      # chains: the panel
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
    # the skip charged: all five lamps lit above it, over this room's wall
    pd.CHECKS["chains-skip-charged"] = [(pd.MG_SKIP, pd.ref("chains_mills_skip_charged"))]
    pd.REFRESH_SETTLE["chains-skip-charged"] = 6.0
    pd.CHECKS["chains-snapped"] = [(panel, pd.ref("chains_mills_snapped"))]
    pd.REFRESH_SETTLE["chains-snapped"] = 1.0
    pd.CHECKS["chains-way-on"] = [(gate, pd.ref("chains_mills_gate_open"))]
    pd.CHECKS["alcove5-chains"] = [(alcove, pd.ref("chains_mills_alcove_chains"))]
    pd.CHECKS["alcove5-both"] = [(alcove, pd.ref("chains_mills_alcove_both"))]
    pd.CHECKS["mills-open"] = [(board, pd.ref("chains_mills_scrambled"))]
    for row, order, region in (("u", UPPER_SOLVE, upper), ("l", LOWER_SOLVE, lower)):
        for n in range(1, len(order) + 1):
            pd.CHECKS[f"mills-{row}{n}"] = [(region, pd.ref(f"chains_mills_{row}{n}"))]
    # solved: every bar home and lit, every hub lit, the gate open (and so after a restart)
    pd.CHECKS["mills-way-on"] = [(gate, pd.ref("chains_mills_gate_open")),
                                 (board, pd.ref("chains_mills_solved"))]
    pd.SCENARIOS["chains_mills"] = lambda s: run_chains_mills(s, pd)


def chains_and_mills(s):
    """From the gallery: chains held and skipped, mills solved by hand, each through its gate
    back to the gallery, alcove 5 showing both lamps."""
    open_chains(s)
    hold_button_two(s)
    skip_chains(s)
    through_gate(s, "alcove5-chains")
    open_mills(s)
    solve_mills(s)
    through_gate(s, "alcove5-both")


def route(s, pd):
    """From the gallery: both rooms as the scenario plays them, back in the gallery."""
    chains_and_mills(s)
