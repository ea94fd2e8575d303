#include "app/saved_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "app/property_bag.h"

namespace {

// Whether key matches pattern from the given positions: '#' takes one or more digits, '*'
// one or more bytes of any kind, every other byte itself. index receives the number of the
// first '#' (capped far above any count a save holds).
bool Match(const std::string& pattern, size_t p, const std::string& key, size_t k,
           long long& index, bool indexed) {
  while (p < pattern.size()) {
    const char c = pattern[p];
    if (c == '#') {
      size_t end = k;
      while (end < key.size() && key[end] >= '0' && key[end] <= '9') ++end;
      // The longest run first, then shorter ones: a digit may also be what follows.
      for (size_t stop = end; stop > k; --stop) {
        long long number = -1;
        if (!indexed) {
          number = 0;
          for (size_t i = k; i < stop; ++i)
            number = std::min(number * 10 + (key[i] - '0'), 1LL << 40);
        }
        if (Match(pattern, p + 1, key, stop, index, true)) {
          if (!indexed) index = number;
          return true;
        }
      }
      return false;
    }
    if (c == '*') {
      for (size_t stop = key.size(); stop > k; --stop)
        if (Match(pattern, p + 1, key, stop, index, indexed)) return true;
      return false;
    }
    if (k >= key.size() || key[k] != c) return false;
    ++p;
    ++k;
  }
  return k == key.size();
}

bool AllZero(const uint8_t* data, int32_t size) {
  for (int32_t i = 0; i < size; ++i)
    if (data[i]) return false;
  return true;
}

int32_t ReadInt(const uint8_t* data) {
  uint32_t v = 0;
  std::memcpy(&v, data, 4);
  return int32_t(v);
}

// The index-th entry of a bag in key order, its bytes as stored.
struct stRawEntry {
  std::string key;
  const uint8_t* data = nullptr;
  int32_t size = 0;
};
stRawEntry RawEntry(const cPropertyBag& bag, unsigned index) {
  stRawEntry e{bag.GetKey(index)};
  bag.GetRaw(e.key, e.data, e.size);
  return e;
}

}  // namespace

cSavedLayout::stKey& cSavedLayout::Add(std::string pattern, enKind kind) {
  stKey key;
  key.pattern = std::move(pattern);
  key.kind = kind;
  key.exact = key.pattern.find_first_of("#*") == std::string::npos;
  // "*.field": a field of every object of a tree, found by the text after a key's last dot
  // (thousands of keys meet tens of fields).
  key.field = key.pattern.size() > 2 && key.pattern.compare(0, 2, "*.") == 0 &&
              key.pattern.find_first_of("#*.", 2) == std::string::npos;
  if (key.exact) m_exact.emplace(key.pattern, m_keys.size());
  if (key.field) m_fields.emplace(key.pattern.substr(2), m_keys.size());
  m_keys.push_back(std::move(key));
  return m_keys.back();
}

cSavedLayout& cSavedLayout::Bool(std::string key) {
  Add(std::move(key), enKind::kBool);
  return *this;
}

cSavedLayout& cSavedLayout::Int(std::string key, int32_t least, int32_t most) {
  stKey& d = Add(std::move(key), enKind::kInt);
  d.least = least;
  d.most = most;
  return *this;
}

cSavedLayout& cSavedLayout::IntOf(std::string key, std::vector<int32_t> ids) {
  Add(std::move(key), enKind::kIntOf).ids = std::move(ids);
  return *this;
}

cSavedLayout& cSavedLayout::Float(std::string key, float least, float most) {
  stKey& d = Add(std::move(key), enKind::kFloat);
  d.floatLeast = least;
  d.floatMost = most;
  return *this;
}

cSavedLayout& cSavedLayout::Float(std::string key) {
  return Float(std::move(key), -std::numeric_limits<float>::max(),
               std::numeric_limits<float>::max());
}

cSavedLayout& cSavedLayout::Text(std::string key) {
  Add(std::move(key), enKind::kText);
  return *this;
}

cSavedLayout& cSavedLayout::Held(std::string key, int32_t most) {
  stKey& d = Add(std::move(key), enKind::kInt);
  d.most = most;
  d.held = true;
  return *this;
}

cSavedLayout& cSavedLayout::Name(std::string key, std::function<bool(const std::string&)> known,
                                 enUnknown unknown, bool allowEmpty) {
  stKey& d = Add(std::move(key), enKind::kName);
  d.known = std::move(known);
  d.unknownName = unknown == enUnknown::kOpen ? enUnknown::kLeftOut : unknown;
  d.allowEmpty = allowEmpty;
  return *this;
}

cSavedLayout& cSavedLayout::Below(std::string countKey, int32_t extra) {
  if (!m_keys.empty()) {
    m_keys.back().countKey = std::move(countKey);
    m_keys.back().countExtra = extra;
  }
  return *this;
}

cSavedLayout& cSavedLayout::Clamped() {
  if (!m_keys.empty()) m_keys.back().clamped = true;
  return *this;
}

cSavedLayout& cSavedLayout::HeldToMost() {
  if (!m_keys.empty()) m_keys.back().heldToMost = true;
  return *this;
}

cSavedLayout& cSavedLayout::Renamed() {
  if (!m_keys.empty()) m_keys.back().renamed = true;
  return *this;
}

cSavedLayout& cSavedLayout::NameWords(std::function<bool(const std::string&)> known) {
  if (!m_keys.empty()) {
    m_keys.back().nameWords = true;
    m_keys.back().known = std::move(known);
  }
  return *this;
}

cSavedLayout& cSavedLayout::CostsOnlyItself(const std::string& key) {
  if (const auto it = m_exact.find(key); it != m_exact.end()) m_keys[it->second].alone = true;
  return *this;
}

cSavedLayout& cSavedLayout::ObjectPaths() {
  m_objectPaths = true;
  return *this;
}

cSavedLayout& cSavedLayout::Unknown(enUnknown unknown) {
  m_unknown = unknown;
  return *this;
}

cSavedLayout& cSavedLayout::Rule(std::function<std::string(const cPropertyBag&)> rule) {
  m_rules.push_back(std::move(rule));
  return *this;
}

cSavedLayout& cSavedLayout::LeftOutRule(
    std::function<std::vector<std::string>(const cPropertyBag&)> rule) {
  m_leftOutRules.push_back(std::move(rule));
  return *this;
}

bool cSavedLayout::KnownWord(const stKey& d, const std::string& name) const {
  return !d.known || d.known(name) || KnownToHistory(name, d.known);
}

bool cSavedLayout::KnownToHistory(const std::string& name,
                                  const std::function<bool(const std::string&)>& known) const {
  if (!m_history) return false;
  if (m_history->dropped.count(name)) return true;
  const auto renamed = m_history->renamed.find(name);
  return renamed != m_history->renamed.end() && (!known || known(renamed->second));
}

bool cSavedLayout::OlderContent() const {
  return m_history && std::min(m_savedRevision, m_history->revision) < m_history->revision;
}

int32_t cSavedLayout::MostAllowed(const std::string& key, const stKey& d) const {
  int32_t most = d.most;
  if (!d.clamped || !OlderContent()) return most;
  const auto it = m_history->lowered.find(key);
  if (it == m_history->lowered.end()) return most;
  // Every target lowered by a revision later than the section's bounded what it counted.
  for (const auto& [revision, target] : it->second)
    if (revision > m_savedRevision) most = std::max(most, target);
  return most;
}

std::string cSavedLayout::NewName(const std::string& name) const {
  if (!m_history) return name;
  const auto renamed = m_history->renamed.find(name);
  return renamed == m_history->renamed.end() ? name : renamed->second;
}

std::string cSavedLayout::RenamedKey(const std::string& key, const stKey* d) const {
  if (!m_history || m_history->renamed.empty()) return key;
  if (!d) return m_unknown == enUnknown::kLeftOut ? NewName(key) : key;
  if (d->renamed) {
    const size_t star = d->pattern.find('*');
    if (star == std::string::npos) return key;
    const size_t before = star, after = d->pattern.size() - star - 1;
    if (key.size() <= before + after) return key;
    return key.substr(0, before) + NewName(key.substr(before, key.size() - before - after)) +
           key.substr(key.size() - after);
  }
  if (!m_objectPaths) return key;
  // The path's names, the root's first; the field (or the index of a picture or a sound) after
  // the last name.
  const size_t last = key.rfind("::");
  const size_t field = key.find_first_of(".:", last == std::string::npos ? 0 : last + 2);
  const std::string path = key.substr(0, field);
  std::vector<std::string> names;
  for (size_t at = 0;;) {
    const size_t end = path.find("::", at);
    names.push_back(path.substr(at, end == std::string::npos ? end : end - at));
    if (end == std::string::npos) break;
    at = end + 2;
  }
  // The longest part of the path that the history renamed as a path, then each name below it
  // that it renamed bare (the root is the section's own name, which no rename changes).
  std::string renamed = names[0];
  size_t done = 1;
  for (size_t n = names.size(); n >= 2 && done == 1; --n) {
    std::string prefix = names[0];
    for (size_t i = 1; i < n; ++i) prefix += "::" + names[i];
    if (const auto it = m_history->renamed.find(prefix); it != m_history->renamed.end()) {
      renamed = it->second;
      done = n;
    }
  }
  for (size_t i = done; i < names.size(); ++i) renamed += "::" + NewName(names[i]);
  return renamed + (field == std::string::npos ? std::string() : key.substr(field));
}

const cSavedLayout::stKey* cSavedLayout::FindOwn(const std::string& key,
                                                 long long& index) const {
  index = -1;
  if (const auto it = m_exact.find(key); it != m_exact.end()) return &m_keys[it->second];
  if (!m_fields.empty()) {
    const size_t dot = key.rfind('.');
    if (dot != std::string::npos && dot > 0)
      if (const auto it = m_fields.find(key.substr(dot + 1)); it != m_fields.end())
        return &m_keys[it->second];
  }
  for (const stKey& d : m_keys)
    if (!d.exact && !d.field && Match(d.pattern, 0, key, 0, index, false)) return &d;
  return nullptr;
}

const cSavedLayout::stKey* cSavedLayout::Find(const std::string& key, long long& index) const {
  if (const stKey* d = FindOwn(key, index)) return d;
  if (m_unknown != enUnknown::kLeftOut || !m_history) return nullptr;
  const auto renamed = m_history->renamed.find(key);
  return renamed == m_history->renamed.end() ? nullptr : FindOwn(renamed->second, index);
}

std::string cSavedLayout::JudgeValue(const stKey& d, const cPropertyBag& bag,
                                     const std::string& key, long long index,
                                     std::vector<std::string>& leftOut) const {
  const uint8_t* data = nullptr;
  int32_t size = 0;
  bag.GetRaw(key, data, size);
  const std::string quoted = "'" + key + "'";
  if (!d.countKey.empty() && index >= 0) {
    int32_t count = 0;
    const uint8_t* raw = nullptr;
    int32_t rawSize = 0;
    if (bag.GetRaw(d.countKey, raw, rawSize) && rawSize == 4) count = ReadInt(raw);
    if (index >= (long long)count + d.countExtra)
      return quoted + " lies beyond the " + std::to_string(count) + " that '" + d.countKey +
             "' counts";
  }
  switch (d.kind) {
    case enKind::kBool:
      if (size != 1 || data[0] > 1) return quoted + " is no bool";
      return {};
    case enKind::kInt:
    case enKind::kIntOf: {
      if (size != 4) return quoted + " is no int";
      const int32_t v = ReadInt(data);
      // A value of its form that its range does not hold, where it costs only itself.
      const auto alone = [&] {
        if (d.alone) leftOut.push_back(key);
        return d.alone;
      };
      if (d.kind == enKind::kIntOf) {
        if (std::find(d.ids.begin(), d.ids.end(), v) == d.ids.end() && !alone())
          return quoted + " holds " + std::to_string(v) + ", none of its values";
        return {};
      }
      if (d.held) {
        // The pieces given away never reach the sign bit: such a value is no pair of counts.
        if (v < 0) return quoted + " holds " + std::to_string(v) + ", no pair of counts";
        const int32_t most = MostAllowed(key, d);
        if ((v & 0xFFFF) > most || (v >> 16) > most) leftOut.push_back(key);
        return {};
      }
      if (v < d.least)
        return quoted + " holds " + std::to_string(v) + ", outside " + std::to_string(d.least) +
               ".." + std::to_string(d.most);
      if (v <= d.most || d.heldToMost) return {};
      // A count above what its target allows (in a section of this revision, above the
      // target; of an earlier one, above the target the content had then) costs itself.
      if (d.clamped && v > MostAllowed(key, d)) {
        leftOut.push_back(key);
        return {};
      }
      if (d.clamped || alone()) return {};
      return quoted + " holds " + std::to_string(v) + ", outside " + std::to_string(d.least) +
             ".." + std::to_string(d.most);
    }
    case enKind::kFloat: {
      if (size != 4) return quoted + " is no float";
      float v = 0;
      std::memcpy(&v, data, 4);
      if (!std::isfinite(v) || v < d.floatLeast || v > d.floatMost)
        return quoted + " holds " + std::to_string(v) + ", outside its range";
      return {};
    }
    case enKind::kText:
    case enKind::kName: {
      // A list of names is one value however long it grew; any other text fits one stored text.
      if (size < 1 || (size > cPropertyBag::kMaxString && !d.nameWords) ||
          data[size - 1] != 0 || std::memchr(data, 0, size_t(size - 1)))
        return quoted + " is no text";
      if (d.kind == enKind::kText) {
        if (!d.nameWords || !d.known) return {};
        const std::string words(reinterpret_cast<const char*>(data), size_t(size - 1));
        for (size_t at = 0; at < words.size();) {
          const size_t end = std::min(words.find(' ', at), words.size());
          if (end > at && !KnownWord(d, words.substr(at, end - at))) {
            leftOut.push_back(key);
            break;
          }
          at = end + 1;
        }
        return {};
      }
      const std::string name(reinterpret_cast<const char*>(data), size_t(size - 1));
      if ((name.empty() && d.allowEmpty) || (!name.empty() && d.known && d.known(name)) ||
          KnownToHistory(name, d.known))
        return {};
      // A name the content never had, and its history does not account for: a wrong byte, or
      // a thing a release renamed or dropped without saying so. Where the part's name stands
      // for a thing, it costs only itself.
      if ((d.unknownName == enUnknown::kLeftOut && !name.empty()) || d.alone) {
        leftOut.push_back(key);
        return {};
      }
      return quoted + " names '" + name + "', which the game never had";
    }
  }
  return {};
}

stSavedVerdict cSavedLayout::Judge(const cPropertyBag& bag) const {
  stSavedVerdict verdict;
  for (int i = 0; i < bag.GetCount() && verdict.fault.empty(); ++i) {
    const std::string key = bag.GetKey(unsigned(i));
    long long index = -1;
    if (const stKey* d = Find(key, index)) {
      verdict.fault = JudgeValue(*d, bag, key, index, verdict.leftOut);
      continue;
    }
    switch (m_unknown) {
      case enUnknown::kOpen: break;
      case enUnknown::kDamage: verdict.fault = "'" + key + "' is no key this section has"; break;
      case enUnknown::kLeftOut: {
        const uint8_t* data = nullptr;
        int32_t size = 0;
        bag.GetRaw(key, data, size);
        // A thing never found holds nothing to lose; one found that the content never had,
        // nor its history dropped or renamed, costs only itself.
        if (!KnownToHistory(key, nullptr) && !AllZero(data, size)) verdict.leftOut.push_back(key);
        break;
      }
    }
  }
  for (size_t r = 0; r < m_rules.size() && verdict.fault.empty(); ++r)
    verdict.fault = m_rules[r](bag);
  for (size_t r = 0; r < m_leftOutRules.size() && verdict.fault.empty(); ++r)
    for (std::string& key : m_leftOutRules[r](bag))
      if (std::find(verdict.leftOut.begin(), verdict.leftOut.end(), key) == verdict.leftOut.end())
        verdict.leftOut.push_back(std::move(key));
  if (!verdict.fault.empty()) verdict.leftOut.clear();
  return verdict;
}

void cSavedLayout::Migrate(const cPropertyBag& from, cPropertyBag& to) const {
  to.SetSection(from.GetSection());
  // First the counts a split gives to the things it made (the first value of a key stays).
  const auto intOf = [&from](const std::string& key, int32_t& value) {
    const uint8_t* data = nullptr;
    int32_t size = 0;
    if (!from.GetRaw(key, data, size) || size != 4) return false;
    value = ReadInt(data);
    return true;
  };
  const auto noCarried = decltype(stSavedNames::carried)();
  for (const auto& [source, targets] : OlderContent() ? m_history->carried : noCarried) {
    long long index = -1;
    const stKey* d = FindOwn(source, index);
    int32_t count = 0;
    if (!d || d->kind != enKind::kInt || !d->clamped || !intOf(source, count) ||
        count <= d->most || count > MostAllowed(source, *d))
      continue;
    int64_t rest = int64_t(count) - d->most;
    for (const std::string& target : targets) {
      const stKey* t = FindOwn(target, index);
      int32_t held = 0;
      intOf(target, held);
      if (!t || t->kind != enKind::kInt || rest <= 0 || held >= t->most) continue;
      const int64_t given = std::min<int64_t>(rest, int64_t(t->most) - held);
      to.SetInt(target, int32_t(held + given));
      rest -= given;
    }
  }
  // Keys under their own names first: a renamed key's new name that the bag holds already
  // keeps its own value (the first value stored under a key stays).
  std::vector<std::pair<std::string, std::string>> renamedKeys;
  for (int i = 0; i < from.GetCount(); ++i) {
    const auto [key, data, size] = RawEntry(from, unsigned(i));
    long long index = -1;
    const stKey* own = FindOwn(key, index);
    const std::string newKey = RenamedKey(key, own);
    const stKey* d = newKey == key ? own : FindOwn(newKey, index);
    std::string value(reinterpret_cast<const char*>(data), size_t(std::max(size, 0)));
    const auto text = [&value, d](const std::string& t) {
      if (t.size() < size_t(cPropertyBag::kMaxString) || d->nameWords) value = t + '\0';
    };
    if (d && d->held && size == 4) {
      // Each count at its most (a count the content lowered since the section was written).
      const int32_t v = ReadInt(data);
      const int32_t held = std::min(v & 0xFFFF, d->most), given = std::min(v >> 16, d->most);
      const int32_t pair = given * 65536 + held;
      value.assign(reinterpret_cast<const char*>(&pair), sizeof pair);
    } else if (d && d->kind == enKind::kInt && (d->clamped || d->heldToMost) && size == 4 &&
        ReadInt(data) > d->most) {
      value.assign(reinterpret_cast<const char*>(&d->most), sizeof d->most);
    } else if (d && d->kind == enKind::kName && m_history && size > 1) {
      const std::string name(value.c_str());
      if (!(d->known && d->known(name))) text(NewName(name));
    } else if (d && d->nameWords && m_history && size > 1) {
      std::string words;
      for (size_t at = 0, end = 0; at < value.size() - 1; at = end + 1) {
        end = std::min(value.find(' ', at), value.size() - 1);
        words += (words.empty() ? "" : " ") + NewName(value.substr(at, end - at));
      }
      text(words);
    }
    if (newKey == key)
      to.SetBlob(int32_t(value.size()), key, value.data());
    else
      renamedKeys.emplace_back(newKey, std::move(value));
  }
  for (const auto& [key, value] : renamedKeys)
    to.SetBlob(int32_t(value.size()), key, value.data());
}

void cSavedLayout::Mend(const cPropertyBag& from, const std::vector<std::string>& leftOut,
                        cPropertyBag& to) const {
  to.SetSection(from.GetSection());
  const std::set<std::string> out(leftOut.begin(), leftOut.end());
  // A numbered list: keys of one '#' and no '*', told apart by the text before the index; an
  // entry's keys ("#.text", "#.completed") share it. "" for a key of no list.
  const auto listOf = [](const stKey& d) -> std::string {
    const size_t hash = d.pattern.find('#');
    if (hash == std::string::npos || d.pattern.find('#', hash + 1) != std::string::npos ||
        d.pattern.find('*') != std::string::npos)
      return {};
    return d.pattern.substr(0, hash) + '#';
  };
  // The entries each list loses (a name that cannot be read takes its entry with it), and
  // what each count key loses.
  std::map<std::string, std::set<long long>> gone;
  std::map<std::string, int32_t> countLoses;
  for (const std::string& key : out) {
    long long index = -1;
    const stKey* d = FindOwn(key, index);
    if (!d || d->kind != enKind::kName || index < 0) continue;
    const std::string list = listOf(*d);
    if (list.empty() || !gone[list].insert(index).second) continue;
    if (!d->countKey.empty()) ++countLoses[d->countKey];
  }
  for (int i = 0; i < from.GetCount(); ++i) {
    const auto [key, data, size] = RawEntry(from, unsigned(i));
    long long index = -1;
    const stKey* d = FindOwn(key, index);
    const std::string list = d ? listOf(*d) : std::string();
    const auto lost = list.empty() ? gone.end() : gone.find(list);
    if (lost != gone.end() && index >= 0 && lost->second.count(index)) continue;
    if (out.count(key)) {
      // A list of names parted by spaces keeps the names it can take.
      if (!d || !d->nameWords || size < 1) continue;
      const std::string words(reinterpret_cast<const char*>(data), size_t(size - 1));
      std::string kept;
      for (size_t at = 0; at < words.size();) {
        const size_t end = std::min(words.find(' ', at), words.size());
        const std::string word = words.substr(at, end - at);
        if (!word.empty() && KnownWord(*d, word)) kept += (kept.empty() ? "" : " ") + word;
        at = end + 1;
      }
      if (!kept.empty()) to.SetBlob(int32_t(kept.size() + 1), key, kept.c_str());
      continue;
    }
    std::string newKey = key;
    if (lost != gone.end() && index >= 0) {
      const long long before = std::count_if(lost->second.begin(), lost->second.end(),
                                             [&](long long g) { return g < index; });
      newKey = d->pattern;
      newKey.replace(newKey.find('#'), 1, std::to_string(index - before));
    }
    if (const auto loses = countLoses.find(key); loses != countLoses.end() && size == 4) {
      to.SetInt(key, std::max(ReadInt(data) - loses->second, 0));
      continue;
    }
    to.SetBlob(size, newKey, data);
  }
}
