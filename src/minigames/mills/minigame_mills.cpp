#include "minigames/mills/minigame_mills.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "minigames/base/saved_parts.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

constexpr int kRotationChannel = 3;

// The scramble: the half-turns of the upper row, then of the lower row, from the home
// arrangement.
constexpr size_t kUpperScramble[] = {0, 2, 1, 0};
constexpr size_t kLowerScramble[] = {0, 1, 2, 0};

// The saved turns: parts of at most this many letters.
constexpr size_t kTurnsPartLength = 500;
constexpr int32_t kMaxTurnsParts =
    int32_t((cMinigameMills::kMaxSavedTurns + kTurnsPartLength - 1) / kTurnsPartLength);

std::string TurnsPartKey(int32_t i) { return "mills_turns_" + std::to_string(i); }

// A turn's letter: 'A' + index for the upper row, 'a' + index for the lower; 0 past 'Z'.
char TurnLetter(bool upperRow, size_t index) {
  return index < 26 ? char((upperRow ? 'A' : 'a') + int(index)) : 0;
}

// A shorter half-turn than this reads as a content slip: a full second instead.
constexpr float kShortestRotation = 0.2f;

// |trunc(rotation)| mod 360, in whole degrees.
long WholeDegrees(float rotation) {
  return long(std::fabs(std::trunc(rotation))) % 360;
}

// The bar's inner end goes on the circle's centre: the right end of a left bar, the left end
// of a right bar; a bar that has swung past the half-turn swaps ends and lies turned round.
void PlaceBar(cObject* bar, bool left, const TVec2& centre) {
  const cGraphics* g = bar->GetGraphics(0);
  const float w = float(g->GetWidth());
  const float h = float(g->GetHeight());
  const float innerX = left ? w : 0;
  const float outerX = left ? 0 : w;
  if (WholeDegrees(bar->GetRotation()) <= 175) {
    bar->SetPivot(TVec2(innerX, h / 2));
  } else if (left ? bar->GetPivot().x > 10 : bar->GetPivot().x < 10) {
    bar->SetPivot(TVec2(outerX, h / 2));
    bar->SetRotation(180);
  }
  bar->SetPosition(centre);
  bar->InvalidateTransform();
}

void HalfTurn(cObject* object, float duration) {
  object->AnimateChannel(kRotationChannel, duration, false, false, false,
                         TVec2(object->GetRotation() + 180, 0));
}

}  // namespace

cMinigameMills::cMinigameMills() : cMinigameState(kStateMinigameMills) {
  RegisterHandler("ClickOnCircle", ClickOnCircle);
  RegisterHandler("MouseEnter", MouseEnter);
  RegisterHandler("ResetMG", ResetMG);
  RegisterHandler("MouseLeave", MouseLeave);
  RegisterHandler("EndTransform", EndTransform);
}

void cMinigameMills::ReadCircles() {
  cGameController* c = GetController();
  if (!c || !c->gameSettings.loaded) return;
  TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
  if (XmlGetFloat(node, "rotation_time", rotationTime) && rotationTime < kShortestRotation)
    rotationTime = 1;
  cObject* root = c->GetActiveRoot();
  XmlForEachChild(node, "circle", [this, root](TiXmlNode* element) {
    std::string name, left, right;
    bool up = false;
    XmlGetString(element, "name", name);
    XmlGetString(element, "left", left);
    XmlGetString(element, "right", right);
    XmlGetBool(element, "up", up);
    auto find = [root, &name](const std::string& object) -> cObject* {
      cObject* found = root ? root->FindChild(object, true) : nullptr;
      if (!found)
        pfWriteDbg("minigame_mills: circle '%s': object '%s' is not in the scene\n",
                   name.c_str(), object.c_str());
      return found;
    };
    stMillsCircle circle;
    circle.circle = find(name);
    circle.homeLeft = circle.left = find(left);
    circle.homeRight = circle.right = find(right);
    if (circle.homeLeft) circle.homeLeftPosition = circle.homeLeft->GetPosition();
    if (circle.homeRight) circle.homeRightPosition = circle.homeRight->GetPosition();
    (up ? upper : lower).push_back(circle);
    return true;
  });
}

bool cMinigameMills::OnFirstEntry() {
  upper.clear();
  lower.clear();
  ReadCircles();
  for (auto* row : {&upper, &lower}) {
    for (const stMillsCircle& circle : *row) {
      CenterPivotOnFirstGraphic(circle.circle);
      CenterPivotOnFirstGraphic(circle.left);
      CenterPivotOnFirstGraphic(circle.right);
    }
  }
  // A puzzle solved in a saved game shows solved: its bars go home, unscrambled.
  if (complete) {
    PutBarsHome();
  } else {
    ResetCircles();
    if (started) ReplayTurns(m_savedTurns);
  }
  m_savedTurns.clear();
  return true;
}

void cMinigameMills::ReplayTurns(const std::string& turns) {
  if (turns.empty()) return;
  const float time = rotationTime;
  rotationTime = 0;
  for (char letter : turns) {
    const bool upperRow = letter >= 'A' && letter <= 'Z';
    std::vector<stMillsCircle>& row = upperRow ? upper : lower;
    const size_t index = size_t(letter - (upperRow ? 'A' : 'a'));
    if ((!upperRow && (letter < 'a' || letter > 'z')) || index >= row.size()) {
      pfWriteDbg("minigame_mills: saved turn '%c' names no wheel; the turns stop there\n",
                 letter);
      break;
    }
    Rotate(row, index);
    m_turns += letter;
  }
  rotationTime = time;
  // A wheel the player turned an odd number of times stands half round, as the turns left it.
  for (bool upperRow : {true, false}) {
    std::vector<stMillsCircle>& row = upperRow ? upper : lower;
    for (size_t i = 0; i < row.size(); ++i) {
      if (!row[i].circle) continue;
      const char letter = TurnLetter(upperRow, i);
      const auto turnsOfWheel = letter ? std::count(m_turns.begin(), m_turns.end(), letter) : 0;
      row[i].circle->SetRotation(turnsOfWheel % 2 ? 180.0f : 0.0f);
      row[i].circle->InvalidateTransform();
    }
  }
  pfWriteTrace("minigame_mills: %d saved turn(s) made again", int(m_turns.size()));
}

void cMinigameMills::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  if (!started || complete || m_turns.empty()) return;
  if (m_turns.size() > size_t(kMaxSavedTurns)) {
    pfWriteDbg("minigame_mills: %d turns since the scramble, more than %d: not saved\n",
               int(m_turns.size()), kMaxSavedTurns);
    return;
  }
  const int32_t parts = int32_t((m_turns.size() + kTurnsPartLength - 1) / kTurnsPartLength);
  bag.SetInt("mills_turns_parts", parts);
  for (int32_t i = 0; i < parts; ++i)
    bag.SetString(TurnsPartKey(i), m_turns.substr(size_t(i) * kTurnsPartLength, kTurnsPartLength));
}

void cMinigameMills::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  layout.Int("mills_turns_parts", 1, kMaxTurnsParts).Text("mills_turns_#").Below("mills_turns_parts");
  // Every turn is a wheel's letter.
  layout.Rule([](const cPropertyBag& bag) -> std::string {
    int32_t parts = 0;
    bag.GetInt("mills_turns_parts", parts);
    for (int32_t i = 0; i < parts; ++i) {
      std::string part;
      bag.GetString(TurnsPartKey(i), part);
      for (char c : part)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')))
          return "a saved turn of the mills is no wheel's letter";
    }
    return std::string();
  });
}

void cMinigameMills::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  m_savedTurns = LoadTextParts(bag, "minigame_mills", "mills_turns_parts", "mills_turns_",
                               kMaxTurnsParts, "the wheels start afresh");
}

void cMinigameMills::Reset() {
  upper.clear();
  lower.clear();
  m_turns.clear();
  m_savedTurns.clear();
  m_reportedShortRow = false;
  cMinigameState::Reset();
}

void cMinigameMills::Rotate(std::vector<stMillsCircle>& row, size_t index) {
  if (index >= row.size()) return;
  stMillsCircle& c = row[index];
  if (!c.circle || !c.left || !c.right) return;
  if (c.left->GetGraphicsCount() > 0 && c.right->GetGraphicsCount() > 0) {
    PlaceBar(c.left, true, c.circle->GetPosition());
    PlaceBar(c.right, false, c.circle->GetPosition());
  }
  if (rotationTime > 0) {
    HalfTurn(c.circle, rotationTime);
  } else {
    c.circle->SetRotation(0);
    c.circle->InvalidateTransform();
  }
  HalfTurn(c.left, rotationTime);
  HalfTurn(c.right, rotationTime);
  std::swap(c.left, c.right);
  if (index > 0) row[index - 1].right = c.left;
  if (index + 1 < row.size()) row[index + 1].left = c.right;
}

void cMinigameMills::PutBarsHome() {
  for (auto* row : {&upper, &lower}) {
    for (stMillsCircle& circle : *row) {
      circle.left = circle.homeLeft;
      circle.right = circle.homeRight;
      const std::pair<cObject*, TVec2> bars[] = {{circle.homeLeft, circle.homeLeftPosition},
                                                 {circle.homeRight, circle.homeRightPosition}};
      for (const auto& [bar, home] : bars) {
        if (!bar) continue;
        bar->SetRotation(0);
        bar->SetPivot(TVec2(0, 0));
        bar->SetPosition(home);
        bar->InvalidateTransform();
      }
    }
  }
}

void cMinigameMills::ResetCircles() {
  const float time = rotationTime;
  rotationTime = 0;
  PutBarsHome();
  // The scramble reaches circles 0 to 2 of each row; a shorter row has a gap in it.
  const bool shortRow = upper.size() < 3 || lower.size() < 3;
  if (shortRow && !m_reportedShortRow) {
    pfWriteDbg("minigame_mills: rows of %d and %d circles, the scramble needs 3 in each\n",
               int(upper.size()), int(lower.size()));
    m_reportedShortRow = true;
  }
  for (size_t i : kUpperScramble) Rotate(upper, i);
  for (size_t i : kLowerScramble) Rotate(lower, i);
  m_turns.clear();
  if (cGameController* c = GetController()) {
    if (cObject* root = c->GetActiveRoot()) c->SendMessage(root, "$circles_aligned", false);
  }
  rotationTime = time;
}

bool cMinigameMills::IsAligned(const stMillsCircle& circle) {
  if (circle.left != circle.homeLeft || circle.right != circle.homeRight) return false;
  return !circle.circle || std::fmod(circle.circle->GetRotation(), 360.0f) == 0.0f;
}

void cMinigameMills::CheckAligned() {
  // No circles is no puzzle: nothing to solve. A solved puzzle stays as it was solved.
  if ((upper.empty() && lower.empty()) || complete) return;
  int barsAway = 0, turnedDown = 0;
  for (const auto* row : {&upper, &lower}) {
    for (const stMillsCircle& circle : *row) {
      if (circle.left != circle.homeLeft || circle.right != circle.homeRight) ++barsAway;
      else if (!IsAligned(circle)) ++turnedDown;
    }
  }
  if (barsAway == 0 && turnedDown == 0) {
    Complete(nullptr);
    return;
  }
  // Every bar on its colour is half the rule: the room tells the player that the wheels
  // still pointing down keep the gate shut, or the bars would look solved for nothing.
  if (barsAway == 0) {
    pfWriteTrace("minigame_mills: every bar is home, %d wheel(s) not turned whole", turnedDown);
    if (cGameController* c = GetController())
      if (cObject* root = c->GetActiveRoot()) c->SendMessage(root, "$mills_wheels_turned", false);
  }
}

void cMinigameMills::ShowSolved() {
  // Every wheel and bar home at once, half-turns cut short: a skip, a hand solve (whose bars
  // lie turned round their wheels, some of them upside down) and a return to the solved room
  // all show the one picture of the unscrambled mills.
  for (const auto* row : {&upper, &lower})
    for (const stMillsCircle& circle : *row)
      for (cObject* o : {circle.circle, circle.left, circle.right})
        if (o) o->AnimateChannel(kRotationChannel, 0, false, false, false, TVec2(0, 0));
  PutBarsHome();
  // The room hears the completion once, from the base with the mini-game's name flag up: an
  // OnComplete here as well would run every handler of it twice (and again for each turn that
  // ends on a solved board).
  for (const auto* row : {&upper, &lower}) {
    for (const stMillsCircle& circle : *row) {
      if (!circle.circle || !circle.left || !circle.right) continue;
      if (circle.circle->GetGraphicsCount() < 2 || circle.left->GetGraphicsCount() < 2 ||
          circle.right->GetGraphicsCount() < 2)
        continue;
      circle.circle->GetGraphics(1)->SetVisible(true, 0.4f);
      circle.left->OnEvent(OnSuccess, false);
      circle.right->OnEvent(OnSuccess, false);
    }
  }
}

void cMinigameMills::Click(cObject* object) {
  for (auto* row : {&upper, &lower}) {
    for (size_t i = 0; i < row->size(); ++i) {
      if ((*row)[i].circle != object) continue;
      // The lit hub is the solved picture's alone: a turn does not light it.
      Rotate(*row, i);
      if (const char letter = TurnLetter(row == &upper, i)) m_turns += letter;
    }
  }
  cGameController* c = GetController();
  if (cObject* root = c ? c->GetActiveRoot() : nullptr) root->OnEvent(OnMessage, false);
}

void cMinigameMills::Hover(cObject* object, int event) {
  // A solved puzzle keeps its bars lit: the pointer passing over a wheel changes nothing.
  if (complete) return;
  for (const auto* row : {&upper, &lower}) {
    for (const stMillsCircle& circle : *row) {
      if (circle.circle != object || !circle.left || !circle.right) continue;
      circle.left->OnEvent(event, false);
      circle.right->OnEvent(event, false);
    }
  }
}


bool cMinigameMills::ClickOnCircle(enEventType, cObject* sender) {
  // A solved puzzle takes no turn; a replay starts from a reset state, never a solved one.
  if (auto* mills = Current<cMinigameMills>(); mills && sender && !mills->complete)
    mills->Click(sender);
  return true;
}

bool cMinigameMills::MouseEnter(enEventType, cObject* sender) {
  if (auto* mills = Current<cMinigameMills>(); mills && sender) mills->Hover(sender, OnSuccess);
  return true;
}

bool cMinigameMills::MouseLeave(enEventType, cObject* sender) {
  if (auto* mills = Current<cMinigameMills>(); mills && sender) mills->Hover(sender, OnFail);
  return true;
}

bool cMinigameMills::ResetMG(enEventType, cObject*) {
  if (auto* mills = Current<cMinigameMills>(); mills && !mills->complete) mills->ResetCircles();
  return true;
}

bool cMinigameMills::EndTransform(enEventType, cObject*) {
  if (auto* mills = Current<cMinigameMills>()) mills->CheckAligned();
  return true;
}
