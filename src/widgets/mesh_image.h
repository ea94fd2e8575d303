#pragma once
// What the mesh kinds (cloth, distortion) share: the picture they take over from their own
// graphics, the texture rectangle of that picture, and the checked grid with its triangle
// indices. A mesh's vertices sit in the reference frame (through the source's world matrix)
// and are drawn under the renderer's view matrix like any sprite.
#include <cstdint>
#include <vector>

#include "platform/framework/math.h"
#include "platform/framework/renderer.h"

class cGraphics;
class cObject;

// The last of the object's graphics, in list order, that is not a particle system; null when
// there is none.
cGraphics* FindMeshSource(const cObject& object);

// The graphics' image rectangle in texture pixels: its source rectangle (an atlas entry or a
// `source_rect`), else the current frame or the whole texture.
RO50::TRect GetImageRect(const cGraphics& graphics);

// The texture rectangle of the image rectangle, moved by the UV scroll offset, with v pulled in
// by one image pixel at both ends as the textured quad draws it (so a picture that fills its
// texture loses one texel row at top and bottom, an atlas entry far more: mesh pictures stay
// out of atlases). Writes nothing and returns false without a texture.
bool GetImageUVRect(const cGraphics& graphics, RO50::TVec2& uvMin, RO50::TVec2& uvMax);

// A grid side below 2 (a 1 would divide by zero, a 0 leaves no cells) becomes 4; a grid of
// more vertices than 16-bit indices can name becomes 4 x 4. kind names the object in the
// debug line that says so.
void CheckMeshGrid(const char* kind, const cObject& object, unsigned& width, unsigned& height);

// Two triangles per cell, cells in row order: TL, BR, TR, then TL, BL, BR.
void BuildGridIndices(unsigned width, unsigned height, std::vector<uint16_t>& out);

// Draws the mesh with the source's texture, colour and blend mode (the default effect's when
// the source has none) at the given alpha, as an indexed triangle list; every vertex takes the
// colour. clampTexture clamps the texture coordinates for the draw (a distortion's edge must
// not wrap to the other side).
void DrawMeshImage(const cGraphics& source, float alpha,
                   std::vector<RO50::TTransformedLitVert>& vertices,
                   const std::vector<uint16_t>& indices, bool clampTexture);
