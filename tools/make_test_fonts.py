#!/usr/bin/python3
"""Writes the small bitmap font the font and mark-up tests use, in all three description
forms (XML, text, INI) over the same page image, into tests/fixtures/fonts/.

The three forms describe the same glyphs with no offsets and an advance equal to the glyph
width, at size 94 with base line 0: that is all the INI form can say, so a text drawn in any
of the three lands on the same positions.

Run from the repository root: /usr/bin/python3 tools/make_test_fonts.py
Needs Pillow (Debian: python3-pil).
"""
import os

from PIL import Image, ImageDraw

OUT = os.path.join("tests", "fixtures", "fonts")

PAGE_W, PAGE_H = 64, 16
# code: (x, y, width, height); cells of the page image.
GLYPHS = {
    0x20: (0, 0, 8, 16),    # blank: transparent, but it advances
    0x41: (8, 0, 10, 16),   # A
    0x42: (18, 0, 10, 16),  # B
    0x56: (28, 0, 10, 16),  # V
    0x5F: (38, 12, 10, 2),  # _ (the underline is this glyph stretched)
}
# (first, second, amount): after A, V moves left by a quarter of the blank's advance.
KERNINGS = [(0x41, 0x56, -25.0)]
SIZE = 94
LINE_HEIGHT = max(h for (_, _, _, h) in GLYPHS.values())


def write_page(path):
    img = Image.new("RGBA", (PAGE_W, PAGE_H), (0, 0, 0, 0))
    d = ImageDraw.Draw(img)
    white = (255, 255, 255, 255)
    for code, (x, y, w, h) in GLYPHS.items():
        if code == 0x20:
            continue
        if code == 0x5F:
            d.rectangle([x, y, x + w - 1, y + h - 1], fill=white)
            continue
        # A plain outline per letter is enough to tell glyphs apart in a picture.
        d.rectangle([x + 1, y + 2, x + w - 2, y + h - 3], outline=white)
        if code == 0x41:
            d.line([x + 1, y + 8, x + w - 2, y + 8], fill=white)
        elif code == 0x42:
            d.line([x + 1, y + 7, x + w - 3, y + 7], fill=white)
        elif code == 0x56:
            d.line([x + 1, y + 2, x + w // 2, y + h - 3], fill=white)
    img.save(path, optimize=True)


def write_xml(path, page):
    lines = ['<?xml version="1.0"?>', "<font>",
             f'  <info face="Mini" size="{SIZE}" stretchH="100" padding="0,0,0,0" spacing="1,1"/>',
             f'  <common lineHeight="{LINE_HEIGHT}" base="0" scaleW="{PAGE_W}" scaleH="{PAGE_H}"'
             ' pages="1" packed="0"/>',
             "  <pages>", f'    <page id="0" file="{page}"/>', "  </pages>",
             f'  <chars count="{len(GLYPHS)}">']
    for code, (x, y, w, h) in sorted(GLYPHS.items()):
        lines.append(f'    <char id="{code}" x="{x}" y="{y}" width="{w}" height="{h}"'
                     f' xoffset="0" yoffset="0" xadvance="{w}" page="0" chnl="15"/>')
    lines.append("  </chars>")
    lines.append(f'  <kernings count="{len(KERNINGS)}">')
    for first, second, amount in KERNINGS:
        lines.append(f'    <kerning first="{first}" second="{second}" amount="{amount:g}"/>')
    lines += ["  </kernings>", "</font>", ""]
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines))


def write_fnt(path, page):
    lines = [f'info face="Mini" size={SIZE} bold=0 italic=0 charset="" unicode=1 stretchH=100'
             " smooth=1 aa=1 padding=0,0,0,0 spacing=1,1 outline=0",
             f"common lineHeight={LINE_HEIGHT} base=0 scaleW={PAGE_W} scaleH={PAGE_H} pages=1"
             " packed=0",
             f'page id=0 file="{page}"',
             f"chars count={len(GLYPHS)}"]
    for code, (x, y, w, h) in sorted(GLYPHS.items()):
        lines.append(f"char id={code} x={x} y={y} width={w} height={h} xoffset=0 yoffset=0"
                     f" xadvance={w} page=0 chnl=15")
    lines.append(f"kernings count={len(KERNINGS)}")
    for first, second, amount in KERNINGS:
        lines.append(f"kerning first={first} second={second} amount={amount:g}")
    with open(path, "w", newline="\n") as f:
        f.write("\n".join(lines) + "\n")


def write_ini(path):
    lines = ["; the mini test font, INI form", "[General]", "Name = Mini", "", "[Charlist]"]
    for code, (x, y, w, h) in sorted(GLYPHS.items()):
        lines.append(f"{code:X} = {x} {y} {w} {h} 0 0")
    lines.append("")
    lines.append("[KerningPairs]")
    for i, (first, second, amount) in enumerate(KERNINGS):
        lines.append(f"{i} = {first:X} {second:X} {amount:g}")
    with open(path, "w", newline="\r\n") as f:
        f.write("\n".join(lines) + "\n")


def main():
    os.makedirs(OUT, exist_ok=True)
    write_page(os.path.join(OUT, "mini.png"))
    # The INI form's page image is the texture named like the font itself.
    write_page(os.path.join(OUT, "mini_ini.png"))
    write_xml(os.path.join(OUT, "mini_xml.xml"), "mini.png")
    write_fnt(os.path.join(OUT, "mini_fnt.fnt"), "mini.png")
    write_ini(os.path.join(OUT, "mini_ini.ini"))


if __name__ == "__main__":
    main()
