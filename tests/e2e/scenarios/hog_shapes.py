"""hog_shapes  the shapes room in the gallery's second alcove, a hidden-object scene by form:
the row shows the gears' silhouette with "x 3", the bottle's and the candle's icons, and the
count of forms left (5); the bottle found flies into its slot, its form leaves and the row
slides along (the scissors' silhouette moves up); a gear counts the gears down to "x 2"; the
crowbar taken onto the pointer opens the chest and frees the gem; the rest completes the scene,
which sends the player back to the gallery. The save holds complete_hog_shapes and the
variable available_ho_objects 0."""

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
    s.click(*PLAQUE)
    s.step("shapes")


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
    s.step("gallery", timeout=40)


def run_hog_shapes(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    enter_shapes(s, pd)
    first_finds(s, pd)
    open_chest(s, pd)
    find_the_rest(s, pd)
    s.quit()
    saved = s.saved()
    if "complete_hog_shapes" not in saved["flags"]:
        raise pd.GameError(f"complete_hog_shapes not saved; flags {sorted(saved['flags'])}")
    if saved["vars"].get("available_ho_objects") != 0:
        raise pd.GameError(f"available_ho_objects not 0; vars {saved['vars']}")


def register(pd):
    row = pd.Region(0, 690, 232, 76)            # the row of forms in the inventory bar's place
    left = pd.Region(318, 704, 56, 48)          # the count of forms left
    chest = pd.Region(540, 440, 120, 80)        # the chest with the gem
    pd.CHECKS["shapes"] = [(row, pd.ref("hog_shapes_row")), (left, pd.ref("hog_shapes_left"))]
    pd.CHECKS["shapes-bottle-gone"] = [(row, pd.ref("hog_shapes_slid"))]
    pd.CHECKS["shapes-gears-2"] = [(row, pd.ref("hog_shapes_gears_2"))]
    pd.CHECKS["shapes-chest-open"] = [(chest, pd.ref("hog_shapes_chest_open"))]
    pd.SCENARIOS["hog_shapes"] = lambda s: run_hog_shapes(s, pd)
