"""coat_books  the three rooms of the gallery's alcove 12: the heraldry shield solved with fixed
clicks (the loupe over an emblem shows its rune only inside the lens; the star laid from the
inventory; the in-game menu opened while the eagle is on the pointer sends it back), the spring
room solved by hand (the lever too early lets the right weight up again; two weights swapped,
then the lever), the bookshelf solved with fixed clicks after a refused swap of books two
places apart; quit in the gallery: the save holds each game's completion.
`route` plays the three rooms from the gallery and ends back in it."""
from areas.menus import MENU_BUTTON, OPTIONS_OK
from checks import INVENTORY
from harness import GameError, Region

DOORS = {"heraldry": (822, 405), "springs": (887, 405), "books": (952, 405)}
PLACE = {"tl": (422, 250), "tr": (602, 250), "bl": (422, 430), "br": (602, 430)}
LECTERN = (855, 335)
SHELF = lambda i: (267 + 95 * i, 400)
# Where the emblems, the weights and the books are seen change between clicks.
SHIELD = Region(332, 160, 360, 340, allowed=0.005)
BOOKS = Region(222, 290, 580, 220, allowed=0.005)


def heraldry_solve(s, star_slot, see_solved=False, menu_while_held=False):
    """In the gallery: into the heraldry room; the loupe over the lion; the star from the
    lectern into the inventory and onto the shield; three swaps; solved, back in the
    gallery. With see_solved, the last swap is seen ended (the star laid in its place, the
    pointer empty) before the room leaves. With menu_while_held, the GUI's Menu is clicked
    while the eagle is on the pointer: the eagle goes back to the shield's free place, the
    in-game menu opens and its OK closes it, and the eagle is taken up again."""
    s.click(*DOORS["heraldry"])
    s.step("heraldry-start")
    s.game.move(PLACE["tr"][0] + 10, PLACE["tr"][1] - 20)  # the lens over the lion's top
    s.step("heraldry-loupe")
    s.click(*LECTERN)
    s.step("heraldry-star-taken")
    s.click_seen(*star_slot, INVENTORY)   # the star onto the pointer, out of its slot
    s.click(*PLACE["tl"])             # laid top left; the eagle comes up
    s.step("heraldry-star-laid")
    if menu_while_held:
        # A window lets the held thing go: the eagle goes back to the shield's free place, and
        # is taken up from there again.
        s.click(*MENU_BUTTON)
        s.step("options-window")
        s.click(*OPTIONS_OK)
        if not s.wait_still(SHIELD):
            raise GameError("the shield did not come to rest after the in-game menu")
        s.click_done(*PLACE["br"], SHIELD)  # the eagle taken up again from the free place
    s.click_done(*PLACE["tr"], SHIELD)    # the eagle down, the lion up
    s.click_done(*PLACE["tl"], SHIELD)    # the lion down, the star up
    s.click(*PLACE["br"])             # the star down: solved, the room gives way
    if see_solved:
        s.step("heraldry-solved", timeout=5)
    s.step("gallery-twelfth")


SPRING = lambda i: (317 + 195 * i, 435)
LEVER = (900, 480)
WEIGHT_C = Region(652, 380, 110, 140)  # the right spring's weight and the travel below it
WEIGHTS = Region(252, 160, 530, 340, allowed=0.005)    # the weights moving


def springs_solve(s):
    """In the gallery: into the spring room; the lever pulled too early presses C down and
    lets it up again; weight B taken off the left spring and laid on the middle one (A comes
    up), A laid on the left one; the lever presses the springs down under the right weights:
    solved, back in the gallery."""
    s.click(*DOORS["springs"])
    s.step("springs-start")
    # The lever while A and B lie wrong: C, lying right, sinks onto its spring and, the room
    # not solved, comes up again in its own shape.
    mark = s.game.trace_mark()
    s.click_seen(*LEVER, WEIGHT_C)
    if not s.args.refresh:
        # The press holds input until C is back up: the weights take clicks once it is over.
        s.game.wait_trace("input unlocked", mark)
    s.step("springs-start")
    s.click_done(*SPRING(0), WEIGHTS)     # B up
    s.click_done(*SPRING(1), WEIGHTS)     # B down on the middle spring, A up
    s.click(*SPRING(0))               # A down on the left spring
    s.step("springs-laid")
    mark = s.game.trace_mark()
    s.click(*LEVER)
    s.step("gallery-twelfth")
    # The lever solves the room as the weights begin their 0.5 s sink; then the sunk weights
    # stay in view as long as other solved rooms do.
    s.solved_shown("minigame_springs", mark, seconds=2.0)


def books_solve(s, see_solved=False):
    """In the gallery: into the bookshelf; a swap two places apart is refused; two neighbour
    swaps put the books in order; back in the gallery. With see_solved, the last swap is seen
    ended (the books in the order of their numbers) before the room leaves."""
    s.click(*DOORS["books"])
    s.step("books-start")
    s.click(*SHELF(0))
    s.click(*SHELF(2))                # not a neighbour: refused, the pick dropped
    s.step("books-start")
    s.click(*SHELF(0))
    # The swap is at once; the books that land right then wobble for five seconds, which the
    # next pick need not wait for.
    s.click_seen(*SHELF(1), BOOKS)
    s.click(*SHELF(3))
    s.click(*SHELF(4))
    if see_solved:
        s.step("books-solved", timeout=5)
    s.step("gallery-twelfth")


def run(s, pd):
    s.probe("add-player", "tester")
    pd.open_chapters(s, 4)
    s.start_to_menu()
    pd.walk_to_gallery(s)
    heraldry_solve(s, (54, 724), see_solved=True, menu_while_held=True)
    springs_solve(s)
    books_solve(s, see_solved=True)
    s.quit()
    if s.args.refresh:
        return
    flags = s.saved()["flags"]
    for state in ("minigame_coat_of_arms", "minigame_springs", "minigame_books"):
        if state + "_complete" not in flags:
            raise pd.GameError(f"flag {state}_complete missing from the save: {sorted(flags)}")
        got = s.section(state, "complete:bool")
        if got.get("complete") != "1":
            raise pd.GameError(f"{state}: complete is {got.get('complete')}, expected 1")
    got = s.section("minigame_coat_of_arms", "PLACES_CNT:int", "item_03.item:string")
    if got.get("PLACES_CNT") != "4" or got.get("item_03.item") != "emblem_star":
        raise pd.GameError(f"minigame_coat_of_arms: the saved shield is {got}")


def register(pd):
    shield = pd.Region(332, 160, 360, 340)        # the shield with its four places
    lens = pd.Region(532, 150, 160, 140)          # the loupe over the lion
    shelf = pd.Region(222, 290, 580, 220)         # the six books
    weights = pd.Region(252, 160, 530, 340)       # the weights and their chains (under the award pop-up)
    alcove = pd.Region(785, 340, 200, 130)        # the gallery's alcove 12
    pd.CHECKS["heraldry-start"] = [(shield, pd.ref("coat_books_shield_start"))]
    pd.CHECKS["heraldry-loupe"] = [(lens, pd.ref("coat_books_loupe"))]
    pd.CHECKS["heraldry-star-taken"] = [(pd.INVENTORY, pd.ref("coat_books_star_held"))]
    pd.CHECKS["heraldry-star-laid"] = [(shield, pd.ref("coat_books_star_laid"))]
    pd.CHECKS["springs-start"] = [(weights, pd.ref("coat_books_springs_start"))]
    pd.CHECKS["springs-laid"] = [(weights, pd.ref("coat_books_springs_laid"))]
    pd.CHECKS["books-start"] = [(shelf, pd.ref("coat_books_shelf_start"))]
    pd.CHECKS["gallery-twelfth"] = [(alcove, pd.ref("coat_books_alcove"))]
    # Solved, a moment before the room leaves: the shield with the star laid in its place and
    # the pointer (resting top left) holding nothing; the books in order, seen on a strip
    # above the shelf (the books bob from their feet once solved). Below the award pop-up.
    pd.CHECKS["heraldry-solved"] = [(shield, pd.ref("coat_books_shield_solved")),
                                    (pd.Region(20, 40, 180, 160),
                                     pd.ref("coat_books_pointer_free"))]
    pd.CHECKS["books-solved"] = [(pd.Region(222, 452, 580, 36),
                                  pd.ref("coat_books_shelf_solved"))]
    pd.REFRESH_SETTLE.update({"heraldry-solved": 0.4, "books-solved": 0.4})
    pd.SCENARIOS["coat_books"] = lambda s: run(s, pd)


def route(s, pd):
    """From the gallery: the heraldry solved (the star through the inventory's first slot),
    the springs and the books solved; back at the gallery's twelfth alcove."""
    heraldry_solve(s, (54, 724))
    springs_solve(s)
    books_solve(s)
