#pragma once
// cAlphaMask: cuts its pictures to the shape of a mask picture (a scene through a keyhole, a
// stain only on a cloth). Its first graphics named "alpha_mask" is the mask and is hidden at
// load; the alpha of every other picture is multiplied, pixel by pixel, by the mask's alpha at
// the same place (offset by the two positions in texture pixels; scale and rotation are not
// followed). Pictures under a keyframe controller are masked again every frame they show.
// Each masked picture gets a private copy of its texture, so the same picture shown elsewhere
// stays whole. Nothing is saved.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scene/object.h"

class cAlphaMask : public cObject {
 public:
  static constexpr int kKind = 14;
  typedef std::vector<std::vector<uint8_t>> tAlphaRows;
  static const std::string kMaskName;  // "alpha_mask"

  cAlphaMask();

  void LoadFromXml(stXmlDocument* doc, TiXmlNode* element) override;
  void Draw() override;
  // The base update, then the controlled, visible pictures masked for their current place.
  void Update(float dt) override;
  // The base work, then the mask and the pictures' own alphas captured and the mask applied.
  void AfterLoad() override;

  // The graphics' alpha over its image rectangle, row by row; nothing without a texture.
  static void CaptureAlpha(cGraphics& graphics, tAlphaRows& out);
  // The stored alpha of graphics index times the mask's at the same place, into its texture.
  void ApplyMask(size_t index);

  cGraphics* GetMaskGraphics() const { return m_mask; }
  const tAlphaRows& GetMaskAlpha() const { return m_maskAlpha; }
  const std::map<int, tAlphaRows>& GetUnmaskedAlphas() const { return m_unmasked; }

 private:
  // Gives the graphics a texture of its own with the same pixels, keeping its rectangles.
  static void MakeTexturePrivate(cGraphics& graphics);

  tAlphaRows m_maskAlpha;
  std::map<int, tAlphaRows> m_unmasked;
  cGraphics* m_mask = nullptr;  // one of the object's own graphics
};
