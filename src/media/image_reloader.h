#pragma once
// cImageReloader: brings back textures the program filled at run time after the display
// device rebuilt its textures (only the textures loaded from files come back by themselves).
// For each registered texture it keeps either a copy of its pixels, written back after the
// refresh, or a mark that the texture is to be dropped, so that its owner makes it again.
//
// One instance for the whole process (Instance), handed to the platform as a texture-refresh
// listener at start-up and withdrawn at shutdown. A record points at its owner's shared
// pointer and does not own the texture; owners unregister before that pointer goes away.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/framework/task.h"

namespace RO50 { class TTexture; }

struct stReloadRecord {
  uint32_t width = 0;   // when registered; 0 for a dropped texture
  uint32_t height = 0;
  int32_t kind = 0;     // 1: no pixels are copied or restored (text textures)
  std::shared_ptr<RO50::TTexture>* texture = nullptr;  // the owner's pointer, not owned
  bool drop = false;    // empty the owner's pointer after a refresh
  std::unique_ptr<uint32_t[]> pixels;  // width x height, rows packed; null when not kept
};

class cImageReloader : public RO50::TTask {
 public:
  static cImageReloader& Instance();

  cImageReloader() = default;
  cImageReloader(const cImageReloader&) = delete;
  cImageReloader& operator=(const cImageReloader&) = delete;
  ~cImageReloader() override = default;

  // Adds a record for the owner's texture. With keepPixels (and kind != 1, no drop) the
  // current pixels are copied now; a texture that cannot be locked keeps no copy. Registering
  // the same pointer twice makes two records.
  void Register(int32_t kind, std::shared_ptr<RO50::TTexture>* texture, bool keepPixels,
                bool drop);
  // Removes every record of that pointer; a pointer never registered changes nothing.
  void Unregister(std::shared_ptr<RO50::TTexture>* texture);
  // After the device rebuilt its textures: dropped textures are emptied, kept pixels written
  // back. Returns true.
  bool OnTexturesRefreshed() override;

  const std::vector<stReloadRecord>& GetRecords() const { return m_records; }

 private:
  std::vector<stReloadRecord> m_records;
};
