// cObject: reading an object element, templates, text substitution, arrangement by index,
// the default glint, cloning and the duplicate-name check.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_set>
#include <utility>

#include "app/application.h"
#include "platform/framework/debug.h"
#include "scene/glint_registry.h"
#include "scene/graphics.h"
#include "scene/hint_step.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "scene/object_file_pictures.h"
#include "scene/scene_services.h"
#include "scene/template_cache.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

// The template files being read right now, innermost last. Shared by nested loads (a child
// object of a template may name a template too), so a file that names itself through any
// chain is caught.
std::vector<std::string> gOpenTemplates;

const char* DocName(const stXmlDocument* doc) {
  return doc && doc->document ? doc->document->Value() : "(object file)";
}

TiXmlNode* ChildElement(TiXmlNode* node, const char* name) {
  return node ? node->FirstChildElement(name) : nullptr;
}

const char* ChildText(TiXmlNode* node, const char* name) {
  TiXmlElement* e = node ? node->FirstChildElement(name) : nullptr;
  return e ? e->GetText() : nullptr;
}

void ChildBool(TiXmlNode* node, const char* name, bool& out) {
  if (const char* t = ChildText(node, name)) ParseBool(t, out);
}

// False, out unchanged, when there is no such child.
bool ChildString(TiXmlNode* node, const char* name, std::string& out) {
  TiXmlElement* e = node ? node->FirstChildElement(name) : nullptr;
  if (!e) return false;
  const char* t = e->GetText();
  out = t ? t : "";
  return true;
}

template <class T, class tAlloc>
void ArrangeByIndex(std::vector<T*, tAlloc>& list) {
  std::vector<T*> indexed;
  std::vector<T*> rest;
  for (T* e : list) (e->index >= 0 ? indexed : rest).push_back(e);
  if (indexed.empty()) return;
  std::stable_sort(indexed.begin(), indexed.end(),
                   [](const T* a, const T* b) { return CompareIndex(a, b); });
  size_t pos = 0;
  int last = 0;
  for (T* e : indexed) {
    const int n = e->index;
    if (n > last) {
      pos = std::min(rest.size(), pos + size_t(n - last));
      last = n;
    }
    rest.insert(rest.begin() + std::ptrdiff_t(pos), e);
  }
  list.assign(rest.begin(), rest.end());
}

// The child elements LoadElement reads, found in one pass over the element's children: a
// location's root holds thousands of objects, and asking for each kind by name would walk
// all of them once per kind. For the kinds that repeat, the first and the last of them, so
// that reading them in order stops at the last instead of walking to the end.
struct stChildElements {
  struct stRun {
    TiXmlElement* first = nullptr;
    TiXmlElement* last = nullptr;
    void Add(TiXmlElement* e) {
      if (!first) first = e;
      last = e;
    }
    // The next element of the run's name after e, in document order.
    TiXmlElement* Next(TiXmlElement* e, const char* name) const {
      return e == last ? nullptr : e->NextSiblingElement(name);
    }
  };
  TiXmlElement* transform = nullptr;
  TiXmlElement* area = nullptr;
  TiXmlElement* hintOffset = nullptr;
  TiXmlElement* hintStep = nullptr;
  stRun userData, graphics, objects, events;

  explicit stChildElements(TiXmlNode* node) {
    for (TiXmlElement* c = node->FirstChildElement(); c; c = c->NextSiblingElement()) {
      const char* n = c->Value();
      if (!strcmp(n, "object"))
        objects.Add(c);
      else if (!strcmp(n, "graphics"))
        graphics.Add(c);
      else if (!strcmp(n, "event"))
        events.Add(c);
      else if (!strcmp(n, "transform"))
        transform = transform ? transform : c;
      else if (!strcmp(n, "area"))
        area = area ? area : c;
      else if (!strcmp(n, "user_data"))
        userData.Add(c);
      else if (!strcmp(n, "hint_offset"))
        hintOffset = hintOffset ? hintOffset : c;
      else if (!strcmp(n, "hint_step"))
        hintStep = hintStep ? hintStep : c;
    }
  }
};

}  // namespace

bool CompareIndex(const cIndexed* a, const cIndexed* b) { return a->index < b->index; }
void ArrangeChildrenByIndex(std::vector<cObject*>& children) { ArrangeByIndex(children); }
void ArrangeGraphicsByIndex(tGraphicsList& graphics) { ArrangeByIndex(graphics); }

bool IsCollectingAction(const std::vector<cScriptAction*>& actions) {
  iEventScript* script = GetEventScript();
  if (!script) return false;
  for (const cScriptAction* a : actions) {
    const int code = script->GetActionCode(a);
    if (code == 8 || code == 58) return true;
  }
  return false;
}

void cObject::LoadFromXml(stXmlDocument* doc, TiXmlNode* element) {
  // The outermost load keeps the templates its objects name until it returns.
  cTemplateCacheScope templates;
  bool preload = false;
  LoadElement(doc, element, true, preload);
}

void cObject::LoadElement(stXmlDocument* doc, TiXmlNode* e, bool ownElement, bool& preload) {
  if (!e) return;
  const stChildElements children(e);
  // Substitutions, read through the outer table
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string value;
  if (XmlGetString(e, "user_data", value) && !value.empty()) pairs.emplace_back("@", value);
  for (TiXmlElement* u = children.userData.first; u; u = children.userData.Next(u, "user_data")) {
    std::string f, val;
    XmlGetString(u, "f", f);
    XmlGetString(u, "val", val);
    pairs.emplace_back(f, val);
  }
  std::vector<std::pair<std::string, std::string>> saved;
  const bool replaced = !pairs.empty();
  if (replaced) {
    saved.swap(gTextSubstitutions);
    gTextSubstitutions = pairs;
  }
  // The template
  LoadTemplate(e, preload);
  // Attributes
  XmlGetInt(e, "index", index);
  XmlGetString(e, "name", m_name);
  XmlGetBool(e, "visible", m_visible);
  XmlGetBool(e, "enabled", m_enabled);
  XmlGetBool(e, "modal", m_modal);
  XmlGetBool(e, "pickable", m_pickable);
  XmlGetBool(e, "tool", m_tool);
  std::string text;
  if (XmlGetString(e, "pickable_group", text)) Rare().pickableGroup = std::move(text);
  if (XmlGetString(e, "default_button", text)) Rare().defaultButton = std::move(text);
  XmlGetString(e, "cursor", m_cursor);
  XmlGetInt(e, "hint_priority", m_hintPriority);
  XmlGetBool(e, "clip_by_bbox", m_clipByBBox);
  XmlGetBool(e, "use_render_target", m_useRenderTarget);
  XmlGetBool(e, "tracking_mouse_by_self", m_trackingMouseBySelf);
  XmlGetBool(e, "saving_enabled", m_savingEnabled);
  XmlGetBool(e, "gears_sound", m_gearsSound);
  if (TiXmlNode* h = children.hintOffset) {
    XmlGetFloat(h, "x", Rare().hintOffset.x);
    XmlGetFloat(h, "y", Rare().hintOffset.y);
  }
  if (TiXmlNode* h = children.hintStep) {
    stHintStep step;
    XmlGetString(h, "when", step.when);
    XmlGetString(h, "goal", step.goal);
    SetHintStep(this, std::move(step));
  }
  static const char* const kScrollers[4] = {"hint_scroller_up", "hint_scroller_down",
                                            "hint_scroller_left", "hint_scroller_right"};
  for (int i = 0; i < 4; ++i)
    if (XmlGetString(e, kScrollers[i], text)) Rare().hintScrollers[i] = std::move(text);
  bool childrenInversion = false, graphicsInversion = false;
  XmlGetBool(e, "children_inversion", childrenInversion);
  XmlGetBool(e, "graphics_inversion", graphicsInversion);
  XmlGetBool(e, "preload", preload);
  // Opacity, transformation, settings and area.
  m_opacity = m_visible ? 1.0f : 0.0f;
  if (TiXmlNode* t = children.transform) cTransformation::LoadFromXml(t);
  LoadSettings(doc, e);
  if (TiXmlNode* a = children.area) {
    XmlGetInt(a, "x", m_area.left);
    XmlGetInt(a, "y", m_area.top);
    XmlGetInt(a, "w", m_area.right);
    XmlGetInt(a, "h", m_area.bottom);
    // Added wide: content may give any int, and an edge past the int range is clamped.
    const long long right = (long long)m_area.right + m_area.left;
    const long long bottom = (long long)m_area.bottom + m_area.top;
    m_area.right = int(std::clamp<long long>(right, INT_MIN, INT_MAX));
    m_area.bottom = int(std::clamp<long long>(bottom, INT_MIN, INT_MAX));
    if (right != m_area.right || bottom != m_area.bottom)
      pfWriteDbg("%s: object '%s': area reaches past the int range (right %lld, bottom %lld), "
                 "clamped\n", DocName(doc), m_name.c_str(), right, bottom);
    XmlGetBool(a, "relative", m_areaRelative);
  }
  // Graphics, children, events in document order
  for (TiXmlElement* g = children.graphics.first; g; g = children.graphics.Next(g, "graphics"))
    LoadGraphicsElement(doc, g);
  ArrangeGraphicsByIndex(m_graphics);
  for (TiXmlElement* o = children.objects.first; o; o = children.objects.Next(o, "object"))
    LoadObjectElement(doc, o);
  ArrangeChildrenByIndex(m_children);
  for (TiXmlElement* v = children.events.first; v; v = children.events.Next(v, "event"))
    LoadEventElement(doc, v);
  // The content may ask for its children or graphics in reverse order.
  if (childrenInversion) std::reverse(m_children.begin(), m_children.end());
  if (graphicsInversion) std::reverse(m_graphics.begin(), m_graphics.end());
  // Once, for the object's own element: a template must not load the object before
  // its own graphics and children exist, nor shift it twice.
  if (ownElement) {
    if (preload) LoadResources();
    if (m_modal) m_closeButton = FindByKindAndNamePart("close", 1, true);
    m_backRenderTarget = FindGraphics("back_render_target");
    const stAppConfig& c = gApplication->config;
    const double aspect =
        c.desktopHeight ? double(c.desktopWidth) / double(c.desktopHeight) : 0.0;
    if (m_backRenderTarget && !(aspect > 1.3333333730697632)) {
      SetPosition(m_position + c.designOffset);
    }
  }
  // The outer table of substitutions is back for the rest of the parent.
  if (replaced) gTextSubstitutions.swap(saved);
}

void cObject::LoadSettings(stXmlDocument*, TiXmlNode* element) {
  TiXmlNode* s = ChildElement(element, "settings");
  if (!s) return;
  ChildBool(s, "visible", m_visible);
  ChildBool(s, "enabled", m_enabled);
  ChildBool(s, "modal", m_modal);
  ChildBool(s, "pickable", m_pickable);
  ChildBool(s, "tool", m_tool);
  if (std::string group; ChildString(s, "pickable_group", group))
    Rare().pickableGroup = std::move(group);
  if (std::string button; ChildString(s, "default_button", button))
    Rare().defaultButton = std::move(button);
  ChildString(s, "cursor", m_cursor);
  // An empty element leaves the value; otherwise the decimal reading of its text.
  if (const char* t = ChildText(s, "hint_priority")) m_hintPriority = int(strtol(t, nullptr, 10));
  ChildBool(s, "clip_by_bbox", m_clipByBBox);
  ChildBool(s, "use_render_target", m_useRenderTarget);
  ChildBool(s, "tracking_mouse_by_self", m_trackingMouseBySelf);
  ChildBool(s, "saving_enabled", m_savingEnabled);
}

void cObject::LoadTemplate(TiXmlNode* element, bool& preload) {
  std::string name;
  if (!XmlGetString(element, "template", name) || name.empty()) return;
  iSceneHost& host = SceneHost();
  const std::string path = host.ResolveLocationPath(name);
  if (std::find(gOpenTemplates.begin(), gOpenTemplates.end(), path) != gOpenTemplates.end()) {
    pfWriteDbg("%s: object '%s': template '%s' names itself, skipped\n",
               gOpenTemplates.back().c_str(), m_name.c_str(), path.c_str());
    return;
  }
  // Parsed once per load however many objects name it; the substitutions apply as each
  // object reads the attributes, so every object still gets its own texts. The scope only
  // matters when this runs outside LoadFromXml, which already holds one.
  cTemplateCacheScope templates;
  const stTemplateDocument tpl = FindTemplateDocument(path);
  if (!tpl.root) {
    // The object loads without its template: an author needs to hear of the wrong name.
    std::string objectName;
    XmlGetString(element, "name", objectName);
    const TiXmlDocument* file = element->GetDocument();
    pfWriteDbg("%s: object '%s': template '%s' not found or without root/object, skipped\n",
               file && file->Value() ? file->Value() : "(object file)", objectName.c_str(),
               path.c_str());
    return;
  }
  const std::string folder = ContentFolderOf(path);
  const std::string savedFolder = host.GetLocationFolder();
  host.SetLocationFolder(folder);
  gOpenTemplates.push_back(path);
  LoadElement(tpl.doc, tpl.root, false, preload);
  gOpenTemplates.pop_back();
  host.SetLocationFolder(savedFolder);
}

void cObject::LoadObjectElement(stXmlDocument* doc, TiXmlNode* element) {
  std::string type;
  XmlGetString(element, "type", type);
  cObject* child = CreateObjectByType(type);
  AddChild(child);
  child->LoadFromXml(doc, element);
}

void cObject::LoadGraphicsElement(stXmlDocument* doc, TiXmlNode* element) {
  cGraphics* g = new cGraphics();
  AddGraphics(g);
  g->LoadFromXml(doc, element);
}

void cObject::LoadEventElement(stXmlDocument* doc, TiXmlNode* element) {
  auto event = std::make_shared<cEvent>();
  event->LoadFromXml(doc, element);
  if (event->type < 0 || event->type >= kEventCount) {
    std::string type;
    const bool has = XmlGetString(element, "type", type);
    pfWriteDbg("%s: object '%s': event type '%s' is not an event name, event dropped\n",
               DocName(doc), m_name.c_str(), has ? type.c_str() : "(none)");
    return;
  }
  if (event->type == OnMouseClick && gGlintRegistry.defaultGlint &&
      IsCollectingAction(event->actions))
    AddDefaultGlint();
  const int type = event->type;
  if (cEvent* handler = OwnHandler(type))
    handler->Append(*event);
  else
    SetEvent(type, std::move(event));
}

void cObject::AddDefaultGlint() {
  for (const cGraphics* g : m_graphics)
    if (g->IsGlint() || g->IsGlintHo()) return;
  const TiXmlNode* settings = SceneHost().GetGameSettings();
  if (!settings) return;
  // Looked up in the document the controller holds now: a remembered node would outlive a
  // settings document that is released and loaded again (possibly at the same address).
  TiXmlNode* glint = XmlFindPath(settings, "root/default_glint");
  if (!glint) return;
  cGraphics* g = new cGraphics();
  AddGraphics(g);
  g->LoadFromXml(nullptr, glint);
}

void cObject::CopyFrom(const cObject& source) {
  cTransformation::CopyFrom(source);
  m_name = source.m_name;
  m_visible = source.m_visible;
  m_enabled = source.m_enabled;
  m_loaded = source.m_loaded;
  m_cursor = source.m_cursor;
  m_area = source.m_area;
  m_areaRelative = source.m_areaRelative;
  for (size_t i = 0; i < source.m_graphics.size(); ++i) {
    cGraphics* g = new cGraphics();
    g->CopyFrom(*source.m_graphics[i]);
    AddGraphics(g);
  }
  for (size_t i = 0; i < source.m_children.size(); ++i) {
    const cObject* sc = source.m_children[i];
    cObject* c = CreateObjectByKind(sc->m_kind);
    c->CopyFrom(*sc);
    AddChild(c);
  }
  for (const stEventSlot& slot : source.m_events) SetEvent(slot.type, slot.handler);
}

void cObject::ReportDuplicateNames(std::unordered_set<std::string_view>* names) {
  // A set, not a list: a chapter holds thousands of names and each is looked up once. It
  // views the names rather than copying them: the tree outlives the check.
  std::unordered_set<std::string_view> local;
  if (!names) {
    local.reserve(256);
    names = &local;
  }
  if (!m_name.empty() && m_name[0] == '$') return;
  if (!m_name.empty() && !names->insert(m_name).second)
    pfWriteDbg("There is the duplicated object %s in %s\n", m_name.c_str(),
               SceneHost().GetLocationFolder().c_str());
  for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->ReportDuplicateNames(names);
}
