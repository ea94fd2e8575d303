/*
 * Reads an INI text into a list of sections and walks it with a cursor. Parse splits a file into
 * lines and hands each to ParseLine, which adds a section or an entry, or calls Parse again for an
 * include. Nested files share the section list, the in-section flag and the file count, so an
 * include acts as if its lines stood in the including file. The lookup methods only move or read
 * the section and entry positions.
 */
#include "xml/ini_document.h"

#include <filesystem>
#include <system_error>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"

namespace {

// The name that identifies a file in the include chain, whatever path spelled it.
std::string FileIdentity(const std::string& path) {
  const std::string real = RO50::ResolvePath(path);
  std::error_code ec;
  // Resolves dots and links as far as the path exists, so a missing file still gets an identity;
  // on an error the resolved path serves instead.
  const std::filesystem::path canon = std::filesystem::weakly_canonical(real, ec);
  return ec ? real : canon.string();
}

// The path of an #include line: the text between the first double quote after the word and
// the next one (or the end of the line); empty without a quote.
std::string IncludePath(const std::string& rest) {
  // The search starts at 8, the length of "#include". For #include "a.ini" the quotes are at 9 and
  // 15, which leaves the 5 characters between them.
  const size_t open = rest.find('"', 8);
  if (open == std::string::npos) return std::string();
  const size_t close = rest.find('"', open + 1);
  return rest.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
}

}  // namespace

cIniFile::cIniFile(const std::string& path) {
  Parse(path, true);
  m_section = 0;  // the first section, or the end when there is none
  m_entry = size_t(-1);
}

cIniFile::~cIniFile() = default;

void cIniFile::Parse(const std::string& path, bool topLevel) {
  if (topLevel) {
    m_inSection = false;
    m_includeChain.clear();
    m_filesRead = 0;
  }
  if (m_filesRead >= kMaxFiles) {
    // The increment moves the count past the limit, so the message appears once and later includes
    // are skipped silently.
    if (m_filesRead++ == kMaxFiles)
      pfWriteDbg("cIniFile: %s: more than %d files included; the rest are skipped\n",
                 m_includeChain.empty() ? path.c_str() : m_includeChain.front().c_str(),
                 kMaxFiles);
    return;
  }
  ++m_filesRead;
  const std::string id = FileIdentity(path);
  for (const std::string& open : m_includeChain) {
    if (open == id) {
      // A cycle would never end: the file is already being read further out.
      pfWriteDbg("cIniFile: %s includes %s, which is already being read; skipped\n",
                 m_includeChain.back().c_str(), path.c_str());
      return;
    }
  }
  // The chain holds only files still being read, so the same file may be included twice in a row
  // but not inside itself.
  m_includeChain.push_back(id);
  for (const std::string& line : LoadTextLines(path)) ParseLine(line);
  m_includeChain.pop_back();
}

void cIniFile::ParseLine(const std::string& line) {
  size_t start = 0;
  while (start < line.size() && line[start] == ' ') ++start;
  // Only spaces are skipped as indentation; a leading tab becomes part of the text.
  if (start == line.size() || line[start] == ';') return;
  const std::string rest = line.substr(start);
  if (rest.compare(0, 8, "#include") == 0) {
    const std::string path = IncludePath(rest);
    if (!path.empty()) Parse(path, false);
    return;
  }
  if (rest[0] == '[') {
    const size_t close = rest.find(']', 1);
    stIniSection section;
    section.name = rest.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    m_sections.push_back(std::move(section));
    m_inSection = true;
    return;
  }
  // Entries before the first section header have no place to go and are dropped.
  if (!m_inSection || m_sections.empty()) return;
  size_t i = 0;
  while (i < rest.size() && rest[i] != ' ' && rest[i] != '=') ++i;
  stIniEntry entry;
  entry.key = rest.substr(0, i);
  while (i < rest.size() && (rest[i] == ' ' || rest[i] == '=')) ++i;
  // The value runs to the first semicolon and keeps its trailing spaces: "size = 12 ; big" gives
  // the key "size" and the value "12 ".
  const size_t end = rest.find(';', i);
  entry.value = rest.substr(i, end == std::string::npos ? std::string::npos : end - i);
  m_sections.back().entries.push_back(std::move(entry));
}

bool cIniFile::FindSection(const std::string& name) {
  for (size_t i = 0; i < m_sections.size(); ++i) {
    // With repeated names the first section wins; later ones are reachable through GetSections.
    if (m_sections[i].name == name) {
      m_section = i;
      m_entry = size_t(-1);
      return true;
    }
  }
  return false;
}

bool cIniFile::FirstKey() {
  if (m_section >= m_sections.size()) return false;
  // An empty section also returns true here, so IsEndOfSection must be checked before reading.
  m_entry = 0;
  return true;
}

bool cIniFile::IsEndOfSection() const {
  // The "no entry" value is the largest size_t, so this one comparison covers it, and NextKey does
  // nothing until FirstKey is called.
  return m_section >= m_sections.size() || m_entry >= m_sections[m_section].entries.size();
}

std::string cIniFile::GetKey() const {
  return IsEndOfSection() ? std::string() : m_sections[m_section].entries[m_entry].key;
}

std::string cIniFile::GetValue() const {
  return IsEndOfSection() ? std::string() : m_sections[m_section].entries[m_entry].value;
}

void cIniFile::NextKey() {
  if (!IsEndOfSection()) ++m_entry;
}

std::vector<std::string> LoadTextLines(const std::string& path) {
  std::string bytes;
  if (!RO50::ReadContentFile(path, RO50::enFileKind::kText, bytes)) return {};
  return SplitTextLines(bytes.data(), bytes.size());
}

std::vector<std::string> SplitTextLines(const char* bytes, size_t length) {
  std::vector<std::string> lines;
  if (!bytes) return lines;
  size_t i = 0;
  while (i < length) {
    while (i < length && (bytes[i] == '\r' || bytes[i] == '\n')) ++i;
    const size_t start = i;
    while (i < length && bytes[i] != '\r' && bytes[i] != '\n') ++i;
    // The run is empty only when the text ends in line ends; "a\r\n\r\nb\n" gives just "a" and
    // "b".
    if (i > start) lines.emplace_back(bytes + start, i - start);
  }
  return lines;
}
