#pragma once
// cMainMenuState (state 7, "main_menu"): the main menu. Its screen is the location
// "main_menu"; the state adds the commands that start the game or its bonus chapter, the
// player-profiles dialog (slots, select, new, delete, the checks on a new name), a per-player
// checkpoint of awards, save marker and flags whenever the menu is left or the player changes,
// and the award "award_fascinated1", one step per 300 s spent in the menu.
//
// The dialog pointers point into the menu location's tree, which the controller owns; they are
// bound by LoadConfig and by every Enter and forgotten by Reset.
#include <string>
#include <vector>

#include "app/game_state.h"

namespace GUI {
class cEditbox;
}

class cMainMenuState : public cGameState {
 public:
  // Seconds in the menu after which the award steps on (strictly more).
  static constexpr float kAwardPeriod = 300.0f;

  cMainMenuState();
  enGameStateId GetStateId() const override { return kStateMainMenu; }
  const char* GetName() const override { return "main_menu"; }
  void Enter() override;
  // The checkpoint (only when active), then the menu's entries leave the state history, so
  // that popping the history never returns to the menu.
  void Leave() override;
  void LoadConfig() override;
  void Draw() override;
  void Update(float dt) override;
  void Reset() override;
  bool IsSavingEnabled() const override { return false; }

  // ---- what the commands do ----
  // Award timer 0, then the saved run (or the bonus chapter) is loaded.
  void Play(bool bonusChapter);
  void OpenProfilesDialog();
  // Any object may be the selection; only a text slot is acted on.
  void ClickOnProfileSlot(cObject* slot);
  void ProfileNew();
  void ProfileSelect();
  void ProfileDelete();
  // The delete question (`delete_question` of the menu) names the player ProfileDelete would
  // delete: the string-table text `menu_delete_confirm` with the name for its %s.
  void AskProfileDelete();
  void ValidatePlayerName();

  // ---- internal steps, public for the tests ----
  void BindProfilesDialog();
  void RefreshProfileSlots();
  void OnPlayerNameChanged();
  // Awards, save marker, flags and the preferences file of the current player; skipped unless
  // the profiles service is usable.
  void Checkpoint();

  float GetAwardTimer() const { return m_awardTimer; }
  void SetAwardTimer(float seconds) { m_awardTimer = seconds; }
  cObject* GetSelectedSlot() const { return m_selectedSlot; }
  const std::vector<cObject*>& GetSlots() const { return m_slots; }
  GUI::cEditbox* GetNameBox() const { return m_nameBox; }
  cObject* GetNewPlayerDialog() const { return m_newPlayerDlg; }
  cObject* GetProfilesDialog() const { return m_profilesDlg; }

 private:
  // The name a text slot shows; empty for anything else.
  static std::string SlotText(cObject* slot);
  // Whom ProfileDelete deletes: the selected slot's name, else the current player's; empty
  // when the selection is no text slot.
  std::string NameToDelete() const;
  // The profiles_open texts show the current player's name.
  void ShowCurrentName();

  float m_awardTimer = 0;
  cObject* m_selectedSlot = nullptr;
  std::vector<cObject*> m_slots;
  GUI::cEditbox* m_nameBox = nullptr;
  cObject* m_newPlayerDlg = nullptr;
  cObject* m_profilesDlg = nullptr;
  std::string m_lastSeenName;
};
