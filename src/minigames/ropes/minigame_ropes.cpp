/*
 * Runs a board of small pieces over which coloured ropes are drawn between end points. Pieces come
 * from one settings template, made in timed steps by PrepareEntry or by BuildBoard for the
 * remainder, then placed by LayOutPieces from index tables. The rope in hand is path, and paths
 * holds the others by letter; SaveBoard writes both as lists of names. LoadBoard can only keep
 * that text, because the objects it names exist after BuildBoard, when RedrawSavedRopes replays it
 * through the player's own click and follow calls. Clearing and solving change which graphics the
 * same objects show.
 */
#include "minigames/ropes/minigame_ropes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "app/application.h"
#include "app/input_manager.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "game/game_controller.h"
#include "game/hint.h"
#include "media/draw_helpers.h"
#include "media/sound_manager.h"
#include "platform/framework/debug.h"
#include "minigames/base/saved_parts.h"
#include "minigames/ropes/ropes_graphics.h"
#include "scene/event.h"
#include "scene/object.h"
#include "scene/object_file_pictures.h"
#include "states/return_true.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;
using namespace ropes;

// Shared by the whole class. LayOutPieces alters offsetX and offsetY through references while it
// runs, and ArePiecesAdjacent later reads them as reach limits, which is why BuildBoard sets them
// again after the layout.
cMinigameRopes::stLayoutValues cMinigameRopes::layout;

namespace {

// A board has at most five colours; a sixth start and later ones are ignored.
constexpr size_t kMaxStarts = 5;
// The commands that show the solved picture or reset the board work on four pairs.
constexpr size_t kPairs = 4;

// ---- the layout tables ----

// Pieces that begin a new row.
constexpr int kRowBreaks[] = {30,  37,  44,  51,  77,  85,  92,  99,  121, 127, 133, 140,
                              147, 175, 180, 185, 190, 195, 226, 233, 240, 247, 254};

// Step changes made before a piece is placed (after its row break).
struct stStepChange {
  int piece;
  float dy;
  float dx;
};
// A change lasts until another entry undoes it. Piece 109 widens X by 4 and 111 takes that back,
// so 109 and 110 are the wider ones. At 140 the row break has already used the old Y; the 5 taken
// off shortens that row's areas at once, but the distance between rows only at 147.
constexpr stStepChange kStepsBefore[] = {
    {140, -5, 0}, {147, 2, 0},  {175, 3, 0},  {226, 4, 0},  {99, -4, 0.4f}, {109, 0, 4},
    {111, 0, -4}, {270, 0, 3},  {271, 0, -3}, {190, -4, 0}, {247, -4, 0},
};
// Horizontal step changes made after a piece is placed.
constexpr stStepChange kStepsAfter[] = {
    {7, 0, 6}, {8, 0, -6}, {15, 0, 5}, {16, 0, -5}, {63, 0, 3}, {64, 0, -3}, {74, 0, 6}, {75, 0, -6},
};

// Gaps before a piece: P.x += k * X + c.
struct stGap {
  float k;
  float c;
  std::vector<int> pieces;
};
// Only the first row that lists a piece is applied. With X at 30, piece 35 moves 7 * 30 + 3 = 213
// further right than it would stand directly after piece 34.
const stGap kGaps[] = {
    {1, 0, {260, 263, 278}},
    {3, 0, {78, 86, 93, 122, 128, 134, 136, 137, 141, 143, 144, 208, 228, 229, 231, 235, 236, 238,
            242, 243, 245, 249, 250, 252}},
    {3, 1, {34, 41, 48, 67, 83, 90, 97, 124, 125, 130, 131}},
    {3, 2, {33, 40, 47, 66, 76, 82, 164, 173}},
    {3, 3, {65, 81, 138, 145}},
    {3, 4, {36, 43, 50, 56, 79, 87, 94}},
    {4, 0, {0, 30, 37, 44, 110}},
    {6, 23, {139, 146}},
    {7, 0, {132, 174, 176, 177, 179, 181, 182, 184, 186, 187, 189, 191, 192, 194, 227, 232, 234, 239,
            241, 246, 248, 253}},
    {7, 1, {120, 126}},
    {7, 3, {35, 42, 49, 80, 88, 95, 108, 209, 230, 237, 244, 251}},
    {7, 5, {25, 31, 32, 38, 39, 45, 46, 89, 96}},
    {11, 7, {84, 91, 98}},
    {15, 2, {135, 142}},
    {15, 4, {178, 183, 188, 193}},
    {19, 2, {123, 129}},
};

// The solved picture: the body graphics shown on each piece.
struct stSolvedRope {
  int graphics;
  std::vector<std::pair<int, int>> ranges;  // inclusive piece ranges
};
// Graphics 18, 14, 16 and 10 are the ones GetPieceLetter reads as r, b, g and w. The ranges use
// the same piece numbering as the layout tables, so renumbering pieces there calls for the same
// change here.
const stSolvedRope kSolvedRopes[] = {
    {18, {{0, 16}, {30, 30}, {32, 32}, {37, 37}, {39, 39}, {44, 44}, {46, 46}, {51, 55},
          {65, 65}, {77, 77}, {81, 81}, {85, 85}, {92, 92}, {99, 99}, {121, 121}, {127, 127},
          {133, 133}, {140, 140}, {147, 147}, {175, 175}, {180, 180}, {185, 185}, {190, 190},
          {195, 195}, {226, 226}, {233, 233}, {240, 240}, {247, 247}, {254, 259}}},
    {14, {{20, 29}, {33, 36}, {40, 43}, {47, 50}, {66, 76}, {82, 82}, {84, 84}, {89, 89},
          {91, 91}, {96, 96}, {98, 98}, {110, 111}, {120, 120}, {126, 126}, {132, 132},
          {139, 139}, {146, 146}, {174, 174}, {179, 179}, {184, 184}, {189, 189}, {194, 194},
          {221, 225}, {232, 232}, {239, 239}, {246, 246}, {253, 253}}},
    {16, {{56, 64}, {79, 80}, {87, 88}, {94, 95}, {103, 109}, {122, 122}, {128, 128},
          {134, 134}, {141, 141}, {151, 155}, {176, 176}, {181, 181}, {186, 186}, {191, 191},
          {203, 203}, {227, 227}, {234, 234}, {241, 241}, {248, 248}, {261, 262}}},
    {10, {{115, 119}, {124, 125}, {130, 131}, {135, 135}, {137, 138}, {142, 142}, {144, 145},
          {164, 173}, {178, 178}, {183, 183}, {188, 188}, {193, 193}, {213, 217}, {231, 231},
          {238, 238}, {245, 245}, {252, 252}, {278, 279}}},
};

template <class T, size_t N>
bool Contains(const T (&list)[N], int value) {
  return std::find(std::begin(list), std::end(list), value) != std::end(list);
}

// Turns the object sounds off while many objects are made at once, and back as they were.
class cQuietBoard {
 public:
  cQuietBoard() : m_sounds(gApplication->soundManager) {
    if (!m_sounds) return;
    m_wasOn = m_sounds->IsEngineEnabled();
    m_sounds->SetEngineEnabled(false);
  }
  ~cQuietBoard() {
    if (m_sounds) m_sounds->SetEngineEnabled(m_wasOn);
  }
  cQuietBoard(const cQuietBoard&) = delete;
  cQuietBoard& operator=(const cQuietBoard&) = delete;

 private:
  cSoundManager* m_sounds;
  bool m_wasOn = true;
};

}  // namespace

cMinigameRopes::cMinigameRopes() : cMinigameState(kStateMinigameRopes) {
  RegisterHandler("MouseEnter", MouseEnter);
  RegisterHandler("MouseLeave", ReturnTrue);
  RegisterHandler("FinishedPath", ReturnTrue);
  RegisterHandler("MouseClick", MouseClick);
  RegisterHandler("ResetMinigame", ResetMinigame);
  RegisterHandler("SetPath", SetPath);
  // The addresses of these members are registered, so the destructor must withdraw the same five
  // before the members cease to exist.
  for (cObject** slot : {&root, &current, &tip, &joint, &segment}) WatchObjectPointer(slot);
}

cMinigameRopes::~cMinigameRopes() {
  for (cObject** slot : {&root, &current, &tip, &joint, &segment}) UnwatchObjectPointer(slot);
}

// ---- script state ----

void cMinigameRopes::SetColor(int value) {
  color = value;
  if (cGameController* c = GetController()) c->ModifyIntVar("m_r_state_game", color, 0);
}

void cMinigameRopes::SetEndColor(int value) {
  endColor = value;
  if (cGameController* c = GetController()) c->ModifyIntVar("m_r_end_state", endColor, 0);
}

void cMinigameRopes::SetRopeStarted(bool value) {
  ropeStarted = value;
  if (cGameController* c = GetController()) c->SetFlag("m_r_started", ropeStarted);
}

// ---- helpers ----

int cMinigameRopes::GetColorCode(const std::string& text) {
  // The loop runs to its end, so with several letters present the last in the list wins: text
  // holding both b and r gives 5, text with none of them -1.
  int code = -1;
  const char letters[] = {'w', 'v', 'b', 'g', 'r'};
  for (int i = 0; i < 5; ++i)
    if (text.find(letters[i]) != std::string::npos) code = i + 1;
  return code;
}

bool cMinigameRopes::IsStartOrEndName(const std::string& name) {
  return name.find('s') != std::string::npos || name.find('e') != std::string::npos;
}

bool cMinigameRopes::IsPiece(const cObject* object) const {
  if (!object) return false;
  const std::string& name = object->GetName();
  if (name.size() < 3 || name.compare(0, 2, "c_") != 0) return false;
  // Exactly the decimal form of "c_%d": digits only, no leading zero, below the count.
  const std::string digits = name.substr(2);
  // Nine digits at most keep std::stoi within int range. With enough pieces c_0 and c_12 pass,
  // while c_012 does not.
  if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return false;
  if (!std::all_of(digits.begin(), digits.end(), [](char ch) { return ch >= '0' && ch <= '9'; }))
    return false;
  return std::stoi(digits) < neutralsCount;
}

std::string cMinigameRopes::GetPieceLetter(const cObject* piece) {
  // The lowest shown graphics from 10 up decides, so a violet piece showing 12 and 13 is v.
  // Indices below 10 are the plain body and the connectors, which say nothing about colour.
  for (int i = 10; i < kPieceGraphics; ++i) {
    if (!IsShown(piece, i)) continue;
    switch (i) {
      case 10: return "w";
      case 12: return "v";
      case 14: return "b";
      case 16: return "g";
      case 18: return "r";
      default: return "n";
    }
  }
  return "n";
}

void cMinigameRopes::SetPieceColor(cObject* object, int code, bool second) const {
  if (!object) return;
  if (!IsPiece(object)) {
    ShowPlainEndPoint(object);
    return;
  }
  // This hides the connectors as well, so ShowConnector has to come after the colouring.
  ShowRange(object, 0, kPieceGraphics - 1, false);
  int body = -1;
  switch (code) {
    case 0: body = 0; break;
    case 1: body = 10; break;
    case 2:
      // Violet always shows its second graphics.
      ShowAt(object, 12, true);
      ShowAt(object, 13, true);
      return;
    case 3: body = 14; break;
    case 4: body = 16; break;
    case 5: body = 18; break;
    default: return;
  }
  ShowAt(object, body, true);
  if (second) ShowAt(object, body + 1, true);
}

bool cMinigameRopes::ArePiecesAdjacent(const cObject* a, const cObject* b) const {
  if (!a || !b || a == b) return false;
  const float dx = std::fabs(b->GetPosition().x - a->GetPosition().x);
  const float dy = std::fabs(b->GetPosition().y - a->GetPosition().y);
  // Rejects diagonal neighbours. With small limits of 5 and offsets of 30, a piece 30 to the side
  // passes all three tests, one 30 across and 30 down fails here, and one 60 to the side fails the
  // next.
  if (dx > layout.offsetSmallX && dy > layout.offsetSmallY) return false;
  if (dx > layout.offsetX) return false;
  return dy <= layout.offsetY;
}

void cMinigameRopes::ShowConnector(cObject* from, cObject* toward) const {
  if (!from || !toward) return;
  const TVec2& a = from->GetPosition();
  const TVec2& b = toward->GetPosition();
  // Pieces: 2 left, 4 right, 6 up, 8 down; starts and ends two lower.
  int pair;
  if (a.y != b.y)
    pair = a.y > b.y ? 6 : 8;
  else
    pair = a.x > b.x ? 2 : 4;
  // A start whose rope leaves downward gets 8 - 2 = 6 and shows 6 and 7, the pair
  // ShowSolvedPicture turns on for the first start.
  if (!IsPiece(from)) pair -= 2;
  ShowAt(from, pair, true);
  ShowAt(from, pair + 1, true);
}

void cMinigameRopes::ShowRopeObjects(bool show) const {
  for (cObject* o : {tip, joint, segment})
    if (o) o->SetVisible(show, 0, false);
}

TVec2 cMinigameRopes::GetPointerOffset(cObject* object) {
  // Zero stands for no offset: UpdateRopeDrag then puts the tip on the head and leaves the angle
  // as it was.
  if (!object || !gApplication->inputManager) return {0, 0};
  const auto& pointer = gApplication->inputManager->pointer;
  const TVec2 local = ProjectPoint(pointer.x, pointer.y, InvertMatrix(object->GetWorldMatrix()));
  return {local.x - object->GetPivot().x, local.y - object->GetPivot().y};
}

// ---- the board ----

void cMinigameRopes::LayOutPieces(const std::vector<cObject*>& list, float startX, float startY) {
  float& X = layout.offsetX;
  float& Y = layout.offsetY;
  TVec2 p{startX, startY};
  for (size_t n = 0; n < list.size(); ++n) {
    const int i = int(n);
    // The break comes before the step changes and gaps because it must use the row height still in
    // force, and a gap must count from startX.
    if (Contains(kRowBreaks, i)) {
      p.x = startX;
      p.y += Y;
    }
    for (const stStepChange& s : kStepsBefore) {
      if (s.piece != i) continue;
      Y += s.dy;
      X += s.dx;
    }
    for (const stGap& g : kGaps) {
      if (std::find(g.pieces.begin(), g.pieces.end(), i) == g.pieces.end()) continue;
      p.x += g.k * X + g.c;
      break;
    }
    // A null entry is skipped but still takes up its width, so the pieces after it keep their
    // table positions.
    if (cObject* piece = list[n]) {
      piece->SetPosition(p);
      piece->SetArea(RO50::TRect(0, 0, int32_t(X), int32_t(Y)), true);
      piece->InvalidateTransform();
    }
    p.x += X;
    // Applied once p.x has advanced, so the +6 after piece 7 and the -6 after piece 8 make piece 8
    // alone wider, along with the step that follows it.
    for (const stStepChange& s : kStepsAfter)
      if (s.piece == i) X += s.dx;
  }
}

bool cMinigameRopes::OnFirstEntry() {
  BuildBoard();
  if (started && !complete) RedrawSavedRopes();
  m_savedRopes.clear();
  return true;
}

namespace {

constexpr size_t kRopesPartLength = 500;
// 292 pieces and eight ends, each named in at most eight characters: four parts; room to spare.
constexpr int32_t kMaxRopesParts = 16;

std::string RopesPartKey(int32_t i) { return "ropes_" + std::to_string(i); }

// Text split at sep, empty pieces kept.
std::vector<std::string> SplitAt(const std::string& text, char sep) {
  // Starting with one empty piece means the result is never empty: a;;b gives three pieces, and
  // empty text gives one.
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == sep)
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

}  // namespace

void cMinigameRopes::RedrawSavedRopes() {
  if (m_savedRopes.empty()) return;
  auto find = [this](const std::string& name) -> cObject* {
    for (const std::vector<cObject*>* list : {&starts, &ends, &pieces})
      for (cObject* o : *list)
        if (o && o->GetName() == name) return o;
    return nullptr;
  };
  cQuietBoard quiet;
  int redrawn = 0;
  for (const std::string& rope : SplitAt(m_savedRopes, ';')) {
    if (rope.empty()) continue;
    std::vector<cObject*> objects;
    for (const std::string& name : SplitAt(rope, ',')) {
      cObject* o = find(name);
      if (!o) {
        pfWriteDbg("minigame_ropes: the saved rope '%s' names '%s', which the board lacks; "
                   "it is left out\n",
                   rope.c_str(), name.c_str());
        // One unknown name discards the whole rope, including the pieces already found, so no rope
        // is drawn with a gap in it.
        objects.clear();
        break;
      }
      objects.push_back(o);
    }
    if (objects.empty() || IsPiece(objects.front())) continue;
    // Begun at its start or end, along its pieces, then tied at its other end or left as
    // drawn, as the player's clicks and moves did it.
    OnMouseClick(enEventType(42), objects.front());
    // An empty path means no rope is in hand, either because the first click began none or because
    // a later one tied it; the remaining names are then ignored.
    for (size_t i = 1; i < objects.size() && !path.empty(); ++i) {
      cObject* o = objects[i];
      Follow(o);
      if (!IsPiece(o)) OnMouseClick(enEventType(42), o);
    }
    // A rope still in hand is let go by a click on a piece, so that the next one in the list does
    // not start while this one is being drawn.
    if (!path.empty() && !pieces.empty()) OnMouseClick(enEventType(42), pieces.front());
    ++redrawn;
  }
  // Without a current object UpdateRopeDrag returns early, so no rope end chases the pointer after
  // loading.
  current = nullptr;
  pfWriteTrace("minigame_ropes: %d saved rope(s) drawn again", redrawn);
}

void cMinigameRopes::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  if (!started || complete) return;
  std::map<std::string, std::vector<cObject*>> ropes = paths;
  if (!path.empty()) {
    const std::string& name = path.front()->GetName();
    // The last character of the first object's name is the key, so a name ending in r goes under r
    // and replaces a stored rope with that letter in the copy.
    ropes[name.empty() ? std::string() : name.substr(name.size() - 1)] = path;
  }
  std::string text;
  for (const auto& [letter, rope] : ropes) {
    if (rope.empty()) continue;
    if (!text.empty()) text += ';';
    // Commas join names and semicolons join ropes, so the name of an object on the board must
    // contain neither.
    for (size_t i = 0; i < rope.size(); ++i) text += (i ? "," : "") + rope[i]->GetName();
  }
  if (text.empty()) return;
  // Rounds up: 1200 characters give (1200 + 499) / 500 = 3 parts, the last holding 200.
  const size_t parts = (text.size() + kRopesPartLength - 1) / kRopesPartLength;
  // Sixteen parts of 500 hold 8000 characters. Longer text is dropped whole, since a cut one could
  // end in the middle of a rope.
  if (parts > size_t(kMaxRopesParts)) {
    pfWriteDbg("minigame_ropes: the ropes need %d parts, more than %d: not saved\n",
               int(parts), int(kMaxRopesParts));
    return;
  }
  bag.SetInt("ropes_parts", int32_t(parts));
  for (size_t i = 0; i < parts; ++i)
    bag.SetString(RopesPartKey(int32_t(i)), text.substr(i * kRopesPartLength, kRopesPartLength));
}

void cMinigameRopes::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  // The names are checked against the board when it is built: one it lacks leaves its rope out.
  layout.Int("ropes_parts", 1, kMaxRopesParts).Text("ropes_#").Below("ropes_parts");
}

void cMinigameRopes::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  m_savedRopes = LoadTextParts(bag, "minigame_ropes", "ropes_parts", "ropes_", kMaxRopesParts,
                               "the board starts afresh");
}

void cMinigameRopes::CollectEntryPictures(std::vector<std::string>& names) const {
  if (loaded) return;
  TiXmlNode* node = FindSettingsNode();
  TiXmlNode* circle = node ? node->FirstChild("circle") : nullptr;
  const RO50::TiXmlElement* element = circle ? circle->ToElement() : nullptr;
  if (!element) return;
  for (std::string& name : ObjectElementPictures(*element, "")) names.push_back(std::move(name));
}

cObject* cMinigameRopes::MakePiece(TiXmlNode* circle, int index, const cObject* like) const {
  cGameController* c = GetController();
  auto* piece = new cObject();
  piece->LoadFromXml(&c->gameSettings, circle);
  // The handlers read from the one template are the same for every piece: kept once.
  if (like) piece->ShareHandlersOf(*like);
  piece->LoadResources();
  // The board saves none of its pieces; each shows its plain body alone.
  piece->SetSavingEnabled(false);
  char name[24];
  std::snprintf(name, sizeof name, "c_%d", index);
  // IsPiece and the saved ropes recognise a piece by this name, so its number must match the
  // piece's place in the layout.
  piece->SetName(name);
  ShowRange(piece, 1, kPieceGraphics - 1, false);
  return piece;
}

bool cMinigameRopes::PrepareEntry(double budgetMs) {
  cGameController* c = GetController();
  // True means there is nothing left to prepare, which includes a board already loaded and one
  // whose settings are not available.
  if (loaded || !c || !c->gameSettings.loaded) return true;
  TiXmlNode* node = FindSettingsNode();
  TiXmlNode* circle = node ? node->FirstChild("circle") : nullptr;
  if (!circle) return true;
  int count = neutralsCount;
  XmlGetInt(node, "neutrals_count", count);
  const auto start = std::chrono::steady_clock::now();
  cQuietBoard quiet;
  // Two limits hold a step: the estimated number from PiecesPerStep and, after each piece, the
  // time really spent. The clock is read after the piece is made, so even a tiny budget yields one
  // piece and repeated calls finish.
  for (int made = 0, most = PiecesPerStep(budgetMs);
       made < most && int(m_prepared.size()) < count; ++made) {
    const cObject* like = m_prepared.empty() ? nullptr : m_prepared.front().get();
    m_prepared.emplace_back(MakePiece(circle, int(m_prepared.size()), like));
    const double spent = std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - start)
                             .count();
    if (spent >= budgetMs) break;
  }
  return int(m_prepared.size()) >= count;
}

int cMinigameRopes::PiecesPerStep(double budgetMs) {
  // A share past any board's count (a caller that wants everything at once) makes them all.
  return int(std::clamp(budgetMs / kPieceMs, 1.0, 1e6));
}

void cMinigameRopes::BuildBoard() {
  cGameController* c = GetController();
  if (!c) return;
  root = c->GetActiveRoot();
  cObject* startsObject = root ? root->FindChild("starts", true) : nullptr;
  cObject* endsObject = root ? root->FindChild("ends", true) : nullptr;
  tip = root ? root->FindChild("rope_round_l", true) : nullptr;
  joint = root ? root->FindChild("rope_round_r", true) : nullptr;
  segment = root ? root->FindChild("rope_part_scale", true) : nullptr;
  SetColor(kNothingBegun);
  SetEndColor(0);
  c->ModifyIntVar("StateOfGame", color, 0);

  cQuietBoard quiet;
  // The pairs: end i belongs to start i; an end that the panel lacks is left out.
  for (size_t i = 0; startsObject && i < startsObject->GetChildCount() && i < kMaxStarts; ++i) {
    for (auto [list, object] : {std::pair{&starts, startsObject->GetChild(i)},
                                std::pair{&ends, endsObject ? endsObject->GetChild(i) : nullptr}}) {
      if (!object) continue;
      ShowPlainEndPoint(object);
      object->OnEvent(OnFail, false);
      list->push_back(object);
    }
  }

  if (!c->gameSettings.loaded) return;
  const std::string settingsPath = GetSettingsPath();
  TiXmlNode* node = XmlFindPath(c->gameSettings, settingsPath.c_str());
  skipTime = c->GetSkipTime(settingsPath);
  // Without a reference point the board starts at the panel's origin.
  float startX = 0;
  float startY = 0;
  if (node) {
    XmlGetFloat(node, "start_x", startX);
    XmlGetFloat(node, "start_y", startY);
    XmlGetFloat(node, "offset_x", layout.offsetX);
    XmlGetFloat(node, "offset_y", layout.offsetY);
    XmlGetFloat(node, "offset_small_x", layout.offsetSmallX);
    XmlGetFloat(node, "offset_small_y", layout.offsetSmallY);
    XmlGetInt(node, "neutrals_count", neutralsCount);
  }
  TiXmlNode* circle = node ? node->FirstChild("circle") : nullptr;
  // Holds just this build's pieces, so that the position in the list equals the table index
  // LayOutPieces expects.
  std::vector<cObject*> made;
  cObject* back = root ? root->FindChild("back", true) : nullptr;
  made.reserve(size_t(std::max(neutralsCount, 0)));
  pieces.reserve(pieces.size() + made.capacity());
  for (int i = 0; circle && back && i < neutralsCount; ++i) {
    // Made (and named) ahead where the read-ahead had the time, here otherwise.
    const cObject* like = made.empty() ? nullptr : made.front();
    // The release gives up the list's ownership, so the clear after the loop destroys only
    // prepared pieces that were not placed.
    cObject* piece = size_t(i) < m_prepared.size() ? m_prepared[size_t(i)].release()
                                                   : MakePiece(circle, i, like);
    piece->OnEvent(OnFail, false);
    back->AddChild(piece);
    pieces.push_back(piece);
    made.push_back(piece);
  }
  m_prepared.clear();
  LayOutPieces(made, startX, startY);
  // The layout has left these at the steps of the last rows. From here on they are the distances
  // ArePiecesAdjacent accepts between neighbours.
  layout.offsetX = 30;
  layout.offsetY = 30;

  // The rope objects go last under "back", so that they are drawn above the pieces.
  if (segment && segment->IsVisible()) segment->SetVisible(false, 0, false);
  if (cObject* back = root ? root->FindChild("back", true) : nullptr) {
    // Added in this order, the segment lies beneath the tip and the joint, which cover its two
    // ends.
    for (cObject* o : {segment, tip, joint}) {
      // Passed over are objects already there and those that contain "back", since adding an
      // ancestor below its descendant would make a loop in the tree.
      if (!o || o->GetParent() == back || o == back || back->IsDescendantOf(o)) continue;
      back->AddChild(o);
    }
  }
}

void cMinigameRopes::Update(float dt) {
  // Ahead of the frame's input: the pointer's way to the piece it is on now is followed first.
  FollowGlide();
  if (color != kNothingBegun && color != kNotDrawing) UpdateRopeDrag();
  cMinigameState::Update(dt);
}

void cMinigameRopes::UpdateRopeDrag() {
  if (!current) return;
  TVec2 v = GetPointerOffset(current);
  // Each axis is limited on its own, so the tip stays in a square reaching 100 from the head and
  // can be about 141 away at a corner.
  v.x = std::clamp(v.x, -100.0f, 100.0f);
  v.y = std::clamp(v.y, -100.0f, 100.0f);
  const float length = std::sqrt(v.x * v.x + v.y * v.y);
  // A unit of scale covers 42 of length: 84 gives 2. The cap of 3.2 is met at 134.4, which only a
  // pull near a corner reaches.
  const float s = std::min(length / 42.0f, 3.2f);
  const TVec2 at = current->GetPosition();
  if (tip) tip->SetPosition({at.x + v.x, at.y + v.y});
  if (joint) joint->SetPosition(at);
  if (segment) {
    segment->SetPosition(at);
    segment->SetScale({s, 1});
  }
  for (cObject* o : {tip, joint, segment})
    if (o) o->InvalidateTransform();
  // With the pointer on the head there is no direction: the rope keeps its angle.
  if (length <= 0) return;
  const float angle = AngleDegrees({v.x / length, v.y / length}) + 90;
  for (cObject* o : {tip, segment, joint})
    if (o) o->SetRotation(angle);
}

void cMinigameRopes::Reset() {
  // Written directly, so the controller's variables keep their values. The lists below forget the
  // scene objects without deleting them; m_prepared owns its pieces, and clearing it destroys
  // them.
  color = kNothingBegun;
  endColor = 0;
  starts.clear();
  ends.clear();
  pieces.clear();
  path.clear();
  paths.clear();
  m_prepared.clear();
  m_savedRopes.clear();
  cMinigameState::Reset();
}

// ---- the commands of the board ----

void cMinigameRopes::ClearBoard() {
  const size_t count = std::min(pieces.size(), size_t(std::max(neutralsCount, 0)));
  for (size_t i = 0; i < count; ++i) {
    ShowRange(pieces[i], 0, kPieceGraphics - 1, false);
    ShowAt(pieces[i], 0, true);
  }
  for (size_t i = 0; i < kPairs; ++i) {
    if (i < starts.size()) ShowPlainEndPoint(starts[i]);
    if (i < ends.size()) ShowPlainEndPoint(ends[i]);
  }
  ShowRopeObjects(false);
  // Looping over a copy lets a handler run by OnEvent change paths without upsetting the loop.
  const auto stored = paths;
  for (const auto& [letter, rope] : stored) {
    for (cObject* o : rope) {
      o->OnEvent(OnFail, false);
      ScrollConnectors(o, IsPiece(o), 0);
    }
  }
  SetColor(kNothingBegun);
  SetEndColor(-1);
  SetRopeStarted(false);
  path.clear();
  paths.clear();
}

void cMinigameRopes::ShowSolvedPicture() {
  const size_t count = std::min(pieces.size(), size_t(std::max(neutralsCount, 0)));
  // Unlike ClearBoard this leaves body 0 hidden too, so pieces on none of the table's ropes show
  // no body.
  for (size_t i = 0; i < count; ++i) ShowRange(pieces[i], 0, kPieceGraphics - 1, false);
  for (size_t i = 0; i < kPairs; ++i) {
    if (i < starts.size()) ShowPlainEndPoint(starts[i]);
    if (i < ends.size()) ShowPlainEndPoint(ends[i]);
  }
  // The pair for down on the start and the pair for left on the end, numbered as ShowConnector
  // numbers them for end points.
  if (!starts.empty()) ShowRange(starts[0], 6, 7, true);
  if (!ends.empty()) ShowRange(ends[0], 0, 1, true);
  for (const stSolvedRope& rope : kSolvedRopes)
    for (auto [first, last] : rope.ranges)
      for (int i = first; i <= last; ++i)
        if (size_t(i) < count) ShowAt(pieces[size_t(i)], rope.graphics, true);
  for (size_t i = 0; i < count; ++i) {
    pieces[i]->OnEvent(OnSuccess, false);
    ScrollConnectors(pieces[i], true, 0.5f);
  }
  for (size_t i = 0; i < kPairs; ++i) {
    for (const std::vector<cObject*>* list : {&starts, &ends}) {
      if (i >= list->size()) continue;
      (*list)[i]->OnEvent(OnSuccess, false);
      ScrollConnectors((*list)[i], false, 0.5f);
    }
  }
}

void cMinigameRopes::ShowSolved() {
  // A rope being drawn ends: its tip no longer follows the pointer, and the solved board
  // takes no new rope.
  SetColor(kNotDrawing);
  SetEndColor(-1);
  SetRopeStarted(false);
  // Only path is dropped. The map paths has to survive, because HasFourTiedRopes judges the board
  // by it.
  path.clear();
  ShowRopeObjects(false);
  // Four ropes the player tied are the solved picture; any other board shows the solution's.
  if (!HasFourTiedRopes()) ShowSolvedPicture();
}

bool cMinigameRopes::HasFourTiedRopes() const {
  int count = 0;
  for (const auto& [letter, rope] : paths) {
    if (letter.empty()) continue;
    // A single rope left open settles it, whatever the others are. With all of them tied the
    // number must still be exactly four, so three or five do not count.
    if (rope.size() <= 1 || !IsStartOrEndName(rope.back()->GetName())) return false;
    ++count;
  }
  return count == 4;
}

bool cMinigameRopes::ResetMinigame(enEventType, cObject*) {
  if (auto* m = Current<cMinigameRopes>()) m->ClearBoard();
  return true;
}

bool cMinigameRopes::SetPath(enEventType, cObject*) {
  // This leaves color, path and paths alone, in contrast to ShowSolved, which ends the drawing
  // first.
  if (auto* m = Current<cMinigameRopes>()) m->ShowSolvedPicture();
  return true;
}
