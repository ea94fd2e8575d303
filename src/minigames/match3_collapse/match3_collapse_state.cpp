// The collapse game state: the games table, the board, the queued script requests and the
// per-frame order of work.
#include "app/application.h"
#include "app/profiles.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "game/hint.h"
#include "minigames/match3_collapse/match3_collapse.h"
#include "platform/framework/debug.h"
#include "scene/event.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

using namespace Match3Collapse;

namespace {

constexpr float kIdleDelay = 0.1f;
// Seconds the tiles of a board just won take to leave it: the look of a collapsing group.
constexpr float kWonBoardFade = 0.3f;

// The commands act on the current state; another state there is outside the design and
// the request is dropped.
template <bool (cMinigameMatch3Collapse::*kMember)(enEventType, cObject*)>
bool Command(enEventType event, cObject* sender) {
  if (auto* game = cMinigameState::Current<cMinigameMatch3Collapse>())
    (game->*kMember)(event, sender);
  return true;
}

}  // namespace

// A start asked for while the board was working, run at the next frame.
struct StartMatch3Action : cMinigameMatch3Collapse::iAction {
  StartMatch3Action(cMinigameMatch3Collapse* s, std::string n) : state(s), name(std::move(n)) {}
  void Execute(cMatch3CollapseState&) override { state->StartMatch3(name); }
  cMinigameMatch3Collapse* state;
  std::string name;
};

cMinigameMatch3Collapse::cMinigameMatch3Collapse() : cMinigameStateEx(kStateMatch3Collapse) {
  name = "minigame_match3_collapse";
  RegisterHandler("StartMatch3", Command<&cMinigameMatch3Collapse::StartMatch3Command>);
  RegisterHandler("CollapseSameTiles", Command<&cMinigameMatch3Collapse::OnCollapseSameTiles>);
  RegisterHandler("DeleteTile", Command<&cMinigameMatch3Collapse::OnDeleteTile>);
  RegisterHandler("DeleteType", Command<&cMinigameMatch3Collapse::OnDeleteType>);
  RegisterHandler("PerformPendingDeletes",
                  Command<&cMinigameMatch3Collapse::OnPerformPendingDeletes>);
  RegisterHandler("DecrementMoves", Command<&cMinigameMatch3Collapse::DecrementMoves>);
  RegisterHandler("IncrementAchievements",
                  Command<&cMinigameMatch3Collapse::IncrementAchievements>);
  RegisterHandler("ShowHint", Command<&cMinigameMatch3Collapse::ShowHintOnBoard>);
}

bool cMinigameMatch3Collapse::ShowHintOnBoard(enEventType event, cObject* sender) {
  cGameController* c = GetController();
  // A won board has no move to point at.
  cObject* tile = complete ? nullptr : board.FindCollapsibleTile();
  if (!c || !c->hint || !tile) return cMinigameState::ShowHint(event, sender);
  // A hint still on display, or one not charged yet, is not started again.
  const cHint& hint = *c->hint;
  if (hint.displayTime < hint.displayDuration || hint.rechargeElapsed < hint.rechargeTime)
    return true;
  c->StartHintAt(tile, nullptr);
  return true;
}

cMinigameMatch3Collapse::~cMinigameMatch3Collapse() {
  // The scene trees are gone by now: the clones died with them, so the board forgets its
  // kinds' objects instead of deleting them again.
  for (auto& kind : board.kinds)
    if (auto* k = dynamic_cast<cMatch3CollapseTilePrototype*>(kind.get())) k->pool.clear();
  for (auto& cell : board.cells)
    if (auto* t = dynamic_cast<cMatch3CollapseTile*>(cell.tile.get())) t->object = nullptr;
  board.Clear();
}

void cMinigameMatch3Collapse::LoadConfig() {
  ReadCollapseGames(FindSettingsNode(), games);
}

bool cMinigameMatch3Collapse::HasGame(const std::string& gameName) const {
  return games.Find(gameName) != nullptr;
}

void cMinigameMatch3Collapse::OnEntry(bool) {
  cGameController* c = GetController();
  if (!c) return;
  cMatch3CollapseGameSettings* game = games.Find(c->GetCurrentLocationName());
  if (!game) return;
  c->GotoLocation(game->location, c->defaultLocationFadeTime, c->defaultLocationAppearTime, 0);
  if (cObject* gui = c->GetMainGuiRoot()) c->SendMessage(gui, "$match3_btn_show_from_m3", false);
}

void cMinigameMatch3Collapse::Leave() {
  if (!active) return;
  if (cGameController* c = GetController()) c->SaveFlags();
  if (gApplication) gApplication->profiles.Save();
  board.Clear();
  board.settings = nullptr;
  actions.clear();
  cMinigameStateEx::Leave();
  // The state holds only the board in play; each board's win stays in its own flag, and the
  // next board entered reads its own. The counters belong to that board's room.
  complete = false;
  started = false;
  outOfMoves = false;
  board.goalWidget = nullptr;
  board.movesWidget = nullptr;
}

void cMinigameMatch3Collapse::ExitStep() {
  cGameController* c = GetController();
  if (!c) return;
  if (board.IsRunning())
    c->GotoLocation(board.settings->name, c->defaultLocationFadeTime,
                    c->defaultLocationAppearTime, 0);
  c->UpdateLocationSwitch();
}

void cMinigameMatch3Collapse::StartMatch3(const std::string& gameName) {
  cMatch3CollapseGameSettings* game = games.Find(gameName);
  if (!game) return;
  if (m_boardWorking) {
    // A script answering a board message (e.g. OnFail of the last move) restarts the game:
    // clearing now would destroy the cells the board is walking; start at the next frame.
    Queue(new StartMatch3Action(this, gameName));
    return;
  }
  cGameController* c = GetController();
  board.controller = c;
  cObject* root = c ? c->GetCurrentLocationRoot() : nullptr;
  outOfMoves = false;
  board.Clear();
  board.Setup(game, root);
  // The state plays whichever board was started last: whether it is won is that board's own
  // record, saved with the play-through as a flag (a replay's flags are its own: it plays
  // every board afresh).
  complete = c && c->GetFlag(game->wonFlag);
  ShowSolvedLook(complete, 0);
  if (complete) {
    started = false;
    pfWriteTrace("minigame '%s': the board of '%s' is won: laid out won, no move taken",
                 GetName(), gameName.c_str());
    ShowSolved();
    return;
  }
  board.Fill(game->seed);
}

bool cMinigameMatch3Collapse::StartMatch3Command(enEventType, cObject*) {
  StartMatch3(commandText);
  return true;
}

bool cMinigameMatch3Collapse::OnCollapseSameTiles(enEventType, cObject* sender) {
  struct CollapseSameTilesAction : iAction {
    explicit CollapseSameTilesAction(cObject* o) : object(o) {}
    void Execute(cMatch3CollapseState& b) override { b.CollapseAt(object); }
    cObject* object;
  };
  if (complete || outOfMoves) {
    pfWriteTrace("minigame '%s': the click on '%s' refused: %s", GetName(),
                 sender ? sender->GetName().c_str() : "",
                 complete ? "the board is won" : "no move is left");
    return true;
  }
  if (!board.pending.empty()) {
    if (gApplication)
      gApplication->ShowErrorText(
          "You call CollapseSameTiles before PerformPendingDeletes. Use AllowInput to prevent "
          "this.");
    return true;
  }
  Queue(new CollapseSameTilesAction(sender));
  return true;
}

bool cMinigameMatch3Collapse::OnDeleteTile(enEventType, cObject* sender) {
  struct DeleteTileAction : iAction {
    explicit DeleteTileAction(cObject* o) : object(o) {}
    void Execute(cMatch3CollapseState& b) override { b.DeleteTiles({object}); }
    cObject* object;
  };
  Queue(new DeleteTileAction(sender));
  return true;
}

bool cMinigameMatch3Collapse::OnDeleteType(enEventType, cObject*) {
  struct DeleteTypeAction : iAction {
    explicit DeleteTypeAction(std::string n) : kindName(std::move(n)) {}
    void Execute(cMatch3CollapseState& b) override { b.DeleteKindsByName({kindName}); }
    std::string kindName;
  };
  Queue(new DeleteTypeAction(commandText));
  return true;
}

namespace {
struct PerformPendingDeletesAction : cMinigameMatch3Collapse::iAction {
  void Execute(cMatch3CollapseState& b) override { b.PerformPendingDeletes(); }
};
}  // namespace

bool cMinigameMatch3Collapse::OnPerformPendingDeletes(enEventType, cObject*) {
  Queue(new PerformPendingDeletesAction());
  return true;
}

bool cMinigameMatch3Collapse::DecrementMoves(enEventType, cObject* sender) {
  board.movesLeft = std::max(0, board.movesLeft - 1);
  board.UpdateWidgets();
  if (board.movesLeft > 0) return true;
  // The board is lost: it takes no more clicks while the room tells the player and until it
  // is started again (the sender's OnFail).
  outOfMoves = true;
  pfWriteTrace("minigame '%s': the board of '%s' is out of moves", GetName(),
               board.settings ? board.settings->name.c_str() : "");
  if (sender) sender->OnEvent(OnFail, false);
  return true;
}

bool cMinigameMatch3Collapse::IncrementAchievements(enEventType, cObject* sender) {
  board.goalProgress = std::min(board.goal, board.goalProgress + 1);
  board.UpdateWidgets();
  if (board.goalProgress != board.goal || !sender) return true;
  // Each call at the goal tells the sender again; the win is recorded and held once.
  const bool firstWin = !complete;
  if (firstWin) {
    complete = true;
    started = false;
    RO50::pfWriteTrace("minigame '%s' complete: the goal of '%s' reached", GetName(),
                       board.settings ? board.settings->name.c_str() : "");
  }
  sender->OnEvent(OnComplete, false);
  if (!firstWin) return true;
  ShowSolved();
  ShowSolvedLook(true, kWonBoardFade);
  // The won board stays in view as every solved puzzle does, then its way out.
  BeginSolvedHold();
  return true;
}

void cMinigameMatch3Collapse::ShowSolved() {
  board.goalProgress = board.goal;
  board.UpdateWidgets();
  cGameController* c = GetController();
  if (c && board.settings) c->SetFlag(board.settings->wonFlag, true);
  // Reached from a collapse under way, the board is laid won once that collapse is done.
  if (!m_boardWorking) LayWonBoard();
}

void cMinigameMatch3Collapse::LayWonBoard() {
  if (!board.pending.empty() && board.settings && !board.settings->onDeleteType.empty() &&
      board.controller)
    board.controller->SetFlag(board.settings->onDeleteType, false);
  board.pending.clear();
  board.deleteTimer = 0;
  for (cMatch3TileInstance& cell : board.cells) {
    auto* tile = dynamic_cast<cMatch3CollapseTile*>(cell.tile.get());
    if (tile && tile->object && tile->object->IsVisible())
      tile->object->SetVisible(false, kWonBoardFade, false);
  }
}

void cMinigameMatch3Collapse::Update(float dt) {
  cMinigameStateEx::Update(dt);
  cGameController* c = GetController();
  board.controller = c;
  bool busy = false;
  if (!actions.empty()) {
    idleTimer = kIdleDelay;
    busy = true;
    // An action may queue more requests through scripts: run only those queued before.
    std::vector<std::unique_ptr<iAction>> run;
    run.swap(actions);
    for (auto& action : run) {
      const bool start = dynamic_cast<StartMatch3Action*>(action.get()) != nullptr;
      // A won board takes no move, not even one queued before the winning collapse ran; a
      // start (of this board or another) still runs.
      if (complete && !start) continue;
      // A deferred start clears the board: it runs outside the guard.
      m_boardWorking = !start;
      action->Execute(board);
    }
    m_boardWorking = false;
  }
  if (complete) {
    // Nothing falls, refills or is drawn at random on a won board; the solved hold, while it
    // runs, owns the input lock.
    LayWonBoard();
    if (c) c->AllowInput(true, false, 0);
    return;
  }
  m_boardWorking = true;
  const bool deleted = board.Update(dt);
  m_boardWorking = false;
  if (deleted) {
    idleTimer = kIdleDelay;
    busy = true;
  } else if (!busy) {
    if (idleTimer > 0 && idleTimer - dt <= 0 && !board.HasMoves()) {
      board.DeleteRandomKind();
      idleTimer = kIdleDelay;
      Queue(new PerformPendingDeletesAction());
    }
    idleTimer -= dt;
  }
  const bool allowed = idleTimer <= 0 && !busy && board.pending.empty();
  if (c) c->AllowInput(allowed, false, 0);
}
