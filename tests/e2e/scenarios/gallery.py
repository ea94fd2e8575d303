"""gallery  the way from a new game to the gallery off the lab, its locked chapters, and back to
the lab, where the journal's videos play the monitor's clip (the in-game menu shows once the
journal is closed) and the flint's slot opens the item maker; with the steel taken too, the
maker offers, in full, to strike the two into a tinderbox. A new game finds the alcoves 5
to 13 behind grilles; a click on one tells what opens it; the chapters' flags seeded into
another player open them all (gallery_open), on a way there that opens every close-up of the
hall, the study and the garden and closes each by a click outside it, on the room's way out,
which the room does not hear."""

from areas.menus import MENU_BUTTON, OPTIONS_OK

VIEWER_TOP = (272, 190, 480, 40)      # the video viewer's frame above the clip


def run_gallery(s, pd):
    s.probe("add-player", "tester")
    s.start_to_menu()
    pd.walk_to_gallery(s)
    s.step("gallery-gates")           # alcoves 5 to 13 behind grilles, no key, no last door
    s.click(455, 257)                 # a grille of the second row: what opens it
    s.step("gallery-gate-told")
    s.click(512, 734)                 # the mat: back to the lab
    s.step("lab-card-gone")
    # The lab's monitor joined the journal's videos: its thumbnail plays the clip.
    s.click(92, 627)                  # Journal
    s.click_until("videos-page", 800, 106)  # its Videos tab: one thumbnail, "1 / 4" clips seen
    s.click(312, 310)                 # the thumbnail: the clip plays in the monitor's frame
    s.step("video-viewer")
    # A click on the viewer closes it; one that comes while it still appears is not taken.
    if not s.click_changes(512, 380, pd.Region(*VIEWER_TOP)):
        raise pd.GameError(f"the video viewer took no click; see {s.game.screenshot('viewer-failed')}")
    s.step("videos-page")
    s.click(885, 110)                 # the journal's close button
    s.step("lab-card-gone")
    # The videos' page closed with the journal no longer counts as covering the screen: the
    # in-game menu shows over the lab.
    s.click(*MENU_BUTTON)
    s.step("options-window")
    s.click(*OPTIONS_OK)
    s.step("lab-card-gone")
    # The flint from the floor: its slot opens the item maker, titled and saying what it is for.
    s.click(352, 632)                 # the flint flies into the inventory
    s.click_until("item-maker", 54, 724)  # its slot (the flight may still be in the air)
    s.click(686, 244)                 # the maker's close button
    s.step("lab-card-gone")
    # The steel too: the maker shows both pieces and, under them, the whole of its two-line
    # offer to strike them.
    s.click(412, 632)                 # the steel flies into the inventory
    s.click_until("item-maker-strike", 54, 724)  # the flint's slot again
    s.click(512, 380)                 # strike: the maker closes on the tinderbox
    s.step("lab-card-gone")
    s.quit()


# Each room's close-ups: the click that opens one, the step that shows it open, its window;
# and the room's way out, outside every close-up, with the step that shows the room again.
CLOSEUPS = {
    "hall": [((335, 508), "radio-open", "closeup_radio"),
             ((475, 420), "lockbox-open", "closeup_lockbox")],
    "study": [((230, 480), "nameplate-open", "closeup_nameplate"),
              ((405, 505), "lock-open", "closeup_lock")],
    "garden": [((510, 615), "closeup-open", "closeup_chest"),
               ((660, 445), "board-open", "closeup_board")],
}
WAY_OUT = {"hall": ((75, 280), "hall"), "study": ((915, 380), "study"),
           "garden": ((45, 400), "closeup-closed")}


def close_each_by_a_click_outside(s, room):
    """Opens each close-up of the room and closes it by a click outside it, on the room's way
    out: the game tells the window closed by it, and the room shows again, not left."""
    (x, y), shown = WAY_OUT[room]
    for (ox, oy), opened, window in CLOSEUPS[room]:
        s.click_until(opened, ox, oy)
        mark = s.game.trace_mark()
        s.click(x, y)
        s.game.wait_trace(f"window '{window}' closed by a click outside it", mark, timeout=5)
        s.step(shown)


def run_gallery_open(s, pd):
    """A player seeded with every chapter open: the grilles are gone, no key lies about. On
    the way every close-up closes by a click outside it."""
    s.probe("add-player", "tester")
    pd.open_chapters(s, 4)
    s.start_to_menu()
    s.press_play()
    s.step("hall")
    close_each_by_a_click_outside(s, "hall")
    pd.hall_to_study(s)
    close_each_by_a_click_outside(s, "study")
    pd.study_to_gallery(s, in_garden=lambda: close_each_by_a_click_outside(s, "garden"))
    s.step("gallery-open")
    s.quit()


def register(pd):
    lab = pd.Region(560, 522, 400, 36)          # lab: the table top, right of the lamp
    # The first two alcoves: the same all through the game, whatever is done or open.
    entry = pd.Region(136, 40, 420, 138)
    gallery = pd.Region(136, 40, 854, 584)      # the gallery's alcoves
    told = pd.Region(0, 0, 1024, 40)            # the message banner at the top edge
    door = pd.Region(20, 330, 100, 240)         # lab: the gallery door
    card = pd.Region(212, 318, 600, 130)        # lab: the first visit's card, its words
    pd.CHECKS["lab-card"] = [(card, pd.ref("lab_card"))]
    pd.CHECKS["lab-card-gone"] = [(lab, pd.ref("lab_monitor")), (door, pd.ref("lab_gallery_door"))]
    pd.CHECKS["gallery"] = [(entry, pd.ref("gallery_entry"))]
    pd.CHECKS["gallery-gates"] = [(gallery, pd.ref("gallery"))]
    pd.CHECKS["gallery-gate-told"] = [(told, pd.ref("gallery_gate_told"))]
    pd.CHECKS["gallery-open"] = [(gallery, pd.ref("gallery_open"))]
    pd.CHECKS["videos-page"] = [(pd.BOOK, pd.ref("videos_page"))]
    # the viewer's frame above the playing clip (the clip itself changes from frame to frame)
    pd.CHECKS["video-viewer"] = [(pd.Region(*VIEWER_TOP), pd.ref("video_viewer"))]
    # the maker's panel: its title, its words and the flint, left of the lab's playing monitor
    pd.CHECKS["item-maker"] = [(pd.Region(336, 232, 260, 240), pd.ref("item_maker"))]
    # both pieces and the offer under them, down to the panel's bottom edge
    pd.CHECKS["item-maker-strike"] = [(pd.Region(352, 330, 320, 142),
                                       pd.ref("item_maker_strike"))]
    pd.SCENARIOS["gallery"] = lambda s: run_gallery(s, pd)
    pd.SCENARIOS["gallery_open"] = lambda s: run_gallery_open(s, pd)
