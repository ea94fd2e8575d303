#pragma once
// A state with the base behaviour under a fixed id and name: what a test puts in the registry
// or makes current where the real state's own behaviour would only be in the way.
#include "app/game_state.h"

class cPlainGameState : public cGameState {
 public:
  explicit cPlainGameState(enGameStateId id) : m_id(id) {}
  enGameStateId GetStateId() const override { return m_id; }
  const char* GetName() const override { return GetGameStateName(m_id); }

 private:
  enGameStateId m_id;
};
