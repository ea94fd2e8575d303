#pragma once
// What the hidden-object scenes share around their own lists: showing the panels at once or
// with a fade, the multiclick penalty's switch, the GUI given back when a scene is left, and
// the awards of a completed scene. Every pointer is borrowed; null objects are skipped.
#include <vector>

class cGameController;
class cObject;
enum enEventType : int;

// True when object is in list.
bool Contains(const std::vector<cObject*>& list, const cObject* object);

// Shown or hidden when not already so: at once, or with the fade in seconds.
void ShowAtOnce(cObject* object, bool show);
void ShowFaded(cObject* object, bool show, float fade);

// The controller's steps of a scene's frame: GUI, scene and logic. While the state is paused
// (lockDepth above 0) the scene stands still and false is returned: nothing more should run.
bool RunHogControllerSteps(int lockDepth, float dt);

// Fast clicks count while something is left to find, unless custom mode turned the penalty
// off; a running penalty ends when counting stops.
void ApplyHogPenaltySwitch(cGameController& c, bool allFound);

// Leaving a scene: the goals panel (when it has goals), `tools` and `clues` hidden, the GUI
// `panel` told the pointer left and enabled again, the penalty off, and the music resumed
// when the scene paused it and the next state plays on.
void GiveHogGuiBack(cGameController* c, bool musicPaused);

// A completed scene of a replay ends without its flag: the input comes back and the room's
// OnComplete tells the player, as in the play-through; the room's handler leads back to the
// replay screen (content reads "$replay"). A room without OnComplete hides the active root
// and goes back to the replay screen at once. True when OnComplete was fired. Only while a
// replay runs.
bool EndReplayedHogScene(cGameController& c, cObject* root);

// A completed scene ends: in a replay as EndReplayedHogScene, then "$match3_btn_hide" to the
// GUI when the room tells; otherwise it raises "complete_" + the location root's name, gives
// the input back, withdraws the match-three offer and fires OnComplete on the root. Either way
// "hog_locked" comes down. True in a replay (no completion award is due).
bool EndHogScene(cGameController& c);

// True when the scene of root was completed on an earlier visit ("complete_" + its name): one
// entered again with nothing left to find must not complete, and award, once more.
bool HogSceneDone(const cGameController& c, const cObject* root);

// The common hint for a scene with nothing of its own left to point at. While no window is
// open, the items that the scene's tools give on a click are lent to the inventory for the
// search, so that it can point at what they open, and taken back afterwards. A tool lends
// when it is not picked, enabled, seen (world alpha above 0), has a hint priority above 0
// and a click that gives an item. True when a hint was shown (cPlayState::ShowHint).
bool ShowCommonHintWithToolItems(cGameController& c, const std::vector<cObject*>& tools,
                                 enEventType event, cObject* sender);

// The awards of a streak of fast picks: the first four at streaks 2 to 5, the top one at 10.
void AdvanceHogFastPickAwards(int streak);

// A completed scene's awards: without a hint unless root is among hinted; in advanced or
// expert mode, without a miss-click unless root is among the penalty list.
void AdvanceHogCompletionAwards(cGameController& c, const cObject* root,
                                const std::vector<cObject*>& hinted,
                                const std::vector<cObject*>& penalties);
