"""The shared walks: from the main menu to the study or the gallery, and a player seeded with the
gallery's chapters open, for scenarios that start further into the game."""


def walk_to_study(s):
    """The fixed path from the main menu to the study: the key opens the hall's door."""
    s.press_play()                    # Play: fade to the hall
    s.step("hall")
    hall_to_study(s)


def take_key_to_door(s):
    """In the hall as a new game shows it: the key taken from the rug opens the door."""
    s.click_stay(180, 612)            # the key (its ring, left of the hem) sticks...
    s.game.move(400, 680)             # ...and leaves the rug with it
    s.step("key-on-cursor")
    s.click(690, 365)                 # used on the door: the door opens, the key is gone
    s.step("door-open")


# The hall's candle, which the tutorial's message after the door points at with the room view.
CANDLE = (900, 500)


def follow_hall_tutorial(s):
    """A new player's hall, the tutorial's messages followed as they ask: the hall darkened
    round the key; the key taken, the message at the door; the key used on the door, which
    opens, and the message at the candle and the room view; the candle clicked, the last
    message, which any click closes, left showing. Each message is waited for by the game's
    word."""
    s.step("tutorial-key")
    s.click(210, 610)                 # the key taken: its message closes, the door's follows
    s.step("tutorial-door")
    mark = s.game.trace_mark()
    # The key used on the door: the door opens, and its banner with it, which a press after its
    # first two seconds would cut short. The candle's click comes at once (no rest between).
    s.click(690, 365, then_rest=False)
    s.game.wait_trace("tutorial: 'tut_look' shown at 'candle'", mark)
    s.click_taken(*CANDLE, "candle")  # the candle: the last message, at a place of its own
    s.game.wait_trace("tutorial: 'tut_done' shown", mark)


def hall_to_study(s):
    """From the hall as a new game shows it to the study: the key opens the door."""
    take_key_to_door(s)
    # through the open door: fade to the study (the door's banner may take the first click)
    s.click_until("study", 690, 365)




def walk_to_gallery(s):
    """From the main menu of a new game to the gallery: the hall's key and door, the study's
    arch, the garden's gate, the lab's intro card and its gallery door."""
    walk_to_study(s)
    study_to_gallery(s)


def study_to_gallery(s, in_garden=None):
    """From the study to the gallery: the study's arch, the garden's gate, the lab's intro card
    and its gallery door. in_garden(), when given, plays in the garden before its gate."""
    s.click_until("garden", 915, 380)  # the study's arch, once it takes input: the garden
    if in_garden:
        in_garden()
    s.click_until("lab-card", 512, 280)  # the gate (the garden's first banner may take a click)
    s.click_until("lab-card-gone", 512, 400)  # the lab's first-visit card: any click closes it
    s.click_until("gallery", 70, 450)  # the gallery door at the lab's left wall


# Every mini-game state (ids 16 to 34) the demo plays, and the completion flags of its three
# hidden-object scenes: what the route finishes and the replay screens offer.
MINIGAME_STATES = ["minigame_stones", "minigame_coat_of_arms", "minigame_painting",
                   "minigame_erasing", "minigame_beam", "minigame_clocks", "minigame_dumbbells",
                   "minigame_match3swap", "minigame_mills", "minigame_books", "minigame_wires",
                   "minigame_stone_flap", "minigame_pipes", "minigame_ship",
                   "minigame_towertop", "minigame_shift_chips", "minigame_crossed_chains",
                   "minigame_ropes", "minigame_dots"]
SCENE_FLAGS = ["complete_hog_attic", "complete_hog_shapes", "complete_hog_pairs_gallery"]

# The flags that open the gallery's chapters, seeded into a new player by open_chapters: the
# second row of alcoves (5 to 8); the ninth and tenth (the key given and used on their grille);
# the eleventh to thirteenth.
CHAPTER_FLAGS = {2: ["chapter2_open"], 3: ["grille_key_given", "chapter3_open"],
                 4: ["chapter4_open"]}


def open_chapters(s, upto):
    """Seeds the current player with the chapters up to `upto` (2 to 4) open, as if the rooms
    before them were done: for a scenario that walks straight into a later alcove."""
    flags = [f for chapter in range(2, upto + 1) for f in CHAPTER_FLAGS[chapter]]
    s.probe("flags", *flags)

