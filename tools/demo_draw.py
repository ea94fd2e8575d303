"""Small drawing helpers shared by the demo content generators (Pillow only).

Everything is drawn from code so the demo's pictures can be rebuilt: gradients, rounded
shapes, soft shadows and text in the DejaVu fonts that ship with the demo.
"""
import math
import os

from PIL import Image, ImageDraw, ImageFilter, ImageFont

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
ASSETS = os.path.join(ROOT, "assets")
FONT_DIR = os.path.join(ASSETS, "fonts")
SYSTEM_FONTS = "/usr/share/fonts/truetype/dejavu"


def out_path(rel):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    return path


def save_png(img, rel):
    img.save(out_path(rel), optimize=True)


def save_jpg(img, rel, quality=72):
    img.convert("RGB").save(out_path(rel), quality=quality, optimize=True, progressive=False)


def font(size, bold=False, face=None):
    if face:
        return ImageFont.truetype(os.path.join(SYSTEM_FONTS, face), size)
    name = "dejavusans-bold.ttf" if bold else "dejavusans.ttf"
    return ImageFont.truetype(os.path.join(FONT_DIR, name), size)


def lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(len(a)))


def vertical_gradient(size, stops):
    """stops: list of (t, (r, g, b)) with t from 0 (top) to 1 (bottom)."""
    w, h = size
    img = Image.new("RGB", size)
    d = ImageDraw.Draw(img)
    for y in range(h):
        t = y / max(1, h - 1)
        for i in range(len(stops) - 1):
            t0, c0 = stops[i]
            t1, c1 = stops[i + 1]
            if t0 <= t <= t1:
                c = lerp(c0, c1, (t - t0) / max(1e-6, t1 - t0))
                break
        else:
            c = stops[-1][1]
        d.line([(0, y), (w - 1, y)], fill=c)
    return img


def soft_glow(size, colour, strength):
    """A light that fades from its centre to nothing a few pixels inside the picture's edge (a
    round one in a square picture, an oval one in another): drawn whole over the scene it
    leaves no edge of its own (a blurred disc that still reaches the border shows as a pale
    box round whatever it lights). Every picture named *_glow or *_light is one of these (the
    content check tests that its border is clear)."""
    w, h = size
    cx, cy = (w - 1) / 2, (h - 1) / 2
    rx, ry = w / 2 - 2, h / 2 - 2
    alpha = Image.new("L", size, 0)
    px = alpha.load()
    for y in range(h):
        for x in range(w):
            t = max(0.0, 1.0 - math.hypot((x - cx) / rx, (y - cy) / ry))
            px[x, y] = int(round(255 * strength * t * t * (3 - 2 * t)))
    glow = Image.new("RGBA", size, colour + (0,))
    glow.putalpha(alpha)
    return glow


def radial_glow(size, centre, radius, colour, strength=1.0):
    """A soft round light as an RGBA layer, for a light drawn into a picture (a whole picture of
    light is a soft_glow)."""
    layer = Image.new("RGBA", size, colour + (0,))
    d = ImageDraw.Draw(layer)
    cx, cy = centre
    d.ellipse([cx - radius, cy - radius, cx + radius, cy + radius],
              fill=colour + (int(255 * strength),))
    return layer.filter(ImageFilter.GaussianBlur(radius * 0.45))


def soft_shadow(base, box, radius=12, offset=(6, 8), blur=10, alpha=110):
    """Pastes a blurred dark rounded box under where a shape will be drawn."""
    layer = Image.new("RGBA", base.size, (0, 0, 0, 0))
    d = ImageDraw.Draw(layer)
    x0, y0, x1, y1 = box
    d.rounded_rectangle([x0 + offset[0], y0 + offset[1], x1 + offset[0], y1 + offset[1]],
                        radius=radius, fill=(0, 0, 0, alpha))
    layer = layer.filter(ImageFilter.GaussianBlur(blur))
    base.alpha_composite(layer)


def shaded_rect(base, box, top, bottom, radius=10, outline=None, width=2):
    """A rounded box filled with a vertical gradient (drawn through a mask)."""
    x0, y0, x1, y1 = [int(v) for v in box]
    w, h = x1 - x0, y1 - y0
    grad = vertical_gradient((w, h), [(0, top), (1, bottom)]).convert("RGBA")
    mask = Image.new("L", (w, h), 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, fill=255)
    base.paste(grad, (x0, y0), mask)
    if outline:
        ImageDraw.Draw(base).rounded_rectangle([x0, y0, x1 - 1, y1 - 1], radius=radius,
                                               outline=outline, width=width)


def centred_text(draw, box, text, fnt, fill, shadow=None):
    x0, y0, x1, y1 = box
    l, t, r, b = draw.textbbox((0, 0), text, font=fnt)
    x = x0 + (x1 - x0 - (r - l)) / 2 - l
    y = y0 + (y1 - y0 - (b - t)) / 2 - t
    if shadow:
        draw.text((x + 2, y + 2), text, font=fnt, fill=shadow)
    draw.text((x, y), text, font=fnt, fill=fill)


def new_rgba(size, colour=(0, 0, 0, 0)):
    return Image.new("RGBA", size, colour)


def stars(img, count, seed, area=None, colour=(255, 255, 240)):
    import random
    rnd = random.Random(seed)
    d = ImageDraw.Draw(img)
    w, h = img.size
    x0, y0, x1, y1 = area or (0, 0, w, h)
    for _ in range(count):
        x = rnd.randint(x0, x1 - 1)
        y = rnd.randint(y0, y1 - 1)
        a = rnd.randint(80, 255)
        r = rnd.choice([0, 0, 0, 1])
        d.ellipse([x - r, y - r, x + r, y + r], fill=colour + (a,) if img.mode == "RGBA"
                  else lerp((0, 0, 0), colour, a / 255))


# ---- the puzzle rooms off the gallery ----

def gallery_mat(draw, text="back to the gallery", box=(316, 712, 636, 760), fnt=None,
                fill=(200, 190, 220, 255)):
    """The mat at the bottom edge of a room off the gallery: its way back."""
    draw.rectangle([316, 700, 636, 768], fill=(60, 52, 70, 255))
    draw.rectangle([326, 708, 626, 768], outline=(140, 130, 170, 255), width=2)
    centred_text(draw, box, text, fnt or font(18), fill)


# The GUI's Menu and Map buttons stand in the top left corner, up to x 103: a title on top
# keeps this far from either side, so that it never starts against them.
TITLE_MARGIN = 140


def fitted_font(draw, text, size, width, bold=True):
    """The font of the given size, or the largest smaller one, in which text fits width."""
    while size > 8:
        fnt = font(size, bold=bold)
        l, _, r, _ = draw.textbbox((0, 0), text, font=fnt)
        if r - l <= width:
            return fnt
        size -= 1
    return font(size, bold=bold)


def gallery_room(title, top, bottom, title_box=(0, 20, 1024, 80), title_size=34,
                 back_text="back to the gallery"):
    """A room off the gallery: its wall in a gradient, its name on top, the mat back below.
    A long title is set smaller so that it stays clear of the GUI's buttons."""
    bg = vertical_gradient((1024, 768), [(0, top), (1, bottom)]).convert("RGBA")
    d = ImageDraw.Draw(bg)
    x0, y0, x1, y1 = title_box
    room = min(x1, 1024 - TITLE_MARGIN) - max(x0, TITLE_MARGIN)
    centred_text(d, title_box, title, fitted_font(d, title, title_size, room),
                 (240, 225, 190, 255), shadow=(0, 0, 0, 160))
    gallery_mat(d, back_text)
    return bg


def gallery_door(key, label, colour, label_size):
    """A 60 x 110 door in a gallery alcove, its room's name on it and a knob."""
    door = new_rgba((60, 110))
    dark = tuple(int(c * 0.6) for c in colour)
    shaded_rect(door, (0, 0, 60, 110), colour, dark, radius=10, outline=(220, 200, 150, 255),
                width=2)
    d = ImageDraw.Draw(door)
    d.ellipse([44, 56, 52, 64], fill=(230, 200, 120, 255))
    centred_text(d, (0, 10, 60, 40), label, font(label_size, bold=True), (250, 240, 220, 255))
    save_png(door, f"locations/gallery/door_{key}.png")
