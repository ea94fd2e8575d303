/*
 * Turns a particle XML file into a File of parsed emitters and holds the context shared by
 * everything made from it. Library makes one Context; LoadFile gives it to the File, which hands
 * it to the instances, so the device and seed generator set here are the ones they see. Because
 * that context is shared by pointer, clearing its device in Shutdown also reaches files and
 * instances that outlive the library.
 */
#include "platform/particles/library.h"

#include <vector>

#include <tinyxml.h>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/particles/context.h"
#include "platform/particles/device.h"
#include "platform/particles/emitter.h"
#include "platform/particles/particle_file.h"

namespace ptl {

Library::Library() : m_context(std::make_shared<Context>()) {
  m_context->maxQuads = kMaxQuads;
}

Library::~Library() { Shutdown(); }

void Library::SetDevice(IDevice* device) { m_context->device = device; }

int Library::GetMaxQuads() const { return m_context->maxQuads; }

void Library::SetSeed(uint32_t seed) { m_context->seeds.Seed(seed); }

void Library::Shutdown() { m_context->device = nullptr; }

std::unique_ptr<File> Library::LoadFile(const std::string& path) {
  TiXmlDocument doc;
  // False without a parser error means the file could not be read. A parse error passes this test
  // and is reported by the next one, which can name the line.
  if (!RO50::LoadXmlFile(doc, path) && !doc.Error()) {
    pfWriteDbg("%s: particle file cannot be read\n", path.c_str());
    return nullptr;
  }
  if (doc.Error()) {
    pfWriteDbg("%s: particle file is not valid XML (%s, line %d)\n", path.c_str(),
               doc.ErrorDesc(), doc.ErrorRow());
    return nullptr;
  }
  const TiXmlElement* root = doc.RootElement();
  if (!root || std::string(root->Value()) != "particles") {
    pfWriteDbg("%s: particle file has no <particles> root\n", path.c_str());
    return nullptr;
  }
  // Texture files are named relative to the particle file's folder.
  const std::string resolved = RO50::ResolvePath(path);
  const size_t slash = resolved.find_last_of('/');
  const std::string folder = slash == std::string::npos ? "" : resolved.substr(0, slash + 1);

  std::vector<std::shared_ptr<Emitter>> emitters;
  int index = 0;
  for (const TiXmlElement* el = root->FirstChildElement("emitter"); el;
       el = el->NextSiblingElement("emitter"), ++index) {
    if (index == kMaxEmitters) {
      pfWriteDbg("%s: more than %d emitters; the rest are left out\n", path.c_str(),
                 kMaxEmitters);
      break;
    }
    auto e = ReadEmitter(*el, path, folder, index);
    // File::CreateInstance takes the first emitter whose id matches, so a later one with the same
    // name could not be reached. The suffix is the position in the file: a second "smoke" at index
    // 3 becomes "smoke#3".
    for (const auto& other : emitters)
      if (other->id == e->id) {
        pfWriteDbg("%s: emitter name '%s' is used twice, calling the second '%s#%d'\n",
                   path.c_str(), e->id.c_str(), e->id.c_str(), index);
        e->id += "#" + std::to_string(index);
        break;
      }
    emitters.push_back(std::move(e));
  }
  return std::make_unique<File>(m_context, std::move(emitters));
}

Library* CreateLibrary(uint32_t version, int vertexFormat) {
  // With kVersion 0x1010E, a caller built for 0x10100 is served, 0x1010F is refused as newer and
  // 0x2010E is refused for its major part.
  if ((version >> 16) != (kVersion >> 16) || version > kVersion) {
    pfWriteDbg("particle library %x cannot serve a caller built for version %x\n", kVersion,
               version);
    return nullptr;
  }
  if (vertexFormat != kVertexXyzColorUv) {
    pfWriteDbg("particle library: vertex format %d is not supported\n", vertexFormat);
    return nullptr;
  }
  return new Library();
}

void DestroyLibrary(Library* library) { delete library; }

}  // namespace ptl
