#include "minigames/clocks/minigame_clocks.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

constexpr const char* kSkipName = "minigame_skip";

// In the active root; a GUI window over the location (a started game shows the mini-game's
// panel on entry) does not hide the location's objects.
cObject* FindIn(cGameController* c, const std::string& name) {
  if (!c || name.empty()) return nullptr;
  cObject* found = nullptr;
  if (cObject* root = c->GetActiveRoot()) found = root->FindChild(name, true);
  cObject* location = c->GetCurrentLocationRoot();
  if (!found && location) found = location->FindChild(name, true);
  return found;
}

void Fire(cObject* object, int event) {
  if (object) object->OnEvent(event, false);
}

std::string Key(const char* format, int index) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, index);
  return buffer;
}

}  // namespace

cMinigameClocks::cMinigameClocks() : cMinigameState(kStateMinigameClocks) {
  RegisterHandler("CompleteMinigame", CompleteMinigame);
  BindCommand("ClickOnBlock", &cMinigameClocks::ClickOnBlock);
  BindCommand("ClickOnAreaUp", &cMinigameClocks::ClickOnAreaUp);
  BindCommand("NextTransform", &cMinigameClocks::NextTransform);
  BindCommand("ClickOnAreaDown", &cMinigameClocks::ClickOnAreaDown);
  RegisterHandler("ResetMinigame", ResetMinigame);
  // The skip sender is remembered until the run ends; it may go before that.
  WatchObjectPointer(&skipObject);
}

cMinigameClocks::~cMinigameClocks() { UnwatchObjectPointer(&skipObject); }

// ---- links ----

std::vector<TVec2> cMinigameClocks::ParsePoints(const std::string& text) {
  std::vector<TVec2> points;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(';', start);
    if (end == std::string::npos) end = text.size();
    const std::string piece = text.substr(start, end - start);
    const size_t comma = piece.find(',');
    if (comma != std::string::npos) {
      const char* second = piece.c_str() + comma + 1;
      char* stop = nullptr;
      const long y = std::strtol(second, &stop, 10);
      if (stop != second) {
        const long x = std::strtol(piece.c_str(), nullptr, 10);
        points.emplace_back(float(x), float(y));
      }
    }
    start = end + 1;
  }
  return points;
}

void cMinigameClocks::FillLink(stClocksLink& link, const std::vector<TVec2>& points, int half) {
  link.forwardFull = points;
  link.backwardFull.assign(points.rbegin(), points.rend());
  link.forwardFirst.clear();
  link.forwardSecond.clear();
  link.backwardFirst.clear();
  link.backwardSecond.clear();
  const int n = int(points.size());
  if (n == 0) return;
  const int h = std::clamp(half, 0, n - 1);
  for (int i = 0; i <= h; ++i) link.forwardFirst.push_back(points[i]);
  for (int i = h + 1; i < n; ++i) link.forwardSecond.push_back(points[i]);
  for (int i = n - 1; i >= h; --i) link.backwardFirst.push_back(points[i]);
  for (int i = h - 1; i >= 0; --i) link.backwardSecond.push_back(points[i]);
}

int cMinigameClocks::FindLinkByBegin(const tClocksBlock& block, int port) {
  for (size_t i = 0; i < block.size(); ++i)
    if (block[i].begin == port) return int(i);
  return -1;
}

int cMinigameClocks::FindLinkByEnd(const tClocksBlock& block, int port) {
  for (size_t i = 0; i < block.size(); ++i)
    if (block[i].end == port) return int(i);
  return -1;
}

bool cMinigameClocks::IsMarker(const TVec2& entry) {
  return entry.x == kClocksMarker || entry.x == -kClocksMarker;
}

const tClocksBlock* cMinigameClocks::GetCurrentBlock(int container) const {
  if (container < 0 || container >= int(containers.size())) return nullptr;
  const stClocksContainer& c = containers[container];
  if (c.currentBlock < 0 || c.currentBlock >= int(c.blocks.size())) return nullptr;
  return &c.blocks[c.currentBlock];
}

const stClocksLink* cMinigameClocks::GetCurrentLink(int container) const {
  const tClocksBlock* block = GetCurrentBlock(container);
  if (!block) return nullptr;
  const int link = containers[container].currentLink;
  if (link < 0 || link >= int(block->size())) return nullptr;
  return &(*block)[link];
}

// ---- settings ----

bool cMinigameClocks::OnFirstEntry() {
  cGameController* c = GetController();
  TiXmlNode* node = FindSettingsNode();
  if (node) {
    containers.clear();
    if (stored.empty()) path.clear();
    std::string movedName;
    XmlGetString(node, "moved_object", movedName);
    XmlGetFloat(node, "move_time", moveTime);
    XmlGetFloat(node, "skip_speed_coef", skipSpeed);
    movedObject = FindIn(c, movedName);
    Fire(movedObject, OnFail);
    XmlForEachChild(node, "block_container", [this, c](TiXmlNode* element) {
      ReadContainer(element, c);
      return true;
    });
    if (!stored.empty()) {
      for (stClocksContainer& container : containers) {
        const std::string name = container.block ? container.block->GetName() : std::string();
        auto it = std::find_if(stored.begin(), stored.end(),
                               [&name](const stClocksStoredContainer& s) { return s.name == name; });
        if (it == stored.end()) continue;
        // Indices from a save of another board are not taken over.
        if (it->block >= 0 && it->block < int(container.blocks.size()))
          container.currentBlock = it->block;
        const int links = container.currentBlock >= 0 &&
                                  container.currentBlock < int(container.blocks.size())
                              ? int(container.blocks[container.currentBlock].size())
                              : 0;
        if (it->link >= 0 && it->link < links) container.currentLink = it->link;
        stored.erase(it);
      }
      stored.clear();
      if (currentContainer < 0 || currentContainer >= int(containers.size())) {
        RO50::pfWriteDbg("%s: saved current_block %d not in 0..%d; the marker starts at 0\n",
                         GetName(), currentContainer, int(containers.size()) - 1);
        currentContainer = 0;
        path.clear();
      }
      if (!path.empty() && !complete) {
        // A move saved half-way goes on from where it was.
        Fire(movedObject, OnSuccess);
        pathPosition = std::max(pathPosition, 0);
        MoveOn();
      }
    }
  }
  return true;
}

void cMinigameClocks::ReadContainer(TiXmlNode* element, cGameController* c) {
  stClocksContainer container;
  std::string blockName, upName, downName;
  XmlGetString(element, "block_obj", blockName);
  XmlGetBool(element, "locked", container.locked);
  XmlGetInt(element, "skip_num", container.skipBlock);
  XmlGetString(element, "area_up", upName);
  XmlGetString(element, "area_down", downName);
  container.block = FindIn(c, blockName);
  container.areaUp = FindIn(c, upName);
  container.areaDown = FindIn(c, downName);
  XmlForEachChild(element, "block", [&container](TiXmlNode* blockElement) {
    tClocksBlock& block = container.blocks.emplace_back();
    XmlForEachChild(blockElement, "link", [&block](TiXmlNode* linkElement) {
      stClocksLink& link = block.emplace_back();
      XmlGetInt(linkElement, "begin", link.begin);
      XmlGetInt(linkElement, "end", link.end);
      std::string points;
      XmlGetString(linkElement, "full_transform", points);
      int half = 0;
      XmlGetInt(linkElement, "half_transform_num", half);
      FillLink(link, ParsePoints(points), half);
      return true;
    });
    return true;
  });
  containers.push_back(std::move(container));
}

// ---- arrows ----

bool cMinigameClocks::ClickOnAreaUp(enEventType, cObject* sender) {
  if (!sender || complete) return true;
  for (stClocksContainer& c : containers) {
    if (c.areaUp != sender) continue;
    if (!c.blocks.empty())
      c.currentBlock = c.currentBlock + 1 >= int(c.blocks.size()) ? 0 : c.currentBlock + 1;
    break;
  }
  return true;
}

bool cMinigameClocks::ClickOnAreaDown(enEventType, cObject* sender) {
  if (!sender || complete) return true;
  for (stClocksContainer& c : containers) {
    if (c.areaDown != sender) continue;
    if (!c.blocks.empty())
      c.currentBlock = c.currentBlock <= 0 ? int(c.blocks.size()) - 1 : c.currentBlock - 1;
    break;
  }
  return true;
}

void cMinigameClocks::SetArrows(int container, bool enabled) {
  if (container < 0 || container >= int(containers.size())) return;
  stClocksContainer& c = containers[container];
  if (c.locked) return;
  if (c.areaDown) c.areaDown->SetEnabled(enabled, false);
  if (c.areaUp) c.areaUp->SetEnabled(enabled, false);
}

// ---- the path ----

void cMinigameClocks::AppendLinkPath(int container, int link, bool full, bool backward,
                                     bool firstHalf) {
  const tClocksBlock* block = GetCurrentBlock(container);
  if (!block || link < 0 || link >= int(block->size())) return;
  const stClocksLink& l = (*block)[link];
  const std::vector<TVec2>* points;
  if (full)
    points = backward ? &l.backwardFull : &l.forwardFull;
  else if (firstHalf)
    points = backward ? &l.backwardFirst : &l.forwardFirst;
  else
    points = backward ? &l.backwardSecond : &l.forwardSecond;
  path.insert(path.end(), points->begin(), points->end());
}

void cMinigameClocks::BuildPath(int target, bool backward) {
  const int s = currentContainer;
  const int count = int(containers.size());
  if (target == s || target < 0 || target >= count) return;
  const stClocksLink* current = GetCurrentLink(s);
  if (!current) return;
  stClocksLink L = *current;
  const int ownLinks = int(GetCurrentBlock(s)->size());
  const int step = backward ? -1 : 1;
  for (int i = s + step; backward ? i >= target : i <= target; i += step) {
    const tClocksBlock* block = GetCurrentBlock(i);
    const int port = backward ? L.begin - 3 : L.end + 3;
    const int l = !block ? -1 : backward ? FindLinkByEnd(*block, port) : FindLinkByBegin(*block, port);
    if (l < 0) break;
    if (path.empty()) {
      // The way out of s is the link of the index found next door; content gives connecting
      // links one index in neighbouring blocks. Past s's links, the link it stands on.
      AppendLinkPath(s, l < ownLinks ? l : containers[s].currentLink, false, backward, false);
      path.emplace_back(backward ? -kClocksMarker : kClocksMarker, float(backward ? s - 1 : s));
    }
    L = (*block)[l];
    if (i == target) {
      AppendLinkPath(i, l, false, backward, true);
      currentContainer = i;
      containers[i].currentLink = l;
      break;
    }
    const tClocksBlock* next = GetCurrentBlock(i + step);
    const int nextPort = backward ? L.begin - 3 : L.end + 3;
    const bool goesOn = next && (backward ? FindLinkByEnd(*next, nextPort)
                                          : FindLinkByBegin(*next, nextPort)) >= 0;
    if (goesOn) {
      AppendLinkPath(i, l, true, backward, false);
      path.emplace_back(backward ? -kClocksMarker : kClocksMarker, float(backward ? i - 1 : i));
    } else {
      AppendLinkPath(i, l, false, backward, true);
    }
    currentContainer = i;
    containers[i].currentLink = l;
  }
}

void cMinigameClocks::FireMarker(const TVec2& marker) {
  const int k = int(marker.y);
  if (k < 0 || k >= int(containers.size())) return;
  Fire(containers[k].block, marker.x > 0 ? OnSuccess : OnFail);
}

void cMinigameClocks::MoveOn() {
  if (pathPosition >= 0 && pathPosition < int(path.size()) && IsMarker(path[pathPosition])) {
    FireMarker(path[pathPosition]);
    ++pathPosition;
  }
  if (pathPosition < 0 || pathPosition >= int(path.size())) {
    // A path that ends on a marker (or a position past a loaded path) has arrived.
    pathPosition = int(path.size()) - 1;
    Arrive();
    return;
  }
  if (movedObject)
    movedObject->AnimateChannel(1, moveTime, false, false, false, path[pathPosition]);
}

void cMinigameClocks::Arrive() {
  Fire(movedObject, OnFail);
  if (!containers.empty() && currentContainer == int(containers.size()) - 1)
    Complete(skipObject);
}

bool cMinigameClocks::ClickOnBlock(enEventType, cObject* sender) {
  if (!sender || complete) return true;
  int target = -1;
  for (size_t i = 0; i < containers.size(); ++i)
    if (containers[i].block == sender) {
      target = int(i);
      break;
    }
  if (target < 0) return true;
  const int previous = currentContainer;
  path.clear();
  BuildPath(target, target < previous);
  pathPosition = 0;
  if (path.empty()) {
    Fire(movedObject, OnDrop);
    return true;
  }
  SetArrows(currentContainer, false);
  SetArrows(previous, true);
  Fire(movedObject, OnSuccess);
  MoveOn();
  return true;
}

bool cMinigameClocks::NextTransform(enEventType, cObject*) {
  if (path.empty()) return true;
  if (pathPosition < int(path.size()) - 1) {
    ++pathPosition;
    MoveOn();
  } else {
    Arrive();
  }
  return true;
}

// ---- skip, reset, completion ----

void cMinigameClocks::StartSkipRun() {
  if (skipSpeed > 0) moveTime /= skipSpeed;
  currentContainer = 0;
  Fire(movedObject, OnReset);
  path.clear();
  pathPosition = 0;
  for (stClocksContainer& c : containers) {
    Fire(c.block, OnFail);
    Fire(c.block, OnDrop);
    if (c.skipBlock >= 0 && c.skipBlock < int(c.blocks.size())) c.currentBlock = c.skipBlock;
  }
  if (!containers.empty()) Fire(containers.back().block, OnSuccess);
}

void cMinigameClocks::ShowSolved() {
  path.clear();
  pathPosition = 0;
  if (containers.empty()) return;
  for (stClocksContainer& c : containers) {
    if (c.skipBlock >= 0 && c.skipBlock < int(c.blocks.size())) c.currentBlock = c.skipBlock;
    Fire(c.block, OnDrop);
    // The content's arrows turn its pictures themselves: closed, they take no click.
    if (c.areaUp) c.areaUp->SetEnabled(false, false);
    if (c.areaDown) c.areaDown->SetEnabled(false, false);
  }
  // The way through the solution, link by link, as a run from the first case takes it.
  const tClocksBlock* block = GetCurrentBlock(0);
  if (!block || block->empty()) return;
  containers[0].currentLink = 0;
  const stClocksLink* last = &(*block)[0];
  int reached = 0;
  for (int i = 1; i < int(containers.size()); ++i) {
    const tClocksBlock* next = GetCurrentBlock(i);
    const int l = next ? FindLinkByBegin(*next, last->end + 3) : -1;
    if (l < 0) break;
    containers[i].currentLink = l;
    last = &(*next)[l];
    reached = i;
  }
  currentContainer = reached;
  if (movedObject && !last->forwardFirst.empty()) movedObject->SetPosition(last->forwardFirst.back());
}

bool cMinigameClocks::CompleteMinigame(enEventType event, cObject* sender) {
  auto* game = Current<cMinigameClocks>();
  if (!game) return cMinigameState::CompleteMinigame(event, sender);
  if (sender && sender->GetName() == kSkipName) {
    game->StartSkipRun();
    game->skipObject = sender;
    return true;
  }
  game->Complete(game->skipObject ? game->skipObject : sender);
  return true;
}

void cMinigameClocks::ResetContainers() {
  currentContainer = 0;
  // The way being walked belongs to the old board: the segment ends that follow (the
  // content's own move back among them) must not walk on along it.
  path.clear();
  pathPosition = 0;
  Fire(movedObject, OnReset);
  for (stClocksContainer& c : containers) {
    Fire(c.block, OnReset);
    c.currentBlock = 0;
    c.currentLink = 0;
  }
}

bool cMinigameClocks::ResetMinigame(enEventType event, cObject* sender) {
  if (auto* game = Current<cMinigameClocks>()) game->ResetContainers();
  return cMinigameState::ResetMinigame(event, sender);
}

void cMinigameClocks::Reset() {
  containers.clear();
  path.clear();
  pathPosition = 0;
  stored.clear();
  skipObject = nullptr;
  currentContainer = 0;
  cMinigameState::Reset();
}

// ---- saves ----

void cMinigameClocks::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  bag.SetBool("mg_clocks", true);
  for (size_t i = 0; i < containers.size(); ++i) {
    const stClocksContainer& c = containers[i];
    const int n = int(i);
    bag.SetString(Key("block_container_%d.Name", n), c.block ? c.block->GetName() : std::string());
    bag.SetInt(Key("block_container_%d.Link", n), c.currentLink);
    bag.SetInt(Key("block_container_%d.Block", n), c.currentBlock);
  }
  bag.SetInt("block_count", int(containers.size()));
  bag.SetInt("current_block", currentContainer);
  for (size_t i = 0; i < path.size(); ++i) {
    bag.SetFloat(Key("transform_%d.Posx", int(i)), path[i].x);
    bag.SetFloat(Key("transform_%d.Posy", int(i)), path[i].y);
  }
  bag.SetInt("transform_num", pathPosition);
  bag.SetInt("transforms_count", int(path.size()));
}

void cMinigameClocks::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  // Indices from a save of another board are not taken over at the entry: any number reads.
  layout.Bool("mg_clocks")
      .Int("block_count", 0, INT32_MAX)
      .Int("current_block", INT32_MIN, INT32_MAX)
      .Int("transforms_count", 0, INT32_MAX)
      .Int("transform_num", INT32_MIN, INT32_MAX)
      .Text("block_container_#.Name")
      .Below("block_count")
      .Int("block_container_#.Link", INT32_MIN, INT32_MAX)
      .Below("block_count")
      .Int("block_container_#.Block", INT32_MIN, INT32_MAX)
      .Below("block_count")
      .Float("transform_#.Posx")
      .Below("transforms_count")
      .Float("transform_#.Posy")
      .Below("transforms_count");
}

void cMinigameClocks::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  bool ours = false;
  if (!bag.GetBool("mg_clocks", ours) || !ours) return;
  // No count can be larger than the keys the bag holds.
  int count = 0;
  bag.GetInt("block_count", count);
  count = std::min(count, bag.GetCount());
  stored.clear();
  for (int i = 0; i < count; ++i) {
    stClocksStoredContainer entry;
    bag.GetString(Key("block_container_%d.Name", i), entry.name);
    bag.GetInt(Key("block_container_%d.Link", i), entry.link);
    bag.GetInt(Key("block_container_%d.Block", i), entry.block);
    stored.push_back(entry);
  }
  bag.GetInt("current_block", currentContainer);
  int points = 0;
  bag.GetInt("transforms_count", points);
  points = std::min(points, bag.GetCount());
  path.clear();
  for (int i = 0; i < points; ++i) {
    TVec2 p(0, 0);
    bag.GetFloat(Key("transform_%d.Posx", i), p.x);
    bag.GetFloat(Key("transform_%d.Posy", i), p.y);
    path.push_back(p);
  }
  bag.GetInt("transform_num", pathPosition);
}
