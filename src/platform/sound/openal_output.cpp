// Voices on the default OpenAL Soft device. A whole sound is one buffer that any number of
// voices share; a streamed sound gets a decoder and a small ring of buffers per voice, refilled
// during Update.
#include <algorithm>
#include <vector>

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include "platform/framework/debug.h"
#include "platform/sound/decoder.h"
#include "platform/sound/voice_output.h"

namespace snd {

// Open must succeed before MakeVoices, because sources and buffers need a current context. Start
// only sets a voice up; SetPaused(voice, false) begins playback. Streamed voices then depend on
// regular Update calls: four buffers of 250 ms hold about one second, so a longer gap lets them
// run dry.
class OpenALOutput final : public VoiceOutput {
 public:
  ~OpenALOutput() override;
  bool Open();
  bool MakeVoices(int count);

  Output GetKind() const override { return Output::kDevice; }
  bool LoadSound(Sound& sound, Decoder& decoder) override;
  void FreeSound(Sound& sound) override;
  bool Start(int voice, Sound& sound, bool loop, float volume, const FileOpener& opener) override;
  void SetVolume(int voice, float volume) override;
  void SetPaused(int voice, bool paused) override;
  void Stop(int voice) override;
  bool IsFinished(int voice) override;
  uint32_t GetPositionMs(int voice) override;
  void Update() override;

 private:
  static constexpr int kStreamBuffers = 4;
  // A stream is present only while a streamed sound is set up, and Update and IsFinished tell the
  // two kinds of voice apart by it. An index into buffers and bufferFrames means the same ring
  // slot.
  struct stVoice {
    ALuint source = 0;
    const Sound* sound = nullptr;
    std::unique_ptr<Decoder> stream;
    ALuint buffers[kStreamBuffers] = {};
    ALint bufferFrames[kStreamBuffers] = {};
    uint64_t playedFrames = 0;  // frames of the stream buffers already taken back
    bool loop = false;
    bool eof = false;
    bool paused = true;
  };

  bool FillStreamBuffer(stVoice& v, int slot);
  // Mono goes out on both speakers at its own level (OpenAL would pan it down): the samples
  // are doubled into stereo before they reach the buffer.
  void Upload(ALuint buffer, const int16_t* pcm, size_t frames, int channels, int rate);
  ALint State(const stVoice& v) const;
  void Reset(stVoice& v);

  ALCdevice* m_device = nullptr;
  ALCcontext* m_context = nullptr;
  bool m_directChannels = false;
  std::vector<stVoice> m_voices;
  std::vector<int16_t> m_chunk;
  std::vector<int16_t> m_stereo;
};

OpenALOutput::~OpenALOutput() {
  for (stVoice& v : m_voices) {
    // OpenAL will not delete a buffer that is still attached to a source, so the voice is detached
    // before its buffers go. The context must outlast these calls.
    Reset(v);
    if (v.source) alDeleteSources(1, &v.source);
    alDeleteBuffers(kStreamBuffers, v.buffers);
  }
  if (m_context) {
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(m_context);
  }
  if (m_device) alcCloseDevice(m_device);
}

bool OpenALOutput::Open() {
  m_device = alcOpenDevice(nullptr);
  // A failure leaves whatever was already opened in the members, and the destructor releases it.
  if (!m_device) return false;
  m_context = alcCreateContext(m_device, nullptr);
  if (!m_context || !alcMakeContextCurrent(m_context)) return false;
  m_directChannels = alIsExtensionPresent("AL_SOFT_direct_channels");
  return true;
}

bool OpenALOutput::MakeVoices(int count) {
  // OpenAL keeps an error until it is read, so an older one is cleared here lest it count against
  // the calls below.
  alGetError();
  m_voices.resize(size_t(count));
  for (stVoice& v : m_voices) {
    alGenSources(1, &v.source);
    alGenBuffers(kStreamBuffers, v.buffers);
    if (alGetError() != AL_NO_ERROR) return false;
  }
  return true;
}

bool OpenALOutput::LoadSound(Sound& sound, Decoder& decoder) {
  if (sound.IsStreamed()) return true;
  std::vector<int16_t> pcm(size_t(decoder.GetFrames()) * size_t(decoder.GetChannels()));
  // The total sizes the vector, but only the frames really decoded are uploaded, so a damaged file
  // plays up to where decoding stopped.
  const size_t got = decoder.Read(pcm.data(), size_t(decoder.GetFrames()));
  pcm.resize(got * size_t(decoder.GetChannels()));
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  Upload(buffer, pcm.data(), got, decoder.GetChannels(), decoder.GetRate());
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &buffer);
    return false;
  }
  sound.m_buffer = buffer;
  return true;
}

void OpenALOutput::Upload(ALuint buffer, const int16_t* pcm, size_t frames, int channels,
                          int rate) {
  if (channels == 1) {
    m_stereo.resize(frames * 2);
    for (size_t i = 0; i < frames; ++i) m_stereo[2 * i] = m_stereo[2 * i + 1] = pcm[i];
    pcm = m_stereo.data();
  }
  // alBufferData copies the samples, so the scratch vectors can be reused by the next upload. The
  // format is stereo for mono input too: samples 5, 9 arrive here as 5, 5, 9, 9.
  alBufferData(buffer, AL_FORMAT_STEREO16, pcm, ALsizei(frames * 2 * sizeof(int16_t)), rate);
}

// A buffer still attached to a voice cannot be deleted, so voices using the sound must be stopped
// first.
void OpenALOutput::FreeSound(Sound& sound) {
  if (sound.m_buffer) alDeleteBuffers(1, &sound.m_buffer);
  sound.m_buffer = 0;
}

void OpenALOutput::Reset(stVoice& v) {
  if (!v.source) return;
  // The order matters: AL_BUFFER cannot be changed on a playing source. Setting it to 0 also
  // empties the queue, which frees the ring's buffers for the next Start.
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  v.sound = nullptr;
  v.stream.reset();
  v.playedFrames = 0;
  v.eof = false;
  v.paused = true;
}

bool OpenALOutput::FillStreamBuffer(stVoice& v, int slot) {
  const int channels = v.stream->GetChannels();
  const size_t frames = size_t(std::max(1, v.stream->GetRate() / 4));  // 250 ms a buffer
  m_chunk.resize(frames * size_t(channels));
  size_t got = v.stream->Read(m_chunk.data(), frames);
  // A looping stream rewinds once and reads again. If that also gives nothing, the voice ends, so
  // an empty file cannot keep it going forever.
  if (got == 0 && v.loop && v.stream->Rewind()) got = v.stream->Read(m_chunk.data(), frames);
  if (got == 0) {
    v.eof = true;
    return false;
  }
  Upload(v.buffers[slot], m_chunk.data(), got, channels, v.stream->GetRate());
  v.bufferFrames[slot] = ALint(got);
  alSourceQueueBuffers(v.source, 1, &v.buffers[slot]);
  return true;
}

bool OpenALOutput::Start(int voice, Sound& sound, bool loop, float volume,
                         const FileOpener& opener) {
  stVoice& v = m_voices[size_t(voice)];
  Reset(v);
  v.sound = &sound;
  v.loop = loop;
  // The position is relative to the listener and zero, so moving the listener does not change how
  // the voice sounds.
  alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(v.source, AL_POSITION, 0.f, 0.f, 0.f);
  if (m_directChannels) alSourcei(v.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  alSourcef(v.source, AL_GAIN, volume);
  if (!sound.IsStreamed()) {
    alSourcei(v.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcei(v.source, AL_BUFFER, ALint(sound.m_buffer));
    return true;
  }
  alSourcei(v.source, AL_LOOPING, AL_FALSE);  // the stream loops by rewinding its decoder
  Result why = Result::kOk;
  v.stream = Decoder::Open(opener ? opener(sound.GetPath()) : nullptr, &why);
  if (!v.stream) {
    pfWriteDbg("sound: cannot stream %s (%s)\n", sound.GetPath().c_str(), ResultName(why));
    Reset(v);
    return false;
  }
  // Fills the ring before playback and stops early when the stream is short. Without looping,
  // 20000 frames at 44100 Hz fill slots with 11025 and 8975 frames, and the third call sets eof.
  for (int i = 0; i < kStreamBuffers && FillStreamBuffer(v, i); ++i) {
  }
  return true;
}

void OpenALOutput::SetVolume(int voice, float volume) {
  alSourcef(m_voices[size_t(voice)].source, AL_GAIN, volume);
}

void OpenALOutput::SetPaused(int voice, bool paused) {
  stVoice& v = m_voices[size_t(voice)];
  // Playing a source that already plays would restart it from the beginning, so a repeated request
  // must do nothing.
  if (paused == v.paused) return;
  v.paused = paused;
  if (paused)
    alSourcePause(v.source);
  else
    alSourcePlay(v.source);
}

void OpenALOutput::Stop(int voice) { Reset(m_voices[size_t(voice)]); }

ALint OpenALOutput::State(const stVoice& v) const {
  ALint state = AL_STOPPED;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  return state;
}

bool OpenALOutput::IsFinished(int voice) {
  stVoice& v = m_voices[size_t(voice)];
  if (!v.sound) return true;
  if (State(v) != AL_STOPPED) return false;
  // A stream that ran dry before Update refilled it is not over yet.
  return !v.stream || v.eof;
}

uint32_t OpenALOutput::GetPositionMs(int voice) {
  stVoice& v = m_voices[size_t(voice)];
  if (!v.sound || v.sound->GetRate() <= 0) return 0;
  ALint offset = 0;
  alGetSourcei(v.source, AL_SAMPLE_OFFSET, &offset);
  // The offset counts from the start of the current queue, so frames of buffers already taken back
  // are added. With 33075 played and an offset of 2205 at 44100 Hz, the result is 35280 frames, or
  // 800 ms. Whole sounds keep playedFrames at 0.
  uint64_t frames = v.playedFrames + uint64_t(std::max(0, offset));
  if (v.sound->GetLengthFrames() > 0) {
    if (v.loop)
      frames %= v.sound->GetLengthFrames();
    else
      frames = std::min(frames, v.sound->GetLengthFrames());
  }
  return uint32_t(frames * 1000 / uint64_t(v.sound->GetRate()));
}

void OpenALOutput::Update() {
  for (stVoice& v : m_voices) {
    if (!v.stream) continue;
    ALint processed = 0;
    alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
    while (processed-- > 0) {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(v.source, 1, &buffer);
      int slot = 0;
      while (slot < kStreamBuffers && v.buffers[slot] != buffer) ++slot;
      if (slot == kStreamBuffers) continue;
      // The old frame count must be added before FillStreamBuffer overwrites it for the same slot.
      v.playedFrames += uint64_t(v.bufferFrames[slot]);
      if (!v.eof) FillStreamBuffer(v, slot);
    }
    ALint queued = 0;
    alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
    // A source that used up its queue stops and does not resume when buffers are added, so it is
    // restarted here. An empty queue is left stopped, which lets IsFinished report the end.
    if (!v.paused && queued > 0 && State(v) == AL_STOPPED) alSourcePlay(v.source);
  }
}

std::unique_ptr<VoiceOutput> OpenDeviceOutput() {
  auto out = std::make_unique<OpenALOutput>();
  if (!out->Open()) return nullptr;
  return out;
}

bool CreateDeviceVoices(VoiceOutput& output, int voices) {
  // The cast is unchecked, so output must come from OpenDeviceOutput, which returns it without
  // voices.
  return static_cast<OpenALOutput&>(output).MakeVoices(voices);
}

int CountDeviceOutputs() {
  const bool all = alcIsExtensionPresent(nullptr, "ALC_ENUMERATE_ALL_EXT");
  const ALCchar* list = alcGetString(nullptr, all ? ALC_ALL_DEVICES_SPECIFIER : ALC_DEVICE_SPECIFIER);
  int count = 0;
  // The names stand one after another, each ended by a zero, with an empty name closing the list.
  // Each step skips a name and its zero; a null list counts as 0.
  for (const ALCchar* p = list; p && *p; p += std::char_traits<char>::length(p) + 1) ++count;
  return count;
}

}  // namespace snd
