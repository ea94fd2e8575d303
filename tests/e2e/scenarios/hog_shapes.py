"""hog_shapes  the shapes room in the gallery's second alcove, a hidden-object scene by form:
the row shows the gears' silhouette with "x 3", the bottle's and the candle's icons, and the
count of forms left (5); the bottle found flies into its slot, its form leaves and the row
slides along (the scissors' silhouette moves up); a gear counts the gears down to "x 2"; the
crowbar taken onto the pointer opens the chest and frees the gem. Quit (the save counts five
things left) and Play again: the room comes back with what remains; the rest completes the
scene, which sends the player back to the gallery. The save holds complete_hog_shapes and
available_ho_objects 0.
`route` plays the scene from the gallery in one go (no quit) and ends back in the gallery."""
# Where the room's things lie (the centres of their pictures).
BOTTLE = (436, 132)
CANDLE = (834, 294)
GEARS = [(202, 148), (642, 308), (782, 498)]
SCISSORS = (332, 502)
CROWBAR = (308, 312)
CHEST = (600, 480)
GEM = (600, 484)
PLAQUE = (455, 109)                    # gallery: the shapes room's plaque in alcove 2


def enter_shapes(s, pd):
    """From the main menu of a new game to the shapes room."""
    pd.walk_to_gallery(s)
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


def find_the_rest(s, pd):
    """The other gears, the candle, the scissors and the gem: back in the gallery."""
    for where in (GEARS[1], GEARS[2], CANDLE, SCISSORS, GEM):
        s.click(*where)
    s.step("shapes-back", timeout=40)


def run_hog_shapes(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    enter_shapes(s, pd)
    first_finds(s, pd)
    open_chest(s, pd)
    s.quit()
    # Five of the seven things are left; the save holds no tool on the pointer.
    saved = s.saved()
    if saved["vars"].get("available_ho_objects") != 5:
        raise pd.GameError(f"available_ho_objects not 5; vars {saved['vars']}")

    s.start_to_menu()
    s.press_play()                    # Play: the saved game resumes in the shapes room
    s.step("shapes-resumed")          # with what is left
    find_the_rest(s, pd)
    s.quit()
    saved = s.saved()
    if "complete_hog_shapes" not in saved["flags"]:
        raise pd.GameError(f"complete_hog_shapes not saved; flags {sorted(saved['flags'])}")
    # A variable at 0 is saved as no entry.
    if saved["vars"].get("available_ho_objects", 0) != 0:
        raise pd.GameError(f"available_ho_objects not 0; vars {saved['vars']}")


def register(pd):
    row = pd.Region(0, 690, 232, 76)            # the row of forms in the inventory bar's place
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
    mat = pd.Region(312, 700, 400, 68)
    bar = pd.Region(4, 692, 306, 72)
    pd.CHECKS["shapes-back"] = [(mat, pd.ref("hog_shapes_back_mat")),
                                (bar, pd.ref("hog_shapes_back_bar"))]
    # A reference is taken once the flights have landed, their trails died out and a form
    # grown into its slot.
    pd.REFRESH_SETTLE.update({"shapes-bottle-gone": 5.0, "shapes-gears-2": 4.0,
                              "shapes-chest-open": 2.0, "shapes-back": 8.0})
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
