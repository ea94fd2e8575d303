"""The pairs room off the gallery (alcove 3): a hidden-object scene of pairs. Draws the room's
background, the three pairs of things and the final crown, their small icons (the scene's
container; the list's slots show them), the pairs list's bar with its two slot frames, the
final list's bar with its slot, and the gallery's plaque.

The places match assets/locations/hog_pairs_gallery/hog_pairs_gallery.xml, the pairs lists in
assets/gui/gui.xml and docs/demo_walkthrough.md."""
import math

from PIL import ImageDraw

from demo_draw import (centred_text, font, new_rgba, radial_glow, save_jpg, save_png,
                       shaded_rect, vertical_gradient)

W, H = 1024, 768
ROOM = "locations/hog_pairs_gallery"
ICON = 48


def background():
    bg = vertical_gradient((W, H), [(0, (44, 50, 64)), (0.6, (70, 74, 86)),
                                    (0.601, (82, 64, 50)), (1, (50, 38, 30))]).convert("RGBA")
    d = ImageDraw.Draw(bg)
    # three long shelves on the back wall
    for y in (120, 290, 440):
        d.rectangle([40, y, 984, y + 12], fill=(96, 70, 48, 255))
        d.rectangle([40, y + 12, 984, y + 18], fill=(60, 42, 30, 255))
    # a rug on the floor
    d.ellipse([200, 520, 820, 680], fill=(90, 40, 44, 255), outline=(160, 120, 70, 255), width=4)
    bg.alpha_composite(radial_glow((W, H), (520, 260), 300, (220, 200, 160), 0.22))
    # the way back: a mat at the bottom edge
    d = ImageDraw.Draw(bg)
    d.rectangle([316, 700, 636, 768], fill=(60, 52, 70, 255))
    d.rectangle([326, 708, 626, 768], outline=(140, 130, 170, 255), width=2)
    centred_text(d, (326, 708, 626, 768), "back to the gallery", font(18, bold=True),
                 (220, 210, 240, 255))
    save_jpg(bg, f"{ROOM}/bg.jpg")


def candle(size):
    w, h = size
    img = new_rgba(size)
    d = ImageDraw.Draw(img)
    d.ellipse([w * 0.3, 0, w * 0.7, h * 0.22], fill=(255, 200, 80, 255))
    d.rectangle([w * 0.25, h * 0.2, w * 0.75, h * 0.92], fill=(240, 232, 210, 255),
                outline=(150, 130, 100, 255), width=2)
    d.ellipse([0, h * 0.84, w - 1, h - 1], fill=(170, 140, 60, 255))
    return img


def glove(size):
    w, h = size
    img = new_rgba(size)
    d = ImageDraw.Draw(img)
    colour, edge = (150, 60, 140, 255), (80, 30, 70, 255)
    d.rounded_rectangle([w * 0.18, h * 0.3, w * 0.82, h * 0.98], radius=int(w * 0.15), fill=colour,
                        outline=edge, width=2)
    for i in range(4):
        x = w * (0.2 + i * 0.155)
        d.rounded_rectangle([x, h * 0.02 + (i % 3) * h * 0.04, x + w * 0.13, h * 0.45],
                            radius=int(w * 0.06), fill=colour, outline=edge, width=2)
    d.ellipse([0, h * 0.45, w * 0.3, h * 0.7], fill=colour, outline=edge, width=2)
    return img


def shell(size):
    w, h = size
    img = new_rgba(size)
    d = ImageDraw.Draw(img)
    d.pieslice([0, 0, w - 1, h * 2 - 2], 180, 360, fill=(250, 190, 170, 255),
               outline=(170, 100, 90, 255), width=2)
    for i in range(1, 6):
        a = math.pi + i * math.pi / 6
        d.line([(w / 2, h - 2), (w / 2 + w / 2 * math.cos(a), h - 2 + h * math.sin(a))],
               fill=(190, 120, 110, 255), width=2)
    d.rectangle([w * 0.4, h * 0.86, w * 0.6, h - 1], fill=(200, 140, 120, 255))
    return img


def crown(size):
    w, h = size
    img = new_rgba(size)
    d = ImageDraw.Draw(img)
    d.polygon([(0, h * 0.35), (w * 0.25, h * 0.6), (w * 0.5, 0), (w * 0.75, h * 0.6),
               (w - 1, h * 0.35), (w * 0.88, h - 1), (w * 0.12, h - 1)],
              fill=(240, 200, 60, 255), outline=(150, 110, 20, 255))
    for x in (0.3, 0.5, 0.7):
        d.ellipse([w * x - 4, h * 0.7, w * x + 4, h * 0.7 + 8], fill=(200, 40, 60, 255))
    return img


def icon(draw_thing, name):
    """A thing's icon: the thing drawn small on a round medallion."""
    img = new_rgba((ICON, ICON))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, ICON - 1, ICON - 1], fill=(40, 34, 30, 230), outline=(200, 170, 110, 255),
              width=2)
    thing = draw_thing((30, 34) if draw_thing is not crown else (34, 26))
    img.alpha_composite(thing, ((ICON - thing.width) // 2, (ICON - thing.height) // 2))
    save_png(img, f"{ROOM}/icon_{name}.png")


def lists():
    # the pairs list: the inventory bar's place; the two slot frames show with the slots and
    # lie over the icons, so they are open in the middle
    bar = new_rgba((306, 72))
    shaded_rect(bar, (0, 0, 306, 72), (70, 56, 44), (40, 30, 24), radius=10,
                outline=(200, 170, 110, 255), width=2)
    save_png(bar, "gui/ho/pairs_bar.png")
    frames = new_rgba((136, 56))
    d = ImageDraw.Draw(frames)
    for x in (0, 80):
        d.rounded_rectangle([x, 0, x + 55, 55], radius=8, outline=(200, 170, 110, 255), width=3)
    save_png(frames, "gui/ho/pairs_slots.png")
    # the final list: one slot at the right with a label beside it
    bar = new_rgba((306, 72))
    shaded_rect(bar, (0, 0, 306, 72), (80, 64, 40), (46, 34, 22), radius=10,
                outline=(240, 200, 90, 255), width=3)
    d = ImageDraw.Draw(bar)
    d.rounded_rectangle([222, 6, 282, 66], radius=10, fill=(28, 22, 18, 255),
                        outline=(240, 200, 90, 255), width=2)
    save_png(bar, "gui/ho/final_bar.png")


def plaque():
    img = new_rgba((150, 110))
    shaded_rect(img, (0, 0, 150, 110), (90, 70, 110), (54, 40, 70), radius=12,
                outline=(220, 190, 240, 255), width=3)
    d = ImageDraw.Draw(img)
    centred_text(d, (0, 10, 150, 44), "Pairs", font(22, bold=True), (250, 236, 255, 255))
    img.alpha_composite(glove((30, 34)), (38, 56))
    img.alpha_composite(glove((30, 34)), (80, 56))
    save_png(img, f"{ROOM}/plaque.png")


def make():
    background()
    save_png(candle((32, 80)), f"{ROOM}/candle.png")
    save_png(glove((60, 64)), f"{ROOM}/glove.png")
    save_png(shell((60, 44)), f"{ROOM}/shell.png")
    save_png(crown((84, 60)), f"{ROOM}/crown.png")
    icon(candle, "candles")
    icon(glove, "gloves")
    icon(shell, "shells")
    icon(crown, "unique")
    lists()
    plaque()
