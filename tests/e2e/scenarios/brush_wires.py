"""brush_wires  the gallery's alcove 7: the sponge wipes part of the dusty window and the game is
           quit through its menu: the wiped part is saved (the mask's keys read back), and
           started again, Play resumes at the window with the same grime and bar (the game
           tells the saved picture laid back, with the done count saved); the sponge then wipes
           it clean, the brush paints the mural in, and in the dark cellar the light follows
           the pointer with a lamp swinging after it until the green wire turns the lights on.
           The three completion flags are saved; started again, Play resumes in the lit cellar
           and the window stays clean.
`route`    plays the three rooms from the gallery (no restart) and ends back in it."""
import os

from areas.menus import quit_through_menu
from checks import REST
from harness import GameError, Region, hold

WINDOW_DOOR, MURAL_DOOR, CELLAR_DOOR = (608, 257), (670, 257), (732, 257)
PANE = (352, 150, 320, 220)  # the picture both brushes work on
AWARD_BOTTOM = 160            # below the award pop-up
SPONGE = (190, 445)           # the sponge on its shelf
BAR = Region(360, 405, 306, 30)  # the wipe's progress bar
# The mask's keys of the window's saved section (the count of its parts, its size, the pixels
# wiped clean).
MASK_KEYS = ("brush_mask_parts:int", "brush_mask_w:int", "brush_mask_h:int", "brush_done:int")


def zigzag(s, area, row_step=36, step=12, pause=0.03):
    """One pass of the pointer (and what rides on it) over area, row by row, left and right."""
    x0, y0, w, h = area
    row = 0
    for y in range(y0 + 8, y0 + h, row_step):
        xs = range(x0, x0 + w + 1, step)
        for x in (xs if row % 2 == 0 else reversed(xs)):
            s.game.move(x, y)
            hold(pause)
        row += 1


def brush_until(s, area, step, passes=6):
    """Zigzags until the step shows (polled after each pass)."""
    for attempt in range(passes):
        zigzag(s, area)
        if s.args.refresh and attempt < 2:
            continue
        try:
            s.step(step, timeout=3 if attempt < passes - 1 else 20)
            return
        except Exception:
            if attempt == passes - 1:
                raise


def settle_at(s, x, y, step):
    """The pointer to (x, y) in small moves, then the scene at rest there."""
    s.game.move(x - 20, y)
    hold(0.1)
    s.game.move(x, y)
    s.step(step)


def run_brush_wires(s, pd):
    s.probe("add-player", "tester")
    pd.open_chapters(s, 2)
    s.start_to_menu()
    pd.walk_to_gallery(s)

    window_wiped_kept(s, pd)
    window_clean(s, entered=True)
    mural_paint(s, sent_back=True)
    cellar_light(s)
    s.quit()
    if not s.args.refresh:
        save = s.saved()
        for flag in ("minigame_erasing_complete", "minigame_painting_complete",
                     "minigame_wires_complete"):
            pd.expect(f"flag {flag}", flag in save["flags"], True)
        for section in ("minigame_erasing", "minigame_painting", "minigame_wires"):
            pd.expect(f"{section} complete", s.section(section, "complete:bool"),
                      {"complete": "1"})

    s.start_to_menu()
    s.press_play()                    # Play: back in the cellar, still lit
    s.step("cellar-lit")
    s.click(512, 734)
    s.step("gallery-alcove")
    s.click(*WINDOW_DOOR)
    s.step("window-clean-again")      # the grime gone (the bar is not shown again)
    s.quit()


def register(pd):
    # What the checks compare stays clear of the award pop-up (y 60..156): it shows for its
    # time after a puzzle is solved, longer on a slow machine, whose frames count less time.
    pane = pd.Region(PANE[0], AWARD_BOTTOM, PANE[2], PANE[1] + PANE[3] - AWARD_BOTTOM)
    bar = BAR
    alcove = pd.Region(570, 192, 200, 130)
    # the cellar: left and right halves of the back wall, the lamp's column left out
    left = pd.Region(120, 380, 100, 120)
    right = pd.Region(820, 380, 100, 120)
    pd.CHECKS["window-dusty"] = [(pane, pd.ref("brush_wires_window_dusty"))]
    pd.CHECKS["window-clean"] = [(pane, pd.ref("brush_wires_window_clean")),
                                 (bar, pd.ref("brush_wires_window_bar"))]
    pd.CHECKS["window-clean-again"] = [(pane, pd.ref("brush_wires_window_clean"))]
    pd.CHECKS["gallery-alcove"] = [(alcove, pd.ref("brush_wires_alcove"))]
    pd.CHECKS["mural-blank"] = [(pane, pd.ref("brush_wires_mural_blank"))]
    pd.CHECKS["mural-painted"] = [(pane, pd.ref("brush_wires_mural_painted"))]
    pd.CHECKS["cellar-left"] = [(left, pd.ref("brush_wires_cellar_lit_side")),
                                (right, pd.ref("brush_wires_cellar_dark_side"))]
    pd.CHECKS["cellar-right"] = [(left, pd.ref("brush_wires_cellar_dark_side_left")),
                                 (right, pd.ref("brush_wires_cellar_lit_side_right"))]
    pd.CHECKS["cellar-lit"] = [(pd.Region(300, AWARD_BOTTOM, 420, 580 - AWARD_BOTTOM),
                                pd.ref("brush_wires_cellar_lit"))]
    pd.SCENARIOS["brush_wires"] = lambda s: run_brush_wires(s, pd)


def window_wiped_kept(s, pd):
    """From the gallery: first the mat with the sponge held, which leaves (the sponge goes back
    to its shelf), and in again; the sponge wipes the window's top rows, and the in-game menu's
    Quit ends the game. The save holds the wiped part (the mask's keys); started again, Play
    comes back to the window, where the game tells the saved picture laid back with the done
    count saved, and the window and its bar look as they did before the quit."""
    s.click(*WINDOW_DOOR)
    s.step("window-dusty")
    s.click(*SPONGE)
    s.click(512, 734)                 # the mat, the sponge on the pointer: out to the gallery
    s.step("gallery-alcove")
    s.click(*WINDOW_DOOR)
    s.step("window-dusty")
    s.click(*SPONGE)                  # the sponge onto the cursor
    zigzag(s, (PANE[0], PANE[1] + 20, PANE[2], 60))
    s.game.move(*REST)                # the sponge off the pane, with the pointer
    s.game.settle()
    # What the player saw last, the scenario's own picture of it: the bar and the grime left.
    pane, bar = pd.CHECKS["window-dusty"][0][0], BAR
    looks = [(region, s.game.grab(os.path.join(s.args.out, f"window-wiped-{name}.png"), region))
             for name, region in (("pane", pane), ("bar", bar))]
    pd.CHECKS["window-wiped-again"] = looks
    quit_through_menu(s)
    if not s.args.refresh:
        kept = s.section("minigame_erasing", *MASK_KEYS)
        if None in kept.values() or int(kept["brush_done"]) <= 0:
            raise GameError(f"the wiped window is not saved: {kept}")
    s.start_to_menu()
    mark = s.game.trace_mark()
    s.press_play()                    # Play: back at the window, as it was left
    if not s.args.refresh:
        said = s.game.wait_trace("minigame_erasing: the saved picture is laid back", mark,
                                 timeout=30)
        told = f", {kept['brush_done']} of "
        if told not in said:
            raise GameError(f"the window laid back '{said}', the save holds "
                            f"{kept['brush_done']} pixels done")
    s.step("window-wiped-again")


def window_clean(s, entered=False):
    """From the gallery (or at the window when entered): the sponge wipes the window clean;
    the mat back to the gallery."""
    if not entered:
        s.click(*WINDOW_DOOR)
        s.step("window-dusty")
    s.click(*SPONGE)                  # the sponge onto the cursor
    brush_until(s, PANE, "window-clean")
    s.solved_hold_over("minigame_erasing")
    s.click(512, 734)                 # the mat: back to the gallery
    s.step("gallery-alcove")


def brush_back_and_again(s):
    """A right click sends the held brush back to its shelf; once the game tells it has landed,
    one click there takes it again (the brush takes the click, not the wall behind it)."""
    mark = s.game.trace_mark()
    s.game.click(800, 450, button=3)
    s.game.wait_trace("'paintbrush' is back at its place", mark)
    mark = s.game.trace_mark()
    s.click(200, 460)
    s.game.wait_trace("click (200, 460) taken by 'paintbrush'", mark)


def mural_paint(s, sent_back=False):
    """From the gallery: the brush paints the mural in; the mat back to the gallery.
    sent_back: the brush is sent back by a right click and taken again before it paints."""
    s.click(*MURAL_DOOR)
    s.step("mural-blank")
    s.click(200, 460)                 # the brush onto the cursor
    if sent_back:
        brush_back_and_again(s)
    brush_until(s, PANE, "mural-painted")
    s.solved_hold_over("minigame_painting")
    s.click(512, 734)
    s.step("gallery-alcove")


def cellar_light(s):
    """From the gallery: the light follows the pointer in the dark cellar, then the green wire
    turns the lights on."""
    s.click(*CELLAR_DOOR)
    settle_at(s, 260, 420, "cellar-left")    # light around the pointer, dark to the right
    settle_at(s, 780, 420, "cellar-right")   # and the other way round
    s.click(520, 330)                 # the green wire: lights on
    s.step("cellar-lit")
    s.solved_hold_over("minigame_wires")


def route(s, pd):
    """From the gallery: the window, the mural and the cellar, then the cellar's mat back to
    the gallery."""
    window_clean(s)
    mural_paint(s)
    cellar_light(s)
    s.click_until("gallery-alcove", 512, 734)
