#!/usr/bin/python3
"""The saved-names check over a small fixture content (tests/fixtures/content/saved_names) and a
copy of the game's state table, changed as a release would change them: each change that would
cost a player file of the last release a find without saying so fails the check, and the same
change declared in the content's history passes. The record of the last release is made from the
fixture as it stands, as release 0.1; the record then changes only with a later release."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TOOL = os.path.join(ROOT, "tools", "check_saved_names.py")
FIXTURE = os.path.join(ROOT, "tests", "fixtures", "content", "saved_names")
STATE_FILES = ("app/state_registry.cpp", "app/game_state_id.h")
OPENING = '<saved_names revision="1">'
REGISTRY = "src/app/state_registry.cpp"
NONE_ID = ("src/app/game_state_id.h", "kStateNone = 35", "kStateNone = 36")


def raised(entries=""):
    """The history's opening at revision 2, with entries after it."""
    return ("assets/game.xml", OPENING, '<saved_names revision="2">' + entries)


def renamed_goal(old, new):
    """A goal renamed wherever the room's scripts name it."""
    return ("assets/locations/lab/lab.xml", '"%s"' % old, '"%s"' % new)


def version(v, was="0.1"):
    """The content's version (config.xml root/project) raised from was to v."""
    return ("assets/config.xml", 'version="%s"' % was, 'version="%s"' % v)


# name, the edits (file under the work folder, from, to), every problem the check prints (a
# part of each line, in order; none: it passes)
CASES = [
    ("nothing changed", [], []),
    ("a target raised", [("assets/game.xml", 'name="award_collector" value="5"',
                          'name="award_collector" value="7"')], []),
    ("a thing added", [("assets/gui/items.xml", "</root>", '<item name="inv_gem"/></root>')],
     []),
    ("a target lowered without a revision",
     [("assets/game.xml", 'value="3"', 'value="1"')],
     ["collection 'coin_garden': target lowered from 3 to 1 without a raised revision"]),
    ("a target lowered, the revision raised, no entry",
     [("assets/game.xml", 'value="3"', 'value="1"'), raised()],
     ['without a <lowered name="coin_garden" target="3" revision="2"/> entry']),
    ("a target lowered, an entry that allows less",
     [("assets/game.xml", 'value="3"', 'value="1"'),
      raised('<lowered name="coin_garden" target="2" revision="2"/>')],
     ["target lowered from 3 to 1"]),
    ("a target lowered and declared",
     [("assets/game.xml", 'value="3"', 'value="1"'),
      raised('<lowered name="coin_garden" target="3" revision="2"/>')], []),
    ("an item renamed without an entry",
     [("assets/gui/items.xml", '"inv_flint"', '"inv_firestone"'), raised()],
     ["item 'inv_flint' is gone without a <renamed> or <dropped> entry"]),
    ("an item renamed, declared, the revision kept",
     [("assets/gui/items.xml", '"inv_flint"', '"inv_firestone"'),
      ("assets/game.xml", OPENING, OPENING + '<renamed from="inv_flint" to="inv_firestone"/>')],
     ["item 'inv_flint' is gone without a raised revision"]),
    ("an item renamed and declared",
     [("assets/gui/items.xml", '"inv_flint"', '"inv_firestone"'),
      raised('<renamed from="inv_flint" to="inv_firestone"/>')], []),
    ("an item renamed, declared to a name the content lacks",
     [("assets/gui/items.xml", '"inv_flint"', '"inv_firestone"'),
      raised('<renamed from="inv_flint" to="inv_firestnoe"/>')],
     ['<renamed from="inv_flint" to="inv_firestnoe">: the content has no \'inv_firestnoe\'']),
    ("a room's object renamed without an entry",
     [("assets/locations/lab/lab.xml", '"flint"', '"firestone"'), raised()],
     ["object lab 'flint' is gone"]),
    ("a room's object renamed by its path",
     [("assets/locations/lab/lab.xml", '"flint"', '"firestone"'),
      raised('<renamed from="lab::shelf::flint" to="lab::shelf::firestone"/>')], []),
    ("a room's object renamed by a path the room lacks",
     [("assets/locations/lab/lab.xml", '"flint"', '"firestone"'),
      raised('<renamed from="lab::shelf::flint" to="lab::firestone"/>')],
     ["the content has no 'lab::firestone'"]),
    ("a renamed flag, to one the scripts name",
     [raised('<renamed from="door_unbarred" to="door_open"/>')], []),
    ("a count carried to a thing the content lacks",
     [raised('<carried from="coin_garden" to="coin_chest"/>')],
     ['<carried from="coin_garden" to="coin_chest">: the content has no \'coin_chest\'']),
    ("a journal page dropped without an entry",
     [("assets/gui/gui.xml", '<object name="page_letter" visible="false"/>', ""), raised()],
     ["page journal 'page_letter' is gone"]),
    ("a journal page dropped and declared",
     [("assets/gui/gui.xml", '<object name="page_letter" visible="false"/>', ""),
      raised('<dropped name="page_letter"/>')], []),
    ("an award dropped without an entry",
     [("assets/game.xml", '<award name="award_note" value="1"/>', ""), raised()],
     ["award 'award_note' is gone"]),
    ("a shop item renamed without an entry",
     [("assets/game.xml", '"shop_lamp"', '"shop_lantern"'), raised()],
     ["shop 'shop_lamp' is gone"]),
    ("a room renamed without an entry",
     [("assets/locations.xml", 'id="lab"', 'id="workshop"'), raised()],
     ["object lab 'door' is gone", "object lab 'flint' is gone", "object lab 'letter' is gone",
      "object lab 'shelf' is gone", "room 'lab' is gone"]),
    ("the revision lowered",
     [("assets/game.xml", OPENING, '<saved_names revision="0">')],
     ["saved_names revision 0 is below the last release's 1"]),
    # The open goals and the tasks board hold the goals by name.
    ("a goal renamed without an entry",
     [renamed_goal("goal_open_door", "goal_unbar_door"), raised()],
     ["goal 'goal_open_door' is gone without a <renamed> or <dropped> entry",
      "task 'goal_open_door' is gone without a <renamed> or <dropped> entry"]),
    ("a one-step task renamed without an entry",
     [renamed_goal("goal_read_letter", "goal_read_note"), raised()],
     ["goal 'goal_read_letter' is gone", "task 'goal_read_letter' is gone"]),
    ("a goal renamed, declared, the revision kept",
     [renamed_goal("goal_open_door", "goal_unbar_door"),
      ("assets/game.xml", OPENING,
       OPENING + '<renamed from="goal_open_door" to="goal_unbar_door"/>')],
     ["goal 'goal_open_door' is gone without a raised revision",
      "task 'goal_open_door' is gone without a raised revision"]),
    ("a goal renamed and declared",
     [renamed_goal("goal_open_door", "goal_unbar_door"),
      raised('<renamed from="goal_open_door" to="goal_unbar_door"/>')], []),
    ("a task renamed and declared",
     [renamed_goal("goal_read_letter", "goal_read_note"),
      raised('<renamed from="goal_read_letter" to="goal_read_note"/>')], []),
    ("a goal renamed, declared to a name the content lacks",
     [renamed_goal("goal_open_door", "goal_unbar_door"),
      raised('<renamed from="goal_open_door" to="goal_unbar_dor"/>')],
     ["the content has no 'goal_unbar_dor'"]),
    ("a goal dropped and declared",
     [("assets/locations/lab/lab.xml", '<action type="AddGoal" goal="goal_read_letter"/>', ""),
      ("assets/locations/lab/lab.xml", '<action type="RemoveGoal" goal="goal_read_letter"/>',
       ""), raised('<dropped name="goal_read_letter"/>')], []),
    # A save holds states by number and their sections by name; no entry declares a change.
    ("a state removed", [(REGISTRY, '"minigame_dots",', "")],
     ["state id 34 was 'minigame_dots' and is gone"]),
    ("a state renamed, even declared",
     [(REGISTRY, '"hog_pairs"', '"hog_of_pairs"'),
      raised('<renamed from="hog_pairs" to="hog_of_pairs"/>')],
     ["<renamed from=\"hog_pairs\" to=\"hog_of_pairs\">: the content has no 'hog_of_pairs'",
      "state id 3 was 'hog_pairs' and is 'hog_of_pairs'"]),
    ("two states renumbered",
     [(REGISTRY, '"minigame_ropes",\n    "minigame_dots",',
       '"minigame_dots",\n    "minigame_ropes",')],
     ["state id 33 was 'minigame_ropes' and is 'minigame_dots'",
      "state id 34 was 'minigame_dots' and is 'minigame_ropes'"]),
    ("a state added where no state was",
     [(REGISTRY, '"minigame_dots",', '"minigame_dots",\n    "minigame_kites",'), NONE_ID],
     ["state id 35 was 'none' and is 'minigame_kites'"]),
]


def make_release(work, release="0.1"):
    """The fixture's content and state table in work, and the record of release 0.1 made from
    them; the record's path."""
    shutil.copytree(FIXTURE, os.path.join(work, "assets"))
    for f in STATE_FILES:
        os.makedirs(os.path.dirname(os.path.join(work, "src", f)), exist_ok=True)
        shutil.copy(os.path.join(ROOT, "src", f), os.path.join(work, "src", f))
    record = os.path.join(work, "record.txt")
    edit(work, [version(release)])
    subprocess.run(tool(work, "--update", "--release", release), check=True,
                   capture_output=True)
    return record


def tool(work, *args):
    return [sys.executable, TOOL, "--assets", os.path.join(work, "assets"), "--sources",
            os.path.join(work, "src"), "--record", os.path.join(work, "record.txt"), *args]


def edit(work, edits):
    for file, old, new in edits:
        path = os.path.join(work, file)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if old not in text:
            raise AssertionError("no '%s' in %s" % (old, file))
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(old, new))


def check(work):
    """The problems the check prints, and whether it passed."""
    run = subprocess.run(tool(work), capture_output=True, text=True)
    lines = run.stdout.splitlines()
    return lines[:-1], run.returncode == 0, run.stdout


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


class SavedNamesCheck(unittest.TestCase):
    def test_each_change_a_release_may_make(self):
        for name, edits, want in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                make_release(work)
                edit(work, edits)
                found, passed, out = check(work)
                self.assertEqual(passed, not want, out)
                self.assertEqual(len(found), len(want), out)
                for line, part in zip(found, want):
                    self.assertIn(part, line, out)

    # name, the first release, the edits after it, the arguments after --update, a part of the
    # reason it is refused (none: the new record is written, of the release given)
    UPDATES = [
        ("without a release", "0.1", [], [], "--update records a release"),
        ("the record's own release", "0.1", [], ["--release", "0.1"],
         "release 0.1 is not after the record's 0.1"),
        ("a release below the record's", "0.2", [version("0.1", "0.2")], ["--release", "0.1"],
         "release 0.1 is not after the record's 0.2"),
        ("a release the content's version is not", "0.1", [], ["--release", "0.2"],
         "--release 0.2 is not the content's version 0.1"),
        ("no version", "0.1", [version("next")], ["--release", "next"], "is no version"),
        ("a release that loses a goal undeclared", "0.1",
         [version("0.2"), renamed_goal("goal_open_door", "goal_unbar_door"), raised()],
         ["--release", "0.2"], "declare them before recording"),
        ("the next release", "0.1", [version("0.2")], ["--release", "0.2"], None),
        ("the next release, numbered past nine", "0.9", [version("0.10", "0.9")],
         ["--release", "0.10"], None),
        ("the next release with a goal renamed and declared", "0.1",
         [version("0.2"), renamed_goal("goal_open_door", "goal_unbar_door"),
          raised('<renamed from="goal_open_door" to="goal_unbar_door"/>')],
         ["--release", "0.2"], None),
    ]

    def test_the_record_changes_only_with_a_later_release(self):
        for name, first, edits, args, refused in self.UPDATES:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                record = make_release(work, first)
                self.assertIn("\nrelease %s\n" % first, read(record))
                edit(work, edits)
                before = read(record)
                run = subprocess.run(tool(work, "--update", *args), capture_output=True,
                                     text=True)
                if refused:
                    self.assertEqual(run.returncode, 1, run.stdout)
                    self.assertIn("refused: ", run.stdout)
                    self.assertIn(refused, run.stdout)
                    self.assertEqual(read(record), before)
                else:
                    self.assertEqual(run.returncode, 0, run.stdout)
                    self.assertIn("\nrelease %s\n" % args[-1], read(record))
                    self.assertEqual(check(work)[1], True, check(work)[2])

    def test_a_record_without_its_release_or_a_kind(self):
        with tempfile.TemporaryDirectory() as work:
            record = make_release(work)
            lines = read(record).splitlines(True)
            # A record of before the goals and the tasks were checked: its goal and task names
            # and its kinds line are not there; an item renamed undeclared since.
            older = "".join(l for l in lines if not l.startswith(("name goal ", "name task ",
                                                                  "kinds ")))
            with open(record, "w", encoding="utf-8") as f:
                f.write(older)
            edit(work, [("assets/gui/items.xml", '"inv_flint"', '"inv_firestone"')])
            found, passed, out = check(work)
            self.assertFalse(passed, out)
            self.assertEqual([l for l in found if "does not cover" in l],
                             ["the record of release 0.1 does not cover the goal names (run "
                              "--add-kinds once, with the content of that release)",
                              "the record of release 0.1 does not cover the task names (run "
                              "--add-kinds once, with the content of that release)"], out)
            # Adding the kinds it lacks keeps its release and the names it holds: the item
            # stays a problem.
            run = subprocess.run(tool(work, "--add-kinds"), capture_output=True, text=True)
            self.assertEqual(run.returncode, 0, run.stdout)
            self.assertIn("added to the record of release 0.1: goal task", run.stdout)
            text = read(record)
            self.assertIn("\nrelease 0.1\n", text)
            self.assertIn("\nname goal goal_open_door\n", text)
            self.assertIn("\nname task goal_read_letter\n", text)
            found, passed, out = check(work)
            self.assertEqual(found, ["item 'inv_flint' is gone without a <renamed> or "
                                     "<dropped> entry"], out)
            # Without its release the record is a problem, and no release can follow it.
            with open(record, "w", encoding="utf-8") as f:
                f.write(text.replace("release 0.1\n", ""))
            found, passed, out = check(work)
            self.assertIn("the record names no release", found[0], out)
            edit(work, [version("0.2")])
            run = subprocess.run(tool(work, "--update", "--release", "0.2"),
                                 capture_output=True, text=True)
            self.assertIn("refused: the record names no release", run.stdout)
            run = subprocess.run(tool(work, "--add-kinds"), capture_output=True, text=True)
            self.assertIn("refused: the record names no release", run.stdout)


if __name__ == "__main__":
    unittest.main()
