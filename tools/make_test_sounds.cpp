// Writes the small Ogg Vorbis files the sound tests play (tests/fixtures/sound/). Each is a
// sine tone of a known amplitude and an exact length in sample frames, so the tests can check
// a channel's simulated time against the file's real length and the level that reaches an
// output. Run from the repository root after building it:
//   g++ -O2 -o /tmp/make_test_sounds tools/make_test_sounds.cpp $(pkg-config --cflags --libs vorbisenc vorbis ogg)
//   /tmp/make_test_sounds tests/fixtures/sound
// The encoder is seeded by nothing random, so the same build writes the same bytes.
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <vorbis/vorbisenc.h>

namespace {

struct stToneFile {
  const char* name;
  int rate;
  int channels;
  long frames;      // exact length in sample frames
  double frequency; // Hz
  double amplitude; // peak, 0..1 of full scale
};

// Lengths that make the tests' numbers easy: 1 s, 250 ms, 2 s stereo, and a 10 s file long
// enough for the library to stream it.
const stToneFile kFiles[] = {
    {"tone_1s.ogg", 22050, 1, 22050, 441.0, 0.5},
    {"tone_250ms.ogg", 22050, 1, 5512, 441.0, 0.5},
    {"stereo_2s.ogg", 22050, 2, 44100, 441.0, 0.5},
    {"long_10s.ogg", 22050, 1, 220500, 220.5, 0.5},
};

bool WriteTone(const std::string& path, const stToneFile& f) {
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  vorbis_info vi;
  vorbis_info_init(&vi);
  if (vorbis_encode_init_vbr(&vi, f.channels, f.rate, 0.4f) != 0) {
    std::fclose(out);
    return false;
  }
  vorbis_comment vc;
  vorbis_comment_init(&vc);
  vorbis_comment_add_tag(&vc, "ENCODER", "make_test_sounds");
  vorbis_dsp_state vd;
  vorbis_block vb;
  vorbis_analysis_init(&vd, &vi);
  vorbis_block_init(&vd, &vb);
  ogg_stream_state os;
  ogg_stream_init(&os, 1);
  ogg_packet header, comm, code;
  vorbis_analysis_headerout(&vd, &vc, &header, &comm, &code);
  ogg_stream_packetin(&os, &header);
  ogg_stream_packetin(&os, &comm);
  ogg_stream_packetin(&os, &code);
  ogg_page og;
  while (ogg_stream_flush(&os, &og) != 0) {
    std::fwrite(og.header, 1, og.header_len, out);
    std::fwrite(og.body, 1, og.body_len, out);
  }
  const long kChunk = 1024;
  long done = 0;
  bool eos = false;
  while (!eos) {
    const long n = std::min(kChunk, f.frames - done);
    if (n > 0) {
      float** buf = vorbis_analysis_buffer(&vd, int(n));
      for (long i = 0; i < n; ++i) {
        const double t = double(done + i) / f.rate;
        const double s = f.amplitude * std::sin(2.0 * M_PI * f.frequency * t);
        for (int c = 0; c < f.channels; ++c) buf[c][i] = float(s);
      }
      vorbis_analysis_wrote(&vd, int(n));
      done += n;
    } else {
      vorbis_analysis_wrote(&vd, 0);
    }
    while (vorbis_analysis_blockout(&vd, &vb) == 1) {
      vorbis_analysis(&vb, nullptr);
      vorbis_bitrate_addblock(&vb);
      ogg_packet op;
      while (vorbis_bitrate_flushpacket(&vd, &op)) {
        ogg_stream_packetin(&os, &op);
        while (!eos && ogg_stream_pageout(&os, &og) != 0) {
          std::fwrite(og.header, 1, og.header_len, out);
          std::fwrite(og.body, 1, og.body_len, out);
          if (ogg_page_eos(&og)) eos = true;
        }
      }
    }
  }
  ogg_stream_clear(&os);
  vorbis_block_clear(&vb);
  vorbis_dsp_clear(&vd);
  vorbis_comment_clear(&vc);
  vorbis_info_clear(&vi);
  std::fclose(out);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string dir = argc > 1 ? argv[1] : "tests/fixtures/sound";
  for (const auto& f : kFiles) {
    const std::string path = dir + "/" + f.name;
    if (!WriteTone(path, f)) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s: %ld frames at %d Hz, %d channel(s)\n", path.c_str(), f.frames, f.rate,
                f.channels);
  }
  // Not a sound at all: the library must refuse it rather than play garbage.
  const std::string bad = dir + "/not_ogg.ogg";
  if (FILE* out = std::fopen(bad.c_str(), "wb")) {
    std::fputs("this is text, not an Ogg Vorbis stream\n", out);
    std::fclose(out);
  }
  return 0;
}
