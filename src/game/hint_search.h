#pragma once
// The hint's target search: which of the candidates the script walks found (hint_analysis.h)
// the hint points at, whether its hint point is on screen, which scroller of its root brings
// it there, and whether a mini-game location still has something to do. The search itself and
// the item-maker parts are members of cGameController (FindHintTarget and its helpers, in
// game/controller_hint_search.cpp), the teleport window is stHintTeleportWindow.
//
// Everything runs synchronously on a click or a refresh; nothing is kept between searches but
// the hint-search state each walk writes into its candidates. Objects are borrowed.
#include <vector>

#include "platform/framework/math.h"

class cGameController;
class cLocationInfo;
class cObject;

// Where the hint points on the target: the centre of its bounds when they are valid, else its
// position, plus its hint_offset, each coordinate truncated.
RO50::TVec2 GetHintPoint(cObject* target);
// The screen in the reference frame (the renderer's viewport taken through the view matrix),
// cut by the bounds of every clip_by_bbox ancestor of target below root (null: the active
// root), goes to area; true when the hint point lies inside it (right and bottom excluded).
// False for a null target.
bool IsHintPointVisible(RO50::TRect& area, cGameController& controller, cObject* target,
                        cObject* root);
// The root's scroller toward the target's hint point outside area, tried up, down, right, left,
// each only when the point lies that way and the scroller (the root's hint_scroller_* name,
// found below the root) is enabled. Null when none.
cObject* FindHintScroller(cObject* target, const RO50::TRect& area, cObject* root);
// Candidates whose click gives an item another candidate can use now get state 3; then a
// stable sort by state, ascending.
void SortHintCandidates(std::vector<cObject*>& candidates);
// An item-maker group's part holds no hint candidate.
bool IsGroupPartEmpty(cObject* part);
// The record's current state is a mini-game state that is running, or whose location still
// holds a target; false for any other state (a host without a mini-game included).
bool IsMinigameLocationHintable(cLocationInfo& record, cGameController& controller);
