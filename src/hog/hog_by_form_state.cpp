/*
 * Runs a hidden-object scene whose targets are listed as pictures in a row of slots, with objects
 * of one group sharing a slot. Enter reads the settings and collects the unpicked objects into
 * forms. The PickObject command marks an object, hides it and starts its flight to the row. Update
 * advances those flights, drops finished forms and completes the scene once no form is left. The
 * forms vector is the shared state: its order gives the slots, and ShownFormsEnd limits drawing,
 * hints and growth to the forms on show. The row is painted from a callback on the GUI's list
 * object, which does nothing while the state is inactive, so Enter and Leave must stay paired.
 */
#include "hog/hog_by_form_state.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/application.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/hint.h"
#include "game/hint_search.h"
#include "game/inventory.h"
#include "game/multiclick_penalty.h"
#include "hog/hog_scene_parts.h"
#include "media/draw_helpers.h"
#include "media/particle_effect.h"
#include "minigames/base/minigame_state.h"
#include "panels/goals_list.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/random.h"
#include "platform/framework/texture.h"
#include "scene/animator.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "states/achievements_state.h"
#include "states/play_state.h"
#include "states/state_services.h"
#include "widgets/static_text.h"
#include "xml/xml_helpers.h"

namespace {

// A pick this long or longer after the previous one, or this short or shorter, breaks a
// fast-picking streak (milliseconds).
constexpr uint32_t kFormFastPickMaxMs = 1000;
constexpr uint32_t kFormFastPickMinMs = 100;

// The name of the template of the counters; its copies end in 00, 01, ...
const char kCounterTemplate[] = "ho_form_counter_";
// Where every flight passes on its way into the row (with fly on).
const RO50::TVec2 kFlyVia{1024, 0};

// The matrix that scales by s about the origin, then moves to (x, y).
RO50::TMat3 ScaleThenMove(float sx, float sy, float x, float y) {
  // Matrices apply from left to right: with sx 0.5 and x 100, a point at x 10 lands at 105.
  // DrawForms appends the list's matrix on the right for the same reason.
  return RO50::TMat3::GetScale(sx, sy) * RO50::TMat3::GetTranslation(x, y);
}

}  // namespace

// ---- stPickableObject ----

cHogByFormState::stPickableObject::~stPickableObject() {
  // The effect and the flight carry copies or shared graphics: their deletion leaves the
  // scene alone.
  objectEffect.reset();
  flight.reset();
}

// An empty list would count as all picked, but CollectForms adds an object to each form as it
// creates it.
bool cHogByFormState::stPickableObject::AllPicked() const {
  return std::all_of(objects.begin(), objects.end(), [](cObject* o) { return o->IsPicked(); });
}

// Picked objects are looked at too, so this does not tell whether anything is left to find.
// Callers pair it with CountUnpicked.
bool cHogByFormState::stPickableObject::AnyEnabled() const {
  return std::any_of(objects.begin(), objects.end(), [](cObject* o) { return o->IsEnabled(); });
}

bool cHogByFormState::stPickableObject::Contains(const cObject* object) const {
  return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Zero marks a finished form. Above one, DrawForms writes the number beside the picture, such as
// "x 3".
int cHogByFormState::stPickableObject::CountUnpicked() const {
  return int(std::count_if(objects.begin(), objects.end(),
                           [](cObject* o) { return !o->IsPicked(); }));
}

// ---- construction, registry ----

cHogByFormState::cHogByFormState() {
  for (RO50::TColor& color : textColors) color = RO50::TColor(0, 0, 0, 0);
  // The handlers are static and get no state pointer. They look the state up through
  // GetHogByFormState when they run.
  RegisterHandler("ExitGame", ExitGame);
  RegisterHandler("PickObject", PickObject);
  RegisterHandler("ShowHint", ShowHint);
  hintedScenes.reserve(32);
  penaltyList.reserve(32);
}

cHogByFormState::~cHogByFormState() = default;

cHogByFormState* GetHogByFormState() {
  // Null when no such state is registered or it has another type, so callers test the result
  // before using it.
  return dynamic_cast<cHogByFormState*>(GetGameState(kStateHogByForm));
}

cGameController* cHogByFormState::Controller() const {
  // The state's own controller goes first, then the application's. Both can be absent, which is
  // why most callers test for null.
  return controller ? controller : (gApplication ? gApplication->gameController : nullptr);
}

// ---- entering and leaving ----

void cHogByFormState::ReadSettings() {
  // The controller is used untested: Enter returns early without one and calls this once the game
  // settings are loaded.
  cGameController* c = Controller();
  const RO50::TiXmlNode* node = XmlFindPath(c->gameSettings, (std::string("root/") + GetName()).c_str());
  if (!node) return;
  // A location can have its own node, which overrides the two switches read next. Everything after
  // them comes from the state's general node. Without a location node both reads use the general
  // one.
  const RO50::TiXmlNode* scene = XmlFindPath(node, "loc_" + c->GetCurrentLocationName());
  if (!scene) scene = node;
  if (!XmlGetBool(scene, "awards_enabled", awardsEnabled)) XmlGetBool(node, "awards_enabled", awardsEnabled);
  if (!XmlGetBool(scene, "saving_enabled", savingEnabled)) XmlGetBool(node, "saving_enabled", savingEnabled);
  XmlGetVec2("counter", node, counterOffset);
  if (const RO50::TiXmlNode* pick = XmlFindPath(node, "pick_effect")) {
    XmlGetString(pick, "effect", effect);
    XmlGetString(pick, "obj_effect", objectEffect);
    XmlGetString(pick, "final_effect", finalEffect);
    // One effect in the settings is enough: Pick starts no flight unless both names are filled.
    // For the object effect the word "false" means none, and Pick tests for it.
    if (finalEffect.empty()) finalEffect = effect;
    if (objectEffect.empty()) objectEffect = "false";
    XmlGetBool(pick, "effect_fly", fly);
  }
  if (const RO50::TiXmlNode* form = XmlFindPath(node, "form")) {
    XmlGetColor("visible_text_color", node, textColors[0]);
    XmlGetColor("invisible_text_color", node, textColors[1]);
    XmlGetColor("picked_text_color", node, textColors[2]);
    XmlGetFloat(form, "size", size);
    XmlGetInt(form, "visible_number", visibleNumber);
    // Zero is a valid setting: there are then no slots and no counters, and ShownFormsEnd returns
    // 0.
    if (visibleNumber < 0) {
      pfWriteDbg("hog_by_form: visible_number %d is below 0, using 0\n", visibleNumber);
      visibleNumber = 0;
    }
    XmlGetFloat(form, "offset_x", slotOffset.x);
    XmlGetFloat(form, "offset_y", slotOffset.y);
    XmlGetFloat(form, "appear_speed", appearSpeed);
    XmlGetFloat(form, "shift_speed", shiftSpeed);
    XmlGetBool(form, "fill_with_color", fillWithColor);
    LoadFormSettings(form);
    std::string frame;
    // The frame is fetched once and kept, so later visits skip the read.
    if (!frameTexture && XmlGetString(form, "frame", frame) && !frame.empty())
      frameTexture = RO50::TTexture::Get(frame);
  }
}

void cHogByFormState::Enter() {
  if (active) return;
  cGameState::Enter();
  cGameController* c = Controller();
  if (!c) return;
  cObject* root = c->GetCurrentLocationRoot();
  container = root ? root->FindChild("container", true) : nullptr;
  lastPickTime = 0;
  pickStreak = 0;
  // A scene already done on entry starts as completed, so Update does not run its completion a
  // second time when it finds no forms.
  completed = HogSceneDone(*c, root);
  // The variable of the open objects is the last visited scene's until this one counts.
  pickHappened = true;
  BeforeLoadSettings();
  cObject* gui = c->GetMainGuiRoot();
  if (gui && !inventoryObject) inventoryObject = gui->FindChild("inventory", true);
  cGoalsList& goals = cGoalsList::Instance();
  if (goals.panel && goals.panel->IsVisible()) ShowAtOnce(goals.panel, false);
  // The list is looked up once and kept until Reset. The draw callback is attached in the same
  // branch, so a newly found list gets it and a known one is not hooked again.
  if (gui && !listObject) {
    listObject = gui->FindChild("ho_list", true);
    if (listObject) {
      for (size_t i = 0; i < listObject->GetChildCount(); ++i) {
        cObject* child = listObject->GetChild(i);
        if (child && child->IsVisible() && child->GetKind() == GUI::cStaticText::kKind)
          ShowAtOnce(child, false);
      }
      AttachListDrawHook();
    }
  }
  // While an item is still flying to the inventory, the panels stay as they are. Update swaps them
  // when the flights are over.
  if (c->itemFlights.empty()) {
    ShowAtOnce(inventoryObject, false);
    ShowAtOnce(listObject, true);
  }
  if (cObject* panel = gui ? gui->FindChild("panel", true) : nullptr) {
    // The panel is shown first and then disabled for the length of the visit. Leave enables it
    // again.
    c->SendMessage(panel, "$gui_panel_force_show", false);
    if (panel->IsEnabled()) panel->SetEnabled(false, false);
  }
  // Settings come before the forms and counters: BuildCounters makes as many copies as
  // visibleNumber says, and RefreshObjectsCounter compares against it.
  if (c->gameSettings.loaded) ReadSettings();
  // The container must be known by now, since CollectForms takes the icons from it. The forms are
  // rebuilt from the tree on each entry, so objects picked earlier no longer appear.
  forms.clear();
  CollectForms(root);
  // A reloaded location is a new tree: the tools of an earlier visit are gone.
  tools.clear();
  CollectTools(root);
  // This needs the collected forms, because an empty list switches the penalty off.
  ApplyPenaltySwitch();
  if (listObject) {
    RefreshObjectsCounter();
    BuildCounters();
  }
  if (root && CollapseGameHasGame(root->GetName()))
    if (gui) c->SendMessage(gui, "$match3_btn_show", false);
}

void cHogByFormState::BuildCounters() {
  countersObject = listObject ? listObject->FindChild("ho_form_counters", true) : nullptr;
  if (!countersObject) return;
  cGraphics* templ = countersObject->FindGraphics(kCounterTemplate);
  // The copies of the last visit go; the template is kept for the new ones.
  for (size_t i = countersObject->GetGraphicsCount(); i-- > 0;) {
    // Counting down keeps the remaining indices valid while graphics are removed. All graphics of
    // the object are taken out here, and those other than the template are released.
    cGraphics* g = countersObject->GetGraphics(i);
    countersObject->RemoveGraphics(g);
    if (g != templ) g->Release();
  }
  if (!templ) {
    pfWriteDbg("hog_by_form: ho_form_counters has no graphics '%s': no counters\n",
               kCounterTemplate);
    return;
  }
  // With three slots the copies end in 00, 01 and 02. DrawForms finds them again by these names,
  // so both places must build the name alike.
  for (int i = 0; i < visibleNumber; ++i) {
    auto* copy = new cGraphics();
    copy->CopyFrom(*templ);
    char name[96];
    std::snprintf(name, sizeof name, "%s%02d", templ->GetName().c_str(), i);
    copy->SetName(name);
    copy->SetVisible(false, 0);
    copy->SetOpacity(0);
    countersObject->AddGraphics(copy);
  }
  // The template was removed with the rest and goes back after its copies, so the next visit can
  // find it by name.
  countersObject->AddGraphics(templ);
  templ->SetVisible(false, 0);
  templ->SetOpacity(0);
}

void cHogByFormState::AttachListDrawHook() {
  if (!listObject) return;
  // The callback captures nothing and asks for the state at each draw, so it holds no pointer that
  // could outlive the state.
  listObject->SetPostDrawCallback([](cObject*) {
    cHogByFormState* state = GetHogByFormState();
    // The GUI draws on other screens too: the row belongs to this scene alone.
    if (!state || !state->active) return;
    state->DrawForms();
    // Flights and object effects are drawn after the whole row and therefore lie over the pictures
    // in the slots.
    const size_t shown = state->ShownFormsEnd();
    for (size_t i = 0; i < shown; ++i) {
      stPickableObject& form = *state->forms[i];
      if (form.flight && form.flight->GetState() != eAnimatorDone) form.flight->Draw(false);
      if (form.objectEffect && form.objectEffect->GetState() != eAnimatorDone)
        form.objectEffect->Draw(true);
    }
  });
}

void cHogByFormState::ApplyPenaltySwitch() {
  cGameController* c = Controller();
  cMulticlickPenalty* penalty = c ? c->clickPenalty.get() : nullptr;
  if (!penalty) return;
  // Outside custom mode, having forms is enough. In custom mode the mode's own switch must be on
  // as well. A penalty running at the moment of switching off is ended at once.
  penalty->enabled = !forms.empty() && (!c->IsCustomMode() || c->customMode.hopPenalty);
  if (!penalty->enabled && penalty->active) penalty->End();
}

// Counts forms, not objects: a group with three cups left counts as one.
int cHogByFormState::CountOpenForms() const {
  return int(std::count_if(forms.begin(), forms.end(),
                           [](const auto& f) { return f->CountUnpicked() > 0; }));
}

void cHogByFormState::RefreshObjectsCounter() {
  cGameController* c = Controller();
  cObject* gui = c ? c->GetMainGuiRoot() : nullptr;
  cObject* counter = gui ? gui->FindChild("ho_objects_cnt", true) : nullptr;
  if (!counter) return;
  // Forms still to find: a finished form waiting for its flight is no longer one of them.
  const int open = CountOpenForms();
  // The number appears while more forms are open than there are slots. With 4 slots and 6 open
  // forms it reads 6, and at 4 open forms it fades out.
  const bool show = visibleNumber < open;
  ShowFaded(counter, show, c->defaultFadeTime);
  if (counter->IsVisible())
    if (auto* text = dynamic_cast<GUI::cStaticText*>(counter))
      text->SetText(std::to_string(open), false);
}

void cHogByFormState::Leave() {
  if (!active) return;
  cGameController* c = Controller();
  cObject* gui = c ? c->GetMainGuiRoot() : nullptr;
  if (gui) c->SendMessage(gui, "$match3_btn_hide", false);
  ShowAtOnce(listObject, false);
  ShowAtOnce(inventoryObject, true);
  if (cObject* goals = cGoalsList::Instance().panel) ShowAtOnce(goals, true);
  if (gui) {
    ShowAtOnce(gui->FindChild("tools", true), false);
    ShowAtOnce(gui->FindChild("clues", true), false);
    // The count of forms still to find belongs to the scene, not to the next room.
    ShowAtOnce(gui->FindChild("ho_objects_cnt", true), false);
    if (cObject* panel = gui->FindChild("panel", true)) {
      panel->OnEvent(OnMouseLeave, false);
      if (!panel->IsEnabled()) panel->SetEnabled(true, false);
    }
  }
  // Deleting the forms also deletes their flights and effects, whatever stage they have reached.
  forms.clear();
  PutToolsBack();
  if (c && c->clickPenalty && c->clickPenalty->enabled) {
    c->clickPenalty->enabled = false;
    if (c->clickPenalty->active) c->clickPenalty->End();
  }
  // From here on the list's draw callback returns early, a second Leave does nothing, and Enter
  // works again.
  active = false;
}

// Nothing is written to the bag. A tool off its place would otherwise be saved with the location
// in that condition, hidden in the scene.
void cHogByFormState::SaveState(cPropertyBag& /*bag*/) { PutToolsBack(); }

void cHogByFormState::Reset() {
  cGameState::Reset();
  // The panels are the GUI's of the controller met on the next entry (Enter finds them): one
  // that went with an earlier controller is never reached again.
  listObject = inventoryObject = countersObject = nullptr;
  // Both lists outlast a visit, as Leave does not touch them. CompleteScene hands them to the
  // awards, so they are emptied here and not on entry.
  hintedScenes.clear();
  penaltyList.clear();
  tools.clear();
}

bool cHogByFormState::IsSavingEnabled() const {
  // A replay is not saved, whatever the settings say.
  const cGameController* c = gApplication ? gApplication->gameController : nullptr;
  return savingEnabled && !(c && c->IsReplay());
}

// ---- collecting ----

void cHogByFormState::CollectForms(cObject* object) {
  // The walk is depth first, parent before children, and a form is added when its first object is
  // met. Tree order therefore decides the order of the slots.
  if (!object) return;
  if (object->IsPickable() && !object->IsPicked() && !object->IsTool()) {
    // Three objects in the group "cup" make one form named "cup". An object without a group makes
    // a form under its own name, and others of the same name join it.
    const std::string& name =
        object->GetPickableGroup().empty() ? object->GetName() : object->GetPickableGroup();
    auto it = std::find_if(forms.begin(), forms.end(),
                           [&](const auto& f) { return f->name == name; });
    if (it == forms.end()) {
      auto form = std::make_unique<stPickableObject>();
      form->name = name;
      if (container) {
        // The icon is looked up by the form's name. Without one, DrawForms uses the graphics of
        // the form's first object.
        form->icon = container->FindGraphics(name);
        if (form->icon) form->icon->LoadResources();
      }
      forms.push_back(std::move(form));
      // Adding to the vector may move its storage and invalidate the iterator, so it is set again
      // before use.
      it = forms.end() - 1;
    }
    (*it)->objects.push_back(object);
  }
  for (size_t i = 0; i < object->GetChildCount(); ++i) CollectForms(object->GetChild(i));
}

// A tool's children are searched as well. The list is handed to the common hint when no form has
// anything to point at.
void cHogByFormState::CollectTools(cObject* object) {
  if (!object) return;
  if (object->IsTool()) tools.push_back(object);
  for (size_t i = 0; i < object->GetChildCount(); ++i) CollectTools(object->GetChild(i));
}

// A tool that TakeTool turned down still ends here and is not counted as a find.
bool cHogByFormState::CanPickObject(cObject* object) { return object && !object->IsTool(); }

// ---- picking ----

void cHogByFormState::Pick(cObject* o) {
  if (!o) return;
  if (TakeTool(o)) return;
  // A script that asks twice for the same object must not count it twice.
  if (o->IsPicked() || !CanPickObject(o)) return;
  auto it = std::find_if(forms.begin(), forms.end(), [o](const auto& f) { return f->Contains(o); });
  if (it == forms.end()) return;
  const size_t index = size_t(it - forms.begin());
  // The mark comes before the flight starts: StartFormFlight counts the unpicked objects to learn
  // whether this was the form's last one.
  o->SetPicked(true);
  ShowAtOnce(o, false);
  if (!effect.empty() && !finalEffect.empty()) StartFormFlight(index, o);
  if (!objectEffect.empty() && objectEffect != "false") StartObjectEffect(index, o);
  ApplyPenaltySwitch();
  if (listObject) RefreshObjectsCounter();
  CountFastPick();
}

void cHogByFormState::CountFastPick() {
  const uint32_t now = RO50::TPlatform::GetInstance()->GetTime();
  // Unsigned subtraction stays right when the millisecond clock wraps round.
  const uint32_t gap = now - lastPickTime;
  // No pick yet in this visit: nothing to be fast after.
  if (lastPickTime == 0 || gap >= kFormFastPickMaxMs || gap <= kFormFastPickMinMs) {
    pickStreak = 0;
  } else {
    ++pickStreak;
    AdvanceHogFastPickAwards(pickStreak);
  }
  lastPickTime = now;
}

std::unique_ptr<cAnimator> cHogByFormState::MakePickAnimator(const std::string& file, cObject* o,
                                                             RO50::TVec2& start) {
  // On failure the result is null and start is left unset, so callers must test the animator
  // before reading start.
  cGraphics* g = o ? o->GetGraphics(0) : nullptr;
  // Without graphics the object has no size to fly with.
  if (!g) return nullptr;
  g->LoadResources();
  const float w = float(g->GetWidth()), h = float(g->GetHeight());
  const RO50::TVec2 m = o->GetWorldMatrix().GetTranslation();
  // The centre is the world position plus half the unscaled size: a 60 by 40 picture at (200, 100)
  // starts from (230, 120).
  start = {m.x + w * 0.5f, m.y + h * 0.5f};
  auto animator = std::make_unique<cAnimator>();
  animator->LoadFromXml(file);
  animator->Reset();
  // Each animator carries a copy of the twin: deleting one never takes the twin (or another
  // animator's copy) out of the scene.
  if (cObject* twin = o->ResolveReference(o->GetName() + "_on_cursor")) {
    cObject* copy = CreateObjectByKind(twin->GetKind());
    copy->CopyFrom(*twin);
    animator->SetObject(copy, false);
  } else {
    animator->SetGraphics(g);
  }
  animator->SetOffset({0, 0});
  return animator;
}

void cHogByFormState::StartFormFlight(size_t index, cObject* o) {
  if (index >= forms.size()) return;
  stPickableObject& form = *forms[index];
  const bool last = form.CountUnpicked() == 0;
  RO50::TVec2 start;
  std::unique_ptr<cAnimator> animator = MakePickAnimator(last ? effect : finalEffect, o, start);
  if (!animator) return;
  const cGraphics* g = o->GetGraphics(0);
  const float w = float(g->GetWidth()), h = float(g->GetHeight());
  RO50::TMat3 s = RO50::TMat3::Identity();
  // Larger pictures are shrunk by their longer side and smaller ones keep their size. With size
  // 80, a picture of 160 by 100 gets k = 0.5 and becomes 80 by 50.
  if (size < w || size < h) {
    const float k = size / std::max(w, h);
    s = RO50::TMat3::GetScale(k, k);
  }
  if (listObject) s = s * listObject->GetWorldMatrix();
  // The slot: the forms shown before this one.
  int slot = 0;
  const size_t shown = ShownFormsEnd();
  // Finished and fully disabled forms take no slot, the same rule as in DrawForms. The two must
  // agree or flights land beside their slots.
  for (size_t j = 0; j < index && j < shown; ++j)
    if (forms[j]->CountUnpicked() > 0 && forms[j]->AnyEnabled()) ++slot;
  // This form keeps its slot until its flight lands.
  int n = CountShownForms();
  // CountShownForms skips a form with nothing left unpicked unless it already has a flight. The
  // new flight is not stored yet, so this form is added by hand.
  if (last && !form.flight) ++n;
  const float pitch = size + slotOffset.x;
  RO50::TVec2 slotCentre{float(slot) * pitch + size * 0.5f, slotOffset.y + size * 0.5f};
  const float total = pitch * float(visibleNumber);
  const float used = pitch * float(n) + size * 0.5f;
  // The same centring as in RowCentring. With size 80, offset 20, 5 slots and 3 forms, the pitch
  // is 100 and used is 340, so the row moves right by 80. Slot 1 then has its centre at 220
  // instead of 140.
  if (total > used) slotCentre.x += (total - used) * 0.5f;
  // The row is drawn in the list object's frame: the flight lands where the slot is drawn,
  // wherever the list stands.
  if (listObject) slotCentre = ProjectVec2(slotCentre, listObject->GetWorldMatrix());
  const RO50::TVec2 target = GetPanelOrigin() + slotCentre;
  if (fly) animator->AddScalePoint({1, 1});
  // The list's own scale is already in s, so the picture arrives at the size it has in the row.
  // The diagonal is taken as the scale, which leaves a rotation of the list out.
  animator->AddScalePoint({s.m[0][0], s.m[1][1]});
  BuildFlyPath(animator.get(), start, kFlyVia, target);
  // If the form's earlier flight is still under way, this assignment deletes it and the new one
  // takes over.
  form.flight = std::move(animator);
}

void cHogByFormState::StartObjectEffect(size_t index, cObject* o) {
  if (index >= forms.size()) return;
  RO50::TVec2 centre;
  std::unique_ptr<cAnimator> animator = MakePickAnimator(objectEffect, o, centre);
  if (!animator) return;
  // The path begins and ends at the object's centre. With fly off that is its one point, so the
  // effect plays where the object was.
  BuildFlyPath(animator.get(), centre, kFlyVia, centre);
  forms[index]->objectEffect = std::move(animator);
}

void cHogByFormState::BuildFlyPath(cAnimator* animator, const RO50::TVec2& start,
                                   const RO50::TVec2& via, const RO50::TVec2& target) {
  if (!animator) return;
  // With fly on, the path passes the via point and then a point left of x 0 at the slot's height,
  // so it enters the row from the left. With fly off the target is the one point and start is not
  // used.
  if (fly) {
    animator->AddPathPoint(start);
    animator->AddPathPoint(via);
    animator->AddPathPoint({-100, target.y});
  }
  animator->AddPathPoint(target);
}

// ---- commands ----

bool cHogByFormState::PickObject(enEventType, cObject* sender) {
  cHogByFormState* state = GetHogByFormState();
  if (!state) return true;
  state->Pick(sender);
  // Set even when Pick counted nothing. Update then recounts and sends its message just when the
  // number has changed.
  state->pickHappened = true;
  ShowAtOnce(state->listObject, true);
  ShowAtOnce(state->inventoryObject, false);
  return true;
}

std::vector<cObject*> cHogByFormState::CollectHintCandidates() const {
  std::vector<cObject*> candidates;
  // Forms still waiting for a slot give no candidates, so a hint does not point at something the
  // player has not been asked for. Objects that are hidden, disabled or under a hidden parent, or
  // have hint priority 0, are passed over too.
  const size_t shown = ShownFormsEnd();
  for (size_t i = 0; i < shown; ++i)
    for (cObject* o : forms[i]->objects)
      if (!o->IsPicked() && o->IsVisible() && o->IsEnabled() &&
          (!o->GetParent() || o->GetParent()->IsShownInHierarchy()) && o->GetHintPriority() != 0)
        candidates.push_back(o);
  return candidates;
}

bool cHogByFormState::ShowHint(enEventType event, cObject* sender) {
  cHogByFormState* state = GetHogByFormState();
  cGameController* c = state ? state->Controller() : nullptr;
  if (!c || !c->hint || !c->hint->IsCharged()) return true;
  cObject* root = c->GetCurrentLocationRoot();
  // A location is noted once, however many hints are used in it. The list is passed to the
  // completion awards.
  auto remember = [&] {
    if (root && !Contains(state->hintedScenes, root)) state->hintedScenes.push_back(root);
  };
  const std::vector<cObject*> candidates = state->CollectHintCandidates();
  if (candidates.empty()) {
    // With no object to point at, the common hint gets its turn, and the location is noted if that
    // one reports success.
    if (ShowCommonHintWithToolItems(*c, state->tools, event, sender)) remember();
    return true;
  }
  std::vector<cObject*> visible;
  RO50::TRect area;
  for (cObject* o : candidates)
    if (IsHintPointVisible(area, *c, o, nullptr)) visible.push_back(o);
  auto choose = [](const std::vector<cObject*>& from) {
    // The list must not be empty. That holds for both calls: candidates was tested above, and
    // visible is used when it has entries.
    if (from.size() == 1) return from.front();
    RO50::TRandom random(RO50::TPlatform::GetInstance()->GetTime());
    return from[size_t(random.RandRange(0, int(from.size()) - 1))];
  };
  cObject* target = nullptr;
  if (visible.empty()) {
    target = choose(candidates);
    // The loop above left area as set for its last candidate, so the test is repeated for the
    // chosen one. If that is out of view, the hint goes to what scrolls it into view.
    if (!IsHintPointVisible(area, *c, target, nullptr))
      target = FindHintScroller(target, area, c->GetActiveRoot());
  } else {
    target = choose(visible);
  }
  c->StartHintAt(target, nullptr);
  remember();
  return true;
}

// ---- the frame ----

void cHogByFormState::Update(float dt) {
  iStateServices& services = StateServices();
  cGameController* c = Controller();
  cObject* root = c ? c->GetCurrentLocationRoot() : nullptr;
  if (lockDepth > 0 || !root) {
    // The row is still drawn while the scene is locked, and its icons move by frameTime. Zero
    // keeps them in place.
    frameTime = 0;
    services.UpdateGui(dt);
    services.UpdateController(dt);
    return;
  }
  frameTime = dt;
  services.UpdateGui(dt);
  services.UpdateScene(dt);
  services.UpdateController(dt);
  // Checked after the three updates, so a pick made during them is counted in the same frame.
  if (pickHappened) {
    pickHappened = false;
    int open = 0;
    // This total counts objects, not forms: three cups and one key give 4. The variable is written
    // and the message sent if the total differs or the variable does not exist yet.
    for (const auto& form : forms) open += form->CountUnpicked();
    bool found = false;
    if (c->FindIntVar("available_ho_objects", found) != open || !found) {
      c->ModifyIntVar("available_ho_objects", open, kVarSet);
      root->OnEvent(OnMessage, false);
    }
  }
  // Asked for again, since the message event just sent may have led to another location.
  root = c->GetCurrentLocationRoot();
  if (!root) return;
  const float fade = c->defaultFadeTime;
  if (!c->itemFlights.empty()) {
    ShowFaded(inventoryObject, true, fade);
    ShowFaded(listObject, false, fade);
  }
  // The test that the list is hidden makes the swap back start once and not on each frame. A
  // selected item brings the list back even while others are flying.
  if ((c->selectedItem || c->itemFlights.empty()) && listObject && !listObject->IsVisible()) {
    ShowFaded(inventoryObject, false, fade);
    ShowFaded(listObject, true, fade);
  }
  UpdateTools(dt);
  UpdateForms(dt);
  AfterUpdateForms(dt);
  // While a form remains, the visit goes on and the flag tells scripts whether a tool is in
  // motion. A scene entered with no forms at all passes this at once and completes in its first
  // frame.
  if (!forms.empty()) {
    c->SetFlag("hog_locked", ToolsBusy());
    return;
  }
  // The scene completes once per visit; later frames find the list still empty.
  if (completed) return;
  // Set before CompleteScene, so nothing its completion event triggers can start a second
  // completion.
  completed = true;
  c->AllowInput(false, true, 0);
  CompleteScene();
}

void cHogByFormState::UpdateForms(float dt) {
  bool busy = false;
  const size_t shown = ShownFormsEnd();
  for (size_t i = 0; i < shown; ++i) {
    stPickableObject& form = *forms[i];
    if (form.icon) form.icon->Update(dt, false);
    // One unfinished flight in the row holds back all removals below. A flight's target is fixed
    // when it starts, and dropping an earlier form would shift the slots under it.
    if (form.flight && form.flight->GetState() != eAnimatorDone) {
      busy = true;
      break;
    }
  }
  for (size_t j = 0; j < forms.size();) {
    stPickableObject& form = *forms[j];
    // A form starts to grow when it comes within the shown range, so those waiting in line still
    // have their appearance ahead of them. At speed 2, going from 0 to 1 takes half a second.
    if (j < shown && form.appear < 1)
      form.appear = std::min(1.0f, form.appear + dt * appearSpeed);
    if (form.objectEffect) {
      form.objectEffect->Update(dt);
      if (!busy && form.objectEffect->GetState() == eAnimatorDone) form.objectEffect.reset();
    }
    bool leaves = false;
    if (form.flight) {
      form.flight->Update(dt);
      // busy was worked out before this frame's updates, so a displayed flight that ends now is
      // released in the next frame at the earliest. A form with objects left just loses its flight
      // and stays.
      if (!busy && form.flight->GetState() == eAnimatorDone) {
        form.flight.reset();
        leaves = form.AllPicked();
      }
    } else {
      // Without a pick effect no flight ever ends: a finished form leaves as soon as the
      // displayed flights allow.
      leaves = !busy && form.AllPicked();
    }
    if (leaves) {
      forms.erase(forms.begin() + std::ptrdiff_t(j));
      // The next form has moved to index j, so j is not advanced.
      continue;
    }
    ++j;
  }
}

// Returns the index one past the last form on show. With 3 slots and forms A, B, C, D, E where B
// is fully disabled, A, C and D take the slots and the result is 4. Callers walking this range
// must still skip forms like B.
size_t cHogByFormState::ShownFormsEnd() const {
  const size_t slots = size_t(std::max(visibleNumber, 0));
  size_t taken = 0, end = 0;
  for (; end < forms.size() && taken < slots; ++end)
    if (forms[end]->CountUnpicked() > 0 && forms[end]->AnyEnabled()) ++taken;
  return std::max(end, std::min(forms.size(), slots));
}

int cHogByFormState::CountShownForms() const {
  int n = 0;
  const size_t shown = ShownFormsEnd();
  for (size_t i = 0; i < shown; ++i) {
    const stPickableObject& form = *forms[i];
    // A finished form counts as long as its flight exists, which keeps the row from re-centring
    // before the landing.
    if ((form.CountUnpicked() > 0 && form.AnyEnabled()) || form.flight) ++n;
  }
  return n;
}

float cHogByFormState::RowCentring() const {
  const float pitch = slotOffset.x + size;
  const float total = pitch * float(visibleNumber);
  const float used = float(CountShownForms()) * pitch + size * 0.5f;
  // A full row is not moved: with pitch 100, size 80 and 5 slots, five forms use 540 of 500 and
  // give 0, while four use 440 and give 30.
  return total > used ? (total - used) * 0.5f : 0;
}

void cHogByFormState::DrawForms() {
  const RO50::TMat3 w = listObject ? listObject->GetWorldMatrix() : RO50::TMat3::Identity();
  const float pitch = slotOffset.x + size;
  const float centring = RowCentring();
  auto counter = [this](size_t i) -> cGraphics* {
    if (!countersObject) return nullptr;
    char name[96];
    std::snprintf(name, sizeof name, "%s%02d", kCounterTemplate, int(i));
    return countersObject->FindGraphics(name);
  };
  if (frameTexture) {
    const float fw = float(frameTexture->GetWidth()), fh = float(frameTexture->GetHeight());
    for (int k = 0; k < visibleNumber; ++k) {
      RO50::TSpriteParams p;
      p.matrix = RO50::TMat3::GetTranslation(size * 0.5f + pitch * float(k) - fw * 0.5f,
                                             size * 0.5f + slotOffset.y - fh * 0.5f) * w;
      p.color = RO50::TColor(1, 1, 1, 1);
      frameTexture->Draw(p);
      // Counters start the frame hidden, and the loop below shows those it needs. A slot that has
      // become empty thus keeps no old number.
      if (cGraphics* g = counter(size_t(k)); g && g->IsVisible()) g->SetVisible(false, 0);
    }
  }
  int slot = 0;
  const size_t shown = ShownFormsEnd();
  // The counters of the skipped forms among the first visible number: a form on show beyond
  // those takes one of them.
  std::vector<size_t> freeCounters;
  for (size_t i = 0; i < shown && slot < visibleNumber; ++i) {
    stPickableObject& form = *forms[i];
    const int unpicked = form.CountUnpicked();
    if (unpicked == 0 || !form.AnyEnabled()) {
      if (int(i) < visibleNumber) freeCounters.push_back(i);
      continue;
    }
    if (form.flight && (form.flight->GetState() == eAnimatorEnd ||
                        form.flight->GetState() == eAnimatorDone)) {
      // The slot stays reserved but empty. The form's picture is back once UpdateForms has
      // released the flight.
      ++slot;
      continue;
    }
    RO50::TMat3 m;
    if (!form.icon) {
      // Picked objects stay in the list, so the first one keeps giving the same shape while the
      // others are still to be found.
      cGraphics* g = form.objects.front()->GetGraphics(0);
      // An object without graphics has no shape: the form keeps its slot, undrawn.
      if (!g) {
        ++slot;
        continue;
      }
      if (!g->IsLoaded()) g->LoadResources();
      const float gw = float(g->GetWidth()), gh = float(g->GetHeight());
      float k = 1;
      if (size < gw || size < gh) k = size / std::max(gw, gh);
      const float sx = k * form.appear, sy = k * form.appear;
      const float cx = size * 0.5f + pitch * float(slot), cy = size * 0.5f + slotOffset.y;
      // Half of the scaled size is taken off the centre, so a growing picture spreads evenly from
      // the middle of its slot.
      m = ScaleThenMove(sx, sy, cx - gw * sx * 0.5f, cy - gh * sy * 0.5f) * w;
      // Black tinting turns the picture into a silhouette, and white leaves its colours unchanged.
      g->DrawWithMatrix(m, RO50::TColor32(fillWithColor ? 0xFF000000u : 0xFFFFFFFFu), 1, nullptr);
    } else {
      cGraphics* icon = form.icon;
      const float iw = float(icon->GetWidth()), ih = float(icon->GetHeight());
      float k = 1;
      // Unlike object graphics, icons are also enlarged: with size 80, an icon of 40 by 20 gets k
      // = 2. Text keeps its own size, and the test against 0 prevents a division by zero.
      if (icon->GetType() != eGraphicsText && std::max(iw, ih) > 0) k = size / std::max(iw, ih);
      const float sx = k * form.appear, sy = k * form.appear;
      const RO50::TVec2 target{size * 0.5f + pitch * float(slot) + centring,
                               size * 0.5f + slotOffset.y};
      RO50::TVec2& at = form.iconPosition;
      // The position (0, 0) means not placed yet. The first draw puts the icon straight into its
      // slot, and later ones let it glide when earlier forms leave.
      if (at == RO50::TVec2(0, 0)) {
        at = target;
      } else {
        const RO50::TVec2 way = target - at;
        const float d = std::sqrt(way.x * way.x + way.y * way.y);
        if (d > 0) {
          // Each frame covers a share of the remaining way: at shift speed 5 and a frame of 0.02 s
          // it is a tenth. A long frame could overshoot, so the step is capped at the target.
          const float step = d * shiftSpeed * frameTime;
          at = step > d ? target : at + way * (step / d);
        }
      }
      m = ScaleThenMove(sx, sy, at.x - iw * sx * 0.5f, at.y - ih * sy * 0.5f) * w;
      icon->DrawWithMatrix(m, RO50::TColor32(0xFFFFFFFFu), 1, nullptr);
    }
    // With 3 slots and form 0 skipped, forms 1, 2 and 3 are on show. Form 3 has no counter of its
    // own number and borrows counter 0.
    size_t counterIndex = i;
    if (int(i) >= visibleNumber && !freeCounters.empty()) {
      counterIndex = freeCounters.front();
      freeCounters.erase(freeCounters.begin());
    }
    if (cGraphics* g = counter(counterIndex)) {
      g->SetVisible(unpicked > 1, 0);
      if (unpicked > 1) {
        char text[32];
        std::snprintf(text, sizeof text, "x %d", unpicked);
        if (g->GetText() != text) g->SetText(text, false, true);
        // A text draws through its texture, which its update renders.
        if (g->GetType() == eGraphicsText && (!g->GetTexture() || g->IsTextTextureDirty()))
          g->Update(0, false);
      }
      // The translation of m is the picture's top left corner after the list's matrix, so the
      // counter follows it as it grows and glides.
      const RO50::TVec2 at = m.GetTranslation() + counterOffset;
      // The same place in the list's frame, where the list's own drawing puts the text too.
      g->SetPosition(ProjectVec2(at, InvertMatrix(w)));
      if (g->IsVisible())
        g->DrawWithMatrix(RO50::TMat3::GetTranslation(at.x, at.y), RO50::TColor32(0xFFFFFFFFu), 1,
                          nullptr);
    }
    ++slot;
  }
}

void cHogByFormState::CompleteScene() {
  cGameController* c = Controller();
  cObject* root = c->GetCurrentLocationRoot();
  const cGameState* previous = GetPreviousGameState();
  // Both values are read before the completion event, so what its scripts do cannot change the
  // decision on the awards below.
  const bool replay = c->IsReplay();
  // The last form's leaving took the input away; both ways out give it back.
  if (replay) {
    EndReplayedHogScene(*c, root);
  } else {
    c->AllowInput(true, true, 0);
    // The flag is set before the event goes out, so scripts answering OnComplete already find it.
    if (root) c->SetFlag("complete_" + root->GetName(), true);
    if (root) root->OnEvent(OnComplete, false);
  }
  c->SetFlag("hog_locked", false);
  if (c->clickPenalty && c->clickPenalty->active) c->clickPenalty->End();
  if (c->GetFlag("awards_disabled") || !awardsEnabled) return;
  const bool played = previous && !replay;
  if (!played) return;
  AdvanceHogCompletionAwards(*c, root, hintedScenes, penaltyList);
}

// The tools lie over the location and under what the controller draws. The row of forms is missing
// here because it is painted by the callback on the list object.
void cHogByFormState::Draw() {
  DrawLocationAndTransition();
  DrawTools();
  StateServices().DrawController(false);
}
