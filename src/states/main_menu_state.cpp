#include "states/main_menu_state.h"

#include <algorithm>

#include "app/application.h"
#include "app/input_manager.h"
#include "app/profiles.h"
#include "app/property_bag.h"
#include "app/state_registry.h"
#include "game/game_controller.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "platform/framework/platform.h"
#include "platform/framework/prefs_db.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "states/achievements_state.h"
#include "states/collector_state.h"
#include "states/difficulty_commands.h"
#include "states/menu_extras.h"
#include "states/state_services.h"
#include "widgets/editbox.h"
#include "widgets/static_text.h"

namespace {
// How long a slot's selection mark fades in or out.
constexpr float kSelectionFade = 0.1f;
const char* const kIdleAward = "award_fascinated1";

cProfiles& Profiles() { return gApplication->profiles; }
// A database whose file was read (or made) as valid.
bool ProfilesUsable() { return Profiles().GetDB() && Profiles().IsValid(); }
int UserCount() {
  RO50::TPrefsDB* db = Profiles().GetDB();
  return db ? db->GetNumUsers() : 0;
}
cObject* MenuRoot() {
  cGameController* controller = Controller();
  return controller ? controller->GetCurrentLocationRoot() : nullptr;
}
cObject* FindInMenu(const char* name) {
  cObject* root = MenuRoot();
  return root ? root->FindChild(name, true) : nullptr;
}
void SetFlag(const char* name, bool value) {
  if (cGameController* controller = Controller()) controller->SetFlag(name, value);
}
// A button follows a condition; its event fires only when that changes its state.
void EnableButton(cObject* dialog, const char* name, bool enabled) {
  if (cObject* button = dialog ? dialog->FindChild(name, true) : nullptr)
    button->SetEnabled(enabled, false);
}
// Starting a new run from the menu: the player's settings, a fresh run in memory, then the
// player's own saved state.
void ReloadPlayer() {
  StateServices().ApplySettings();
  cGameController* controller = Controller();
  if (!controller) return;
  controller->NewGame(true);
  controller->LoadGlobalSave();
  if (ProfilesUsable()) controller->LoadFlags();
}

// ---- the commands: they reach the menu through the current state ----
cMainMenuState* Menu() { return dynamic_cast<cMainMenuState*>(gApplication->currentState); }

bool PlayCommand(enEventType, cObject*) {
  if (cMainMenuState* menu = Menu()) menu->Play(false);
  return true;
}
bool PlayCECommand(enEventType, cObject*) {
  if (cMainMenuState* menu = Menu()) menu->Play(true);
  return true;
}
// The menu's Quit: the framework ends the main loop, and the application's shutdown saves.
bool QuitFromMenu(enEventType, cObject*) {
  if (RO50::TPlatform* platform = RO50::TPlatform::GetInstance()) platform->Exit();
  return true;
}
bool SaveProfilesCommand(enEventType, cObject*) {
  Profiles().Save();
  return true;
}
bool OpenProfilesDialogCommand(enEventType, cObject*) {
  if (cMainMenuState* menu = Menu()) menu->OpenProfilesDialog();
  return true;
}
bool ClickOnProfileSlotCommand(enEventType, cObject* sender) {
  if (cMainMenuState* menu = Menu()) menu->ClickOnProfileSlot(sender);
  return true;
}
bool ProfileNewCommand(enEventType, cObject*) {
  if (cMainMenuState* menu = Menu()) menu->ProfileNew();
  return true;
}
bool ProfileSelectCommand(enEventType, cObject*) {
  if (cMainMenuState* menu = Menu()) menu->ProfileSelect();
  return true;
}
bool ProfileDeleteCommand(enEventType, cObject*) {
  if (cMainMenuState* menu = Menu()) menu->ProfileDelete();
  return true;
}
bool AskProfileDeleteCommand(enEventType, cObject*) {
  if (cMainMenuState* menu = Menu()) menu->AskProfileDelete();
  return true;
}

bool ValidatePlayerNameCommand(enEventType, cObject*) {
  if (cMainMenuState* menu = Menu()) menu->ValidatePlayerName();
  return true;
}

// The extras: they work on the menu screen's tree.
bool NextConceptArt(enEventType, cObject*) {
  MenuExtras::PageNamed(MenuRoot(), "concept_arts", true, false);
  return true;
}
bool PrevConceptArt(enEventType, cObject*) {
  MenuExtras::PageNamed(MenuRoot(), "concept_arts", false, false);
  return true;
}
bool NextWallpaper(enEventType, cObject*) {
  MenuExtras::PageNamed(MenuRoot(), "wallpapers", true, true);
  return true;
}
bool PrevWallpaper(enEventType, cObject*) {
  MenuExtras::PageNamed(MenuRoot(), "wallpapers", false, false);
  return true;
}
bool SetWallpaper(enEventType, cObject*) {
  const auto& config = gApplication->config;
  MenuExtras::SetWallpaper(MenuRoot(), Controller(), int(config.desktopWidth),
                           int(config.desktopHeight));
  return true;
}
bool SaveMusic(enEventType, cObject*) {
  MenuExtras::SaveMusic(MenuRoot(), Controller());
  return true;
}
}  // namespace

cMainMenuState::cMainMenuState() {
  RegisterHandler("Play", PlayCommand);
  RegisterHandler("PlayCE", PlayCECommand);
  RegisterHandler("ExitGame", QuitFromMenu);
  RegisterHandler("SaveProfiles", SaveProfilesCommand);
  RegisterHandler("OpenProfilesDialog", OpenProfilesDialogCommand);
  RegisterHandler("ClickOnProfileSlot", ClickOnProfileSlotCommand);
  RegisterHandler("ProfileNew", ProfileNewCommand);
  RegisterHandler("ProfileSelect", ProfileSelectCommand);
  RegisterHandler("ProfileDelete", ProfileDeleteCommand);
  RegisterHandler("ValidatePlayerName", ValidatePlayerNameCommand);
  RegisterHandler("AskProfileDelete", AskProfileDeleteCommand);
  RegisterHandler("NextConceptArt", NextConceptArt);
  RegisterHandler("PrevConceptArt", PrevConceptArt);
  RegisterHandler("NextWallpaper", NextWallpaper);
  RegisterHandler("PrevWallpaper", PrevWallpaper);
  RegisterHandler("SetWallpaper", SetWallpaper);
  RegisterHandler("SaveMusic", SaveMusic);
}

void cMainMenuState::Enter() {
  if (active) return;
  active = true;
  controller = gApplication->gameController;
  // A hidden-object replay left for the menu must not leave the game on its scratch flags,
  // nor a window of the GUI left open there wait for the player's return; the replays are
  // over, the play-through saves again.
  if (controller) {
    controller->secondMapsInUse = false;
    controller->EndReplays();
    controller->CloseGuiWindows();
  }
  if (cAchievementsState* awards = GetAchievementsState()) awards->DropAwardMessages();
  BindProfilesDialog();
}

void cMainMenuState::Leave() {
  if (active) {
    Checkpoint();
    active = false;
  }
  // Also after a new game started here cleared `active`: the menu is never a place to pop
  // back to over a game location.
  gApplication->RemoveStateFromHistory(kStateMainMenu);
}

void cMainMenuState::LoadConfig() {
  BindProfilesDialog();
  loaded = true;
}

void cMainMenuState::Draw() { DrawLocationAndTransition(); }

void cMainMenuState::Update(float dt) {
  // The menu's own scene and the controller's logic run as in play.
  iStateServices& services = StateServices();
  services.UpdateScene(dt);
  services.UpdateController(dt);
  // The idle award counts the time spent in the menu.
  m_awardTimer += dt;
  // The new-player dialog while it shows.
  if (loaded && m_newPlayerDlg && m_newPlayerDlg->IsVisible() && m_nameBox) {
    cInputManager* input = gApplication->inputManager.get();
    cGameController* ctrl = Controller();
    if (ctrl && input &&
        input->keyStates[cInputManager::kKeyEnter] == cInputManager::kPressed)
      ctrl->SendMessage(m_newPlayerDlg, "$create_new_player", false);
    // The message's scripts may have started a new game, which binds the dialog again.
    if (m_nameBox) {
      const std::string text = m_nameBox->GetText();
      if (text != m_lastSeenName) {
        OnPlayerNameChanged();
        m_lastSeenName = text;
      }
    }
  }
  if (m_awardTimer > kAwardPeriod) {
    if (cAchievementsState* awards = GetAchievementsState())
      awards->AddAwardProgress(kIdleAward, 1, true);
    m_awardTimer = 0;
  }
}

void cMainMenuState::Reset() {
  m_awardTimer = 0;
  loaded = false;
  active = false;
  lockDepth = 0;
  m_nameBox = nullptr;
  m_newPlayerDlg = nullptr;
  m_profilesDlg = nullptr;
  m_slots.clear();
  m_selectedSlot = nullptr;
}

void cMainMenuState::Play(bool bonusChapter) {
  m_awardTimer = 0;
  if (cGameController* ctrl = Controller()) ctrl->LoadGame(bonusChapter);
}

void cMainMenuState::Checkpoint() {
  if (!ProfilesUsable()) return;
  cProfiles& profiles = Profiles();
  // The awards are saved with the profile, which holds them across players.
  cPropertyBag bag;
  if (cGameState* awards = GetGameState(kStateAchievements)) awards->SaveState(bag);
  profiles.SavePropertyBag("game_awards", &bag);
  // The profile is marked as having a saved game (the bonus chapter has its own mark).
  cGameController* ctrl = Controller();
  const bool bonus = ctrl && ctrl->bonusChapterActive;
  profiles.GetDB()->SetInt(bonus ? "save_ce" : "save", 1, RO50::TPrefsDB::kCurrent, false);
  if (ctrl) ctrl->SaveFlags();
  profiles.Save();
}

void cMainMenuState::BindProfilesDialog() {
  // The dialogs live in the menu's location; without it there is nothing to bind.
  cGameController* ctrl = Controller();
  cObject* root = MenuRoot();
  if (!ctrl || !ctrl->currentLocation || !root) return;
  m_newPlayerDlg = root->FindChild("new_player_dlg", true);
  // Unusable preferences and a first start each show their own dialog.
  if (!ProfilesUsable())
    ctrl->SetFlag("$invalid_preferences", true);
  else if (UserCount() == 0)
    ctrl->SetFlag("$new_player_dlg", true);
  // The name dialog offers its way back only while there is a player to go back to.
  ctrl->SetFlag("$player_exist", UserCount() > 0);
  if (auto* box = dynamic_cast<GUI::cEditbox*>(root->FindChild("player_name", true)))
    m_nameBox = box;
  m_profilesDlg = root->FindChild("profiles_dlg", true);
  // The slots are the text children of "profiles_slots", in order.
  m_slots.clear();
  if (cObject* container = root->FindChild("profiles_slots", true))
    for (cObject* child : container->GetChildren())
      if (child->GetKind() == GUI::cStaticText::kKind) m_slots.push_back(child);
  // A selection from an earlier tree is not kept past a new binding.
  if (m_selectedSlot && std::find(m_slots.begin(), m_slots.end(), m_selectedSlot) == m_slots.end())
    m_selectedSlot = nullptr;
  RefreshProfileSlots();
}

std::string cMainMenuState::SlotText(cObject* slot) {
  auto* text = dynamic_cast<GUI::cStaticText*>(slot);
  if (!text || !text->GetTextGraphic()) return std::string();
  return text->GetTextGraphic()->GetText();
}

void cMainMenuState::ShowCurrentName() {
  cObject* open = FindInMenu("profiles_open");
  if (!open) return;
  const std::string name = Profiles().GetCurrentUserName();
  for (cGraphics* graphics : open->GetGraphicsList())
    if (graphics->GetName() == "player_name") graphics->SetText(name, false, true);
}

void cMainMenuState::RefreshProfileSlots() {
  cProfiles& profiles = Profiles();
  const std::string current = profiles.GetCurrentUserName();
  const int users = UserCount();
  cGameController* ctrl = Controller();
  // One slot per player in order; the slots past the last player are emptied.
  for (size_t i = 0; i < m_slots.size(); ++i) {
    cObject* slot = m_slots[i];
    if (int(i) < users) {
      const std::string name = profiles.GetUserName(int(i));
      if (!slot->IsVisible()) slot->SetVisible(true, 0, false);
      if (auto* text = dynamic_cast<GUI::cStaticText*>(slot)) text->SetText(name, false);
      cGraphics* selection = slot->FindGraphics("selection");
      const bool marked = m_selectedSlot ? slot == m_selectedSlot : name == current;
      if (marked && ctrl) {
        ctrl->SetFlag("$slot_selected", true);
        slot->OnEvent(OnMessage, false);
        ctrl->SetFlag("$slot_selected", false);
      }
      if (selection) selection->SetVisible(marked, kSelectionFade);
    } else if (slot->IsVisible()) {
      slot->SetVisible(false, 0, false);
    }
  }
  ShowCurrentName();
}

void cMainMenuState::OnPlayerNameChanged() {
  const bool empty = !m_nameBox || m_nameBox->GetText().empty();
  SetFlag("$invalid_player_name", empty);
  SetFlag("$dublicate_player_name", false);
  if (m_newPlayerDlg) m_newPlayerDlg->OnEvent(OnMessage, true);
}

void cMainMenuState::ValidatePlayerName() {
  const std::string text = m_nameBox ? m_nameBox->GetText() : std::string();
  const bool free = Profiles().IsNameFree(text);
  SetFlag("$dublicate_player_name", !text.empty() && !free);
  SetFlag("$invalid_player_name", !free);
  if (m_newPlayerDlg) m_newPlayerDlg->OnEvent(OnMessage, true);
}

void cMainMenuState::OpenProfilesDialog() {
  // A fresh dialog: nothing selected, the slots filled anew.
  m_selectedSlot = nullptr;
  m_lastSeenName.clear();
  RefreshProfileSlots();
  // Delete needs a second player to stay; new needs a free slot.
  const int users = UserCount();
  EnableButton(m_profilesDlg, "delete_btn", users > 1);
  EnableButton(m_profilesDlg, "new_btn", users < int(m_slots.size()));
}

void cMainMenuState::ClickOnProfileSlot(cObject* slot) {
  m_selectedSlot = slot;
  RefreshProfileSlots();
}

void cMainMenuState::ProfileNew() {
  // A profile needs a name: without the box, or with nothing typed, none is made.
  const std::string name = m_nameBox ? m_nameBox->GetText() : std::string();
  if (name.empty()) {
    pfWriteDbg("main menu: ProfileNew without a player name, no profile made\n");
    return;
  }
  // The player leaving is saved first.
  Checkpoint();
  // A name that cannot be added (taken, or no room) leaves everything as it was.
  if (!Profiles().AddUser(name)) return;
  // The new player's settings take effect.
  StateServices().ApplySettings();
  // The first player ever keeps the run; a further one starts with none saved.
  if (UserCount() > 1)
    if (cGameController* ctrl = Controller()) ctrl->NewGame(false);
  // The difficulty dialog shows a new player the normal mode ticked, unless a mode was chosen
  // before the player was made: that mode is the one played, whole, its tutorial too.
  if (cGameController* ctrl = Controller())
    if (!ctrl->IsCustomMode() && !ctrl->IsAdvancedMode() && !ctrl->IsExpertMode())
      ChooseNormalMode();
  SetFlag("$player_exist", true);
  m_selectedSlot = nullptr;
  RefreshProfileSlots();
  // The slots are full now, and there is a player to delete.
  if (UserCount() >= int(m_slots.size())) EnableButton(m_profilesDlg, "new_btn", false);
  EnableButton(m_profilesDlg, "delete_btn", true);
  if (m_profilesDlg && m_profilesDlg->IsVisible()) m_profilesDlg->SetVisible(false, 0, false);
  Profiles().Save();
}

void cMainMenuState::ProfileSelect() {
  if (!m_selectedSlot || m_selectedSlot->GetKind() != GUI::cStaticText::kKind) return;
  RO50::TPrefsDB* db = Profiles().GetDB();
  const std::string name = SlotText(m_selectedSlot);
  const bool other = name != Profiles().GetCurrentUserName();
  // The player leaving is saved first, when the profiles can be written.
  if (other && ProfilesUsable()) Checkpoint();
  bool switched = false;
  if (other && db) {
    const int index = Profiles().FindUser(name);
    if (index >= 0) switched = db->SetCurrentUser(index);
  }
  // Only a real switch loads the other player's game.
  if (!switched) return;
  ReloadPlayer();
  ShowCurrentName();
  Profiles().Save();
}

std::string cMainMenuState::NameToDelete() const {
  // A selection that is not a text slot names nobody.
  if (m_selectedSlot && m_selectedSlot->GetKind() != GUI::cStaticText::kKind) return {};
  return m_selectedSlot ? SlotText(m_selectedSlot) : Profiles().GetCurrentUserName();
}

void cMainMenuState::AskProfileDelete() {
  auto* question = dynamic_cast<GUI::cStaticText*>(FindInMenu("delete_question"));
  if (!question) return;
  RO50::TStringTable* strings = RO50::TPlatform::GetInstance()->GetStringTable();
  if (!strings) return;
  question->SetText(strings->GetString("menu_delete_confirm", RO50::str(NameToDelete())).std(),
                    false);
}

void cMainMenuState::ProfileDelete() {
  RO50::TPrefsDB* db = Profiles().GetDB();
  if (!db) return;
  const std::string name = NameToDelete();
  if (name.empty()) return;
  int index = Profiles().FindUser(name);
  // A name that is no player's: nothing to delete.
  if (index < 0) return;
  const bool wasCurrent = index == db->GetCurrentUser();
  const std::string current = Profiles().GetCurrentUserName();
  Profiles().Save();
  db->DeleteUser(index);
  // The indices behind the deleted player moved down: the current one is found again.
  const int users = db->GetNumUsers();
  if (wasCurrent) {
    // The player that took its place, else the one before; with nobody left, none.
    if (users > 0) {
      if (index >= users) index = users - 1;
      db->SetCurrentUser(Profiles().FindUser(Profiles().GetUserName(index)));
    }
    ReloadPlayer();
  } else {
    const int again = Profiles().FindUser(current);
    if (again >= 0) db->SetCurrentUser(again);
  }
  SetFlag("$player_exist", users > 0);
  m_selectedSlot = nullptr;
  RefreshProfileSlots();
  // One player is never deleted; a freed slot takes a new one.
  if (users <= 1) EnableButton(m_profilesDlg, "delete_btn", false);
  EnableButton(m_profilesDlg, "new_btn", true);
  Profiles().Save();
}
