#include "minigames/shift_chips/minigame_shift_chips.h"

#include <algorithm>
#include <cstdio>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "media/sound_manager.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

namespace {

constexpr float kMarkerFade = 0.3f;
constexpr float kSolutionTime = 0.3f;
constexpr const char* kEmptyPlace = "null_ptr";
// A place count from a save beyond this is a damaged save, not a board.
constexpr int32_t kMaxStoredPlaces = 4096;

bool SameName(const cObject* a, const cObject* b) {
  return a && b && a->GetName() == b->GetName();
}

cObject* FindIn(cObject* root, const std::string& name) {
  // An empty name would find the first unnamed object.
  if (!root || name.empty()) return nullptr;
  return root->FindChild(name, true);
}

void ShowFirstGraphics(cObject* object, bool on) {
  if (object && object->GetGraphicsCount() > 0) object->GetGraphics(0)->SetVisible(on, kMarkerFade);
}

void TurnObjectSoundsOn() {
  if (cSoundManager* sounds = gApplication->soundManager) sounds->SetEngineEnabled(true);
}

}  // namespace

cMinigameShiftChips::cMinigameShiftChips() : cMinigameState(kStateMinigameShiftChips) {
  BindCommand("ClickOnPlace", &cMinigameShiftChips::ClickOnPlace);
  RegisterHandler("ResetMinigame", ResetMinigame);
}

bool cMinigameShiftChips::OnFirstEntry() {
  cGameController* c = GetController();
  TiXmlNode* node = FindSettingsNode();
  if (node) {
    int placeCount = 0;
    XmlGetInt(node, "place_count", placeCount);
    XmlGetFloat(node, "time", time);
    XmlGetBool(node, "only_mains", onlyMains);
    XmlGetUnsigned(node, "mains_count", mainsCount);
    m_places.clear();
    if (placeCount > 0 && placeCount < kMaxStoredPlaces) m_places.reserve(size_t(placeCount));
    cObject* root = c->GetActiveRoot();
    m_listedChips.clear();
    const auto readCouples = [this, node, root] {
      XmlForEachChild(node, "couple", [this, root](TiXmlNode* couple) {
        ReadCouple(couple, root);
        return true;
      });
    };
    readCouples();
    // A saved arrangement moves the listed chips about, it never adds, loses or doubles one:
    // a chip on two places or a chip gone would leave the board unsolvable.
    if (m_stored && !HoldsTheListedChips()) {
      RO50::pfWriteDbg("%s: saved arrangement does not hold the board's chips once each; the "
                       "board starts as set up\n", GetName());
      m_stored = false;
      m_storedChips.clear();
      m_storedSelection.clear();
      m_places.clear();
      m_listedChips.clear();
      readCouples();
    }
    // A board saved as complete stays solved. Its places may hold another arrangement (an
    // earlier release let a solved board take clicks): the entry lays the solution over it.
    if (complete && !ArrangementSolved())
      RO50::pfWriteDbg("%s: saved as complete, but its places do not hold their chips; the "
                       "solution is laid again\n", GetName());
    // A restored selection shows no markers.
    m_selected = m_stored ? FindIn(root, m_storedSelection) : nullptr;
  }
  return true;
}

void cMinigameShiftChips::ReadCouple(TiXmlNode* couple, cObject* root) {
  const size_t index = m_places.size();
  m_places.emplace_back();
  stShiftChipsPlace& place = m_places.back();
  std::string name;
  if (XmlGetString(couple, "place", name)) {
    place.object = FindIn(root, name);
    if (!place.object)
      RO50::pfWriteDbg("%s: place '%s' not found, the place is left out\n", GetName(), name.c_str());
  }
  XmlGetBool(couple, "main_item", place.main);
  // Empty pieces and names that find nothing are left out of both lists.
  auto readList = [&](const char* key, std::vector<cObject*>& out) {
    std::string text;
    if (!XmlGetString(couple, key, text)) return;
    std::vector<std::string> pieces;
    SplitString(text, pieces, ",", false);
    for (const std::string& piece : pieces) {
      if (cObject* object = FindIn(root, piece))
        out.push_back(object);
      else
        RO50::pfWriteDbg("%s: %s of place '%s': '%s' not found, left out\n", GetName(), key,
                         name.c_str(), piece.c_str());
    }
  };
  readList("needed", place.needed);
  // A saved arrangement replaces the listed one; a place it does not reach keeps `current`.
  std::string chip;
  if (m_stored && index < m_storedChips.size() && !m_storedChips[index].empty())
    chip = m_storedChips[index];
  else
    XmlGetString(couple, "current", chip);
  if (chip != kEmptyPlace) place.chip = FindIn(root, chip);
  std::string listed;
  if (XmlGetString(couple, "current", listed) && listed != kEmptyPlace)
    if (cObject* object = FindIn(root, listed)) {
      m_listedChips.push_back(object);
      place.start = object;
    }
  readList("adjacent_places", place.adjacent);
}

stShiftChipsPlace* cMinigameShiftChips::FindPlace(const std::string& name) {
  for (stShiftChipsPlace& p : m_places)
    if (p.object && p.object->GetName() == name) return &p;
  return nullptr;
}

bool cMinigameShiftChips::IsSatisfied(const stShiftChipsPlace& place) {
  if (!place.chip) return place.needed.empty();
  for (const cObject* n : place.needed)
    if (SameName(n, place.chip)) return true;
  return false;
}

void cMinigameShiftChips::SetPlaceHighlight(const stShiftChipsPlace& place, bool on) {
  if (place.chip && place.chip->GetGraphicsCount() >= 2)
    place.chip->GetGraphics(0)->SetVisible(on, kMarkerFade);
  for (cObject* a : place.adjacent) {
    const stShiftChipsPlace* neighbour = FindPlace(a->GetName());
    if (neighbour && (!neighbour->chip || !on)) ShowFirstGraphics(a, on);
  }
}

bool cMinigameShiftChips::ClickOnPlace(enEventType, cObject* obj) {
  // A solved board keeps its chips where the solution put them: no selection, no slide.
  if (!obj || complete) return true;
  for (size_t i = 0; i < m_places.size(); ++i) {
    stShiftChipsPlace& p = m_places[i];
    if (!SameName(p.object, obj)) continue;
    stShiftChipsPlace* s = m_selected ? FindPlace(m_selected->GetName()) : nullptr;
    if (!s) m_selected = nullptr;  // a selection no place bears is dropped
    if (s) {
      if (p.chip) {
        SetPlaceHighlight(*s, false);
        SetPlaceHighlight(p, true);
        m_selected = p.object;
        continue;
      }
      for (cObject* a : s->adjacent) {
        if (!SameName(a, obj)) continue;
        Slide(*s, p, obj);
        break;
      }
    } else if (p.chip) {
      m_selected = p.object;
      SetPlaceHighlight(p, true);
    }
  }
  return true;
}

void cMinigameShiftChips::Slide(stShiftChipsPlace& from, stShiftChipsPlace& to, cObject* target) {
  // A restored selection may point at a place that has lost its chip since.
  if (!from.chip) return;
  cObject* moved = from.chip;
  moved->AnimateChannel(1, time, false, false, false, target->GetPosition());
  if (cGameController* c = GetController()) {
    c->SetFlag("$shift", true);
    from.object->OnEvent(OnMessage, false);
    c->SetFlag("$shift", false);
  }
  to.chip = moved;
  SetPlaceHighlight(from, false);
  from.chip = nullptr;
  m_selected = nullptr;
  if (IsSolved(moved)) {
    TurnObjectSoundsOn();
    Complete(nullptr);
  }
}

bool cMinigameShiftChips::IsSolved(const cObject* moved) {
  for (const stShiftChipsPlace& p : m_places) {
    if (!p.object || !IsSatisfied(p)) continue;
    if (p.chip && SameName(p.chip, moved)) p.chip->OnEvent(OnSuccess, false);
    p.object->OnEvent(OnSuccess, false);
  }
  return ArrangementSolved();
}

bool cMinigameShiftChips::ArrangementSolved() const {
  unsigned k = 0;
  unsigned counted = 0;
  for (const stShiftChipsPlace& p : m_places) {
    if (!p.object) continue;
    ++counted;
    if (!IsSatisfied(p)) continue;
    // An empty place that needs nothing counts only when every place counts.
    if (!onlyMains || (p.main && p.chip)) ++k;
  }
  return onlyMains ? k == mainsCount : k == counted;
}

bool cMinigameShiftChips::HoldsTheListedChips() const {
  std::vector<const cObject*> held, listed(m_listedChips.begin(), m_listedChips.end());
  for (const stShiftChipsPlace& p : m_places)
    if (p.chip) held.push_back(p.chip);
  std::sort(held.begin(), held.end());
  std::sort(listed.begin(), listed.end());
  return held == listed;
}

void cMinigameShiftChips::ShowSolved() {
  for (stShiftChipsPlace& p : m_places) SetPlaceHighlight(p, false);
  m_selected = nullptr;
  // The arrangement the player solved stands; any other gives way to the listed solution,
  // whose places then look solved as a hand solve's do.
  if (!ArrangementSolved()) {
    // Each place takes a chip it needs; the chips no place needs fill the places left, so
    // that the board keeps every chip once (a saved game holds it as it stands).
    std::vector<cObject*> laid(m_places.size(), nullptr);
    auto isLaid = [&laid](const cObject* chip) {
      return std::find(laid.begin(), laid.end(), chip) != laid.end();
    };
    for (size_t i = 0; i < m_places.size(); ++i)
      for (cObject* chip : m_places[i].needed)
        if (chip && !isLaid(chip)) {
          laid[i] = chip;
          break;
        }
    std::vector<cObject*> spare;
    for (cObject* chip : m_listedChips)
      if (chip && !isLaid(chip)) spare.push_back(chip);
    for (size_t i = 0; i < m_places.size() && !spare.empty(); ++i)
      if (m_places[i].object && !laid[i]) {
        laid[i] = spare.front();
        spare.erase(spare.begin());
      }
    for (size_t i = 0; i < m_places.size(); ++i) {
      stShiftChipsPlace& p = m_places[i];
      if (!p.object) continue;
      p.chip = laid[i];
      if (p.chip)
        p.chip->AnimateChannel(1, kSolutionTime, false, false, false, p.object->GetPosition());
    }
    IsSolved(nullptr);
  } else {
    // A solved arrangement read back from a save stands on its places at once; a chip still
    // gliding there goes on.
    for (stShiftChipsPlace& p : m_places)
      if (p.object && p.chip && !p.chip->GetController() &&
          !(p.chip->GetPosition() == p.object->GetPosition())) {
        p.chip->SetPosition(p.object->GetPosition());
        p.chip->InvalidateTransform();
      }
  }
  TurnObjectSoundsOn();
}

void cMinigameShiftChips::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  const std::string name = GetName();
  bag.SetBool(name + "_stored", true);
  if (m_selected) bag.SetString(name + ".current_item", m_selected->GetName());
  bag.SetInt(name + ".place_count", int32_t(m_places.size()));
  for (size_t i = 0; i < m_places.size(); ++i) {
    char key[32];
    snprintf(key, sizeof key, "place_%d_current", int(i));
    const cObject* chip = m_places[i].chip;
    bag.SetString(name + key, chip ? chip->GetName() : std::string(kEmptyPlace));
  }
}

void cMinigameShiftChips::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  const std::string name = GetName();
  layout.Bool(name + "_stored")
      .Text(name + ".current_item")
      .Int(name + ".place_count", 0, kMaxStoredPlaces)
      .Text(name + "place_#_current")
      .Below(name + ".place_count");
  // The chips the settings list, place by place ("" or kEmptyPlace for none).
  std::vector<std::string> listed;
  XmlForEachChild(FindSettingsNode(), "couple", [&listed](TiXmlNode* couple) {
    listed.push_back(XmlGetStringOr(couple, "current", std::string()));
    return true;
  });
  // Every chip the arrangement holds is one the settings list, and none more often than it is
  // listed: a chip on two places is damage. (A listed chip whose object the room lacks is held
  // by no place; the first entry tells that apart.)
  layout.Rule([name, listed](const cPropertyBag& bag) {
    bool stored = false;
    int32_t count = 0;
    if (!bag.GetBool(name + "_stored", stored) || !stored) return std::string();
    bag.GetInt(name + ".place_count", count);
    std::vector<std::string> chips;
    for (const std::string& chip : listed)
      if (!chip.empty() && chip != kEmptyPlace) chips.push_back(chip);
    // A place the arrangement does not reach keeps its listed chip, as the first entry reads.
    for (size_t i = 0; i < listed.size(); ++i) {
      std::string chip;
      char key[32];
      snprintf(key, sizeof key, "place_%d_current", int(i));
      if (int32_t(i) >= count || !bag.GetString(name + key, chip) || chip.empty())
        chip = listed[i];
      if (chip.empty() || chip == kEmptyPlace) continue;
      const auto it = std::find(chips.begin(), chips.end(), chip);
      if (it == chips.end())
        return "the arrangement holds '" + chip + "' more often than the board has it";
      chips.erase(it);
    }
    return std::string();
  });
}

void cMinigameShiftChips::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  // A load replaces whatever an earlier load of this run stored.
  m_storedChips.clear();
  m_storedSelection.clear();
  const std::string name = GetName();
  bag.GetBool(name + "_stored", m_stored);
  if (!m_stored) return;
  bag.GetString(name + ".current_item", m_storedSelection);
  int32_t n = 0;
  bag.GetInt(name + ".place_count", n);
  if (n < 0 || n > kMaxStoredPlaces) {
    RO50::pfWriteDbg("%s: saved place count %d not in 0..%d, no arrangement restored\n",
                     name.c_str(), int(n), int(kMaxStoredPlaces));
    n = 0;
  }
  for (int32_t i = 0; i < n; ++i) {
    char key[32];
    snprintf(key, sizeof key, "place_%d_current", int(i));
    std::string chip;
    bag.GetString(name + key, chip);
    m_storedChips.push_back(chip);
  }
}

void cMinigameShiftChips::LayStartChips() {
  for (stShiftChipsPlace& p : m_places) SetPlaceHighlight(p, false);
  m_selected = nullptr;
  for (stShiftChipsPlace& p : m_places) {
    p.chip = p.start;
    if (p.chip && p.object) {
      // At once: a slide still running would carry the chip on to where it was going.
      p.chip->AnimateChannel(1, 0, false, false, false, p.object->GetPosition());
      p.chip->SetPosition(p.object->GetPosition());
      p.chip->InvalidateTransform();
    }
  }
}

bool cMinigameShiftChips::ResetMinigame(enEventType event, cObject* sender) {
  cMinigameShiftChips* game = Current<cMinigameShiftChips>();
  if (game && game->started && !game->complete) game->LayStartChips();
  return cMinigameState::ResetMinigame(event, sender);
}

void cMinigameShiftChips::Reset() {
  cMinigameState::Reset();
  m_stored = false;
  m_storedChips.clear();
  m_storedSelection.clear();
  m_selected = nullptr;
}
