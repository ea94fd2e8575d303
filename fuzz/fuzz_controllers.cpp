// Controller files (keyed transformations): every object id of the file is loaded and played.
#include "fuzz_support.h"
#include "scene/transformation_controller.h"
#include "xml/xml_helpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = FuzzWriteFile("controllers.xml", data, size);
  std::vector<std::string> ids = {"", "a"};
  stXmlDocument doc;
  if (XmlLoadDocument(doc, path))
    XmlForEachChild(XmlFindPath(doc, "root/objects"), "object", [&](RO50::TiXmlNode* n) {
      std::string id;
      if (XmlGetString(n, "id", id)) ids.push_back(id);
      return ids.size() < 16;
    });
  XmlReleaseDocument(doc);
  for (const std::string& id : ids) {
    if (cTransformationController* c = cTransformationController::Load(path, id)) {
      for (int i = 0; i < 8; ++i) c->Update(0.3f);
      c->SetTime(-1.f);
      c->Release();
    }
  }
  // The file cache keeps a file for the whole run: empty it so each input is read afresh.
  cTransformationController::ShutdownPool();
  FuzzEndInput();
  return 0;
}
