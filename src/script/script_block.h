#pragma once
// cScriptBlock: one `if` or `elif` block of an event handler: a condition (parsed once into a
// list of terms), the actions run when it holds, nested `if` blocks, `elif` blocks tried in
// order when it fails, and the actions of its `else`. A block owns its actions and its nested
// and elif blocks; it belongs to the cEvent or the block whose list holds it.
//
// The condition language reads left to right with no precedence ("a or b and c" is
// "(a or b) and c"); every term is evaluated. Malformed texts are never rejected: any sequence
// of words gives some list of terms.
#include <string>
#include <vector>

class TiXmlNode;
class cObject;
class cScriptAction;

// What one condition term tests.
enum enConditionKind : int {
  kCondFlag = 0,          // name: the script flag is set
  kCondVisible = 1,       // name.visible: the object (or obj#graphics) is visible
  kCondEnabled = 2,       // name.enabled
  kCondInventory = 3,     // inv.item / inventory.item: the item is held and complete
  kCondEqual = 4,         // name = right
  kCondGreater = 5,       // name > right
  kCondGreaterEqual = 6,  // name >= right
  kCondLess = 7,          // name < right
  kCondLessEqual = 8,     // name <= right
};

// How a term joins the result of the terms before it.
enum enConnective : int {
  kJoinNone = 0,  // replaces it
  kJoinAnd = 1,
  kJoinOr = 2,
};

struct stConditionTerm {
  int kind = kCondFlag;
  int connective = kJoinNone;
  // The right-hand number (when the right side is a signed decimal).
  int value = 0;
  bool negate = false;
  // The left-hand side: flag, object reference, item, variable or a special name.
  std::string name;
  // The right-hand side when it is not a signed decimal.
  std::string rightText;

  // The integer variable `name` when it exists, else the number `name` spells, else 0.
  int LeftValue() const;
};

class cScriptBlock {
 public:
  cScriptBlock();
  ~cScriptBlock();
  cScriptBlock(const cScriptBlock&) = delete;
  cScriptBlock& operator=(const cScriptBlock&) = delete;

  // Reads an `if` or `elif` element: its condition, its `action` children, its `if`
  // children (nested), its `elif` children and the `action` children of its first `else`.
  void LoadFromXml(const TiXmlNode* element);
  // A deep copy: its own actions and blocks with the same arguments and conditions.
  cScriptBlock* Clone() const;

  // The condition against a context object (null: the active root); false without terms.
  bool EvaluateCondition(cObject* context) const;
  // The actions the block would run now, without running anything: the first branch whose
  // condition holds (else the else actions), with its nested blocks' selections appended.
  // A chosen elif's own else is never used here. The list stays valid until the next call.
  const std::vector<cScriptAction*>& SelectActions(cObject* context);

  // Owned.
  std::vector<cScriptAction*> actions;
  std::vector<cScriptAction*> elseActions;
  std::vector<cScriptBlock*> nestedBlocks;
  std::vector<cScriptBlock*> elifBlocks;
  // Set once the `else` child is being read.
  bool readingElse = false;
  // Not owned: the result of SelectActions.
  std::vector<cScriptAction*> selectedActions;
  std::vector<stConditionTerm> terms;
};

// Appends the terms of a condition text to the block's terms.
void ParseCondition(const std::string& text, cScriptBlock& block);
bool EvaluateTerm(const stConditionTerm& term, cObject* context);

// Appends the pieces of text between separators to out; empty pieces are dropped.
void SplitAtChar(const std::string& text, char separator, std::vector<std::string>& out);
// A non-empty text that starts with a digit, '-' or '+' and that strtol reads whole.
bool IsSignedDecimal(const std::string& text);
