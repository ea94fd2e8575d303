#include "platform/framework/content_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <tinyxml.h>

#include "platform/framework/debug.h"
#include "platform/framework/file.h"

namespace RO50 {
namespace {

constexpr size_t kMiB = size_t(1) << 20;

const char* KindName(enFileKind kind) {
  switch (kind) {
    case enFileKind::kXml: return "XML";
    case enFileKind::kText: return "text";
    case enFileKind::kImage: return "picture";
    case enFileKind::kFont: return "font";
    case enFileKind::kCursor: return "cursor";
    case enFileKind::kSound: return "sound";
    case enFileKind::kSave: return "saved";
  }
  return "content";
}

// One line for a path that exists but is no regular file; shown is the path as the caller
// gave it, so an author finds the mistake in the content.
void ReportNotRegular(const std::string& shown, const std::string& resolved, mode_t mode) {
  pfWriteDbg("'%s' (%s) is %s: treated as missing\n", shown.c_str(), resolved.c_str(),
             S_ISDIR(mode) ? "a folder, not a file" : "not a regular file");
}

// The longest step TinyXML takes over one UTF-8 character.
constexpr size_t kLongestUtf8Step = 4;

// The bytes a UTF-8 sequence with this lead byte claims (1 for anything but a lead byte).
size_t SequenceLength(unsigned char c) {
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}

}  // namespace

size_t MaxFileBytes(enFileKind kind) {
  switch (kind) {
    case enFileKind::kXml: return 64 * kMiB;
    case enFileKind::kText: return 16 * kMiB;
    case enFileKind::kImage: return 64 * kMiB;
    case enFileKind::kFont: return 32 * kMiB;
    case enFileKind::kCursor: return 4 * kMiB;
    case enFileKind::kSound: return 256 * kMiB;
    case enFileKind::kSave: return 64 * kMiB;
  }
  return 16 * kMiB;
}

bool IsReadableFile(const std::string& path) {
  const std::string resolved = ResolvePath(path);
  struct stat st;
  if (::stat(resolved.c_str(), &st) != 0) return false;
  if (S_ISREG(st.st_mode)) return true;
  ReportNotRegular(path, resolved, st.st_mode);
  return false;
}

bool ReadContentFile(const std::string& path, enFileKind kind, std::string& out) {
  out.clear();
  const std::string resolved = ResolvePath(path);
  // Non-blocking, so that a pipe named by content cannot hang the open.
  const int fd = ::open(resolved.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT && errno != ENOTDIR)
      pfWriteDbg("'%s' (%s) cannot be opened: %s\n", path.c_str(), resolved.c_str(),
                 std::strerror(errno));
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    pfWriteDbg("'%s' (%s) cannot be read: %s\n", path.c_str(), resolved.c_str(),
               std::strerror(errno));
    ::close(fd);
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    ReportNotRegular(path, resolved, st.st_mode);
    ::close(fd);
    return false;
  }
  const size_t limit = MaxFileBytes(kind);
  if (st.st_size < 0 || (unsigned long long)st.st_size > limit) {
    pfWriteDbg("'%s' is %lld bytes, more than a %s file may have (%zu): not read\n",
               path.c_str(), (long long)st.st_size, KindName(kind), limit);
    ::close(fd);
    return false;
  }
  // The size is only a first guess: the file may change while it is read, so the read stops
  // at the limit whatever the file claims.
  out.resize(size_t(st.st_size));
  size_t got = 0;
  bool ok = true;
  for (;;) {
    if (got == out.size()) {
      if (out.size() > limit) break;
      out.resize(std::min(limit + 1, out.size() + 64 * 1024));
    }
    const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      pfWriteDbg("'%s' cannot be read: %s\n", path.c_str(), std::strerror(errno));
      ok = false;
      break;
    }
    if (n == 0) break;
    got += size_t(n);
  }
  ::close(fd);
  if (ok && got > limit) {
    pfWriteDbg("'%s' grew past the %zu bytes a %s file may have: not read\n", path.c_str(),
               limit, KindName(kind));
    ok = false;
  }
  if (!ok) {
    out.clear();
    return false;
  }
  out.resize(got);
  return true;
}

size_t PrepareXmlBytes(std::string& bytes) {
  const size_t zero = bytes.find('\0');
  if (zero != std::string::npos) bytes.resize(zero);
  // Drop a trailing sequence whose lead byte claims more bytes than are left. Dropping one can
  // expose another (a 3-byte lead before a 4-byte lead), so look again until none is left.
  for (bool cut = true; cut;) {
    cut = false;
    const size_t n = bytes.size();
    for (size_t back = 1; back < kLongestUtf8Step && back <= n; ++back) {
      if (SequenceLength((unsigned char)bytes[n - back]) > back) {
        bytes.resize(n - back);
        cut = true;
        break;
      }
    }
  }
  const size_t length = bytes.size();
  bytes.append(kLongestUtf8Step, '\0');
  return length;
}

bool ParseXmlText(TiXmlDocument& doc, std::string_view text) {
  std::string bytes(text);
  PrepareXmlBytes(bytes);
  doc.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return !doc.Error();
}

bool LoadXmlFile(TiXmlDocument& doc, const std::string& path) {
  doc.Clear();
  doc.ClearError();
  std::string bytes;
  if (!ReadContentFile(path, enFileKind::kXml, bytes)) return false;
  // TinyXML's own file load reads "\r\n" and a lone "\r" as "\n"; its text parse does not.
  size_t w = 0;
  for (size_t r = 0; r < bytes.size(); ++r) {
    if (bytes[r] == '\r') {
      bytes[w++] = '\n';
      if (r + 1 < bytes.size() && bytes[r + 1] == '\n') ++r;
    } else {
      bytes[w++] = bytes[r];
    }
  }
  bytes.resize(w);
  doc.SetValue(ResolvePath(path).c_str());
  PrepareXmlBytes(bytes);
  doc.Parse(bytes.c_str(), nullptr, TIXML_ENCODING_UTF8);
  return !doc.Error();
}

}  // namespace RO50
