// Scene objects: reading a location file of 2,000 objects built on templates (beside a bare
// TinyXML parse of the same file), and one update and draw of a 2,000-object tree on the
// recording null back-end.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/framework/null_renderer.h"
#include "platform/framework/texture.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

namespace {

constexpr int kObjects = 2000;

// A folder with a picture, a template and a location file that uses it for every object.
struct stContent {
  std::string folder;
  std::string location;
  stContent() {
    folder = (std::filesystem::temp_directory_path() / "ks_objects_bench/").string();
    std::filesystem::create_directories(folder);
    std::shared_ptr<RO50::TTexture> t = RO50::TTexture::Create(16, 16);
    t->Save(folder + "pic.png");
    std::ofstream(folder + "item.xml") << R"(<root><object cursor="hand">
  <area x="0" y="0" w="16" h="16"/><graphics name="face" source="@.png"/>
  <event type="OnMouseClick"/></object></root>)";
    std::ofstream out(folder + "location.xml");
    out << "<root><object name=\"location\">\n";
    for (int i = 0; i < kObjects; ++i)
      out << "<object name=\"item" << i << "\" template=\"item.xml\" user_data=\"pic\">"
          << "<transform><position x=\"" << (i % 64) * 16 << "\" y=\"" << (i / 64) * 16
          << "\"/></transform></object>\n";
    out << "</object></root>\n";
    location = folder + "location.xml";
    SceneHostStandIn().locationFolder = folder;
  }
};

const stContent& Content() {
  static stContent content;
  return content;
}

void BM_LoadLocationWithTemplates(benchmark::State& state) {
  const stContent& c = Content();
  for (auto _ : state) {
    stXmlDocument doc;
    XmlLoadDocument(doc, c.location);
    cObject root;
    root.LoadFromXml(&doc, XmlFindPath(doc, "root/object"));
    XmlReleaseDocument(doc);
    benchmark::DoNotOptimize(root.GetChildCount());
  }
}
BENCHMARK(BM_LoadLocationWithTemplates)->Unit(benchmark::kMillisecond);

void BM_BareTinyXmlParse(benchmark::State& state) {
  const stContent& c = Content();
  for (auto _ : state) {
    TiXmlDocument doc;
    doc.LoadFile(c.location.c_str());
    benchmark::DoNotOptimize(doc.RootElement());
  }
}
BENCHMARK(BM_BareTinyXmlParse)->Unit(benchmark::kMillisecond);

void BM_UpdateAndDrawTree(benchmark::State& state) {
  const stContent& c = Content();
  stXmlDocument doc;
  XmlLoadDocument(doc, c.location);
  cObject root;
  root.LoadFromXml(&doc, XmlFindPath(doc, "root/object"));
  XmlReleaseDocument(doc);
  root.LoadResources();
  for (auto _ : state) {
    root.Update(0.016f);
    root.Draw();
    RO50::NullRenderer::ClearDraws();
  }
}
BENCHMARK(BM_UpdateAndDrawTree)->Unit(benchmark::kMicrosecond);

}  // namespace
