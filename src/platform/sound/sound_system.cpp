/*
 * Keeps the books for a fixed set of voices and leaves the playing to a VoiceOutput, which is
 * either a device or a silent one run by a clock. Init picks that output and sizes m_voices; until
 * then sounds can be neither created nor played. CreateSound fills in a Sound and loads it into
 * the output, and PlaySound ties it to a voice and returns a Channel. Channel calls come back to
 * the System, where Resolve turns the handle into a voice number or refuses it. FreeVoice ends a
 * voice and makes its old handles stale.
 */
#include "platform/sound/sound_system.h"

#include <algorithm>

#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/sound/decoder.h"
#include "platform/sound/voice_output.h"

namespace snd {
namespace {

Backend gDefaultBackend = Backend::kNull;

// A handle is the voice number in the low byte and the voice's generation above it, so a
// handle of a voice that ended and was used again no longer matches.
constexpr uint32_t kIndexBits = 8;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;

// Voice 3 at generation 5 gives (5 << 8) | 3 = 1283, and Resolve gets them back as 1283 & 255 = 3
// and 1283 >> 8 = 5. An index above 255 would spill into the generation; kMaxChannels = 32 keeps
// it below that.
uint32_t MakeHandle(int index, uint32_t generation) {
  return (generation << kIndexBits) | uint32_t(index);
}

}  // namespace

const char* ResultName(Result r) {
  switch (r) {
    case Result::kOk: return "ok";
    case Result::kFileNotFound: return "file not found";
    case Result::kBadFile: return "not an Ogg Vorbis sound";
    case Result::kInvalidHandle: return "invalid handle";
    case Result::kNotInitialised: return "not initialised";
    case Result::kInvalidParam: return "invalid parameter";
  }
  return "?";
}

void SetDefaultBackend(Backend backend) { gDefaultBackend = backend; }
Backend GetDefaultBackend() { return gDefaultBackend; }

// ---- Sound ----

Result Sound::SetMode(LoopMode mode) {
  m_loop = mode;
  return Result::kOk;
}

// The System deletes this object during the call, so nothing here may touch a member once
// ReleaseSound has returned kOk.
Result Sound::Release() { return m_system->ReleaseSound(this); }

// ---- Channel ----

Result Channel::SetVolume(float volume) {
  return m_system ? m_system->ChannelSetVolume(m_handle, volume) : Result::kInvalidHandle;
}
Result Channel::GetVolume(float* volume) const {
  return m_system ? m_system->ChannelGetVolume(m_handle, volume) : Result::kInvalidHandle;
}
Result Channel::SetPaused(bool paused) {
  return m_system ? m_system->ChannelSetPaused(m_handle, paused) : Result::kInvalidHandle;
}
Result Channel::GetPaused(bool* paused) const {
  return m_system ? m_system->ChannelGetPaused(m_handle, paused) : Result::kInvalidHandle;
}
Result Channel::Stop() {
  return m_system ? m_system->ChannelStop(m_handle) : Result::kInvalidHandle;
}
Result Channel::IsPlaying(bool* playing) const {
  // Cleared here because ChannelIsPlaying writes only when the handle resolves; a stale or empty
  // channel would otherwise leave the caller's old value.
  if (playing) *playing = false;
  return m_system ? m_system->ChannelIsPlaying(m_handle, playing) : Result::kInvalidHandle;
}
Result Channel::GetPosition(uint32_t* ms) const {
  return m_system ? m_system->ChannelGetPosition(m_handle, ms) : Result::kInvalidHandle;
}

// ---- System ----

System::System(Backend backend) : m_backend(backend) {
  m_clock = [] { return RO50::TPlatform::GetInstance()->GetTime(); };
  m_opener = OpenContentFile;
}

std::unique_ptr<System> System::Create(Backend backend) {
  return std::unique_ptr<System>(new System(backend));
}

System::~System() {
  ReleaseOutput();
  m_sounds.clear();
}

// Voices stop before the sounds' data goes, so none is left playing from freed data. Before Init
// this does nothing, as m_voices is empty and m_voicesOut is null.
void System::ReleaseOutput() {
  for (size_t i = 0; i < m_voices.size(); ++i)
    if (m_voices[i].used) FreeVoice(int(i));
  if (m_voicesOut)
    for (auto& s : m_sounds) m_voicesOut->FreeSound(*s);
}

uint32_t System::Now() const { return m_clock(); }

int System::GetDriverCount() {
  if (m_backend == Backend::kNull) return 0;
  if (m_initialised) return m_output == Output::kDevice ? std::max(1, CountDeviceOutputs()) : 0;
  if (!m_device) m_device = OpenDeviceOutput();
  return m_device ? std::max(1, CountDeviceOutputs()) : 0;
}

Result System::SetOutput(Output output) {
  if (m_initialised) return Result::kInvalidParam;
  m_output = output;
  return Result::kOk;
}

Result System::Init(int channels) {
  if (m_initialised) return Result::kInvalidParam;
  // Zero or a negative number still gives one voice, so PlaySound has at least one to steal; 100
  // gives 32.
  const int count = std::clamp(channels, 1, kMaxChannels);
  if (m_backend == Backend::kOpenAL && m_output == Output::kDevice) {
    if (!m_device) m_device = OpenDeviceOutput();
    if (m_device && CreateDeviceVoices(*m_device, count)) {
      m_voicesOut = std::move(m_device);
    } else {
      pfWriteDbg("sound: no output device opened, playing silently\n");
      m_device.reset();
    }
  }
  m_device.reset();  // a device opened only to count it is closed when silence was asked for
  if (!m_voicesOut) {
    // The lambda asks Now for each reading, so a clock set later through SetClock also reaches
    // this output. It holds this, so the output must not outlive the System.
    m_voicesOut = CreateSilentOutput(count, [this] { return Now(); });
    m_output = Output::kNoSound;
  }
  m_voices.assign(size_t(count), stVoice());
  m_initialised = true;
  return Result::kOk;
}

void System::CloseOutput() {
  if (!m_initialised || m_output != Output::kDevice) return;
  // Must come before the swap: FreeVoice and FreeSound act on whatever m_voicesOut holds, and
  // afterwards they could not reach the device. Handles of playing voices go stale, while m_sounds
  // keeps its entries.
  ReleaseOutput();
  m_voicesOut = CreateSilentOutput(int(m_voices.size()), [this] { return Now(); });
  m_output = Output::kNoSound;
}

void System::Update() {
  if (!m_initialised) return;
  m_voicesOut->Update();
  for (size_t i = 0; i < m_voices.size(); ++i)
    if (m_voices[i].used && m_voicesOut->IsFinished(int(i))) FreeVoice(int(i));
}

// A Sound joins m_sounds only once the output accepts it; on an earlier return the local
// unique_ptr deletes it and *out stays null. The length rounds up: 22051 frames at 44100 Hz last
// just over 500 ms, and (22051000 + 44099) / 44100 gives 501.
Result System::CreateSound(const std::string& path, LoadMode mode, Sound** out) {
  if (!out) return Result::kInvalidParam;
  *out = nullptr;
  if (!m_initialised) return Result::kNotInitialised;
  Result why = Result::kOk;
  std::unique_ptr<Decoder> decoder = Decoder::Open(m_opener ? m_opener(path) : nullptr, &why);
  if (!decoder) return why;
  std::unique_ptr<Sound> sound(new Sound());
  sound->m_system = this;
  sound->m_path = path;
  sound->m_rate = decoder->GetRate();
  sound->m_channels = decoder->GetChannels();
  sound->m_frames = decoder->GetFrames();
  // Rounded up, so a voice has not ended before its last frame was due.
  sound->m_lengthMs =
      uint32_t((sound->m_frames * 1000 + uint64_t(sound->m_rate) - 1) / uint64_t(sound->m_rate));
  // Set before LoadSound, which receives the choice in the Sound. The limit is exclusive: under
  // kAuto with the default limit, 8000 ms is not streamed and 8001 ms is.
  sound->m_streamed = mode == LoadMode::kStream ||
                      (mode == LoadMode::kAuto && sound->m_lengthMs > m_streamAboveMs);
  if (!m_voicesOut->LoadSound(*sound, *decoder)) return Result::kBadFile;
  *out = sound.get();
  m_sounds.push_back(std::move(sound));
  return Result::kOk;
}

bool System::Owns(const Sound* sound) const {
  return std::any_of(m_sounds.begin(), m_sounds.end(),
                     [sound](const std::unique_ptr<Sound>& s) { return s.get() == sound; });
}

Result System::ReleaseSound(Sound* sound) {
  auto it = std::find_if(m_sounds.begin(), m_sounds.end(),
                         [sound](const std::unique_ptr<Sound>& s) { return s.get() == sound; });
  if (it == m_sounds.end()) return Result::kInvalidParam;
  for (size_t i = 0; i < m_voices.size(); ++i)
    if (m_voices[i].used && m_voices[i].sound == sound) FreeVoice(int(i));
  m_voicesOut->FreeSound(*sound);
  m_sounds.erase(it);
  return Result::kOk;
}

Result System::PlaySound(Sound* sound, bool paused, Channel* out) {
  if (out) *out = Channel();
  if (!m_initialised) return Result::kNotInitialised;
  if (!sound || !Owns(sound)) return Result::kInvalidParam;
  int index = -1;
  // Finished voices are freed along the way, so one that ended since the last Update is reused
  // before a live one is stolen.
  for (size_t i = 0; i < m_voices.size() && index < 0; ++i) {
    if (m_voices[i].used && m_voicesOut->IsFinished(int(i))) FreeVoice(int(i));
    if (!m_voices[i].used) index = int(i);
  }
  if (index < 0) {
    // Every voice is busy: the one that started first gives way.
    index = 0;
    // Serials grow with each start, so the lowest is the oldest: with 7, 5 and 9, voice 1 is
    // taken, even if it is paused or looping.
    for (size_t i = 1; i < m_voices.size(); ++i)
      if (m_voices[i].serial < m_voices[size_t(index)].serial) index = int(i);
    FreeVoice(index);
  }
  stVoice& v = m_voices[size_t(index)];
  if (!m_voicesOut->Start(index, *sound, sound->GetMode() == LoopMode::kNormal, 1.f, m_opener))
    return Result::kBadFile;
  v.used = true;
  v.sound = sound;
  v.serial = ++m_serial;
  v.paused = true;
  v.volume = 1.f;
  if (!paused) {
    v.paused = false;
    m_voicesOut->SetPaused(index, false);
  }
  if (out) *out = Channel(this, MakeHandle(index, v.generation));
  return Result::kOk;
}

// The generation moves on when a voice ends, so its handles stop matching before the voice is used
// again. After 0xFFFFFF the masked sum is 0 and becomes 1, so handle 0 never names a voice.
void System::FreeVoice(int index) {
  stVoice& v = m_voices[size_t(index)];
  m_voicesOut->Stop(index);
  v.used = false;
  v.sound = nullptr;
  v.paused = false;
  // Generations stay within the bits a handle has for them; 0 is never used.
  v.generation = (v.generation + 1) & (0xFFFFFFFFu >> kIndexBits);
  if (v.generation == 0) v.generation = 1;
}

// The index is checked against m_voices before use, and the generation rejects handles from an
// earlier use of the voice. Freeing a finished voice changes state, so the getters that call this
// are not const.
int System::Resolve(uint32_t handle) {
  if (!m_initialised) return -1;
  const uint32_t index = handle & kIndexMask;
  if (index >= m_voices.size()) return -1;
  stVoice& v = m_voices[index];
  if (!v.used || v.generation != (handle >> kIndexBits)) return -1;
  if (m_voicesOut->IsFinished(int(index))) {
    FreeVoice(int(index));
    return -1;
  }
  return int(index);
}

Result System::ChannelSetVolume(uint32_t handle, float volume) {
  const int i = Resolve(handle);
  if (i < 0) return Result::kInvalidHandle;
  m_voices[size_t(i)].volume = std::clamp(volume, 0.f, 1.f);
  m_voicesOut->SetVolume(i, m_voices[size_t(i)].volume);
  return Result::kOk;
}

Result System::ChannelGetVolume(uint32_t handle, float* volume) {
  const int i = Resolve(handle);
  if (i < 0) return Result::kInvalidHandle;
  if (volume) *volume = m_voices[size_t(i)].volume;
  return Result::kOk;
}

Result System::ChannelSetPaused(uint32_t handle, bool paused) {
  const int i = Resolve(handle);
  if (i < 0) return Result::kInvalidHandle;
  m_voices[size_t(i)].paused = paused;
  m_voicesOut->SetPaused(i, paused);
  return Result::kOk;
}

Result System::ChannelGetPaused(uint32_t handle, bool* paused) {
  const int i = Resolve(handle);
  if (i < 0) return Result::kInvalidHandle;
  if (paused) *paused = m_voices[size_t(i)].paused;
  return Result::kOk;
}

Result System::ChannelStop(uint32_t handle) {
  const int i = Resolve(handle);
  if (i < 0) return Result::kInvalidHandle;
  FreeVoice(i);
  return Result::kOk;
}

Result System::ChannelIsPlaying(uint32_t handle, bool* playing) {
  const int i = Resolve(handle);
  if (i < 0) return Result::kInvalidHandle;
  // Resolve has already turned down finished voices, so getting this far is the answer.
  if (playing) *playing = true;
  return Result::kOk;
}

Result System::ChannelGetPosition(uint32_t handle, uint32_t* ms) {
  const int i = Resolve(handle);
  if (i < 0) return Result::kInvalidHandle;
  if (ms) *ms = m_voicesOut->GetPositionMs(i);
  return Result::kOk;
}

void System::SetClock(std::function<uint32_t()> clock) {
  if (clock)
    m_clock = std::move(clock);
  else
    m_clock = [] { return RO50::TPlatform::GetInstance()->GetTime(); };
}

void System::SetFileOpener(FileOpener opener) {
  m_opener = opener ? std::move(opener) : FileOpener(OpenContentFile);
}

// Only counts; ended voices are left for Update, Resolve or PlaySound to free. Before Init the
// loop has no voices to visit, so the null m_voicesOut is not touched.
int System::GetPlayingCount() {
  int n = 0;
  for (size_t i = 0; i < m_voices.size(); ++i)
    if (m_voices[i].used && !m_voicesOut->IsFinished(int(i))) ++n;
  return n;
}

}  // namespace snd
