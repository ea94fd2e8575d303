"""The hint's teleport window and the map: the window's Cancel button, the small "Map" button
under the menu button, the map's location plates, the hint sign and the "You are here" pin;
the garden's old well and its close-up."""
import math

from PIL import ImageDraw

from demo_draw import centred_text, font, new_rgba, save_png, shaded_rect
from make_demo_pictures import button_set


def make():
    gui()
    well()


def gui():
    button_set("gui/buttons/cancel", (150, 50), "Cancel", ((150, 70, 60), (100, 40, 30)))
    button_set("gui/buttons/map_small", (56, 28), "Map", ((150, 110, 60), (90, 60, 30)),
               margin=False)

    # a location's plate on the map: parchment with a darker edge
    plate = new_rgba((220, 110))
    shaded_rect(plate, (0, 0, 220, 110), (226, 206, 160), (196, 170, 120), radius=14,
                outline=(120, 90, 50, 255), width=3)
    save_png(plate, "gui/map/plate.png")

    # the hint sign: a gold star in a blue ring
    sign = new_rgba((44, 44))
    d = ImageDraw.Draw(sign)
    d.ellipse([1, 1, 42, 42], fill=(40, 70, 150, 255), outline=(255, 255, 255, 230), width=2)
    points = []
    for k in range(10):
        r = 17 if k % 2 == 0 else 7
        a = -math.pi / 2 + k * math.pi / 5
        points.append((22 + r * math.cos(a), 22 + r * math.sin(a)))
    d.polygon(points, fill=(255, 214, 70, 255), outline=(160, 110, 20, 255))
    save_png(sign, "gui/map/hint_sign.png")

    # "You are here": a red pin with its label
    here = new_rgba((130, 30))
    d = ImageDraw.Draw(here)
    d.rounded_rectangle([0, 0, 129, 29], radius=8, fill=(170, 40, 40, 235),
                        outline=(255, 230, 230, 255), width=2)
    centred_text(d, (0, 0, 130, 30), "You are here", font(14, bold=True), (255, 255, 255, 255))
    save_png(here, "gui/map/you_here.png")


def well():
    """The garden's old well (its picture in the garden, left of the gardener) and its
    close-up, a zoom location with nothing to do: its hint points back at its exit."""
    from demo_draw import save_jpg, vertical_gradient

    small = new_rgba((100, 90))
    d = ImageDraw.Draw(small)
    d.rectangle([44, 0, 50, 40], fill=(90, 60, 30, 255))
    d.rectangle([8, 8, 92, 16], fill=(110, 75, 40, 255))
    d.ellipse([6, 34, 94, 58], fill=(40, 40, 48, 255), outline=(150, 150, 150, 255), width=3)
    d.rectangle([6, 46, 94, 84], fill=(130, 130, 136, 255))
    for y in (56, 70):
        d.line([6, y, 94, y], fill=(100, 100, 106, 255), width=2)
    d.ellipse([6, 72, 94, 90], fill=(120, 120, 126, 255))
    save_png(small, "locations/garden/well.png")

    W, H = 1024, 768
    bg = vertical_gradient((W, H), [(0, (120, 170, 220)), (0.45, (150, 190, 150)),
                                    (0.46, (70, 120, 60)), (1, (40, 80, 40))]).convert("RGBA")
    d = ImageDraw.Draw(bg)
    d.ellipse([262, 300, 762, 420], fill=(30, 30, 40, 255), outline=(170, 170, 175, 255), width=8)
    d.rectangle([262, 360, 762, 620], fill=(140, 140, 146, 255))
    for y in (420, 480, 540):
        d.line([262, y, 762, y], fill=(105, 105, 112, 255), width=4)
    d.ellipse([262, 580, 762, 660], fill=(128, 128, 134, 255))
    d.rectangle([500, 120, 524, 360], fill=(90, 60, 30, 255))
    d.rectangle([300, 120, 724, 146], fill=(110, 75, 40, 255))
    # the way back: a worn mat at the bottom edge that says where it leads
    d.rectangle([316, 700, 636, 768], fill=(60, 52, 40, 255))
    d.rectangle([326, 708, 626, 768], outline=(170, 150, 110, 255), width=2)
    centred_text(d, (316, 712, 636, 760), "back to the garden", font(20, bold=True),
                 (235, 220, 190, 255), shadow=(20, 16, 10, 200))
    save_jpg(bg.convert("RGB"), "locations/well/bg.jpg")

