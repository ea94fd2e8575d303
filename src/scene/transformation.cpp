/*
 * Holds a pivot, position, scale, rotation and opacity, builds a matrix from them on demand, and
 * lets a keyframe controller drive them. Changes only mark the matrix stale, and GetMatrix
 * rebuilds it when next asked. An instant change writes the fields, while a timed one puts keys
 * into the controller. Scale and opacity are fractions in the fields but percentages in the
 * controller's keys. A controller that came from a file is saved by its source and id, and
 * SaveControllerState stores what is left of each channel's movement.
 */
#include "scene/transformation.h"

#include "app/property_bag.h"
#include "platform/framework/debug.h"
#include "xml/xml_helpers.h"

using RO50::TMat3;
using RO50::TVec2;

namespace {

constexpr float kDegToRad = 3.1415927f / 180.0f;

// Save keys of a code-built controller, per channel. Two of them carry a leading point and
// three do not; saved games depend on exactly these names.
const char* const kCustomControllerKeys[eChannelCount] = {".cc_pivot", ".cc_position",
                                                          "cc_scale", "cc_rotation",
                                                          "cc_opacity"};

}  // namespace

cTransformation::~cTransformation() {
  if (m_controller) m_controller->Release();
}

const TMat3& cTransformation::GetMatrix() {
  if (!m_matrixValid) UpdateMatrix();
  return m_matrix;
}

void cTransformation::UpdateMatrix() {
  // Points are row vectors, with the translation in row 2, and pass through pivot shift, scale,
  // rotation and position in that order. With pivot (10, 0), scale 2, no rotation and position
  // (100, 50), the translation becomes -20 + 100 = 80 in x, so the point (10, 0) lands exactly on
  // the position, and (11, 0) lands on (102, 50).
  TMat3 m = TMat3::Identity();
  m.m[2][0] = -m_pivot.x;
  m.m[2][1] = -m_pivot.y;
  if (m_scale.x != 1.0f || m_scale.y != 1.0f) m = m * TMat3::GetScale(m_scale.x, m_scale.y);
  if (m_rotation != 0.0f) m = m * TMat3::GetRotation(m_rotation * kDegToRad);
  // Added after the products, so that neither scale nor rotation affects the position.
  m.m[2][0] += m_position.x;
  m.m[2][1] += m_position.y;
  m_matrix = m;
  m_matrixValid = true;
}

// An element that is missing leaves its fields as they were, so a node can override just part of a
// transform.
void cTransformation::LoadFromXml(const TiXmlNode* node) {
  if (!node) return;
  if (const TiXmlNode* e = XmlFindPath(node, "position")) {
    XmlGetFloat(e, "x", m_position.x);
    XmlGetFloat(e, "y", m_position.y);
  }
  if (const TiXmlNode* e = XmlFindPath(node, "scale")) {
    float both = 0;
    // A uniform xy wins: separate x and y are then not read.
    if (XmlGetFloat(e, "xy", both)) {
      m_scale = {both, both};
    } else {
      XmlGetFloat(e, "x", m_scale.x);
      XmlGetFloat(e, "y", m_scale.y);
    }
  }
  if (const TiXmlNode* e = XmlFindPath(node, "rotation")) XmlGetFloat(e, "angle", m_rotation);
  if (const TiXmlNode* e = XmlFindPath(node, "pivot")) {
    XmlGetFloat(e, "x", m_pivot.x);
    XmlGetFloat(e, "y", m_pivot.y);
  }
  if (const TiXmlNode* e = XmlFindPath(node, "opacity")) {
    float opacity = m_opacity;
    // Goes through SetOpacity so that a value from the file is clamped to 0..1.
    if (XmlGetFloat(e, "x", opacity)) SetOpacity(opacity);
  }
  m_matrixValid = false;
}

void cTransformation::SetOpacity(float value) {
  // The negated test is what catches NaN: value <= 0 would be false for it and let it through.
  if (!(value > 0.0f))
    value = 0.0f;  // also NaN
  else if (value > 1.0f)
    value = 1.0f;
  m_opacity = value;
}

// The current value in the units of the controller's keys: scale 1.5 reads as 150, opacity 0.25 as
// 25, rotation stays in degrees. Channels with a single number leave y at 0.
TVec2 cTransformation::ChannelValue(int channel) const {
  switch (channel) {
    case eChannelPivot: return m_pivot;
    case eChannelPosition: return m_position;
    case eChannelScale: return m_scale * 100.0f;
    case eChannelRotation: return {m_rotation, 0};
    case eChannelOpacity: return {m_opacity * 100.0f, 0};
  }
  return {0, 0};
}

// Copies the values only: this transform keeps its own controller, and the other's is not shared.
void cTransformation::CopyFrom(const cTransformation& other) {
  m_pivot = other.m_pivot;
  m_position = other.m_position;
  m_scale = other.m_scale;
  m_rotation = other.m_rotation;
  SetOpacity(other.m_opacity);
  m_matrixValid = false;
}

void cTransformation::Reset() {
  m_pivot = {0, 0};
  m_position = {0, 0};
  m_scale = {1, 1};
  m_rotation = 0;
  m_opacity = 1;
  m_matrixValid = false;
  if (m_controller) m_controller->Release();
  m_controller = nullptr;
}

void cTransformation::ReleaseController() {
  if (m_controller) m_controller->Release();
  m_controller = nullptr;
  m_controllerActive = false;
}

// Takes over the caller's hold on controller, which this object releases later. Passing null just
// detaches the current one.
void cTransformation::AttachController(cTransformationController* controller, bool relative) {
  ReleaseController();
  if (!controller) return;
  // An absolute controller starts from 0. A relative one keeps the time it already has, which lets
  // LoadState resume it partway.
  if (!relative) controller->SetTime(0);
  controller->SetTarget(this);
  if (relative) {
    controller->SetAppend(true);
    controller->SubtractFromTarget(this);
    controller->AddTargetToKeys();
  }
  // A step of zero applies the controller's values at once, so the opacity tested below is already
  // the animated one.
  controller->Update(0);
  m_controller = controller;
  m_controllerActive = m_opacity > 0;
}

// Moves one channel to value, or by value when relative; without a positive duration the field is
// written directly. Scale and opacity are given in percent. For example, opacity 0.5 with a
// relative value of 25 over 2 seconds gives the keys 50 at time 0 and 75 at time 2.
void cTransformation::AnimateChannel(int channel, float duration, bool relative, bool spline,
                                     bool reverse, TVec2 value) {
  if (channel < 0 || channel >= eChannelCount) {
    pfWriteDbg("AnimateChannel: channel %d not in 0..4, nothing animated\n", channel);
    return;
  }
  if (duration > 0 && !m_controller) {
    cTransformationController* c = cTransformationController::Create();
    c->SetTime(0);
    c->SetTarget(this);
    c->Update(0);
    m_controller = c;
    m_controllerActive = m_opacity > 0;
  }
  if (m_controller) {
    // Time, loop, pause, spline, reverse and append belong to the whole controller, so setting
    // them here reaches the other channels too; only the keys are cleared per channel.
    m_controller->SetTime(0);
    m_controller->SetLoop(false);
    m_controller->SetPaused(false);
    m_controller->ClearChannel(channel);
    m_controller->SetSpline(spline);
    m_controller->SetReverse(reverse);
    m_controller->SetAppend(relative);
    // If the cleared channel was the last one with keys, an instant change leaves nothing to play
    // and the controller is dropped.
    if (duration == 0 && m_controller->IsEmpty()) ReleaseController();
  }

  TVec2 v = value;
  // When this is true m_controller is not null: a positive duration created one above if needed,
  // and the release just before needs a duration of 0.
  const bool animate = duration > 0;
  switch (channel) {
    case eChannelPivot:
    case eChannelPosition: {
      TVec2& field = channel == eChannelPivot ? m_pivot : m_position;
      if (relative) v += field;
      if (animate)
        m_controller->AddKey(channel, 0, field.x, field.y);
      else {
        field = v;
        m_matrixValid = false;
      }
      break;
    }
    case eChannelScale:
      if (relative) v += m_scale * 100.0f;
      if (animate)
        m_controller->AddKey(channel, 0, m_scale.x * 100.0f, m_scale.y * 100.0f);
      else
        SetScale(v * 0.01f);
      break;
    case eChannelRotation:
      if (relative) v.x += m_rotation;
      if (animate)
        m_controller->AddKey(channel, 0, m_rotation, 0);
      else
        SetRotation(v.x);
      break;
    case eChannelOpacity:
      if (relative) v.x += m_opacity * 100.0f;
      if (animate) {
        m_controller->AddKey(channel, 0, m_opacity * 100.0f, 0);
        // A fade in starts at opacity 0 and still needs a running controller, so the end value
        // counts as well; a fade from 0 to 0 stays inactive.
        m_controllerActive = m_opacity > 0 || v.x > 0;
      } else {
        SetOpacity(v.x * 0.01f);
      }
      break;
  }
  // The end key for whichever channel was chosen; its case has already placed the start key at
  // time 0 from the current field.
  if (animate) m_controller->AddKey(channel, duration, v.x, v.y);
}

// Plays a series of keys on one channel, starting from its current value at time 0. The keys hold
// absolute values in the controller's units, so percent for scale and opacity.
void cTransformation::AnimateChannelKeys(int channel, const std::vector<stKeyframe>& keys) {
  if (channel < 0 || channel >= eChannelCount) {
    pfWriteDbg("AnimateChannelKeys: channel %d not in 0..4, nothing animated\n", channel);
    return;
  }
  if (!m_controller) {
    cTransformationController* c = cTransformationController::Create();
    c->SetTime(0);
    c->SetTarget(this);
    c->Update(0);
    m_controller = c;
    m_controllerActive = m_opacity > 0;
  }
  // A single key is a plain move. AnimateChannel also covers a key at time 0, writing the field
  // directly and dropping the controller if it has no keys left.
  if (keys.size() == 1) {
    AnimateChannel(channel, keys[0].time, false, false, false, {keys[0].x, keys[0].y});
    return;
  }
  m_controller->SetTime(0);
  m_controller->SetLoop(false);
  m_controller->SetPaused(false);
  m_controller->ClearChannel(channel);
  m_controller->SetSpline(false);
  m_controller->SetReverse(false);
  const TVec2 now = ChannelValue(channel);
  m_controller->AddKey(channel, 0, now.x, now.y);
  for (const auto& k : keys) m_controller->AddKey(channel, k.time, k.x, k.y);
}

// ---- saved state ----

void cTransformation::SaveState(cPropertyBag* bag, const std::string& prefix) {
  if (!bag) return;
  bag->SetFloat(prefix + ".pivot_x", m_pivot.x);
  bag->SetFloat(prefix + ".pivot_y", m_pivot.y);
  bag->SetFloat(prefix + ".position_x", m_position.x);
  bag->SetFloat(prefix + ".position_y", m_position.y);
  bag->SetFloat(prefix + ".scale_x", m_scale.x);
  bag->SetFloat(prefix + ".scale_y", m_scale.y);
  bag->SetFloat(prefix + ".rotation", m_rotation);
  bag->SetFloat(prefix + ".opacity", m_opacity);
  // Load needs both the source and the id to find a controller again, so one lacking either is
  // left to SaveControllerState.
  const bool fromFile =
      m_controller && !m_controller->GetSource().empty() && !m_controller->GetId().empty();
  bag->SetBool(prefix + ".has_controller", fromFile);
  if (!fromFile) return;
  bag->SetString(prefix + ".controller_source", m_controller->GetSource());
  bag->SetString(prefix + ".controller_id", m_controller->GetId());
  bag->SetBool(prefix + ".controller_loop", m_controller->GetLoop());
  bag->SetFloat(prefix + ".controller_time", m_controller->GetTime());
  bag->SetFloat(prefix + ".controller_speed", m_controller->GetSpeed());
  bag->SetBool(prefix + ".controller_paused", m_controller->GetPaused());
  bag->SetBool(prefix + ".controller_append", m_controller->GetAppend());
}

namespace {

void ReadTransformValues(cPropertyBag* bag, const std::string& prefix, TVec2& pivot,
                         TVec2& position, TVec2& scale, float& rotation, float& opacity) {
  bag->GetFloat(prefix + ".pivot_x", pivot.x);
  bag->GetFloat(prefix + ".pivot_y", pivot.y);
  bag->GetFloat(prefix + ".position_x", position.x);
  bag->GetFloat(prefix + ".position_y", position.y);
  bag->GetFloat(prefix + ".scale_x", scale.x);
  bag->GetFloat(prefix + ".scale_y", scale.y);
  bag->GetFloat(prefix + ".rotation", rotation);
  // Stored as saved, unclamped.
  bag->GetFloat(prefix + ".opacity", opacity);
}

}  // namespace

void cTransformation::LoadState(cPropertyBag* bag, const std::string& prefix) {
  if (!bag) return;
  bool has = false;
  bag->GetBool(prefix + ".has_controller", has);
  if (has) {
    std::string source, id;
    float time = 0, speed = 1.0f;
    bool loop = false, paused = false, append = false;
    bag->GetBool(prefix + ".controller_append", append);
    // The relative attach below works from this object's current fields, so with append the saved
    // values must be in place before it. Without append they are read last instead.
    if (append)
      ReadTransformValues(bag, prefix, m_pivot, m_position, m_scale, m_rotation, m_opacity);
    bag->GetString(prefix + ".controller_source", source);
    bag->GetString(prefix + ".controller_id", id);
    bag->GetBool(prefix + ".controller_loop", loop);
    bag->GetFloat(prefix + ".controller_time", time);
    bag->GetFloat(prefix + ".controller_speed", speed);
    bag->GetBool(prefix + ".controller_paused", paused);
    if (cTransformationController* c = cTransformationController::Load(source, id)) {
      // Attached before the settings are restored, because an absolute attach sets the time to 0
      // and would undo the saved one.
      if (!append) AttachController(c, false);
      c->SetSpeed(speed);
      c->SetLoop(loop);
      c->SetAppend(append);
      if (paused) {
        c->SetTime(time);
        c->Update(0);
        c->SetPaused(true);
      } else if (!loop) {
        c->SetTime(time);  // a looping, running controller starts again from 0
      }
      if (append) AttachController(c, true);
    }
    // Returning here keeps the saved values from being read a second time over what the attach has
    // changed.
    if (append) {
      m_matrixValid = false;
      return;
    }
  }
  // After the controller's first update, so the saved values win over what it applied.
  ReadTransformValues(bag, prefix, m_pivot, m_position, m_scale, m_rotation, m_opacity);
  m_matrixValid = false;
}

// Saves, per channel, the time left until its last key and where that key leads. Keys in between
// are not kept, so a restored channel runs in one move from its current value to the end. With the
// last key at 3 seconds and the controller at 1, the saved time is 2.
void cTransformation::SaveControllerState(cPropertyBag* bag, const std::string& prefix) {
  if (!bag || !m_controller) return;
  const cTransformationController& c = *m_controller;
  for (int ch = 0; ch < eChannelCount; ++ch) {
    const int n = c.GetKeyCount(ch);
    if (n == 0) continue;
    float x = 0, y = 0, t = 0;
    c.GetKey(ch, n - 1, x, y, t);
    const float remaining = t - c.GetTime();
    // A channel that has reached its last key writes nothing, and LoadControllerState skips a
    // channel without a saved time.
    if (!(remaining > 0)) continue;
    const std::string key = prefix + kCustomControllerKeys[ch];
    bag->SetFloat(key + ".time", remaining);
    bag->SetBool(key + ".spline", c.GetSpline());
    bag->SetBool(key + ".append", c.GetAppend());
    if (c.GetAppend()) {
      float x0 = 0, y0 = 0, t0 = 0;
      c.GetKey(ch, 0, x0, y0, t0);
      // The share of this channel's own offset still to come. Channels of one controller
      // differ in length, so the controller's duration would cut a shorter one short.
      const float f = t > 0 ? remaining / t : 1.0f;
      // With keys 100 at time 0 and 160 at time 4, saved at time 3, the remaining share is 0.25
      // and the saved offset is 15, to be replayed over 1 second.
      x = (x - x0) * f;
      y = (y - y0) * f;
    }
    bag->SetFloat(key + ".x", x);
    bag->SetFloat(key + ".y", y);
  }
}

// Needs the transform's fields restored first, since AnimateChannel starts each move from the
// current value and adds appended offsets to it. The channels share one controller: every call
// sets its time back to 0 but clears only its own channel, so those restored earlier keep their
// keys.
void cTransformation::LoadControllerState(cPropertyBag* bag, const std::string& prefix) {
  if (!bag) return;
  for (int ch = 0; ch < eChannelCount; ++ch) {
    const std::string key = prefix + kCustomControllerKeys[ch];
    float time = 0, x = 0, y = 0;
    bool spline = false, append = false;
    if (!bag->GetFloat(key + ".time", time) || !(time > 0)) continue;
    bag->GetFloat(key + ".x", x);
    bag->GetFloat(key + ".y", y);
    bag->GetBool(key + ".spline", spline);
    bag->GetBool(key + ".append", append);
    AnimateChannel(ch, time, append, spline, false, {x, y});
  }
}

// Changes the pivot of an unrotated transform without moving what is drawn, by shifting the
// position by the pivot's move times the scale. Going from pivot (0, 0) to (10, 0) at scale 2
// turns position (100, 50) into (120, 50), and the point (10, 0) lands on (120, 50) before and
// after.
void MovePivot(cTransformation* t, const TVec2& newPivot) {
  if (!t) return;
  const TVec2 pivot = t->GetPivot(), scale = t->GetScale(), pos = t->GetPosition();
  t->SetPosition({pos.x + (newPivot.x - pivot.x) * scale.x,
                  pos.y + (newPivot.y - pivot.y) * scale.y});
  t->SetPivot(newPivot);
}
