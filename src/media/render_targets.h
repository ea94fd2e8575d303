#pragma once
// cRenderTargetManager (one global instance, gRenderTargets): the pool of off-screen textures
// of the design-frame size. It lends them to scene objects, draws each borrowing object into
// its texture once per frame (Render, called by the frame step after the game step) and takes
// the textures back:
//  - frame targets: an object that fades as a whole is drawn into a texture first and the
//    texture is then drawn with the fade, in the same frame;
//  - pending requests: one picture of an object's scene (drawn from its root) for its
//    back_render_target graphic, handed out at the next Render;
//  - claims: a picture kept across frames (the location being left) until released.
// The pool owns the textures; a slot is one element of the texture list, referred to by its
// address, and is either free or lent to exactly one object.
#include <list>
#include <map>
#include <memory>
#include <vector>

namespace RO50 { class TTexture; }

// What the manager needs of a scene object. cObject implements it by forwarding:
//   RenderTargetDraw        -> cObject::Draw ()
//   RenderTargetRoot        -> cObject::GetRoot () (the object itself without a parent)
//   RenderTargetEvent (e)   -> cObject::OnEvent (e, not recursive)
//   RenderTargetPicture (t) -> when the object has a back_render_target graphic:
//                              cGraphics::ApplyEffect (2, t); otherwise nothing
// An object must leave the manager (Forget) before it is destroyed.
class iRenderTargetObject {
 public:
  virtual ~iRenderTargetObject() = default;
  virtual void RenderTargetDraw() = 0;
  virtual iRenderTargetObject* RenderTargetRoot() = 0;
  virtual void RenderTargetEvent(int event) = 0;
  virtual void RenderTargetPicture(const std::shared_ptr<RO50::TTexture>& texture) = 0;
};

// The design frame the pool's textures are made for, from the application's configuration
// (videoNormal, videoWide, widescreenDefault); the application sets it at start-up.
struct stDesignFrame {
  int normalWidth = 1024;
  int normalHeight = 768;
  int wideWidth = 1024;
  int wideHeight = 768;
  bool widescreenDefault = true;
};

class cRenderTargetManager {
 public:
  typedef std::shared_ptr<RO50::TTexture> tSlot;
  // The event fired on the drawn root after a requested render.
  static constexpr int kOnRenderToTextureEnd = 39;

  cRenderTargetManager();
  ~cRenderTargetManager();
  cRenderTargetManager(const cRenderTargetManager&) = delete;
  cRenderTargetManager& operator=(const cRenderTargetManager&) = delete;

  void SetDesignFrame(const stDesignFrame& frame) { m_frame = frame; }
  const stDesignFrame& GetDesignFrame() const { return m_frame; }

  // One more free texture; nothing when it cannot be made.
  void GrowPool();
  // The object is drawn through a texture in this frame. Nothing when it is already a frame
  // target or pending, or when no texture can be had.
  void AddFrameTarget(iRenderTargetObject* object);
  // One picture of the object's scene at the next Render; the same refusals.
  void RequestRender(iRenderTargetObject* object);
  bool IsPending(iRenderTargetObject* object) const;
  // This frame's texture of the object, whose slot is free again at once (the caller draws it
  // in the same frame); null when it has none.
  tSlot* TakeFrameTarget(iRenderTargetObject* object);
  tSlot* TakePending(iRenderTargetObject* object);
  // Keeps the object's picture across frames (from its frame target or pending request);
  // the same slot on every call until ReleaseClaimed. Null when it has none.
  tSlot* Claim(iRenderTargetObject* object);
  void ReleaseClaimed(iRenderTargetObject* object);
  // Destroys every free texture but one.
  void TrimPool();
  // Draws the frame targets and the pending requests into their textures and hands the
  // requested pictures out; with `only`, just that object's entries are drawn.
  void Render(iRenderTargetObject* only = nullptr);
  // Drops the textures (shutdown).
  void ReleaseAll();
  // Takes the object out of every map, its slots back to the free list (a destroyed object
  // must not be drawn or handed a picture).
  void Forget(iRenderTargetObject* object);

  bool IsRendering() const { return m_rendering; }
  // Objects that draw into textures of their own (surfaces) set the flag for their pass.
  void SetRendering(bool on) { m_rendering = on; }
  bool IsRenderingPending() const { return m_renderingPending; }
  // The stop flag of the object drawing code: set when the drawing of a scene behind an object
  // reached that object; cleared at the end of Render.
  bool GetStopFlag() const { return m_stopDrawing; }
  void SetStopFlag(bool on) { m_stopDrawing = on; }
  // The object being drawn into a texture (the requesting object for a pending render).
  iRenderTargetObject* GetCurrentObject() const { return m_currentObject; }

  size_t GetTextureCount() const { return m_textures.size(); }
  size_t GetFreeCount() const { return m_freeSlots.size(); }

 private:
  typedef std::map<iRenderTargetObject*, tSlot*> tSlotMap;
  // The first free slot, else a new texture's; null when none can be made.
  tSlot* TakeSlot();
  tSlot* NewTexture();
  void DrawInto(tSlot* slot, iRenderTargetObject* current, iRenderTargetObject* drawn,
                bool fireEvent);
  void DestroySlot(tSlot* slot);

  bool m_rendering = false;
  bool m_renderingPending = false;
  bool m_stopDrawing = false;
  iRenderTargetObject* m_currentObject = nullptr;
  std::list<tSlot> m_textures;
  tSlotMap m_frameTargets;
  tSlotMap m_pending;
  tSlotMap m_claimed;
  std::vector<tSlot*> m_freeSlots;
  stDesignFrame m_frame;
};

extern cRenderTargetManager gRenderTargets;

struct stAppConfig;
// The design frame of the configuration: its normal and wide video sizes.
stDesignFrame DesignFrameOf(const stAppConfig& config);
