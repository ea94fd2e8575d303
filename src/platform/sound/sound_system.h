#pragma once
// The game's sound library: one System that owns an output, the sounds created from Ogg Vorbis
// files and a fixed number of voices (at most 32). Playing a sound gives a Channel, a small
// handle to one voice; a handle goes stale when its voice ends (finished, stopped, stolen or
// its sound released) and every call on a stale handle answers kInvalidHandle.
//
// Two back-ends behind one API, chosen when the System is created:
// - kOpenAL plays through OpenAL Soft. Short sounds are decoded whole into one buffer; long
//   ones are streamed, each voice decoding its own chunks during Update. When no device opens
//   (or SetOutput(kNoSound) was asked for) it runs on the silent output below.
// - kNull never touches a device: each voice's time runs on the System's clock (milliseconds,
//   injectable) while it is not paused, and the voice ends when the file's real length has run.
//   The same file always gives the same length, so "sound ended" is deterministic in tests.
//
// The System owns its sounds: Sound::Release (or the System's end) frees one. Files are read
// through a FileOpener, by default the framework's path resolver; tests may install a fake.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace snd {

inline constexpr uint32_t kVersion = 0x00010000;
inline constexpr int kMaxChannels = 32;
// Sounds longer than this are streamed when the load mode leaves the choice to the library.
inline constexpr uint32_t kStreamAboveMs = 8000;

enum class Result {
  kOk,
  kFileNotFound,    // the opener found no file under that path
  kBadFile,         // not an Ogg Vorbis stream of one or two channels
  kInvalidHandle,   // a stale or empty channel, or a sound of another system
  kNotInitialised,  // Init has not run
  kInvalidParam,
};
const char* ResultName(Result r);

enum class Backend { kNull, kOpenAL };
enum class Output { kDevice, kNoSound };
enum class LoopMode { kOff, kNormal };
enum class LoadMode { kAuto, kWhole, kStream };

// A readable, seekable file. Seek origins: 0 from the start, 1 from here, 2 from the end.
class FileReader {
 public:
  virtual ~FileReader() = default;
  virtual size_t Read(void* buffer, size_t bytes) = 0;
  virtual bool Seek(int64_t offset, int origin) = 0;
  virtual int64_t Tell() const = 0;
};
// Null when there is no file under the path.
using FileOpener = std::function<std::unique_ptr<FileReader>(const std::string& path)>;
// The default opener: the framework's files ("assets/" implied, "\" read as "/", case-blind
// lookup of a name that does not exist as written).
std::unique_ptr<FileReader> OpenContentFile(const std::string& path);

class System;

// One decoded (or streamable) file. Created by System::CreateSound, freed by Release.
class Sound {
 public:
  Sound(const Sound&) = delete;
  Sound& operator=(const Sound&) = delete;

  // Applies to the voices started after the call.
  Result SetMode(LoopMode mode);
  LoopMode GetMode() const { return m_loop; }
  // Stops every voice playing this sound and frees it; the pointer is dead afterwards.
  Result Release();

  uint32_t GetLengthMs() const { return m_lengthMs; }
  uint64_t GetLengthFrames() const { return m_frames; }
  int GetRate() const { return m_rate; }
  int GetChannels() const { return m_channels; }
  bool IsStreamed() const { return m_streamed; }
  const std::string& GetPath() const { return m_path; }

 private:
  friend class System;
  friend class OpenALOutput;
  Sound() = default;

  System* m_system = nullptr;
  std::string m_path;
  LoopMode m_loop = LoopMode::kOff;
  int m_rate = 0;
  int m_channels = 0;
  uint64_t m_frames = 0;
  uint32_t m_lengthMs = 0;
  bool m_streamed = false;
  unsigned m_buffer = 0;  // the device buffer of a whole sound; 0 otherwise
};

// A handle to one voice. Default-constructed handles are empty (kInvalidHandle).
class Channel {
 public:
  Channel() = default;

  // 0..1; values outside are clamped.
  Result SetVolume(float volume);
  Result GetVolume(float* volume) const;
  Result SetPaused(bool paused);
  Result GetPaused(bool* paused) const;
  // Ends the voice at once; the handle goes stale.
  Result Stop();
  // *playing is cleared first; true while the voice has not ended, paused or not.
  Result IsPlaying(bool* playing) const;
  // Milliseconds played since the start (a looping voice wraps at the sound's length).
  Result GetPosition(uint32_t* ms) const;

  bool IsEmpty() const { return m_system == nullptr; }
  bool operator==(const Channel& o) const = default;

 private:
  friend class System;
  Channel(System* system, uint32_t handle) : m_system(system), m_handle(handle) {}
  System* m_system = nullptr;
  uint32_t m_handle = 0;
};

class VoiceOutput;

class System {
 public:
  // A system on that back-end; nothing opens until GetDriverCount or Init.
  static std::unique_ptr<System> Create(Backend backend);
  ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  uint32_t GetVersion() const { return kVersion; }
  Backend GetBackend() const { return m_backend; }
  // Output devices that can be opened; 0 when none opens (always 0 on the null back-end).
  int GetDriverCount();
  // Before Init: kNoSound keeps the system silent (voices still run in time).
  Result SetOutput(Output output);
  // Opens the output with at most min(channels, 32) voices. A device that fails to open
  // leaves the system on the silent output; it still answers kOk, and GetOutput tells.
  Result Init(int channels);
  Output GetOutput() const { return m_output; }
  // Once per frame: runs time, refills streams and frees the voices that ended.
  void Update();
  // Stops every voice and closes the output device, before the process ends: the device's
  // library would otherwise find it open at exit. The system goes on silently, so sounds
  // still held elsewhere can be played and released as before.
  void CloseOutput();

  // *out is null on failure. kFileNotFound: no file; kBadFile: not a sound we can play.
  Result CreateSound(const std::string& path, LoadMode mode, Sound** out);
  // Starts sound on a free voice (stealing the oldest when all are busy), with volume 1.
  Result PlaySound(Sound* sound, bool paused, Channel* out);

  // The clock of the silent output and of the null back-end, in milliseconds. Defaults to the
  // framework's clock (which tests may also replace).
  void SetClock(std::function<uint32_t()> clock);
  void SetFileOpener(FileOpener opener);
  // Sounds longer than this are streamed under LoadMode::kAuto (kStreamAboveMs unless set).
  void SetStreamAboveMs(uint32_t ms) { m_streamAboveMs = ms; }
  // Voices that have not ended.
  int GetPlayingCount();

 private:
  friend class Channel;
  friend class Sound;
  struct stVoice {
    Sound* sound = nullptr;
    uint32_t generation = 1;
    uint64_t serial = 0;  // start order, for stealing the oldest
    bool used = false;
    bool paused = false;
    float volume = 1.f;
  };

  explicit System(Backend backend);
  uint32_t Now() const;
  // The voice a handle names, or -1 (a voice that ended is freed on the way).
  int Resolve(uint32_t handle);
  void FreeVoice(int index);
  // Every voice stopped and every sound's data freed from the output (the sounds stay).
  void ReleaseOutput();
  Result ReleaseSound(Sound* sound);
  bool Owns(const Sound* sound) const;

  Result ChannelSetVolume(uint32_t handle, float volume);
  Result ChannelGetVolume(uint32_t handle, float* volume);
  Result ChannelSetPaused(uint32_t handle, bool paused);
  Result ChannelGetPaused(uint32_t handle, bool* paused);
  Result ChannelStop(uint32_t handle);
  Result ChannelIsPlaying(uint32_t handle, bool* playing);
  Result ChannelGetPosition(uint32_t handle, uint32_t* ms);

  Backend m_backend;
  Output m_output = Output::kDevice;
  bool m_initialised = false;
  std::unique_ptr<VoiceOutput> m_device;  // the opened OpenAL device, before Init
  std::unique_ptr<VoiceOutput> m_voicesOut;
  std::vector<stVoice> m_voices;
  std::vector<std::unique_ptr<Sound>> m_sounds;
  uint64_t m_serial = 0;
  std::function<uint32_t()> m_clock;
  FileOpener m_opener;
  uint32_t m_streamAboveMs = kStreamAboveMs;
};

// The back-end for code that does not choose one itself (the game's one sound system): the
// null one unless the program asks for the device at start-up.
void SetDefaultBackend(Backend backend);
Backend GetDefaultBackend();

}  // namespace snd
