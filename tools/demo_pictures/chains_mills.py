"""The crossed-chains and mills rooms off the gallery's fifth alcove, and their two doors there.

Chains: a vault wall with a framed panel; two chains run down and two across, each a strip of
links with one red link, scrolled by its u/v offset (the texture tiles once along the chain,
so offsets 0..1 walk the red link once along it). Golden brackets on the panel mark where each
red link belongs. Mills: a mill-house wall with two rows of three wheels; every wheel shares
coloured bars with its neighbours, and a stripe of each bar's colour marks its home.
"""
import math

from PIL import ImageDraw

from demo_draw import centred_text, font, new_rgba, save_jpg, save_png, shaded_rect, vertical_gradient
from demo_draw import gallery_mat

W, H = 1024, 768
CHAINS = "locations/minigame_crossed_chains/"
MILLS = "locations/minigame_mills/"

# The chain panel (screen coordinates) and the chains on it: (x, y, w, h) on screen, and
# where the red link must end, in pixels along the chain (see the room's settings). The panel
# ends left of the mini-game's Help button (846, 628).
PANEL = (112, 30, 720, 640)
LENGTH, THICK, LINK = 480, 40, 40
VERTICAL = [(360, 80), (620, 80)]
HORIZONTAL = [(250, 190), (250, 410)]
GATES = {"v0": 200, "v1": 360, "h0": 200, "h1": 280}

# The mills: wheel centres of a row, the rows' heights, the bar size and colours.
WHEEL_X = [332, 512, 692]
ROW_Y = [250, 480]
SPACING, BAR_H, WHEEL = 180, 24, 110
BAR_COLOURS = [(200, 70, 60), (70, 150, 210), (230, 190, 60), (90, 180, 90)]


def link_strip(length, vertical, base, red):
    """One chain strip: LENGTH / LINK links, the first of them red."""
    size = (THICK, length) if vertical else (length, THICK)
    img = new_rgba(size)
    d = ImageDraw.Draw(img)
    for i in range(length // LINK):
        colour = red if i == 0 else base
        dark = tuple(max(0, c - 70) for c in colour) + (255,)
        a = i * LINK
        if vertical:
            box = [6, a + 2, THICK - 7, a + LINK - 3] if i % 2 == 0 else [14, a - 4, THICK - 15, a + LINK + 3]
        else:
            box = [a + 2, 6, a + LINK - 3, THICK - 7] if i % 2 == 0 else [a - 4, 14, a + LINK + 3, THICK - 15]
        d.rounded_rectangle(box, radius=10, outline=dark, width=7)
        d.rounded_rectangle(box, radius=10, outline=colour + (255,), width=4)
    return img


def chains_room():
    bg = vertical_gradient((W, H), [(0, (44, 46, 54)), (0.9, (28, 30, 36)), (1, (20, 20, 24))])
    bg = bg.convert("RGBA")
    d = ImageDraw.Draw(bg)
    for y in range(0, H, 48):
        for x in range((y // 48 % 2) * 48, W, 96):
            d.rectangle([x, y, x + 94, y + 46], outline=(58, 60, 70, 255), width=2)
    gallery_mat(d, box=(316, 712, 636, 752))
    save_jpg(bg, CHAINS + "bg.jpg")

    # the panel, with the golden brackets where the red links belong
    px, py, pw, ph = PANEL
    panel = new_rgba((pw, ph))
    shaded_rect(panel, (0, 0, pw, ph), (92, 80, 64), (56, 46, 36), radius=18,
                outline=(200, 170, 110, 255), width=4)
    pd = ImageDraw.Draw(panel)
    gold = (240, 200, 90, 255)
    for key, (x, y) in zip(("v0", "v1"), VERTICAL):
        pd.rectangle([x - px - 4, y - py - 6, x - px + THICK + 4, y - py + LENGTH + 6],
                     fill=(36, 30, 24, 255))
        g = y - py + GATES[key]
        for side in (x - px - 16, x - px + THICK + 4):
            pd.rectangle([side, g, side + 12, g + LINK], outline=gold, width=4)
    for key, (x, y) in zip(("h0", "h1"), HORIZONTAL):
        pd.rectangle([x - px - 6, y - py - 4, x - px + LENGTH + 6, y - py + THICK + 4],
                     fill=(36, 30, 24, 255))
        g = x - px + GATES[key]
        for side in (y - py - 16, y - py + THICK + 4):
            pd.rectangle([g, side, g + LINK, side + 12], outline=gold, width=4)
    centred_text(pd, (0, 8, pw, 40), "Bring every red link to its golden brackets",
                 font(18, bold=True), (240, 220, 170, 255))
    for lamp_x in (40, pw - 72):
        pd.ellipse([lamp_x, 60, lamp_x + 32, 92], fill=(40, 36, 30, 255), outline=(160, 140, 100, 255),
                   width=3)
    save_png(panel, CHAINS + "panel.png")

    save_png(link_strip(LENGTH, True, (150, 150, 160), (220, 50, 40)), CHAINS + "chain_v.png")
    save_png(link_strip(LENGTH, True, (240, 210, 110), (255, 120, 80)), CHAINS + "chain_v_bright.png")
    save_png(link_strip(LENGTH, False, (150, 150, 160), (220, 50, 40)), CHAINS + "chain_h.png")
    save_png(link_strip(LENGTH, False, (240, 210, 110), (255, 120, 80)), CHAINS + "chain_h_bright.png")

    lamp = new_rgba((32, 32))
    ImageDraw.Draw(lamp).ellipse([3, 3, 28, 28], fill=(110, 240, 120, 255), outline=(230, 255, 230, 255),
                                 width=2)
    save_png(lamp, CHAINS + "lamp_on.png")

    # the four buttons (normal, hover, pressed, disabled) and the reset
    looks = [((120, 100, 70), (80, 64, 44)), ((150, 126, 84), (100, 80, 52)),
             ((90, 72, 48), (60, 48, 32)), ((80, 80, 80), (60, 60, 60))]
    for n, label in enumerate(["I", "II", "III", "IV"], start=1):
        for state, (top, bottom) in enumerate(looks):
            img = new_rgba((96, 56))
            shaded_rect(img, (0, 0, 96, 56), top, bottom, radius=12, outline=(220, 190, 120, 255), width=3)
            centred_text(ImageDraw.Draw(img), (0, 0, 96, 56), label, font(24, bold=True),
                         (250, 235, 190, 255), shadow=(30, 20, 10, 255))
            save_png(img, CHAINS + f"btn_{n}_{state}.png")
    for state, (top, bottom) in enumerate(looks):
        img = new_rgba((88, 44))
        shaded_rect(img, (0, 0, 88, 44), top, bottom, radius=10, outline=(220, 190, 120, 255), width=3)
        centred_text(ImageDraw.Draw(img), (0, 0, 88, 44), "Reset", font(17, bold=True), (250, 235, 190, 255))
        save_png(img, CHAINS + f"reset_{state}.png")


def gate(folder):
    """The way on: a barred gate, closed and open. Open, its barred leaf stands turned
    against the left post and the lit way beyond shows an arrow onward; no word on it, which
    would read like a switch's setting."""
    for name, open_ in (("gate_closed", False), ("gate_open", True)):
        img = new_rgba((80, 200))
        shaded_rect(img, (0, 0, 80, 200), (70, 60, 52), (40, 34, 30), radius=10,
                    outline=(180, 150, 100, 255), width=3)
        d = ImageDraw.Draw(img)
        if open_:
            way = vertical_gradient((64, 184), [(0, (240, 222, 165)), (1, (196, 164, 104))])
            img.paste(way, (8, 8))
            d = ImageDraw.Draw(img)
            # the arrow onward, in the middle of the lit way
            d.polygon([(46, 70), (64, 96), (54, 96), (54, 128), (38, 128), (38, 96),
                       (28, 96)], fill=(120, 86, 44, 255))
            # the leaf, seen edge on: a narrow dark frame with its bars against the post
            d.rectangle([8, 8, 20, 192], fill=(40, 34, 30, 255))
            for y in range(22, 190, 28):
                d.rectangle([8, y, 20, y + 3], fill=(90, 78, 64, 255))
        else:
            for x in range(14, 72, 14):
                d.rectangle([x, 8, x + 4, 192], fill=(30, 26, 22, 255))
        save_png(img, folder + name + ".png")


def mills_room():
    bg = vertical_gradient((W, H), [(0, (86, 70, 52)), (0.9, (54, 42, 30)), (1, (36, 28, 20))])
    bg = bg.convert("RGBA")
    d = ImageDraw.Draw(bg)
    for y in range(0, H, 32):
        d.line([0, y, W, y], fill=(72, 58, 42, 255), width=2)
    centred_text(d, (0, 52, W, 84), "Turn the wheels until every bar lies on its own colour",
                 font(20, bold=True), (240, 220, 170, 255), shadow=(30, 20, 10, 255))
    centred_text(d, (0, 86, W, 112), "and every wheel's notch points up to its mark",
                 font(18, bold=True), (240, 220, 170, 255), shadow=(30, 20, 10, 255))
    # the mark above each wheel: where its notch (at the top of the unturned wheel) belongs
    for cy in ROW_Y:
        for cx in WHEEL_X:
            top = cy - WHEEL // 2
            d.polygon([(cx - 10, top - 20), (cx + 10, top - 20), (cx, top - 6)],
                      fill=(240, 230, 200, 255), outline=(30, 20, 10, 255))
    for cy in ROW_Y:
        for k, colour in enumerate(BAR_COLOURS):
            x0 = WHEEL_X[0] - SPACING + k * SPACING
            d.rounded_rectangle([x0 + 6, cy - 22, x0 + SPACING - 6, cy + 22], radius=8,
                                fill=tuple(c // 2 for c in colour) + (255,))
    gallery_mat(d, box=(316, 712, 636, 752))
    save_jpg(bg, MILLS + "bg.jpg")

    for k, colour in enumerate(BAR_COLOURS):
        for lit in (False, True):
            img = new_rgba((SPACING, BAR_H))
            c = tuple(min(255, v + 60) for v in colour) if lit else colour
            shaded_rect(img, (0, 0, SPACING, BAR_H), c, tuple(v // 2 for v in c), radius=8,
                        outline=(255, 250, 220, 255) if lit else (30, 24, 18, 255), width=2)
            save_png(img, MILLS + f"bar_{k}{'_lit' if lit else ''}.png")

    for lit in (False, True):
        img = new_rgba((WHEEL, WHEEL))
        dw = ImageDraw.Draw(img)
        if lit:
            dw.ellipse([30, 30, WHEEL - 31, WHEEL - 31], fill=(250, 220, 120, 255))
        else:
            dw.ellipse([2, 2, WHEEL - 3, WHEEL - 3], fill=(120, 92, 60, 255), outline=(40, 28, 18, 255), width=4)
            for a in range(0, 360, 45):
                r = WHEEL / 2 - 8
                x = WHEEL / 2 + r * math.cos(math.radians(a))
                y = WHEEL / 2 + r * math.sin(math.radians(a))
                dw.line([WHEEL / 2, WHEEL / 2, x, y], fill=(70, 50, 30, 255), width=5)
            dw.ellipse([38, 38, WHEEL - 39, WHEEL - 39], fill=(90, 66, 40, 255))
            # a notch that shows how far the wheel has turned
            dw.polygon([(WHEEL / 2 - 8, 6), (WHEEL / 2 + 8, 6), (WHEEL / 2, 22)], fill=(240, 230, 200, 255))
        save_png(img, MILLS + f"wheel{'_lit' if lit else ''}.png")

    img = new_rgba((96, 44))
    shaded_rect(img, (0, 0, 96, 44), (120, 100, 70), (80, 64, 44), radius=10,
                outline=(220, 190, 120, 255), width=3)
    centred_text(ImageDraw.Draw(img), (0, 0, 96, 44), "Reset", font(17, bold=True), (250, 235, 190, 255))
    save_png(img, MILLS + "reset.png")


def gallery_doors():
    for name, label in (("chains", "Chains"), ("mills", "Mills")):
        img = new_rgba((90, 120))
        shaded_rect(img, (0, 0, 90, 120), (110, 84, 56), (70, 50, 32), radius=12,
                    outline=(200, 170, 110, 255), width=3)
        d = ImageDraw.Draw(img)
        centred_text(d, (0, 12, 90, 40), label, font(15, bold=True), (240, 220, 170, 255))
        d.ellipse([68, 64, 78, 74], fill=(220, 190, 110, 255))
        save_png(img, f"locations/gallery/door_{name}.png")
    lamp = new_rgba((18, 18))
    ImageDraw.Draw(lamp).ellipse([2, 2, 15, 15], fill=(110, 240, 120, 255), outline=(230, 255, 230, 255))
    save_png(lamp, "locations/gallery/solved_lamp.png")


def make():
    chains_room()
    mills_room()
    gate(CHAINS)
    gate(MILLS)
    gallery_doors()
