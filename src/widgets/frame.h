#pragma once
// GUI::cFrame: a scene object that wears a resizable nine-part border. A "style" object file
// supplies the pieces by name (four corners, four edges, a background, a close button and a
// corner shaped for it); the frame keeps a copy of the style as a child named "$" + style,
// places the right and bottom pieces by its width and height, stretches the edges and the
// background, and makes the style's close button hide the modal window the frame belongs to.
// The game controller's tooltip is a frame that it resizes to its text.
//
// Ownership: the style copy is a child of the frame (owned through the children list) and is
// neither saved nor loaded with the frame. The templates of the styles live in
// gFrameStyleCache, one per style file, as long as a frame of that style exists; the cache is
// emptied at shutdown (ClearFrameStyleCache) before the renderer goes.
#include <array>
#include <string>
#include <vector>

#include "platform/framework/math.h"
#include "scene/object.h"

namespace GUI {

class cFrame : public cObject {
 public:
  static constexpr int kKind = 3;
  // The pieces, in the order of the style's naming table.
  enum enPiece {
    kLeftUp = 0, kRightUp, kRightUpButton, kRightDown, kLeftDown, kLeft, kUp, kRight, kDown,
    kCloseButton, kBack, kPieceCount
  };
  static const char* const kPieceNames[kPieceCount];

  cFrame();
  // Gives back the frame's reference on its style template.
  ~cFrame() override;

  // As cObject's, without the style copy: the border is never written to or read from a save.
  void SaveState(cPropertyBag* bag, const std::string& path) override;
  void LoadState(cPropertyBag* bag, const std::string& path) override;
  // `width`, `height`, `close_button` and `style` of the frame's own element, then the common
  // keys; then the border is attached, laid out and its close button hooked. Without a style
  // (or when its file does not load) the size stays 0 until SetSize.
  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;

  // Lays the pieces out for a new size; nothing when the size is the stored one. With restore
  // the pieces start from the positions the style gave them at the first layout; without, the
  // current positions are kept as those. A frame without a style only stores the size.
  void SetSize(int width, int height, bool restore);

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  bool UsesCloseButton() const { return m_useCloseButton; }
  // The copy of the style (named "$" + style file); null without a style.
  cObject* GetStyleObject() const { return m_style; }
  // The style's close button while the frame uses it (not owned).
  cObject* GetOwnCloseButton() const { return m_ownCloseButton; }
  // A piece of the border (null when the style lacks it or it was deleted).
  cObject* GetPiece(int piece) const;
  // The size of the first graphics of a piece; (0, 0) when the piece or its graphics is
  // missing. The tooltip adds the widths of `l` and `r` and the heights of `u` and `d`.
  RO50::TVec2 GetPartSize(int piece) const;

 private:
  cObject* LoadStyle(const std::string& style);
  void AttachStyle();
  void HookCloseButton();
  // Finds the pieces among the style's descendants.
  void FindPieces();
  // Takes the close button out of its parent and deletes it.
  void DeleteCloseButtonPiece();

  int m_width = 0;
  int m_height = 0;
  bool m_useCloseButton = true;
  cObject* m_style = nullptr;
  // The cache key of the style this frame holds a reference on; empty when it holds none.
  std::string m_styleKey;
  cObject* m_ownCloseButton = nullptr;
  std::array<RO50::TVec2, kPieceCount> m_savedPositions{};
  std::array<cObject*, kPieceCount> m_pieces{};
};

// One style template and the number of frames that use it.
struct stFrameStyleEntry {
  int references = 0;
  cObject* style = nullptr;  // owned; named "$" + the style file
};
// The templates of the styles in use, one per style file.
extern std::vector<stFrameStyleEntry> gFrameStyleCache;
// Deletes every template (at shutdown; frames still alive keep their copies).
void ClearFrameStyleCache();

}  // namespace GUI
