#pragma once
// The registry of the game's diaries: built once from the controller's settings (`diaries`
// under `root`, one `diary` element each) under the GUI's "diary_root", reached by name by
// the script actions, saved one section per diary, and destroyed with the controller.
// The registry owns the diaries; the diary root belongs to the GUI tree.
#include <string>

class cDiary;
class cObject;
class cProfiles;

// The GUI's "diary_root" (set by the controller before CreateDiaries); null without one.
extern cObject* gDiaryRoot;

// One diary per definition whose `object_name` is found under the diary root, in document
// order; `type` "bestiary" and "multiple_narratives_diary" choose those kinds, anything else
// a plain diary. Nothing without settings or a diary root.
void CreateDiaries();
// Deletes every diary and forgets the diary root.
void DestroyDiaries();
// The first diary whose name (its GUI object's) is exactly name, or null.
cDiary* FindDiary(const std::string& name);
// False when no diary has that name.
bool UnlockPageOfDiary(const std::string& diary, const std::string& page);
// False when no diary has that name or the diary has no narratives.
bool UnlockNarrativeOfDiary(const std::string& diary, const std::string& narrative);
// "diary_notifier" when no diary has that name.
std::string GetDiaryNotifierName(const std::string& diary);
// A diary's book is shown while the diary root is shown in the hierarchy.
bool IsAnyDiaryOpen();
void HideDiaryRoot(float fadeTime);
// Every diary as a section named after it; the load reads each section that exists.
void SaveDiaries(cProfiles& profiles);
void LoadDiaries(cProfiles& profiles);
// A new game: every diary reset.
void ResetDiaries();
