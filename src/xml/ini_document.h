#pragma once
// cIniFile: a read-only INI document in memory. Named sections in file order, each an ordered
// list of key/value texts, ";" comments and an `#include "file"` directive that reads another
// file into the same document at that point. Files go through the framework's file layer, so
// paths are asset paths like every other. The bitmap-font loader reads ".ini" fonts with it.
//
// Reading: FindSection, FirstKey, then while !IsEndOfSection: GetKey, GetValue, NextKey.
#include <cstddef>
#include <string>
#include <vector>

struct stIniEntry {
  std::string key;
  std::string value;
};

struct stIniSection {
  std::string name;
  std::vector<stIniEntry> entries;  // file order; keys may repeat
};

class cIniFile {
 public:
  // Parses the file; the first section (if any) becomes current, with no current entry.
  static constexpr int kMaxFiles = 256;

  explicit cIniFile(const std::string& path);
  ~cIniFile();

  // Appends the file's sections and entries. A top-level parse starts outside any section; an
  // included file goes on in its includer's section. A file that cannot be opened adds nothing.
  // One document reads at most kMaxFiles files (each include counts, however often the same
  // file is named), so includes that multiply each other cannot make the read endless.
  void Parse(const std::string& path, bool topLevel);

  // The first section of that name (byte for byte) becomes current; false leaves the position.
  bool FindSection(const std::string& name);
  // Moves to the current section's first entry; false when there is no current section.
  bool FirstKey();
  // True without a current section or entry, or past the section's last entry.
  bool IsEndOfSection() const;
  // The current entry's texts; empty without one.
  std::string GetKey() const;
  std::string GetValue() const;
  // Steps to the next entry (nothing at the end).
  void NextKey();

  const std::vector<stIniSection>& GetSections() const { return m_sections; }

 private:
  void ParseLine(const std::string& line);

  std::vector<stIniSection> m_sections;
  size_t m_section = 0;           // m_sections.size() means the end
  size_t m_entry = size_t(-1);    // size_t(-1) means no current entry
  bool m_inSection = false;       // shared by a file and the files it includes
  std::vector<std::string> m_includeChain;  // files being read, outermost first
  int m_filesRead = 0;  // files read for this document, includes counted each time
};

// The lines of a file read through RO50::TFile; none when it cannot be opened.
std::vector<std::string> LoadTextLines(const std::string& path);
// Every maximal run of characters other than CR and LF is one line, in order: runs of line
// ends of any length separate lines, so there are no empty lines; the last needs no line end.
std::vector<std::string> SplitTextLines(const char* bytes, size_t length);
