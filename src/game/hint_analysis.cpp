/*
 * Works out which objects in a scene tree a hint could point at, and how strongly, from their
 * declared hint steps and from the actions their click and item handlers hold. The collecting
 * walks go down from a root, ask the declared step first, then the click handler, then whether a
 * held item would be of use on the object. Answers travel two ways: objects are appended to the
 * caller's lists, and a candidate's rank is stored on the object itself as its search state.
 * Questions about items depend on the live game flags, so a flag is raised just while a block is
 * asked and then put back.
 */
#include "game/hint_analysis.h"

#include <algorithm>
#include <memory>

#include "app/application.h"
#include "game/controller_parts.h"
#include "game/game_controller.h"
#include "game/inventory.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/hint_step.h"
#include "scene/object.h"
#include "script/script_action.h"
#include "script/script_block.h"
#include "widgets/dragged_object.h"

namespace {

// Where an action list sits decides which actions count as progress.
enum enUsefulPlace : int {
  kClickOwnActions = 0,  // the OnMouseClick handler's own actions
  kClickBlock = 1,       // the selected actions of an OnMouseClick block
  kUseItemBlock = 2,     // the selected actions of an OnUseItem block, an item flag raised
  kReceiverBlock = 3,    // the same, asked by FindItemReceiver
};

// True in a column means that one such action is enough to make a list useful at that place. The
// rows are filled by position, so a new field has to be added to each of them in the same order.
struct stUsefulRow {
  bool add, show, enable, remove, timer, cursor, goal;
};

// One row per place: AddToInventory, a show (ShowObject true), an enable (EnableObject true),
// RemoveFromInventory, StartTimer, SetObjectOnCursor, RemoveGoal (a thing used where it reaches
// a goal is used where it goes).
constexpr stUsefulRow kUseful[] = {
    {true, true, true, true, false, true, false},   // click's own actions
    {true, true, true, true, false, false, false},  // click block
    {true, true, true, true, true, false, false},   // use-item block
    {true, true, true, true, false, false, true},   // receiver's block
};

bool IsShow(const cScriptAction* a) { return a->type == kActionShowObject && a->value; }

// showCounts false leaves the show out (a click show on an object that also takes items).
bool HoldsUsefulAction(const std::vector<cScriptAction*>& actions, enUsefulPlace place,
                       bool showCounts = true) {
  // The place is used directly as the row index, so the rows of kUseful must stay in the order of
  // enUsefulPlace.
  const stUsefulRow& row = kUseful[place];
  for (const cScriptAction* a : actions) {
    if (!a) continue;
    switch (a->type) {
      case kActionAddToInventory:
        if (row.add) return true;
        break;
      case kActionShowObject:
        // The action's value matters here as it does for an enable: hiding or disabling something
        // is not progress. Removing from the inventory counts whatever its value.
        if (row.show && showCounts && a->value) return true;
        break;
      case kActionEnableObject:
        if (row.enable && a->value) return true;
        break;
      case kActionRemoveFromInventory:
        if (row.remove) return true;
        break;
      case kActionStartTimer:
        if (row.timer) return true;
        break;
      case kActionSetObjectOnCursor:
        if (row.cursor) return true;
        break;
      case kActionRemoveGoal:
        if (row.goal) return true;
        break;
      default:
        break;
    }
  }
  return false;
}

// Raises a flag for a look at what a block would select, and puts it back exactly as it was:
// an absent flag leaves no false entry behind (it would be saved with the game's flags).
class cRaisedFlag {
 public:
  // The old state has to be read before SetFlag, otherwise the destructor would restore the raised
  // value. Without a controller both ends do nothing, and the block is asked with the flags as
  // they are.
  explicit cRaisedFlag(const std::string& name) : m_name(name), m_controller(Controller()) {
    if (!m_controller) return;
    m_existed = m_controller->HasFlag(name);
    m_value = m_controller->GetFlag(name);
    m_controller->SetFlag(name, true);
  }
  ~cRaisedFlag() {
    if (!m_controller) return;
    if (m_existed)
      m_controller->SetFlag(m_name, m_value);
    else
      m_controller->RemoveFlag(m_name);
  }
  cRaisedFlag(const cRaisedFlag&) = delete;
  cRaisedFlag& operator=(const cRaisedFlag&) = delete;

 private:
  std::string m_name;
  cGameController* m_controller;
  bool m_existed = false;
  bool m_value = false;
};

// A prefix test: rfind from position 0 can match only at the start, so "inv_key" passes and
// "my_inv_key" does not.
bool IsItemFlag(const std::string& name) { return name.rfind("inv_", 0) == 0; }

bool IsShownAndEnabled(const cObject* o) { return o->IsVisible() && o->IsEnabled(); }

// The click handler makes the object a candidate: 1 through its own actions, 0 through a
// block's selected actions, -1 not at all.
int ClickUsefulness(cObject* o, const cEvent& click) {
  // An object that also has an OnUseItem handler is not taken for a click target merely because
  // its own click actions show something. The exemption covers the handler's own actions; a show
  // selected by a block still counts.
  const bool showCounts = !o->GetEvent(OnUseItem);
  if (HoldsUsefulAction(click.actions, kClickOwnActions, showCounts)) return kHintFoundByClick;
  for (size_t i = 0; i < click.blocks.size(); ++i) {
    // SelectActions answers for the flags as they stand now, so the same object can be a candidate
    // at one moment and not at another.
    cScriptBlock* b = click.blocks[i];
    if (b && HoldsUsefulAction(b->SelectActions(o), kClickBlock)) return kHintFoundByBlocks;
  }
  return -1;
}

bool AcceptsHeldItem(cObject* o) {
  return o->GetEvent(OnUseItem) && FindUsableHeldItem(o, nullptr);
}

// The goals open now, oldest first, as the controller's parts hold them.
std::vector<std::string> OpenGoals() {
  std::vector<std::string> goals;
  for (const iControllerPart* part : ControllerParts()) part->CollectOpenGoals(goals);
  return goals;
}

// Storing the state overwrites the rank left on the object by an earlier search. Several objects
// added to the front end up in reverse order of the walk.
void Add(std::vector<cObject*>& list, cObject* o, int state, bool front) {
  o->SetHintSearchState(state);
  if (front)
    list.insert(list.begin(), o);
  else
    list.push_back(o);
}

// The children a walk enters: when forced or the object is shown, every child but modal ones.
template <typename tVisit>
void WalkChildren(cObject* o, bool forced, tVisit visit) {
  // A hidden object closes off its whole subtree. The collectors pass forced on for their starting
  // object only and recurse with false, so a hidden root can be searched while hidden branches
  // below it stay out.
  if (!forced && !o->IsVisible()) return;
  for (size_t i = 0; i < o->GetChildCount(); ++i) {
    cObject* child = o->GetChild(i);
    if (child && !child->IsModal()) visit(child);
  }
}

// Pre-order over the object and all its descendants, shown or not, handlers of events 0..40
// (OnCheat aside): their own actions, then each block's actions and else actions.
template <typename tMatch>
cObject* FindActionHolder(cObject* o, const tMatch& match) {
  // The result is the object whose handler holds the action, not the object the action is about.
  // Conditions are not evaluated: an action in a branch that cannot run now is found too.
  if (!o) return nullptr;
  auto any = [&match](const std::vector<cScriptAction*>& actions) {
    for (const cScriptAction* a : actions)
      if (a && match(*a)) return true;
    return false;
  };
  for (int type = 0; type < OnCheat; ++type) {
    const std::shared_ptr<cEvent>& ev = o->GetEvent(type);
    if (!ev) continue;
    if (any(ev->actions)) return o;
    for (const cScriptBlock* b : ev->blocks)
      if (b && (any(b->actions) || any(b->elseActions))) return o;
  }
  // Children are asked after the object's own handlers, in child order, and the first match ends
  // the search.
  for (size_t i = 0; i < o->GetChildCount(); ++i)
    if (cObject* found = FindActionHolder(o->GetChild(i), match)) return found;
  return nullptr;
}

// One OnUseItem block with the terms of its elif branches (their selection goes through the
// block, so an earlier true branch wins as it would in play), then its nested blocks.
void CollectBlockItemFlags(cObject* o, cScriptBlock* block, std::vector<std::string>& names,
                           bool all) {
  if (!block) return;
  auto terms = [&](const cScriptBlock* owner) {
    for (const stConditionTerm& term : owner->terms) {
      if (!IsItemFlag(term.name)) continue;
      // With all set, the names are gathered without asking whether they lead anywhere. A name
      // tested by several terms is pushed once for each, so callers can see duplicates.
      if (all) {
        names.push_back(term.name);
        continue;
      }
      // Lives for one pass of the loop, so one item is tried at a time and the next term is judged
      // without this one's flag. It must be declared before SelectActions is called.
      cRaisedFlag raised(term.name);
      if (HoldsUsefulAction(block->SelectActions(o), kUseItemBlock)) names.push_back(term.name);
    }
  };
  terms(block);
  for (const cScriptBlock* elif : block->elifBlocks)
    if (elif) terms(elif);
  // A nested block is asked on its own, with its own selection; whether the enclosing condition
  // holds is not checked here.
  for (cScriptBlock* nested : block->nestedBlocks) CollectBlockItemFlags(o, nested, names, all);
  for (cScriptBlock* elif : block->elifBlocks)
    if (elif)
      for (cScriptBlock* nested : elif->nestedBlocks) CollectBlockItemFlags(o, nested, names, all);
}

// The slot holds the item when its first graphic bears the item's name; the ready flag must be set
// as well, so a slot that shows the item but is not ready does not count.
bool SlotShowsItem(const cObject* slot, const std::string& name, const char* readyFlag,
                   const cGameController& c) {
  if (!slot || !IsShownAndEnabled(slot)) return false;
  const cGraphics* g = slot->GetGraphics(0);
  return g && g->GetName() == name && c.GetFlag(readyFlag);
}

}  // namespace

// An empty result means no declared step applies, either because there is none or because its
// condition is false now, and the collectors then fall back to what the scripts do. A step whose
// goal is not open still ranks as an ordinary click.
std::optional<int> DeclaredHintStepState(cObject* o) {
  const stHintStep* step = o ? FindHintStep(o) : nullptr;
  if (!step) return std::nullopt;
  if (!step->when.empty()) {
    cScriptBlock condition;
    ParseCondition(step->when, condition);
    if (!condition.EvaluateCondition(o)) return std::nullopt;
  }
  if (!step->goal.empty()) {
    const std::vector<std::string> goals = OpenGoals();
    const auto at = std::find(goals.begin(), goals.end(), step->goal);
    // Goals opened later rank higher: with open goals {a, b, c}, a step serving c gets
    // kHintServesOpenGoal + 2 and one serving a gets kHintServesOpenGoal + 0.
    if (at != goals.end()) return kHintServesOpenGoal + int(at - goals.begin());
  }
  return kHintFoundByClick;
}

// The highest rank in the subtree among steps that serve an open goal, or -1 when there is none.
// Visibility and enabling are not looked at, so it also reports steps the player cannot reach yet.
// Steps ranked below kHintServesOpenGoal are left out.
int DeclaredGoalStepRank(cObject* root) {
  if (!root) return -1;
  int best = -1;
  if (root->GetHintPriority() > 0)
    if (const std::optional<int> step = DeclaredHintStepState(root);
        step && *step >= kHintServesOpenGoal)
      best = *step;
  for (size_t i = 0; i < root->GetChildCount(); ++i)
    best = std::max(best, DeclaredGoalStepRank(root->GetChild(i)));
  return best;
}

// An object accepted by its declared step, its high priority or its click ends the walk on that
// branch, so its children are not offered beside it. An object that is hidden, disabled or without
// priority is passed over itself, and the walk goes on to its children if it is shown or forced.
void CollectHintCandidates(cObject* modalTestRoot, cObject* o, std::vector<cObject*>& candidates,
                           bool forced) {
  if (!o) return;
  if (IsShownAndEnabled(o) && o->GetHintPriority() > 0) {
    // The content's word comes before what the scripts would do.
    if (const std::optional<int> step = DeclaredHintStepState(o)) {
      Add(candidates, o, *step, false);
      return;
    }
    if (o->GetHintPriority() > kHintOrdinaryRankMax) {
      Add(candidates, o, kHintFirstRank, true);
      return;
    }
    bool opensWindow = false;
    if (const std::shared_ptr<cEvent>& click = o->GetEvent(OnMouseClick)) {
      opensWindow = FindModalWindowOpenedBy(modalTestRoot, click->actions, nullptr);
      // A click that opens a modal window is not useful in itself, whatever else it does;
      // CollectModalOpeners gathers such objects. The object can still qualify below through a
      // held item.
      const int state = opensWindow ? -1 : ClickUsefulness(o, *click);
      if (state >= 0) {
        Add(candidates, o, state, false);
        return;
      }
    }
    // No return here, unlike the cases above: the children of an object that takes an item are
    // searched too.
    if (AcceptsHeldItem(o)) Add(candidates, o, kHintFoundByBlocks, false);
  }
  WalkChildren(o, forced, [&](cObject* child) {
    CollectHintCandidates(modalTestRoot, child, candidates, false);
  });
}

// Differs from CollectHintCandidates in that an accepted object does not stop the walk, so its
// children can be candidates as well, and high-priority objects keep their place in the walk
// instead of moving to the front.
void CollectModalHintCandidates(cObject* modalTestRoot, cObject* o,
                                std::vector<cObject*>& candidates, bool forced) {
  if (!o) return;
  if (IsShownAndEnabled(o) && o->GetHintPriority() > 0) {
    if (const std::optional<int> step = DeclaredHintStepState(o)) {
      Add(candidates, o, *step, false);
    } else if (o->GetHintPriority() > kHintOrdinaryRankMax) {
      // Scripts are consulted only for objects of kind 0; others need a declared step or a
      // priority above the ordinary range.
      Add(candidates, o, kHintFirstRank, false);
    } else if (o->GetKind() == 0) {
      int state = -1;
      if (const std::shared_ptr<cEvent>& click = o->GetEvent(OnMouseClick))
        if (!FindModalWindowOpenedBy(modalTestRoot, click->actions, nullptr))
          state = ClickUsefulness(o, *click);
      if (state < 0 && AcceptsHeldItem(o)) state = kHintFoundByBlocks;
      if (state >= 0) Add(candidates, o, state, false);
    }
  }
  WalkChildren(o, forced, [&](cObject* child) {
    CollectModalHintCandidates(modalTestRoot, child, candidates, false);
  });
}

// The two lists run in parallel: windows[i] is the window that openers[i] opens. They must be
// extended together.
void CollectModalOpeners(cObject* root, cObject* o, std::vector<cObject*>& openers,
                         std::vector<cObject*>& windows, bool forced) {
  if (!o) return;
  if (IsShownAndEnabled(o) && o->GetHintPriority() > 0) {
    cObject* window = nullptr;
    const std::shared_ptr<cEvent>& click = o->GetEvent(OnMouseClick);
    if (click && FindModalWindowOpenedBy(root, click->actions, &window)) {
      openers.push_back(o);
      windows.push_back(window);
    }
  }
  WalkChildren(o, forced, [&](cObject* child) {
    CollectModalOpeners(root, child, openers, windows, false);
  });
}

// A link is recognised by its name: the clickable object is called like a location for which the
// controller has a root.
void CollectLocationLinks(cObject* o, std::vector<cObject*>& links, bool forced) {
  if (!o) return;
  cGameController* c = Controller();
  if (c && IsShownAndEnabled(o) && o->GetHintPriority() > 0 && o->GetEvent(OnMouseClick) &&
      !o->GetName().empty() && c->GetLocationRoot(o->GetName()))
    links.push_back(o);
  WalkChildren(o, forced, [&](cObject* child) { CollectLocationLinks(child, links, false); });
}

cObject* cObject::FindObjectThatShows(cObject* root, const std::string& name) {
  return FindActionHolder(root, [&name](const cScriptAction& a) {
    return IsShow(&a) && a.object == name;
  });
}

cObject* cObject::FindObjectThatEnables(cObject* root, const std::string& name) {
  return FindActionHolder(root, [&name](const cScriptAction& a) {
    return a.type == kActionEnableObject && a.object == name;
  });
}

cObject* cObject::FindObjectThatGivesItem(cObject* root, const std::string& item) {
  return FindActionHolder(root, [&item](const cScriptAction& a) {
    return a.type == kActionAddToInventory && a.item == item;
  });
}

// Only a modal window with a close button counts, and the first one in action order is reported.
// The window pointer may be null; when nothing is found, the caller's variable is left untouched.
bool FindModalWindowOpenedBy(cObject* root, const std::vector<cScriptAction*>& actions,
                             cObject** window) {
  if (!root) return false;
  for (const cScriptAction* a : actions) {
    if (!a || !IsShow(a)) continue;
    cObject* w = root->ResolveReference(a->object);
    if (w && w->IsModal() && w->GetCloseButton()) {
      if (window) *window = w;
      return true;
    }
  }
  return false;
}

// Appends to names without clearing it, in block order. With all false, a name is kept only if
// raising its flag would make the block select a useful action.
void CollectUseItemFlags(cObject* o, std::vector<std::string>& names, bool all) {
  if (!o) return;
  const std::shared_ptr<cEvent>& use = o->GetEvent(OnUseItem);
  if (!use) return;
  for (size_t i = 0; i < use->blocks.size(); ++i) CollectBlockItemFlags(o, use->blocks[i], names, all);
}

bool FindUsableHeldItem(cObject* o, std::string* name) {
  cGameController* c = Controller();
  if (!o || !c) return false;
  std::vector<std::string> names;
  CollectUseItemFlags(o, names, false);
  cInventory& inventory = c->inventory;
  for (const std::string& n : names) {
    // The two helper slots are asked before the inventory, since an item shown there counts
    // through its slot and ready flag, not through an inventory entry.
    bool usable = SlotShowsItem(inventory.helperSlot, n, "clock_gui_ready", *c) ||
                  SlotShowsItem(inventory.pagerSlot, n, "cat_gui_ready", *c);
    if (!usable) {
      const stInventoryItem* entry = inventory.FindEntryByName(n);
      // Parts already used lower what is still needed: with maxCount 5 and usedCount 2, a count of
      // 3 is enough. An entry marked splitAvailable is usable whatever its count.
      usable = entry && (entry->splitAvailable || entry->count >= entry->maxCount - entry->usedCount);
    }
    if (usable) {
      if (name) *name = n;
      return true;
    }
  }
  return false;
}

// The name can be an item's or an object's, depending on what the click does: an added item gives
// its item name, an object put on the cursor gives the object name. With cursorOnly set, additions
// to the inventory are skipped and the search goes on.
std::optional<std::string> GetClickItemName(cObject* o, bool cursorOnly) {
  if (!o) return std::nullopt;
  // A thing that rides the pointer when pressed is taken by a click as a whole.
  if (const auto* dragged = dynamic_cast<const cDraggedObject*>(o); dragged && dragged->IsCursorMode())
    return o->GetName();
  const std::shared_ptr<cEvent>& click = o->GetEvent(OnMouseClick);
  if (!click) return std::nullopt;
  auto first = [&](const std::vector<cScriptAction*>& actions) -> std::optional<std::string> {
    for (const cScriptAction* a : actions) {
      if (!a) continue;
      if (a->type == kActionAddToInventory && !cursorOnly) return a->item;
      // An empty object name in the action stands for the clicked object itself.
      if (a->type == kActionSetObjectOnCursor)
        return a->object.empty() ? o->GetName() : a->object.str();
    }
    return std::nullopt;
  };
  // The handler's own actions win over its blocks, and among the blocks the first whose current
  // selection hands something out.
  if (auto found = first(click->actions)) return found;
  for (size_t i = 0; i < click->blocks.size(); ++i)
    if (cScriptBlock* b = click->blocks[i])
      if (auto found = first(b->SelectActions(o))) return found;
  return std::nullopt;
}

namespace {

bool ReceivesItem(cObject* o, const std::string& item) {
  if (!o->IsEnabled()) return false;
  const std::shared_ptr<cEvent>& use = o->GetEvent(OnUseItem);
  if (!use) return false;
  for (size_t i = 0; i < use->blocks.size(); ++i) {
    cScriptBlock* b = use->blocks[i];
    if (!b) continue;
    for (const stConditionTerm& term : b->terms) {
      // The item's name is compared directly with the flag name in the condition. A negated term
      // asks for the item's absence, so it does not make the object a receiver.
      if (term.negate || term.name != item) continue;
      // Raised so that the block answers as if the item were being used now; the return value is
      // computed before the flag is put back.
      cRaisedFlag raised(item);
      if (HoldsUsefulAction(b->SelectActions(o), kReceiverBlock)) return true;
    }
  }
  return false;
}

// Visibility is tested on the children before descending, so the starting object is accepted even
// when hidden. A disabled object cannot receive, but its children are still searched.
cObject* FindShownReceiver(cObject* o, const std::string& item) {
  if (ReceivesItem(o, item)) return o;
  for (size_t i = 0; i < o->GetChildCount(); ++i) {
    cObject* child = o->GetChild(i);
    if (!child || !child->IsVisible()) continue;
    if (cObject* found = FindShownReceiver(child, item)) return found;
  }
  return nullptr;
}

}  // namespace

cObject* FindItemReceiver(cObject* root, const std::string& item) {
  // An empty item name is turned away here, before it could be compared with condition terms or
  // raised as a flag.
  if (!root || item.empty()) return nullptr;
  return FindShownReceiver(root, item);
}
