#include "minigames/beam/minigame_beam.h"

#include <cmath>

#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "scene/event.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

namespace {

void Fail(cObject* object) {
  if (object) object->OnEvent(OnFail, false);
}
void Succeed(cObject* object) {
  if (object) object->OnEvent(OnSuccess, false);
}

}  // namespace

cMinigameBeam::cMinigameBeam() : cMinigameState(kStateMinigameBeam) {
  BindCommand("MouseDown", &cMinigameBeam::MouseDown);
  RegisterHandler("ResetMinigame", ResetMinigame);
}

bool cMinigameBeam::ResetMinigame(enEventType event, cObject* sender) {
  cMinigameBeam* game = Current<cMinigameBeam>();
  if (game && game->started && !game->complete) {
    if (cGameController* c = game->GetController()) c->ModifyIntVar(game->flag_name, 0, kVarSet);
    game->ball2Started = game->ball3Started = false;
    // A ball's fail is its own way back to its rest.
    Fail(game->ball1);
    Fail(game->ball2);
    Fail(game->ball3);
  }
  return cMinigameState::ResetMinigame(event, sender);
}

bool cMinigameBeam::OnFirstEntry() {
  cGameController* c = GetController();
  // Without the settings document or its node the defaults stand; the objects are still
  // looked up.
  TiXmlNode* node = FindSettingsNode();
  if (node) {
    XmlGetInt(node, "beam_center_radius", beam_center_radius);
    XmlGetString(node, "flag_name", flag_name);
  }
  cObject* root = c ? c->GetActiveRoot() : nullptr;
  auto find = [root](const char* name) { return root ? root->FindChild(name, true) : nullptr; };
  ball1 = find("ball_1");
  ball2 = find("ball_2");
  ball3 = find("ball_3");
  plate = find("plate");
  clicker = find("clicker_to_go");
  if (!restored) {
    if (c) c->ModifyIntVar(flag_name, 0, kVarSet);
    ball2Started = ball3Started = false;
  }
  return true;
}

bool cMinigameBeam::IsNearPlate(const cObject* ball) const {
  if (!ball || !plate) return false;
  const float dx = ball->GetPosition().x - plate->GetPosition().x;
  const float dy = ball->GetPosition().y - plate->GetPosition().y;
  return float(beam_center_radius) >= std::sqrt(dx * dx + dy * dy);
}

int cMinigameBeam::Moves() const {
  cGameController* c = GetController();
  return c ? c->GetIntVar(flag_name) : 0;
}

bool cMinigameBeam::MouseDown(enEventType, cObject* sender) {
  // A solved beam takes no press: its balls stay as the solution laid them.
  if (!sender || sender != clicker || complete) return true;
  if (Moves() == 2) PhaseTwo();
  if (!complete && Moves() == 1) PhaseOne();
  if (!complete && Moves() == 0) PhaseZero();
  return true;
}

void cMinigameBeam::PhaseTwo() {
  if (!IsNearPlate(ball1) || (ball2Started && !IsNearPlate(ball2)) ||
      (ball3Started && !IsNearPlate(ball3))) {
    ball2Started = ball3Started = false;
    Fail(ball1);
    Fail(ball2);
    Fail(ball3);
    Fail(clicker);
    return;
  }
  if (IsNearPlate(ball3)) {
    Fail(ball3);
    Succeed(clicker);
    ball3Started = false;
    // The move that solves the beam is its last: nothing more rolls onto the plate.
    if (complete) return;
  }
  if (IsNearPlate(ball2) && !IsNearPlate(ball3) && !ball3Started) {
    Fail(ball2);
    Succeed(ball3);
    ball3Started = true;
    ball2Started = false;
  }
  if (IsNearPlate(ball1) && !IsNearPlate(ball2) && !ball2Started) {
    Fail(ball1);
    Succeed(ball2);
    ball2Started = true;
  }
}

void cMinigameBeam::PhaseOne() {
  if (!IsNearPlate(ball1) || (ball2Started && !IsNearPlate(ball2))) {
    ball2Started = false;
    Fail(ball1);
    Fail(ball2);
    Fail(clicker);
    return;
  }
  if (IsNearPlate(ball2)) {
    Fail(ball2);
    Succeed(clicker);
    ball2Started = false;
    if (complete) return;
  }
  if (IsNearPlate(ball1) && !IsNearPlate(ball2) && !ball2Started) {
    Fail(ball1);
    Succeed(ball2);
    ball2Started = true;
  }
}

void cMinigameBeam::PhaseZero() {
  if (IsNearPlate(ball1)) {
    Fail(ball1);
    Succeed(clicker);
    return;
  }
  // Go without ball 1 on the plate is a wrong try like any other: the beam tips, and the
  // room tells the player so (the clicker's OnFail), rather than nothing happening at all.
  ball2Started = ball3Started = false;
  Fail(clicker);
}

void cMinigameBeam::SaveBoard(cPropertyBag& bag) {
  cMinigameState::SaveBoard(bag);
  bag.SetBool("mg_13_beam_saved", true);
  bag.SetBool("mg_13_beam_ball_2_started", ball2Started);
  bag.SetBool("mg_13_beam_ball_3_started", ball3Started);
}

void cMinigameBeam::DescribeSavedState(cSavedLayout& layout) const {
  cMinigameState::DescribeSavedState(layout);
  layout.Bool("mg_13_beam_saved")
      .Bool("mg_13_beam_ball_2_started")
      .Bool("mg_13_beam_ball_3_started");
}

void cMinigameBeam::LoadBoard(cPropertyBag& bag) {
  cMinigameState::LoadBoard(bag);
  bag.GetBool("mg_13_beam_saved", restored);
  bag.GetBool("mg_13_beam_ball_2_started", ball2Started);
  bag.GetBool("mg_13_beam_ball_3_started", ball3Started);
}
