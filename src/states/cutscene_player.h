#pragma once
// cCutscenePlayer: one cut-scene read from its XML file and played over the running location:
// letterbox bars that slide in and out, subtitles from the string table shown on a bar or in a
// free box (each with an optional voice-over sound and icons), a back panel behind the text, and
// the skip and skip-all buttons that advance or leave it.
//
// Two owners use it. The cut-scene state calls Update and Draw every frame and ends the
// cut-scene once the time passes the duration. A scene object holds one as a voice-over track
// (through iCutscenePlayer): it advances the time itself and calls only UpdateSubtitles, so the
// track starts its voice-over sounds at their times and is never drawn.
//
// Ownership: the player owns its text graphic, its skip, skip-all and back objects, one
// reference on its text graphics and one on every voice-over sound it started. Events that it
// fires (the buttons' clicks, the fast-forward of the scene, the driven object's click, the
// icons' show and hide) run scripts that may ask the owner to delete the player: an owner
// keeps a player it is asked to drop alive until the player's call has returned.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "media/draw_helpers.h"
#include "platform/framework/math.h"
#include "platform/framework/str.h"
#include "scene/object.h"

namespace RO50 {
class TTextGraphic;
}  // namespace RO50
class cGraphics;
class cSound;
class TiXmlNode;
struct stXmlDocument;

struct stSubtitle {
  float startTime = 0;
  // Seconds on show: 3600 when absent or not above 0, shortened to the next start.
  float duration = 3600;
  RO50::str text;          // the string-table text (the id itself when the table has none)
  std::string voiceOver;   // sound id; empty = none
  std::string icon;        // graphics names of the back's "icons" object, separated by ','
  int align = 8;           // 8 = on the bottom bar, 0 = on the top bar
  int x = 0, y = 0;        // moves the back and the skip button when the subtitle starts
  float scaleX = 0;        // horizontal scale of the back graphics; 0 leaves it
  RO50::TVec2 offset;      // added to the text position in bar mode
};

class cCutscenePlayer : public iCutscenePlayer {
 public:
  // Reads the template document (null: none) and then the file at path into the player.
  cCutscenePlayer(const std::string& path, stXmlDocument* templateDoc);
  ~cCutscenePlayer() override;
  cCutscenePlayer(const cCutscenePlayer&) = delete;
  cCutscenePlayer& operator=(const cCutscenePlayer&) = delete;

  // ---- loading ----
  // The template first (when given), then the file; a missing or broken file reads as nothing.
  void Load(const std::string& path, stXmlDocument* templateDoc);
  // Reads one document into the player; a document that did not load is ignored.
  void LoadFromXml(stXmlDocument* doc);
  // One `subtitle` element; always true (go on with the next).
  bool ParseSubtitle(stXmlDocument* doc, TiXmlNode* element);

  // ---- voice-over ----
  // Some subtitle names a voice-over sound.
  bool HasVoiceOver() const;
  // Pauses (hold) or resumes the player and its voice-over sounds; nothing when unchanged.
  void SetVoiceOverPaused(bool paused) override;

  // ---- playback ----
  // One frame of a full cut-scene (dt in seconds).
  void Update(float dt);
  // The subtitle step: shows the subtitle due at time + dt with its back, icons and
  // voice-over. It reads the time and never advances it.
  void UpdateSubtitles(float dt) override;
  void UpdateSkipButton(float dt);
  void UpdateSkipAllButton(float dt);
  // Jumps to the next subtitle boundary or, with toEnd, to the end, fast-forwarding the scene.
  void Skip(bool toEnd);
  // The cut-scene's layer over the location: bars, back, text, buttons.
  void Draw();
  // The bar fraction k of the current time, 0..1 (0: bars out, 1: bars in).
  float GetBarFraction() const;

  // ---- iCutscenePlayer (the voice-over track's owner) ----
  bool IsPaused() const override { return hold; }
  float GetElapsed() const override { return time; }
  void SetElapsed(float elapsed) override { time = elapsed; }
  float GetDuration() const override { return duration; }

  // ---- queries ----
  const std::vector<stSubtitle>& GetSubtitles() const { return m_subtitles; }
  // The subtitle on show, or null.
  const stSubtitle* GetCurrentSubtitle() const;
  RO50::TTextGraphic* GetTextGraphic() const { return m_textGraphic.get(); }
  cGraphics* GetTextGraphics() const { return m_textGraphics; }
  cObject* GetSkipObject() const { return m_skipObject.get(); }
  cObject* GetSkipAllObject() const { return m_skipAllObject.get(); }
  cObject* GetBackObject() const { return m_backObject.get(); }
  const std::vector<cSound*>& GetVoiceOverSounds() const { return m_voiceOverSounds; }
  const uint8_t* GetPadding() const { return padding; }
  bool HasPadding() const { return padding[0] || padding[1] || padding[2] || padding[3]; }

  // Fields in the file's terms; the owners read and write time, duration, render gui and hold.
  float time = 0;
  float duration = 0;
  std::string file;
  unsigned displayWidth = 0, displayHeight = 0;
  int barHeight = 0;
  int boxWidth = 0, boxHeight = 0;
  float boxX = 0, boxY = 0;
  float appearTime = 0, disappearTime = 0;
  float endTime = 0;
  // top inset, left inset, bottom inset, and a fourth value that is kept but not used
  uint8_t padding[4] = {0, 0, 0, 0};
  bool skipAllPressed = false;
  std::string drivenObject;
  bool skipHover = false, skipAllHover = false;
  // Waiting for a click (a cut-scene) or paused (a voice-over track): the time stands still.
  bool hold = false;
  // A skip has happened since the last change of subtitle.
  bool clicked = false;
  bool needClick = false;
  bool renderGui = false;
  uint32_t barColor = 0xFF000000u;  // ARGB
  bool rewindScene = true;
  bool pauseMusic = false;

 private:
  void ReadSubtitles(stXmlDocument* doc, TiXmlNode* element);
  // Replaces slot with an object built from the element and loaded, hidden at once.
  void BuildObject(stXmlDocument* doc, TiXmlNode* element, std::unique_ptr<cObject>& slot);
  // The back object's "back" graphics, or null.
  cGraphics* BackGraphics() const;
  cObject* IconsObject() const;
  void ShowSubtitle(const stSubtitle& subtitle, float dt);
  // Steps 1 to 3 of a button: shown over the bars, hidden at the end, hover, update.
  void UpdateButton(cObject* button, bool& hover, float dt);
  // The skip input of this frame (a left release off the skip-all button, or Space).
  bool SkipInput() const;
  void SetTextRect(int width, int height);
  void DrawText(const stSubtitle& subtitle, float k);

  std::unique_ptr<RO50::TTextGraphic> m_textGraphic;
  cGraphics* m_textGraphics = nullptr;  // one reference held
  stRectFiller m_barFiller;
  std::unique_ptr<cObject> m_skipObject, m_skipAllObject, m_backObject;
  std::vector<cSound*> m_voiceOverSounds;  // one reference held on each
  std::vector<stSubtitle> m_subtitles;     // ascending start time
  int m_currentSubtitle = -1;              // index into m_subtitles, -1 = none
};
