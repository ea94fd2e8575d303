#include "minigames/base/custom_mg_state.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/application.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "minigames/base/minigame_state.h"
#include "platform/framework/debug.h"
#include "platform/framework/prefs_db.h"
#include "states/state_services.h"

using RO50::pfWriteDbg;

namespace {
const char* const kHostName = "custom_mg_state";

bool SaveOrLoadInProgress() {
  const cGameController* c = gApplication->gameController;
  return c && c->saveInProgress;
}

std::string Indexed(const char* stem, int i) { return stem + std::to_string(i); }

// The id of the registered state whose fixed name is templateName; kStateNone when none.
// Looked up without the host's own name step, which would select (and enter) instances as a
// side effect; the host itself is found by its fixed name only.
int TemplateStateId(const std::string& templateName) {
  if (templateName.empty()) return kStateNone;
  for (int id = 0; id < kGameStateCount; ++id) {
    if (id == kStateCustomMinigame) {
      if (templateName == kHostName) return id;
      continue;
    }
    const cGameState* state = GetGameState(id);
    const char* stateName = state ? state->GetName() : nullptr;
    if (stateName && templateName == stateName) return id;
  }
  return kStateNone;
}

// A new instance of the mini-game id (16..34), null when the factory gives nothing that is a
// mini-game state.
std::unique_ptr<cMinigameState> MakeMinigame(int id) {
  if (id < kStateMinigameStones || id > kStateMinigameDots) return nullptr;
  const tGameStateFactory factory = GetStateFactory(id);
  cGameState* made = factory ? factory() : nullptr;
  if (auto* minigame = dynamic_cast<cMinigameState*>(made))
    return std::unique_ptr<cMinigameState>(minigame);
  delete made;
  return nullptr;
}
}  // namespace

cCustomMGState::cCustomMGState() = default;

cCustomMGState::~cCustomMGState() {
  ClearCommands();
  DestroyInstances();
}

const char* cCustomMGState::GetName() const {
  if (SaveOrLoadInProgress() || !m_selected) return kHostName;
  return m_selected->GetName();
}

void cCustomMGState::Enter() {
  cGameState::Enter();
  if (m_selected) m_selected->Enter();
}

void cCustomMGState::Leave() {
  if (active && m_selected) m_selected->Leave();
  active = false;
}

void cCustomMGState::Draw() {
  if (m_selected) m_selected->Draw();
}

void cCustomMGState::Update(float dt) {
  if (lockDepth <= 0 && m_selected) {
    m_selected->Update(dt);
    return;
  }
  iStateServices& services = StateServices();
  services.UpdateGui(dt);
  services.UpdateController(dt);
}

void cCustomMGState::SaveState(cPropertyBag& bag) {
  // An instance whose settings turn saving off leaves no trace: not in the list, no section
  // of its own, not the current one. A load then starts it afresh, as the author asked.
  std::vector<std::pair<const std::string*, cMinigameState*>> saved;
  for (const auto& [key, instance] : m_instances)
    if (instance->IsSavingEnabled()) saved.emplace_back(&key, instance.get());
  bag.SetInt("custom_mg_cnt", int32_t(saved.size()));
  if (m_selected && m_selected->IsSavingEnabled())
    bag.SetString("custom_current", m_selected->name);
  int i = 0;
  for (const auto& [key, instance] : saved) {
    bag.SetString(Indexed("name_", i), *key);
    bag.SetInt(Indexed("type_", i), instance->GetStateId());
    ++i;
  }
  for (const auto& [key, instance] : saved) {
    cPropertyBag own;
    instance->SaveState(own);
    gApplication->profiles.SavePropertyBag(*key, &own);
  }
  // Only a section the record holds: a replay's instance, say, never had one there.
  const RO50::TPrefsDB* db = gApplication->profiles.GetDB();
  for (const std::string& key : std::exchange(m_letGo, {}))
    if (!m_instances.count(key) && db && db->GetInt(key + "_size", 0, RO50::TPrefsDB::kCurrent) > 0)
      gApplication->profiles.SavePropertyBag(key, nullptr);
}

void cCustomMGState::DescribeSavedState(cSavedLayout& layout) const {
  std::vector<int32_t> types{kStateNone};
  for (int32_t id = kStateMinigameStones; id <= kStateMinigameDots; ++id) types.push_back(id);
  layout.Int("custom_mg_cnt", 0, INT32_MAX)
      .Text("custom_current")
      .Text("name_#")
      .Below("custom_mg_cnt")
      .IntOf("type_#", types)
      .Below("custom_mg_cnt");
  layout.Rule([](const cPropertyBag& bag) {
    // Only a saved instance is ever the current one.
    std::string current, name;
    if (!bag.GetString("custom_current", current) || current.empty()) return std::string();
    for (int32_t i = 0; bag.GetString(Indexed("name_", i), name); ++i)
      if (name == current) return std::string();
    return "custom_current '" + current + "' names no saved instance";
  });
}

bool cCustomMGState::DescribeOwnedSection(const std::string& section,
                                          const tSavedRecord& record,
                                          cSavedLayout& layout) const {
  for (const std::string& host : {std::string(kHostName), std::string(kHostName) + "_ce"}) {
    cPropertyBag list;
    if (!record(host, list)) continue;
    std::string name;
    for (int32_t i = 0; list.GetString(Indexed("name_", i), name); ++i) {
      if (name != section) continue;
      int32_t type = kStateNone;
      list.GetInt(Indexed("type_", i), type);
      // The instance the host holds of that name, else one made as the load makes it.
      if (const auto held = m_instances.find(section);
          held != m_instances.end() && held->second->GetStateId() == type) {
        held->second->DescribeSavedState(layout);
        return true;
      }
      std::unique_ptr<cMinigameState> instance = MakeMinigame(type);
      if (!instance) instance = std::make_unique<cMinigameState>();
      instance->name = section;
      instance->DescribeSavedState(layout);
      return true;
    }
  }
  return false;
}

void cCustomMGState::LoadState(cPropertyBag& bag) {
  int32_t count = 0;
  std::string current;
  bag.GetInt("custom_mg_cnt", count);
  bag.GetString("custom_current", current);
  ClearCommands();
  m_selected = nullptr;
  DestroyInstances();

  // Each name with the type saved under the same index. A damaged count can be huge: the
  // list ends at the first index with no name.
  std::map<std::string, int32_t> saved;
  for (int32_t i = 0; i < count; ++i) {
    std::string key;
    if (!bag.GetString(Indexed("name_", i), key)) break;
    int32_t type = kStateNone;
    bag.GetInt(Indexed("type_", i), type);
    saved.emplace(key, type);
  }

  for (const auto& [key, type] : saved) {
    std::unique_ptr<cMinigameState> instance = MakeMinigame(type);
    if (!instance) {
      if (type != kStateNone)
        pfWriteDbg("custom_mg_state: instance '%s' has saved type %d, no mini-game state; "
                   "loading it as a plain mini-game\n",
                   key.c_str(), int(type));
      instance = std::make_unique<cMinigameState>();
    }
    cPropertyBag own;
    // A missing section: the empty bag.
    gApplication->profiles.LoadPropertyBag(key, &own, "mini-games");
    instance->LoadState(own);
    instance->name = key;
    // Read now, not at its first entry: an instance never entered again is saved or not
    // as its settings say.
    instance->ReadSavingEnabled();
    cMinigameState* loaded = instance.get();
    m_instances[key] = std::move(instance);
    if (key == current) {
      m_selected = loaded;
      CopySelectedCommands();
    }
  }
  // The selected board is one of the saved instances; a name of none selects nothing, and
  // the next selection starts as the content says.
  if (!current.empty() && !m_selected)
    pfWriteDbg("custom_mg_state: section '%s': custom_current '%s' names no saved instance; "
               "nothing is selected\n", bag.GetSection().c_str(), current.c_str());
}

void cCustomMGState::Reset() {
  ClearCommands();
  if (m_selected) {
    m_selected->Reset();
    ClearCommands();
  }
  m_selected = nullptr;
  DestroyInstances();
}

bool cCustomMGState::IsSavingEnabled() const {
  return m_selected ? m_selected->IsSavingEnabled() : true;
}

bool cCustomMGState::NeedsExitStep() const {
  return m_selected ? m_selected->NeedsExitStep() : false;
}

bool cCustomMGState::CallHandler(const std::string& name, enEventType event, cObject* target,
                                 const char* text) {
  if (m_selected && m_selected->CallHandler(name, event, target, text)) return true;
  return cGameState::CallHandler(name, event, target, text);
}

bool cCustomMGState::CallLocalCallback(const std::string& name, enEventType event,
                                       cObject* target, const char* text) {
  if (m_selected && m_selected->CallLocalCallback(name, event, target, text)) return true;
  auto it = m_borrowedCallbacks.find(name);
  if (it == m_borrowedCallbacks.end()) return false;
  if (text) commandText = text;
  it->second->Invoke(event, target);
  commandText.clear();
  return true;
}

void cCustomMGState::SelectCustomMinigame(const std::string& name,
                                          const std::string& templateName, bool enter) {
  // The instance already selected under that name is entered again.
  if (m_selected && name == m_selected->GetName()) {
    m_selected->Enter();
    return;
  }
  // Another known instance becomes the selected one.
  auto found = m_instances.find(name);
  if (found != m_instances.end()) {
    m_selected = found->second.get();
    CopySelectedCommands();
  } else if (!enter) {
    return;
  } else {
    // A new instance: of the template's mini-game class, else a plain mini-game.
    const int id = TemplateStateId(templateName);
    std::unique_ptr<cMinigameState> instance;
    if (id >= kStateMinigameStones && id <= kStateMinigameDots) {
      instance = MakeMinigame(id);
      if (!instance) {
        pfWriteDbg("CreateMinigame: the factory of '%s' made no mini-game for '%s'\n",
                   templateName.c_str(), name.c_str());
        m_selected = nullptr;
        return;
      }
    } else {
      // Content names only mini-game templates; a template naming another state (the play
      // state, the host itself) gets a plain instance as an unknown one does.
      if (id != kStateNone)
        pfWriteDbg("CreateMinigame: template '%s' of '%s' is no mini-game state; making a "
                   "plain mini-game\n",
                   templateName.c_str(), name.c_str());
      instance = std::make_unique<cMinigameState>();
    }
    m_selected = instance.get();
    CopySelectedCommands();
    instance->name = name;
    m_instances[name] = std::move(instance);
  }
  if (enter) m_selected->Enter();
}

std::map<std::string, cMinigameState*> cCustomMGState::GetInstances() const {
  std::map<std::string, cMinigameState*> copy;
  for (const auto& [key, instance] : m_instances) copy.emplace(key, instance.get());
  return copy;
}

bool cCustomMGState::HasOwnCommand(const std::string& name) const {
  return handlers.count(name) != 0 || m_borrowedCallbacks.count(name) != 0;
}

void cCustomMGState::ClearCommands() {
  handlers.clear();
  m_borrowedCallbacks.clear();
}

void cCustomMGState::CopySelectedCommands() {
  if (!m_selected) return;
  ClearCommands();
  handlers = m_selected->GetHandlers();
  for (const auto& [name, callback] : m_selected->GetCallbacks())
    m_borrowedCallbacks.emplace(name, callback.get());
}

void cCustomMGState::DestroyInstances() {
  for (const auto& [key, instance] : m_instances) m_letGo.insert(key);
  m_instances.clear();
}

cGameState* cCustomMGState::ActiveInstance() { return m_selected; }

bool cCustomMGState::AnswersToName(const std::string& name) {
  SelectCustomMinigame(name, std::string(), false);
  return cGameState::AnswersToName(name);
}

void cCustomMGState::OnDifficultyChanged() {
  for (auto& [name, instance] : m_instances) instance->OnDifficultyChanged();
}
