#include "media/video_stream.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <future>
#include <utility>

#include <ogg/ogg.h>
#include <theora/theora.h>

#include "platform/framework/debug.h"
#include "platform/framework/texture.h"

struct cVideoStream::stDecoder {
  ogg_stream_state stream;
  ogg_sync_state sync;
  ogg_page page;
  ogg_packet packet;
  theora_comment comment;
  theora_info info;
  theora_state state;
  yuv_buffer yuv;
  // Set once a frame packet went into the decoder since the stream was opened. Until then
  // the decoder's planes are not this stream's (the legacy decoder may hand out buffers a
  // previous stream freed), so no picture is read.
  bool decoded;
};

namespace {

constexpr int kChunk = 8192;

stYuvTables BuildTables() {
  stYuvTables t;
  for (int i = 0; i < 256; ++i) {
    // >> on a negative int rounds towards minus infinity (C++20), as the tables require.
    t.Y[i] = (298 * i - 4768) >> 8;
    t.VR[i] = (409 * i - 52224) >> 8;
    t.VG[i] = (208 * i - 26496) >> 8;
    t.UG[i] = (100 * i - 12672) >> 8;
    t.UB[i] = (516 * i - 65920) >> 8;
  }
  for (int j = -384; j < 640; ++j) t.clampTable[j + 384] = uint8_t(std::clamp(j, 0, 255));
  return t;
}

// The picture of a decoded frame: plane pointers at the picture's top-left sample. Strides
// may be negative (the decoder may hand out its planes bottom-up), so all offsets are signed.
struct stPicture {
  const uint8_t* y = nullptr;
  const uint8_t* u = nullptr;
  const uint8_t* v = nullptr;
  ptrdiff_t yStride = 0, uvStride = 0;
  int planeWidth = 0, planeHeight = 0;  // the Y plane
  int width = 0, height = 0;            // the picture inside it
};

bool GetPicture(cVideoStream::stDecoder& d, int width, int height, stPicture& out) {
  if (!d.state.i || !d.decoded) return false;  // no decoder, or no frame decoded yet
  if (theora_decode_YUVout(&d.state, &d.yuv) < 0 || !d.yuv.y || !d.yuv.u || !d.yuv.v)
    return false;
  const int ox = int(d.info.offset_x), oy = int(d.info.offset_y);
  out.yStride = d.yuv.y_stride;
  out.uvStride = d.yuv.uv_stride;
  out.planeWidth = d.yuv.y_width;
  out.planeHeight = d.yuv.y_height;
  if (out.planeWidth < 0 || out.planeHeight < 0) return false;
  out.y = d.yuv.y + ptrdiff_t(oy) * out.yStride + ox;
  out.u = d.yuv.u + ptrdiff_t(oy / 2) * out.uvStride + ox / 2;
  out.v = d.yuv.v + ptrdiff_t(oy / 2) * out.uvStride + ox / 2;
  // The picture cannot reach past the plane: the decoder checked the header, but the plane
  // is what is really there.
  out.width = std::clamp(std::min(width, out.planeWidth - ox), 0, out.planeWidth);
  out.height = std::clamp(std::min(height, out.planeHeight - oy), 0, out.planeHeight);
  return true;
}

enum class enConversion { Opaque, ColourAndAlpha, ColourOnly };

// Walks the area two rows and two columns at a time (a 2 x 2 block shares one U and one V
// sample). The last block of an odd width or height is cut to what the area holds.
void Convert(const stPicture& p, const stPicture* alpha, uint32_t* pixels, int pitch, int w,
             int h, enConversion kind) {
  const stYuvTables& t = cVideoStream::GetYuvTables();
  for (int r = 0; r < h; r += 2) {
    for (int c = 0; c < w; c += 2) {
      const ptrdiff_t uv = ptrdiff_t(r / 2) * p.uvStride + c / 2;
      const int u = p.u[uv], v = p.v[uv];
      const int au = alpha ? alpha->u[ptrdiff_t(r / 2) * alpha->uvStride + c / 2] : 0;
      for (int dy = 0; dy < 2 && r + dy < h; ++dy) {
        const uint8_t* yRow = p.y + ptrdiff_t(r + dy) * p.yStride;
        uint32_t* out = pixels + ptrdiff_t(r + dy) * pitch;
        for (int dx = 0; dx < 2 && c + dx < w; ++dx) {
          const int y = yRow[c + dx];
          const uint32_t rgb = uint32_t(t.Red(y, v)) << 16 | uint32_t(t.Green(y, u, v)) << 8 |
                               t.Blue(y, u);
          uint32_t& px = out[c + dx];
          switch (kind) {
            case enConversion::Opaque:
              px = 0xFF000000u | rgb;
              break;
            case enConversion::ColourAndAlpha: {
              const int ay = alpha->y[ptrdiff_t(r + dy) * alpha->yStride + c + dx];
              px = uint32_t(t.Blue(ay, au)) << 24 | rgb;
              break;
            }
            case enConversion::ColourOnly:
              px = (px & 0xFF000000u) | rgb;
              break;
          }
        }
      }
    }
  }
}

}  // namespace

const stYuvTables& cVideoStream::GetYuvTables() {
  static const stYuvTables tables = BuildTables();
  return tables;
}

cVideoStream::cVideoStream() : m_decoder(std::make_unique<stDecoder>()) {
  std::memset(m_decoder.get(), 0, sizeof(stDecoder));
}

cVideoStream::~cVideoStream() {
  // The decoder state is freed before the file closes; a zeroed state frees nothing.
  FreeDecoder();
  m_file.Close();
}

void cVideoStream::FreeDecoder() {
  stDecoder& d = *m_decoder;
  theora_clear(&d.state);
  theora_comment_clear(&d.comment);
  theora_info_clear(&d.info);
  ogg_stream_clear(&d.stream);
  ogg_sync_clear(&d.sync);
  std::memset(&d, 0, sizeof(d));
}

void cVideoStream::Close() {
  if (m_file.IsValid()) {
    FreeDecoder();
    m_file.Close();
  }
  m_open = false;
}

namespace {

// The streams opened ahead, by name, in the order asked.
std::vector<std::pair<std::string, std::future<std::unique_ptr<cVideoStream>>>>& Ahead() {
  static auto* ahead =
      new std::vector<std::pair<std::string, std::future<std::unique_ptr<cVideoStream>>>>;
  return *ahead;
}

}  // namespace

void cVideoStream::OpenAhead(const std::string& name) {
  if (name.empty()) return;
  for (const auto& [n, f] : Ahead())
    if (n == name) return;
  Ahead().emplace_back(name, std::async(std::launch::async, [name] {
                         auto stream = std::make_unique<cVideoStream>();
                         if (!stream->OpenQuietly(name, false, -1)) stream.reset();
                         return stream;
                       }));
}

std::unique_ptr<cVideoStream> cVideoStream::TakeOpenedAhead(const std::string& name, bool loop,
                                                            int loops) {
  auto& ahead = Ahead();
  for (auto it = ahead.begin(); it != ahead.end(); ++it) {
    if (it->first != name) continue;
    std::unique_ptr<cVideoStream> stream = it->second.get();
    ahead.erase(it);
    if (stream) {
      stream->m_loop = loop;
      stream->m_loopsLeft = loops;
    }
    return stream;
  }
  return nullptr;
}

void cVideoStream::ReleaseOpenedAhead() { Ahead().clear(); }

std::vector<std::string> cVideoStream::OpenedAhead() {
  std::vector<std::string> names;
  for (const auto& [n, f] : Ahead()) names.push_back(n);
  return names;
}

bool cVideoStream::Open(const std::string& name, bool loop, int loops) {
  const bool ok = OpenQuietly(name, loop, loops);
  if (!m_failure.empty()) pfWriteDbg("%s", m_failure.c_str());
  m_failure.clear();
  return ok;
}

bool cVideoStream::OpenQuietly(const std::string& name, bool loop, int loops) {
  m_failure.clear();
  if (m_file.IsValid()) {
    FreeDecoder();
    m_file.Close();
  }
  m_frameTime = 0;
  m_currentFrame = -1;
  m_time = 0;
  m_previousFrame = -1;
  m_loopsLeft = -1;
  m_width = m_height = 0;
  m_open = false;
  m_paused = false;
  m_rewound = false;

  m_file.Open("assets/" + name, RO50::TFile::kRead);
  if (m_file.IsValid()) {
    if (InitDecoder()) {
      m_loop = loop;
      m_loopsLeft = loops;
      m_frameDuration = float(m_decoder->info.fps_denominator) /
                        float(m_decoder->info.fps_numerator);
    } else {
      if (m_failure.empty()) m_failure = m_file.GetPath() + ": not a playable Ogg Theora video\n";
      FreeDecoder();
      m_file.Close();
    }
  }
  if (m_file.IsValid()) {
    m_open = true;
    m_width = int(m_decoder->info.frame_width);
    m_height = int(m_decoder->info.frame_height);
  }
  return m_open;
}

bool cVideoStream::InitDecoder() {
  stDecoder& d = *m_decoder;
  std::memset(&d, 0, sizeof(d));
  ogg_sync_init(&d.sync);
  theora_comment_init(&d.comment);
  theora_info_init(&d.info);
  if (!ReadHeaders()) return false;
  // A zero rate would make the frame duration infinite (or a division by zero).
  if (d.info.fps_numerator == 0 || d.info.fps_denominator == 0) {
    m_failure = m_file.GetPath() + ": video frame rate " + std::to_string(d.info.fps_numerator) +
                "/" + std::to_string(d.info.fps_denominator) + " is not usable\n";
    return false;
  }
  if (theora_decode_init(&d.state, &d.info) != 0) return false;
  GetYuvTables();
  return true;
}

bool cVideoStream::PageStep() {
  stDecoder& d = *m_decoder;
  for (;;) {
    const long r = ogg_sync_pageseek(&d.sync, &d.page);
    if (r > 0) return true;
    if (r < 0) continue;  // bytes skipped to the next page boundary
    char* buffer = ogg_sync_buffer(&d.sync, kChunk);
    if (!buffer) return false;
    const size_t bytes = m_file.Read(buffer, kChunk);
    if (bytes == 0) return false;
    ogg_sync_wrote(&d.sync, long(bytes));
  }
}

bool cVideoStream::ReadHeaders() {
  stDecoder& d = *m_decoder;
  m_headerBytes = 0;
  int headers = 0;
  bool found = false;
  // Beginning-of-stream pages: find the Theora stream among them.
  for (;;) {
    if (!PageStep()) return false;
    if (!ogg_page_bos(&d.page)) {
      if (found && ogg_page_serialno(&d.page) == d.stream.serialno)
        ogg_stream_pagein(&d.stream, &d.page);
      break;
    }
    if (found) continue;
    ogg_stream_state test;
    ogg_stream_init(&test, ogg_page_serialno(&d.page));
    ogg_stream_pagein(&test, &d.page);
    ogg_packet packet;
    if (ogg_stream_packetout(&test, &packet) == 1 &&
        theora_decode_header(&d.info, &d.comment, &packet) >= 0) {
      std::memcpy(&d.stream, &test, sizeof(test));  // the stream takes over test's buffers
      m_headerBytes += int(packet.bytes);
      headers = 1;
      found = true;
    } else {
      ogg_stream_clear(&test);
    }
  }
  if (!found) return false;
  while (headers < 3) {
    const int r = ogg_stream_packetout(&d.stream, &d.packet);
    if (r < 0) return false;
    if (r == 1) {
      if (theora_decode_header(&d.info, &d.comment, &d.packet) < 0) return false;
      m_headerBytes += int(d.packet.bytes);
      ++headers;
      continue;
    }
    if (!PageStep()) return false;
    if (ogg_page_serialno(&d.page) == d.stream.serialno) ogg_stream_pagein(&d.stream, &d.page);
  }
  return true;
}

bool cVideoStream::PacketStep(long long& frame, double& time) {
  stDecoder& d = *m_decoder;
  int r;
  while ((r = ogg_stream_packetout(&d.stream, &d.packet)) < 0) {
  }  // a gap in the data: take the packet after it
  if (r == 0) return false;
  // A packet the decoder refuses (a stray header packet after a rewind) is skipped.
  if (theora_decode_packetin(&d.state, &d.packet) < 0) return false;
  d.decoded = true;
  frame = theora_granule_frame(&d.state, d.state.granulepos);
  time = theora_granule_time(&d.state, d.state.granulepos);
  return time >= 0;
}

bool cVideoStream::DecodeFrame() {
  stDecoder& d = *m_decoder;
  m_rewound = false;
  long long frame = 0;
  double time = 0;
  while (!PacketStep(frame, time)) {
    if (!PageStep()) {
      // The end of the file.
      if (m_loop && m_loopsLeft > 0) --m_loopsLeft;
      if (m_loop && m_loopsLeft != 0) {
        m_rewound = true;
        // A stream with headers but no frame would rewind for ever: it ends instead.
        if (!Rewind()) m_open = false;
        return false;
      }
      m_open = false;
      return false;
    }
    if (ogg_page_serialno(&d.page) == d.stream.serialno) ogg_stream_pagein(&d.stream, &d.page);
  }
  bool isNew = false;
  if (frame != m_previousFrame) {
    m_previousFrame = m_currentFrame;
    m_currentFrame = int(frame);
    m_frameTime = float(time);
    isNew = true;
  }
  return m_frameTime == 0 || isNew;
}

bool cVideoStream::Rewind() {
  stDecoder& d = *m_decoder;
  // The header packets' total size lies inside the header pages; the sync layer skips
  // forward to the next page boundary by itself.
  m_file.Seek(m_headerBytes, RO50::TFile::kSeekSet);
  ogg_sync_reset(&d.sync);
  ogg_stream_reset(&d.stream);
  long long frame = 0;
  double time = 0;
  while (!PacketStep(frame, time)) {
    if (!PageStep()) return false;
    if (ogg_page_serialno(&d.page) == d.stream.serialno) ogg_stream_pagein(&d.stream, &d.page);
  }
  m_frameTime = float(time);
  m_currentFrame = time > 0 ? int(frame) : 0;
  return true;
}

bool cVideoStream::Advance(float dt) {
  if (m_paused || !m_open || !m_file.IsValid() || !(m_frameDuration > 0)) return false;
  m_time += dt;
  if (m_time < m_frameDuration) return false;
  // However long the pause, no more frames than a few loops' worth are decoded at once.
  int n = int(std::min(double(m_time) / m_frameDuration, 1e6));
  m_time = std::fmod(m_time, m_frameDuration);
  int rewindsWithoutFrame = 0;
  while (n > 0 && m_open) {
    if (DecodeFrame()) {
      --n;
      rewindsWithoutFrame = 0;
    } else if (m_rewound && ++rewindsWithoutFrame >= 2) {
      break;  // a one-frame loop: the picture stands still
    }
  }
  return true;
}

void cVideoStream::CopyFrameToTexture(RO50::TTexture* texture, bool withAlpha,
                                      cVideoStream* alphaStream) {
  if (!m_file.IsValid() || !texture) return;
  stPicture picture;
  if (!GetPicture(*m_decoder, m_width, m_height, picture)) return;
  const int w = std::min(picture.width, texture->GetWidth());
  const int h = std::min(picture.height, texture->GetHeight());

  if (withAlpha && alphaStream) {
    stPicture alpha;
    if (!alphaStream->m_file.IsValid() ||
        !GetPicture(*alphaStream->m_decoder, alphaStream->m_width, alphaStream->m_height,
                    alpha))
      return;
    if (alpha.planeWidth != picture.planeWidth || alpha.planeHeight != picture.planeHeight ||
        w % 2 != 0 || h % 2 != 0 || alpha.width < w || alpha.height < h)
      return;
    int pitch = 0;
    uint32_t* pixels = texture->Lock(RO50::TTexture::kLockWrite, pitch);
    if (!pixels) return;
    Convert(picture, &alpha, pixels, pitch, w, h, enConversion::ColourAndAlpha);
    texture->Unlock();
    return;
  }
  int pitch = 0;
  const bool opaque = withAlpha;
  uint32_t* pixels =
      texture->Lock(opaque ? RO50::TTexture::kLockWrite : RO50::TTexture::kLockReadWrite, pitch);
  if (!pixels) return;
  Convert(picture, nullptr, pixels, pitch, w, h,
          opaque ? enConversion::Opaque : enConversion::ColourOnly);
  texture->Unlock();
}

void cVideoStream::CopyMaskToTexture(RO50::TTexture* texture) {
  if (!m_file.IsValid() || !texture) return;
  stPicture p;
  if (!GetPicture(*m_decoder, m_width, m_height, p)) return;
  const int w = std::min(texture->GetWidth(), p.width);
  const int h = std::min(texture->GetHeight(), p.height);
  if (w % 2 != 0 || h % 2 != 0) return;
  int pitch = 0;
  uint32_t* pixels = texture->Lock(RO50::TTexture::kLockWrite, pitch);
  if (!pixels) return;
  const stYuvTables& t = GetYuvTables();
  for (int r = 0; r < h; ++r) {
    const uint8_t* yRow = p.y + ptrdiff_t(r) * p.yStride;
    const uint8_t* uRow = p.u + ptrdiff_t(r / 2) * p.uvStride;
    uint32_t* out = pixels + ptrdiff_t(r) * pitch;
    for (int c = 0; c < w; ++c)
      out[c] = (out[c] & 0x00FFFFFFu) | uint32_t(t.Blue(yRow[c], uRow[c / 2])) << 24;
  }
  texture->Unlock();
}
