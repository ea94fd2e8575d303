/*
 * Turns a string of heading letters into a voyage over a grid of cells and plays it on the ship.
 * The first entry reads the limits, the solution and the cells, places the ship and then puts back
 * a saved route. Button clicks append letters to path; PlanVoyage walks path from the start cell
 * into keys and an outcome, Travel plays those keys, and PutShipAtVoyageEnd jumps to the last of
 * them. Both work on path, so a caller sets it first. m_sailed and m_routeSailed remember the last
 * voyage for the next letter and for the save.
 */
#include "minigames/ship/minigame_ship.h"

#include <cctype>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation_controller.h"
#include "xml/xml_helpers.h"

namespace {

// A letter's step lasts kCellTime; its turn takes the first kTurnTime of that step, so the ship
// appears to snap round and then glide.
constexpr float kCellTime = 0.4f;
constexpr float kTurnTime = 0.01f;
// The longest route a save holds; a longer one is no route the settings allow.
constexpr size_t kMaxSavedRoute = 256;

// Whether every letter of the route is a heading's (N, S, E, W).
bool IsRoute(const std::string& route) {
  // An empty route passes, since there is no letter to object to; a save uses it for a ship still
  // at its start.
  return route.find_first_not_of("NSEW") == std::string::npos;
}

// A step of the route: the move and the heading the ship's part takes, with the flips carried
// by the scale.
struct stHeading {
  char letter;
  int dx, dy;
  float angle;
  float scaleX, scaleY;
};
// North lowers y, so row 0 is the northern edge. The scales are in percent, and a negative one
// mirrors the part, as W does across x.
const stHeading kHeadings[] = {
    {'N', 0, -1, -90, 100, 100},
    {'S', 0, 1, 110, 100, -100},
    {'W', -1, 0, 10, -100, 100},
    {'E', 1, 0, 0, 100, 100},
};

// Accepts either case; null for a letter that is no heading, which PlanVoyage takes as a step
// without a move. The cast matters because toupper is undefined for negative char values.
const stHeading* HeadingOf(char c) {
  const char upper = char(std::toupper(static_cast<unsigned char>(c)));
  for (const stHeading& h : kHeadings)
    if (h.letter == upper) return &h;
  return nullptr;
}

}  // namespace

cMinigameShip::cMinigameShip() : cMinigameState(kStateMinigameShip) {
  RegisterHandler("ClickOnDirection", ClickOnDirection);
  RegisterHandler("ClickOnStartTravel", ClickOnStartTravel);
  RegisterHandler("ResetShip", ResetShip);
  RegisterHandler("ShowRightPath", ShowRightPath);
  RegisterHandler("CompleteMinigame", CompleteMinigame);
}

bool cMinigameShip::OnFirstEntry() {
  cGameController* c = GetController();
  if (!c || !c->gameSettings.loaded) return false;
  TiXmlNode* node = XmlFindPath(c->gameSettings, GetSettingsPath().c_str());
  // Without its node the game is read again at the next entry.
  if (!node) return false;
  skipTime = c->GetSkipTime(GetSettingsPath());
  unsigned value = max_path_length;
  if (XmlGetUnsigned(node, "max_path_length", value)) max_path_length = value;
  value = grid_width;
  if (XmlGetUnsigned(node, "grid_width", value)) grid_width = value;
  value = grid_height;
  if (XmlGetUnsigned(node, "grid_height", value)) grid_height = value;
  XmlGetFloat(node, "offset_x", offset_x);
  XmlGetFloat(node, "offset_y", offset_y);
  XmlGetString(node, "right_path", right_path);
  cObject* root = c->GetActiveRoot();
  pathText = root ? root->FindChild("PathText", true) : nullptr;
  ship = root ? root->FindChild("ship", true) : nullptr;
  // With either side zero no grid is built: HasGrid stays false and the voyage methods do nothing,
  // yet the entry counts as done.
  if (grid_width && grid_height) {
    // A cell that no field element describes keeps a blank type, and PlanVoyage ends a voyage as
    // completed on any type but "empty" and "block", so open sea has to be listed too.
    grid.assign(grid_width, std::vector<stShipCell>(grid_height));
    // A content without a start cell starts in the corner.
    startX = startY = 0;
    XmlForEachChild(node, "field", [this](TiXmlNode* element) {
      ReadField(element);
      return true;
    });
    // Placing comes before restoring: it empties path and m_sailed, which the restore then fills.
    if (!complete) PlaceShipAtStart();
    if (started && !complete) RestoreSavedRoute();
    UnlockInput();
  }
  return true;
}

void cMinigameShip::ReadField(TiXmlNode* element) {
  int x = 0, y = 0;
  XmlGetInt(element, "x", x);
  XmlGetInt(element, "y", y);
  if (x < 0 || y < 0 || uint32_t(x) >= grid_width || uint32_t(y) >= grid_height) {
    RO50::pfWriteDbg("%s: field (%d, %d) is outside the %u x %u grid, ignored\n", GetName(), x,
                     y, grid_width, grid_height);
    return;
  }
  stShipCell& cell = grid[x][y];
  XmlGetString(element, "type", cell.type);
  XmlGetBool(element, "start", cell.start);
  XmlGetFloat(element, "pos_x", cell.pos_x);
  XmlGetFloat(element, "pos_y", cell.pos_y);
  // The offsets are added once, here; later code uses the cell's position as it stands.
  cell.pos_x += offset_x;
  cell.pos_y += offset_y;
  // With several start cells the last one read wins.
  if (cell.start) {
    startX = x;
    startY = y;
  }
}

void cMinigameShip::UnlockInput() {
  // As the automatic unlock leaves it: allowed, nothing pending.
  if (cGameController* c = GetController()) c->AllowInput(true, true, 0);
}

void cMinigameShip::RestoreSavedRoute() {
  if (!m_savedRoute) return;
  // A copy, not a reference: the next line destroys the stored pair, so that a route is restored
  // at most once.
  const auto [composed, sailed] = *m_savedRoute;
  m_savedRoute.reset();
  for (const std::string* route : {&composed, &sailed})
    if (!IsRoute(*route) || route->size() > max_path_length) {
      RO50::pfWriteDbg("%s: saved route '%s' is no route of N, S, E, W of at most %u; the ship "
                       "starts afresh\n",
                       GetName(), route->c_str(), max_path_length);
      return;
    }
  // The ship where the last voyage left it, then the route as the player composed it since:
  // the sailed one itself when no letter was set since (the next letter begins a new route).
  if (!sailed.empty()) {
    // PutShipAtVoyageEnd plans from path, so the sailed route stands there for a moment before the
    // composed one takes its place.
    path = sailed;
    PutShipAtVoyageEnd();
    m_sailed = sailed;
  }
  path = composed;
  // Composed "EEN" with sailed "EEN" makes the next letter start a new route; composed "E" with
  // sailed "EEN" lets it extend "E".
  m_routeSailed = !sailed.empty() && composed == sailed;
  ShowPath();
}

void cMinigameShip::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  if (!started || complete) return;
  // Entered, its board not built (its location lacks the pieces; one not entered since the
  // load is saved as read by the base): the
  // routes read go back as they came.
  const auto [composed, sailed] =
      !HasGrid() && m_savedRoute ? *m_savedRoute : std::make_pair(path, m_sailed);
  // With nothing composed or sailed no keys are written, and LoadBoard then leaves no route
  // waiting.
  if (composed.empty() && sailed.empty()) return;
  bag.SetString("ship_route", composed);
  bag.SetString("ship_sailed", sailed);
}

void cMinigameShip::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  layout.Text("ship_route").Text("ship_sailed");
  // Every letter is a heading's.
  layout.Rule([](const cPropertyBag& bag) -> std::string {
    for (const char* key : {"ship_route", "ship_sailed"}) {
      std::string route;
      if (bag.GetString(key, route) && (!IsRoute(route) || route.size() > kMaxSavedRoute))
        return std::string(key) + " is no route of N, S, E, W";
    }
    return std::string();
  });
}

void cMinigameShip::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  m_savedRoute.reset();
  std::string composed, sailed;
  // Both reads are done before the test; joined in one condition, the first success would skip the
  // second and lose its route.
  const bool hasComposed = bag.GetString("ship_route", composed);
  const bool hasSailed = bag.GetString("ship_sailed", sailed);
  if (!hasComposed && !hasSailed) return;
  // A damaged route costs only itself.
  for (std::string* route : {&composed, &sailed})
    if (!IsRoute(*route) || route->size() > kMaxSavedRoute) {
      RO50::pfWriteDbg("%s: section '%s': saved route '%s' is no route of N, S, E, W; left "
                       "out\n",
                       GetName(), bag.GetSection().c_str(), route->c_str());
      // The other route survives: a bad composed route beside sailed "EE" leaves the ship at the
      // end of "EE" with no letters shown.
      route->clear();
    }
  m_savedRoute.emplace(composed, sailed);
}

void cMinigameShip::Reset() {
  m_savedRoute.reset();
  m_sailed.clear();
  m_routeSailed = false;
  path.clear();
  right_path.clear();
  grid.clear();
  cMinigameState::Reset();
}

void cMinigameShip::ShowPath() {
  if (!pathText) return;
  if (cGraphics* text = pathText->FindGraphics("text")) text->SetText(path, false, true);
}

void cMinigameShip::AddDirection(cObject* button) {
  // The route just sailed stays shown until the first letter of the next one.
  const size_t kept = m_routeSailed ? 0 : path.size();
  // With a limit of 5, a full route "EENNE" refuses a sixth letter while unsailed; once sailed,
  // kept is 0 and the letter N makes the route "N".
  if (kept < max_path_length) {
    // Tested before the resize, so a nameless button does not wipe the sailed route.
    if (!button || button->GetName().empty()) return;
    path.resize(kept);
    m_routeSailed = false;
    path += button->GetName()[0];
    ShowPath();
    return;
  }
  cGameController* c = GetController();
  cObject* root = c ? c->GetActiveRoot() : nullptr;
  if (cObject* travel = root ? root->FindChild("travel_button", true) : nullptr)
    travel->OnEvent(OnFail, false);
}

// Route "EN" over empty cells gives position keys at 0, 0.4 and 0.8 s, and rotation keys 0 at 0, 0
// at 0.01, 0 at 0.4, -90 at 0.41 and -90 at 0.8. Each pair of keys turns the part quickly, then
// holds it until the cell is reached.
stShipVoyage cMinigameShip::PlanVoyage() const {
  stShipVoyage v;
  if (!HasGrid()) return v;
  int x = startX, y = startY;
  const stShipCell& start = grid[x][y];
  v.position.push_back({start.pos_x, start.pos_y, 0});
  v.scale.push_back({100, 100, 0});
  v.rotation.push_back({0, 0, 0});
  float t = kCellTime;
  for (char letter : path) {
    if (const stHeading* h = HeadingOf(letter)) {
      x += h->dx;
      y += h->dy;
      v.rotation.push_back({h->angle, 0, v.rotation.back().time + kTurnTime});
      v.rotation.push_back({h->angle, 0, t});
      v.scale.push_back({h->scaleX, h->scaleY, v.scale.back().time + kTurnTime});
      v.scale.push_back({h->scaleX, h->scaleY, t});
    }
    // Must precede the grid lookup below. A crash adds no position key: the ship has turned
    // towards the obstacle but stops on the last cell it reached.
    if (x < 0 || y < 0 || uint32_t(x) >= grid_width || uint32_t(y) >= grid_height) {
      v.crashed = true;
      break;
    }
    const stShipCell& cell = grid[x][y];
    if (cell.type == "block") {
      v.crashed = true;
      break;
    }
    v.position.push_back({cell.pos_x, cell.pos_y, t});
    // The goal ends the voyage and later letters are ignored. A route that runs out on empty sea
    // is neither crashed nor completed.
    if (cell.type != "empty") {
      v.completed = true;
      break;
    }
    t += kCellTime;
  }
  return v;
}

void cMinigameShip::Travel() {
  if (!HasGrid()) return;
  cGameController* c = GetController();
  if (c) {
    // Lowered first, so that the outcome of an earlier voyage does not linger when this one ends
    // on open sea.
    c->SetFlag("ship_crashed", false);
    c->SetFlag("mg_ship_completed", false);
  }
  const stShipVoyage v = PlanVoyage();
  // Recorded before OnSuccess runs its handlers, and even without a ship object.
  m_sailed = path;
  m_routeSailed = !path.empty();
  if (c) {
    if (v.crashed) c->SetFlag("ship_crashed", true);
    if (v.completed) c->SetFlag("mg_ship_completed", true);
  }
  if (!ship) return;
  const stShipCell& start = grid[startX][startY];
  ship->SetPosition({start.pos_x, start.pos_y});
  ship->InvalidateTransform();
  if (cObject* part = ship->FindChild("ship_h", true)) {
    part->AnimateChannelKeys(eChannelRotation, v.rotation);
    part->AnimateChannelKeys(eChannelScale, v.scale);
  }
  ship->OnEvent(OnSuccess, false);
  // The OnSuccess handler may have taken the ship away.
  if (!ship) return;
  ship->AnimateChannelKeys(eChannelPosition, v.position);
  const cTransformationController* controller = ship->GetController();
  if (c) c->SetFlag("ship_transform", controller && !controller->IsFinished());
}

void cMinigameShip::PlaceShipAtStart() {
  if (!HasGrid()) return;
  path.clear();
  m_sailed.clear();
  m_routeSailed = false;
  ShowPath();
  if (!ship) return;
  const stShipCell& start = grid[startX][startY];
  ship->ReleaseController();
  ship->SetPosition({start.pos_x, start.pos_y});
  ship->InvalidateTransform();
  if (cObject* part = ship->FindChild("ship_h", true)) {
    part->ReleaseController();
    // The same size as the 100 percent of a voyage's first scale key.
    part->SetScale({1, 1});
    part->SetRotation(0);
    part->InvalidateTransform();
  }
}

void cMinigameShip::ShowSolved() {
  if (!HasGrid()) return;
  path = right_path;
  ShowPath();
  PutShipAtVoyageEnd();
}

void cMinigameShip::PutShipAtVoyageEnd() {
  if (!ship) return;
  const stShipVoyage v = PlanVoyage();
  ship->ReleaseController();
  // The vectors are empty when there is no grid; the ship then stays where it is.
  if (!v.position.empty()) ship->SetPosition({v.position.back().x, v.position.back().y});
  ship->InvalidateTransform();
  if (cObject* part = ship->FindChild("ship_h", true)) {
    part->ReleaseController();
    // The keys' scale is in percent.
    if (!v.scale.empty()) part->SetScale({v.scale.back().x / 100, v.scale.back().y / 100});
    if (!v.rotation.empty()) part->SetRotation(v.rotation.back().x);
    part->InvalidateTransform();
  }
}

bool cMinigameShip::ClickOnDirection(enEventType, cObject* sender) {
  cMinigameShip* game = Current<cMinigameShip>();
  if (game && game->started && !game->complete) game->AddDirection(sender);
  return true;
}

bool cMinigameShip::ClickOnStartTravel(enEventType, cObject*) {
  cMinigameShip* game = Current<cMinigameShip>();
  if (game && game->started && !game->complete) game->Travel();
  return true;
}

bool cMinigameShip::ResetShip(enEventType, cObject*) {
  cMinigameShip* game = Current<cMinigameShip>();
  if (game && game->started && !game->complete) game->PlaceShipAtStart();
  return true;
}

bool cMinigameShip::ShowRightPath(enEventType, cObject*) {
  cMinigameShip* game = Current<cMinigameShip>();
  // Unlike the player's buttons, this does not ask for a started game. The solution becomes the
  // sailed route, so the next letter replaces it.
  if (game && !game->complete) {
    game->path = game->right_path;
    game->Travel();
  }
  return true;
}

bool cMinigameShip::CompleteMinigame(enEventType event, cObject* sender) {
  cMinigameShip* game = Current<cMinigameShip>();
  // A null sender counts as no skip and goes on to the base's completion.
  const bool fromSkip = sender && sender->GetName().find("skip") != std::string::npos;
  if (!fromSkip) {
    if (game) game->UnlockInput();
    return cMinigameState::CompleteMinigame(event, sender);
  }
  if (!game) return true;
  cGameController* c = game->GetController();
  if (c) {
    c->SetFlag("$minigame_skipped", true);
    // Input is held back while the solution sails; the later completion from a sender without
    // "skip" in its name unlocks it in the branch above.
    c->AllowInput(false, true, 0);
  }
  if (!game->complete) {
    game->path = game->right_path;
    game->Travel();
  }
  return true;
}
