#pragma once
// Set-up of the widget suite: the scene suite's plain host and recording script, the
// widgets registered in the factory, the widget fixtures as the location folder, the test font
// table and string table.
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/backend.h"
#include "scene/object.h"
#include "scene_test_support.h"

// ends in '/'. Inline, so that it is made before any file's own constant built from it (a
// plain global of another file might come later, by the order of linking).
inline const std::string kWidgetFixtures = std::string(KS_FIXTURES) + "/widgets/";

class cWidgetTest : public cSceneTest {
 protected:
  void SetUp() override;
  // An object made by the factory from the element's `type`, loaded from xml and with its
  // resources loaded.
  static std::unique_ptr<cObject> Make(const std::string& xml);
  // The sprite draws recorded since the last ClearDraws.
  static std::vector<RO50::TDrawRecord> Sprites();
};
