#pragma once
// cObject: the node of every scene tree (a screen, a location, a panel, a button, a piece of a
// mini-game). It carries a transformation, an ordered list of children (drawing order: first
// drawn first), an ordered list of cGraphics, a click area, a fade, a repeating timer, sounds,
// an optional bone animation and a handler for any of the 42 events.
//
// Ownership: an object owns its children and its cut-scene player and bone animation; it holds
// one reference on each graphics and each sound; handlers are shared with clones, and copied
// on the first change (AddClickAction, merging an event element) of one that is. The parent
// pointer is borrowed. Updates walk the children from the last to the first, so the topmost
// child claims the pointer first; handlers fired during any walk may change the children, so
// every walk re-checks the size at each step.
//
// Split by concern: object.cpp (lifetime, update, draw, resources, bounds), object_load.cpp
// (XML, templates, arrangement, cloning), object_tree.cpp (structure, lookup, references,
// visibility), object_state.cpp (saving), object_factory.cpp (kinds).
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "media/particles_mask.h"
#include "media/render_targets.h"
#include "media/sound.h"
#include "platform/framework/math.h"
#include "scene/event.h"
#include "scene/indexed.h"
#include "scene/record_pool.h"
#include "scene/transformation.h"

class TiXmlNode;
class cGraphics;
class cPropertyBag;
class cSavedLayout;
struct stXmlDocument;

// The cut-scene player an action may attach to an object (subtitles and voice-over); the
// cut-scene module supplies the real one.
class iCutscenePlayer {
 public:
  virtual ~iCutscenePlayer() = default;
  virtual bool IsPaused() const = 0;
  virtual float GetElapsed() const = 0;
  virtual void SetElapsed(float elapsed) = 0;
  virtual float GetDuration() const = 0;
  virtual void UpdateSubtitles(float dt) = 0;
  // Pauses or resumes the voice-over sounds it started.
  virtual void SetVoiceOverPaused(bool pause) = 0;
};

// A bone animation bound to an object; the bone-animation module supplies the real one through
// SetBoneAnimationFactory.
class iBoneAnimation {
 public:
  virtual ~iBoneAnimation() = default;
  virtual const std::string& GetSource() const = 0;
  virtual void Bind(cObject* object) = 0;
  virtual void Update(float dt) = 0;
  virtual void SetLoop(bool loop) = 0;
  virtual bool GetLoop() const = 0;
  virtual void SetSpeed(float speed) = 0;
  virtual void SetPaused(bool paused) = 0;
  virtual void SetTime(float time) = 0;
  virtual float GetTime() const = 0;
};
// Makes a bone animation of a file; null when it cannot. No factory: no bone animations.
using tBoneAnimationFactory = std::function<std::unique_ptr<iBoneAnimation>(const std::string&)>;
void SetBoneAnimationFactory(tBoneAnimationFactory factory);

struct stDelayedSound {
  float delay = 0;
  std::string name;
};

// An object's graphics in drawing order.
using tGraphicsList = std::vector<cGraphics*, tSceneRecordAllocator<cGraphics*>>;

class cObject : public cTransformation,
                public cIndexed,
                public iRenderTargetObject,
                public iParticlesMaskTarget,
                public iSoundOwner {
 public:
  using tPostDrawCallback = void (*)(cObject* object);
  using tUpdateCallback = void (*)(cObject* object, float dt);

  cObject();
  ~cObject() override;
  // From the scene's record pool (and its own kinds too: the size is the dynamic type's).
  static void* operator new(std::size_t size) { return AllocateSceneRecord(size); }
  static void operator delete(void* p, std::size_t size) { FreeSceneRecord(p, size); }

  // ---- virtual slots ----
  const RO50::TMat3& GetMatrix() override { return GetWorldMatrix(); }
  virtual const RO50::TMat3& GetWorldMatrix();
  void SaveState(cPropertyBag* bag, const std::string& path) override;
  void LoadState(cPropertyBag* bag, const std::string& path) override;
  // The fields SaveState writes for every object of a tree, its pictures and its controllers
  // ("<path>.<field>"), by field: their kinds and ranges. The fields a kind of its own adds
  // are the kind's to check.
  static void DescribeSavedFields(cSavedLayout& layout);
  virtual void LoadFromXml(stXmlDocument* doc, TiXmlNode* element);
  virtual void LoadSettings(stXmlDocument* doc, TiXmlNode* element);
  virtual void Draw();
  virtual void Update(float dt);
  virtual void UnloadResources();
  virtual void OnEvent(int type, bool recursive);
  virtual RO50::TRect GetBounds(bool withChildren);
  virtual void CopyFrom(const cObject& source);
  virtual void AfterLoad();
  // Whether the graphics (one of this object's) shows its texel (x, y) of its texture, for
  // the pointer test: an object that cuts its pictures (an alpha mask) answers no where the
  // cut leaves nothing, so that what lies under takes the pointer there. Plain objects: yes.
  virtual bool ShowsTexel(const cGraphics& graphics, int x, int y) const;

  // ---- helpers for the object kinds ----
  // The alpha cObject::Draw gives the object's graphics: 1 while the object renders into its
  // own render target, its own opacity while the render-target manager draws something else
  // into a texture (the fade is applied to the picture afterwards), else its world alpha.
  float GetDrawAlpha() const;
  // Runs only this object's own handler of the event: its actions through the event script,
  // then, while they complete, its conditional blocks in order until one fails. Unlike
  // OnEvent it goes through no override, reaches no child and changes no cursor. Nothing
  // happens for an id without a handler.
  void RunOwnHandler(int type);

  // ---- lifecycle, update, draw (object.cpp) ----
  void UpdateBehindModal(float dt);
  void UpdateTimer(float dt);
  void TrackMouse();
  void HitTestArea();
  bool DrawFromRenderTarget();
  void LoadResources();
  // Adds the picture files LoadResources would open now, and the videos to videos when given;
  // asShown: as if the object were visible (a location's root is shown just before its
  // resources load).
  void CollectPictureNames(std::vector<std::string>& out, bool asShown = false,
                           std::vector<std::string>* videos = nullptr) const;
  void ComputeBounds(bool withChildren);
  RO50::TRect GetAreaRect(bool transformed);
  void RecomputeBounds();
  void StartBoneAnimation(const std::string& file, bool loop, bool restart, float speed);

  // ---- sounds (object_sounds.cpp) ----
  // play with multiple and a delay > 0 waits in the object until the delay has run out.
  // Otherwise play starts the named sound: a sound of that name that is not playing (or any,
  // with restart) starts again from the beginning; a new one is made when none was found or
  // multiple is set (non-looping sounds only while the engine is enabled). play false stops
  // every sound, paused record and delayed entry of that name.
  void PlaySound(const std::string& name, bool play, bool multiple, float delay, bool restart);
  // Releases every sound and empties the lists; deletes the cut-scene player.
  void StopAllSounds();
  void PauseSounds(bool pause, bool recursive);
  // Behind a modal window: pauses the playing sounds of this tree other than voice-over
  // (skipping modal subtrees unless they show a playing video, and the roots of loaded
  // locations) and remembers them; ResumePausedSounds gives them back.
  void PauseNonVoiceSounds();
  void ResumePausedSounds();
  // A visible graphics of this object or of a visible descendant plays a video (glints aside).
  bool HasPlayingVideo();
  const std::vector<cSound*>& GetPausedSounds() const { return m_pausedSounds; }
  // iSoundOwner: the end fires the OnSoundEnd event; a dying sound leaves the lists.
  void OnSoundEnd(cSound* sound) override;
  void RemoveSoundInstance(cSound* sound) override;

  // ---- loading (object_load.cpp) ----
  // Loads the `template` file named by the element into this object (the base loader).
  void LoadTemplate(TiXmlNode* element, bool& preload);
  void AddDefaultGlint();
  // Builds the handler of an `event` element into this object's slot of that event (added to
  // a handler already there). A mini-game gives the events of a prototype to its objects.
  void LoadEventElement(stXmlDocument* doc, TiXmlNode* element);
  // Writes one debug line per repeated plain name, in tree order; names beginning with '$'
  // are skipped with their subtrees. names: the ones seen so far (null: a fresh set); they
  // view the objects' names, which must not change while the set is in use.
  void ReportDuplicateNames(std::unordered_set<std::string_view>* names = nullptr);

  // ---- tree (object_tree.cpp) ----
  void AddChild(cObject* child, bool append = true);
  void AddGraphics(cGraphics* graphics, bool append = true);
  void RemoveChild(cObject* child);
  void RemoveGraphics(cGraphics* graphics);
  bool InsertChildBefore(cObject* sibling, cObject* child);
  void BringChildToFront(cObject* child);
  void SendChildToBack(cObject* child);
  void ReorderModalChildren();
  // index must be below the child count (null otherwise).
  cObject* GetChildAt(size_t index) const { return GetChild(index); }
  cObject* GetChild(size_t index) const {
    return index < m_children.size() ? m_children[index] : nullptr;
  }
  cGraphics* GetGraphics(size_t index) const {
    return index < m_graphics.size() ? m_graphics[index] : nullptr;
  }
  cObject* GetRoot();
  cObject* GetModalRoot();
  bool IsDescendantOf(const cObject* ancestor) const;
  void InvalidateTransform();
  float GetWorldAlpha() const;
  bool IsShownInHierarchy() const;
  bool IsInActiveScene();
  cObject* FindChild(const std::string& name, bool recursive);
  cObject* FindByKindAndNamePart(const std::string& part, int kind, bool restart);
  cGraphics* FindGraphics(const std::string& name);
  cObject* ResolveReference(const char* name);
  cObject* ResolveReference(const std::string& name) { return ResolveReference(name.c_str()); }
  void SetVisible(bool visible, float fadeTime, bool recursive);
  void SetEnabled(bool enabled, bool recursive);
  void SetEnabledTree(bool enabled) { SetEnabled(enabled, true); }
  void PushVisibleModalChildren();
  void SetCursorName(const std::string& name);
  void AddRandomTimerDelay(float span);
  // The event takes the action over.
  void AddClickAction(cScriptAction* action);
  cTransformationController* FindAnimatedController();
  // The item its click handler gives: the first AddToInventory among the handler's actions,
  // else among each block's actions, then its else actions (nested and elif branches are not
  // searched). Empty when there is none, no click handler or no script.
  std::string FindClickInventoryItem() const;
  // What the hint reads in the scripts (defined with the hint's analysis in the panels): the
  // first object, pre-order over root and all its descendants whether shown or not, with a
  // handler of events 0..40 whose own actions or whose blocks' actions or else actions (nested
  // blocks aside) show the named object (ShowObject true), enable it (EnableObject, either
  // value) or add the item (AddToInventory). Null for a null root or when none does.
  static cObject* FindObjectThatShows(cObject* root, const std::string& name);
  static cObject* FindObjectThatEnables(cObject* root, const std::string& name);
  static cObject* FindObjectThatGivesItem(cObject* root, const std::string& item);

  // ---- iRenderTargetObject, iParticlesMaskTarget ----
  void RenderTargetDraw() override { Draw(); }
  iRenderTargetObject* RenderTargetRoot() override { return GetRoot(); }
  void RenderTargetEvent(int event) override { OnEvent(event, false); }
  void RenderTargetPicture(const std::shared_ptr<RO50::TTexture>& texture) override;
  RO50::TRect GetMaskTargetBounds() const override;

  // ---- fields ----
  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  int GetKind() const { return m_kind; }
  void SetKind(int kind) { m_kind = kind; }
  int GetId() const { return m_id; }
  void SetId(int id) { m_id = id; }
  bool IsVisible() const { return m_visible; }
  bool IsEnabled() const { return m_enabled; }
  bool IsLoaded() const { return m_loaded; }
  bool IsModal() const { return m_modal; }
  void SetModal(bool modal) { m_modal = modal; }
  bool IsReorderPending() const { return m_reorderPending; }
  // The modal window's close button found at load; null once it is taken out of the window.
  cObject* GetCloseButton() const { return m_closeButton; }
  // A widget that hooks a button of its own as the window's close button.
  void SetCloseButton(cObject* button) { m_closeButton = button; }
  bool IsSavingEnabled() const { return m_savingEnabled; }
  void SetSavingEnabled(bool on) { m_savingEnabled = on; }
  bool IsClipByBBox() const { return m_clipByBBox; }
  bool UsesRenderTarget() const { return m_useRenderTarget; }
  void SetUseRenderTarget(bool on) { m_useRenderTarget = on; }
  cGraphics* GetBackRenderTarget() const { return m_backRenderTarget; }
  bool IsPickable() const { return m_pickable; }
  void SetPickable(bool on) { m_pickable = on; }
  bool IsPicked() const { return m_picked; }
  void SetPicked(bool picked) { m_picked = picked; }
  bool IsTool() const { return m_tool; }
  const std::string& GetPickableGroup() const;
  // The name of the button Enter presses in this window (`default_button`); empty when the
  // window names none.
  const std::string& GetDefaultButtonName() const;
  const std::string& GetCursorName() const { return m_cursor; }
  int GetHintPriority() const { return m_hintPriority; }
  // A script's change: the item maker's indicators may change with it.
  void SetHintPriority(int value);
  // How the hint's last candidate walk found the object (enHintSearchState); not saved.
  int GetHintSearchState() const { return m_hintSearchState; }
  void SetHintSearchState(int state) { m_hintSearchState = state; }
  const RO50::TVec2& GetHintOffset() const;
  const std::string& GetHintScroller(int i) const;
  void SetTimer(float duration, float period) { m_timerDuration = duration; m_timerPeriod = period; }
  float GetTimerDuration() const { return m_timerDuration; }
  float GetTimerPeriod() const { return m_timerPeriod; }
  float GetTimerPeriodTime() const { return m_timerPeriodTime; }
  void SetTimerPeriodTime(float t) { m_timerPeriodTime = t; }
  const RO50::TRect& GetArea() const { return m_area; }
  void SetArea(const RO50::TRect& area, bool relative) { m_area = area; m_areaRelative = relative; }
  bool IsAreaRelative() const { return m_areaRelative; }
  float GetFadeMaxTime() const { return m_fadeMaxTime; }
  float GetFadeCurrentTime() const { return m_fadeCurrentTime; }
  // A running fade ends at once (its end values apply at the next update).
  void FinishFade() { m_fadeCurrentTime = m_fadeMaxTime; }
  bool IsTrackingMouse() const { return m_trackingMouseBySelf; }
  bool IsMouseInside() const { return m_mouseInside; }
  // The entered mark, for code that sends OnMouseEnter itself (it is cleared by the leave
  // the pointer tracking sends).
  void SetMouseInside(bool inside) { m_mouseInside = inside; }
  bool HasGearsSound() const { return m_gearsSound; }
  cObject* GetParent() const { return m_parent; }
  const std::vector<cObject*>& GetChildren() const { return m_children; }
  const tGraphicsList& GetGraphicsList() const { return m_graphics; }
  size_t GetChildCount() const { return m_children.size(); }
  size_t GetGraphicsCount() const { return m_graphics.size(); }
  // The handler of an id (null for none), held: a handler that runs may replace the slot.
  std::shared_ptr<cEvent> GetEvent(int type) const;
  void SetEvent(int type, std::shared_ptr<cEvent> event);
  // Takes the handlers of `like`, an object read from the same element, as a clone shares its
  // source's: for objects a board makes by the hundred from one template.
  void ShareHandlersOf(const cObject& like);
  iCutscenePlayer* GetCutscenePlayer() const { return m_cutscene.get(); }
  // Replaces the voice-over track (null drops it). While the track's own step runs, the one
  // it replaces is kept until that step has returned: the events it fires run scripts that
  // may get here.
  void SetCutscenePlayer(std::unique_ptr<iCutscenePlayer> player);
  iBoneAnimation* GetBoneAnimation() const { return m_boneAnimation.get(); }
  std::vector<cSound*>& GetSounds() { return m_sounds; }
  std::vector<stDelayedSound>& GetDelayedSounds() { return m_delayedSounds; }
  std::vector<std::string>& GetPendingSounds() { return m_pendingSounds; }
  void SetPostDrawCallback(tPostDrawCallback cb) { m_postDraw = cb; }
  void SetUpdateCallback(tUpdateCallback cb) { m_updateCallback = cb; }
  bool AreBoundsValid() const { return m_boundsValid; }

 protected:
  // The fields every frame's update and draw read come first and together: a chapter's tree
  // holds tens of thousands of objects, and a walk over them costs the cache lines it touches.
  bool m_visible = true;
  bool m_enabled = true;
  bool m_loaded = false;
  bool m_modal = false;
  bool m_reorderPending = false;
  bool m_useRenderTarget = false;
  bool m_clipByBBox = false;
  bool m_trackingMouseBySelf = false;
  bool m_areaRelative = false;
  bool m_boundsValid = false;
  bool m_cutsceneRunning = false;  // set while the track's subtitle step runs
  float m_timerDuration = 0;
  float m_timerPeriod = 0;
  float m_timerPeriodTime = 0;
  float m_fadeMaxTime = 0;
  float m_fadeCurrentTime = 0;
  cObject* m_parent = nullptr;
  std::vector<cObject*> m_children;
  tGraphicsList m_graphics;
  RO50::TRect m_area;
  cGraphics* m_backRenderTarget = nullptr;
  std::unique_ptr<iBoneAnimation> m_boneAnimation;
  std::unique_ptr<iCutscenePlayer> m_cutscene;
  std::vector<stDelayedSound> m_delayedSounds;
  tPostDrawCallback m_postDraw = nullptr;
  tUpdateCallback m_updateCallback = nullptr;
  RO50::TMat3 m_worldMatrix;
  // The rest is read on events, loading, saving and lookups.
  RO50::TRect m_bounds;
  std::string m_name;
  int m_kind = 0;
  int m_id = -1;
  cObject* m_closeButton = nullptr;
  bool m_savingEnabled = true;
  bool m_pickable = false;
  bool m_picked = false;
  bool m_tool = false;
  bool m_mouseInside = false;
  bool m_gearsSound = true;
  int m_hintPriority = 100;
  int m_hintSearchState = 0;
  std::string m_cursor;
  // Tracks dropped while the subtitle step runs wait here.
  std::vector<std::unique_ptr<iCutscenePlayer>> m_droppedCutscenes;
  std::vector<cSound*> m_sounds;
  std::vector<cSound*> m_pausedSounds;
  std::vector<std::string> m_pendingSounds;
  // The handlers present, by ascending event id, none empty: most objects have none or a few,
  // so the slots are not kept for all kEventCount ids.
  struct stEventSlot {
    int type;
    std::shared_ptr<cEvent> handler;
  };
  std::vector<stEventSlot> m_events;
  // What few objects set (the pickable group, a window's default button and the hint's
  // settings), made on first write.
  struct stRareFields {
    std::string pickableGroup;
    std::string defaultButton;
    RO50::TVec2 hintOffset;
    std::string hintScrollers[4];  // up, down, left, right
  };
  std::unique_ptr<stRareFields> m_rare;
  stRareFields& Rare();
  // The slot of an id, null when there is none.
  const stEventSlot* FindSlot(int type) const;
  // The handler of an id, null when there is none.
  cEvent* FindHandler(int type) const;
  // The handler of an id for this object to change, null when there is none. A handler this
  // object shares (with its clones, its source, a board's other pieces) is copied first and
  // the copy takes the slot: the change reaches this object alone, the others keep theirs.
  cEvent* OwnHandler(int type);

 private:
  // Looping sounds stop at once on leaving a location and start again on entering it.
  void LocationSounds(bool entering);
  void Fade(float dt);
  void UpdateController(float dt);
  // The LoadFromXml steps shared by the object's own element and its templates; the steps
  // that finish an object (preload, close button, back render target) run for its own
  // element only. preload collects the `preload` attributes read on the way.
  void LoadElement(stXmlDocument* doc, TiXmlNode* element, bool ownElement, bool& preload);
  void LoadGraphicsElement(stXmlDocument* doc, TiXmlNode* element);
  void LoadObjectElement(stXmlDocument* doc, TiXmlNode* element);
};

// True when one of the actions adds an inventory item or a collection item.
bool IsCollectingAction(const std::vector<cScriptAction*>& actions);
bool CompareIndex(const cIndexed* a, const cIndexed* b);
void ArrangeChildrenByIndex(std::vector<cObject*>& children);
void ArrangeGraphicsByIndex(tGraphicsList& graphics);

// A borrowed pointer that outlives lookups (a widget remembering an object of the GUI tree):
// while watched, it becomes null when its object dies. Watch it before storing into it.
void WatchObjectPointer(cObject** slot);
void UnwatchObjectPointer(cObject** slot);

// (-1, -1) for null; otherwise the sum of (position - pivot) over the ancestors.
RO50::TVec2 GetAncestorsOffset(const cObject* object);
void CenterPivotOnFirstGraphic(cObject* object);
void CenterGraphicPivots(cObject* object);
