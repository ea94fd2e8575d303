#pragma once
// The drawing side of the particle library. The library computes particles on the CPU and
// draws them only through a device that the program supplies (IDevice), so it needs no
// renderer of its own. The program implements IDevice, ITexture and IVertexBuffer over its
// renderer; the library owns every texture and vertex buffer the device hands out and
// deletes them through their virtual destructors.
#include <cstdint>
#include <memory>

namespace ptl {

// One vertex as the library writes it: a position already in drawing coordinates, a colour
// as 0xAARRGGBB and texture coordinates. 24 bytes, the transformed-lit layout of the
// program's renderer.
struct Vertex {
  float x = 0, y = 0, z = 0;
  uint32_t color = 0;
  float u = 0, v = 0;
};
static_assert(sizeof(Vertex) == 24, "vertices are 24 bytes");

// Vertex formats a library can be created for (the second value of CreateLibrary).
enum VertexFormat { kVertexXyzColorUv = 2 };

// How the quads of an emitter are blended over what is already drawn.
enum class Blend { Normal = 0, Additive = 1 };

// A picture the library hands to the device to make a texture from: width x height pixels,
// four bytes each in the order red, green, blue, alpha, rows packed (width * 4 bytes).
struct Bitmap {
  const uint8_t* pixels = nullptr;
  int width = 0;
  int height = 0;
};

class ITexture {
 public:
  virtual ~ITexture() = default;
};

// A block of memory for vertexCount vertices of vertexSize bytes that the library fills and
// then asks the device to draw.
class IVertexBuffer {
 public:
  virtual ~IVertexBuffer() = default;
  virtual uint8_t* GetData() = 0;
};

// Every operation returns 0 on success and a negative value on failure.
class IDevice {
 public:
  virtual ~IDevice() = default;
  virtual int SetBlend(Blend blend) = 0;
  // flags: kBufferDynamic when the buffer is refilled for every draw.
  virtual int CreateVertexBuffer(std::unique_ptr<IVertexBuffer>& out, int vertexCount,
                                 int vertexSize, int flags) = 0;
  virtual int CreateTexture(std::unique_ptr<ITexture>& out, const Bitmap& bitmap) = 0;
  // texture may be null: draw untextured.
  virtual int SetTexture(ITexture* texture) = 0;
  // Draws quadCount quads whose vertices start at vertex firstQuad * 4 of the buffer; the
  // four vertices of a quad are its top-left, top-right, bottom-right and bottom-left
  // corners. quadCount never exceeds the library's largest quad count per draw.
  virtual int RenderQuads(IVertexBuffer& buffer, int firstQuad, int quadCount) = 0;
};

enum { kBufferDynamic = 1 };

}  // namespace ptl
