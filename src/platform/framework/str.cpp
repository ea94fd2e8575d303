/*
 * Implements UTF-8 decoding and encoding, letter case mapping, and the string class's code-point,
 * number, replace and formatting operations. Text is kept as plain bytes; whatever needs code
 * points walks them with pf_utf8::next, which moves a byte offset forward on each call, so those
 * operations take linear time. Case mapping decodes, maps and re-encodes one code point at a time.
 * Formatting goes in two stages: format_list parses the format text and picks arguments in order,
 * then FormatOne renders one value according to its stored kind, so a mismatched conversion is
 * converted instead of misread.
 */
#include "platform/framework/str.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <climits>

namespace RO50 {

namespace pf_utf8 {

// The caller must ensure i < s.size(), as the first byte is read unchecked. The lead byte gives
// the number of continuation bytes, each adding six bits: C3 A9 gives 3, then (3 << 6) | 0x29 =
// 0xE9. Every path advances i by at least one, which is what ends the callers' loops.
uint32_t next(std::string_view s, size_t& i) {
  const unsigned char c = (unsigned char)s[i];
  int extra = 0;
  uint32_t cp;
  if (c < 0x80) {
    ++i;
    return c;
  } else if ((c & 0xE0) == 0xC0) {
    extra = 1;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    extra = 2;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    extra = 3;
    cp = c & 0x07;
  } else {
    ++i;
    return 0xFFFD;
  }
  size_t j = i + 1;
  for (int k = 0; k < extra; ++k, ++j) {
    if (j >= s.size() || ((unsigned char)s[j] & 0xC0) != 0x80) {
      // Stop at the byte that broke the sequence, not after it, so it is decoded on its own next:
      // C3 followed by 'A' gives U+FFFD and then 'A'.
      i = j;
      return 0xFFFD;
    }
    cp = (cp << 6) | ((unsigned char)s[j] & 0x3F);
  }
  i = j;
  return cp;
}

// The inverse of next: the size of cp picks one to four bytes, so 0xE9 becomes C3 A9. The value is
// not range-checked.
void append(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += char(cp);
  } else if (cp < 0x800) {
    out += char(0xC0 | (cp >> 6));
    out += char(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += char(0xE0 | (cp >> 12));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  } else {
    out += char(0xF0 | (cp >> 18));
    out += char(0x80 | ((cp >> 12) & 0x3F));
    out += char(0x80 | ((cp >> 6) & 0x3F));
    out += char(0x80 | (cp & 0x3F));
  }
}

namespace {
// Simple case mapping for the alphabets the content uses: ASCII, Latin-1, Latin Extended-A,
// Greek and Cyrillic.
uint32_t Lower(uint32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no case.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;
  // The code points left out here have no case partner right beside them, so the parity rule below
  // would turn them into unrelated letters.
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    // Pairs: even upper, odd lower, except 0x139..0x148 and 0x179..0x17E (odd upper).
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    // For example 0x139 becomes 0x13A here, while 0x100 becomes 0x101 on the next line.
    if (oddUpper) return (c & 1) ? c + 1 : c;
    return (c & 1) ? c : c + 1;
  }
  // 0x3A2 is an unassigned gap in the Greek capitals.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  // This Cyrillic row lies 80 below its small letters, not 32: 0x401 becomes 0x451.
  if (c >= 0x400 && c <= 0x40F) return c + 80;
  return c;
}
// Mirrors Lower, with the ranges shifted to the small letters; keep the two in step when adding an
// alphabet.
uint32_t Upper(uint32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 &&
      c != 0x17F) {
    const bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    if (oddUpper) return (c & 1) ? c : c - 1;
    return (c & 1) ? c - 1 : c;
  }
  // 0x3C2 is the final sigma; subtracting 32 would land on the unassigned 0x3A2, so it stays as it
  // is.
  if (c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) return c - 32;
  if (c >= 0x430 && c <= 0x44F) return c - 32;
  if (c >= 0x450 && c <= 0x45F) return c - 80;
  return c;
}
template <typename F>
std::string MapCase(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    uint32_t cp = next(s, i);
    // The length test tells a lone undecodable byte from a real U+FFFD, which takes three bytes
    // and is re-encoded normally.
    if (cp == 0xFFFD && i - start == 1 && (unsigned char)s[start] >= 0x80) {
      out += s[start];  // keep a stray byte as it was
      continue;
    }
    append(out, f(cp));
  }
  return out;
}
}  // namespace

std::string to_lower(std::string_view s) { return MapCase(s, Lower); }
std::string to_upper(std::string_view s) { return MapCase(s, Upper); }

}  // namespace pf_utf8

size_t str::length_u() const {
  size_t n = 0;
  for (size_t i = 0; i < m_s.size();) {
    pf_utf8::next(m_s, i);
    ++n;
  }
  return n;
}

// Stops at the end of the text, so the result never exceeds the byte length and is valid as a
// substr position.
size_t str::byte_offset_u(size_t cpIndex) const {
  size_t i = 0;
  for (size_t n = 0; n < cpIndex && i < m_s.size(); ++n) pf_utf8::next(m_s, i);
  return i;
}

str str::substr(size_t pos, size_t n) const {
  // std::string::substr throws when pos is past the end; this returns an empty string instead.
  if (pos >= m_s.size()) return str();
  return str(m_s.substr(pos, n));
}

// Turns both code-point positions into byte offsets b and e, then cuts bytes. A pos past the end
// gives an empty string, and n may run past the end.
str str::substr_u(size_t pos, size_t n) const {
  const size_t b = byte_offset_u(pos);
  if (n == std::string::npos) return str(m_s.substr(b));
  size_t e = b;
  for (size_t k = 0; k < n && e < m_s.size(); ++k) pf_utf8::next(m_s, e);
  return str(m_s.substr(b, e - b));
}

int str::to_int() const {
  const char* p = m_s.c_str();
  while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v') ++p;
  bool neg = false;
  if (*p == '+' || *p == '-') neg = (*p++ == '-');
  long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (*p++ - '0');
    // One above INT_MAX is kept so that "-2147483648" still reaches INT_MIN; a positive value is
    // brought down to INT_MAX below.
    if (v > (long long)INT_MAX + 1) v = (long long)INT_MAX + 1;  // clamp, never overflow
  }
  if (neg) v = -v;
  if (v > INT_MAX) v = INT_MAX;
  return int(v);
}

str& str::replace(std::string_view what, std::string_view with) {
  // An empty pattern matches at every position, so the loop would never end.
  if (what.empty()) return *this;
  size_t pos = 0;
  while ((pos = m_s.find(what, pos)) != std::string::npos) {
    m_s.replace(pos, what.size(), with);
    // Skipping the inserted text keeps a replacement that contains the pattern, such as "a" by
    // "aa", from being matched again forever. Neither view may point into this string, whose
    // buffer changes here.
    pos += with.size();
  }
  return *this;
}

str str::to_upper() const { return str(pf_utf8::to_upper(m_s)); }
str str::to_lower() const { return str(pf_utf8::to_lower(m_s)); }

namespace {

// Formats one conversion spec (without the leading '%') with a typed argument.
std::string FormatOne(const std::string& flags, char conv, const stFormatArg& a) {
  // snprintf bounds numeric output to this buffer and cuts anything longer; text under 's' doesn't
  // pass through it.
  char buf[512];
  std::string spec = "%" + flags;
  switch (conv) {
    case 'd':
    case 'i': {
      // Converting a double outside the range of long long is undefined, so it is clamped to
      // 9.2e18 either way first; NaN and infinities give 0. Text goes through to_int, so "12abc"
      // gives 12.
      long long v = a.kind == stFormatArg::kDouble
                        ? (std::isfinite(a.d) ? (long long)std::trunc(std::fmax(
                                                    std::fmin(a.d, 9.2e18), -9.2e18))
                                              : 0)
                        : a.kind == stFormatArg::kText ? str(std::string(a.s)).to_int() : a.i;
      snprintf(buf, sizeof buf, (spec + "lld").c_str(), v);
      return buf;
    }
    case 'u':
    case 'x':
    case 'X':
    case 'o': {
      unsigned long long v =
          a.kind == stFormatArg::kDouble
              ? (std::isfinite(a.d) ? (unsigned long long)(long long)std::trunc(std::fmax(
                                          std::fmin(a.d, 9.2e18), -9.2e18))
                                    : 0)
          : a.kind == stFormatArg::kText ? (unsigned long long)str(std::string(a.s)).to_int()
                                         : (unsigned long long)a.i;
      // Narrow to 32 bits so that an int of -1 prints under %x as ffffffff, not as sixteen digits.
      if (a.kind == stFormatArg::kInt) v = (unsigned long long)(unsigned)a.i;
      snprintf(buf, sizeof buf, (spec + "ll" + conv).c_str(), v);
      return buf;
    }
    case 'c': {
      std::string out;
      long long v = a.kind == stFormatArg::kDouble ? (long long)a.d : a.i;
      // Text gives its first byte; a number is taken as a code point and encoded as UTF-8.
      if (a.kind == stFormatArg::kText) return std::string(a.s.substr(0, 1));
      pf_utf8::append(out, uint32_t(v));
      return out;
    }
    case 'f':
    case 'F':
    case 'e':
    case 'E':
    case 'g':
    case 'G': {
      double v = a.kind == stFormatArg::kDouble ? a.d
                 : a.kind == stFormatArg::kText ? atof(std::string(a.s).c_str())
                 : a.kind == stFormatArg::kUnsigned ? double((unsigned long long)a.i)
                                                    : double(a.i);
      snprintf(buf, sizeof buf, (spec + conv).c_str(), v);
      return buf;
    }
    case 's': {
      std::string text;
      if (a.kind == stFormatArg::kText) {
        text = std::string(a.s);
      } else if (a.kind == stFormatArg::kDouble) {
        snprintf(buf, sizeof buf, "%g", a.d);
        text = buf;
      } else if (a.kind == stFormatArg::kUnsigned) {
        text = std::to_string((unsigned long long)a.i);
      } else {
        text = std::to_string(a.i);
      }
      // Width and precision count bytes, as printf's do; apply them by hand.
      bool left = flags.find('-') != std::string::npos;
      // Splits the spec at the dot: "-5.3" on "abcdef" gives width 5 and precision 3, so the text
      // is cut to "abc" and then padded on the right to "abc  ".
      size_t dot = flags.find('.');
      std::string wpart = flags.substr(0, dot);
      int width = 0;
      for (char c : wpart)
        if (c >= '0' && c <= '9') width = width * 10 + (c - '0');
      if (dot != std::string::npos) {
        int prec = atoi(flags.c_str() + dot + 1);
        if (prec >= 0 && size_t(prec) < text.size()) text.resize(size_t(prec));
      }
      if (width > 0 && size_t(width) > text.size()) {
        std::string pad(size_t(width) - text.size(), ' ');
        text = left ? text + pad : pad + text;
      }
      return text;
    }
  }
  return std::string();
}

}  // namespace

str str::format_list(std::string_view fmt, const stFormatArg* args, size_t count) {
  std::string out;
  // Index of the next unused argument. It advances only when a conversion is rendered, so "%%" and
  // unknown conversions use none up.
  size_t next = 0;
  for (size_t i = 0; i < fmt.size();) {
    if (fmt[i] != '%') {
      out += fmt[i++];
      continue;
    }
    if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
      out += '%';
      i += 2;
      continue;
    }
    // Parse flags, width, precision and length modifiers.
    size_t j = i + 1;
    std::string flags;
    while (j < fmt.size() && strchr("-+ #0", fmt[j]) && fmt[j]) flags += fmt[j++];
    int digits = 0;
    // At most three digits are taken, which bounds the padding. In "%1234d" the '4' is then no
    // conversion, so the spec is printed as written.
    while (j < fmt.size() && isdigit((unsigned char)fmt[j]) && digits < 3) {
      flags += fmt[j++];
      ++digits;
    }
    if (j < fmt.size() && fmt[j] == '.') {
      flags += fmt[j++];
      digits = 0;
      while (j < fmt.size() && isdigit((unsigned char)fmt[j]) && digits < 3) {
        flags += fmt[j++];
        ++digits;
      }
    }
    while (j < fmt.size() && strchr("hlLqjzt", fmt[j]) && fmt[j]) ++j;
    if (j >= fmt.size() || !strchr("diuxXocfFeEgGs", fmt[j]) || next >= count) {
      // Unknown, incomplete or with no argument left: printed as written.
      size_t end = j < fmt.size() ? j + 1 : j;
      // An unknown character is left for the main loop, since it may itself be a '%' that starts a
      // valid conversion.
      if (j < fmt.size() && !strchr("diuxXocfFeEgGs", fmt[j])) end = j;
      out.append(fmt.substr(i, end - i));
      i = end;
      continue;
    }
    // Length modifiers were skipped above and aren't in flags; FormatOne adds the one that fits
    // the type it passes.
    out += FormatOne(flags, fmt[j], args[next++]);
    i = j + 1;
  }
  return str(std::move(out));
}

}  // namespace RO50
