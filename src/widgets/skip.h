#pragma once
// GUI::cSkip: a skip button. While it is visible and enabled and the script allows input, a
// release of the left mouse button anywhere on the screen runs its OnMouseClick handler, once
// per release. The pointer's position does not matter: when the pointer is over the skip
// button itself, the game controller also sends it its own OnMouseClick in the same frame, so
// content that puts a skip button under the pointer must be ready for two clicks.
#include "scene/object.h"

namespace GUI {

class cSkip : public cObject {
 public:
  static constexpr int kKind = 13;

  cSkip();

  void Update(float dt) override;
};

}  // namespace GUI
