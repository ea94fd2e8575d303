/*
 * Runs a puzzle in which pieces lie on a board of linked triangles and two neighbouring pieces
 * change places by a half-turn about their shared side. The board is built from the settings on
 * first entry, then laid from a save, by random swaps or from the content's start arrangement. The
 * first click selects a piece; a second click on a neighbour starts the turn, which exchanges the
 * two pieces in the list before anything has moved on screen. TransformEnd then settles the pieces
 * one by one, and the later of the two triggers the check for completion. Selection and turn are
 * held as indices into the triangle list, with -1 for none, so they have to be cleared whenever
 * that list is emptied.
 */
#include "minigames/towertop/minigame_towertop.h"

#include <algorithm>
#include <utility>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "media/sound_manager.h"
#include "minigames/base/saved_parts.h"
#include "platform/framework/debug.h"
#include "platform/framework/random.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

// The index counts from 0, so the first triangle's piece is saved as "towertop_0.piece"; the '#'
// in DescribeSavedState stands for this number.
std::string TriangleKey(size_t i, const char* what) {
  return "towertop_" + std::to_string(i) + "." + what;
}

constexpr int kScaleChannel = 2;
constexpr int kRotationChannel = 3;
constexpr float kSelectTime = 0.2f;
constexpr float kMarkOffTime = 0.2f;
constexpr float kHomeMarkOffTime = 0.7f;
constexpr float kHomeMarkOnTime = 0.3f;
constexpr float kForcedHomeMarkOffTime = 1.0f;
const char* const kRotateMessages[] = {"$rotate_l", "$rotate_r", "$rotate_ud"};

// OnFirstEntry turns the engine off while it lays the pieces and on again afterwards; without a
// sound manager this does nothing.
void SetObjectSounds(bool on) {
  if (cSoundManager* sounds = gApplication->soundManager) sounds->SetEngineEnabled(on);
}

// Graphic index of a piece: 1 marks "not home", 2 the selection and its neighbours.
void ShowMark(cObject* piece, size_t index, bool on, float fade) {
  if (!piece) return;
  if (cGraphics* mark = piece->GetGraphics(index)) mark->SetVisible(on, fade);
}

TVec2 ImageSize(const cObject* obj) {
  const cGraphics* image = obj ? obj->GetGraphics(0) : nullptr;
  return image ? TVec2(float(image->GetWidth()), float(image->GetHeight())) : TVec2(0, 0);
}

// The position may be that of whichever triangle the piece is to lie on, not just its own home.
// The pivot is left as it is, so the caller must have set the one the position refers to.
void PutHome(cObject* piece, const TVec2& position, float rotation) {
  piece->SetPosition(position);
  piece->SetRotation(rotation);
  piece->InvalidateTransform();
}

void HideAtOnce(cObject* obj) {
  if (obj && obj->IsVisible()) obj->SetVisible(false, 0, false);
}

}  // namespace

cMinigameTowertop::cMinigameTowertop() : cMinigameState(kStateMinigameTowertop) {
  // Registered by name for the content to call. Unless a reset intervenes, a turn ends only when
  // TransformEnd has come for both turning pieces.
  RegisterHandler("ClickOnTriangle", ClickOnTriangle);
  RegisterHandler("TransformEnd", TransformEnd);
  RegisterHandler("ResetMinigame", ResetMinigame);
}

cObject* cMinigameTowertop::FindObject(const std::string& name) const {
  cGameController* c = GetController();
  cObject* root = c ? c->GetCurrentLocationRoot() : nullptr;
  if (!root || name.empty()) return nullptr;
  return root->FindChild(name, true);
}

// ---- pivots ----

void cMinigameTowertop::SetPivotKeepPlace(cObject* obj, const TVec2& point) {
  if (!obj) return;
  const TVec2 shift = point - obj->GetPivot();
  obj->SetPosition(obj->GetRotation() < 1 ? obj->GetPosition() + shift
                                          : obj->GetPosition() - shift);
  obj->SetPivot(point);
  obj->InvalidateTransform();
}

void cMinigameTowertop::ResetPivot(cObject* obj, bool keep) const {
  if (!obj) return;
  if (keep) {
    SetPivotKeepPlace(obj, TVec2(float(pivotX), float(pivotY)));
    return;
  }
  // The position is not corrected here, so the piece shifts on screen until the caller gives it a
  // new one, as EndTurn does.
  obj->SetPivot(ImageSize(obj) * 0.5f);
  obj->InvalidateTransform();
}

TVec2 cMinigameTowertop::PivotAtLeftEdge(const cObject* obj) {
  const TVec2 s = ImageSize(obj);
  // The middle of the left slanted side: in a 100 by 80 image with its apex at the top centre,
  // that side runs from (0, 80) to (50, 0), with its middle at (25, 40). An apex-down image gives
  // the same point. The edges are those of the unturned image, so on a turned piece left and right
  // change sides on screen.
  return TVec2(s.x * 0.25f, s.y * 0.5f);
}

TVec2 cMinigameTowertop::PivotAtRightEdge(const cObject* obj) {
  const TVec2 s = ImageSize(obj);
  return TVec2(s.x * 0.75f, s.y * 0.5f);
}

TVec2 cMinigameTowertop::PivotAtTopEdge(const cObject* obj) {
  return TVec2(ImageSize(obj).x * 0.5f, 0);
}

TVec2 cMinigameTowertop::PivotAtBottomEdge(const cObject* obj) {
  const TVec2 s = ImageSize(obj);
  return TVec2(s.x * 0.5f, s.y);
}

// ---- building ----

void cMinigameTowertop::OnEntry(bool) {
  // Looked up at every entry: a loaded game makes the location's tree anew.
  m_blocker = FindObject("second_blocker");
}

bool cMinigameTowertop::OnFirstEntry() {
  m_blocker = FindObject("second_blocker");
  cGameController* c = GetController();
  m_triangles.clear();
  // The indices refer to the list just emptied, so they go with it.
  m_firstMoving = m_secondMoving = -1;
  m_moving = false;
  if (c && c->gameSettings.loaded) {
    TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
    XmlGetFloat(node, "rotate_time", rotateTime);
    XmlGetInt(node, "random_steps", randomSteps);
    XmlGetInt(node, "triangle_count", triangleCount);
    XmlGetInt(node, "pivot_x", pivotX);
    XmlGetInt(node, "pivot_y", pivotY);
    XmlGetFloat(node, "scale_const", scale);
    XmlGetBool(node, "random_tiles", randomTiles);
    // The saved layout allows the same maximum, so a larger board could not be saved and read
    // back.
    if (triangleCount > kMaxTriangles) {
      RO50::pfWriteDbg("%s: triangle_count %d above %d, using %d\n", GetName(), triangleCount,
                       kMaxTriangles, kMaxTriangles);
      triangleCount = kMaxTriangles;
    }
    // The list gets its full size before the elements are read, because NeighbourIndex checks
    // against that size and a triangle may name a neighbour that comes later.
    if (triangleCount > 0) m_triangles.resize(size_t(triangleCount));
    if (node) {
      m_loadedTriangles = 0;
      XmlForEachChild(node, "triangle", [this](TiXmlNode* element) {
        LoadTriangle(element);
        return true;
      });
      if (m_loadedTriangles < int(m_triangles.size()))
        RO50::pfWriteDbg("%s: %d triangle elements for triangle_count %d\n", GetName(),
                         m_loadedTriangles, triangleCount);
      m_loadedTriangles = 0;
    }
  }
  SetObjectSounds(false);
  // Restored pieces go through LayCurrentPieces, since LayStartTiles would replace the player's
  // arrangement with the dealt one. A save that does not fit returns false and leaves the fresh
  // board to the branches below.
  if (started && !complete && RestoreSavedPieces())
    LayCurrentPieces();
  else if (randomTiles)
    ShuffleTiles();
  else
    LayStartTiles();
  // The save is used for one build; from then on SaveBoard reads the live triangles.
  m_savedPieces.clear();
  SetObjectSounds(true);
  HideAtOnce(m_blocker);
  // Called for the marks it sets and for straightening pieces that are home; the result is not
  // used here.
  CheckSolved();
  return true;
}

// The content counts triangles from 1, the list from 0: on a board of 16, 1 gives 0 and 16 gives
// 15, while 0 and 17 are logged and give -1. A plain -1 means no neighbour and is not logged.
int cMinigameTowertop::NeighbourIndex(TiXmlNode* element, const char* key,
                                      const std::string& name) const {
  int number = -1;
  XmlGetInt(element, key, number);
  if (number == -1) return -1;
  if (number < 1 || number > int(m_triangles.size())) {
    RO50::pfWriteDbg("%s: triangle '%s': %s %d not in 1..%d, no neighbour there\n", GetName(),
                     name.c_str(), key, number, int(m_triangles.size()));
    return -1;
  }
  return number - 1;
}

void cMinigameTowertop::LoadTriangle(TiXmlNode* element) {
  // Elements beyond triangle_count are ignored.
  if (m_loadedTriangles >= int(m_triangles.size())) return;
  stTowertopTriangle& t = m_triangles[size_t(m_loadedTriangles)];
  std::string name, start;
  XmlGetString(element, "name", name);
  XmlGetString(element, "start", start);
  t.homePiece = FindObject(name);
  // Without a "start" the triangle begins with its own piece. A start name that is not found
  // leaves the triangle empty.
  t.currentPiece = t.startPiece = start.empty() ? t.homePiece : FindObject(start);
  if (!t.homePiece)
    RO50::pfWriteDbg("%s: triangle %d: no piece '%s' in the location\n", GetName(),
                     m_loadedTriangles + 1, name.c_str());
  if (t.homePiece) {
    // The pivot is set before the position is read, so homePosition is where the point (pivotX,
    // pivotY) of the piece lies.
    SetPivotKeepPlace(t.homePiece, TVec2(float(pivotX), float(pivotY)));
    t.homePosition = t.homePiece->GetPosition();
  }
  t.left = NeighbourIndex(element, "left", name);
  t.right = NeighbourIndex(element, "right", name);
  t.upOrDown = NeighbourIndex(element, "up_or_down", name);
  XmlGetBool(element, "is_corner_up", t.isCornerUp);
  // Counted even when the piece was not found, so that the next element still fills its own
  // triangle and neighbour numbers stay right.
  ++m_loadedTriangles;
}

void cMinigameTowertop::ShuffleTiles() {
  const uint32_t n = uint32_t(m_triangles.size());
  // The draws below take a remainder by n, which must not be 0.
  if (n == 0) return;
  RO50::TRandom& random = gApplication->random;
  for (int step = 0; step < randomSteps; ++step) {
    const uint32_t a = random.Rand32() % n;
    const uint32_t c = random.Rand32() % n;
    stTowertopTriangle& ta = m_triangles[a];
    stTowertopTriangle& tc = m_triangles[c];
    // Such a draw still uses up a step, so randomSteps is the number of draws, not of swaps.
    if (a == c || !ta.currentPiece || !tc.currentPiece) continue;
    std::swap(ta.currentPiece, tc.currentPiece);
    // The start pieces are swapped too, so a reset brings back this shuffled arrangement and not
    // the content's.
    std::swap(ta.startPiece, tc.startPiece);
    for (stTowertopTriangle* t : {&ta, &tc}) {
      cObject* piece = t->currentPiece;
      // Between triangles pointing the same way a piece keeps its rotation; between an apex-up and
      // an apex-down one it is turned over, 0 becoming 180 and 180 becoming 0.
      const float rotation = ta.isCornerUp == tc.isCornerUp ? piece->GetRotation()
                             : piece->GetRotation() < 1     ? 180.0f
                                                            : 0.0f;
      PutHome(piece, t->homePosition, rotation);
    }
  }
}

void cMinigameTowertop::LayStartTiles() {
  for (stTowertopTriangle& t : m_triangles) t.currentPiece = t.startPiece;
  LayCurrentPieces();
}

// Works out the rotation from the triangles instead of turning what is there, so it also rights a
// piece stopped halfway through a turn. A piece whose home is apex-up gets 180 on an apex-down
// triangle and 0 on an apex-up one. A piece that is no triangle's home keeps its rotation.
void cMinigameTowertop::LayCurrentPieces() {
  for (stTowertopTriangle& t : m_triangles) {
    cObject* piece = t.currentPiece;
    if (!piece) continue;
    float rotation = piece->GetRotation();
    for (const stTowertopTriangle& k : m_triangles) {
      if (k.homePiece != piece) continue;
      rotation = k.isCornerUp == t.isCornerUp ? 0.0f : 180.0f;
      break;
    }
    PutHome(piece, t.homePosition, rotation);
  }
}

// Everything is checked against local lists first, and the triangles are written only after the
// last check, so a refused save leaves the board as it was built.
bool cMinigameTowertop::RestoreSavedPieces() {
  if (m_savedPieces.empty()) return false;
  if (m_savedPieces.size() != m_triangles.size()) {
    RO50::pfWriteDbg("%s: the save holds %d triangles, the board %d; the pieces start afresh\n",
                     GetName(), int(m_savedPieces.size()), int(m_triangles.size()));
    return false;
  }
  // The board's own pieces, each on one triangle at most, where they lie and where dealt.
  std::vector<cObject*> pieces;
  for (const stTowertopTriangle& t : m_triangles) pieces.push_back(t.homePiece);
  auto find = [&pieces](const std::string& name) -> cObject* {
    for (cObject* piece : pieces)
      if (piece && piece->GetName() == name) return piece;
    return nullptr;
  };
  std::vector<cObject*> current, start;
  for (const auto& [name, dealt, home] : m_savedPieces) {
    // An empty name is a triangle that held no piece, which is valid; a name that is not found
    // refuses the whole save.
    current.push_back(name.empty() ? nullptr : find(name));
    start.push_back(dealt.empty() ? nullptr : find(dealt));
    if ((!name.empty() && !current.back()) || (!dealt.empty() && !start.back())) {
      RO50::pfWriteDbg("%s: saved piece '%s' is none of the board's; the pieces start afresh\n",
                       GetName(), (current.back() ? dealt : name).c_str());
      return false;
    }
  }
  for (const std::vector<cObject*>* laid : {&current, &start})
    for (size_t i = 0; i < laid->size(); ++i)
      if ((*laid)[i] && std::count(laid->begin(), laid->end(), (*laid)[i]) > 1) {
        RO50::pfWriteDbg("%s: saved piece '%s' lies on two triangles; the pieces start afresh\n",
                         GetName(), (*laid)[i]->GetName().c_str());
        return false;
      }
  // The homes as the board was built: the location read back shows the pieces where they lay,
  // not where they belong.
  for (size_t i = 0; i < m_triangles.size(); ++i) {
    m_triangles[i].currentPiece = current[i];
    m_triangles[i].startPiece = start[i];
    m_triangles[i].homePosition = m_savedPieces[i].home;
  }
  return true;
}

void cMinigameTowertop::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  // OnFirstEntry restores pieces only for a started, unfinished game, so there is no use for them
  // in other saves.
  if (!started || complete) return;
  // Entered, its board not built (its location lacks the pieces; one not entered since the
  // load is saved as read by the base): the
  // pieces read go back as they came.
  std::vector<stSavedTriangle> pieces = m_savedPieces;
  // Rotate exchanges the pieces as a turn begins, so a save made during a turn holds the
  // arrangement the turn leads to.
  if (!m_triangles.empty()) {
    pieces.clear();
    for (const stTowertopTriangle& t : m_triangles)
      pieces.push_back({t.currentPiece ? t.currentPiece->GetName() : std::string(),
                        t.startPiece ? t.startPiece->GetName() : std::string(), t.homePosition});
  }
  // No count is written for an empty list; the layout's range starts at 1.
  if (pieces.empty()) return;
  bag.SetInt("towertop_triangles", int32_t(pieces.size()));
  for (size_t i = 0; i < pieces.size(); ++i) {
    bag.SetString(TriangleKey(i, "piece"), pieces[i].piece);
    bag.SetString(TriangleKey(i, "start"), pieces[i].start);
    bag.SetFloat(TriangleKey(i, "x"), pieces[i].home.x);
    bag.SetFloat(TriangleKey(i, "y"), pieces[i].home.y);
  }
}

// These keys and types have to match what SaveBoard writes and LoadBoard reads; a new saved value
// needs a change in all three.
void cMinigameTowertop::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  // A piece's object name; empty: the triangle holds none.
  layout.Int("towertop_triangles", 1, kMaxTriangles)
      .Text("towertop_#.piece")
      .Below("towertop_triangles")
      .Text("towertop_#.start")
      .Below("towertop_triangles")
      .Float("towertop_#.x")
      .Below("towertop_triangles")
      .Float("towertop_#.y")
      .Below("towertop_triangles");
}

// Only collects the saved names and positions. The triangles do not exist yet at this point, so
// OnFirstEntry matches them to the board later.
void cMinigameTowertop::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  m_savedPieces.clear();
  const int32_t count = LoadSavedCount(bag, GetName(), "towertop_triangles", kMaxTriangles,
                                       "the pieces start afresh");
  for (size_t i = 0; i < size_t(count); ++i) {
    stSavedTriangle saved;
    if (!bag.GetString(TriangleKey(i, "piece"), saved.piece) ||
        !bag.GetString(TriangleKey(i, "start"), saved.start) ||
        !bag.GetFloat(TriangleKey(i, "x"), saved.home.x) ||
        !bag.GetFloat(TriangleKey(i, "y"), saved.home.y)) {
      RO50::pfWriteDbg("%s: triangle %d has no saved pieces, the pieces start afresh\n",
                       GetName(), int(i));
      // One missing value drops all the pieces read so far, because a partial list would not match
      // the board.
      m_savedPieces.clear();
      return;
    }
    m_savedPieces.push_back(saved);
  }
}

// Besides counting, it clears the selection marks, updates the "not home" marks and puts pieces
// that are home exactly in place. An empty board counts as solved, 0 of 0; the callers that
// complete the game on the result come here only after a turn has ended.
bool cMinigameTowertop::CheckSolved() {
  int solved = 0;
  for (stTowertopTriangle& t : m_triangles) {
    if (cObject* piece = t.currentPiece)
      if (cGraphics* mark = piece->GetGraphics(2))
        if (mark->IsVisible()) mark->SetVisible(false, kMarkOffTime);
    if (!t.currentPiece && !t.homePiece) {
      // A triangle the content left without pieces is passed over.
      ++solved;
      continue;
    }
    if (t.currentPiece && t.currentPiece == t.homePiece) {
      ShowMark(t.homePiece, 1, false, kHomeMarkOffTime);
      PutHome(t.homePiece, t.homePosition, 0);
      ++solved;
    } else {
      // Marks the piece that belongs here, wherever it lies now. The piece lying here in its stead
      // gets its mark when the loop reaches its own home triangle.
      ShowMark(t.homePiece, 1, true, kHomeMarkOnTime);
    }
  }
  return solved == int(m_triangles.size());
}

// ---- play ----

bool cMinigameTowertop::ClickOnTriangle(enEventType, cObject* obj) {
  if (cMinigameTowertop* game = Current<cMinigameTowertop>()) game->Click(obj);
  return true;
}

void cMinigameTowertop::Select(cObject* obj) {
  int s = -1;
  for (size_t i = 0; i < m_triangles.size() && s < 0; ++i)
    if (obj && m_triangles[i].currentPiece == obj) s = int(i);
  // An object that is not lying on a triangle selects nothing.
  if (s < 0) return;
  m_firstMoving = s;
  const stTowertopTriangle& t = m_triangles[size_t(s)];
  for (int n : {t.left, t.right, t.upOrDown}) {
    if (n < 0) continue;
    if (cObject* piece = m_triangles[size_t(n)].currentPiece) {
      ShowMark(piece, 2, true, 0);
      piece->OnEvent(OnMessage, false);
    }
  }
  ShowMark(obj, 2, true, 0);
  // A finished turn leaves the pivot at the image centre; it is moved to the configured point so
  // that the piece grows about that.
  SetPivotKeepPlace(obj, TVec2(float(pivotX), float(pivotY)));
  obj->AnimateChannel(kScaleChannel, kSelectTime, false, false, false, TVec2(scale, scale));
  obj->OnEvent(OnMessage, false);
}

// The first click selects. The next one takes the selection's marks and scale back in each case,
// then either drops the selection (the same piece, or one that is no neighbour) or starts a turn
// with the neighbour clicked.
void cMinigameTowertop::Click(cObject* obj) {
  // A solved board keeps every piece home and unturned: it takes no selection and no move.
  if (complete) return;
  if (m_firstMoving < 0) {
    Select(obj);
    return;
  }
  const stTowertopTriangle& s = m_triangles[size_t(m_firstMoving)];
  if (cObject* own = s.currentPiece) {
    ShowMark(own, 2, false, 0);
    // The scale channel takes 100 for full size, where SetScale in StopMove takes 1.
    own->AnimateChannel(kScaleChannel, kSelectTime, false, false, false, TVec2(100, 100));
  }
  const int sides[] = {s.left, s.right, s.upOrDown};
  for (int n : sides) {
    if (n < 0) continue;
    ShowMark(m_triangles[size_t(n)].currentPiece, 2, false, 0);
    // TransformEnd hides the blocker again whichever object it is called for, so the end of the
    // scale animation started above can do it when no turn follows.
    if (m_blocker && !m_blocker->IsVisible()) m_blocker->SetVisible(true, 0, false);
  }
  if (obj && obj == s.currentPiece) {
    m_firstMoving = -1;
    return;
  }
  // The position in the array is the side handed to Rotate: 0 left, 1 right, 2 up or down.
  for (int side = 0; side < 3; ++side) {
    const int n = sides[side];
    if (n < 0 || !obj || m_triangles[size_t(n)].currentPiece != obj) continue;
    cGameController* c = GetController();
    if (c)
      if (cObject* root = c->GetActiveRoot()) root->OnEvent(OnSuccess, false);
    Rotate(n, side);
    return;
  }
  // A click elsewhere only drops the selection; the object clicked is not selected in its place.
  m_firstMoving = -1;
}

// Both pivots are set to the middle of the shared side, so they meet at one point on screen, and a
// half-turn about it carries each piece into the other's triangle.
void cMinigameTowertop::Rotate(int r, int side) {
  stTowertopTriangle& p = m_triangles[size_t(m_firstMoving)];
  stTowertopTriangle& q = m_triangles[size_t(r)];
  cObject* mine = p.currentPiece;
  cObject* theirs = q.currentPiece;
  if (!mine || !theirs) return;
  cGameController* c = GetController();
  mine->OnEvent(OnMessage, false);
  theirs->OnEvent(OnMessage, false);
  if (side == 2 && c) c->SendMessage(theirs, kRotateMessages[side], false);
  const bool mineUpright = mine->GetRotation() < 1;
  const bool theirsUpright = theirs->GetRotation() < 1;
  switch (side) {
    case 0:
      // The neighbour lies to the left, so it is touched on its right side on screen. For a turned
      // piece that is the left side of its image, hence the choice by rotation.
      SetPivotKeepPlace(theirs, theirsUpright ? PivotAtRightEdge(theirs) : PivotAtLeftEdge(theirs));
      SetPivotKeepPlace(mine, mineUpright ? PivotAtLeftEdge(mine) : PivotAtRightEdge(mine));
      break;
    case 1:
      SetPivotKeepPlace(theirs, theirsUpright ? PivotAtLeftEdge(theirs) : PivotAtRightEdge(theirs));
      SetPivotKeepPlace(mine, mineUpright ? PivotAtRightEdge(mine) : PivotAtLeftEdge(mine));
      break;
    default: {
      // The edge across is the bottom of an upright piece on an apex-up triangle.
      auto across = [](cObject* piece, bool cornerUp) {
        const bool turned = piece->GetRotation() > 1;
        // An apex-up triangle has its flat side at the bottom. An upright piece there turns about
        // the bottom of its image, a turned one about the top, since its image is upside down; on
        // an apex-down triangle it is the other way round.
        return cornerUp == turned ? PivotAtTopEdge(piece) : PivotAtBottomEdge(piece);
      };
      SetPivotKeepPlace(mine, across(mine, p.isCornerUp));
      SetPivotKeepPlace(theirs, across(theirs, q.isCornerUp));
      break;
    }
  }
  // The target is 180 more than the present angle, so a turned piece goes on from 180 to 360,
  // which EndTurn makes 0.
  theirs->AnimateChannel(kRotationChannel, rotateTime, false, false, false,
                         TVec2(theirs->GetRotation() + 180, 0));
  mine->AnimateChannel(kRotationChannel, rotateTime, false, false, false,
                       TVec2(mine->GetRotation() + 180, 0));
  m_secondMoving = r;
  if (side != 2 && c) c->SendMessage(theirs, kRotateMessages[side], false);
  // From here each moving index names the triangle its piece is heading for. TransformEnd
  // recognises the pieces by this, and EndTurn takes the final position from it.
  std::swap(p.currentPiece, q.currentPiece);
  m_moving = true;
}

// The index is passed by reference, so setting it to -1 clears m_firstMoving or m_secondMoving
// itself, which tells TransformEnd that this half of the turn is done.
void cMinigameTowertop::EndTurn(int& moving, cObject* obj) {
  stTowertopTriangle& t = m_triangles[size_t(moving)];
  ResetPivot(obj, false);
  obj->SetPosition(t.homePosition);
  // 360 has to become 0, because the rest of the code takes an angle below 1 as upright and would
  // treat 360 as turned.
  if (obj->GetRotation() > 359) obj->SetRotation(0);
  obj->InvalidateTransform();
  moving = -1;
}

bool cMinigameTowertop::TransformEnd(enEventType, cObject* obj) {
  cMinigameTowertop* game = Current<cMinigameTowertop>();
  if (!game) return true;
  auto ends = [game, obj](int moving) {
    // Without m_moving, the end of the selected piece's scale animation would pass for the end of
    // a turn and clear the selection.
    return obj && moving >= 0 && game->m_moving &&
           game->m_triangles[size_t(moving)].currentPiece == obj;
  };
  if (ends(game->m_firstMoving)) {
    game->EndTurn(game->m_firstMoving, obj);
    // The two pieces may finish in either order. The first just clears its own index; the one that
    // finds the other index already cleared ends the turn and checks the board.
    if (game->m_secondMoving < 0) {
      game->m_moving = false;
      if (game->CheckSolved()) cMinigameState::CompleteMinigame(enEventType(OnComplete), nullptr);
    }
  }
  if (ends(game->m_secondMoving)) {
    game->EndTurn(game->m_secondMoving, obj);
    if (game->m_firstMoving < 0) {
      game->m_moving = false;
      if (game->CheckSolved()) cMinigameState::CompleteMinigame(enEventType(OnComplete), nullptr);
    }
  }
  HideAtOnce(game->m_blocker);
  return true;
}

void cMinigameTowertop::ShowSolved() {
  for (stTowertopTriangle& t : m_triangles) {
    if (!t.homePiece) continue;
    ShowMark(t.currentPiece, 2, false, 0);
    ShowMark(t.homePiece, 2, false, 0);
    // A piece the player turned home has its mark going already.
    if (t.currentPiece != t.homePiece) ShowMark(t.homePiece, 1, false, kForcedHomeMarkOffTime);
    PutHome(t.homePiece, t.homePosition, 0);
    t.currentPiece = t.homePiece;
  }
}

// Takes the animations off the turning pieces but does not place them: their position and angle
// stay wherever the turn had got to. The caller has to lay the board afterwards, as ResetMinigame
// does.
void cMinigameTowertop::StopMove() {
  for (int moving : {m_firstMoving, m_secondMoving}) {
    if (moving < 0) continue;
    if (cObject* piece = m_triangles[size_t(moving)].currentPiece) {
      piece->AttachController(nullptr, false);
      ResetPivot(piece, false);
      piece->SetScale(TVec2(1, 1));
    }
  }
  m_firstMoving = m_secondMoving = -1;
  m_moving = false;
  HideAtOnce(m_blocker);
}

bool cMinigameTowertop::ResetMinigame(enEventType event, cObject* obj) {
  if (cMinigameTowertop* game = Current<cMinigameTowertop>()) {
    // A reset during a turn would leave both pieces turning towards the old arrangement.
    if (game->m_moving) game->StopMove();
    if (game->m_firstMoving >= 0)
      game->Click(game->m_triangles[size_t(game->m_firstMoving)].currentPiece);
    game->LayStartTiles();
    game->CheckSolved();
  }
  return cMinigameState::ResetMinigame(event, obj);
}

void cMinigameTowertop::Leave() {
  // The blocker is borrowed from the location's tree; OnEntry looks it up again.
  if (active) m_blocker = nullptr;
  cMinigameState::Leave();
}

void cMinigameTowertop::Reset() {
  m_savedPieces.clear();
  m_triangles.clear();
  // Indices left standing would point into the emptied list.
  m_firstMoving = m_secondMoving = -1;
  m_moving = false;
  cMinigameState::Reset();
}
