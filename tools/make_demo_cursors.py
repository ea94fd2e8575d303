#!/usr/bin/python3
"""Draws the demo's cursors into assets/gui/cursors/.

Every cursor is a 32x32 picture in two forms with the same stem: a PNG (the drawn cursors and
the framework's own set) and a ".cur" (the hardware cursors, looked up as stem + ".cur", then
stem + ".ani"). The animated "gears" cursor is an ".ani" of four frames, and each frame also
stands alone as a PNG and a ".cur" for the `frame` elements (the drawn cursors load the PNGs,
the hardware cursors the ".cur" files).

".cur": an icon directory of type 2 with the hotspot in the entry, then a 32-bit bitmap
(rows bottom first, height doubled for the mask) and its 1-bit AND mask.
".ani": a RIFF "ACON" file: "anih" header, "rate" and "seq " lists, and a "fram" list of
"icon" chunks, each a whole ".cur".
"""
import math
import os
import struct

from PIL import Image, ImageDraw

from demo_draw import out_path

S = 32
INK = (255, 255, 255, 255)
EDGE = (20, 20, 30, 255)


def arrow_shape(d, points, fill=INK):
    d.polygon(points, fill=fill, outline=EDGE)


def pointer():
    img = Image.new("RGBA", (S, S))
    arrow_shape(ImageDraw.Draw(img), [(1, 1), (1, 24), (7, 18), (12, 29), (16, 27), (11, 17),
                                      (19, 17)])
    return img, (1, 1)


def hand():
    img = Image.new("RGBA", (S, S))
    d = ImageDraw.Draw(img)
    d.rounded_rectangle([8, 1, 14, 18], radius=3, fill=INK, outline=EDGE)
    for x in (14, 19, 24):
        d.rounded_rectangle([x, 9, x + 5, 20], radius=2, fill=INK, outline=EDGE)
    d.rounded_rectangle([3, 13, 9, 22], radius=3, fill=INK, outline=EDGE)
    d.rounded_rectangle([5, 17, 29, 30], radius=6, fill=INK, outline=EDGE)
    return img, (10, 1)


def take():
    img = Image.new("RGBA", (S, S))
    d = ImageDraw.Draw(img)
    for x in (6, 12, 18, 24):
        d.rounded_rectangle([x, 4, x + 5, 16], radius=2, fill=(255, 230, 160, 255), outline=EDGE)
    d.rounded_rectangle([4, 12, 29, 28], radius=7, fill=(255, 230, 160, 255), outline=EDGE)
    return img, (16, 16)


def look():
    img = Image.new("RGBA", (S, S))
    d = ImageDraw.Draw(img)
    d.line([(19, 19), (29, 29)], fill=EDGE, width=6)
    d.line([(19, 19), (28, 28)], fill=(200, 160, 90, 255), width=3)
    d.ellipse([2, 2, 22, 22], fill=(180, 220, 255, 160), outline=EDGE, width=2)
    d.ellipse([4, 4, 20, 20], outline=INK, width=2)
    return img, (12, 12)


def go(direction):
    """A fat arrow pointing the way of an exit."""
    img = Image.new("RGBA", (S, S))
    d = ImageDraw.Draw(img)
    up = [(16, 2), (29, 15), (21, 15), (21, 29), (11, 29), (11, 15), (3, 15)]
    angle = {"go_front": 0, "go_right": 90, "go_back": 180, "go_left": 270}[direction]
    a = math.radians(angle)
    pts = []
    for x, y in up:
        x, y = x - 16, y - 16
        pts.append((16 + x * math.cos(a) - y * math.sin(a), 16 + x * math.sin(a) + y * math.cos(a)))
    d.polygon(pts, fill=(255, 220, 120, 255), outline=EDGE)
    tip = {"go_front": (16, 3), "go_right": (28, 16), "go_back": (16, 28), "go_left": (3, 16)}
    return img, tip[direction]


def gears_frame(i):
    img = Image.new("RGBA", (S, S))
    d = ImageDraw.Draw(img)
    for k in range(8):
        a = math.radians(k * 45 + i * 11.25)
        x, y = 16 + 11 * math.cos(a), 16 + 11 * math.sin(a)
        d.ellipse([x - 4, y - 4, x + 4, y + 4], fill=(200, 200, 210, 255), outline=EDGE)
    d.ellipse([6, 6, 26, 26], fill=(200, 200, 210, 255), outline=EDGE, width=2)
    d.ellipse([12, 12, 20, 20], fill=(40, 40, 60, 255))
    return img, (16, 16)


def cur_bytes(img, hotspot):
    w, h = img.size
    px = img.load()
    colour = bytearray()
    for y in range(h - 1, -1, -1):
        for x in range(w):
            r, g, b, a = px[x, y]
            colour += bytes((b, g, r, a))
    mask_pitch = ((w + 31) // 32) * 4
    mask = bytearray()
    for y in range(h - 1, -1, -1):
        row = bytearray(mask_pitch)
        for x in range(w):
            if px[x, y][3] == 0:
                row[x // 8] |= 0x80 >> (x % 8)
        mask += row
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, len(colour) + len(mask), 0, 0,
                         0, 0)
    image = header + bytes(colour) + bytes(mask)
    directory = struct.pack("<HHH", 0, 2, 1)
    entry = struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, hotspot[0], hotspot[1], len(image),
                        6 + 16)
    return directory + entry + image


def chunk(tag, body):
    data = tag + struct.pack("<I", len(body)) + body
    return data + (b"\0" if len(body) % 2 else b"")


def ani_bytes(frames, jiffies):
    """frames: list of .cur byte strings; jiffies: 1/60 s per step."""
    n = len(frames)
    anih = struct.pack("<IIIIIIIII", 36, n, n, 0, 0, 0, 0, jiffies, 1)
    rate = struct.pack(f"<{n}I", *([jiffies] * n))
    seq = struct.pack(f"<{n}I", *range(n))
    fram = b"fram" + b"".join(chunk(b"icon", f) for f in frames)
    body = b"ACON" + chunk(b"anih", anih) + chunk(b"rate", rate) + chunk(b"seq ", seq) + \
        chunk(b"LIST", fram)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def save(stem, img, hotspot, with_cur=True):
    img.save(out_path(f"gui/cursors/{stem}.png"), optimize=True)
    if with_cur:
        with open(out_path(f"gui/cursors/{stem}.cur"), "wb") as f:
            f.write(cur_bytes(img, hotspot))


def main():
    hotspots = {}
    for stem, make in [("arrow", pointer), ("hand", hand), ("take", take), ("look", look)]:
        img, hs = make()
        save(stem, img, hs)
        hotspots[stem] = hs
    for stem in ("go_front", "go_back", "go_left", "go_right"):
        img, hs = go(stem)
        save(stem, img, hs)
        hotspots[stem] = hs
    frames = []
    for i in range(4):
        img, hs = gears_frame(i)
        # each frame is a .cur too: the hardware cursors load their frames as cursor files
        save(f"gears_{i}", img, hs)
        frames.append(cur_bytes(img, hs))
    # the first frame stands for the whole cursor where one picture is needed
    gears_frame(0)[0].save(out_path("gui/cursors/gears.png"), optimize=True)
    with open(out_path("gui/cursors/gears.ani"), "wb") as f:
        f.write(ani_bytes(frames, 8))
    for stem, hs in sorted(hotspots.items()):
        print(f"{stem}: hotspot {hs[0]},{hs[1]}")


if __name__ == "__main__":
    main()
