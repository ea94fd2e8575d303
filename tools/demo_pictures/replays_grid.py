"""The replay screens' grid: one small labelled button per finished mini-game or hidden-object
scene, and a preview per entry, a downscaled copy of the room's background with the game's name
on a banner. The previews are made from the rooms' generated backgrounds."""
import os

from PIL import Image, ImageDraw

from demo_draw import ASSETS, centred_text, font, new_rgba, save_png, shaded_rect
from make_demo_pictures import button_set

# (button stem, label, room folder): the stem is the button's file name, the room folder the
# one whose bg.jpg the preview shows. The label is the name on the room's door or plaque in the
# gallery, so that a player finds the room again by it.
MINIGAMES = [
    ("stones", "Stones", "stones_room"),
    ("coat_of_arms", "Arms", "heraldry_room"),
    ("painting", "Mural", "mural_wall"),
    ("erasing", "Window", "dusty_window"),
    ("beam", "Beam", "beam_room"),
    ("clocks", "Clocks", "clock_works"),
    ("dumbbells", "Weights", "dumbbells_room"),
    ("match3swap", "Three of a kind", "match3swap"),
    ("mills", "Mills", "minigame_mills"),
    ("books", "Books", "bookshelf_room"),
    ("wires", "Cellar", "dark_cellar"),
    ("stone_flap", "Flap", "stone_flap_room"),
    ("pipes", "Pipes", "pipes_room"),
    ("ship", "Ship", "ship_room"),
    ("towertop", "Tower", "towertop_room"),
    ("shift_chips", "Chips", "shift_chips_room"),
    ("crossed_chains", "Chains", "minigame_crossed_chains"),
    ("ropes", "Ropes", "minigame_ropes"),
    ("dots", "Dots", "dots_yard"),
    # the hall's lockbox, replayed in a room of its own over the hall's picture
    ("lockbox", "Lockbox", "hall"),
]
SCENES = [
    ("hog_attic", "Attic", "hog_attic"),
    ("hog_shapes", "Shapes", "hog_shapes"),
    ("hog_pairs", "Pairs", "hog_pairs_gallery"),
]
BUTTON = (136, 34)
PREVIEW = (300, 170)


def preview(label, room):
    """The room's background at preview size, a frame and the name on a banner below."""
    pic = new_rgba(PREVIEW)
    with Image.open(os.path.join(ASSETS, "locations", room, "bg.jpg")) as bg:
        small = bg.convert("RGBA").resize((PREVIEW[0] - 8, PREVIEW[1] - 8), Image.LANCZOS)
    pic.alpha_composite(small, (4, 4))
    d = ImageDraw.Draw(pic)
    d.rounded_rectangle([0, 0, PREVIEW[0] - 1, PREVIEW[1] - 1], radius=8,
                        outline=(240, 210, 120, 255), width=3)
    banner = (4, PREVIEW[1] - 40, PREVIEW[0] - 4, PREVIEW[1] - 4)
    d.rectangle(banner, fill=(20, 16, 30, 200))
    centred_text(d, banner, label, font(22, bold=True), (250, 236, 200, 255),
                 shadow=(0, 0, 0, 160))
    return pic


def make():
    palette = ((90, 120, 80), (50, 76, 44))
    for stem, label, room in MINIGAMES + SCENES:
        button_set(f"gui/buttons/replay_{stem}", BUTTON, label, palette, margin=False)
        save_png(preview(label, room), f"locations/replays/preview_{stem}.png")
