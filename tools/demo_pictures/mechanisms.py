"""Three mechanism rooms of the gallery's thirteenth alcove: the dumbbells (sinkers of different
weights laid on three shelves that sink, then a crank), the ship (a route of N, S, E and W
sailed across a sea of rocks to a harbour) and the beam (balls sent onto a plate in a relay).
Also the three small doors that hang in the alcove."""
import math

from PIL import ImageDraw

from demo_draw import (centred_text, font, new_rgba, save_jpg, save_png, shaded_rect,
                       soft_glow)
from demo_draw import gallery_door, gallery_room

W, H = 1024, 768
# The alcove's box (the thirteenth: first column, fourth row).
ALCOVE = (140, 488, 200, 130)
DOORS = [("dumbbells", "Weights", (120, 100, 70)), ("ship", "Ship", (60, 110, 160)),
         ("beam", "Beam", (150, 90, 60))]

# Dumbbells: nine sinkers in a rack of slots along y 560; shelves are 130 wide, centred.
SINKER_W, SINKER_H = 50, 60
SLOT_W, SLOT_H = 70, 16
SLOTS = {n: (130 + (n - 1) * 84, 560) for n in range(1, 10)}
SHELF_W, SHELF_H = 130, 14

# Ship: 6 x 5 cells of 100 x 90; cell (x, y) is centred at OFFSET + (x * 100, y * 90).
SEA_COLS, SEA_ROWS, CELL_W, CELL_H = 6, 5, 100, 90
SEA_OFFSET = (230, 170)
ROCKS = [(1, 4), (1, 2), (2, 3), (3, 0), (3, 2), (4, 4), (5, 2)]
HARBOUR = (5, 0)

# Beam: the plate's centre and the balls' rest spots.
PLATE = (512, 400)
PLATE_W = 200
BALL = 56
BALL_COLOURS = {1: (200, 70, 60), 2: (70, 130, 200), 3: (80, 170, 90)}


def room_background(title, top, bottom):
    # The title clears the message banner that slides over the screen's top edge (about 26
    # high) and the Menu button under it.
    return gallery_room(title, top, bottom, title_box=(0, 30, W, 76), title_size=30)


def doors():
    for key, label, colour in DOORS:
        gallery_door(key, label, colour, 11)


def button(size, label, colour, path, size_font=18):
    img = new_rgba(size)
    dark = tuple(int(c * 0.55) for c in colour)
    shaded_rect(img, (0, 0) + size, colour, dark, radius=10, outline=(235, 220, 170, 255),
                width=2)
    centred_text(ImageDraw.Draw(img), (0, 0) + size, label, font(size_font, bold=True),
                 (255, 245, 225, 255), shadow=(0, 0, 0, 140))
    save_png(img, path)


def cogwheel(radius, colour, path):
    size = radius * 2 + 4
    img = new_rgba((size, size))
    d = ImageDraw.Draw(img)
    c = size / 2
    teeth = max(8, radius // 5)
    points = []
    for i in range(teeth * 2):
        a = math.pi * i / teeth
        r = radius if i % 2 == 0 else radius - 7
        points.append((c + r * math.cos(a), c + r * math.sin(a)))
    d.polygon(points, fill=colour + (255,), outline=(40, 30, 20, 255))
    d.ellipse([c - radius * 0.55, c - radius * 0.55, c + radius * 0.55, c + radius * 0.55],
              outline=(60, 45, 30, 255), width=3)
    d.ellipse([c - 5, c - 5, c + 5, c + 5], fill=(40, 30, 20, 255))
    # a spoke, so that the turn shows
    d.line([c, c, c + radius - 9, c], fill=(60, 45, 30, 255), width=4)
    save_png(img, path)


def dumbbells():
    base = "locations/dumbbells_room"
    bg = room_background("The weights", (64, 56, 50), (34, 30, 28))
    d = ImageDraw.Draw(bg)
    # The clue on a note at the left: it names the three weights without giving them away
    # (shelf 1 holds 5; shelf 2 twice shelf 3, and 5 + 3 x shelf 3 = 17: 8 and 4).
    note = (70, 110, 400, 240)
    shaded_rect(bg, note, (226, 210, 170), (196, 176, 130), radius=8, outline=(120, 90, 50, 255),
                width=2)
    d = ImageDraw.Draw(bg)
    for i, line in enumerate(("Shelf 1 holds half of ten.", "Shelf 2 holds twice shelf 3.",
                              "All three weigh 17.")):
        centred_text(d, (note[0], note[1] + 14 + 36 * i, note[2], note[1] + 46 + 36 * i), line,
                     font(19, bold=i == 2), (70, 46, 24, 255))
    # the rack's board and the shelves' posts
    d.rectangle([110, 576, 900, 590], fill=(90, 64, 40, 255))
    for x in (529, 694, 872):
        d.rectangle([x - 4, 136, x + 4, 240], fill=(70, 60, 56, 255))
    save_jpg(bg, f"{base}/bg.jpg")

    shelf = new_rgba((SHELF_W, SHELF_H))
    shaded_rect(shelf, (0, 0, SHELF_W, SHELF_H), (170, 130, 80), (110, 80, 46), radius=4,
                outline=(60, 40, 20, 255), width=1)
    save_png(shelf, f"{base}/shelf.png")
    slot = new_rgba((SLOT_W, SLOT_H))
    shaded_rect(slot, (0, 0, SLOT_W, SLOT_H), (110, 100, 90), (60, 54, 50), radius=6,
                outline=(30, 26, 24, 255), width=1)
    save_png(slot, f"{base}/slot.png")
    for n in range(1, 10):
        s = new_rgba((SINKER_W, SINKER_H))
        grey = 150 - n * 8
        shaded_rect(s, (4, 10, SINKER_W - 4, SINKER_H), (grey + 40, grey + 40, grey + 50),
                    (grey - 20, grey - 20, grey - 10), radius=8, outline=(30, 30, 36, 255),
                    width=2)
        sd = ImageDraw.Draw(s)
        sd.rounded_rectangle([17, 0, 33, 14], radius=6, outline=(60, 60, 70, 255), width=4)
        centred_text(sd, (4, 14, SINKER_W - 4, SINKER_H), str(n), font(22, bold=True),
                     (255, 240, 200, 255), shadow=(0, 0, 0, 180))
        save_png(s, f"{base}/sinker_{n}.png")
    # the levers and arms that follow shelf 1
    for name, size, colour in (("device_1", (24, 90), (120, 110, 100)),
                               ("device_2", (60, 18), (140, 120, 90)),
                               ("device_4_", (110, 16), (150, 110, 70)),
                               ("device_5", (90, 20), (130, 100, 80))):
        img = new_rgba(size)
        shaded_rect(img, (0, 0) + size, colour, tuple(int(c * 0.6) for c in colour), radius=6,
                    outline=(40, 30, 20, 255), width=1)
        save_png(img, f"{base}/{name}.png")
    cogwheel(40, (170, 140, 70), f"{base}/cog_big.png")
    cogwheel(28, (150, 150, 160), f"{base}/cog_small.png")
    # the solved shelf's light: it fades out inside its picture, which is drawn whole over
    # the shelf
    save_png(soft_glow((140, 80), (255, 220, 120), 0.9), f"{base}/shelf_glow.png")
    button((130, 50), "Crank", (150, 100, 50), f"{base}/crank.png")


def ship():
    base = "locations/ship_room"
    bg = room_background("The ship: plan a route to the harbour", (40, 60, 80), (20, 30, 44))
    d = ImageDraw.Draw(bg)
    ox, oy = SEA_OFFSET
    left, top = ox - CELL_W // 2, oy - CELL_H // 2
    d.rectangle([left, top, left + SEA_COLS * CELL_W, top + SEA_ROWS * CELL_H],
                fill=(40, 90, 140, 255))
    for x in range(SEA_COLS + 1):
        d.line([left + x * CELL_W, top, left + x * CELL_W, top + SEA_ROWS * CELL_H],
               fill=(80, 130, 180, 255), width=1)
    for y in range(SEA_ROWS + 1):
        d.line([left, top + y * CELL_H, left + SEA_COLS * CELL_W, top + y * CELL_H],
               fill=(80, 130, 180, 255), width=1)
    for x, y in ROCKS:
        cx, cy = ox + x * CELL_W, oy + y * CELL_H
        d.polygon([(cx - 34, cy + 26), (cx - 14, cy - 28), (cx + 8, cy - 12), (cx + 20, cy - 32),
                   (cx + 36, cy + 26)], fill=(90, 84, 78, 255), outline=(40, 36, 32, 255))
    hx, hy = ox + HARBOUR[0] * CELL_W, oy + HARBOUR[1] * CELL_H
    # the quay fills the cell; its name stands on a sign above the sea, where the moored ship
    # (70 long, turned along the way it came in) never covers it
    d.rectangle([hx - 46, hy - 42, hx + 46, hy + 42], fill=(150, 120, 80, 255),
                outline=(230, 200, 140, 255), width=3)
    d.rounded_rectangle([hx - 46, top - 24, hx + 46, top - 3], radius=5, fill=(150, 120, 80, 255),
                        outline=(230, 200, 140, 255), width=2)
    centred_text(d, (hx - 46, top - 24, hx + 46, top - 3), "Harbour", font(14, bold=True),
                 (255, 240, 210, 255))
    # the route's box
    d.rounded_rectangle([850, 150, 1004, 200], radius=8, fill=(20, 26, 36, 255),
                        outline=(140, 170, 200, 255), width=2)
    centred_text(d, (850, 124, 1004, 148), "Route", font(16, bold=True), (220, 230, 240, 255))
    save_jpg(bg, f"{base}/bg.jpg")

    hull = new_rgba((70, 44))
    hd = ImageDraw.Draw(hull)
    hd.polygon([(2, 12), (52, 12), (68, 22), (52, 32), (2, 32)], fill=(150, 90, 50, 255),
               outline=(60, 30, 14, 255))
    hd.rectangle([18, 4, 24, 40], fill=(240, 235, 220, 255))
    hd.polygon([(26, 4), (44, 20), (26, 20)], fill=(250, 250, 245, 255))
    save_png(hull, f"{base}/ship.png")
    crash = new_rgba((90, 90))
    cd = ImageDraw.Draw(crash)
    for i in range(8):
        a = math.pi * i / 4
        cd.line([45, 45, 45 + 40 * math.cos(a), 45 + 40 * math.sin(a)], fill=(255, 200, 60, 255),
                width=5)
    save_png(crash, f"{base}/crash.png")
    for letter in "NSEW":
        button((60, 60), letter, (60, 100, 140), f"{base}/btn_{letter.lower()}.png", 26)
    button((150, 50), "Sail", (60, 130, 80), f"{base}/travel.png")
    button((150, 50), "Start again", (120, 90, 60), f"{base}/reset.png")


def beam():
    base = "locations/beam_room"
    bg = room_background("The beam: put ball 1 on the plate, then press Go", (56, 44, 60),
                         (28, 22, 32))
    d = ImageDraw.Draw(bg)
    px, py = PLATE
    d.rectangle([px - 6, py + 20, px + 6, py + 180], fill=(90, 80, 70, 255))
    d.rectangle([px - 260, py + 180, px + 260, py + 196], fill=(110, 90, 70, 255))
    for k in (1, 2, 3):
        rx = 260 + (k - 1) * 250
        d.ellipse([rx - 34, 600 - 8, rx + 34, 600 + 38], fill=(40, 32, 44, 255))
    save_jpg(bg, f"{base}/bg.jpg")
    # wide enough for the three balls side by side (56 each), none over the edge
    plate = new_rgba((PLATE_W, 40))
    shaded_rect(plate, (0, 0, PLATE_W, 40), (200, 180, 120), (130, 110, 70), radius=18,
                outline=(60, 50, 30, 255), width=2)
    save_png(plate, f"{base}/plate.png")
    for k, colour in BALL_COLOURS.items():
        ball = new_rgba((BALL, BALL))
        bd = ImageDraw.Draw(ball)
        bd.ellipse([1, 1, BALL - 2, BALL - 2], fill=colour + (255,), outline=(30, 20, 20, 255),
                   width=2)
        bd.ellipse([12, 10, 24, 20], fill=(255, 255, 255, 150))
        centred_text(bd, (0, 0, BALL, BALL), str(k), font(22, bold=True), (255, 250, 240, 255),
                     shadow=(0, 0, 0, 160))
        save_png(ball, f"{base}/ball_{k}.png")
    button((140, 60), "Go", (170, 60, 50), f"{base}/go.png", 26)
    lamp = new_rgba((40, 40))
    ImageDraw.Draw(lamp).ellipse([4, 4, 36, 36], fill=(120, 230, 120, 255),
                                 outline=(30, 60, 30, 255), width=2)
    save_png(lamp, f"{base}/lamp.png")


def make():
    doors()
    dumbbells()
    ship()
    beam()
