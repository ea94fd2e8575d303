#pragma once
// The object factory: a new object of a kind, by the `type` name of an object element or by
// its kind code. The widget module registers the classes of the kinds it builds (codes 1 to
// 17) with RegisterObjectKind at start-up; a kind with no registered class gives a plain
// cObject that records the kind code, so that trees, clones and saved states keep their
// structure. The caller owns the new object.
#include <string>

class cObject;

// Makes a new object of one kind; the constructor sets the kind code.
using tObjectMaker = cObject* (*)();
// Replaces the maker of a kind code 1..17 (null goes back to a plain object of that kind); other codes
// are ignored.
void RegisterObjectKind(int kind, tObjectMaker maker);

// "simple" and any unknown name give a plain object of kind 0.
cObject* CreateObjectByType(const std::string& type);
// Codes outside 1..17 give a plain object of kind 0.
cObject* CreateObjectByKind(int kind);
// The type name of a kind code ("simple" for 0 and unknown codes).
const char* ObjectKindName(int kind);
