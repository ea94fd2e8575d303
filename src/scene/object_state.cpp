// cObject: the saved-game keys. Their names and value sizes are part of the save format.
#include <cstdint>
#include <cstdio>

#include "app/application.h"
#include "app/property_bag.h"
#include "app/saved_layout.h"
#include "media/sound.h"
#include "media/sound_manager.h"
#include "platform/framework/str.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {


// Keys nest by object name: an object "door" under the path "hall" gets "hall::door", and its
// field becomes "hall::door.visible". A root has an empty path and starts with its bare name.
std::string Prefix(const std::string& path, const std::string& name) {
  return path.empty() ? name : path + "::" + name;
}

// "%s:%02d" without a length limit.
std::string Indexed(const std::string& prefix, const char* what, size_t i) {
  // "%02d" sets a minimum width, not a limit: 3 gives "03" and 123 gives "123". 24 bytes hold the
  // longest int with its sign and the terminator.
  char digits[24];
  snprintf(digits, sizeof digits, "%02d", int(i));
  return prefix + ":" + what + digits;
}

}  // namespace

// Declares the type of each saved key, and for some its range, with "*" in place of the object's
// path. The suffixes have to match those written by SaveState and read by LoadState, so a field
// added there needs its line here too.
void cObject::DescribeSavedFields(cSavedLayout& layout) {
  // Just below the largest finite float, so the fade times are bounded in practice only by zero
  // from below.
  constexpr float kLongest = 3.4e38f;
  // cTransformation: the matrix's parts, and a controller from a file.
  for (const char* f : {"*.pivot_x", "*.pivot_y", "*.position_x", "*.position_y", "*.scale_x",
                        "*.scale_y", "*.rotation", "*.controller_time", "*.controller_speed"})
    layout.Float(f);
  layout.Float("*.opacity", 0, 1);
  for (const char* f : {"*.has_controller", "*.controller_loop", "*.controller_paused",
                        "*.controller_append"})
    layout.Bool(f);
  layout.Text("*.controller_source").Text("*.controller_id");
  // The keys of a controller of its own, per channel.
  layout.Float("*.x").Float("*.y").Bool("*.spline").Bool("*.append");
  // cObject.
  for (const char* f : {"*.visible", "*.enabled", "*.pickable", "*.picked", "*.tool",
                        "*.gears_sound", "*.custom_controller", "*.th_loop"})
    layout.Bool(f);
  layout.Text("*.cursor").Text("*.th_source").Text("*.source");
  // An edit box's final text.
  layout.Text("*.typed");
  layout.Float("*.fade_max_time", 0, kLongest).Float("*.fade_curr_time", 0, kLongest);
  for (const char* f : {"*.timer_duration", "*.timer_period", "*.timer_period_time",
                        "*.th_time"})
    layout.Float(f);
  layout.Int("*.hint_priority", INT32_MIN, INT32_MAX).Int("*.id", INT32_MIN, INT32_MAX);
  layout.Int("*.sounds_cnt", 0, INT32_MAX);
  // cGraphics; "time" is also a controller channel's.
  for (const char* f : {"*.unloaded", "*.play", "*.active", "*.ended", "*.appear_mask"})
    layout.Bool(f);
  for (const char* f : {"*.u_direction", "*.v_direction", "*.u_offset", "*.v_offset",
                        "*.time", "*.appear_mask_time"})
    layout.Float(f);
  layout.Int("*.color", INT32_MIN, INT32_MAX).Int("*.type", INT32_MIN, INT32_MAX);
}

// Writes this object's fields under its own path, then hands that path to the children as their
// prefix. A null bag makes the whole call do nothing.
void cObject::SaveState(cPropertyBag* bag, const std::string& path) {
  if (!bag) return;
  const std::string p = Prefix(path, m_name);
  // LoadState skips the transformation on the same condition; the two tests have to stay alike.
  if (!m_backRenderTarget) cTransformation::SaveState(bag, p);
  bag->SetBool(p + ".visible", m_visible);
  bag->SetBool(p + ".enabled", m_enabled);
  bag->SetBool(p + ".pickable", m_pickable);
  bag->SetBool(p + ".picked", m_picked);
  bag->SetBool(p + ".tool", m_tool);
  bag->SetString(p + ".cursor", m_cursor);
  bag->SetFloat(p + ".fade_max_time", m_fadeMaxTime);
  bag->SetFloat(p + ".fade_curr_time", m_fadeCurrentTime);
  bag->SetFloat(p + ".timer_duration", m_timerDuration);
  bag->SetFloat(p + ".timer_period", m_timerPeriod);
  bag->SetFloat(p + ".timer_period_time", m_timerPeriodTime);
  bag->SetInt(p + ".hint_priority", m_hintPriority);
  bag->SetInt(p + ".id", m_id);
  bag->SetBool(p + ".gears_sound", m_gearsSound);
  // A controller lacking a source or an id can't be found again by that pair, so its contents are
  // saved instead. The flag tells LoadState to read them.
  if (m_controller && (m_controller->GetSource().empty() || m_controller->GetId().empty())) {
    bag->SetBool(p + ".custom_controller", true);
    SaveControllerState(bag, p);
  }
  if (m_boneAnimation) {
    bag->SetString(p + ".th_source", m_boneAnimation->GetSource());
    bag->SetFloat(p + ".th_time", m_boneAnimation->GetTime());
    bag->SetBool(p + ".th_loop", m_boneAnimation->GetLoop());
  }
  // Graphics are keyed by position, not by name ("hall:00", "hall:01"), so a changed order in the
  // list gives saved values to other graphics.
  for (size_t i = 0; i < m_graphics.size(); ++i) m_graphics[i]->SaveState(bag, Indexed(p, "", i));
  cSoundManager* sounds = gApplication->soundManager;
  if (sounds && sounds->GetSaveSounds()) {
    // Sounds that have ended or been asked to stop are left out, and the numbers run on without
    // gaps: of three sounds with the second ended, the keys are sound_00 and sound_01 and the
    // count is 2.
    int saved = 0;
    for (cSound* s : m_sounds)
      if (s->IsChannelPlaying() || (!s->GetInstance() && !s->IsStopRequested()))
        bag->SetString(Indexed(p, "sound_", size_t(saved++)) + ".source", s->GetId());
    bag->SetInt(p + ".sounds_cnt", saved);
  }
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i]->m_savingEnabled) m_children[i]->SaveState(bag, p);
}

// Values go straight into the members, not through SetVisible or SetEnabled, so restoring these
// flags raises no show or enable event and puts no modal window on the stack;
// PushVisibleModalChildren does the latter.
void cObject::LoadState(cPropertyBag* bag, const std::string& path) {
  if (!bag) return;
  const std::string p = Prefix(path, m_name);
  if (!m_backRenderTarget) cTransformation::LoadState(bag, p);
  bag->GetBool(p + ".visible", m_visible);
  bag->GetBool(p + ".enabled", m_enabled);
  bag->GetBool(p + ".pickable", m_pickable);
  bag->GetBool(p + ".picked", m_picked);
  bag->GetBool(p + ".tool", m_tool);
  bag->GetString(p + ".cursor", m_cursor);
  bag->GetFloat(p + ".timer_duration", m_timerDuration);
  bag->GetFloat(p + ".timer_period", m_timerPeriod);
  bag->GetFloat(p + ".timer_period_time", m_timerPeriodTime);
  bag->GetFloat(p + ".fade_max_time", m_fadeMaxTime);
  bag->GetFloat(p + ".fade_curr_time", m_fadeCurrentTime);
  bag->GetInt(p + ".hint_priority", m_hintPriority);
  bag->GetInt(p + ".id", m_id);
  bag->GetBool(p + ".gears_sound", m_gearsSound);
  // The transformation was not loaded for such an object, so a visible one is made fully opaque
  // here.
  if (m_backRenderTarget && m_visible) m_opacity = 1;
  bool custom = false;
  if (bag->GetBool(p + ".custom_controller", custom) && custom) LoadControllerState(bag, p);
  for (size_t i = 0; i < m_graphics.size(); ++i) {
    cGraphics* g = m_graphics[i];
    g->LoadState(bag, Indexed(p, "", i));
    // Runs once the controller and the graphic have both been restored; a graphic with a blend
    // mode of its own, other than 0, keeps it.
    if (m_controller && g->GetBlendMode() == 0) g->SetBlendMode(m_controller->GetBlendingMode());
  }
  std::string bone;
  if (bag->GetString(p + ".th_source", bone) && !bone.empty()) {
    bool loop = false;
    float time = 0;
    bag->GetBool(p + ".th_loop", loop);
    bag->GetFloat(p + ".th_time", time);
    // The animation has to be started before its time can be set, and the start may leave none,
    // hence the check.
    StartBoneAnimation(bone, loop, false, 1.0f);
    if (m_boneAnimation) m_boneAnimation->SetTime(time);
  }
  if (gApplication->soundManager) {
    // Sounds are not started here, their names are only queued. A count left at zero queues
    // nothing.
    int32_t count = 0;
    bag->GetInt(p + ".sounds_cnt", count);
    for (int32_t k = 0; k < count; ++k) {
      std::string name;
      if (bag->GetString(Indexed(p, "sound_", size_t(k)) + ".source", name))
        m_pendingSounds.push_back(name);
    }
  }
  // The size is read at every step: a derived loader may change the children.
  for (size_t i = 0; i < m_children.size(); ++i)
    if (m_children[i]->m_savingEnabled) m_children[i]->LoadState(bag, p);
}
