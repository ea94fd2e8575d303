/*
 * Runs a hidden-object scene in which objects of the same pickable group are matched by clicking
 * them one after another. Enter groups the location's objects into `pairs`, Pick adds clicks to
 * `chosen`, and CheckChosen judges the choice once it is as long as the row of silhouette slots.
 * ResolveChosen then acts twice: at once, locking the input for a pause, and again from Update
 * when the pause is over. A group with "unique" in its name opens last and flies to its own slot.
 * Since `chosen` holds indices into `pairs`, the pairs must keep their order while a choice is
 * open.
 */
#include "hog/hog_pairs_state.h"

#include <algorithm>
#include <cstdio>

#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/hint.h"
#include "hog/hog_scene_parts.h"
#include "media/music_player.h"
#include "media/particle_effect.h"
#include "minigames/base/minigame_state.h"
#include "panels/goals_list.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/random.h"
#include "platform/framework/text_graphic.h"
#include "scene/animator.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "states/play_state.h"
#include "states/state_services.h"
#include "widgets/static_text.h"
#include "xml/xml_helpers.h"

bool cHogPairsState::stopPlayingMusic = false;

namespace {

// The pause after a judged choice, and the slot merge's hold, beyond the default fade.
constexpr float kJudgePause = 0.3f;
// The merge's last key lies this far out: the panel refresh ends the merge long before.
constexpr float kMergeTail = 400.0f;

// The word may stand anywhere, so "unique_ring" counts as well as "unique".
bool IsUniqueName(const std::string& name) { return name.find("unique") != std::string::npos; }

// Times of the slot merge's hold end and last key; both sides compute them the same way, so
// the refresh recognises the merge's own keys exactly.
float MergeHoldEnd(float fade) { return fade + kJudgePause; }
// With a fade of 0.5 the hold ends at 0.8 and the last key lies at 400.8. A default fade that
// changes during a merge would keep the refresh from recognising it.
float MergeLastKey(float fade) { return fade + kJudgePause + kMergeTail; }

// The slot graphics takes source (reloaded only when it changes) and shows at once.
void ShowSlot(cGraphics* slot, const std::string& source) {
  // The panel refresh comes here on every frame while a choice is open, so without this test the
  // image would be reloaded each time.
  if (slot->GetSource() != source) {
    slot->SetSource(source);
    slot->UnloadResources();
    slot->LoadResources();
  }
  slot->SetVisible(true, 0);
  slot->SetOpacity(1);
}

}  // namespace

// ---- stHogPair ----

bool stHogPair::AllObjectsFlagged() const {
  // True for a pair without objects.
  return std::all_of(objects.begin(), objects.end(), [](const cObject* o) { return o->IsPicked(); });
}

int stHogPair::CountUnflagged() const {
  return int(std::count_if(objects.begin(), objects.end(),
                           [](const cObject* o) { return !o->IsPicked(); }));
}

// Returns -1 when the object is not in the pair; otherwise the index that stChosenObject keeps.
int stHogPair::IndexOf(const cObject* object) const {
  auto it = std::find(objects.begin(), objects.end(), object);
  return it == objects.end() ? -1 : int(it - objects.begin());
}

// ---- construction, registry ----

cHogPairsState::cHogPairsState() {
  RegisterHandler("ExitGame", ExitGame);
  RegisterHandler("GetItemFromInventory", GetItemFromInventory);
  RegisterHandler("ScrollInventoryLeft", ScrollInventoryLeft);
  RegisterHandler("ScrollInventoryRight", ScrollInventoryRight);
  // These two set hintUnique on the state itself, so they are bound as members; PickObject and
  // ShowHint look the state up in the registry.
  BindCommand("DontShowHintUnique", &cHogPairsState::DontShowHintUnique);
  BindCommand("ShowHintUnique", &cHogPairsState::ShowHintUnique);
  RegisterHandler("PickObject", PickObject);
  RegisterHandler("ShowHint", ShowHint);
  hintedScenes.reserve(32);
  penaltyList.reserve(32);
}

cHogPairsState::~cHogPairsState() = default;

cHogPairsState* GetHogPairsState() {
  // Null when the entry is empty or holds a state of another type.
  return dynamic_cast<cHogPairsState*>(GetGameState(kStateHogPairs));
}

cGameController* cHogPairsState::Controller() const {
  return controller ? controller : (gApplication ? gApplication->gameController : nullptr);
}

// ---- entering and leaving ----

void cHogPairsState::Enter() {
  if (active) return;
  cGameState::Enter();
  cGameController* c = Controller();
  if (!c) return;
  cObject* gui = c->GetMainGuiRoot();
  cObject* root = c->GetCurrentLocationRoot();
  // The panels, found once.
  if (gui && !inventoryObject) inventoryObject = gui->FindChild("inventory", true);
  if (gui && !pairsList) {
    pairsList = gui->FindChild("ho_list_pairs", true);
    if (pairsList) {
      // Found by its kind as well as its name, because RefreshPairsPanel casts it to cStaticText
      // to set the text.
      info = pairsList->FindByKindAndNamePart("info", GUI::cStaticText::kKind, true);
      silhouettes = pairsList->FindChild("silhouets", true);
    }
  }
  cGoalsList& goals = cGoalsList::Instance();
  if (goals.panel && goals.panel->IsVisible()) ShowAtOnce(goals.panel, false);
  // While items are still flying the panels stay as they are; Update swaps them later.
  if (c->itemFlights.empty()) {
    ShowAtOnce(inventoryObject, false);
    ShowAtOnce(pairsList, true);
  }
  if (cObject* panel = gui ? gui->FindChild("panel", true) : nullptr) {
    c->SendMessage(panel, "$gui_panel_force_show", false);
    if (panel->IsEnabled()) panel->SetEnabled(false, false);
  }
  // The container of the icons, the final list and the two effects.
  if (c->gameSettings.loaded) {
    container = root ? root->FindChild("container", true) : nullptr;
    if (container) {
      // The container only supplies icons for the slots to copy, so it is neither seen nor
      // clickable itself.
      ShowAtOnce(container, false);
      if (container->IsEnabled()) container->SetEnabled(false, false);
    } else {
      pfWriteDbg("hog_pairs: location '%s' has no object 'container', so no icons\n",
                 c->GetCurrentLocationName().c_str());
    }
    if (const auto* node = XmlFindPath(c->gameSettings, "root/hog_pairs")) {
      if (gui && !finalList) finalList = gui->FindChild("ho_list_final", true);
      if (const auto* e = XmlFindPath(node, "pick_effect")) XmlGetString(e, "effect", effect);
      if (const auto* e = XmlFindPath(node, "pick_pair_object_effect"))
        XmlGetString(e, "effect", pairEffect);
      // Without the hog_pairs settings this stays unset, and Update then does no more than the
      // controller steps.
      loaded = true;
    }
  }
  // The pairs, without the found ones; unique pairs always stay.
  pairsFound = 0;
  // Both counters cover this visit only: the total takes in just the pairs still open, and found
  // ones count up from 0 towards it.
  pairsTotal = 0;
  // Lets Update fill the final slot once per entry.
  finalSlotPending = true;
  pairs.clear();
  CollectPairs(root);
  for (size_t i = 0; i < pairs.size();) {
    const bool unique = IsUniqueName(pairs[i].name);
    const int n = pairs[i].CountUnflagged();
    // A pair of two with one object already picked counts 1 and is dropped, since one object alone
    // cannot make a match.
    if (!unique && n < 2) {
      pairs.erase(pairs.begin() + std::ptrdiff_t(i));
      continue;
    }
    if (!unique) ++pairsTotal;
    ++i;
  }
  // The final object comes last.
  auto unique = std::find_if(pairs.begin(), pairs.end(),
                             [](const stHogPair& p) { return IsUniqueName(p.name); });
  // The rotation keeps the order of the others: a, unique, b becomes a, b, unique. It has to come
  // before the first pick, because the choice stores indices into this order.
  if (unique != pairs.end()) std::rotate(unique, unique + 1, pairs.end());
  ReportUnjudgeablePairs();
  flights.reserve(pairs.size());
  // pairsFound is 0 here, so this is true only when no ordinary pair is left to find.
  allFound = pairsTotal == pairsFound;
  sceneDone = HogSceneDone(*c, root);
  ApplyHogPenaltySwitch(*c, allFound);
  RefreshPairsPanel();
  if (root && gui && CollapseGameHasGame(root->GetName()))
    c->SendMessage(gui, "$match3_btn_show", false);
}

void cHogPairsState::ReportUnjudgeablePairs() const {
  // CheckChosen accepts a match only when pair, choice and slot row are equally long. With two
  // slots, two picks from a pair of three stay undecided.
  const size_t slots = silhouettes ? silhouettes->GetGraphicsCount() : 0;
  const cGameController* c = Controller();
  for (const stHogPair& pair : pairs)
    if (!IsUniqueName(pair.name) && pair.objects.size() != slots)
      pfWriteDbg("hog_pairs: location '%s': pair '%s' has %d objects for %d slots and can never "
                 "be matched\n",
                 c ? c->GetCurrentLocationName().c_str() : "", pair.name.c_str(),
                 int(pair.objects.size()), int(slots));
}

void cHogPairsState::PreInit() {
  cGameController* c = Controller();
  // Read here because PreInit may come before Enter has loaded the settings; once they are loaded
  // the static keeps its value.
  if (!loaded && c && c->gameSettings.loaded)
    XmlGetBool(XmlFindPath(c->gameSettings, "root/hog_pairs"), "stop_playing_music",
               stopPlayingMusic);
  if (stopPlayingMusic && gApplication && gApplication->musicPlayer)
    gApplication->musicPlayer->SetPaused(true);
}

void cHogPairsState::Leave() {
  if (!active) return;
  cGameController* c = Controller();
  cObject* gui = c ? c->GetMainGuiRoot() : nullptr;
  pauseTimer = 0;
  if (gui) c->SendMessage(gui, "$match3_btn_hide", false);
  ShowAtOnce(pairsList, false);
  ShowAtOnce(finalList, false);
  ShowAtOnce(inventoryObject, true);
  flights.clear();
  // The choice goes together with the pairs, as its indices mean nothing without them.
  pairs.clear();
  chosen.clear();
  GiveHogGuiBack(c, stopPlayingMusic);
  active = false;
}

void cHogPairsState::SaveState(cPropertyBag& /*bag*/) {
  // Only the scene being played has a choice to end; a save made while another state runs
  // must not hand that state the input.
  if (!active) return;
  // Counts the open choice as a miss with no pause: each chosen object gets OnFail, the choice is
  // emptied and the input is allowed again.
  ResolveChosen(-1, true);
}

void cHogPairsState::Reset() {
  cGameState::Reset();
  hintedScenes.clear();
  penaltyList.clear();
  pauseTimer = 0;
  chosen.clear();
  allFound = false;
  // These pointers are borrowed from the GUI and looked up only while null, so clearing them makes
  // the next Enter search again.
  finalList = nullptr;
  pairsList = nullptr;
  info = nullptr;
  silhouettes = nullptr;
  // The GUI's of the controller met on the next entry.
  inventoryObject = nullptr;
}

bool cHogPairsState::IsSavingEnabled() const {
  const cGameController* c = gApplication ? gApplication->gameController : nullptr;
  // With no controller at hand saving counts as enabled.
  return !(c && c->IsReplay());
}

// ---- pairs and the choice ----

void cHogPairsState::CollectPairs(cObject* object) {
  if (!object) return;
  // Picked objects are collected too. Enter needs them to tell found pairs from open ones, and the
  // pair's full size is what CheckChosen compares with the slots. A pickable object without a
  // group belongs to no pair.
  if (object->IsPickable() && !object->GetPickableGroup().empty()) {
    const std::string& name = object->GetPickableGroup();
    auto it = std::find_if(pairs.begin(), pairs.end(),
                           [&](const stHogPair& p) { return p.name == name; });
    if (it == pairs.end()) {
      pairs.push_back(stHogPair{name, {}});
      // push_back may move the vector's storage, so the iterator is taken anew.
      it = pairs.end() - 1;
    }
    it->objects.push_back(object);
  }
  for (size_t i = 0; i < object->GetChildCount(); ++i) CollectPairs(object->GetChild(i));
}

stHogPair* cHogPairsState::FindUniquePair() {
  for (stHogPair& pair : pairs)
    if (IsUniqueName(pair.name)) return &pair;
  return nullptr;
}

const stHogPair* cHogPairsState::FindUniquePair() const {
  // The cast only reuses the search above; the result is const again for the caller.
  return const_cast<cHogPairsState*>(this)->FindUniquePair();
}

bool cHogPairsState::IsUniqueOpen() const {
  const stHogPair* unique = FindUniquePair();
  // With no ordinary pairs at all, 0 >= 0 holds and the unique object is open from the start.
  return pairsFound >= pairsTotal && unique && unique->CountUnflagged() > 0;
}

void cHogPairsState::Pick(cObject* sender) {
  cGameController* c = Controller();
  if (!sender || !c) return;
  int i = -1, k = -1;
  // The loop stops as soon as i is set, so k still holds the object's index within that pair.
  for (size_t p = 0; p < pairs.size() && i < 0; ++p) {
    k = pairs[p].IndexOf(sender);
    if (k >= 0) i = int(p);
  }
  if (i >= 0) {
    if (!IsUniqueName(pairs[size_t(i)].name)) {
      // An object already in the choice is not chosen twice: one object twice would make a
      // match of a pair whose other half was never found.
      const bool again = std::any_of(chosen.begin(), chosen.end(), [&](const stChosenObject& e) {
        return e.pair == i && e.object == k;
      });
      if (!again) {
        chosen.push_back({i, k});
        // Disabled while it is in the choice, though the check above guards against a second click
        // on its own.
        if (sender->IsEnabled()) sender->SetEnabled(false, false);
        c->SendMessage(sender, "$object_choosed", false);
      }
    } else if (IsUniqueOpen()) {
      ShowAtOnce(sender, false);
      // The picked flag closes the unique pair at once. The flight only delays completion, which
      // waits in Update until it has landed.
      sender->SetPicked(true);
      c->SendMessage(sender, "$object_choosed", false);
      FlyToFinalSlot(sender);
    }
  }
  if (!allFound) {
    const int r = CheckChosen();
    // -2 means undecided: the choice stays open for the next click.
    if (r != -2) ResolveChosen(r, false);
  }
}

// Returns the pair's index for a match, -1 for a miss and -2 while nothing can be decided. With
// two slots, picks {3,0} and {3,1} give 3 if pair 3 has two objects, while {3,0} and {5,1} give
// -1.
int cHogPairsState::CheckChosen() const {
  const size_t slots = silhouettes ? silhouettes->GetGraphicsCount() : 0;
  // The test for an empty choice matters when there are no slots: 0 equals 0, and front() would
  // then read from an empty vector.
  if (chosen.size() != slots || chosen.empty()) return -2;
  const int32_t pair = chosen.front().pair;
  for (const stChosenObject& e : chosen)
    if (e.pair != pair) return -1;
  if (pair < 0 || size_t(pair) >= pairs.size()) return -2;
  return pairs[size_t(pair)].objects.size() == chosen.size() ? pair : -2;
}

// The first pass, with quiet false, hides a matched pair, counts it and starts the pause. The
// second, with quiet true, sends OnSuccess or OnFail and empties the choice. The handlers thus run
// only after the player has seen the result.
void cHogPairsState::ResolveChosen(int result, bool quiet) {
  cGameController* c = Controller();
  if (!c) return;
  // Callers filter out -2 beforehand, since it would count as a match here.
  const bool match = result != -1;
  const float fade = c->defaultFadeTime;
  // A copy: the objects' handlers may call commands that change the choice.
  const std::vector<stChosenObject> entries = chosen;
  for (const stChosenObject& e : entries) {
    // Checked for each entry because a handler called earlier in this loop may have changed the
    // pairs.
    if (e.pair < 0 || size_t(e.pair) >= pairs.size()) continue;
    const stHogPair& pair = pairs[size_t(e.pair)];
    if (e.object < 0 || size_t(e.object) >= pair.objects.size()) continue;
    cObject* o = pair.objects[size_t(e.object)];
    if (quiet) o->OnEvent(match ? OnSuccess : OnFail, false);
    if (match) {
      // In the second pass the objects are already picked, so their effect does not start again.
      if (o->IsVisible() && !o->IsPicked()) {
        o->SetPicked(true);
        if (o->IsEnabled()) o->SetEnabled(false, false);
        o->SetVisible(false, 0, false);
        StartPairEffect(o);
      }
    } else if (o->IsPicked()) {
      o->SetPicked(false);
      if (!o->IsEnabled()) o->SetEnabled(true, false);
      ShowAtOnce(o, true);
    }
  }
  if (!match) {
    if (quiet) {
      chosen.clear();
      c->AllowInput(true, true, 0);
    } else {
      // The choice is kept during the pause: the slots go on showing it, and Update needs it for
      // the second pass.
      pauseTimer = fade + kJudgePause;
      c->AllowInput(false, false, 0);
      RefreshPairsPanel();
    }
    return;
  }
  // The pair was counted in the first pass and must not be counted again.
  if (quiet) {
    chosen.clear();
    return;
  }
  // Must come before the count goes up. For the last pair the totals would otherwise be equal
  // while pauseTimer is still 0, so the refresh would set allFound and hide the slots before the
  // merge is seen.
  RefreshPairsPanel();
  ++pairsFound;
  // The slot icons slide to the middle of the row and stay there for the pause.
  cGraphics* first = silhouettes ? silhouettes->GetGraphics(0) : nullptr;
  cGraphics* last =
      first ? silhouettes->GetGraphics(silhouettes->GetGraphicsCount() - 1) : nullptr;
  if (first && last) {
    const RO50::TVec2 w{float(first->GetWidth()), 0};
    // Slots at x 0 and 100, each 80 wide, meet at x (100 - 0 + 80) / 2 = 90.
    const RO50::TVec2 centre = ((last->GetPosition() - first->GetPosition()) + w) * 0.5f;
    for (cGraphics* g : silhouettes->GetGraphicsList()) {
      const RO50::TVec2 own = g->GetPosition();
      // The last key stores the slot's own position; RefreshPairsPanel reads it back from there
      // when it ends the merge.
      g->AnimateChannelKeys(eChannelPosition, {{centre.x, centre.y, fade},
                                               {centre.x, centre.y, MergeHoldEnd(fade)},
                                               {own.x, own.y, MergeLastKey(fade)}});
    }
  }
  // As long as the merge's hold end, so the icons rest in the middle until the input returns.
  pauseTimer = fade + kJudgePause;
  c->AllowInput(false, false, 0);
}

void cHogPairsState::RefreshPairsPanel() {
  cGameController* c = Controller();
  if (!c) return;
  const float fade = c->defaultFadeTime;
  auto showInfo = [&](bool infoShown) {
    const bool shown = info && info->IsVisible();
    const bool slotsShown = silhouettes && silhouettes->IsVisible();
    // The text and the slots take turns. Fades start only when the wanted one is hidden or the
    // other still visible, as this may run on every frame.
    if (infoShown ? (!shown || slotsShown) : (shown || !slotsShown)) {
      ShowFaded(info, infoShown, fade);
      ShowFaded(silhouettes, !infoShown, fade);
    }
  };
  auto* text = dynamic_cast<GUI::cStaticText*>(info);
  if (pairsFound == pairsTotal) {
    // A landing flight can refresh the panel during the pause; this test keeps allFound off until
    // the pause is over.
    if (pauseTimer <= 0) allFound = true;
    if ((info && !info->IsVisible()) || (silhouettes && silhouettes->IsVisible())) {
      showInfo(true);
      if (text) text->SetText("", true);
    }
  }
  if (!chosen.empty() || allFound) {
    if (!chosen.empty() && !allFound) showInfo(false);
    if (!silhouettes) return;
    const tGraphicsList& slots = silhouettes->GetGraphicsList();
    for (size_t m = 0; m < slots.size(); ++m) {
      cGraphics* slot = slots[m];
      // With one object chosen and two slots, slot 0 gets its icon and slot 1 is emptied.
      if (m < chosen.size()) {
        const stChosenObject& e = chosen[m];
        if (e.pair < 0 || size_t(e.pair) >= pairs.size()) continue;
        const stHogPair& pair = pairs[size_t(e.pair)];
        if (e.object < 0 || size_t(e.object) >= pair.objects.size()) continue;
        cGraphics* icon = nullptr;
        if (container) {
          // An icon for the single object is preferred: group "key" and object "left" look for
          // "key_left" first, then "key". If both are absent the slot keeps what it had.
          icon = container->FindGraphics(pair.name + "_" + pair.objects[size_t(e.object)]->GetName());
          if (!icon) icon = container->FindGraphics(pair.name);
        }
        if (icon) ShowSlot(slot, icon->GetSource());
      } else if (!slot->GetSource().empty()) {
        ShowSlot(slot, std::string());
      }
    }
    // The slot merge ends here once its hold is over: the icons go back to their places,
    // hidden until the next choice.
    for (cGraphics* slot : slots) {
      cTransformationController* controller = slot->GetController();
      if (!controller) continue;
      const int keys = controller->GetKeyCount(eChannelPosition);
      if (keys <= 0) continue;
      float x = 0, y = 0, time = 0;
      controller->GetKey(eChannelPosition, keys - 1, x, y, time);
      // The last key's time tells the merge from any other motion of the slot, which is left to
      // run.
      if (controller->GetTime() >= MergeHoldEnd(fade) && time == MergeLastKey(fade)) {
        // The controller goes first, so that it no longer drives the position set next.
        slot->ReleaseController();
        slot->SetPosition({x, y});
        slot->SetVisible(false, 0);
      }
    }
    return;
  }
  showInfo(true);
  if (!text) return;
  char key[256];
  // In location "attic" with three pairs left the key is "attic_pick_3".
  std::snprintf(key, sizeof key, "%s_pick_%d", c->GetCurrentLocationName().c_str(),
                int(pairsTotal - pairsFound));
  RO50::TTextGraphic* graphic = text->GetTextGraphic();
  // Set only when the key has changed, since this is reached on each frame without a choice.
  if (!graphic || graphic->GetText() != key) text->SetText(key, true);
}

void cHogPairsState::ShowFinalSlot() {
  if (!finalList || !IsUniqueOpen()) return;
  cObject* slot = finalList->FindChild("final_slot", true);
  stHogPair* unique = FindUniquePair();
  if (!slot || !unique || unique->objects.empty()) return;
  cObject* object = unique->objects.front();
  if (!object->IsEnabled()) object->SetEnabled(true, false);
  // Empties the slot of an earlier icon; each graphics is detached before its reference is
  // released.
  while (slot->GetGraphicsCount() > 0) {
    cGraphics* g = slot->GetGraphics(slot->GetGraphicsCount() - 1);
    slot->RemoveGraphics(g);
    g->Release();
  }
  cGraphics* icon = container ? container->FindGraphics(unique->name) : nullptr;
  if (!icon) {
    pfWriteDbg("hog_pairs: no icon '%s' in the container for the final slot\n",
               unique->name.c_str());
    return;
  }
  // The slot gets its own copy, so the container keeps its icon for later use.
  auto* copy = new cGraphics();
  copy->CopyFrom(*icon);
  copy->LoadResources();
  slot->AddGraphics(copy);
  CenterGraphicPivots(slot);
}

std::vector<cObject*> cHogPairsState::CollectHintCandidates() const {
  std::vector<cObject*> candidates;
  // With no choice open any unpicked object may be hinted. Once one is chosen, only the rest of
  // its pair helps, so the hint points there.
  if (chosen.empty()) {
    for (const stHogPair& pair : pairs) {
      if (pair.name == "unique" && !hintUnique) continue;
      for (cObject* o : pair.objects)
        if (!o->IsPicked()) candidates.push_back(o);
    }
    return candidates;
  }
  const stChosenObject& head = chosen.front();
  // An outdated index yields no candidates, and ShowHint then falls back on the common hint.
  if (head.pair < 0 || size_t(head.pair) >= pairs.size()) return candidates;
  const stHogPair& pair = pairs[size_t(head.pair)];
  for (size_t k = 0; k < pair.objects.size(); ++k) {
    const bool isChosen = std::any_of(chosen.begin(), chosen.end(), [&](const stChosenObject& e) {
      return e.pair == head.pair && e.object == int32_t(k);
    });
    if (!isChosen) candidates.push_back(pair.objects[k]);
  }
  return candidates;
}

// ---- commands ----

bool cHogPairsState::PickObject(enEventType, cObject* sender) {
  if (cHogPairsState* state = GetHogPairsState()) state->Pick(sender);
  return true;
}

bool cHogPairsState::ShowHintUnique(enEventType, cObject*) {
  hintUnique = true;
  return true;
}

bool cHogPairsState::DontShowHintUnique(enEventType, cObject*) {
  hintUnique = false;
  return true;
}

bool cHogPairsState::ShowHint(enEventType event, cObject* sender) {
  cHogPairsState* state = GetHogPairsState();
  cGameController* c = state ? state->Controller() : nullptr;
  if (!c || !c->hint || !c->hint->IsCharged()) return true;
  // Over a modal window the common hint answers, and counts against the awards.
  if (c->GetTopWindow()) {
    const bool r = cPlayState::ShowHint(event, sender);
    cObject* root = c->GetCurrentLocationRoot();
    // Each scene is listed once; Complete hands the list to the awards.
    if (r && root && !Contains(state->hintedScenes, root)) state->hintedScenes.push_back(root);
    return r;
  }
  const std::vector<cObject*> candidates = state->CollectHintCandidates();
  if (candidates.empty()) {
    cPlayState::ShowHint(event, sender);
    return false;
  }
  size_t choice = 0;
  if (candidates.size() >= 2) {
    static RO50::TRandom random;
    random.Seed(RO50::TPlatform::GetInstance()->GetTime());
    choice = size_t(random.RandRange(0, int(candidates.size()) - 1));
  }
  c->StartHintAt(candidates[choice], nullptr);
  return false;
}

// ---- the frame ----

void cHogPairsState::Update(float dt) {
  // When the controller steps return false, the rest of the scene stands still for this frame.
  if (!RunHogControllerSteps(lockDepth, dt)) return;
  cGameController* c = Controller();
  if (!loaded || !c) return;
  UpdateFlights(dt);
  // Both are read after the flights have moved and before the choice is judged, so a change made
  // further down shows in them on the next frame.
  const bool uniqueOpen = IsUniqueOpen();
  const bool landed = AllFlightsDone();
  const float fade = c->defaultFadeTime;
  if (!c->itemFlights.empty()) {
    ShowFaded(inventoryObject, true, fade);
    ShowFaded(pairsList, false, fade);
    ShowFaded(finalList, false, fade);
  }
  if ((c->selectedItem || c->itemFlights.empty()) &&
      ((pairsList && !pairsList->IsVisible()) || (finalList && !finalList->IsVisible()))) {
    ShowFaded(inventoryObject, false, fade);
    if (landed) {
      // pairsFound already rises in the first pass, so the unique object can be open while the
      // last match is still on show. The pause test keeps the pair slots up until then.
      if (!uniqueOpen || pauseTimer != 0) {
        ShowFaded(pairsList, true, fade);
        ShowFaded(finalList, false, fade);
      } else {
        ShowFaded(pairsList, false, fade);
        ShowFaded(finalList, true, fade);
        if (finalSlotPending) {
          finalSlotPending = false;
          ShowFinalSlot();
        }
      }
    }
  }
  // After the pause the same choice is judged again, quietly. A pause that runs out
  // exactly at 0 gives the input back too: otherwise a match would leave it locked for good.
  if (pauseTimer <= 0) {
    // The refresh comes before the second pass: it ends the slot merge only while the choice is
    // filled or everything is found, and the second pass empties the choice.
    RefreshPairsPanel();
    if (!chosen.empty()) {
      const int r = CheckChosen();
      if (r != -2) ResolveChosen(r, true);
    }
  } else {
    pauseTimer -= dt;
    if (pauseTimer <= 0) {
      pauseTimer = 0;
      c->AllowInput(true, true, 0);
    }
  }
  if (allFound && !uniqueOpen && pauseTimer <= 0 && !sceneDone) {
    // Completion waits for the flights. The flag is set again on each frame until they have
    // landed.
    if (!landed) {
      c->SetFlag("hog_locked", true);
      return;
    }
    Complete();
  }
}

void cHogPairsState::Complete() {
  cGameController* c = Controller();
  cObject* root = c->GetCurrentLocationRoot();
  const cGameState* previous = GetPreviousGameState();
  const bool replay = EndHogScene(*c);
  allFound = false;
  // Update stops early while this is false, so the scene completes once per entry; the next Enter
  // sets it again.
  loaded = false;
  // Nothing is left to find: fast clicks no longer count.
  ApplyHogPenaltySwitch(*c, true);
  // A replay, or a scene with no state before it, earns no awards.
  if (previous && !replay) AdvanceHogCompletionAwards(*c, root, hintedScenes, penaltyList);
}

// ---- flights ----

void cHogPairsState::FlyToFinalSlot(cObject* o) {
  // An object without graphics has nothing to fly: it is taken all the same.
  cGraphics* g = o ? o->GetGraphics(0) : nullptr;
  cObject* slot = finalList ? finalList->FindChild("final_slot", true) : nullptr;
  if (!g) return;
  if (!slot) {
    pfWriteDbg("hog_pairs: no 'final_slot' under 'ho_list_final': '%s' does not fly\n",
               o->GetName().c_str());
    return;
  }
  auto animator = std::make_unique<cAnimator>();
  animator->LoadFromXml(effect);
  animator->Reset();
  animator->SetGraphics(g);
  const RO50::TVec2 start = o->GetWorldMatrix().GetTranslation();
  const RO50::TRect b = slot->GetBounds(false);
  // A slot at left 300 and 100 wide takes a graphics 60 wide at x 300 + 40 * 0.5 = 320.
  const RO50::TVec2 target{float(b.left) + float(b.Width() - g->GetWidth()) * 0.5f,
                           float(b.top) + float(b.Height() - g->GetHeight()) * 0.5f};
  animator->AddPathPoint(start);
  animator->AddPathPoint({1024, 0});
  animator->AddPathPoint({-100, target.y});
  animator->AddPathPoint(target);
  flights.push_back(std::move(animator));
}

void cHogPairsState::StartPairEffect(cObject* o) {
  cGraphics* g = o ? o->GetGraphics(0) : nullptr;
  if (!g) return;
  auto animator = std::make_unique<cAnimator>();
  animator->LoadFromXml(pairEffect);
  animator->Reset();
  animator->SetGraphics(g);
  // A single path point: the effect plays where the object stood instead of travelling.
  animator->AddPathPoint(o->GetWorldMatrix().GetTranslation());
  flights.push_back(std::move(animator));
}

void cHogPairsState::UpdateFlights(float dt) {
  for (size_t i = 0; i < flights.size();) {
    flights[i]->Update(dt);
    if (flights[i]->GetState() != eAnimatorDone) {
      ++i;
      continue;
    }
    // The index stays, because the next flight moves into this place.
    flights.erase(flights.begin() + std::ptrdiff_t(i));
    RefreshPairsPanel();
  }
}

bool cHogPairsState::AllFlightsDone() const {
  // True for an empty list as well, which is the usual case, since UpdateFlights removes finished
  // flights.
  return std::all_of(flights.begin(), flights.end(), [](const std::unique_ptr<cAnimator>& f) {
    return f->GetState() == eAnimatorDone;
  });
}

void cHogPairsState::Draw() {
  DrawLocationAndTransition();
  StateServices().DrawController(false);
  // Drawn last, so the flying objects pass over the controller's layers.
  for (const std::unique_ptr<cAnimator>& flight : flights) flight->Draw(false);
}
