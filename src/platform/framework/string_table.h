#pragma once
// TStringTable: the game's texts by id, read from an XML file of
//   <strings><string id="...">text</string>...</strings>
// (any root element; its `string` children are read). The platform's table is loaded lazily
// from "strings.xml" by TPlatform::GetStringTable; tests load their own files.
#include <initializer_list>
#include <string>
#include <unordered_map>

#include "platform/framework/str.h"

namespace RO50 {

class TStringTable {
 public:
  // Replaces the table's content with the file's. False (and an empty table, with one debug
  // line) when the file is missing or does not parse.
  bool Load(const std::string& path);

  // The text of id; "#####" when the table has none. Parameters fill the text's "%s"
  // placeholders in order; placeholders beyond the parameters stay as written, parameters
  // beyond the placeholders are ignored. Texts are never handed to printf.
  str GetString(const str& id) const;
  str GetString(const str& id, const str& p1) const;
  str GetString(const str& id, const str& p1, const str& p2) const;
  str GetString(const str& id, const str& p1, const str& p2, const str& p3) const;
  str GetString(const str& id, const str& p1, const str& p2, const str& p3,
                const str& p4) const;
  str GetString(const str& id, const str& p1, const str& p2, const str& p3, const str& p4,
                const str& p5) const;
  bool StringExists(const str& id) const;
  size_t GetCount() const { return m_strings.size(); }

  static constexpr const char* kMissing = "#####";

 private:
  str Fill(const str& id, std::initializer_list<const str*> params) const;
  std::unordered_map<std::string, std::string> m_strings;
};

}  // namespace RO50
