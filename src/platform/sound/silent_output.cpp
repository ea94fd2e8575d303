// Voices without a device: each one's time runs on the clock while it is not paused, and it
// ends when the file's length has run. This is the whole null back-end, and the fallback of
// the OpenAL back-end when no device opens.
#include <algorithm>
#include <vector>

#include "platform/sound/voice_output.h"

namespace snd {
namespace {

class SilentOutput final : public VoiceOutput {
 public:
  SilentOutput(int voices, std::function<uint32_t()> clock)
      : m_voices(size_t(voices)), m_clock(std::move(clock)) {}

  Output GetKind() const override { return Output::kNoSound; }
  bool LoadSound(Sound&, Decoder&) override { return true; }
  void FreeSound(Sound&) override {}

  bool Start(int voice, Sound& sound, bool loop, float volume, const FileOpener&) override {
    stVoice& v = m_voices[size_t(voice)];
    v = stVoice();
    v.lengthMs = sound.GetLengthMs();
    v.loop = loop;
    v.volume = volume;
    v.lastTick = m_clock();
    return true;
  }
  void SetVolume(int voice, float volume) override { m_voices[size_t(voice)].volume = volume; }
  void SetPaused(int voice, bool paused) override {
    stVoice& v = m_voices[size_t(voice)];
    Advance(v);
    v.paused = paused;
  }
  void Stop(int voice) override { m_voices[size_t(voice)] = stVoice(); }

  bool IsFinished(int voice) override {
    stVoice& v = m_voices[size_t(voice)];
    Advance(v);
    // An empty file has nothing to repeat: it ends even when it loops.
    if (v.lengthMs == 0) return true;
    return !v.loop && v.elapsedMs >= v.lengthMs;
  }

  uint32_t GetPositionMs(int voice) override {
    stVoice& v = m_voices[size_t(voice)];
    Advance(v);
    if (v.lengthMs == 0) return 0;
    if (v.loop) return uint32_t(v.elapsedMs % v.lengthMs);
    return uint32_t(std::min<uint64_t>(v.elapsedMs, v.lengthMs));
  }

  void Update() override {}

 private:
  struct stVoice {
    uint32_t lengthMs = 0;
    uint64_t elapsedMs = 0;
    uint32_t lastTick = 0;
    bool loop = false;
    bool paused = true;
    float volume = 1.f;
  };

  // Counts the time since the last look while the voice runs.
  void Advance(stVoice& v) {
    const uint32_t now = m_clock();
    if (!v.paused) v.elapsedMs += uint32_t(now - v.lastTick);
    v.lastTick = now;
  }

  std::vector<stVoice> m_voices;
  std::function<uint32_t()> m_clock;
};

}  // namespace

std::unique_ptr<VoiceOutput> CreateSilentOutput(int voices, std::function<uint32_t()> clock) {
  return std::make_unique<SilentOutput>(voices, std::move(clock));
}

}  // namespace snd
