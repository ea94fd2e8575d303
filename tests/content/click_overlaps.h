#pragma once
// Click areas that reach over another clickable object's picture: the pointer goes to the
// topmost thing that takes it (the last drawn; an object's children before its pictures,
// its pictures before its area), so an object drawn above another with a click area or a
// picture wider than what it shows takes the clicks on what the player sees of the other.
// This finds, in one location's tree, every object whose area or picture takes the pointer
// over a pixel that a clickable object's picture shows and that the clickable object would
// otherwise take (a keyhole's whole picture rectangle over half of a letter).
//
// The tree is looked at as it opens: its shown objects, and each modal window hidden in it
// on its own as when it opens (a window and the tree behind it never take the pointer
// together). The GUI's shown objects take the pointer before any of the location's.
// Clickable: an object with a handler of a press, a release, a click or an item's use, a
// widget that follows the pointer by itself (button, edit box, slider, spinner, dragged
// object), or a thing to find or a tool of a hidden-object scene.
//
// A clickable object that shows no picture of its own (an exit whose mat is painted into the
// room's background; a label shown over it only now and then does not count) and is no
// widget drawing its own looks is seen where its click area is: the area is what the player aims at,
// so whatever takes the pointer over it there is an overlap as over a picture.
//
// An overlap that the content means (a lamp drawn on a door whose click it takes on
// purpose) is named on the object that lies over: a `covers` attribute of its element with
// the names of the objects it may cover, separated by commas.
#include <string>
#include <utility>
#include <vector>

#include "platform/framework/math.h"

class cObject;

struct stClickOverlap {
  std::string over;   // the object that takes the pointer first
  std::string part;   // what of it: "area" or "picture 'NAME'"
  std::string under;  // the clickable object whose picture (or click area) it covers
  bool underArea = false;  // what of it is covered: its click area, not a picture
  RO50::TRect where;  // the bounding rectangle of the covered pixels, in the design frame
  int pixels = 0;     // how many of the picture's shown pixels are covered
};

// The overlaps of root's tree, with gui (may be null) over it; `allowed` gives, per object
// name, the names it may cover. In a mini-game's location (`minigame`) its pieces are left
// out: objects whose press, release or click calls a command, which the game's state places
// and hit-tests by its own rules. Pictures of the trees are loaded while it runs and released
// again (those that were loaded stay).
std::vector<stClickOverlap> FindClickOverlaps(
    cObject& root, cObject* gui,
    const std::vector<std::pair<std::string, std::string>>& allowed, bool minigame = false);

// The pairs (object, covered object) that the `covers` attributes of an object file's
// elements allow.
std::vector<std::pair<std::string, std::string>> ReadAllowedOverlaps(const std::string& file);

// "object 'keyhole' (picture 'view') takes the pointer over 2816 pixels of the clickable
// 'letter''s picture (612..676 x 576..624)"; "...'s click area (...)" for an area.
std::string DescribeOverlap(const stClickOverlap& overlap);
