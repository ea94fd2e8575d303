// cGraphics: the `graphics` element, the animation file, text settings, and loading and
// freeing of the content.
#include <algorithm>

#include "app/application.h"
#include "media/image_reloader.h"
#include "media/particle_effect.h"
#include "media/particles_manager.h"
#include "media/text_font.h"
#include "media/text_graphic.h"
#include "media/texture_atlas.h"
#include "media/video_stream.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/appear_mask_effect.h"
#include "scene/glint_registry.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

using RO50::TRect;
using RO50::TTexture;

namespace {

// The position of a name is the value LoadFromXml stores in m_type, so the order must match the
// eGraphics constants: "video" at position 3 gives m_type 3. Effect names are stored one higher
// ("grayscale" gives 1, "bloom" gives 3), which leaves 0 free for no effect.
const char* const kTypeNames[] = {"image", "animation", "particle_system", "video", "text"};
const char* const kEffectNames[] = {"grayscale", "blur", "bloom", "grayscale_blur"};

// Accepts the long and the short spelling, case-sensitive. Any other name falls back to normal
// blending without a message.
int BlendFromName(const std::string& s) {
  if (s == "subtractive" || s == "sub") return RO50::TEffect::kBlendSubtractive;
  if (s == "additive" || s == "add") return RO50::TEffect::kBlendAdditive;
  if (s == "multiplicative" || s == "mul") return RO50::TEffect::kBlendMultiplicative;
  return RO50::TEffect::kBlendNormal;
}

std::string Resolve(const std::string& path) { return SceneHost().ResolveLocationPath(path); }

}  // namespace

// Reads the settings and leaves most of the media to LoadResources. A missing attribute keeps the
// value the field already has, so the defaults are whatever was set before the call. The type has
// to be read before the source, because the source is interpreted by m_type.
void cGraphics::LoadFromXml(stXmlDocument*, TiXmlNode* e) {
  if (!e) return;
  XmlGetInt(e, "index", index);
  XmlGetString(e, "name", m_name);
  XmlGetBool(e, "enabled", m_enabled);
  XmlGetBool(e, "pick_mask", m_pickMask);
  XmlGetFloat(e, "u_direction", m_uvDirection.x);
  XmlGetFloat(e, "v_direction", m_uvDirection.y);
  // A pick mask is hidden unless the element says otherwise: with pick_mask set and no "visible"
  // attribute, m_visible becomes false and the opacity below starts at 0.
  if (!XmlGetBool(e, "visible", m_visible) && m_pickMask) m_visible = false;
  XmlGetFloat(e, "animation_speed", m_animationSpeed);
  XmlGetBool(e, "inherit_transform", m_inheritTransform);
  m_opacity = m_visible ? 1.0f : 0.0f;
  XmlGetBool(e, "glint", m_glint);
  XmlGetBool(e, "glint_ho", m_glintHo);
  // glint_ho implies glint. The difference shows at the end of LoadResources, where only a glint
  // without it is stopped.
  if (m_glintHo) m_glint = true;
  if (m_glint) gGlintRegistry.AddPending(this);

  std::string text;
  if (XmlGetString(e, "type", text) && !text.empty()) {
    // An unknown type name ends up as an image, while a missing attribute leaves m_type as it was.
    m_type = eGraphicsImage;
    for (int i = 0; i < 5; ++i)
      if (text == kTypeNames[i]) m_type = i;
  }
  if (XmlGetString(e, "effect", text) && !text.empty())
    for (int i = 0; i < 4; ++i)
      if (text == kEffectNames[i]) m_effect = i + 1;

  if (XmlGetString(e, "source", text) && !text.empty()) {
    m_source = Resolve(text);
    switch (m_type) {
      case eGraphicsImage:
        // A picture packed into an atlas is replaced by the atlas picture and its area there. The
        // flag stops LoadResources from widening the rectangle to the whole texture later.
        if (std::string packed; gApplication->textureAtlas &&
            gApplication->textureAtlas->Resolve(m_source, packed, m_sprite.srcRect)) {
          m_source = packed;
          m_sprite.flags |= kSpriteFlagSourceRect;
        }
        break;
      case eGraphicsVideo:
        ReadVideoAttributes(e);
        break;
      case eGraphicsAnimation: {
        LoadAnimationFile(m_source);
        int start = 0;
        stAnimationFrames& a = Extra().animation;
        // Frame 0 needs no offset, and a start beyond the last frame is ignored. At 24 fps,
        // start_frame 12 sets the time to 0.5 seconds. The time is set before the source rectangle
        // is taken from the current frame.
        if (XmlGetInt(e, "start_frame", start) && start > 0 && start < int(a.frames.size()))
          a.time = a.frameTime * float(start);
        m_sprite.srcRect = a.GetCurrentFrameRect();
        break;
      }
      case eGraphicsParticles:
        // Particles play unless a saved state says otherwise. The start time is the stretch of
        // simulation that PreRunParticles runs through at load.
        m_play = true;
        XmlGetFloat(e, "start_time", m_startTime);
        if (gApplication->particlesManager) gApplication->particlesManager->PreloadFile(m_source);
        break;
      default:
        break;
    }
  }

  // Animations are left out because their rectangle comes from the current frame.
  if (m_type != eGraphicsAnimation) {
    if (TiXmlNode* r = XmlFindPath(e, "source_rect")) {
      // Missing attributes fall back to the current rectangle, which may already be an atlas area:
      // with (100, 50)-(164, 82) and only w="32" given, the result is (100, 50)-(132, 82). An x or
      // y given here counts from the corner of the texture, not of the atlas area.
      int x = m_sprite.srcRect.left, y = m_sprite.srcRect.top;
      int w = m_sprite.srcRect.Width(), h = m_sprite.srcRect.Height();
      XmlGetInt(r, "x", x);
      XmlGetInt(r, "y", y);
      XmlGetInt(r, "w", w);
      XmlGetInt(r, "h", h);
      m_sprite.srcRect = TRect(x, y, x + w, y + h);
      // An empty rectangle does not set the flag, so LoadResources may still replace it with the
      // full texture size.
      if (w != 0 && h != 0) m_sprite.flags |= kSpriteFlagSourceRect;
    }
  }
  if (TiXmlNode* t = XmlFindPath(e, "texture_mode")) {
    TRect& rect = Extra().textureModeRect;
    XmlGetInt(t, "width", rect.right);
    XmlGetInt(t, "height", rect.bottom);
    rect.left = rect.top = 0;
    m_textureMode = true;
  }
  // Placement has three sources in order of priority: a transform element, the centre of the
  // owner's area for a glint, then pos_x and pos_y, where a missing coordinate keeps its present
  // value.
  if (TiXmlNode* t = XmlFindPath(e, "transform")) {
    cTransformation::LoadFromXml(t);
  } else if (m_glint && m_owner) {
    SetPosition(SceneHost().GetRectCentre(m_owner->GetArea()));
  } else {
    RO50::TVec2 p = m_position;
    XmlGetFloat(e, "pos_x", p.x);
    XmlGetFloat(e, "pos_y", p.y);
    SetPosition(p);
  }
  m_matrixValid = false;
  if (TiXmlNode* m = XmlFindPath(e, "appear_mask")) {
    std::unique_ptr<cAppearMaskEffect>& mask = Extra().appearMask;
    // The mask starts running here, at element load. LoadState later moves it on by the saved time
    // or removes it, but never creates one.
    mask = std::make_unique<cAppearMaskEffect>();
    mask->LoadFromXml(m);
    mask->Start();
  }
  if (TiXmlNode* m = XmlFindPath(e, "particles_mask")) {
    stParticlesMask& pm = Extra().particlesMask;
    // Only names are stored now. ResolveParticlesMask looks the objects up when the resources are
    // loaded.
    XmlGetString(m, "mask_object", pm.maskObjectName);
    XmlGetString(m, "mask_graphics", pm.maskGraphicsName);
    XmlGetString(m, "target", pm.targetName);
    XmlGetBool(m, "move_into", pm.moveInto);
  }
  XmlGetColor(e, "color", m_sprite.color);
  // Blending is reset first, so an element without a "blend" attribute draws normally whatever was
  // set before.
  m_sprite.blend = RO50::TEffect::kBlendNormal;
  if (XmlGetString(e, "blend", text) && !text.empty()) m_sprite.blend = BlendFromName(text);
  if (m_type == eGraphicsText) LoadTextSettings(e);
  if (TiXmlNode* s = XmlFindPath(e, "shadow")) LoadShadow(s);
}

// Sets up one of two arrangements. With mask_graphics_by_alpha, m_source is a still picture and
// only the alpha stream plays, so no colour stream is made. Otherwise the colour stream plays
// m_source, and its transparency may come from a mask picture or a second stream. The streams are
// only created here; LoadVideo opens them.
void cGraphics::ReadVideoAttributes(TiXmlNode* e) {
  stGraphicsExtra& x = Extra();
  m_maskByAlpha = false;
  XmlGetBool(e, "mask_graphics_by_alpha", m_maskByAlpha);
  if (!m_maskByAlpha) {
    x.colorStream = std::make_unique<cVideoStream>();
    XmlGetString(e, "alpha_mask", x.alphaMaskPath);
  }
  std::string alpha;
  if (XmlGetString(e, "alpha", alpha) && !alpha.empty()) {
    x.alphaVideoPath = Resolve(alpha);
    x.alphaStream = std::make_unique<cVideoStream>();
  }
  if (m_maskByAlpha) {
    // The suffix is added after the path has been resolved, and the complete name is what
    // CreateVideoTexture passes to TTexture::Get.
    m_source = m_source.str() + "?dynamic";
  } else if (!x.alphaMaskPath.empty()) {
    x.alphaMaskPath = Resolve(x.alphaMaskPath) + "?dynamic";
    m_alphaMaskInUse = true;
  }
  m_loop = false;
  XmlGetBool(e, "loop", m_loop);
  // LoadVideo treats a looping video with a negative count as endless.
  m_loopsCount = -1;
  XmlGetInt(e, "loops_count", m_loopsCount);
  m_play = true;
  XmlGetBool(e, "play", m_play);
  m_startTime = 0;
}

// Resets the old frames first, so a file that fails to load leaves an animation without frames.
// The source rectangle flag is set in every case, since each frame shows just a part of its
// texture.
void cGraphics::LoadAnimationFile(const std::string& file) {
  stAnimationFrames& a = Extra().animation;
  a.Reset();
  m_sprite.flags |= kSpriteFlagSourceRect;
  const std::string path = Resolve(file);
  stXmlDocument doc;
  if (!XmlLoadDocument(doc, path)) {
    XmlReleaseDocument(doc);
    return;
  }
  TiXmlNode* root = XmlFindPath(doc, "root/animation");
  if (root) {
    for (TiXmlNode* c = root->FirstChild(); c; c = c->NextSibling()) {
      if (c->Type() != TiXmlNode::TINYXML_ELEMENT) continue;
      const std::string v = c->Value();
      if (v == "texture") {
        std::string name;
        XmlGetString(c, "source", name);
        // An empty name still takes its place in the list, because frames refer to textures by
        // position. LoadResources puts a null texture in the same slot.
        a.textureNames.push_back(name.empty() ? name : Resolve(name));
      } else if (v == "frame") {
        stAnimationFrame f;
        int x = 0, y = 0, w = 0, h = 0;
        XmlGetInt(c, "x", x);
        XmlGetInt(c, "y", y);
        XmlGetInt(c, "w", w);
        XmlGetInt(c, "h", h);
        f.rect = TRect(x, y, x + w, y + h);
        XmlGetFloat(c, "x_offset", f.offset.x);
        XmlGetFloat(c, "y_offset", f.offset.y);
        XmlGetInt(c, "texture_id", f.textureId);
        a.frames.push_back(f);
      }
    }
    float fps = 24;
    XmlGetFloat(root, "fps", fps);
    // A zero or negative fps would give an infinite or negative frame time, so the value left by
    // Reset stays in use.
    if (fps > 0) a.frameTime = 1.0f / fps;
    XmlGetBool(root, "loop", a.loop);
    XmlGetBool(root, "auto_play", a.playing);
    bool reverse = false;
    if (XmlGetBool(root, "reverse", reverse)) a.reverse = reverse ? 1 : 0;
    // Written as a negation so that a NaN fps is reported too.
    if (!(fps > 0) || a.frames.empty())
      pfWriteDbg("%s: graphics '%s': animation with %d frames at fps %g cannot play\n",
                 path.c_str(), m_name.c_str(), int(a.frames.size()), double(fps));
  }
  // Bad frames stay in the list, so the numbering and the duration do not change. Only the first
  // one is logged.
  for (const stAnimationFrame& f : a.frames)
    if (f.textureId < 0 || f.textureId >= int(a.textureNames.size())) {
      pfWriteDbg("%s: graphics '%s': frame texture_id %d not in 0..%d, the frame draws nothing\n",
                 path.c_str(), m_name.c_str(), f.textureId, int(a.textureNames.size()) - 1);
      break;
    }
  // Computed last, once the frame count and the frame time are final: 8 frames at 10 fps last 0.8
  // seconds.
  a.duration = float(a.frames.size()) * a.frameTime;
  XmlReleaseDocument(doc);
}

// Builds one of two text objects, the markup text for bitmap fonts or the framework's own, first
// with an empty string and then filled through SetText. Width and height go into the right and
// bottom edges of the source rectangle and override those read from source_rect.
void cGraphics::LoadTextSettings(TiXmlNode* e) {
  stGraphicsExtra& x = Extra();
  std::string text, font, halign, valign;
  int size = 10;
  XmlGetString(e, "text", text);
  XmlGetString(e, "font", font);
  XmlGetInt(e, "width", m_sprite.srcRect.right);
  XmlGetInt(e, "height", m_sprite.srcRect.bottom);
  XmlGetInt(e, "size", size);
  XmlGetBool(e, "to_upper", x.toUpper);
  XmlGetInt(e, "char_spacing", x.charSpacing);
  // Remembers whether the attribute was present, so that the framework text keeps its own padding
  // when none is given. The markup text always takes the stored value.
  const bool padding = XmlGetInt(e, "line_padding", x.linePadding);
  XmlGetBool(e, "use_bm_font", x.useBmFont);
  XmlGetBool(e, "replace_constants", x.replaceConstants);
  // The presence of the attribute turns this on, even with a time of 0.
  m_appearByChar = XmlGetFloat(e, "appear_char_time", x.appearCharTime);
  // Horizontal alignment uses the values 1 and 2, vertical alignment 4 and 8, so they combine
  // freely: right and bottom give 2 | 8 = 10. Unknown words count as 0.
  int flags = 0;
  if (XmlGetString(e, "halign", halign)) flags = halign == "center" ? 1 : halign == "right" ? 2 : 0;
  if (XmlGetString(e, "valign", valign)) flags |= valign == "center" ? 4 : valign == "bottom" ? 8 : 0;
  const RO50::TColor white(1, 1, 1, 1);
  if (x.useBmFont) {
    x.markupText = cTextGraphic::Create("", m_sprite.srcRect.right, m_sprite.srcRect.bottom,
                                        unsigned(flags), font, unsigned(size), white);
    if (x.markupText) {
      x.markupText->m_charSpacing = x.charSpacing;
      x.markupText->m_linePadding = x.linePadding;
    }
  } else {
    x.textGraphic = RO50::TTextGraphic::Create("", m_sprite.srcRect.right,
                                               m_sprite.srcRect.bottom, flags, font, size, white);
    if (x.textGraphic && padding) x.textGraphic->SetLinePadding(x.linePadding);
  }
  // The attribute is an id in the string table. An unknown id is logged but still handed to
  // SetText.
  if (!text.empty()) {
    SetText(text, true, true);
    if (!RO50::TPlatform::GetInstance()->GetStringTable()->StringExists(text))
      pfWriteDbg("GraphicsText: strings.xml doesn't contain text for id %s\n", text.c_str());
  }
}

void cGraphics::LoadShadow(TiXmlNode* e) {
  stGraphicsExtra& x = Extra();
  m_shadowOn = true;
  XmlGetFloat(e, "x", x.shadowOffset.x);
  XmlGetFloat(e, "y", x.shadowOffset.y);
  // Components are given as 0 to 255 and scaled to 0 to 1. They all start at 0, so a shadow
  // without "a" has zero alpha.
  int r = 0, g = 0, b = 0, a = 0;
  XmlGetInt(e, "r", r);
  XmlGetInt(e, "g", g);
  XmlGetInt(e, "b", b);
  XmlGetInt(e, "a", a);
  x.shadowColor = RO50::TColor(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
  XmlGetBool(e, "stroke", m_stroke);
}

// Gives back the reference taken in ResolveParticlesMask. Both pointers are cleared before
// Release, because that call may destroy the mask and nothing here may still point at it.
void cGraphics::ReleaseMaskGraphics() {
  if (!m_extra) return;
  cGraphics* mask = m_extra->maskGraphics;
  m_extra->maskGraphics = nullptr;
  m_extra->particlesMask.maskGraphics = nullptr;
  if (mask) mask->Release();
}

// Turns the stored names into pointers and hooks the emitters up to the mask. The particle effect
// must exist by then. A mask already held is kept, so its reference is not counted twice.
void cGraphics::ResolveParticlesMask() {
  stGraphicsExtra& x = Extra();
  stParticlesMask& pm = x.particlesMask;
  cGraphics*& maskGraphics = x.maskGraphics;
  if (!maskGraphics && (!pm.maskObjectName.empty() || !pm.maskGraphicsName.empty())) {
    cObject* location = SceneHost().GetCurrentLocationRoot();
    cObject* maskObject = nullptr;
    if (!pm.maskObjectName.empty())
      maskObject = location ? location->ResolveReference(pm.maskObjectName) : nullptr;
    else
      maskObject = m_owner;
    if (maskObject && maskObject->GetGraphicsCount() > 0) {
      // Without a graphics name the object's first graphics serves as the mask.
      maskGraphics = pm.maskGraphicsName.empty() ? maskObject->GetGraphics(0)
                                                   : maskObject->FindGraphics(pm.maskGraphicsName);
      // Loading itself here would recurse without end, since m_loaded is set only when
      // LoadResources finishes. A text gets no texture from LoadResources, so it is rendered on
      // the spot.
      if (maskGraphics && maskGraphics != this) {
        maskGraphics->LoadResources();
        if (maskGraphics->m_type == eGraphicsText && !maskGraphics->m_texture)
          maskGraphics->RenderTextToTexture();
      }
      // The mask is read through its texture, so a graphics without one cannot serve, nor can this
      // graphics itself.
      if (maskGraphics == this || (maskGraphics && !maskGraphics->m_texture))
        maskGraphics = nullptr;
      // The mask is another object's picture, which a script may delete while the particles
      // still read it: hold it until they let go.
      if (maskGraphics) maskGraphics->AddRef();
    }
    if (!x.maskTarget && !pm.targetName.empty()) {
      cObject* location2 = SceneHost().GetCurrentLocationRoot();
      x.maskTarget = location2 ? location2->ResolveReference(pm.targetName) : nullptr;
    }
  }
  pm.maskGraphics = maskGraphics;
  pm.target = x.maskTarget;
  // The callbacks receive a pointer into m_extra, so the mask data must stay valid as long as the
  // emitters use it. UnloadResources therefore drops the particles before the mask. Particles are
  // aimed at the mask only with move_into and no separate target; otherwise they are placed on it.
  if (maskGraphics && x.particles) {
    const bool aim = !x.maskTarget && pm.moveInto;
    for (int i = 0; i < x.particles->GetEmitterCount(); ++i)
      x.particles->GetEmitter(i)->SetParticleCallback(
          aim ? AimParticleAtOpaquePixel : PlaceParticleOnOpaquePixel, &pm);
  }
}

void cGraphics::PreRunParticles() {
  cParticleEffect* particles = GetParticleEffect();
  if (!particles || m_glint) return;
  if (!m_play) {
    particles->Stop();
    return;
  }
  // The cap limits the loop to 48 steps of a quarter second. The last step may overshoot: 0.6
  // seconds takes three steps and leaves -0.15.
  m_startTime = std::min(m_startTime, 12.0f);
  while (m_startTime > 0) {
    particles->Update(0.25f, 0, 0, true);
    m_startTime -= 0.25f;
  }
}

// Opens the streams and brings them to the remembered position, so that a picture is ready before
// the first regular update. m_play, m_startTime and m_ended come from the element, a saved game or
// an earlier unload.
void cGraphics::LoadVideo() {
  m_videoFrameReady = false;
  stGraphicsExtra& x = Extra();
  // A stream the location opened ahead is taken as it is.
  auto open = [this](std::unique_ptr<cVideoStream>& stream, const std::string& name) {
    if (!stream) return;
    if (auto ahead = cVideoStream::TakeOpenedAhead(name, m_loop, m_loopsCount))
      stream = std::move(ahead);
    else
      stream->Open(name, m_loop, m_loopsCount);
  };
  open(x.colorStream, m_source);
  open(x.alphaStream, x.alphaVideoPath);
  // Taken after opening, because a stream opened ahead replaces the object and would leave an
  // earlier pointer dangling.
  cVideoStream* streams[2] = {x.colorStream.get(), x.alphaStream.get()};
  // A video that masks a picture has no colour stream to check.
  const bool valid = (x.colorStream && x.colorStream->IsPlaying()) || m_maskByAlpha;
  if (valid) {
    auto pauseIfStopped = [&] {
      for (cVideoStream* s : streams)
        if (s) s->SetPaused(!m_play);
    };
    // A paused or fresh video is moved on by one frame to have something to show. It must be
    // unpaused for the step and gets its real pause state back afterwards.
    if (!m_play || (m_startTime == 0 && !m_ended)) {
      for (cVideoStream* s : streams)
        if (s) {
          s->SetPaused(false);
          s->Advance(s->GetFrameDuration());
          s->SetPaused(!m_play);
        }
      m_videoFrameReady = true;
    } else if (m_ended) {
      for (cVideoStream* s : streams)
        if (s) {
          s->SetPaused(false);
          // A stream that loops for ever has no last frame to run to.
          if (m_loop && m_loopsCount < 0) continue;
          // Runs to the end in steps of one second to reach the last frame. The guard ends the
          // loop after 36000 steps, ten hours of video, if the stream never stops.
          for (int guard = 0; s->IsPlaying() && guard < 36000; ++guard) s->Advance(1.0f);
        }
      m_videoFrameReady = true;
      pauseIfStopped();
    } else if (m_startTime > 0) {
      cVideoStream* ref = m_maskByAlpha ? x.alphaStream.get() : x.colorStream.get();
      const float frame = ref ? ref->GetFrameDuration() : 0;
      // Only a video that does not loop, or has a loop count of 0, is moved ahead, and only if the
      // start lies more than one frame in: at 0.04 seconds per frame, a start of 0.04 is skipped.
      if ((!m_loop || m_loopsCount == 0) && m_startTime - frame > 0) {
        for (cVideoStream* s : streams)
          if (s) {
            s->SetPaused(false);
            s->Advance(m_startTime);
          }
        m_videoFrameReady = true;
        pauseIfStopped();
      }
    }
  }
  // Comes after opening, because the texture is sized or checked by the dimensions of the streams.
  CreateVideoTexture();
  if (m_texture && !(m_sprite.flags & kSpriteFlagSourceRect))
    m_sprite.srcRect = TRect(0, 0, m_texture->GetWidth(), m_texture->GetHeight());
}

// Does its work once until UnloadResources clears m_loaded, and never for a graphics marked as
// unloaded. A picture that fails to load leaves no texture but still counts as loaded, so it is
// not tried again on each call.
void cGraphics::LoadResources() {
  if (m_loaded || m_unloaded) return;
  switch (m_type) {
    case eGraphicsImage:
      if (!m_source.empty()) {
        m_texture = TTexture::Get(m_source);
        if (m_texture) {
          m_texture->LoadNow();
          if (m_texture->GetLoadState() == RO50::TAsset::kFailed)
            m_texture.reset();
          else if (!(m_sprite.flags & kSpriteFlagSourceRect))
            m_sprite.srcRect = TRect(0, 0, m_texture->GetWidth(), m_texture->GetHeight());
        }
      }
      break;
    case eGraphicsAnimation: {
      stAnimationFrames& a = Extra().animation;
      for (const std::string& name : a.textureNames)
        a.textures.push_back(name.empty() ? nullptr : TTexture::Get(name));
      AdvanceAnimation(0);
      break;
    }
    case eGraphicsParticles:
      if (gApplication->particlesManager)
        Extra().particles = gApplication->particlesManager->CreateEffect(m_source);
      // The mask is attached between creating the effect and running it ahead, so the particles
      // born during the run already go through the mask callbacks.
      ResolveParticlesMask();
      PreRunParticles();
      break;
    case eGraphicsVideo:
      LoadVideo();
      break;
    default:
      break;
  }
  if (m_glint && !m_glintHo) Stop();
  m_loaded = true;
}

// Lists the files LoadResources would need, without loading any. Names may repeat, within the list
// and with what the caller already has in it. Video names are skipped when the caller passes no
// list for them.
void cGraphics::CollectPictureNames(std::vector<std::string>& out,
                                    std::vector<std::string>* videos) const {
  if (m_loaded || m_unloaded) return;
  if (m_type == eGraphicsImage && !m_source.empty()) out.push_back(m_source);
  if (!m_extra) return;
  const stGraphicsExtra& x = *m_extra;
  if (m_type == eGraphicsAnimation)
    for (const std::string& name : x.animation.textureNames)
      if (!name.empty()) out.push_back(name);
  // A text's font pages not drawn yet are made with the place, not by its first frame.
  if (x.markupText) {
    if (const std::shared_ptr<cTextFont>& font = x.markupText->GetFont())
      font->CollectPageFiles(out);
    for (const stTextStyle& run : x.markupText->GetRuns())
      if (run.font) run.font->CollectPageFiles(out);
  }
  if (videos && m_type == eGraphicsVideo) {
    // With mask_graphics_by_alpha there is no colour stream and m_source names a picture, so it is
    // not listed as a video.
    if (x.colorStream && !m_source.empty()) videos->push_back(m_source);
    if (x.alphaStream && !x.alphaVideoPath.empty()) videos->push_back(x.alphaVideoPath);
  }
}

// Frees the content but keeps the playback position in m_play and m_startTime, from which the next
// LoadResources continues.
void cGraphics::UnloadResources() {
  if (!m_loaded) return;
  switch (m_type) {
    case eGraphicsImage:
      if (m_effect != eEffectNone) UnregisterTexture();
      m_texture.reset();
      break;
    case eGraphicsAnimation:
      if (m_extra) m_extra->animation.textures.clear();
      m_texture.reset();
      break;
    case eGraphicsParticles:
      if (m_extra) {
        stGraphicsExtra& x = *m_extra;
        if (!m_glint && x.particles) {
          // Read before the effect is destroyed. PreRunParticles uses both values to bring the new
          // effect to a similar point.
          m_play = x.particles->IsActive();
          m_startTime = x.particles->GetTime();
        }
        x.particles.reset();
        ReleaseMaskGraphics();
        x.maskTarget = nullptr;
        x.particlesMask.maskGraphics = nullptr;
        x.particlesMask.target = nullptr;
      }
      break;
    case eGraphicsVideo: {
      if (m_refreshListener) {
        RO50::TPlatform::GetInstance()->OrphanTextureRefreshListener(this);
        m_refreshListener = false;
      }
      m_texture.reset();
      const stGraphicsExtra& x = ExtraOrNone();
      cVideoStream* ref = m_maskByAlpha ? x.alphaStream.get() : x.colorStream.get();
      if (ref) {
        // Time and pause state are taken before the streams close. The stream objects themselves
        // stay, so LoadVideo can open them again.
        m_startTime = ref->GetTime();
        m_play = !ref->IsPaused();
      }
      if (x.colorStream) x.colorStream->Close();
      if (x.alphaStream) x.alphaStream->Close();
      break;
    }
    case eGraphicsText:
      // The reloader holds the address of m_texture from RenderTextToTexture, so the entry goes
      // before the texture does.
      UnregisterTexture();
      m_texture.reset();
      break;
    default:
      break;
  }
  m_loaded = false;
}
