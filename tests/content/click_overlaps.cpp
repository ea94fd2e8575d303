#include "click_overlaps.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include "media/draw_helpers.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using RO50::TMat3;
using RO50::TRect;
using RO50::TVec2;

namespace {

// Widget kinds that take the pointer by themselves.
constexpr int kPointerKinds[] = {1 /* button */, 6 /* edit box */, 7 /* slider */,
                                 9 /* spinner */, 10 /* dragged */};
constexpr int kAlphaMaskKind = 14;
constexpr int kCallFunctionCode = 12;

// A mini-game's piece: its press, release or click calls a command (its state's), which
// places and hit-tests it by the game's own rules.
bool CallsCommand(const cObject& o) {
  iEventScript* script = GetEventScript();
  if (!script) return false;
  for (int type : {OnMouseDown, OnMouseUp, OnMouseClick}) {
    const std::shared_ptr<cEvent> event = o.GetEvent(type);
    if (!event) continue;
    for (const cScriptAction* action : event->actions)
      if (script->GetActionCode(action) == kCallFunctionCode) return true;
  }
  return false;
}

// A widget that draws its own looks (a button's state pictures) and follows the pointer.
bool IsPointerKind(const cObject& o) {
  for (int kind : kPointerKinds)
    if (o.GetKind() == kind) return true;
  return false;
}

bool IsClickable(const cObject& o) {
  for (int type : {OnMouseDown, OnMouseUp, OnMouseClick, OnUseItem})
    if (o.GetEvent(type)) return true;
  return IsPointerKind(o) || o.IsPickable() || o.IsTool();
}

// A picture as the pointer test sees it: its texture's alpha, its place on the screen.
struct stPicture {
  const cGraphics* graphics = nullptr;
  const cObject* owner = nullptr;
  TMat3 toLocal;
  TRect source, bounds;
  int textureWidth = 0, textureHeight = 0;
  std::vector<uint8_t> alpha;  // the whole texture's, row by row

  // The texel under design point (x, y), when the picture's rectangle holds it.
  bool Texel(int x, int y, int& tx, int& ty) const {
    const TVec2 local = ProjectVec2(TVec2(float(x), float(y)), toLocal);
    if (!(local.x >= 0 && local.y >= 0 && local.x < float(source.Width()) &&
          local.y < float(source.Height())))
      return false;
    tx = int(local.x) + source.left;
    ty = int(local.y) + source.top;
    return true;
  }
  uint8_t AlphaAt(int tx, int ty) const {
    tx = std::clamp(tx, 0, textureWidth - 1);
    ty = std::clamp(ty, 0, textureHeight - 1);
    return alpha[size_t(ty) * size_t(textureWidth) + size_t(tx)];
  }
  // Whether the player sees the picture at (x, y): some alpha left after any cut.
  bool Shows(int x, int y) const {
    int tx = 0, ty = 0;
    return Texel(x, y, tx, ty) && AlphaAt(tx, ty) > 0 && owner->ShowsTexel(*graphics, tx, ty);
  }
  // Whether the picture takes the pointer at (x, y), as cGraphics::IsPointOver answers.
  bool Takes(int x, int y) const {
    int tx = 0, ty = 0;
    if (!Texel(x, y, tx, ty) || !owner->ShowsTexel(*graphics, tx, ty)) return false;
    return !graphics->HasPickMask() || AlphaAt(tx, ty) > 0;
  }
};

std::unique_ptr<stPicture> MakePicture(cGraphics& g, const cObject& owner) {
  const std::shared_ptr<RO50::TTexture>& texture = g.GetTexture();
  if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return nullptr;
  auto p = std::make_unique<stPicture>();
  p->graphics = &g;
  p->owner = &owner;
  p->toLocal = InvertMatrix(g.GetWorldMatrix());
  p->source = g.GetSourceRect();
  p->bounds = g.GetBounds();
  p->textureWidth = texture->GetWidth();
  p->textureHeight = texture->GetHeight();
  int pitch = 0;
  const uint32_t* pixels = texture->Lock(RO50::TTexture::kLockRead, pitch);
  if (!pixels) return nullptr;
  p->alpha.resize(size_t(p->textureWidth) * size_t(p->textureHeight));
  for (int y = 0; y < p->textureHeight; ++y)
    for (int x = 0; x < p->textureWidth; ++x)
      p->alpha[size_t(y) * size_t(p->textureWidth) + size_t(x)] =
          uint8_t(pixels[size_t(y) * size_t(pitch) + size_t(x)] >> 24);
  texture->Unlock();
  return p;
}

// One thing that takes the pointer: an object's area or one of its pictures.
struct stTaker {
  cObject* object = nullptr;
  const stPicture* picture = nullptr;  // null for the area
  TRect bounds;
  TMat3 toLocal;  // for a relative area

  bool Takes(int x, int y) const {
    if (picture) return picture->Takes(x, y);
    const TRect& a = object->GetArea();
    if (!object->IsAreaRelative()) return a.Contains(x, y);
    const TVec2 local = ProjectVec2(TVec2(float(x), float(y)), toLocal);
    return a.left <= local.x && local.x < a.right && a.top <= local.y && local.y < a.bottom;
  }
};

class cOverlapFinder {
 public:
  cOverlapFinder(const std::vector<std::pair<std::string, std::string>>& allowed,
                 bool skipPieces)
      : m_allowed(allowed.begin(), allowed.end()), m_skipPieces(skipPieces) {}
  ~cOverlapFinder() {
    for (cGraphics* g : m_loadedHere) g->UnloadResources();
  }

  // The takers of one layer in drawing order: the last takes the pointer first.
  void Collect(cObject& o, cObject& layer, std::vector<stTaker>& out,
               std::vector<cObject*>& laterLayers) {
    if (&o != &layer) {
      if (o.IsModal()) {
        laterLayers.push_back(&o);
        return;
      }
      if (!o.IsVisible()) return;
    }
    if (o.IsEnabled() && !(m_skipPieces && CallsCommand(o))) {
      const TRect& area = o.GetArea();
      if (area.Width() > 0 && area.Height() > 0) {
        stTaker t;
        t.object = &o;
        t.bounds = o.GetAreaRect(true);
        t.toLocal = InvertMatrix(o.GetWorldMatrix());
        out.push_back(t);
      }
      std::vector<cGraphics*> loaded;
      for (size_t i = 0; i < o.GetGraphicsCount(); ++i) {
        cGraphics* g = o.GetGraphics(i);
        if (!g->IsLoaded()) {
          g->LoadResources();
          m_loadedHere.push_back(g);
          loaded.push_back(g);
        }
      }
      // A mask cuts its pictures once they are loaded.
      if (o.GetKind() == kAlphaMaskKind && !loaded.empty()) o.AfterLoad();
      for (size_t i = 0; i < o.GetGraphicsCount(); ++i) {
        cGraphics* g = o.GetGraphics(i);
        if (!g->IsEnabled() || !(g->IsVisible() || g->HasPickMask())) continue;
        std::unique_ptr<stPicture> picture = MakePicture(*g, o);
        if (!picture) continue;
        stTaker t;
        t.object = &o;
        t.picture = picture.get();
        t.bounds = picture->bounds;
        m_pictures.push_back(std::move(picture));
        out.push_back(t);
      }
    }
    for (size_t i = 0; i < o.GetChildCount(); ++i)
      Collect(*o.GetChild(i), layer, out, laterLayers);
  }

  void CheckLayer(const std::vector<stTaker>& takers, std::vector<stClickOverlap>& out) {
    // For each clickable object, the last of its own takers: whatever comes after takes the
    // pointer before it.
    std::map<cObject*, size_t> last;
    for (size_t i = 0; i < takers.size(); ++i)
      if (IsClickable(*takers[i].object)) last[takers[i].object] = i;
    for (const auto& [under, lastIndex] : last) {
      // What the player sees of it: its shown pictures; without a picture of its own (painted
      // into the background) its click area.
      bool pictured = IsPointerKind(*under);
      for (size_t i = 0; i <= lastIndex; ++i)
        pictured = pictured || (takers[i].object == under && takers[i].picture &&
                                takers[i].picture->graphics->IsVisible());
      for (size_t i = 0; i <= lastIndex; ++i) {
        const stTaker& shown = takers[i];
        if (shown.object != under) continue;
        if (shown.picture ? !shown.picture->graphics->IsVisible() : pictured) continue;
        for (size_t j = lastIndex + 1; j < takers.size(); ++j) {
          const stTaker& over = takers[j];
          if (over.object == under || !over.bounds.Overlaps(shown.bounds)) continue;
          if (m_allowed.count({over.object->GetName(), under->GetName()})) continue;
          Compare(shown, under, over, takers, j, out);
        }
      }
    }
  }

 private:
  // The pixels of the picture (or area) that `over` takes and that no taker between the
  // clickable object and `over` took already (each covered pixel counts once, for the first
  // taker above the picture).
  void Compare(const stTaker& shown, cObject* under, const stTaker& over,
               const std::vector<stTaker>& takers, size_t overIndex,
               std::vector<stClickOverlap>& out) {
    const TRect r = over.bounds.Intersect(shown.bounds);
    stClickOverlap found;
    found.over = over.object->GetName();
    found.part = over.picture ? "picture '" + over.picture->graphics->GetName() + "'" : "area";
    found.under = under->GetName();
    found.underArea = !shown.picture;
    TRect& where = found.where;
    for (int y = r.top; y < r.bottom; ++y) {
      for (int x = r.left; x < r.right; ++x) {
        const bool seen = shown.picture ? shown.picture->Shows(x, y) : shown.Takes(x, y);
        if (!seen || !over.Takes(x, y)) continue;
        bool earlier = false;
        for (size_t k = overIndex + 1; k < takers.size() && !earlier; ++k)
          earlier = takers[k].bounds.Contains(x, y) && takers[k].Takes(x, y);
        if (earlier) continue;
        if (found.pixels++ == 0)
          where = TRect(x, y, x + 1, y + 1);
        else
          where = TRect(std::min(where.left, x), std::min(where.top, y),
                        std::max(where.right, x + 1), std::max(where.bottom, y + 1));
      }
    }
    if (found.pixels > 0) out.push_back(found);
  }

  std::set<std::pair<std::string, std::string>> m_allowed;
  bool m_skipPieces = false;
  std::vector<std::unique_ptr<stPicture>> m_pictures;
  std::vector<cGraphics*> m_loadedHere;
};

}  // namespace

std::vector<stClickOverlap> FindClickOverlaps(
    cObject& root, cObject* gui,
    const std::vector<std::pair<std::string, std::string>>& allowed,
    bool minigame) {
  cOverlapFinder finder(allowed, minigame);
  std::vector<stTaker> guiTakers;
  std::vector<cObject*> guiWindows;  // the GUI's windows hide the location: not looked at
  cOverlapFinder guiFinder(allowed, false);
  if (gui) guiFinder.Collect(*gui, *gui, guiTakers, guiWindows);
  std::vector<stClickOverlap> out;
  std::vector<cObject*> layers{&root};
  for (size_t i = 0; i < layers.size(); ++i) {
    std::vector<stTaker> takers;
    std::vector<cObject*> more;
    finder.Collect(*layers[i], *layers[i], takers, more);
    layers.insert(layers.end(), more.begin(), more.end());
    takers.insert(takers.end(), guiTakers.begin(), guiTakers.end());
    finder.CheckLayer(takers, out);
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ReadAllowedOverlaps(const std::string& file) {
  std::vector<std::pair<std::string, std::string>> out;
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, file)) return out;
  std::vector<TiXmlNode*> stack{XmlFindPath(doc, "root")};
  while (!stack.empty()) {
    TiXmlNode* node = stack.back();
    stack.pop_back();
    if (!node) continue;
    for (TiXmlNode* child = node->FirstChild(); child; child = child->NextSibling()) {
      if (child->Type() != TiXmlNode::TINYXML_ELEMENT) continue;
      stack.push_back(child);
      if (std::string(child->Value()) != "object") continue;
      std::string name, covers;
      XmlGetString(child, "name", name);
      XmlGetString(child, "covers", covers);
      size_t start = 0;
      while (start <= covers.size() && !covers.empty()) {
        size_t end = covers.find(',', start);
        if (end == std::string::npos) end = covers.size();
        std::string other = covers.substr(start, end - start);
        other.erase(0, other.find_first_not_of(' '));
        other.erase(other.find_last_not_of(' ') + 1);
        if (!other.empty()) out.emplace_back(name, other);
        start = end + 1;
      }
    }
  }
  XmlReleaseDocument(doc);
  return out;
}

std::string DescribeOverlap(const stClickOverlap& o) {
  const TRect& w = o.where;
  return "object '" + o.over + "' (" + o.part + ") takes the pointer over " +
         std::to_string(o.pixels) + " pixels of the clickable '" + o.under + "''s " +
         (o.underArea ? "click area (" : "picture (") +
         std::to_string(w.left) + ".." + std::to_string(w.right) + " x " + std::to_string(w.top) +
         ".." + std::to_string(w.bottom) + ")";
}
