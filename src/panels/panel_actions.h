#pragma once
// The script actions whose bodies drive the panels: the goals list and the tasks board
// (AddGoal, RemoveGoal), the inventory (AddToInventory), the diaries and the video collector
// (their unlocks and page turns). RegisterPanelActions records them into the action
// catalogue at start-up; the catalogue itself knows no panel.
void RegisterPanelActions();
