// cExitPictures: the pictures of the current location's exits, made ready in its idle frames.
#include "game/exit_pictures.h"

#include <algorithm>
#include <utility>

#include "game/location_info.h"
#include "media/video_stream.h"
#include "platform/framework/texture.h"
#include "scene/event.h"
#include "scene/object.h"
#include "scene/object_file_pictures.h"
#include "script/script_action.h"
#include "script/script_block.h"

namespace {

void AddGotoTargets(const std::vector<cScriptAction*>& actions, const std::string& previous,
                    std::vector<std::string>& ids) {
  for (const cScriptAction* a : actions) {
    if (!a || a->type != kActionGotoLocation) continue;
    const std::string id = a->location == "$prev_location" ? previous : a->location;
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

void AddObjectGotoTargets(const cObject& o, const std::string& previous,
                          std::vector<std::string>& ids) {
  // The cheat keys' handlers do nothing in play.
  for (int type = 0; type < OnCheat; ++type) {
    const std::shared_ptr<cEvent> ev = o.GetEvent(type);
    if (!ev) continue;
    AddGotoTargets(ev->actions, previous, ids);
    for (const cScriptBlock* b : ev->blocks) AddBlockGotoTargets(b, previous, ids);
  }
  for (size_t i = 0; i < o.GetChildCount(); ++i)
    if (const cObject* child = o.GetChild(i)) AddObjectGotoTargets(*child, previous, ids);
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

void PrefetchLocationPictures(const cLocationInfo& info, bool videos) {
  if (info.root) PrefetchTreeMedia(*info.root, videos);
  RO50::TTexture::PrefetchFrom(
      [source = info.source, folder = info.folder] { return ObjectFilePictures(source, folder); });
}

std::vector<std::string> cExitPictures::ExitsOf(const cObject& root, const std::string& previous) {
  std::vector<std::string> ids;
  AddObjectGotoTargets(root, previous, ids);
  return ids;
}

void cExitPictures::Enter(std::vector<std::string> exits) {
  m_exits = std::move(exits);
  for (auto it = m_ready.begin(); it != m_ready.end();) {
    if (std::find(m_exits.begin(), m_exits.end(), it->first) == m_exits.end())
      it = m_ready.erase(it);
    else
      ++it;
  }
  // The switch gave up or took over what the decoder gathered.
  m_gathering.clear();
}

void cExitPictures::Step(const std::map<std::string, cLocationInfo>& locations, double budgetMs) {
  if (RO50::TTexture::DecodeWorkers() == 0 || !m_switchId.empty()) return;
  if (m_gathering.empty()) {
    for (const std::string& id : m_exits) {
      if (m_ready.count(id)) continue;
      auto info = locations.find(id);
      if (info == locations.end()) {
        m_ready[id];  // nothing to make
        continue;
      }
      // The decoder's set was the last switch's, taken or released: it is empty now.
      PrefetchLocationPictures(info->second, false);
      m_gathering = id;
      break;
    }
    if (m_gathering.empty()) return;
  }
  if (!RO50::TTexture::PrefetchStep(budgetMs)) return;
  m_ready[m_gathering] = RO50::TTexture::TakePrefetched();
  m_gathering.clear();
}

bool cExitPictures::Ready() const {
  if (RO50::TTexture::DecodeWorkers() == 0) return true;
  if (!m_gathering.empty()) return false;
  return std::all_of(m_exits.begin(), m_exits.end(),
                     [&](const std::string& id) { return m_ready.count(id) != 0; });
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
    return true;
  }
  if (m_gathering == id) {
    // The decoder goes on gathering, now for the switch.
    m_switchId = id;
    m_gathering.clear();
    return true;
  }
  m_gathering.clear();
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
  m_exits.clear();
  m_ready.clear();
  m_switchPictures.clear();
  m_switchId.clear();
  m_switchWasReady = false;
}
