#!/usr/bin/python3
"""Checks that the content still accounts for every name and count a player file of the last
release may hold. The record of that release (tests/content/saved_names_release.txt) carries the
release's version, the content's revision of saved names, the targets of its counts (collections,
awards) and every name a save holds, by kind:

  goal        the open goals (section game_goals): every goal an AddGoal gives
  task        the tasks board (game_goals_list): every goal given, by the same names
  item        the inventory and the item maker (game_inventory, inventory_objects)
  page        each diary's unlocked pages (one section per diary), with the diary's name
  room        the rooms: each room's own section is named by its id, the map's locks
              (map_data) and where Play resumes (game_controller current_location) by it
  object      every room's objects, kept in the room's section by their path from the room
  award       the awards and their counts (game_awards)
  collection  the collections and their counts (game_collections)
  shop        the shop's items bought (game_shop)
  state       the game states: a save holds a state by number (game_controller current_state,
              a room's game_state, kStateNone for none) and a state's own section by its name,
              so each id keeps its name; read from src/app/state_registry.cpp (kStateNames) and
              src/app/game_state_id.h (kStateNone)

Not covered: the flags and variables (game_flags, game_int_vars: names the scripts make up,
also in Lua), the tutorial's messages, the music and the video gallery; their readers judge
them at load.

A name the record holds that the content no longer has needs an entry in game.xml's
<saved_names> (<renamed from to> or <dropped name>) and a raised revision; a target lowered
below the record's needs a raised revision and a <lowered name target revision> entry that
allows the record's target in sections of the record's revision. The revision is never lowered.
Every <renamed> and <carried> names as its `to` a thing the content has (a name of any kind
above, a room's object by its path "room::...::name", a flag or a variable the scripts name):
else a save would be read under a name nothing answers to, and the thing could be found again.
A state id that loses its name (removed, renumbered, renamed) has no declaration: a save's
numbers would mean other states, so a release must not make that change.
Without them a player file of the last release loses that name or count at its next start.

    tools/check_saved_names.py [--assets DIR] [--sources DIR] [--record FILE]
    tools/check_saved_names.py --update --release VERSION
    tools/check_saved_names.py --add-kinds

The record changes only with a release. A release first raises the version of assets/config.xml
(root/project version), then runs `--update --release VERSION` with that version: it refuses a
version that is not the content's, is not above the record's (the record of a release is never
rewritten), or while the check finds problems, and writes the record of the new release from
the content. `--add-kinds` adds to the record, at its own release, the names of kinds the tool
covers and the record does not hold at all (a kind this tool newly checks); it changes no kind
the record has. Prints one line per problem and exits with 1 when there is any (or when a
request is refused).
"""
import argparse
import os
import re
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ASSETS = os.path.join(HERE, "..", "assets")
DEFAULT_SOURCES = os.path.join(HERE, "..", "src")
DEFAULT_RECORD = os.path.join(HERE, "..", "tests", "content", "saved_names_release.txt")
HEADER = """# The saved names and targets of the last release, read by tools/check_saved_names.py.
# Written by `tools/check_saved_names.py --update --release VERSION` when a release is made;
# never by hand.
"""
KINDS = ("award", "collection", "goal", "item", "object", "page", "room", "shop", "state",
         "task")


def parse(path):
    try:
        return ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None


def version_key(text):
    """A release version ("0.1", "1.10") as numbers to compare; None when it is no version."""
    if not text or not re.fullmatch(r"\d+(\.\d+)*", text):
        return None
    return tuple(int(p) for p in text.split("."))


def state_names(sources):
    """The state ids a save holds and their names: id to name, the id of "no state" as none."""
    registry = os.path.join(sources, "app", "state_registry.cpp")
    header = os.path.join(sources, "app", "game_state_id.h")
    try:
        with open(registry, encoding="utf-8") as f:
            table = re.search(r"kStateNames\[[^\]]*\]\s*=\s*\{(.*?)\};", f.read(), re.S)
        with open(header, encoding="utf-8") as f:
            none = re.search(r"\bkStateNone\s*=\s*(\d+)", f.read())
    except OSError as e:
        raise SystemExit("cannot read the state ids: %s" % e)
    if not table or not none:
        raise SystemExit("no kStateNames table in %s or no kStateNone in %s" % (registry, header))
    names = re.findall(r'"([^"]*)"', table.group(1))
    states = {str(i): n for i, n in enumerate(names)}
    states.setdefault(none.group(1), "none")
    return states


class Content:
    """What a save may hold, as the content in a folder (and the game's state table) gives it."""

    def __init__(self, assets, sources):
        self.revision = 0
        self.renamed, self.dropped, self.lowered, self.carried = {}, set(), {}, []
        self.targets = {}  # (kind, name) -> target
        self.names = set()  # tuples: (kind, name) or ("page", diary, name), ("object", room, name)
        self.paths = set()  # every room's objects by their path from the room: "lab::shelf::flint"
        self.script_names = set()  # flags and variables the scripts name
        config = parse(os.path.join(assets, "config.xml"))
        project = config.find("project") if config is not None else None
        self.version = project.get("version") if project is not None else None
        game = parse(os.path.join(assets, "game.xml"))
        if game is None:
            raise SystemExit("no game.xml in " + assets)
        history = game.find("saved_names")
        if history is not None:
            self.revision = int(history.get("revision", "0"))
            for e in history.findall("renamed"):
                self.renamed[e.get("from", "")] = e.get("to", "")
            self.dropped = {e.get("name", "") for e in history.findall("dropped")}
            for e in history.findall("lowered"):
                self.lowered.setdefault(e.get("name", ""), []).append(
                    (int(e.get("revision", "0")), int(e.get("target", "0"))))
            self.carried = [(e.get("from", ""), e.get("to", ""))
                            for e in history.findall("carried")]
        for kind, path, element in (("collection", "collections", "collection"),
                                    ("award", "achievements", "award")):
            for e in game.findall(path + "/" + element):
                self.targets[(kind, e.get("name"))] = int(e.get("value", "1"))
                self.names.add((kind, e.get("name")))
        for e in game.findall("shop/item"):
            self.names.add(("shop", e.get("name")))
        settings = game.find("game_controller")
        settings = settings.attrib if settings is not None else {}
        items = parse(os.path.join(assets, settings.get("inventory", "")))
        for e in items.iter("item") if items is not None else []:
            self.names.add(("item", e.get("name")))
        gui = parse(os.path.join(assets, settings.get("gui", "")))
        for diary in game.findall("diaries/diary"):
            name = diary.get("object_name")
            book = next((o for o in gui.iter("object") if o.get("name") == name), None) \
                if gui is not None else None
            for page in book.findall("object") if book is not None else []:
                self.names.add(("page", name, page.get("name")))
        for listing in (settings.get("locations", "locations.xml"),
                        settings.get("locations_ce", "locations_ce.xml")):
            rooms = parse(os.path.join(assets, listing))
            for room in rooms.findall("location") if rooms is not None else []:
                if room.get("game_state") == "main_menu":
                    continue
                self.names.add(("room", room.get("id")))
                tree = parse(os.path.join(assets, room.get("source", "")))
                top = tree.find("object") if tree is not None else None
                if top is not None:
                    self.add_objects(room.get("id"), top, top.get("name", ""))
        self.read_scripts(assets)
        for state_id, name in state_names(sources).items():
            self.names.add(("state", state_id, name))

    def add_objects(self, room, parent, path):
        for o in parent.findall("object"):
            name = o.get("name")
            if name:
                self.names.add(("object", room, name))
                self.paths.add(path + "::" + name)
            self.add_objects(room, o, path + "::" + (name or ""))

    def read_scripts(self, assets):
        """The goals the scripts give (the open goals and the tasks board hold them), and the
        flags and variables they name."""
        for folder, _, files in os.walk(assets):
            for f in sorted(files):
                if not f.endswith(".xml"):
                    continue
                root = parse(os.path.join(folder, f))
                for e in root.iter() if root is not None else []:
                    if e.tag == "action" and e.get("type") == "AddGoal" and e.get("goal"):
                        self.names.add(("goal", e.get("goal")))
                        self.names.add(("task", e.get("goal")))
                    if e.get("flag"):
                        self.script_names.add(e.get("flag"))
                    self.script_names.update(re.findall(r"@(\w+)", e.get("expr", "")))

    def has(self, name):
        """Whether a <renamed> or <carried> target names a thing of this content."""
        return (name in self.paths or name in self.script_names or
                any(n[-1] == name for n in self.names if n[0] != "state"))

    def record(self, release, kinds=KINDS):
        lines = ["release " + release, "kinds " + " ".join(sorted(kinds)),
                 "revision %d" % self.revision]
        lines += sorted("target %s %s %d" % (k, n, t) for (k, n), t in self.targets.items()
                        if k in kinds)
        lines += sorted("name " + " ".join(n) for n in self.names if n[0] in kinds)
        return HEADER + "\n".join(lines) + "\n"


class Record:
    """The record of the last release as its file holds it."""

    def __init__(self, path):
        self.release, self.revision, self.targets, self.names = None, 0, {}, set()
        kinds = None
        with open(path, encoding="utf-8") as f:
            for line in f:
                words = line.split()
                if not words or words[0].startswith("#"):
                    continue
                if words[0] == "release" and len(words) == 2:
                    self.release = words[1]
                elif words[0] == "kinds":
                    kinds = set(words[1:])
                elif words[0] == "revision":
                    self.revision = int(words[1])
                elif words[0] == "target":
                    self.targets[(words[1], words[2])] = int(words[3])
                elif words[0] == "name":
                    self.names.add(tuple(words[1:]))
        # A record written before its kinds were listed covers the kinds of the names it holds.
        self.kinds = kinds if kinds is not None else {n[0] for n in self.names}


def problems(content, record):
    found = []
    if version_key(record.release) is None:
        found.append("the record names no release: its first line after the comments is "
                     "'release VERSION'")
    for kind in KINDS:
        if kind not in record.kinds:
            found.append("the record of release %s does not cover the %s names (run --add-kinds "
                         "once, with the content of that release)" % (record.release, kind))
    if content.revision < record.revision:
        found.append("saved_names revision %d is below the last release's %d"
                     % (content.revision, record.revision))
    for element, pairs in (("renamed", content.renamed.items()),
                           ("carried", content.carried)):
        for old, new in sorted(pairs):
            if not content.has(new):
                found.append("<%s from=\"%s\" to=\"%s\">: the content has no '%s'"
                             % (element, old, new, new))
    raised = content.revision > record.revision
    for name in sorted(record.names):
        if name in content.names:
            continue
        bare = name[-1]
        if name[0] == "state":
            now = next((n[2] for n in content.names if n[0] == "state" and n[1] == name[1]),
                       None)
            found.append("state id %s was '%s' and is %s: a save holds states by number, so a "
                         "release must not renumber or remove one"
                         % (name[1], bare, "'%s'" % now if now else "gone"))
            continue
        accounted = bare in content.dropped or bare in content.renamed
        if name[0] == "object":
            # A room's object renamed by its path from the room.
            accounted = accounted or any(
                k.startswith(name[1] + "::") and k.rsplit("::", 1)[-1] == bare
                for k in content.renamed)
        if not accounted:
            found.append("%s '%s' is gone without a <renamed> or <dropped> entry"
                         % (" ".join(name[:-1]), bare))
        elif not raised:
            found.append("%s '%s' is gone without a raised revision"
                         % (" ".join(name[:-1]), bare))
    for (kind, name), target in sorted(record.targets.items()):
        now = content.targets.get((kind, name))
        if now is None or now >= target:
            continue
        allowed = any(r > record.revision and r <= content.revision and t >= target
                      for r, t in content.lowered.get(name, []))
        if not raised:
            found.append("%s '%s': target lowered from %d to %d without a raised revision"
                         % (kind, name, target, now))
        elif not allowed:
            found.append("%s '%s': target lowered from %d to %d without a <lowered name=\"%s\" "
                         "target=\"%d\" revision=\"%d\"/> entry"
                         % (kind, name, target, now, name, target, content.revision))
    return found


def refuse(why):
    print("refused: " + why)
    return 1


def update(content, path, release):
    """Writes the record of a new release; the reason it refuses, or None."""
    if release is None:
        return ("--update records a release: give its version with --release (the version "
                "of config.xml root/project)")
    if version_key(release) is None:
        return "--release %s is no version (digits parted by dots)" % release
    if release != content.version:
        return ("--release %s is not the content's version %s (config.xml root/project): a "
                "release raises that first" % (release, content.version))
    if os.path.exists(path):
        record = Record(path)
        if version_key(record.release) is None:
            return "the record names no release, so no release can follow it"
        if version_key(release) <= version_key(record.release):
            return ("release %s is not after the record's %s: the record of a release is "
                    "never rewritten" % (release, record.release))
        found = problems(content, record)
        if found:
            for p in found:
                print(p)
            return ("the content does not account for release %s's saved names: declare "
                    "them before recording" % record.release)
    with open(path, "w", encoding="utf-8") as f:
        f.write(content.record(release))
    return None


def add_kinds(content, path):
    """Adds the kinds the record lacks altogether, at its own release; the reason it refuses,
    or None."""
    record = Record(path)
    if version_key(record.release) is None:
        return "the record names no release"
    missing = [k for k in KINDS if k not in record.kinds]
    if not missing:
        print("the record covers every kind")
        return None
    with open(path, encoding="utf-8") as f:
        kept = [line.rstrip("\n") for line in f
                if line.split()[:1] not in (["release"], ["kinds"], ["revision"])
                and not line.startswith("#") and line.strip()]
    added = [line for line in content.record(record.release, missing).splitlines()
             if line.startswith(("target ", "name "))]
    lines = ["release " + record.release, "kinds " + " ".join(sorted(record.kinds | set(missing))),
             "revision %d" % record.revision]
    lines += sorted(l for l in kept + added if l.startswith("target "))
    lines += sorted(l for l in kept + added if l.startswith("name "))
    with open(path, "w", encoding="utf-8") as f:
        f.write(HEADER + "\n".join(lines) + "\n")
    print("added to the record of release %s: %s" % (record.release, " ".join(missing)))
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", default=DEFAULT_ASSETS)
    parser.add_argument("--sources", default=DEFAULT_SOURCES)
    parser.add_argument("--record", default=DEFAULT_RECORD)
    parser.add_argument("--update", action="store_true")
    parser.add_argument("--release")
    parser.add_argument("--add-kinds", action="store_true")
    args = parser.parse_args()
    if args.release is not None and not args.update:
        return refuse("--release names the release --update records")
    content = Content(os.path.abspath(args.assets), os.path.abspath(args.sources))
    if args.update:
        why = update(content, args.record, args.release)
        return refuse(why) if why else 0
    if args.add_kinds:
        why = add_kinds(content, args.record)
        return refuse(why) if why else 0
    found = problems(content, Record(args.record))
    for p in found:
        print(p)
    print("%d problem%s" % (len(found), "" if len(found) == 1 else "s"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
