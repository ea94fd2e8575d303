"""The swap match-three room off the gallery (alcove 8): its background, five chips and the key
item, the cell artwork (two centre slabs, edges, outer and inner corners), the ice and dirt
overlays, the selection marks, the hint arrow and button, the gallery plaque, and the level's
form picture, where each pixel is one cell (red: plain 255, ice 160, cracked ice 40; blue:
dirt 230, double dirt 150; black: a hole)."""
import math

from PIL import Image, ImageDraw

from demo_draw import centred_text, font, new_rgba, save_jpg, save_png, shaded_rect, vertical_gradient
from demo_draw import gallery_mat

W, H = 1024, 768
CELL = 56
EDGE = 8
FOLDER = "locations/match3swap"
# The level: '.' hole, 'P' plain, 'I' ice, 'C' cracked ice, 'D' dirt, 'E' double dirt.
FORM = ["..PPPPPP",
        ".PPPIPPP",
        "PPPCP.PP",
        "PPPPPDPP",
        "PIPPPPCP",
        "PPDEPPPP",
        "PPPPPPPP"]
FORM_COLOURS = {".": (0, 0, 0), "P": (255, 255, 255), "I": (160, 0, 0), "C": (40, 0, 0),
                "D": (0, 0, 230), "E": (0, 0, 150)}
# The board's top left on the screen (the game field's position).
BOARD = (288, 120)
CHIPS = [("ruby", (220, 50, 60)), ("emerald", (50, 180, 90)), ("sapphire", (60, 110, 230)),
         ("topaz", (240, 190, 40)), ("amethyst", (160, 80, 210))]


def form_picture():
    img = Image.new("RGBA", (len(FORM[0]), len(FORM)))
    for y, row in enumerate(FORM):
        for x, c in enumerate(row):
            img.putpixel((x, y), FORM_COLOURS[c] + (255,))
    save_png(img, f"{FOLDER}/form.png")


def gem(colour, shape):
    img = new_rgba((CELL, CELL))
    d = ImageDraw.Draw(img)
    c = CELL / 2
    r = 21
    light = tuple(min(255, v + 90) for v in colour)
    dark = tuple(max(0, v - 70) for v in colour)
    if shape == 0:
        pts = [(c, c - r), (c + r, c), (c, c + r), (c - r, c)]
    elif shape == 1:
        pts = [(c - r + 3, c - r + 3), (c + r - 3, c - r + 3), (c + r - 3, c + r - 3),
               (c - r + 3, c + r - 3)]
    elif shape == 2:
        pts = [(c, c - r), (c + r, c + r - 4), (c - r, c + r - 4)]
    elif shape == 3:
        pts = [(c + r * math.cos(a), c + r * math.sin(a)) for a in
               [math.pi / 6 + k * math.pi / 3 for k in range(6)]]
    else:
        pts = None
    if pts:
        d.polygon(pts, fill=dark + (255,))
        inner = [(c + (x - c) * 0.78, c + (y - c) * 0.78 - 1) for x, y in pts]
        d.polygon(inner, fill=colour + (255,))
        d.polygon(pts, outline=(255, 255, 255, 170))
    else:
        d.ellipse([c - r, c - r, c + r, c + r], fill=dark + (255,))
        d.ellipse([c - r + 4, c - r + 3, c + r - 4, c + r - 5], fill=colour + (255,))
        d.ellipse([c - r, c - r, c + r, c + r], outline=(255, 255, 255, 170))
    d.ellipse([c - 9, c - 13, c - 1, c - 6], fill=light + (220,))
    return img


def key_item():
    img = new_rgba((CELL, CELL))
    d = ImageDraw.Draw(img)
    d.ellipse([8, 14, 30, 36], fill=(205, 160, 60, 255), outline=(255, 230, 150, 255), width=2)
    d.ellipse([14, 20, 24, 30], fill=(0, 0, 0, 0))
    d.rectangle([28, 22, 50, 28], fill=(205, 160, 60, 255))
    d.rectangle([40, 28, 44, 36], fill=(205, 160, 60, 255))
    d.rectangle([46, 28, 50, 34], fill=(205, 160, 60, 255))
    return img


def marks():
    sel = new_rgba((CELL, CELL))
    d = ImageDraw.Draw(sel)
    d.rounded_rectangle([2, 2, CELL - 3, CELL - 3], radius=10, outline=(255, 250, 200, 255), width=3)
    save_png(sel, f"{FOLDER}/select.png")
    move = new_rgba((CELL, CELL))
    d = ImageDraw.Draw(move)
    d.rounded_rectangle([4, 4, CELL - 5, CELL - 5], radius=10, outline=(255, 255, 255, 110), width=2)
    save_png(move, f"{FOLDER}/possible.png")


def cell_artwork():
    for name, base in (("center_a", (74, 64, 58)), ("center_b", (68, 60, 56))):
        img = new_rgba((CELL, CELL))
        d = ImageDraw.Draw(img)
        d.rectangle([0, 0, CELL - 1, CELL - 1], fill=base + (255,))
        d.rectangle([1, 1, CELL - 2, CELL - 2], outline=tuple(v + 14 for v in base) + (255,))
        if name == "center_b":
            d.line([10, 44, 22, 36], fill=tuple(v - 10 for v in base) + (255,), width=1)
        save_png(img, f"{FOLDER}/cell_{name}.png")
    wood, light = (150, 108, 60), (205, 165, 100)
    side = new_rgba((EDGE, CELL))
    ImageDraw.Draw(side).rectangle([0, 0, EDGE - 1, CELL - 1], fill=wood + (255,))
    ImageDraw.Draw(side).line([EDGE // 2, 0, EDGE // 2, CELL], fill=light + (255,))
    save_png(side, f"{FOLDER}/edge_side.png")
    save_png(side.rotate(90, expand=True), f"{FOLDER}/edge_flat.png")
    corner = new_rgba((EDGE, EDGE))
    ImageDraw.Draw(corner).rectangle([0, 0, EDGE - 1, EDGE - 1], fill=(120, 84, 44, 255))
    ImageDraw.Draw(corner).point([(EDGE // 2, EDGE // 2)], fill=light + (255,))
    save_png(corner, f"{FOLDER}/edge_corner.png")
    inner = new_rgba((EDGE, EDGE))
    ImageDraw.Draw(inner).pieslice([-EDGE, -EDGE, EDGE, EDGE], 0, 90, fill=wood + (255,))
    save_png(inner, f"{FOLDER}/edge_inner.png")


def overlays():
    ice = new_rgba((CELL, CELL))
    d = ImageDraw.Draw(ice)
    # nearly opaque: the chip beneath only glimmers through
    d.rounded_rectangle([1, 1, CELL - 2, CELL - 2], radius=6, fill=(190, 230, 255, 236),
                        outline=(235, 250, 255, 255), width=2)
    d.line([8, 10, 20, 6], fill=(255, 255, 255, 200), width=2)
    save_png(ice, f"{FOLDER}/ice.png")
    melted = new_rgba((CELL, CELL))
    d = ImageDraw.Draw(melted)
    d.rounded_rectangle([1, 1, CELL - 2, CELL - 2], radius=6, fill=(190, 230, 255, 70),
                        outline=(235, 250, 255, 160), width=1)
    save_png(melted, f"{FOLDER}/ice_thin.png")
    cracks = new_rgba((CELL, CELL))
    d = ImageDraw.Draw(cracks)
    d.line([6, 8, 24, 26, 20, 40, 34, 50], fill=(255, 255, 255, 220), width=2)
    d.line([24, 26, 44, 18], fill=(255, 255, 255, 200), width=1)
    save_png(cracks, f"{FOLDER}/ice_cracks.png")
    for name, specks in (("dirt", 26), ("dirt_x_2", 70)):
        img = new_rgba((CELL, CELL))
        d = ImageDraw.Draw(img)
        d.rectangle([0, 0, CELL - 1, CELL - 1], fill=(96, 70, 40, 90 if specks < 40 else 150))
        for k in range(specks):
            x = (k * 37 + 11) % (CELL - 6) + 3
            y = (k * 53 + 7) % (CELL - 6) + 3
            d.ellipse([x - 2, y - 2, x + 2, y + 1], fill=(70, 48, 24, 230))
        save_png(img, f"{FOLDER}/{name}.png")


def hint_pieces():
    # A double arrow across two cells, drawn upright; the game turns it for a move sideways.
    arrow = new_rgba((32, 2 * CELL))
    d = ImageDraw.Draw(arrow)
    glow = (255, 240, 120, 255)
    d.rectangle([13, 16, 19, 2 * CELL - 16], fill=glow)
    d.polygon([(16, 0), (30, 18), (2, 18)], fill=glow)
    d.polygon([(16, 2 * CELL - 1), (30, 2 * CELL - 19), (2, 2 * CELL - 19)], fill=glow)
    save_png(arrow, f"{FOLDER}/hint_arrow.png")
    for i, (top, bottom, ink) in enumerate([((90, 130, 190), (50, 80, 140), (255, 255, 255)),
                                            ((120, 160, 220), (70, 110, 170), (255, 255, 210)),
                                            ((50, 80, 140), (90, 130, 190), (230, 230, 230)),
                                            ((110, 110, 110), (80, 80, 80), (170, 170, 170))]):
        img = new_rgba((140, 48))
        shaded_rect(img, (0, 0, 140, 48), top, bottom, radius=14, outline=(255, 255, 255, 150))
        centred_text(ImageDraw.Draw(img), (0, 0, 140, 48), "Hint", font(20, bold=True),
                     ink + (255,), shadow=(0, 0, 0, 120))
        save_png(img, f"{FOLDER}/hint_button_{i}.png")
    # shown beside the button while the hint's arrow is on the board
    note = new_rgba((140, 40))
    shaded_rect(note, (0, 0, 140, 40), (250, 235, 150), (220, 190, 90), radius=10)
    centred_text(ImageDraw.Draw(note), (0, 0, 140, 40), "Try that move", font(15, bold=True),
                 (70, 50, 20, 255))
    save_png(note, f"{FOLDER}/hint_note.png")


def background():
    bg = vertical_gradient((W, H), [(0, (44, 36, 52)), (1, (22, 18, 28))]).convert("RGBA")
    d = ImageDraw.Draw(bg)
    centred_text(d, (0, 24, W, 80), "Three of a kind", font(34, bold=True), (240, 220, 170, 255),
                 shadow=(0, 0, 0, 160))
    centred_text(d, (0, 72, W, 100), "Swap two neighbours to line up three. Bring the key down.",
                 font(16), (210, 200, 220, 255))
    bx, by = BOARD
    bw, bh = len(FORM[0]) * CELL, len(FORM) * CELL
    d.rounded_rectangle([bx - 40, by - 14, bx + bw + 40, by + bh + 24], radius=24,
                        fill=(58, 46, 70, 255), outline=(96, 80, 118, 255), width=3)
    gallery_mat(d, fill=(220, 210, 235, 255))
    save_jpg(bg, f"{FOLDER}/bg.jpg")


def plaque():
    # alcove 8 of the gallery: x 785, y 192, 200 x 130
    img = new_rgba((180, 110))
    shaded_rect(img, (0, 0, 180, 110), (80, 60, 110), (50, 36, 74), radius=12,
                outline=(210, 180, 240, 255), width=3)
    d = ImageDraw.Draw(img)
    centred_text(d, (0, 8, 180, 40), "Three of a kind", font(17, bold=True), (245, 230, 255, 255))
    for k, (_, colour) in enumerate(CHIPS[:4]):
        g = gem(colour, k).resize((34, 34), Image.LANCZOS)
        img.alpha_composite(g, (12 + k * 40, 52))
    save_png(img, f"{FOLDER}/plaque.png")


def make():
    form_picture()
    for k, (name, colour) in enumerate(CHIPS):
        save_png(gem(colour, k), f"{FOLDER}/chip_{name}.png")
    save_png(key_item(), f"{FOLDER}/item_key.png")
    marks()
    cell_artwork()
    overlays()
    hint_pieces()
    background()
    plaque()
