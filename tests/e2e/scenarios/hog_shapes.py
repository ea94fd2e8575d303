"""hog_shapes  the shapes room in the gallery's second alcove, a hidden-object scene by form:
the row shows the gears' silhouette with "x 3", the bottle's and the candle's icons, and the
count of forms left (5); the bottle found flies into its slot, its form leaves and the row
slides along (the scissors' silhouette moves up); a gear counts the gears down to "x 2"; the
crowbar taken onto the pointer opens the chest and frees the gem. Quit (the save counts five
things left) and Play again: the room comes back with what remains; the rest completes the
scene, which sends the player back to the gallery. The save holds complete_hog_shapes and
available_ho_objects 0.
The player has read the study's note on the way (its award "Careful Reader" popped up): the
awards of quick picks that pop up as the room is left each show their own name, never an
earlier pop-up's, and the note's award is not counted again. The pairs room is seeded done and
the attic is not: back in the gallery, the hint offers the hall (the attic's ladder, the newest
goal's step), never into the second row's alcoves behind their grilles, and keeps its charge.
`route` plays the scene from the gallery in one go (no quit) and ends back in the gallery."""
from harness import Region

# The award pop-up: its medal and the award's name beside it.
MEDAL = Region(354, 80, 60, 60)
AWARD_NAME = Region(430, 86, 240, 40)
# Where the room's things lie (the centres of their pictures).
BOTTLE = (436, 132)
CANDLE = (834, 294)
GEARS = [(202, 148), (642, 308), (782, 498)]
SCISSORS = (332, 502)
CROWBAR = (308, 312)
CHEST = (600, 480)
GEM = (600, 484)
PLAQUE = (455, 109)                    # gallery: the shapes room's plaque in alcove 2
NOTE = (250, 300)                      # study: the note, whose reading is an award
HINT = (964, 692)                      # the GUI's hint button
# The awards for quick picks (two, three, four picks in a row each less than a second after
# the one before), by their medals and names in the award pop-up.
QUICK_PICKS = {f"award_ho_fast_picking{suffix}": (f"hog_shapes_medal_{n}", f"hog_shapes_award_{n}")
               for n, suffix in ((1, ""), (2, "_2"), (3, "_3"))}
# The study's note's award, "Careful Reader": reached in the study, never again in the room.
NOTE_AWARD = ("hog_shapes_medal_note", "hog_shapes_award_note")


def enter_shapes(s, pd):
    """From the main menu of a new game to the shapes room, the study's note read on the way:
    its award's pop-up is the one before the room's own."""
    pd.walk_to_study(s)
    s.click(*NOTE)
    s.step("shapes-note-award")
    pd.study_to_gallery(s)
    open_shapes(s)


def first_finds(s, pd):
    """The bottle (its form leaves, the row slides), then one gear."""
    s.click(*BOTTLE)
    s.step("shapes-bottle-gone")
    s.click(*GEARS[0])
    s.step("shapes-gears-2")


def open_chest(s, pd):
    """The crowbar onto the pointer, then onto the chest: it opens and the gem shows."""
    s.click(*CROWBAR)
    s.click(*CHEST)
    s.step("shapes-chest-open")


def find_the_rest(s, pd, watch_awards=False):
    """The other gears, the candle, the scissors and the gem: back in the gallery. With
    watch_awards, the award pop-ups of the quick picks are watched until the last has gone:
    each must show its own name; returns the awards seen."""
    for where in (GEARS[1], GEARS[2], CANDLE, SCISSORS, GEM):
        s.click(*where)
    if not watch_awards:
        s.step("shapes-back", timeout=40)
        return []
    popups = {key: (pd.ref(medal), pd.ref(name))
              for key, (medal, name) in {**QUICK_PICKS, "award_note": NOTE_AWARD}.items()}
    seen = s.popups_named(MEDAL, AWARD_NAME, popups, "shapes-back")
    if "award_note" in seen:
        raise pd.GameError(f"the note's award popped up again in the shapes room: {seen}")
    return seen


def hint_keeps_to_open_alcoves(s, pd):
    """In the gallery with the shapes and pairs rooms done and the attic not: the hint leads
    to the hall, where the newest goal, the attic, has its step (the ladder, offered four places
    away), never to a door behind the second row's grilles; Cancel leaves the gallery as it
    was."""
    mark = s.click_taken(*HINT, "hint")
    if not s.args.refresh:
        line = s.game.wait_trace("hint: ", mark)
        told = "hint: the way to 'hall' offered"
        if line != told:
            shot = s.game.screenshot("shapes-hint-failed")
            raise pd.GameError(f"the gallery's hint: expected the game to tell '{told}', it "
                               f"told '{line}'; see {shot}")
    s.step("shapes-hint-offers-hall")
    s.click(672, 553)                 # Cancel


def run_hog_shapes(s, pd):
    s.probe("add-player", "tester")
    s.probe("flags", "complete_hog_pairs_gallery")
    s.start_to_menu()
    enter_shapes(s, pd)
    first_finds(s, pd)
    open_chest(s, pd)
    s.quit()
    # Five of the seven things are left; the save holds no tool on the pointer.
    saved = s.saved()
    if saved["vars"].get("available_ho_objects") != 5:
        raise pd.GameError(f"available_ho_objects not 5; vars {saved['vars']}")
    awards = [key + ":int" for key in QUICK_PICKS] + ["award_note:int"]
    before = s.section("game_awards", *awards)

    s.start_to_menu()
    s.press_play()                    # Play: the saved game resumes in the shapes room
    s.step("shapes-resumed")          # with what is left
    seen = find_the_rest(s, pd, watch_awards=True)
    print(f"hog_shapes: award pop-ups seen {seen}", flush=True)
    hint_keeps_to_open_alcoves(s, pd)
    s.quit()
    if s.args.refresh:
        return
    # The hint at a way out costs nothing: the saved charge is the whole period (60 s); one
    # spent on a puzzle room's door would have started again from 0.
    pd.expect("the hint's charge", s.section("game_controller", "hint_time:float"),
              {"hint_time": "60"})
    # The note's award stays as the study gave it; the quick picks' awards reached in this
    # visit each popped up (the last of them surely after the last pick, while it was watched).
    after = s.section("game_awards", *awards)
    pd.expect("the note's award", after["award_note"], "1")
    reached = [key for key in QUICK_PICKS if after[key] == "1" and before[key] != "1"]
    if reached and reached[-1] not in seen:
        raise pd.GameError(f"awards reached {reached}, but pop-ups seen only for {seen}")
    saved = s.saved()
    if "complete_hog_shapes" not in saved["flags"]:
        raise pd.GameError(f"complete_hog_shapes not saved; flags {sorted(saved['flags'])}")
    # A variable at 0 is saved as no entry.
    if saved["vars"].get("available_ho_objects", 0) != 0:
        raise pd.GameError(f"available_ho_objects not 0; vars {saved['vars']}")


def register(pd):
    # the row of forms in the inventory bar's place, the bar's ends included: the slots and
    # their counters lie inside it, none cut by the screen's edge
    row = pd.Region(0, 690, 312, 76)
    left = pd.Region(318, 704, 56, 48)          # the count of forms left
    chest = pd.Region(540, 440, 120, 80)        # the chest with the gem
    pd.CHECKS["shapes"] = [(row, pd.ref("hog_shapes_row")), (left, pd.ref("hog_shapes_left"))]
    pd.CHECKS["shapes-bottle-gone"] = [(row, pd.ref("hog_shapes_slid"))]
    pd.CHECKS["shapes-gears-2"] = [(row, pd.ref("hog_shapes_gears_2"))]
    pd.CHECKS["shapes-chest-open"] = [(chest, pd.ref("hog_shapes_chest_open"))]
    # Resumed, the forms follow the tree again: the candle now comes before the gears.
    pd.CHECKS["shapes-resumed"] = [(row, pd.ref("hog_shapes_resumed")),
                                   (chest, pd.ref("hog_shapes_chest_open"))]
    # Back in the gallery (its mat; the awards' pop-ups cover the alcoves for a while) with the
    # inventory bar in the row's place.
    mat = pd.Region(316, 700, 320, 68)
    bar = pd.Region(4, 692, 306, 72)
    pd.CHECKS["shapes-back"] = [(mat, pd.ref("hog_shapes_back_mat")),
                                (bar, pd.ref("hog_shapes_back_bar"))]
    # A reference is taken once the flights have landed, their trails died out and a form
    # grown into its slot.
    pd.REFRESH_SETTLE.update({"shapes-bottle-gone": 5.0, "shapes-gears-2": 4.0,
                              "shapes-chest-open": 2.0, "shapes-back": 8.0})
    # the award pop-up of the study's note; the hint's offer of the garden over the gallery
    pd.CHECKS["shapes-note-award"] = [(MEDAL, pd.ref(NOTE_AWARD[0])),
                                      (AWARD_NAME, pd.ref(NOTE_AWARD[1]))]
    pd.CHECKS["shapes-hint-offers-hall"] = [(pd.Region(192, 144, 640, 480),
                                             pd.ref("hog_shapes_hint_offers_hall"))]
    pd.SCENARIOS["hog_shapes"] = lambda s: run_hog_shapes(s, pd)


def open_shapes(s):
    """From the gallery: the plaque of alcove 2 opens the shapes room."""
    s.click(*PLAQUE)
    s.step("shapes")


def route(s, pd):
    """From the gallery: the first finds, the chest opened with the crowbar and the rest found;
    the completed scene sends the player back to the gallery."""
    open_shapes(s)
    first_finds(s, pd)
    open_chest(s, pd)
    find_the_rest(s, pd)
