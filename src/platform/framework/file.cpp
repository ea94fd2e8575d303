#include "platform/framework/file.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/framework/content_reader.h"
#include "platform/framework/platform.h"
#include "platform/framework/str.h"

namespace RO50 {
namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    char a = s[i], b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = char(a + 32);
    if (a != b) return false;
  }
  return true;
}

bool PathExists(const std::string& p) {
  std::error_code ec;
  return std::filesystem::exists(p, ec);
}

// Finds a directory entry of dir whose name equals name ignoring case. When several do, the
// smallest name wins, so the answer does not depend on the directory's order.
bool FindNoCase(const std::string& dir, const std::string& name, std::string& found) {
  const std::string want = pf_utf8::to_lower(name);
  std::error_code ec;
  std::filesystem::directory_iterator it(dir.empty() ? "." : dir, ec), end;
  bool any = false;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (pf_utf8::to_lower(entry) == want && (!any || entry < found)) {
      found = entry;
      any = true;
    }
  }
  return any;
}

// Walks rel below base one component at a time, taking the existing spelling of each.
std::string ResolveNoCase(const std::string& base, const std::string& rel) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= rel.size()) {
    size_t slash = rel.find('/', start);
    if (slash == std::string::npos) slash = rel.size();
    parts.push_back(rel.substr(start, slash - start));
    start = slash + 1;
  }
  std::string cur = base;  // empty (the working directory) or ending in '/'
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& part = parts[i];
    const bool last = i + 1 == parts.size();
    std::string name = part;
    if (!part.empty() && part != "." && part != ".." && !PathExists(cur + part)) {
      std::string found;
      if (!FindNoCase(cur, part, found)) {
        // Nothing under any spelling: the rest stays as written.
        for (size_t k = i; k < parts.size(); ++k) {
          cur += parts[k];
          if (k + 1 < parts.size()) cur += '/';
        }
        return cur;
      }
      name = found;
    }
    cur += name;
    if (!last) cur += '/';
  }
  return cur;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
  std::string p = path;
  std::replace(p.begin(), p.end(), '\\', '/');
  std::string base;
  std::string rel;
  if (StartsWithNoCase(p, "user:")) {
    base = TPlatform::GetInstance()->GetUserFolder();
    rel = p.substr(5);
    while (!rel.empty() && rel[0] == '/') rel.erase(0, 1);
  } else if (!p.empty() && p[0] == '/') {
    base = "/";
    rel = p.substr(1);
  } else {
    while (p.size() >= 2 && p[0] == '.' && p[1] == '/') p.erase(0, 2);
    rel = StartsWithNoCase(p, "assets/") ? "assets/" + p.substr(7) : "assets/" + p;
  }
  const std::string full = base + rel;
  if (PathExists(full)) return full;
  return ResolveNoCase(base, rel);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  return ReadContentFile(path, enFileKind::kXml, out);
}

bool TFile::Open(const std::string& path, int mode) {
  Close();
  m_path = ResolvePath(path);
  if (mode == kRead) {
    // A folder opens on Linux but cannot be read, and a pipe would block: refuse what is not a
    // regular file like a missing one, saying so when the path exists.
    if (!IsReadableFile(m_path)) return false;
    m_file = fopen(m_path.c_str(), "rb");
  } else if (mode == kWrite) {
    m_file = fopen(m_path.c_str(), "wb");
  }
  return m_file != nullptr;
}

size_t TFile::Read(void* buffer, size_t bytes) {
  if (!m_file || !buffer || bytes == 0) return 0;
  return fread(buffer, 1, bytes, m_file);
}

size_t TFile::Write(const void* buffer, size_t bytes) {
  if (!m_file || !buffer || bytes == 0) return 0;
  return fwrite(buffer, 1, bytes, m_file);
}

bool TFile::Seek(long long offset, int origin) {
  if (!m_file) return false;
  const int whence = origin == kSeekCur ? SEEK_CUR : origin == kSeekEnd ? SEEK_END : SEEK_SET;
  return fseeko(m_file, off_t(offset), whence) == 0;
}

long long TFile::Tell() const {
  if (!m_file) return 0;
  return (long long)ftello(m_file);
}

long long TFile::Size() const {
  if (!m_file) return 0;
  fflush(m_file);
  struct stat st;
  if (fstat(fileno(m_file), &st) != 0) return 0;
  return (long long)st.st_size;
}

void TFile::Close() {
  if (m_file) fclose(m_file);
  m_file = nullptr;
}

bool TFile::Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_regular_file(ResolvePath(path), ec);
}

}  // namespace RO50
