#!/usr/bin/python3
"""Renders the demo's three bitmap fonts from the DejaVu faces, one in each description form
the engine reads:

  fonts/bm_serif.xml + bm_serif_0.png   XML form (info, common, pages, chars, kernings)
  fonts/bm_sans.fnt  + bm_sans_0.png    text form, same names, one line per record
  fonts/bm_mono.ini  + bm_mono.png      INI form: [Charlist] "hex code = x y w h 0 0"; the page
                                        picture is named like the font itself

Glyphs are white on transparent: texts tint them with their colour. Font names must not
contain "bold": the mark-up reads such a face name as a bold switch.
"""
import os

from PIL import Image, ImageDraw, ImageFont

from demo_draw import ASSETS, SYSTEM_FONTS

CHARS = [chr(c) for c in range(32, 127)]
# Pairs that look better closer together, with their amounts in pixels.
KERNING = [("A", "V", -2), ("A", "W", -2), ("T", "o", -2), ("T", "e", -2), ("Y", "o", -2),
           ("L", "T", -2), ("V", "a", -1), ("W", "a", -1)]


def layout(face_file, size, page_width, pad, monospace_cells=False, line_cells=False):
    """line_cells: every glyph spans the whole line height (y offset 0). An underline is drawn
    from the top of the last underlined glyph with the "_" glyph stretched to the text size, so
    only with whole-height glyphs does it land under the base line."""
    fnt = ImageFont.truetype(os.path.join(SYSTEM_FONTS, face_file), size)
    ascent, descent = fnt.getmetrics()
    line_height = ascent + descent
    glyphs = []
    x = y = 1
    row_h = 0
    for ch in CHARS:
        advance = int(round(fnt.getlength(ch)))
        if monospace_cells:
            # INI form: no offsets, the advance is the cell width: one cell per character
            left, top, w, h = 0, 0, advance, line_height
        else:
            l, t, r, b = fnt.getbbox(ch)
            if r <= l or b <= t:
                l, t, r, b = 0, 0, 1, 1
            left, top, w, h = l - pad, t - pad, r - l + 2 * pad, b - t + 2 * pad
            if line_cells:
                top, h = 0, line_height
        if x + w + 1 > page_width:
            x = 1
            y += row_h + 1
            row_h = 0
        glyphs.append(dict(ch=ch, x=x, y=y, w=w, h=h, xoff=left, yoff=top, adv=advance))
        x += w + 1
        row_h = max(row_h, h)
    page_height = 1
    while page_height < y + row_h + 1:
        page_height *= 2
    page = Image.new("RGBA", (page_width, page_height), (255, 255, 255, 0))
    d = ImageDraw.Draw(page)
    for g in glyphs:
        d.text((g["x"] - g["xoff"], g["y"] - g["yoff"]), g["ch"], font=fnt,
               fill=(255, 255, 255, 255))
    return dict(size=size, line_height=line_height, base=ascent, glyphs=glyphs, page=page)


def write_xml(name, f, face):
    g = f["page"]
    lines = ['<?xml version="1.0" encoding="UTF-8"?>', "<font>",
             f'  <info face="{face}" size="{f["size"]}" bold="0" italic="0" charset="" '
             f'unicode="1" stretchH="100" smooth="1" aa="1" padding="0,0,0,0" spacing="1,1" '
             f'outline="0"/>',
             f'  <common lineHeight="{f["line_height"]}" base="{f["base"]}" scaleW="{g.width}" '
             f'scaleH="{g.height}" pages="1" packed="0" alphaChnl="0" redChnl="4" '
             f'greenChnl="4" blueChnl="4"/>',
             "  <pages>", f'    <page id="0" file="{name}_0.png"/>', "  </pages>",
             f'  <chars count="{len(f["glyphs"])}">']
    for c in f["glyphs"]:
        lines.append(f'    <char id="{ord(c["ch"])}" x="{c["x"]}" y="{c["y"]}" width="{c["w"]}" '
                     f'height="{c["h"]}" xoffset="{c["xoff"]}" yoffset="{c["yoff"]}" '
                     f'xadvance="{c["adv"]}" page="0" chnl="15"/>')
    lines.append("  </chars>")
    lines.append(f'  <kernings count="{len(KERNING)}">')
    for a, b, amount in KERNING:
        lines.append(f'    <kerning first="{ord(a)}" second="{ord(b)}" amount="{amount}"/>')
    lines += ["  </kernings>", "</font>", ""]
    with open(os.path.join(ASSETS, "fonts", name + ".xml"), "w") as out:
        out.write("\n".join(lines))
    g.save(os.path.join(ASSETS, "fonts", f"{name}_0.png"), optimize=True)


def write_fnt(name, f, face):
    g = f["page"]
    lines = [f'info face="{face}" size={f["size"]} bold=0 italic=0 charset="" unicode=1 '
             f'stretchH=100 smooth=1 aa=1 padding=0,0,0,0 spacing=1,1 outline=0',
             f'common lineHeight={f["line_height"]} base={f["base"]} scaleW={g.width} '
             f'scaleH={g.height} pages=1 packed=0 alphaChnl=0 redChnl=4 greenChnl=4 blueChnl=4',
             f'page id=0 file="{name}_0.png"', f'chars count={len(f["glyphs"])}']
    for c in f["glyphs"]:
        lines.append(f'char id={ord(c["ch"])} x={c["x"]} y={c["y"]} width={c["w"]} '
                     f'height={c["h"]} xoffset={c["xoff"]} yoffset={c["yoff"]} '
                     f'xadvance={c["adv"]} page=0 chnl=15')
    lines.append(f"kernings count={len(KERNING)}")
    for a, b, amount in KERNING:
        lines.append(f"kerning first={ord(a)} second={ord(b)} amount={amount}")
    with open(os.path.join(ASSETS, "fonts", name + ".fnt"), "w") as out:
        out.write("\n".join(lines) + "\n")
    g.save(os.path.join(ASSETS, "fonts", f"{name}_0.png"), optimize=True)


def write_ini(name, f, face):
    lines = ["; Bitmap font in the INI form. The page picture is named like the font.",
             "[General]", f"Face = {face}", f"Size = {f['size']}", "", "[Charlist]"]
    for c in f["glyphs"]:
        lines.append(f"{ord(c['ch']):X} = {c['x']} {c['y']} {c['w']} {c['h']} 0 0")
    lines += ["", "[KerningPairs]"]
    for i, (a, b, amount) in enumerate(KERNING):
        lines.append(f"Pair{i} = {ord(a):X} {ord(b):X} {amount}")
    with open(os.path.join(ASSETS, "fonts", name + ".ini"), "w") as out:
        out.write("\n".join(lines) + "\n")
    f["page"].save(os.path.join(ASSETS, "fonts", f"{name}.png"), optimize=True)


def main():
    os.makedirs(os.path.join(ASSETS, "fonts"), exist_ok=True)
    write_xml("bm_serif", layout("DejaVuSerif.ttf", 30, 512, 1), "DejaVu Serif")
    # the demo's underlined words are in this face
    write_fnt("bm_sans", layout("DejaVuSans-Bold.ttf", 24, 512, 1, line_cells=True),
              "DejaVu Sans")
    write_ini("bm_mono", layout("DejaVuSansMono.ttf", 20, 256, 0, monospace_cells=True),
              "DejaVu Sans Mono")


if __name__ == "__main__":
    main()
