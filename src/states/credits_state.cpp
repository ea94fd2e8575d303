#include "states/credits_state.h"

#include <algorithm>

#include "app/application.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/math.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "states/play_state.h"
#include "states/state_services.h"

using RO50::TiXmlNode;

stCreditsSettings gCreditsSettings;
std::vector<stCreditsBlock> gCreditsBlocks;

namespace {

const char* const kContentName = "credits_content";
const char* const kObjectSuffix = "_object";

int IntValue(TiXmlNode* settings, const char* name) {
  int value = 0;
  XmlGetInt(XmlFindPath(settings, name), "value", value);
  return value;
}

std::string SourceOf(TiXmlNode* settings, const char* name) {
  std::string value;
  XmlGetString(XmlFindPath(settings, name), "source", value);
  return value;
}

// A graphics of the builders: loaded, disabled (the column is not clicked through).
cGraphics* NewGraphics() {
  auto* g = new cGraphics();
  g->SetEnabled(false);
  return g;
}

// A picture behind the object's other graphics; nothing when the credits name no back.
void InsertBack(cObject* object, const std::string& source) {
  if (source.empty()) return;
  cGraphics* back = NewGraphics();
  back->SetSource(source);
  object->AddGraphics(back, false);
  back->LoadResources();
}

// Loads the object's resources and centres each of its graphics in the object's bounds.
void CentreGraphics(cObject* object) {
  object->LoadResources();
  const RO50::TRect bounds = object->GetBounds(true);
  for (cGraphics* g : object->GetGraphicsList()) {
    g->SetPivot({g->GetWidth() / 2.0f, g->GetHeight() / 2.0f});
    g->SetPosition({bounds.Width() / 2.0f, bounds.Height() / 2.0f});
  }
  object->RecomputeBounds();
}

// The lowest screen row that the object and its shown children draw on: a text down to its
// last line (its box may reach lower), a picture down to its bottom; `none` when nothing.
float DrawnBottom(cObject* object, float none) {
  float bottom = none;
  if (!object->IsVisible()) return bottom;
  for (cGraphics* g : object->GetGraphicsList()) {
    if (!g->IsVisible() || !g->IsLoaded()) continue;
    const RO50::TRect box = g->GetBounds();
    if (box.Width() <= 0 || box.Height() <= 0) continue;
    float drawn = float(box.bottom);
    if (g->GetType() == eGraphicsText) {
      RO50::TRect lines;
      if (!g->GetTextBounds(lines) || lines.Height() <= 0) continue;
      drawn = float(box.top + lines.bottom);
    }
    bottom = std::max(bottom, drawn);
  }
  for (size_t i = 0; i < object->GetChildCount(); ++i)
    bottom = std::max(bottom, DrawnBottom(object->GetChild(i), none));
  return bottom;
}

float Width(cObject* object) { return float(object->GetBounds(true).Width()); }
float Height(cObject* object) {
  object->RecomputeBounds();
  return float(object->GetBounds(true).Height());
}

// The record's object among the parent's own children: a reference lookup could answer with
// the parent itself when a section and its member share a name.
cObject* Named(cObject* parent, const std::string& name) {
  return parent ? parent->FindChild(name + kObjectSuffix, false) : nullptr;
}

// Attaches child as the last child of parent, taking it from a previous parent first.
void Attach(cObject* parent, cObject* child) {
  if (cObject* old = child->GetParent()) old->RemoveChild(child);
  parent->AddChild(child, true);
}

}  // namespace

void ClearCredits() {
  XmlReleaseDocument(gCreditsSettings.document);
  gCreditsSettings = stCreditsSettings();
  gCreditsBlocks.clear();
}

void LoadCredits(const std::string& path) {
  // A new controller start reads the file afresh rather than adding to what it read before.
  ClearCredits();
  // A missing file leaves the credits empty.
  stXmlDocument& doc = gCreditsSettings.document;
  if (!XmlLoadDocument(doc, path)) {
    pfWriteDbg("credits: %s did not load, no credits\n", path.c_str());
    ClearCredits();
    return;
  }
  TiXmlNode* root = XmlFindPath(doc, "root");
  TiXmlNode* settings = XmlFindPath(root, "settings");
  // The templates that the lines and pictures are made from.
  XmlCollectChildren(&doc, settings, "graphics_text", gCreditsSettings.textTemplates);
  XmlCollectChildren(&doc, settings, "graphics", gCreditsSettings.pictureTemplates);
  // The blocks, each with its sections and their members.
  XmlForEachChild(root, "block", [](TiXmlNode* b) {
    stCreditsBlock block;
    XmlGetString(b, "name", block.name);
    XmlForEachChild(b, "section", [&block](TiXmlNode* s) {
      stCreditsSection section;
      XmlGetString(s, "name", section.name);
      XmlGetBool(s, "non_text", section.nonText);
      XmlGetInt(s, "template_id", section.templateId);
      XmlForEachChild(s, "member", [&section](TiXmlNode* m) {
        stCreditsMember member;
        XmlGetString(m, "name", member.name);
        XmlGetInt(m, "graphics_id", member.graphicsId);
        XmlGetInt(m, "template_id", member.templateId);
        section.members.push_back(member);
        return true;
      });
      block.sections.push_back(std::move(section));
      return true;
    });
    gCreditsBlocks.push_back(std::move(block));
    return true;
  });
  // The spacing, in pixels.
  if (settings) {
    gCreditsSettings.blockIndent = IntValue(settings, "block_indent");
    gCreditsSettings.sectionIndent = IntValue(settings, "section_indent");
    gCreditsSettings.memberIndent = IntValue(settings, "member_indent");
    gCreditsSettings.firstMemberIndent = IntValue(settings, "first_member_indent");
    gCreditsSettings.backSectionSource = SourceOf(settings, "back_section");
    gCreditsSettings.backMemberSource = SourceOf(settings, "back_member");
  }
}

cCreditsState::cCreditsState() { BindCommand("MouseClick", &cCreditsState::MouseClick); }

cCreditsState::~cCreditsState() { ClearCredits(); }

bool cCreditsState::MouseClick(enEventType, cObject*) { return true; }

cObject* cCreditsState::MakeTextObject(const std::string& name, int templateId) {
  auto* object = new cObject();
  object->SetName(name + kObjectSuffix);
  object->SetEnabled(false, false);
  const auto& templates = gCreditsSettings.textTemplates;
  if (templateId < 0 || templateId >= int(templates.size())) {
    pfWriteDbg("credits: '%s': text template %d not in 0..%d, no text\n", name.c_str(),
               templateId, int(templates.size()) - 1);
    return object;
  }
  cGraphics* text = NewGraphics();
  text->LoadFromXml(&gCreditsSettings.document, templates[size_t(templateId)]);
  text->SetEnabled(false);
  text->SetText(name, true, true);
  text->LoadResources();
  text->SetPosition({0, 0});
  object->AddGraphics(text);
  return object;
}

cObject* cCreditsState::MakeBlockObject(const stCreditsBlock& block) {
  auto* object = new cObject();
  object->SetName(block.name + kObjectSuffix);
  object->SetEnabled(false, false);
  object->LoadResources();
  return object;
}

cObject* cCreditsState::MakeSectionObject(const stCreditsSection& section) {
  cObject* object;
  // A picture section gets a plain object, a text one a line of text.
  if (section.nonText) {
    object = new cObject();
    object->SetName(section.name + kObjectSuffix);
  } else {
    object = MakeTextObject(section.name, section.templateId);
    InsertBack(object, gCreditsSettings.backSectionSource);
  }
  CentreGraphics(object);
  return object;
}

cObject* cCreditsState::MakeMemberObject(const stCreditsMember& member) {
  cObject* object;
  // A member with a picture gets a plain object, one without a line of text.
  if (member.graphicsId > 0) {
    object = new cObject();
    object->SetName(member.name + kObjectSuffix);
    const auto& pictures = gCreditsSettings.pictureTemplates;
    if (member.graphicsId <= int(pictures.size())) {
      cGraphics* picture = NewGraphics();
      picture->LoadFromXml(&gCreditsSettings.document, pictures[size_t(member.graphicsId - 1)]);
      picture->SetEnabled(false);
      object->AddGraphics(picture, false);
      picture->LoadResources();
    } else {
      pfWriteDbg("credits: '%s': picture %d not in 1..%d, no picture\n", member.name.c_str(),
                 member.graphicsId, int(pictures.size()));
    }
  } else {
    object = MakeTextObject(member.name, member.templateId);
    InsertBack(object, gCreditsSettings.backMemberSource);
  }
  CentreGraphics(object);
  return object;
}

void cCreditsState::Enter() {
  // Whether to build is the content object's own matter, not the state's: the location's tree
  // can be loaded afresh (a reload, a new game) while the state still counts as entered, and
  // a fresh "credits_content" needs its column again.
  if (active) return;
  active = true;
  controller = gApplication->gameController;
  // The credits are built into the location's content object.
  cObject* root = StateServices().GetCurrentLocationRoot();
  cObject* content = root ? root->ResolveReference(kContentName) : nullptr;
  if (!content) {
    pfWriteDbg("credits: the location has no '%s', nothing built\n", kContentName);
    return;
  }
  if (content->GetChildCount() > 0) return;  // built on an earlier visit to this tree
  // One object per block, section and member, in the order of the file.
  for (const stCreditsBlock& block : gCreditsBlocks) {
    cObject* blockObject = MakeBlockObject(block);
    for (const stCreditsSection& section : block.sections) {
      cObject* sectionObject = MakeSectionObject(section);
      for (const stCreditsMember& member : section.members)
        Attach(sectionObject, MakeMemberObject(member));
      sectionObject->RecomputeBounds();
      Attach(blockObject, sectionObject);
    }
    blockObject->RecomputeBounds();
    Attach(content, blockObject);
  }
  // Laid out once the sizes are known.
  content->RecomputeBounds();
  Layout(content);
}

void cCreditsState::Layout(cObject* content) {
  if (!content) return;
  const stCreditsSettings& s = gCreditsSettings;
  // Widths are measured before the children move in this pass.
  const float contentWidth = Width(content);
  cObject* previousBlock = nullptr;
  for (const stCreditsBlock& block : gCreditsBlocks) {
    cObject* b = Named(content, block.name);
    if (!b) continue;
    const float blockWidth = Width(b);
    cObject* previousSection = nullptr;
    for (const stCreditsSection& section : block.sections) {
      cObject* sec = Named(b, section.name);
      if (!sec) continue;
      const float sectionWidth = Width(sec);
      cObject* previousMember = nullptr;
      for (const stCreditsMember& member : section.members) {
        cObject* m = Named(sec, member.name);
        if (!m) continue;
        m->SetPivot({Width(m) / 2.0f, 0});
        float y;
        if (!previousMember)
          y = member.graphicsId > 0 ? 0.0f : float(s.firstMemberIndent);
        else
          y = previousMember->GetPosition().y + Height(previousMember) + float(s.memberIndent);
        m->SetPosition({sectionWidth / 2.0f, y});
        previousMember = m;
      }
      // Sections stack under one another, centred in their block.
      sec->SetPivot({sectionWidth / 2.0f, 0});
      float y = 0;
      if (previousSection)
        y = previousSection->GetPosition().y + Height(previousSection) + float(s.sectionIndent);
      sec->SetPosition({blockWidth / 2.0f, y});
      previousSection = sec;
    }
    // Blocks stack likewise, centred in the content.
    b->SetPivot({blockWidth / 2.0f, 0});
    float y = 0;
    if (previousBlock)
      y = previousBlock->GetPosition().y + Height(previousBlock) + float(s.blockIndent);
    b->SetPosition({contentWidth / 2.0f, y});
    previousBlock = b;
  }
  content->RecomputeBounds();
}

bool cCreditsState::FitRise(cObject* content) {
  cTransformationController* rise = content ? content->GetController() : nullptr;
  if (!rise) return false;
  const int keys = rise->GetKeyCount(eChannelPosition);
  if (keys < 2) return false;
  float x0 = 0, y0 = 0, t0 = 0, x1 = 0, y1 = 0, t1 = 0;
  rise->GetKey(eChannelPosition, keys - 2, x0, y0, t0);
  rise->GetKey(eChannelPosition, keys - 1, x1, y1, t1);
  if (!(y1 < y0)) return false;
  // Screen and parent differ by a shift alone (the credits are neither scaled nor turned):
  // the column has left as the last row it draws passes the window's top.
  content->RecomputeBounds();
  constexpr float kNothing = -1e9f;
  const float drawn = DrawnBottom(content, kNothing);
  if (drawn == kNothing) return false;
  float top = 0;
  if (cObject* window = content->GetParent(); window && window->GetArea().Height() > 0)
    top = float(window->GetAreaRect(true).top);
  const float gone = content->GetPosition().y + (top - drawn);
  if (!(gone < y0)) return false;  // gone before it rises: nothing to fit
  rise->SetPositionEndKey(x1, gone);
  pfWriteTrace("credits: the column (%.0f px drawn) rises to y %.0f, its last line gone at %.2f s",
               double(drawn - float(content->GetBounds(true).top)), double(gone), double(t1));
  return true;
}

namespace {
// The window's top in the column's parent's space (the top of the picture without one).
float WindowTop(cObject* content) {
  cObject* window = content->GetParent();
  return window && window->GetArea().Height() > 0 ? float(window->GetAreaRect(true).top) : 0;
}

void FadeRows(cObject* object, float top) {
  float rowTop = 1e9f;
  for (cGraphics* g : object->GetGraphicsList())
    if (g->IsLoaded()) rowTop = std::min(rowTop, float(g->GetBounds().top));
  if (rowTop < 1e9f) {
    const float opacity = std::clamp((rowTop - top) / cCreditsState::kFadeBand, 0.0f, 1.0f);
    for (cGraphics* g : object->GetGraphicsList())
      if (g->GetOpacity() != opacity) g->SetOpacity(opacity);
  }
  for (size_t i = 0; i < object->GetChildCount(); ++i) FadeRows(object->GetChild(i), top);
}
}  // namespace

void cCreditsState::FadeRowsAtTheTop(cObject* content) {
  if (!content) return;
  // The column has moved since its bounds were last taken.
  content->RecomputeBounds();
  const float top = WindowTop(content);
  for (size_t i = 0; i < content->GetChildCount(); ++i) FadeRows(content->GetChild(i), top);
}

void cCreditsState::Update(float dt) {
  // The content starts the column's animation as the location begins: it is fitted before it
  // moves the column on.
  if (cObject* root = StateServices().GetCurrentLocationRoot()) {
    cObject* content = root->ResolveReference(kContentName);
    cTransformationController* rise = content ? content->GetController() : nullptr;
    if (rise != m_fitted) {
      m_fitted = rise;
      FitRise(content);
    }
  }
  iStateServices& services = StateServices();
  services.UpdateScene(dt);
  services.UpdateController(dt);
  if (cObject* root = StateServices().GetCurrentLocationRoot())
    FadeRowsAtTheTop(root->ResolveReference(kContentName));
}

void cCreditsState::Draw() { DrawLocationAndTransition(); }
