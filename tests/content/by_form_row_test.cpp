// The shapes room's row (assets/game.xml root/hog_by_form/form) stands on the list object's
// bar (gui/gui.xml ho_list): every slot's frame lies over the same ground, so an empty slot
// shows its frame and nothing else, as every other empty slot does. The bar's frame fill is
// see-through: a mark of the bar under one slot (the word list's column line) shows in it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "asset_xml.h"
#include "platform/framework/texture.h"
#include "xml/xml_helpers.h"

namespace by_form_row {

using asset_xml::Attribute;
using asset_xml::cXmlFile;
using asset_xml::ReadText;

// The first element of that kind and name below node, at any depth; null when none.
RO50::TiXmlNode* FindNamed(const RO50::TiXmlNode* node, const char* kind, const std::string& name) {
  RO50::TiXmlNode* found = nullptr;
  XmlForEachChild(node, kind, [&](RO50::TiXmlNode* child) {
    found = Attribute(child, "name") == name ? child : nullptr;
    return found == nullptr;
  });
  if (found) return found;
  XmlForEachChild(node, "object", [&](RO50::TiXmlNode* child) {
    found = FindNamed(child, kind, name);
    return found == nullptr;
  });
  return found;
}

TEST(Content, EverySlotOfTheShapesRowStandsOnTheSameGround) {
  cXmlFile game("game.xml"), gui("gui/gui.xml");
  const RO50::TiXmlNode* form = game.Find("root/hog_by_form/form");
  ASSERT_NE(form, nullptr) << "game.xml root/hog_by_form/form";
  float size = 0, offsetX = 0, offsetY = 0;
  int slots = 0;
  XmlGetFloat(form, "size", size);
  XmlGetFloat(form, "offset_x", offsetX);
  XmlGetFloat(form, "offset_y", offsetY);
  XmlGetInt(form, "visible_number", slots);
  ASSERT_GE(slots, 2) << "a row of one slot has nothing to compare";
  const std::shared_ptr<RO50::TTexture> frame = RO50::TTexture::Get(Attribute(form, "frame"));
  ASSERT_TRUE(frame) << "the slots' frame " << Attribute(form, "frame");

  const RO50::TiXmlNode* list = FindNamed(gui.Find("root"), "object", "ho_list");
  ASSERT_NE(list, nullptr) << "gui.xml ho_list";
  const RO50::TiXmlNode* barNode = FindNamed(list, "graphics", "bar");
  ASSERT_NE(barNode, nullptr) << "gui.xml ho_list's bar";
  RO50::TVec2 listAt{0, 0}, barAt{0, 0};
  XmlGetVec2(list, "transform/position", listAt);
  XmlGetVec2(barNode, "transform/position", barAt);
  const std::string barFile = Attribute(barNode, "source");
  const std::shared_ptr<RO50::TTexture> bar = RO50::TTexture::Get(barFile);
  ASSERT_TRUE(bar) << barFile;

  // Each slot's frame, in the bar's pixels: the row draws frame k centred on its slot,
  // (size / 2 + (size + offset_x) * k, offset_y + size / 2) in the list's frame, as the bar is.
  const int fw = frame->GetWidth(), fh = frame->GetHeight();
  auto frameLeft = [&](int k) {
    return int(size * 0.5f + (size + offsetX) * float(k) - float(fw) * 0.5f - barAt.x);
  };
  const int top = int(offsetY + size * 0.5f - float(fh) * 0.5f - barAt.y);
  ASSERT_TRUE(frameLeft(0) >= 0 && frameLeft(slots - 1) + fw <= bar->GetWidth() && top >= 0 &&
              top + fh <= bar->GetHeight())
      << "the row's frames lie inside the bar " << barFile;
  int pitch = 0;
  const uint32_t* pixels = bar->Lock(RO50::TTexture::kLockRead, pitch);
  ASSERT_NE(pixels, nullptr) << barFile;
  auto at = [&](int x, int y) { return pixels[size_t(y) * size_t(pitch) + size_t(x)]; };
  for (int k = 1; k < slots; ++k) {
    int differing = 0, firstX = -1, firstY = -1;
    for (int y = top; y < top + fh; ++y)
      for (int x = 0; x < fw; ++x)
        if (at(frameLeft(k) + x, y) != at(frameLeft(0) + x, y) && differing++ == 0) {
          firstX = frameLeft(k) + x;
          firstY = y;
        }
    EXPECT_EQ(differing, 0) << barFile << " under slot " << k << " differs from under slot 0 in "
                            << differing << " pixels, the first at (" << firstX << ", "
                            << firstY << ") of the bar";
  }
  bar->Unlock();
}

}  // namespace by_form_row
