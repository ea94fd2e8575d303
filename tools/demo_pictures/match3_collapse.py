"""The collapse board off the attic: its background with the board's frame and the stars'
plate, the instruction and the moves' plate, four tile pictures (three gems and a stone that
never collapses) and the main GUI's "Match 3" button that the attic offers.

The places match assets/locations/m3_collapse_board/m3_collapse_board.xml."""
import math

from PIL import ImageDraw

from demo_draw import (centred_text, font, new_rgba, save_jpg, save_png, shaded_rect,
                       vertical_gradient)
from make_demo_pictures import button_set

W, H = 1024, 768
# the board: 6 x 6 tiles of 72 at (296, 120)
X0, Y0, T, N = 296, 120, 72, 6


def background():
    bg = vertical_gradient((W, H), [(0, (40, 30, 46)), (1, (22, 18, 30))]).convert("RGBA")
    d = ImageDraw.Draw(bg)
    d.rectangle([X0 - 14, Y0 - 14, X0 + N * T + 14, Y0 + N * T + 14], fill=(70, 52, 36, 255))
    d.rectangle([X0 - 4, Y0 - 4, X0 + N * T + 4, Y0 + N * T + 4], fill=(30, 24, 20, 255))
    for i in range(N):
        for j in range(N):
            if (i + j) % 2 == 0:
                d.rectangle([X0 + i * T, Y0 + j * T, X0 + i * T + T - 1, Y0 + j * T + T - 1],
                            fill=(38, 30, 26, 255))
    plate(bg, (60, 250, 240, 300), "stars")
    d = ImageDraw.Draw(bg)
    # the way back to the attic
    d.rectangle([396, 700, 626, 768], fill=(36, 26, 20, 255))
    centred_text(d, (396, 700, 626, 768), "back to the attic", font(18, bold=True),
                 (220, 190, 140, 255))
    save_jpg(bg, "locations/m3_collapse_board/bg.jpg")


def plate(img, box, label):
    shaded_rect(img, box, (90, 70, 50), (60, 46, 34), radius=10)
    centred_text(ImageDraw.Draw(img), box, label, font(24, bold=True), (240, 220, 180, 255))


def play_pictures():
    """What a board shows only while it is played, each a picture of its own so that a won
    board can put them away: the instruction over the board and the plate of the moves left
    (its count is the game's text at (60, 172))."""
    caption = new_rgba((N * T, 60))
    centred_text(ImageDraw.Draw(caption), (0, 0, N * T, 60), "Click three or more alike",
                 font(28, bold=True), (240, 220, 180, 255))
    save_png(caption, "locations/m3_collapse_board/caption.png")
    moves = new_rgba((180, 50))
    plate(moves, (0, 0, 180, 50), "moves")
    save_png(moves, "locations/m3_collapse_board/moves_plate.png")


def tiles():
    looks = {"ruby": ((230, 60, 70), (140, 20, 30)), "emerald": ((70, 210, 110), (20, 110, 50)),
             "star": ((250, 220, 80), (190, 140, 20)), "stone": ((130, 130, 130), (70, 70, 70))}
    for name, (top, bottom) in looks.items():
        img = new_rgba((T, T))
        d = ImageDraw.Draw(img)
        if name == "stone":
            shaded_rect(img, (6, 6, T - 6, T - 6), top, bottom, radius=8)
        elif name == "star":
            cx, cy, r = T / 2, T / 2, 30
            pts = [(cx + (r if k % 2 == 0 else r * 0.45) * math.sin(k * math.pi / 5),
                    cy - (r if k % 2 == 0 else r * 0.45) * math.cos(k * math.pi / 5))
                   for k in range(10)]
            d.polygon(pts, fill=top + (255,), outline=bottom + (255,))
        else:
            d.ellipse([8, 8, T - 8, T - 8], fill=top + (255,), outline=bottom + (255,), width=4)
            d.ellipse([20, 16, 34, 28], fill=(255, 255, 255, 160))
        save_png(img, f"locations/m3_collapse_board/{name}.png")


def make():
    background()
    play_pictures()
    tiles()
    button_set("gui/buttons/match3", (84, 30), "Match 3", ((90, 60, 140), (50, 30, 90)), False)
