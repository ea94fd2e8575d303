#pragma once
// tSharedPath: a file's name that many records hold the same of (a board's hundreds of pieces
// name the same twenty pictures), kept once for the whole run and held by a pointer: a record
// pays a pointer for it, not a string and a block of its own. Content names a bounded set of
// files, so a name is never let go. Read, it is the std::string it holds.
#include <string>

class tSharedPath {
 public:
  tSharedPath() = default;
  tSharedPath& operator=(const std::string& text);

  operator const std::string&() const { return str(); }  // NOLINT: read as a string
  const std::string& str() const { return m_text ? *m_text : Empty(); }
  bool empty() const { return !m_text; }

 private:
  static const std::string& Empty();
  const std::string* m_text = nullptr;
};
