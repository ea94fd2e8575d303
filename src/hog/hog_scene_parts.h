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

// A completed scene ends: entered from the hidden-object collector it hides the active root
// and goes back there (giving the input back when asked); otherwise it raises "complete_" +
// the location root's name, gives the input back, withdraws the match-three offer and fires
// OnComplete on the root. Either way "hog_locked" comes down. True for the collector's way.
bool EndHogScene(cGameController& c, bool inputForCollector);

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
