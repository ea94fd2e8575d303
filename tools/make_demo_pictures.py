#!/usr/bin/python3
"""Draws every picture of the demo game into assets/ (backgrounds, items, buttons, the GUI's
frame pieces, loading screen, splash logo, cursor pictures, the lab's atlas).

Backgrounds are 1024x768 JPEGs of modest quality; everything with transparency is a small
PNG. The layout (where each clickable thing lies) matches the object files of the locations
and docs/demo_walkthrough.md: change both together.
"""
import importlib.util
import math
import pathlib
import random

from PIL import Image, ImageDraw, ImageFilter

import demo_draw as dd
from demo_draw import (centred_text, font, new_rgba, radial_glow, save_jpg, save_png,
                       shaded_rect, soft_glow, soft_shadow, vertical_gradient)

W, H = 1024, 768


# ---------------------------------------------------------------- buttons and GUI pieces
def button_looks(palette):
    """Top colour, bottom colour and ink of a button's four looks: normal, hover (lighter),
    pressed (upside down), disabled (grey)."""
    return [(palette[0], palette[1], (255, 255, 255)),
            (tuple(min(255, c + 40) for c in palette[0]),
             tuple(min(255, c + 40) for c in palette[1]), (255, 255, 210)),
            (palette[1], palette[0], (230, 230, 230)),
            ((110, 110, 110), (80, 80, 80), (170, 170, 170))]


def button_set(rel_stem, size, label, palette, margin=True):
    """Four looks of a button: normal, hover, pressed, disabled (graphics 0..3). Without
    margin the picture is the button alone, with no room for its shadow, so that it can be
    clicked exactly where it shows."""
    if not margin:
        flat_button_set(rel_stem, size, label, palette)
        return
    w, h = size
    for i, (top, bottom, ink) in enumerate(button_looks(palette)):
        img = new_rgba((w + 16, h + 16))
        off = 2 if i == 2 else 0
        if i != 2:
            soft_shadow(img, (4, 4, w + 4, h + 4), radius=h // 3, offset=(3, 4), blur=4, alpha=120)
        shaded_rect(img, (4 + off, 4 + off, w + 4 + off, h + 4 + off), top, bottom,
                    radius=h // 3, outline=(255, 255, 255, 150), width=2)
        d = ImageDraw.Draw(img)
        centred_text(d, (4 + off, 4 + off, w + 4 + off, h + 4 + off), label,
                     font(int(h * 0.45), bold=True), ink + (255,), shadow=(0, 0, 0, 120))
        save_png(img, f"{rel_stem}_{i}.png")


def flat_button_set(rel_stem, size, label, palette):
    w, h = size
    for i, (top, bottom, ink) in enumerate(button_looks(palette)):
        img = new_rgba((w, h))
        shaded_rect(img, (0, 0, w, h), top, bottom, radius=h // 3,
                    outline=(255, 255, 255, 150), width=2)
        centred_text(ImageDraw.Draw(img), (0, 0, w, h), label, font(int(h * 0.43), bold=True),
                     ink + (255,), shadow=(0, 0, 0, 120))
        save_png(img, f"{rel_stem}_{i}.png")


def close_button_set(rel_stem, size=44):
    for i in range(4):
        img = new_rgba((size, size))
        d = ImageDraw.Draw(img)
        base = [(170, 50, 40), (215, 80, 60), (120, 30, 25), (110, 110, 110)][i]
        d.ellipse([2, 2, size - 3, size - 3], fill=base + (255,), outline=(255, 255, 255, 200),
                  width=2)
        m = size * 0.32
        ink = (255, 255, 255, 255) if i != 3 else (190, 190, 190, 255)
        d.line([m, m, size - m, size - m], fill=ink, width=4)
        d.line([m, size - m, size - m, m], fill=ink, width=4)
        save_png(img, f"{rel_stem}_{i}.png")


def frame_style():
    """Nine pieces of the tooltip frame: 12x12 corners and edges and a background."""
    s = 12
    fill = (40, 34, 28, 235)
    edge = (220, 190, 120, 255)
    pieces = {}
    for name in ["lu", "ru", "ru_btn", "rd", "ld"]:
        img = new_rgba((s, s))
        d = ImageDraw.Draw(img)
        # a quarter of a rounded rectangle, its outer corner at the piece's own corner
        cx = s if name in ("lu", "ld") else -1
        cy = s if name in ("lu", "ru", "ru_btn") else -1
        d.ellipse([cx - s, cy - s, cx + s, cy + s], fill=fill, outline=edge, width=2)
        pieces[name] = img
    for name, box in {"u": (0, 0, s, 2), "d": (0, s - 2, s, s), "l": (0, 0, 2, s),
                      "r": (s - 2, 0, s, s)}.items():
        img = new_rgba((s, s), fill)
        ImageDraw.Draw(img).rectangle([box[0], box[1], box[2] - 1, box[3] - 1], fill=edge)
        pieces[name] = img
    pieces["back"] = new_rgba((s, s), fill)
    for name, img in pieces.items():
        save_png(img, f"gui/frame/{name}.png")
    close_button_set("gui/frame/close_btn", 20)


def panel_style():
    """All eleven pieces of the dialogs' frame (gui/frame/panel_style.xml): 24x24 gold corners,
    edges that stretch, a dark background, a corner cut for the close button and the close
    button itself. The background is opaque: a dialog's words never show the scene through
    them."""
    s = 24
    gold, dark = (226, 186, 96, 255), (112, 78, 30, 255)
    fill = (34, 26, 44, 255)
    pieces = {}
    for name in ["lu", "ru", "ru_btn", "rd", "ld"]:
        # square, like the background the frame stretches under it: the gold bands of the two
        # outer sides meet, with a rivet in the corner (none where the close button sits)
        img = new_rgba((s, s), fill)
        d = ImageDraw.Draw(img)
        left = name in ("lu", "ld")
        top = name in ("lu", "ru", "ru_btn")
        x = 0 if left else s - 5
        y = 0 if top else s - 5
        d.rectangle([x, 0, x + 4, s - 1], fill=gold)
        d.rectangle([0, y, s - 1, y + 4], fill=gold)
        d.line([x + 2, 0, x + 2, s - 1], fill=dark, width=1)
        d.line([0, y + 2, s - 1, y + 2], fill=dark, width=1)
        rx = 11 if left else s - 12
        ry = 11 if top else s - 12
        if name != "ru_btn":
            d.ellipse([rx - 3, ry - 3, rx + 3, ry + 3], fill=gold, outline=dark)
        pieces[name] = img
    for name in ["u", "d", "l", "r"]:
        img = new_rgba((s, s), fill)
        d = ImageDraw.Draw(img)
        if name in ("u", "d"):
            y = 0 if name == "u" else s - 5
            d.rectangle([0, y, s - 1, y + 4], fill=gold)
            d.line([0, y + 2, s - 1, y + 2], fill=dark, width=1)
        else:
            x = 0 if name == "l" else s - 5
            d.rectangle([x, 0, x + 4, s - 1], fill=gold)
            d.line([x + 2, 0, x + 2, s - 1], fill=dark, width=1)
        pieces[name] = img
    pieces["back"] = new_rgba((s, s), fill)
    for name, img in pieces.items():
        save_png(img, f"gui/frame/panel_{name}.png")
    close_button_set("gui/frame/panel_close", 28)


def exit_highlight():
    """The light laid over a hovered exit, stretched to the exit's bounds: a soft warm oval
    that fades to nothing well inside its edges, so that no exit shows a box of light."""
    size = 64
    img = new_rgba((size, size))
    px = img.load()
    for y in range(size):
        for x in range(size):
            r = math.hypot((x + 0.5 - size / 2) / (size / 2), (y + 0.5 - size / 2) / (size / 2))
            t = min(1.0, max(0.0, (r - 0.45) / 0.5))
            px[x, y] = (255, 240, 180, int(round(80 * (1 - t * t * (3 - 2 * t)))))
    save_png(img, "gui/highlight.png")


def gui_pictures():
    save_png(new_rgba((8, 8), (255, 255, 255, 255)), "gui/white.png")
    save_png(new_rgba((8, 8), (0, 0, 0, 255)), "gui/black.png")
    save_png(new_rgba((8, 8), (10, 12, 24, 170)), "gui/dim.png")
    exit_highlight()
    # the location tooltip's label
    img = new_rgba((260, 44))
    soft_shadow(img, (2, 2, 256, 40), radius=14, offset=(2, 3), blur=3, alpha=120)
    shaded_rect(img, (2, 2, 256, 40), (70, 56, 40), (40, 30, 22), radius=14,
                outline=(230, 200, 130, 220), width=2)
    save_png(img, "gui/label.png")
    # a star for glints and the appear-mask sprites
    img = new_rgba((32, 32))
    d = ImageDraw.Draw(img)
    for r, a in [(15, 40), (9, 90), (4, 255)]:
        d.ellipse([16 - r, 16 - r, 16 + r, 16 + r], fill=(255, 250, 220, a))
    d.line([16, 1, 16, 31], fill=(255, 255, 255, 200), width=2)
    d.line([1, 16, 31, 16], fill=(255, 255, 255, 200), width=2)
    save_png(img.filter(ImageFilter.GaussianBlur(0.8)), "gui/glint_star.png")
    button_set("gui/buttons/play", (220, 70), "Play", ((70, 140, 90), (30, 80, 50)))
    button_set("gui/buttons/ok", (150, 50), "OK", ((70, 110, 170), (30, 60, 110)))
    close_button_set("gui/buttons/close")
    button_set("gui/buttons/map", (150, 50), "Map", ((150, 110, 60), (90, 60, 30)))
    frame_style()
    panel_style()


def tutorial_pictures():
    """The tutorial message: its panel, an arrow pointing right, the darkening highlight (black
    with a soft clear ellipse; its alpha is the hole's shape) and the main menu's button."""
    img = new_rgba((320, 120))
    soft_shadow(img, (4, 4, 314, 112), radius=16, offset=(3, 4), blur=4, alpha=130)
    shaded_rect(img, (4, 4, 314, 112), (60, 72, 110), (30, 36, 64), radius=16,
                outline=(250, 220, 140, 230), width=3)
    save_png(img, "gui/tutorial/panel.png")
    img = new_rgba((56, 28))
    d = ImageDraw.Draw(img)
    d.polygon([(2, 9), (34, 9), (34, 2), (54, 14), (34, 26), (34, 19), (2, 19)],
              fill=(250, 220, 120, 255), outline=(90, 60, 20, 255))
    save_png(img, "gui/tutorial/arrow.png")
    size = 128
    img = new_rgba((size, size))
    px = img.load()
    for y in range(size):
        for x in range(size):
            r = math.hypot((x + 0.5 - size / 2) / (size / 2), (y + 0.5 - size / 2) / (size / 2))
            t = min(1.0, max(0.0, (r - 0.62) / 0.3))
            px[x, y] = (0, 0, 0, int(round(255 * t * t * (3 - 2 * t))))
    save_png(img, "gui/tutorial/highlight.png")
    button_set("gui/buttons/tutorial", (194, 39), "Tutorial", ((150, 110, 60), (90, 60, 30)))


# ---------------------------------------------------------------- loading and splash
def loading_pictures():
    bg = vertical_gradient((W, H), [(0, (18, 22, 48)), (0.6, (40, 30, 70)), (1, (12, 10, 20))])
    bg = bg.convert("RGBA")
    dd.stars(bg, 160, 7, (0, 0, W, 420))
    bg.alpha_composite(radial_glow((W, H), (512, 300), 220, (255, 200, 120), 0.35))
    save_jpg(bg, "gui/loading/back.jpg", 70)
    bar = new_rgba((500, 24))
    shaded_rect(bar, (0, 0, 500, 24), (250, 210, 120), (200, 120, 40), radius=12)
    save_png(bar, "gui/loading/bar.png")
    frame = new_rgba((512, 36))
    ImageDraw.Draw(frame).rounded_rectangle([1, 1, 510, 34], radius=16, outline=(230, 210, 170, 220),
                                            width=2, fill=(0, 0, 0, 90))
    save_png(frame, "gui/loading/bar_frame.png")
    dot = new_rgba((24, 24))
    d = ImageDraw.Draw(dot)
    d.ellipse([2, 2, 21, 21], fill=(255, 214, 120, 255), outline=(255, 245, 220, 255), width=2)
    save_png(dot, "gui/loading/dot.png")


def splash_pictures():
    img = new_rgba((512, 256))
    soft_shadow(img, (16, 16, 496, 240), radius=40, offset=(0, 6), blur=10, alpha=140)
    shaded_rect(img, (16, 16, 496, 240), (60, 50, 110), (20, 16, 40), radius=40,
                outline=(240, 210, 140, 255), width=3)
    d = ImageDraw.Draw(img)
    d.ellipse([56, 68, 176, 188], fill=(250, 200, 90, 255))
    d.ellipse([86, 60, 196, 170], fill=(42, 36, 80, 255))
    centred_text(d, (180, 60, 490, 140), "Tindervale", font(52, bold=True),
                 (250, 236, 200, 255), shadow=(0, 0, 0, 160))
    centred_text(d, (180, 140, 490, 200), "presents", font(28), (220, 210, 190, 255))
    save_png(img, "branding/logo.png")
    panel = new_rgba((640, 160))
    shaded_rect(panel, (0, 0, 640, 160), (30, 26, 50), (10, 8, 20), radius=30,
                outline=(240, 210, 140, 200), width=2)
    save_png(panel, "branding/title_panel.png")


# ---------------------------------------------------------------- locations
def main_menu():
    bg = vertical_gradient((W, H), [(0, (10, 14, 40)), (0.55, (46, 40, 90)), (0.75, (90, 60, 80)),
                                    (1, (20, 16, 30))]).convert("RGBA")
    dd.stars(bg, 260, 1, (0, 0, W, 480))
    bg.alpha_composite(radial_glow((W, H), (820, 150), 60, (255, 250, 220), 0.9))
    d = ImageDraw.Draw(bg)
    d.ellipse([790, 120, 850, 180], fill=(250, 245, 225, 255))
    # hills and a house
    d.polygon([(0, 600), (200, 540), (420, 580), (640, 520), (860, 570), (1024, 540), (1024, 768),
               (0, 768)], fill=(16, 14, 26, 255))
    d.rectangle([620, 440, 760, 560], fill=(12, 10, 20, 255))
    d.polygon([(600, 445), (690, 380), (780, 445)], fill=(12, 10, 20, 255))
    d.rectangle([650, 480, 675, 505], fill=(250, 200, 110, 255))
    d.rectangle([705, 480, 730, 505], fill=(250, 200, 110, 255))
    save_jpg(bg, "locations/main_menu/bg.jpg")


def room_base(wall_top, wall_bottom, floor_top, floor_bottom, horizon=560):
    bg = vertical_gradient((W, H), [(0, wall_top), (horizon / H, wall_bottom),
                                    (horizon / H + 0.001, floor_top), (1, floor_bottom)])
    bg = bg.convert("RGBA")
    d = ImageDraw.Draw(bg)
    for x in range(0, W, 96):  # floor boards
        d.line([(x, horizon), (x - 60, H)], fill=floor_bottom + (255,), width=2)
    d.rectangle([0, horizon - 8, W, horizon], fill=(60, 40, 30, 255))
    return bg


def hall():
    bg = room_base((120, 92, 70), (90, 64, 48), (110, 76, 50), (60, 40, 28))
    d = ImageDraw.Draw(bg)
    # window with moonlight
    d.rectangle([160, 150, 360, 400], fill=(40, 50, 90, 255), outline=(70, 50, 36, 255), width=10)
    d.line([(260, 150), (260, 400)], fill=(70, 50, 36, 255), width=8)
    d.line([(160, 275), (360, 275)], fill=(70, 50, 36, 255), width=8)
    bg.alpha_composite(radial_glow((W, H), (260, 560), 140, (150, 170, 255), 0.25))
    # door frame (the door itself is an object)
    d.rectangle([586, 186, 794, 548], fill=(50, 34, 24, 255))
    # a rug under the key
    d.ellipse([100, 600, 330, 690], fill=(120, 40, 40, 255), outline=(180, 140, 70, 255), width=4)
    save_jpg(bg, "locations/hall/bg.jpg")

    for opened in (False, True):
        img = new_rgba((180, 330))
        if opened:
            # the dark opening with a glimpse of the study's warm light
            img.paste(vertical_gradient((180, 330), [(0, (40, 30, 20)), (1, (120, 90, 50))]),
                      (0, 0))
            d = ImageDraw.Draw(img)
            d.polygon([(0, 0), (40, 16), (40, 314), (0, 330)], fill=(95, 60, 36, 255))
        else:
            shaded_rect(img, (0, 0, 180, 330), (140, 90, 52), (90, 56, 32), radius=4,
                        outline=(60, 38, 22, 255), width=3)
            d = ImageDraw.Draw(img)
            for box in ((22, 24, 158, 150), (22, 176, 158, 306)):
                d.rectangle(box, outline=(70, 44, 26, 255), width=4)
            d.ellipse([140, 160, 160, 180], fill=(220, 190, 90, 255))
            d.rectangle([146, 182, 154, 196], fill=(30, 20, 10, 255))
        save_png(img, f"locations/hall/door_{'open' if opened else 'closed'}.png")

    key = new_rgba((80, 40))
    d = ImageDraw.Draw(key)
    d.ellipse([2, 4, 34, 36], outline=(230, 190, 70, 255), width=7)
    d.rectangle([30, 16, 76, 24], fill=(230, 190, 70, 255))
    d.rectangle([58, 24, 64, 34], fill=(230, 190, 70, 255))
    d.rectangle([68, 24, 74, 32], fill=(230, 190, 70, 255))
    shadow = new_rgba((80, 40))
    shadow.alpha_composite(key)
    save_png(key, "locations/hall/key.png")

    candle = new_rgba((40, 120))
    shaded_rect(candle, (8, 10, 32, 120), (245, 240, 225), (200, 190, 170), radius=5)
    ImageDraw.Draw(candle).line([(20, 0), (20, 12)], fill=(30, 30, 30, 255), width=2)
    save_png(candle, "locations/hall/candle.png")
    flame = new_rgba((24, 40))
    d = ImageDraw.Draw(flame)
    d.ellipse([2, 6, 22, 40], fill=(255, 170, 40, 230))
    d.ellipse([7, 16, 17, 38], fill=(255, 240, 180, 255))
    save_png(flame.filter(ImageFilter.GaussianBlur(1.2)), "locations/hall/flame.png")


def hall_lockbox():
    """The side table with the lockbox (a small named mini-game) and the lockbox's close-up:
    a panel with three lamps and three buttons that open it when pressed in order."""
    table = new_rgba((150, 110))
    soft_shadow(table, (4, 4, 146, 20), radius=4, offset=(0, 5), blur=4, alpha=120)
    for x in (14, 126):  # legs
        shaded_rect(table, (x, 12, x + 10, 108), (110, 70, 40), (70, 44, 26), radius=2)
    shaded_rect(table, (0, 0, 150, 18), (150, 100, 60), (105, 66, 38), radius=4,
                outline=(70, 44, 26, 255), width=2)
    shaded_rect(table, (24, 18, 126, 40), (120, 78, 46), (90, 58, 34), radius=2,
                outline=(70, 44, 26, 255), width=1)
    ImageDraw.Draw(table).ellipse([70, 25, 80, 34], fill=(220, 190, 90, 255))
    save_png(table, "locations/hall/side_table.png")

    for opened in (False, True):
        box = new_rgba((100, 56))
        soft_shadow(box, (6, 20, 94, 54), radius=4, offset=(0, 3), blur=3, alpha=120)
        shaded_rect(box, (6, 22, 94, 54), (95, 105, 120), (55, 62, 75), radius=4,
                    outline=(30, 34, 42, 255), width=2)
        d = ImageDraw.Draw(box)
        if opened:
            d.polygon([(10, 22), (90, 22), (84, 2), (16, 2)], fill=(70, 78, 92, 255),
                      outline=(30, 34, 42, 255))
            d.rectangle([10, 22, 90, 28], fill=(30, 20, 14, 255))
            d.ellipse([40, 20, 60, 28], fill=(250, 220, 110, 255))
        else:
            shaded_rect(box, (4, 12, 96, 26), (115, 125, 140), (80, 88, 102), radius=4,
                        outline=(30, 34, 42, 255), width=2)
        for x in (8, 84):  # brass corners
            d.rectangle([x, 44, x + 8, 52], fill=(210, 170, 70, 255))
        d.rectangle([44, 30, 56, 44], fill=(210, 170, 70, 255))
        d.ellipse([47, 33, 53, 39], fill=(20, 16, 10, 255))
        save_png(box, f"locations/hall/lockbox{'_open' if opened else ''}.png")

    panel = new_rgba((600, 400))
    soft_shadow(panel, (10, 10, 590, 390), radius=24, offset=(0, 8), blur=10, alpha=150)
    shaded_rect(panel, (10, 10, 590, 390), (105, 115, 130), (55, 62, 75), radius=24,
                outline=(210, 170, 70, 255), width=4)
    d = ImageDraw.Draw(panel)
    d.rounded_rectangle([60, 80, 540, 330], radius=16, fill=(40, 44, 54, 255),
                        outline=(25, 28, 34, 255), width=3)
    for i in range(3):  # the lamp sockets the lamps light up in
        x = 180 + i * 100
        d.ellipse([x - 4, 96, x + 44, 144], fill=(25, 28, 34, 255), outline=(210, 170, 70, 255),
                  width=3)
        d.ellipse([x + 4, 104, x + 36, 136], fill=(60, 40, 36, 255))
    save_png(panel, "locations/hall/lockbox_closeup.png")

    lamp = new_rgba((40, 40))
    ImageDraw.Draw(lamp).ellipse([4, 4, 36, 36], fill=(120, 255, 140, 255))
    lamp = lamp.filter(ImageFilter.GaussianBlur(1.5))
    ImageDraw.Draw(lamp).ellipse([12, 10, 22, 20], fill=(230, 255, 230, 230))
    save_png(lamp, "locations/hall/lamp_on.png")

    for label in ("I", "II", "III"):
        button_set(f"locations/hall/lockbox_btn_{len(label)}", (90, 60), label,
                   ((170, 130, 60), (110, 80, 30)))


def hall_portrait():
    """The keeper's portrait on the hall's wall, right of the door: clicking it starts the
    hall's cut-scenes."""
    img = new_rgba((110, 140))
    soft_shadow(img, (4, 4, 106, 136), radius=3, offset=(2, 4), blur=3, alpha=130)
    shaded_rect(img, (2, 2, 108, 136), (200, 160, 70), (130, 96, 40), radius=3,
                outline=(80, 56, 24, 255), width=2)
    canvas = vertical_gradient((86, 112), [(0, (60, 52, 70)), (1, (34, 28, 40))])
    d = ImageDraw.Draw(canvas)
    d.pieslice([10, 70, 76, 140], 180, 360, fill=(60, 70, 120, 255))
    d.ellipse([26, 26, 60, 68], fill=(230, 190, 150, 255))
    d.chord([22, 20, 64, 52], 180, 360, fill=(150, 150, 160, 255))
    d.ellipse([35, 42, 39, 46], fill=(30, 24, 20, 255))
    d.ellipse([47, 42, 51, 46], fill=(30, 24, 20, 255))
    img.paste(canvas, (12, 14))
    save_png(img, "locations/hall/portrait.png")


def study():
    bg = room_base((70, 60, 50), (54, 44, 36), (90, 64, 44), (50, 34, 24))
    d = ImageDraw.Draw(bg)
    rnd = random.Random(3)
    # bookshelf
    d.rectangle([520, 120, 800, 540], fill=(70, 44, 28, 255))
    for shelf in range(4):
        y = 140 + shelf * 100
        x = 534
        while x < 780:
            bw = rnd.randint(12, 24)
            bh = rnd.randint(60, 86)
            c = rnd.choice([(140, 40, 40), (40, 90, 60), (50, 60, 120), (150, 120, 60)])
            d.rectangle([x, y + 86 - bh, x + bw, y + 86], fill=c + (255,))
            x += bw + 2
        d.rectangle([520, y + 86, 800, y + 96], fill=(50, 30, 20, 255))
    # the arch to the garden on the right
    arch = vertical_gradient((170, 400), [(0, (120, 180, 240)), (0.6, (150, 210, 150)),
                                          (1, (70, 130, 60))])
    mask = Image.new("L", (170, 400), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, 169, 480], radius=85, fill=255)
    bg.paste(arch, (830, 180), mask)
    d.rounded_rectangle([826, 176, 1003, 660], radius=88, outline=(40, 28, 20, 255), width=8)
    # the way back: a doormat at the bottom
    d.rectangle([316, 700, 636, 768], fill=(80, 50, 40, 255))
    d.rectangle([326, 708, 626, 768], outline=(130, 90, 60, 255), width=3)
    centred_text(d, (316, 712, 636, 760), "back to the hall", font(20, bold=True),
                 (235, 210, 170, 255), shadow=(40, 24, 16, 200))
    save_jpg(bg, "locations/study/bg.jpg")

    note = new_rgba((380, 280))
    soft_shadow(note, (10, 10, 366, 266), radius=6, offset=(5, 6), blur=6, alpha=130)
    shaded_rect(note, (10, 10, 366, 266), (245, 232, 200), (220, 200, 160), radius=6,
                outline=(150, 120, 80, 255), width=2)
    save_png(note, "locations/study/note_paper.png")

    letter = new_rgba((72, 48))
    shaded_rect(letter, (2, 2, 70, 46), (250, 245, 230), (225, 215, 195), radius=3,
                outline=(140, 120, 90, 255), width=2)
    d = ImageDraw.Draw(letter)
    d.line([(2, 2), (36, 28), (70, 2)], fill=(140, 120, 90, 255), width=2)
    d.ellipse([30, 22, 42, 34], fill=(180, 30, 30, 255))
    save_png(letter, "locations/study/letter.png")


def garden():
    bg = vertical_gradient((W, H), [(0, (110, 170, 230)), (0.45, (190, 220, 240)),
                                    (0.46, (90, 150, 70)), (1, (40, 90, 40))]).convert("RGBA")
    bg.alpha_composite(radial_glow((W, H), (150, 90), 80, (255, 250, 210), 0.8))
    d = ImageDraw.Draw(bg)
    for i in range(7):  # hedge
        d.ellipse([i * 160 - 40, 300, i * 160 + 160, 400], fill=(50, 110, 50, 255))
    # the gate to the lab in the middle
    d.rectangle([440, 180, 584, 370], fill=(60, 60, 70, 255))
    d.rounded_rectangle([452, 190, 572, 370], radius=60, fill=(30, 26, 50, 255))
    for x in range(462, 572, 18):
        d.line([(x, 200), (x, 370)], fill=(120, 120, 130, 255), width=4)
    # the path, and the way back on the left
    d.polygon([(400, 768), (480, 370), (544, 370), (640, 768)], fill=(170, 150, 110, 255))
    d.rectangle([0, 200, 90, 620], fill=(70, 60, 50, 255))
    d.rectangle([10, 210, 80, 620], fill=(40, 30, 24, 255))
    save_jpg(bg, "locations/garden/bg.jpg")

    chest = new_rgba((160, 110))
    soft_shadow(chest, (8, 24, 150, 98), radius=8, offset=(2, 4), blur=3, alpha=110)
    shaded_rect(chest, (6, 34, 154, 104), (140, 90, 50), (90, 56, 30), radius=6,
                outline=(60, 36, 20, 255), width=3)
    shaded_rect(chest, (6, 8, 154, 40), (160, 106, 60), (120, 76, 40), radius=14,
                outline=(60, 36, 20, 255), width=3)
    d = ImageDraw.Draw(chest)
    d.rectangle([70, 30, 90, 54], fill=(220, 190, 80, 255))
    save_png(chest, "locations/garden/chest.png")

    coin = new_rgba((40, 40))
    d = ImageDraw.Draw(coin)
    d.ellipse([2, 2, 37, 37], fill=(240, 200, 60, 255), outline=(170, 130, 30, 255), width=3)
    d.ellipse([11, 11, 28, 28], outline=(255, 240, 160, 255), width=2)
    save_png(coin, "locations/garden/coin.png")

    basin = new_rgba((200, 90))
    soft_shadow(basin, (0, 20, 200, 86), radius=30, offset=(0, 6), blur=6, alpha=110)
    shaded_rect(basin, (0, 20, 200, 86), (200, 200, 210), (130, 130, 145), radius=30,
                outline=(90, 90, 100, 255), width=3)
    ImageDraw.Draw(basin).ellipse([20, 24, 180, 50], fill=(90, 140, 200, 255))
    save_png(basin, "locations/garden/fountain.png")

    # the chest's close-up fills the dialog border's inside edge to edge: the border is its
    # only frame
    closeup = new_rgba((600, 400))
    shaded_rect(closeup, (0, 0, 600, 400), (120, 80, 48), (70, 44, 26), radius=0)
    d = ImageDraw.Draw(closeup)
    d.rounded_rectangle([60, 70, 540, 290], radius=16, fill=(40, 26, 16, 255))
    # A brass strap across the chest's floor with five studs: the chest's own fittings, dull
    # and flat beside the bright loose coins, which alone can be taken
    d.rectangle([60, 208, 540, 236], fill=(118, 86, 40, 255), outline=(70, 48, 22, 255), width=2)
    d.line([(62, 211), (538, 211)], fill=(150, 114, 58, 255), width=1)
    for i in range(5):
        cx, cy = 135 + i * 90, 222
        d.ellipse([cx - 11, cy - 11, cx + 11, cy + 11], fill=(138, 102, 48, 255),
                  outline=(70, 48, 22, 255), width=2)
        d.arc([cx - 7, cy - 7, cx + 7, cy + 7], 200, 290, fill=(178, 140, 78, 255), width=2)
    save_png(closeup, "locations/garden/closeup.png")
    # the blue stone lies in the chest as an object of its own (472..552 x 274..364): it can
    # be taken into the inventory
    stone = new_rgba((81, 91))
    ImageDraw.Draw(stone).polygon([(0, 30), (40, 0), (80, 30), (40, 90)],
                                  fill=(120, 200, 255, 255), outline=(230, 250, 255, 255))
    save_png(stone, "locations/garden/stone.png")

    # the signpost by the hedge, and the map its sign leads to
    post = new_rgba((90, 150))
    d = ImageDraw.Draw(post)
    soft_shadow(post, (36, 40, 54, 148), radius=4, offset=(3, 2), blur=3, alpha=100)
    d.rectangle([38, 30, 52, 148], fill=(110, 76, 44, 255), outline=(60, 40, 24, 255), width=2)
    d.polygon([(4, 12), (76, 12), (88, 32), (76, 52), (4, 52)], fill=(170, 120, 70, 255),
              outline=(70, 46, 26, 255))
    d.line([14, 26, 66, 26], fill=(70, 46, 26, 255), width=3)
    d.line([14, 38, 56, 38], fill=(70, 46, 26, 255), width=3)
    save_png(post, "locations/garden/signpost.png")

    chart = new_rgba((420, 260))
    shaded_rect(chart, (0, 0, 420, 260), (232, 214, 170), (200, 176, 128), radius=10,
                outline=(120, 90, 50, 255), width=3)
    d = ImageDraw.Draw(chart)
    d.line([(40, 220), (120, 160), (210, 170), (300, 90), (380, 50)], fill=(150, 60, 40, 255),
           width=5)
    for x, y, r in [(40, 220, 12), (210, 170, 10), (380, 50, 14)]:
        d.ellipse([x - r, y - r, x + r, y + r], fill=(90, 120, 60, 255), outline=(50, 60, 30, 255),
                  width=2)
    d.line([(360, 30), (400, 70)], fill=(150, 40, 30, 255), width=5)
    d.line([(360, 70), (400, 30)], fill=(150, 40, 30, 255), width=5)
    save_png(chart, "locations/garden/map.png")

    # the gardener: bones drawn as separate parts, each with its origin where its joint is
    parts = {
        "body": ((70, 120), lambda dr: (dr.rounded_rectangle([5, 0, 65, 120], radius=22,
                                                             fill=(60, 110, 170, 255)))),
        "head": ((60, 60), lambda dr: (dr.ellipse([4, 4, 56, 56], fill=(240, 200, 160, 255)),
                                       dr.pieslice([0, 0, 60, 44], 180, 360,
                                                   fill=(150, 110, 40, 255)))),
        "arm": ((24, 80), lambda dr: (dr.rounded_rectangle([2, 0, 22, 80], radius=10,
                                                           fill=(50, 95, 150, 255)),
                                      dr.ellipse([2, 62, 22, 80], fill=(240, 200, 160, 255)))),
        "legs": ((60, 90), lambda dr: (dr.rectangle([6, 0, 26, 90], fill=(70, 60, 50, 255)),
                                       dr.rectangle([34, 0, 54, 90], fill=(70, 60, 50, 255)))),
    }
    for name, (size, paint) in parts.items():
        img = new_rgba(size)
        paint(ImageDraw.Draw(img))
        save_png(img, f"locations/garden/figure/{name}.png")


def lab():
    bg = room_base((40, 40, 70), (30, 28, 54), (50, 50, 64), (24, 24, 32), horizon=580)
    d = ImageDraw.Draw(bg)
    d.rectangle([420, 520, 980, 560], fill=(70, 60, 56, 255))  # bench
    d.rectangle([440, 560, 460, 660], fill=(50, 44, 40, 255))
    d.rectangle([940, 560, 960, 660], fill=(50, 44, 40, 255))
    d.rectangle([316, 700, 636, 768], fill=(60, 60, 80, 255))  # way back
    d.rectangle([326, 708, 626, 768], outline=(110, 110, 140, 255), width=3)
    centred_text(d, (316, 712, 636, 760), "back to the garden", font(20, bold=True),
                 (210, 215, 240, 255), shadow=(20, 20, 34, 200))
    bg.alpha_composite(radial_glow((W, H), (720, 240), 200, (120, 200, 255), 0.2))
    save_jpg(bg, "locations/lab/bg.jpg")

    monitor = new_rgba((240, 190))
    soft_shadow(monitor, (0, 0, 240, 190), radius=14, offset=(4, 6), blur=6, alpha=140)
    shaded_rect(monitor, (0, 0, 240, 190), (90, 90, 100), (50, 50, 60), radius=14,
                outline=(150, 150, 160, 255), width=3)
    ImageDraw.Draw(monitor).rectangle([24, 23, 216, 167], fill=(5, 8, 12, 255))
    save_png(monitor, "locations/lab/monitor.png")

    painting = new_rgba((220, 160))
    sky = vertical_gradient((220, 160), [(0, (250, 170, 90)), (0.6, (200, 90, 120)),
                                         (1, (60, 40, 90))])
    mask = Image.new("L", (220, 160), 0)
    ImageDraw.Draw(mask).ellipse([0, 0, 219, 159], fill=255)
    painting.paste(sky, (0, 0), mask)
    d = ImageDraw.Draw(painting)
    d.ellipse([90, 40, 130, 80], fill=(255, 240, 200, 255))
    d.polygon([(10, 130), (80, 80), (140, 120), (210, 90), (210, 130), (110, 158)],
              fill=(40, 30, 60, 255))
    save_png(painting, "locations/lab/painting.png")
    frame = new_rgba((250, 190))
    ImageDraw.Draw(frame).ellipse([2, 2, 247, 187], outline=(200, 160, 80, 255), width=10)
    save_png(frame, "locations/lab/painting_frame.png")

    # lamp_on, lamp_off and gear are packed into one atlas picture (see atlas.xml)
    atlas = new_rgba((256, 128))
    for i, on in enumerate((False, True)):
        lamp = new_rgba((64, 96))
        d = ImageDraw.Draw(lamp)
        if on:
            lamp.alpha_composite(radial_glow((64, 96), (32, 32), 20, (255, 230, 120), 0.7))
        d.ellipse([12, 8, 52, 56], fill=(255, 230, 120, 255) if on else (90, 90, 80, 255),
                  outline=(200, 200, 200, 255), width=2)
        d.rectangle([24, 56, 40, 90], fill=(120, 120, 130, 255))
        atlas.paste(lamp, (i * 64, 0))
    gear = new_rgba((120, 120))
    d = ImageDraw.Draw(gear)
    for k in range(10):
        a = k * math.pi / 5
        cx, cy = 60 + 48 * math.cos(a), 60 + 48 * math.sin(a)
        d.ellipse([cx - 10, cy - 10, cx + 10, cy + 10], fill=(170, 170, 180, 255))
    d.ellipse([14, 14, 106, 106], fill=(170, 170, 180, 255), outline=(110, 110, 120, 255),
              width=3)
    d.ellipse([44, 44, 76, 76], fill=(40, 40, 60, 255))
    atlas.paste(gear, (128, 0))
    save_png(atlas, "locations/lab/atlas0.png")


# ---------------------------------------------------------------- cut-scenes
def portrait(rel, skin, hair, coat):
    """A small round portrait for the subtitles' icons (64x64)."""
    img = new_rgba((64, 64))
    d = ImageDraw.Draw(img)
    d.ellipse([1, 1, 62, 62], fill=(40, 34, 52, 255), outline=(230, 200, 130, 255), width=3)
    d.pieslice([10, 40, 54, 84], 180, 360, fill=coat + (255,))
    d.ellipse([20, 14, 44, 42], fill=skin + (255,))
    d.chord([18, 10, 46, 34], 180, 360, fill=hair + (255,))
    d.ellipse([26, 24, 29, 27], fill=(30, 24, 20, 255))
    d.ellipse([35, 24, 38, 27], fill=(30, 24, 20, 255))
    mask = Image.new("L", (64, 64), 0)
    ImageDraw.Draw(mask).ellipse([1, 1, 62, 62], fill=255)
    out = new_rgba((64, 64))
    out.paste(img, (0, 0), mask)
    save_png(out, rel)


def cutscene_pictures():
    # the buttons on the bars: "Skip" leaves the cut-scene, "Next" goes on to the next line
    for rel, label, palette in (("gui/cutscene/skip_all.png", "Skip", ((120, 60, 50), (70, 30, 26))),
                                ("gui/cutscene/next.png", "Next", ((60, 100, 70), (30, 60, 40)))):
        img = new_rgba((112, 44))
        shaded_rect(img, (2, 2, 110, 42), palette[0], palette[1], radius=14,
                    outline=(240, 220, 170, 220), width=2)
        centred_text(ImageDraw.Draw(img), (2, 2, 110, 42), label, font(18, bold=True),
                     (255, 246, 220, 255), shadow=(0, 0, 0, 140))
        save_png(img, rel)
    # the bar-mode back: a gold rule along the top edge of the bottom bar
    rule = new_rgba((1024, 6))
    d = ImageDraw.Draw(rule)
    d.line([(0, 2), (1023, 2)], fill=(200, 170, 100, 255), width=2)
    d.line([(0, 4), (1023, 4)], fill=(90, 70, 40, 200), width=1)
    save_png(rule, "gui/cutscene/rule.png")
    # the free-mode back: a parchment panel that the player stretches to the text's height
    panel = new_rgba((500, 120))
    shaded_rect(panel, (0, 0, 500, 120), (236, 222, 186), (214, 194, 150), radius=10,
                outline=(120, 90, 50, 255), width=3)
    save_png(panel, "gui/cutscene/parchment.png")
    portrait("gui/cutscene/icon_keeper.png", (230, 190, 150), (150, 150, 160), (60, 70, 120))
    portrait("gui/cutscene/icon_guest.png", (200, 150, 110), (90, 50, 30), (120, 50, 60))
    key = new_rgba((64, 64))
    d = ImageDraw.Draw(key)
    d.ellipse([1, 1, 62, 62], fill=(40, 34, 52, 255), outline=(230, 200, 130, 255), width=3)
    d.ellipse([12, 22, 30, 40], outline=(230, 190, 80, 255), width=5)
    d.line([(29, 31), (52, 31)], fill=(230, 190, 80, 255), width=5)
    d.line([(46, 31), (46, 40)], fill=(230, 190, 80, 255), width=4)
    save_png(key, "gui/cutscene/icon_key.png")
# ---------------------------------------------------------------- widgets: slider, edit box, hint
def closeup_panel(title):
    """A 600x400 wooden close-up panel with a title line."""
    img = new_rgba((600, 400))
    soft_shadow(img, (10, 10, 590, 390), radius=24, offset=(0, 8), blur=10, alpha=150)
    shaded_rect(img, (10, 10, 590, 390), (120, 80, 48), (70, 44, 26), radius=24,
                outline=(230, 200, 130, 255), width=4)
    centred_text(ImageDraw.Draw(img), (40, 30, 560, 80), title, font(26, bold=True),
                 (250, 236, 200, 255), shadow=(0, 0, 0, 140))
    return img


def widget_pictures():
    """The hall's radio with its tuning and volume sliders, the study's name plate with the
    edit box's plate, and the hint button's four looks."""
    radio = new_rgba((120, 84))
    soft_shadow(radio, (4, 6, 116, 80), radius=10, offset=(2, 4), blur=3, alpha=120)
    shaded_rect(radio, (4, 6, 116, 80), (150, 96, 54), (96, 58, 32), radius=10,
                outline=(60, 36, 20, 255), width=3)
    d = ImageDraw.Draw(radio)
    for y in range(18, 70, 7):  # speaker grille
        d.line([(14, y), (56, y)], fill=(60, 36, 20, 255), width=3)
    d.rounded_rectangle([64, 16, 108, 40], radius=4, fill=(240, 220, 150, 255),
                        outline=(60, 36, 20, 255), width=2)
    d.line([(80, 18), (80, 38)], fill=(200, 40, 30, 255), width=2)
    for x in (72, 98):
        d.ellipse([x - 8, 48, x + 8, 64], fill=(50, 30, 18, 255), outline=(200, 170, 110, 255))
    save_png(radio, "locations/hall/radio.png")

    panel = closeup_panel("Tune the radio")
    d = ImageDraw.Draw(panel)
    d.rounded_rectangle([60, 96, 480, 190], radius=12, fill=(48, 32, 20, 255))   # dial window
    d.rounded_rectangle([470, 120, 560, 360], radius=12, fill=(48, 32, 20, 255))  # volume
    centred_text(d, (470, 326, 560, 356), "Volume", font(16), (230, 210, 170, 255))
    save_png(panel, "locations/hall/radio_closeup.png")

    # The tuning dial: 400x40 pictures; the needle's centre runs from 8 to 392.
    track = new_rgba((400, 40))
    d = ImageDraw.Draw(track)
    d.rounded_rectangle([0, 12, 399, 28], radius=8, fill=(240, 225, 170, 255),
                        outline=(120, 90, 50, 255), width=2)
    for i in range(11):
        x = 8 + i * 38.4
        d.line([(x, 14), (x, 26 if i % 5 else 28)], fill=(90, 60, 30, 255), width=2)
    station = 8 + 0.7 * 384
    d.polygon([(station - 6, 2), (station + 6, 2), (station, 10)], fill=(40, 140, 60, 255))
    save_png(track, "locations/hall/dial_track.png")
    fill = new_rgba((400, 40))
    ImageDraw.Draw(fill).rounded_rectangle([0, 14, 399, 26], radius=6,
                                           fill=(255, 180, 60, 200))
    save_png(fill, "locations/hall/dial_fill.png")
    fill_hover = new_rgba((400, 40))
    ImageDraw.Draw(fill_hover).rounded_rectangle([0, 14, 399, 26], radius=6,
                                                 fill=(255, 220, 110, 230))
    save_png(fill_hover, "locations/hall/dial_fill_hover.png")
    needle = new_rgba((16, 40))
    d = ImageDraw.Draw(needle)
    d.rectangle([6, 0, 9, 39], fill=(200, 40, 30, 255))
    d.ellipse([2, 14, 13, 25], fill=(200, 40, 30, 255), outline=(255, 230, 200, 255))
    save_png(needle, "locations/hall/dial_needle.png")
    lamp = new_rgba((40, 40))
    lamp.alpha_composite(radial_glow((40, 40), (20, 20), 16, (120, 255, 140), 0.9))
    ImageDraw.Draw(lamp).ellipse([12, 12, 28, 28], fill=(170, 255, 180, 255))
    save_png(lamp, "locations/hall/tuned_lamp.png")

    # The volume: 40x200 pictures, a knob 40x20 whose top runs from 0 to 180.
    vtrack = new_rgba((40, 200))
    ImageDraw.Draw(vtrack).rounded_rectangle([14, 0, 25, 199], radius=5,
                                             fill=(30, 20, 12, 255), outline=(200, 170, 110, 255))
    save_png(vtrack, "locations/hall/volume_track.png")
    vfill = new_rgba((40, 200))
    ImageDraw.Draw(vfill).rounded_rectangle([16, 2, 23, 197], radius=3, fill=(255, 190, 80, 160))
    save_png(vfill, "locations/hall/volume_fill.png")
    knob = new_rgba((40, 20))
    shaded_rect(knob, (0, 0, 40, 20), (230, 210, 170), (150, 120, 80), radius=5,
                outline=(60, 36, 20, 255), width=2)
    save_png(knob, "locations/hall/volume_knob.png")

    plate = new_rgba((160, 56))
    soft_shadow(plate, (4, 4, 156, 52), radius=8, offset=(2, 3), blur=3, alpha=120)
    shaded_rect(plate, (4, 4, 156, 52), (230, 200, 110), (170, 130, 50), radius=8,
                outline=(110, 80, 30, 255), width=2)
    # the plate once a name is engraved on it: the name is drawn over it as text
    save_png(plate, "locations/study/nameplate_blank.png")
    centred_text(ImageDraw.Draw(plate), (4, 4, 156, 52), "Name?", font(20, bold=True),
                 (90, 60, 20, 255))
    save_png(plate, "locations/study/nameplate.png")
    panel = closeup_panel("Engrave your name")
    shaded_rect(panel, (80, 130, 520, 210), (235, 205, 115), (175, 135, 55), radius=10,
                outline=(110, 80, 30, 255), width=3)
    centred_text(ImageDraw.Draw(panel), (40, 230, 560, 260), "Letters and digits, up to 12",
                 font(16), (230, 210, 170, 255))
    save_png(panel, "locations/study/nameplate_closeup.png")

    # The hint: 0 ready, 1 hover, 2 pressed, 3 waiting (also its disabled look).
    for i in range(4):
        img = new_rgba((80, 80))
        off = 2 if i == 2 else 0
        glass = [(255, 220, 90), (255, 240, 150), (235, 190, 60), (120, 120, 120)][i]
        if i != 3:
            img.alpha_composite(round_glow(80, (40, 36), 30, (255, 230, 120),
                                           0.8 if i == 1 else 0.5))
        d = ImageDraw.Draw(img)
        d.ellipse([18 + off, 8 + off, 62 + off, 52 + off], fill=glass + (255,),
                  outline=(90, 70, 30, 255), width=2)
        d.rectangle([30 + off, 52 + off, 50 + off, 66 + off], fill=(150, 150, 160, 255),
                    outline=(80, 80, 90, 255))
        centred_text(d, (18 + off, 8 + off, 62 + off, 52 + off), "?", font(28, bold=True),
                     (110, 70, 10, 255) if i != 3 else (70, 70, 70, 255))
        save_png(img, f"gui/hint/hint_{i}.png")


def minigame_gui_pictures():
    """The mini-game buttons of the GUI: the skip (a cooldown in the hint's place), the light
    behind it once it is charged, its five charge lamps and their glow, the reset and help
    buttons."""
    # The skip: 0 ready, 1 hover, 2 pressed, 3 waiting (also its disabled look). The cooldown
    # fills the ready look over the waiting one across the picture's width, so the disc fills
    # the picture: a margin round it would look full while the charge still had the margin's
    # share to go. Its light is a layer of its own (skip_light), shown once the skip is charged.
    for i in range(4):
        img = new_rgba((61, 61))
        disc = [(90, 170, 120), (120, 205, 150), (60, 130, 90), (115, 115, 115)][i]
        d = ImageDraw.Draw(img)
        d.ellipse([0, 0, 60, 60], fill=disc + (255,), outline=(30, 60, 40, 255), width=2)
        ink = (255, 255, 255, 255) if i != 3 else (70, 70, 70, 255)
        for dx in (0, 16):
            x = 14 + dx
            d.polygon([(x, 16), (x + 16, 30), (x, 44)], fill=ink)
        save_png(img, f"gui/minigame/skip_{i}.png")
    save_png(soft_glow((97, 97), (150, 255, 190), 0.55), "gui/minigame/skip_light.png")
    # One lamp of the charge indicator, and the glow behind a lit one.
    lamp = new_rgba((14, 14))
    d = ImageDraw.Draw(lamp)
    d.ellipse([1, 1, 12, 12], fill=(150, 255, 180, 255), outline=(30, 90, 50, 255), width=1)
    save_png(lamp, "gui/minigame/charge_lamp.png")
    save_png(soft_glow((30, 30), (150, 255, 190), 0.8), "gui/minigame/charge_glow.png")
    button_set("gui/minigame/reset", (56, 32), "Reset", ((150, 110, 60), (100, 70, 30)))
    button_set("gui/minigame/help", (56, 32), "Help", ((70, 110, 160), (40, 70, 110)))


def lock_pictures():
    """The study's lock: its plate on the floor by the desk, the close-up with a brass dial, a
    small dial it turns, a bead on a two-segment wire, a drawer, and a lever in a slot with
    its two buttons. Close-up coordinates are the panel's; the panel stands at (212, 184)."""
    plate = new_rgba((110, 90))
    soft_shadow(plate, (6, 6, 104, 84), radius=12, offset=(2, 4), blur=3, alpha=130)
    shaded_rect(plate, (6, 6, 104, 84), (214, 170, 80), (150, 108, 40), radius=12,
                outline=(90, 60, 20, 255), width=3)
    d = ImageDraw.Draw(plate)
    d.ellipse([33, 22, 77, 66], fill=(120, 84, 30, 255), outline=(250, 220, 140, 255), width=3)
    d.line([(55, 26), (55, 40)], fill=(250, 230, 170, 255), width=3)
    save_png(plate, "locations/study/lock.png")

    panel = closeup_panel("Open the lock")
    d = ImageDraw.Draw(panel)
    # the wire: from (238, 216) right to (408, 216), then up to (408, 106)
    d.line([(238, 216), (408, 216), (408, 106)], fill=(60, 40, 24, 255), width=9, joint="curve")
    d.line([(238, 216), (408, 216), (408, 106)], fill=(200, 190, 170, 255), width=3)
    # the lever's slot: x 518, y 116..296
    d.rounded_rectangle([510, 106, 526, 306], radius=8, fill=(30, 20, 12, 255),
                        outline=(200, 170, 110, 255), width=2)
    # notches round the brass dial (centre 118, 196): the two that open the drawer
    for deg in (90, 200):
        r = math.radians(deg)
        x, y = 118 + 92 * math.sin(r), 196 - 92 * math.cos(r)
        d.ellipse([x - 5, y - 5, x + 5, y + 5], fill=(250, 220, 140, 255))
    save_png(panel, "locations/study/lock_closeup.png")

    def dial(size, top, bottom, ink):
        img = new_rgba((size, size))
        c = size / 2
        soft_shadow(img, (4, 4, size - 4, size - 4), radius=size // 2 - 4, offset=(2, 3),
                    blur=3, alpha=130)
        d = ImageDraw.Draw(img)
        d.ellipse([4, 4, size - 5, size - 5], fill=top + (255,), outline=bottom + (255,), width=4)
        d.ellipse([c - size * 0.3, c - size * 0.3, c + size * 0.3, c + size * 0.3],
                  fill=bottom + (255,))
        for i in range(12):
            r = math.radians(i * 30)
            x0, y0 = c + (c - 10) * math.sin(r), c - (c - 10) * math.cos(r)
            x1, y1 = c + (c - 16) * math.sin(r), c - (c - 16) * math.cos(r)
            d.line([(x0, y0), (x1, y1)], fill=ink + (255,), width=2)
        d.polygon([(c - 7, 10), (c + 7, 10), (c, c - 4)], fill=(200, 40, 30, 255))
        return img
    save_png(dial(160, (226, 182, 90), (150, 106, 40), (90, 60, 20)), "locations/study/brass_dial.png")
    save_png(dial(80, (190, 190, 200), (110, 110, 124), (50, 50, 60)), "locations/study/small_dial.png")

    bead = new_rgba((28, 28))
    d = ImageDraw.Draw(bead)
    d.ellipse([3, 3, 24, 24], fill=(200, 40, 30, 255), outline=(120, 20, 10, 255), width=2)
    d.ellipse([8, 7, 14, 13], fill=(255, 190, 170, 255))
    save_png(bead, "locations/study/bead.png")

    lever = new_rgba((40, 40))
    shaded_rect(lever, (4, 4, 36, 36), (230, 210, 170), (150, 120, 80), radius=8,
                outline=(60, 36, 20, 255), width=2)
    ImageDraw.Draw(lever).line([(12, 20), (28, 20)], fill=(60, 36, 20, 255), width=3)
    save_png(lever, "locations/study/lever.png")

    closed = new_rgba((220, 56))
    shaded_rect(closed, (2, 2, 218, 54), (120, 78, 44), (80, 50, 28), radius=6,
                outline=(40, 24, 12, 255), width=3)
    ImageDraw.Draw(closed).rounded_rectangle([90, 22, 130, 32], radius=4, fill=(230, 190, 100, 255))
    save_png(closed, "locations/study/drawer_closed.png")
    opened = new_rgba((220, 76))
    shaded_rect(opened, (2, 2, 218, 74), (60, 38, 22), (40, 24, 12), radius=6,
                outline=(40, 24, 12, 255), width=3)
    d = ImageDraw.Draw(opened)
    d.rectangle([2, 50, 218, 74], fill=(120, 78, 44, 255), outline=(40, 24, 12, 255), width=3)
    d.rounded_rectangle([90, 58, 130, 68], radius=4, fill=(230, 190, 100, 255))
    opened.alpha_composite(radial_glow((220, 76), (110, 26), 26, (255, 230, 120), 0.9))
    d.ellipse([98, 16, 122, 38], fill=(255, 220, 90, 255), outline=(150, 100, 20, 255), width=2)
    save_png(opened, "locations/study/drawer_open.png")

    button_set("locations/study/lever_top", (90, 40), "Top", ((90, 130, 170), (50, 80, 120)))
    button_set("locations/study/lever_down", (90, 40), "Down", ((90, 130, 170), (50, 80, 120)))


# ---------------------------------------------------------------- the inventory
def inventory_pictures():
    """The inventory bar (five 52-pixel slots between two arrows, bottom left), the slot
    indicators, and the items, each 44x44 so that it fills a slot at scale 1."""
    bar = new_rgba((306, 72))
    soft_shadow(bar, (4, 4, 302, 68), radius=14, offset=(0, 3), blur=4, alpha=140)
    shaded_rect(bar, (4, 4, 302, 68), (70, 52, 40), (40, 28, 22), radius=14,
                outline=(200, 170, 110, 255), width=2)
    d = ImageDraw.Draw(bar)
    for i in range(5):  # the slot wells
        x = 24 + i * 52 + 4
        d.rounded_rectangle([x, 10, x + 44, 54 + 6], radius=8, fill=(28, 20, 16, 255),
                            outline=(120, 96, 64, 255), width=1)
    save_png(bar, "gui/inventory/bar.png")
    for name, tip in (("arrow_left", 2), ("arrow_right", 13)):
        arrow = new_rgba((16, 40))
        base = 13 if tip == 2 else 2
        ImageDraw.Draw(arrow).polygon([(tip, 20), (base, 6), (base, 34)],
                                      fill=(230, 200, 120, 255))
        save_png(arrow, f"gui/inventory/{name}.png")
    lock = new_rgba((18, 20))
    d = ImageDraw.Draw(lock)
    d.arc([3, 0, 15, 14], 180, 360, fill=(210, 210, 220, 255), width=3)
    d.rounded_rectangle([1, 8, 17, 19], radius=3, fill=(200, 160, 60, 255))
    save_png(lock, "gui/inventory/lock.png")
    plus = new_rgba((16, 16))
    d = ImageDraw.Draw(plus)
    d.ellipse([0, 0, 15, 15], fill=(60, 140, 60, 255), outline=(220, 255, 220, 255))
    d.line([4, 8, 12, 8], fill=(255, 255, 255, 255), width=2)
    d.line([8, 4, 8, 12], fill=(255, 255, 255, 255), width=2)
    save_png(plus, "gui/inventory/plus.png")
    glow = radial_glow((52, 52), (26, 26), 26, (140, 255, 140), 0.7)
    save_png(glow, "gui/inventory/plus_active.png")
    glow = radial_glow((52, 52), (26, 26), 20, (255, 255, 180), 0.6)
    save_png(glow, "gui/inventory/plus_active_add.png")

    coin = new_rgba((44, 44))
    d = ImageDraw.Draw(coin)
    d.ellipse([3, 3, 40, 40], fill=(240, 200, 60, 255), outline=(170, 130, 30, 255), width=3)
    d.ellipse([13, 13, 30, 30], outline=(255, 240, 160, 255), width=2)
    save_png(coin, "gui/inventory/coin.png")
    # the amulet: a grey outline while its halves are missing; each half, lit, lies over it
    amulet = new_rgba((44, 44))
    d = ImageDraw.Draw(amulet)
    d.ellipse([4, 4, 39, 39], outline=(110, 110, 120, 255), width=3)
    d.line([22, 4, 22, 40], fill=(90, 90, 100, 255), width=1)
    save_png(amulet, "gui/inventory/amulet.png")
    for name, box in (("amulet_left", (4, 4, 39, 39, 90, 270)),
                      ("amulet_right", (4, 4, 39, 39, 270, 90))):
        half = new_rgba((44, 44))
        d = ImageDraw.Draw(half)
        d.pieslice(list(box[:4]), box[4], box[5], fill=(90, 200, 220, 255),
                   outline=(230, 250, 255, 255), width=2)
        save_png(half, f"gui/inventory/{name}.png")
    flint = new_rgba((44, 44))
    ImageDraw.Draw(flint).polygon([(6, 30), (16, 8), (36, 12), (40, 34), (20, 40)],
                                  fill=(70, 70, 80, 255), outline=(160, 160, 170, 255))
    save_png(flint, "gui/inventory/flint.png")
    steel = new_rgba((44, 44))
    d = ImageDraw.Draw(steel)
    d.rounded_rectangle([4, 14, 40, 30], radius=8, outline=(200, 200, 215, 255), width=5)
    save_png(steel, "gui/inventory/steel.png")
    # what the item maker makes of the two: a small box with a flame over its lid
    tinderbox = new_rgba((44, 44))
    d = ImageDraw.Draw(tinderbox)
    d.rounded_rectangle([5, 22, 39, 40], radius=3, fill=(130, 85, 45, 255),
                        outline=(200, 150, 90, 255), width=2)
    d.line([7, 28, 37, 28], fill=(90, 55, 30, 255), width=2)
    d.polygon([(22, 3), (29, 13), (27, 21), (17, 21), (15, 13)], fill=(250, 150, 40, 255))
    d.polygon([(22, 10), (25, 16), (24, 21), (20, 21), (19, 16)], fill=(255, 230, 120, 255))
    save_png(tinderbox, "gui/inventory/tinderbox.png")
    gem = new_rgba((44, 44))
    ImageDraw.Draw(gem).polygon([(8, 18), (22, 4), (36, 18), (22, 40)],
                                fill=(120, 200, 255, 255), outline=(230, 250, 255, 255))
    save_png(gem, "gui/inventory/gem.png")
    stone = new_rgba((44, 44))
    ImageDraw.Draw(stone).polygon([(4, 16), (22, 3), (40, 16), (22, 41)],
                                  fill=(120, 200, 255, 255), outline=(230, 250, 255, 255))
    save_png(stone, "gui/inventory/stone.png")
    gem_icon = new_rgba((44, 44))
    gem_icon.alpha_composite(radial_glow((44, 44), (22, 22), 22, (180, 230, 255), 0.8))
    ImageDraw.Draw(gem_icon).polygon([(8, 18), (22, 4), (36, 18), (22, 40)],
                                     fill=(150, 220, 255, 255), outline=(255, 255, 255, 255))
    save_png(gem_icon, "gui/inventory/gem_icon.png")
    key = new_rgba((44, 44))
    d = ImageDraw.Draw(key)
    d.ellipse([2, 14, 18, 30], outline=(230, 190, 60, 255), width=4)
    d.line([18, 22, 42, 22], fill=(230, 190, 60, 255), width=4)
    d.line([36, 22, 36, 30], fill=(230, 190, 60, 255), width=3)
    save_png(key, "gui/inventory/key.png")


def overlay_pictures():
    """The achievements, collections and shop screens, their pop-ups and the three buttons
    that open them; the purses and pages found in the rooms."""
    for stem, label, palette in (("gui/buttons/awards", "Awards", ((90, 70, 150), (50, 36, 100))),
                                 ("gui/buttons/pages", "Pages", ((60, 120, 90), (30, 80, 56))),
                                 ("gui/buttons/shop", "Shop", ((170, 120, 40), (120, 80, 20)))):
        button_set(stem, (64, 28), label, palette)

    panel = new_rgba((640, 480))
    soft_shadow(panel, (10, 10, 630, 470), radius=24, offset=(6, 8), blur=10, alpha=140)
    shaded_rect(panel, (10, 10, 630, 470), (236, 222, 188), (205, 184, 140), radius=24,
                outline=(120, 90, 50, 255), width=4)
    save_png(panel, "gui/overlays/panel.png")

    popup = new_rgba((360, 96))
    shaded_rect(popup, (4, 4, 356, 92), (40, 34, 60), (20, 16, 34), radius=16,
                outline=(240, 210, 120, 255), width=3)
    save_png(popup, "gui/overlays/popup.png")

    # two lines of text (the longest award's words) above the count line
    tip = new_rgba((320, 84))
    shaded_rect(tip, (2, 2, 318, 82), (30, 26, 44), (16, 12, 28), radius=10,
                outline=(240, 210, 120, 255), width=2)
    save_png(tip, "gui/overlays/tooltip.png")

    for name, colour in (("award_note", (120, 170, 230)), ("award_collector", (230, 170, 80)),
                         ("award_fascinated1", (200, 110, 200))):
        medal = new_rgba((72, 72))
        d = ImageDraw.Draw(medal)
        d.ellipse([4, 4, 67, 67], fill=(150, 150, 150, 255), outline=(90, 90, 90, 255), width=3)
        save_png(medal, f"gui/overlays/{name}_locked.png")
        d.ellipse([4, 4, 67, 67], fill=colour + (255,), outline=(255, 240, 170, 255), width=3)
        d.ellipse([20, 20, 51, 51], outline=(255, 255, 255, 220), width=3)
        save_png(medal, f"gui/overlays/{name}.png")

    # The mini-game awards: a series of medals each, numbered.
    series = [(f"award_mg_before_skip_{i}", str(i), (110, 200, 140)) for i in range(1, 6)]
    series += [(f"award_mg_without_skipping_{i}", str(i), (110, 150, 230)) for i in range(1, 5)]
    series += [("award_time_to_win1", "T", (235, 195, 80))]
    for name, label, colour in series:
        medal = new_rgba((72, 72))
        d = ImageDraw.Draw(medal)
        d.ellipse([4, 4, 67, 67], fill=(150, 150, 150, 255), outline=(90, 90, 90, 255), width=3)
        centred_text(d, (4, 4, 67, 67), label, font(30, bold=True), (110, 110, 110, 255))
        save_png(medal, f"gui/overlays/{name}_locked.png")
        d.ellipse([4, 4, 67, 67], fill=colour + (255,), outline=(255, 240, 170, 255), width=3)
        centred_text(d, (4, 4, 67, 67), label, font(30, bold=True), (255, 255, 255, 255),
                     shadow=(0, 0, 0, 140))
        save_png(medal, f"gui/overlays/{name}.png")

    star = new_rgba((28, 28))
    d = ImageDraw.Draw(star)
    pts = []
    for i in range(10):
        r = 13 if i % 2 == 0 else 6
        a = math.pi / 2 + i * math.pi / 5
        pts.append((14 + r * math.cos(a), 14 - r * math.sin(a)))
    d.polygon(pts, fill=(255, 220, 60, 255), outline=(150, 100, 20, 255))
    save_png(star, "gui/overlays/unlocked.png")

    page = new_rgba((48, 60))
    d = ImageDraw.Draw(page)
    d.polygon([(4, 4), (36, 4), (44, 12), (44, 56), (4, 56)], fill=(250, 244, 222, 255),
              outline=(140, 110, 70, 255))
    for y in range(16, 52, 7):
        d.line([10, y, 38, y], fill=(120, 110, 150, 255), width=2)
    save_png(page, "gui/overlays/page.png")
    slot = new_rgba((48, 60))
    d = ImageDraw.Draw(slot)
    d.rectangle([4, 4, 44, 56], outline=(140, 110, 70, 200), width=2)
    save_png(slot, "gui/overlays/page_slot.png")

    purse = new_rgba((48, 44))
    d = ImageDraw.Draw(purse)
    d.ellipse([4, 12, 44, 42], fill=(130, 70, 40, 255), outline=(70, 36, 20, 255), width=2)
    d.polygon([(14, 14), (34, 14), (28, 4), (20, 4)], fill=(150, 86, 50, 255),
              outline=(70, 36, 20, 255))
    d.ellipse([18, 22, 30, 34], fill=(240, 200, 60, 255))
    save_png(purse, "gui/overlays/purse.png")

    coin = new_rgba((28, 28))
    d = ImageDraw.Draw(coin)
    d.ellipse([2, 2, 25, 25], fill=(240, 200, 60, 255), outline=(170, 130, 30, 255), width=2)
    save_png(coin, "gui/overlays/coin.png")

    lamp = new_rgba((80, 80))
    d = ImageDraw.Draw(lamp)
    d.polygon([(26, 20), (54, 20), (62, 60), (18, 60)], fill=(240, 200, 90, 255),
              outline=(120, 80, 20, 255))
    d.rectangle([30, 60, 50, 72], fill=(110, 80, 40, 255))
    save_png(lamp, "gui/overlays/shop_lamp.png")
    save_png(shop_map(), "gui/overlays/shop_map.png")

    sold = new_rgba((80, 32))
    d = ImageDraw.Draw(sold)
    d.rectangle([2, 2, 77, 29], outline=(200, 30, 30, 255), width=3)
    centred_text(d, (2, 2, 78, 30), "SOLD", font(18, bold=True), (200, 30, 30, 255))
    save_png(sold.rotate(-12, resample=Image.BICUBIC), "gui/overlays/sold.png")


def mesh_pictures():
    """The hall's curtain (a cloth) and the garden's pond (a distortion) with its sluice
    lever. Mesh pictures are files of their own, never atlas entries: a mesh maps the whole
    texture rectangle of its picture."""
    # the curtain: velvet folds, light and shade across, a hem at the bottom
    w, h = 92, 210
    curtain = new_rgba((w, h))
    px = curtain.load()
    for x in range(w):
        fold = 0.5 + 0.5 * math.cos(x / w * 2 * math.pi * 3.5)
        for y in range(h):
            shade = 0.55 + 0.45 * fold - 0.15 * y / h
            px[x, y] = (int(150 * shade), int(28 * shade), int(40 * shade), 255)
    d = ImageDraw.Draw(curtain)
    d.rectangle([0, h - 14, w - 1, h - 1], fill=(200, 160, 70, 255))
    d.rectangle([0, 0, w - 1, 6], fill=(90, 60, 30, 255))
    save_png(curtain, "locations/hall/curtain.png")

    # the pond: water with light ripples and a few lily pads, so the shimmer shows
    pond = new_rgba((170, 70))
    d = ImageDraw.Draw(pond)
    d.ellipse([0, 0, 169, 69], fill=(70, 90, 60, 255))
    d.ellipse([5, 4, 164, 65], fill=(60, 120, 190, 255))
    for i, y in enumerate(range(12, 60, 8)):
        x0 = 24 + (i % 2) * 12
        d.line([(x0, y), (x0 + 40, y)], fill=(170, 210, 245, 255), width=2)
        d.line([(x0 + 60, y + 3), (x0 + 100, y + 3)], fill=(150, 200, 240, 255), width=2)
    for cx, cy in ((40, 40), (120, 24), (130, 50)):
        d.ellipse([cx - 9, cy - 6, cx + 9, cy + 6], fill=(60, 150, 70, 255))
    save_png(pond, "locations/garden/pond.png")

    # the sluice lever, open (up) and closed (down)
    for closed in (False, True):
        lever = new_rgba((40, 100))
        d = ImageDraw.Draw(lever)
        d.rectangle([4, 70, 36, 98], fill=(110, 110, 120, 255), outline=(60, 60, 70, 255), width=2)
        tip = (30, 76) if closed else (30, 8)
        d.line([(20, 78), tip], fill=(80, 60, 40, 255), width=6)
        d.ellipse([tip[0] - 7, tip[1] - 7, tip[0] + 7, tip[1] + 7], fill=(200, 40, 40, 255))
        save_png(lever, f"locations/garden/sluice_{'closed' if closed else 'open'}.png")


def window_pictures():
    """The hall's porthole (a surface: a sea with a ship seen through its ellipse, a brass
    rim around it) and the room view hung on the hall's wall, which the study's keyhole (an
    alpha mask) shows cut to its shape."""
    sea = vertical_gradient((170, 130), [(0, (150, 200, 240)), (0.45, (200, 225, 245)),
                                         (0.46, (40, 90, 150)), (1, (20, 50, 100))]).convert("RGBA")
    d = ImageDraw.Draw(sea)
    for i, y in enumerate(range(70, 130, 10)):
        for x0 in range((i % 2) * 14, 170, 28):
            d.arc([x0, y - 4, x0 + 14, y + 4], 200, 340, fill=(170, 210, 240, 255), width=2)
    d.ellipse([120, 12, 146, 38], fill=(255, 240, 170, 255))
    save_png(sea, "locations/hall/porthole_sea.png")

    ship = new_rgba((40, 34))
    d = ImageDraw.Draw(ship)
    d.polygon([(0, 22), (40, 22), (33, 33), (6, 33)], fill=(110, 60, 30, 255))
    d.line([(20, 2), (20, 22)], fill=(60, 40, 20, 255), width=2)
    d.polygon([(21, 3), (36, 19), (21, 19)], fill=(245, 245, 235, 255))
    d.polygon([(19, 6), (6, 19), (19, 19)], fill=(230, 230, 220, 255))
    save_png(ship, "locations/hall/porthole_ship.png")

    rim = new_rgba((186, 146))
    d = ImageDraw.Draw(rim)
    d.ellipse([0, 0, 185, 145], outline=(150, 110, 50, 255), width=9)
    d.ellipse([3, 3, 182, 142], outline=(210, 170, 90, 255), width=3)
    for a in range(0, 360, 45):
        x = 93 + 88 * math.cos(math.radians(a))
        y = 73 + 68 * math.sin(math.radians(a))
        d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=(90, 70, 40, 255))
    save_png(rim, "locations/hall/porthole_rim.png")

    # the room view: a wall, a window, a table and a lamp, with a dark border of its own
    room = vertical_gradient((200, 150), [(0, (190, 160, 120)), (0.65, (150, 120, 90)),
                                          (0.66, (100, 70, 45)), (1, (80, 55, 35))]).convert("RGBA")
    d = ImageDraw.Draw(room)
    d.rectangle([24, 20, 84, 80], fill=(110, 160, 220, 255), outline=(70, 50, 30, 255), width=4)
    d.line([(54, 20), (54, 80)], fill=(70, 50, 30, 255), width=3)
    d.rectangle([110, 80, 180, 88], fill=(120, 70, 35, 255))
    d.rectangle([116, 88, 122, 126], fill=(120, 70, 35, 255))
    d.rectangle([168, 88, 174, 126], fill=(120, 70, 35, 255))
    d.polygon([(132, 52), (158, 52), (152, 70), (138, 70)], fill=(240, 200, 90, 255))
    d.rectangle([143, 70, 147, 80], fill=(60, 50, 40, 255))
    d.rectangle([0, 0, 199, 149], outline=(60, 40, 25, 255), width=3)
    save_png(room, "locations/hall/room_view.png")

    # the keyhole: a round top over a widening slot, opaque inside and clear around
    mask = new_rgba((110, 120))
    d = ImageDraw.Draw(mask)
    d.ellipse([25, 5, 85, 65], fill=(0, 0, 0, 255))
    d.polygon([(42, 50), (68, 50), (84, 115), (26, 115)], fill=(0, 0, 0, 255))
    save_png(mask, "locations/study/keyhole_mask.png")

    # the keyhole's brass plate, drawn under the masked view
    plate = new_rgba((110, 120))
    d = ImageDraw.Draw(plate)
    d.rounded_rectangle([0, 0, 109, 119], radius=14, fill=(170, 130, 60, 255),
                        outline=(110, 80, 30, 255), width=3)
    d.ellipse([25, 5, 85, 65], fill=(20, 15, 10, 255))
    d.polygon([(42, 50), (68, 50), (84, 115), (26, 115)], fill=(20, 15, 10, 255))
    save_png(plate, "locations/study/keyhole_plate.png")


def puzzle_pictures():
    """The study's wall calendar, message pager and cupboard; the garden's tile board with its
    tiles, key piece and lock plate, the statue and the amulet carried to it."""
    cal = new_rgba((340, 88))
    shaded_rect(cal, (0, 0, 340, 88), (150, 110, 70), (110, 76, 44), radius=8,
                outline=(60, 40, 24, 255), width=2)
    d = ImageDraw.Draw(cal)
    for x0, x1 in ((8, 150), (156, 206), (212, 332)):
        d.rounded_rectangle([x0, 6, x1, 46], radius=4, fill=(246, 240, 224, 255),
                            outline=(90, 60, 36, 255), width=2)
    save_png(cal, "locations/study/calendar.png")
    arrow = new_rgba((40, 30))
    shaded_rect(arrow, (0, 0, 40, 30), (220, 190, 120), (170, 130, 70), radius=6,
                outline=(80, 50, 30, 255), width=2)
    ImageDraw.Draw(arrow).polygon([(13, 8), (29, 15), (13, 22)], fill=(70, 40, 20, 255))
    save_png(arrow, "locations/study/cal_next.png")

    pager = new_rgba((330, 88))
    shaded_rect(pager, (0, 0, 330, 88), (70, 80, 90), (40, 46, 54), radius=10,
                outline=(20, 24, 28, 255), width=2)
    ImageDraw.Draw(pager).rounded_rectangle([8, 6, 250, 82], radius=4, fill=(160, 190, 150, 255),
                                            outline=(30, 40, 30, 255), width=2)
    save_png(pager, "locations/study/pager.png")
    for name, pts in (("prev", [(24, 8), (10, 15), (24, 22)]),
                      ("next", [(10, 8), (24, 15), (10, 22)])):
        b = new_rgba((34, 30))
        shaded_rect(b, (0, 0, 34, 30), (150, 160, 170), (100, 110, 120), radius=6,
                    outline=(30, 34, 40, 255), width=2)
        ImageDraw.Draw(b).polygon(pts, fill=(20, 24, 28, 255))
        save_png(b, f"locations/study/pager_{name}.png")

    for name, open_ in (("closed", False), ("open", True)):
        c = new_rgba((150, 130))
        shaded_rect(c, (0, 0, 150, 130), (120, 80, 50), (80, 52, 30), radius=4,
                    outline=(40, 26, 16, 255), width=3)
        d = ImageDraw.Draw(c)
        if open_:
            d.rectangle([10, 10, 140, 120], fill=(30, 20, 12, 255))
            d.rectangle([20, 70, 130, 74], fill=(90, 60, 36, 255))
            d.ellipse([60, 40, 90, 70], fill=(230, 190, 60, 255), outline=(120, 90, 20, 255))
        else:
            d.line([(75, 8), (75, 122)], fill=(40, 26, 16, 255), width=3)
            d.ellipse([62, 60, 70, 68], fill=(210, 180, 90, 255))
            d.ellipse([80, 60, 88, 68], fill=(210, 180, 90, 255))
        save_png(c, f"locations/study/cupboard_{name}.png")

    board = new_rgba((120, 70))
    shaded_rect(board, (0, 0, 120, 70), (150, 120, 80), (100, 76, 48), radius=6,
                outline=(50, 34, 20, 255), width=2)
    d = ImageDraw.Draw(board)
    for i, c in enumerate([(180, 60, 50), (60, 110, 170), (70, 140, 80)]):
        d.rectangle([10 + i * 36, 14, 38 + i * 36, 42], fill=c + (255,))
    save_png(board, "locations/garden/board.png")
    save_png(closeup_panel("Tile board"), "locations/garden/board_panel.png")
    for name, c in (("red", (180, 60, 50)), ("blue", (60, 110, 170)), ("green", (70, 140, 80))):
        t = new_rgba((80, 80))
        shaded_rect(t, (0, 0, 80, 80), tuple(min(255, v + 50) for v in c), c, radius=6,
                    outline=(30, 20, 10, 255), width=2)
        save_png(t, f"locations/garden/tile_{name}.png")
    key = new_rgba((60, 60))
    shaded_rect(key, (0, 0, 60, 60), (240, 210, 110), (190, 150, 50), radius=8,
                outline=(90, 60, 10, 255), width=2)
    d = ImageDraw.Draw(key)
    d.ellipse([10, 18, 30, 38], outline=(90, 60, 10, 255), width=4)
    d.rectangle([28, 26, 50, 30], fill=(90, 60, 10, 255))
    save_png(key, "locations/garden/key_piece.png")
    plate = new_rgba((100, 100))
    shaded_rect(plate, (0, 0, 100, 100), (120, 120, 130), (80, 80, 90), radius=6,
                outline=(30, 30, 36, 255), width=3)
    ImageDraw.Draw(plate).rectangle([18, 18, 82, 82], outline=(230, 200, 90, 255), width=2)
    save_png(plate, "locations/garden/lock_plate.png")
    statue = new_rgba((70, 110))
    d = ImageDraw.Draw(statue)
    d.rectangle([5, 80, 65, 108], fill=(150, 150, 150, 255), outline=(90, 90, 90, 255))
    d.rectangle([20, 30, 50, 80], fill=(180, 180, 175, 255), outline=(110, 110, 110, 255))
    d.ellipse([22, 4, 48, 30], fill=(185, 185, 180, 255), outline=(110, 110, 110, 255))
    save_png(statue, "locations/garden/statue.png")
    amulet = new_rgba((40, 40))
    d = ImageDraw.Draw(amulet)
    d.ellipse([4, 4, 36, 36], fill=(200, 60, 120, 255), outline=(240, 200, 80, 255), width=4)
    d.ellipse([14, 14, 26, 26], fill=(255, 220, 240, 255))
    save_png(amulet, "locations/garden/amulet.png")


def task_pictures():
    """The button that opens the tasks board, and the stroke through a reached task."""
    button_set("gui/buttons/tasks", (64, 28), "Tasks", ((40, 100, 150), (20, 60, 110)))
    strike = new_rgba((300, 6))
    ImageDraw.Draw(strike).rounded_rectangle([0, 1, 299, 4], radius=2, fill=(150, 40, 30, 230))
    save_png(strike, "gui/overlays/strike.png")


def options_pictures():
    """The in-game menu's button, the options dialog's slider and its buttons."""
    # The Menu button without a shadow's margin: it sits between the message band over the
    # top edge and the pointer's resting place of the tests, and is clicked where it shows.
    button_set("gui/options/menu", (100, 28), "Menu", ((90, 90, 140), (50, 50, 90)), margin=False)
    palette = ((70, 110, 170), (30, 60, 110))
    for stem, label in [("fullscreen", "Window"), ("window", "Full screen"),
                        ("wide_on", "Wide screen"), ("wide_off", "Normal screen"),
                        ("cursors_on", "Game cursors"), ("cursors_off", "Plain cursors")]:
        button_set(f"gui/options/{stem}", (140, 36), label, palette)
    button_set("gui/options/cancel", (130, 40), "Cancel", ((150, 80, 70), (100, 40, 34)))
    # the way out of a game: to the main menu, or out of the program (both save first)
    for stem, label in [("main_menu", "Main menu"), ("quit", "Quit")]:
        button_set(f"gui/options/{stem}", (130, 40), label, ((90, 80, 150), (50, 40, 100)))
    # The slider: 300x24 pictures; the 16x24 knob's left edge runs from 0 to 284.
    track = new_rgba((300, 24))
    ImageDraw.Draw(track).rounded_rectangle([0, 8, 299, 16], radius=4, fill=(30, 24, 40, 255),
                                            outline=(200, 190, 230, 255))
    save_png(track, "gui/options/slider_track.png")
    for name, colour in [("slider_fill", (120, 170, 255, 220)),
                         ("slider_fill_hover", (160, 200, 255, 240))]:
        fill = new_rgba((300, 24))
        ImageDraw.Draw(fill).rounded_rectangle([0, 9, 299, 15], radius=3, fill=colour)
        save_png(fill, f"gui/options/{name}.png")
    knob = new_rgba((16, 24))
    ImageDraw.Draw(knob).rounded_rectangle([1, 1, 14, 22], radius=4, fill=(235, 235, 250, 255),
                                           outline=(60, 60, 90, 255), width=2)
    save_png(knob, "gui/options/slider_knob.png")


def round_glow(size, centre, radius, colour, strength):
    """A soft light in a square picture of the given size, cut to the picture's circle: a
    blur reaching the corners would show, drawn over the scene, as a pale square."""
    glow = radial_glow((size, size), centre, radius, colour, strength)
    edge = Image.new("L", (size, size), 0)
    ImageDraw.Draw(edge).ellipse([2, 2, size - 2, size - 2], fill=255)
    edge = edge.filter(ImageFilter.GaussianBlur(2))
    glow.putalpha(Image.composite(glow.getchannel("A"), Image.new("L", (size, size), 0), edge))
    return glow


def shop_map():
    """The shop's map: a parchment folded in three, with a coast, a river, a dotted way to a
    red cross and a compass star, so that it reads as a map at 80x80."""
    pic = new_rgba((80, 80))
    d = ImageDraw.Draw(pic)
    ink = (110, 75, 40, 255)
    # three panels, the middle one a shade darker where the folds catch the light
    top = [(8, 14), (30, 12), (52, 14), (74, 12)]
    bottom = [(8, 66), (30, 64), (52, 66), (74, 64)]
    for i in range(3):
        shade = (222, 202, 152, 255) if i == 1 else (236, 218, 172, 255)
        d.polygon([top[i], top[i + 1], bottom[i + 1], bottom[i]], fill=shade)
    d.line([(8, 14), (30, 12), (52, 14), (74, 12), (74, 64), (52, 66), (30, 64), (8, 66), (8, 14)],
           fill=ink, width=2)
    d.line([(30, 12), (30, 64)], fill=(160, 130, 90, 255), width=1)
    d.line([(52, 14), (52, 66)], fill=(160, 130, 90, 255), width=1)
    # the sea in the top left corner, its coast, and a river running down to it
    d.polygon([(10, 16), (28, 15), (24, 22), (16, 26), (10, 34)], fill=(120, 170, 200, 255))
    d.line([(28, 15), (24, 22), (16, 26), (10, 34)], fill=(60, 100, 140, 255), width=1)
    d.line([(20, 24), (26, 34), (24, 44), (32, 52), (30, 62)], fill=(70, 120, 170, 255), width=2)
    # two hills and a wood
    for x, y in ((40, 24), (47, 28)):
        d.polygon([(x - 5, y + 4), (x, y - 3), (x + 5, y + 4)], outline=ink, fill=(200, 180, 130, 255))
    for x, y in ((14, 50), (19, 54), (13, 58)):
        d.ellipse([x - 3, y - 3, x + 3, y + 3], fill=(90, 130, 70, 255), outline=(60, 80, 40, 255))
    # the way: dashes from the river's bridge to the cross
    way = [(28, 44), (36, 42), (42, 48), (50, 46), (56, 52), (62, 50)]
    for (x0, y0), (x1, y1) in zip(way, way[1:]):
        d.line([(x0, y0), ((x0 + x1) / 2, (y0 + y1) / 2)], fill=(150, 60, 40, 255), width=2)
    d.line([(59, 47), (66, 54)], fill=(200, 40, 30, 255), width=3)
    d.line([(66, 47), (59, 54)], fill=(200, 40, 30, 255), width=3)
    # a compass star in the top right corner
    cx, cy = 64, 26
    d.polygon([(cx, cy - 8), (cx + 2, cy), (cx, cy + 8), (cx - 2, cy)], fill=ink)
    d.polygon([(cx - 8, cy), (cx, cy - 2), (cx + 8, cy), (cx, cy + 2)], fill=ink)
    d.polygon([(cx, cy - 8), (cx + 2, cy), (cx - 2, cy)], fill=(200, 40, 30, 255))
    return pic


def hint_pictures():
    """The hint's flight and arrival: a spark, the ring around the target, the beam the item
    pointer stretches, the "ready" label, ten restore segments that ring the button as it
    recharges, and an arrow picture for every cursor of the demo ("images/<cursor>.png")."""
    spark = new_rgba((24, 24))
    spark.alpha_composite(radial_glow((24, 24), (12, 12), 11, (255, 230, 140), 1.0))
    ImageDraw.Draw(spark).ellipse([9, 9, 15, 15], fill=(255, 255, 230, 255))
    save_png(spark, "gui/hint/spark.png")
    # The ring glows outward only: inside its inner line the target shows as it is.
    ring = new_rgba((120, 120))
    glow = round_glow(120, (60, 60), 58, (255, 220, 120), 0.35)
    inside = Image.new("L", (120, 120), 255)
    ImageDraw.Draw(inside).ellipse([16, 16, 104, 104], fill=0)
    glow.putalpha(Image.composite(glow.getchannel("A"), Image.new("L", (120, 120), 0), inside))
    ring.alpha_composite(glow)
    d = ImageDraw.Draw(ring)
    d.ellipse([8, 8, 112, 112], outline=(255, 225, 120, 255), width=5)
    d.ellipse([16, 16, 104, 104], outline=(255, 250, 210, 160), width=2)
    save_png(ring, "gui/hint/ring.png")
    beam = new_rgba((12, 32))
    d = ImageDraw.Draw(beam)
    for x in range(12):
        a = int(230 * (1 - abs(x - 5.5) / 6))
        d.line([(x, 0), (x, 31)], fill=(255, 230, 130, a))
    save_png(beam, "gui/hint/beam.png")
    ready = new_rgba((80, 20))
    d = ImageDraw.Draw(ready)
    d.rounded_rectangle([4, 1, 76, 19], radius=8, fill=(60, 140, 60, 230),
                        outline=(200, 255, 200, 255))
    centred_text(d, (4, 1, 76, 19), "ready", font(13, bold=True), (240, 255, 240, 255))
    save_png(ready, "gui/hint/ready.png")
    for i in range(10):
        seg = new_rgba((80, 80))
        ImageDraw.Draw(seg).arc([2, 2, 78, 78], start=-90 + 36 * i + 2, end=-90 + 36 * (i + 1) - 2,
                                fill=(255, 210, 90, 255), width=5)
        save_png(seg, f"gui/hint/restore_{i}.png")
    colours = {"arrow": (240, 240, 240), "hand": (255, 210, 90), "take": (120, 220, 120),
               "look": (120, 190, 255), "go_front": (255, 160, 80), "go_back": (255, 160, 80),
               "go_left": (255, 160, 80), "go_right": (255, 160, 80), "gears": (200, 160, 255)}
    # Each arrow points down, its tip at the middle of the bottom edge: the hint puts the tip
    # just off the target. The colour tells the kind of cursor; the shaft carries no mark.
    for name, colour in colours.items():
        arrow = new_rgba((48, 64))
        d = ImageDraw.Draw(arrow)
        d.polygon([(14, 0), (34, 0), (34, 34), (46, 34), (24, 63), (2, 34), (14, 34)],
                  fill=colour + (255,), outline=(60, 40, 20, 255))
        save_png(arrow, f"images/{name}.png")


def guide_pictures():
    """The strategy guide's and the journal's buttons, the guide's page and its screenshots
    (the demo locations' backgrounds scaled down to 240x180)."""
    button_set("gui/buttons/guide", (56, 30), "Guide", ((70, 110, 160), (40, 70, 120)),
               margin=False)
    button_set("gui/buttons/journal", (56, 30), "Journal", ((140, 100, 60), (100, 65, 35)),
               margin=False)
    for stem, label in (("prev", "<"), ("next", ">"), ("first", "<<")):
        button_set(f"gui/guide/{stem}", (44, 30), label, ((150, 120, 70), (110, 80, 40)))
    book = new_rgba((800, 600))
    shaded_rect(book, (0, 0, 800, 600), (238, 226, 196), (214, 196, 156), radius=18,
                outline=(120, 80, 40, 255), width=4)
    d = ImageDraw.Draw(book)
    d.line([40, 70, 760, 70], fill=(150, 110, 60, 255), width=2)
    save_png(book, "gui/guide/book.png")
    # the gallery's thumbnails: a card for each clip, the monitor's from the lab
    for i, (name, label) in enumerate((("video_monitor", "Monitor"), ("video_intro", "Intro"),
                                       ("video_sea", "Sea"), ("video_candle", "Candle"))):
        card = new_rgba((240, 180))
        shaded_rect(card, (0, 0, 240, 180), (60 + 30 * i, 70, 110), (20, 30 + 20 * i, 60),
                    radius=8, outline=(240, 220, 170, 255), width=3)
        d = ImageDraw.Draw(card)
        d.polygon([(100, 60), (100, 120), (150, 90)], fill=(255, 255, 255, 220))
        centred_text(d, (0, 130, 240, 175), label, font(22, bold=True), (255, 255, 230, 255))
        save_png(card, f"gui/guide/thumbs/{name}.png")
    for name in ("hall", "study", "garden", "lab"):
        shot = Image.open(dd.out_path(f"locations/{name}/bg.jpg")).convert("RGBA")
        shot = shot.resize((240, 180), Image.LANCZOS)
        ImageDraw.Draw(shot).rectangle([0, 0, 239, 179], outline=(80, 50, 20, 255), width=3)
        save_png(shot, f"gui/guide/screens/{name}.png")


def difficulty_pictures():
    """The main menu's Difficulty button, the three mode buttons, and the custom dialog's
    check box (off, on) and slider (track, fill, knob)."""
    button_set("gui/buttons/difficulty", (194, 39), "Difficulty", ((120, 80, 150), (70, 40, 100)))
    for stem, label, palette in (("gui/buttons/normal", "Normal", ((70, 140, 90), (30, 80, 50))),
                                 ("gui/buttons/advanced", "Advanced",
                                  ((170, 90, 50), (110, 50, 25))),
                                 ("gui/buttons/custom", "Custom", ((70, 110, 170), (30, 60, 110)))):
        button_set(stem, (150, 44), label, palette)
    for on in (False, True):
        img = new_rgba((28, 28))
        d = ImageDraw.Draw(img)
        d.rounded_rectangle([1, 1, 26, 26], radius=5, fill=(250, 244, 228, 255),
                            outline=(90, 70, 40, 255), width=2)
        if on:
            d.line([7, 14, 12, 20, 21, 7], fill=(40, 120, 60, 255), width=4)
        save_png(img, f"gui/difficulty/check_{'on' if on else 'off'}.png")
    # as high as the knob, the bar across the middle
    track = new_rgba((220, 28))
    ImageDraw.Draw(track).rounded_rectangle([0, 10, 219, 17], radius=4, fill=(80, 66, 50, 255))
    save_png(track, "gui/difficulty/track.png")
    fill = new_rgba((220, 28))
    ImageDraw.Draw(fill).rounded_rectangle([0, 10, 219, 17], radius=4, fill=(220, 170, 70, 255))
    save_png(fill, "gui/difficulty/fill.png")
    knob = new_rgba((20, 28))
    ImageDraw.Draw(knob).rounded_rectangle([1, 1, 18, 26], radius=5, fill=(240, 230, 200, 255),
                                           outline=(90, 70, 40, 255), width=2)
    save_png(knob, "gui/difficulty/knob.png")


def menu_pictures():
    """The main menu's column of buttons, the name and profiles dialogs, the replay screens
    and their previews."""
    menu = ((90, 80, 150), (50, 40, 100))
    for stem, label in (("bonus", "Bonus chapter"), ("profiles", "Profiles"),
                        ("replays", "Replays"), ("quit", "Quit")):
        button_set(f"gui/buttons/menu_{stem}", (220, 44), label, menu)
    small = ((70, 110, 170), (30, 60, 110))
    for stem, label in (("select", "Select"), ("new", "New"), ("delete", "Delete"),
                        ("create", "Create"), ("back", "Back"), ("hidden", "Scenes"),
                        ("replay", "Play"), ("chest", "Chest"),
                        ("keep", "Keep")):
        button_set(f"gui/buttons/menu_{stem}", (120, 40), label, small)
    dialog = new_rgba((460, 300))
    soft_shadow(dialog, (8, 8, 452, 292), radius=16, offset=(4, 6), blur=6, alpha=140)
    shaded_rect(dialog, (8, 8, 452, 292), (60, 54, 100), (30, 26, 56), radius=16,
                outline=(230, 210, 160, 255), width=3)
    save_png(dialog, "gui/menu/dialog.png")
    field = new_rgba((300, 40))
    shaded_rect(field, (0, 0, 300, 40), (245, 240, 225), (220, 214, 200), radius=6,
                outline=(120, 100, 60, 255), width=2)
    save_png(field, "gui/menu/field.png")
    bar = new_rgba((300, 34))
    shaded_rect(bar, (0, 0, 300, 34), (230, 200, 110), (180, 140, 60), radius=8)
    save_png(bar.filter(ImageFilter.GaussianBlur(1)), "gui/menu/selection.png")
    replay_bg = vertical_gradient((W, H), [(0, (30, 24, 50)), (0.6, (60, 46, 80)),
                                           (1, (20, 16, 30))])
    save_jpg(replay_bg, "locations/replays/bg.jpg")
    bonus_bg = vertical_gradient((W, H), [(0, (70, 40, 20)), (0.6, (150, 100, 40)),
                                          (1, (40, 24, 12))]).convert("RGBA")
    dd.stars(bonus_bg, 120, 1, (0, 0, W, 400))
    save_jpg(bonus_bg, "locations/bonus/bg.jpg")
    frame = new_rgba((340, 260))
    shaded_rect(frame, (0, 0, 340, 260), (40, 36, 60), (24, 20, 40), radius=10,
                outline=(200, 180, 120, 255), width=2)
    save_png(frame, "locations/replays/preview_frame.png")
    # The scene replays' chest: its preview, and the same with "Solved!" over it.
    pic = new_rgba((300, 170))
    shaded_rect(pic, (0, 0, 300, 170), (120, 80, 40), (70, 44, 20), radius=8,
                outline=(240, 210, 120, 255), width=3)
    d = ImageDraw.Draw(pic)
    d.rectangle([40, 60, 260, 130], outline=(240, 210, 120, 255), width=3)
    d.ellipse([138, 80, 162, 104], fill=(240, 210, 120, 255))
    save_png(pic, "locations/replays/chest_preview.png")
    d.rectangle([40, 60, 260, 130], fill=(250, 230, 150, 255))
    centred_text(d, (40, 60, 260, 130), "Solved!", font(30, bold=True), (60, 40, 20, 255))
    save_png(pic, "locations/replays/chest_solved.png")


def main():
    gui_pictures()
    tutorial_pictures()
    difficulty_pictures()
    cutscene_pictures()
    loading_pictures()
    splash_pictures()
    main_menu()
    hall()
    hall_lockbox()
    hall_portrait()
    study()
    inventory_pictures()
    garden()
    lab()
    overlay_pictures()
    widget_pictures()
    minigame_gui_pictures()
    mesh_pictures()
    lock_pictures()
    puzzle_pictures()
    window_pictures()
    options_pictures()
    hint_pictures()
    guide_pictures()
    task_pictures()
    menu_pictures()
    # Each room or game added later draws its pictures in its own module of demo_pictures/,
    # through a make() function, so generators do not pile up in this file.
    here = pathlib.Path(__file__).resolve().parent
    for path in sorted((here / "demo_pictures").glob("*.py")):
        found = importlib.util.spec_from_file_location(f"demo_pictures.{path.stem}", path)
        module = importlib.util.module_from_spec(found)
        found.loader.exec_module(module)
        module.make()


if __name__ == "__main__":
    main()
