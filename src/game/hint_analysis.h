#pragma once
// The hint's reading of the scene scripts. The hint never runs a script to find where the
// player can make progress: it reads the parsed handlers (cEvent, cScriptBlock, cScriptAction)
// and asks which objects would do something useful if clicked, which would accept an item
// that is held now, which open a modal window, which lead to another loaded location, and
// which show, enable, give or take a given object or item.
//
// Every walk is a synchronous pre-order traversal. The only trace a walk leaves is the
// hint-search state (enHintSearchState) it writes into each candidate it appends; item flags
// raised to see what a block would select are put back exactly (an absent flag is absent
// again). Objects are borrowed; the lists hold borrowed pointers, valid until the tree changes.
//
// The forced flag of a walk lets it enter the children of its start object even when that
// object is hidden; it never passes down to deeper levels. Modal children are never entered.
#include <optional>
#include <string>
#include <vector>

class cObject;
class cScriptAction;

// Why a walk made an object a candidate.
enum enHintSearchState : int {
  kHintFoundByBlocks = 0,     // its click blocks, or its OnUseItem handler accepts a held item
  kHintFoundByClick = 1,      // its click handler's own actions
  kHintGivesUsableItem = 3,   // its click gives an item another candidate can use (set later)
  kHintFirstRank = 4,         // hint_priority above 100
  // A step the content declares (hint_step) for a goal open now: this plus the goal's place
  // among the open goals (oldest 0), so the step of the newest goal ranks first of all.
  kHintServesOpenGoal = 5,
};

// hint_priority: 0 (or less) is never a candidate; 1..100 ordinary rank; above it first rank.
constexpr int kHintOrdinaryRankMax = 100;

// The state of an object that declares a step (hint_step) whose condition holds now: its open
// goal's rank (kHintServesOpenGoal and up), else kHintFoundByClick. Empty when the object
// declares none, or its condition does not hold.
std::optional<int> DeclaredHintStepState(cObject* object);

// The highest state (kHintServesOpenGoal and up) of the steps declared in the tree of root,
// root included, for a goal open now whose condition holds, whatever the tree shows now: a
// place sets its looks as it is entered, so a step it hides until then is still its step.
// Objects of hint_priority 0 are left out. -1 when there is none; -1 for null.
int DeclaredGoalStepRank(cObject* root);

// The scene walk (location roots, panels, the item maker). A declared step whose condition
// holds is appended with its state and its children are skipped. A first-rank object goes to
// the front and its children are skipped; an ordinary one is appended when its click holds a
// useful action (its children skipped), or when it accepts a held item now (children walked).
// A click that opens a modal window with a close button (resolved from modalTestRoot) makes
// no candidate by itself. Null object does nothing.
void CollectHintCandidates(cObject* modalTestRoot, cObject* object,
                           std::vector<cObject*>& candidates, bool forced);
// The walk of a modal window: a declared step and first rank are appended and their children
// walked; ordinary rank counts only for plain objects (kind 0); no candidate stops the walk.
void CollectModalHintCandidates(cObject* modalTestRoot, cObject* object,
                                std::vector<cObject*>& candidates, bool forced);
// Shown, enabled objects (hint_priority above 0) whose click opens a modal window with a close
// button; windows[i] is the window openers[i] opens.
void CollectModalOpeners(cObject* root, cObject* object, std::vector<cObject*>& openers,
                         std::vector<cObject*>& windows, bool forced);
// Shown, enabled, clickable objects (hint_priority above 0) named after a location whose tree
// is loaded.
void CollectLocationLinks(cObject* object, std::vector<cObject*>& links, bool forced);

// True when one of the actions shows (ShowObject true) an object that, resolved from root, is
// modal and has a close button; that object goes to *window when window is not null. False
// for a null root.
bool FindModalWindowOpenedBy(cObject* root, const std::vector<cScriptAction*>& actions,
                             cObject** window);
// The "inv_" flags the object's OnUseItem blocks (nested and elif ones included) test, in
// order, appended to names (names may repeat). With all every such name; otherwise only those
// whose flag, raised for a moment, makes the block select a useful action.
void CollectUseItemFlags(cObject* object, std::vector<std::string>& names, bool all);
// Whether the object would now accept an item the player holds: the first useful item flag
// that the helper slot shows (with "clock_gui_ready"), the pager slot shows (with
// "cat_gui_ready"), or the inventory holds in full (split available, or count up to
// max_count less the pieces used). Its name goes to *name when name is not null.
bool FindUsableHeldItem(cObject* object, std::string* name);
// The item the object's click hands out: a dragged object that rides the cursor hands out
// itself; else the first AddToInventory (skipped when cursorOnly) or SetObjectOnCursor (its object, else the clicking object's own name) among the handler's
// actions, then among each block's selected actions. Empty without a handler or such action.
std::optional<std::string> GetClickItemName(cObject* object, bool cursorOnly);
// The object that would usefully take the item: pre-order from root (root whatever its
// visibility, below it shown objects only), an enabled object with an OnUseItem block (top
// level only) whose non-negated term names the item and which, with that flag raised, selects
// a show, an enable, an AddToInventory or a RemoveFromInventory. Null when none.
cObject* FindItemReceiver(cObject* root, const std::string& item);
