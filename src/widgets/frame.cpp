#include "widgets/frame.h"

#include <cstdio>
#include <utility>

#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

using RO50::TRect;
using RO50::TVec2;

namespace GUI {

const char* const cFrame::kPieceNames[kPieceCount] = {
    "lu", "ru", "ru_btn", "rd", "ld", "l", "u", "r", "d", "close_btn", "back"};

std::vector<stFrameStyleEntry> gFrameStyleCache;

void ClearFrameStyleCache() {
  std::vector<stFrameStyleEntry> entries = std::move(gFrameStyleCache);
  gFrameStyleCache.clear();
  for (stFrameStyleEntry& entry : entries) delete entry.style;
}

namespace {

// The first graphics' size; a piece without one (or with an empty one) measures 0, so that it
// is placed by its own position and never divides a span.
float PieceWidth(const cObject* piece) {
  const cGraphics* g = piece ? piece->GetGraphics(0) : nullptr;
  return g ? float(g->GetWidth()) : 0.0f;
}
float PieceHeight(const cObject* piece) {
  const cGraphics* g = piece ? piece->GetGraphics(0) : nullptr;
  return g ? float(g->GetHeight()) : 0.0f;
}

void Place(cObject* piece, float x, float y) {
  piece->SetPosition(TVec2(x, y));
  piece->InvalidateTransform();
}

// Shown or hidden at once (no fade, no recursion), only when it changes.
void ShowAtOnce(cObject* piece, bool show) {
  if (piece->IsVisible() != show) piece->SetVisible(show, 0, false);
}

// Stretches an edge's first graphics; an edge of size 0 keeps its scale.
void StretchEdge(cObject* edge, float sx, float sy) {
  if (cGraphics* g = edge->GetGraphics(0)) {
    g->SetScale(TVec2(sx, sy));
    edge->InvalidateTransform();
  }
}

// Centres the children of an edge over the frame: along x over its width (horizontal edges)
// or along y over its height (vertical edges), measured from the edge's own position.
void CentreChildren(cObject* edge, float length, bool horizontal) {
  for (size_t i = 0; i < edge->GetChildCount(); ++i) {
    cObject* child = edge->GetChild(i);
    const TRect b = child->GetBounds(true);
    TVec2 p = child->GetPosition();
    if (horizontal)
      p.x = (length - float(b.right - b.left)) / 2 - edge->GetPosition().x;
    else
      p.y = (length - float(b.bottom - b.top)) / 2 - edge->GetPosition().y;
    Place(child, p.x, p.y);
  }
}

// The script action that hides a window: ShowObject with value false, made by the script
// module from an element as content would write it.
cScriptAction* MakeHideAction(const std::string& target, float fadeTime) {
  iEventScript* script = GetEventScript();
  if (!script) return nullptr;
  char fade[32];
  std::snprintf(fade, sizeof fade, "%.9g", double(fadeTime));
  TiXmlElement element("action");
  element.SetAttribute("type", "ShowObject");
  element.SetAttribute("object", target.c_str());
  element.SetAttribute("value", "false");
  element.SetAttribute("recurent", "false");
  element.SetAttribute("fade_time", fade);
  return script->ParseAction(nullptr, &element);
}

// The ancestors' close buttons (the frame's own included): taking the style out of the tree
// would make them forget a close button that lies inside it.
std::vector<std::pair<cObject*, cObject*>> SaveCloseButtons(cObject* from) {
  std::vector<std::pair<cObject*, cObject*>> out;
  for (cObject* a = from; a; a = a->GetParent()) out.emplace_back(a, a->GetCloseButton());
  return out;
}

}  // namespace

cFrame::cFrame() { m_kind = kKind; }

cFrame::~cFrame() {
  if (m_styleKey.empty()) return;
  for (size_t i = 0; i < gFrameStyleCache.size(); ++i) {
    stFrameStyleEntry& entry = gFrameStyleCache[i];
    if (!entry.style || entry.style->GetName() != m_styleKey) continue;
    if (--entry.references <= 0) {
      cObject* style = entry.style;
      gFrameStyleCache.erase(gFrameStyleCache.begin() + std::ptrdiff_t(i));
      delete style;
    }
    break;
  }
  // The base destructor deletes the children, the style copy among them.
}

cObject* cFrame::GetPiece(int piece) const {
  return piece >= 0 && piece < kPieceCount ? m_pieces[size_t(piece)] : nullptr;
}

TVec2 cFrame::GetPartSize(int piece) const {
  const cObject* p = GetPiece(piece);
  return TVec2(PieceWidth(p), PieceHeight(p));
}

void cFrame::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  // The size waits until the border is there.
  int width = 0, height = 0;
  XmlGetInt(element, "width", width);
  XmlGetInt(element, "height", height);
  XmlGetBool(element, "close_button", m_useCloseButton);
  cObject::LoadFromXml(doc, element);
  // A style gives the frame its border pieces, laid out for the size read above.
  std::string style;
  XmlGetString(element, "style", style);
  if (!style.empty() && !m_style) {
    m_style = LoadStyle(style);
    if (m_style) {
      AttachStyle();
      ArrangeChildrenByIndex(m_children);
      FindPieces();
      SetSize(width, height, false);
    }
  }
  // A window of nothing but its border is no dialog.
  if (m_modal && m_children.size() < 2 && m_graphics.size() < 2) m_modal = false;
  // The style's own close button closes the window it sits in.
  if (m_style && m_ownCloseButton) HookCloseButton();
}

cObject* cFrame::LoadStyle(const std::string& style) {
  const std::string key = "$" + style;
  for (stFrameStyleEntry& entry : gFrameStyleCache) {
    if (entry.style && entry.style->GetName() == key) {
      cObject* copy = new cObject();
      copy->CopyFrom(*entry.style);
      ++entry.references;
      m_styleKey = key;
      return copy;
    }
  }
  cObject* templ = SceneHost().LoadObjectFile(style);
  if (!templ) return nullptr;
  templ->LoadResources();
  templ->SetName(key);
  cObject* copy = new cObject();
  copy->CopyFrom(*templ);
  gFrameStyleCache.push_back({1, templ});
  m_styleKey = key;
  return copy;
}

void cFrame::AttachStyle() {
  if (m_closeButton && !m_ownCloseButton) {
    InsertChildBefore(m_closeButton, m_style);
    return;
  }
  // With a background the border is drawn under the frame's content, else over it.
  AddChild(m_style, !m_style->FindChild(kPieceNames[kBack], true));
}

void cFrame::FindPieces() {
  for (int i = 0; i < kPieceCount; ++i)
    m_pieces[size_t(i)] = m_style ? m_style->FindChild(kPieceNames[i], true) : nullptr;
}

void cFrame::DeleteCloseButtonPiece() {
  cObject* button = m_pieces[kCloseButton];
  if (!button) return;
  if (m_ownCloseButton == button) m_ownCloseButton = nullptr;
  m_pieces[kCloseButton] = nullptr;
  if (cObject* parent = button->GetParent()) parent->RemoveChild(button);
  delete button;
}

void cFrame::SetSize(int width, int height, bool restore) {
  // Nothing to do for the same size; without a style there are no pieces to lay out.
  if (width == m_width && height == m_height) return;
  m_width = width;
  m_height = height;
  if (!m_style) return;
  const float W = float(width), H = float(height);

  // Every piece from where the style put it: saved the first time, restored after.
  FindPieces();
  for (size_t i = 0; i < kPieceCount; ++i) {
    cObject* piece = m_pieces[i];
    if (!piece) continue;
    if (restore)
      Place(piece, m_savedPositions[i].x, m_savedPositions[i].y);
    else
      m_savedPositions[i] = piece->GetPosition();
  }
  cObject* const lu = m_pieces[kLeftUp];
  cObject* const ru = m_pieces[kRightUp];
  cObject* const ruButton = m_pieces[kRightUpButton];
  cObject* const rd = m_pieces[kRightDown];
  cObject* const ld = m_pieces[kLeftDown];
  cObject* const l = m_pieces[kLeft];
  cObject* const u = m_pieces[kUp];
  cObject* const r = m_pieces[kRight];
  cObject* const d = m_pieces[kDown];
  cObject* const back = m_pieces[kBack];

  // The upper-right corner: shaped for the close button, or plain.
  cObject* corner = nullptr;
  if (m_useCloseButton) {
    if (ru) ShowAtOnce(ru, false);
    m_ownCloseButton = m_pieces[kCloseButton];
    if (cObject* button = m_ownCloseButton)
      Place(button, W + button->GetPosition().x, button->GetPosition().y);
    corner = ruButton;
  } else {
    if (cObject* button = m_pieces[kCloseButton]) ShowAtOnce(button, false);
    if (ruButton) ShowAtOnce(ruButton, false);
    DeleteCloseButtonPiece();
    corner = ru;
  }
  // The corner moves to the right edge.
  if (corner) {
    ShowAtOnce(corner, true);
    const TVec2 p = corner->GetPosition();
    Place(corner, W - PieceWidth(corner) + p.x, p.y);
  }
  // The left-down corner moves to the bottom edge.
  if (ld) Place(ld, ld->GetPosition().x, H - PieceHeight(ld) + ld->GetPosition().y);
  // The right-down corner lines up with the corner above it.
  if (rd && corner)
    Place(rd, W - PieceWidth(corner) + rd->GetPosition().x,
          H - PieceHeight(rd) + rd->GetPosition().y);

  // The edges stretch between the corners; the children of an edge stay centred on it.
  if (lu && corner) {
    if (u && d) {
      const int span = corner->GetBounds(true).left - lu->GetBounds(true).right;
      if (span > 0) {
        Place(u, PieceWidth(lu) - lu->GetPivot().x + u->GetPosition().x, u->GetPosition().y);
        if (PieceWidth(u) > 0) StretchEdge(u, float(span) / PieceWidth(u), 1);
        CentreChildren(u, W, true);
        ShowAtOnce(u, true);
      } else {
        ShowAtOnce(u, false);
      }
      if (ld && rd) {
        const int bottomSpan = rd->GetBounds(true).left - ld->GetBounds(true).right;
        if (bottomSpan < 1) {
          ShowAtOnce(d, false);
        } else {
          Place(d, PieceWidth(ld) - ld->GetPivot().x + d->GetPosition().x,
                H - PieceHeight(d) + d->GetPosition().y);
          if (PieceWidth(d) > 0) StretchEdge(d, float(bottomSpan) / PieceWidth(d), 1);
          CentreChildren(d, W, true);
          ShowAtOnce(d, true);
        }
      }
    }
    if (l && r) {
      if (ld) {
        const int span = ld->GetBounds(true).top - lu->GetBounds(true).bottom;
        if (span > 0) {
          Place(l, l->GetPosition().x, PieceHeight(lu) + l->GetPosition().y - lu->GetPivot().y);
          if (PieceHeight(l) > 0) StretchEdge(l, 1, float(span) / PieceHeight(l));
          CentreChildren(l, H, false);
          ShowAtOnce(l, true);
        } else {
          ShowAtOnce(l, false);
        }
      }
      // The right edge is measured from the plain corner even while the corner shaped for
      // the close button is the one shown.
      if (rd && ru) {
        const int span = rd->GetBounds(true).top - ru->GetBounds(true).bottom;
        if (span < 1) {
          ShowAtOnce(r, false);
        } else {
          Place(r, W - PieceWidth(r) + r->GetPosition().x,
                PieceHeight(corner) + r->GetPosition().y - corner->GetPivot().y);
          if (PieceHeight(r) > 0) StretchEdge(r, 1, float(span) / PieceHeight(r));
          CentreChildren(r, H, false);
          ShowAtOnce(r, true);
        }
      }
    }
  }
  // The background stretches as a whole object.
  if (back && PieceWidth(back) > 0 && PieceHeight(back) > 0) {
    back->SetScale(TVec2(W / PieceWidth(back), H / PieceHeight(back)));
    back->InvalidateTransform();
  }
  InvalidateTransform();
}

void cFrame::HookCloseButton() {
  // The window is the nearest modal frame up the tree.
  cObject* window = this;
  while (window && !window->IsModal()) window = window->GetParent();
  if (!window) return;
  // The window's own close button wins.
  if (window->GetCloseButton()) {
    DeleteCloseButtonPiece();
    m_ownCloseButton = nullptr;
    return;
  }
  // The style's button shares its click handler with the template and every other copy:
  // it gets a copy of its own before the hide is appended, so that it hides this window only.
  cObject* button = m_ownCloseButton;
  if (const std::shared_ptr<cEvent>& shared = button->GetEvent(OnMouseClick))
    button->SetEvent(OnMouseClick, shared->Clone());
  if (cScriptAction* hide = MakeHideAction(window->GetName(), SceneHost().GetDefaultFadeTime()))
    button->AddClickAction(hide);
  window->SetCloseButton(button);
}

void cFrame::SaveState(cPropertyBag* bag, const std::string& path) {
  if (!m_style) {
    cObject::SaveState(bag, path);
    return;
  }
  const auto closeButtons = SaveCloseButtons(this);
  RemoveChild(m_style);
  cObject::SaveState(bag, path);
  AttachStyle();
  ArrangeChildrenByIndex(m_children);
  for (const auto& [object, button] : closeButtons) object->SetCloseButton(button);
}

void cFrame::LoadState(cPropertyBag* bag, const std::string& path) {
  if (!m_style) {
    cObject::LoadState(bag, path);
    return;
  }
  const auto closeButtons = SaveCloseButtons(this);
  RemoveChild(m_style);
  cObject::LoadState(bag, path);
  AttachStyle();
  ArrangeChildrenByIndex(m_children);
  for (const auto& [object, button] : closeButtons) object->SetCloseButton(button);
}

}  // namespace GUI
