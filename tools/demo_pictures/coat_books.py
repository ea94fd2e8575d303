"""Three puzzle rooms of the gallery's twelfth alcove: the heraldry room (a shield of four places
with their emblems, each place with the rune of its own emblem cut faintly into it, and a
loupe whose lens shows the rune hidden in each emblem), the spring room
(weights on springs under chains, pressed down by a lever) and the bookshelf (six books to put
in order, swapping neighbours). Also the three small doors that hang in the alcove and the
star emblem's inventory icon."""
import math

from PIL import ImageDraw

from demo_draw import centred_text, font, new_rgba, save_jpg, save_png, shaded_rect
from demo_draw import gallery_room

W, H = 1024, 768
# The alcove's box (the twelfth: fourth column, third row).
ALCOVE = (785, 340, 200, 130)
DOORS = [("heraldry", "Arms", (150, 60, 60)), ("springs", "Springs", (90, 110, 130)),
         ("books", "Books", (110, 80, 50))]

# Heraldry: four places of 140 in a 2 x 2 shield.
EMBLEM = 140
SHIELD_PLACES = {"place_tl": (352, 180), "place_tr": (532, 180), "place_bl": (352, 360),
                 "place_br": (532, 360)}
EMBLEMS = {"emblem_lion": (180, 60, 50), "emblem_eagle": (60, 90, 170),
           "emblem_tower": (70, 140, 80), "emblem_star": (200, 160, 50)}
LOUPE, LENS = 120, 100

# Springs: three weights of 110 on a row, each over its spring and under its chain.
WEIGHT = 110
SPRING_PLACES = [(262, 380), (457, 380), (652, 380)]
WEIGHTS = {"weight_a": (170, 80, 60), "weight_b": (80, 120, 170), "weight_c": (90, 150, 90)}

# Books: six of 70 x 200 standing on a shelf from x = 232, 95 apart.
BOOK_W, BOOK_H = 70, 200
BOOK_COLOURS = [(150, 50, 50), (60, 90, 150), (70, 130, 70), (150, 120, 50), (110, 60, 130),
                (60, 130, 130)]


# Where each emblem belongs: its home place on the shield.
HOME = {"emblem_lion": "place_tl", "emblem_eagle": "place_tr", "emblem_tower": "place_bl",
        "emblem_star": "place_br"}


def figure(d, kind, c):
    """The emblem's beast or sign in one colour, centred in a 140 box."""
    if kind == "eagle":
        d.polygon([(70, 34), (80, 50), (74, 100), (66, 100), (60, 50)], fill=c)      # body
        d.ellipse([60, 24, 80, 44], fill=c)                                         # head
        d.polygon([(80, 38), (90, 42), (80, 46)], fill=c)                           # beak
        for sx in (1, -1):                                                          # wings
            d.polygon([(70 + sx * 6, 52), (70 + sx * 54, 30), (70 + sx * 48, 50),
                       (70 + sx * 56, 56), (70 + sx * 40, 70), (70 + sx * 46, 78),
                       (70 + sx * 8, 74)], fill=c)
        d.polygon([(62, 98), (70, 118), (78, 98)], fill=c)                          # tail
    elif kind == "lion":
        d.ellipse([26, 30, 70, 74], fill=c)                                         # mane
        d.ellipse([54, 52, 112, 92], fill=c)                                        # body
        for x in (58, 72, 92, 104):                                                 # legs
            d.rectangle([x - 4, 84, x + 4, 112], fill=c)
        d.line([110, 70, 122, 50, 116, 38], fill=c, width=5)                        # tail
        d.ellipse([110, 30, 122, 42], fill=c)
    elif kind == "tower":
        d.rectangle([42, 44, 98, 116], fill=c)
        for x in (42, 62, 82):                                                      # battlements
            d.rectangle([x, 28, x + 16, 44], fill=c)
    elif kind == "star":
        pts = []
        for k in range(10):
            r = 48 if k % 2 == 0 else 20
            a = -math.pi / 2 + k * math.pi / 5
            pts.append((70 + r * math.cos(a), 74 + r * math.sin(a)))
        d.polygon(pts, fill=c)


def emblem(colour, kind):
    img = new_rgba((EMBLEM, EMBLEM))
    shaded_rect(img, (6, 6, EMBLEM - 6, EMBLEM - 6), tuple(min(255, c + 50) for c in colour),
                colour, radius=18, outline=(235, 215, 150, 255), width=4)
    d = ImageDraw.Draw(img)
    shade = tuple(int(c * 0.45) for c in colour) + (255,)
    if kind == "tower":
        figure(d, kind, (250, 240, 210, 255))
        d.rectangle([62, 88, 78, 116], fill=shade)                                  # the door
        d.rectangle([66, 56, 74, 70], fill=shade)                                   # a window
    else:
        figure(d, kind, (250, 240, 210, 255))
    return img


def rune_lines(d, seed, c, width):
    """A rune: a stave with two strokes at its own angle and a ring on top; each seed its own."""
    cx, cy = EMBLEM // 2, EMBLEM // 2
    d.line([cx, 18, cx, EMBLEM - 18], fill=c, width=width + 2)
    angle = seed * 0.9
    for k in range(2):
        a = angle + k * math.pi
        d.line([cx, cy, cx + 44 * math.cos(a), cy - 44 * math.sin(a)], fill=c, width=width)
    d.ellipse([cx - 14, 20, cx + 14, 48], outline=c, width=width - 1)


def rune(seed):
    """The hidden layer: a glowing rune; its alpha is the mask the loupe reveals."""
    img = new_rgba((EMBLEM, EMBLEM))
    rune_lines(ImageDraw.Draw(img), seed, (120, 255, 240, 255), 7)
    return img


def place_slot(seed):
    """An empty place on the shield, the rune of the emblem that belongs there cut faintly
    into it: the loupe shows the same rune in the emblem, so the player can match them."""
    slot = new_rgba((EMBLEM, EMBLEM))
    shaded_rect(slot, (4, 4, EMBLEM - 4, EMBLEM - 4), (70, 56, 44), (50, 40, 32), radius=18,
                outline=(160, 130, 90, 255), width=2)
    rune_lines(ImageDraw.Draw(slot), seed, (110, 150, 140, 255), 5)
    return slot


def make_heraldry():
    bg = gallery_room("Heraldry", (60, 40, 40), (30, 20, 22))
    d = ImageDraw.Draw(bg)
    # the shield behind the places
    d.polygon([(332, 160), (692, 160), (692, 440), (512, 560), (332, 440)],
              fill=(90, 70, 50, 255), outline=(220, 190, 120, 255))
    centred_text(d, (700, 560, 1000, 600), "Look closer with the loupe", font(18),
                 (220, 200, 160, 255))
    save_jpg(bg, "locations/heraldry_room/bg.jpg")
    for i, (name, colour) in enumerate(EMBLEMS.items()):
        kind = name.split("_")[1]
        save_png(emblem(colour, kind), "locations/heraldry_room/%s.png" % name)
        save_png(rune(i + 1), "locations/heraldry_room/rune_%s.png" % kind)
        save_png(place_slot(i + 1), "locations/heraldry_room/slot_%s.png" % HOME[name][6:])
    # the loupe: a brass ring; its lens is faint glass inside, transparent black outside
    ring = new_rgba((LOUPE, LOUPE))
    rd = ImageDraw.Draw(ring)
    rd.ellipse([2, 2, LOUPE - 2, LOUPE - 2], outline=(200, 160, 80, 255), width=8)
    rd.line([LOUPE - 20, LOUPE - 20, LOUPE - 2, LOUPE - 2], fill=(120, 80, 40, 255), width=10)
    save_png(ring, "locations/heraldry_room/loupe_ring.png")
    lens = new_rgba((LENS, LENS))
    ImageDraw.Draw(lens).ellipse([0, 0, LENS - 1, LENS - 1], fill=(255, 255, 255, 36))
    save_png(lens, "locations/heraldry_room/loupe_lens.png")
    # the star waiting on the lectern, and its inventory icon
    save_png(emblem(EMBLEMS["emblem_star"], "star").resize((70, 70)),
             "locations/heraldry_room/star_pickup.png")
    save_png(emblem(EMBLEMS["emblem_star"], "star").resize((44, 44)),
             "gui/inventory/emblem_star.png")


def make_springs():
    bg = gallery_room("Spring room", (40, 50, 60), (20, 26, 32))
    d = ImageDraw.Draw(bg)
    for x, y in SPRING_PLACES:
        # the spring under each place
        for k in range(6):
            yy = y + WEIGHT + 10 + k * 14
            d.line([x + 20, yy, x + WEIGHT - 20, yy + 7], fill=(170, 170, 180, 255), width=4)
        d.rectangle([x, y + WEIGHT + 96, x + WEIGHT, y + WEIGHT + 106], fill=(90, 90, 100, 255))
    save_jpg(bg, "locations/spring_room/bg.jpg")
    for name, colour in WEIGHTS.items():
        img = new_rgba((WEIGHT, WEIGHT))
        shaded_rect(img, (4, 4, WEIGHT - 4, WEIGHT - 4), tuple(min(255, c + 50) for c in colour),
                    colour, radius=12, outline=(230, 230, 240, 255), width=3)
        centred_text(ImageDraw.Draw(img), (0, 25, WEIGHT, 85), name[-1].upper(),
                     font(44, bold=True), (250, 250, 250, 255))
        save_png(img, "locations/spring_room/%s.png" % name)
    chain = new_rgba((20, 240))
    cd = ImageDraw.Draw(chain)
    for k in range(12):
        cd.ellipse([2, k * 20, 18, k * 20 + 22], outline=(190, 190, 200, 255), width=3)
    save_png(chain, "locations/spring_room/chain.png")
    # The place of a weight: the cup on top of its spring, which shows while the weight is
    # carried. It lies inside the weight's picture, lifted or sunk onto the spring, so no
    # outline is left around the weight.
    slot = new_rgba((WEIGHT, WEIGHT))
    sd = ImageDraw.Draw(slot)
    sd.rounded_rectangle([18, 98, WEIGHT - 18, 105], radius=3, fill=(120, 130, 150, 255))
    for x in (18, WEIGHT - 25):
        sd.rounded_rectangle([x, 84, x + 7, 105], radius=3, fill=(120, 130, 150, 255))
    save_png(slot, "locations/spring_room/slot.png")
    lever = new_rgba((80, 160))
    shaded_rect(lever, (30, 20, 50, 150), (150, 150, 160), (90, 90, 100), radius=6)
    ImageDraw.Draw(lever).ellipse([20, 0, 60, 40], fill=(200, 60, 50, 255))
    save_png(lever, "locations/spring_room/lever.png")


def make_books():
    bg = gallery_room("Bookshelf", (58, 44, 34), (30, 22, 18))
    d = ImageDraw.Draw(bg)
    d.rectangle([200, 500, 824, 524], fill=(100, 70, 40, 255), outline=(60, 40, 20, 255))
    centred_text(d, (0, 560, W, 600), "Put the books in the order of their numbers", font(18),
                 (220, 200, 160, 255))
    save_jpg(bg, "locations/bookshelf_room/bg.jpg")
    for i, colour in enumerate(BOOK_COLOURS):
        img = new_rgba((BOOK_W, BOOK_H))
        shaded_rect(img, (2, 2, BOOK_W - 2, BOOK_H - 2), tuple(min(255, c + 40) for c in colour),
                    colour, radius=6, outline=(220, 200, 150, 255), width=2)
        save_png(img, "locations/bookshelf_room/book_%d.png" % i)
        # The number on a picture of its own: a book in place is tinted darker (its first
        # graphics), its number stays bright.
        number = new_rgba((BOOK_W, BOOK_H))
        centred_text(ImageDraw.Draw(number), (0, 70, BOOK_W, 130), str(i + 1),
                     font(36, bold=True), (250, 240, 210, 255), shadow=(0, 0, 0, 150))
        save_png(number, "locations/bookshelf_room/book_%d_number.png" % i)
    pick = new_rgba((BOOK_W, BOOK_H))
    ImageDraw.Draw(pick).rounded_rectangle([0, 0, BOOK_W - 1, BOOK_H - 1], radius=8,
                                           outline=(255, 240, 120, 255), width=5)
    save_png(pick, "locations/bookshelf_room/book_pick.png")
    for name, colour in (("mark_wrong", (220, 60, 50)), ("mark_right", (80, 220, 90))):
        img = new_rgba((24, 24))
        ImageDraw.Draw(img).ellipse([2, 2, 21, 21], fill=colour + (255,), outline=(30, 30, 30, 255))
        save_png(img, "locations/bookshelf_room/%s.png" % name)


def make_doors():
    for key, label, colour in DOORS:
        door = new_rgba((60, 110))
        shaded_rect(door, (0, 0, 60, 110), tuple(min(255, c + 40) for c in colour), colour,
                    radius=8, outline=(220, 200, 150, 255), width=2)
        centred_text(ImageDraw.Draw(door), (0, 10, 60, 40), label, font(12, bold=True),
                     (245, 235, 210, 255))
        save_png(door, "locations/gallery/door_%s.png" % key)


def make():
    make_heraldry()
    make_springs()
    make_books()
    make_doors()
