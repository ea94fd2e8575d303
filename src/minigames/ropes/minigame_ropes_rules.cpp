// The drawing rules of the ropes mini-game: what the pointer entering an object and a click on
// it do to the rope being drawn and to the stored ropes, and the win test.
#include <algorithm>
#include <utility>

#include "app/application.h"
#include "app/input_manager.h"
#include "game/game_controller.h"
#include "media/draw_helpers.h"
#include "minigames/ropes/minigame_ropes.h"
#include "minigames/ropes/ropes_graphics.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/object.h"

using namespace ropes;

namespace {

// The colour letter of a start or end: the last character of its name.
std::string NameLetter(const cObject* object) {
  const std::string& name = object->GetName();
  return name.empty() ? std::string() : name.substr(name.size() - 1);
}

// The letter of a colour code ("w" for 1 ... "r" for 5); "?" for any other.
const char* ColorLetter(int code) {
  static const char* const kLetters[] = {"w", "v", "b", "g", "r"};
  return code >= 1 && code <= 5 ? kLetters[code - 1] : "?";
}

// The index of the object in the rope; -1 when the rope does not hold it.
int IndexIn(const std::vector<cObject*>& rope, const cObject* object) {
  auto it = std::find(rope.begin(), rope.end(), object);
  return it == rope.end() ? -1 : int(it - rope.begin());
}

// Where along the straight way from a to b (0 at a, 1 at b) the pointer comes into the
// object's area; -1 when it never does, or when it was in the area already at a.
float EntryAlong(cObject& object, RO50::TVec2 a, RO50::TVec2 b) {
  const RO50::TRect& area = object.GetArea();
  if (area.Width() <= 0 || area.Height() <= 0) return -1;
  if (object.IsAreaRelative()) {
    const RO50::TMat3 toLocal = InvertMatrix(object.GetWorldMatrix());
    a = ProjectVec2(a, toLocal);
    b = ProjectVec2(b, toLocal);
  }
  const float left = float(area.left), right = float(area.right);
  const float top = float(area.top), bottom = float(area.bottom);
  if (left <= a.x && a.x < right && top <= a.y && a.y < bottom) return -1;
  // The part of the way inside the area, one side after the other.
  float enter = 0, leave = 1;
  const float d[2] = {b.x - a.x, b.y - a.y};
  const float from[2] = {a.x, a.y};
  const float low[2] = {left, top};
  const float high[2] = {right, bottom};
  for (int axis = 0; axis < 2; ++axis) {
    if (d[axis] == 0) {
      if (from[axis] < low[axis] || from[axis] >= high[axis]) return -1;
      continue;
    }
    float t0 = (low[axis] - from[axis]) / d[axis];
    float t1 = (high[axis] - from[axis]) / d[axis];
    if (t0 > t1) std::swap(t0, t1);
    enter = std::max(enter, t0);
    leave = std::min(leave, t1);
  }
  return enter < leave ? enter : -1;
}

}  // namespace

bool cMinigameRopes::MouseEnter(enEventType, cObject* sender) {
  // A solved board invites no move: the pointer lights no start, end or bead.
  if (auto* m = Current<cMinigameRopes>(); m && !m->complete) m->OnMouseEnter(sender);
  return true;
}

bool cMinigameRopes::MouseClick(enEventType event, cObject* sender) {
  // A solved board keeps its ropes: a click begins, cuts or erases none.
  if (auto* m = Current<cMinigameRopes>(); m && !m->complete) m->OnMouseClick(event, sender);
  return true;
}

void cMinigameRopes::OnMouseEnter(cObject* o) {
  if (!o) return;
  // The hover look.
  if (IsPiece(o)) {
    if (IsShown(o, 0)) ShowAt(o, 1, true);
  } else if (IsShown(o, kEndPointPlain)) {
    ShowAt(o, kEndPointHover, true);
  }
  Follow(o);
}

void cMinigameRopes::FollowGlide() {
  const cInputManager* input = gApplication ? gApplication->inputManager.get() : nullptr;
  if (!input || input->pointer == input->previousPointer) return;
  if (color == kNothingBegun || color == kNotDrawing || path.empty() || complete || lockDepth > 0)
    return;
  // Where the pointer goes no object hears it: a held button (the board draws on clicks, not
  // drags), locked input, a closed board.
  const int left = input->buttonStates[cInputManager::kLeft];
  if (left == cInputManager::kPressed || left == cInputManager::kHeld) return;
  const cGameController* c = GetController();
  if ((c && !c->IsInputAllowed()) || (root && !root->IsVisible())) return;
  const RO50::TVec2 a(float(input->previousPointer.x), float(input->previousPointer.y));
  const RO50::TVec2 b(float(input->pointer.x), float(input->pointer.y));
  // A frame sees one place of a quick glide: the pointer went straight from the last frame's
  // place to this one, and the pieces it came into on the way, in that order, are followed as
  // a slower frame would have seen them one by one.
  std::vector<std::pair<float, cObject*>> entered;
  for (cObject* p : pieces) {
    if (!p || !p->IsVisible() || !p->IsEnabled()) continue;
    const float t = EntryAlong(*p, a, b);
    if (t >= 0) entered.emplace_back(t, p);
  }
  std::stable_sort(entered.begin(), entered.end(),
                   [](const auto& x, const auto& y) { return x.first < y.first; });
  for (const auto& [t, p] : entered) {
    if (color == kNotDrawing || path.empty()) break;
    Follow(p);
  }
}

void cMinigameRopes::Follow(cObject* o) {
  const bool piece = IsPiece(o);
  if (!path.empty()) {
    current = path.back();
    if (o != path.front()) {
      const std::string& name = o->GetName();
      const char first = name.empty() ? '\0' : name[0];
      if (first != 'e' && first != 's') {
        SetEndColor(-1);
      } else if (ropeStarted) {
        SetEndColor(GetColorCode(NameLetter(o)));
        if (cGameController* c = GetController())
          c->SetFlag("path_start", path.size() > 1 && path.back() == o);
      }
    }
    if (o == path.back()) return;
  }

  std::string letter = "n";
  bool match = true;
  if (piece) {
    letter = GetPieceLetter(o);
    match = GetColorCode(letter) == color;
  }
  if (color == kNotDrawing) return;

  // Lengthen: a neighbouring piece of another colour, or a neutral one, joins the rope.
  if (!match && piece && !path.empty() && ArePiecesAdjacent(path.back(), o)) {
    if (letter != "n") CutRope(letter, o);
    SetPieceColor(o, color, true);
    cObject* head = path.back();
    if (!IsPiece(head) && head->GetPosition().y == o->GetPosition().y) ShowRange(head, 0, 3, false);
    ShowConnector(head, o);
    ShowConnector(o, head);
    if (color != kNothingBegun) {
      path.push_back(o);
      pfWriteTrace("minigame_ropes: the %s rope reaches '%s'", ColorLetter(color),
                   o->GetName().c_str());
      o->OnEvent(OnMessage, false);
    }
    return;
  }

  if (path.empty()) return;
  // A matching start or end is completed by a click, not by the pointer.
  if (endColor == color && o != path.front()) return;
  if (path.size() == 1) {
    // The pointer left the start for somewhere the rope cannot go: the rope is abandoned.
    pfWriteTrace("minigame_ropes: the %s rope is abandoned at '%s'", ColorLetter(color),
                 o->GetName().c_str());
    SetColor(kNotDrawing);
    SetEndColor(-1);
    SetRopeStarted(false);
    path.clear();
    ShowRopeObjects(false);
    return;
  }
  if (o != path[path.size() - 2]) return;
  // Step back: the head leaves the rope.
  cObject* head = path.back();
  ShowRange(head, 0, kPieceGraphics - 1, false);
  ShowAt(head, 0, true);
  path.pop_back();
  ShowRange(o, 2, 9, false);
  if (path.size() >= 2) {
    ShowConnector(o, path[path.size() - 2]);
  } else {
    ShowPlainEndPoint(o);
  }
  current = o;
  pfWriteTrace("minigame_ropes: the %s rope steps back to '%s'", ColorLetter(color),
               o->GetName().c_str());
  if (o == path.front()) {
    SetEndColor(-1);
    SetRopeStarted(false);
  }
}

void cMinigameRopes::CutRope(const std::string& letter, cObject* o) {
  std::vector<cObject*> rope = paths[letter];
  if (rope.empty()) return;
  const int at = IndexIn(rope, o);
  // A colour that no stored rope backs (the solved picture) gives nothing to cut at.
  if (at < 1) return;
  pfWriteTrace("minigame_ropes: the %s rope is cut at '%s'", letter.c_str(), o->GetName().c_str());
  if (at == 1) {
    ShowPlainEndPoint(rope.front());
  } else {
    cObject* before = rope[size_t(at) - 1];
    ShowRange(before, 2, 9, false);
    ShowConnector(before, rope[size_t(at) - 2]);
  }
  current = o;
  for (size_t i = size_t(at); i < rope.size(); ++i) SetPieceColor(rope[i], 0, false);
  for (cObject* element : rope) {
    element->OnEvent(OnFail, false);
    ScrollConnectors(element, IsPiece(element), 0);
  }
  rope.resize(size_t(at));
  paths[letter] = rope;
}

void cMinigameRopes::ResumeRope(cObject* o) {
  const std::string letter = GetPieceLetter(o);
  std::vector<cObject*> rope = paths[letter];
  if (rope.empty()) return;
  const int at = IndexIn(rope, o);
  // The piece shows a colour whose stored rope does not hold it: nothing to resume.
  if (at < 1) return;
  for (size_t i = size_t(at) + 1; i < rope.size(); ++i) SetPieceColor(rope[i], 0, false);
  ShowRange(o, 2, 9, false);
  ShowConnector(o, rope[size_t(at) - 1]);
  current = o;
  for (cObject* element : rope) {
    element->OnEvent(OnFail, false);
    ScrollConnectors(element, IsPiece(element), 0);
  }
  path.assign(rope.begin(), rope.begin() + at + 1);
  // The stored rope is what is drawn now: its old tail is off the board and must not count
  // as complete if the player abandons the resumed rope.
  paths[letter] = path;
  SetColor(GetColorCode(letter));
  SetRopeStarted(true);
}

void cMinigameRopes::OnMouseClick(enEventType event, cObject* o) {
  if (!o) return;
  if (!IsPiece(o) && !ropeStarted) {
    current = o;
    for (cObject* rope : {tip, joint, segment}) {
      if (!rope) continue;
      rope->SetPosition(o->GetPosition());
      rope->InvalidateTransform();
    }
  }
  if (!path.empty() && o == path.front()) return;

  if (IsStartOrEndName(o->GetName())) {
    if (!ropeStarted) SetRopeStarted(true);
    if (path.size() >= 2) {
      cObject* head = path.back();
      if (!ArePiecesAdjacent(head, o)) return;
      if (endColor == color) {
        // Complete: the end joins the rope, which is stored under the end's letter.
        ShowConnector(head, o);
        ShowConnector(o, head);
        SetColor(kNotDrawing);
        SetEndColor(-1);
        SetRopeStarted(false);
        path.push_back(o);
        paths[NameLetter(o)] = path;
        pfWriteTrace("minigame_ropes: the %s rope is tied at '%s'", NameLetter(o).c_str(),
                     o->GetName().c_str());
        path.clear();
        ShowRopeObjects(false);
        if (IsSolved()) cMinigameState::CompleteMinigame(event, o);
        return;
      }
      // The rope fails at an end of another colour; it is stored as drawn.
      SetColor(kNotDrawing);
      SetEndColor(-1);
      SetRopeStarted(false);
      paths[NameLetter(path.front())] = path;
      pfWriteTrace("minigame_ropes: the %s rope fails at '%s'", NameLetter(path.front()).c_str(),
                   o->GetName().c_str());
      const std::vector<cObject*> failed = path;
      if (cGameController* c = GetController())
        for (cObject* element : failed) c->SendMessage(element, "$fail", false);
      path.clear();
      ShowRopeObjects(false);
      return;
    }
    const std::string letter = NameLetter(o);
    const std::vector<cObject*> rope = paths[letter];
    if (!rope.empty() && rope.front() != o) {
      // A stored rope is taken away by where it began. Its other end ties a rope left
      // unfinished beside it, and keeps a tied one: the click that ties a rope, made again,
      // never takes it away.
      SetRopeStarted(false);
      ShowRopeObjects(false);
      cObject* head = rope.back();
      if (!IsPiece(head) || !ArePiecesAdjacent(head, o)) return;
      ShowConnector(head, o);
      ShowConnector(o, head);
      paths[letter].push_back(o);
      pfWriteTrace("minigame_ropes: the %s rope is tied at '%s'", letter.c_str(),
                   o->GetName().c_str());
      if (IsSolved()) cMinigameState::CompleteMinigame(event, o);
      return;
    }
    if (!rope.empty()) {
      // Erase the stored rope of this colour.
      for (cObject* element : rope) SetPieceColor(element, 0, false);
      for (cObject* element : rope) {
        element->OnEvent(OnFail, false);
        ScrollConnectors(element, IsPiece(element), 0);
      }
      paths[letter].clear();
      ShowRopeObjects(false);
      SetRopeStarted(false);
    } else {
      // Begin a rope of this colour.
      SetColor(GetColorCode(o->GetName()));
      if (path.empty()) path.push_back(o);
    }
  } else if (IsPiece(o)) {
    if (color == kNotDrawing) {
      ResumeRope(o);
    } else if (color != kNothingBegun) {
      // Leave the rope half drawn: it is stored as it is.
      SetColor(kNotDrawing);
      SetEndColor(-1);
      SetRopeStarted(false);
      if (!path.empty()) paths[NameLetter(path.front())] = path;
      path.clear();
      ShowRopeObjects(false);
      return;
    }
  }

  if (color != kNotDrawing) {
    ShowRopeObjects(true);
    if (color == kNothingBegun && IsPiece(o)) ShowRopeObjects(false);
  }
}

bool cMinigameRopes::IsSolved() {
  if (paths.empty()) return false;
  bool result = true;
  int count = 0;
  // The events may run scripts that call the commands again: walk a copy.
  const auto stored = paths;
  for (const auto& [letter, rope] : stored) {
    if (letter.empty()) continue;
    if (rope.size() <= 1 || !IsStartOrEndName(rope.back()->GetName())) {
      result = false;
      continue;
    }
    for (cObject* element : rope) {
      element->OnEvent(OnSuccess, false);
      ScrollConnectors(element, IsPiece(element), 0.5f);
    }
    ++count;
  }
  return count == 4 && result;
}
