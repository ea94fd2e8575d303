#pragma once
// cCustomMGState (state 4): the host of the mini-games that content creates at run time, each
// under a name of its own (script action CreateMinigame). The host owns every named instance,
// has at most one of them selected and stands for it: its name, drawing, updating, entering,
// leaving, commands and saving are the selected instance's. Instances are never registered.
//
// Commands: while an instance is selected the host's two command maps hold copies of the
// instance's entries; the callbacks stay owned by the instance, so the host keeps them as
// borrowed pointers in a map of its own and never deletes one. Before the first selection the
// host's handler map holds the global commands; after Reset both maps are empty until the
// next selection.
//
// Saving: the section "custom_mg_state" lists the instances (custom_mg_cnt, custom_current,
// name_%d, type_%d in name order); each instance's own keys go into a profile section named
// exactly after it. An instance whose saving is off (its settings' `saving_enabled`) is left
// out of both.
#include <map>
#include <memory>
#include <set>
#include <string>

#include "app/game_state.h"

class cMinigameState;

class cCustomMGState : public cGameState {
 public:
  // Defined where cMinigameState is complete, as the owning map needs.
  cCustomMGState();
  // Empties the command maps (they point into the instances), then destroys every instance.
  ~cCustomMGState() override;

  enGameStateId GetStateId() const override { return kStateCustomMinigame; }
  // "custom_mg_state" while the controller saves or loads the game or when nothing is
  // selected; otherwise the selected instance's GetName.
  const char* GetName() const override;
  bool ShowsGui() const override { return true; }
  void Enter() override;
  void Leave() override;
  void Draw() override;
  // Unpaused with an instance selected: only the instance's Update. Otherwise the
  // controller's GUI and logic steps.
  void Update(float dt) override;
  void SaveState(cPropertyBag& bag) override;
  // Replaces every instance by those the section lists; reading stops at the first missing
  // name, and a saved type that names no mini-game makes a plain instance.
  void LoadState(cPropertyBag& bag) override;
  // The list: a count, the current instance (one of the names) and each instance's name and
  // type (a mini-game's id, or none for a plain one) below the count.
  void DescribeSavedState(cSavedLayout& layout) const override;
  // An instance's own section, which the record's list (either chapter's) names: described
  // by an instance of its saved type under that name, as it would save.
  bool DescribeOwnedSection(const std::string& section, const tSavedRecord& record,
                            cSavedLayout& layout) const override;
  // Resets the selected instance, then destroys every instance and empties both command maps.
  // loaded, active and lockDepth of the host stay as they are.
  void Reset() override;
  bool IsSavingEnabled() const override;
  bool NeedsExitStep() const override;
  // The selected instance (null when none is).
  cGameState* ActiveInstance() override;
  // Selects the instance called name (without entering it), then answers whether GetName is
  // that name.
  bool AnswersToName(const std::string& name) override;
  // Every instance reads the difficulty settings again.
  void OnDifficultyChanged() override;
  // The selected instance is asked first; when it does not know the name, the host's own map.
  bool CallHandler(const std::string& name, enEventType event, cObject* target,
                   const char* text) override;
  bool CallLocalCallback(const std::string& name, enEventType event, cObject* target,
                         const char* text) override;

  // Selects the instance called name, creating one of the class that templateName names
  // when there is none and enter is true (a plain instance for a name that is no mini-game
  // state). enter true enters it. The selected instance whose GetName is name is entered
  // whatever enter says.
  void SelectCustomMinigame(const std::string& name, const std::string& templateName,
                            bool enter);
  // A copy of the instance map (name to borrowed instance).
  std::map<std::string, cMinigameState*> GetInstances() const;
  // The selected instance, null when none is.
  cMinigameState* GetSelected() const { return m_selected; }
  // Whether the host's own maps hold the command (tests and diagnostics).
  bool HasOwnCommand(const std::string& name) const;

 private:
  // Empties the host's handler map and its map of borrowed callbacks.
  void ClearCommands();
  // Fills both maps with the selected instance's entries (nothing when none is selected).
  void CopySelectedCommands();
  // Lets every instance go; their names are kept for the next save (m_letGo).
  void DestroyInstances();

  std::map<std::string, std::unique_ptr<cMinigameState>> m_instances;
  // The instances let go since the last save (a new game, a load): the save empties their
  // sections unless it holds them again, so that no section of a play-through that is over
  // outlives it in the player's record, where no list would name it any more.
  std::set<std::string> m_letGo;
  cMinigameState* m_selected = nullptr;
  // The selected instance's callbacks, owned by it.
  std::map<std::string, cLocalCallback*> m_borrowedCallbacks;
};
