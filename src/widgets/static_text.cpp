#include "widgets/static_text.h"

#include <algorithm>
#include <cmath>

#include "media/render_targets.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/str.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/graphics.h"
#include "xml/xml_helpers.h"

using RO50::TMat3;
using RO50::TTextGraphic;
using RO50::TVec2;

namespace GUI {

namespace {

int HorizontalFlags(const std::string& align) {
  if (align == "center") return TTextGraphic::kCenterX;
  if (align == "right") return TTextGraphic::kRight;
  return 0;
}

int VerticalFlags(const std::string& align) {
  if (align == "center") return TTextGraphic::kCenterY;
  if (align == "bottom") return TTextGraphic::kBottom;
  return 0;
}

const char* DocName(const stXmlDocument* doc) {
  return doc && doc->document ? doc->document->Value() : "(object file)";
}

// A number of the text element below its least allowed value is reported and replaced by
// the default.
int AtLeast(const stXmlDocument* doc, const std::string& object, const char* key, int value,
            int least, int fallback) {
  if (value >= least) return value;
  pfWriteDbg("%s: object '%s': text %s %d is below %d, using %d\n", DocName(doc),
             object.c_str(), key, value, least, fallback);
  return fallback;
}

}  // namespace

cStaticText::cStaticText() { m_kind = kKind; }

cStaticText::~cStaticText() { m_textGraphic.reset(); }

void cStaticText::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  cObject::LoadFromXml(doc, element);
  if (m_textGraphic) return;

  const RO50::TiXmlNode* textNode = XmlFindPath(element, "text");
  std::string text, font, halign, valign;
  int width = 1, height = 1, size = 10;
  XmlGetString(textNode, "text", text);
  XmlGetString(textNode, "font", font);
  XmlGetInt(textNode, "width", width);
  XmlGetInt(textNode, "height", height);
  XmlGetInt(textNode, "size", size);
  XmlGetBool(textNode, "to_upper", m_toUpper);
  XmlGetBool(textNode, "replace_constants", m_replaceConstants);
  XmlGetString(textNode, "halign", halign);
  XmlGetString(textNode, "valign", valign);
  // The box is unsigned: a negative size would wrap round to a box far off the screen. A box
  // of width 0 is a point the text is aligned on, without wrapping.
  m_boxWidth = unsigned(AtLeast(doc, m_name, "width", width, 0, 1));
  m_boxHeight = unsigned(AtLeast(doc, m_name, "height", height, 0, 1));
  size = AtLeast(doc, m_name, "size", size, 1, 10);
  const int flags = HorizontalFlags(halign) | VerticalFlags(valign);

  if (XmlGetColor(element, "shadow", m_shadowColor)) {
    m_shadow = true;
    XmlGetVec2(element, "shadow", m_shadowOffset);
  }
  RO50::TColor color(0, 0, 0, 1);
  XmlGetColor(element, "color", color);

  m_textGraphic = TTextGraphic::Create("", int(m_boxWidth), int(m_boxHeight), flags, font, size,
                                       color);
  SetText(text, true);
  if (!text.empty()) {
    const RO50::TStringTable* table = RO50::TPlatform::GetInstance()->GetStringTable();
    if (!table || table->GetString(text).std() == RO50::TStringTable::kMissing)
      pfWriteDbg("GraphicsText: strings.xml doesn't contain text for id %s\n", text.c_str());
  }
}

void cStaticText::SetText(const std::string& text, bool lookUp) {
  if (!m_textGraphic) return;
  RO50::str result(text);
  if (lookUp) {
    const RO50::TStringTable* table = RO50::TPlatform::GetInstance()->GetStringTable();
    result = table ? table->GetString(text) : RO50::str(RO50::TStringTable::kMissing);
    if (m_toUpper) result = result.to_upper();
  }
  if (m_replaceConstants) ReplaceTextConstants(result);
  if (result.std() == RO50::TStringTable::kMissing) result = RO50::str(text);
  m_textGraphic->SetText(result.std());
}

void cStaticText::SetShadow(const TVec2& offset, const RO50::TColor& color) {
  m_shadow = offset.Dot(offset) > 0;
  if (!m_shadow) return;
  m_shadowOffset = offset;
  m_shadowColor = color;
}

cStaticText::stTextPlacement cStaticText::PlaceText() {
  // The object's matrix followed by the 2D part of the renderer's world matrix: the text is
  // placed in target pixels, so its glyphs are drawn at the size they are shown.
  const TMat3 view = RO50::TRenderer::GetInstance()->GetWorldMatrix().ToMat3();
  const TMat3 m = GetWorldMatrix() * view;

  // The scale along each axis of the box (the lengths of the matrix's rows, which are its
  // scale elements when the text is not rotated).
  const float sx = std::hypot(m.m[0][0], m.m[0][1]);
  const float sy = std::hypot(m.m[1][0], m.m[1][1]);
  const int flags = m_textGraphic->GetFlags();
  const float w = float(m_boxWidth), h = float(m_boxHeight);
  // The text graphic aligns its lines in the unscaled box; this offset moves the box so that
  // the lines sit where the alignment puts them on the scaled box.
  TVec2 offset;
  if (flags & TTextGraphic::kCenterX)
    offset.x = (w - w * sx) / 2;
  else if (flags & TTextGraphic::kRight)
    offset.x = w - w * sx;
  if (flags & TTextGraphic::kCenterY)
    offset.y = (h - h * sy) / 2;
  else if (flags & TTextGraphic::kBottom)
    offset.y = h - h * sy;

  stTextPlacement out;
  out.scale = std::min(sx, sy);
  // The text graphic turns about a point of its box, given unscaled: choosing the point that
  // lies on the object's pivot keeps the box where the object's matrix puts it.
  const TVec2 pivot = m_pivot;
  const TVec2 scaledPivot(pivot.x * sx, pivot.y * sy);
  out.position = m.Transform(pivot) - scaledPivot - offset;
  if (out.scale > 0)
    m_textGraphic->SetRotation(m_rotation, (scaledPivot + offset) / out.scale);
  return out;
}

void cStaticText::Draw() {
  if (m_opacity <= 0) return;
  // While a fading ancestor is drawn into its render target the fade is applied to the
  // picture afterwards: the text then takes only its own opacity, as every object does.
  float alpha = m_parent ? m_parent->GetWorldAlpha() * m_opacity : m_opacity;
  if (gRenderTargets.IsRendering() && !gRenderTargets.IsRenderingPending()) alpha = m_opacity;
  for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->Draw(alpha);

  if (m_textGraphic && !m_textGraphic->GetText().empty()) {
    const stTextPlacement at = PlaceText();
    RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
    const RO50::TMat4 saved = renderer->GetWorldMatrix();
    renderer->SetWorldMatrix(RO50::TMat4::Identity());
    if (m_shadow) {
      const RO50::TColor color = m_textGraphic->GetColor();
      m_textGraphic->SetColor(m_shadowColor);
      m_textGraphic->Draw(at.position + m_shadowOffset * at.scale, at.scale, alpha);
      m_textGraphic->SetColor(color);
    }
    m_textGraphic->Draw(at.position, at.scale, alpha);
    renderer->SetWorldMatrix(saved);
  }

  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->Draw();
  if (m_postDraw) m_postDraw(this);
}

}  // namespace GUI
