#!/bin/bash
# Makes the tiny Ogg Theora clips the video tests read (tests/fixtures/video). The clips are
# committed, so the build needs no ffmpeg; run this again only to change them.
# Needs ffmpeg with its libtheora encoder, and python3 for the two hand-edited clips.
set -euo pipefail
out="$(cd "$(dirname "$0")/.." && pwd)/tests/fixtures/video"
mkdir -p "$out"
enc=(-c:v libtheora -q:v 8 -pix_fmt yuv420p -an -y -loglevel error)

# 4 frames a second, 8 frames; each frame a different flat grey so frames can be told apart.
ffmpeg -f lavfi -i "color=c=0x202020:s=32x16:r=4:d=2,geq=lum='16+24*N':cb=128:cr=128" \
  "${enc[@]}" "$out/four_fps.ogv"
# A still picture: one frame.
ffmpeg -f lavfi -i "color=c=gray:s=32x16:r=4:d=0.25" -frames:v 1 "${enc[@]}" "$out/one_frame.ogv"
# Colour and alpha partners: top half white / bottom half black, and a flat mid grey alpha;
# an alpha partner of another height.
ffmpeg -f lavfi -i "color=c=black:s=32x16:r=4:d=1,drawbox=x=0:y=0:w=32:h=8:color=white:t=fill" \
  "${enc[@]}" "$out/halves_32x16.ogv"
ffmpeg -f lavfi -i "color=c=0x808080:s=32x16:r=4:d=1" "${enc[@]}" "$out/alpha_32x16.ogv"
ffmpeg -f lavfi -i "color=c=0x808080:s=32x18:r=4:d=1" "${enc[@]}" "$out/alpha_32x18.ogv"

# Hand-edited clips (ffmpeg writes even sizes only):
#   headers_only.ogv   the header pages of four_fps.ogv and no frame;
#   zero_fps.ogv       four_fps.ogv with the frame-rate numerator set to 0;
#   odd_31x15.ogv      halves_32x16.ogv with a 31 x 15 picture that starts one row down in the
#                      decoded frame (rows 0..6 white, 7..14 black).
python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
data = open(f"{out}/four_fps.ogv", "rb").read()

def pages(b):
    i = 0
    while i < len(b):
        assert b[i:i+4] == b"OggS"
        nseg = b[i+26]
        segs = b[i+27:i+27+nseg]
        end = i + 27 + nseg + sum(segs)
        yield i, end
        i = end

def crc(page):
    table = []
    for n in range(256):
        r = n << 24
        for _ in range(8):
            r = ((r << 1) ^ 0x04C11DB7) if r & 0x80000000 else r << 1
        table.append(r & 0xFFFFFFFF)
    c = 0
    for byte in page:
        c = ((c << 8) ^ table[((c >> 24) ^ byte) & 0xFF]) & 0xFFFFFFFF
    return c

headers = b""
for start, end in pages(data):
    granule = struct.unpack_from("<q", data, start + 6)[0]
    if granule != 0:
        break
    headers += data[start:end]
open(f"{out}/headers_only.ogv", "wb").write(headers)

# The identification header is alone on the first page. Offsets in its packet: PICW 14 and
# PICH 17 (24 bits each), PICX 20, PICY 21 (counted from the bottom), FRN 22 (32 bits).
def patch_identification(src, dst, edit):
    data = open(f"{out}/{src}", "rb").read()
    first_end = next(pages(data))[1]
    page = bytearray(data[:first_end])
    body = 27 + page[26]
    assert page[body:body+7] == b"\x80theora"
    edit(page, body)
    struct.pack_into("<I", page, 22, 0)
    struct.pack_into("<I", page, 22, crc(bytes(page)))
    open(f"{out}/{dst}", "wb").write(bytes(page) + data[first_end:])

def zero_fps(page, body):
    struct.pack_into(">I", page, body + 22, 0)

def odd_size(page, body):
    page[body+14:body+17] = (31).to_bytes(3, "big")
    page[body+17:body+20] = (15).to_bytes(3, "big")
    page[body+20] = 0
    page[body+21] = 0   # from the bottom: the picture's top is frame row 16 - 15 - 0 = 1

patch_identification("four_fps.ogv", "zero_fps.ogv", zero_fps)
patch_identification("halves_32x16.ogv", "odd_31x15.ogv", odd_size)
PY
ls -l "$out"
