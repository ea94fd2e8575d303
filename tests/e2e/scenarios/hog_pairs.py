"""hog_pairs  the pairs room off the gallery (alcove 3), a hidden-object scene of pairs: a
candle and a glove are two different pairs (a miss: after the pause both can be chosen
again), then the two candles, the two gloves and the two shells are matched, the info text
counting the pairs down; the final list shows the crown's icon, the crown flies into its slot,
the scene completes and the game is back in the gallery, the plaque's lamp lit. The save holds
complete_hog_pairs_gallery.
`route` plays the same from the gallery and ends back in it."""

# The room's things (the centres of their pictures) and the gallery's plaque.
PLAQUE = (670, 109)
CANDLES = [(146, 250), (896, 400)]
GLOVES = [(450, 258), (720, 592)]
SHELLS = [(290, 582), (790, 268)]
CROWN = (512, 410)


def open_pairs_room(s):
    """From the gallery: the pairs room, its list in the inventory bar's place."""
    s.click(*PLAQUE)
    s.step("pairs-room")


def choose(s, first, second):
    s.click(*first)
    s.click(*second)


def miss_then_match_pairs(s):
    """A candle and a glove: a miss, then the info text is back and both can be chosen again;
    the candles, gloves and shells matched in turn; the final list shows the crown."""
    # the room may still be taking input back after its fade in: clicked until chosen (a
    # chosen object is disabled, so a second click does nothing)
    s.click_until("pairs-chosen", *CANDLES[0])
    s.click(*GLOVES[0])
    s.step("pairs-room")
    choose(s, CANDLES[0], CANDLES[1])
    s.step("pairs-two-left")
    choose(s, GLOVES[0], GLOVES[1])
    s.step("pairs-one-left")
    choose(s, SHELLS[0], SHELLS[1])
    s.step("pairs-final")


def take_crown(s):
    """The crown into the final slot: the scene completes and the game goes to the gallery."""
    s.click(*CROWN)
    s.step("pairs-solved", timeout=30)


def run_hog_pairs(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    pd.walk_to_gallery(s)
    open_pairs_room(s)
    miss_then_match_pairs(s)
    take_crown(s)
    s.quit()
    flags = s.saved()["flags"]
    if "complete_hog_pairs_gallery" not in flags:
        raise pd.GameError(f"complete_hog_pairs_gallery not saved; flags {sorted(flags)}")


def register(pd):
    bar = pd.Region(4, 692, 306, 72)            # the pairs list in the inventory bar's place
    # the right of alcove 3 with the plaque's lamp, clear of the award pop-ups
    alcove = pd.Region(692, 44, 78, 130)
    pd.CHECKS["pairs-room"] = [(bar, pd.ref("hog_pairs_three_left"))]
    pd.CHECKS["pairs-chosen"] = [(bar, pd.ref("hog_pairs_chosen"))]
    pd.CHECKS["pairs-two-left"] = [(bar, pd.ref("hog_pairs_two_left"))]
    pd.CHECKS["pairs-one-left"] = [(bar, pd.ref("hog_pairs_one_left"))]
    pd.CHECKS["pairs-final"] = [(bar, pd.ref("hog_pairs_final"))]
    pd.CHECKS["pairs-solved"] = [(alcove, pd.ref("hog_pairs_solved"))]
    pd.REFRESH_SETTLE["pairs-solved"] = 6.0    # the crown's flight, then the way out
    pd.SCENARIOS["hog_pairs"] = lambda s: run_hog_pairs(s, pd)


def route(s, pd):
    """From the gallery: the miss, the three pairs and the crown; back in the gallery."""
    open_pairs_room(s)
    miss_then_match_pairs(s)
    take_crown(s)
