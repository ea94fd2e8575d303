#pragma once
// The script language as the scene's events see it: parsing `action` and `if` elements into
// records and blocks, deleting them, and running them. InstallEventScript hands it to the
// scene (SetEventScript) once at start-up; without it events read no actions.
class iEventScript;

// The one instance.
iEventScript& GetScriptLanguage();
// SetEventScript(&GetScriptLanguage()).
void InstallEventScript();
