#pragma once
// The particle library: reads particle files (our XML format, docs/particles.md), runs
// their emitters on the CPU and draws them through a device the program registers.
//
//   Library* lib = ptl::CreateLibrary(ptl::kVersion, ptl::kVertexXyzColorUv);
//   lib->SetDevice(&device);
//   std::unique_ptr<ptl::File> file = lib->LoadFile("assets/particles/fire.xml");
//   file->Prepare();
//   auto fire = file->CreateInstance(file->GetEmitterId(0));
//   ...
//   file->ReleaseResources();
//   lib->Shutdown();
//   ptl::DestroyLibrary(lib);
#include <cstdint>
#include <memory>
#include <string>

namespace ptl {

class File;
class IDevice;
struct Context;

// 1.1.14: the high byte is the major version, which must match; the rest is the newest
// revision a caller may have been built against.
constexpr uint32_t kVersion = 0x1010E;

class Library {
 public:
  Library();
  ~Library();
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;

  // The device that textures, buffers and draws go to; null to draw nothing.
  void SetDevice(IDevice* device);
  // The most quads the library hands to one IDevice::RenderQuads (fits 16-bit indices).
  int GetMaxQuads() const;
  // Reads and parses a particle file. Null (with a debug line) when it is missing, is not
  // XML, or holds no <particles> root. Emitters past the first kMaxEmitters are left out
  // (with a debug line): each holds its own picture, so their number is bounded.
  std::unique_ptr<File> LoadFile(const std::string& path);
  // Seeds the generator that seeds each new emitter instance: the same seed and the same
  // calls give the same particles.
  void SetSeed(uint32_t seed);
  // Forgets the device: files and instances that live on draw nothing afterwards.
  void Shutdown();

  static constexpr int kMaxQuads = 2048;
  static constexpr int kMaxEmitters = 256;

 private:
  std::shared_ptr<Context> m_context;
};

// Null when the version's major part differs from ours, when it is newer than this library,
// or when the vertex format is not one the library writes.
Library* CreateLibrary(uint32_t version, int vertexFormat);
void DestroyLibrary(Library* library);

}  // namespace ptl
