"""The main menu's dialogs and the in-game options: the custom difficulty, the options' volume
and full screen, and the players' profiles.

difficulty
         a fresh player opens the main menu's Difficulty (its tick on Normal), Escape
         closes it, opened again it chooses
         Advanced (the menu tells so), opens it again (the tick on Advanced) and at once
         chooses Normal, which is taken; then Custom (the normal mode's settings, its
         tutorial and wild-click penalty ticked), drags the hint slider, unticks glints
         and presses OK; opened again it shows them, glints ticked and Escape (Cancel) keep
         them as they were, as the dialog opened once more shows; after Play and quitting in
         the hall the saved controller section holds the new hint time, glints off and the
         normal mode's skip time.
sound    a fresh player drags the sound slider from 50 to 8 and presses OK: opened again
         the options show 8, and the player's settings hold 8.
options  in a fresh folder H: the GUI's Menu button opens the options; the music slider
         dragged to 40 and OK keep it in the player's settings, dragged again and Cancel do
         not; the player's window goes full screen (fullscreen_mode 1 after quitting), and
         started again the other button goes back to a window (0); Escape opens the menu
         and Escape again closes it as Cancel does (a volume moved meanwhile is not kept),
         its "Main menu" leads to the main menu and its "Quit" ends the game, saved. Over
         the tasks board, Escape closes the board and nothing else; the Menu button closes
         it and opens the menu, and after its "Main menu" the first click on Play is Play's.
profiles a fresh folder: "ann" is typed into the name dialog; the profiles dialog's New
         shows the name dialog with its close button (there is a player to go back to),
         Create with no name says so and Escape goes back to the profiles dialog with ann
         alone; New again makes "bob", the dialog lists both, and selects ann again; the replay screen shows the lockbox's
         button greyed; save_probe players reads both back, ann current. Deleting bob asks
         first: Keep keeps both, Delete in the question leaves ann alone; Escape closes
         the dialog.
window_rule
         a fresh player in the hall: the journal open, the Menu button closes it and opens
         the in-game menu, whose OK gives the hall back; the key taken and the map opened,
         the key goes back to its rug as the map opens, once, and a click outside the map
         (where the room's way out lies behind it) closes the map and nothing else: the
         hall, its key on the rug, which the save read back holds there, takeable.
wide_screen
         a player made on a 5:4 screen (full screen, wide screen off) starts on a 1920x1080
         X screen: the menu's moon is round and black bars stand beside the 4:3 picture;
         Play, clicked where it shows, leads to the hall between the same bars.
"""
import subprocess
import time

import screen
from checks import CHECKS, DOOR, PLAY_BUTTON, REST, ref
from harness import GameError, Region, scaled
from scenario import expect
from walks import take_key_to_door


# The custom dialog's tick boxes of the tutorial and of glints.
TUTORIAL_BOX = Region(194, 177, 32, 32, allowed=0.005)
GLINTS_BOX = Region(194, 441, 32, 32, allowed=0.005)


def run_difficulty(s):
    """The main menu's Difficulty button: the custom dialog shows the current settings; the
    hint slider dragged and glints switched off take effect with OK and are saved with the
    game once Play has reached the hall."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.click(895, 597)                 # Difficulty: normal (ticked), advanced or custom
    s.step("difficulty-open")
    s.game.key("Escape")              # closes it as its close button does: nothing chosen
    s.step("main-menu")
    s.click(895, 597)                 # Difficulty again
    s.step("difficulty-open")
    s.click(508, 346)                 # Advanced: the menu says what it chose
    s.step("difficulty-advanced-told")
    s.click(895, 597)                 # Difficulty again: the tick on Advanced
    s.step("difficulty-open-advanced")
    s.click(508, 276)                 # Normal at once: taken, the menu says so
    s.step("difficulty-normal-told")
    s.click(895, 597)                 # Difficulty again
    s.step("difficulty-open")
    s.click(508, 416)                 # Custom: the normal mode's settings, hint 60 s, skip 30 s
    s.step("custom-open")
    # The hint slider's knob from 60 % (its centre at 670) down to about 10 %, in small steps
    # as a hand drags; the release stores the last position.
    s.game.drag(670, 190, 570, 190)
    # The pointer stays on the slider until the release has been seen: a drag follows the
    # pointer up to the frame that sees the release.
    s.step("custom-hint-dragged")
    s.game.move(*REST)
    s.click_seen(250, 458, GLINTS_BOX)  # Glints: unticked
    # Tutorial: unticked, so the hall shows no tutorial message
    s.click_seen(250, 194, TUTORIAL_BOX)
    s.step("custom-changed")
    s.click(508, 626)                 # OK: applied, the dialog goes
    s.step("main-menu")
    # Opened again in the custom mode: the stored settings. Glints ticked, then Escape (Cancel):
    # opened once more, the dialog shows them as stored, glints still off.
    s.click(895, 597)                 # Difficulty, the tick on Custom
    s.click_until("custom-changed", 508, 416, target="custom_btn")
    s.click_seen(250, 458, GLINTS_BOX)
    s.game.key("Escape")
    s.step("main-menu")
    s.click(895, 597)
    s.click_until("custom-changed", 508, 416, target="custom_btn")
    s.step("custom-glints-off")
    s.step("custom-hint-dragged")     # and the hint as stored, 11 s
    s.game.key("Escape")
    s.step("main-menu")
    s.press_play()                    # Play: the hall, its key without a glint
    s.step("hall-door-closed")
    s.quit()
    if s.args.refresh:
        return
    got = s.section("game_controller", "custom_mode_hint_recharge_time:float",
                    "custom_mode_glitters_on:bool", "custom_mode_skip_recharge_time:float")
    hint = float(got["custom_mode_hint_recharge_time"] or "nan")
    if not 6 <= hint <= 16:
        raise GameError(f"hint recharge {got['custom_mode_hint_recharge_time']} saved, not the "
                        "dragged value of about 11 s")
    expect("glints and skip", {k: got[k] for k in ("custom_mode_glitters_on",
                                                  "custom_mode_skip_recharge_time")},
           {"custom_mode_glitters_on": "0", "custom_mode_skip_recharge_time": "30"})
    if "custom_mode" not in s.saved()["flags"]:
        raise GameError("the custom mode flag was not saved")


# The options dialog (frame at 252, 120): the Menu button, the music slider's knob at 50 and
# at 40 (the knob's centre runs from 424 to 708 for 0..100 at y 259), OK, Cancel, and the
# place of the full-screen and window buttons.
MENU_BUTTON = (54, 44)
MUSIC_AT_50 = (566, 259)
MUSIC_AT_40 = (538, 259)
MUSIC_AT_20 = (481, 259)
OPTIONS_OK = (423, 525)
OPTIONS_CANCEL = (593, 520)
DISPLAY_BUTTON = (334, 418)
OPTIONS_MAIN_MENU = (423, 588)
OPTIONS_QUIT = (593, 588)
OUTSIDE_OPTIONS = (1000, 400)   # beside the dialog, over nothing of the hall's


def display_click(s):
    """The options' display button: the window changes its mode, and the pointer is moved off
    the button once the game tells the new mode is in place (a move before that is not seen
    over the new window, which would keep the button lit)."""
    mark = s.game.trace_mark()
    s.click_stay(*DISPLAY_BUTTON)
    if not s.args.refresh:
        s.game.wait_trace("display: ", mark)
    s.game.move(*REST)


def run_options(s):
    """The in-game menu's options dialog: a volume kept by OK and not by Cancel, and the two
    display buttons into full screen and out again. The player starts in a window."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    s.click(*MENU_BUTTON)             # the in-game menu with the options
    s.step("options-window")
    s.game.drag(*MUSIC_AT_50, *MUSIC_AT_40)
    s.step("music-40")
    s.game.move(*REST)
    s.click(*OPTIONS_OK)              # kept: the menu goes
    s.step("hall")
    s.click(*MENU_BUTTON)
    s.step("options-window")
    s.game.drag(*MUSIC_AT_40, *MUSIC_AT_20)
    s.step("music-20")
    s.game.move(*REST)
    s.click(*OPTIONS_CANCEL)          # dropped
    s.step("hall")
    s.click(*MENU_BUTTON)
    s.step("options-window")
    s.step("music-40")
    display_click(s)                  # "Full screen": the other button shows
    s.step("options-open")
    s.click(*OPTIONS_OK)
    s.step("hall")
    s.quit()
    if not s.args.refresh:
        got = s.settings()
        # Exactly where the knob was let go: the volume heard is the one stored.
        expect("music_volume after OK", got["music_volume"], 40)
        expect("fullscreen_mode", got["fullscreen_mode"], 1)
    s.start_to_menu()                 # in full screen now
    s.press_play()
    s.step("hall")
    s.click(*MENU_BUTTON)
    s.step("options-open")
    display_click(s)                  # "Window": out of full screen
    s.step("options-window")
    s.click(*OPTIONS_OK)
    s.step("hall")
    ingame_menu_ways_out(s)
    if not s.args.refresh:
        got = s.settings()
        expect("fullscreen_mode", got["fullscreen_mode"], 0)
        expect("music_volume later", got["music_volume"], 40)


def quit_through_menu(s):
    """Escape opens the in-game menu, whose Quit ends the game by itself, saved."""
    s.game.move(*REST)                # off the dialog's buttons: none lit when it opens
    s.game.key("Escape")
    s.step("options-window")
    s.click(*OPTIONS_QUIT, then_rest=False)
    try:
        code = s.game.proc.wait(timeout=scaled(30))
    except subprocess.TimeoutExpired:
        raise GameError("the game still runs 30 s after the in-game menu's Quit")
    s.game.keep_debug_log()
    if code != 0:
        raise GameError(f"the game ended with exit code {code} after the in-game menu's Quit")


def ingame_menu_ways_out(s):
    """From the hall: Escape opens the in-game menu and Escape again closes it as its Cancel
    (the music moved meanwhile is not kept), as the Menu button and a click outside it do;
    opened again, OK closes it: the hall plays on
    (the key taken opens the door). Escape again: "Main menu" leads to the main menu and Play
    comes back to the hall; Escape once more, and "Quit" ends the game by itself, saved in
    the hall."""
    s.game.move(*REST)                # off the dialog's buttons: none lit when it opens
    s.game.key("Escape")
    s.step("options-window")
    s.game.drag(*MUSIC_AT_40, *MUSIC_AT_20)
    s.step("music-20")
    s.game.move(*REST)
    s.game.key("Escape")              # the menu's Cancel: closed, the music back at 40
    s.step("hall")
    # The Menu button over the menu, and a click outside it, close it as every window closes
    s.game.key("Escape")
    s.step("options-window")
    s.click(*MENU_BUTTON)
    s.step("hall")
    s.game.key("Escape")
    s.step("options-window")
    s.click(*OUTSIDE_OPTIONS)
    s.step("hall")
    s.game.key("Escape")
    s.step("options-window")
    s.step("music-40")
    s.click(*OPTIONS_OK)
    s.step("hall")
    take_key_to_door(s)               # the key follows the pointer only in a live scene
    s.game.move(*REST)                # off the dialog's buttons: none lit when it opens
    s.game.key("Escape")
    s.step("options-window")
    s.click(*OPTIONS_MAIN_MENU)
    s.step("main-menu")
    s.press_play()
    s.step("door-open")
    tasks_board_ways_out(s)
    quit_through_menu(s)
    if not s.args.refresh:
        expect("location saved by Quit", s.saved().get("current_location"), "hall")


# The sound slider's knob at 50 and at 8 (y 209), and the value shown beside it.
SOUND_AT_50 = (566, 209)
SOUND_AT_8 = (447, 209)
SOUND_VALUE = Region(712, 192, 56, 34)
CHECKS["sound-8"] = [(SOUND_VALUE, ref("options_sound_8"))]


def run_sound(s):
    """The sound slider dragged by hand from 50 down to 8 and OK: opened again the dialog
    shows 8, and 8 is the player's stored sound volume (the volume heard is what the dialog
    reads back when it opens)."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()
    s.step("hall")
    s.click(*MENU_BUTTON)
    s.step("options-window")
    s.game.drag(*SOUND_AT_50, *SOUND_AT_8)
    s.game.move(*REST)
    s.click(*OPTIONS_OK)
    s.step("hall")
    s.click(*MENU_BUTTON)
    s.step("sound-8")
    s.click(*OPTIONS_OK)
    s.step("hall")
    s.quit()
    if not s.args.refresh:
        expect("sfx_volume after OK", s.settings()["sfx_volume"], 8)


TASKS_BUTTON = (676, 750)
PLAY_BUTTON_NAME = "'play_btn'"


def tasks_board_ways_out(s):
    """From the hall with its door open: the tasks board opened, Escape closes the board and
    nothing else (the in-game menu stays shut); opened again, the Menu button closes it and
    opens the in-game menu, its "Main menu" leads to the main menu, where the first click on
    Play is Play's (the board left open in the hall takes nothing there), back to the hall
    without the board."""
    s.click_seen(*TASKS_BUTTON, DOOR)  # the board over the door
    mark = s.game.trace_mark()
    s.game.key("Escape")
    if not s.args.refresh:
        s.game.wait_trace("escape: ", mark)
        told = [e for e in s.game.trace_since(mark) if e.startswith("escape: ")]
        expect("what Escape over the tasks board did", told,
               ["escape: the close button of 'tasks_board'"])
    s.step("door-open")               # the board gone, the hall plays on
    s.click_seen(*TASKS_BUTTON, DOOR)
    s.click(*MENU_BUTTON)             # the board goes, the in-game menu comes
    s.step("options-window")
    mark = s.game.trace_mark()
    s.click(*OPTIONS_MAIN_MENU)
    first_click_is_plays(s, mark, "the tasks board")
    s.step("door-open")


def first_click_is_plays(s, mark, after):
    """On the way to the main menu from a room (the trace's mark taken before the way was
    clicked): once it shows, the first click on Play the menu can take at all is taken by Play,
    and the game leaves the menu. A click made while the switch still fades in, or input is
    locked, is made again: the game says so of it."""
    s.step("main-menu")
    if s.args.refresh:
        s.press_play()
        return
    s.game.wait_trace("switch: 'main_menu' entered", mark)
    for _ in range(4):
        click_mark = s.game.trace_mark()
        s.click(*PLAY_BUTTON)
        line = s.game.wait_trace("click (", click_mark)
        if "not taken (switch under way)" in line or "not taken (input locked)" in line:
            continue
        if PLAY_BUTTON_NAME not in line:
            raise GameError(f"the first click on Play after {after} was not Play's: the game "
                            f"told '{line}'{s.game.events_told()}")
        s.game.wait_trace("switch begun: 'main_menu'", click_mark)
        return
    raise GameError(f"the main menu took no click on Play after {after}{s.game.events_told()}")


def run_profiles(s):
    """Two players made in the menu, the first selected again: both are kept, in the order
    they were made, and the first is current. Delete asks before it deletes."""
    s.start_to_menu(name_dialog=True)
    s.type_name("ann")
    s.click(158, 570)                 # Profiles: the dialog, ann marked
    # New pressed by mistake: with a player to go back to, the name dialog has its close
    # button; Create with no name says so, and Escape goes back making nobody.
    s.click(512, 428)                 # New: the name dialog, its close button showing
    s.step("name-dialog-cancelable")
    s.click(512, 472)                 # Create with nothing typed
    s.step("name-empty-told")
    s.game.key("Escape")              # back to the profiles dialog: ann alone, marked
    s.step("profiles-ann")
    s.click(512, 428)                 # New again
    s.step("name-dialog-cancelable")
    s.type_name("bob")                # bob is made and current
    s.click(158, 570)                 # Profiles: ann and bob, bob marked
    s.step("profiles-listed")
    s.click(512, 241)                 # ann's slot
    s.click(370, 428)                 # Select
    s.step("main-menu")
    s.click(158, 630)                 # Replays: the lockbox's button greyed, no preview yet
    s.step("replays")
    s.click(512, 688)                 # Back: the menu again
    s.step("main-menu")
    # Delete asks first: Keep leaves both players, Delete in the question removes bob.
    s.click(158, 570)                 # Profiles
    s.click(512, 281)                 # bob's slot
    s.click(654, 428)                 # Delete: the question over the dialog
    s.step("profile-delete-asked")
    s.click(594, 428)                 # Keep: the question goes, nobody is deleted
    s.step("profiles-kept")
    if not s.args.refresh:
        expect("players after Keep", s.probe("players").splitlines(),
               ["player ann", "player bob", "current ann"])
    s.click(512, 281)                 # bob's slot again
    s.click(654, 428)                 # Delete
    s.step("profile-delete-asked")
    s.click(430, 428)                 # Delete in the question: bob is gone
    s.step("profiles-bob-deleted")
    s.game.key("Escape")              # the dialog closes as its close button does
    s.step("main-menu")
    s.quit()
    if s.args.refresh:
        return
    expect("players", s.probe("players").splitlines(), ["player ann", "current ann"])


# A 16:9 screen of 1920x1080: the 4:3 picture at 1080/768 = 1.40625 times, centred, with black
# bars of 240 pixels on either side.
WIDE_X = (1920, 1080)
LEFT_BAR = Region(0, 0, 240, 1080)
RIGHT_BAR = Region(1680, 0, 240, 1080)
PICTURE_EDGES = (Region(240, 0, 12, 1080), Region(1668, 0, 12, 1080))
# The main menu's moon (a disc of about 60 design pixels round (820, 150)) on that screen,
# and where a picture stretched to the screen's width would put it.
MOON = Region(1280, 100, 400, 230)


def on_wide_screen(x, y):
    """Where a point of the 1024x768 design frame lands on the 1920x1080 screen."""
    return round(240 + x * 1.40625), round(y * 1.40625)


def moon_box(game):
    """The width and height of the moon's bright disc on the screen (the columns and rows
    with five bright pixels or more: a star is smaller), or None before it shows."""
    rows = screen.pixels(game, MOON)
    bright = [[min(p) > 200 for p in row] for row in rows]
    height = sum(1 for row in bright if sum(row) >= 5)
    width = sum(1 for x in range(MOON.w) if sum(row[x] for row in bright) >= 5)
    return (width, height) if width and height else None


def expect_bars(s, where):
    """Black bars beside the picture, and the picture up to them."""
    for bar in (LEFT_BAR, RIGHT_BAR):
        brightest = max(s.game.pixels(bar))
        if brightest > 8:
            shot = s.game.screenshot(f"{where.replace(' ', '-')}-bars-failed")
            raise GameError(f"{where}: expected a black bar at x {bar.x}..{bar.x + bar.w - 1}, "
                            f"saw a colour value of {brightest} there; see {shot}")
    for edge in PICTURE_EDGES:
        level = screen.brightness(s.game, edge)
        if level < 4:
            shot = s.game.screenshot(f"{where.replace(' ', '-')}-edge-failed")
            raise GameError(f"{where}: expected the picture to reach x {edge.x}.."
                            f"{edge.x + edge.w - 1}, it is black there (brightness "
                            f"{level:.1f}); see {shot}")


def run_wide_screen(s):
    """A player made on a 5:4 screen (full screen, wide screen off) starts on a 1920x1080
    screen: the menu's moon is round, black bars stand beside the picture, and Play at its
    place in the picture leads to the hall, between the same bars."""
    s.game.size = WIDE_X
    s.probe("add-player", "tester")
    s.probe("set-setting", "fullscreen_mode", "1")
    s.probe("set-setting", "widescreen_mode", "0")
    mark = s.game.trace_mark()
    s.game.launch()
    s.game.move(*on_wide_screen(*REST))
    s.skip_splash()
    s.game.wait_trace("switch: 'main_menu' entered", mark, timeout=40)
    box = screen.read_until_stable(s.game, lambda: moon_box(s.game), "the main menu's moon",
                                   reads=3, timeout=40,
                                   complete=lambda b: b is not None and b[1] >= 40)
    s.game.settle()
    s.game.screenshot("wide-main-menu")
    expect_bars(s, "main menu")
    width, height = box
    # 60 design pixels at 1.40625: about 84 across; stretched to the screen's width it was
    # a third wider than high.
    if abs(width - height) > 3 or not 70 <= height <= 100:
        shot = s.game.screenshot("wide-moon-failed")
        raise GameError(f"expected a round moon about 84 pixels across, saw {width} wide and "
                        f"{height} high; see {shot}")
    # Play where it shows in the picture; just after the start the menu may not take input
    # yet, and the game's trace tells whether the click began the switch.
    for _ in range(4):
        clicked = s.game.trace_mark()
        s.game.click(*on_wide_screen(*PLAY_BUTTON))
        s.game.move(*on_wide_screen(*REST))
        deadline = time.time() + scaled(3)
        while time.time() < deadline and not any(
                e.startswith("switch begun") for e in s.game.trace_since(clicked)):
            time.sleep(0.05)
        if any(e.startswith("switch begun") for e in s.game.trace_since(clicked)):
            break
    s.game.wait_trace("switch: 'hall' entered", mark, timeout=30)
    s.game.settle()
    s.game.screenshot("wide-hall")
    expect_bars(s, "hall")
    s.quit()


JOURNAL_BUTTON = (92, 627)
MAP_BUTTON = (32, 90)
WAY_OUT = (75, 280)                   # the hall's way to the gallery, outside the map


def run_window_rule(s):
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()
    s.step("hall")
    s.click(*JOURNAL_BUTTON)
    s.game.settle()
    mark = s.game.trace_mark()
    s.click(*MENU_BUTTON)             # over the journal: the journal goes, the menu comes
    s.game.wait_trace("window 'diary_root' closed by the way to the menu", mark)
    s.step("options-window")
    s.game.screenshot("menu-over-journal")
    s.click(*OPTIONS_OK)
    s.step("hall")
    s.click(180, 612, then_rest=False)  # the key, as take_key_to_door takes it
    time.sleep(scaled(0.3))
    s.game.move(400, 680)
    s.step("key-on-cursor")
    mark = s.game.trace_mark()
    s.click(*MAP_BUTTON)              # the map takes the pointer: the key goes home
    s.game.wait_trace("the held 'inv_key' goes back", mark)
    s.game.settle()
    s.game.screenshot("map-open-key-home")
    mark = s.game.trace_mark()
    s.click(*WAY_OUT)
    s.game.wait_trace("window 'map' closed by a click outside it", mark)
    s.step("hall")                    # the hall still, its key on the rug
    s.game.screenshot("map-closed-by-click-outside")
    if not s.args.refresh:
        told = s.game.trace_since(mark)
        went = [e for e in told if e.startswith("switch begun") or "goes back" in e]
        expect("what the click outside the map did besides closing it", went, [])
    s.quit()
    if not s.args.refresh:
        key = s.section("hall", "hall::inv_key.enabled:bool", "hall::inv_key.visible:bool")
        expect("the key as saved", key, {"hall::inv_key.enabled": "1",
                                         "hall::inv_key.visible": "1"})


SCENARIOS = {"difficulty": run_difficulty, "options": run_options, "profiles": run_profiles,
             "wide_screen": run_wide_screen, "window_rule": run_window_rule,
             "sound": run_sound}
