"""The brush and spot-light rooms off the gallery's alcove 7: a dusty window wiped clean with a
sponge, a mural painted in with a brush, and a dark cellar lit by a lamp on the pointer."""
import math
import random

from PIL import Image, ImageDraw, ImageFilter

from demo_draw import (centred_text, font, new_rgba, radial_glow, save_jpg, save_png,
                       shaded_rect, vertical_gradient)
from demo_draw import gallery_mat

W, H = 1024, 768
# The picture a brush works on, in the window and on the wall: (x, y, w, h).
PANE = (352, 150, 320, 220)


def door(label, top, bottom, symbol):
    """A door for the gallery's alcove 7, 60 x 116, its room named on it."""
    img = new_rgba((60, 116))
    shaded_rect(img, (0, 0, 60, 116), top, bottom, radius=8, outline=(220, 200, 150, 255), width=2)
    d = ImageDraw.Draw(img)
    centred_text(d, (0, 6, 60, 26), label, font(11, bold=True), (250, 240, 210, 255))
    symbol(d)
    d.ellipse([46, 64, 52, 70], fill=(230, 200, 120, 255))
    return img


def room_back(wall_top, wall_bottom):
    bg = vertical_gradient((W, H), [(0, wall_top), (0.82, wall_bottom), (0.821, (70, 56, 44)),
                                    (1, (40, 32, 26))]).convert("RGBA")
    d = ImageDraw.Draw(bg)
    gallery_mat(d)
    return bg, d


def instructions(text, rel):
    """What to do, on the wall under the picture (clear of the sign that shows when done): a
    picture of its own, laid at (0, 560), so that it fades once the room is solved."""
    img = new_rgba((W, 36))
    centred_text(ImageDraw.Draw(img), (0, 0, W, 36), text, font(18, bold=True), (60, 44, 30, 255))
    save_png(img, rel)


def window_room():
    bg, d = room_back((150, 140, 120), (110, 100, 84))
    x, y, w, h = PANE
    # the view through the window: sky, hills, a tree
    view = vertical_gradient((w, h), [(0, (120, 180, 240)), (0.6, (200, 230, 250)),
                                      (0.601, (90, 160, 80)), (1, (50, 110, 50))]).convert("RGBA")
    vd = ImageDraw.Draw(view)
    vd.ellipse([20, 100, 200, 200], fill=(70, 140, 70, 255))
    vd.ellipse([150, 110, 330, 230], fill=(60, 125, 60, 255))
    vd.rectangle([236, 70, 246, 150], fill=(90, 60, 30, 255))
    vd.ellipse([206, 20, 276, 90], fill=(40, 110, 40, 255))
    vd.ellipse([40, 24, 84, 68], fill=(255, 240, 150, 255))
    bg.paste(view, (x, y))
    d.rectangle([x - 14, y - 14, x + w + 14, y + h + 14], outline=(90, 64, 40, 255), width=14)
    d.line([x + w // 2, y, x + w // 2, y + h], fill=(90, 64, 40, 255), width=6)
    d.line([x, y + h // 2, x + w, y + h // 2], fill=(90, 64, 40, 255), width=6)
    # the shelf the sponge lies on, and the progress bar's frame
    d.rectangle([120, 470, 260, 482], fill=(100, 70, 44, 255))
    d.rectangle([360, 408, 664, 432], outline=(70, 52, 36, 255), width=2)
    save_jpg(bg, "locations/dusty_window/bg.jpg")
    instructions("Take the sponge from the shelf and wipe the grime off the window",
                 "locations/dusty_window/instruction.png")

    # the grime over the pane: opaque brown dust with darker smudges
    rnd = random.Random(7)
    grime = Image.new("RGBA", (w, h), (120, 100, 70, 235))
    gd = ImageDraw.Draw(grime)
    for _ in range(90):
        cx, cy, r = rnd.randint(0, w), rnd.randint(0, h), rnd.randint(6, 26)
        shade = rnd.randint(80, 140)
        gd.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(shade, shade - 18, shade - 40, 245))
    grime = grime.filter(ImageFilter.GaussianBlur(2))
    save_png(grime, "locations/dusty_window/grime.png")

    sponge = new_rgba((80, 50))
    shaded_rect(sponge, (0, 0, 80, 50), (250, 220, 80), (210, 170, 40), radius=12)
    sd = ImageDraw.Draw(sponge)
    for i in range(14):
        px, py = 8 + (i * 23) % 64, 8 + (i * 13) % 34
        sd.ellipse([px, py, px + 5, py + 4], fill=(190, 150, 30, 255))
    save_png(sponge, "locations/dusty_window/sponge.png")

    # the progress bar: full (the ready picture) and empty (the waiting one)
    for name, top, bottom in (("bar_full", (120, 220, 255), (40, 140, 220)),
                              ("bar_empty", (60, 56, 50), (40, 36, 32))):
        bar = new_rgba((300, 20))
        shaded_rect(bar, (0, 0, 300, 20), top, bottom, radius=6)
        save_png(bar, f"locations/dusty_window/{name}.png")

    sign = new_rgba((220, 50))
    shaded_rect(sign, (0, 0, 220, 50), (90, 170, 90), (50, 120, 50), radius=10,
                outline=(230, 250, 220, 255))
    centred_text(ImageDraw.Draw(sign), (0, 0, 220, 50), "Clean!", font(26, bold=True),
                 (255, 255, 240, 255))
    save_png(sign, "locations/dusty_window/clean_sign.png")


def mural_room():
    bg, d = room_back((190, 170, 150), (150, 130, 112))
    x, y, w, h = PANE
    # the bare plaster the mural will cover, with a faint outline of it
    d.rectangle([x - 10, y - 10, x + w + 10, y + h + 10], fill=(214, 200, 180, 255),
                outline=(150, 120, 90, 255), width=4)
    d.ellipse([x + 200, y + 20, x + 270, y + 90], outline=(196, 182, 164, 255), width=2)
    d.rectangle([120, 470, 260, 482], fill=(100, 70, 44, 255))
    save_jpg(bg, "locations/mural_wall/bg.jpg")
    instructions("Take the brush from the shelf and paint the mural onto the wall",
                 "locations/mural_wall/instruction.png")

    mural = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    md = ImageDraw.Draw(mural)
    md.rectangle([0, 0, w, h], fill=(250, 170, 90, 255))
    md.rectangle([0, 0, w, 120], fill=(250, 190, 110, 255))
    md.ellipse([200, 20, 270, 90], fill=(255, 230, 120, 255))
    md.polygon([(0, 220), (0, 150), (90, 70), (180, 160), (250, 110), (320, 180), (320, 220)],
               fill=(110, 70, 120, 255))
    md.polygon([(0, 220), (0, 190), (120, 150), (320, 200), (320, 220)], fill=(60, 90, 140, 255))
    for i in range(5):
        bx = 30 + i * 60
        md.arc([bx, 40, bx + 20, 52], 200, 340, fill=(60, 40, 40, 255), width=2)
        md.arc([bx + 18, 40, bx + 38, 52], 200, 340, fill=(60, 40, 40, 255), width=2)
    save_png(mural, "locations/mural_wall/mural.png")

    brush = new_rgba((110, 30))
    bd = ImageDraw.Draw(brush)
    bd.rounded_rectangle([0, 10, 70, 20], radius=4, fill=(150, 90, 40, 255))
    bd.rectangle([70, 8, 84, 22], fill=(190, 190, 200, 255))
    bd.polygon([(84, 6), (110, 12), (110, 18), (84, 24)], fill=(200, 60, 60, 255))
    save_png(brush, "locations/mural_wall/paintbrush.png")

    sign = new_rgba((220, 50))
    shaded_rect(sign, (0, 0, 220, 50), (90, 130, 190), (50, 80, 150), radius=10,
                outline=(230, 240, 255, 255))
    centred_text(ImageDraw.Draw(sign), (0, 0, 220, 50), "Painted!", font(26, bold=True),
                 (255, 255, 240, 255))
    save_png(sign, "locations/mural_wall/painted_sign.png")


# The cellar's three wires hang from a box on the back wall; green is the right one.
WIRES = [("wire_red", 380, (210, 50, 50)), ("wire_green", 500, (60, 190, 70)),
         ("wire_blue", 620, (60, 100, 220))]


def cellar():
    bg = vertical_gradient((W, H), [(0, (110, 96, 84)), (0.82, (80, 70, 60)),
                                    (0.821, (60, 50, 44)), (1, (40, 34, 30))]).convert("RGBA")
    d = ImageDraw.Draw(bg)
    for row in range(0, 620, 40):  # stone courses
        off = 40 if (row // 40) % 2 else 0
        for col in range(-40, W, 80):
            d.rectangle([col + off, row, col + off + 78, row + 38], outline=(70, 60, 52, 255), width=2)
    d.rectangle([360, 150, 660, 230], fill=(70, 74, 80, 255), outline=(40, 40, 44, 255), width=4)
    centred_text(d, (360, 150, 660, 230), "FUSE BOX", font(24, bold=True), (200, 200, 190, 255))
    for _, x, colour in WIRES:
        d.line([x + 20, 230, x + 20, 440], fill=colour + (255,), width=10)
        d.rectangle([x, 440, x + 40, 480], fill=(180, 170, 150, 255), outline=(60, 50, 40, 255), width=3)
    save_jpg(bg, "locations/dark_cellar/bg.jpg")
    # The way out is drawn over the darkness (the room's "gallery" object comes after it), so
    # that it shows before the lights are on: the other rooms' mat (316..636, left of the
    # GUI's Tasks button), as a picture of its own.
    screen = new_rgba((W, H))
    gallery_mat(ImageDraw.Draw(screen))
    save_png(screen.crop((316, 700, 636, 768)), "locations/dark_cellar/exit_mat.png")

    # the darkness, drawn at twice its size over the whole screen
    save_png(Image.new("RGBA", (512, 384), (6, 6, 12, 240)), "locations/dark_cellar/darkness.png")
    # the soft spot mask: clear at its centre (80, 80), dark from 80 pixels out
    spot = Image.new("RGBA", (160, 160), (0, 0, 0, 255))
    px = spot.load()
    for yy in range(160):
        for xx in range(160):
            r = math.hypot(xx - 80, yy - 80) / 80
            px[xx, yy] = (0, 0, 0, int(max(0.0, min(1.0, (r - 0.35) / 0.65)) * 255))
    save_png(spot, "locations/dark_cellar/spot.png")
    # the hanging lamp: a cord of 90 pixels, the bulb below; hung from its top centre
    lamp = new_rgba((60, 150))
    ld = ImageDraw.Draw(lamp)
    ld.line([30, 0, 30, 90], fill=(40, 36, 30, 255), width=3)
    ld.polygon([(12, 100), (48, 100), (38, 88), (22, 88)], fill=(60, 60, 66, 255))
    glow = radial_glow((60, 150), (30, 116), 14, (255, 230, 140))
    lamp.alpha_composite(glow)
    ld.ellipse([18, 100, 42, 128], fill=(255, 244, 190, 255))
    save_png(lamp, "locations/dark_cellar/lamp.png")

    sign = new_rgba((220, 50))
    shaded_rect(sign, (0, 0, 220, 50), (240, 220, 120), (200, 160, 60), radius=10,
                outline=(255, 250, 220, 255))
    centred_text(ImageDraw.Draw(sign), (0, 0, 220, 50), "Lights on!", font(26, bold=True),
                 (60, 40, 20, 255))
    save_png(sign, "locations/dark_cellar/lights_sign.png")


def make():
    window_room()
    mural_room()
    cellar()

    def pane(d):
        d.rectangle([12, 34, 48, 74], outline=(240, 230, 200, 255), width=3)
        d.line([30, 34, 30, 74], fill=(240, 230, 200, 255), width=2)

    def brush(d):
        d.line([16, 80, 42, 40], fill=(240, 230, 200, 255), width=4)
        d.ellipse([38, 32, 48, 44], fill=(230, 80, 80, 255))

    def bulb(d):
        d.line([30, 30, 30, 46], fill=(240, 230, 200, 255), width=2)
        d.ellipse([20, 46, 40, 66], fill=(255, 240, 160, 255))

    save_png(door("Window", (120, 110, 80), (80, 70, 50), pane), "locations/gallery/door_window.png")
    save_png(door("Mural", (140, 90, 120), (90, 56, 80), brush), "locations/gallery/door_mural.png")
    save_png(door("Cellar", (70, 70, 90), (36, 36, 50), bulb), "locations/gallery/door_cellar.png")
