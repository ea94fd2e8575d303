#include "media/sound_asset.h"

#include "platform/framework/debug.h"

snd::System* gFMODSystem = nullptr;

namespace {

// A sound that lasts longer than this is streamed (a quarter of a second decoded at a time while
// it plays) instead of decoded whole when it is made: decoding costs about two milliseconds per
// second of sound, and a sound is made on the frame that first plays it (a location's ambience
// on the frame that enters it).
constexpr uint32_t kDecodeWholeMaxMs = 1000;

}  // namespace

void InitSoundSystem() {
  // One system for the process: the sounds already made belong to it.
  if (gFMODSystem) return;
  gFMODSystem = snd::System::Create(snd::GetDefaultBackend()).release();
  pfWriteDbg("Sound Engine Version %#08x\n", gFMODSystem->GetVersion());
  if (gFMODSystem->GetDriverCount() == 0) gFMODSystem->SetOutput(snd::Output::kNoSound);
  gFMODSystem->Init(32);
  gFMODSystem->SetStreamAboveMs(kDecodeWholeMaxMs);
}

void UpdateSoundSystem() {
  if (!gFMODSystem) InitSoundSystem();
  gFMODSystem->Update();
}

void CloseSoundOutput() {
  if (gFMODSystem) gFMODSystem->CloseOutput();
}

namespace RO50 {

std::shared_ptr<TFMODSound> TFMODSound::Get(const str& key, bool loadNow) {
  if (key.empty()) return nullptr;
  str name = key;
  int group = 0;
  bool inMemory = false;
  const size_t query = key.find("?");
  if (query != std::string::npos) {
    const size_t g = key.find("group=", query);
    // The number runs to the first non-digit: "group=2&inmemory" reads 2.
    if (g != std::string::npos) group = key.substr(g + 6).to_int();
    if (key.find("inmemory", query) != std::string::npos) inMemory = true;
    name = key.substr(0, query);
  }
  TAssetManager* manager = TAssetManager::GetInstance();
  if (std::shared_ptr<TAsset> known = manager->GetAsset(key.std())) {
    if (known->IsKindOf("TFMODSound")) return std::static_pointer_cast<TFMODSound>(known);
    pfWriteDbg("sound: asset key %s names a %s, not a sound\n", key.c_str(),
               known->GetTypeName());
    return nullptr;
  }
  auto sound = std::make_shared<TFMODSound>(name, group, inMemory);
  manager->AddAsset(key.std(), sound, false);
  if (loadNow)
    sound->LoadNow();
  else
    sound->QueueToLoad(false);
  return sound;
}

TFMODSound::TFMODSound(const str& name, int group, bool inMemory)
    : m_group(group), m_name(name), m_inMemory(inMemory) {
  if (!gFMODSystem) InitSoundSystem();
  // Content written on a case-blind system names files either way: the forward-slash form
  // first, then the backslash form, each as written and then with ".ogg".
  str slashed = name;
  slashed.replace("\\", "/");
  str backslashed = name;
  backslashed.replace("/", "\\");
  for (const str& base : {str("./assets/") + slashed, str("./assets/") + backslashed}) {
    for (const str& path : {base, base + ".ogg"}) {
      snd::Sound* found = nullptr;
      if (gFMODSystem->CreateSound(path.std(), snd::LoadMode::kAuto, &found) == snd::Result::kOk &&
          found) {
        m_sound = found;
        break;
      }
      if (found) found->Release();
    }
    if (m_sound) break;
  }
  if (!m_sound) pfWriteDbg("Can't find sound %s\n", name.c_str());
  SetLoadState(kLoaded);
}

TFMODSound::~TFMODSound() {
  if (m_sound) m_sound->Release();
}

bool TFMODSound::IsKindOf(std::string_view typeName) const {
  return typeName == "TFMODSound" || TAsset::IsKindOf(typeName);
}

bool TFMODSound::Load() {
  SetLoadState(kLoaded);
  return true;
}

std::shared_ptr<TFMODSoundInstance> TFMODSound::CreateInstance(bool loop) {
  if (m_sound) m_sound->SetMode(loop ? snd::LoopMode::kNormal : snd::LoopMode::kOff);
  if (GetLoadState() == kFailed) return nullptr;
  // Without a file the play fails and the channel stays empty: it never plays.
  std::shared_ptr<TAsset> self = weak_from_this().lock();
  if (!self) return nullptr;  // only an asset held by a shared pointer hands out playbacks
  m_channel = snd::Channel();
  if (m_sound) gFMODSystem->PlaySound(m_sound, true, &m_channel);
  return std::make_shared<TFMODSoundInstance>(std::static_pointer_cast<TFMODSound>(self),
                                              m_channel);
}

TFMODSoundInstance::TFMODSoundInstance(std::shared_ptr<TFMODSound> asset, snd::Channel channel)
    : m_asset(std::move(asset)), m_channel(channel) {}

TFMODSoundInstance::~TFMODSoundInstance() = default;

}  // namespace RO50
