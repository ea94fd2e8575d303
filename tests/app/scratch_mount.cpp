#include "scratch_mount.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace {

bool WriteProcFile(const char* path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  out.close();
  return bool(out);
}

// Moves the process into a mount namespace of its own whose mounts never propagate back.
// "" on success, else why it could not.
std::string EnterPrivateMountNamespace() {
  static std::string result = [] {
    if (::unshare(CLONE_NEWNS) != 0) {
      // Not allowed to: a user namespace of our own gives the right, where the system has them.
      const uid_t uid = ::geteuid();
      const gid_t gid = ::getegid();
      if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return std::string("no mount namespace: ") + std::strerror(errno);
      WriteProcFile("/proc/self/setgroups", "deny");
      if (!WriteProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
          !WriteProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
        return std::string("cannot map the user into its namespace");
    }
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("cannot make the mounts private: ") + std::strerror(errno);
    return std::string();
  }();
  return result;
}

}  // namespace

cScratchMount::cScratchMount(const std::string& folder, int kib) : m_folder(folder) {
  m_why = EnterPrivateMountNamespace();
  if (!m_why.empty()) return;
  const std::string options = "size=" + std::to_string(kib) + "k,mode=0755";
  if (::mount("ks_scratch", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    m_why = std::string("cannot mount a small file system: ") + std::strerror(errno);
    return;
  }
  m_mounted = true;
}

cScratchMount::~cScratchMount() {
  if (m_mounted) ::umount2(m_folder.c_str(), MNT_DETACH);
}

bool cScratchMount::SetReadOnly(bool readOnly) {
  if (!m_mounted) return false;
  const unsigned long flags = MS_REMOUNT | (readOnly ? MS_RDONLY : 0);
  return ::mount(nullptr, m_folder.c_str(), nullptr, flags, nullptr) == 0;
}
