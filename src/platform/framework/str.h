#pragma once
// The framework's UTF-8 string. Holds bytes like std::string and converts to and from it
// freely; adds code-point aware helpers and a typed formatter that never hands content text
// to printf.
#include <cstdint>
#include <string>
#include <string_view>

namespace RO50 {

// One argument of str::format, typed so that the formatter can convert it safely.
struct stFormatArg {
  enum enKind { kInt, kUnsigned, kDouble, kText } kind;
  long long i = 0;
  double d = 0;
  std::string_view s;
  stFormatArg(int v) : kind(kInt), i(v) {}
  stFormatArg(long v) : kind(kInt), i(v) {}
  stFormatArg(long long v) : kind(kInt), i(v) {}
  stFormatArg(unsigned v) : kind(kUnsigned), i((long long)v) {}
  stFormatArg(unsigned long v) : kind(kUnsigned), i((long long)v) {}
  stFormatArg(unsigned long long v) : kind(kUnsigned), i((long long)v) {}
  stFormatArg(bool v) : kind(kInt), i(v) {}
  stFormatArg(float v) : kind(kDouble), d(v) {}
  stFormatArg(double v) : kind(kDouble), d(v) {}
  stFormatArg(const char* v) : kind(kText), s(v ? v : "") {}
  stFormatArg(const std::string& v) : kind(kText), s(v) {}
  stFormatArg(std::string_view v) : kind(kText), s(v) {}
};

class str {
 public:
  str() = default;
  str(const char* s) : m_s(s ? s : "") {}
  str(std::string s) : m_s(std::move(s)) {}
  str(std::string_view s) : m_s(s) {}

  operator const std::string&() const { return m_s; }
  const std::string& std() const { return m_s; }
  const char* c_str() const { return m_s.c_str(); }
  const char* get_utf8() const { return m_s.c_str(); }
  size_t length() const { return m_s.size(); }  // bytes
  size_t length_u() const;                      // code points
  bool empty() const { return m_s.empty(); }

  // Byte offsets, like std::string; npos when absent.
  size_t find(std::string_view what, size_t from = 0) const { return m_s.find(what, from); }
  size_t find(char c, size_t from = 0) const { return m_s.find(c, from); }
  str substr(size_t pos, size_t n = std::string::npos) const;
  // Code-point offsets.
  str substr_u(size_t pos, size_t n = std::string::npos) const;
  // The byte offset of code point i (length() when past the end).
  size_t byte_offset_u(size_t i) const;
  // atoi semantics: leading spaces, an optional sign, then digits; 0 when none.
  int to_int() const;
  // Replaces every occurrence of what with with, scanning on after each inserted text.
  str& replace(std::string_view what, std::string_view with);
  str to_upper() const;
  str to_lower() const;

  bool operator==(const str& o) const { return m_s == o.m_s; }
  bool operator!=(const str& o) const { return m_s != o.m_s; }
  bool operator<(const str& o) const { return m_s < o.m_s; }
  str operator+(const str& o) const { return str(m_s + o.m_s); }
  str& operator+=(const str& o) { m_s += o.m_s; return *this; }

  // Fills conversions (%d %i %u %x %X %c %f %e %g %s, with flags, width and precision) in
  // order. An integer conversion given a float prints it truncated toward zero; "%%" prints
  // "%"; unknown conversions and conversions with no argument left are printed as written.
  template <typename... A>
  static str format(std::string_view fmt, const A&... args) {
    const stFormatArg list[] = {stFormatArg(args)..., stFormatArg(0)};
    return format_list(fmt, list, sizeof...(A));
  }
  static str format_list(std::string_view fmt, const stFormatArg* args, size_t count);

 private:
  std::string m_s;
};

// Unicode-aware helpers over UTF-8 bytes (ASCII and Latin-1/Cyrillic/Greek letters).
namespace pf_utf8 {
std::string to_lower(std::string_view s);
std::string to_upper(std::string_view s);
// Decodes one code point at byte offset i and advances i; invalid bytes give U+FFFD.
uint32_t next(std::string_view s, size_t& i);
void append(std::string& out, uint32_t cp);
}  // namespace pf_utf8

}  // namespace RO50
