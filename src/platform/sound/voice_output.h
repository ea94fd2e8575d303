#pragma once
// The part of a back-end that makes voices sound (or simulates them). The System keeps the
// bookkeeping (which voice is used, by which sound, its handle generation, volume and pause);
// an output only plays. Voice numbers are 0 .. voice count - 1.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sound/sound_system.h"

namespace snd {

class Decoder;

class VoiceOutput {
 public:
  virtual ~VoiceOutput() = default;
  virtual Output GetKind() const = 0;
  // Prepares a new sound; decoder is open at its start. False refuses the sound.
  virtual bool LoadSound(Sound& sound, Decoder& decoder) = 0;
  virtual void FreeSound(Sound& sound) = 0;
  // Sets the voice up paused at the sound's start with that volume. False: no voice.
  virtual bool Start(int voice, Sound& sound, bool loop, float volume,
                     const FileOpener& opener) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual void SetPaused(int voice, bool paused) = 0;
  virtual void Stop(int voice) = 0;
  // True once a started voice has played to its end (never for a looping one).
  virtual bool IsFinished(int voice) = 0;
  virtual uint32_t GetPositionMs(int voice) = 0;
  virtual void Update() = 0;
};

// Voices that run on a clock and make no sound: the null back-end and the silent output.
std::unique_ptr<VoiceOutput> CreateSilentOutput(int voices, std::function<uint32_t()> clock);
// The default OpenAL device, or null when it does not open. Init then makes the voices.
std::unique_ptr<VoiceOutput> OpenDeviceOutput();
// The number of devices OpenAL lists (at least 1 once one opened).
int CountDeviceOutputs();
// Makes the voices of an opened device output; false when the device gives none.
bool CreateDeviceVoices(VoiceOutput& output, int voices);

}  // namespace snd
