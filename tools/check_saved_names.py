#!/usr/bin/python3
"""Checks that the content still accounts for every name and count a player file of the last
release may hold: the record of that release (tests/content/saved_names_release.txt) lists the
content's revision of saved names, the targets of its counts (collections, awards) and the names
a save holds (items, shop items, collections, awards, diary pages, every room's objects).

A name the record holds that the content no longer has needs an entry in game.xml's
<saved_names> (<renamed from to> or <dropped name>) and a raised revision; a target lowered
below the record's needs a raised revision and a <lowered name target revision> entry that
allows the record's target in sections of the record's revision. The revision is never lowered.
Without them a player file of the last release loses that name or count at its next start.

    tools/check_saved_names.py [--assets DIR] [--record FILE] [--update]

--update writes the record from the content: a release does it, deliberately, once the check
passes. Prints one line per problem and exits with 1 when there is any.
"""
import argparse
import os
import sys
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_ASSETS = os.path.join(HERE, "..", "assets")
DEFAULT_RECORD = os.path.join(HERE, "..", "tests", "content", "saved_names_release.txt")
HEADER = """# The saved names and targets of the last release, read by tools/check_saved_names.py.
# Written by `tools/check_saved_names.py --update` when a release is made; never by hand.
"""


def parse(path):
    try:
        return ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None


class Content:
    """What a save may hold, as the content in a folder gives it."""

    def __init__(self, assets):
        self.revision = 0
        self.renamed, self.dropped, self.lowered = {}, set(), {}
        self.targets = {}  # (kind, name) -> target
        self.names = set()  # tuples: (kind, name) or ("page", diary, name), ("object", room, name)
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
                tree = parse(os.path.join(assets, room.get("source", "")))
                top = tree.find("object") if tree is not None else None
                for o in top.iter("object") if top is not None else []:
                    if o is not top and o.get("name"):
                        self.names.add(("object", room.get("id"), o.get("name")))

    def record(self):
        lines = ["revision %d" % self.revision]
        lines += sorted("target %s %s %d" % (k, n, t) for (k, n), t in self.targets.items())
        lines += sorted("name " + " ".join(n) for n in self.names)
        return HEADER + "\n".join(lines) + "\n"


def read_record(path):
    revision, targets, names = 0, {}, set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            words = line.split()
            if not words or words[0].startswith("#"):
                continue
            if words[0] == "revision":
                revision = int(words[1])
            elif words[0] == "target":
                targets[(words[1], words[2])] = int(words[3])
            elif words[0] == "name":
                names.add(tuple(words[1:]))
    return revision, targets, names


def problems(content, record):
    revision, targets, names = record
    found = []
    if content.revision < revision:
        found.append("saved_names revision %d is below the last release's %d"
                     % (content.revision, revision))
    raised = content.revision > revision
    for name in sorted(names):
        if name in content.names:
            continue
        bare = name[-1]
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
    for (kind, name), target in sorted(targets.items()):
        now = content.targets.get((kind, name))
        if now is None or now >= target:
            continue
        allowed = any(r > revision and r <= content.revision and t >= target
                      for r, t in content.lowered.get(name, []))
        if not raised:
            found.append("%s '%s': target lowered from %d to %d without a raised revision"
                         % (kind, name, target, now))
        elif not allowed:
            found.append("%s '%s': target lowered from %d to %d without a <lowered name=\"%s\" "
                         "target=\"%d\" revision=\"%d\"/> entry"
                         % (kind, name, target, now, name, target, content.revision))
    return found


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--assets", default=DEFAULT_ASSETS)
    parser.add_argument("--record", default=DEFAULT_RECORD)
    parser.add_argument("--update", action="store_true")
    args = parser.parse_args()
    content = Content(os.path.abspath(args.assets))
    if args.update:
        with open(args.record, "w", encoding="utf-8") as f:
            f.write(content.record())
        return 0
    found = problems(content, read_record(args.record))
    for p in found:
        print(p)
    print("%d problem%s" % (len(found), "" if len(found) == 1 else "s"))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
