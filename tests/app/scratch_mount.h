#pragma once
// A small file system of its own, mounted over a test's folder, so that tests can make the
// player folder read-only or full for real. The test process moves into a private mount
// namespace of its own at the first mount (as root, or through a user namespace where the
// system allows one), so nothing is ever mounted where other programs can see it.
#include <string>

class cScratchMount {
 public:
  // Mounts an empty file system of kib KiB over folder (which must exist). Check Mounted()
  // and skip with Why() when the system does not allow it.
  cScratchMount(const std::string& folder, int kib);
  ~cScratchMount();
  cScratchMount(const cScratchMount&) = delete;
  cScratchMount& operator=(const cScratchMount&) = delete;

  bool Mounted() const { return m_mounted; }
  const std::string& Why() const { return m_why; }
  // Turns writing off or back on; false when the remount failed.
  bool SetReadOnly(bool readOnly);

 private:
  std::string m_folder;
  std::string m_why;
  bool m_mounted = false;
};
