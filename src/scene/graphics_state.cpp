// cGraphics: the saved-game keys. Their names and value sizes are part of the save format.
#include "app/property_bag.h"
#include "media/particle_effect.h"
#include "media/video_stream.h"
#include "scene/appear_mask_effect.h"
#include "scene/graphics.h"

// Writes the changeable state of a graphics into a property bag and reads it back, each value
// under the prefix plus a fixed key. Some keys depend on the type: ".time" is the position of an
// animation, a particle effect or a video, and ".type" holds an animation's reverse setting.
// Saving asks the live effect or stream where it can and otherwise uses the remembered members.
// LoadState expects the element to have been read already, and the particle and video values it
// restores take effect at the next LoadResources.
void cGraphics::SaveState(cPropertyBag* bag, const std::string& prefix) {
  if (!bag) return;
  if (m_unloaded) {
    bag->SetBool(prefix + ".unloaded", true);
    return;
  }
  cTransformation::SaveState(bag, prefix);
  bag->SetBool(prefix + ".visible", m_visible);
  bag->SetBool(prefix + ".enabled", m_enabled);
  bag->SetBool(prefix + ".unloaded", false);
  bag->SetFloat(prefix + ".fade_max_time", m_fadeMaxTime);
  bag->SetFloat(prefix + ".fade_curr_time", m_fadeCurrentTime);
  bag->SetFloat(prefix + ".u_direction", m_uvDirection.x);
  bag->SetFloat(prefix + ".v_direction", m_uvDirection.y);
  // A controller that has both a source and an id writes nothing here.
  if (m_controller && (m_controller->GetSource().empty() || m_controller->GetId().empty())) {
    bag->SetBool(prefix + ".custom_controller", true);
    SaveControllerState(bag, prefix);
  }
  // A zero offset is not written, and LoadState then keeps the offset it finds.
  if (m_uvOffset.x != 0) bag->SetFloat(prefix + ".u_offset", m_uvOffset.x);
  if (m_uvOffset.y != 0) bag->SetFloat(prefix + ".v_offset", m_uvOffset.y);
  // Packed to 8 bits per channel, so fine differences are rounded away. The cast keeps the bits:
  // opaque white is saved as -1.
  const RO50::TColor32 color(m_sprite.color);
  bag->SetInt(prefix + ".color", int32_t(color.argb));
  const stGraphicsExtra& x = ExtraOrNone();
  if (m_type == eGraphicsAnimation) {
    bag->SetFloat(prefix + ".time", x.animation.time);
    bag->SetBool(prefix + ".play", x.animation.playing);
    bag->SetInt(prefix + ".type", x.animation.reverse);
  } else if (m_type == eGraphicsParticles && !m_glint) {
    bag->SetBool(prefix + ".active", x.particles ? x.particles->IsActive() : m_play);
    bag->SetFloat(prefix + ".time", x.particles ? x.particles->GetTime() : m_startTime);
  } else if (m_type == eGraphicsVideo) {
    const bool valid = x.colorStream && x.colorStream->IsPlaying();
    // A stream that is no longer playing gives no usable time, so the remembered start time is
    // saved instead.
    bag->SetFloat(prefix + ".time", valid ? x.colorStream->GetTime() : m_startTime);
    bag->SetBool(prefix + ".play", x.colorStream ? !x.colorStream->IsPaused() : m_play);
    // Unloaded, the streams are closed and tell nothing: the graphics remembers the end.
    bag->SetBool(prefix + ".ended",
            x.colorStream && m_loaded ? !x.colorStream->IsPlaying() : m_ended);
  }
  if (x.appearMask) {
    bag->SetBool(prefix + ".appear_mask", true);
    bag->SetFloat(prefix + ".appear_mask_time", x.appearMask->elapsed);
  }
}

void cGraphics::LoadState(cPropertyBag* bag, const std::string& prefix) {
  if (!bag) return;
  bool unloaded = false;
  // A missing key counts as not unloaded.
  bag->GetBool(prefix + ".unloaded", unloaded);
  if (unloaded) {
    // From here on LoadResources refuses to work, so the graphics is also hidden and disabled, and
    // its decoders and particles are freed at once.
    m_unloaded = true;
    if (m_visible) {
      m_visible = false;
      m_opacity = 0;
      m_fadeMaxTime = m_fadeCurrentTime = 0;
    }
    m_enabled = false;
    if (m_extra) {
      for (cVideoStream* s : {m_extra->colorStream.get(), m_extra->alphaStream.get()})
        if (s) {
          s->FreeDecoder();
          s->Close();
        }
      m_extra->particles.reset();
    }
    return;
  }
  cTransformation::LoadState(bag, prefix);
  bool custom = false;
  if (bag->GetBool(prefix + ".custom_controller", custom) && custom)
    LoadControllerState(bag, prefix);
  // Follows the controller restore, because the blend mode comes from whichever controller is now
  // in place.
  if (m_controller) m_sprite.blend = m_controller->GetBlendingMode();
  bag->GetBool(prefix + ".visible", m_visible);
  bag->GetBool(prefix + ".enabled", m_enabled);
  bag->GetFloat(prefix + ".fade_max_time", m_fadeMaxTime);
  bag->GetFloat(prefix + ".fade_curr_time", m_fadeCurrentTime);
  bag->GetFloat(prefix + ".u_direction", m_uvDirection.x);
  bag->GetFloat(prefix + ".v_direction", m_uvDirection.y);
  bag->GetFloat(prefix + ".u_offset", m_uvOffset.x);
  bag->GetFloat(prefix + ".v_offset", m_uvOffset.y);
  // The initial value is never applied, since the colour changes only when the key exists.
  int32_t color = int32_t(0xFFFFFFFFu);
  if (bag->GetInt(prefix + ".color", color))
    m_sprite.color = RO50::TColor32(uint32_t(color)).ToColor();
  if (m_type == eGraphicsAnimation) {
    stAnimationFrames& a = Extra().animation;
    bag->GetFloat(prefix + ".time", a.time);
    bag->GetBool(prefix + ".play", a.playing);
    bag->GetInt(prefix + ".type", a.reverse);
  } else if (m_type == eGraphicsParticles && !m_glint) {
    bag->GetBool(prefix + ".active", m_play);
    bag->GetFloat(prefix + ".time", m_startTime);
  } else if (m_type == eGraphicsVideo) {
    bag->GetFloat(prefix + ".time", m_startTime);
    bag->GetBool(prefix + ".play", m_play);
    bag->GetBool(prefix + ".ended", m_ended);
  }
  // The mask was started by LoadFromXml and is advanced by the whole saved time in one step.
  // SaveState writes no key once the mask is gone, so a missing key removes it.
  if (m_extra && m_extra->appearMask) {
    bool on = false;
    float time = 0;
    bag->GetBool(prefix + ".appear_mask", on);
    bag->GetFloat(prefix + ".appear_mask_time", time);
    if (on)
      m_extra->appearMask->Update(time);
    else
      m_extra->appearMask.reset();
  }
}
