#pragma once
// The object factory: a new object of a kind, by the `type` name of an object element or by
// its kind code. The kinds of the widget module (codes 1 to 17) are not built yet: until they
// are, the factory makes a plain cObject that records the kind code, so that trees, clones and
// saved states keep their structure. The caller owns the new object.
#include <string>

class cObject;

// "simple" and any unknown name give a plain object of kind 0.
cObject* CreateObjectByType(const std::string& type);
// Codes outside 1..17 give a plain object of kind 0.
cObject* CreateObjectByKind(int kind);
// The type name of a kind code ("simple" for 0 and unknown codes).
const char* ObjectKindName(int kind);
