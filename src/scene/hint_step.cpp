/*
 * One map, built on first use, backs all three functions. A pointer from FindHintStep survives
 * later insertions, since rehashing moves no elements, but it ends when that object's step is
 * forgotten.
 */
#include "scene/hint_step.h"

#include <unordered_map>
#include <utility>

namespace {
std::unordered_map<const cObject*, stHintStep>& Steps() {
  static std::unordered_map<const cObject*, stHintStep> steps;
  return steps;
}
}  // namespace

const stHintStep* FindHintStep(const cObject* object) {
  const auto& steps = Steps();
  const auto found = steps.find(object);
  return found == steps.end() ? nullptr : &found->second;
}

void SetHintStep(const cObject* object, stHintStep step) {
  if (object) Steps()[object] = std::move(step);
}

void ForgetHintStep(const cObject* object) {
  auto& steps = Steps();
  if (!steps.empty()) steps.erase(object);
}
