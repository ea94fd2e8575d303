#include "widgets/editbox.h"

#include <algorithm>

#include "app/property_bag.h"
#include "platform/framework/debug.h"
#include "platform/framework/renderer.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/window_manager.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "widgets/static_text.h"
#include "xml/xml_helpers.h"

using RO50::TMat3;
using RO50::TTextGraphic;
using RO50::TVec2;
using RO50::TWindowManager;

namespace GUI {

const std::string gEditboxAllowedChars =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

namespace {

int AlignFlags(const std::string& halign, const std::string& valign) {
  int flags = 0;
  if (halign == "center") flags |= TTextGraphic::kCenterX;
  else if (halign == "right") flags |= TTextGraphic::kRight;
  if (valign == "center") flags |= TTextGraphic::kCenterY;
  else if (valign == "bottom") flags |= TTextGraphic::kBottom;
  return flags;
}

// A box size below 0 would wrap round as unsigned: it is reported and taken as 1.
unsigned BoxSize(const std::string& object, const char* key, int value) {
  if (value >= 0) return unsigned(value);
  pfWriteDbg("editbox '%s': text %s %d is below 0, using 1\n", object.c_str(), key, value);
  return 1;
}

}  // namespace

cEditbox::cEditbox() {
  m_kind = kKind;
  m_edit = new RO50::TTextEdit();
  m_edit->SetUTF8Mode(true);
}

cEditbox::~cEditbox() {
  if (m_window) {
    // The window and the control it adopted are the window manager's to dispose of. Popped
    // by the window itself, not by its name: another box of the same name keeps its own.
    TWindowManager::GetInstance()->PopModal(m_window);
  } else {
    delete m_edit;
  }
  m_window = nullptr;
  m_edit = nullptr;
}

void cEditbox::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  cObject::LoadFromXml(doc, element);
  // The text box: its font, alignment and size.
  const TiXmlNode* text = XmlFindPath(element, "text");
  std::string font, halign, valign;
  int width = 1, height = 1, size = 10;
  XmlGetString(text, "font", font);
  XmlGetInt(text, "width", width);
  XmlGetInt(text, "height", height);
  XmlGetInt(text, "size", size);
  XmlGetString(text, "halign", halign);
  XmlGetString(text, "valign", valign);
  m_boxWidth = BoxSize(m_name, "width", width);
  m_boxHeight = BoxSize(m_name, "height", height);
  RO50::TColor color(0, 0, 0, 1);
  XmlGetColor(element, "color", color);
  m_edit->Create("", int(m_boxWidth), int(m_boxHeight), AlignFlags(halign, valign), font, size,
                 color);
  // What the player may type.
  if (const TiXmlNode* edit = XmlFindPath(element, "edit")) {
    XmlGetBool(edit, "only_alpha_chars", m_onlyAlphaChars);
    std::string ignore;
    if (XmlGetString(edit, "ignore_chars", ignore) && !ignore.empty())
      m_edit->SetIgnoreChars(ignore);
    int maxLength = 0;
    if (XmlGetInt(edit, "max_length", maxLength)) m_edit->SetMaxLength(maxLength);
    XmlGetString(edit, "shows_in", m_showsIn);
    XmlGetString(edit, "confirm", m_confirm);
  }
}

void cEditbox::SaveState(cPropertyBag* bag, const std::string& path) {
  cObject::SaveState(bag, path);
  // Only a final text (typing switched off) is kept: what is being typed is not yet anything.
  if (!bag || m_enabled || GetText().empty()) return;
  bag->SetString((path.empty() ? m_name : path + "::" + m_name) + ".typed", m_text);
}

void cEditbox::LoadState(cPropertyBag* bag, const std::string& path) {
  cObject::LoadState(bag, path);
  std::string typed;
  if (!bag || !bag->GetString((path.empty() ? m_name : path + "::" + m_name) + ".typed", typed) ||
      typed.empty())
    return;
  m_text = typed;
  if (m_edit) m_edit->SetText(typed);
  ShowTextElsewhere();
}

void cEditbox::EnableConfirm() {
  if (m_confirm.empty()) return;
  cObject* confirm = ResolveReference(m_confirm);
  if (!confirm) return;
  const bool typed = !GetText().empty();
  if (confirm->IsEnabled() != typed) confirm->SetEnabled(typed, false);
}

void cEditbox::ShowTextElsewhere() {
  if (m_showsIn.empty()) return;
  cObject* shown = ResolveReference(m_showsIn);
  if (cGraphics* text = shown ? shown->FindGraphics("text") : nullptr) {
    text->SetText(GetText(), false, true);
    return;
  }
  cStaticText* staticText = nullptr;
  if (shown && shown->GetKind() == cStaticText::kKind)
    staticText = dynamic_cast<cStaticText*>(shown);
  if (staticText) {
    staticText->SetText(GetText(), false);
    return;
  }
  pfWriteDbg("Editbox '%s': shows_in '%s' names no object with a text, the text shows nowhere\n",
             m_name.c_str(), m_showsIn.c_str());
}

const std::string& cEditbox::GetText() {
  if (m_edit) m_text = m_edit->GetText();
  return m_text;
}

void cEditbox::SetText(const std::string& text) {
  if (m_edit) m_edit->SetText(text);
}

void cEditbox::Update(float dt) {
  cObject::Update(dt);
  if (!m_visible || !m_enabled || !m_edit) return;
  if (m_onlyAlphaChars) {
    // The platform inserted this frame's typing already; what is not allowed goes again.
    // Bytes outside ASCII are never among the allowed ones.
    std::string text = m_edit->GetText();
    const size_t before = text.size();
    text.erase(std::remove_if(text.begin(), text.end(),
                              [](char c) {
                                return gEditboxAllowedChars.find(c) == std::string::npos;
                              }),
               text.end());
    if (text.size() != before) m_edit->SetText(text);
  }
  EnableConfirm();
}

void cEditbox::OnEvent(int type, bool recursive) {
  TWindowManager* manager = TWindowManager::GetInstance();
  switch (type) {
    case OnShow:
      if (!m_window) {
        m_window = new RO50::TModalWindow(m_name);
        m_window->AdoptChild(m_edit, true);
        m_window->SetDefaultFocus(m_edit);
        manager->PushModal(m_window);
      } else {
        m_window->SetVisible(true);
      }
      m_edit->SetText("");
      manager->SetFocus(m_edit);
      // Nothing typed yet: nothing to confirm.
      EnableConfirm();
      break;
    case OnHide:
      if (m_window) m_window->SetVisible(false);
      break;
    case OnEnabled:
      m_edit->SetEditable(true);
      // Only a box that has its window takes the keyboard: a control outside any window
      // would take typing while nothing shows it.
      if (m_window) manager->SetFocus(m_edit);
      break;
    case OnDisabled:
      m_edit->SetEditable(false);
      ShowTextElsewhere();
      break;
    default:
      break;
  }
  cObject::OnEvent(type, recursive);
}

void cEditbox::Draw() {
  if (m_opacity <= 0) return;
  const float alpha = GetDrawAlpha();
  TTextGraphic* graphic = m_edit ? m_edit->GetTextGraphic() : nullptr;
  if (graphic && !graphic->GetText().empty()) {
    // The box in target pixels: the object's matrix, then the renderer's (the view matrix
    // while a state draws), which is the identity while the text draws.
    RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
    const RO50::TMat4 saved = renderer->GetWorldMatrix();
    const TMat3 m = GetWorldMatrix() * saved.ToMat3();
    const float m00 = m.m[0][0], m11 = m.m[1][1];
    const float w = float(m_boxWidth), h = float(m_boxHeight);
    const int flags = graphic->GetFlags();
    TVec2 offset;
    if (flags & TTextGraphic::kCenterX)
      offset.x = (w - w * m00) / 2;
    else if (flags & TTextGraphic::kRight)
      offset.x = w - w * m00;
    if (flags & TTextGraphic::kCenterY)
      offset.y = (h - h * m11) / 2;
    else if (flags & TTextGraphic::kBottom)
      offset.y = h - h * m11;
    // The pivot in whole units, never below 0.
    const TVec2 pivot(float(unsigned(std::max(0.f, m_pivot.x))),
                      float(unsigned(std::max(0.f, m_pivot.y))));
    graphic->SetRotation(m_rotation, pivot);
    renderer->SetWorldMatrix(RO50::TMat4::Identity());
    graphic->Draw(TVec2(m.m[2][0], m.m[2][1]) - offset, std::min(m00, m11), alpha);
    renderer->SetWorldMatrix(saved);
  }
  cObject::Draw();
}

}  // namespace GUI
