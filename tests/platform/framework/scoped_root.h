#pragma once
// A scratch game root for tests of the path resolver: a fresh folder in the player folder that
// becomes the working directory while the object lives (the resolver reads "assets/" from the
// working directory).
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/framework/platform.h"

class cScopedRoot {
 public:
  explicit cScopedRoot(const std::string& name) {
    m_old = std::filesystem::current_path();
    m_root = RO50::TPlatform::GetInstance()->GetUserFolder() + name;
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root);
    std::filesystem::current_path(m_root);
  }
  ~cScopedRoot() { std::filesystem::current_path(m_old); }
  // Writes a file below the root (folders are made as needed).
  void Write(const std::string& rel, const std::string& bytes) const {
    const std::filesystem::path p = std::filesystem::path(m_root) / rel;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }
  const std::string& Root() const { return m_root; }

 private:
  std::filesystem::path m_old;
  std::string m_root;
};
