#pragma once
// cParticlesManager: the particle library's drawing device over the framework's renderer,
// the owner of the library object and of a cache of loaded particle files, and the maker of
// particle effects. The application creates it at start-up and deletes it at shutdown; the
// loading screen calls Init before the first effect is needed.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/particles/device.h"

namespace ptl {
class File;
class Library;
}  // namespace ptl
namespace RO50 {
class TRenderer;
class TTexture;
class TVertexSet;
struct TTransformedLitVert;
}  // namespace RO50
class cParticleEffect;

class cParticlesManager : public ptl::IDevice {
 public:
  // A particle texture: a framework texture filled from the library's bitmap. Registered
  // with the texture reloader (pixels kept) for its whole life, so it survives the loss of
  // the display device.
  class cPyroTexture : public ptl::ITexture {
   public:
    explicit cPyroTexture(std::shared_ptr<RO50::TTexture> texture);
    ~cPyroTexture() override;
    const std::shared_ptr<RO50::TTexture>& GetTexture() const { return m_texture; }

   private:
    std::shared_ptr<RO50::TTexture> m_texture;
  };

  // The bytes the library writes its vertices into, and the framework vertices they are
  // copied into for a draw.
  class cPyroVertexBuffer : public ptl::IVertexBuffer {
   public:
    cPyroVertexBuffer(int vertexCount, int vertexSize, int flags);
    ~cPyroVertexBuffer() override;
    uint8_t* GetData() override { return m_data.get(); }
    int GetVertexCount() const { return m_vertexCount; }
    int GetVertexSize() const { return m_vertexSize; }
    RO50::TTransformedLitVert* GetVertices() { return m_vertices.get(); }
    RO50::TVertexSet& GetVertexSet() { return *m_vertexSet; }

   private:
    std::unique_ptr<uint8_t[]> m_data;
    int m_vertexSize = 0;
    int m_vertexCount = 0;
    std::unique_ptr<RO50::TTransformedLitVert[]> m_vertices;
    std::unique_ptr<RO50::TVertexSet> m_vertexSet;
  };

  cParticlesManager();
  ~cParticlesManager() override;
  cParticlesManager(const cParticlesManager&) = delete;
  cParticlesManager& operator=(const cParticlesManager&) = delete;

  // Opens the library, registers this device and builds the quad index list. Once.
  void Init();
  // A new effect of "assets/" + name, owned by the caller; null without a library, when the
  // file does not exist or when it cannot be loaded.
  std::unique_ptr<cParticleEffect> CreateEffect(const std::string& name);
  // Loads the file into the cache; false only when an existing file fails to load.
  bool PreloadFile(const std::string& name);
  // Seeds the library's generator (the same seed, the same particles).
  void SetSeed(uint32_t seed);

  // ptl::IDevice
  int SetBlend(ptl::Blend blend) override;
  int CreateVertexBuffer(std::unique_ptr<ptl::IVertexBuffer>& out, int vertexCount,
                         int vertexSize, int flags) override;
  int CreateTexture(std::unique_ptr<ptl::ITexture>& out, const ptl::Bitmap& bitmap) override;
  int SetTexture(ptl::ITexture* texture) override;
  int RenderQuads(ptl::IVertexBuffer& buffer, int firstQuad, int quadCount) override;

 private:
  // The cached (or newly loaded) file of path; null when missing or not loadable.
  ptl::File* LoadFile(const std::string& path, bool& failed);

  ptl::Library* m_library = nullptr;
  RO50::TRenderer* m_renderer = nullptr;
  std::unique_ptr<uint16_t[]> m_quadIndices;
  int m_maxQuads = 0;
  std::map<std::string, std::unique_ptr<ptl::File>> m_particleFiles;
};
