"""hint_search  the hint's way to a step further away: with the amulet's half taken the hall and
the study have nothing left, so the hint in the hall opens the teleport window for the garden;
OK goes there, where the hint's sparks fly to the coin and its arrow lands just above it,
leaving the coin in sight inside the ring; the map marks the garden with the hint's star and
"You are here"; Menu closes the map and opens the in-game menu, whose OK gives the garden
back.

hint_attic  the gallery found and its two scenes done, the attic not: with the hall's key and
door done, the hint in the hall points at the attic's ladder, the step that moves the game on.

hint_skip  a hint used in the hall, the lockbox opened while it recharges: the skip takes the
hint button's place, and the hint's restore ring, which grows round that place, stays hidden
with its button, so that nothing round the skip fills but the skip's own lamps (the ring
would read as the skip's charge, full when the hint is). Skipped, the box opens."""
from harness import Region, hold

# The skip button charged (its reference a cut of minigame_skip_charged): a segment of the
# hint's ring round it differs by a hundred pixels or so.
SKIP_BUTTON = Region(924, 652, 80, 80, allowed=0.005)


def run_hint_search(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    pd.walk_to_study(s)
    s.click(282, 622)                 # the amulet's left half flies into the bar
    s.step("hint-amulet-taken")
    s.click_until("hint-hall-back", 512, 740)  # the study's exit mat: back to the hall
    s.click(964, 692)                 # the hint: the next step is two places away
    s.step("hint-window")
    s.click(343, 553)                 # OK: to the garden
    s.step("garden")                  # (a step waits until the first-visit note has settled)
    # the hint again: sparks toward the coin, then the ring round it and the arrow's tip just
    # above its top edge (654 - 4), where the game says it put them (a click that comes before
    # the garden takes input again is given once more)
    s.hint_shown("hint-at-coin", "coin", ring=(700, 670), tip=(700, 646))
    s.click(32, 90)                   # the map button under the menu button
    s.step("hint-map")
    # Menu closes the map, as every window, and opens the in-game menu; its OK gives the
    # garden back
    mark = s.game.trace_mark()
    s.click(54, 44)
    if not s.args.refresh:
        s.game.wait_trace("window 'map' closed by the way to the menu", mark)
    s.step("options-window")
    s.click(423, 525)
    s.step("garden")
    s.quit()


def run_hint_skip(s, pd):
    s.game.settings_override = pd.test_settings("lockbox_skip")  # the skip charged in 5 s
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: the hall
    s.step("hall-again")
    mark = s.game.trace_mark()
    s.click(964, 692)                 # the hint: its ring flies to what the hall offers
    if not s.args.refresh:
        s.game.wait_trace("hint: the ring at ", mark)
    mark = s.game.trace_mark()
    s.click(475, 422)                 # the lockbox: its puzzle, the skip in the hint's place
    s.step("lockbox-open")
    if not s.args.refresh:
        s.game.wait_trace("minigame 'lockbox_puzzle': the skip is charged", mark, timeout=30)
    # Charged, the skip stands still: only the hint's ring, still growing (its minute is far
    # from over), could change it now. Watched at once and not stretched by the pace: given
    # time the hint would recharge and take its ring away.
    if s.args.refresh:
        s.step("hint-skip-no-ring")
    else:
        hold(0.3)
        s.stays_as(SKIP_BUTTON, pd.ref("hint_skip_button_charged"), 2.0,
                   "the hint's restore ring shows round the charged skip", "hint-skip-no-ring")
    # the skip completes the puzzle: the box opens (the hint, back in its place, still
    # recharges, and is never clicked: the skip that took the click is not clicked again)
    s.click_until("hint-skip-lockbox-opened", 964, 692, target="minigame_skip")
    s.quit()


def run_hint_attic(s, pd):
    s.probe("add-player", "tester")
    s.probe("flags", "gallery_found", "complete_hog_shapes", "complete_hog_pairs_gallery")
    s.start_to_menu()
    s.press_play()
    s.step("hall-again")
    pd.take_key_to_door(s)
    mark = s.click_taken(964, 692, "hint")
    if not s.args.refresh:
        s.game.wait_trace("hint: the ring at ", mark, timeout=30, containing="'attic_ladder'")
    s.quit()


def register(pd):
    slot = pd.Region(32, 702, 44, 44)            # the first slot: the amulet, one half lit
    door = pd.Region(590, 190, 200, 350)         # hall: the open door to the study
    window = pd.Region(192, 144, 640, 480)       # the teleport window: title, name, picture
    # garden: the head of the hint's arrow, its tip just above the coin; the coin itself shows
    # through the ring, the arrow off it
    arrow = pd.arrow_head((700, 646))
    coin = pd.Region(684, 654, 32, 32, allowed=0.15)  # its glint comes and goes
    board = pd.Region(192, 144, 640, 480)        # the map: plates, star, "You are here"
    pd.CHECKS["hint-amulet-taken"] = [(slot, pd.ref("hint_search_amulet_slot"))]
    pd.CHECKS["hint-hall-back"] = [(door, pd.ref("hint_search_hall_door"))]
    pd.CHECKS["hint-window"] = [(window, pd.ref("hint_search_window"))]
    pd.CHECKS["hint-at-coin"] = [(arrow, pd.ref("hint_search_arrow_tip")),
                                 (coin, pd.ref("hint_search_coin_in_sight"))]
    pd.CHECKS["hint-map"] = [(board, pd.ref("hint_search_map"))]
    # a refresh grabs at the swell's rest size: its period is 0.7 s from the arrival
    pd.REFRESH_SETTLE["hint-at-coin"] = 0.7
    pd.SCENARIOS["hint_search"] = lambda s: run_hint_search(s, pd)
    pd.CHECKS["hint-skip-no-ring"] = [(SKIP_BUTTON, pd.ref("hint_skip_button_charged"))]
    pd.CHECKS["hint-skip-lockbox-opened"] = [(pd.LOCKBOX, pd.ref("lockbox_opened"))]
    pd.SCENARIOS["hint_skip"] = lambda s: run_hint_skip(s, pd)
    pd.SCENARIOS["hint_attic"] = lambda s: run_hint_attic(s, pd)
