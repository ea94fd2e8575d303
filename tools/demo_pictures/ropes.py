"""The ropes room off the gallery: a board of 292 rope beads laid out by the mini-game's own
rules, and four pairs of coloured end points. Draws the beads, the rope pieces, the end points,
the room and the gallery's plaque, and writes the room's object file with the end points placed
beside the beads that begin and end each colour's rope.

Every bead and end point is centred on its position (pivot 11, 11), so the rope that follows
the pointer leaves from the centre of the bead at its head."""
import struct

from PIL import ImageDraw

from demo_draw import (centred_text, font, gallery_mat, new_rgba, out_path, save_jpg, save_png,
                       shaded_rect, vertical_gradient)

W, H = 1024, 768
FOLDER = "locations/minigame_ropes"

# ---------------------------------------------------------------- the layout of the beads
# The board's settings (game.xml, root/minigame_ropes): the reference point and the steps.
START_X, START_Y, OFFSET_X, OFFSET_Y, COUNT = 100, 50, 22, 26, 292
ROW_BREAKS = {30, 37, 44, 51, 77, 85, 92, 99, 121, 127, 133, 140, 147, 175, 180, 185, 190, 195,
              226, 233, 240, 247, 254}
STEPS_BEFORE = {140: (-5, 0), 147: (2, 0), 175: (3, 0), 226: (4, 0), 99: (-4, 0.4), 109: (0, 4),
                111: (0, -4), 270: (0, 3), 271: (0, -3), 190: (-4, 0), 247: (-4, 0)}
STEPS_AFTER = {7: 6, 8: -6, 15: 5, 16: -5, 63: 3, 64: -3, 74: 6, 75: -6}
GAPS = [
    (1, 0, [260, 263, 278]),
    (3, 0, [78, 86, 93, 122, 128, 134, 136, 137, 141, 143, 144, 208, 228, 229, 231, 235, 236, 238,
            242, 243, 245, 249, 250, 252]),
    (3, 1, [34, 41, 48, 67, 83, 90, 97, 124, 125, 130, 131]),
    (3, 2, [33, 40, 47, 66, 76, 82, 164, 173]),
    (3, 3, [65, 81, 138, 145]),
    (3, 4, [36, 43, 50, 56, 79, 87, 94]),
    (4, 0, [0, 30, 37, 44, 110]),
    (6, 23, [139, 146]),
    (7, 0, [132, 174, 176, 177, 179, 181, 182, 184, 186, 187, 189, 191, 192, 194, 227, 232, 234,
            239, 241, 246, 248, 253]),
    (7, 1, [120, 126]),
    (7, 3, [35, 42, 49, 80, 88, 95, 108, 209, 230, 237, 244, 251]),
    (7, 5, [25, 31, 32, 38, 39, 45, 46, 89, 96]),
    (11, 7, [84, 91, 98]),
    (15, 2, [135, 142]),
    (15, 4, [178, 183, 188, 193]),
    (19, 2, [123, 129]),
]


def f32(v):
    """The game lays the board out in 32-bit floats: every step is rounded to one."""
    return struct.unpack("f", struct.pack("f", float(v)))[0]


def layout():
    """[(x, y)] of every bead, as the game places them."""
    x_step, y_step = f32(OFFSET_X), f32(OFFSET_Y)
    px, py = f32(START_X), f32(START_Y)
    out = []
    for i in range(COUNT):
        if i in ROW_BREAKS:
            px, py = f32(START_X), f32(py + y_step)
        if i in STEPS_BEFORE:
            dy, dx = STEPS_BEFORE[i]
            y_step, x_step = f32(y_step + f32(dy)), f32(x_step + f32(dx))
        for k, c, pieces in GAPS:
            if i in pieces:
                px = f32(px + f32(f32(k * x_step) + c))
                break
        out.append((px, py))
        px = f32(px + x_step)
        if i in STEPS_AFTER:
            x_step = f32(x_step + STEPS_AFTER[i])
    return out


def adjacent(a, b):
    """Neighbours as the game tells them once the board is built (30 / 30, 5 / 5)."""
    dx, dy = abs(a[0] - b[0]), abs(a[1] - b[1])
    if dx > 5 and dy > 5:
        return False
    return dx <= 30 and dy <= 30


# The four ropes of the solution: the ropes of the solved picture that the game shows when the
# puzzle is skipped (cMinigameRopes::ShowSolvedPicture), so that every start and end point sits
# beside the bead where its colour's rope of that picture begins or ends.
def _ranges(*spans):
    out = []
    for s in spans:
        out += list(range(s[0], s[1] + 1)) if isinstance(s, tuple) else [s]
    return out


PICTURE = {
    "w": _ranges((115, 119), 124, 125, 130, 131, 135, 137, 138, 142, 144, 145, (164, 173), 178,
                 183, 188, 193, (213, 217), 231, 238, 245, 252, 278, 279),
    "b": _ranges((20, 29), (33, 36), (40, 43), (47, 50), (66, 76), 82, 84, 89, 91, 96, 98, 110,
                 111, 120, 126, 132, 139, 146, 174, 179, 184, 189, 194, (221, 225), 232, 239, 246,
                 253),
    "g": _ranges((56, 64), 79, 80, 87, 88, 94, 95, (103, 109), 122, 128, 134, 141, (151, 155), 176,
                 181, 186, 191, 203, 227, 234, 241, 248, 261, 262),
    "r": _ranges((0, 16), 30, 32, 37, 39, 44, 46, (51, 55), 65, 77, 81, 85, 92, 99, 121, 127, 133,
                 140, 147, 175, 180, 185, 190, 195, 226, 233, 240, 247, (254, 259)),
}
FIRST_BEAD = {"w": 135, "b": 110, "g": 109, "r": 81}
# Where each end point sits, as (bead, dx, dy) from a bead of its rope. The first start and
# the first end are the ones whose rope pieces the solved picture shows (the blue start above
# its bead, the red end right of its bead).
STARTS = [("s_b", 110, 0, -26), ("s_w", 135, 0, -26), ("s_g", 109, 22.4, 0), ("s_r", 81, 0, 26)]
ENDS = [("e_r", 259, 22.4, 0), ("e_w", 278, 0, 26), ("e_g", 262, 22.4, 0), ("e_b", 253, 22.4, 0)]
COLOURS = {"w": (236, 232, 220), "v": (150, 90, 200), "b": (60, 110, 220), "g": (70, 170, 80),
           "r": (210, 60, 50)}


def ordered(pos, beads, first):
    """The picture's rope of a colour, walked bead by bead from its first one."""
    rope, left = [first], set(beads) - {first}
    while left:
        nxt = [b for b in left if adjacent(pos[rope[-1]], pos[b])]
        assert len(nxt) == 1, (rope[-1], nxt)
        rope.append(nxt[0])
        left.remove(nxt[0])
    return rope


def end_points(pos):
    """Positions of the starts and ends; checks that the solution is a set of ropes that do
    not share a bead and that each end point touches its rope's end bead and no other bead of
    another solution rope."""
    ropes = {c: ordered(pos, PICTURE[c], FIRST_BEAD[c]) for c in PICTURE}
    used = [b for r in ropes.values() for b in r]
    assert len(used) == len(set(used)), "the ropes share a bead"
    for r in ropes.values():
        for a, b in zip(r, r[1:]):
            assert adjacent(pos[a], pos[b]), (a, b)
    placed = {}
    for name, bead, dx, dy in STARTS + ENDS:
        x, y = f32(pos[bead][0] + dx), f32(pos[bead][1] + dy)
        for i, p in enumerate(pos):
            assert abs(p[0] - x) > 12 or abs(p[1] - y) > 12, f"{name} lies on bead {i}"
        rope = ropes[name[-1]]
        assert bead in (rope[0], rope[-1]), f"{name} is not beside an end of its rope"
        assert adjacent((x, y), pos[bead]), name
        for other, beads in ropes.items():
            if other != name[-1]:
                assert not any(adjacent((x, y), pos[b]) for b in beads), \
                    f"{name} touches the {other} rope"
        placed[name] = (x, y)
    return placed


# ---------------------------------------------------------------- pictures
def bead(colour, size=20):
    img = new_rgba((size, size))
    d = ImageDraw.Draw(img)
    dark = tuple(int(c * 0.55) for c in colour)
    d.ellipse([0, 0, size - 1, size - 1], fill=dark + (255,))
    d.ellipse([2, 2, size - 3, size - 3], fill=colour + (255,))
    return img


def rope_strip(size, horizontal):
    """Hemp with diagonal twists: it scrolls along when a rope is complete."""
    w, h = size
    img = new_rgba(size, (150, 118, 70, 255))
    d = ImageDraw.Draw(img)
    for k in range(-max(w, h), max(w, h) * 2, 4):
        if horizontal:
            d.line([(k, 0), (k + h, h)], fill=(96, 72, 40, 255), width=1)
        else:
            d.line([(0, k), (w, k + w)], fill=(96, 72, 40, 255), width=1)
    return img


def rope_shine(size, horizontal):
    w, h = size
    img = new_rgba(size)
    d = ImageDraw.Draw(img)
    if horizontal:
        d.line([(0, 1), (w, 1)], fill=(240, 220, 170, 150))
    else:
        d.line([(1, 0), (1, h)], fill=(240, 220, 170, 150))
    return img


def end_point(colour, label):
    img = new_rgba((22, 22))
    shaded_rect(img, (0, 0, 22, 22), tuple(min(255, c + 50) for c in colour),
                tuple(int(c * 0.6) for c in colour), radius=5, outline=(40, 30, 20, 255), width=2)
    centred_text(ImageDraw.Draw(img), (0, 0, 22, 22), label, font(11, bold=True),
                 (20, 16, 12, 255) if colour == COLOURS["w"] else (255, 255, 255, 255))
    return img


def pictures():
    save_png(bead((118, 108, 96)), f"{FOLDER}/bead.png")
    ring = new_rgba((22, 22))
    ImageDraw.Draw(ring).ellipse([0, 0, 21, 21], outline=(255, 230, 150, 255), width=2)
    save_png(ring, f"{FOLDER}/bead_hover.png")
    for c, colour in COLOURS.items():
        save_png(bead(colour), f"{FOLDER}/bead_{c}.png")
    shine = new_rgba((20, 20))
    ImageDraw.Draw(shine).ellipse([5, 4, 10, 8], fill=(255, 255, 255, 170))
    save_png(shine, f"{FOLDER}/bead_shine.png")
    save_png(rope_strip((14, 6), True), f"{FOLDER}/rope_h.png")
    save_png(rope_strip((6, 14), False), f"{FOLDER}/rope_v.png")
    save_png(rope_shine((14, 6), True), f"{FOLDER}/rope_h_shine.png")
    save_png(rope_shine((6, 14), False), f"{FOLDER}/rope_v_shine.png")
    for c in ("w", "b", "g", "r"):
        save_png(end_point(COLOURS[c], "S"), f"{FOLDER}/start_{c}.png")
        save_png(end_point(COLOURS[c], "E"), f"{FOLDER}/end_{c}.png")
    hover = new_rgba((26, 26))
    ImageDraw.Draw(hover).rounded_rectangle([0, 0, 25, 25], radius=6, outline=(255, 230, 150, 255),
                                            width=2)
    save_png(hover, f"{FOLDER}/end_hover.png")
    # the rope on the pointer: a strip pointing left from its origin, a round tip and joint
    save_png(rope_strip((42, 6), True), f"{FOLDER}/rope_drag.png")
    cap = new_rgba((10, 10))
    ImageDraw.Draw(cap).ellipse([0, 0, 9, 9], fill=(150, 118, 70, 255), outline=(96, 72, 40, 255))
    save_png(cap, f"{FOLDER}/rope_cap.png")
    solved = new_rgba((300, 44))
    shaded_rect(solved, (0, 0, 300, 44), (90, 150, 90), (40, 90, 50), radius=10,
                outline=(220, 240, 200, 255))
    centred_text(ImageDraw.Draw(solved), (0, 0, 300, 44), "All four ropes are tied!",
                 font(18, bold=True), (255, 255, 240, 255))
    save_png(solved, f"{FOLDER}/solved.png")

    bg = vertical_gradient((W, H), [(0, (52, 40, 32)), (0.8, (40, 30, 24)), (1, (26, 20, 16))])
    bg = bg.convert("RGBA")
    shaded_rect(bg, (84, 12, 1022, 622), (92, 70, 48), (70, 52, 36), radius=14,
                outline=(150, 120, 80, 255), width=3)
    d = ImageDraw.Draw(bg)
    gallery_mat(d, box=(316, 712, 636, 746), fnt=font(18, bold=True), fill=(220, 210, 240, 255))
    save_jpg(bg, f"{FOLDER}/bg.jpg")
    # The instruction under the board, a picture of its own: the solved plaque takes its
    # place once the ropes are tied.
    instruction = new_rgba((580, 54))
    d = ImageDraw.Draw(instruction)
    centred_text(d, (0, 0, 580, 28), "Tie each start to the end of its colour",
                 font(18, bold=True), (240, 225, 190, 255), shadow=(0, 0, 0, 255))
    centred_text(d, (0, 28, 580, 54), "click a start, glide over neighbouring beads, "
                 "click the end", font(14), (210, 195, 160, 255))
    save_png(instruction, f"{FOLDER}/instruction.png")

    plaque = new_rgba((110, 110))
    shaded_rect(plaque, (0, 0, 110, 110), (96, 72, 48), (60, 44, 28), radius=12,
                outline=(200, 170, 110, 255), width=3)
    pd = ImageDraw.Draw(plaque)
    for i, c in enumerate(("w", "b", "g", "r")):
        y = 36 + i * 12   # the red rope ends clear above the lamp's place (86, 86)
        pd.line([(16, y), (94, y + (6 if i % 2 else -6))], fill=COLOURS[c] + (255,), width=4)
    centred_text(pd, (0, 8, 110, 36), "Ropes", font(18, bold=True), (240, 220, 170, 255))
    save_png(plaque, "locations/gallery/ropes_door.png")


# ---------------------------------------------------------------- the room's object file
def connectors():
    """Graphics of the four connector pairs (left, right, up, down) of a bead or an end point,
    drawn from the centre (11, 11) toward each neighbour."""
    spots = [("l", "rope_h", -3, 8), ("r", "rope_h", 11, 8), ("u", "rope_v", 8, -3),
             ("d", "rope_v", 8, 11)]
    out = []
    for side, stem, x, y in spots:
        for part in ("", "_shine"):
            out.append(f'<graphics name="{side}{part or "_rope"}" source="{FOLDER}/{stem}{part}.png" '
                       f'visible="false"><transform><position x="{x}" y="{y}"/></transform>'
                       '</graphics>')
    return out


def end_point_xml(name, pos):
    c = name[-1]
    kind = "start" if name[0] == "s" else "end"
    lines = [f'<object name="{name}" cursor="hand">',
             f'  <transform><pivot x="11" y="11"/><position x="{pos[0]:.9g}" y="{pos[1]:.9g}"/>'
             '</transform>',
             '  <area x="0" y="0" w="22" h="22" relative="true"/>']
    lines += ["  " + g for g in connectors()]
    lines += [f'  <graphics name="plain" source="{FOLDER}/{kind}_{c}.png"/>',
              f'  <graphics name="hover" source="{FOLDER}/end_hover.png" visible="false">'
              '<transform><position x="-2" y="-2"/></transform></graphics>',
              '  <event type="OnMouseEnter"><action type="CallFunction" function="MouseEnter"/>'
              '</event>',
              '  <event type="OnMouseLeave"><action type="ShowGraphics" graphics="hover" '
              'value="false"/><action type="CallFunction" function="MouseLeave"/></event>',
              '  <event type="OnMouseClick"><action type="PlaySound" sound_id="click"/>'
              '<action type="CallFunction" function="MouseClick"/></event>',
              '</object>']
    return "\n".join("        " + s for s in lines)


def write_room(placed):
    starts = "\n".join(end_point_xml(n, placed[n]) for n, *_ in STARTS)
    ends = "\n".join(end_point_xml(n, placed[n]) for n, *_ in ENDS)
    text = f'''<?xml version="1.0" encoding="UTF-8"?>
<!-- Written by tools/demo_pictures/ropes.py: change the generator, not this file.
     The ropes room off the gallery (state minigame_ropes). Its panel is open from the start, so
     that the board is built in it: the beads come from root/minigame_ropes/circle of game.xml
     and go under "back"; "starts" and "ends" hold the coloured end points (start i and end i
     are the i-th children), laid out beside the beads that begin and end each colour's rope.
     "back", "starts" and "ends" share one origin. The three rope objects follow the pointer
     while a rope is drawn; they take no clicks. -->
<root>
  <object name="minigame_ropes" saving_enabled="false">
    <graphics name="bg" source="bg.jpg"/>
    <event type="OnEnterLocation">
      <action type="CallFunction" function="StartMinigame"/>
      <!-- solved before (the room is not saved): the plaque in the instruction's place -->
      <if condition="minigame_ropes_complete and not $replay">
        <action type="ShowObject" object="ropes_instruction" value="false" fade_time="0"/>
        <action type="ShowObject" object="ropes_solved" value="true" fade_time="0"/>
      </if>
    </event>
    <event type="OnComplete">
      <if condition="$minigame_ropes">
        <action type="PlaySound" sound_id="chime"/>
        <action type="ShowObject" object="ropes_instruction" value="false" fade_time="0.4"/>
        <action type="ShowObject" object="ropes_solved" value="true" fade_time="0.4"/>
      </if>
    </event>
    <event type="OnHelpRequest">
      <if condition="$minigame_ropes">
        <action type="ShowMessage" text="ropes_help" duration="5"/>
      </if>
    </event>

    <object name="ropes_panel" modal="true">
      <object name="back"/>
      <object name="starts">
{starts}
      </object>
      <object name="ends">
{ends}
      </object>
      <object name="rope_part_scale" visible="false" enabled="false">
        <graphics name="strip" source="{FOLDER}/rope_drag.png">
          <transform><position x="-42" y="-3"/></transform>
        </graphics>
      </object>
      <object name="rope_round_l" visible="false" enabled="false">
        <graphics name="tip" source="{FOLDER}/rope_cap.png">
          <transform><position x="-5" y="-5"/></transform>
        </graphics>
      </object>
      <object name="rope_round_r" visible="false" enabled="false">
        <graphics name="joint" source="{FOLDER}/rope_cap.png">
          <transform><position x="-5" y="-5"/></transform>
        </graphics>
      </object>
      <!-- the instruction under the board while the ropes are not all tied; the plaque
           "All four ropes are tied!" in its middle once they are -->
      <object name="ropes_instruction" enabled="false">
        <transform><position x="330" y="632"/></transform>
        <graphics name="text" source="{FOLDER}/instruction.png"/>
      </object>
      <object name="ropes_solved" visible="false" enabled="false">
        <transform><position x="470" y="637"/></transform>
        <graphics name="plaque" source="{FOLDER}/solved.png"/>
      </object>
      <!-- the way back: the mat at the bottom edge -->
      <object name="to_gallery" cursor="go_back">
        <area x="316" y="700" w="320" h="68"/>
        <!-- a replay leads back to its replay screen: the mat says so while one runs -->
        <graphics name="replay_label" source="locations/replays/mat_puzzles.png" visible="false">
          <transform><position x="316" y="700"/></transform>
        </graphics>
        <event type="OnEnterLocation">
          <if condition="$replay">
            <action type="ShowGraphics" graphics="replay_label" value="true"/>
            <else>
              <action type="ShowGraphics" graphics="replay_label" value="false"/>
            </else>
          </if>
        </event>
        <event type="OnMouseClick">
          <if condition="$replay">
            <action type="GotoLocation" location="replays" fade_time="0.4" appear_time="0.4"/>
            <else>
              <action type="GotoLocation" location="gallery" scroll="left" appear_time="0.8"/>
            </else>
          </if>
        </event>
      </object>
    </object>
  </object>
</root>
'''
    with open(out_path(f"{FOLDER}/{FOLDER.split('/')[-1]}.xml"), "w", encoding="utf-8") as out:
        out.write(text)


def make():
    pictures()
    write_room(end_points(layout()))
