"""What the e2e looks at: the regions of the screen, the reference picture of each step, and
how long a --refresh lets each step settle before it grabs a new reference."""
import os

from harness import Region

REFERENCES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "reference")
# Test settings laid over the shipped ones (see docs/testing.md): a scenario picks its file.
TEST_SETTINGS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "settings")


def test_settings(name):
    return os.path.join(TEST_SETTINGS, name + ".xml")


# Regions of the 1024x768 screen (the design frame: the window is 4:3, so no wide margin).
# Each reference picture is a grab of its region in the state that names it.
LOGO = Region(272, 264, 480, 240)          # branding/logo.png, centred
TITLE = Region(192, 304, 640, 160)         # the splash scene's splash_title panel
DOTS = Region(250, 588, 524, 44)           # the loading screen's bar with every dot lit
MENU = Region(192, 120, 640, 350)          # main_menu: title, subtitle, the Play button
NAME_DLG = Region(282, 234, 460, 300)      # main_menu: the new player's name dialog
PROFILES_DLG = Region(282, 200, 460, 300)  # main_menu: the profiles dialog and its slots
REPLAYS = Region(80, 60, 840, 410)         # replays: the title, the buttons, the preview frame
DOOR = Region(590, 190, 200, 350)          # hall: the door to the study
RUG = Region(165, 585, 90, 50, allowed=0.08)  # hall: where the key lies; glints sparkle here
STUDY = Region(520, 120, 280, 300)         # study: the bookshelf
GATE = Region(412, 170, 200, 220)          # garden: the gate at the end of the path
CLOSEUP = Region(212, 184, 600, 400)       # garden: the chest's close-up panel
LOCKBOX = Region(395, 385, 160, 175)       # hall: the lockbox on its side table
RADIO = Region(212, 184, 600, 400)         # hall: the radio's close-up, the dial at 20
TUNED = Region(232, 210, 480, 170)         # hall: the needle on the station, its lamp lit
LAMP = Region(236, 216, 48, 48)            # hall: the radio's lamp, lit once tuned
DIAL_TEXT = Region(420, 346, 120, 24)      # hall: "Dial 70", clear of the pointer on the dial
PLATE_PANEL = Region(212, 184, 600, 120)   # study: the name plate's close-up, its title
ROOM_PLATE = Region(150, 452, 160, 56)     # study: the name plate, the name engraved on it
BANNER = Region(112, 0, 800, 26)           # the message banner's band over the top edge
SIGN = Region(292, 240, 440, 220)          # garden: the framed sign
MAP = Region(272, 164, 480, 346)           # garden: the framed map, its close button included
INVENTORY = Region(14, 702, 284, 52)       # inside the inventory bar (bottom left): five slots
TOOLTIP = Region(10, 668, 110, 42)         # the item tooltip over the first slot
CURTAIN = Region(140, 154, 150, 240)        # hall: the curtain at the window
POND = Region(740, 604, 170, 70, allowed=0.06)  # garden: the pond, shimmering until drained
LOCK_PANEL = Region(212, 184, 600, 400)    # study: the lock's close-up as it opens
LOCK_DRAWER = Region(250, 500, 220, 76)    # study: the lock's drawer, shut or pulled out
LOCK_BEAD = Region(430, 270, 220, 180)     # study: the bead on its wire, its percent text
LEVER_SLOT = Region(704, 280, 52, 224)     # study: the lever in its slot
CUPBOARD = Region(850, 24, 150, 130)       # study: the cupboard the calendar opens
PAGER = Region(110, 24, 330, 88)           # study: the pager, its message and page count
BOARD = Region(232, 254, 560, 310)         # garden: the tile board's close-up, inside the panel
STATUE = Region(740, 250, 70, 110)         # garden: the statue, with the amulet once placed
BOTTOM_BAR = Region(0, 672, 1024, 96)      # a cut-scene's bottom bar: subtitle and portraits
HALL_FLOOR = Region(0, 700, 1024, 68)      # hall: the floor under the rug, where bars come
NOTE = Region(262, 250, 500, 120)          # the lockbox's note, read over the close-up
SKIP = Region(890, 20, 124, 56)            # a cut-scene's "Skip" button on the top bar
OVERLAY = Region(202, 154, 620, 460)       # the achievements, collections and shop panels
POPUPS = Region(332, 60, 360, 200)         # the award and collection pop-ups of the GUI
COLLECTION_POP = Region(332, 164, 360, 92)  # the collection pop-up: the find's picture and text
MONEY_POP = Region(880, 52, 144, 48)       # the GUI's money pop-up
STUDY_FINDS = Region(190, 550, 290, 110)   # study: the page and the purse on the floor
GARDEN_PAGE = Region(240, 594, 70, 80)     # garden: the page in the grass
GARDEN_PURSE = Region(360, 600, 70, 60)    # garden: the purse beside the path
PORTHOLE_CORNER = Region(704, 34, 26, 20)  # hall: the porthole box's corner, outside its ellipse
SEA_SKY = Region(748, 53, 60, 20)          # hall: the porthole's sky, above the sailing ship
SEA_FOOT = Region(768, 140, 50, 14)        # hall: the porthole's waves, below the ship
ROOM_VIEW = Region(936, 330, 70, 52)       # hall: the small room view on the wall
KEYHOLE_SIDES = Region(706, 640, 16, 46)   # study: the keyhole plate left of the slot
KEYHOLE_TOP = Region(706, 576, 18, 16)     # study: the plate's corner beside the round top
OPTIONS_TOP = Region(264, 130, 496, 100)   # the options dialog: its title and sound slider
OPTIONS_BUTTONS = Region(256, 392, 512, 170)  # the options dialog: its buttons, OK and Cancel
MUSIC_VALUE = Region(722, 246, 40, 26)     # the options dialog: the music slider's percent
UNDER_OPTIONS = Region(340, 654, 380, 26)  # hall: the floor below the options, dimmed by the menu
KEYHOLE_VIEW = Region(742, 600, 30, 16)    # study: inside the keyhole, where the room pans
MG_SKIP = Region(840, 626, 176, 142)       # the mini-game buttons: help, reset, the skip
BOOK = Region(112, 84, 800, 600)           # the guide's and the journal's book, its counter
GOAL_NOTE = Region(8, 420, 140, 80)        # the goal note at the left edge, clear of the curtain
COIN_POP = Region(332, 300, 360, 96)       # the GUI's item pop-up: picture, text and name
TASKS = Region(202, 164, 620, 300)         # the tasks board: tasks, page arrows, open goals
TUT_KEY = Region(100, 540, 540, 150, allowed=0.08)  # hall: the key's hole and its message
TUT_DOOR = Region(220, 300, 330, 130)      # hall: the door's message, left of the door
DIFFICULTY = Region(312, 180, 400, 330)    # main_menu: the choice of difficulty
CUSTOM = Region(162, 60, 700, 620)         # main_menu: the custom difficulty dialog
HINT_LABEL = Region(540, 140, 300, 26)     # main_menu: the custom dialog's hint recharge text


# The pointer rests here between steps: no object is under it in any location, so no exit
# highlight, tooltip or hover look shows in a grab.
REST = (60, 60)
# The whole window: a click that starts a transition changes more than a tenth of it.
WHOLE_SCREEN = Region(0, 0, 1024, 768, allowed=0.1)
PLAY_BUTTON = (508, 427)              # the main menu's Play
HINT_BUTTON = (964, 692)              # the GUI's hint button, bottom right


def arrow_head(tip):
    """The head of the hint's arrow pointing down at `tip` (where the game says it put the
    tip): 24 x 18 pixels from 30 to 12 above the tip, off the ring round the target and off
    the sparks. The arrow swells to 125 % about its tip four times, which shifts the head's
    outline by at most 24 pixels here (measured over every frame of its swell on three
    targets); an arrow missing or fading differs in 380 or more."""
    return Region(tip[0] - 12, tip[1] - 30, 24, 18, allowed=0.15)


def ref(name):
    return os.path.join(REFERENCES, name + ".png")


CHECKS = {
    "splash-logo": [(LOGO, ref("splash_logo"))],
    "splash-title": [(TITLE, ref("splash_title"))],
    "loading-done": [(DOTS, ref("loading_done"))],
    "main-menu": [(MENU, ref("main_menu"))],
    "name-dialog": [(NAME_DLG, ref("name_dialog"))],
    # with a player to go back to: its close button; Create with no name tells so
    "name-dialog-cancelable": [(NAME_DLG, ref("name_dialog_cancelable"))],
    "name-empty-told": [(NAME_DLG, ref("name_dialog_empty_told"))],
    "profiles-ann": [(PROFILES_DLG, ref("profiles_ann"))],
    "profiles-listed": [(PROFILES_DLG, ref("profiles_listed"))],
    "profile-delete-asked": [(PROFILES_DLG, ref("profile_delete_asked"))],
    "profiles-kept": [(PROFILES_DLG, ref("profiles_kept"))],
    "profiles-bob-deleted": [(PROFILES_DLG, ref("profiles_bob_deleted"))],
    "replays": [(REPLAYS, ref("replays"))],
    "hall": [(DOOR, ref("door_closed")), (RUG, ref("rug_key"))],
    "key-on-cursor": [(RUG, ref("rug_bare"))],
    "door-open": [(DOOR, ref("door_open")), (RUG, ref("rug_bare"))],
    "study": [(STUDY, ref("study"))],
    "garden": [(GATE, ref("garden_gate"))],
    "closeup-open": [(CLOSEUP, ref("closeup"))],
    "closeup-closed": [(GATE, ref("garden_gate"))],
    "lockbox-open": [(CLOSEUP, ref("lockbox_closeup"))],
    "lockbox-solved": [(CLOSEUP, ref("lockbox_solved"))],
    "lockbox-opened": [(LOCKBOX, ref("lockbox_opened"))],
    "radio-open": [(RADIO, ref("radio_closeup"))],
    "radio-released": [(LAMP, ref("radio_lamp")), (DIAL_TEXT, ref("radio_dial70"))],
    "radio-tuned": [(TUNED, ref("radio_tuned"))],
    "nameplate-open": [(PLATE_PANEL, ref("nameplate_closeup"))],
    # OK closes the close-up: the room's plate reads the name instead of "Name?".
    "name-engraved": [(ROOM_PLATE, ref("nameplate_engraved"))],
    "banner": [(BANNER, ref("banner"))],
    "banner-gone": [(BANNER, ref("hall_top"))],
    "sign-open": [(SIGN, ref("sign"))],
    "map-open": [(MAP, ref("map"))],
    "map-closed": [(SIGN, ref("sign"))],
    "half-taken": [(INVENTORY, ref("inv_half"))],
    "item-tooltip": [(TOOLTIP, ref("inv_tooltip"))],
    "three-coins": [(INVENTORY, ref("inv_three_coins"))],
    "coin-wished": [(INVENTORY, ref("inv_two_coins"))],
    "pond-drained": [(POND, ref("pond_drained"))],
    "lock-open": [(LOCK_PANEL, ref("lock_closeup"))],
    "lock-drawer": [(LOCK_DRAWER, ref("lock_drawer_open")), (LOCK_BEAD, ref("lock_bead"))],
    "lever-top": [(LEVER_SLOT, ref("lever_top"))],
    "lever-down": [(LEVER_SLOT, ref("lever_down"))],
    "cupboard-open": [(CUPBOARD, ref("cupboard_open"))],
    "pager-paged": [(PAGER, ref("pager_2_of_3"))],
    "board-open": [(BOARD, ref("board_open"))],
    "board-solved": [(BOARD, ref("board_solved"))],
    "amulet-placed": [(STATUE, ref("statue_amulet"))],
    "lockbox-note": [(NOTE, ref("lockbox_note"))],
    # The Skip button shows once the bars are in, when Escape starts to count.
    "intro-1": [(BOTTOM_BAR, ref("cutscene_intro_1")), (SKIP, ref("cutscene_skip"))],
    "candle": [(BOTTOM_BAR, ref("cutscene_candle"))],
    "hall-floor": [(HALL_FLOOR, ref("hall_floor"))],
    "talk-1": [(BOTTOM_BAR, ref("cutscene_talk_1"))],
    "talk-2": [(BOTTOM_BAR, ref("cutscene_talk_2"))],
    "study-found": [(STUDY_FINDS, ref("study_found"))],
    "garden-found": [(GARDEN_PAGE, ref("garden_page_found")),
                     (GARDEN_PURSE, ref("garden_purse_found"))],
    "garden-quiet": [(POPUPS, ref("garden_no_popups")), (MONEY_POP, ref("garden_no_money"))],
    "coin-collected": [(COLLECTION_POP, ref("coin_collected"))],
    "shop-open": [(OVERLAY, ref("shop_open"))],
    "shop-bought": [(OVERLAY, ref("shop_bought"))],
    "shop-all-bought": [(OVERLAY, ref("shop_all_bought"))],
    "awards-open": [(OVERLAY, ref("awards_open"))],
    "pages-open": [(OVERLAY, ref("pages_open"))],
    "overlay-closed": [(GATE, ref("garden_gate"))],
    "porthole": [(PORTHOLE_CORNER, ref("porthole_corner")), (SEA_SKY, ref("porthole_sky")),
                 (SEA_FOOT, ref("porthole_waves")), (ROOM_VIEW, ref("room_view"))],
    "porthole-shut": [(SEA_SKY, ref("porthole_shut"))],
    "keyhole": [(KEYHOLE_SIDES, ref("keyhole_sides")), (KEYHOLE_TOP, ref("keyhole_top"))],
    "hall-again": [(ROOM_VIEW, ref("room_view"))],
    # The skip charged: all five lamps lit above it, beside the help and reset buttons.
    "skip-charged": [(MG_SKIP, ref("minigame_skip_charged"))],
    "lockbox-skipped": [(LOCKBOX, ref("lockbox_opened")), (MG_SKIP, ref("minigame_gui_gone"))],
    "journal-door": [(BOOK, ref("journal_door"))],
    "journal-newest": [(BOOK, ref("journal_newest"))],
    "bestiary-locked": [(BOOK, ref("bestiary_locked"))],
    "journal-closed": [(DOOR, ref("door_open"))],
    "guide-contents": [(BOOK, ref("guide_contents"))],
    "guide-garden": [(BOOK, ref("guide_garden"))],
    "goal-completed": [(GOAL_NOTE, ref("goal_note"))],
    "goal-closed": [(GOAL_NOTE, ref("goal_note_gone"))],
    "coin-popup": [(COIN_POP, ref("coin_popup"))],
    "coin-landed": [(COIN_POP, ref("coin_popup_gone")), (INVENTORY, ref("inv_half_coin"))],
    "tasks-last": [(TASKS, ref("tasks_page_2"))],
    "tasks-first": [(TASKS, ref("tasks_page_1"))],
    "tasks-next": [(TASKS, ref("tasks_page_2"))],
    "tasks-closed": [(GATE, ref("garden_gate"))],
    "tutorial-key": [(TUT_KEY, ref("tutorial_key"))],
    "tutorial-door": [(TUT_DOOR, ref("tutorial_door"))],
    # The music slider moves between openings: its row is not compared.
    "options-open": [(OPTIONS_TOP, ref("options_top")),
                     (OPTIONS_BUTTONS, ref("options_buttons"))],
    "options-window": [(OPTIONS_TOP, ref("options_top")),
                       (OPTIONS_BUTTONS, ref("options_buttons_window"))],
    # the in-game menu over the hall just after the guide was closed: nothing of the book
    # below the options
    "guide-gone-under-menu": [(OPTIONS_TOP, ref("options_top")),
                              (OPTIONS_BUTTONS, ref("options_buttons_window")),
                              (UNDER_OPTIONS, ref("hall_under_options"))],
    # A drag follows the pointer up to the frame that sees the release: the pointer stays
    # until the value shows.
    "music-40": [(MUSIC_VALUE, ref("options_music_40"))],
    "music-20": [(MUSIC_VALUE, ref("options_music_20"))],
    "difficulty-open": [(DIFFICULTY, ref("difficulty_dialog"))],
    "difficulty-normal-told": [(BANNER, ref("difficulty_normal_told"))],
    "difficulty-advanced-told": [(BANNER, ref("difficulty_advanced_told"))],
    "difficulty-open-advanced": [(DIFFICULTY, ref("difficulty_dialog_advanced"))],
    "custom-open": [(CUSTOM, ref("custom_dialog"))],
    "custom-hint-dragged": [(HINT_LABEL, ref("custom_hint_11"))],
    "custom-changed": [(CUSTOM, ref("custom_changed"))],
    # the custom dialog's Glints box, unticked
    "custom-glints-off": [(Region(194, 441, 32, 32, allowed=0.005), ref("custom_glints_off"))],
    # the hall without comparing the rug: with glints off the key has no sparkle there
    "hall-door-closed": [(DOOR, ref("door_closed"))],
}

# What a step expects in words, for its failure's message: (the words, the topic of the game's
# event trace that tells what it shows, or None). A step without an entry is told by its
# pictures alone.
SAYS = {
    # the key's glint sparkles on the rug: the game's word that the hall came in, then the
    # pictures within the rug's tolerance
    "hall": ("the hall come in, its door closed and the key on the rug", "switch",
             "switch: 'hall' entered"),
    "garden": ("the garden with its gate, no pop-up open", "switch"),
    "study": ("the study's bookshelf", "switch"),
}

# With --refresh a step waits this long (seconds since the step before) instead of comparing;
# the splash items are timed from the start of the game.
REFRESH_SETTLE = {"splash-logo": 1.2, "splash-title": 4.5, "loading-done": 2.2,
                  "main-menu": 2.0, "lockbox-open": 3.5, "banner": 0.2, "banner-gone": 1.2,
                  "lockbox-note": 1.5, "lockbox-solved": 7.0, "garden-quiet": 9.0,
                  "skip-charged": 12.0, "lockbox-skipped": 1.5,
                  "goal-completed": 0.3, "coin-popup": 1.0}
REFRESH_SPLASH = 8.0
