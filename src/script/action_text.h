#pragma once
// tActionText: a text of a script action. An action has some forty texts, of which it uses
// one to three; a std::string each made every parsed action 1.4 KB (a room's objects carry
// thousands). This one is a pointer wide and holds nothing when empty; read, it is the
// std::string it holds.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <utility>

class tActionText {
 public:
  tActionText() = default;
  tActionText(const tActionText& other) { Assign(other.str()); }
  tActionText(tActionText&&) noexcept = default;
  tActionText(std::string text) { Assign(std::move(text)); }  // NOLINT: read as a string
  tActionText(const char* text) { Assign(std::string(text)); }  // NOLINT
  tActionText& operator=(const tActionText& other) {
    if (this != &other) Assign(other.str());
    return *this;
  }
  tActionText& operator=(tActionText&&) noexcept = default;
  tActionText& operator=(std::string text) {
    Assign(std::move(text));
    return *this;
  }
  tActionText& operator=(const char* text) {
    Assign(std::string(text));
    return *this;
  }

  operator const std::string&() const { return str(); }  // NOLINT: read as a string
  const std::string& str() const { return m_text ? *m_text : Empty(); }
  bool empty() const { return !m_text; }
  size_t size() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  void clear() { m_text.reset(); }

  friend bool operator==(const tActionText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const tActionText& a, const char* b) { return a.str() == b; }
  friend std::ostream& operator<<(std::ostream& out, const tActionText& t) { return out << t.str(); }

 private:
  static const std::string& Empty() {
    static const std::string empty;
    return empty;
  }
  void Assign(std::string text) {
    if (text.empty())
      m_text.reset();
    else if (m_text)
      *m_text = std::move(text);
    else
      m_text = std::make_unique<std::string>(std::move(text));
  }
  std::unique_ptr<std::string> m_text;
};
