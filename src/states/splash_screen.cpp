/*
 * Plays a timed sequence of items read from an XML file, then hands over to the loading state. The
 * state object builds a cSplashScreen on entry, starts item 0 and runs its Update and Draw; a
 * false from Update ends the sequence. Start copies an item into m_current and its times into
 * three counters, which Update runs down in the order fade-in, show, fade-out before it starts the
 * next item. Update leaves m_progress and m_background behind for Draw, which changes no timing
 * itself.
 */
#include "states/splash_screen.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/application.h"
#include "media/draw_helpers.h"
#include "media/render_targets.h"
#include "media/video_stream.h"
#include "platform/framework/debug.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/texture.h"
#include "scene/object.h"
#include "scene/object_file_pictures.h"
#include "states/loading_screen.h"
#include "states/state_services.h"
#include "xml/xml_helpers.h"

namespace {
// The longest a splash frame spends handing the loading screen's pictures to the display.
constexpr double kPrefetchBudgetMs = 4.0;

constexpr const char* kSettingsFile = "branding/settings.xml";

// Without a scene or an object name the pointer stays null, and Start then takes the video or
// picture path. The scene's root is compared first, so an item may name the whole scene.
stSplashItem ReadItem(TiXmlNode* node, cObject* scene) {
  stSplashItem item;
  XmlGetString(node, "image", item.image);
  XmlGetString(node, "sound", item.sound);
  XmlGetBool(node, "video", item.video);
  XmlGetColor(node, "fadeincolor", item.fadeInColor);
  XmlGetColor(node, "fadeoutcolor", item.fadeOutColor);
  XmlGetFloat(node, "fadeintime", item.fadeInTime);
  XmlGetFloat(node, "fadeouttime", item.fadeOutTime);
  XmlGetInt(node, "skip", item.skip);
  XmlGetFloat(node, "showtime", item.showTime);
  XmlGetFloat(node, "volume", item.volume);
  XmlGetFloat(node, "scale", item.scale);
  std::string object;
  if (scene && XmlGetString(node, "object", object) && !object.empty())
    item.object = scene->GetName() == object ? scene : scene->FindChild(object, true);
  return item;
}
}  // namespace

cSplashScreen::cSplashScreen(const std::string& path) {
  stXmlDocument doc;
  XmlLoadDocument(doc, path);
  TiXmlNode* root = doc.loaded ? XmlFindPath(doc, "root") : nullptr;
  // The scene has to be loaded before the items are read, because ReadItem resolves their object
  // names in it.
  std::string scene;
  if (root && XmlGetString(root, "scene", scene) && !scene.empty())
    m_scene.reset(StateServices().LoadObjectFile(scene));
  for (TiXmlNode* n = root ? root->FirstChildElement("splash") : nullptr; n;
       n = n->NextSiblingElement("splash"))
    m_items.push_back(ReadItem(n, m_scene.get()));
  XmlReleaseDocument(doc);
}

cSplashScreen::~cSplashScreen() { ReleaseAll(); }

// Runs at the end of the sequence and again in the destructor, so it leaves null pointers for the
// second call. The entries of m_items stay but lose their objects: started again, they would show
// as pictures or videos.
void cSplashScreen::ReleaseAll() {
  m_texture.reset();
  m_video.reset();
  StateServices().ReleaseSound(m_sound);
  m_sound = nullptr;
  // The items' objects die with the scene.
  m_current.object = nullptr;
  for (stSplashItem& item : m_items) item.object = nullptr;
  m_scene.reset();
}

// The value is recorded even when the item has no sound, so GetVolume follows the fades either
// way.
void cSplashScreen::ApplyVolume(float volume) {
  m_volume = volume;
  StateServices().SetSoundVolume(m_sound, volume);
}

// An index outside the list, such as the -1 that Update passes after the last item, ends the
// sequence and releases what it holds.
void cSplashScreen::Start(int index) {
  iStateServices& services = StateServices();
  // The outgoing object is hidden before m_current is overwritten or the scene is freed, while the
  // pointer to it is still at hand.
  if (cObject* shown = m_current.object; shown && shown->IsVisible()) {
    shown->SetVisible(false, 0, false);
    shown->SetOpacity(0);
  }
  if (index < 0 || index >= int(m_items.size())) {
    m_currentIndex = -1;
    ReleaseAll();
    return;
  }
  m_currentIndex = index;
  m_current = m_items[size_t(index)];
  m_fadeInLeft = m_current.fadeInTime;
  m_showLeft = m_current.showTime;
  m_fadeOutLeft = m_current.fadeOutTime;
  m_toldSkippable = false;
  m_background = m_current.fadeInColor;
  services.ReleaseSound(m_sound);
  m_sound = nullptr;

  if (cObject* object = m_current.object) {
    // SetVisible loads the resources, fires OnShow and pushes a modal object.
    object->SetVisible(true, 0, false);
    object->SetOpacity(1);
    if (!object->IsLoaded()) object->LoadResources();
    if (object->UsesRenderTarget()) gRenderTargets.RequestRender(object);
    // Draw sets the opacity from m_progress, which also starts at 0. A texture left by the
    // previous item is not drawn, because Draw tests the object first.
    object->SetOpacity(0);
  } else if (m_current.video) {
    if (!m_video) m_video = std::make_unique<cVideoStream>();
    m_video->Open(m_current.image, false, 0);
    // A video that does not open leaves no texture; the item still runs its times.
    m_texture = RO50::TTexture::Create(m_video->GetWidth(), m_video->GetHeight());
  } else {
    m_texture = m_current.image.empty() ? nullptr : RO50::TTexture::Get(m_current.image);
    m_video.reset();
  }

  if (!m_current.sound.empty()) {
    m_sound = services.PlaySound(m_current.sound);
    // Playback begins silent; the fade-in steps raise the volume along with m_progress.
    ApplyVolume(0);
  }
  m_progress = 0;
}

bool cSplashScreen::Update(float dt) {
  if (m_currentIndex < 0) return false;
  // The started item's own times are the denominators; after an Escape the last index runs
  // out with this item's data.
  const stSplashItem& item = m_current;
  if (item.object) item.object->Update(dt);
  if (item.video && m_video && m_video->Advance(dt) && m_video->IsPlaying() && m_texture)
    m_video->CopyFrameOpaque(m_texture.get());

  // With a fade-in of 0.5 and steps of 0.2, progress is 0.4, then 0.8; the third step overshoots
  // to -0.1 and falls through to the show phase, which takes the whole 0.2 from its own time. A
  // fade-in of 0 skips the block, so the division never sees a zero.
  if (m_fadeInLeft > 0) {
    m_fadeInLeft -= dt;
    if (m_fadeInLeft >= 0) {
      m_progress = 1.0f - m_fadeInLeft / item.fadeInTime;
      m_background = item.fadeInColor;
      ApplyVolume(item.volume * m_progress);
      return true;
    }
  }
  if (m_showLeft > 0) {
    // This phase returns even when its time has just run out, so a show time above 0 gives at
    // least one frame at full progress.
    m_showLeft -= dt;
    m_progress = 1.0f;
    m_background = item.fadeInColor;
    iStateServices& services = StateServices();
    // Input, Escape included, is read only here and only for an item whose skip is not 0.
    if (item.skip != 0) {
      if (!m_toldSkippable) {
        // A skip is taken only while an item shows whole: the trace tells when that begins.
        m_toldSkippable = true;
        pfWriteTrace("splash: item %d of %d shows, a click skips %s", m_currentIndex + 1,
                     int(m_items.size()), item.skip == int(m_items.size()) ? "all" : "it");
      }
      const bool escape = services.EscapePressed();
      if (services.AnyMouseButtonPressed() || services.SpacePressed() || escape) {
        m_showLeft = 0;
        m_fadeInLeft = 0;
        // Moving the index to the last item makes the end test below stop the sequence. With 3
        // items and skip 3 on the first, the index goes from 0 to 2, the first item still fades
        // out, and then Start(-1) follows.
        if (item.skip == int(m_items.size()) || escape) m_currentIndex = int(m_items.size()) - 1;
      }
    }
    return true;
  }
  if (m_fadeOutLeft > 0) {
    m_fadeOutLeft -= dt;
    if (m_fadeOutLeft >= 0) {
      // t falls from 1 to 0, so the background moves from the fade-in colour to the fade-out
      // colour: red going from 1 to 0 stands at 0.25 when t is 0.25.
      const float t = m_fadeOutLeft / item.fadeOutTime;
      m_progress = t;
      m_background.r = item.fadeOutColor.r + t * (item.fadeInColor.r - item.fadeOutColor.r);
      m_background.g = item.fadeOutColor.g + t * (item.fadeInColor.g - item.fadeOutColor.g);
      m_background.b = item.fadeOutColor.b + t * (item.fadeInColor.b - item.fadeOutColor.b);
      m_background.a = 1.0f;
      ApplyVolume(item.volume * t);
      return true;
    }
  }
  if (m_currentIndex >= int(m_items.size()) - 1)
    Start(-1);
  else
    Start(m_currentIndex + 1);
  return m_currentIndex >= 0;
}

void cSplashScreen::Draw() {
  if (m_currentIndex < 0) return;
  RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
  renderer->SetWorldMatrix(RO50::TMat4::Identity());
  renderer->FillRect(renderer->GetViewport(), m_background);
  if (cObject* object = m_current.object) {
    renderer->SetWorldMatrix(gApplication->viewMatrix);
    object->SetOpacity(std::clamp(m_progress, 0.0f, 1.0f));
    object->Draw();
  } else if (m_texture) {
    int width = 0, height = 0;
    RO50::TPlatform::GetInstance()->GetDisplay(width, height);
    const RO50::TVec2 viewScale = gApplication->GetViewScale();
    stSpriteDrawParams params(RO50::TVec2{width * 0.5f, height * 0.5f}, m_progress, 1.0f);
    // The item's scale is multiplied by the view scale per axis: 2 under a view scale of 1.5 gives
    // 3.
    params.matrix.m[0][0] = m_current.scale * viewScale.x;
    params.matrix.m[1][1] = m_current.scale * viewScale.y;
    m_texture->DrawCentered(params);
  }
  renderer->SetWorldMatrix(gApplication->viewMatrix);
}

cSplashScreenState::cSplashScreenState() = default;

cSplashScreenState::~cSplashScreenState() = default;

void cSplashScreenState::Enter() {
  if (active) return;
  cGameState::Enter();
  StateServices().ShowCursor(false);
  // The loading screen's pictures decode while the splash plays, so that its first frame
  // does not; they are held until the first location is requested.
  const stLoadingScreenSettings& loading = gLoadingScreenSettings;
  if (!loading.scene.empty()) {
    RO50::TTexture::PrefetchFrom(
        [scene = loading.scene] { return ObjectFilePictures(scene, std::string()); });
  } else {
    std::vector<std::string> pictures;  // without a scene: the background and the bar
    if (!loading.back.empty()) pictures.push_back(loading.back);
    if (!loading.progressBar.empty()) pictures.push_back(loading.progressBar);
    RO50::TTexture::Prefetch(pictures);
  }
  m_splash = std::make_unique<cSplashScreen>(kSettingsFile);
  // With no items the index stays at -1, so the first Update returns false and the loading state
  // is requested at once.
  if (!m_splash->GetItems().empty()) m_splash->Start(0);
}

void cSplashScreenState::Update(float dt) {
  // Runs before the test below, so prefetching goes on in frames where the splash is already gone.
  // At 60 frames a second the 4 ms are about a quarter of a frame.
  RO50::TTexture::PrefetchStep(kPrefetchBudgetMs);
  if (!m_splash || m_splash->Update(dt)) return;
  // The sequence is over: the loading state is requested once, with the splash gone.
  m_splash.reset();
  gApplication->requestedStateId = kStateLoading;
}

void cSplashScreenState::Draw() {
  if (active && m_splash) m_splash->Draw();
}

void cSplashScreenState::Leave() {
  if (!active) return;
  cGameState::Leave();
  m_splash.reset();
  gApplication->RemoveStateFromHistory(kStateSplashScreen);
}
