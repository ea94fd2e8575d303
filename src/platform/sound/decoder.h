#pragma once
// Decoder: reads one Ogg Vorbis file as interleaved signed 16-bit frames. Each streamed voice
// owns one; a whole sound uses one once, while it is created.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/sound/sound_system.h"

namespace snd {

class Decoder {
 public:
  // Null with *why set when the file is no Ogg Vorbis stream of one or two channels.
  static std::unique_ptr<Decoder> Open(std::unique_ptr<FileReader> file, Result* why);
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  int GetRate() const { return m_rate; }
  int GetChannels() const { return m_channels; }
  uint64_t GetFrames() const { return m_frames; }
  // Up to maxFrames frames into out (maxFrames * channels samples); 0 at the end or on a
  // damaged stream.
  size_t Read(int16_t* out, size_t maxFrames);
  // Back to the first frame; false when the file cannot seek.
  bool Rewind();

 private:
  struct stState;
  Decoder();
  std::unique_ptr<stState> m_state;
  int m_rate = 0;
  int m_channels = 0;
  uint64_t m_frames = 0;
};

}  // namespace snd
