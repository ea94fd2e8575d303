#pragma once
// A loaded particle file: its emitters in file order. Made by Library::LoadFile and owned by
// the caller. Prepare makes the device textures of its emitters; ReleaseResources drops them
// again (the pictures stay, so Prepare can make them anew).
#include <memory>
#include <string>
#include <vector>

namespace ptl {

struct Context;
struct Emitter;
class EmitterInstance;

class File {
 public:
  File(std::shared_ptr<Context> context, std::vector<std::shared_ptr<Emitter>> emitters);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Makes a device texture for every emitter that has none; 0, or the device's error.
  int Prepare();
  void ReleaseResources();

  int GetEmitterCount() const { return int(m_emitters.size()); }
  // Null when i is out of range.
  const Emitter* GetEmitter(int i) const;
  // The identifier of emitter i (its name in the file); empty when i is out of range.
  const std::string& GetEmitterId(int i) const;
  // A new running instance of the emitter with that identifier, seeded from the library's
  // generator; null when no emitter has it.
  std::unique_ptr<EmitterInstance> CreateInstance(const std::string& id) const;

 private:
  std::shared_ptr<Context> m_context;
  std::vector<std::shared_ptr<Emitter>> m_emitters;
};

}  // namespace ptl
