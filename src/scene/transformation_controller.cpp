#include "scene/transformation_controller.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/framework/debug.h"
#include "scene/transformation.h"
#include "xml/xml_helpers.h"

using RO50::TVec2;

namespace {

const char* const kChannelNames[eChannelCount] = {"AnchorPoint", "Position", "Scale", "Rotation",
                                                  "Opacity"};

// Cleared controllers waiting to be handed out again; taken from the front, refilled at the
// back. The pool owns them.
std::vector<std::unique_ptr<cTransformationController>> gControllerPool;
// After shutdown released controllers are deleted instead of pooled.
bool gControllerPoolClosed = false;

// Controller files, read once per file name (exact string) and kept for the whole run; a
// file that failed to load stays here too, so it is not tried again.
struct stCachedDocument {
  stXmlDocument doc;
  stCachedDocument() = default;
  stCachedDocument(const stCachedDocument&) = delete;
  stCachedDocument& operator=(const stCachedDocument&) = delete;
  ~stCachedDocument() { XmlReleaseDocument(doc); }
};
std::map<std::string, std::unique_ptr<stCachedDocument>> gControllerDocCache;

stXmlDocument& CachedDocument(const std::string& file) {
  auto it = gControllerDocCache.find(file);
  if (it == gControllerDocCache.end()) {
    auto entry = std::make_unique<stCachedDocument>();
    if (!XmlLoadDocument(entry->doc, file))
      pfWriteDbg("Controller file '%s' could not be loaded\n", file.c_str());
    it = gControllerDocCache.emplace(file, std::move(entry)).first;
  }
  return it->second->doc;
}

bool ValidChannel(int channel) { return channel >= 0 && channel < eChannelCount; }

}  // namespace

const char* TransformChannelName(int channel) {
  return ValidChannel(channel) ? kChannelNames[channel] : "";
}

bool TransformChannelFromName(const std::string& name, enTransformChannel& channel) {
  for (int c = 0; c < eChannelCount; ++c)
    if (name == kChannelNames[c]) {
      channel = enTransformChannel(c);
      return true;
    }
  return false;
}

TVec2 EvaluateSpline(const std::vector<TVec2>& points, float g, float s) {
  const int n = int(points.size());
  if (n == 0 || !(g > 0)) return {0, 0};
  const float b = std::trunc(s / g);
  const int bi = int(b);
  auto at = [&](int i) { return points[std::clamp(i, 0, n - 1)]; };
  const TVec2 p0 = at(bi - 1), p1 = at(bi), p2 = at(bi + 1), p3 = at(bi + 2);
  const float u = (s - b * g) / g;
  const float u2 = u * u, u3 = u2 * u;
  const float w0 = -u3 + 2 * u2 - u;
  const float w1 = 3 * u3 - 5 * u2 + 2;
  const float w2 = -3 * u3 + 4 * u2 + u;
  const float w3 = u3 - u2;
  return {0.5f * (w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x),
          0.5f * (w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y)};
}

// ---- pool ----

cTransformationController* cTransformationController::TakeFromPool() {
  if (gControllerPool.empty()) return new cTransformationController();
  cTransformationController* c = gControllerPool.front().release();
  gControllerPool.erase(gControllerPool.begin());
  return c;
}

cTransformationController* cTransformationController::Create() { return TakeFromPool(); }

void cTransformationController::Release() {
  const int was = m_useCount;
  --m_useCount;
  if (was != 1) return;
  if (gControllerPoolClosed) {
    delete this;
    return;
  }
  ClearForReuse();
  for (const auto& pooled : gControllerPool)
    if (pooled.get() == this) return;
  gControllerPool.emplace_back(this);
}

void cTransformationController::ClearForReuse() {
  m_source.clear();
  m_id.clear();
  m_time = 0;
  m_duration = 0;
  m_speed = 1.0f;
  m_loop = m_paused = m_reverse = m_append = m_spline = false;
  m_blendingMode = 0;
  m_target = nullptr;
  m_useCount = 1;
  for (auto& ch : m_channels) {
    ch.keys.clear();  // keeps the vector storage for reuse
    ch.splinePoints.clear();
    ch.keyIndex = 0;
    ch.segmentLength = 0;
  }
}

void cTransformationController::ShutdownPool() {
  gControllerDocCache.clear();
  gControllerPool.clear();
  gControllerPoolClosed = true;
}

size_t cTransformationController::PoolSize() { return gControllerPool.size(); }

size_t cTransformationController::CachedFileCount() { return gControllerDocCache.size(); }

void cTransformationController::PreloadFile(const std::string& file) { CachedDocument(file); }

cTransformationController* cTransformationController::Load(const std::string& file,
                                                           const std::string& id) {
  stXmlDocument& doc = CachedDocument(file);
  if (!doc.loaded) return nullptr;
  RO50::TiXmlNode* winner = nullptr;
  for (RO50::TiXmlNode* node = XmlFindPath(doc, "root/objects/object"); node;
       node = node->NextSibling()) {
    std::string nodeId;
    if (XmlGetString(node, "id", nodeId) && nodeId == id) {
      winner = node;
      break;
    }
  }
  if (!winner) {
    pfWriteDbg("Controller file '%s' has no object with id '%s'\n", file.c_str(), id.c_str());
    return nullptr;
  }
  cTransformationController* c = TakeFromPool();
  c->ParseFrom(winner);
  c->m_source = file;
  c->m_id = id;
  return c;
}

void cTransformationController::ParseFrom(const TiXmlNode* object) {
  std::string blend;
  if (XmlGetString(object, "BlendingMode", blend))
    m_blendingMode = blend == "add" ? 2 : blend == "multiply" ? 4 : 0;
  const RO50::TiXmlNode* transform = XmlFindPath(object, "Transform");
  if (!transform) return;
  for (int c = 0; c < eChannelCount; ++c) {
    const RO50::TiXmlNode* element = XmlFindPath(transform, kChannelNames[c]);
    if (!element) continue;
    stControllerChannel& ch = m_channels[c];
    XmlForEachChild(element, "key", [&ch](RO50::TiXmlNode* key) {
      stControllerKey k;
      XmlGetFloat(key, "time", k.time);
      XmlGetFloat(key, "x", k.x);
      XmlGetFloat(key, "y", k.y);
      ch.keys.push_back(k);
      ch.splinePoints.emplace_back(k.x, k.y);
      ch.segmentLength = 1.0f / float(ch.splinePoints.size());
      return true;
    });
    ch.keyIndex = m_reverse && !ch.keys.empty() ? int(ch.keys.size()) - 1 : 0;
    if (!ch.keys.empty() && m_duration < ch.keys.back().time) m_duration = ch.keys.back().time;
  }
}

// ---- playing ----

bool cTransformationController::IsEmpty() const {
  for (const auto& ch : m_channels)
    if (!ch.keys.empty()) return false;
  return true;
}

void cTransformationController::SetTime(float t) {
  if (t > m_duration) {
    // A controller whose keys all lie at time 0 has nothing to wrap into: it holds time 0.
    m_time = m_duration > 0 ? t - m_duration * std::trunc(t / m_duration) : 0;
  } else {
    m_time = t < 0 ? 0 : t;
  }
  if (m_reverse) m_time = m_duration - m_time;
  SyncKeyIndices();
}

void cTransformationController::SyncKeyIndices() {
  for (auto& ch : m_channels) {
    ch.keyIndex = 0;
    const int n = int(ch.keys.size());
    for (int i = 1; i < n; ++i) {
      if (m_time > ch.keys[i].time) {
        ch.keyIndex = i;
        continue;
      }
      if (m_reverse) ch.keyIndex = i;
      break;
    }
  }
}

void cTransformationController::SetSpline(bool on) {
  if (m_spline == on) return;
  m_spline = on;
  if (!on) return;
  for (auto& ch : m_channels) {
    if (ch.keys.empty()) continue;
    ch.splinePoints.clear();
    for (const auto& k : ch.keys) ch.splinePoints.emplace_back(k.x, k.y);
    ch.segmentLength = 1.0f / float(ch.splinePoints.size());
  }
}

void cTransformationController::SetReverse(bool on) {
  if (m_reverse == on) return;
  m_reverse = on;
  for (auto& ch : m_channels) {
    const int n = int(ch.keys.size());
    if (n > 1) ch.keyIndex = on ? n - 1 : 0;
  }
}

TVec2 cTransformationController::ValueAt(int channel) {
  if (!ValidChannel(channel)) return {0, 0};
  stControllerChannel& ch = m_channels[channel];
  const int n = int(ch.keys.size());
  if (n == 0) return {0, 0};
  int k = std::clamp(ch.keyIndex, 0, n - 1);
  int i;
  bool between;
  if (!m_reverse) {
    i = k + 1;
    while (i < n && m_time > ch.keys[i].time) {
      k = i;
      ++i;
    }
    between = !(ch.keys[k].time > m_time || i == n);
  } else {
    i = k - 1;
    while (i >= 0 && m_time < ch.keys[i].time) {
      k = i;
      --i;
    }
    between = !(ch.keys[k].time < m_time || i < 0);
  }
  ch.keyIndex = k;
  const stControllerKey& a = ch.keys[k];
  if (!between) return {a.x, a.y};
  const stControllerKey& b = ch.keys[i];
  // Two keys at the same time: the time sits exactly on both, and the key further along in
  // the direction of play wins (no division by a zero span).
  if (b.time == a.time) return {b.x, b.y};
  const float u = (m_time - a.time) / (b.time - a.time);
  if (m_spline && m_duration > 0 && !ch.splinePoints.empty()) {
    const float sa = a.time / m_duration, sb = b.time / m_duration;
    return EvaluateSpline(ch.splinePoints, ch.segmentLength, sa + (sb - sa) * u);
  }
  return {a.x + (b.x - a.x) * u, a.y + (b.y - a.y) * u};
}

void cTransformationController::Apply() {
  if (!m_target) return;
  static const int kOrder[eChannelCount] = {eChannelOpacity, eChannelPivot, eChannelPosition,
                                            eChannelScale, eChannelRotation};
  for (int c : kOrder) {
    if (m_channels[c].keys.empty()) continue;
    const TVec2 v = ValueAt(c);
    switch (c) {
      case eChannelOpacity: m_target->SetOpacity(v.x * 0.01f); break;
      case eChannelPivot: m_target->SetPivot(v); break;
      case eChannelPosition: m_target->SetPosition(v); break;
      case eChannelScale: m_target->SetScale({v.x * 0.01f, v.y * 0.01f}); break;
      case eChannelRotation: m_target->SetRotation(v.x); break;
    }
  }
}

bool cTransformationController::Update(float dt) {
  const bool notEnded = m_reverse ? m_time >= 0 : m_time <= m_duration;
  if (m_paused || IsEmpty() || !notEnded) return !IsFinished();

  bool running = true;
  if (m_reverse)
    m_time -= dt * m_speed;
  else
    m_time += dt * m_speed;

  if (IsFinished()) {
    if (m_loop) {
      if (!(m_duration > 0)) {
        m_time = 0;  // every key at time 0: hold it instead of dividing by the duration
      } else if (!m_reverse) {
        m_time = m_time - std::trunc(m_time / m_duration) * m_duration;
      } else {
        // Add whole durations until the time is back in range: one step longer than the
        // animation must not end a looping controller.
        m_time += m_duration * std::ceil(-m_time / m_duration);
        if (m_time < 0) m_time = 0;
      }
      SyncKeyIndices();
    } else {
      m_time = m_reverse ? 0 : m_duration;
      running = false;
    }
  }

  Apply();

  if (running) return true;
  m_time = m_reverse ? -1.0f : m_duration + 1.0f;
  return false;
}

// ---- keys ----

void cTransformationController::AddKey(int channel, float time, float x, float y) {
  if (!ValidChannel(channel)) return;
  stControllerChannel& ch = m_channels[channel];
  auto pos = std::find_if(ch.keys.begin(), ch.keys.end(),
                          [time](const stControllerKey& k) { return k.time >= time; });
  ch.keys.insert(pos, stControllerKey{time, x, y});
  ch.keyIndex = 0;
  ch.splinePoints.emplace_back(x, y);
  ch.segmentLength = 1.0f / float(ch.splinePoints.size());
  if (time > m_duration) m_duration = time;
}

void cTransformationController::ClearChannel(int channel) {
  if (!ValidChannel(channel)) return;
  stControllerChannel& ch = m_channels[channel];
  ch.keys.clear();
  ch.splinePoints.clear();
  ch.keyIndex = 0;
  ch.segmentLength = 0;
}

int cTransformationController::GetKeyCount(int channel) const {
  return ValidChannel(channel) ? int(m_channels[channel].keys.size()) : 0;
}

void cTransformationController::GetKey(int channel, int i, float& x, float& y,
                                       float& time) const {
  if (!ValidChannel(channel) || i < 0) return;
  const stControllerChannel& ch = m_channels[channel];
  if (i < int(ch.keys.size())) {
    x = ch.keys[i].x;
    y = ch.keys[i].y;
    time = ch.keys[i].time;
  }
  if (m_spline && i < int(ch.splinePoints.size())) {
    x = ch.splinePoints[i].x;
    y = ch.splinePoints[i].y;
  }
}

void cTransformationController::AddTargetToKeys() {
  if (!m_target) return;
  for (int c = 0; c < eChannelCount; ++c) {
    stControllerChannel& ch = m_channels[c];
    if (ch.keys.empty()) continue;
    ch.splinePoints.clear();
    const TVec2 add = m_target->ChannelValue(c);
    const bool twoComponents = c == eChannelPivot || c == eChannelPosition || c == eChannelScale;
    for (auto& k : ch.keys) {
      k.x += add.x;
      if (twoComponents) k.y += add.y;
      if (m_spline) ch.splinePoints.emplace_back(k.x, k.y);
    }
    if (m_spline) ch.segmentLength = 1.0f / float(ch.splinePoints.size());
  }
}

void cTransformationController::SubtractFromTarget(cTransformation* target) {
  if (!target) return;
  static const int kOrder[eChannelCount] = {eChannelOpacity, eChannelPivot, eChannelPosition,
                                            eChannelScale, eChannelRotation};
  for (int c : kOrder) {
    if (m_channels[c].keys.empty()) continue;
    const TVec2 v = ValueAt(c);
    switch (c) {
      case eChannelOpacity: target->SetOpacity(target->GetOpacity() - v.x * 0.01f); break;
      case eChannelPivot: target->SetPivot(target->GetPivot() - v); break;
      case eChannelPosition: target->SetPosition(target->GetPosition() - v); break;
      case eChannelScale: {
        const TVec2 s = target->GetScale();
        target->SetScale({(s.x * 100.0f - v.x) * 0.01f, (s.y * 100.0f - v.y) * 0.01f});
        break;
      }
      case eChannelRotation: target->SetRotation(target->GetRotation() - v.x); break;
    }
  }
  target->InvalidateMatrix();
}

// ---- operations for game code ----

void cTransformationController::SetPositionStartKey(float x, float y) {
  stControllerChannel& ch = m_channels[eChannelPosition];
  if (ch.keys.empty()) {
    AddKey(eChannelPosition, 0, x, y);
    return;
  }
  ch.keys.front().x = x;
  ch.keys.front().y = y;
}

void cTransformationController::SetPositionEndKey(float x, float y) {
  stControllerChannel& ch = m_channels[eChannelPosition];
  if (ch.keys.empty()) return;
  ch.keys.back().x = x;
  ch.keys.back().y = y;
  if (m_spline && !ch.splinePoints.empty()) ch.splinePoints.back() = TVec2(x, y);
}

void cTransformationController::MultiplyScaleKeys(float factor) {
  stControllerChannel& ch = m_channels[eChannelScale];
  for (size_t i = 0; i < ch.keys.size(); ++i) {
    ch.keys[i].x *= factor;
    ch.keys[i].y *= factor;
    if (m_spline && i < ch.splinePoints.size()) ch.splinePoints[i] *= factor;
  }
}

TVec2 cTransformationController::GetRemainingPositionDelta() const {
  const stControllerChannel& ch = m_channels[eChannelPosition];
  if (ch.keys.empty()) return {0, 0};
  const int k = std::clamp(ch.keyIndex, 0, int(ch.keys.size()) - 1);
  return {ch.keys.back().x - ch.keys[k].x, ch.keys.back().y - ch.keys[k].y};
}
