#pragma once
// TTexture: a picture the renderer can draw, shared by everything that shows it.
//
// A texture keeps a CPU copy of its pixels, 32-bit A8R8G8B8 (bytes B, G, R, A in memory,
// rows top first, a pitch counted in pixels). Lock hands out that copy; Unlock passes what was
// written on to the back-end. A picture of a file that nobody wrote into lets its colours go
// once the display has them and keeps only its alpha (one byte a pixel, nothing when it is
// opaque) for the pick tests; a lock, a save or a draw into it decodes the file again, so a
// picture that a reader will lock is marked to keep its colours (KeepPixelsOf). A texture the
// GPU drew into (a render target) is read back before a lock for reading. Textures named by
// file come from a cache (Get); a name ending in "?dynamic" gets a private copy the program may
// write into. Owners hold shared pointers; the cache holds weak ones, so a texture dies with
// its last owner.
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/asset.h"
#include "platform/framework/math.h"

namespace RO50 {

struct TTextureGpu;  // the back-end's part of a texture (GPU handles), owned by the texture

// The parameters of one sprite draw. The local quad is (0, 0)-(w, h) of the source rectangle
// (the whole texture unless kUseSourceRect is set), shifted by -centre, mapped by matrix and
// then by the renderer's world matrix.
struct TSpriteParams {
  enum EFlags {
    kUseSourceRect = 4,  // srcRect holds the part of the texture to draw
    kFiltered = 8,       // bilinear filtering; without it texels are sampled nearest
  };
  TMat3 matrix;
  TVec2 centre;
  TColor color;  // multiplies the texture; its alpha times `alpha` is the draw's opacity
  float alpha = 1;
  TRect srcRect;
  uint32_t flags = 0;
  int32_t blend = -1;  // a TEffect blend mode; -1 keeps the effect's current mode
};

// The width and height a picture file's first bytes give (PNG: the IHDR chunk; JPEG: the first
// frame header), without decoding it; false when head is neither or is cut before the size.
bool ImageSizeFromHeader(std::string_view head, int& width, int& height);
// The same read from the file (its first 64 KiB); false when it cannot be read.
bool ReadImageFileSize(const std::string& path, int& width, int& height);

class TTexture : public TAsset {
 public:
  enum EType { kPicture = 0, kRenderTarget = 1, kVideo = 2 };
  enum ELockMode { kLockReadWrite = 0, kLockRead = 1, kLockWrite = 2 };

  // A texture of an image file (".png", ".jpg"; without an extension ".png" then ".jpg" are
  // tried) through the path resolver. Empty pointer and a debug line when no file exists.
  static std::shared_ptr<TTexture> Get(const std::string& name);
  // A blank (transparent) texture of the given size; alpha is kept for the callers' sake
  // (every texture has alpha). Empty pointer for a size below 1 or above 16384.
  static std::shared_ptr<TTexture> Create(int width, int height, bool alpha = true,
                                          int type = kPicture);
  // Whether a picture file stands for the name (as Get finds it: without an extension, ".png"
  // then ".jpg").
  static bool HasFile(const std::string& name);
  // Drops cached entries whose texture died (tests use it to start clean).
  static void PurgeCache();
  // The picture named (as Get names it) is one whose colours a reader will lock, so it keeps
  // them once decoded instead of letting them go to the display (KeepAlphaOnly): the lock then
  // decodes nothing. Holds for the file from then on, for a texture of it alive now too; a
  // dynamic name or a name with no file is ignored. A mini-game that rewrites a picture's
  // alpha marks it before its place's pictures are decoded.
  static void KeepPixelsOf(const std::string& name);

  // ---- decoding ahead (a location's pictures while the old one fades out) ----
  // Starts decoding the pictures named (as Get names them) so that a later Get finds them
  // ready; names that are dynamic or name no file are skipped silently, and a decode failure
  // writes its debug line only when Get asks for the picture. The pictures are held (and
  // uploaded by PrefetchStep) until ReleasePrefetched.
  static void Prefetch(const std::vector<std::string>& names);
  // The same for names that take time to find: scan runs on a decode worker (at once without
  // workers), so it must read only what nothing else changes meanwhile (files, copies).
  // With a limit, the pictures found are measured first by their files' headers (4 bytes a
  // pixel) and decoded only when they take at most maxBytes in all (a file whose size is not
  // found in its first 64 KiB counts as more than any limit): PrefetchFoundBytes tells what
  // they take.
  static void PrefetchFrom(std::function<std::vector<std::string>()> scan,
                           uint64_t maxBytes = UINT64_MAX);
  // The bytes the pictures of the limited scans asked for since the last release take, once
  // those scans are done (a step took them in); nullopt before, UINT64_MAX when the size of
  // one of them was not found.
  static std::optional<uint64_t> PrefetchFoundBytes();
  // The limits of the scans under way go: everything they find is decoded (a switch wants all
  // of its place's pictures, whatever they take).
  static void LiftPrefetchLimit();
  // Sends the texture's pixels to the device in the steps of decoding ahead (PrefetchStep),
  // within their budget, so that its first draw sends nothing; a picture made on the main
  // thread that shows soon (a font's pages) goes this way. Kept across ReleasePrefetched; a
  // step is not done while one is waiting.
  static void UploadAhead(std::shared_ptr<TTexture> texture);
  // Takes the pictures decoded so far; true when every picture asked for is decoded and
  // uploaded. What is left goes up at the end of the frame (the renderer's EndDraw), for up to
  // budgetMs and within what the frame's own pictures left of a frame's share, so a step that
  // had something to send answers false and the next one true: the frame that waits for them
  // has the device's whole share for its own pictures. A budget of 0 sends nothing and only
  // tells.
  static bool PrefetchStep(double budgetMs);
  // The renderer's end of a frame: sends what the frame's steps left (sentThisFrame: the
  // bytes the frame sent already).
  static void SendPrefetchedAtFrameEnd(uint64_t sentThisFrame);
  // The CPU time the last frame's end spent sending them (ms).
  static double LastFrameEndSendCpuMs();
  // Lets go of the pictures held for Get (those nobody took die).
  static void ReleasePrefetched();
  // The same, but the pictures held are handed to the caller, who keeps them alive for as long
  // as it wants (a location keeps those of its hidden parts, such as a close-up, for their
  // first showing).
  static std::vector<std::shared_ptr<TTexture>> TakePrefetched();
  // Threads that decode ahead: -1 (the start value) two with a real display and none without
  // (the null back-end's runs stay deterministic); 0 decodes at once, in Prefetch.
  static void SetDecodeWorkers(int count);
  // The threads decoding ahead uses (0: it decodes at once, on the caller's thread).
  static int DecodeWorkers();
  // The picture files decoded since the program started, on any thread.
  static uint64_t DecodedCount();

  ~TTexture();
  TTexture(const TTexture&) = delete;
  TTexture& operator=(const TTexture&) = delete;

  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  int GetType() const { return m_type; }
  const std::string& GetName() const { return m_name; }

  // The asset side: textures decode when they are made, so the load state (kLoaded or
  // kFailed) is final at once and LoadNow only reports it.
  const char* GetTypeName() const override { return "TTexture"; }
  bool IsKindOf(std::string_view typeName) const override {
    return typeName == "TTexture" || TAsset::IsKindOf(typeName);
  }

  // Pixels for reading, writing or both; null when the texture has no pixels or is locked
  // already. pitch is counted in pixels.
  uint32_t* Lock(int mode, int& pitch);
  void Unlock();
  bool IsLocked() const { return m_lockMode >= 0; }

  // The alpha of the pixel at (x, y), 0..255, without the colours being brought back; nullopt
  // when the texture has no picture, is locked, or (x, y) lies outside it.
  std::optional<uint8_t> GetAlpha(int x, int y);
  // The bytes the texture holds on the CPU (its colours, its alpha plane).
  uint64_t CpuBytes() const;

  // Saves the pixels as PNG, or as JPEG when the path ends in ".jpg"/".jpeg" (quality 0..1).
  bool Save(const std::string& path, float quality = 1.0f);

  // The sprite draw through the renderer; the centred form puts the quad's centre on the
  // matrix origin.
  void Draw(const TSpriteParams& params);
  void DrawCentered(const TSpriteParams& params);

  // The source rectangle a sprite draw uses, its four corners through the sprite matrix (top
  // left, top right, bottom right, bottom left: the order a fan needs) and its UV corners
  // (top left, bottom right).
  TRect GetSourceRect(const TSpriteParams& params) const;
  void GetSpriteCorners(const TSpriteParams& params, TVec2 corners[4], TVec2 uv[2]) const;
  // The UV corners of a rectangle of this texture.
  void GetUVCorners(const TRect& rect, TVec2& uv0, TVec2& uv1) const;

  // ---- for the back-ends ----
  // The colours; null when the texture has no picture or let them go (KeepAlphaOnly).
  uint32_t* Pixels() { return m_pixels.get(); }
  const uint32_t* Pixels() const { return m_pixels.get(); }
  // The texture has a picture (its colours, or the display's copy of them and the alpha).
  bool HasImage() const { return m_pixels || m_alphaOnly; }
  // The display has the colours: a picture of a file nobody wrote into, locked by none and
  // read by no held draw, lets them go and keeps its alpha. Nothing for any other texture.
  void KeepAlphaOnly();
  // Brings the colours back from the file after KeepAlphaOnly; true when Pixels() is there
  // (at once when it never went). With keep, they stay from then on (a reader of the CPU copy
  // comes back, or it is about to be written).
  bool RestorePixels(bool keep);
  bool m_cpuDirty = true;   // the CPU copy changed since the GPU copy was made
  // The CPU copy is still the zeros it was made with: the GPU copy may start cleared rather
  // than uploaded (a render target is drawn on the device from the start).
  bool m_cpuBlank = false;
  bool m_gpuNewer = false;  // the GPU copy was drawn into since the CPU copy was read
  std::unique_ptr<TTextureGpu> m_gpu;
  // Draws into this texture a back-end holds back until its pixels are needed (the null
  // back-end's software rasteriser), and how many such held draws read this texture: its CPU
  // pixels must not change under them.
  std::unique_ptr<TTextureGpu> m_deferred;
  int m_deferredReaders = 0;
  // A CPU read or write of the pixels is coming: what the GPU drew, or what held draws would
  // read, is settled first.
  bool NeedsReadBack() const { return m_gpuNewer || m_deferredReaders > 0; }

 protected:
  bool Load() override { return HasImage(); }

 private:
  TTexture(int width, int height, int type);
  friend struct TTextureLoader;
  int m_width = 0;
  int m_height = 0;
  int m_type = kPicture;
  int m_lockMode = -1;
  std::string m_name;
  // A blank picture's pixels of 64 KiB or more are a mapping of their own, so that their pages
  // stay untouched, and out of the resident set, until something is written into them (a
  // render target the display draws into never is); so is every block of a picture of
  // kLargeBlockBytes or more (its pixels, its alpha plane); the rest come from the C allocator.
  struct TFreePixels {
    void operator()(uint32_t* p) const;
    void operator()(uint8_t* p) const;
  };
  std::unique_ptr<uint32_t[], TFreePixels> m_pixels;
  // A picture decoded from a file and never written into: its file can bring its colours
  // back, so they may go once the display has them. Empty for any other texture.
  std::string m_path;
  // The file as it was when it was decoded: a file changed since is decoded as it is now.
  struct TFileStamp {
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0;
    bool operator==(const TFileStamp&) const = default;
  };
  TFileStamp m_fileStamp;
  bool m_keepPixels = false;  // a reader of the CPU copy came back: the colours stay
  bool m_alphaOnly = false;   // the colours went; m_alpha (or m_opaque) answers for alpha
  bool m_opaque = false;      // every pixel's alpha is 255 (no plane is kept)
  std::unique_ptr<uint8_t[], TFreePixels> m_alpha;
};

}  // namespace RO50
