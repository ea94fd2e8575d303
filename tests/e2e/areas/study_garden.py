"""The study's and the garden's things: the finds, awards and shop, the curtain and the pond,
the study's lock, the calendar, pager, tiles and amulet, and the journal and guide.

overlays a fresh player finds the pages and purses of the study and the garden and reads the
         study's note, takes the garden's coin (its own collection pop-up), buys the shop's lamp, opens and closes the awards, pages and shop
         screens, quits and checks the three saved sections; started again, the shop shows
         the lamp sold, and the coins left buy the map.
mesh     in a fresh folder H: sweeps the pointer through the hall's curtain (it swings away:
         its region changes, curtain_touched is saved), then in the garden pulls the sluice
         lever: the shimmering pond drains to the bare grass.
lock     in a fresh folder H: opens the study's lock, turns its brass dial along an arc to
         the notch that opens the drawer (the small dial and the bead follow), sets the lever
         with its two buttons; drawer_open is read back from the save.
lock_restart
         starts again with the folder that `lock` left: the drawer is open, the bead and the
         lever are where they were.
puzzles  in a fresh folder H: the study's calendar opens the cupboard, the pager pages back;
         the garden's tiles slide, the key piece opens the lock plate, the amulet rides the
         cursor onto the statue; the flags are saved, and started again the pager shows the
         same page and the calendar the date that opened the cupboard.
guide    a fresh player opens the door: the journal's first page, the bestiary locked; the
         strategy guide's contents and the garden's chapter; the guide closed and Escape
         pressed as it fades: the in-game menu shows over the hall without the book; the
         save holds both.
"""
import math
import os

from areas.menus import OPTIONS_OK
from checks import CHECKS, CURTAIN, GARDEN_PAGE, POPUPS, REST, ref
from harness import GameError, Region, hold
from scenario import expect
from walks import hall_to_study, walk_to_study


STUDY_PAGE = Region(194, 560, 60, 60)  # study: the diary page on the floor
CALENDAR = Region(478, 30, 324, 40)    # study: the calendar's month, day and weekday
# The date that opened the cupboard, on the calendar: it stays there after a restart.
CHECKS["calendar-set"] = [(CALENDAR, ref("calendar_feb_3_tuesday"))]


def run_overlays(s):
    """Awards, collections and money found in the rooms pop up; the three screens open over
    the garden and close back to it; the shop sells the lamp; all of it survives a restart,
    after which the money left buys the map."""
    s.probe("add-player", "tester")
    s.start_to_menu()
    walk_to_study(s)
    # Each find is seen taken before the next click.
    s.click_seen(250, 300, POPUPS)    # the note: the award "Careful Reader"
    # a diary page (two finds: its own and half the torn one)
    s.click_seen(224, 590, STUDY_PAGE)
    s.click(444, 632)                 # a purse: 10 coins fly to the money pop-up
    s.step("study-found")
    s.click_until("garden", 915, 380)  # the arch, once the study takes input: the garden
    s.click_seen(274, 634, GARDEN_PAGE)  # the garden's page: the diary is complete
    s.click(394, 632)                 # the garden's purse: 20 coins in all
    s.step("garden-found")
    s.step("garden-quiet", timeout=30)  # every pop-up has had its turn
    # The coin: its collection pop-up names its own collection, not the diary's pages, though
    # the item pop-up above the scene holds the updates while it shows.
    s.click(700, 670)
    s.step("coin-collected")
    s.click(*REST)                    # the item pop-up closes: the coin flies to its slot
    s.step("garden-quiet", timeout=30)
    s.click_until("shop-open", 884, 750)  # Shop, once the garden takes clicks after the landing
    s.click(360, 310)                 # the lamp, for 10 of the 20 coins
    s.step("shop-bought")
    s.click(790, 180)                 # close: back to the garden
    s.step("overlay-closed")
    s.click(748, 750)                  # Awards
    s.step("awards-open")
    s.click(790, 180)
    s.step("overlay-closed")
    s.click(816, 750)                  # Pages
    s.step("pages-open")
    s.click(790, 180)
    s.step("overlay-closed")
    s.quit()
    if not s.args.refresh:
        expect("awards", s.section("game_awards", "award_note:int", "award_collector:int",
                                   "award_fascinated1:int"),
               {"award_note": "1", "award_collector": "4", "award_fascinated1": "0"})
        expect("collections", s.section("game_collections", "page_study:int",
                                         "page_garden:int", "page_torn:int", "page_torn_2:int",
                                         "coin_garden:int"),
               {"page_study": "1", "page_garden": "1", "page_torn": "1", "page_torn_2": "1",
                "coin_garden": "1"})
        expect("shop", s.section("game_shop", "money:int", "shop_lamp:bool", "shop_map:bool"),
               {"money": "10", "shop_lamp": "1", "shop_map": "0"})

    s.start_to_menu()
    s.press_play()                    # Play: the garden, where the save left off
    s.step("overlay-closed")
    s.click(884, 750)                  # Shop: the lamp is sold, 10 coins are left
    s.step("shop-bought")
    s.click(600, 310)                 # the map, for the other 10: the two purses buy both
    s.step("shop-all-bought")
    s.click(790, 180)                 # close: the garden saves with the game's end
    s.step("overlay-closed")
    s.quit()
    if not s.args.refresh:
        expect("shop spent", s.section("game_shop", "money:int", "shop_lamp:bool",
                                       "shop_map:bool"),
               {"money": "0", "shop_lamp": "1", "shop_map": "1"})


def run_mesh(s):
    """The hall's curtain swings away from a sweeping pointer; the garden's pond shimmers
    until its sluice drains it."""
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    still = s.game.grab(os.path.join(s.args.out, "curtain_still.png"), CURTAIN)
    # Across the curtain and back in small moves, a frame or more apart: the cloth is pushed
    # along each move.
    for x in list(range(140, 300, 8)) + list(range(300, 140, -8)):
        s.game.move(x, 270)
        hold(0.03)
    s.game.move(*REST)
    s.wait_changed(still, CURTAIN, 5, "the curtain did not move under the sweeping pointer",
                   "curtain-still")
    s.game.screenshot("curtain-swung")
    hall_to_study(s)                  # the key to the door, and through it to the study
    s.click_until("garden", 915, 380)  # the arch, once the study takes input: the garden
    s.game.screenshot("pond-shimmers")
    s.click(936, 580)                 # the sluice lever: the pond drains
    s.step("pond-drained")
    s.quit()
    if s.args.refresh:
        return
    s.expect_flags_saved("curtain_touched", "sluice_closed")


def dial_arc(cx, cy, radius, start, end, step=5):
    """Window points on a circle round (cx, cy), degrees clockwise from straight up."""
    points = []
    a = start
    while True:
        r = math.radians(a)
        points.append((cx + radius * math.sin(r), cy - radius * math.cos(r)))
        if a == end:
            return points
        a = min(a + step, end) if end > start else max(a - step, end)


def run_lock(s):
    """The study's lock: the brass dial turned along an arc to its second notch opens the
    drawer; the small dial and the bead follow; the lever's buttons set it."""
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    hall_to_study(s)                  # the key to the door, and through it to the study
    s.click(405, 505, then_rest=False)  # the lock: its close-up
    s.step("lock-open")
    # The brass dial (centre 330, 380) from straight up clockwise to its notch at 200.
    s.game.drag_path(dial_arc(330, 380, 70, 0, 200))
    # Not before the release has surely been seen: a drag follows the pointer up to then.
    hold(0.25)
    s.game.move(*REST)
    s.step("lock-drawer")
    # The lever dragged up by hand: it eases after the pointer (only looked at, since how
    # far it gets depends on the frames the drag spans).
    s.game.drag(730, 480, 730, 330, steps=30, step_time=0.03)
    hold(0.25)
    s.game.move(*REST)
    s.game.screenshot("lever-dragged")
    s.click(585, 532)                 # Top: the lever at the top of its slot
    s.step("lever-top")
    # Down: a quarter of the slot back. A click straight after the last one is sometimes not
    # taken on a starved machine; it is made again only while the lever has not moved.
    s.click_until("lever-down", 705, 532)
    s.click(774, 218)                 # the close button
    s.step("study")
    s.quit()
    if s.args.refresh:
        return
    save = s.saved()
    if "drawer_open" not in save["flags"]:
        raise GameError(f"flag drawer_open not saved; saved {sorted(save['flags'])}")


def run_lock_restart(s):
    """Started again on the lock's player folder: the study comes back with the drawer open,
    the bead where the dial left it and the lever where the buttons put it."""
    s.start_to_menu()
    s.press_play()                    # Play: the study, where the save left off
    s.step("study")
    s.click(405, 505, then_rest=False)
    s.step("lock-drawer")
    s.step("lever-down")
    s.quit()


def run_puzzles(s):
    """The study's calendar opens the cupboard and the pager pages back; in the garden the
    tiles slide and stop at each other, the key piece opens the lock plate and the amulet is
    carried onto the statue. Started again, the pager shows the same page and count, and the
    calendar the date that opened the cupboard."""
    # Also when refreshing: the second start needs the save.
    s.probe("add-player", "tester")
    s.start_to_menu()
    walk_to_study(s)                  # the pager greets with two messages
    for x in (549, 651, 651, 742):    # month, day, day, week: February 3rd, a Tuesday
        s.click(x, 91)
    s.step("cupboard-open")           # ...and the pager tells it: 3/3
    s.step("calendar-set")
    s.click(383, 83)                  # the pager's back arrow: 2/3
    s.step("pager-paged")
    s.click_until("garden", 915, 380)  # the arch, once the study takes input: the garden
    s.click(660, 445)                 # the tile board: its close-up
    s.step("board-open")
    # After each release the pointer stays until a frame has seen it: a pressed piece follows
    # the pointer up to the frame that sees the release.
    s.game.drag(312, 324, 512, 324)   # the red tile slides right until it meets the blue one
    hold(0.3)
    s.game.drag(492, 324, 492, 424)   # the blue tile slides down and pulls the green one
    hold(0.3)
    s.game.drag(322, 484, 722, 404)   # the key piece onto the lock plate
    hold(0.3)
    s.game.move(*REST)
    s.step("board-solved")
    s.click(774, 218)                 # the close-up's close button
    s.step("garden")
    s.game.drag(216, 660, 775, 300)   # the amulet rides the cursor onto the statue
    hold(0.3)
    s.game.move(*REST)
    s.step("amulet-placed")
    s.quit()
    if not s.args.refresh:
        s.expect_flags_saved("cupboard_open", "board_solved", "amulet_placed")
    s.start_to_menu()
    s.press_play()                    # Play: the garden, the amulet on its statue
    s.step("amulet-placed")
    s.click(45, 400)                  # the study: the pager as it was left, page 2 of 3
    s.step("pager-paged")
    s.step("cupboard-open")
    s.step("calendar-set")            # the date that opened it, not January 1st again
    s.quit()




def run_guide(s):
    """The journal's first page, unlocked by the hall's door, and the strategy guide's
    contents page and the garden's chapter; the save holds both."""
    if not s.args.refresh:
        s.probe("add-player", "tester")
    s.start_to_menu()
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    s.click(210, 610, then_rest=False)  # the key sticks to the pointer...
    hold(0.3)
    s.game.move(400, 680)
    s.step("key-on-cursor")
    s.click(690, 365)                 # used on the door: the journal's first page unlocks
    s.step("door-open")
    s.click(92, 627)                  # the Journal button: "1 / 1"
    s.step("journal-door")
    s.click(582, 106)                 # the "Creatures" tab: four creatures, none found, "1 / 4"
    s.step("bestiary-locked")
    s.click(886, 110)                 # the diaries' close button
    s.step("journal-closed")
    s.click(32, 627)                  # the Guide button: the contents page, "1 / 6"
    s.step("guide-contents")
    s.click(250, 264)                 # the second contents entry: the garden, "5 / 6"
    s.step("guide-garden")
    # Closed, and Escape while it fades: the in-game menu over the hall, no book half drawn
    # behind it (seen on the floor below the options).
    s.game.click(886, 110)
    s.game.key("Escape")
    s.step("guide-gone-under-menu")
    s.click(*OPTIONS_OK)
    s.step("journal-closed")
    s.quit()
    if s.args.refresh:
        return
    expect("journal", s.section("journal", "0:string", "1:string"),
           {"0": "page_door", "1": None})
    expect("tales", s.section("tales", "unlocked_pages_size:int", "p0:string",
                              "unlocked_narratives_size:int"),
           {"unlocked_pages_size": "1", "p0": "tale_house", "unlocked_narratives_size": "0"})
    expect("bestiary", s.section("bestiary", "found:int"), {"found": "0"})
    expect("guide page", s.section("game_controller", "guide_page:int"), {"guide_page": "4"})


SCENARIOS = {"overlays": run_overlays,
             "mesh": run_mesh,
             "lock": run_lock,
             "lock_restart": run_lock_restart,
             "puzzles": run_puzzles,
             "guide": run_guide}
