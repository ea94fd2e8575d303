"""The gallery: a long hall off the lab with sixteen alcoves, one for each hidden-object scene or
puzzle room. Each room's own module draws the plaque that hangs in its alcove."""
from PIL import ImageDraw

from demo_draw import (centred_text, font, gallery_mat, new_rgba, save_jpg, save_png, shaded_rect,
                       vertical_gradient)

W, H = 1024, 768
# The alcoves, left to right and top to bottom: (x, y, w, h). Plaques and doors placed in an
# alcove stay inside its box.
ALCOVES = [(140 + col * 215, 44 + row * 148, 200, 130) for row in range(4) for col in range(4)]


def make():
    horizon = 690
    bg = vertical_gradient((W, H), [(0, (70, 58, 48)), (horizon / H, (46, 36, 30)),
                                    (horizon / H + 0.001, (58, 46, 38)), (1, (30, 24, 20))])
    bg = bg.convert("RGBA")
    d = ImageDraw.Draw(bg)
    d.rectangle([0, horizon - 6, W, horizon], fill=(40, 28, 20, 255))
    for x, y, w, h in ALCOVES:
        d.rounded_rectangle([x - 4, y - 4, x + w + 4, y + h + 4], radius=12, fill=(34, 26, 22, 255))
        d.rounded_rectangle([x, y, x + w, y + h], radius=10, fill=(52, 42, 36, 255),
                            outline=(120, 96, 64, 255), width=2)
    # the way back to the lab: a worn mat at the bottom edge that says where it leads
    gallery_mat(d, "back to the lab")
    save_jpg(bg, "locations/gallery/bg.jpg")

    # the lab's door to the gallery
    door = new_rgba((100, 240))
    shaded_rect(door, (0, 0, 100, 240), (110, 80, 50), (70, 48, 28), radius=14,
                outline=(200, 170, 110, 255), width=3)
    dd = ImageDraw.Draw(door)
    dd.ellipse([76, 120, 88, 132], fill=(220, 190, 110, 255))
    centred_text(dd, (0, 20, 100, 60), "Gallery", font(17, bold=True), (240, 220, 170, 255))
    save_png(door, "locations/lab/gallery_door.png")
