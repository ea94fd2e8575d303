#pragma once
// cGameState: the base of every screen and game mode. The registry keeps one instance of each
// state for the whole run; the application's state switch calls Enter and Leave, and the
// current state gets Update and Draw every frame.
//
// A state offers commands by name. Two maps hold them: the handler map of plain functions
// (every state starts with the global commands: the modules that own their bodies add them
// with AddGlobalCommand before the states are made), and the binder map of commands bound to
// member functions of the state (_memberBinder). The state owns every binder; the functions of
// the handler map are not owned. Scripts run commands through CallHandler, then
// CallLocalCallback.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/game_state_id.h"
#include "app/saved_layout.h"

// The script's event ids (defined with the event names; the underlying type is int).
enum enEventType : int;

class cGameController;
class cObject;
class cPropertyBag;

// A command bound to something that is not a plain function.
class cLocalCallback {
 public:
  virtual bool Invoke(enEventType event, cObject* target) = 0;
  virtual ~cLocalCallback() = default;
};

// A command bound to a member function of a state object.
template <class T>
class _memberBinder : public cLocalCallback {
 public:
  using tMember = bool (T::*)(enEventType, cObject*);
  _memberBinder(tMember member, T* object) : m_member(member), m_object(object) {}
  bool Invoke(enEventType event, cObject* target) override {
    return (m_object->*m_member)(event, target);
  }

 private:
  tMember m_member;
  T* m_object;
};

class cGameState {
 public:
  using tHandler = bool (*)(enEventType, cObject*);

  cGameState();
  virtual ~cGameState();
  cGameState(const cGameState&) = delete;
  cGameState& operator=(const cGameState&) = delete;

  virtual enGameStateId GetStateId() const = 0;
  // Fixed, unique among the states; also the name of the state's save section.
  virtual const char* GetName() const = 0;
  // active = true and the controller copied from the application.
  virtual void Enter();
  // Preparation before the state is requested again; nothing in the base.
  virtual void PreInit();
  virtual void OnLocationChange();
  // Whether a location left while this state is current records this state as its own.
  virtual bool IsLocationState() const;
  // Whether the game's GUI (its buttons, the windows it opens, the tutorial) is part of this
  // state's screen, so that its windows stand over the state's own objects and take the
  // pointer from them. False here: a screen of its own (a menu, an overlay, a cut-scene).
  virtual bool ShowsGui() const;
  virtual void Leave();
  virtual void LoadConfig();
  virtual void Draw();
  // dt in seconds, already clamped to 0.04 and scaled.
  virtual void Update(float dt);
  virtual void OnEvent(enEventType event, cObject* object);
  // What the state itself carries on the pointer (a scene's tool, a mini-game's piece) goes
  // back to its place, as a right click sends it. The controller calls it from its one way
  // back for held things (cGameController::PutHeldBack); nothing here.
  virtual void PutHeldBack();
  virtual void SaveState(cPropertyBag& bag);
  virtual void LoadState(cPropertyBag& bag);
  // What SaveState writes, as the profiles judge the state's section by (every player's copy
  // at the start, the player's own before LoadState): a state that overrides SaveState
  // describes what it writes here. The base writes nothing and describes nothing, so any key
  // in its section is damage.
  virtual void DescribeSavedState(cSavedLayout& layout) const;
  // A section the state writes beside its own (a custom mini-game's), described as the state
  // writes it; record reads the other sections of the same player's record. False for a
  // section that is not the state's, as here.
  virtual bool DescribeOwnedSection(const std::string& section, const tSavedRecord& record,
                                    cSavedLayout& layout) const;
  // Clears loaded, active and the pause depth.
  virtual void Reset();
  virtual bool IsSavingEnabled() const;
  // The state that acts for this one while it is current: itself, or for a host of other
  // states the instance it has selected (null when it has none).
  virtual cGameState* ActiveInstance();
  // Whether this state goes by name; a host of other states may select its instance of that
  // name first, so that GetName answers it.
  virtual bool AnswersToName(const std::string& name);
  // The player changed the difficulty settings; a state that keeps values read from them
  // (a mini-game's skip time) reads them again. Nothing in the base.
  virtual void OnDifficultyChanged();
  // For a mini-game: whether it has begun and is not solved yet. Empty for every other state.
  virtual std::optional<bool> MinigameUnderway() const;
  // The pictures the state's next entry loads beyond its location's tree (a board it builds
  // from its settings), added to names, so that they decode ahead with the location's. Called
  // before any of them is decoded: a state whose entry locks a picture marks it here
  // (TTexture::KeepPixelsOf). Nothing in the base.
  virtual void CollectEntryPictures(std::vector<std::string>& names) const;
  // Work of the state's next entry done ahead of it, so that the entry frame does not (the
  // objects of a board it builds from its settings): a slice of about budgetMs a call, made
  // while its location is an exit of the place shown or on its way in. True when nothing is
  // left. Nothing in the base.
  virtual bool PrepareEntry(double budgetMs);
  virtual bool UpdateWhenPaused() const;
  // At shutdown, before the save: true makes the application call ExitStep and then perform
  // the state switch it requested (an overlay gives way to the state below it).
  virtual bool NeedsExitStep() const;
  virtual void ExitStep();
  // Runs the handler-map command `name`: false when there is none. Otherwise commandText holds
  // text (when not null) while the command runs, and the result is true whatever the command
  // answered.
  virtual bool CallHandler(const std::string& name, enEventType event, cObject* target,
                           const char* text);
  // The same over the binder map.
  virtual bool CallLocalCallback(const std::string& name, enEventType event, cObject* target,
                                 const char* text);

  // Registration; a name registered again replaces the earlier entry.
  void RegisterHandler(const std::string& name, tHandler handler);
  void RegisterCallback(const std::string& name, std::unique_ptr<cLocalCallback> callback);
  template <class T>
  void BindCommand(const std::string& name, bool (T::*member)(enEventType, cObject*)) {
    RegisterCallback(name, std::make_unique<_memberBinder<T>>(member, static_cast<T*>(this)));
  }
  bool HasHandler(const std::string& name) const { return handlers.count(name) != 0; }
  bool HasCallback(const std::string& name) const { return binders.count(name) != 0; }
  size_t GetHandlerCount() const { return handlers.size(); }
  // The two maps as they stand, for the custom mini-game host, which copies a selected
  // instance's entries (the callbacks stay owned by the instance).
  const std::map<std::string, tHandler>& GetHandlers() const { return handlers; }
  const std::map<std::string, std::unique_ptr<cLocalCallback>>& GetCallbacks() const {
    return binders;
  }

  bool active = false;
  // Script pause depth; above 0 the state is paused.
  int lockDepth = 0;
  // The hidden-object states' penalty list: the location roots the multiclick penalty ran
  // in, in order (borrowed; the controller owns the locations).
  std::vector<cObject*> penaltyList;
  // Set by the state switch right after Enter; only loaded states are saved.
  bool loaded = false;
  cGameController* controller = nullptr;
  // The arguments text of the running command; empty at all other times.
  std::string commandText;

 protected:
  std::map<std::string, tHandler> handlers;
  std::map<std::string, std::unique_ptr<cLocalCallback>> binders;
};

// Adds a command that every state made from now on starts with (a name added again replaces
// the earlier handler; a null handler is ignored). Each module adds the commands whose bodies
// it owns from its Register... function, before the program makes the states.
void AddGlobalCommand(const std::string& name, cGameState::tHandler handler);
// How many global commands are added.
size_t GetGlobalCommandCount();
// The global commands the GUI files and the states call by name that no module added; the
// program does not start while one is missing.
std::vector<std::string> MissingGlobalCommands();
