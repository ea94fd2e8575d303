// Scene objects: reading a location file of 2,000 objects built on templates with the check
// for duplicated names a location load runs (beside a bare TinyXML parse of the same file);
// generated locations of 1,000 to 50,000 objects in the shapes of the demo's objects, timed
// per object; and one update and draw of a 2,000-object tree on the null back-end, which
// does not record draws (the game never does). Deleting a tree is not timed.
#include <benchmark/benchmark.h>

#include <tinyxml.h>

#include <filesystem>
#include <fstream>
#include <memory>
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
    PlainSceneHost().locationFolder = folder;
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
    auto root = std::make_unique<cObject>();
    root->LoadFromXml(&doc, XmlFindPath(doc, "root/object"));
    XmlReleaseDocument(doc);
    root->ReportDuplicateNames(nullptr);
    benchmark::DoNotOptimize(root->GetChildCount());
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LoadLocationWithTemplates)->Unit(benchmark::kMillisecond);

// A location of n objects in the shapes the demo's locations use, one after another: an exit
// (area, cursor, a click that goes to a location), a collectable (pivot, relative area, a
// picture, a click with a condition and four actions, a hide on its transform's end), a note
// (a picture and a child with its own picture), and an item on a template.
std::string GeneratedLocation(int n) {
  const stContent& c = Content();
  const std::string path = c.folder + "generated_" + std::to_string(n) + ".xml";
  if (std::filesystem::exists(path)) return path;
  std::ofstream out(path);
  out << "<root><object name=\"location\">\n<graphics name=\"bg\" source=\"pic.png\"/>\n";
  for (int i = 0; i < n; ++i) {
    const int x = (i * 37) % 1000, y = (i * 53) % 740;
    switch (i % 4) {
      case 0:
        out << "<object name=\"exit" << i << "\" cursor=\"go_back\"><area x=\"" << x
            << "\" y=\"" << y << "\" w=\"40\" h=\"30\"/><event type=\"OnMouseClick\">"
            << "<action type=\"GotoLocation\" location=\"hall\" fade_time=\"0.4\"/>"
            << "</event></object>\n";
        break;
      case 1:
        out << "<object name=\"thing" << i << "\" cursor=\"hand\"><transform><pivot x=\"8\" "
            << "y=\"8\"/><position x=\"" << x << "\" y=\"" << y << "\"/></transform>"
            << "<area x=\"0\" y=\"0\" w=\"16\" h=\"16\" relative=\"true\"/>"
            << "<graphics name=\"face\" source=\"pic.png\"/><event type=\"OnMouseClick\">"
            << "<if condition=\"not taken" << i << "\"><action type=\"SetFlag\" flag=\"taken"
            << i << "\"/><action type=\"SetVar\" expr=\"things += 1\"/>"
            << "<action type=\"EnableObject\" value=\"false\"/><action type=\"PlaySound\" "
            << "sound_id=\"whoosh\"/></if></event><event type=\"OnTransformEnd\">"
            << "<action type=\"ShowObject\" value=\"false\" fade_time=\"0\"/></event>"
            << "</object>\n";
        break;
      case 2:
        out << "<object name=\"note" << i << "\"><transform><position x=\"" << x << "\" y=\""
            << y << "\"/></transform><graphics name=\"paper\" source=\"pic.png\"/>"
            << "<object name=\"seal" << i << "\"><graphics name=\"wax\" source=\"pic.png\">"
            << "<transform><position x=\"4\" y=\"4\"/></transform></graphics></object>"
            << "</object>\n";
        break;
      default:
        out << "<object name=\"item" << i << "\" template=\"item.xml\" user_data=\"pic\">"
            << "<transform><position x=\"" << x << "\" y=\"" << y << "\"/></transform>"
            << "</object>\n";
        break;
    }
  }
  out << "</object></root>\n";
  return path;
}

// Parse, build and the duplicate check of a generated location; per_object is the time of one
// object (loading is linear when it stays the same from 1,000 to 50,000).
void BM_LoadGeneratedLocation(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string path = GeneratedLocation(n);
  for (auto _ : state) {
    stXmlDocument doc;
    XmlLoadDocument(doc, path);
    auto root = std::make_unique<cObject>();
    root->LoadFromXml(&doc, XmlFindPath(doc, "root/object"));
    XmlReleaseDocument(doc);
    root->ReportDuplicateNames(nullptr);
    benchmark::DoNotOptimize(root->GetChildCount());
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
  state.counters["per_object"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
// Warmed up and timed over several loads: the first loads of a size take fresh memory from
// the system (page faults, the allocator's heap growing), and at 50,000 objects a single
// timed load would be mostly that, where the smaller sizes average it away over many loads.
BENCHMARK(BM_LoadGeneratedLocation)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(50000)
    ->MinWarmUpTime(1.0)
    ->MinTime(3.0)
    ->Unit(benchmark::kMillisecond);

// The duplicate check alone on the same trees (its share of the load above).
void BM_DuplicateCheck(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string path = GeneratedLocation(n);
  stXmlDocument doc;
  XmlLoadDocument(doc, path);
  cObject root;
  root.LoadFromXml(&doc, XmlFindPath(doc, "root/object"));
  XmlReleaseDocument(doc);
  for (auto _ : state) root.ReportDuplicateNames(nullptr);
  state.counters["per_object"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DuplicateCheck)->Arg(1000)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond);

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
  RO50::NullRenderer::SetRecording(false);
  for (auto _ : state) {
    root.Update(0.016f);
    root.Draw();
  }
}
BENCHMARK(BM_UpdateAndDrawTree)->Unit(benchmark::kMicrosecond);

// One update and draw of a generated location; per_object tells whether a frame's cost
// grows with the tree alone. It steps up once, where the tree outgrows the processor's last
// cache (between 10,000 and 100,000 objects here), and stays level on each side of it: the
// sizes past 50,000 show the far side.
void BM_UpdateAndDrawGenerated(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string path = GeneratedLocation(n);
  stXmlDocument doc;
  XmlLoadDocument(doc, path);
  cObject root;
  root.LoadFromXml(&doc, XmlFindPath(doc, "root/object"));
  XmlReleaseDocument(doc);
  root.LoadResources();
  RO50::NullRenderer::SetRecording(false);
  for (auto _ : state) {
    root.Update(0.016f);
    root.Draw();
  }
  state.counters["per_object"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UpdateAndDrawGenerated)->Arg(1000)->Arg(10000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
