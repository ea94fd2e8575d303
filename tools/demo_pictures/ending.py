"""The chapters' gates in the gallery (an iron grille over each locked alcove, the key that opens
the third chapter's grilles, the door to the last room) and the last room itself, where the
keepsake starts the closing cut-scene; and the clock room's plaque that offers its collapse
board."""
from PIL import ImageDraw

from demo_draw import (centred_text, font, gallery_room, new_rgba, radial_glow, save_jpg,
                       save_png, shaded_rect)


def grille():
    """200 x 130, the size of an alcove: a frame and bars, the door behind them showing
    through the gaps."""
    img = new_rgba((200, 130))
    d = ImageDraw.Draw(img)
    iron, light = (46, 44, 48, 255), (120, 116, 124, 255)
    d.rounded_rectangle([0, 0, 199, 129], radius=10, outline=iron, width=7)
    d.rounded_rectangle([2, 2, 197, 127], radius=9, outline=light, width=1)
    for x in range(18, 190, 20):
        d.rectangle([x - 3, 4, x + 3, 126], fill=iron)
        d.line([x - 2, 4, x - 2, 126], fill=light, width=1)
    for y in (40, 90):
        d.rectangle([4, y - 4, 196, y + 4], fill=iron)
        d.line([4, y - 3, 196, y - 3], fill=light, width=1)
    # the lock plate in the middle
    shaded_rect(img, (84, 48, 116, 84), (150, 120, 60), (90, 70, 36), radius=5,
                outline=(40, 30, 20, 255), width=2)
    d.ellipse([96, 58, 104, 66], fill=(20, 16, 12, 255))
    d.rectangle([98, 64, 102, 76], fill=(20, 16, 12, 255))
    save_png(img, "locations/gallery/grille.png")


def grille_key():
    """The big iron key that the second chapter leaves in the gallery: 80 x 40, its grip at
    the bow (left)."""
    img = new_rgba((80, 40))
    d = ImageDraw.Draw(img)
    gold, dark = (210, 176, 96, 255), (110, 84, 40, 255)
    d.ellipse([2, 6, 30, 34], fill=gold, outline=dark, width=2)
    d.ellipse([10, 14, 22, 26], fill=(0, 0, 0, 0), outline=dark, width=2)
    d.rectangle([28, 17, 76, 23], fill=gold, outline=dark)
    d.rectangle([62, 23, 68, 34], fill=gold, outline=dark)
    d.rectangle([70, 23, 76, 30], fill=gold, outline=dark)
    save_png(img, "locations/gallery/grille_key.png")


def ending_door():
    """The door to the last room: 90 x 120, dark wood with a golden arch."""
    img = new_rgba((90, 120))
    shaded_rect(img, (0, 0, 90, 120), (120, 60, 70), (70, 30, 40), radius=30,
                outline=(236, 204, 120, 255), width=3)
    d = ImageDraw.Draw(img)
    d.arc([10, 8, 80, 78], 180, 360, fill=(236, 204, 120, 255), width=3)
    d.ellipse([68, 62, 76, 70], fill=(236, 204, 120, 255))
    centred_text(d, (0, 78, 90, 110), "The end", font(15, bold=True), (250, 236, 200, 255))
    save_png(img, "locations/gallery/door_ending.png")


def ending_room():
    bg = gallery_room("The keeper's chamber", (40, 34, 60), (18, 14, 26))
    glow = radial_glow((1024, 768), (512, 360), 300, (255, 210, 140), 0.55)
    bg.alpha_composite(glow)
    d = ImageDraw.Draw(bg)
    # a pedestal under the keepsake
    shaded_rect(bg, (432, 430, 592, 560), (110, 96, 84), (60, 50, 44), radius=8,
                outline=(170, 150, 120, 255), width=2)
    d.rectangle([412, 420, 612, 436], fill=(130, 114, 98, 255), outline=(80, 70, 60, 255))
    save_jpg(bg, "locations/ending/bg.jpg")

    # the keepsake on the pedestal: a small golden box with a star on its lid, 120 x 100
    box = new_rgba((120, 100))
    shaded_rect(box, (6, 34, 114, 98), (220, 180, 90), (150, 110, 50), radius=8,
                outline=(90, 64, 30, 255), width=2)
    shaded_rect(box, (0, 14, 120, 40), (240, 204, 110), (190, 150, 70), radius=6,
                outline=(90, 64, 30, 255), width=2)
    bd = ImageDraw.Draw(box)
    star = [(60, 0), (66, 10), (78, 10), (68, 17), (72, 28), (60, 21), (48, 28), (52, 17),
            (42, 10), (54, 10)]
    bd.polygon(star, fill=(255, 246, 200, 255), outline=(150, 110, 50, 255))
    save_png(box, "locations/ending/keepsake.png")


def tiles_plaque():
    """The clock room's plaque that offers its collapse board: 120 x 80, three tiles."""
    img = new_rgba((120, 80))
    shaded_rect(img, (0, 0, 120, 80), (96, 80, 60), (60, 48, 34), radius=8,
                outline=(210, 180, 120, 255), width=2)
    d = ImageDraw.Draw(img)
    for i, colour in enumerate([(200, 50, 60), (60, 170, 90), (240, 210, 80)]):
        x = 14 + i * 32
        d.rounded_rectangle([x, 12, x + 28, 40], radius=5, fill=colour + (255,),
                            outline=(30, 24, 18, 255), width=1)
    centred_text(d, (0, 46, 120, 74), "Tiles", font(18, bold=True), (250, 236, 200, 255))
    save_png(img, "locations/clock_room/tiles_plaque.png")


def board_back_to_clock_room():
    """The collapse board's mat when the board was opened from the clock room: laid over the
    board's own "back to the attic" (230 x 68 at 396,700)."""
    img = new_rgba((230, 68), (36, 26, 20, 255))
    centred_text(ImageDraw.Draw(img), (0, 0, 230, 68), "back to the clock room",
                 font(15, bold=True), (220, 190, 140, 255))
    save_png(img, "locations/m3_collapse_board/back_clock_room.png")


def make():
    board_back_to_clock_room()
    tiles_plaque()
    grille()
    grille_key()
    ending_door()
    ending_room()
