#pragma once
// tActionText: a text of a script action. An action has some forty texts, of which it uses
// one to three; a std::string each made every parsed action 1.4 KB (a room's objects carry
// thousands). This one is a pointer wide and holds nothing when empty; read, it is the
// std::string it holds.
#include <cstddef>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

class tActionText {
 public:
  tActionText() = default;
  tActionText(const tActionText& other) { Assign(other.str()); }
  tActionText(tActionText&&) noexcept = default;
  tActionText(const std::string& text) { Assign(text); }  // NOLINT: read as a string
  tActionText(std::string&& text) { Assign(std::move(text)); }  // NOLINT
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
  size_t length() const { return str().size(); }
  const char* c_str() const { return str().c_str(); }
  const char* data() const { return str().data(); }
  char operator[](size_t i) const { return str()[i]; }
  std::string::const_iterator begin() const { return str().begin(); }
  std::string::const_iterator end() const { return str().end(); }
  size_t find(const std::string& s, size_t pos = 0) const { return str().find(s, pos); }
  size_t find(const char* s, size_t pos = 0) const { return str().find(s, pos); }
  size_t find(char c, size_t pos = 0) const { return str().find(c, pos); }
  size_t rfind(char c, size_t pos = std::string::npos) const { return str().rfind(c, pos); }
  std::string substr(size_t pos = 0, size_t n = std::string::npos) const {
    return str().substr(pos, n);
  }
  int compare(size_t pos, size_t n, const char* s) const { return str().compare(pos, n, s); }
  int compare(const std::string& s) const { return str().compare(s); }
  void clear() { m_text.reset(); }

  friend bool operator==(const tActionText& a, const tActionText& b) { return a.str() == b.str(); }
  friend bool operator==(const tActionText& a, const std::string& b) { return a.str() == b; }
  friend bool operator==(const tActionText& a, const char* b) { return a.str() == b; }
  friend std::string operator+(const tActionText& a, const std::string& b) { return a.str() + b; }
  friend std::string operator+(const std::string& a, const tActionText& b) { return a + b.str(); }
  friend std::string operator+(const tActionText& a, const char* b) { return a.str() + b; }
  friend std::string operator+(const char* a, const tActionText& b) { return a + b.str(); }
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
