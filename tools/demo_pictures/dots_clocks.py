"""The clock room off the gallery's eleventh alcove and its two puzzles: the dots yard (a field
of hexagonal cells with a prisoner who runs for the border) and the clock works (four cases of
pipes the ball rolls through where their ports meet). Also the door in the alcove."""
from PIL import ImageDraw

from demo_draw import centred_text, font, new_rgba, save_jpg, save_png, shaded_rect
from demo_draw import gallery_room

W, H = 1024, 768
# The alcove's box (the eleventh: third column, third row).
ALCOVE = (570, 340, 200, 130)

# Dots: cells of 60 x 52, columns 50 apart, the field's origin on the screen.
CELL_W, CELL_H, COLUMN = 60, 52, 50
FIELD = (287, 110)

# Clocks: four cases of 180 from x = 112, 200 apart; ports on three rows.
CASE_X = [112 + 200 * k for k in range(4)]
CASE_W = 180
ROW_Y = [250, 350, 450]
# Per case, per block: (entry row, exit row).
BLOCKS = [[(1, 0)], [(1, 1), (0, 2), (2, 0)], [(0, 1), (2, 1)], [(2, 1), (1, 1)]]


def link_points(case, entry, exit_):
    """The ball's way through a case: five points, the middle one half-way."""
    x0 = CASE_X[case]
    ya, yb = ROW_Y[entry], ROW_Y[exit_]
    return [(x0, ya), (x0 + 45, ya), (x0 + 90, (ya + yb) // 2), (x0 + 135, yb),
            (x0 + CASE_W, yb)]


def hexagon(colour, outline):
    img = new_rgba((CELL_W, CELL_H))
    d = ImageDraw.Draw(img)
    pts = [(15, 1), (45, 1), (59, 26), (45, 51), (15, 51), (1, 26)]
    d.polygon(pts, fill=colour, outline=outline)
    d.line(pts + [pts[0]], fill=outline, width=2)
    return img


def door():
    img = new_rgba((90, 110))
    shaded_rect(img, (0, 0, 90, 110), (120, 100, 60), (70, 56, 34), radius=12,
                outline=(230, 200, 130, 255), width=2)
    d = ImageDraw.Draw(img)
    # The clock and the name keep above the lower middle (about 36..54 x 90..108), where the
    # gallery lights the door's green lamp once the room is solved.
    d.ellipse([28, 10, 62, 44], fill=(240, 230, 200, 255), outline=(90, 70, 40, 255), width=3)
    d.line([45, 27, 45, 16], fill=(60, 40, 20, 255), width=3)
    d.line([45, 27, 54, 31], fill=(60, 40, 20, 255), width=3)
    centred_text(d, (0, 50, 90, 80), "Clocks", font(15, bold=True), (250, 240, 220, 255))
    save_png(img, "locations/gallery/door_clock_room.png")


def hub():
    bg = gallery_room("The Clock Room", (70, 60, 50), (30, 26, 22))
    d = ImageDraw.Draw(bg)
    for box, label, colour in [((200, 220, 420, 560), "Dots Yard", (80, 120, 80)),
                               ((604, 220, 824, 560), "Clock Works", (130, 100, 60))]:
        shaded_rect(bg, box, colour, tuple(int(c * 0.5) for c in colour), radius=16,
                    outline=(230, 210, 160, 255), width=3)
        d = ImageDraw.Draw(bg)
        centred_text(d, (box[0], box[1] + 20, box[2], box[1] + 70), label, font(24, bold=True),
                     (250, 240, 220, 255), shadow=(0, 0, 0, 140))
    save_jpg(bg, "locations/clock_room/bg.jpg")
    for name in ("done_dots", "done_clocks"):
        lamp = new_rgba((40, 40))
        ImageDraw.Draw(lamp).ellipse([2, 2, 38, 38], fill=(90, 220, 110, 255),
                                     outline=(30, 90, 40, 255), width=3)
        save_png(lamp, f"locations/clock_room/{name}.png")


def dots():
    bg = gallery_room("The Dots Yard", (50, 70, 50), (20, 30, 22), back_text="back to the clock room")
    d = ImageDraw.Draw(bg)
    centred_text(d, (0, 600, W, 640), "Block cells so the prisoner cannot reach the edge",
                 font(18), (220, 230, 200, 255))
    save_jpg(bg, "locations/dots_yard/bg.jpg")
    save_png(hexagon((170, 190, 140, 255), (60, 80, 50, 255)), "locations/dots_yard/hex.png")
    save_png(hexagon((80, 60, 50, 255), (30, 20, 15, 255)), "locations/dots_yard/hex_blocked.png")
    prisoner = new_rgba((CELL_W, CELL_H))
    pd = ImageDraw.Draw(prisoner)
    pd.ellipse([16, 8, 44, 46], fill=(220, 120, 40, 255), outline=(90, 40, 10, 255), width=3)
    pd.ellipse([23, 18, 29, 24], fill=(20, 20, 20, 255))
    pd.ellipse([31, 18, 37, 24], fill=(20, 20, 20, 255))
    save_png(prisoner, "locations/dots_yard/prisoner.png")


def clocks():
    bg = gallery_room("The Clock Works", (60, 56, 70), (24, 22, 30), back_text="back to the clock room")
    d = ImageDraw.Draw(bg)
    for k, x in enumerate(CASE_X):
        shaded_rect(bg, (x, 200, x + CASE_W, 500), (90, 80, 100), (50, 44, 58), radius=10,
                    outline=(200, 180, 220, 255), width=2)
        d = ImageDraw.Draw(bg)
        for y in ROW_Y:
            d.ellipse([x - 6, y - 6, x + 6, y + 6], fill=(200, 190, 150, 255))
            d.ellipse([x + CASE_W - 6, y - 6, x + CASE_W + 6, y + 6], fill=(200, 190, 150, 255))
        if k > 0:
            # arrows above and below the case (the first case is fixed)
            d.polygon([(x + 90, 150), (x + 60, 190), (x + 120, 190)], fill=(220, 200, 120, 255))
            d.polygon([(x + 90, 550), (x + 60, 510), (x + 120, 510)], fill=(220, 200, 120, 255))
    centred_text(d, (0, 600, W, 640), "Turn the cases with the arrows, click a case to send the ball",
                 font(18), (220, 210, 230, 255))
    save_jpg(bg, "locations/clock_works/bg.jpg")
    for k, blocks in enumerate(BLOCKS):
        for b, (entry, exit_) in enumerate(blocks):
            img = new_rgba((CASE_W, 300))
            pts = [(x - CASE_X[k], y - 200) for x, y in link_points(k, entry, exit_)]
            ImageDraw.Draw(img).line(pts, fill=(230, 200, 90, 255), width=12, joint="curve")
            save_png(img, f"locations/clock_works/pipe_{k}_{b}.png")
    ball = new_rgba((24, 24))
    ImageDraw.Draw(ball).ellipse([1, 1, 23, 23], fill=(200, 60, 60, 255),
                                 outline=(80, 20, 20, 255), width=2)
    save_png(ball, "locations/clock_works/ball.png")
    flash = new_rgba((24, 300))
    ImageDraw.Draw(flash).rectangle([8, 0, 16, 300], fill=(255, 250, 200, 200))
    save_png(flash, "locations/clock_works/junction.png")


def make():
    door()
    hub()
    dots()
    clocks()
