// cGraphics: world matrix, the per-frame update, drawing, frame animation and the pointer test.
#include <cmath>

#include "app/application.h"
#include "app/input_manager.h"
#include "media/particle_effect.h"
#include "media/render_targets.h"
#include "media/text_graphic.h"
#include "media/video_stream.h"
#include "platform/framework/renderer.h"
#include "platform/framework/text_graphic.h"
#include "platform/framework/texture.h"
#include "scene/appear_mask_effect.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/scene_services.h"

using RO50::TMat3;
using RO50::TRect;
using RO50::TTexture;
using RO50::TVec2;

// The cached sprite matrix is reused only while this graphics and its owner are both unchanged. An
// external matrix is read through a pointer and can change unannounced, and a frame change does
// not clear m_matrixValid, so those two cases are rebuilt on every call. The returned reference is
// m_sprite.matrix itself, which the next rebuild overwrites.
const TMat3& cGraphics::GetWorldMatrix() {
  if (m_matrixValid && (!m_owner || m_owner->IsMatrixValid()) && !m_externalMatrix &&
      m_type != eGraphicsAnimation)
    return m_sprite.matrix;
  UpdateMatrix();
  TMat3 m = m_externalMatrix ? *m_externalMatrix : m_matrix;
  if (m_type == eGraphicsAnimation && m_extra) {
    const stAnimationFrames& a = m_extra->animation;
    const int f = a.currentFrame;
    if (f >= 0 && f < int(a.frames.size())) {
      const TVec2 o = a.frames[size_t(f)].offset;
      // Multiplied on the left, the offset applies before the graphics' own matrix, so it is
      // scaled and rotated along with the picture.
      m = TMat3::GetTranslation(o.x, o.y) * m;
    }
  }
  if (m_owner) m = m * m_owner->GetWorldMatrix();
  m_sprite.matrix = m;
  // The bounds depend on this matrix, so they go stale with each rebuild.
  m_boundsValid = false;
  m_matrixValid = true;
  return m_sprite.matrix;
}

// Makes the frame the current picture by replacing m_texture and the source rect, which drawing
// and the pointer test then read like those of a plain picture. An index out of range leaves the
// previous frame in place.
void cGraphics::SetAnimationFrame(int frame) {
  stAnimationFrames& a = Extra().animation;
  if (frame < 0 || frame >= int(a.frames.size())) return;
  a.currentFrame = frame;
  const stAnimationFrame& f = a.frames[size_t(frame)];
  // A frame naming a texture the file does not list draws nothing.
  m_texture = f.textureId >= 0 && f.textureId < int(a.textures.size())
                  ? a.textures[size_t(f.textureId)]
                  : nullptr;
  m_sprite.srcRect = f.rect;
}

// Derives the frame from the accumulated time instead of counting steps, so a long dt skips frames
// and the speed holds. With 4 frames of 0.1 s and a time of 0.25, k is int(0.625 * 4) = 2: frame 2
// forwards, or frame 1 in reverse.
bool cGraphics::AdvanceAnimation(float dt) {
  stAnimationFrames& a = Extra().animation;
  const int n = int(a.frames.size());
  a.time += dt;
  if (!a.IsPlayable()) {
    // No frames or no frame rate: nothing to step. Held on its first frame when looping,
    // ended at once otherwise.
    SetAnimationFrame(0);
    a.nextFrame = -1;
    return a.loop;
  }
  if (a.time >= a.duration) {
    if (!a.loop) {
      SetAnimationFrame(a.reverse ? 0 : n - 1);
      a.nextFrame = -1;
      return false;
    }
    // Drops all whole loops at once: a time of 0.95 with a duration of 0.4 becomes 0.15.
    a.time -= a.duration * std::floor(a.time / a.duration);
  }
  int k = int(a.time / a.duration * float(n));
  // A negative time, or rounding just below the end, could otherwise give an index outside the
  // frames.
  if (k < 0) k = 0;
  if (k > n - 1) k = n - 1;
  const int frame = a.reverse ? n - 1 - k : k;
  SetAnimationFrame(frame);
  int next;
  if (!a.reverse)
    next = frame + 1 < n ? frame + 1 : (a.loop ? 0 : frame);
  else
    next = frame - 1 >= 0 ? frame - 1 : (a.loop ? n - 1 : frame);
  // A single frame, or the final frame without looping, has nothing to fade into.
  if (next == frame) {
    a.nextFrame = -1;
  } else {
    a.nextFrame = next;
    // The share of the current frame already played: at 0.25 s with 0.1 s frames and k = 2 it is
    // 0.5.
    a.blendFactor = (a.time - a.frameTime * float(k)) / a.frameTime;
  }
  return true;
}

// The controller and the fade run before the opacity test, so a graphics at opacity 0 can still
// fade in. The extra parts come before the pointer test, which therefore sees the animation frame
// chosen in this update.
void cGraphics::Update(float dt, bool checkPointer) {
  if (m_controller && (m_visible || m_controllerActive)) {
    if (!m_controller->Update(dt)) {
      // Released before the owner hears of it: a handler that starts a new animation on this
      // graphics must not see it released afterwards.
      ReleaseController();
      FireOwnerEvent(OnTransformEnd);
    }
  }
  // With a fade time of 0.5 and 0.125 elapsed, f is 0.25: opacity 0.25 when showing, 0.75 when
  // hiding. The clamp makes the last step land exactly on 1 or 0, after which the fade no longer
  // writes the opacity.
  if (m_fadeMaxTime > m_fadeCurrentTime) {
    m_fadeCurrentTime += dt;
    if (m_fadeCurrentTime > m_fadeMaxTime) m_fadeCurrentTime = m_fadeMaxTime;
    const float f = m_fadeCurrentTime / m_fadeMaxTime;
    m_opacity = m_visible ? f : 1 - f;
  }
  // A fully transparent graphics stops here, so its animation, video, particles and scrolling
  // stand still. One with a pick mask goes on when the pointer is checked, because it can be hit
  // without being seen.
  if (m_opacity <= 0 && !(checkPointer && m_owner && m_enabled && m_pickMask)) return;
  if (m_extra) UpdateExtra(dt);
  if (checkPointer && m_owner && m_enabled && (m_visible || m_pickMask) && m_texture &&
      gApplication->inputManager) {
    const stIntPoint p = gApplication->inputManager->pointer;
    if (IsPointOver(TVec2(float(p.x), float(p.y)))) SceneHost().SetObjectUnderCursor(m_owner);
  }
  m_uvOffset += m_uvDirection * dt;
  // Only the fraction is kept, with its sign: 1.25 becomes 0.25 and -1.25 becomes -0.25. This
  // stops long scrolling from losing float precision.
  if (std::fabs(m_uvOffset.x) > 1) m_uvOffset.x -= std::trunc(m_uvOffset.x);
  if (std::fabs(m_uvOffset.y) > 1) m_uvOffset.y -= std::trunc(m_uvOffset.y);
}

void cGraphics::UpdateExtra(float dt) {
  // Once made, the extra parts stay as long as the graphics.
  stGraphicsExtra& x = *m_extra;
  if (x.appearMask && !x.appearMask->finished) {
    x.appearMask->Update(dt);
    if (x.appearMask->finished) {
      // Dropped before the event, so an effect started by the handler is not destroyed here.
      x.appearMask.reset();
      FireOwnerEvent(OnEffectEnd);
    }
  }
  if (m_type == eGraphicsAnimation && x.animation.playing &&
      !AdvanceAnimation(dt * m_animationSpeed)) {
    // Stopping comes before the event, so that playback restarted by the handler is not stopped
    // again.
    Stop();
    FireOwnerEvent(OnAnimationEnd);
  }
  if (x.particles && x.particles->IsActive()) {
    const TMat3& world = GetWorldMatrix();
    TVec2 pos(0, 0);
    // Either the whole world matrix goes in as the transform with a zero position, or the
    // transform is identity and only the world translation is passed. In the second case rotation
    // and scale do not reach the particles, and in neither is the translation given twice.
    if (!x.maskGraphics && m_inheritTransform) {
      x.particles->SetTransform(world);
    } else {
      x.particles->SetTransform(TMat3::Identity());
      pos = world.GetTranslation();
    }
    x.particles->Update(dt * m_animationSpeed, pos.x, pos.y, m_enabled);
    if (!x.particles->IsActive()) FireOwnerEvent(OnParticlesEnd);
  }
  if (m_type == eGraphicsVideo || x.colorStream || m_maskByAlpha) {
    const float step = dt * m_animationSpeed;
    bool alphaDecoded = false;
    if (x.alphaStream && !m_maskByAlpha && x.alphaStream->IsPlaying() &&
        !x.alphaStream->IsPaused())
      alphaDecoded = x.alphaStream->Advance(step);
    if (x.colorStream || m_maskByAlpha) {
      // The texture is made on the first update that needs it. Frames are only flagged as ready
      // here; Draw does the refresh, so a video that is not drawn skips that work.
      if (!m_texture) {
        CreateVideoTexture();
        m_videoFrameReady = (x.colorStream && x.colorStream->IsPlaying()) ||
                            (x.alphaStream && x.alphaStream->IsPlaying());
      }
      cVideoStream* advanced = nullptr;
      // The colour stream leads when it is running, and its end counts as the end of the video.
      // The alpha stream takes that role only when no colour stream is running.
      if (x.colorStream && x.colorStream->IsPlaying() && !x.colorStream->IsPaused())
        advanced = x.colorStream.get();
      else if (x.alphaStream && x.alphaStream->IsPlaying() && !x.alphaStream->IsPaused())
        advanced = x.alphaStream.get();
      if (advanced) {
        if (advanced->Advance(step) || alphaDecoded) m_videoFrameReady = true;
        if (!advanced->IsPlaying()) {
          m_play = true;
          m_startTime = advanced->GetTime();
          m_ended = true;
          FireOwnerEvent(OnVideoEnd);
        }
      } else if (alphaDecoded) {
        m_videoFrameReady = true;
      }
    }
  }
  // Time left over is carried to the next update, keeping the pace independent of the frame rate:
  // 0.25 on the timer at 0.1 per character shows two more and leaves 0.05.
  if (m_appearByChar && x.shownChars < x.totalChars) {
    x.appearTimer += dt;
    // Stops at the last character: a time of 0 or less would never use the timer up.
    while (x.appearCharTime <= x.appearTimer && x.shownChars < x.totalChars) {
      ++x.shownChars;
      x.appearTimer -= x.appearCharTime;
    }
    SetText(x.text, true, false);
  }
  // Comes after the character step so that newly shown characters can be rendered in the same
  // update. The check for empty text avoids a fresh attempt on every update when there is nothing
  // to render.
  if (x.textGraphic && (m_textTextureDirty || (!m_texture && !x.textGraphic->GetText().empty()))) {
    RenderTextToTexture();
    m_textTextureDirty = false;
  }
}

void cGraphics::DrawTextured(const stSpriteDrawParams& params,
                             const std::shared_ptr<TTexture>& texture, bool quad) {
  if (!texture) return;
  if (quad)
    DrawTexturedQuad(ExtraOrNone().textureModeRect, params, m_uvOffset, texture);
  else
    texture->Draw(params);
}

// While culling is on, graphics are skipped until the occluder itself is reached. It clears
// gOccluder and draws, and so does whatever follows it. Clearing comes before DrawShadow, whose
// nested calls to Draw must pass the same test.
void cGraphics::Draw(float alpha) {
  if (gOcclusionCulling) {
    if (gOccluder && gOccluder != this) return;
    if (gOccluder == this) gOccluder = nullptr;
  } else if (gOccluder == this) {
    gOccluder = nullptr;
  }
  // Applied only while visible, so an external opacity does not override a fade-out.
  if (m_externalOpacity && m_visible) SetOpacity(*m_externalOpacity);
  if (!(m_opacity > 0 && alpha > 0)) return;
  // A text changed since the last update is laid out before it is drawn: an object whose
  // updates stop while it shows (under a modal window, which alone is updated then) would
  // otherwise show its older text beside its new pictures.
  if (m_textTextureDirty && GetTextGraphic()) {
    RenderTextToTexture();
    m_textTextureDirty = false;
  }
  if (m_shadowOn) DrawShadow(alpha);
  // Must follow DrawShadow, which moves the graphics and leaves the shadow's matrix in m_sprite.
  // The draws below read the result from there.
  GetWorldMatrix();
  m_sprite.alpha = m_opacity * alpha;
  const int blend = m_sprite.blend;
  // A temporary replacement for blend 0 inside a render target. The animation, markup text and
  // picture draws all see it, and the stored mode is put back at the end.
  if (gRenderTargets.IsRendering() && blend == 0) m_sprite.blend = RO50::TEffect::kBlendIntoTransparent;
  if (m_texture) {
    if (m_type == eGraphicsAnimation) {
      DrawAnimationFrame(m_sprite.alpha);
    } else {
      if (m_type == eGraphicsVideo && m_videoFrameReady) RefreshVideoFrame();
      const bool quad = m_uvOffset != TVec2(0, 0) || m_textureMode;
      DrawTextured(m_sprite, m_texture, quad);
    }
  }
  if (stGraphicsExtra* x = m_extra.get()) {
    // Markup text is drawn directly only when there is no texture to show in its place.
    if (x->markupText && !m_texture) {
      x->markupText->m_color = m_sprite.color;
      x->markupText->m_matrix = m_sprite.matrix;
      x->markupText->m_blendMode = m_sprite.blend;
      x->markupText->Draw(TVec2(0, 0), 1.0f, m_sprite.alpha);
    }
    if (x->particles && x->particles->IsActive()) {
      const RO50::TColor& c = m_sprite.color;
      x->particles->SetColor(RO50::TColor(c.r, c.g, c.b, m_sprite.alpha));
      x->particles->Render();
    }
    if (x->appearMask && !x->appearMask->finished) {
      x->appearMask->matrix = m_sprite.matrix;
      x->appearMask->Draw();
    }
  }
  m_sprite.blend = blend;
}

// Draws the shadow by calling Draw again with another colour and position. m_shadowOn is off
// meanwhile, otherwise the two would call each other without end. Colour, position and flag are
// restored before Draw goes on to the picture itself.
void cGraphics::DrawShadow(float alpha) {
  const RO50::TColor color = m_sprite.color;
  const TVec2 position = m_position;
  const RO50::TColor shadowColor = ExtraOrNone().shadowColor;
  const TVec2 shadowOffset = ExtraOrNone().shadowOffset;
  m_shadowOn = false;
  m_sprite.color = shadowColor;
  const float shadowAlpha = alpha * shadowColor.a;
  if (!m_stroke) {
    SetPosition(position + shadowOffset);
    Draw(shadowAlpha);
  } else {
    // One draw per whole pixel of the offset along each axis: a cross, not a square. An
    // offset below one pixel draws once, at -offset.
    for (int axis = 0; axis < 2; ++axis) {
      const float o = axis == 0 ? shadowOffset.x : shadowOffset.y;
      if (!(o > 0)) continue;
      const int n = int(o);
      if (n == 0) {
        SetPosition(position + (axis == 0 ? TVec2(-o, 0) : TVec2(0, -o)));
        Draw(shadowAlpha);
        continue;
      }
      // An offset of 2.5 gives n = 2 and a step of 1.25, so the copies lie at -2.5, -1.25, 1.25
      // and 2.5. The middle one is skipped because the picture itself is drawn there.
      const float step = o / float(n);
      for (int k = -n; k <= n; ++k) {
        if (k == 0) continue;
        const float t = float(k) * step;
        SetPosition(position + (axis == 0 ? TVec2(t, 0) : TVec2(0, t)));
        Draw(shadowAlpha);
      }
    }
  }
  m_sprite.color = color;
  SetPosition(position);
  m_shadowOn = true;
}

// Two frames are mixed only in blend mode 2; in other modes the current frame is drawn alone. The
// two alphas add up to the one passed in: 0.8 with a blend factor of 0.25 gives 0.6 and 0.2.
void cGraphics::DrawAnimationFrame(float alpha) {
  const stAnimationFrames& a = ExtraOrNone().animation;
  const bool quad = m_uvDirection != TVec2(0, 0) || m_textureMode;
  if (a.nextFrame < 0 || a.nextFrame >= int(a.frames.size()) || m_sprite.blend != 2) {
    stSpriteDrawParams p = m_sprite;
    p.alpha = alpha;
    DrawTextured(p, m_texture, quad);
    return;
  }
  stSpriteDrawParams first = m_sprite;
  first.alpha = (1 - a.blendFactor) * alpha;
  DrawTextured(first, m_texture, quad);
  const stAnimationFrame& next = a.frames[size_t(a.nextFrame)];
  std::shared_ptr<TTexture> texture;
  if (next.textureId >= 0 && next.textureId < int(a.textures.size()))
    texture = a.textures[size_t(next.textureId)];
  stSpriteDrawParams second = m_sprite;
  second.alpha = a.blendFactor * alpha;
  second.srcRect = next.rect;
  // The sprite matrix already contains the current frame's offset, so the next frame needs its own
  // matrix, built in the same order as in GetWorldMatrix. m_matrix is read directly and must be up
  // to date, which Draw ensures by calling GetWorldMatrix first.
  TMat3 m = TMat3::GetTranslation(next.offset.x, next.offset.y) *
            (m_externalMatrix ? *m_externalMatrix : m_matrix);
  if (m_owner) m = m * m_owner->GetWorldMatrix();
  second.matrix = m;
  DrawTextured(second, texture, quad);
}

void cGraphics::DrawTexturedQuad(const TRect& textureModeRect, const stSpriteDrawParams& params,
                                 const TVec2& uvOffset, const std::shared_ptr<TTexture>& texture) {
  if (!texture) return;
  stSpriteDrawParams p = params;
  if (m_textureMode) {
    p.srcRect = textureModeRect;
    p.flags |= kSpriteFlagSourceRect;
  }
  const float h = float(p.srcRect.Height());
  TVec2 corners[4], uv[2];
  texture->GetSpriteCorners(p, corners, uv);
  uv[0] += uvOffset;
  uv[1] += uvOffset;
  // Moves the vertical coordinates by 1 / h at each end, 1/64 for a rect 64 high; an empty rect
  // would divide by zero.
  if (h != 0) {
    uv[0].y += 1 / h;
    uv[1].y -= 1 / h;
  }
  RO50::TTransformedLitVert verts[4];
  RO50::CreateVertsFromRect(corners, uv, p.alpha, p.color, verts);
  RO50::TRenderer* r = RO50::TRenderer::GetInstance();
  RO50::TBasicEffect* e = r->GetDefault2dEffect();
  e->SetTexture(texture);
  e->SetTextureMapMode(1, 1);
  // A negative blend mode keeps the one the effect already has.
  e->SetBlendMode(p.blend < 0 ? e->GetBlendMode() : p.blend);
  r->DrawVertices(RO50::TRenderer::kTriangleFan, RO50::TVertexSet(verts, 4));
  // The default effect is shared through the renderer, so these settings must not carry over into
  // later draws.
  e->SetTextureMapMode(0, 0);
  e->SetBlendMode(0);
  e->SetTexture(nullptr);
}

// Takes only the source rect and flags from the sprite, so the graphics' own matrix, colour,
// opacity and blend mode play no part.
void cGraphics::DrawAt(const TVec2& position) {
  if (m_texture) {
    stSpriteDrawParams p(position, 1.0f, 1.0f);
    p.srcRect = m_sprite.srcRect;
    p.flags = m_sprite.flags;
    m_texture->Draw(p);
  }
  cParticleEffect* particles = GetParticleEffect();
  if (particles && particles->IsActive()) {
    // This transform stays in the particle effect after the call, until the next update of active
    // particles replaces it.
    particles->SetTransform(TMat3::GetTranslation(position.x, position.y));
    particles->Render();
  }
}

// Works on a copy, leaving the sprite's cached matrix and colour untouched. The given alpha
// replaces the graphics' opacity instead of being multiplied by it, and visibility is not checked.
// Without a rect the sprite's own source rect is used.
void cGraphics::DrawWithMatrix(const TMat3& matrix, RO50::TColor32 color, float alpha,
                               const TRect* rect) {
  if (!m_texture) return;
  stSpriteDrawParams p = m_sprite;
  p.matrix = matrix;
  p.color = color.ToColor();
  p.alpha = alpha;
  if (rect) {
    p.srcRect = *rect;
    p.flags |= kSpriteFlagSourceRect;
  }
  m_texture->Draw(p);
}

// Takes the point back through the inverse world matrix into picture pixels, so rotation and scale
// need no special handling. With a source rect starting at (100, 50), a local point of (12.7, 3.2)
// tests texel (112, 53).
bool cGraphics::IsPointOver(const TVec2& point) {
  if (!m_loaded || !m_texture) return false;
  const TVec2 local = ProjectVec2(point, InvertMatrix(GetWorldMatrix()));
  const TRect src = GetSourceRect();
  if (!PointInRect(local, TRect(0, 0, src.Width(), src.Height()))) return false;
  if (m_owner && !m_owner->ShowsTexel(*this, int(local.x) + src.left, int(local.y) + src.top))
    return false;
  // Without a pick mask the whole rect counts as hit, transparent parts included.
  if (!m_pickMask) return true;
  // The alpha alone: a picture keeps it when its colours went to the display.
  const int w = m_texture->GetWidth(), h = m_texture->GetHeight();
  int x = int(local.x) + src.left, y = int(local.y) + src.top;
  // The source rect may reach past the texture, so the texel is held to its edges.
  x = x < 0 ? 0 : x >= w ? w - 1 : x;
  y = y < 0 ? 0 : y >= h ? h - 1 : y;
  // When the texture can give no alpha, the point counts as missed.
  return m_texture->GetAlpha(x, y).value_or(0) != 0;
}

// The first graphics to qualify stays the occluder until it is cleared. It must use blend mode 0,
// and its opacity times the owner's world alpha must reach 1: even 0.99 would let what lies behind
// show through.
void cGraphics::CheckOccluder() {
  if (gOccluder || !m_visible || !m_owner || !m_owner->GetBackRenderTarget()) return;
  if (m_sprite.blend != 0) return;
  if (m_owner->GetWorldAlpha() * m_opacity >= 1.0f) gOccluder = this;
}
