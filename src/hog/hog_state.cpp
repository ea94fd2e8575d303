/*
 * Runs a hidden-object scene whose pickable objects are listed as words in the slots of a GUI
 * panel. Enter builds items from the location's tree, and queue holds positions in items that say
 * which entry stands in which slot. Clicks arrive through PickObject and PickItem; a tool is first
 * taken in hand and counted only when OnEvent sees it used up. Pick raises found, and with the
 * last object allFound, after which Update waits for the flights to land and calls Complete. Items
 * and queue depend on each other and must be rebuilt or emptied together, and the settings must be
 * read before the panels are looked up.
 */
#include "hog/hog_state.h"

#include <algorithm>

#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/hint.h"
#include "game/inventory.h"
#include "game/multiclick_penalty.h"
#include "hog/hog_scene_parts.h"
#include "media/music_player.h"
#include "minigames/base/minigame_state.h"
#include "panels/goals_list.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/random.h"
#include "platform/framework/text_graphic.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/script_action.h"
#include "states/achievements_state.h"
#include "states/play_state.h"
#include "states/state_services.h"
#include "widgets/static_text.h"
#include "xml/xml_helpers.h"

bool cHogState::stopPlayingMusic = false;
bool cHogState::onlyUniqueSent = false;

namespace {

// Picks within this window after the previous one keep a fast-picking streak going.
constexpr uint32_t kFastPickMinMs = 100;
// Both bounds are exclusive: a gap of 101 to 1999 ms keeps the streak, while 100 or 2000 ends it.
// The lower one keeps picks that come almost together from counting as speed.
constexpr uint32_t kFastPickMaxMs = 2000;

// Whether the object's own click handler calls a state command (as PickObject is stored).
bool ClickCallsCommand(const cObject* object) {
  // Only the click event's own action list is walked; an object without a click handler counts as
  // not calling a command.
  iEventScript* script = GetEventScript();
  const std::shared_ptr<cEvent>& click = object->GetEvent(OnMouseClick);
  if (!script || !click) return false;
  for (const cScriptAction* action : click->actions)
    if (action && script->GetActionCode(action) == kActionCallFunction) return true;
  return false;
}

// One setting looked up in the location's node first, then in the scene's node.
struct stSettingNodes {
  const TiXmlNode* location = nullptr;
  const TiXmlNode* hog = nullptr;

  // The fallback works setting by setting: a location that overrides one value still gets the
  // others from the scene's node.
  template <class T>
  void Attr(const char* key, T& out) const {
    if (!XmlGetAttr(location, key, out)) XmlGetAttr(hog, key, out);
  }
  // The node whose child element `key` supplies the setting; null when neither has it.
  const TiXmlNode* Child(const char* key) const {
    if (XmlFindPath(location, key)) return location;
    if (XmlFindPath(hog, key)) return hog;
    return nullptr;
  }
  void Color(const char* key, RO50::TColor& out) const {
    if (const TiXmlNode* node = Child(key)) XmlGetColor(key, node, out);
  }
  // Colour and offset are read from the same node, so a location that has the element supplies the
  // whole shadow and is not mixed with the scene's.
  void Shadow(const char* key, RO50::TVec2& offset, RO50::TColor& color) const {
    if (const TiXmlNode* node = Child(key)) {
      XmlGetColor(key, node, color);
      XmlGetVec2(key, node, offset);
    }
  }

  // These overloads let Attr choose the reader by the type of its target; a setting of another
  // type needs another overload here.
  static bool XmlGetAttr(const TiXmlNode* n, const char* k, float& o) { return XmlGetFloat(n, k, o); }
  static bool XmlGetAttr(const TiXmlNode* n, const char* k, bool& o) { return XmlGetBool(n, k, o); }
  static bool XmlGetAttr(const TiXmlNode* n, const char* k, std::string& o) {
    return XmlGetString(n, k, o);
  }
};

}  // namespace

// ---- stHogItem ----

int stHogItem::Remaining() const {
  // No null check is needed, as BuildItemList stores only objects it has already tested. An item
  // without objects gives 0.
  int n = 0;
  for (const cObject* o : objects)
    if (!o->IsPicked()) ++n;
  return n;
}

bool stHogItem::Contains(const cObject* object) const {
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// ---- construction, registry ----

cHogState::cHogState() {
  // All-zero colours stand for a look until ReadSettings finds a value for it.
  for (int i = 0; i < kLookCount; ++i) {
    textColors[i] = RO50::TColor(0, 0, 0, 0);
    shadowColors[i] = RO50::TColor(0, 0, 0, 0);
  }
  RegisterHandler("ExitGame", ExitGame);
  RegisterHandler("GetItemFromInventory", GetItemFromInventory);
  RegisterHandler("ScrollInventoryLeft", ScrollInventoryLeft);
  RegisterHandler("ScrollInventoryRight", ScrollInventoryRight);
  RegisterHandler("PickObject", PickObject);
  RegisterHandler("ShowOnlyUnique", ShowOnlyUnique);
  RegisterHandler("ShowHint", ShowHint);
}

cHogState::~cHogState() = default;

// The cast gives null when the registry entry is missing or is another kind of state, so the
// static commands test the result first.
cHogState* GetHogState() { return dynamic_cast<cHogState*>(GetGameState(kStateHog)); }

cGameController* cHogState::Controller() const {
  return controller ? controller : (gApplication ? gApplication->gameController : nullptr);
}

// ---- entering and leaving ----

void cHogState::ReadSettings() {
  cGameController* c = Controller();
  stSettingNodes nodes;
  nodes.hog = XmlFindPath(c->gameSettings, (std::string("root/") + GetName()).c_str());
  if (!nodes.hog) return;
  // The override node sits inside the scene's node: a location named "attic" is looked up as
  // "loc_attic".
  nodes.location = XmlFindPath(nodes.hog, "loc_" + c->GetCurrentLocationName());
  nodes.Color("picked_tool_text_color", textColors[kLookPickedTool]);
  nodes.Color("visible_text_color", textColors[kLookVisible]);
  nodes.Color("invisible_text_color", textColors[kLookInvisible]);
  nodes.Color("picked_text_color", textColors[kLookPicked]);
  nodes.Shadow("visible_text_shadow", shadowOffsets[kLookVisible], shadowColors[kLookVisible]);
  nodes.Shadow("invisible_text_shadow", shadowOffsets[kLookInvisible],
               shadowColors[kLookInvisible]);
  nodes.Shadow("picked_text_shadow", shadowOffsets[kLookPicked], shadowColors[kLookPicked]);
  nodes.Shadow("picked_tool_text_shadow", shadowOffsets[kLookPickedTool],
               shadowColors[kLookPickedTool]);
  nodes.Attr("stroke_duration", strokeDuration);
  nodes.Attr("stop_playing_music", stopPlayingMusic);
  nodes.Attr("use_unique_text_place", useUniqueTextPlace);
  nodes.Attr("saving_enabled", savingEnabled);
  nodes.Attr("awards_enabled", awardsEnabled);
  nodes.Attr("ho_panel_name", panelName);
  if (const TiXmlNode* node = nodes.Child("stroke_texture")) {
    XmlForEachChild(node, "stroke_texture", [this](TiXmlNode* e) {
      // Returning false ends the walk, so at most two textures are kept however many elements
      // there are.
      if (strokeTextures.size() >= 2) return false;
      std::string source;
      if (XmlGetString(e, "source", source))
        if (auto texture = RO50::TTexture::Get(source)) strokeTextures.push_back(texture);
      return true;
    });
  }
  // An effect file left empty here makes Pick do without flights and refresh the slot at once.
  if (const TiXmlNode* node = nodes.Child("pick_effect"))
    XmlGetString(XmlFindPath(node, "pick_effect"), "effect", pickEffectFile);
}

void cHogState::FindPanels() {
  cGameController* c = Controller();
  cObject* gui = c->GetMainGuiRoot();
  if (!gui) return;
  if (!inventoryPanel) inventoryPanel = gui->FindChild("inventory", true);
  // A location may name another list panel. The old one has to be hidden and lose its draw
  // callback before the pointer is replaced, and its slots go too, since they are that panel's
  // children.
  if (listPanel && listPanel->GetName() != panelName) {
    ShowAtOnce(listPanel, false);
    listPanel->SetPostDrawCallback(nullptr);
    listPanel = nullptr;
    listSlots.clear();
  }
  if (!listPanel) listPanel = gui->FindChild(panelName, true);
  cGoalsList& goals = cGoalsList::Instance();
  if (goals.panel && goals.panel->IsVisible()) ShowAtOnce(goals.panel, false);
  if (listPanel) listPanel->SetPostDrawCallback(DrawListOverlay);
  // While items are still flying to the inventory the panels are left alone; Update swaps them
  // when the flights are over.
  if (c->itemFlights.empty()) {
    ShowAtOnce(inventoryPanel, false);
    ShowAtOnce(listPanel, true);
  }
  if (cObject* panel = gui->FindChild("panel", true)) {
    c->SendMessage(panel, "$gui_panel_force_show", false);
    // GiveHogGuiBack enables the panel again when the scene is left.
    if (panel->IsEnabled()) panel->SetEnabled(false, false);
  }
  // Only direct children that are static texts become slots, in child order. That order is the
  // slot index used throughout, and the last one is the unique object's place when
  // useUniqueTextPlace is set.
  if (listSlots.empty() && listPanel) {
    for (size_t i = 0; i < listPanel->GetChildCount(); ++i)
      if (cObject* child = listPanel->GetChild(i); child && child->GetKind() == GUI::cStaticText::kKind)
        listSlots.push_back(child);
  }
}

void cHogState::Enter() {
  // A second Enter without a Leave between them must not rebuild the list under a running scene.
  if (active) return;
  cGameState::Enter();
  cGameController* c = Controller();
  if (!c) return;
  if (!loaded && c->gameSettings.loaded) {
    if (XmlFindPath(c->gameSettings, (std::string("root/") + GetName()).c_str())) {
      // Settings come first because they supply panelName, by which FindPanels looks up the list.
      ReadSettings();
      FindPanels();
    }
  }
  loaded = true;
  cObject* root = c->GetCurrentLocationRoot();
  // Progress is not kept in this class: the counters start at zero and BuildItemList recovers them
  // from the objects' picked flags.
  items.clear();
  found = total = 0;
  BuildItemList(root);
  // Tools were collected afresh on every entry: a reloaded location's tree is a new one.
  tools.clear();
  CollectTools(root);
  // A scene whose objects were all picked without its flag being raised completes on the first
  // unlocked frame. The same holds for a location with nothing pickable, where 0 equals 0, unless
  // the flag says it was done before.
  allFound = found == total && !HogSceneDone(*c, root);
  ApplyPenaltySwitch();
  // Needs both items and listSlots, so it comes after them; showOnlyUnique has to be known before
  // RefreshList, as it decides which slots are filled.
  FillListQueue();
  showOnlyUnique = c->GetFlag(c->GetCurrentLocationName() + "show_only_unique");
  RefreshList(true);
  // With 0 here the gap of the first pick is the whole clock value, so once the clock is past 2000
  // ms that pick cannot count as fast.
  lastPickTime = 0;
  fastPickStreak = 0;
  OfferMatchThree();
}

void cHogState::PreInit() {
  cGameController* c = Controller();
  // As long as the settings have not been read, this one is fetched alone, because the pause below
  // depends on it.
  if (!loaded && c && c->gameSettings.loaded)
    XmlGetBool(XmlFindPath(c->gameSettings, (std::string("root/") + GetName()).c_str()),
               "stop_playing_music", stopPlayingMusic);
  if (stopPlayingMusic && gApplication && gApplication->musicPlayer)
    gApplication->musicPlayer->SetPaused(true);
}

void cHogState::OfferMatchThree() {
  cGameController* c = Controller();
  cObject* root = c ? c->GetCurrentLocationRoot() : nullptr;
  // Only a location for which a match-three game exists gets the button; Leave and EndHogScene
  // withdraw it.
  if (!root || !CollapseGameHasGame(root->GetName())) return;
  if (cObject* gui = c->GetMainGuiRoot()) c->SendMessage(gui, "$match3_btn_show", false);
}

void cHogState::ApplyPenaltySwitch() {
  if (cGameController* c = Controller()) ApplyHogPenaltySwitch(*c, allFound);
}

void cHogState::Leave() {
  // Keeps a second Leave from changing panels and music that already belong to the next state.
  if (!active) return;
  cGameController* c = Controller();
  cObject* gui = c ? c->GetMainGuiRoot() : nullptr;
  if (gui) c->SendMessage(gui, "$match3_btn_hide", false);
  ShowAtOnce(listPanel, false);
  ShowAtOnce(inventoryPanel, true);
  // The glows of flights still in the air go with them.
  for (stHogFlight& flight : flights)
    if (flight.glow && flight.glow->IsVisible()) flight.glow->SetVisible(false, 0);
  DeleteFlights();
  // The queue holds positions in items, so neither may outlive the other.
  items.clear();
  strokes.clear();
  queue.clear();
  PutHeldToolBack();
  GiveHogGuiBack(c, stopPlayingMusic);
  active = false;
}

void cHogState::PutHeldToolBack() {
  cGameController* c = Controller();
  // The item is deselected while heldTool still names it; only then is the tool put back.
  if (heldTool.IsHeld() && c) c->DeselectInventoryItem(heldTool.item, true);
  heldTool.PutBack();
  for (stHeldTool& tool : returningTools) tool.PutBack();
  returningTools.clear();
}

// Nothing is written to the bag. The tool in hand and those on their way back are returned at
// once, so the save is not taken with a tool between hand and scene.
void cHogState::SaveState(cPropertyBag& /*bag*/) {
  GiveHeldItemBack(heldTool, Controller());
  heldTool.PutBack();
  for (stHeldTool& tool : returningTools) tool.PutBack();
  returningTools.clear();
}

void cHogState::Reset() {
  cGameState::Reset();
  // The panels are the GUI's of the controller met on the next entry (FindPanels): one that
  // went with an earlier controller is never reached again.
  listPanel = inventoryPanel = nullptr;
  // The slots are children of the list panel, so they must be forgotten with it; FindPanels
  // collects them again when it finds the list empty.
  listSlots.clear();
  hintedScenes.clear();
  penaltyList.clear();
  tools.clear();
  useUniqueTextPlace = false;
  showOnlyUnique = false;
  allFound = false;
}

bool cHogState::IsSavingEnabled() const {
  const cGameController* c = gApplication ? gApplication->gameController : nullptr;
  // A replay is not saved, whatever the setting says.
  return savingEnabled && !(c && c->IsReplay());
}

// ---- the list ----

void cHogState::BuildItemList(cObject* object) {
  if (!object) return;
  if (object->IsPickable()) {
    // Objects with the same group share one entry, and an object without a group forms an entry
    // under its own name. Three objects of the group "coin", one of them picked, make one entry
    // and raise total by 3 and found by 1.
    const std::string& key =
        object->GetPickableGroup().empty() ? object->GetName() : object->GetPickableGroup();
    auto it = std::find_if(items.begin(), items.end(),
                           [&](const stHogItem& item) { return item.name == key; });
    if (it == items.end()) {
      items.push_back(stHogItem{key, {}});
      // The append may have moved the vector's storage, so the iterator is taken anew.
      it = items.end() - 1;
    }
    it->objects.push_back(object);
    if (object->IsPicked()) ++found;
    ++total;
  }
  // Children are searched even below a pickable object, so nested objects are listed as well.
  for (size_t i = 0; i < object->GetChildCount(); ++i) BuildItemList(object->GetChild(i));
}

void cHogState::CollectTools(cObject* tree) {
  if (!tree) return;
  // A tool can be pickable too; it then stands both here and in items, and PickItem takes it in
  // hand before it counts.
  if (tree->IsTool()) tools.push_back(tree);
  for (size_t i = 0; i < tree->GetChildCount(); ++i) CollectTools(tree->GetChild(i));
}

stHogItem* cHogState::FindUniqueItem() {
  // The first match in tree order wins. The pointer leads into items and is good only until that
  // vector is next changed.
  for (stHogItem& item : items)
    if (item.name.find("unique_") != std::string::npos) return &item;
  return nullptr;
}

void cHogState::FillListQueue() {
  queue.clear();
  for (size_t i = 0; i < items.size(); ++i) queue.push_back(i);
  // A removal moves the last entry into the freed place, as the list has always done.
  auto removeAt = [this](size_t pos) {
    queue[pos] = queue.back();
    queue.pop_back();
  };
  // The position stays put after a removal, because the entry moved in from the end has not been
  // tested yet. With the unique entry at 1 of four, the queue 0, 1, 2, 3 becomes 0, 3, 2. The
  // unique entry is left out because it is shown through ItemForSlot instead.
  for (size_t pos = 0; pos < queue.size();) {
    if (items[queue[pos]].name.find("unique_") != std::string::npos)
      removeAt(pos);
    else
      ++pos;
  }
  // Finished entries go only while there are more entries than slots. With 12 entries, 10 slots
  // and 4 finished, two are removed and the other two stay as struck words.
  for (size_t pos = 0; pos < queue.size() && queue.size() > listSlots.size();) {
    if (items[queue[pos]].IsComplete())
      removeAt(pos);
    else
      ++pos;
  }
}

void cHogState::FillListQueue(cObject* slot) {
  auto it = std::find(listSlots.begin(), listSlots.end(), slot);
  if (it == listSlots.end()) return;
  const size_t d = size_t(it - listSlots.begin());
  // An entry that still has something to find keeps its slot.
  if (d < queue.size() && !items[queue[d]].IsComplete()) return;
  if (d < queue.size()) {
    // The last entry takes the finished one's place: with 12 entries and slot 3 done, entry 11
    // moves to 3 and 11 remain. If the finished entry is itself the last, the queue only shrinks
    // and RefreshSlot hides the slot.
    queue[d] = queue.back();
    queue.pop_back();
  }
  RefreshSlot(d, true);
}

void cHogState::RefreshList(bool withTexts) {
  for (size_t i = 0; i < listSlots.size(); ++i) RefreshSlot(i, withTexts);
  if (pfTraceEnabled()) TraceList();
  cGameController* c = Controller();
  cObject* gui = c ? c->GetMainGuiRoot() : nullptr;
  cObject* counter = gui ? gui->FindChild("ho_objects_cnt", true) : nullptr;
  if (!counter) return;
  const int remaining = total - found;
  // The counter shows only while more objects are left than there are slots. With 10 slots, 25
  // objects and 12 found, it reads 13; it fades out when 10 are left.
  const bool show = int(listSlots.size()) < remaining;
  ShowFaded(counter, show, c->defaultFadeTime);
  if (show)
    if (auto* text = dynamic_cast<GUI::cStaticText*>(counter))
      text->SetText(std::to_string(remaining), false);
}

void cHogState::TraceList() {
  // The slots' words as they show, each with its look, and the count of things left.
  std::string words;
  for (size_t i = 0; i < listSlots.size(); ++i) {
    const stHogItem* item = ItemForSlot(i);
    auto* text = dynamic_cast<GUI::cStaticText*>(listSlots[i]);
    const RO50::TTextGraphic* graphic = text ? text->GetTextGraphic() : nullptr;
    if (!words.empty()) words += " | ";
    if (!item) {
      words += "-";
      continue;
    }
    words += graphic ? graphic->GetText() : item->name;
    const bool findable = std::any_of(item->objects.begin(), item->objects.end(),
                                      [](cObject* o) { return o->IsVisible() && o->IsEnabled(); });
    if (item->IsComplete())
      words += " (struck)";
    else if (!findable && !item->objects.empty() && item->objects.front() == heldTool.object)
      words += " (held)";
    else if (!findable)
      words += " (dim)";
  }
  words += "; " + std::to_string(total - found) + " left";
  // RefreshList runs every unlocked frame, so the line is written only when it differs from the
  // last one.
  if (words == tracedList) return;
  tracedList = words;
  pfWriteTrace("hog list: %s", words.c_str());
}

stHogItem* cHogState::ItemForSlot(size_t index) {
  // With a place of its own for the unique object, the last slot stays empty until showOnlyUnique
  // is set, and from then on it is the only one filled. With ten slots, 0 to 8 show the queue
  // before that; afterwards only slot 9 shows a word. A null result makes RefreshSlot hide the
  // slot.
  if (useUniqueTextPlace) {
    const bool last = index + 1 == listSlots.size();
    if (last && showOnlyUnique) return FindUniqueItem();
    if (!last && !showOnlyUnique && index < queue.size()) return &items[queue[index]];
    return nullptr;
  }
  return index < queue.size() ? &items[queue[index]] : nullptr;
}

void cHogState::ApplyLook(cObject* slot, enLook look) {
  auto* text = dynamic_cast<GUI::cStaticText*>(slot);
  // A slot that is not a static text has no look to change.
  if (!text) return;
  if (RO50::TTextGraphic* graphic = text->GetTextGraphic()) graphic->SetColor(textColors[look]);
  text->SetShadow(shadowOffsets[look], shadowColors[look]);
}

void cHogState::RefreshSlot(size_t index, bool withTexts) {
  if (index >= listSlots.size()) return;
  cObject* slot = listSlots[index];
  stHogItem* item = ItemForSlot(index);
  if (!item) {
    ShowAtOnce(slot, false);
    RemoveStroke(slot);
    return;
  }
  auto* text = dynamic_cast<GUI::cStaticText*>(slot);
  if (withTexts && text) {
    std::string key = item->name;
    // An entry of several objects has one text key for each count left: "coin" with two of three
    // left becomes "coin_02". An entry with a single object uses its bare name.
    if (item->objects.size() >= 2) {
      // Room enough for the underscore, the longest int with its sign (11 characters) and the
      // closing zero.
      char suffix[16];
      std::snprintf(suffix, sizeof suffix, "_%02d", item->Remaining());
      key += suffix;
    }
    RO50::TTextGraphic* graphic = text->GetTextGraphic();
    // The shown words are compared, not the key, so a refresh that gives the same text leaves the
    // stroke alone.
    const std::string before = graphic ? graphic->GetText() : std::string();
    text->SetText(key, true);
    // A new text drops the slot's old stroke, but not one still waiting for or drawing over
    // the flight that has just landed with this very text.
    if (graphic && graphic->GetText() != before) {
      auto it = std::find_if(strokes.begin(), strokes.end(),
                             [slot](const stStroke& s) { return s.slot == slot; });
      if (it != strokes.end() && it->time >= strokeDuration) strokes.erase(it);
    }
  }
  ShowAtOnce(slot, true);
  cGameController* c = Controller();
  const float fade = c ? c->defaultFadeTime : 0;
  if (item->IsComplete()) {
    ApplyLook(slot, kLookPicked);
    // One stroke per slot: a refresh keeps the stroke that is there (it may still be drawing).
    if (withTexts && std::none_of(strokes.begin(), strokes.end(),
                                  [slot](const stStroke& s) { return s.slot == slot; }))
      AddStroke(slot, true, 0);
    return;
  }
  // Reached only by unfinished entries, so a stroke left from the slot's previous entry must go.
  RemoveStroke(slot);
  cObject* first = item->objects.empty() ? nullptr : item->objects.front();
  cGraphics* glow = slot->GetGraphics(0);
  // One object that is visible and enabled is enough for the whole entry to count as findable.
  const bool findable = std::any_of(item->objects.begin(), item->objects.end(),
                                    [](cObject* o) { return o->IsVisible() && o->IsEnabled(); });
  if (findable) {
    ApplyLook(slot, kLookVisible);
    // A tool that lies in the scene again, after it was put back, loses the glow it had while in
    // hand.
    if (glow && first && first->IsTool()) glow->SetVisible(false, fade);
  } else if (first && first->IsTool() && first == heldTool.object) {
    // The tool in hand is not findable in the scene, yet its word must not look dim: it gets its
    // own colour and the slot's glow.
    ApplyLook(slot, kLookPickedTool);
    if (glow) glow->SetVisible(true, fade);
  } else {
    ApplyLook(slot, kLookInvisible);
  }
}

// ---- picking ----

void cHogState::PickItem(cObject* o) {
  if (!o) return;
  // A tool that is not on the list can still be taken in hand, but it is never counted. Other
  // objects that are not pickable are ignored.
  if (!o->IsPickable()) {
    if (o->IsTool() && !heldTool.IsHeld()) TakeTool(o);
    return;
  }
  // A script that asks twice for the same object must not count it twice.
  if (o->IsPicked()) return;
  // The unique entry is tested by itself, because FillListQueue keeps it out of the queue and the
  // loop below would not find it.
  if (stHogItem* unique = FindUniqueItem(); unique && !unique->IsComplete() && unique->Contains(o)) {
    // The first click on a tool only puts it in hand and counts nothing. When the tool has been
    // used up, OnEvent calls PickItem again while it is still held, so this test fails and Pick
    // counts the object.
    if (o->IsTool() && !heldTool.IsHeld() && TakeTool(o)) return;
    Pick(*unique, o, listSlots.empty() ? nullptr : listSlots.back());
    CountFastPick(awardsEnabled);
    return;
  }
  for (size_t d = 0; d < queue.size(); ++d) {
    stHogItem& item = items[queue[d]];
    if (item.IsComplete() || !item.Contains(o)) continue;
    if (o->IsTool() && !heldTool.IsHeld() && TakeTool(o)) return;
    // Entries beyond the last slot can be found too; they count, but have no slot to fly to or
    // strike.
    Pick(item, o, d < listSlots.size() ? listSlots[d] : nullptr);
    CountFastPick(true);
    return;
  }
}

void cHogState::Pick(stHogItem& item, cObject* o, cObject* slot) {
  cGameController* c = Controller();
  // The flag is set before any refresh, as the slot's count and the entry's completeness are
  // worked out from it.
  o->SetPicked(true);
  ShowAtOnce(o, false);
  ++found;
  pfWriteTrace("hog: '%s' found (entry '%s'), %d left", o->GetName().c_str(), item.name.c_str(),
               total - found);
  if (found >= total) {
    // No further click is wanted while the last flight lands; EndHogScene gives the input back.
    if (c) c->AllowInput(false, true, 0);
    allFound = true;
  }
  // Has to follow the change of allFound, which it reads to switch the penalty off after the last
  // object.
  ApplyPenaltySwitch();
  if (!slot) return;
  float delay = 0;
  // Tools do not fly, and neither does anything without an effect file. In those cases, or when
  // StartFlight fails, the slot has to be brought up to date here, as no landing will do it.
  if (pickEffectFile.empty() || o->IsTool() || !StartFlight(o, slot, delay)) {
    delay = 0;
    if (cGraphics* glow = slot->GetGraphics(0)) glow->SetVisible(false, c ? c->defaultFadeTime : 0);
    const size_t index = size_t(std::find(listSlots.begin(), listSlots.end(), slot) - listSlots.begin());
    // Texts are left alone for a finished entry: with true, RefreshSlot would add its own stroke
    // first, ahead of the one added below with the flight's delay.
    RefreshSlot(index, !item.IsComplete());
  }
  if (item.IsComplete()) AddStroke(slot, false, delay);
}

void cHogState::CountFastPick(bool withAwards) {
  const uint32_t now = RO50::TPlatform::GetInstance()->GetTime();
  // Unsigned subtraction stays right when the millisecond clock wraps: from 4294967196 to 50 the
  // gap is 150.
  const uint32_t gap = now - lastPickTime;
  // Picks at 5000, 5500 and 6000 ms after a long pause give streaks 0, 1 and 2, so the first award
  // advances with the third pick. One slow pick starts again from 0.
  if (withAwards && gap > kFastPickMinMs && gap < kFastPickMaxMs)
    ++fastPickStreak;
  else
    fastPickStreak = 0;
  AdvanceHogFastPickAwards(fastPickStreak);
  lastPickTime = now;
}

// ---- commands ----

bool cHogState::PickObject(enEventType, cObject* sender) {
  cHogState* hog = GetHogState();
  if (!hog) return true;
  hog->PickItem(sender);
  // A pick brings the word list back in front of the inventory, also when nothing was counted.
  ShowAtOnce(hog->listPanel, true);
  ShowAtOnce(hog->inventoryPanel, false);
  return true;
}

bool cHogState::ShowOnlyUnique(enEventType, cObject*) {
  cHogState* hog = GetHogState();
  cGameController* c = hog ? hog->Controller() : nullptr;
  if (!c) return true;
  hog->showOnlyUnique = true;
  // Kept as a flag under the location's name as well, from which Enter restores the choice on a
  // later visit.
  c->SetFlag(c->GetCurrentLocationName() + "show_only_unique", true);
  return true;
}

std::vector<cObject*> cHogState::CollectHintCandidates() {
  std::vector<cObject*> candidates;
  auto consider = [&](const stHogItem& item, bool unique) {
    for (cObject* o : item.objects) {
      // A listed object needs only its parent to be shown, its own state being tested by IsVisible
      // below; the unique object must itself be shown in the hierarchy.
      const bool shown = unique ? o->IsShownInHierarchy()
                                : (!o->GetParent() || o->GetParent()->IsShownInHierarchy());
      if (!o->IsPicked() && o->IsEnabled() && o->IsVisible() && shown &&
          o->GetHintPriority() != 0 && !o->IsTool() && ClickCallsCommand(o))
        candidates.push_back(o);
    }
  };
  // Objects already picked drop out in the test above, so finished entries still in the queue add
  // nothing.
  for (size_t index : queue) consider(items[index], false);
  if (useUniqueTextPlace && showOnlyUnique)
    if (stHogItem* unique = FindUniqueItem()) consider(*unique, true);
  return candidates;
}

bool cHogState::ShowHint(enEventType event, cObject* sender) {
  cHogState* hog = GetHogState();
  cGameController* c = hog ? hog->Controller() : nullptr;
  // An uncharged hint is ignored, and the scene is not marked as hinted.
  if (!c || !c->hint || !c->hint->IsCharged()) return true;
  cHint& hint = *c->hint;
  cObject* root = c->GetCurrentLocationRoot();
  bool hinted = false;
  // With a window open the scene's own list is not what the player is looking at, so the common
  // hint searches instead.
  if (c->GetTopWindow()) {
    hinted = cPlayState::ShowHint(event, sender);
  } else {
    const std::vector<cObject*> candidates = hog->CollectHintCandidates();
    if (!candidates.empty()) {
      size_t choice = 0;
      // The draw is needed only for a real choice; a single candidate is taken as it is.
      if (candidates.size() >= 2) {
        RO50::TRandom random(RO50::TPlatform::GetInstance()->GetTime());
        choice = size_t(random.RandRange(0, int(candidates.size()) - 1));
      }
      hint.Start(candidates[choice], true);
      hint.explicitObject = nullptr;
      // A hint on a listed object counts against the without-hint awards as any other.
      hinted = true;
    } else {
      hinted = ShowCommonHintWithToolItems(*c, hog->tools, event, sender);
    }
  }
  // Each root is stored once. AdvanceHogCompletionAwards looks for it there and withholds the
  // without-hint awards.
  if (hinted && root && !Contains(hog->hintedScenes, root)) hog->hintedScenes.push_back(root);
  return true;
}

// ---- the frame ----

void cHogState::Update(float dt) {
  // Nothing below runs while the state is locked, so strokes, flights and completion wait with the
  // scene.
  if (!RunHogControllerSteps(lockDepth, dt)) return;
  UpdateStrokes(dt);
  UpdateFlights(dt);
  cGameController* c = Controller();
  if (!c) return;
  const float fade = c->defaultFadeTime;
  // Items on their way to the inventory need it in view, so it takes the list's place until they
  // have arrived.
  if (!c->itemFlights.empty()) {
    ShowFaded(inventoryPanel, true, fade);
    ShowFaded(listPanel, false, fade);
  }
  // A selected item brings the list back even while other items are still flying, so that the
  // player sees what to look for.
  if ((c->selectedItem || c->itemFlights.empty()) && listPanel && !listPanel->IsVisible()) {
    ShowFaded(inventoryPanel, false, fade);
    ShowFaded(listPanel, true, fade);
  }
  if (showOnlyUnique && total - found == 1 && useUniqueTextPlace && flights.empty()) {
    if (!onlyUniqueSent) {
      if (cObject* activeRoot = c->GetActiveRoot()) c->SendMessage(activeRoot, "$only_unique", false);
      onlyUniqueSent = true;
    }
    // The unique object's word has to be put into the last slot, and the refresh below passes
    // false and sets no texts.
    RefreshList(true);
  }
  // Scripts can show, hide or enable objects at any time, so the looks are worked out anew each
  // frame; the texts change only with a pick or a new entry in the slot.
  RefreshList(false);
  UpdateHeldTool(dt);
  if (allFound) {
    // The scene completes once the last flights have landed.
    if (!flights.empty()) {
      // The lock stays up while the last flights land; EndHogScene takes it down.
      c->SetFlag("hog_locked", true);
      return;
    }
    Complete();
    return;
  }
  // Held as long as a tool is in hand or on its way back, and lowered in the first frame without
  // either.
  c->SetFlag("hog_locked", heldTool.IsHeld() || !returningTools.empty());
}

void cHogState::Complete() {
  cGameController* c = Controller();
  // Root and previous state are taken before EndHogScene, whose OnComplete handlers may already
  // lead elsewhere.
  cObject* root = c->GetCurrentLocationRoot();
  const cGameState* previous = GetPreviousGameState();
  // The last pick took the input away; both ways out give it back.
  const bool replay = EndHogScene(*c);
  // Without this Update would complete the scene again in the next frame.
  allFound = false;
  if (!awardsEnabled || !previous || replay) return;
  AdvanceHogCompletionAwards(*c, root, hintedScenes, penaltyList);
}

void cHogState::OnEvent(enEventType event, cObject* object) {
  cGameController* c = Controller();
  // A right click has put the tool back already (cGameController::PutHeldBack).
  if (!c || !heldTool.IsHeld() || event == 1) return;
  // Whether the item is still in the inventory tells the two outcomes apart: still there, the
  // click did not use the tool; gone, it was used up and its object now counts as found.
  const bool itemHeld = c->inventory.FindItemGraphics(heldTool.item) != nullptr;
  // A click on the tool's own object, or one after which the item is to stay on the cursor, leaves
  // the tool in hand.
  if (event != 0 || object == heldTool.object || c->keepItemOnCursor) return;
  if (itemHeld) {
    // A thing to find under the tool: the tool goes back and the thing is taken, as its own
    // click takes it; any other click is the tool's failed use.
    const bool take = MeantToTake(object);
    if (!take) heldTool.object->OnEvent(OnFail, false);
    // The tool has to leave the hand before the click is sent on: with one still held, PickItem
    // would not take another tool and this handler would treat the click as a use. OnFail comes
    // earlier because it needs heldTool.object.
    PutHeldBack();
    if (take) object->OnEvent(OnMouseClick, false);
    return;
  }
  // Called while the tool is still held, which makes PickItem count the object instead of taking
  // it again. Clear therefore comes last, after the pointer object has been hidden too.
  PickItem(heldTool.object);
  ShowFaded(heldTool.pointerObject, false, c->defaultFadeTime);
  heldTool.Clear();
}

void cHogState::PutHeldBack() {
  cGameController* c = Controller();
  if (!c || !heldTool.IsHeld()) return;
  // If the item has left the inventory there is nothing to bring back, and the hand is simply
  // emptied.
  if (c->inventory.FindItemGraphics(heldTool.item)) {
    c->DeselectInventoryItem(heldTool.item, true);
    StartReturn();
  }
  heldTool.Clear();
}

// Stores a copy, so PutHeldBack can clear heldTool straight afterwards while the return goes on.
void cHogState::StartReturn() { returningTools.push_back(heldTool); }

bool cHogState::GetHOObjectCentre(const cObject* object, RO50::TVec2& centre) const {
  for (const stHeldTool& tool : returningTools) {
    if (tool.object != object) continue;
    // The position is the corner the graphics are drawn from, so half the size is added: at 200,
    // 100 with a picture of 64 by 40 the centre is 232, 120. For an object that is not on its way
    // back, centre stays untouched and the result is false.
    centre = tool.position;
    if (tool.graphics) {
      centre.x += float(tool.graphics->GetWidth()) / 2;
      centre.y += float(tool.graphics->GetHeight()) / 2;
    }
    return true;
  }
  return false;
}

void cHogState::Draw() {
  cGameController* c = Controller();
  if (c && heldTool.pointerObject) {
    cObject* pointer = heldTool.pointerObject;
    // Keeps the pointer object in step with the cursor's switch, at once and without a fade.
    if (pointer->IsVisible() != c->showItemOnCursor) pointer->SetVisible(c->showItemOnCursor, 0, false);
  }
  // The pointer object also sits in the location's tree: there it is skipped, so that it is
  // drawn once, above the GUI, as a cursor is.
  cObject* onTop = c && c->showItemOnCursor ? heldTool.pointerObject : nullptr;
  // The opacity is saved, set to 0 for the pass over the location and put back before the pointer
  // object is drawn by itself; without that last step it would stay invisible.
  const float opacity = onTop ? onTop->GetOpacity() : 0;
  if (onTop) onTop->SetOpacity(0);
  DrawLocationAndTransition();
  StateServices().DrawController(false);
  if (onTop) onTop->SetOpacity(opacity);
  if (c && c->showItemOnCursor && (heldTool.graphics || heldTool.pointerObject)) {
    if (heldTool.graphics) heldTool.graphics->DrawAt(heldTool.position);
    if (heldTool.pointerObject) heldTool.pointerObject->Draw();
  }
  // Tools on their way back are drawn last, above the scene and the GUI, whether or not the cursor
  // shows an item.
  for (const stHeldTool& tool : returningTools)
    if (tool.graphics) tool.graphics->DrawAt(tool.position);
}
