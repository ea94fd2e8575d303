#include "scene/brightness.h"

#include <cmath>

#include "app/application.h"
#include "platform/framework/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "xml/xml_helpers.h"

cBrightnessController gBrightness;

cBrightnessController::~cBrightnessController() = default;

void cBrightnessController::LoadOverlay(const std::string& path) {
  stXmlDocument doc;
  if (XmlLoadDocument(doc, path)) {
    overlay = std::make_shared<cObject>();
    overlay->LoadFromXml(&doc, XmlFindPath(doc, "root/object"));
    overlay->LoadResources();
  }
  XmlReleaseDocument(doc);
}

void cBrightnessController::Update(float) {
  stUserSettings settings;
  gApplication->profiles.GetSettings(settings);
  current = target = float(settings.brightness_volume);
}

void cBrightnessController::Draw(float factor) {
  if (!overlay) return;
  const float d = current - 50;
  cGraphics* g = overlay->FindGraphics(d > 0 ? "white" : "black");
  if (!g) return;
  const float amount = std::fabs(d) * 0.01f * factor;
  if (d > 0) {
    // Brighter scales every colour up by the amount: a white veil laid over the picture lifts
    // its blacks and washes its colours out, the dialogs' with them.
    g->SetBlendMode(RO50::TEffect::kBlendBrighten);
    g->SetColor(RO50::TColor(amount, amount, amount, 1));
    g->Draw(1);
    return;
  }
  g->Draw(amount);
}
