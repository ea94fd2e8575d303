"""The attic: a classic hidden-object scene reached by the ladder in the hall. Draws the attic's
background and its findable things, the hook (a tool: the same picture rides on the pointer)
and its inventory item, the chest of drawers shut and with its top drawer pulled out, the
ring hidden in that drawer, the hall's ladder, the skylight that opens when every thing is
found, the list's bar, the two strokes that strike a found entry out of the list, the
remaining counter's back and the pop-up pictures of the scene's awards.

The places match assets/locations/hog_attic/hog_attic.xml and docs/demo_walkthrough.md."""
import math
import random

from PIL import ImageDraw

from demo_draw import (centred_text, font, new_rgba, radial_glow, save_jpg, save_png,
                       shaded_rect, vertical_gradient)

W, H = 1024, 768


def background():
    bg = vertical_gradient((W, H), [(0, (52, 40, 32)), (0.62, (84, 62, 44)),
                                    (0.621, (96, 70, 48)), (1, (58, 42, 30))]).convert("RGBA")
    d = ImageDraw.Draw(bg)
    # the roof's slopes meeting over the middle, with rafters
    d.polygon([(0, 0), (512, 0), (0, 300)], fill=(40, 30, 24, 255))
    d.polygon([(1024, 0), (512, 0), (1024, 300)], fill=(40, 30, 24, 255))
    for i in range(6):
        x = 80 + i * 80
        d.line([(x, 0), (0, x * 300 / 512)], fill=(70, 52, 38, 255), width=10)
        d.line([(W - x, 0), (W, x * 300 / 512)], fill=(70, 52, 38, 255), width=10)
    # floor boards
    for i in range(12):
        x = -60 + i * 100
        d.line([(x + 60, 476), (x - 40, H)], fill=(62, 44, 30, 255), width=2)
    d.rectangle([0, 472, W, 478], fill=(50, 36, 26, 255))
    # the skylight's frame, shut
    d.rectangle([478, 36, 606, 132], fill=(34, 26, 22, 255))
    d.rectangle([486, 44, 598, 124], fill=(48, 56, 70, 255))
    # a dusty light
    bg.alpha_composite(radial_glow((W, H), (540, 200), 260, (200, 170, 120), 0.25))
    # the way down: a trapdoor in the floor at the bottom edge
    d = ImageDraw.Draw(bg)
    d.rectangle([396, 700, 626, 768], fill=(36, 26, 20, 255))
    d.rectangle([404, 708, 618, 768], outline=(150, 110, 70, 255), width=3)
    centred_text(d, (404, 708, 618, 768), "down to the hall", font(18, bold=True),
                 (220, 190, 140, 255))
    save_jpg(bg, "locations/hog_attic/bg.jpg")


def lantern():
    img = new_rgba((60, 84))
    d = ImageDraw.Draw(img)
    d.arc([18, 0, 42, 20], 180, 360, fill=(60, 60, 60, 255), width=4)
    d.rectangle([10, 14, 50, 22], fill=(70, 70, 70, 255))
    d.rectangle([14, 22, 46, 72], fill=(250, 210, 110, 255), outline=(70, 70, 70, 255), width=3)
    d.line([(30, 22), (30, 72)], fill=(70, 70, 70, 255), width=2)
    d.rectangle([8, 72, 52, 82], fill=(70, 70, 70, 255))
    save_png(img, "locations/hog_attic/lantern.png")


def coin():
    img = new_rgba((36, 36))
    d = ImageDraw.Draw(img)
    d.ellipse([1, 1, 34, 34], fill=(226, 184, 70, 255), outline=(150, 110, 30, 255), width=3)
    d.ellipse([9, 9, 26, 26], outline=(255, 230, 140, 255), width=2)
    save_png(img, "locations/hog_attic/coin.png")


def teapot():
    img = new_rgba((90, 64))
    d = ImageDraw.Draw(img)
    d.ellipse([18, 14, 72, 62], fill=(90, 140, 170, 255), outline=(40, 70, 90, 255), width=3)
    d.polygon([(70, 30), (88, 18), (84, 26), (72, 42)], fill=(90, 140, 170, 255),
              outline=(40, 70, 90, 255))
    d.arc([2, 22, 26, 50], 90, 270, fill=(40, 70, 90, 255), width=5)
    d.ellipse([38, 4, 52, 16], fill=(40, 70, 90, 255))
    save_png(img, "locations/hog_attic/teapot.png")


def hat():
    img = new_rgba((96, 70))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 48, 95, 68], fill=(30, 30, 36, 255))
    d.rectangle([22, 6, 74, 58], fill=(36, 36, 44, 255))
    d.rectangle([22, 44, 74, 52], fill=(150, 40, 40, 255))
    d.ellipse([22, 0, 74, 12], fill=(50, 50, 60, 255))
    save_png(img, "locations/hog_attic/hat.png")


def clock():
    img = new_rgba((70, 70))
    d = ImageDraw.Draw(img)
    d.ellipse([2, 2, 67, 67], fill=(240, 232, 210, 255), outline=(110, 70, 40, 255), width=5)
    for i in range(12):
        a = i * math.pi / 6
        d.line([(35 + 24 * math.sin(a), 35 - 24 * math.cos(a)),
                (35 + 28 * math.sin(a), 35 - 28 * math.cos(a))], fill=(60, 40, 30, 255), width=2)
    d.line([(35, 35), (35, 14)], fill=(30, 20, 20, 255), width=3)
    d.line([(35, 35), (50, 42)], fill=(30, 20, 20, 255), width=3)
    save_png(img, "locations/hog_attic/clock.png")


def feather():
    img = new_rgba((40, 90))
    d = ImageDraw.Draw(img)
    d.ellipse([8, 0, 32, 70], fill=(235, 235, 245, 255), outline=(150, 150, 170, 255), width=2)
    d.line([(20, 4), (20, 88)], fill=(120, 110, 100, 255), width=3)
    for y in range(12, 64, 8):
        d.line([(20, y), (10, y + 6)], fill=(180, 180, 200, 255), width=1)
        d.line([(20, y), (30, y + 6)], fill=(180, 180, 200, 255), width=1)
    save_png(img, "locations/hog_attic/feather.png")


def hook():
    """An iron hook on a wooden pole with a ring grip at the top (the pointer holds it there)."""
    img = new_rgba((40, 80))
    d = ImageDraw.Draw(img)
    edge, iron, wood = (40, 40, 48, 255), (196, 200, 212, 255), (214, 170, 104, 255)
    d.ellipse([10, 0, 30, 18], outline=edge, width=6)
    d.ellipse([11, 1, 29, 17], outline=iron, width=4)
    d.rectangle([16, 15, 24, 58], fill=edge)
    d.rectangle([17, 16, 23, 57], fill=wood)
    d.arc([3, 46, 37, 79], 0, 180, fill=edge, width=8)
    d.arc([4, 47, 36, 78], 0, 180, fill=iron, width=5)
    d.polygon([(31, 62), (39, 52), (38, 68)], fill=iron, outline=edge)
    save_png(img, "locations/hog_attic/hook.png")
    # the inventory's picture: the same hook, smaller, on a 44x44 square
    item = new_rgba((44, 44))
    small = img.resize((22, 44))
    item.alpha_composite(small, (11, 0))
    save_png(item, "gui/inventory/hook.png")


def drawers():
    """A chest of drawers, 140x120: shut, and with its top drawer pulled out (the ring, a
    picture of its own, lies in the drawer's dark inside)."""
    wood, dark, knob = (120, 78, 44, 255), (72, 46, 26, 255), (210, 170, 90, 255)
    for name, pulled in (("drawers_shut", False), ("drawers_open", True)):
        img = new_rgba((140, 120))
        d = ImageDraw.Draw(img)
        d.rectangle([6, 20, 133, 119], fill=wood, outline=dark, width=3)
        d.rectangle([0, 14, 139, 24], fill=dark)
        d.rectangle([16, 76, 123, 108], fill=(132, 88, 50, 255), outline=dark, width=2)
        d.ellipse([64, 88, 76, 98], fill=knob)
        if pulled:
            # the top drawer out toward the player: its inside above its front
            d.rectangle([12, 26, 127, 52], fill=(34, 22, 14, 255), outline=dark, width=2)
            d.rectangle([10, 50, 129, 74], fill=(140, 94, 54, 255), outline=dark, width=2)
            d.ellipse([64, 56, 76, 66], fill=knob)
        else:
            d.rectangle([16, 34, 123, 66], fill=(132, 88, 50, 255), outline=dark, width=2)
            d.ellipse([64, 44, 76, 54], fill=knob)
            # stuck: a nail bent over the drawer's edge
            d.line([(30, 30), (30, 40)], fill=(60, 60, 66, 255), width=3)
        save_png(img, f"locations/hog_attic/{name}.png")


def ring():
    img = new_rgba((30, 22))
    d = ImageDraw.Draw(img)
    d.ellipse([2, 6, 24, 21], outline=(230, 190, 70, 255), width=4)
    d.polygon([(17, 1), (25, 1), (28, 6), (21, 10), (14, 6)], fill=(120, 200, 230, 255),
              outline=(60, 120, 160, 255))
    save_png(img, "locations/hog_attic/ring.png")


def skylight():
    img = new_rgba((112, 80))
    img.alpha_composite(vertical_gradient((112, 80), [(0, (120, 170, 230)), (1, (200, 220, 240))])
                        .convert("RGBA"))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 111, 79], outline=(150, 110, 70, 255), width=4)
    centred_text(d, (0, 20, 112, 60), "onto the roof", font(13, bold=True), (40, 50, 80, 255))
    save_png(img, "locations/hog_attic/skylight.png")


def ladder():
    img = new_rgba((90, 180))
    d = ImageDraw.Draw(img)
    d.rectangle([0, 0, 89, 30], fill=(40, 30, 24, 255), outline=(120, 90, 60, 255), width=3)
    centred_text(d, (0, 0, 90, 30), "Attic", font(15, bold=True), (240, 220, 170, 255))
    for x in (14, 66):
        d.rectangle([x, 24, x + 9, 179], fill=(132, 96, 60, 255), outline=(80, 56, 34, 255))
    for y in range(44, 176, 26):
        d.rectangle([18, y, 72, y + 6], fill=(150, 112, 72, 255), outline=(80, 56, 34, 255))
    save_png(img, "locations/hall/attic_ladder.png")


def strokes():
    rnd = random.Random(41)
    for n, colour in ((1, (200, 40, 30)), (2, (170, 30, 60))):
        img = new_rgba((124, 14))
        d = ImageDraw.Draw(img)
        pts = [(2 + i * 120 / 20, 7 + rnd.uniform(-2.5, 2.5)) for i in range(21)]
        d.line(pts, fill=colour + (235,), width=4)
        d.line([(x, y + 2) for x, y in pts[2:-2]], fill=colour + (140,), width=2)
        save_png(img, f"gui/ho/stroke_{n}.png")
    # the list's bar: the inventory bar's frame without its item boxes. The shapes room's row
    # stands on it bare: its middle slot lies over the middle, where the word list's two
    # columns are parted by a line
    bar = new_rgba((306, 72))
    shaded_rect(bar, (2, 2, 304, 70), (64, 48, 34), (38, 28, 20), radius=14,
                outline=(220, 190, 120, 255), width=2)
    save_png(bar, "gui/ho/form_bar.png")
    ImageDraw.Draw(bar).line([(153, 12), (153, 60)], fill=(120, 96, 64, 255), width=1)
    save_png(bar, "gui/ho/list_bar.png")
    back = new_rgba((56, 48))
    shaded_rect(back, (2, 2, 54, 46), (70, 52, 36), (40, 28, 20), radius=12,
                outline=(220, 190, 120, 255), width=2)
    save_png(back, "gui/ho/count.png")


def award_medals():
    series = [(f"award_ho_without_hint_{i}", str(i), (220, 150, 90)) for i in range(1, 6)]
    series += [("award_ho_without_missclick", "1", (150, 110, 200))]
    series += [(f"award_ho_without_missclick_{i}", str(i), (150, 110, 200)) for i in range(2, 5)]
    series += [("award_ho_fast_picking", "1", (90, 190, 200))]
    series += [(f"award_ho_fast_picking_{i}", str(i), (90, 190, 200)) for i in range(2, 6)]
    for name, label, colour in series:
        # the awards screen's place of a medal not yet won: grey, its number greyed
        medal = new_rgba((72, 72))
        d = ImageDraw.Draw(medal)
        d.ellipse([4, 4, 67, 67], fill=(150, 150, 150, 255), outline=(90, 90, 90, 255), width=3)
        centred_text(d, (4, 4, 67, 67), label, font(30, bold=True), (110, 110, 110, 255))
        save_png(medal, f"gui/overlays/{name}_locked.png")
        medal = new_rgba((72, 72))
        d = ImageDraw.Draw(medal)
        d.ellipse([4, 4, 67, 67], fill=colour + (255,), outline=(255, 240, 170, 255), width=3)
        centred_text(d, (4, 4, 67, 67), label, font(30, bold=True), (255, 255, 255, 255),
                     shadow=(0, 0, 0, 140))
        save_png(medal, f"gui/overlays/{name}.png")


def make():
    background()
    lantern()
    coin()
    teapot()
    hat()
    clock()
    feather()
    hook()
    drawers()
    ring()
    skylight()
    ladder()
    strokes()
    award_medals()
