#pragma once
// cTransformationController: a keyframe animation of the five values of one cTransformation
// (its target): pivot, position, scale, rotation and opacity, each a channel of timed keys,
// interpolated linearly or along a Catmull-Rom spline, played forwards or backwards, once or
// looping, at a speed factor.
//
// Controllers come from controller files (named animations under root/objects/object, loaded
// through a per-file document cache that lives for the whole run) or are built in code by
// cTransformation::AnimateChannel. Released controllers are cleared and kept in a free pool;
// owners call Release, never delete. The target is borrowed, not owned.
#include <string>
#include <vector>

#include "platform/framework/math.h"

class TiXmlNode;
class cTransformation;

// The animated values; the number is the channel index. Scale and opacity keys are percent
// (100 is 1.0), rotation keys are degrees; rotation and opacity use x only.
enum enTransformChannel {
  eChannelPivot = 0,
  eChannelPosition = 1,
  eChannelScale = 2,
  eChannelRotation = 3,
  eChannelOpacity = 4,
  eChannelCount = 5
};

// The element name of a channel in a controller file ("AnchorPoint", "Position", ...); "" for a
// number outside 0..4.
const char* TransformChannelName(int channel);
// The channel of an element name (exact); false for any other name.
bool TransformChannelFromName(const std::string& name, enTransformChannel& channel);

struct stControllerKey {
  float time = 0;  // seconds from the start
  float x = 0;
  float y = 0;
};

struct stControllerChannel {
  stControllerChannel() { keys.reserve(4); }
  // The key at or before the current time (forward) or at or after it (backward).
  int keyIndex = 0;
  std::vector<stControllerKey> keys;          // ordered by time
  std::vector<RO50::TVec2> splinePoints;      // one per key, in insertion order
  float segmentLength = 0;                    // 1 / number of spline points; 0 without
};

class cTransformationController {
 public:
  // ---- pool and loading ----

  // A controller in its default state: the first of the free pool, else a new one.
  static cTransformationController* Create();
  // The named animation `id` of a controller file, or null when the file does not load or
  // has no such id (nothing is taken from the pool then). Time 0, speed 1, all flags off.
  // A file is read once; a file that failed to load is not tried again.
  static cTransformationController* Load(const std::string& file, const std::string& id);
  // Reads the file into the document cache when it is not there yet.
  static void PreloadFile(const std::string& file);
  // Application shutdown: drops the document cache and the pooled controllers; controllers
  // released afterwards are deleted.
  static void ShutdownPool();
  // Number of controllers waiting in the free pool.
  static size_t PoolSize();
  // Number of files in the document cache (loaded or not).
  static size_t CachedFileCount();

  // Hands the controller back: cleared and pooled (once, however often it is released), or
  // deleted after ShutdownPool.
  void Release();
  // One more owner: it takes one more Release before the controller is pooled.
  void AddRef() { ++m_useCount; }
  int GetUseCount() const { return m_useCount; }
  void ClearForReuse();

  // ---- playing ----

  // Advances by dt seconds of game time and applies the values to the target. True while the
  // animation runs; false once it ended (the values at the exact end were applied). A
  // controller without keys never ends.
  bool Update(float dt);
  bool IsFinished() const { return m_reverse ? m_time < 0 : m_time > m_duration; }
  bool IsEmpty() const;
  // Seeks; a time past the duration wraps into it. In reverse play t counts from the end.
  void SetTime(float t);
  void SyncKeyIndices();
  void SetSpline(bool on);
  void SetReverse(bool on);
  // The channel's value at the current time; (0, 0) for a channel without keys.
  RO50::TVec2 ValueAt(int channel);

  // ---- keys ----

  void AddKey(int channel, float time, float x, float y);
  // Duration is not reduced.
  void ClearChannel(int channel);
  int GetKeyCount(int channel) const;
  // Key i of the channel; in spline mode x and y come from spline point i. Nothing is written
  // for an index past the keys (except a spline point that exists there).
  void GetKey(int channel, int i, float& x, float& y, float& time) const;
  const stControllerChannel& GetChannel(int channel) const { return m_channels[channel]; }

  // Relative mode: shifts every channel by the target's current value, resp. takes the value
  // at the current time away from the target.
  void AddTargetToKeys();
  void SubtractFromTarget(cTransformation* target);

  // Fills this (cleared) controller from an object element of a controller file (blending
  // mode, channels, keys); source and id stay as they are. Bone animations parse their bones
  // with it.
  void ParseFrom(const TiXmlNode* object);

  // ---- operations for game code ----

  void SetPositionStartKey(float x, float y);
  void SetPositionEndKey(float x, float y);
  void MultiplyScaleKeys(float factor);
  RO50::TVec2 GetRemainingPositionDelta() const;

  // ---- plain fields ----

  const std::string& GetSource() const { return m_source; }
  const std::string& GetId() const { return m_id; }
  float GetTime() const { return m_time; }
  float GetDuration() const { return m_duration; }
  float GetSpeed() const { return m_speed; }
  void SetSpeed(float speed) { m_speed = speed; }
  bool GetLoop() const { return m_loop; }
  void SetLoop(bool on) { m_loop = on; }
  bool GetPaused() const { return m_paused; }
  void SetPaused(bool on) { m_paused = on; }
  bool GetReverse() const { return m_reverse; }
  bool GetAppend() const { return m_append; }
  void SetAppend(bool on) { m_append = on; }
  bool GetSpline() const { return m_spline; }
  // 0 normal, 2 additive ("add"), 4 multiplicative ("multiply"), from the file.
  int GetBlendingMode() const { return m_blendingMode; }
  cTransformation* GetTarget() const { return m_target; }
  void SetTarget(cTransformation* target) { m_target = target; }

 private:
  cTransformationController() = default;
  cTransformationController(const cTransformationController&) = delete;
  cTransformationController& operator=(const cTransformationController&) = delete;
  static cTransformationController* TakeFromPool();
  void Apply();

  int m_useCount = 1;
  std::string m_source;
  std::string m_id;
  float m_time = 0;
  float m_duration = 0;
  float m_speed = 1.0f;
  bool m_loop = false;
  bool m_paused = false;
  bool m_reverse = false;
  bool m_append = false;
  bool m_spline = false;
  int m_blendingMode = 0;
  cTransformation* m_target = nullptr;
  stControllerChannel m_channels[eChannelCount];
};

// Uniform Catmull-Rom point of the spline through the points, with segment length g (1/n)
// and parameter s in 0..1. End points repeat at the ends. (0, 0) without points or g <= 0.
RO50::TVec2 EvaluateSpline(const std::vector<RO50::TVec2>& points, float g, float s);
