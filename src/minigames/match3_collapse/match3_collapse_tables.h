#pragma once
// Keyed tables of the collapse game: a converter interface, an ordered dictionary of pointers
// and a record map that owns its records and indexes them by key.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "xml/xml_helpers.h"

template <class K, class V>
class converter {
 public:
  virtual ~converter() = default;
  virtual V Convert(const K& key) = 0;
};

template <class K, class V>
class cDictionary : public converter<K, V> {
 public:
  // The value under key; null when absent.
  V Convert(const K& key) override { return Find(key); }
  V Find(const K& key) const {
    auto it = m_map.find(key);
    return it == m_map.end() ? V() : it->second;
  }
  // Empties the table, then stores value(valueAttr) under key(keyAttr) for each child element
  // `element` of node that has both attributes; a later key replaces the earlier value.
  void Load(const RO50::TiXmlNode* node, converter<std::string, K>& keyConverter,
            converter<std::string, V>& valueConverter, const char* element,
            const char* keyAttr, const char* valueAttr) {
    m_map.clear();
    XmlForEachChild(node, element, [&](RO50::TiXmlNode* e) {
      std::string k, v;
      if (XmlGetString(e, keyAttr, k) && XmlGetString(e, valueAttr, v))
        m_map[keyConverter.Convert(k)] = valueConverter.Convert(v);
      return true;
    });
  }
  bool TryGet(const K& key, V& out) const {
    auto it = m_map.find(key);
    out = it == m_map.end() ? V() : it->second;
    return it != m_map.end();
  }
  void Set(const K& key, V value) { m_map[key] = value; }
  void Clear() { m_map.clear(); }
  size_t Size() const { return m_map.size(); }

 private:
  std::map<K, V> m_map;
};

// Owns records in a vector and indexes their addresses. Reserve before adding: the index holds
// addresses inside the vector, which must not move while they are held.
template <class K, class V>
class cGameDataMap : public converter<K, V*> {
 public:
  V* Convert(const K& key) override { return Find(key); }
  V* Find(const K& key) const { return m_index.Find(key); }
  // Destroys every record, empties the index, reserves room for n records.
  void Reserve(int n) {
    m_index.Clear();
    m_records.clear();
    m_keys.clear();
    m_records.reserve(n > 0 ? size_t(n) : 0);
  }
  V* GetOrAdd(const K& key) {
    if (V* found = m_index.Find(key)) return found;
    // Adding past the reserved room would move every record the index points at.
    if (m_records.size() == m_records.capacity()) {
      std::vector<V> grown;
      grown.reserve(m_records.size() * 2 + 1);
      for (auto& r : m_records) grown.push_back(r);
      m_records.swap(grown);
      Reindex(grown);
    }
    m_records.emplace_back();
    m_keys.resize(m_records.size());
    m_keys.back() = key;
    m_index.Set(key, &m_records.back());
    return &m_records.back();
  }
  bool TryGet(const K& key, V*& out) const { return m_index.TryGet(key, out); }
  size_t Size() const { return m_records.size(); }
  std::vector<V>& Records() { return m_records; }
  const std::vector<V>& Records() const { return m_records; }

 private:
  void Reindex(const std::vector<V>&) {
    m_index.Clear();
    for (size_t i = 0; i < m_records.size(); ++i) m_index.Set(m_keys[i], &m_records[i]);
  }
  std::vector<V> m_records;
  std::vector<K> m_keys;
  cDictionary<K, V*> m_index;
};

// The number of elements named like first from it onward among its siblings (0 for none).
int CountSiblingElements(const RO50::TiXmlNode* first);
