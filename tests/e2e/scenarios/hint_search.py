"""hint_search  the hint's way to a step further away: with the amulet's half taken the hall and
the study have nothing left, so the hint in the hall opens the teleport window for the garden;
OK goes there, where the hint's sparks fly to the coin and its arrow lands on it; the map marks
the garden with the hint's star and "You are here"."""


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
    # the hint again: sparks toward the coin, then the arrow over it (a click that comes before
    # the garden takes input again is given once more)
    s.click_until("hint-at-coin", 964, 692, tries=3, each=8)
    s.click(32, 90)                   # the map button under the menu button
    s.step("hint-map")
    s.quit()


def register(pd):
    slot = pd.Region(32, 702, 44, 44)            # the first slot: the amulet, one half lit
    door = pd.Region(590, 190, 200, 350)         # hall: the open door to the study
    window = pd.Region(192, 144, 640, 480)       # the teleport window: title, name, picture
    # garden: the middle of the hint's arrow over the coin. The arrow swells and shrinks about
    # its middle, so only its middle holds still; the colour is compared closely, since the
    # coin under it is nearly as yellow.
    arrow = pd.Region(692, 662, 16, 16, fuzz="3%")
    board = pd.Region(192, 144, 640, 480)        # the map: plates, star, "You are here"
    pd.CHECKS["hint-amulet-taken"] = [(slot, pd.ref("hint_search_amulet_slot"))]
    pd.CHECKS["hint-hall-back"] = [(door, pd.ref("hint_search_hall_door"))]
    pd.CHECKS["hint-window"] = [(window, pd.ref("hint_search_window"))]
    pd.CHECKS["hint-at-coin"] = [(arrow, pd.ref("hint_search_arrow_body"))]
    pd.CHECKS["hint-map"] = [(board, pd.ref("hint_search_map"))]
    pd.REFRESH_SETTLE["hint-at-coin"] = 1.0
    pd.SCENARIOS["hint_search"] = lambda s: run_hint_search(s, pd)
