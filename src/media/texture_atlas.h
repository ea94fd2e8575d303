#pragma once
// cTextureAtlas: where a packed image lies. An image folder may hold "atlas.xml", listing for
// each packed image the atlas picture it lies in and its rectangle there; the graphics loader
// asks Resolve and, on a hit, draws the atlas picture's rectangle instead of a file of its own.
// A folder's atlas file is read the first time an image of that folder is asked for, and not
// again until Clear. One instance, owned by the application object.
#include <string>
#include <vector>

#include "platform/framework/math.h"

struct stAtlasEntry {
  std::string id;      // folder + the image's name
  std::string source;  // folder + the atlas picture's name
  RO50::TRect rect;    // in the atlas picture's pixels
};

class cTextureAtlas {
 public:
  cTextureAtlas();

  // True when path names a packed image; source and rect are then set. path and source may
  // be the same string (the loader replaces its own path). Ids compare exactly, so paths that
  // differ only in the kind of separator are different images.
  bool Resolve(const std::string& path, std::string& source, RO50::TRect& rect);
  // Reads one atlas file of the folder of the lookup in progress, appending its entries; false
  // when the file does not load or has no root.
  bool LoadFile(const std::string& path);
  // Forgets every entry and every folder looked at, so that the next lookups read the atlas
  // files again.
  void Clear();

  size_t GetEntryCount() const { return m_entries.size(); }

 private:
  std::vector<stAtlasEntry> m_entries;
  std::string m_folder;                       // of the lookup in progress
  std::vector<std::string> m_loadedFolders;   // whose atlas.xml was read
  std::vector<std::string> m_missingFolders;  // that have no readable atlas.xml
};
