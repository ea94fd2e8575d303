/*
 * Keeps the parsed emitters of one particle file, uploads their pictures to the device and starts
 * instances of them. Instances share the Emitter objects by pointer, so Prepare and
 * ReleaseResources change the texture on the same object that running instances hold.
 */
#include "platform/particles/particle_file.h"

#include "platform/particles/context.h"
#include "platform/particles/device.h"
#include "platform/particles/emitter.h"
#include "platform/particles/emitter_instance.h"

namespace ptl {

File::File(std::shared_ptr<Context> context, std::vector<std::shared_ptr<Emitter>> emitters)
    : m_context(std::move(context)), m_emitters(std::move(emitters)) {}

File::~File() = default;

int File::Prepare() {
  IDevice* device = m_context->device;
  if (!device) return 0;
  for (auto& e : m_emitters) {
    if (e->texture || e->pixels.empty()) continue;
    Bitmap bitmap{e->pixels.data(), e->textureWidth, e->textureHeight};
    const int result = device->CreateTexture(e->texture, bitmap);
    // Textures made before the failure stay, so a later call resumes with the emitters that still
    // have none.
    if (result != 0) {
      e->texture.reset();
      return result;
    }
  }
  return 0;
}

void File::ReleaseResources() {
  for (auto& e : m_emitters) e->texture.reset();
}

const Emitter* File::GetEmitter(int i) const {
  return i >= 0 && i < int(m_emitters.size()) ? m_emitters[i].get() : nullptr;
}

const std::string& File::GetEmitterId(int i) const {
  static const std::string kNone;
  const Emitter* e = GetEmitter(i);
  return e ? e->id : kNone;
}

std::unique_ptr<EmitterInstance> File::CreateInstance(const std::string& id) const {
  // A seed is drawn only on a match, so an unknown id leaves the generator's sequence unchanged.
  for (const auto& e : m_emitters)
    if (e->id == id)
      return std::make_unique<EmitterInstance>(e, m_context, m_context->seeds.Rand32());
  return nullptr;
}

}  // namespace ptl
