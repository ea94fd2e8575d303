"""The shapes room: a hidden-object scene by form, reached from the gallery's second alcove.
Draws the room's background, its findable things (three gears, a bottle, a candle, scissors and
a gem), the two icons of the room's container, the frame behind a slot of the row, the
crowbar that opens the chest (and its twin on the pointer), the chest shut and open, the
crowbar's inventory picture and the gallery's plaque.

The places match assets/locations/hog_shapes/hog_shapes.xml and docs/demo_walkthrough.md."""
import math

from PIL import ImageDraw

from demo_draw import (centred_text, font, new_rgba, radial_glow, save_jpg, save_png,
                       shaded_rect, vertical_gradient)

W, H = 1024, 768
HERE = "locations/hog_shapes/"


def background():
    bg = vertical_gradient((W, H), [(0, (44, 52, 60)), (0.58, (70, 80, 88)),
                                    (0.581, (86, 70, 54)), (1, (54, 42, 32))]).convert("RGBA")
    d = ImageDraw.Draw(bg)
    # shelves on the back wall
    for y in (170, 330):
        d.rectangle([60, y, 964, y + 12], fill=(96, 70, 44, 255))
        d.rectangle([60, y + 12, 964, y + 18], fill=(52, 38, 26, 255))
    # a workbench
    d.rectangle([120, 520, 900, 540], fill=(110, 80, 50, 255))
    d.rectangle([140, 540, 160, 690], fill=(80, 58, 36, 255))
    d.rectangle([860, 540, 880, 690], fill=(80, 58, 36, 255))
    bg.alpha_composite(radial_glow((W, H), (512, 260), 320, (200, 200, 170), 0.2))
    # the way back: a mat at the bottom edge
    d = ImageDraw.Draw(bg)
    d.rectangle([380, 700, 636, 768], fill=(40, 34, 46, 255))
    d.rectangle([388, 708, 628, 768], outline=(150, 140, 170, 255), width=3)
    centred_text(d, (388, 708, 628, 768), "back to the gallery", font(18, bold=True),
                 (220, 210, 235, 255))
    save_jpg(bg, HERE + "bg.jpg")


def gear():
    img = new_rgba((44, 44))
    d = ImageDraw.Draw(img)
    for i in range(8):
        a = i * math.pi / 4
        x, y = 22 + 17 * math.cos(a), 22 + 17 * math.sin(a)
        d.ellipse([x - 5, y - 5, x + 5, y + 5], fill=(150, 150, 160, 255))
    d.ellipse([6, 6, 38, 38], fill=(170, 170, 180, 255), outline=(90, 90, 100, 255), width=2)
    d.ellipse([17, 17, 27, 27], fill=(0, 0, 0, 0))
    save_png(img, HERE + "gear.png")


def bottle(size=(32, 76), rel="bottle.png"):
    img = new_rgba(size)
    d = ImageDraw.Draw(img)
    w, h = size
    d.rectangle([w * 0.35, 0, w * 0.65, h * 0.3], fill=(60, 140, 80, 255))
    d.rounded_rectangle([0, h * 0.28, w - 1, h - 1], radius=int(w * 0.3), fill=(60, 140, 80, 255),
                        outline=(30, 80, 40, 255), width=2)
    d.rectangle([w * 0.2, h * 0.5, w * 0.8, h * 0.7], fill=(230, 220, 180, 255))
    save_png(img, HERE + rel)


def candle(size=(28, 72), rel="candle.png"):
    img = new_rgba(size)
    d = ImageDraw.Draw(img)
    w, h = size
    d.ellipse([w * 0.3, 0, w * 0.7, h * 0.22], fill=(255, 200, 80, 255))
    d.rectangle([w * 0.15, h * 0.22, w * 0.85, h - 1], fill=(240, 235, 215, 255),
                outline=(170, 160, 140, 255), width=2)
    save_png(img, HERE + rel)


def icon(draw_thing, rel, label):
    """A 64-pixel round badge with the thing drawn small inside it."""
    img = new_rgba((64, 64))
    d = ImageDraw.Draw(img)
    d.ellipse([1, 1, 62, 62], fill=(230, 214, 170, 255), outline=(120, 90, 50, 255), width=3)
    draw_thing(d)
    save_png(img, HERE + rel)


def icons():
    def bottle_icon(d):
        d.rectangle([28, 10, 36, 24], fill=(60, 140, 80, 255))
        d.rounded_rectangle([20, 22, 44, 54], radius=7, fill=(60, 140, 80, 255))

    def candle_icon(d):
        d.ellipse([27, 8, 37, 22], fill=(255, 170, 40, 255))
        d.rectangle([24, 22, 40, 54], fill=(250, 250, 240, 255), outline=(150, 140, 120, 255))

    icon(bottle_icon, "icon_bottle.png", "bottle")
    icon(candle_icon, "icon_candle.png", "candle")


def scissors():
    img = new_rgba((64, 36))
    d = ImageDraw.Draw(img)
    d.ellipse([0, 0, 18, 16], outline=(200, 60, 60, 255), width=4)
    d.ellipse([0, 20, 18, 35], outline=(200, 60, 60, 255), width=4)
    d.polygon([(16, 10), (63, 20), (16, 16)], fill=(180, 180, 190, 255))
    d.polygon([(16, 26), (63, 16), (16, 20)], fill=(160, 160, 170, 255))
    save_png(img, HERE + "scissors.png")


def gem():
    img = new_rgba((34, 28))
    d = ImageDraw.Draw(img)
    d.polygon([(6, 0), (28, 0), (33, 9), (17, 27), (1, 9)], fill=(80, 160, 240, 255),
              outline=(30, 80, 160, 255))
    d.line([(1, 9), (33, 9)], fill=(180, 220, 255, 255), width=2)
    save_png(img, HERE + "gem.png")


def chest():
    for rel, is_open in (("chest.png", False), ("chest_open.png", True)):
        img = new_rgba((120, 80))
        d = ImageDraw.Draw(img)
        if is_open:
            # The lid stands open on the box's back edge (hinged at its top, y 30), its
            # inside turned to the player.
            d.polygon([(10, 4), (110, 4), (116, 32), (4, 32)], fill=(140, 92, 50, 255),
                      outline=(60, 36, 18, 255), width=3)
            d.polygon([(16, 10), (104, 10), (108, 28), (12, 28)], fill=(104, 66, 34, 255))
        d.rectangle([4, 30, 116, 78], fill=(120, 78, 40, 255), outline=(60, 36, 18, 255), width=3)
        if is_open:
            d.rectangle([10, 36, 110, 72], fill=(40, 26, 14, 255))
        else:
            d.rounded_rectangle([4, 10, 116, 34], radius=10, fill=(140, 92, 50, 255),
                                outline=(60, 36, 18, 255), width=3)
            d.rectangle([54, 26, 66, 42], fill=(200, 170, 80, 255))
        save_png(img, HERE + rel)


def crowbar(rel="crowbar.png"):
    img = new_rgba((96, 24))
    d = ImageDraw.Draw(img)
    d.line([(8, 12), (88, 12)], fill=(170, 40, 40, 255), width=7)
    d.line([(88, 12), (95, 2)], fill=(170, 40, 40, 255), width=6)
    d.line([(8, 12), (2, 22)], fill=(170, 40, 40, 255), width=6)
    save_png(img, HERE + rel)


def frame():
    """The frame behind each slot of the row (game.xml hog_by_form form): 58 square around a
    50-pixel slot, so that it stays clear of the bar's outline (72 high) and of the next frame
    (24 pixels apart at a pitch of 82)."""
    img = new_rgba((58, 58))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([1, 1, 56, 56], radius=9, fill=(60, 48, 38, 150),
                        outline=(200, 170, 110, 255), width=3)
    save_png(img, HERE + "frame.png")


def inventory_crowbar():
    img = new_rgba((64, 64))
    d = ImageDraw.Draw(img)
    d.line([(10, 54), (52, 12)], fill=(170, 40, 40, 255), width=7)
    d.line([(52, 12), (60, 16)], fill=(170, 40, 40, 255), width=6)
    save_png(img, "gui/inventory/crowbar.png")


def plaque():
    img = new_rgba((120, 118))
    shaded_rect(img, (0, 0, 120, 118), (70, 90, 110), (40, 52, 66), radius=12,
                outline=(190, 200, 220, 255), width=3)
    d = ImageDraw.Draw(img)
    # three shapes in black, as the room shows what is left to find
    d.ellipse([12, 56, 40, 84], fill=(0, 0, 0, 255))
    d.rectangle([48, 50, 70, 86], fill=(0, 0, 0, 255))
    d.polygon([(80, 86), (94, 52), (108, 86)], fill=(0, 0, 0, 255))
    centred_text(d, (0, 8, 120, 40), "Shapes", font(20, bold=True), (235, 240, 250, 255))
    save_png(img, HERE + "plaque.png")


def make():
    background()
    gear()
    bottle()
    candle()
    icons()
    scissors()
    gem()
    chest()
    crowbar()
    frame()
    inventory_crowbar()
    plaque()
