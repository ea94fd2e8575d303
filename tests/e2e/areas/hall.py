"""The hall's own things: the lockbox (solved, and skipped as a mini-game), the radio and the
study's name plate, the portrait's cut-scenes, the porthole and keyhole windows, and the
tutorial's messages.

lockbox  a fresh player opens the hall's lockbox (a named mini-game inside the custom host),
         quits, and checks the saved host and instance sections; started again, Play resumes
         inside the lockbox, which is solved and closed; the portrait's intro started then,
         skipped and quit in its candle line: Play resumes the candle line (never the skipped
         intro) over the hall without the close-up (lockbox_closeup_open not saved); the box
         opened and closed once more.
minigame a fresh player opens the hall's lockbox: the mini-game buttons take the hint's
         place and the skip charges its five lamps; the charged skip opens the box and
         returns to the hall; the save holds lockbox_puzzle_complete and the instance's
         section complete 1.
widgets  in a fresh folder H: drags the hall radio's dial to its station (the slider snaps
         and sets radio_tuned), then types "Ann-2" into the study's name plate (the edit box
         keeps "Ann2") and presses OK: the close-up closes and the plate reads the name; the
         saved flags are read back.
cutscene a fresh player clicks the hall's portrait: the intro plays on the bars, Escape skips
         it and its end chains a short line, then the hall; a second click starts the
         conversation; a click anywhere shows its next line, and quitting leaves it in the
         save of its start (state 8 and the cut-scene's own section).
windows  a fresh player: the hall's porthole shows its sea only inside its ellipse, fades
         shut and open; the study's keyhole shows the room view cut to its shape.
tutorial a fresh player starts with the main menu's Tutorial button: the hall darkens around
         the key with its message beside it, the GUI fading in with the hall (never lit
         over its black); a click elsewhere keeps the message, the key taken closes it and
         the door's message follows; the key put back by a right click brings the key's
         message again, a click on the shut door leaves it, and the key is taken again; quit
         and started again (the save puts the held key back on the rug), the door's message
         is read back (game_tutorial) and gives way to the key's; Escape opens the in-game
         menu over it, whose OK takes its click and leaves the message; its "Main menu" leads
         to the main menu, whose first click on Play is Play's, back to the message.
"""
import os

from areas.menus import OPTIONS_MAIN_MENU, OPTIONS_OK, first_click_is_plays
from checks import BOTTOM_BAR, CHECKS, KEYHOLE_VIEW, REST, ref, test_settings
from harness import GameError, Region
from scenario import expect
from screen import came_in_together
from walks import hall_to_study


# The GUI's Menu button (its face and word) and a piece of the hall's wall beside the door,
# both under the tutorial's darkening once the hall is in.
MENU_FACE = Region(20, 36, 60, 16)
HALL_WALL = Region(520, 240, 40, 40)

# The lockbox's close-up, its lamps and buttons: a press changes a few of its pixels.
LOCKBOX_LAMPS = Region(212, 184, 600, 400, allowed=0.0005)


def run_lockbox(s):
    """The hall's lockbox runs as the named mini-game "lockbox_puzzle" inside the custom
    host (state 4); quitting with it open saves the host's list and the instance's own
    section, and the next Play resumes inside it."""
    # Also when refreshing: without a player nothing is saved, and nothing resumes.
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: the hall
    s.step("hall")
    s.click(475, 422)                 # the lockbox: its close-up, inside state 4
    s.step("lockbox-open")
    s.quit()
    if not s.args.refresh:
        expect("state", s.section("game_controller", "current_state:int"),
               {"current_state": "4"})
        expect("host section", s.section("custom_mg_state", "custom_mg_cnt:int",
                                         "custom_current:string", "name_0:string",
                                         "type_0:int", "name_1:string"),
               {"custom_mg_cnt": "1", "custom_current": "lockbox_puzzle",
                "name_0": "lockbox_puzzle", "type_0": "35", "name_1": None})
        s.section("lockbox_puzzle")   # fails when the instance's own section is missing

    s.start_to_menu()
    s.press_play()                    # Play: resumes inside the open lockbox
    s.step("lockbox-open")
    # Each button's lamps change before the next is pressed.
    s.click_seen(512, 402, LOCKBOX_LAMPS)  # I
    s.click_seen(652, 402, LOCKBOX_LAMPS)  # II
    s.click(372, 402)                 # III: all lamps lit, the box springs open
    s.step("lockbox-note")            # the note inside, read over the close-up (a cut-scene)
    s.step("lockbox-solved")          # then back to the puzzle
    s.click(774, 218)                 # the close button: back to the hall
    s.step("lockbox-opened")
    # A cut-scene started after the close saves the play-through at its start: the closed
    # close-up must not come back from that save. The portrait's intro, skipped, chains the
    # candle line; the skip is saved as the intro's end, the candle line's start, and quitting
    # in the candle line keeps that save (the hall takes the click once the awards' pop-ups
    # are by).
    s.click_until("intro-1", 905, 240)
    s.game.key("Escape")
    s.step("candle")
    s.quit()
    if not s.args.refresh:
        save = s.saved()
        expect("flag lockbox_closeup_open", "lockbox_closeup_open" in save["flags"], False)
        expect("flag intro_seen", "intro_seen" in save["flags"], True)
        expect("cut-scene section",
               s.section("cutscene", "cutscene_source:string", "cutscene_time:float",
                         "cutscene_prev_state:int"),
               {"cutscene_source": "locations/hall/cutscene_candle.xml", "cutscene_time": "0",
                "cutscene_prev_state": "0"})
    s.start_to_menu()
    s.press_play()                    # Play: the candle line over the hall, no close-up
    s.never_before(BOTTOM_BAR, ref("cutscene_intro_1"), "candle", 30,
                   "the skipped intro played again after the restart")
    s.step("lockbox-opened")
    s.game.key("Escape")
    s.step("hall-floor")              # the intro and its candle line over: the hall
    # the same instance once more
    s.click_until("lockbox-solved", 475, 422)
    s.click(774, 218)
    s.step("lockbox-opened")
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    expect("current location", save.get("current_location"), "hall")
    expect("flag lockbox_puzzle", "lockbox_puzzle" in save["flags"], True)
    expect("state", s.section("game_controller", "current_state:int"), {"current_state": "0"})
    expect("host section", s.section("custom_mg_state", "custom_mg_cnt:int",
                                     "custom_current:string"),
           {"custom_mg_cnt": "1", "custom_current": "lockbox_puzzle"})


def open_lockbox(s):
    """From the hall: the lockbox's close-up, its puzzle started (the skip begins to charge)."""
    s.click(475, 422)
    s.step("lockbox-open")


def skip_lockbox(s):
    """In the open lockbox: waits for the skip's fifth lamp, then skips: the box opens and
    the close-up goes, back in the hall with the hint in its place again."""
    s.skip_charged("skip-charged", "lockbox_puzzle")
    # the skip, charged: taken once, it is never clicked again (the hint comes back in its place)
    s.click_until("lockbox-skipped", 964, 692, target="minigame_skip")


def run_minigame(s):
    """The hall's lockbox as a mini-game: its skip charges (over five seconds under the test
    settings) and, clicked, completes it as skipped."""
    s.game.settings_override = test_settings("lockbox_skip")
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: the hall
    s.step("hall-again")              # the room view only: the curtain may swing over the rug
    open_lockbox(s)
    skip_lockbox(s)
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    for flag in ("lockbox_puzzle", "lockbox_puzzle_complete"):
        expect(f"flag {flag}", flag in save["flags"], True)
    expect("state", s.section("game_controller", "current_state:int"), {"current_state": "0"})
    expect("instance section", s.section("lockbox_puzzle", "started:bool", "complete:bool"),
           {"started": "0", "complete": "1"})


def run_widgets(s):
    """The radio's sliders in the hall and the name plate's edit box in the study, whose
    engraved name is still there after a restart."""
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    s.click(335, 508, then_rest=False)  # the radio: its close-up
    s.step("radio-open")
    s.game.drag(367, 320, 559, 320)   # the needle from 20 to about 70: it snaps to the station
    # The pointer stays on the dial until the release has been seen: a drag follows the
    # pointer up to the frame that sees the release.
    s.step("radio-released")
    s.game.move(*REST)
    s.step("radio-tuned")
    s.click(774, 218)                 # the close-up's close button
    s.step("hall")
    hall_to_study(s)                  # the key to the door, and through it to the study
    s.click(230, 480, then_rest=False)  # the name plate: its close-up, the box takes the keys
    s.step("nameplate-open")
    s.game.type_text("Ann-2")         # the hyphen is typed, and filtered out again
    s.click(512, 499)                 # OK: the close-up closes, the plate reads "Ann2"
    s.step("name-engraved")
    s.quit()
    if s.args.refresh:
        return
    s.expect_flags_saved("radio_tuned", "name_engraved")
    s.start_to_menu()                 # started again: the study, its plate still reads "Ann2"
    s.press_play()
    s.step("name-engraved")
    s.quit()


def run_cutscene(s):
    """The hall's portrait starts cut-scenes (state 8) over the hall: the intro, skipped with
    Escape, chains a short line from its end; the conversation started next waits for a
    click for each line and is saved by the cut-scene's own autosave at its start."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: the hall
    s.step("hall")
    s.click(905, 240)                 # the portrait: the intro, its first line on the bar
    s.step("intro-1")
    s.game.key("Escape")              # skips the intro; its end chains the candle line
    s.step("candle")
    s.step("hall-floor")              # the bars gone: the hall again
    s.click(905, 240)                 # the portrait again: the conversation
    s.step("talk-1")
    s.click(480, 200)                 # a click anywhere (the bare wall): the next line
    s.step("talk-2")
    s.quit()
    if not s.args.refresh:
        save = s.saved()
        expect("flags", save["flags"], {"cutscene_has_been_skipped", "intro_seen"})
        expect("state", s.section("game_controller", "current_state:int"),
               {"current_state": "8"})
        expect("cut-scene section",
               s.section("cutscene", "cutscene:bool", "cutscene_source:string",
                         "cutscene_time:float", "cutscene_prev_state:int"),
               {"cutscene": "1", "cutscene_source": "locations/hall/cutscene_talk.xml",
                "cutscene_time": "0", "cutscene_prev_state": "0"})

    # Resuming the conversation after a restart needs the main menu's Play to load the saved
    # play-through (current_state 8 and this section); it comes with the main menu.




def run_windows(s):
    """The hall's porthole shows its sea only inside its ellipse, before and after it fades
    shut and open; the study's keyhole shows the room view cut to its shape; back in the hall
    the same picture on the wall is whole."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("porthole")
    s.click(793, 103)                 # the porthole's rim: it fades shut...
    s.step("porthole-shut")
    s.click(793, 103)                 # ...and open again, its target built anew
    s.step("porthole")
    hall_to_study(s)
    s.step("keyhole")
    if not s.args.refresh:
        # The room pans behind the keyhole: its view changes while the plate stays.
        first = s.game.grab(os.path.join(s.args.out, "keyhole_view_1.png"), KEYHOLE_VIEW)
        s.wait_changed(first, KEYHOLE_VIEW, 6, "the room did not pan behind the keyhole",
                       "keyhole-still")
    # The middle of the letter beside the keyhole: the keyhole takes only what it shows.
    mark = s.game.trace_mark()
    s.click(640, 600)
    line = s.game.wait_trace("click (640, 600)", mark)
    if "taken by 'letter'" not in line:
        raise GameError(f"expected the click at (640, 600) taken by the letter; the game told "
                        f"'{line}'")
    s.click(512, 734)                 # the way back to the hall
    s.step("hall-again")
    # The key taken, the keeper's intro shows him alone beside the line about the key.
    mark = s.game.trace_mark()
    s.click(905, 240)                 # the portrait: the intro
    line = s.game.wait_trace("cutscene 'locations/hall/cutscene_intro", mark, timeout=15,
                             containing=": line 2,")
    if not line.endswith("portraits 'keeper'"):
        raise GameError(f"expected the intro's second line with the keeper alone once the key "
                        f"is taken; the game told '{line}'")
    s.game.key("Escape")              # skips the intro
    s.quit()




def run_tutorial(s):
    """The main menu's Tutorial button switches the tutorial on: the hall's messages point at
    the key, then at the door; the one on screen is saved and comes back after a restart."""
    s.probe("add-player", "tester")   # also when refreshing: the restart needs the save
    s.start_to_menu()
    s.click(895, 527, then_rest=False)  # Tutorial: the hall, darkened around the key
    if not s.args.refresh:
        # The GUI, absent from the main menu, fades in with the hall, never over its black.
        came_in_together(s.game, MENU_FACE, HALL_WALL,
                         lambda: s.game.showing(CHECKS["tutorial-key"]),
                         "the GUI's Menu button entering with the hall")
    s.game.move(*REST)
    s.step("tutorial-key")
    s.click(60, 300)                  # a miss: the message shakes and stays
    s.step("tutorial-key")
    s.click(210, 610)                 # the key taken: its message closes, the door's follows
    s.step("tutorial-door")
    s.game.click(600, 60, button=3)   # the key put back on the rug: its message again
    s.game.move(*REST)
    s.step("tutorial-key")
    s.click(690, 365)                 # the shut door: under the darkening, nothing moves on
    s.step("tutorial-key")
    s.click(210, 610)                 # the key taken again
    s.step("tutorial-door")
    s.quit()
    if not s.args.refresh:
        expect("tutorial", s.section("game_tutorial", "msg_cnt:int", "location:string",
                                     "curr_message:bool", "curr_target:string", "curr_x:float"),
               {"msg_cnt": "1", "location": "hall", "curr_message": "1",
                "curr_target": "study", "curr_x": None})
    s.start_to_menu()
    s.press_play()                    # Play: the key back on the rug, and its message
    s.step("tutorial-key")
    tutorial_under_the_menu(s)
    s.quit()


def tutorial_under_the_menu(s):
    """The in-game menu over the tutorial's message takes its clicks: Escape opens it, OK
    closes it and the message is there as before; opened again, its "Main menu" leads to the
    main menu, whose first click on Play is Play's, back to the message."""
    s.game.move(*REST)                # off the dialog's buttons: none lit when it opens
    s.game.key("Escape")
    s.step("options-window")
    mark = s.game.trace_mark()
    s.click(*OPTIONS_OK)
    if not s.args.refresh:
        line = s.game.wait_trace("click (", mark)
        if "'options_ok'" not in line:
            raise GameError(f"OK of the in-game menu over the tutorial took no click: the "
                            f"game told '{line}'{s.game.events_told()}")
    s.step("tutorial-key")
    s.game.key("Escape")
    s.step("options-window")
    mark = s.game.trace_mark()
    s.click(*OPTIONS_MAIN_MENU)
    first_click_is_plays(s, mark, "the tutorial")
    s.step("tutorial-key")


SCENARIOS = {"lockbox": run_lockbox,
             "minigame": run_minigame,
             "widgets": run_widgets,
             "cutscene": run_cutscene,
             "windows": run_windows,
             "tutorial": run_tutorial}
