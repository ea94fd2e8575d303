#!/usr/bin/python3
"""The saved-names check over a small fixture content (tests/fixtures/content/saved_names),
changed as a release would change it: each change that would cost a player file of the last
release a find without saying so fails the check, and the same change declared in the content's
history passes. The record of the last release is made from the fixture as it stands."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
TOOL = os.path.join(ROOT, "tools", "check_saved_names.py")
FIXTURE = os.path.join(ROOT, "tests", "fixtures", "content", "saved_names")
OPENING = '<saved_names revision="1">'


def raised(entries=""):
    """The history's opening at revision 2, with entries after it."""
    return ("game.xml", OPENING, '<saved_names revision="2">' + entries)


# name, the edits (file, from, to), whether the check passes, a part of the problem it prints
CASES = [
    ("nothing changed", [], True, ""),
    ("a target raised", [("game.xml", 'name="award_collector" value="5"',
                          'name="award_collector" value="7"')], True, ""),
    ("a thing added", [("gui/items.xml", "</root>", '<item name="inv_gem"/></root>')], True, ""),
    ("a target lowered without a revision",
     [("game.xml", 'value="3"', 'value="1"')], False,
     "collection 'coin_garden': target lowered from 3 to 1 without a raised revision"),
    ("a target lowered, the revision raised, no entry",
     [("game.xml", 'value="3"', 'value="1"'), raised()], False,
     'without a <lowered name="coin_garden" target="3" revision="2"/> entry'),
    ("a target lowered, an entry that allows less",
     [("game.xml", 'value="3"', 'value="1"'),
      raised('<lowered name="coin_garden" target="2" revision="2"/>')], False,
     "target lowered from 3 to 1"),
    ("a target lowered and declared",
     [("game.xml", 'value="3"', 'value="1"'),
      raised('<lowered name="coin_garden" target="3" revision="2"/>')], True, ""),
    ("an item renamed without an entry",
     [("gui/items.xml", '"inv_flint"', '"inv_firestone"'), raised()], False,
     "item 'inv_flint' is gone without a <renamed> or <dropped> entry"),
    ("an item renamed, declared, the revision kept",
     [("gui/items.xml", '"inv_flint"', '"inv_firestone"'),
      ("game.xml", OPENING, OPENING + '<renamed from="inv_flint" to="inv_firestone"/>')],
     False, "item 'inv_flint' is gone without a raised revision"),
    ("an item renamed and declared",
     [("gui/items.xml", '"inv_flint"', '"inv_firestone"'),
      raised('<renamed from="inv_flint" to="inv_firestone"/>')], True, ""),
    ("a room's object renamed without an entry",
     [("locations/lab/lab.xml", '"flint"', '"firestone"'), raised()], False,
     "object lab 'flint' is gone"),
    ("a room's object renamed by its path",
     [("locations/lab/lab.xml", '"flint"', '"firestone"'),
      raised('<renamed from="lab::shelf::flint" to="lab::shelf::firestone"/>')], True, ""),
    ("a journal page dropped without an entry",
     [("gui/gui.xml", '<object name="page_letter" visible="false"/>', ""), raised()], False,
     "page journal 'page_letter' is gone"),
    ("a journal page dropped and declared",
     [("gui/gui.xml", '<object name="page_letter" visible="false"/>', ""),
      raised('<dropped name="page_letter"/>')], True, ""),
    ("an award dropped without an entry",
     [("game.xml", '<award name="award_note" value="1"/>', ""), raised()], False,
     "award 'award_note' is gone"),
    ("the revision lowered",
     [("game.xml", OPENING, '<saved_names revision="0">')], False,
     "saved_names revision 0 is below the last release's 1"),
]


class SavedNamesCheck(unittest.TestCase):
    def test_each_change_a_release_may_make(self):
        for name, edits, passes, problem in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as work:
                assets = os.path.join(work, "assets")
                shutil.copytree(FIXTURE, assets)
                record = os.path.join(work, "record.txt")
                subprocess.run([sys.executable, TOOL, "--assets", assets, "--record", record,
                                "--update"], check=True)
                for file, old, new in edits:
                    path = os.path.join(assets, file)
                    with open(path, encoding="utf-8") as f:
                        text = f.read()
                    self.assertIn(old, text, "%s: no '%s' in %s" % (name, old, file))
                    with open(path, "w", encoding="utf-8") as f:
                        f.write(text.replace(old, new))
                run = subprocess.run([sys.executable, TOOL, "--assets", assets, "--record",
                                      record], capture_output=True, text=True)
                self.assertEqual(run.returncode == 0, passes, run.stdout)
                self.assertIn(problem, run.stdout)


if __name__ == "__main__":
    unittest.main()
