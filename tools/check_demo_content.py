#!/usr/bin/python3
"""Checks the demo game's XML content without running the game: every XML file parses, every
file an object file, setting or definition names exists (with the engine's path rules), every
event and action name is known, and every string id, sound id, location, controller animation
and object name that a script uses is defined; every goal given is reached somewhere; every
glow picture and hover light fades out inside its edges.

    tools/check_demo_content.py [assets folder]

Prints one line per problem and exits with 1 when there is any.
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

ASSETS = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                         os.path.join(os.path.dirname(__file__), "..", "assets"))

EVENTS = """OnStart OnMouseDown OnMouseUp OnTransformEnd OnMouseEnter OnMouseLeave OnMouseClick
OnUseItem OnTimer OnTimerEnd OnComplete OnShow OnHide OnAnimationEnd OnCutsceneStart
OnCutsceneEnd OnEnterLocation OnLeaveLocation OnTutorialMessageClose OnDrop OnParticlesEnd
OnVideoEnd OnMessage OnNotifyMessageClose OnHelpRequest OnEffectEnd OnSliderMoves OnMarker
OnMarkerEnter OnMarkerLeave OnEnabled OnDisabled OnDragged OnDraggingStop OnSoundEnd OnSuccess
OnFail OnReset OnRestored OnRenderToTextureEnd OnHideModalObject OnCheat""".split()
ACTIONS = """ShowObject ShowGraphics RunScript SetGameState StartTransform StopTransform
ResumeTransform SetFlag AddToInventory RemoveFromInventory GotoLocation EnableObject
CallFunction StartTimer StopTimer PlayAnim StopAnim ShowText StartCutscene SetOpacity SetColor
PlaySound StopSounds ShowMessage ShowTutorialMessage HideTutorialMessage KeepItemOnCursor
SendEvent UnlockDiaryPage NextDiaryPage PrevDiaryPage PlayMusic StopMusic PlayAmbient
StopAmbient EnableGraphics SetCursor PlayMusicList OpenURL AllowInput ShowItemOnCursor
UnloadObject SaveGame PauseGame SendMessage SyncTransform SetTransform SetUVDirection
SetHintPriority RestartGraphics MoveObjectOnTop IncAwardValue AddTutorialTarget Break ShowMap
DropAbility AddGoal RemoveGoal IncCollectionValue PauseSoundGroup SetObjectOnCursor UnlockVideo
PopGameState ResetGameState CreateMinigame PlayVOFromCutscene PauseSounds SetShadowParams SetVar
PausePlaylist SetMusicVolume SetPickable MoveObjectOnBottom IncMoneyValue PauseAmbients
ShowCursor LockLocationOnMap EnableSoundEngine StartAnimation StopAnimation
RestoreCurrentTutorialMessage UnlockDiaryNarrative SetSliderPosition PauseVOFromCutscene
ShowMessagePager SetAirVector SaveFlags SetRoutePosition SetObjectOnMousePosition
ReloadLocation SyncCursorObjectWithTarget TurnDiaryPage SetSavingEnabledObject""".split()
# State commands that content calls by writing their name as the action type.
COMMANDS = {"FinishLoading", "Play", "PlayCE", "ExitGame", "SaveProfiles", "OpenProfilesDialog",
            "ClickOnProfileSlot", "ProfileNew", "ProfileSelect", "ProfileDelete",
            "ValidatePlayerName", "LaunchMinigame", "LaunchHO",
            # the mini-game base
            "StartMinigame", "EndMinigame", "ResetMinigame", "CompleteMinigame", "ShowHelp",
            "ShowHint", "ShowMinigameGUI", "HideMinigameGUI",
            # the classic hidden-object scene
            "PickObject", "ShowOnlyUnique"} | set("""ChangeDifficulty
UpdateDifficultySettings
ShowTutorialOn ShowTutorialOff ShowMapObjectivesOn ShowMapObjectivesOff ShowInterestAreasOn
ShowInterestAreasOff ShowPlusIndicatorOn ShowPlusIndicatorOff ShowContextualCursorsOn
ShowContextualCursorsOff HopPenaltyOn HopPenaltyOff HintOn HintOff GlittersOn GlittersOff
SkipOn SkipOff SkipTimeRechargeChange HintTimeRechargeChange GlintTimeChange
HopsPenaltyTimeChange GetItemFromInventory ScrollInventoryLeft ScrollInventoryRight""".split()) | {
    # the main menu's extras and the credits
    "NextConceptArt", "PrevConceptArt", "NextWallpaper", "PrevWallpaper", "SetWallpaper",
    "SaveMusic", "MouseClick"}
# the hidden-object scene of pairs
COMMANDS |= {"ShowHintUnique", "DontShowHintUnique"}
# the crossed-chains and mills mini-games
COMMANDS |= {"MouseDown", "MouseUp", "ClickOnReset", "ClickOnCircle", "MouseEnter", "MouseLeave",
             "ResetMG", "EndTransform"}
# the hint's teleport window
COMMANDS |= {"HintTeleportOk", "HintTeleportCancel"}
CURSOR_OBJECT_DROP = {"no_object"}  # names used on purpose to resolve to nothing
SPECIAL_NAMES = {"", "$parent", "$used_object"}

problems = []


def problem(where, text):
    problems.append(f"{os.path.relpath(where, ASSETS) if os.path.isabs(where) else where}: {text}")


def asset(rel):
    return os.path.join(ASSETS, rel.replace("\\", "/"))


def exists_texture(rel):
    # "?dynamic" asks the loader for a private copy of the picture the name gives.
    if rel.endswith("?dynamic"):
        rel = rel[:-len("?dynamic")]
    return any(os.path.isfile(asset(rel + ext)) for ext in ("", ".png", ".jpg"))


def resolve(path, folder):
    if not folder:
        return path
    path = path.lower()
    if "/" not in path and "\\" not in path:
        return folder + path
    return path


def parse(rel):
    try:
        return ET.parse(asset(rel)).getroot()
    except (ET.ParseError, OSError) as e:
        problem(rel, f"does not parse: {e}")
        return None


def load_strings():
    root = parse("strings.xml")
    return {s.get("id") for s in root.iter("string")} if root is not None else set()


def load_sounds():
    ids = {}
    for rel in ("sounds/sounds.xml", "music/music.xml"):
        root = parse(rel)
        if root is None:
            continue
        for s in root.iter("sound"):
            ids.setdefault(s.get("id"), s.get("source", ""))
            src = s.get("source", "").split("?")[0]
            if src and not (os.path.isfile(asset(src)) or os.path.isfile(asset(src + ".ogg"))):
                problem(rel, f"sound {s.get('id')}: file {src} not found")
    return ids


def atlas_ids(folder):
    root = None
    path = asset(folder + "atlas.xml")
    if os.path.isfile(path):
        root = ET.parse(path).getroot()
    if root is None:
        return {}
    return {folder + g.get("id", ""): folder + g.get("source", "") for g in root.iter("graphics")}


def controller_ids(rel):
    root = parse(rel) if os.path.isfile(asset(rel)) else None
    if root is None:
        return set()
    objs = root.find("objects")
    return {o.get("id") for o in objs.iter("object")} if objs is not None else set()


def object_names(elem, folder="", seen=None):
    """The names of the objects under elem, with those the objects' templates bring in (a
    template's file names are its own folder's; a template met twice counts once)."""
    seen = set() if seen is None else seen
    names = set()
    for o in elem.iter():
        if o.tag not in ("object", "pause"):
            continue
        if o.get("name"):
            names.add(o.get("name"))
        tpl = resolve(o.get("template"), folder) if o.tag == "object" and o.get("template") \
            else None
        if tpl and tpl not in seen and os.path.isfile(asset(tpl)):
            seen.add(tpl)
            top = ET.parse(asset(tpl)).getroot().find("object")
            if top is not None:
                names |= object_names(top, tpl[: tpl.rfind("/") + 1], seen)
    return names


def check_object_file(rel, folder, ctx):
    root = parse(rel)
    if root is None:
        return
    top = root.find("object")
    if top is None:
        top = root.find("pause")
    if top is None:
        problem(rel, "no root/object")
        return
    names = object_names(top, folder) | ctx["gui_names"] | set(ctx["locations"])
    for elem in top.iter():
        tag = elem.tag
        if tag == "graphics":
            check_graphics(rel, folder, elem, ctx)
        elif tag == "object":
            for attr in ("template", "style"):
                if elem.get(attr) and not os.path.isfile(asset(resolve(elem.get(attr), folder))):
                    problem(rel, f"object {elem.get('name')}: {attr} {elem.get(attr)} not found")
            text = elem.find("text")
            indicator = elem.find("percent_indicator")
            if elem.get("type") == "slider" and indicator is not None and \
                    indicator.get("name", "") not in names:
                problem(rel, f"slider {elem.get('name')}: no percent_indicator object "
                             f"{indicator.get('name')}")
            if elem.get("type") in ("text", "editbox") and text is not None:
                tid = text.get("text", "")
                if tid and tid not in ctx["strings"]:
                    problem(rel, f"text object {elem.get('name')}: no string {tid}")
                font = text.get("font", "")
                if font and font not in ctx["ttf_fonts"]:
                    problem(rel, f"text object {elem.get('name')}: no TrueType font {font}")
            if elem.get("cursor") and elem.get("cursor") not in ctx["cursors"]:
                problem(rel, f"object {elem.get('name')}: no cursor {elem.get('cursor')}")
            check_replay_way_back(rel, elem)
        elif tag == "event":
            if elem.get("type") not in EVENTS:
                problem(rel, f"unknown event type {elem.get('type')}")
        elif tag == "action":
            check_action(rel, folder, elem, names, ctx)
        elif tag in ("if", "elif") and elem.get("condition") is None:
            problem(rel, f"{tag} without condition")


REPLAY_SCREENS = {"replays", "replays_ho"}


def replay_branches(event):
    """The `<if condition="$replay">` elements of an event, at any depth."""
    return [e for e in event.iter("if") if e.get("condition") == "$replay"]


def check_replay_way_back(rel, obj):
    """A way back (cursor go_back) that a replay takes to a replay screen says so: its picture
    `replay_label` shows while `$replay` is set, from the object's own OnEnterLocation."""
    if obj.get("cursor") != "go_back":
        return
    events = obj.findall("event")
    clicks = [e for e in events if e.get("type") == "OnMouseClick"]
    to_replays = any(a.get("location") in REPLAY_SCREENS
                     for e in clicks for b in replay_branches(e)
                     for a in b.findall("action") if a.get("type") == "GotoLocation")
    if not to_replays:
        return
    name = obj.get("name")
    if not any(g.get("name") == "replay_label" for g in obj.findall("graphics")):
        problem(rel, f"way back {name} leads to the replays during a replay but has no "
                     f"graphics replay_label saying so")
        return
    shown = any(a.get("type") == "ShowGraphics" and a.get("graphics") == "replay_label"
                and a.get("value") == "true" and not a.get("object")
                for e in events if e.get("type") == "OnEnterLocation"
                for b in replay_branches(e) for a in b.findall("action"))
    if not shown:
        problem(rel, f"way back {name}: its replay_label is not shown on entry when $replay is "
                     f"set")


# Actions that leave a puzzle room or end its mini-game.
LEAVING = {"GotoLocation", "PopGameState", "StartCutscene"}
ENDING_COMMANDS = {"EndMinigame"}


def runs_minigame(root, state):
    """Whether the location runs a mini-game: its state is one, or its scripts start one."""
    if state.startswith("minigame_"):
        return True
    return any(a.get("type") == "CreateMinigame" or
               (a.get("type") == "CallFunction" and
                a.get("function") in ("StartMinigame", "StartMatch3"))
               for a in root.iter("action"))


def check_solved_room(lid, rel, state):
    """A solved puzzle stays in view before it leaves: the mini-game base holds it, input
    locked, and then sends the room's way out (OnSuccess). So no OnComplete of a room that runs
    a mini-game leaves the room or ends the game (it would vanish the moment it is solved), and
    none starts a pause of its own (the hold is the base's, one rule for every puzzle)."""
    root = parse(rel)
    if root is None or not runs_minigame(root, state):
        return
    for obj in root.iter("object"):
        for e in obj.findall("event"):
            if e.get("type") != "OnComplete":
                continue
            for a in e.iter("action"):
                kind = a.get("type")
                if kind in LEAVING or (kind == "CallFunction" and
                                       a.get("function") in ENDING_COMMANDS):
                    problem(rel, f"{lid}: OnComplete of {obj.get('name')} leaves with {kind} "
                                 f"{a.get('location') or a.get('function') or ''}: the way out "
                                 f"belongs in OnSuccess, after the solved picture has held")
                elif kind in ("StartTimer", "AllowInput"):
                    problem(rel, f"{lid}: OnComplete of {obj.get('name')} holds the solved "
                                 f"picture itself ({kind}); the mini-game base holds it "
                                 f"(solved_hold)")


def check_panel_way_back(lid, rel, state):
    """Every puzzle room can be left by its way back at any moment: a modal panel takes every
    click while it shows, so a room with a way back (cursor go_back) holds one inside each of
    its modal panels too."""
    root = parse(rel)
    if root is None or not runs_minigame(root, state):
        return
    if not any(o.get("cursor") == "go_back" for o in root.iter("object")):
        return
    for panel in root.iter("object"):
        if panel.get("modal") != "true":
            continue
        if not any(o.get("cursor") == "go_back" for o in panel.iter("object")):
            problem(rel, f"{lid}: modal panel {panel.get('name')} holds no way back (cursor "
                         f"go_back): while it shows the room's way back takes no click")


def png_pixels(path):
    """An 8-bit RGBA, RGB, grey or grey with alpha PNG, not interlaced, as (width, height,
    bytes per pixel, colour type, rows of bytes); None for a file of another kind."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    w, h, depth, colour, _, _, interlace = header
    if depth != 8 or interlace or colour not in (0, 2, 4, 6):
        return None
    bpp = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    raw, stride = zlib.decompress(idat), w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b, c = prev[i], prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, colour, rows


def png_alpha(picture, x, y):
    """The alpha of a pixel of a png_pixels picture (255 for one without alpha)."""
    _, _, bpp, colour, rows = picture
    return rows[y][x * bpp + bpp - 1] if colour in (4, 6) else 255


def png_size(path):
    """(width, height) from a PNG's header; None for another file."""
    with open(path, "rb") as f:
        data = f.read(24)
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


def position_of(elem):
    """The (x, y) of an element's own transform position; (0, 0) without one."""
    pos = elem.find("transform/position")
    if pos is None:
        return 0, 0
    return int(float(pos.get("x", "0"))), int(float(pos.get("y", "0")))


# The mini-game GUI's buttons that show over a puzzle room while it runs.
MINIGAME_BUTTONS = ("help_btn", "minigame_reset", "minigame_skip")


def minigame_button_boxes(gui_rel):
    """(name, left, top, right, bottom) of each MINIGAME_BUTTONS object of the GUI file: its
    first picture where the object stands."""
    root = parse(gui_rel)
    boxes = []

    def walk(elem, at):
        x, y = at[0] + position_of(elem)[0], at[1] + position_of(elem)[1]
        if elem.get("name") in MINIGAME_BUTTONS and elem.find("graphics") is not None:
            path = asset(elem.find("graphics").get("source", ""))
            size = png_size(path) if os.path.isfile(path) else None
            if size:
                boxes.append((elem.get("name"), x, y, x + size[0], y + size[1]))
        for child in elem.findall("object"):
            walk(child, (x, y))
    if root is not None:
        walk(root, (0, 0))
    return boxes


def check_panel_clear_of_minigame_buttons(lid, rel, state, buttons):
    """A puzzle room's modal panel is drawn clear of the mini-game's own buttons (help, reset,
    skip): a button over the panel's corner hides the panel's edge and looks like a part of
    the puzzle."""
    root = parse(rel)
    if root is None or not runs_minigame(root, state):
        return
    folder = rel[: rel.rfind("/") + 1]

    def panels(elem, at):
        x, y = at[0] + position_of(elem)[0], at[1] + position_of(elem)[1]
        for child in elem.findall("object"):
            if child.get("modal") == "true":
                yield child, (x, y)
            else:
                yield from panels(child, (x, y))
    for panel, at in panels(root, (0, 0)):
        for g in panel.findall("graphics"):
            gx, gy = position_of(g)
            left = at[0] + position_of(panel)[0] + gx
            top = at[1] + position_of(panel)[1] + gy
            path = asset(resolve(g.get("source", ""), folder))
            picture = png_pixels(path) if path.endswith(".png") and os.path.isfile(path) else None
            if picture is None:
                continue
            w, h = picture[0], picture[1]
            for name, bl, bt, br, bb in buttons:
                covered = sum(1 for py in range(max(bt, top), min(bb, top + h))
                              for px in range(max(bl, left), min(br, left + w))
                              if png_alpha(picture, px - left, py - top) > 0)
                if covered:
                    problem(rel, f"{lid}: the mini-game's {name} ({bl}..{br} x {bt}..{bb}) lies "
                                 f"over {covered} pixels of panel {panel.get('name')}'s picture "
                                 f"{g.get('name') or g.get('source')}")


def png_border_alpha(path):
    """The largest alpha on the picture's outermost rows and columns (an 8-bit PNG, not
    interlaced); 255 for a picture without alpha; None when the file is of another kind."""
    with open(path, "rb") as f:
        header = f.read(26)
    if header[:8] == b"\x89PNG\r\n\x1a\n" and header[25] in (0, 2, 3):
        return 255                          # no alpha channel to look at
    picture = png_pixels(path)
    if picture is None:
        return None
    w, h = picture[0], picture[1]
    border = [png_alpha(picture, x, y) for y in (0, h - 1) for x in range(w)]
    border += [png_alpha(picture, x, y) for x in (0, w - 1) for y in range(h)]
    return max(border)


# A glow picture: its file is named *_glow or *_light (charge_glow, skip_light, shelf_glow).
GLOW_NAME = re.compile(r"(^|_)(glow|light)(_\d+)?\.png$")


def hover_light_pictures(gui_rel):
    """The pictures of lights that fade in under the pointer whatever their file is named: the
    exit highlight, the first graphics of the GUI's "location_tooltip", laid over every exit
    the pointer rests on."""
    gui = parse(gui_rel) if gui_rel else None
    found = []
    for obj in gui.iter("object") if gui is not None else []:
        if obj.get("name") == "location_tooltip":
            first = obj.find("graphics")
            if first is not None and first.get("source"):
                src = first.get("source")
                found += [asset(src + ext) for ext in ("", ".png")
                          if os.path.isfile(asset(src + ext))]
    return found


def check_glow_pictures(hover_lights=()):
    """Every glow picture (by its name) and every light that fades in under the pointer fades
    to nothing inside its edges: drawn whole over the scene, a glow whose light still reaches
    its border stands round what it lights as a pale box."""
    paths = [os.path.join(dirpath, f) for dirpath, _, files in os.walk(ASSETS)
             for f in sorted(files) if GLOW_NAME.search(f)]
    for path in paths + [p for p in hover_lights if p not in paths]:
        edge = png_border_alpha(path)
        if edge is None:
            problem(path, "glow picture of a kind the check cannot read (not 8-bit RGBA)")
        elif edge > 0:
            problem(path, f"glow picture reaches its edge (alpha {edge} on its border): "
                          f"it must fade to nothing inside it")


def check_goals_close():
    """Every goal a script gives is reached by a script somewhere, and every goal reached was
    given: a goal never reached stays open for good, one never given names no step."""
    given, reached = {}, {}
    for dirpath, _, files in os.walk(ASSETS):
        for f in sorted(files):
            if not f.endswith(".xml"):
                continue
            rel = os.path.relpath(os.path.join(dirpath, f), ASSETS)
            try:
                root = ET.parse(os.path.join(dirpath, f)).getroot()
            except ET.ParseError:
                continue                # told by the parse of every file
            for a in root.iter("action"):
                if a.get("type") in ("AddGoal", "RemoveGoal") and a.get("goal"):
                    side = given if a.get("type") == "AddGoal" else reached
                    side.setdefault(a.get("goal"), rel)
    for goal, rel in sorted(given.items()):
        if goal not in reached:
            problem(rel, f"goal {goal} is given but no script reaches it")
    for goal, rel in sorted(reached.items()):
        if goal not in given:
            problem(rel, f"goal {goal} is reached but no script gives it")


def has_click(obj):
    return any(e.get("type") == "OnMouseClick" for e in obj.findall("event"))


def check_single_reset(lid, rel, game, ctx):
    """A puzzle room that draws a reset button of its own hides the common one of the GUI
    (show_mg_reset="false" on its mini-game's settings): two Reset buttons side by side are
    one too many, and the common one may not reset what the room's own does."""
    state = ctx["states"].get(lid, "")
    settings = game.find(state) if state.startswith("minigame_") else None
    if settings is None:
        return
    root = parse(rel)
    own = [o.get("name") for o in root.iter("object")
           if "reset" in (o.get("name") or "") and has_click(o)] if root is not None else []
    if own and settings.get("show_mg_reset", "true") not in ("false", "0"):
        problem("game.xml", f"{state}: room {lid} has its own reset button {own[0]} but the "
                            f"common one shows too (set show_mg_reset=\"false\")")


def check_menu_messages(lid, rel, ctx):
    """The main menu does not show the GUI, so a message sent to the GUI's band is never seen
    there: the menu's messages go to a message object of its own."""
    if ctx["states"].get(lid) != "main_menu":
        return
    root = parse(rel)
    if root is None:
        return
    own = {o.get("name") for o in root.iter("object") if o.get("type") == "message"}
    for a in root.iter("action"):
        if a.get("type") != "ShowMessage":
            continue
        if a.get("msg_object") not in own or a.get("search_in_location") not in ("true", "1"):
            problem(rel, f"ShowMessage {a.get('text')} goes to the GUI's band, which the menu "
                         f"does not show (name a message object of the menu with msg_object "
                         f"and search_in_location=\"true\")")


BALL_SIZE = 56  # the beam's balls, across


def check_beam_balls(rel, game):
    """The beam's balls lie on the plate side by side: each place a ball rolls to is within the
    game's radius of the plate's centre (or the game would not count it) and at least a ball's
    width from the others' (or they would overlap on the plate)."""
    root = parse(rel)
    settings = game.find("minigame_beam")
    if root is None or settings is None:
        return
    radius = float(settings.get("beam_center_radius", "0"))
    objs = {o.get("name"): o for o in root.iter("object")}
    plate = objs.get("plate")
    if plate is None or plate.find("transform/position") is None:
        return
    pp = plate.find("transform/position")
    px, py = float(pp.get("x")), float(pp.get("y"))
    on_plate = {}
    for k in (1, 2, 3):
        ball = objs.get(f"ball_{k}")
        rest = ball.find("transform/position") if ball is not None else None
        if rest is None:
            continue
        rx, ry = float(rest.get("x")), float(rest.get("y"))
        spots = {(float(a.get("x")), float(a.get("y"))) for a in ball.iter("action")
                 if a.get("type") == "SetTransform" and a.get("prop_type") == "position"}
        spots.discard((rx, ry))
        for x, y in spots:
            if ((x - px) ** 2 + (y - py) ** 2) ** 0.5 > radius:
                problem(rel, f"ball_{k} rolls to ({x:g}, {y:g}), farther than "
                             f"beam_center_radius {radius:g} from the plate")
            on_plate[k] = (x, y)
    for a in on_plate:
        for b in on_plate:
            if a < b:
                (ax, ay), (bx, by) = on_plate[a], on_plate[b]
                if ((ax - bx) ** 2 + (ay - by) ** 2) ** 0.5 < BALL_SIZE:
                    problem(rel, f"ball_{a} and ball_{b} overlap on the plate")


def check_gallery_lamps(rel):
    """Every way into a room from the gallery carries the green lamp "solved", shown on entry
    once the room is done: a door without one never tells the player the room is finished."""
    root = parse(rel)
    for obj in root.iter("object") if root is not None else []:
        goes = [a.get("location") for e in obj.findall("event") if e.get("type") == "OnMouseClick"
                for a in e.iter("action") if a.get("type") == "GotoLocation"]
        if not goes or obj.get("name") in ("lab", "ending"):
            continue
        name = obj.get("name")
        if not any(g.get("name") == "solved" for g in obj.findall("graphics")):
            problem(rel, f"door {name} to {goes[0]} has no lamp (graphics solved)")
            continue
        lit = [a for e in obj.findall("event") if e.get("type") == "OnEnterLocation"
               for i in e.findall("if") for a in i.findall("action")
               if a.get("type") == "ShowGraphics" and a.get("graphics") == "solved"
               and a.get("value") == "true"]
        if not lit:
            problem(rel, f"door {name}: its lamp is never lit on entry")
        check_lamp_place(rel, obj)


# How far the colours of one row of a door may spread under its lamp and a few rows above
# it: the doors shade from top to bottom, so a plain place is one colour along each row; a
# lamp touching a drawing above it (the name) reads as sitting on it. The lamps stand in
# lower corners, close to the frame: the rows above are the ones to keep clear.
LAMP_PLACE_SPREAD = 12
LAMP_PLACE_MARGIN = 3


def check_lamp_place(rel, door):
    """The door's green lamp lights on a plain place of its picture: over the door's name or
    its emblem, the one hides the other."""
    folder = rel[: rel.rfind("/") + 1]
    lamp = next(g for g in door.findall("graphics") if g.get("name") == "solved")
    faces = [g for g in door.findall("graphics") if g.get("name") != "solved"]
    if not faces:
        return
    lamp_path = asset(resolve(lamp.get("source", ""), folder))
    face_path = asset(resolve(faces[0].get("source", ""), folder))
    lamp_size = png_size(lamp_path) if os.path.isfile(lamp_path) else None
    face = png_pixels(face_path) if os.path.isfile(face_path) else None
    if lamp_size is None or face is None:
        problem(rel, f"door {door.get('name')}: its picture or its lamp is of a kind the check "
                     f"cannot read (not an 8-bit PNG)")
        return
    w, h, bpp, _, rows = face
    lx, ly = (a - b for a, b in zip(position_of(lamp), position_of(faces[0])))
    for y in range(max(ly - LAMP_PLACE_MARGIN, 0), min(ly + lamp_size[1], h)):
        row = [tuple(rows[y][x * bpp:x * bpp + min(bpp, 3)])
               for x in range(max(lx, 0), min(lx + lamp_size[0], w))]
        spread = max(max(c) - min(c) for c in zip(*row)) if row else 0
        if spread > LAMP_PLACE_SPREAD:
            problem(rel, f"door {door.get('name')}: its lamp ({lx}, {ly}) lies on a drawing of "
                         f"its picture {faces[0].get('source')} (row {y} spreads by {spread})")
            return


def check_graphics(rel, folder, g, ctx):
    kind = g.get("type", "image")
    src = g.get("source", "")
    name = g.get("name", "")
    if src:
        path = resolve(src, folder)
        if kind in ("image", "") and not exists_texture(path):
            d = path[: max(path.rfind("/"), path.rfind("\\")) + 1]
            if path not in atlas_ids(d):
                problem(rel, f"graphics {name}: picture {path} not found (nor in an atlas)")
        elif kind in ("animation", "particle_system", "video") and not os.path.isfile(asset(path)):
            problem(rel, f"graphics {name}: {kind} file {path} not found")
    if kind == "video" and g.get("alpha"):
        if not os.path.isfile(asset(resolve(g.get("alpha"), folder))):
            problem(rel, f"graphics {name}: alpha video {g.get('alpha')} not found")
    if kind == "text":
        tid = g.get("text", "")
        if tid and tid not in ctx["strings"]:
            problem(rel, f"text graphics {name}: no string {tid}")
        font = g.get("font", "")
        if g.get("use_bm_font") in ("true", "1"):
            if not any(os.path.isfile(asset(font + e)) for e in (".xml", ".fnt", ".ini")):
                problem(rel, f"text graphics {name}: no bitmap font {font}")
        elif font and font not in ctx["ttf_fonts"]:
            problem(rel, f"text graphics {name}: no TrueType font {font}")
    mask = g.find("appear_mask")
    if mask is not None:
        for attr in ("mask", "glint"):
            if mask.get(attr) and not exists_texture(resolve(mask.get(attr), folder)):
                problem(rel, f"graphics {name}: appear_mask {attr} {mask.get(attr)} not found")


def check_action(rel, folder, a, names, ctx):
    t = a.get("type")
    if t is None:
        problem(rel, "action without type")
        return
    if t not in ACTIONS and t not in COMMANDS:
        problem(rel, f"unknown action or command {t}")
    obj = a.get("object", "")
    if t not in ("SetVar", "ResetGameState", "CreateMinigame", "SetObjectOnCursor") and \
            obj not in SPECIAL_NAMES and obj not in names:
        problem(rel, f"{t}: no object named {obj}")
    if t == "SetObjectOnCursor" and obj and obj not in names and obj not in CURSOR_OBJECT_DROP:
        problem(rel, f"{t}: no object named {obj}")
    checks = {
        "PlaySound": ("sound_id", ctx["sounds"]), "PlayMusic": ("music_id", ctx["sounds"]),
        "PlayAmbient": ("ambient_id", ctx["sounds"]), "ShowMessage": ("text", ctx["strings"]),
        "ShowText": ("text", ctx["strings"]), "GotoLocation": ("location", ctx["locations"]),
        "SetCursor": ("cursor", ctx["cursors"]),
    }
    if t in checks:
        attr, known = checks[t]
        if a.get(attr, "") not in known:
            problem(rel, f"{t}: unknown {attr} {a.get(attr)}")
    if t == "StartTransform":
        src = resolve(a.get("source", ""), folder)
        if a.get("id") not in controller_ids(src):
            problem(rel, f"StartTransform: no animation {a.get('id')} in {src}")
    if t == "StartAnimation" and not os.path.isfile(asset(a.get("name", ""))):
        problem(rel, f"StartAnimation: bone file {a.get('name')} not found")
    if t == "PlayMusicList" and not os.path.isfile(asset(a.get("playlist", ""))):
        problem(rel, f"PlayMusicList: playlist {a.get('playlist')} not found")
    if t in ("PlayVOFromCutscene", "StartCutscene") and \
            not os.path.isfile(asset(resolve(a.get("filename", ""), folder))):
        problem(rel, f"{t}: cut-scene file {a.get('filename')} not found")
    if t == "SetVar" and len(a.get("expr", "").split()) != 3:
        problem(rel, f"SetVar: expr {a.get('expr')!r} is not 'name op value'")


def check_shop_money(game):
    """The money the content gives (every IncMoneyValue gain, each object's event run once)
    must pay for every item of the shop, and a saved game that holds all of it must not pass
    `most_money`, or the shop would throw a fair save away."""
    shop = game.find("shop")
    if shop is None:
        return
    given = 0
    for dirpath, _, files in os.walk(ASSETS):
        for f in files:
            if not f.endswith(".xml"):
                continue
            root = parse(os.path.relpath(os.path.join(dirpath, f), ASSETS))
            for a in root.iter("action") if root is not None else []:
                if a.get("type") == "IncMoneyValue":
                    try:
                        given += max(0, int(a.get("value", "0")))
                    except ValueError:
                        problem(os.path.relpath(os.path.join(dirpath, f), ASSETS), f"IncMoneyValue value {a.get('value')} is no number")
    for item in shop.iter("item"):
        price = int(item.get("price", "0"))
        if price > given:
            problem("game.xml", f"shop item {item.get('name')} costs {price}; "
                                f"the content gives {given}")
    most = shop.get("most_money")
    if most is not None and int(most) < given:
        problem("game.xml", f"shop most_money {most} is below the {given} the content gives")


def check_cutscene_file(rel, ctx):
    """A cut-scene file or template: its texts, voice-over, font and button and back objects."""
    root = parse(rel)
    if root is None:
        return
    subs = root.find("subtitles")
    if subs is not None:
        if subs.get("font") and subs.get("font") not in ctx["ttf_fonts"]:
            problem(rel, f"subtitles: no TrueType font {subs.get('font')}")
        for s in subs.iter("subtitle"):
            if s.get("text", "") not in ctx["strings"]:
                problem(rel, f"subtitle: no string {s.get('text')}")
            if s.get("vo") and s.get("vo") not in ctx["sounds"]:
                problem(rel, f"subtitle: unknown voice-over sound {s.get('vo')}")
    for tag in ("skip", "skip_all", "subtitles_back"):
        obj = root.find(tag)
        if obj is None:
            continue
        names = object_names(obj) | {obj.get("name", "")}
        for elem in obj.iter():
            if elem.tag == "graphics":
                check_graphics(rel, "", elem, ctx)
            elif elem.tag == "event" and elem.get("type") not in EVENTS:
                problem(rel, f"unknown event type {elem.get('type')}")
            elif elem.tag == "action":
                check_action(rel, "", elem, names, ctx)


def main():
    for dirpath, _, files in os.walk(ASSETS):
        for f in files:
            if f.endswith(".xml"):
                parse(os.path.relpath(os.path.join(dirpath, f), ASSETS))
    ctx = {"strings": load_strings(), "sounds": load_sounds()}
    fonts = parse("fonts/fonts.xml")
    ctx["ttf_fonts"] = {f.get("name") for f in fonts.iter("font")} if fonts is not None else set()
    for f in fonts.iter("font") if fonts is not None else []:
        if not os.path.isfile(asset("fonts/" + f.get("file", ""))):
            problem("fonts/fonts.xml", f"font file {f.get('file')} not found")
    cursors = parse("gui/cursors/cursors.xml")
    ctx["cursors"] = set()
    for c in cursors.iter("cursor") if cursors is not None else []:
        ctx["cursors"].add(c.get("id"))
        src = c.get("source", "")
        if c.get("system") in ("true", "1"):
            ok = exists_texture(src)
        else:
            ok = (os.path.isfile(asset(src + ".cur")) or os.path.isfile(asset(src + ".ani"))) \
                and exists_texture(src)
        if not ok:
            problem("gui/cursors/cursors.xml", f"cursor {c.get('id')}: {src} incomplete")
        for fr in c.iter("frame"):
            if not exists_texture(fr.get("source", "")):
                problem("gui/cursors/cursors.xml", f"cursor frame {fr.get('source')} not found")

    game = parse("game.xml")
    gc = game.find("game_controller")
    locs = parse(gc.get("locations"))
    ctx["locations"] = {l.get("id"): l.get("source") for l in locs.iter("location")}
    ctx["states"] = {l.get("id"): l.get("game_state", "") for l in locs.iter("location")}
    if locs.get("start_location") not in ctx["locations"]:
        problem("locations.xml", "start_location is not a location")
    if "main_menu" not in ctx["locations"]:
        problem("locations.xml", "no main_menu location (loading ends there)")
    for p in game.find("playlists").iter("playlist"):
        pl = parse(f"music/{p.get('name')}.xml")
        for s in pl.iter("sound") if pl is not None else []:
            if s.get("sound_id") not in ctx["sounds"]:
                problem(f"music/{p.get('name')}.xml", f"unknown sound_id {s.get('sound_id')}")
    for key in ("tool_cursor", "hand_cursor"):
        if gc.get(key) and gc.get(key) not in ctx["cursors"]:
            problem("game.xml", f"{key} {gc.get(key)} is no cursor")
    gui = parse(gc.get("gui"))
    ctx["gui_names"] = object_names(gui) if gui is not None else set()
    for needed in ("tooltip", "location_tooltip", "message"):
        if needed not in ctx["gui_names"]:
            problem(gc.get("gui"), f"no object {needed}")
    drop = gc.find("drop_effect")
    anim = parse(drop.get("droped_effect_filename")) if drop is not None else None
    if anim is not None:
        ids = {o.get("id") for o in anim.iter("object")}
        for tag in ("StartController", "EndController"):
            e = anim.find(tag)
            if e is not None and e.get("id") not in ids:
                problem(drop.get("droped_effect_filename"), f"{tag} {e.get('id')} not in file")
    zoom = gc.find("location_auto_zoom")
    if zoom is not None and zoom.get("id") not in controller_ids(zoom.get("effect")):
        problem("game.xml", "location_auto_zoom names a missing animation")

    for f in (gc.get("gui"), gc.get("brightness_mask"), "gui/pause_screen.xml",
              "gui/loading/loading.xml", "gui/frame/style.xml", "branding/splash_scene.xml"):
        check_object_file(f, "", ctx)
    for lid, src in sorted(ctx["locations"].items()):
        folder = src[: src.rfind("/") + 1]
        check_object_file(src, folder, ctx)
        amb = asset(f"sounds/{lid}.xml")
        if os.path.isfile(amb):
            for s in ET.parse(amb).getroot().iter("sound"):
                if s.get("id") not in ctx["sounds"]:
                    problem(f"sounds/{lid}.xml", f"unknown sound id {s.get('id')}")

    buttons = minigame_button_boxes(gc.get("gui"))
    if len(buttons) != len(MINIGAME_BUTTONS):
        problem(gc.get("gui"), f"mini-game buttons found: {[b[0] for b in buttons]}, expected "
                               f"{list(MINIGAME_BUTTONS)}")
    for lid, src in sorted(ctx["locations"].items()):
        check_single_reset(lid, src, game, ctx)
        check_menu_messages(lid, src, ctx)
        check_solved_room(lid, src, ctx["states"].get(lid, ""))
        check_panel_way_back(lid, src, ctx["states"].get(lid, ""))
        check_panel_clear_of_minigame_buttons(lid, src, ctx["states"].get(lid, ""), buttons)
    check_glow_pictures(hover_light_pictures(gc.get("gui")))
    check_goals_close()
    if "gallery" in ctx["locations"]:
        check_gallery_lamps(ctx["locations"]["gallery"])
    if "beam_room" in ctx["locations"]:
        check_beam_balls(ctx["locations"]["beam_room"], game)

    cutscene = game.find("cutscene")
    if cutscene is not None and cutscene.get("template"):
        check_cutscene_file(cutscene.get("template"), ctx)
    for lid, src in sorted(ctx["locations"].items()):
        folder = src[: src.rfind("/") + 1]
        for f in sorted(os.listdir(asset(folder))) if os.path.isdir(asset(folder)) else []:
            if f.startswith("cutscene_") and f.endswith(".xml"):
                check_cutscene_file(folder + f, ctx)

    # The overlay screens (read with their file's folder), their pop-ups in the GUI, and the
    # shop's drop effect.
    for tag, popup in (("achievements", "award_message"), ("collections", "collections_message"),
                       ("shop", "shop_money_message")):
        e = game.find(tag)
        if e is None:
            continue
        if e.get("object"):
            check_object_file(e.get("object"), e.get("object")[: e.get("object").rfind("/") + 1],
                              ctx)
        if popup not in ctx["gui_names"]:
            problem(gc.get("gui"), f"no object {popup} for {tag}")
    shop = game.find("shop")
    if shop is not None and shop.get("drop_effect") and parse(shop.get("drop_effect")) is None:
        problem("game.xml", f"shop drop_effect {shop.get('drop_effect')} does not load")
    check_shop_money(game)

    config = parse("config.xml")
    loading = config.find("loading")
    for attr in ("back", "progress_bar"):
        if loading is not None and not exists_texture(loading.get(attr, "")):
            problem("config.xml", f"loading {attr} not found")
    splash = parse("branding/settings.xml")
    scene_names = object_names(parse(splash.get("scene")))
    for item in splash.iter("splash"):
        if item.get("object") and item.get("object") not in scene_names:
            problem("branding/settings.xml", f"no scene object {item.get('object')}")
        if item.get("image") and not exists_texture(item.get("image")):
            problem("branding/settings.xml", f"{item.get('image')} not found")
        if item.get("sound") and item.get("sound") not in ctx["sounds"]:
            problem("branding/settings.xml", f"unknown sound {item.get('sound')}")

    for name in ("bm_serif.xml", "bm_sans.fnt"):
        text = open(asset("fonts/" + name)).read()
        page = text.split('file="')[1].split('"')[0]
        if not os.path.isfile(asset("fonts/" + page)):
            problem("fonts/" + name, f"page {page} not found")
    if not exists_texture("fonts/bm_mono"):
        problem("fonts/bm_mono.ini", "page picture fonts/bm_mono.png not found")

    for p in problems:
        print(p)
    print(f"{len(problems)} problem(s)")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
