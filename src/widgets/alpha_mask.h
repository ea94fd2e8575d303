#pragma once
// cAlphaMask: cuts its pictures to the shape of a mask picture (a scene through a keyhole, a
// stain only on a cloth). Its first graphics named "alpha_mask" is the mask and is hidden at
// load; the alpha of every other picture is multiplied, pixel by pixel, by the mask's alpha at
// the same place (offset by the two positions in texture pixels; scale and rotation are not
// followed). Pictures under a keyframe controller are masked again every frame they show.
// Each masked picture gets a private texture, so the same picture shown elsewhere stays whole;
// the masking is drawn into it (the picture copied, its alpha multiplied by the mask's), so a
// picture masked every frame sends the device no pixels. A masked picture takes the pointer
// only where it shows after the cut, so a keyhole leaves what lies beside its shape to be
// clicked. Nothing is saved.
#include <cstdint>
#include <map>
#include <memory>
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
  // For a masked picture: whether its texel keeps some alpha under the mask as it was last
  // applied (the picture's own alpha times the mask's); other graphics show every texel.
  bool ShowsTexel(const cGraphics& graphics, int x, int y) const override;

  // The graphics' alpha over its image rectangle, row by row; nothing without a texture.
  static void CaptureAlpha(cGraphics& graphics, tAlphaRows& out);
  // The picture's own alpha times the mask's at the same place, drawn into its private
  // texture.
  void ApplyMask(size_t index);

  cGraphics* GetMaskGraphics() const { return m_mask; }
  const tAlphaRows& GetMaskAlpha() const { return m_maskAlpha; }
  const std::map<int, tAlphaRows>& GetUnmaskedAlphas() const { return m_unmasked; }

 private:
  // A masked picture: the texture it was loaded with and the one it shows, drawn from it.
  struct stMasked {
    std::shared_ptr<RO50::TTexture> source;
    std::shared_ptr<RO50::TTexture> target;
    // The mask's offset from the picture when it was last drawn into the target.
    bool applied = false;
    int dx = 0, dy = 0;
  };
  // Gives graphics index a texture of its own to be drawn from its loaded one, keeping its
  // rectangles.
  void MakeTexturePrivate(size_t index);

  tAlphaRows m_maskAlpha;
  std::map<int, tAlphaRows> m_unmasked;
  std::map<int, stMasked> m_masked;
  cGraphics* m_mask = nullptr;  // one of the object's own graphics
};
