#pragma once
// cVideoStream: one Ogg Theora video file played into a texture. It reads the file 8 KB at a
// time, decodes with libogg and libtheora, advances at the video's own frame rate, loops a
// given number of times and converts the decoded Y'CbCr 4:2:0 picture into the texture's
// 32-bit pixels through integer tables built once per process.
//
// The owner (a video graphics, the splash screen, the video gallery) owns the stream and the
// texture it copies into; a graphics may pair a colour stream with a second stream whose
// picture supplies the alpha channel, or use a stream as an alpha mask.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/framework/file.h"

namespace RO50 { class TTexture; }

// The conversion tables: index = sample value 0..255; Clamp takes -384..639.
struct stYuvTables {
  int Y[256], VR[256], VG[256], UG[256], UB[256];
  uint8_t clampTable[1024];
  uint8_t Clamp(int j) const { return clampTable[j + 384]; }
  uint8_t Blue(int y, int u) const { return Clamp(Y[y] + UB[u]); }
  uint8_t Green(int y, int u, int v) const { return Clamp(Y[y] - (VG[v] + UG[u])); }
  uint8_t Red(int y, int v) const { return Clamp(Y[y] + VR[v]); }
};

class cVideoStream {
 public:
  cVideoStream();
  ~cVideoStream();
  cVideoStream(const cVideoStream&) = delete;
  cVideoStream& operator=(const cVideoStream&) = delete;

  // Opens "assets/" + name and reads its Theora headers. loop: start again at the end;
  // loops: how many times to play in all when looping (-1: for ever). False when the file is
  // missing, has no complete Theora header set, or has a zero frame rate.
  bool Open(const std::string& name, bool loop, int loops);
  void Close();

  // Opening reads the headers and starts the decoder, milliseconds of work: a location opens
  // the videos it will show ahead, each on a thread of its own, while the old location still
  // shows. TakeOpenedAhead hands the stream opened ahead for the name (waiting for it if it
  // is not done; null when none was asked for or it did not open), looping as given; what is
  // not taken goes with ReleaseOpenedAhead. OpenedAhead names those not taken yet. All from
  // the main thread.
  static void OpenAhead(const std::string& name);
  static std::unique_ptr<cVideoStream> TakeOpenedAhead(const std::string& name, bool loop,
                                                       int loops);
  static void ReleaseOpenedAhead();
  static std::vector<std::string> OpenedAhead();
  bool IsPlaying() const { return m_open && m_file.IsValid(); }
  // Adds dt seconds; decodes one frame per frame duration that passed. True when at least
  // one frame time passed.
  bool Advance(float dt);

  // Converts the current picture into the texture: with alpha and an alpha stream, alpha from
  // that stream's picture; with alpha alone, opaque; without alpha, colour only (the alpha
  // bytes keep their values). Never writes outside the texture.
  void CopyFrameToTexture(RO50::TTexture* texture, bool withAlpha, cVideoStream* alphaStream);
  void CopyFrameOpaque(RO50::TTexture* texture) { CopyFrameToTexture(texture, true, nullptr); }
  // Writes the picture as a mask into the alpha byte of each pixel (colour bytes kept).
  void CopyMaskToTexture(RO50::TTexture* texture);
  // Frees the decoder (its libogg and libtheora state); the file stays as it is.
  void FreeDecoder();

  bool IsPaused() const { return m_paused; }
  void SetPaused(bool paused) { m_paused = paused; }
  int GetCurrentFrame() const { return m_currentFrame; }
  int GetWidth() const { return m_width; }
  int GetHeight() const { return m_height; }
  float GetTime() const { return m_time; }
  float GetFrameTime() const { return m_frameTime; }
  float GetFrameDuration() const { return m_frameDuration; }

  static const stYuvTables& GetYuvTables();

  struct stDecoder;  // the libogg and libtheora records

 private:
  // Open without writing why it failed (a thread other than the main one may run it): the
  // reason is kept in m_failure.
  bool OpenQuietly(const std::string& name, bool loop, int loops);
  bool InitDecoder();
  bool ReadHeaders();
  bool PageStep();
  bool PacketStep(long long& frame, double& time);
  bool DecodeFrame();
  bool Rewind();

  std::unique_ptr<stDecoder> m_decoder;
  bool m_loop = false;
  RO50::TFile m_file;
  int m_loopsLeft = -1;
  bool m_open = false;
  bool m_paused = false;
  int m_currentFrame = -1;
  int m_previousFrame = -1;
  int m_headerBytes = 0;
  float m_time = 0;
  float m_frameTime = 0;
  float m_frameDuration = 0;
  int m_width = 0;
  int m_height = 0;
  bool m_rewound = false;  // the last DecodeFrame went back to the start
  std::string m_failure;   // why the last open failed, not written yet
};
