"""hog_attic  the attic up the hall's ladder, a classic hidden-object scene: a new game climbs
the ladder, the list takes the inventory bar's place with four of its eight entries and the
count of things left, which stays behind when the player goes down again at once; the lantern found is struck out and, with entries waiting, the quill
takes its slot; two coins count the coins' entry down, the teapot hands its slot to the hook.
The hook is a tool: taken, it rides on the pointer; quit holding it and Play again: the attic
comes back with the hook on its nail and no hook item saved. Taken again, a right click sends
it back within a second; taken again, a click on the last coin finds the coin and sends the hook
back. The last coin strikes the coins out and the ring, hidden in the stuck
drawer, takes their slot in the dim colour. The hook taken once more and used on the drawer
is struck out (the clock takes its slot), the drawer opens and the ring turns bright; found,
it is struck out for good (nothing waits any more). The hint points at the quill, the last
thing left: the quill shows inside the ring, the arrow above it; a click on the quill while
the hint's ring shows round it picks it (the ring takes no click); the rest completes the scene: the skylight opens and the save holds
complete_hog_attic and drawer_open, and no hook item. The gallery's other two scenes marked done
from the start, the attic's end opens the second row of alcoves as the goal: the hint, asked
in the attic and again down in the hall, offers the way there (the teleport window names the
lab, the place before the gallery that it knows). Each step also waits until the game's
own list (its event trace) reads as the step expects: a picture of the list matches within its
tolerance even where one word differs.
`route` plays the same from the hall, quit and resume included, and goes back down to it."""

import os

from harness import Region

# Where the attic's things lie (the centres of their pictures).
LANTERN = (150, 342)
COINS = [(318, 578), (628, 268), (898, 598)]
TEAPOT = (485, 412)
HAT = (748, 515)
CLOCK = (885, 215)
QUILL = (250, 165)
HOOK = (320, 330)
DRAWER = (650, 425)                   # the chest of drawers' lower half
RING = (645, 369)                     # in the top drawer, once it is open
HINT = (964, 690)                     # the GUI's hint, bottom right
TELEPORT_WINDOW = Region(192, 144, 640, 480)  # the hint's offer of a place


def enter_attic(s, pd):
    """From the hall as a new game shows it: up the ladder into the attic."""
    s.click(75, 290)                  # the ladder at the hall's left wall
    s.step("attic")


def pick(s, where):
    s.click(*where)


def inventory_without_hook(s, pd, when):
    keys = s.section("game_inventory")
    if any(key.startswith("inv_hook") for key in keys):
        raise pd.GameError(f"{when}: the saved inventory holds the hook: {sorted(keys)}")


def pick_first_half(s, pd):
    """The lantern (struck out; the quill takes its slot), two coins, the teapot (the hook
    takes its slot): four of the ten things."""
    pick(s, LANTERN)
    s.step("attic-quill-waited")
    pick(s, COINS[0])
    pick(s, COINS[1])
    pick(s, TEAPOT)
    s.step("attic-half")


def take_hook(s):
    """The hook onto the pointer, which then rests top left: the hook's twin hangs there by
    its ring and the nail is bare."""
    s.click(*HOOK)
    s.step("attic-hook-held")


def hook_back_by_right_click(s, pd):
    """The flight back takes about 0.4 s; the step allows two seconds for a loaded machine."""
    s.game.click(*pd.REST, button=3)
    s.step("attic-hook-back", timeout=2)


def open_drawer_with_hook(s):
    """The hook used on the drawer: struck out (the clock takes its slot), the drawer opens
    and the ring's entry turns bright; found, the ring is struck out and its stroke stays."""
    s.click(*DRAWER)
    s.step("attic-drawer-open")
    pick(s, RING)
    s.step("attic-ring-struck")


def pick_the_rest(s, pd):
    """The hat and the clock; the hint points at the quill, and the quill is picked while the
    hint's ring shows round it (the ring lets the click through): the scene completes and the
    skylight opens."""
    mark = s.game.trace_mark()
    pick(s, HAT)
    pick(s, CLOCK)
    if not s.args.refresh:
        s.game.wait_trace("hog list: ", mark, ending="; 1 left")
    # the hint flies to the quill, the one thing left: the quill inside the ring, the arrow's
    # tip just above the quill's top edge (120 - 4)
    s.hint_shown("attic-quill-in-sight", "attic_feather", ring=(250, 165), tip=(250, 116),
                 button=HINT)
    pick(s, QUILL)
    s.step("attic-complete", timeout=30)


def find_all_ten(s, pd):
    """In a new attic: the ten things found as the scene hands them over (the hook held for
    the last coin, then used on the drawer for the ring), the quill last."""
    pick_first_half(s, pd)
    take_hook(s)
    pick(s, COINS[2])                 # the hook held: the coin is meant, not the hook's use
    s.step("attic-ring-dim")
    take_hook(s)
    open_drawer_with_hook(s)
    mark = s.game.trace_mark()
    pick(s, HAT)
    pick(s, CLOCK)
    s.game.wait_trace("hog list: ", mark, ending="; 1 left")
    pick(s, QUILL)


def hint_offers_the_lab(s, pd, where):
    """The hint (recharged at once by the scenario's settings) asked with the second row of
    alcoves the goal: the teleport window offers the lab, on the way to the gallery; the game
    says so, then the window comes and stands still."""
    before = s.game.grab(os.path.join(s.game.scratch, "before.png"), TELEPORT_WINDOW)
    mark = s.click_taken(*HINT, "hint")
    if not s.args.refresh:
        s.game.wait_trace("hint: the way to 'lab' offered", mark)
        s.wait_changed(before, TELEPORT_WINDOW, 5, f"{where}: the hint's window did not show",
                       f"{where}-no-hint-window")
        s.wait_still(TELEPORT_WINDOW)
    s.game.screenshot(f"{where}-hint-offers-lab")


def run_hog_attic(s, pd):
    s.game.settings_override = pd.test_settings("hint_quick")
    s.probe("add-player", "tester")
    # the gallery's other two scenes done: the attic's end opens the second row of alcoves
    s.probe("flags", "complete_hog_shapes", "complete_hog_pairs_gallery")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    # Up and straight down again: the count of the ten things left stays with the attic and
    # does not follow the player into the hall.
    enter_attic(s, pd)
    s.click(511, 734)                 # the mat: down the ladder
    s.step("hall")
    s.step("hall-no-attic-count")
    up_and_quit_holding_hook(s, pd)
    resume_and_finish(s, pd)
    hint_offers_the_lab(s, pd, "attic")
    s.click(673, 553)                 # Cancel: the hint's sparks to the way down instead
    s.click_until("hall", 511, 734, target="hall")  # the mat: down the ladder
    pd.take_key_to_door(s)            # the hall's own step done: nothing left to do here
    hint_offers_the_lab(s, pd, "hall")
    s.quit()
    flags = s.saved()["flags"]
    for flag in ("complete_hog_attic", "drawer_open"):
        if flag not in flags:
            raise pd.GameError(f"{flag} not saved; flags {sorted(flags)}")
    inventory_without_hook(s, pd, "the scene complete")


def register(pd):
    words = pd.Region(4, 692, 306, 72)          # the list in the inventory bar's place
    counter = pd.Region(318, 704, 56, 48)       # the count of things left
    skylight = pd.Region(486, 44, 112, 80)      # the attic's skylight, open once all is found
    nail = pd.Region(290, 280, 60, 100)         # the hook's place on the wall
    pointer = pd.Region(30, 40, 60, 100)        # around the pointer's rest point
    drawers = pd.Region(580, 330, 140, 120)     # the chest of drawers
    quill = pd.Region(236, 130, 28, 70)         # the quill's middle, inside the hint's ring
    pd.CHECKS["attic"] = [(words, pd.ref("hog_attic_list")), (counter, pd.ref("hog_attic_count"))]
    pd.CHECKS["hall-no-attic-count"] = [(counter, pd.ref("hog_attic_hall_no_count"))]
    pd.CHECKS["attic-quill-waited"] = [(words, pd.ref("hog_attic_quill"))]
    pd.CHECKS["attic-half"] = [(words, pd.ref("hog_attic_hook_listed"))]
    pd.CHECKS["attic-hook-held"] = [(pointer, pd.ref("hog_attic_hook_on_pointer")),
                                    (nail, pd.ref("hog_attic_nail_bare"))]
    pd.CHECKS["attic-hook-resumed"] = [(words, pd.ref("hog_attic_hook_listed")),
                                       (nail, pd.ref("hog_attic_hook_home")),
                                       (pointer, pd.ref("hog_attic_pointer_bare"))]
    pd.CHECKS["attic-hook-back"] = [(nail, pd.ref("hog_attic_hook_home")),
                                    (pointer, pd.ref("hog_attic_pointer_bare"))]
    pd.CHECKS["attic-drawer-open"] = [(drawers, pd.ref("hog_attic_drawer_open")),
                                      (words, pd.ref("hog_attic_ring_listed")),
                                      (pointer, pd.ref("hog_attic_pointer_bare"))]
    pd.CHECKS["attic-ring-dim"] = [(words, pd.ref("hog_attic_ring_dim"))]
    pd.CHECKS["attic-ring-struck"] = [(words, pd.ref("hog_attic_ring_struck"))]
    pd.CHECKS["attic-complete"] = [(skylight, pd.ref("hog_attic_skylight"))]
    pd.CHECKS["attic-quill-in-sight"] = [(quill, pd.ref("hog_attic_quill_in_ring")),
                                         (pd.arrow_head((250, 116)),
                                          pd.ref("hog_attic_arrow_tip"))]
    # What the game's own list says at each step: a picture of the list matches within its
    # tolerance even where one word differs ("Lantern" for "Quill").
    pd.SAYS.update({
        "attic": ("the list of the new scene", "hog list: ",
                  "hog list: Lantern | 3 Coins | Teapot | Top Hat; 10 left"),
        "attic-quill-waited": ("the lantern found and the quill in its slot", "hog list: ",
                               "hog list: Quill | 3 Coins | Teapot | Top Hat; 9 left"),
        "attic-half": ("two coins and the teapot found, the hook in the teapot's slot",
                       "hog list: ", "hog list: Quill | 1 Coin | Hook | Top Hat; 6 left"),
        "attic-hook-held": ("the hook on the pointer, its nail bare", "hog list: "),
        "attic-hook-resumed": ("the list as it was, the hook on its nail", "hog list: ",
                               "hog list: Quill | 1 Coin | Hook | Top Hat; 6 left"),
        "attic-ring-dim": ("the last coin found, the ring dim in the coins' slot", "hog list: ",
                           "hog list: Quill | Ring (dim) | Hook | Top Hat; 5 left"),
        "attic-drawer-open": ("the drawer open, the hook found and the clock in its slot, the "
                              "pointer bare", "hog list: ",
                              "hog list: Quill | Ring | Clock | Top Hat; 4 left"),
        "attic-ring-struck": ("the ring found and struck out", "hog list: ",
                              "hog list: Quill | Ring (struck) | Clock | Top Hat; 3 left"),
        "attic-complete": ("the skylight open, nothing left", "hog list: "),
    })
    # A refresh grabs once flights, strokes, hand-overs and glows are over (and the completion
    # banner over the skylight is gone); the quill once the hint has arrived and its ring shows,
    # at the arrow's swell's rest size (its period is 0.7 s from the arrival).
    pd.REFRESH_SETTLE.update({"attic-quill-waited": 4, "attic-half": 4, "attic-ring-dim": 4.5,
                              "attic-drawer-open": 4, "attic-ring-struck": 4,
                              "attic-complete": 8, "attic-quill-in-sight": 0.7})
    pd.SCENARIOS["hog_attic"] = lambda s: run_hog_attic(s, pd)



def up_and_quit_holding_hook(s, pd):
    """From the hall: the first half found, the hook taken, and a quit holding it (the save
    puts it back)."""
    enter_attic(s, pd)
    pick_first_half(s, pd)
    take_hook(s)
    s.quit()
    inventory_without_hook(s, pd, "quit holding the hook")


def resume_and_finish(s, pd):
    """Started again, Play resumes in the attic (the menu may still be taking its first
    click); the hook sent back, then taken again and the last coin clicked with it held: the
    coin is found (the ring, dim, takes the coins' slot) and the hook flies back to its nail.
    The drawer opened with the hook and the rest found: the skylight opens."""
    s.start_to_menu()
    s.press_play()
    s.step("attic-hook-resumed")
    take_hook(s)
    hook_back_by_right_click(s, pd)
    take_hook(s)
    pick(s, COINS[2])                 # the hook held: the coin is meant, not the hook's use
    s.step("attic-ring-dim")
    s.step("attic-hook-back", timeout=2)
    take_hook(s)
    open_drawer_with_hook(s)
    pick_the_rest(s, pd)


def route(s, pd):
    """The attic within the whole play-through: from the hall, the scenario's steps with its
    quit and resume, then down the ladder again."""
    up_and_quit_holding_hook(s, pd)
    resume_and_finish(s, pd)
    s.click(511, 734)                 # the mat: down the ladder
    s.step("door-open")               # the hall, its door opened by the tutorial's first steps
