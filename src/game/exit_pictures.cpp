// cExitPictures: the pictures of the current location's exits, made ready in its idle frames.
#include "game/exit_pictures.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <utility>

#include "app/game_state.h"
#include "app/state_registry.h"
#include "game/location_info.h"
#include "media/video_stream.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_file_pictures.h"
#include "script/script_action.h"
#include "script/script_block.h"
#include "xml/xml_helpers.h"

namespace {

void AddGotoTargets(const std::vector<cScriptAction*>& actions, const std::string& previous,
                    std::vector<std::string>& ids) {
  for (const cScriptAction* a : actions) {
    if (!a || a->type != kActionGotoLocation) continue;
    const std::string id = a->location == "$prev_location" ? previous : a->location.str();
    if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
  }
}

void AddBlockGotoTargets(const cScriptBlock* block, const std::string& previous,
                         std::vector<std::string>& ids) {
  if (!block) return;
  AddGotoTargets(block->actions, previous, ids);
  AddGotoTargets(block->elseActions, previous, ids);
  for (const cScriptBlock* nested : block->nestedBlocks)
    AddBlockGotoTargets(nested, previous, ids);
  for (const cScriptBlock* elif : block->elifBlocks) AddBlockGotoTargets(elif, previous, ids);
}

void AddOwnGotoTargets(const cObject& o, const std::string& previous,
                       std::vector<std::string>& ids) {
  // The cheat keys' handlers do nothing in play.
  for (int type = 0; type < OnCheat; ++type) {
    const std::shared_ptr<cEvent> ev = o.GetEvent(type);
    if (!ev) continue;
    AddGotoTargets(ev->actions, previous, ids);
    for (const cScriptBlock* b : ev->blocks) AddBlockGotoTargets(b, previous, ids);
  }
}

// Each id new to ids is led to by o's own handlers: o is its door.
void AddDoors(cObject& o, const std::string& previous, std::vector<std::string>& ids,
              std::vector<cExitPictures::stDoor>& doors) {
  const size_t known = ids.size();
  AddOwnGotoTargets(o, previous, ids);
  for (size_t i = known; i < ids.size(); ++i) doors.push_back({ids[i], &o});
  for (size_t i = 0; i < o.GetChildCount(); ++i)
    if (cObject* child = o.GetChild(i)) AddDoors(*child, previous, ids, doors);
}

// A budget in mebibytes as text: digits only, at most a tebibyte; nullopt otherwise.
std::optional<uint64_t> MebibytesAsBytes(const std::string& text) {
  if (text.empty() || text.size() > 7 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  const uint64_t mib = std::stoull(text);
  if (mib > (uint64_t(1) << 20)) return std::nullopt;
  return mib << 20;
}

uint64_t PictureBytes(const cExitPictures::tPictures& pictures) {
  uint64_t bytes = 0;
  for (const auto& tex : pictures)
    if (tex) bytes += uint64_t(tex->GetWidth()) * uint64_t(tex->GetHeight()) * 4;
  return bytes;
}

}  // namespace

void PrefetchTreeMedia(const cObject& root, bool videos) {
  std::vector<std::string> names, videoNames;
  root.CollectPictureNames(names, true, videos ? &videoNames : nullptr);
  RO50::TTexture::Prefetch(names);
  for (const std::string& video : videoNames) cVideoStream::OpenAhead(video);
}

void MakeTreeTextsAhead(const cObject& root) {
  std::function<void(const cObject&)> walk = [&](const cObject& o) {
    for (size_t i = 0; i < o.GetGraphicsCount(); ++i)
      if (const cGraphics* g = o.GetGraphics(i); g && g->IsVisible())
        if (RO50::TTextGraphic* text = g->GetTextGraphic()) text->MakeAhead();
    for (size_t i = 0; i < o.GetChildCount(); ++i)
      if (const cObject* child = o.GetChild(i); child && child->IsVisible()) walk(*child);
  };
  walk(root);
}

void PrefetchLocationPictures(const cLocationInfo& info, bool videos, uint64_t maxBytes) {
  // The names are only gathered here: finding their files is the decode worker's work.
  std::vector<std::string> names, videoNames;
  if (info.root) info.root->CollectPictureNames(names, true, videos ? &videoNames : nullptr);
  if (const cGameState* state = GetGameState(info.gameState)) state->CollectEntryPictures(names);
  for (const std::string& video : videoNames) cVideoStream::OpenAhead(video);
  RO50::TTexture::PrefetchFrom(
      [names = std::move(names), source = info.source, folder = info.folder]() mutable {
        for (std::string& name : ObjectFilePictures(source, folder)) names.push_back(std::move(name));
        return std::move(names);
      },
      maxBytes);
}

std::vector<std::string> cExitPictures::ExitsOf(const cObject& root, const std::string& previous) {
  std::vector<std::string> ids;
  std::vector<stDoor> doors;
  // The walk only reads the tree.
  AddDoors(const_cast<cObject&>(root), previous, ids, doors);
  return ids;
}

std::vector<cExitPictures::stDoor> cExitPictures::DoorsOf(cObject& root,
                                                          const std::string& previous) {
  std::vector<std::string> ids;
  std::vector<stDoor> doors;
  AddDoors(root, previous, ids, doors);
  return doors;
}

void cExitPictures::Enter(const std::string& here, std::vector<std::string> exits) {
  // The exits held of the place left are kept while it is one step away.
  std::vector<std::string> kept;
  for (const std::string& place : exits) {
    auto known = m_exitsOf.find(place);
    if (known == m_exitsOf.end()) continue;
    for (const std::string& id : known->second)
      if (id != here && std::find(kept.begin(), kept.end(), id) == kept.end()) kept.push_back(id);
  }
  m_exits = std::move(exits);
  m_exitsOf[here] = m_exits;
  m_first.clear();
  OrderLikeliest();
  m_skipped.clear();
  for (auto it = m_ready.begin(); it != m_ready.end();) {
    const bool exit = std::find(m_exits.begin(), m_exits.end(), it->first) != m_exits.end();
    if (!exit && std::find(kept.begin(), kept.end(), it->first) == kept.end())
      it = m_ready.erase(it);
    else
      ++it;
  }
  // Only the places one step away are remembered.
  for (auto it = m_exitsOf.begin(); it != m_exitsOf.end();) {
    const bool near = it->first == here ||
                      std::find(m_exits.begin(), m_exits.end(), it->first) != m_exits.end();
    it = near ? std::next(it) : m_exitsOf.erase(it);
  }
  // The switch gave up or took over what the decoder gathered.
  m_gathering.clear();
  m_measureLimit.reset();
  m_memoryReturned = false;
  MakeRoom(0, "");
  // What the place left freed goes back with the trim once this place's exits are made (below):
  // a trim here, as the place is entered, returned 5-7 MiB sooner but had the entry frames
  // fault the pages back in (the worst entry frame of the null walk 4.9 -> 21 ms).
}

void cExitPictures::PutFirst(const std::string& id) {
  if (id == m_first) return;
  m_first = id;
  OrderLikeliest();
  // What the budget left out may fit now, in the new order.
  m_skipped.clear();
  // The door the pointer came onto waits for no other exit: what the decoder gathers for a
  // less likely one goes (it is gathered again when its turn comes).
  if (!id.empty() && !m_gathering.empty() && m_gathering != id && !m_ready.count(id)) {
    RO50::TTexture::ReleasePrefetched();
    m_gathering.clear();
    m_measureLimit.reset();
  }
}

void cExitPictures::Point(const std::string& id, int x, int y) {
  const bool still = m_pointerAt && std::abs(x - m_pointerAt->first) <= kStillPixels &&
                     std::abs(y - m_pointerAt->second) <= kStillPixels;
  m_pointerFrames = id == m_pointerOver ? std::min(m_pointerFrames + 1, kDwellFrames) : 1;
  m_pointerOver = id;
  m_pointerAt = {x, y};
  if (still || m_pointerFrames >= kDwellFrames) PutFirst(id);
}

void cExitPictures::ReadBudget(const TiXmlNode* settings) {
  uint64_t budget = kBudgetBytes;
  std::string text;
  if (settings && XmlGetString(settings, "read_ahead_mib", text)) {
    if (const std::optional<uint64_t> bytes = MebibytesAsBytes(text))
      budget = *bytes;
    else
      pfWriteDbg("game settings: game_controller: read_ahead_mib '%s' is not a whole number of "
                 "mebibytes, using %llu\n",
                 text.c_str(), static_cast<unsigned long long>(kBudgetBytes >> 20));
  }
  // A smaller machine lowers it for itself; it never raises what the settings allow.
  if (const char* lower = std::getenv(kBudgetVariable); lower && *lower) {
    if (const std::optional<uint64_t> bytes = MebibytesAsBytes(lower))
      budget = std::min(budget, *bytes);
    else
      pfWriteDbg("%s '%s' is not a whole number of mebibytes, left out\n", kBudgetVariable, lower);
  }
  SetBudget(budget);
}

void cExitPictures::SetBudget(uint64_t bytes) {
  m_budget = bytes;
  m_skipped.clear();
  MakeRoom(0, "");
}

size_t cExitPictures::Rank(const std::string& id) const {
  if (!m_first.empty() && id == m_first) return 0;
  auto exit = std::find(m_exits.begin(), m_exits.end(), id);
  if (exit != m_exits.end()) return 1 + size_t(exit - m_exits.begin());
  return 1 + m_exits.size();  // kept beyond the exits
}

std::string cExitPictures::LeastLikelyHeld() const {
  std::string least;
  for (const auto& [id, pictures] : m_ready)
    if (least.empty() || Rank(id) >= Rank(least)) least = id;
  return least;
}

bool cExitPictures::MakeRoom(uint64_t wanted, const std::string& keep) {
  if (wanted > m_budget) return false;
  while (HeldBytes() + wanted > m_budget) {
    const std::string least = LeastLikelyHeld();
    if (least.empty() || (!keep.empty() && Rank(least) <= Rank(keep))) return false;
    m_ready.erase(least);
    if (std::find(m_exits.begin(), m_exits.end(), least) != m_exits.end())
      m_skipped.insert(least);
  }
  return true;
}

uint64_t cExitPictures::RoomFor(const std::string& id) const {
  uint64_t fixed = PictureBytes(m_switchPictures);
  for (const auto& [held, pictures] : m_ready)
    if (Rank(held) <= Rank(id)) fixed += PictureBytes(pictures);
  return fixed < m_budget ? m_budget - fixed : 0;
}

std::string cExitPictures::Next() {
  for (const std::string& id : m_likeliest) {
    if (m_ready.count(id) || m_skipped.count(id)) continue;
    // A known size makes its room first; an unknown one is measured before anything is
    // decoded, within the room it could have.
    auto size = m_sizes.find(id);
    m_measureLimit.reset();
    if (size == m_sizes.end()) m_measureLimit = RoomFor(id);
    if (m_measureLimit ? *m_measureLimit > 0 : MakeRoom(size->second, id)) return id;
    m_skipped.insert(id);
  }
  m_measureLimit.reset();
  return {};
}

void cExitPictures::Step(const std::map<std::string, cLocationInfo>& locations, double budgetMs) {
  if (RO50::TTexture::DecodeWorkers() == 0 || !m_switchId.empty()) return;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = RO50::pfThreadCpuMs();
  if (m_gathering.empty()) {
    for (std::string id = Next(); !id.empty(); id = Next()) {
      auto info = locations.find(id);
      if (info == locations.end()) {
        m_ready[id];  // nothing to make
        continue;
      }
      // The decoder's set was the last switch's, taken or released: it is empty now.
      PrefetchLocationPictures(info->second, false, m_measureLimit.value_or(UINT64_MAX));
      m_gathering = id;
      break;
    }
  }
  // What finding the exit's pictures took is the step's too.
  const double spent =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  bool gathered =
      !m_gathering.empty() && RO50::TTexture::PrefetchStep(std::max(0.0, budgetMs - spent));
  if (!m_gathering.empty() && m_measureLimit)
    if (const std::optional<uint64_t> found = RO50::TTexture::PrefetchFoundBytes()) {
      // Measured: an exit that does not fit was never decoded; one that does makes its room.
      const uint64_t limit = *m_measureLimit;
      m_measureLimit.reset();
      m_sizes[m_gathering] = *found;
      if (*found > limit || !MakeRoom(*found, m_gathering)) {
        RO50::TTexture::ReleasePrefetched();
        m_skipped.insert(m_gathering);
        m_gathering.clear();
        gathered = false;
      }
    }
  if (gathered) {
    tPictures& pictures = m_ready[m_gathering];
    pictures = RO50::TTexture::TakePrefetched();
    m_sizes[m_gathering] = PictureBytes(pictures);
    m_gathering.clear();
    MakeRoom(0, "");
  }
  // Everything of the place is made: what the place left and the decoding freed goes back.
  if (!m_memoryReturned && Ready()) {
    m_memoryReturned = true;
    RO50::pfReturnFreedMemory();
  }
  m_lastStepMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  m_lastStepCpuMs = RO50::pfThreadCpuMs() - cpuStart;
}

void cExitPictures::OrderLikeliest() {
  m_likeliest.clear();
  if (!m_first.empty()) m_likeliest.push_back(m_first);
  for (const std::string& id : m_exits)
    if (id != m_first) m_likeliest.push_back(id);
}

bool cExitPictures::Settled(const std::string& id) const {
  if (RO50::TTexture::DecodeWorkers() == 0) return true;
  return id != m_gathering && (m_ready.count(id) != 0 || m_skipped.count(id) != 0);
}

bool cExitPictures::Ready() const {
  if (RO50::TTexture::DecodeWorkers() == 0) return true;
  if (!m_gathering.empty()) return false;
  return std::all_of(m_exits.begin(), m_exits.end(), [&](const std::string& id) {
    return m_ready.count(id) != 0 || m_skipped.count(id) != 0;
  });
}

bool cExitPictures::BeginSwitch(const std::string& id) {
  if (m_switchId == id) return true;  // a second request for the same switch
  // Another switch's pictures, gathered or on their way, go.
  if (!m_switchId.empty()) RO50::TTexture::ReleasePrefetched();
  CancelSwitch();
  auto ready = m_ready.find(id);
  if (ready != m_ready.end()) {
    m_switchPictures = std::move(ready->second);
    m_ready.erase(ready);
    m_switchId = id;
    m_switchWasReady = true;
    // What the decoder gathered for another exit goes; that exit starts again after the switch.
    if (!m_gathering.empty()) RO50::TTexture::ReleasePrefetched();
    m_gathering.clear();
    m_measureLimit.reset();
    return true;
  }
  if (m_gathering == id && m_measureLimit) {
    // Still measured against the budget: the switch wants all of it whatever it takes, and
    // what is found or decoded already is not thrown away.
    RO50::TTexture::LiftPrefetchLimit();
    m_measureLimit.reset();
  }
  if (m_gathering == id) {
    // The decoder goes on gathering, now for the switch.
    m_switchId = id;
    m_gathering.clear();
    return true;
  }
  m_gathering.clear();
  m_measureLimit.reset();
  return false;
}

void cExitPictures::CancelSwitch() {
  if (m_switchWasReady) m_ready[m_switchId] = std::move(m_switchPictures);
  m_switchPictures.clear();
  m_switchId.clear();
  m_switchWasReady = false;
}

cExitPictures::tPictures cExitPictures::TakeSwitchPictures() {
  tPictures taken = std::move(m_switchPictures);
  m_switchPictures.clear();
  m_switchId.clear();
  m_switchWasReady = false;
  return taken;
}

uint64_t cExitPictures::HeldBytes() const {
  uint64_t bytes = PictureBytes(m_switchPictures);
  for (const auto& [id, pictures] : m_ready) bytes += PictureBytes(pictures);
  return bytes;
}

void cExitPictures::Clear() {
  if (!m_gathering.empty()) RO50::TTexture::ReleasePrefetched();
  m_gathering.clear();
  m_measureLimit.reset();
  doors.clear();
  doorsRoot = nullptr;
  m_exits.clear();
  m_first.clear();
  m_pointerAt.reset();
  m_pointerOver.clear();
  m_pointerFrames = 0;
  m_likeliest.clear();
  m_exitsOf.clear();
  m_skipped.clear();
  m_ready.clear();
  m_switchPictures.clear();
  m_switchId.clear();
  m_switchWasReady = false;
}
