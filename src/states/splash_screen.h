#pragma once
// The splash sequence shown at start-up, before anything is loaded: pictures, Theora videos or
// objects of a splash scene, in the order of "branding/settings.xml". Each item fades in from
// a background colour, is shown for its time (a click or a key may cut that short when the
// item allows it) and fades out; a sound of the item follows the fades.
//
// cSplashScreen owns the scene, the video stream and its sound; cSplashScreenState (state 9,
// "splash_screen") owns the cSplashScreen while the sequence runs and then requests the
// loading state, once.
#include <memory>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "platform/framework/math.h"

namespace RO50 {
class TTexture;
}  // namespace RO50
class cObject;
class cSound;
class cVideoStream;

struct stSplashItem {
  std::string image;  // picture, or video path when video is set
  std::string sound;  // sound id
  bool video = false;
  RO50::TColor fadeInColor{0, 0, 0, 0};
  RO50::TColor fadeOutColor{0, 0, 0, 0};
  float fadeInTime = 0;
  float fadeOutTime = 0;
  // 0: cannot be skipped; otherwise a click, Space or Escape ends the show time; equal to the
  // number of items (or with Escape) the sequence ends after the current fade-out.
  int skip = 0;
  float showTime = 1.0f;
  float volume = 1.0f;
  float scale = 1.0f;
  cObject* object = nullptr;  // in the splash scene; not owned
};

class cSplashScreen {
 public:
  // Reads the settings file; a missing file, root or splash elements give no items.
  explicit cSplashScreen(const std::string& path);
  virtual ~cSplashScreen();
  cSplashScreen(const cSplashScreen&) = delete;
  cSplashScreen& operator=(const cSplashScreen&) = delete;

  void Start(int index);
  // One frame; true while an item is current.
  bool Update(float dt);
  void Draw();

  int GetCurrentIndex() const { return m_currentIndex; }
  const stSplashItem& GetCurrentItem() const { return m_current; }
  float GetShowTimeLeft() const { return m_showLeft; }
  const std::vector<stSplashItem>& GetItems() const { return m_items; }
  float GetProgress() const { return m_progress; }
  float GetVolume() const { return m_volume; }
  const RO50::TColor& GetBackgroundColor() const { return m_background; }
  cObject* GetScene() const { return m_scene.get(); }

 private:
  void ApplyVolume(float volume);
  void ReleaseAll();

  int m_currentIndex = -1;
  // The started item; its times stay as read, the three counters below run down.
  stSplashItem m_current;
  float m_fadeInLeft = 0;
  float m_showLeft = 0;
  // Whether the trace has been told that this item now takes a skip.
  bool m_toldSkippable = false;
  float m_fadeOutLeft = 0;
  std::shared_ptr<RO50::TTexture> m_texture;
  std::unique_ptr<cVideoStream> m_video;
  cSound* m_sound = nullptr;  // our reference, given back with ReleaseSound
  std::unique_ptr<cObject> m_scene;
  float m_progress = 0;
  float m_volume = 0;
  RO50::TColor m_background{0, 0, 0, 0};
  std::vector<stSplashItem> m_items;
};

class cSplashScreenState : public cGameState {
 public:
  cSplashScreenState();
  ~cSplashScreenState() override;

  enGameStateId GetStateId() const override { return kStateSplashScreen; }
  const char* GetName() const override { return "splash_screen"; }
  void Enter() override;
  void Leave() override;
  void Draw() override;
  void Update(float dt) override;
  bool IsSavingEnabled() const override { return false; }

  cSplashScreen* GetSplashScreen() const { return m_splash.get(); }

 private:
  std::unique_ptr<cSplashScreen> m_splash;
};
