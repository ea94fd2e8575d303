/*
 * Bridges the particle library and the framework's renderer: the library is given this object as
 * its device and draws through the overridden methods. Init has to come first, because it fetches
 * the renderer, opens the library and builds the index list that RenderQuads draws with. Effects
 * are built on files that stay cached by path until the manager is destroyed. The device methods
 * answer 0 when the work was done and -1 when it was refused.
 */
#include "media/particles_manager.h"

#include <cstring>

#include "media/image_reloader.h"
#include "media/particle_effect.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "platform/particles/library.h"
#include "platform/particles/particle_file.h"

// RenderQuads copies vertices with memcpy and converts no fields, so a difference in size has to
// stop the build.
static_assert(sizeof(ptl::Vertex) == sizeof(RO50::TTransformedLitVert),
              "the library writes the renderer's vertex layout");

cParticlesManager::cPyroTexture::cPyroTexture(std::shared_ptr<RO50::TTexture> texture)
    : m_texture(std::move(texture)) {
  // The reloader receives the address of the member, not a copy of the pointer, so the
  // registration must end before this object goes away.
  cImageReloader::Instance().Register(0, &m_texture, true, false);
}

cParticlesManager::cPyroTexture::~cPyroTexture() {
  // Unregistering comes before the reset, while the registered address still holds a live pointer.
  cImageReloader::Instance().Unregister(&m_texture);
  m_texture.reset();
}

// Keeps two stores of vertexCount elements: zeroed raw bytes at the given stride, and renderer
// vertices that the vertex set wraps by raw pointer. m_vertices must therefore be declared before
// m_vertexSet, so that it is built first and destroyed last.
cParticlesManager::cPyroVertexBuffer::cPyroVertexBuffer(int vertexCount, int vertexSize,
                                                        int /*flags*/)
    : m_data(new uint8_t[size_t(vertexCount) * size_t(vertexSize)]()),
      m_vertexSize(vertexSize),
      m_vertexCount(vertexCount),
      m_vertices(new RO50::TTransformedLitVert[size_t(vertexCount)]),
      m_vertexSet(std::make_unique<RO50::TVertexSet>(m_vertices.get(), vertexCount)) {}

// Defined here because deleting the vertex set needs its full type, which the header only
// declares.
cParticlesManager::cPyroVertexBuffer::~cPyroVertexBuffer() = default;

cParticlesManager::cParticlesManager() = default;

cParticlesManager::~cParticlesManager() {
  m_quadIndices.reset();
  // The files release their resources and are deleted while the library is still open; the map
  // then holds only null pointers until it is cleared at the end.
  for (auto& [path, file] : m_particleFiles) {
    file->ReleaseResources();
    file.reset();
  }
  if (m_library) {
    m_library->Shutdown();
    ptl::DestroyLibrary(m_library);
    m_library = nullptr;
  }
  m_particleFiles.clear();
}

void cParticlesManager::Init() {
  // An open library makes a second call do nothing. After a failed creation m_library is still
  // null, so a later call tries again.
  if (m_library) return;
  m_renderer = RO50::TRenderer::GetInstance();
  m_library = ptl::CreateLibrary(0x1010E, 2);
  if (!m_library) return;
  m_library->SetDevice(this);
  m_maxQuads = m_library->GetMaxQuads();
  m_quadIndices.reset(new uint16_t[size_t(m_maxQuads) * 6]);
  // Two triangles per quad sharing the diagonal from vertex 0 to vertex 2.
  for (int q = 0; q < m_maxQuads; ++q) {
    uint16_t* i = &m_quadIndices[size_t(q) * 6];
    // Quad q owns vertices 4q to 4q + 3. Quad 2 starts at vertex 8 and gets the indices 8, 10, 11,
    // 8, 9, 10. The 16-bit type can number the vertices of up to 16384 quads.
    const uint16_t v = uint16_t(4 * q);
    i[0] = v;
    i[1] = uint16_t(v + 2);
    i[2] = uint16_t(v + 3);
    i[3] = v;
    i[4] = uint16_t(v + 1);
    i[5] = uint16_t(v + 2);
  }
}

void cParticlesManager::SetSeed(uint32_t seed) {
  if (m_library) m_library->SetSeed(seed);
}

// Needs an open library, which both callers check. A missing file gives null with failed false, a
// file that does not load gives null with failed true; neither result is cached, so the next call
// tries again.
ptl::File* cParticlesManager::LoadFile(const std::string& path, bool& failed) {
  failed = false;
  auto cached = m_particleFiles.find(path);
  if (cached != m_particleFiles.end()) return cached->second.get();
  if (!RO50::TFile::Exists(path)) return nullptr;
  std::unique_ptr<ptl::File> file = m_library->LoadFile(path);
  if (!file) {
    failed = true;
    return nullptr;
  }
  file->Prepare();
  // Taken before the move empties the unique_ptr; the map owns the file from then on.
  ptl::File* raw = file.get();
  m_particleFiles[path] = std::move(file);
  return raw;
}

std::unique_ptr<cParticleEffect> cParticlesManager::CreateEffect(const std::string& name) {
  if (!m_library) return nullptr;
  bool failed = false;
  ptl::File* file = LoadFile("assets/" + name, failed);
  if (!file) return nullptr;
  return std::make_unique<cParticleEffect>(*file);
}

bool cParticlesManager::PreloadFile(const std::string& name) {
  if (!m_library) return true;
  bool failed = false;
  LoadFile("assets/" + name, failed);
  return !failed;
}

int cParticlesManager::SetBlend(ptl::Blend blend) {
  if (!m_renderer) return -1;
  m_renderer->GetEffect()->SetBlendMode(blend == ptl::Blend::Additive ? 2 : 0);
  return 0;
}

int cParticlesManager::CreateVertexBuffer(std::unique_ptr<ptl::IVertexBuffer>& out,
                                          int vertexCount, int vertexSize, int flags) {
  if (vertexCount <= 0 || vertexSize <= 0) return -1;
  out = std::make_unique<cPyroVertexBuffer>(vertexCount, vertexSize, flags);
  return 0;
}

int cParticlesManager::CreateTexture(std::unique_ptr<ptl::ITexture>& out,
                                     const ptl::Bitmap& bitmap) {
  std::shared_ptr<RO50::TTexture> texture =
      RO50::TTexture::Create(bitmap.width, bitmap.height, true, 0);
  if (!texture || !bitmap.pixels) return -1;
  int pitch = 0;
  uint32_t* pixels = texture->Lock(RO50::TTexture::kLockWrite, pitch);
  if (!pixels) return -1;
  // Bitmap bytes r, g, b, a become the framework's A8R8G8B8 value.
  const uint8_t* src = bitmap.pixels;
  // Source rows follow each other without padding, so src simply runs on, while each target row
  // starts at its own multiple of pitch, counted in pixels. The bytes 11, 22, 33, 44 (hex) become
  // 0x44112233.
  for (int y = 0; y < bitmap.height; ++y) {
    uint32_t* row = pixels + ptrdiff_t(y) * pitch;
    for (int x = 0; x < bitmap.width; ++x, src += 4)
      row[x] = uint32_t(src[3]) << 24 | uint32_t(src[0]) << 16 | uint32_t(src[1]) << 8 | src[2];
  }
  texture->Unlock();
  out = std::make_unique<cPyroTexture>(std::move(texture));
  return 0;
}

int cParticlesManager::SetTexture(ptl::ITexture* texture) {
  if (!m_renderer) return -1;
  // The cast is unchecked: the texture must come from CreateTexture. Null is accepted and leaves
  // the effect without a texture.
  auto* pyro = static_cast<cPyroTexture*>(texture);
  m_renderer->GetDefault2dEffect()->SetTexture(pyro ? pyro->GetTexture() : nullptr);
  return 0;
}

int cParticlesManager::RenderQuads(ptl::IVertexBuffer& buffer, int firstQuad, int quadCount) {
  auto& vb = static_cast<cPyroVertexBuffer&>(buffer);
  // The copy takes the vertices as they are: the layout must be the renderer's, and the
  // quads must lie inside the buffer and the index list.
  if (!m_renderer || vb.GetVertexSize() != int(sizeof(RO50::TTransformedLitVert)) ||
      firstQuad < 0 || quadCount < 0 || quadCount > m_maxQuads ||
      (long long)(firstQuad + quadCount) * 4 > vb.GetVertexCount())
    return -1;
  const size_t bytes = size_t(quadCount) * 4 * size_t(vb.GetVertexSize());
  // The chosen quads go to the front of the renderer's vertices, so the index list can start at
  // vertex 0 whatever firstQuad is. With firstQuad 3 and quadCount 2, vertices 12 to 19 land at 0
  // to 7 and 12 indices are drawn.
  std::memcpy(vb.GetVertices(), vb.GetData() + size_t(firstQuad) * 4 * vb.GetVertexSize(),
              bytes);
  vb.GetVertexSet().SetCount(quadCount * 4);
  m_renderer->DrawIndexedVertices(RO50::TRenderer::kTriangleList, vb.GetVertexSet(),
                                  m_quadIndices.get(), quadCount * 6);
  return 0;
}
