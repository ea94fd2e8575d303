"""The mats of the replayable rooms as they read during a replay: a replay leads back to the
replay screen it was launched from, so the mat says so. Each picture covers its room's mat
whole (drawn in the same look, at the mat's own size) and shows only while `$replay` is set."""
from PIL import ImageDraw

from demo_draw import centred_text, font, new_rgba, save_png

TEXT = "back to the replays"

# file, mat size, fill, frame (box, colour, width), text box, bold, ink. The puzzle rooms share
# one mat (the rooms off the gallery draw theirs alike); the scenes each have their own. Every
# mat ends left of the GUI's Tasks button (x 644): a mat is a way out, and no button may take
# the clicks on any part of it.
MATS = [
    ("mat_puzzles", (320, 68), (60, 52, 70), ((10, 8, 310, 68), (140, 130, 170), 2),
     (0, 12, 320, 60), False, (200, 190, 220)),
    # the lockbox's replay: its mat stands between the inventory's slots and the Tasks button
    ("mat_lockbox", (320, 68), (60, 52, 70), ((10, 8, 310, 68), (140, 130, 170), 2),
     (0, 12, 320, 60), False, (200, 190, 220)),
    # the shapes room's mat stands right of the count of forms left (318..374)
    ("mat_shapes", (256, 68), (40, 34, 46), ((8, 8, 248, 68), (150, 140, 170), 3),
     (8, 8, 248, 68), True, (220, 210, 235)),
    ("mat_pairs", (320, 68), (60, 52, 70), ((10, 8, 310, 68), (140, 130, 170), 2),
     (10, 8, 310, 68), True, (220, 210, 240)),
    ("mat_attic", (230, 68), (36, 26, 20), ((8, 8, 222, 68), (150, 110, 70), 3),
     (8, 8, 222, 68), True, (220, 190, 140)),
]


def make():
    for name, size, fill, (frame, frame_colour, width), box, bold, ink in MATS:
        img = new_rgba(size, fill + (255,))
        d = ImageDraw.Draw(img)
        d.rectangle(list(frame), outline=frame_colour + (255,), width=width)
        centred_text(d, box, TEXT, font(18, bold=bold), ink + (255,))
        save_png(img, f"locations/replays/{name}.png")
