/*
 * Decodes Ogg Vorbis to 16-bit samples, with vorbisfile pulling its bytes from a FileReader
 * through the callbacks below. Open takes over the reader, checks the stream and caches its rate,
 * channel count and length. Read then decodes onward from the current position, and Rewind moves
 * that position back to the start.
 */
#include "platform/sound/decoder.h"

#include <cstring>

#include <vorbis/vorbisfile.h>

namespace snd {

struct Decoder::stState {
  std::unique_ptr<FileReader> file;
  OggVorbis_File vf;
  bool open = false;
  // This body runs before the members are destroyed, so the file still exists during ov_clear. The
  // flag skips the call for a handle that never opened.
  ~stState() {
    if (open) ov_clear(&vf);
  }
};

namespace {

size_t ReadCb(void* ptr, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  auto* file = static_cast<FileReader*>(source);
  // Vorbisfile expects a count of items, not bytes, hence the division and the test for a zero
  // size.
  return file->Read(ptr, size * count) / size;
}

int SeekCb(void* source, ogg_int64_t offset, int whence) {
  auto* file = static_cast<FileReader*>(source);
  const int origin = whence == SEEK_CUR ? 1 : whence == SEEK_END ? 2 : 0;
  return file->Seek(offset, origin) ? 0 : -1;
}

long TellCb(void* source) { return long(static_cast<FileReader*>(source)->Tell()); }

// The decoder owns the file through its state; vorbisfile must not close it.
int CloseCb(void*) { return 0; }

}  // namespace

Decoder::Decoder() : m_state(std::make_unique<stState>()) {}
Decoder::~Decoder() = default;

std::unique_ptr<Decoder> Decoder::Open(std::unique_ptr<FileReader> file, Result* why) {
  *why = Result::kOk;
  if (!file) {
    *why = Result::kFileNotFound;
    return nullptr;
  }
  std::unique_ptr<Decoder> d(new Decoder());
  d->m_state->file = std::move(file);
  const ov_callbacks cb = {ReadCb, SeekCb, CloseCb, TellCb};
  if (ov_open_callbacks(d->m_state->file.get(), &d->m_state->vf, nullptr, 0, cb) != 0) {
    *why = Result::kBadFile;
    return nullptr;
  }
  d->m_state->open = true;
  const vorbis_info* info = ov_info(&d->m_state->vf, -1);
  const ogg_int64_t frames = ov_pcm_total(&d->m_state->vf, -1);
  // ov_pcm_total gives a negative value when the source cannot seek, so such input is refused here
  // too.
  if (!info || (info->channels != 1 && info->channels != 2) || info->rate <= 0 || frames < 0) {
    *why = Result::kBadFile;
    return nullptr;
  }
  d->m_rate = int(info->rate);
  d->m_channels = info->channels;
  d->m_frames = uint64_t(frames);
  return d;
}

size_t Decoder::Read(int16_t* out, size_t maxFrames) {
  const size_t frameBytes = size_t(2 * m_channels);
  size_t want = maxFrames * frameBytes;
  char* at = reinterpret_cast<char*>(out);
  size_t got = 0;
  while (got < want) {
    int section = 0;
    // ov_read takes its length as an int, so a request is capped at 1 MiB. It often returns less
    // than asked, which is why the loop runs until the buffer is full or the stream ends.
    const size_t ask = std::min<size_t>(want - got, 1 << 20);
    const long n = ov_read(&m_state->vf, at + got, int(ask), 0, 2, 1, &section);
    if (n == OV_HOLE) continue;  // a gap in the data: the samples after it still play
    if (n <= 0) break;
    got += size_t(n);
  }
  // A partial frame at a damaged end is dropped.
  return got / frameBytes;
}

bool Decoder::Rewind() { return ov_pcm_seek(&m_state->vf, 0) == 0; }

}  // namespace snd
