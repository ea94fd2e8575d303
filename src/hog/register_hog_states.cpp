/*
 * Gives the state registry one maker per hidden-object scene; each call of a maker creates a new
 * scene object.
 */
#include "hog/register_hog_states.h"

#include "app/state_registry.h"
#include "hog/hog_by_form_state.h"
#include "hog/hog_pairs_state.h"
#include "hog/hog_state.h"

namespace {
template <class T>
cGameState* Make() {
  return new T();
}
}  // namespace

void RegisterHogStates() {
  SetStateFactory(kStateHog, Make<cHogState>);
  SetStateFactory(kStateHogByForm, Make<cHogByFormState>);
  SetStateFactory(kStateHogPairs, Make<cHogPairsState>);
}
