#include "scene/shared_path.h"

#include <mutex>
#include <unordered_set>

namespace {

// Never destroyed: records let their names go during the program's exit.
std::mutex& SharedMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::unordered_set<std::string>& SharedNames() {
  static auto* names = new std::unordered_set<std::string>;
  return *names;
}

}  // namespace

tSharedPath& tSharedPath::operator=(const std::string& text) {
  if (text.empty()) {
    m_text = nullptr;
    return *this;
  }
  // The set's elements stay where they are as it grows.
  const std::lock_guard<std::mutex> lock(SharedMutex());
  m_text = &*SharedNames().insert(text).first;
  return *this;
}

const std::string& tSharedPath::Empty() {
  static const std::string empty;
  return empty;
}
