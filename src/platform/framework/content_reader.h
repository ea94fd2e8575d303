#pragma once
// The one reader of the game's content and saved files. Every loader that takes a path reads
// through it, so damaged or mistaken content cannot abort the game:
//   - a path that is not a regular file (a folder, a device, a pipe) is refused with one debug
//     line naming it, and the caller treats it as a missing file;
//   - the bytes are read whole, up to a size limit that fits the kind of file; a larger file
//     is refused with a debug line, so no allocation is ever sized from a damaged length;
//   - XML is handed to TinyXML in a buffer it cannot read past (see PrepareXmlBytes).
//
//   std::string bytes;
//   if (!RO50::ReadContentFile(path, RO50::enFileKind::kText, bytes)) { /* missing path */ }
//
//   TiXmlDocument doc;
//   if (!RO50::LoadXmlFile(doc, path)) { /* missing or not XML: doc.Error() tells which */ }
//
// A missing file gives no debug line here: many readers probe optional files, and each
// caller already says what a missing file means to it.
#include <cstddef>
#include <string>
#include <string_view>

class TiXmlDocument;

namespace RO50 {

// What a file holds; each kind has its own size limit.
enum class enFileKind {
  kXml,     // documents: objects, locations, settings, GUI, particles, the string table
  kText,    // scripts, INI files, bitmap font descriptions, playlists
  kImage,   // PNG / JPEG pictures
  kFont,    // TrueType faces
  kCursor,  // .cur / .ani cursors
  kSound,   // whole sound files read into memory
  kSave,    // the player's saved data (preferences database)
};

// The largest file of the kind that is read, in bytes.
size_t MaxFileBytes(enFileKind kind);

// True when path (resolved as every content path is) names an existing regular file. A path
// that exists as something else gets one debug line naming it; a missing one gets none.
bool IsReadableFile(const std::string& path);

// Reads the whole file into out. False, with out empty, when the path is missing, is not a
// regular file, is larger than the kind's limit or cannot be read; every refusal except a
// missing file writes one debug line naming the path and the reason.
bool ReadContentFile(const std::string& path, enFileKind kind, std::string& out);

// Makes XML bytes safe for TinyXML, which steps over multi-byte UTF-8 characters by their lead
// byte and so can step over the terminating zero of a truncated file: the text is cut at its
// first zero byte (TinyXML stops there anyway), an incomplete UTF-8 sequence at the end is
// dropped, and zero bytes are appended past the longest step. Returns the length of the text.
size_t PrepareXmlBytes(std::string& bytes);

// Parses XML text (UTF-8) through PrepareXmlBytes. Returns true when it parsed without error;
// the document keeps its error state otherwise.
bool ParseXmlText(TiXmlDocument& doc, std::string_view text);

// Reads the file as kXml and parses it; line ends are normalised as TinyXML's own file load
// does ("\r\n" and "\r" read as "\n") and the document's value is the resolved path. False
// when the file is refused (doc.Error() is false then) or does not parse (doc.Error() true).
bool LoadXmlFile(TiXmlDocument& doc, const std::string& path);

}  // namespace RO50
