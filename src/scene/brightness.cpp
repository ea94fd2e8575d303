#include "scene/brightness.h"

#include <cmath>

#include "app/application.h"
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
  if (g) g->Draw(std::fabs(d) * 0.01f * factor);
}
