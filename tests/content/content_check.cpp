#include "content_check.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/application.h"
#include "app/cursors.h"
#include "app/game_state.h"
#include "app/input_manager.h"
#include "app/shell_services.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "media/particles_manager.h"
#include "media/sound_asset.h"
#include "minigames/base/custom_mg_state.h"
#include "minigames/base/minigame_state.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "program/program_neighbours.h"
#include "program/shell_services.h"
#include "scene/bone_animation.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/template_cache.h"
#include "script/event_script.h"
#include "script/script_action.h"
#include "widgets/widgets.h"
#include "xml/xml_helpers.h"

#include "click_overlaps.h"

namespace {

namespace fs = std::filesystem;

// Any registered state may run the command (a file no location owns).
constexpr int kAnyState = -1;

// The key a content file is known by: below "assets/", '/' separated, lower case (the
// resolver finds names in any case).
std::string ContentKey(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  while (path.rfind("./", 0) == 0) path.erase(0, 2);
  std::transform(path.begin(), path.end(), path.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  if (path.rfind("assets/", 0) == 0) path.erase(0, 7);
  return path;
}

std::string Attribute(const TiXmlNode* node, const char* name) {
  std::string value;
  XmlGetString(node, name, value);
  return value;
}

std::string FormatNumber(float value) {
  char text[32];
  snprintf(text, sizeof text, "%g", double(value));
  return text;
}

std::string FileOfNode(const TiXmlNode* node) {
  const TiXmlDocument* doc = node ? node->GetDocument() : nullptr;
  return doc && doc->Value() ? doc->Value() : std::string();
}

// One command call as the loader parsed it.
struct stCommandCall {
  std::string file, object, event, function, stateName;
  // States the list switches to (SetGameState) before this call, locations it goes to (their
  // states), and whether it goes back to the state before (PopGameState: any state).
  std::vector<std::string> switchedTo, wentTo;
  bool popped = false;
  // The state of the location being loaded when the call was parsed; kAnyState outside one.
  int loadingState = kAnyState;
  // The file being loaded (a location's, or a loose object file) when the call was parsed.
  std::string loading;
};

// A CreateMinigame: while its instance runs in the custom host, the commands of the
// location that made it go to that instance.
struct stCreatedMinigame {
  std::string loading, templateName;
};

// The script language with a note of every command call it parses; everything else is the
// real language's own work.
class cRecordingScript : public iEventScript {
 public:
  explicit cRecordingScript(iEventScript& real) : m_real(real) {}

  cScriptAction* ParseAction(stXmlDocument* doc, TiXmlNode* element) override {
    cScriptAction* action = m_real.ParseAction(doc, element);
    if (action) Note(element, *action);
    return action;
  }
  // A block's actions are parsed inside the block; each is read again here, with the same
  // parser, to note its call.
  cScriptBlock* ParseBlock(stXmlDocument* doc, TiXmlNode* element) override {
    cScriptBlock* block = m_real.ParseBlock(doc, element);
    if (block) NoteNested(element);
    return block;
  }
  void DeleteAction(cScriptAction* action) override { m_real.DeleteAction(action); }
  void DeleteBlock(cScriptBlock* block) override { m_real.DeleteBlock(block); }
  int GetActionCode(const cScriptAction* action) override { return m_real.GetActionCode(action); }
  std::string GetInventoryItem(const cScriptAction* action) override {
    return m_real.GetInventoryItem(action);
  }
  const std::vector<cScriptAction*>* GetBlockActions(const cScriptBlock* block,
                                                     bool elseBranch) override {
    return m_real.GetBlockActions(block, elseBranch);
  }
  bool ExecuteActions(cObject* object, const std::vector<cScriptAction*>& actions,
                      int type) override {
    return m_real.ExecuteActions(object, actions, type);
  }
  bool RunScriptBlock(cObject* object, int type, cScriptBlock* block) override {
    return m_real.RunScriptBlock(object, type, block);
  }
  cScriptAction* CloneAction(const cScriptAction* action) override {
    return m_real.CloneAction(action);
  }
  cScriptBlock* CloneBlock(const cScriptBlock* block) override {
    return m_real.CloneBlock(block);
  }

  std::vector<stCommandCall> calls;
  std::vector<stCreatedMinigame> created;
  int loadingState = kAnyState;
  std::string loading;

 private:
  void NoteNested(const TiXmlNode* element) {
    for (const TiXmlNode* child = element->FirstChild(); child; child = child->NextSibling()) {
      if (child->Type() != TiXmlNode::TINYXML_ELEMENT) continue;
      if (std::string(child->Value()) == "action") {
        cScriptAction scratch;
        ::ParseAction(child, scratch);
        Note(child, scratch);
      } else {
        NoteNested(child);
      }
    }
  }

  void Note(const TiXmlNode* element, const cScriptAction& action) {
    if (action.type == kActionCreateMinigame) created.push_back({loading, action.template_name});
    if (action.type != kActionCallFunction || action.function.empty()) return;
    // A file read again (a template a location named, then on its own) keeps the call as the
    // first load saw it, with that location's state.
    const std::string at = FileOfNode(element) + ":" + std::to_string(element->Row()) + ":" +
                           std::to_string(element->Column());
    if (!m_noted.insert(at).second) return;
    stCommandCall call;
    call.loading = loading;
    call.file = FileOfNode(element);
    call.function = action.function;
    call.stateName = action.state;
    call.loadingState = loadingState;
    for (const TiXmlNode* up = element->Parent(); up; up = up->Parent()) {
      const std::string tag = up->Value() ? up->Value() : "";
      if (tag == "event" && call.event.empty()) call.event = Attribute(up, "type");
      if ((tag == "object" || tag == "pause") && call.object.empty()) {
        call.object = Attribute(up, "name");
        if (call.object.empty()) call.object = "(no name)";
      }
    }
    // The lists that run before this call: its own up to it, and those of the blocks around
    // it up to each block.
    for (const TiXmlNode* node = element; node && std::string(node->Value()) != "event";
         node = node->Parent()) {
      for (const TiXmlNode* before = node->PreviousSibling(); before;
           before = before->PreviousSibling()) {
        if (before->Type() != TiXmlNode::TINYXML_ELEMENT ||
            std::string(before->Value()) != "action")
          continue;
        const std::string type = Attribute(before, "type");
        if (type == "SetGameState") call.switchedTo.push_back(Attribute(before, "state"));
        if (type == "GotoLocation") call.wentTo.push_back(Attribute(before, "location"));
        if (type == "PopGameState") call.popped = true;
      }
    }
    calls.push_back(std::move(call));
  }

  iEventScript& m_real;
  std::set<std::string> m_noted;
};

// The templates read while the check runs (the loader's reader takes no context).
std::set<std::string>* gTemplatesRead = nullptr;

bool ReadTemplate(stXmlDocument& doc, const std::string& path) {
  if (gTemplatesRead) gTemplatesRead->insert(ContentKey(path));
  return XmlLoadDocument(doc, path);
}

bool StateKnows(const cGameState* state, const std::string& function) {
  return state && (state->HasHandler(function) || state->HasCallback(function));
}

bool AnyStateKnows(const std::string& function) {
  for (int id = 0; id < kGameStateCount; ++id)
    if (StateKnows(GetGameState(id), function)) return true;
  return false;
}

// The command's state by name; the custom host answers for its selected instance.
cGameState* StateNamed(const std::string& name) {
  cGameState* state = FindStateByName(name);
  if (auto* host = dynamic_cast<cCustomMGState*>(state))
    if (host->GetSelected()) return host->GetSelected();
  return state;
}

class cChecker {
 public:
  std::vector<stContentFinding> Run();

 private:
  // A line met again (a template's line for each object that names it, a file loaded by the
  // game and again by the walk over loose files) is one finding: a line that names its own
  // file counts once, any other once per file.
  void Add(const std::string& file, const std::string& text) {
    const bool namesFile = text.find(".xml") != std::string::npos;
    if (!m_seen.insert(namesFile ? text : file + "\n" + text).second) return;
    m_findings.push_back({file, text});
  }
  // Every debug line written since the last call becomes a finding of file.
  void TakeDebugLines(const std::string& file) {
    const std::string captured = RO50::pfTakeDbgCapture();
    size_t start = 0;
    while (start < captured.size()) {
      size_t end = captured.find('\n', start);
      if (end == std::string::npos) end = captured.size();
      const std::string line = captured.substr(start, end - start);
      if (!line.empty()) Add(file, line);
      start = end + 1;
    }
  }
  void SetUp();
  void TearDown();
  void LoadLocations();
  void LoadPauseScreen();
  void LoadLooseObjectFiles();
  void EnterLocations();
  void CheckSectionName(const std::string& key, const std::string& id, cObject& root);
  void CheckClickOverlaps(const std::string& key, cObject& root, int state);
  void CheckCommands();
  void CheckDefaultSkipTime();

  std::vector<stContentFinding> m_findings;
  std::set<std::string> m_seen;
  // Content keys of the files loaded as whole object trees, and the state each location's
  // file (and its folder) belongs to.
  std::set<std::string> m_loadedFiles;
  std::map<std::string, int> m_fileStates;
  // Files read as templates: checked where they are used, with the texts their users put in.
  std::set<std::string> m_templates;
  TemplateReader m_previousReader = nullptr;
  std::unique_ptr<cRecordingScript> m_script;
  // What a CreateMinigame whose template is no mini-game state makes.
  std::unique_ptr<cMinigameState> m_plainMinigame;
};

// Opens every picture, animation, particle and video file of the tree, shown or hidden (the
// game opens each when its object is first shown), and closes it again.
void LoadAllResources(cObject& object) {
  for (size_t i = 0; i < object.GetGraphicsCount(); ++i) {
    object.GetGraphics(i)->LoadResources();
    object.GetGraphics(i)->UnloadResources();
  }
  for (size_t i = 0; i < object.GetChildCount(); ++i) LoadAllResources(*object.GetChild(i));
}

void cChecker::SetUp() {
  cApplication& app = *gApplication;
  iShellServices& services = GetProgramServices();
  // The sound system's version line is no finding: open the system before listening.
  InitSoundSystem();
  RO50::pfTakeDbgCapture();
  if (RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable())
    strings->Load("strings.xml");
  app.config = stAppConfig();
  app.LoadConfigFile();
  services.CreateSoundManager();
  services.CreateMusicPlayers();
  services.CreateParticlesManager();
  services.CreateTextureAtlas();
  app.inputManager = std::make_unique<cDrawnCursorInput>();
  RegisterStates();
  m_plainMinigame = std::make_unique<cMinigameState>();
  InstallProgramNeighbourServices();
  RegisterWidgets();
  InstallBoneAnimations();
  TakeDebugLines("(start-up)");

  services.CreateGameController(app.config.gameConfig, app.config.advancedConfig);
  m_script = std::make_unique<cRecordingScript>(GetScriptLanguage());
  SetEventScript(m_script.get());
  gTemplatesRead = &m_templates;
  m_previousReader = SetTemplateReader(ReadTemplate);
  services.LoadSoundDefinitions("sounds/sounds.xml");
  services.LoadSoundDefinitions("music/music.xml");
  TakeDebugLines("sounds/sounds.xml, music/music.xml");
  app.inputManager->LoadCursors("gui/cursors/cursors.xml");
  if (app.particlesManager) app.particlesManager->Init();
  TakeDebugLines("gui/cursors/cursors.xml");
  if (!app.gameController->Init())
    Add(app.config.gameConfig, "the game settings do not load");
  TakeDebugLines(app.config.gameConfig);
}

void cChecker::TearDown() {
  cApplication& app = *gApplication;
  iShellServices& services = GetProgramServices();
  app.currentState = nullptr;
  app.stateHistory.clear();
  app.pauseOverlay.reset();
  services.DeleteGameController();
  UnregisterStates();
  m_plainMinigame.reset();
  services.DeleteMusicPlayers();
  services.DeleteParticlesManager();
  services.DeleteTextureAtlas();
  services.DeleteSoundManager();
  app.inputManager.reset();
  InstallEventScript();
  m_script.reset();
  SetTemplateReader(m_previousReader);
  gTemplatesRead = nullptr;
  RO50::pfTakeDbgCapture();
}

void cChecker::LoadLocations() {
  cGameController& controller = *gApplication->gameController;
  // The bonus chapter's locations, as its start adds them.
  if (!controller.locationsCeFile.empty()) {
    controller.LoadLocationsFile(controller.locationsCeFile, true);
    TakeDebugLines(controller.locationsCeFile);
  }
  // The game_state each location names: a name no state has leaves the location without
  // one, as no game_state at all does (its commands then go to whatever state is current).
  std::map<std::string, std::string> stateNames;
  std::string locationsFile;
  XmlGetString(XmlFindPath(controller.gameSettings, "root/game_controller"), "locations",
               locationsFile);
  for (const std::string& file : {locationsFile, controller.locationsCeFile}) {
    stXmlDocument doc;
    if (!file.empty() && XmlLoadDocument(doc, file))
      XmlForEachChild(XmlFindPath(doc, "root"), "location", [&](TiXmlNode* element) {
        stateNames.emplace(Attribute(element, "id"), Attribute(element, "game_state"));
        return true;
      });
    XmlReleaseDocument(doc);
  }
  cTemplateCacheScope templates;
  for (const auto& [id, constInfo] : controller.GetLocations()) {
    cLocationInfo* info = controller.FindLocation(id);
    const std::string key = ContentKey(info->source);
    const int state = info->configuredGameState == kStateNone ? kAnyState : info->configuredGameState;
    m_loadedFiles.insert(key);
    m_fileStates[key] = state;
    m_script->loadingState = state;
    m_script->loading = key;
    if (state == kAnyState && !stateNames[id].empty())
      Add(key, "location '" + id + "': game_state '" + stateNames[id] +
                   "' is not a registered state");
    if (!info->root) controller.LoadLocationTree(*info, id);
    if (!info->root) {
      Add(key, "location '" + id + "' does not load (no root/object)");
    } else {
      LoadAllResources(*info->root);
      CheckSectionName(key, id, *info->root);
    }
    TakeDebugLines(key);
  }
  m_script->loadingState = kAnyState;
  m_script->loading.clear();
}

// A save stores each location's objects in a section named after the location (its root takes
// the location's id), after the states' own sections: a location named like a saving state
// overwrites that state's section.
void cChecker::CheckSectionName(const std::string& key, const std::string& id, cObject& root) {
  const cGameState* state = FindStateByName(id);
  if (root.IsSavingEnabled() && state && state->IsSavingEnabled())
    Add(key, "location '" + id + "' saves its objects under the name of the state '" + id +
                 "', over that state's own section (saving_enabled=\"false\" on the root)");
}

// The GUI shows over the locations of the play, the scenes and the puzzles, not over the
// menus and screens of their own.
bool GuiShowsOver(int state) {
  return state == kAnyState || (state >= kStatePlay && state <= kStateCustomMinigame) ||
         state == kStateMatch3Collapse || state >= kStateMinigameStones;
}

// Every click area or picture of the location (or of the GUI over it) that takes the pointer
// over a clickable object's picture, unless the content says it may (its `covers`).
void cChecker::CheckClickOverlaps(const std::string& key, cObject& root, int state) {
  cObject* gui = GuiShowsOver(state) ? gApplication->gameController->GetMainGuiRoot() : nullptr;
  std::vector<std::pair<std::string, std::string>> allowed = ReadAllowedOverlaps(key);
  if (gui) {
    std::string guiFile;
    XmlGetString(XmlFindPath(gApplication->gameController->gameSettings, "root/game_controller"),
                 "gui", guiFile);
    const std::vector<std::pair<std::string, std::string>> more = ReadAllowedOverlaps(guiFile);
    allowed.insert(allowed.end(), more.begin(), more.end());
  }
  const bool minigame =
      state == kStateMatch3Collapse || (state >= kStateMinigameStones && state < kStateNone);
  for (const stClickOverlap& overlap : FindClickOverlaps(root, gui, allowed, minigame))
    Add(key, DescribeOverlap(overlap));
  RO50::pfTakeDbgCapture();
}

void cChecker::LoadPauseScreen() {
  cApplication& app = *gApplication;
  if (app.config.pauseScreen.empty()) return;
  stXmlDocument doc;
  XmlLoadDocument(doc, "gui/pause_screen.xml");
  TiXmlNode* node =
      doc.loaded ? XmlFindPath(doc, ("root/" + app.config.pauseScreen).c_str()) : nullptr;
  if (!node) {
    Add("gui/pause_screen.xml", "no pause screen '" + app.config.pauseScreen + "'");
  } else {
    m_loadedFiles.insert("gui/pause_screen.xml");
    app.pauseOverlay = GetProgramServices().LoadPauseOverlay(doc, node);
    if (app.pauseOverlay) LoadAllResources(*app.pauseOverlay);
    app.pauseOverlay.reset();
  }
  XmlReleaseDocument(doc);
  TakeDebugLines("gui/pause_screen.xml");
}

// Every other object file (a root/object document: screens, panels, templates nothing has
// used yet, mini-game parts) loads as a tree of its own, as the states and widgets that open
// it load it. A file in
// a location's folder is read with that folder, as the location reads its own names.
void cChecker::LoadLooseObjectFiles() {
  cGameController& controller = *gApplication->gameController;
  std::map<std::string, int> folderStates;
  std::map<std::string, std::string> folders;
  for (const auto& [id, info] : controller.GetLocations()) {
    folders[ContentKey(info.folder)] = info.folder;
    folderStates[ContentKey(info.folder)] =
        info.configuredGameState == kStateNone ? kAnyState : info.configuredGameState;
  }
  std::vector<std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it("assets", ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!it->is_regular_file() || it->path().extension() != ".xml") continue;
    files.push_back(it->path().lexically_relative("assets").generic_string());
  }
  std::sort(files.begin(), files.end());
  for (const std::string& file : files) {
    const std::string key = ContentKey(file);
    if (m_loadedFiles.count(key) || m_templates.count(key)) continue;
    stXmlDocument doc;
    const bool objectFile = XmlLoadDocument(doc, file) && XmlFindPath(doc, "root/object");
    XmlReleaseDocument(doc);
    RO50::pfTakeDbgCapture();  // the python check reports files that do not parse
    if (!objectFile) continue;
    const std::string folder = key.substr(0, key.find_last_of('/') + 1);
    auto state = folderStates.find(folder);
    m_script->loadingState = state == folderStates.end() ? kAnyState : state->second;
    m_script->loading = key;
    controller.sceneHost.locationFolder = state == folderStates.end() ? "" : folders[folder];
    std::unique_ptr<cObject> root(LoadObjectFile(file));
    controller.sceneHost.locationFolder.clear();
    if (root) LoadAllResources(*root);
    root.reset();
    TakeDebugLines(key);
  }
  m_script->loadingState = kAnyState;
  m_script->loading.clear();
}

// Each location entered as a door leads there: the switch, then its state's Enter, which
// finds the objects it plays with by name (its OnStart scripts do not run); then its click
// areas are checked against its pictures. A player folder of its own takes the saves a switch
// makes.
void cChecker::EnterLocations() {
  cApplication& app = *gApplication;
  cGameController& controller = *app.gameController;
  std::vector<std::string> ids;
  for (const auto& [id, info] : controller.GetLocations())
    if (info.root && info.configuredGameState != kStateNone) ids.push_back(id);
  for (const std::string& id : ids) {
    cLocationInfo* info = controller.FindLocation(id);
    controller.GotoLocation(id, 0, 0, 0);
    for (int step = 0; step < 100 && !controller.UpdateLocationTransition(0.1f); ++step) {
    }
    controller.UpdateLocationSwitch();
    app.SwitchState();
    TakeDebugLines(ContentKey(info->source));
    // As the player finds it: its state has laid out its board.
    if (info->root) CheckClickOverlaps(ContentKey(info->source), *info->root, info->configuredGameState);
  }
  if (app.currentState) app.currentState->Leave();
  app.currentState = nullptr;
  app.requestedStateId = kStateNone;
  RO50::pfTakeDbgCapture();
}

// One finding per file, command and answer, naming every object that makes that call.
void cChecker::CheckCommands() {
  std::vector<std::pair<std::string, std::string>> order;  // (file, what is wrong)
  std::map<std::pair<std::string, std::string>, std::vector<std::string>> callers;
  auto report = [&](const std::string& file, const std::string& what, const stCommandCall& call) {
    const auto key = std::make_pair(file, what);
    std::vector<std::string>& objects = callers[key];
    if (objects.empty()) order.push_back(key);
    const std::string caller = "'" + call.object + "'" + (call.event.empty() ? "" : " " + call.event);
    if (std::find(objects.begin(), objects.end(), caller) == objects.end())
      objects.push_back(caller);
  };
  for (const stCommandCall& call : m_script->calls) {
    const std::string command = "'" + call.function + "'";
    const std::string key = ContentKey(call.file);
    if (!call.stateName.empty()) {
      cGameState* state = StateNamed(call.stateName);
      if (!state)
        report(key, command + " of state '" + call.stateName + "', which is not a registered state",
               call);
      else if (!StateKnows(state, call.function))
        report(key, command + ", which state '" + call.stateName + "' does not register", call);
      continue;
    }
    int owner = call.loadingState;
    if (auto it = m_fileStates.find(key); it != m_fileStates.end()) owner = it->second;
    if (owner == kAnyState || call.popped) {
      if (!AnyStateKnows(call.function)) report(key, command + ", which no state registers", call);
      continue;
    }
    cGameState* state = GetGameState(owner);
    bool known = StateKnows(state, call.function) ||
                 (state && state->GetStateId() == kStateCustomMinigame &&
                  AnyStateKnows(call.function));
    std::string stateNames = "state '" + std::string(GetGameStateName(owner)) + "'";
    std::set<std::string> templates;
    for (const stCreatedMinigame& created : m_script->created)
      if (created.loading == call.loading) templates.insert(created.templateName);
    for (const std::string& name : templates) {
      if (known) break;
      const enGameStateId id = GetGameStateIdByName(name);
      if (id >= kStateMinigameStones && id <= kStateMinigameDots)
        known = StateKnows(GetGameState(id), call.function);
      else
        known = StateKnows(m_plainMinigame.get(), call.function);
      stateNames += " or the mini-game '" + name + "' it creates";
    }
    for (const std::string& next : call.switchedTo) {
      if (known) break;
      known = StateKnows(StateNamed(next), call.function);
      stateNames += " or '" + next + "'";
    }
    for (const std::string& location : call.wentTo) {
      if (known) break;
      const int next = gApplication->gameController->GetLocationGameState(location);
      if (next == kStateNone || next < 0) {
        known = AnyStateKnows(call.function);  // the state stays whatever is current
        continue;
      }
      known = StateKnows(GetGameState(next), call.function);
      stateNames += " or '" + std::string(GetGameStateName(next)) + "' of location '" + location + "'";
    }
    if (!known) report(key, command + ", which " + stateNames + " does not register", call);
  }
  for (const auto& key : order) {
    const std::vector<std::string>& objects = callers[key];
    std::string text = objects.size() == 1 ? "object " : "objects ";
    for (size_t i = 0; i < objects.size(); ++i) text += (i ? ", " : "") + objects[i];
    text += objects.size() == 1 ? " calls " : " call ";
    Add(key.first, text + key.second);
  }
}

void cChecker::CheckDefaultSkipTime() {
  cGameController& controller = *gApplication->gameController;
  stXmlDocument doc;
  const std::string file = gApplication->config.gameConfig;
  XmlLoadDocument(doc, file);
  float skip = -1;
  if (!doc.loaded || !XmlFindPath(doc, "root/default_minigame"))
    Add(file, "no root/default_minigame");
  else if (!XmlGetFloat(XmlFindPath(doc, "root/default_minigame"), "skip_time", skip) ||
           controller.GetSkipTime("root/default_minigame") != 30.0f)
    Add(file, "root/default_minigame skip_time is " +
                  (skip < 0 ? std::string("missing") : FormatNumber(skip)) + ", not 30");
  XmlReleaseDocument(doc);
  // The harder mode reads its own document: without a default there, every puzzle's skip
  // would come charged at once.
  controller.SetFlag("advanced_mode", true);
  if (controller.GetSkipTime("root/default_minigame") <= 0)
    Add(gApplication->config.advancedConfig,
        "the advanced mode gives the puzzles no skip time: root/default_minigame skip_time");
  controller.SetFlag("advanced_mode", false);
  RO50::pfTakeDbgCapture();
}

std::vector<stContentFinding> cChecker::Run() {
  RO50::pfTakeDbgCapture();
  SetUp();
  if (gApplication->gameController->IsGameSettingsLoaded()) {
    CheckDefaultSkipTime();
    LoadLocations();
    LoadPauseScreen();
    LoadLooseObjectFiles();
    CheckCommands();
    EnterLocations();
  }
  TearDown();
  return m_findings;
}

}  // namespace

std::vector<stContentFinding> CheckContent() { return cChecker().Run(); }

std::string FormatFindings(const std::vector<stContentFinding>& findings) {
  std::string out;
  for (const stContentFinding& f : findings) out += f.file + ": " + f.text + "\n";
  return out;
}
