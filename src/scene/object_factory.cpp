/*
 * Turns a type name or kind code into a new object, using two tables with one shared index.
 * Creation by name looks up the code and passes it on to creation by code, which sees only makers
 * registered before the call.
 */
#include "scene/object_factory.h"

#include "scene/object.h"

namespace {

constexpr int kKindCount = 18;
// A name's position is its kind code, so "button" is 1 and "pager" 17; reordering the names would
// change every lookup.
const char* const kKindNames[kKindCount] = {
    "simple", "button",   "text",  "frame", "message", "cooldown",   "editbox",
    "slider", "calendar", "spinner", "dragged", "cloth", "route", "skip",
    "alphamask", "distortion", "surface", "pager"};
tObjectMaker gMakers[kKindCount] = {};

}  // namespace

void RegisterObjectKind(int kind, tObjectMaker maker) {
  if (kind > 0 && kind < kKindCount) gMakers[kind] = maker;
}

const char* ObjectKindName(int kind) {
  return kind > 0 && kind < kKindCount ? kKindNames[kind] : kKindNames[0];
}

cObject* CreateObjectByKind(int kind) {
  if (kind > 0 && kind < kKindCount && gMakers[kind]) return gMakers[kind]();
  cObject* o = new cObject();
  // The route object gets its code from its own loader; a plain object of the kind records it here.
  if (kind > 0 && kind < kKindCount) o->SetKind(kind);
  return o;
}

cObject* CreateObjectByType(const std::string& type) {
  for (int kind = 1; kind < kKindCount; ++kind)
    if (type == kKindNames[kind]) return CreateObjectByKind(kind);
  return CreateObjectByKind(0);
}
