#pragma once
// TFile: the framework's file access, and the path resolver every file name goes through.
//
// A path names a file of the game's content or of the player:
//   "sounds/a.ogg" and "assets/sounds/a.ogg" both name assets/sounds/a.ogg, relative to the
//   working directory (the repository root when the game runs);
//   "user:prefsdb.dat" names a file in the player folder (TPlatform::GetUserFolder());
//   an absolute path ("/...") is taken as it is.
// A "\" is read as "/". A name that does not exist as written is looked up again one path
// component at a time, ignoring case, so content written on a case-blind system still loads.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace RO50 {

// The file-system path that a content or "user:" path names. When the file (or a leading part
// of its folders) only exists with another case, the existing spelling is returned; the part
// that exists under no spelling is returned as written.
std::string ResolvePath(const std::string& path);

// Reads a whole file into out (bytes, not text) through the content reader
// (platform/framework/content_reader.h) with its general size limit. False, with out emptied,
// when the file is missing, refused or cannot be read. New readers call ReadContentFile with
// the kind of their file.
bool ReadWholeFile(const std::string& path, std::string& out);

class TFile {
 public:
  enum { kRead = 0, kWrite = 1 };
  enum { kSeekSet = 0, kSeekCur = 1, kSeekEnd = 2 };

  TFile() = default;
  TFile(const std::string& path, int mode) { Open(path, mode); }
  ~TFile() { Close(); }
  TFile(const TFile&) = delete;
  TFile& operator=(const TFile&) = delete;

  // Mode 0 opens an existing regular file for reading (anything else that exists is refused
  // with a debug line, as the content reader does); mode 1 creates or truncates it for
  // writing (its folder must exist). Closes a file that was open before.
  bool Open(const std::string& path, int mode);
  bool IsValid() const { return m_file != nullptr; }
  // Bytes read or written; 0 when the file is not open.
  size_t Read(void* buffer, size_t bytes);
  size_t Write(const void* buffer, size_t bytes);
  // origin is kSeekSet, kSeekCur or kSeekEnd; false when the file is not open or the position
  // is invalid.
  bool Seek(long long offset, int origin = kSeekSet);
  long long Tell() const;
  // The file's size in bytes; 0 when not open.
  long long Size() const;
  void Close();
  // The path the file was opened under, as resolved.
  const std::string& GetPath() const { return m_path; }

  // True when the path names an existing regular file.
  static bool Exists(const std::string& path);

 private:
  FILE* m_file = nullptr;
  std::string m_path;
};

}  // namespace RO50
