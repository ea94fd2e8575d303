/*
 * Turns the condition text of a block into a flat list of terms, tests those terms against the
 * state of the running game, and picks the actions that follow from the result. LoadFromXml fills
 * a block and its child blocks recursively, handing the text to ParseCondition. Later
 * SelectActions calls EvaluateCondition, which runs EvaluateTerm on each term and folds the
 * answers from left to right. Terms keep names rather than pointers, so flags, variables and
 * objects are looked up afresh at every evaluation. Nothing here runs an action: the caller gets a
 * list of pointers that the blocks still own.
 */
#include "script/script_block.h"

#include <cstdlib>
#include <cstring>

#include "app/application.h"
#include "app/game_state.h"
#include "game/game_controller.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/script_action.h"
#include "xml/xml_helpers.h"

namespace {

const char kCurrentLocation[] = "$current_location";
const char kCurrentState[] = "$current_state";
const char kInput[] = "$input";

// The comparators, kinds 4 to 8 in this order.
const char* const kComparators[] = {"=", ">", ">=", "<", "<="};

// The index is added to kCondEqual, so the table and the enum must keep the same order: ">=" is at
// index 2 and gives 4 + 2 = 6, kCondGreaterEqual. The whole piece has to match, so "a>3" written
// without spaces is no comparison but one flag name.
int ComparatorKind(const std::string& piece) {
  for (int i = 0; i < 5; ++i)
    if (piece == kComparators[i]) return kCondEqual + i;
  return -1;
}


// Kinds 1 and 2: the visible or enabled flag of an object, or of a graphics ("obj#graphics").
bool EvaluateObjectTerm(const stConditionTerm& term, cObject* context) {
  const bool visible = term.kind == kCondVisible;
  cGameController* controller = Controller();
  // For this special name the suffix makes no difference: visible and enabled both ask whether
  // input is allowed.
  if (term.name == kInput) return controller && controller->IsInputAllowed();
  if (!context && controller) context = controller->GetActiveRoot();
  if (!context) return false;
  if (term.name.find('#') != std::string::npos) {
    std::vector<std::string> pieces;
    SplitAtChar(term.name, '#', pieces);
    cObject* owner = context;
    cObject* root = controller ? controller->GetCurrentLocationRoot() : nullptr;
    // The part before '#' is resolved from the current location's root, not from the context. When
    // that finds nothing, or when the name is just "#pic" (one piece after the split), the
    // graphics is looked up on the context object itself.
    if (pieces.size() >= 2 && root)
      if (cObject* found = root->ResolveReference(pieces[0])) owner = found;
    const cGraphics* graphics =
        owner->FindGraphics(pieces.empty() ? std::string() : pieces.back());
    if (!graphics) return false;
    return visible ? graphics->IsVisible() : graphics->IsEnabled();
  }
  const cObject* object = context->ResolveReference(term.name);
  if (!object) return false;
  return visible ? object->IsVisible() : object->IsEnabled();
}

// Kind 4 with a special name on either side: texts compared exactly.
bool EvaluateSpecialEquality(const stConditionTerm& term, bool& handled) {
  handled = true;
  if (term.name == kCurrentLocation || term.rightText == kCurrentLocation) {
    cGameController* controller = Controller();
    const std::string location = controller ? controller->GetCurrentLocationName() : "";
    return location == (term.name == kCurrentLocation ? term.rightText : term.name);
  }
  if (term.name == kCurrentState || term.rightText == kCurrentState) {
    const cGameState* state = gApplication->currentState;
    if (!state) return false;
    return state->GetName() == (term.name == kCurrentState ? term.rightText : term.name);
  }
  handled = false;
  return false;
}

}  // namespace

// The search for the end falls back to the text's size, which sets start to size + 1 and ends the
// loop. Two separators in a row give end == start, so "a  b" yields just "a" and "b".
void SplitAtChar(const std::string& text, char separator, std::vector<std::string>& out) {
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find(separator, start);
    if (end == std::string::npos) end = text.size();
    if (end > start) out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

bool IsSignedDecimal(const std::string& text) {
  if (text.empty()) return false;
  const char c = text[0];
  // The first character is checked by hand because strtol would skip leading white space. The end
  // pointer then rejects both "5a", where reading stops early, and a lone "-", where nothing is
  // read.
  if (c != '-' && c != '+' && (c < '0' || c > '9')) return false;
  char* end = nullptr;
  strtol(text.c_str(), &end, 10);
  return end != text.c_str() && *end == '\0';
}

int stConditionTerm::LeftValue() const {
  if (const cGameController* controller = Controller()) {
    bool found = false;
    const int32_t v = controller->FindIntVar(name, found);
    if (found) return v;
  }
  return IsSignedDecimal(name) ? ParseClampedInt(name) : 0;
}

// Each pass of the loop builds one term: connective, optional "not", then the operand. "count >= 3
// and not door.visible" gives a kind 6 term with value 3, then a negated kind 1 term on "door"
// joined by kJoinAnd. A connective is expected as soon as the block has a term, so a second call
// on the same block must begin its text with one.
void ParseCondition(const std::string& text, cScriptBlock& block) {
  std::vector<std::string> pieces;
  SplitAtChar(text, ' ', pieces);
  const size_t n = pieces.size();
  size_t i = 0;
  while (i < n) {
    stConditionTerm term;
    if (!block.terms.empty()) {
      // The piece is the connective whatever it says; only "and" and "or" join.
      if (pieces[i] == "and")
        term.connective = kJoinAnd;
      else if (pieces[i] == "or")
        term.connective = kJoinOr;
      ++i;
    }
    if (i < n && pieces[i] == "not") {
      term.negate = true;
      ++i;
    }
    if (i < n) {
      const std::string& piece = pieces[i];
      // The split is at the first dot, so "inv.a.b" asks for the item "a.b". A piece with a dot
      // never takes a comparator; the word after it is read as the next connective.
      const size_t dot = piece.find('.');
      if (dot != std::string::npos) {
        const std::string prefix = piece.substr(0, dot);
        const std::string suffix = piece.substr(dot + 1);
        if (prefix == "inv" || prefix == "inventory") {
          term.kind = kCondInventory;
          term.name = suffix;
        } else {
          term.name = prefix;
          if (suffix == "visible")
            term.kind = kCondVisible;
          else if (suffix == "enabled")
            term.kind = kCondEnabled;
        }
      } else {
        term.name = piece;
        const int kind = i + 1 < n ? ComparatorKind(pieces[i + 1]) : -1;
        if (kind >= 0) {
          term.kind = kind;
          // Moves from the left side over the comparator to the right side. If the text ends
          // there, as in "count >", value stays 0 and the term compares with 0.
          i += 2;
          if (i < n) {
            if (IsSignedDecimal(pieces[i]))
              term.value = ParseClampedInt(pieces[i]);
            else
              term.rightText = pieces[i];
          }
        }
      }
    }
    // Also a term cut short by the end of the text: its empty name reads as an unset flag.
    block.terms.push_back(term);
    // Steps past the last piece the term used, either its name or its right side.
    ++i;
  }
}

bool EvaluateTerm(const stConditionTerm& term, cObject* context) {
  const cGameController* controller = Controller();
  int right = term.value;
  // The special names stand for texts, not integer variables, so they are kept out of the variable
  // lookup. Any other right-hand word is read as a variable at each evaluation, and as 0 without a
  // controller.
  if (!term.rightText.empty() && term.rightText != kCurrentLocation &&
      term.rightText != kCurrentState)
    right = controller ? controller->GetIntVar(term.rightText) : 0;
  switch (term.kind) {
    case kCondFlag:
      return controller && controller->GetFlag(term.name);
    case kCondVisible:
    case kCondEnabled:
      return EvaluateObjectTerm(term, context);
    case kCondInventory:
      return controller && controller->IsInventoryItemComplete(term.name);
    case kCondEqual: {
      bool handled;
      // Special names are tried first, since LeftValue would turn them into numbers.
      const bool result = EvaluateSpecialEquality(term, handled);
      return handled ? result : term.LeftValue() == right;
    }
    case kCondGreater:
      return term.LeftValue() > right;
    case kCondGreaterEqual:
      return term.LeftValue() >= right;
    case kCondLess:
      return term.LeftValue() < right;
    case kCondLessEqual:
      return term.LeftValue() <= right;
    default:
      return false;
  }
}

cScriptBlock::cScriptBlock() {
  actions.reserve(8);
  elseActions.reserve(8);
  selectedActions.reserve(16);
}

// selectedActions is left alone: its pointers are also in the action lists of this block or of its
// nested ones, and deleting them here would free them twice.
cScriptBlock::~cScriptBlock() {
  for (cScriptAction* a : actions) delete a;
  for (cScriptAction* a : elseActions) delete a;
  for (cScriptBlock* b : nestedBlocks) delete b;
  for (cScriptBlock* b : elifBlocks) delete b;
}

// Each action is rebuilt from its stScriptActionArgs part alone, so whatever else an action holds
// starts as in a new one. selectedActions is not copied because it points at the original's
// actions; the copy fills its own on its first SelectActions.
cScriptBlock* cScriptBlock::Clone() const {
  auto* copy = new cScriptBlock;
  auto copyOf = [](const cScriptAction* a) {
    return new cScriptAction(static_cast<const stScriptActionArgs&>(*a));
  };
  for (const cScriptAction* a : actions) copy->actions.push_back(copyOf(a));
  for (const cScriptAction* a : elseActions) copy->elseActions.push_back(copyOf(a));
  for (const cScriptBlock* b : nestedBlocks) copy->nestedBlocks.push_back(b->Clone());
  for (const cScriptBlock* b : elifBlocks) copy->elifBlocks.push_back(b->Clone());
  copy->readingElse = readingElse;
  copy->terms = terms;
  return copy;
}

void cScriptBlock::LoadFromXml(const TiXmlNode* element) {
  std::string condition;
  if (XmlGetString(element, "condition", condition)) ParseCondition(condition, *this);
  // The target list is chosen when an action is read, not when the lambda is made, so the same
  // lambda serves both passes. readingElse must therefore be false before the first pass and true
  // before the one over `else`.
  auto readAction = [this](TiXmlNode* node) {
    auto* action = new cScriptAction;
    ParseAction(node, *action);
    (readingElse ? elseActions : actions).push_back(action);
    return true;
  };
  readingElse = false;
  XmlForEachChild(element, "action", readAction);
  // The returned lambda keeps a reference to the list it is given, which must outlive the walk;
  // both lists passed in are members of this block.
  auto readBlockInto = [](std::vector<cScriptBlock*>& list) {
    return [&list](TiXmlNode* node) {
      auto* block = new cScriptBlock;
      block->LoadFromXml(node);
      list.push_back(block);
      return true;
    };
  };
  XmlForEachChild(element, "if", readBlockInto(nestedBlocks));
  XmlForEachChild(element, "elif", readBlockInto(elifBlocks));
  // Only the first `else` counts, and only its actions.
  if (const TiXmlNode* elseNode = XmlFindPath(element, "else")) {
    readingElse = true;
    XmlForEachChild(elseNode, "action", readAction);
  }
}

bool cScriptBlock::EvaluateCondition(cObject* context) const {
  bool result = false;
  for (const stConditionTerm& term : terms) {
    // The term is evaluated and negated before it is joined, so "not" binds to its own term only.
    // With a true and b and c false, "a or b and c" goes true, true, false.
    bool r = EvaluateTerm(term, context);
    if (term.negate) r = !r;
    switch (term.connective) {
      case kJoinAnd:
        result = result && r;
        break;
      case kJoinOr:
        result = result || r;
        break;
      default:
        result = r;
        break;
    }
  }
  return result;
}

// The reference returned may be to the else list or to the selectedActions of this block or of a
// chosen elif, so callers should not assume which vector they hold.
const std::vector<cScriptAction*>& cScriptBlock::SelectActions(cObject* context) {
  cScriptBlock* b = this;
  while (!b->EvaluateCondition(context)) {
    cScriptBlock* chosen = nullptr;
    for (cScriptBlock* elif : b->elifBlocks) {
      if (elif->EvaluateCondition(context)) {
        chosen = elif;
        break;
      }
    }
    if (!chosen) return b->elseActions;
    // The loop tests the chosen elif's condition once more, and when it still holds the loop ends
    // with b at that block.
    b = chosen;
  }
  // assign drops the previous selection. The block's own actions come before those of its nested
  // blocks, whatever their order in the XML.
  b->selectedActions.assign(b->actions.begin(), b->actions.end());
  for (cScriptBlock* nested : b->nestedBlocks) {
    // A nested block whose condition fails can still add actions here, namely those of its `else`.
    const std::vector<cScriptAction*>& more = nested->SelectActions(context);
    b->selectedActions.insert(b->selectedActions.end(), more.begin(), more.end());
  }
  return b->selectedActions;
}
