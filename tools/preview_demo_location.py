#!/usr/bin/python3
"""Draws a rough still of a location's object file (pictures at their positions, scale and
pivot; no rotation, text, particles or video) with the click areas outlined, so that the
layout and the coordinates in docs/demo_walkthrough.md can be checked without the game.

    tools/preview_demo_location.py hall out.png [--hidden] [--click X,Y ...]
    tools/preview_demo_location.py gui/loading/loading.xml out.png    (any object file)

--hidden also draws objects that start hidden; --click marks design-frame points.
"""
import argparse
import os
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw

ASSETS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")


def resolve(path, folder):
    path = path.lower()
    return path if "/" in path else folder + path


def picture(path):
    full = os.path.join(ASSETS, path)
    if os.path.isfile(full):
        return Image.open(full).convert("RGBA")
    folder = path[: path.rfind("/") + 1]
    atlas = os.path.join(ASSETS, folder, "atlas.xml")
    if os.path.isfile(atlas):
        for g in ET.parse(atlas).getroot().iter("graphics"):
            if folder + g.get("id") == path:
                x, y, w, h = (int(g.get(k, 0)) for k in ("x", "y", "w", "h"))
                src = Image.open(os.path.join(ASSETS, folder, g.get("source"))).convert("RGBA")
                return src.crop((x, y, x + w, y + h))
    return None


def transform(elem):
    pos, pivot, scale = [0.0, 0.0], [0.0, 0.0], [1.0, 1.0]
    t = elem.find("transform")
    if t is not None:
        for tag, vec in (("position", pos), ("pivot", pivot)):
            e = t.find(tag)
            if e is not None:
                vec[0], vec[1] = float(e.get("x", vec[0])), float(e.get("y", vec[1]))
        e = t.find("scale")
        if e is not None:
            if e.get("xy"):
                scale = [float(e.get("xy"))] * 2
            else:
                scale = [float(e.get("x", 1)), float(e.get("y", 1))]
    return pos, pivot, scale


def draw_object(canvas, overlay, elem, folder, origin, show_hidden):
    if elem.get("visible") == "false" and not show_hidden:
        return
    pos, pivot, scale = transform(elem)
    ox = origin[0] + pos[0] - pivot[0] * scale[0]
    oy = origin[1] + pos[1] - pivot[1] * scale[1]
    looks = elem.findall("graphics")
    if elem.get("type") == "button":
        looks = looks[:1]  # a button shows its normal look
    for g in looks:
        if g.get("type", "image") != "image" or not g.get("source"):
            continue
        if g.get("visible") == "false" and not show_hidden:
            continue
        img = picture(resolve(g.get("source"), folder))
        if img is None:
            continue
        gpos, gpivot, gscale = transform(g)
        sx, sy = scale[0] * gscale[0], scale[1] * gscale[1]
        w, h = max(1, int(img.width * sx)), max(1, int(img.height * sy))
        img = img.resize((w, h))
        x = ox + (gpos[0] - gpivot[0] * gscale[0]) * scale[0]
        y = oy + (gpos[1] - gpivot[1] * gscale[1]) * scale[1]
        if x < 0 or y < 0:  # the part left of the 4:3 frame is not drawn
            img = img.crop((int(max(0, -x)), int(max(0, -y)), img.width, img.height))
            x, y = max(0, x), max(0, y)
        canvas.alpha_composite(img, (int(x), int(y)))
    area = elem.find("area")
    if area is not None:
        x, y, w, h = (float(area.get(k, 0)) for k in ("x", "y", "w", "h"))
        if area.get("relative") == "true":
            x, y, w, h = ox + x * scale[0], oy + y * scale[1], w * scale[0], h * scale[1]
        d = ImageDraw.Draw(overlay)
        d.rectangle([x, y, x + w - 1, y + h - 1], outline=(0, 255, 0, 255), width=2)
        d.text((x + 4, y + 4), elem.get("name", ""), fill=(0, 255, 0, 255))
    for child in elem.findall("object"):
        draw_object(canvas, overlay, child, folder, (ox, oy), show_hidden)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("location")
    p.add_argument("out")
    p.add_argument("--hidden", action="store_true")
    p.add_argument("--click", action="append", default=[])
    a = p.parse_args()
    if a.location.endswith(".xml"):
        src, folder = a.location, ""
    else:
        locs = ET.parse(os.path.join(ASSETS, "locations.xml")).getroot()
        src = next(l.get("source") for l in locs.iter("location") if l.get("id") == a.location)
        folder = src[: src.rfind("/") + 1]
    root = ET.parse(os.path.join(ASSETS, src)).getroot().find("object")
    canvas = Image.new("RGBA", (1024, 768), (0, 0, 0, 255))
    overlay = Image.new("RGBA", (1024, 768), (0, 0, 0, 0))
    draw_object(canvas, overlay, root, folder, (0, 0), a.hidden)
    d = ImageDraw.Draw(overlay)
    for c in a.click:
        x, y = (int(v) for v in c.split(","))
        d.ellipse([x - 6, y - 6, x + 6, y + 6], outline=(255, 0, 255, 255), width=3)
    canvas.alpha_composite(overlay)
    canvas.convert("RGB").save(a.out)


if __name__ == "__main__":
    main()
