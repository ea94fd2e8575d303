// The real back-end: one SDL2 window with an OpenGL 3.3 core context (functions through
// libepoxy), a single shader pair for every draw, textures uploaded from their CPU copy when
// it changed, and a framebuffer object per texture that is drawn into.
//
// Sprites that follow one another with the same target, viewport, clip and blend mode are
// gathered, as triangles in their submission order, so overlapping sprites blend exactly as
// one draw each would; up to 8 pictures share a run, each on a texture unit of its own, and the
// run's vertices go up in one buffer write. A run is drawn with one call per stretch of
// sprites on the same picture: the shader samples one texture, named by a uniform, because a
// picture chosen per fragment costs a sample of every unit per fragment on a rasteriser that
// runs both sides of a branch (a software one, a low-end GPU). Plain colour is drawn with a
// white texel, so the shader never branches. Only a run of many stretches of small sprites
// (where the calls would cost more than the fragments) is drawn in one call by a second
// shader that takes the unit from the vertex (in z, which 2D drawing leaves 0). The runs are drawn before anything that could
// see their result or change what they sample: another kind of draw, a read-back, a change of
// a texture's pixels, the end of the frame. GL state (target, scissor, texture, sampling,
// blend) is set only when it changes.
#include <SDL.h>
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <link.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/framework/backend.h"
#include "platform/framework/backend_message_box.h"
#include "platform/framework/debug.h"
#include "platform/framework/display_loss.h"
#include "platform/framework/sdl_events.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"

namespace RO50 {
namespace {

static_assert(sizeof(TTransformedLitVert) == 24, "the vertex layout the shader reads");

// The texture units one gathered draw may use (the shader's uTex array).
constexpr int kUnits = 8;

// False once the context is gone, so textures that outlive the back-end free nothing.
bool gGlAlive = false;

// Under AddressSanitizer: the GL driver the context loaded (Mesa's "*_dri.so", or its
// "libgallium-*.so") stays loaded until the process ends. The window system unloads it as the
// video shuts down, before the leak checker runs at exit; the blocks only the driver's own
// globals pointed to would then count as leaks that no module can be named for.
void KeepGlDriverLoaded() {
#if defined(__SANITIZE_ADDRESS__)
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
        const std::string_view file = path.substr(path.find_last_of('/') + 1);
        if (file.ends_with("_dri.so") || file.starts_with("libgallium"))
          dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);  // never closed
        return 0;
      },
      nullptr);
#endif
}

// The context every window of the game is made with: OpenGL 3.3 core, double-buffered, with
// alpha.
void AskForGlContext() {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
}

// Whether the display makes what the game's window needs: a window with an OpenGL 3.3 core
// context. Both are made (the window hidden, of one pixel) and dropped at once. The game's
// own window is made later, at the size and in the mode the player's settings ask for, after
// the player file is read; a display that cannot give it (an X server without GLX, a driver
// without OpenGL 3.3) must end the game before that read, not leave it playing unseen.
bool CanMakeGlWindow() {
  AskForGlContext();
  SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1,
                                        1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) {
    pfWriteDbg("GL: the display makes no window for OpenGL (%s)\n", SDL_GetError());
    return false;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  int version = 0;
  if (!context) {
    pfWriteDbg("GL: the display makes no OpenGL 3.3 core context (%s)\n", SDL_GetError());
  } else {
    KeepGlDriverLoaded();
    version = epoxy_gl_version();
    if (version < 33)
      pfWriteDbg("GL: the display's OpenGL is %d.%d, the game needs 3.3 core\n", version / 10,
                 version % 10);
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  return version >= 33;
}

struct TGlTexture;
// Called by a dying texture before its GL objects go (the back-end draws what it holds).
void ForgetGlTexture(TGlTexture* texture);

struct TGlTexture final : TTextureGpu {
  GLuint tex = 0;
  GLuint fbo = 0;
  // The sampling last set on the texture object (-1: not yet).
  GLint filter = -1, wrapS = -1, wrapT = -1;
  // An upload spread over several calls (Prepare with a budget): the rows sent so far.
  bool partial = false;
  int uploadedRows = 0;
  // Nothing but a clear of the whole texture since its pixels were last sent or read: a read
  // back fills the CPU copy with the colour instead of reading the device.
  bool onlyCleared = false;
  uint32_t clearedTo = 0;
  // The storage made for it, counted in *held (a render target's or a picture's total).
  uint64_t bytes = 0;
  uint64_t* held = nullptr;
  ~TGlTexture() override {
    if (!gGlAlive) return;
    if (held) *held -= bytes;
    ForgetGlTexture(this);
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (tex) glDeleteTextures(1, &tex);
  }
};

// Both programs' vertex shader; the unit shader's passes the unit on (UNIT_FROM_VERTEX).
const char* kVertexShader = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUV;
uniform vec4 uXform;
out vec4 vColor;
out vec2 vUV;
#ifdef UNIT_FROM_VERTEX
flat out int vUnit;
#endif
void main() {
  gl_Position = vec4(aPos.xy * uXform.xy + uXform.zw, 0.0, 1.0);
  vColor = aColor;
  vUV = aUV;
#ifdef UNIT_FROM_VERTEX
  vUnit = int(aPos.z);
#endif
}
)";

const char* kFragmentShader = R"(
in vec4 vColor;
in vec2 vUV;
uniform sampler2D uTex;
out vec4 oColor;
void main() { oColor = vColor * texture(uTex, vUV); }
)";

// The unit shader's fragments: each unit a case of its own.
const char* kUnitFragmentShader = R"(
in vec4 vColor;
in vec2 vUV;
flat in int vUnit;
uniform sampler2D uUnits[8];
out vec4 oColor;
void main() {
  vec4 t;
  switch (vUnit) {
    case 1: t = texture(uUnits[1], vUV); break;
    case 2: t = texture(uUnits[2], vUV); break;
    case 3: t = texture(uUnits[3], vUV); break;
    case 4: t = texture(uUnits[4], vUV); break;
    case 5: t = texture(uUnits[5], vUV); break;
    case 6: t = texture(uUnits[6], vUV); break;
    case 7: t = texture(uUnits[7], vUV); break;
    default: t = texture(uUnits[0], vUV); break;
  }
  oColor = vColor * t;
}
)";

// A separable filter's pass (TSeparableFilter), one triangle over the whole target: along
// the rows (uDir (1, 0)) from the point-sampled source, or along the columns (0, 1) from the
// row pass's result. Sums are taken in bytes and truncated, as the CPU does.
const char* kFilterVertexShader = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kFilterFragmentShader = R"(
uniform sampler2D uSrc;
uniform ivec2 uDir;
uniform int uScale;
uniform ivec2 uSize;
uniform int uFirst;
uniform int uCount;
uniform float uTaps[32];
uniform int uTopRows;
uniform int uTopLength[4];
uniform float uTop[128];
out vec4 oColor;
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  int along = uDir.x != 0 ? p.x : p.y;
  int n = uDir.x != 0 ? uSize.x : uSize.y;
  ivec2 srcSize = textureSize(uSrc, 0);
  vec3 sum = vec3(0.0);
  for (int t = 0; t < uCount; ++t) {
    int i = along + uFirst + t;
    if (i < 0 || i >= n) continue;
    float w = uTaps[t];
    if (i < uTopRows) w = along < uTopLength[i] ? uTop[i * 32 + along] : 0.0;
    ivec2 q = (p + uDir * (i - along)) * uScale;
    vec3 c = vec3(0.0);
    if (q.x < srcSize.x && q.y < srcSize.y) c = floor(texelFetch(uSrc, q, 0).rgb * 255.0 + 0.5);
    sum += w * c;
  }
  oColor = vec4(clamp(floor(sum + 1.0 / 1024.0), 0.0, 255.0) / 255.0, 1.0);
}
)";

// A run drawn by the unit shader: more stretches than this, of fewer pixels each on average
// (on a software rasteriser a call costs about what eight samples of 1,500 pixels do).
constexpr size_t kManyStretches = 8;
constexpr float kSmallStretchPixels = 48 * 48;

// header: the lines before the source (its version, its defines).
GLuint Compile(GLenum kind, const char* header, const char* source) {
  GLuint s = glCreateShader(kind);
  const char* parts[2] = {header, source};
  glShaderSource(s, 2, parts, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    pfWriteDbg("GL: shader does not compile: %s\n", log);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLenum Primitive(int type) {
  switch (type) {
    case TRenderer::kTriangleStrip: return GL_TRIANGLE_STRIP;
    case TRenderer::kTriangleFan: return GL_TRIANGLE_FAN;
    default: return GL_TRIANGLES;
  }
}

void ApplyBlend(int mode) {
  glEnable(GL_BLEND);
  switch (mode) {
    case TEffect::kBlendAdditive:
      glBlendEquation(GL_FUNC_ADD);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case TEffect::kBlendSubtractive:
      glBlendEquation(GL_FUNC_REVERSE_SUBTRACT);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE);
      break;
    case TEffect::kBlendMultiplicative:
      glBlendEquation(GL_FUNC_ADD);
      glBlendFunc(GL_ZERO, GL_SRC_COLOR);
      break;
    case TEffect::kBlendCopy:
      glBlendEquation(GL_FUNC_ADD);
      glBlendFunc(GL_ONE, GL_ZERO);
      break;
    case TEffect::kBlendMaskAlpha:
      glBlendEquation(GL_FUNC_ADD);
      glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ZERO, GL_SRC_ALPHA);
      break;
    case TEffect::kBlendMinAlpha:
      // The factors do not weigh a minimum: the colour keeps the destination's.
      glBlendEquationSeparate(GL_FUNC_ADD, GL_MIN);
      glBlendFuncSeparate(GL_ZERO, GL_ONE, GL_ONE, GL_ONE);
      break;
    case TEffect::kBlendBrighten:
      glBlendEquation(GL_FUNC_ADD);
      glBlendFuncSeparate(GL_DST_COLOR, GL_ONE, GL_ZERO, GL_ONE);
      break;
    case TEffect::kBlendIntoTransparent:
      glBlendEquation(GL_FUNC_ADD);
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      break;
    default:
      glBlendEquation(GL_FUNC_ADD);
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
      break;
  }
}

class TGlBackend;
// The one back-end while it lives (textures tell it when they die).
TGlBackend* gGlBackend = nullptr;

class TGlBackend final : public IGfxBackend {
 public:
  TGlBackend() { SDL_StopTextInput(); }
  ~TGlBackend() override {
    m_batch.clear();
    m_runs.clear();
    if (gGlBackend == this) gGlBackend = nullptr;
    if (m_cursor) SDL_FreeCursor(m_cursor);
    if (m_ctx) {
      SDL_GL_MakeCurrent(m_window, m_ctx);
      if (m_prog) glDeleteProgram(m_prog);
      if (m_unitProg) glDeleteProgram(m_unitProg);
      if (m_filterProg) glDeleteProgram(m_filterProg);
      if (m_scratch.fbo) glDeleteFramebuffers(1, &m_scratch.fbo);
      if (m_scratch.tex) glDeleteTextures(1, &m_scratch.tex);
      m_scratch.fbo = m_scratch.tex = 0;
      if (m_emptyVao) glDeleteVertexArrays(1, &m_emptyVao);
      if (m_white.tex) glDeleteTextures(1, &m_white.tex);
      m_white.tex = 0;
      if (m_vbo) glDeleteBuffers(1, &m_vbo);
      if (m_ibo) glDeleteBuffers(1, &m_ibo);
      if (m_vao) glDeleteVertexArrays(1, &m_vao);
      gGlAlive = false;
      SDL_GL_DeleteContext(m_ctx);
    }
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  bool IsReal() const override { return true; }

  // ---- drawing ----
  bool BeginFrame() override {
    if (!m_ctx) return false;
    SDL_GL_MakeCurrent(m_window, m_ctx);
    ForgetState();
    return true;
  }

  void EndFrame(bool present) override {
    Flush();
    // The frame's commands go to the device now. A swap need not send them (one of an
    // offscreen surface does not), and a driver that gathers a frame's draws in bins before it
    // runs them (a software one) would then keep gathering frame after frame: tens of MiB of
    // bins held, and all those frames drawn at once in whichever frame finally sends them.
    if (m_ctx) glFlush();
    if (m_ctx && present) SDL_GL_SwapWindow(m_window);
    m_counts.devicePictureBytes = m_pictureBytes;
    m_counts.deviceTargetBytes = m_targetBytes;
    m_lastCounts = m_counts;
    m_counts = {};
  }

  TFrameCounts GetLastFrameCounts() const override { return m_lastCounts; }
  uint64_t BytesUploadedThisFrame() const override { return m_counts.bytesUploaded; }

  void Submit(const TDrawRecord& rec) override {
    if (!m_ctx) return;
    if (rec.kind == TDrawRecord::kSprite && rec.verts.size() == 4 && rec.indices.empty() &&
        rec.type == TRenderer::kTriangleFan) {
      AddSprite(rec);
      return;
    }
    Flush();
    if (rec.kind == TDrawRecord::kFilter) {
      DrawFilter(rec);
      return;
    }
    if (!BindTarget(rec.target, rec.viewport, rec.clip)) return;
    bool wholeClear = false;
    if (rec.kind == TDrawRecord::kFill) {
      SetBlend(-1);
      SetScissor(rec.fillRect);
      glClearColor(rec.fillColor.r, rec.fillColor.g, rec.fillColor.b, rec.fillColor.a);
      glClear(GL_COLOR_BUFFER_BIT);
      const TRect whole = rec.target ? TRect(0, 0, rec.target->GetWidth(), rec.target->GetHeight())
                                     : TRect();
      wholeClear = rec.target &&
                   rec.fillRect.Intersect(rec.clip).Intersect(rec.viewport).Intersect(whole) == whole;
    } else {
      DrawVerts(rec);
    }
    if (rec.target) {
      rec.target->m_gpuNewer = true;
      auto* g = static_cast<TGlTexture*>(rec.target->m_gpu.get());
      g->onlyCleared = wholeClear;
      if (wholeClear) g->clearedTo = TColor32(rec.fillColor).argb;
    }
  }

  void ReadBack(TTexture& t) override {
    Flush();
    if (!m_ctx || !t.m_gpuNewer || !t.RestorePixels(true)) {
      t.m_gpuNewer = false;
      return;
    }
    TGlTexture* g = EnsureTexture(t);
    if (g->onlyCleared) {
      std::fill(t.Pixels(), t.Pixels() + size_t(t.GetWidth()) * size_t(t.GetHeight()),
                g->clearedTo);
      t.m_gpuNewer = false;
      return;
    }
    EnsureFbo(*g);
    glBindFramebuffer(GL_FRAMEBUFFER, g->fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, t.GetWidth(), t.GetHeight(), GL_BGRA, GL_UNSIGNED_BYTE, t.Pixels());
    m_counts.pixelsReadBack += uint64_t(t.GetWidth()) * uint64_t(t.GetHeight());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    m_bound.valid = false;
    t.m_gpuNewer = false;
  }

  bool Prepare(TTexture& t, uint64_t budget) override {
    auto* g = static_cast<TGlTexture*>(t.m_gpu.get());
    // Up already when its colours went; without a device copy they come back to go up.
    if (!m_ctx || !(g ? t.Pixels() : t.RestorePixels(false) ? t.Pixels() : nullptr))
      return true;
    const uint64_t rowBytes = uint64_t(t.GetWidth()) * 4;
    const bool whole = uint64_t(t.GetHeight()) * rowBytes <= budget;
    if (budget == 0 || t.m_cpuBlank || whole || (g && !g->partial && !t.m_cpuDirty)) {
      EnsureTexture(t);
      return true;
    }
    if (!g) {
      g = NewGlTexture(t, nullptr);
      g->partial = true;
      g->uploadedRows = 0;
    } else if (!g->partial) {
      g->partial = true;
      g->uploadedRows = 0;
    }
    const int rows = std::clamp(int(budget / rowBytes), 1, t.GetHeight() - g->uploadedRows);
    UploadRows(t, *g, g->uploadedRows, rows);
    return !g->partial;
  }

  // What is gathered was submitted with the old pixels: it is drawn before they change.
  void PixelsChanged(TTexture& t) override {
    Flush();
    t.m_cpuDirty = true;
    auto* g = static_cast<TGlTexture*>(t.m_gpu.get());
    if (!g) return;
    // A picture whose file changed its size: the device's copy is made anew at its next use.
    if (g->bytes != uint64_t(t.GetWidth()) * uint64_t(t.GetHeight()) * 4) {
      t.m_gpu.reset();
      return;
    }
    // Rows sent by a spread upload are stale now: it starts over.
    g->uploadedRows = 0;
  }

  // A texture is going: what is gathered for it (or into it) is drawn first.
  void Forget(TGlTexture* g) {
    for (const stRun& r : m_runs) {
      bool uses = r.targetGpu == g;
      for (int u = 0; u < r.unitCount; ++u) uses = uses || r.units[u].gpu == g;
      if (uses) {
        Flush();
        break;
      }
    }
    for (TGlTexture*& t : m_unitTex)
      if (t == g) t = nullptr;
    if (m_bound.targetGpu == g) m_bound.valid = false;
  }

  bool ReadScreenPixels(std::vector<uint32_t>& out, int& width, int& height) override {
    if (!m_ctx) return false;
    Flush();
    SDL_GL_GetDrawableSize(m_window, &width, &height);
    if (width <= 0 || height <= 0) return false;
    m_bound.valid = false;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    std::vector<uint32_t> flipped(size_t(width) * height);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, width, height, GL_BGRA, GL_UNSIGNED_BYTE, flipped.data());
    m_counts.pixelsReadBack += uint64_t(width) * uint64_t(height);
    out.resize(flipped.size());
    for (int y = 0; y < height; ++y)
      memcpy(&out[size_t(y) * width], &flipped[size_t(height - 1 - y) * width],
             size_t(width) * 4);
    return true;
  }

  // ---- window and display ----
  std::vector<TDisplayMode> GetDisplayModes() override {
    std::vector<TDisplayMode> modes;
    const int n = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < n; ++i) {
      SDL_DisplayMode m;
      if (SDL_GetDisplayMode(0, i, &m) == 0) modes.push_back(DisplayModeFromSdl(m));
    }
    return modes;
  }

  bool SetDisplay(int width, int height, bool fullScreen) override {
    if (width < 1 || height < 1) return false;
    if (!m_window) {
      AskForGlContext();
      // A window the player may resize: the game scales the picture to fit it.
      Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
      if (fullScreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
      m_window = SDL_CreateWindow(m_title.c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, flags);
      if (!m_window) {
        pfWriteDbg("GL: no window (%s)\n", SDL_GetError());
        return false;
      }
      m_ctx = SDL_GL_CreateContext(m_window);
      if (!m_ctx || !InitGl()) {
        pfWriteDbg("GL: no OpenGL 3.3 core context (%s)\n", SDL_GetError());
        if (m_ctx) SDL_GL_DeleteContext(m_ctx);
        m_ctx = nullptr;
        SDL_DestroyWindow(m_window);
        m_window = nullptr;
        return false;
      }
    } else if (fullScreen) {
      // Without a window manager the X server leaves the window at its windowed size when it
      // goes full screen, while the view is planned for the whole desktop: size it first.
      SDL_DisplayMode desktop;
      if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(m_window), &desktop) == 0) {
        SDL_SetWindowPosition(m_window, 0, 0);
        SDL_SetWindowSize(m_window, desktop.w, desktop.h);
      }
      SDL_SetWindowFullscreen(m_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(m_window, 0);
      SDL_SetWindowSize(m_window, width, height);
      SDL_SetWindowPosition(m_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
    }
    m_full = fullScreen;
    m_requestedW = width;
    m_requestedH = height;
    const bool wantVsync =
        fullScreen || TPlatform::GetInstance()->GetConfig(TPlatform::kVsyncWindowed) == "1";
    m_vsync = wantVsync && SDL_GL_SetSwapInterval(1) == 0;
    if (!m_vsync) SDL_GL_SetSwapInterval(0);
    SDL_DisplayMode mode;
    const int index = SDL_GetWindowDisplayIndex(m_window);
    m_refreshHz = 0;
    if (SDL_GetCurrentDisplayMode(index < 0 ? 0 : index, &mode) == 0) m_refreshHz = mode.refresh_rate;
    return true;
  }

  void GetDisplay(int& width, int& height) const override {
    width = height = 0;
    if (!m_window) return;
    SDL_GetWindowSize(m_window, &width, &height);
    if (width <= 0 || height <= 0) {
      width = m_requestedW;
      height = m_requestedH;
    }
  }

  bool IsFullscreen() const override { return m_window && m_full; }

  // In the foreground while the window has the keyboard focus. A video driver that never
  // reports focus (the offscreen one) counts a shown window that is not minimised instead.
  bool IsForeground() const override {
    if (!m_window) return false;
    const Uint32 f = SDL_GetWindowFlags(m_window);
    if (f & SDL_WINDOW_MINIMIZED) return false;
    if (m_focusKnown) return m_hasFocus;
    return (f & SDL_WINDOW_SHOWN) != 0;
  }

  void GetDesktopSize(int& width, int& height) const override {
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(0, &m) == 0 && m.w > 0 && m.h > 0) {
      width = m.w;
      height = m.h;
    } else {
      width = m_requestedW > 0 ? m_requestedW : 1024;
      height = m_requestedH > 0 ? m_requestedH : 768;
    }
  }

  TRect GetWorkArea() const override {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0)
      return {r.x, r.y, r.x + r.w, r.y + r.h};
    int w = 0, h = 0;
    GetDesktopSize(w, h);
    return {0, 0, w, h};
  }

  void GetWindowFrame(int& border, int& caption) const override {
    border = caption = 0;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (m_window && SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) == 0) {
      border = left;
      caption = top > bottom ? top - bottom : 0;
    }
  }

  void SetWindowTitle(const std::string& title) override {
    m_title = title;
    if (m_window) SDL_SetWindowTitle(m_window, title.c_str());
  }

  bool HasVsync() const override { return m_vsync; }
  uint32_t GetFramePeriodMs() const override {
    if (!m_window || m_vsync) return 0;
    // A display that reports no rate (a virtual one) is taken as 60 Hz.
    const int hz = m_refreshHz > 0 ? m_refreshHz : 60;
    return uint32_t(1000 / hz);
  }

  // ---- cursor, screen saver, browser, message box ----
  void ShowCursor(bool show) override { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

  bool SetCursor(TTexture* texture, int hotspotX, int hotspotY) override {
    SDL_Cursor* c = nullptr;
    if (texture) {
      if (!texture->RestorePixels(true)) return false;
      Flush();
      if (texture->m_gpuNewer) ReadBack(*texture);
      SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
          texture->Pixels(), texture->GetWidth(), texture->GetHeight(), 32,
          texture->GetWidth() * 4, SDL_PIXELFORMAT_ARGB8888);
      if (!s) return false;
      c = SDL_CreateColorCursor(s, hotspotX, hotspotY);
      SDL_FreeSurface(s);
    } else {
      c = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    }
    if (!c) return false;
    SDL_SetCursor(c);
    if (m_cursor) SDL_FreeCursor(m_cursor);
    m_cursor = c;
    return true;
  }

  void SetScreenSaverEnabled(bool enabled) override {
    if (enabled)
      SDL_EnableScreenSaver();
    else
      SDL_DisableScreenSaver();
  }

  bool OpenBrowser(const std::string& url) override { return SDL_OpenURL(url.c_str()) == 0; }

  bool ShowMessageBox(const std::string& title, const std::string& text) override {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || !strcmp(driver, "offscreen") || !strcmp(driver, "dummy")) return false;
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(),
                                 m_window) == 0)
      return true;
    // Seen where the X server has none of the core fonts SDL's box asks for: the player
    // would see nothing at all.
    pfWriteDbg("GL: the system's message box cannot be shown (%s): the game draws its own\n",
               SDL_GetError());
    return ShowDrawnMessageBox(title, text, TTextGraphic::FontFile(""));
  }

  bool RaiseWindow() override {
    if (!m_window) return false;
    // Minimised, or taken off the screen (a desktop that unmaps a minimised window): back
    // first, in full screen as it was.
    const Uint32 flags = SDL_GetWindowFlags(m_window);
    if (flags & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(m_window);
    if (flags & SDL_WINDOW_HIDDEN) SDL_ShowWindow(m_window);
    // A desktop with a window manager is asked to activate the window; with none, the
    // window takes the keyboard itself (the game pauses while another window has it).
    SDL_RaiseWindow(m_window);
    SDL_SetWindowInputFocus(m_window);
    return true;
  }

  // ---- events ----
  bool PollEvent(TEvent& event) override {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ||
                                        e.window.event == SDL_WINDOWEVENT_FOCUS_LOST)) {
        m_focusKnown = true;
        m_hasFocus = e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
      }
      if (TranslateSdlEvent(e, event)) return true;
    }
    return false;
  }

  void SetTextInput(bool on) override {
    if (on)
      SDL_StartTextInput();
    else
      SDL_StopTextInput();
  }

 private:
  // A linked program of the two sources; 0 when either fails.
  static GLuint Link(const char* header, const char* vertex, const char* fragment) {
    GLuint vs = Compile(GL_VERTEX_SHADER, header, vertex);
    GLuint fs = Compile(GL_FRAGMENT_SHADER, header, fragment);
    GLuint prog = 0;
    if (vs && fs) {
      prog = glCreateProgram();
      glAttachShader(prog, vs);
      glAttachShader(prog, fs);
      glLinkProgram(prog);
      GLint ok = 0;
      glGetProgramiv(prog, GL_LINK_STATUS, &ok);
      if (!ok) {
        glDeleteProgram(prog);
        prog = 0;
      }
    }
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return prog;
  }

  bool InitGl() {
    if (epoxy_gl_version() < 33) return false;
    m_prog = Link("#version 330 core\n", kVertexShader, kFragmentShader);
    m_unitProg = Link("#version 330 core\n#define UNIT_FROM_VERTEX\n", kVertexShader,
                      kUnitFragmentShader);
    m_filterProg = Link("#version 330 core\n", kFilterVertexShader, kFilterFragmentShader);
    if (!m_prog || !m_unitProg || !m_filterProg) return false;
    for (const char* name : {"uSrc", "uDir", "uScale", "uSize", "uFirst", "uCount", "uTaps",
                             "uTopRows", "uTopLength", "uTop"})
      m_uFilter.push_back(glGetUniformLocation(m_filterProg, name));
    glGenVertexArrays(1, &m_emptyVao);
    m_uXform = glGetUniformLocation(m_prog, "uXform");
    m_uTex = glGetUniformLocation(m_prog, "uTex");
    m_uUnitXform = glGetUniformLocation(m_unitProg, "uXform");
    glUseProgram(m_unitProg);
    const GLint units[kUnits] = {0, 1, 2, 3, 4, 5, 6, 7};
    glUniform1iv(glGetUniformLocation(m_unitProg, "uUnits"), kUnits, units);
    glUseProgram(m_prog);
    glUniform1i(m_uTex, 0);
    // Plain colour samples one white texel.
    const uint32_t white = 0xFFFFFFFFu;
    glGenTextures(1, &m_white.tex);
    glBindTexture(GL_TEXTURE_2D, m_white.tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    m_white.filter = GL_NEAREST;
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenVertexArrays(1, &m_vao);
    glBindVertexArray(m_vao);
    glGenBuffers(1, &m_vbo);
    glGenBuffers(1, &m_ibo);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    // The colour is A8R8G8B8: bytes B, G, R, A, which GL_BGRA reads as r, g, b, a.
    glVertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 24,
                          reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(16));
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glEnable(GL_SCISSOR_TEST);
    gGlAlive = true;
    KeepGlDriverLoaded();
    return true;
  }

  // The texture's GL object, made with the given pixels (none: storage only) and left bound.
  TGlTexture* NewGlTexture(TTexture& t, const uint32_t* pixels) {
    auto fresh = std::make_unique<TGlTexture>();
    TGlTexture* g = fresh.get();
    t.m_gpu = std::move(fresh);
    glGenTextures(1, &g->tex);
    BindTexture(g);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.GetWidth(), t.GetHeight(), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, pixels);
    g->bytes = uint64_t(t.GetWidth()) * uint64_t(t.GetHeight()) * 4;
    g->held = t.GetType() == TTexture::kRenderTarget ? &m_targetBytes : &m_pictureBytes;
    *g->held += g->bytes;
    return g;
  }

  TGlTexture* EnsureTexture(TTexture& t) {
    auto* g = static_cast<TGlTexture*>(t.m_gpu.get());
    if (!g) {
      if (t.m_cpuBlank) {
        g = NewGlTexture(t, nullptr);
        ClearNewTexture(*g);
      } else {
        t.RestorePixels(false);
        g = NewGlTexture(t, t.Pixels());
        m_counts.bytesUploaded += uint64_t(t.GetWidth()) * uint64_t(t.GetHeight()) * 4;
      }
      t.m_cpuDirty = false;
      // The device has the colours: a picture of a file keeps only its alpha.
      t.KeepAlphaOnly();
    } else if (g->partial) {
      UploadRows(t, *g, g->uploadedRows, t.GetHeight() - g->uploadedRows);
    } else if (t.m_cpuDirty) {
      UploadRows(t, *g, 0, t.GetHeight());
    }
    return g;
  }

  // Sends rows [first, first + count) of the CPU copy; the texture is up to date once the last
  // row is there.
  void UploadRows(TTexture& t, TGlTexture& g, int first, int count) {
    g.onlyCleared = false;
    BindTexture(&g);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, first, t.GetWidth(), count, GL_BGRA, GL_UNSIGNED_BYTE,
                    t.Pixels() + size_t(first) * size_t(t.GetWidth()));
    m_counts.bytesUploaded += uint64_t(t.GetWidth()) * uint64_t(count) * 4;
    g.uploadedRows = first + count;
    if (g.uploadedRows >= t.GetHeight()) {
      g.partial = false;
      t.m_cpuDirty = false;
      t.KeepAlphaOnly();
    }
  }

  // A new texture whose CPU copy is all zeros is cleared on the device instead of uploaded;
  // whatever framebuffer a draw in progress has bound stays bound.
  void ClearNewTexture(TGlTexture& g) {
    GLint drawing = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &drawing);
    const bool hadFbo = g.fbo != 0;
    if (!hadFbo) glGenFramebuffers(1, &g.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    if (!hadFbo)
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(drawing));
  }

  void EnsureFbo(TGlTexture& g) {
    if (g.fbo) return;
    glGenFramebuffers(1, &g.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.tex, 0);
    m_bound.valid = false;
  }

  // The GL state is unknown (a new frame, or another user of the context may have run).
  void ForgetState() {
    m_bound.valid = false;
    for (TGlTexture*& t : m_unitTex) t = nullptr;
    m_activeUnit = 0;
    m_blend = -2;
    m_samplerUnit = -1;
    m_unitShader = false;
    if (!m_ctx) return;
    glUseProgram(m_prog);
    glBindVertexArray(m_vao);
    glBindBuffer(GL_ARRAY_BUFFER, m_vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_ibo);
    glActiveTexture(GL_TEXTURE0);
  }

  // Binds on the active unit (uploads and parameters go through it).
  void BindTexture(TGlTexture* g) {
    if (m_unitTex[m_activeUnit] == g) return;
    glBindTexture(GL_TEXTURE_2D, g ? g->tex : 0);
    m_unitTex[m_activeUnit] = g;
    if (g) ++m_counts.textureBinds;
  }

  // The target drawn into must not stay bound on a unit the draw does not use: the shader
  // names every unit, and GL leaves drawing into a texture it may sample undefined.
  void UnbindTarget(TTexture* target, int usedUnits) {
    if (!target) return;
    auto* g = static_cast<TGlTexture*>(target->m_gpu.get());
    if (!g) return;
    for (int u = usedUnits; u < kUnits; ++u)
      if (m_unitTex[u] == g) {
        SetActiveUnit(u);
        BindTexture(nullptr);
      }
  }

  void SetActiveUnit(int unit) {
    if (m_activeUnit == unit) return;
    glActiveTexture(GLenum(GL_TEXTURE0 + unit));
    m_activeUnit = unit;
  }

  // The projection of the bound target, for the program in use (the other gets it when it is
  // switched to).
  void SetXform(float sx, float sy, float tx, float ty) {
    m_xform[0] = sx;
    m_xform[1] = sy;
    m_xform[2] = tx;
    m_xform[3] = ty;
    glUniform4fv(m_unitShader ? m_uUnitXform : m_uXform, 1, m_xform);
  }

  // The shader that takes the unit from the vertex, or the one that samples uTex.
  void UseUnitShader(bool on) {
    if (m_unitShader == on) return;
    m_unitShader = on;
    glUseProgram(on ? m_unitProg : m_prog);
    glUniform4fv(on ? m_uUnitXform : m_uXform, 1, m_xform);
  }

  // The unit the shader samples.
  void SetSamplerUnit(int unit) {
    if (m_samplerUnit == unit) return;
    glUniform1i(m_uTex, unit);
    m_samplerUnit = unit;
  }

  // -1: blending off (fills); otherwise a blend mode.
  void SetBlend(int mode) {
    if (m_blend == mode) return;
    if (mode < 0) {
      glDisable(GL_BLEND);
    } else {
      ApplyBlend(mode);
    }
    m_blend = mode;
  }

  // Binds the texture (the white texel for none) on the unit for sampling with the given
  // filter and map modes (set on the texture object only when they differ from what it has).
  void BindForSampling(int unit, TGlTexture* g, bool filtered, int mapU, int mapV) {
    SetActiveUnit(unit);
    if (!g) {
      BindTexture(&m_white);
      return;
    }
    BindTexture(g);
    const GLint filter = filtered ? GL_LINEAR : GL_NEAREST;
    const GLint wrapS = mapU == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    const GLint wrapT = mapV == 1 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    if (g->filter != filter) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
      g->filter = filter;
    }
    if (g->wrapS != wrapS) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrapS);
      g->wrapS = wrapS;
    }
    if (g->wrapT != wrapT) {
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrapT);
      g->wrapT = wrapT;
    }
  }

  // Binds the screen or a texture's framebuffer and sets viewport, projection and scissor;
  // nothing is called when they are what the last draw had.
  bool BindTarget(TTexture* target, const TRect& viewport, const TRect& clip) {
    if (viewport.IsEmpty()) return false;
    TGlTexture* targetGpu = nullptr;
    if (target) {
      if (!target->HasImage()) return false;
      targetGpu = EnsureTexture(*target);
      EnsureFbo(*targetGpu);
    }
    int drawableH = 0;
    if (!target) {
      int w = 0;
      SDL_GL_GetDrawableSize(m_window, &w, &drawableH);
    }
    if (m_bound.valid && m_bound.targetGpu == targetGpu && m_bound.target == target &&
        m_bound.viewport == viewport && m_bound.drawableH == drawableH) {
      const TRect scissor = clip.Intersect(viewport);
      if (!(m_bound.scissor == scissor)) SetScissor(scissor);
      return true;
    }
    if (target) {
      glBindFramebuffer(GL_FRAMEBUFFER, targetGpu->fbo);
      m_targetH = target->GetHeight();
    } else {
      glBindFramebuffer(GL_FRAMEBUFFER, 0);
      m_targetH = drawableH;
    }
    m_onScreen = target == nullptr;
    const float vw = float(viewport.Width()), vh = float(viewport.Height());
    if (m_onScreen) {
      glViewport(viewport.left, m_targetH - viewport.bottom, viewport.Width(),
                 viewport.Height());
      SetXform(2.f / vw, -2.f / vh, -1.f - 2.f * viewport.left / vw,
               1.f + 2.f * viewport.top / vh);
    } else {
      // Row 0 of a texture is its top, so the picture is drawn upside down in GL terms.
      glViewport(viewport.left, viewport.top, viewport.Width(), viewport.Height());
      SetXform(2.f / vw, 2.f / vh, -1.f - 2.f * viewport.left / vw,
               -1.f - 2.f * viewport.top / vh);
    }
    m_bound = {true, target, targetGpu, viewport, {}, drawableH};
    SetScissor(clip.Intersect(viewport));
    return true;
  }

  void SetScissor(const TRect& r) {
    if (m_onScreen)
      glScissor(r.left, m_targetH - r.bottom, r.Width(), r.Height());
    else
      glScissor(r.left, r.top, r.Width(), r.Height());
    m_bound.scissor = r;
  }

  // A sprite joins the last gathered run when it draws into the same place with the same
  // blend mode and its picture is on one of the run's units with the same sampling, or a unit
  // is free; otherwise it starts a new run. The runs wait until something needs their result.
  void AddSprite(const TDrawRecord& rec) {
    if (rec.viewport.IsEmpty() || rec.clip.Intersect(rec.viewport).IsEmpty()) return;
    if (rec.target && !rec.target->HasImage()) return;
    TTexture* tex = rec.texture && rec.texture->HasImage() ? rec.texture.get() : nullptr;
    // The picture's GPU copy is brought up to date now, while it holds what was submitted.
    TGlTexture* gpu = tex ? EnsureTexture(*tex) : nullptr;
    TGlTexture* targetGpu = nullptr;
    if (rec.target) {
      targetGpu = EnsureTexture(*rec.target);
      targetGpu->onlyCleared = false;
      rec.target->m_gpuNewer = true;
    }
    const stBatchKey key{rec.target, rec.viewport, rec.clip, rec.blend, tex != nullptr};
    const stUnit want{gpu, rec.filtered, rec.mapU, rec.mapV};
    int unit = -1;
    if (!m_runs.empty() && m_runs.back().key == key) {
      stRun& run = m_runs.back();
      if (!tex) {
        unit = 0;
      } else {
        for (int u = 0; u < run.unitCount && unit < 0; ++u)
          if (run.units[u].gpu == gpu) unit = run.units[u] == want ? u : -2;
        if (unit == -1 && run.unitCount < kUnits) {
          unit = run.unitCount++;
          run.units[unit] = want;
          run.textures[unit] = rec.texture;
        }
      }
    }
    if (unit < 0) {
      stRun run;
      run.key = key;
      if (tex) {
        run.units[0] = want;
        run.textures[0] = rec.texture;
        run.unitCount = 1;
      }
      m_runs.push_back(std::move(run));
      unit = 0;
    }
    stRun& run = m_runs.back();
    run.targetGpu = targetGpu;
    if (run.stretches.empty() || run.stretches.back().unit != unit)
      run.stretches.push_back({m_batch.size(), 0, unit});
    run.stretches.back().count += 6;
    // The fan (0 1 2 3) as the two triangles GL makes of it: (0 1 2) and (0 2 3), the unit in z
    // for the unit shader.
    const TTransformedLitVert* v = rec.verts.data();
    TTransformedLitVert tri[6] = {v[0], v[1], v[2], v[0], v[2], v[3]};
    for (TTransformedLitVert& t : tri) t.position.z = float(unit);
    m_batch.insert(m_batch.end(), tri, tri + 6);
    // Twice the area of the quad's two triangles, halved: the pixels it covers.
    const auto cross = [](const TTransformedLitVert& a, const TTransformedLitVert& b,
                          const TTransformedLitVert& c) {
      return std::fabs((b.position.x - a.position.x) * (c.position.y - a.position.y) -
                       (b.position.y - a.position.y) * (c.position.x - a.position.x));
    };
    run.pixels += 0.5f * (cross(v[0], v[1], v[2]) + cross(v[0], v[2], v[3]));
  }

  // Draws the gathered runs, if any: their vertices go up in one buffer write, then one draw
  // call per stretch of a run on one picture.
  void Flush() {
    if (m_runs.empty()) return;
    std::vector<stRun> runs;
    runs.swap(m_runs);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_batch.size() * sizeof(TTransformedLitVert)),
                 m_batch.data(), GL_STREAM_DRAW);
    m_batch.clear();
    for (const stRun& r : runs) {
      if (!BindTarget(r.key.target, r.key.viewport, r.key.clip)) continue;
      if (r.key.textured) {
        for (int u = 0; u < r.unitCount; ++u)
          BindForSampling(u, r.units[u].gpu, r.units[u].filtered, r.units[u].mapU,
                          r.units[u].mapV);
      } else {
        BindForSampling(0, nullptr, false, 0, 0);
      }
      UnbindTarget(r.key.target, std::max(r.unitCount, 1));
      SetActiveUnit(0);
      SetBlend(r.key.blend);
      const size_t n = r.stretches.size();
      if (n > kManyStretches && r.pixels < kSmallStretchPixels * float(n) && OneSampling(r)) {
        // The units the run leaves free sample as its first does: a driver that builds a
        // program per sampling of every unit (a software one: 55-75 ms a build) then meets
        // as few kinds as the run's one-picture draws.
        for (int u = r.unitCount; u < kUnits; ++u)
          BindForSampling(u, r.units[0].gpu, r.units[0].filtered, r.units[0].mapU,
                          r.units[0].mapV);
        SetActiveUnit(0);
        UseUnitShader(true);
        const stStretch& last = r.stretches.back();
        glDrawArrays(GL_TRIANGLES, GLint(r.stretches.front().first),
                     GLsizei(last.first + last.count - r.stretches.front().first));
        ++m_counts.drawCalls;
        continue;
      }
      UseUnitShader(false);
      for (const stStretch& st : r.stretches) {
        SetSamplerUnit(st.unit);
        glDrawArrays(GL_TRIANGLES, GLint(st.first), GLsizei(st.count));
        ++m_counts.drawCalls;
      }
    }
    runs.clear();
    if (m_runs.capacity() < runs.capacity()) m_runs.swap(runs);  // keep the room
  }

  void DrawVerts(const TDrawRecord& rec) {
    if (rec.clip.Intersect(rec.viewport).IsEmpty()) return;
    TGlTexture* g =
        rec.texture && rec.texture->HasImage() ? EnsureTexture(*rec.texture) : nullptr;
    BindForSampling(0, g, rec.filtered, rec.mapU, rec.mapV);
    UnbindTarget(rec.target, 1);
    SetActiveUnit(0);
    UseUnitShader(false);
    SetSamplerUnit(0);
    SetBlend(rec.blend);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(rec.verts.size() * sizeof(TTransformedLitVert)),
                 rec.verts.data(), GL_STREAM_DRAW);
    ++m_counts.drawCalls;
    if (rec.indices.empty()) {
      glDrawArrays(Primitive(rec.type), 0, GLsizei(rec.verts.size()));
    } else {
      glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(rec.indices.size() * 2),
                   rec.indices.data(), GL_STREAM_DRAW);
      glDrawElements(Primitive(rec.type), GLsizei(rec.indices.size()), GL_UNSIGNED_SHORT,
                     nullptr);
    }
  }

  // A filter: the row pass from the source into a scratch texture of the target's size, the
  // column pass from there into the target. Neither reads anything back.
  void DrawFilter(const TDrawRecord& rec) {
    if (!rec.filter || !rec.texture || !rec.texture->HasImage() || !rec.target ||
        !rec.target->HasImage())
      return;
    TTexture& target = *rec.target;
    const TSeparableFilter& f = *rec.filter;
    const int w = target.GetWidth(), h = target.GetHeight();
    TGlTexture* source = EnsureTexture(*rec.texture);
    // Every pixel of the target is written: what its CPU copy holds is not sent.
    auto* out = static_cast<TGlTexture*>(target.m_gpu.get());
    if (!out) out = NewGlTexture(target, nullptr);
    out->partial = false;
    target.m_cpuDirty = false;
    EnsureFbo(*out);
    if (m_scratch.width != w || m_scratch.height != h) {
      if (!m_scratch.tex) glGenTextures(1, &m_scratch.tex);
      glBindTexture(GL_TEXTURE_2D, m_scratch.tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      m_unitTex[m_activeUnit] = nullptr;  // the scratch texture is bound there now
      if (!m_scratch.fbo) glGenFramebuffers(1, &m_scratch.fbo);
      glBindFramebuffer(GL_FRAMEBUFFER, m_scratch.fbo);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_scratch.tex,
                             0);
      m_targetBytes += uint64_t(w) * uint64_t(h) * 4;
      m_targetBytes -= uint64_t(m_scratch.width) * uint64_t(m_scratch.height) * 4;
      m_scratch.width = w;
      m_scratch.height = h;
    }
    // The source on unit 0, sampled by texel (a texture without a plain filter is incomplete).
    BindForSampling(0, source, false, 0, 0);
    UnbindTarget(&target, 1);
    SetActiveUnit(0);
    SetBlend(-1);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(m_filterProg);
    glBindVertexArray(m_emptyVao);
    glViewport(0, 0, w, h);
    glUniform1i(m_uFilter[0], 0);
    glUniform2i(m_uFilter[3], w, h);
    // Row pass.
    glBindFramebuffer(GL_FRAMEBUFFER, m_scratch.fbo);
    glUniform2i(m_uFilter[1], 1, 0);
    glUniform1i(m_uFilter[2], std::max(1, rec.texture->GetWidth() / w));
    SetFilterTaps(f.rowTaps, f.rowFirst, nullptr);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    // Column pass.
    glBindFramebuffer(GL_FRAMEBUFFER, out->fbo);
    glBindTexture(GL_TEXTURE_2D, m_scratch.tex);
    m_unitTex[0] = nullptr;
    glUniform2i(m_uFilter[1], 0, 1);
    glUniform1i(m_uFilter[2], 1);
    SetFilterTaps(f.columnTaps, f.columnFirst, &f.topRows);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    m_counts.drawCalls += 2;
    // Back to the state the sprite drawing keeps track of.
    glBindTexture(GL_TEXTURE_2D, 0);
    glEnable(GL_SCISSOR_TEST);
    glBindVertexArray(m_vao);
    glUseProgram(m_unitShader ? m_unitProg : m_prog);
    m_bound.valid = false;
    target.m_gpuNewer = true;
    out->onlyCleared = false;
  }

  void SetFilterTaps(const std::vector<float>& taps, int first,
                     const std::vector<std::vector<float>>* top) {
    glUniform1i(m_uFilter[4], first);
    glUniform1i(m_uFilter[5], GLint(taps.size()));
    if (!taps.empty()) glUniform1fv(m_uFilter[6], GLsizei(taps.size()), taps.data());
    const int rows = top ? int(top->size()) : 0;
    glUniform1i(m_uFilter[7], rows);
    GLint lengths[TSeparableFilter::kMaxTopRows] = {};
    std::vector<float> weights(size_t(TSeparableFilter::kMaxTopRows) * TSeparableFilter::kMaxTaps);
    for (int r = 0; r < rows; ++r) {
      const std::vector<float>& row = (*top)[size_t(r)];
      lengths[r] = GLint(row.size());
      std::copy(row.begin(), row.end(), weights.begin() + r * TSeparableFilter::kMaxTaps);
    }
    glUniform1iv(m_uFilter[8], TSeparableFilter::kMaxTopRows, lengths);
    glUniform1fv(m_uFilter[9], GLsizei(weights.size()), weights.data());
  }

  // What the last draw bound: its target, viewport and scissor.
  struct stBound {
    bool valid = false;
    TTexture* target = nullptr;
    TGlTexture* targetGpu = nullptr;
    TRect viewport;
    TRect scissor;
    int drawableH = 0;
  };
  // What the sprites of one gathered run share.
  struct stBatchKey {
    TTexture* target = nullptr;
    TRect viewport;
    TRect clip;
    int blend = 0;
    bool textured = true;
    bool operator==(const stBatchKey& o) const {
      return target == o.target && viewport == o.viewport && clip == o.clip &&
             blend == o.blend && textured == o.textured;
    }
  };
  // A picture on a unit of a run, with the sampling its sprites asked for.
  struct stUnit {
    TGlTexture* gpu = nullptr;
    bool filtered = true;
    int mapU = 0, mapV = 0;
    bool operator==(const stUnit& o) const {
      return gpu == o.gpu && filtered == o.filtered && mapU == o.mapU && mapV == o.mapV;
    }
  };
  // Consecutive vertices of a run whose sprites sample one unit.
  struct stStretch {
    size_t first = 0;  // in m_batch
    size_t count = 0;
    int unit = 0;
  };
  struct stRun {
    stBatchKey key;
    std::vector<stStretch> stretches;
    float pixels = 0;  // covered by its sprites
    stUnit units[kUnits];
    std::shared_ptr<TTexture> textures[kUnits];  // kept alive until the run is drawn
    int unitCount = 0;
    TGlTexture* targetGpu = nullptr;
  };
  // Every picture of the run is sampled alike: the same filter and map modes, and sides that
  // are powers of two alike (a software driver builds its program for that too).
  static bool OneSampling(const stRun& r) {
    if (!r.key.textured) return true;
    const auto kind = [&](int u) {
      const TTexture* t = r.textures[u].get();
      const auto pot = [](int side) { return side > 0 && (side & (side - 1)) == 0; };
      return std::make_tuple(r.units[u].filtered, r.units[u].mapU, r.units[u].mapV,
                             t && pot(t->GetWidth()), t && pot(t->GetHeight()));
    };
    for (int u = 1; u < r.unitCount; ++u)
      if (kind(u) != kind(0)) return false;
    return true;
  }
  stBound m_bound;
  TFrameCounts m_counts;      // the frame being made
  TFrameCounts m_lastCounts;  // the last frame ended
  // The storage of the textures alive on the device.
  uint64_t m_pictureBytes = 0, m_targetBytes = 0;
  TGlTexture* m_unitTex[kUnits] = {};  // what each unit has bound
  int m_activeUnit = 0;
  int m_blend = -2;         // -2: unknown
  int m_samplerUnit = -1;   // -1: unknown
  TGlTexture m_white;       // one white texel: what plain colour samples
  std::vector<TTransformedLitVert> m_batch;  // triangles of the gathered runs
  std::vector<stRun> m_runs;
  SDL_Window* m_window = nullptr;
  SDL_GLContext m_ctx = nullptr;
  SDL_Cursor* m_cursor = nullptr;
  GLuint m_prog = 0, m_unitProg = 0, m_vao = 0, m_vbo = 0, m_ibo = 0;
  // Filters: their program, its uniforms (in the order InitGl asks for them), a vertex array
  // with no attributes and the row pass's texture.
  GLuint m_filterProg = 0, m_emptyVao = 0;
  std::vector<GLint> m_uFilter;
  struct stScratch {
    GLuint tex = 0, fbo = 0;
    int width = 0, height = 0;
  } m_scratch;
  GLint m_uXform = -1, m_uTex = -1, m_uUnitXform = -1;
  bool m_unitShader = false;  // the program in use is m_unitProg
  GLfloat m_xform[4] = {1, 1, 0, 0};
  bool m_onScreen = true;
  int m_targetH = 0;
  bool m_full = false;
  bool m_vsync = false;
  int m_refreshHz = 0;
  bool m_focusKnown = false;  // a focus event has arrived: m_hasFocus is the truth
  bool m_hasFocus = false;
  int m_requestedW = 0, m_requestedH = 0;
  std::string m_title;
};

void ForgetGlTexture(TGlTexture* texture) {
  if (gGlBackend) gGlBackend->Forget(texture);
}

}  // namespace

std::unique_ptr<IGfxBackend> CreateGlBackend() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    pfWriteDbg("GL: SDL video does not start (%s)\n", SDL_GetError());
    return nullptr;
  }
  // Where no display answers, SDL falls back by itself to a video driver that shows nothing
  // (its offscreen or dummy one): a game started so would play where nobody sees it. Those
  // count only when SDL_VIDEODRIVER names them (the tests and benches that draw through
  // OpenGL with no screen).
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  const bool showsNothing = driver && (!strcmp(driver, "offscreen") ||
                                       !strcmp(driver, "dummy") || !strcmp(driver, "evdev"));
  if (showsNothing && !(asked && SDL_strcasecmp(asked, driver) == 0)) {
    pfWriteDbg("GL: no display answers (SDL offered only its '%s' video driver, which shows "
               "nothing)\n",
               driver);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  // From now on a display that goes away ends the game at once, not in a clean-up that
  // would wait for it for ever.
  WatchDisplayLoss();
  if (!CanMakeGlWindow()) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    return nullptr;
  }
  auto backend = std::make_unique<TGlBackend>();
  gGlBackend = backend.get();
  return backend;
}

}  // namespace RO50
