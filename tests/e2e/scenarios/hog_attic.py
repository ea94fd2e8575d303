"""hog_attic  the attic up the hall's ladder, a classic hidden-object scene: a new game climbs
the ladder, the list takes the inventory bar's place with four of its six entries and the
count of things left; the lantern found is struck out and, with entries waiting, the quill
takes its slot; two coins count the coins' entry down, the teapot hands its slot to the clock.
Quit and Play again: the attic comes back with what remains. The last coin strikes the coins
out for good (nothing waits any more); the hint points at the quill, the last thing left; the
rest completes the scene: the skylight opens and the save holds complete_hog_attic."""

# Where the attic's things lie (the centres of their pictures).
LANTERN = (150, 342)
COINS = [(318, 578), (628, 268), (898, 598)]
TEAPOT = (485, 412)
HAT = (748, 515)
CLOCK = (885, 215)
QUILL = (250, 165)
HINT = (964, 690)                     # the GUI's hint, bottom right


def enter_attic(s, pd):
    """From the hall as a new game shows it: up the ladder into the attic."""
    s.click(75, 290)                  # the ladder at the hall's left wall
    s.step("attic")


def pick(s, where):
    s.click(*where)


def pick_first_half(s, pd):
    """The lantern (struck out; the quill takes its slot), two coins, the teapot (the clock
    takes its slot): four of the eight things, and nothing waits any more."""
    pick(s, LANTERN)
    s.step("attic-quill-waited")
    pick(s, COINS[0])
    pick(s, COINS[1])
    pick(s, TEAPOT)
    s.step("attic-half")


def pick_the_rest(s, pd):
    """The last coin (its entry struck out and kept), then the hat and the clock; the hint
    points at the quill, which is picked too: the scene completes and the skylight opens."""
    pick(s, COINS[2])
    s.step("attic-coins-struck")
    pick(s, HAT)
    pick(s, CLOCK)
    s.click(*HINT)                    # the hint flies to the quill, the one thing left
    pick(s, QUILL)
    s.step("attic-complete", timeout=30)


def run_hog_attic(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    s.click(508, 427)                 # Play: fade to the hall
    s.step("hall")
    enter_attic(s, pd)
    pick_first_half(s, pd)
    s.quit()

    s.start_to_menu()
    # Play: the saved game resumes in the attic (the menu may still be taking its first click)
    s.click_until("attic-resumed", 508, 427)
    pick_the_rest(s, pd)
    s.quit()
    flags = s.saved()["flags"]
    if "complete_hog_attic" not in flags:
        raise pd.GameError(f"complete_hog_attic not saved; flags {sorted(flags)}")


def register(pd):
    words = pd.Region(4, 692, 306, 72)          # the list in the inventory bar's place
    counter = pd.Region(318, 704, 56, 48)       # the count of things left
    skylight = pd.Region(486, 44, 112, 80)      # the attic's skylight, open once all is found
    pd.CHECKS["attic"] = [(words, pd.ref("hog_attic_list")), (counter, pd.ref("hog_attic_count"))]
    pd.CHECKS["attic-quill-waited"] = [(words, pd.ref("hog_attic_quill"))]
    pd.CHECKS["attic-half"] = [(words, pd.ref("hog_attic_half"))]
    pd.CHECKS["attic-resumed"] = [(words, pd.ref("hog_attic_half"))]
    pd.CHECKS["attic-coins-struck"] = [(words, pd.ref("hog_attic_struck"))]
    pd.CHECKS["attic-complete"] = [(skylight, pd.ref("hog_attic_skylight"))]
    pd.SCENARIOS["hog_attic"] = lambda s: run_hog_attic(s, pd)
