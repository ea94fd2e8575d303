/*
 * Solves a puzzle of looping chain pictures by scrolling texture offsets instead of moving
 * objects. The first entry fills parallel lists of chains, targets and starts from the settings,
 * so one index means the same chain in each list. A button press gives two chains a scroll speed,
 * and its release stops the driven chains and tests the offsets, as each frame of a running game
 * does. A passed test and the completion command meet in CompleteChains. Offsets loaded from a
 * save wait in m_savedOffsets, so LoadBoard has to run before the first entry that uses them.
 */
#include "minigames/crossed_chains/minigame_crossed_chains.h"

#include <algorithm>
#include <string>

#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "minigames/base/saved_parts.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

// The chains a button runs: a vertical and a horizontal one, with their u/v speed per second.
struct stButtonDrive {
  const char* button;
  // An index into the chain list, so the order of the settings' chain entries decides which chain
  // a button moves.
  size_t vertical;
  TVec2 verticalDirection;
  size_t horizontal;
  TVec2 horizontalDirection;
};
// Each chain has one fixed direction, whichever of its two buttons runs it: chain 0 goes only
// toward smaller v, chain 1 only toward larger v. A player who overshoots must go round the loop
// again, which takes 4 seconds at 0.25 turns per second. Buttons 1 and 3 run a crossing pair
// together; buttons 2 and 4 mix the pairs.
const stButtonDrive kButtons[] = {
    {"button_1", 0, {0, -0.25f}, 2, {0.25f, 0}},
    {"button_2", 1, {0, 0.25f}, 2, {0.25f, 0}},
    {"button_3", 1, {0, 0.25f}, 3, {-0.25f, 0}},
    {"button_4", 0, {0, -0.25f}, 3, {-0.25f, 0}},
};

// The chains the buttons drive; a fifth or later chain only takes part in tests and resets.
constexpr size_t kDrivenChains = 4;

// The most chains a save holds: more is no board the settings lay out.
constexpr int32_t kMaxSavedChains = 64;

// ChainKey(2, "u1") gives "chain_2.u1". Saving and loading both build their keys here, and
// DescribeSavedState spells the same pattern by hand, so a change must be made in both places.
std::string ChainKey(size_t i, const char* axis) {
  return "chain_" + std::to_string(i) + "." + axis;
}

// The crossing pairs.
constexpr size_t kPairs[2][2] = {{0, 2}, {1, 3}};

}  // namespace

// The offset is a copy, so wrapping it leaves the caller's value alone. With target 0.5 and
// tolerance 0.06, an offset of -0.52 becomes 0.48 and passes, while 0.4 fails.
bool IsOffsetInWindow(TVec2 offset, const TVec2& target, const TVec2& tolerance) {
  if (offset.x < 0) offset.x += 1;
  if (offset.y < 0) offset.y += 1;
  return target.x - tolerance.x < offset.x && target.y - tolerance.y < offset.y &&
         offset.x < target.x + tolerance.x && offset.y < target.y + tolerance.y;
}

cMinigameCrossedChains::cMinigameCrossedChains() : cMinigameState(kStateMinigameCrossedChains) {
  RegisterHandler("CompleteMinigame", CompleteMinigame);
  RegisterHandler("ResetMinigame", ResetMinigame);
  BindCommand("MouseDown", &cMinigameCrossedChains::MouseDown);
  BindCommand("MouseUp", &cMinigameCrossedChains::MouseUp);
  BindCommand("ClickOnReset", &cMinigameCrossedChains::ClickOnReset);
}

bool cMinigameCrossedChains::OnFirstEntry() {
  cGameController* c = GetController();
  if (c && c->gameSettings.loaded) {
    TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
    XmlGetFloat(node, "skip_time", skipTime);
    float t = 0;
    // One number in the settings serves both axes; without it the tolerance keeps the value it
    // had.
    if (XmlGetFloat(node, "U_V_Offset_tolerance", t)) tolerance = TVec2(t, t);
    chains.clear();
    targets.clear();
    starts.clear();
    if (node) {
      // The chains live in the location, whatever panel is open over it.
      cObject* root = c->GetCurrentLocationRoot();
      XmlForEachChild(node, "chain", [this, root](TiXmlNode* chain) {
        std::string name;
        XmlGetString(chain, "name", name);
        cObject* object = root ? root->FindChild(name, true) : nullptr;
        if (!object)
          pfWriteDbg("minigame_crossed_chains: chain '%s' is not in the location\n",
                     name.c_str());
        else if (object->GetGraphicsCount() < 2)
          pfWriteDbg("minigame_crossed_chains: chain '%s' has %d graphics, needs 2\n",
                     name.c_str(), int(object->GetGraphicsCount()));
        TVec2 target(0, 0), start(0, 0);
        XmlGetFloat(chain, "x", target.x);
        XmlGetFloat(chain, "y", target.y);
        XmlGetFloat(chain, "start_x", start.x);
        XmlGetFloat(chain, "start_y", start.y);
        // A chain that was only reported above is pushed too, so the three lists stay equally long
        // and later chains keep their indices.
        chains.push_back(object);
        targets.push_back(target);
        starts.push_back(start);
        return true;
      });
    }
    // This only reports: with three chains, buttons 3 and 4 still run their vertical chain, and
    // SetDirection ignores the absent index 3.
    if (chains.size() < kDrivenChains)
      pfWriteDbg("minigame_crossed_chains: %d chains, the buttons drive 4\n", int(chains.size()));
    inPlace.assign(chains.size(), false);
    // Where a saved game left the chains, when it holds the board the settings lay out.
    const bool restore = started && !complete && m_savedOffsets.size() == 2 * starts.size();
    if (!m_savedOffsets.empty() && !restore)
      pfWriteDbg("minigame_crossed_chains: the save holds %d chains, the settings %d; the "
                 "chains start afresh\n",
                 int(m_savedOffsets.size() / 2), int(starts.size()));
    for (size_t i = 0; i < starts.size(); ++i) {
      SetOffset(i, starts[i]);
      // Saved offsets lie two to a chain: chain 3 reads entries 6 and 7 for graphics 0 and 1. The
      // size test behind restore keeps these indices in range.
      if (restore && chains[i])
        for (size_t g = 0; g < 2; ++g)
          if (cGraphics* graphics = chains[i]->GetGraphics(g))
            graphics->SetUVOffset(m_savedOffsets[2 * i + g]);
      inPlace[i] = false;
    }
    // The offsets serve one entry only; left here, they could override the starts at a later first
    // entry.
    m_savedOffsets.clear();
  }
  return true;
}

void cMinigameCrossedChains::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  if (!started || complete || chains.empty() || chains.size() > size_t(kMaxSavedChains)) return;
  bag.SetInt("chains_count", int32_t(chains.size()));
  for (size_t i = 0; i < chains.size(); ++i) {
    // Stands in for a missing chain or picture, so every index gets its keys. LoadBoard drops the
    // whole set when one chain lacks u or v.
    const TVec2 start = i < starts.size() ? starts[i] : TVec2(0, 0);
    // The second picture (the solved shine) stands still while it is hidden: it is saved
    // where it stopped.
    for (size_t g = 0; g < 2; ++g) {
      const cGraphics* graphics = chains[i] ? chains[i]->GetGraphics(g) : nullptr;
      const TVec2 offset = graphics ? graphics->GetUVOffset() : start;
      bag.SetFloat(ChainKey(i, g ? "u1" : "u"), offset.x);
      bag.SetFloat(ChainKey(i, g ? "v1" : "v"), offset.y);
    }
  }
}

void cMinigameCrossedChains::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  // An offset is any place on the chain's loop: the scroll runs on past a whole turn.
  layout.Int("chains_count", 1, kMaxSavedChains);
  for (const char* axis : {"u", "v", "u1", "v1"})
    layout.Float(std::string("chain_#.") + axis).Below("chains_count");
}

void cMinigameCrossedChains::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  m_savedOffsets.clear();
  const int32_t count = LoadSavedCount(bag, "minigame_crossed_chains", "chains_count",
                                       kMaxSavedChains, "the chains start afresh");
  for (size_t i = 0; i < size_t(count); ++i) {
    TVec2 offset(0, 0);
    if (!bag.GetFloat(ChainKey(i, "u"), offset.x) || !bag.GetFloat(ChainKey(i, "v"), offset.y)) {
      pfWriteDbg("minigame_crossed_chains: chain %d has no saved offset, the chains start "
                 "afresh\n",
                 int(i));
      m_savedOffsets.clear();
      return;
    }
    // Graphics 1 begins with graphics 0's offset, so a save without u1 and v1 lays both pictures
    // alike.
    TVec2 second = offset;
    bag.GetFloat(ChainKey(i, "u1"), second.x);
    bag.GetFloat(ChainKey(i, "v1"), second.y);
    m_savedOffsets.push_back(offset);
    m_savedOffsets.push_back(second);
  }
}

void cMinigameCrossedChains::Update(float dt) {
  // The order of the conditions matters: CheckChains sends events to the chains, so it must not
  // run once the game is complete or while it is inactive.
  if (active && !complete && started && CheckChains()) CompleteByHand();
  cMinigameState::Update(dt);
}

void cMinigameCrossedChains::Reset() {
  chains.clear();
  targets.clear();
  starts.clear();
  inPlace.clear();
  // Offsets loaded but not yet used must go too, or the new game's first entry could lay them out.
  m_savedOffsets.clear();
  cMinigameState::Reset();
}

// The speed lasts until another call replaces it, so a chain is stopped by passing zero.
void cMinigameCrossedChains::SetDirection(size_t index, const TVec2& direction) {
  cObject* chain = index < chains.size() ? chains[index] : nullptr;
  if (!chain) return;
  for (size_t g = 0; g < 2; ++g)
    if (cGraphics* graphics = chain->GetGraphics(g)) graphics->SetUVDirection(direction);
}

void cMinigameCrossedChains::SetOffset(size_t index, const TVec2& offset) {
  cObject* chain = index < chains.size() ? chains[index] : nullptr;
  if (!chain) return;
  for (size_t g = 0; g < 2; ++g)
    if (cGraphics* graphics = chain->GetGraphics(g)) graphics->SetUVOffset(offset);
}

// An index out of range or a null chain is passed over, which lets CheckChains name pair members
// without testing them first.
void cMinigameCrossedChains::FireOnChain(size_t index, int event) {
  if (index < chains.size() && chains[index]) chains[index]->OnEvent(event, false);
}

void cMinigameCrossedChains::StopChains() {
  for (size_t i = 0; i < kDrivenChains; ++i) SetDirection(i, TVec2(0, 0));
}

// Holding button_2 for two seconds moves chain 1 by 0.5 in v and chain 2 by 0.5 in u. A name
// outside the table changes nothing.
bool cMinigameCrossedChains::MouseDown(enEventType, cObject* button) {
  if (!button) return true;
  const std::string& name = button->GetName();
  for (const stButtonDrive& drive : kButtons) {
    if (name != drive.button) continue;
    SetDirection(drive.vertical, drive.verticalDirection);
    SetDirection(drive.horizontal, drive.horizontalDirection);
    break;
  }
  return true;
}

bool cMinigameCrossedChains::MouseUp(enEventType, cObject*) {
  // All driven chains stop, whichever button was released, before the test reads their offsets.
  StopChains();
  if (CheckChains()) CompleteByHand();
  return true;
}

bool cMinigameCrossedChains::CheckChains() {
  inPlace.resize(chains.size(), false);
  bool all = true;
  for (size_t i = 0; i < chains.size(); ++i) {
    cGraphics* tested = chains[i] ? chains[i]->GetGraphics(0) : nullptr;
    // A missing chain is never in place: the puzzle cannot be solved around a content error.
    inPlace[i] = tested && i < targets.size() &&
                 IsOffsetInWindow(tested->GetUVOffset(), targets[i], tolerance);
    all = all && inPlace[i];
  }
  for (const auto& pair : kPairs) {
    // The second index of each pair is the larger, so checking it against the size covers the
    // first as well. If chain 0 is in place and chain 2 is not, both hear OnFail.
    const bool both = pair[1] < inPlace.size() && inPlace[pair[0]] && inPlace[pair[1]];
    const int event = both ? OnSuccess : OnFail;
    FireOnChain(pair[0], event);
    FireOnChain(pair[1], event);
  }
  return all;
}

// CompleteChains ignores its event argument, so the number passed here has no effect.
void cMinigameCrossedChains::CompleteByHand() { CompleteChains(enEventType(42), nullptr); }

void cMinigameCrossedChains::CompleteChains(enEventType, cObject* sender) { Complete(sender); }

void cMinigameCrossedChains::ShowSolved() {
  // Stopping comes first, or the running scroll would carry the chains off the targets set below.
  StopChains();
  // Inside the window is not yet between the brackets (a window's half-width is some thirty
  // pixels of a chain): the solved picture shows every red link home.
  // The check that found every chain in place has told each of its success already.
  const bool told = !inPlace.empty() && std::all_of(inPlace.begin(), inPlace.end(),
                                                    [](bool in) { return in; });
  for (size_t i = 0; i < chains.size(); ++i) {
    if (!chains[i]) continue;
    // A chain that passed at 0.45 for a target of 0.5 is moved the remaining 0.05 here. After a
    // completion by command the jump can be of any length.
    if (i < targets.size()) SetOffset(i, targets[i]);
    if (cGraphics* second = chains[i]->GetGraphics(1)) second->SetVisible(true, 0.2f);
    if (!told) FireOnChain(i, OnSuccess);
  }
}

// Goes back to the settings' starts, even in a game resumed from saved offsets. OnFail goes to
// each chain directly, so chains outside the crossing pairs hear it too.
bool cMinigameCrossedChains::ClickOnReset(enEventType, cObject*) {
  for (size_t i = 0; i < chains.size(); ++i) {
    if (i < starts.size()) SetOffset(i, starts[i]);
    FireOnChain(i, OnFail);
  }
  return true;
}

// Completes without testing the chains; ShowSolved then lays them on their targets. When another
// state is current nothing happens, yet the result is still true.
bool cMinigameCrossedChains::CompleteMinigame(enEventType event, cObject* sender) {
  if (auto* state = Current<cMinigameCrossedChains>()) state->CompleteChains(event, sender);
  return true;
}

bool cMinigameCrossedChains::ResetMinigame(enEventType event, cObject* sender) {
  if (auto* state = Current<cMinigameCrossedChains>()) state->ClickOnReset(event, sender);
  return true;
}
