"""The two moving-piece rooms of the gallery's tenth alcove, and their doors there.

Stones: seven sockets joined by paths (two-way paths plain, one-way paths with an arrow, two
of them bent); three coloured stones belong on the three ringed sockets. Towertop: a tower top
of nine triangles in three rows; the numbered pieces change places by half-turns about their
shared edges. The controller file of the bent paths (locations/stones_room/stones_path_6.xml)
follows BENT below: keep both in step.
"""
from PIL import ImageDraw

from demo_draw import (centred_text, font, new_rgba, radial_glow, save_jpg, save_png, shaded_rect,
                       soft_shadow)
from demo_draw import gallery_room

W, H = 1024, 768
STONES = "locations/stones_room/"
TOWER = "locations/towertop_room/"
# The tenth alcove (second column, third row) and its two doors, side by side.
ALCOVE = (355, 340, 200, 130)
DOORS = [("stones", "Stones", (110, 120, 90), (366, 345)),
         ("towertop", "Tower", (120, 90, 130), (458, 345))]

# Sockets: top-left corners of 90 x 90 boxes; a stone lies exactly on its socket.
CELL = 90
SOCKETS = [(290, 170), (467, 170), (644, 170), (290, 350), (467, 350), (644, 350), (467, 530)]
TWO_WAY = [(0, 1), (1, 2), (0, 3), (1, 4), (2, 5), (4, 6)]
ONE_WAY = [(3, 4), (5, 4)]
# Bent one-way paths: (from, to, control point of the curve between the sockets' corners).
BENT = [(6, 3, (300, 560)), (6, 5, (634, 560))]
STONE_COLOURS = {"red": (200, 70, 60), "green": (70, 160, 90), "blue": (70, 110, 200)}
# Which socket each stone belongs on.
HOMES = {"red": 0, "green": 1, "blue": 2}

# Towertop: pieces of 120 x 104, three rows from (512, 200), centre x of the apex 512.
TW, TH = 120, 104
TOP_X, TOP_Y = 512, 200
PIECE_COLOURS = [(200, 90, 70), (210, 150, 60), (190, 190, 70), (110, 170, 80), (70, 160, 150),
                 (70, 120, 200), (120, 90, 190), (170, 80, 160), (150, 110, 90)]


def triangles():
    """The nine triangles in document order: (box left, box top, apex up)."""
    out = []
    for row in range(3):
        for j in range(2 * row + 1):
            out.append((TOP_X - TW // 2 - row * (TW // 2) + j * (TW // 2), TOP_Y + row * TH,
                        j % 2 == 0))
    return out


def bezier(a, b, c, t):
    return tuple((1 - t) ** 2 * a[i] + 2 * (1 - t) * t * c[i] + t * t * b[i] for i in range(2))


def doors():
    for key, label, colour, _ in DOORS:
        door = new_rgba((86, 120))
        dark = tuple(int(c * 0.6) for c in colour)
        shaded_rect(door, (0, 0, 86, 120), colour, dark, radius=12,
                    outline=(220, 200, 150, 255), width=2)
        d = ImageDraw.Draw(door)
        d.ellipse([68, 60, 76, 68], fill=(230, 200, 120, 255))
        centred_text(d, (0, 12, 86, 42), label, font(15, bold=True), (250, 240, 220, 255))
        # The lower middle (about 30..56 x 90..114) is where the gallery lights the door's
        # green lamp once the room is solved: the stones' dots and the tower keep above it.
        if key == "stones":
            for i, c in enumerate(STONE_COLOURS.values()):
                d.ellipse([12 + 18 * i, 54, 26 + 18 * i, 68], fill=c + (255,))
        else:
            d.polygon([(43, 52), (25, 82), (61, 82)], fill=(210, 150, 60, 255))
            d.polygon([(25, 52), (61, 52), (43, 82)], outline=(240, 230, 200, 255))
        save_png(door, f"locations/gallery/door_{key}.png")


def centre(i):
    x, y = SOCKETS[i]
    return (x + CELL // 2, y + CELL // 2)


def arrow_head(d, a, b, colour):
    """A small head at the middle of the segment a -> b, pointing to b."""
    mx, my = (a[0] + b[0]) / 2, (a[1] + b[1]) / 2
    dx, dy = b[0] - a[0], b[1] - a[1]
    n = (dx * dx + dy * dy) ** 0.5 or 1
    ux, uy = dx / n, dy / n
    tip = (mx + ux * 12, my + uy * 12)
    d.polygon([tip, (mx - ux * 8 - uy * 10, my - uy * 8 + ux * 10),
               (mx - ux * 8 + uy * 10, my - uy * 8 - ux * 10)], fill=colour)


def bent_points(frm, to, control):
    a, b = centre(frm), centre(to)
    c = (control[0] + CELL // 2, control[1] + CELL // 2)
    return [bezier(a, b, c, t / 24) for t in range(25)]


def stones():
    bg = gallery_room("The Stone Paths", (70, 74, 60), (30, 32, 26))
    soft_shadow(bg, (250, 130, 774, 660))
    shaded_rect(bg, (250, 130, 774, 660), (96, 92, 74), (70, 66, 52), radius=20,
                outline=(170, 150, 100, 255), width=3)
    d = ImageDraw.Draw(bg)
    path = (200, 180, 140, 255)
    for a, b in TWO_WAY + ONE_WAY:
        d.line([centre(a), centre(b)], fill=path, width=8)
    for a, b in ONE_WAY:
        arrow_head(d, centre(a), centre(b), (240, 220, 160, 255))
    for frm, to, control in BENT:
        pts = bent_points(frm, to, control)
        d.line(pts, fill=path, width=8, joint="curve")
        arrow_head(d, pts[11], pts[13], (240, 220, 160, 255))
    for i, (x, y) in enumerate(SOCKETS):
        d.ellipse([x + 4, y + 4, x + CELL - 4, y + CELL - 4], fill=(50, 46, 38, 255),
                  outline=(150, 130, 90, 255), width=3)
    for name, i in HOMES.items():
        x, y = SOCKETS[i]
        d.ellipse([x - 2, y - 2, x + CELL + 2, y + CELL + 2], outline=STONE_COLOURS[name] + (255,),
                  width=5)
    centred_text(d, (250, 620, 774, 656), "Bring each stone to the ring of its colour",
                 font(18), (240, 225, 190, 255))
    save_jpg(bg, STONES + "bg.jpg")

    # the sockets' marks: open (a move may end here) and closed
    glow = new_rgba((CELL, CELL))
    glow.alpha_composite(radial_glow((CELL, CELL), (CELL // 2, CELL // 2), 30, (255, 230, 120), 0.9))
    ImageDraw.Draw(glow).ellipse([6, 6, CELL - 6, CELL - 6], outline=(255, 240, 170, 255), width=4)
    save_png(glow, STONES + "socket_open.png")
    closed = new_rgba((CELL, CELL))
    cd = ImageDraw.Draw(closed)
    cd.ellipse([8, 8, CELL - 8, CELL - 8], outline=(20, 18, 14, 200), width=4)
    cd.line([28, 28, CELL - 28, CELL - 28], fill=(20, 18, 14, 200), width=4)
    cd.line([28, CELL - 28, CELL - 28, 28], fill=(20, 18, 14, 200), width=4)
    save_png(closed, STONES + "socket_closed.png")

    # the stones and their selection ring
    for name, colour in STONE_COLOURS.items():
        stone = new_rgba((CELL, CELL))
        stone.alpha_composite(radial_glow((CELL, CELL), (CELL // 2, CELL // 2), 30,
                                          tuple(min(255, c + 60) for c in colour), 0.8))
        sd = ImageDraw.Draw(stone)
        sd.ellipse([12, 12, CELL - 12, CELL - 12], fill=colour + (255,),
                   outline=tuple(int(c * 0.5) for c in colour) + (255,), width=3)
        sd.ellipse([26, 22, 44, 34], fill=(255, 255, 255, 110))
        save_png(stone, STONES + f"stone_{name}.png")
    ring = new_rgba((CELL, CELL))
    ImageDraw.Draw(ring).ellipse([4, 4, CELL - 4, CELL - 4], outline=(255, 230, 90, 255), width=5)
    save_png(ring, STONES + "selection.png")

    # the highlights of the bent paths, cut to their boxes (the room places them there)
    for frm, to, control in BENT:
        layer = new_rgba((W, H))
        ImageDraw.Draw(layer).line(bent_points(frm, to, control), fill=(255, 235, 140, 255),
                                   width=12, joint="curve")
        box = layer.getbbox()
        save_png(layer.crop(box), STONES + f"path_{frm}{to}.png")
        print(f"stones path_{frm}{to}: at {box[0]},{box[1]}")


def triangle_points(up, inset=0):
    if up:
        return [(TW / 2, inset * 2), (inset * 1.7, TH - inset), (TW - inset * 1.7, TH - inset)]
    return [(inset * 1.7, inset), (TW - inset * 1.7, inset), (TW / 2, TH - inset * 2)]


def towertop():
    bg = gallery_room("The Tower Top", (62, 56, 78), (26, 22, 34))
    d = ImageDraw.Draw(bg)
    tri = triangles()
    d.polygon([(TOP_X, TOP_Y - 14), (TOP_X - 3 * TW // 2 - 24, TOP_Y + 3 * TH + 8),
               (TOP_X + 3 * TW // 2 + 24, TOP_Y + 3 * TH + 8)], fill=(44, 38, 54, 255),
              outline=(150, 130, 170, 255))
    for x, y, up in tri:
        d.polygon([(x + px, y + py) for px, py in triangle_points(up, 2)],
                  fill=(30, 26, 38, 255), outline=(90, 80, 110, 255))
    centred_text(d, (212, 560, 812, 600), "Swap neighbours until the numbers run 1 to 9",
                 font(18), (230, 220, 240, 255))
    save_jpg(bg, TOWER + "bg.jpg")
    for n, (x, y, up) in enumerate(tri, start=1):
        colour = PIECE_COLOURS[n - 1]
        piece = new_rgba((TW, TH))
        pd = ImageDraw.Draw(piece)
        pd.polygon(triangle_points(up, 3), fill=colour + (255,),
                   outline=tuple(int(c * 0.55) for c in colour) + (255,), width=3)
        ty = TH * 0.62 if up else TH * 0.38
        centred_text(pd, (0, ty - 18, TW, ty + 18), str(n), font(26, bold=True),
                     (255, 250, 235, 255), shadow=(0, 0, 0, 140))
        if n in (6, 9):
            # underlined, so that a turned 6 does not read as 9
            pd.line([(TW / 2 - 8, ty + 15), (TW / 2 + 8, ty + 15)], fill=(255, 250, 235, 255),
                    width=3)
        save_png(piece, TOWER + f"piece_{n}.png")
        for mark, colour2, width in (("away", (230, 60, 50, 255), 4),
                                     ("sel", (255, 230, 90, 255), 6)):
            img = new_rgba((TW, TH))
            ImageDraw.Draw(img).polygon(triangle_points(up, 5 if mark == "away" else 1),
                                        outline=colour2, width=width)
            save_png(img, TOWER + f"{mark}_{'up' if up else 'down'}.png")


def make():
    doors()
    stones()
    towertop()
