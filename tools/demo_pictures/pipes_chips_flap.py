"""Three puzzle rooms of the gallery's ninth alcove: the pipes (tiles laid on their places, two
of the places mirroring what lies on them), the shift chips (three coloured chips slid around a
ring of seven sockets) and the stone flap (stones that slide one way only, into their holes).
Also the three small doors that hang in the alcove."""
from PIL import ImageDraw

from demo_draw import (centred_text, font, new_rgba, radial_glow, save_jpg, save_png, shaded_rect,
                       soft_shadow)
from demo_draw import gallery_door, gallery_room

W, H = 1024, 768
# The alcove's box (the ninth: first column, third row).
ALCOVE = (140, 340, 200, 130)
DOORS = [("pipes", "Pipes", (70, 110, 150)), ("chips", "Chips", (150, 80, 110)),
         ("flap", "Flap", (90, 130, 80))]

# Pipes: four tiles of 110 on a row; tile i's own place is place i.
PIPE_TILE = 110
PIPE_PLACES = [(262 + 130 * i, 300) for i in range(4)]
PIPE_FLIP_H = {1}
PIPE_FLIP_V = {3}

# Shift chips: sockets of 80, a ring of six round a centre.
CHIP = 80
SOCKETS = {"c": (472, 330), "n": (472, 150), "ne": (628, 240), "se": (628, 420),
           "s": (472, 510), "sw": (316, 420), "nw": (316, 240)}
RING = ["n", "ne", "se", "s", "sw", "nw"]
CHIP_COLOURS = {"red": (200, 60, 50), "blue": (60, 100, 200), "green": (60, 160, 80)}
# Which socket needs which chip.
MAINS = {"n": "red", "se": "blue", "sw": "green"}

# Stone flap: 5 x 4 cells of 80 from (312, 200).
FLAP_LEFT, FLAP_TOP, FLAP_CELL, FLAP_COLS, FLAP_ROWS = 312, 200, 80, 5, 4
# name: (arrow direction 0 right, 1 up, 2 left, 3 down; None for the fixed stone), colour
STONES = {"stone_a": (0, (190, 140, 70)), "stone_b": (3, (150, 150, 160)),
          "stone_c": (1, (120, 160, 190)), "stone_d": (2, (170, 110, 150)),
          "stone_fixed": (None, (90, 80, 70))}


def doors():
    for key, label, colour in DOORS:
        gallery_door(key, label, colour, 13)


def pipes():
    bg = gallery_room("The Pipe Bench", (60, 70, 84), (28, 32, 40))
    d = ImageDraw.Draw(bg)
    soft_shadow(bg, (212, 200, 812, 520))
    shaded_rect(bg, (212, 200, 812, 520), (110, 96, 78), (80, 68, 54), radius=16,
                outline=(190, 160, 110, 255), width=3)
    d = ImageDraw.Draw(bg)
    # the inlet and the outlet the pipe must join
    d.rectangle([160, 340, 262, 370], fill=(150, 150, 160, 255))
    d.rectangle([782, 340, 880, 370], fill=(150, 150, 160, 255))
    for i, (x, y) in enumerate(PIPE_PLACES):
        d.rounded_rectangle([x - 4, y - 4, x + PIPE_TILE + 4, y + PIPE_TILE + 4], radius=10,
                            fill=(50, 42, 34, 255), outline=(150, 125, 90, 255), width=2)
        mark = "mirror" if i in PIPE_FLIP_H else "upside down" if i in PIPE_FLIP_V else ""
        if mark:
            centred_text(d, (x - 10, y + PIPE_TILE + 8, x + PIPE_TILE + 10, y + PIPE_TILE + 30),
                         mark, font(14), (230, 210, 160, 255))
    centred_text(d, (212, 540, 812, 580), "Lay tiles 1 to 4 from the inlet to the outlet",
                 font(18), (230, 220, 200, 255))
    save_jpg(bg, "locations/pipes_room/bg.jpg")

    for i in range(4):
        tile = new_rgba((PIPE_TILE, PIPE_TILE))
        shaded_rect(tile, (0, 0, PIPE_TILE, PIPE_TILE), (200, 180, 140), (150, 130, 96),
                    radius=8, outline=(90, 70, 40, 255), width=2)
        t = ImageDraw.Draw(tile)
        # the pipe runs across at the middle; each tile bends it up or down a little
        y = PIPE_TILE // 2
        t.rectangle([0, y - 15, PIPE_TILE, y + 15], fill=(120, 124, 136, 255))
        t.rectangle([0, y - 15, PIPE_TILE, y - 9], fill=(180, 184, 196, 255))
        t.text((10, 8), str(i + 1), font=font(26, bold=True), fill=(70, 40, 20, 255))
        # the arrow of the flow, drawn so that it points right on the tile's own place
        t.polygon([(60, y - 6), (60, y + 6), (78, y)], fill=(40, 90, 160, 255))
        if i in PIPE_FLIP_H:
            tile = tile.transpose(0)  # mirrored left-right: the place mirrors it back
        if i in PIPE_FLIP_V:
            tile = tile.transpose(1)  # upside down: the place turns it back
        save_png(tile, f"locations/pipes_room/tile_{i + 1}.png")
    lit = new_rgba((PIPE_TILE, PIPE_TILE))
    ImageDraw.Draw(lit).rounded_rectangle([1, 1, PIPE_TILE - 2, PIPE_TILE - 2], radius=8,
                                          outline=(120, 240, 120, 255), width=5)
    save_png(lit, "locations/pipes_room/tile_lit.png")


def chips():
    bg = gallery_room("The Ring of Sockets", (70, 50, 64),
                         (30, 22, 30))
    soft_shadow(bg, (262, 130, 762, 610))
    shaded_rect(bg, (262, 130, 762, 610), (96, 76, 88), (70, 54, 64), radius=20,
                outline=(190, 150, 170, 255), width=3)
    d = ImageDraw.Draw(bg)
    centre = lambda k: (SOCKETS[k][0] + CHIP // 2, SOCKETS[k][1] + CHIP // 2)
    lines = [(RING[i], RING[(i + 1) % 6]) for i in range(6)] + [("c", k) for k in RING]
    for a, b in lines:
        d.line([centre(a), centre(b)], fill=(160, 130, 120, 255), width=8)
    for key, (x, y) in SOCKETS.items():
        colour = CHIP_COLOURS[MAINS[key]] if key in MAINS else (60, 48, 56)
        d.ellipse([x, y, x + CHIP, y + CHIP], fill=(40, 30, 36, 255),
                  outline=colour + (255,), width=6)
    centred_text(d, (262, 620, 762, 650), "Slide each chip to the socket of its colour",
                 font(18), (230, 215, 225, 255))
    save_jpg(bg, "locations/shift_chips_room/bg.jpg")

    marker = new_rgba((CHIP, CHIP))
    ImageDraw.Draw(marker).ellipse([2, 2, CHIP - 3, CHIP - 3], outline=(250, 230, 120, 255),
                                   width=5)
    save_png(marker, "locations/shift_chips_room/marker.png")
    for name, colour in CHIP_COLOURS.items():
        chip = new_rgba((CHIP, CHIP))
        chip.alpha_composite(radial_glow((CHIP, CHIP), (40, 40), 30, colour))
        c = ImageDraw.Draw(chip)
        light = tuple(min(255, v + 70) for v in colour)
        c.ellipse([12, 12, CHIP - 13, CHIP - 13], fill=colour + (255,), outline=light + (255,),
                  width=3)
        c.ellipse([24, 20, 40, 32], fill=light + (200,))
        save_png(chip, f"locations/shift_chips_room/chip_{name}.png")


def flap():
    bg = gallery_room("The Stone Flaps", (64, 70, 58), (28, 32, 24))
    x1 = FLAP_LEFT + FLAP_COLS * FLAP_CELL
    y1 = FLAP_TOP + FLAP_ROWS * FLAP_CELL
    soft_shadow(bg, (FLAP_LEFT - 20, FLAP_TOP - 20, x1 + 20, y1 + 20))
    shaded_rect(bg, (FLAP_LEFT - 20, FLAP_TOP - 20, x1 + 20, y1 + 20), (110, 104, 88),
                (80, 74, 60), radius=14, outline=(180, 170, 130, 255), width=3)
    d = ImageDraw.Draw(bg)
    for c in range(FLAP_COLS):
        for r in range(FLAP_ROWS):
            x, y = FLAP_LEFT + c * FLAP_CELL, FLAP_TOP + r * FLAP_CELL
            d.rectangle([x + 2, y + 2, x + FLAP_CELL - 3, y + FLAP_CELL - 3],
                        fill=(92, 86, 72, 255), outline=(70, 64, 52, 255), width=2)
    centred_text(d, (212, 560, 812, 600), "Each stone slides only the way its arrow points",
                 font(18), (225, 225, 200, 255))
    save_jpg(bg, "locations/stone_flap_room/bg.jpg")

    arrows = {0: [(56, 40), (40, 28), (40, 52)], 1: [(40, 24), (28, 40), (52, 40)],
              2: [(24, 40), (40, 28), (40, 52)], 3: [(40, 56), (28, 40), (52, 40)]}
    for name, (direction, colour) in STONES.items():
        stone = new_rgba((FLAP_CELL, FLAP_CELL))
        dark = tuple(int(v * 0.65) for v in colour)
        shaded_rect(stone, (6, 6, FLAP_CELL - 6, FLAP_CELL - 6), colour, dark, radius=12,
                    outline=(50, 40, 30, 255), width=2)
        s = ImageDraw.Draw(stone)
        if direction is None:
            s.line([(24, 24), (56, 56)], fill=(30, 24, 20, 255), width=6)
            s.line([(56, 24), (24, 56)], fill=(30, 24, 20, 255), width=6)
        else:
            s.polygon(arrows[direction], fill=(250, 240, 210, 255))
        save_png(stone, f"locations/stone_flap_room/{name}.png")
        if direction is None:
            continue  # the fixed stone stays where it lies: no hole
        hole = new_rgba((FLAP_CELL, FLAP_CELL))
        ImageDraw.Draw(hole).rounded_rectangle([8, 8, FLAP_CELL - 9, FLAP_CELL - 9], radius=12,
                                               fill=(30, 26, 20, 255),
                                               outline=colour + (255,), width=4)
        save_png(hole, f"locations/stone_flap_room/{name}_hole.png")
    glow = new_rgba((FLAP_CELL, FLAP_CELL))
    ImageDraw.Draw(glow).rounded_rectangle([3, 3, FLAP_CELL - 4, FLAP_CELL - 4], radius=14,
                                           outline=(140, 250, 140, 255), width=4)
    save_png(glow, "locations/stone_flap_room/stone_home.png")


def make():
    doors()
    pipes()
    chips()
    flap()
