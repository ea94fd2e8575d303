/*
 * Readies the scene fixture so that a test can build a widget from an XML string alone: SetUp
 * registers the widget types before Make asks the factory for one, and Sprites reads back what the
 * null renderer recorded.
 */
#include "widgets_test_support.h"

#include "platform/framework/null_renderer.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/object_factory.h"
#include "scene/scene_services.h"
#include "widgets/widgets.h"


void cWidgetTest::SetUp() {
  cSceneTest::SetUp();
  RegisterWidgets();
  PlainSceneHost().locationFolder = kWidgetFixtures;
  RO50::TRenderer::GetInstance()->SetWorldMatrix(RO50::TMat4::Identity());
  RO50::TTextGraphic::SetFontTable(std::string(KS_FIXTURES) + "/ttf_fonts/fonts.xml");
  // A failed load is fatal here, so gtest skips the test body.
  ASSERT_TRUE(RO50::TPlatform::GetInstance()->GetStringTable()->Load(kWidgetFixtures +
                                                                       "strings.xml"));
}

std::unique_ptr<cObject> cWidgetTest::Make(const std::string& xml) {
  stParsed p(xml);
  std::string type;
  XmlGetString(p.node, "type", type);
  std::unique_ptr<cObject> o(CreateObjectByType(type));
  o->LoadFromXml(&p.doc, p.node);
  o->LoadResources();
  return o;
}

// The records are copied in draw order, so the result outlives a later clearing of the recording.
std::vector<RO50::TDrawRecord> cWidgetTest::Sprites() {
  std::vector<RO50::TDrawRecord> out;
  for (const RO50::TDrawRecord& d : RO50::NullRenderer::Draws())
    if (d.kind == RO50::TDrawRecord::kSprite) out.push_back(d);
  return out;
}
