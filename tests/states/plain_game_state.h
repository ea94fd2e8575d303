#pragma once
// A state with the base behaviour under a fixed id and name: what a test puts in the registry
// or makes current where the real state's own behaviour would only be in the way. It shows the
// GUI only when the test says so (a stand-in for play, a scene or a mini-game does).
#include "app/game_state.h"

class cPlainGameState : public cGameState {
 public:
  explicit cPlainGameState(enGameStateId id, bool showsGui = false)
      : m_id(id), m_showsGui(showsGui) {}
  enGameStateId GetStateId() const override { return m_id; }
  const char* GetName() const override { return GetGameStateName(m_id); }
  bool ShowsGui() const override { return m_showsGui; }

 private:
  enGameStateId m_id;
  bool m_showsGui;
};
