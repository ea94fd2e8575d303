/*
 * Plays a timed cutscene over the running scene: bars slide in, subtitles follow one another with
 * their portraits and voices, and the player can step on or skip to the end. Loading reads an
 * optional template and then the cutscene's own document through the same reader, so the second
 * overrides the first. Each Update picks the subtitle for the coming moment, then advances the
 * clock, then polls the buttons, which may call Skip and move the clock themselves. The clock, the
 * hold flag and the current subtitle index tie these steps together, and drawing only reads them.
 * With need_click, playback stops on a subtitle until Skip releases it.
 */
#include "states/cutscene_player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/application.h"
#include "app/input_manager.h"
#include "media/sound.h"
#include "media/sound_manager.h"
#include "platform/framework/debug.h"
#include "platform/framework/event.h"
#include "platform/framework/platform.h"
#include "platform/framework/renderer.h"
#include "platform/framework/string_table.h"
#include "platform/framework/text_graphic.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/scene_services.h"
#include "xml/xml_helpers.h"

namespace {

// The fast-forward of a skip advances the scene in steps of this many seconds.
constexpr float kSkipStep = 0.2f;
// A button shown because the pointer came over a bar fades in over this many seconds.
constexpr float kButtonFade = 0.3f;
constexpr unsigned kMaxFontSize = 512;

uint32_t PackArgb(const RO50::TColor& c) {
  // The clamp comes before the conversion because a float outside the integer's range has no
  // defined result. The fraction is dropped: 0.5 gives 127.5 and is stored as 127.
  auto channel = [](float v) { return uint32_t(std::clamp(v, 0.f, 1.f) * 255.f); };
  return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

bool CutsceneKeyWentDown(int32_t code) {
  const cInputManager* input = gApplication->inputManager.get();
  // A code without a slot gives a negative index, which has to be ruled out before it is used on
  // keyStates; such a key counts as not pressed.
  const int index = cInputManager::KeyIndexOf(code);
  return input && index >= 0 && input->keyStates[index] == cInputManager::kPressed;
}

bool LeftReleased() {
  const cInputManager* input = gApplication->inputManager.get();
  return input && input->buttonStates[cInputManager::kLeft] == cInputManager::kReleased;
}

// The alignment flags of the subtitles element: neither attribute gives 5 (centred both ways);
// a value counts only when it is exactly the word.
int ReadAlignment(const TiXmlNode* element) {
  std::string h, v;
  const bool hasH = XmlGetString(element, "halign", h);
  const bool hasV = XmlGetString(element, "valign", v);
  if (!hasH && !hasV) return 5;
  // One attribute alone leaves the other direction's bits at 0, so halign "right" by itself gives
  // 2, and "center" with "bottom" gives 1 | 8 = 9. DrawText tests the same bits.
  int flags = 0;
  if (h == "center") flags |= 1;
  else if (h == "right") flags |= 2;
  if (v == "center") flags |= 4;
  else if (v == "bottom") flags |= 8;
  return flags;
}

// One value: all four; two: top = bottom, left = fourth; three: top, left = fourth, bottom;
// four: in order; five or more: none.
void ReadPadding(const std::string& text, uint8_t (&padding)[4]) {
  std::vector<std::string> parts;
  SplitString(text, parts, ",", false);
  int v[4] = {0, 0, 0, 0};
  // Text that is no number counts as 0. "4,8" ends as top and bottom 4, left and fourth 8.
  for (size_t i = 0; i < parts.size() && i < 4; ++i) v[i] = std::atoi(parts[i].c_str());
  int top = 0, left = 0, bottom = 0, fourth = 0;
  switch (parts.size()) {
    case 1: top = left = bottom = fourth = v[0]; break;
    case 2: top = bottom = v[0]; left = fourth = v[1]; break;
    case 3: top = v[0]; left = fourth = v[1]; bottom = v[2]; break;
    case 4: top = v[0]; left = v[1]; bottom = v[2]; fourth = v[3]; break;
    default: break;
  }
  // Each side is kept in one byte, so the values belong in 0..255; only the low eight bits of a
  // larger one remain.
  padding[0] = uint8_t(top);
  padding[1] = uint8_t(left);
  padding[2] = uint8_t(bottom);
  padding[3] = uint8_t(fourth);
}

void MoveBy(cGraphics* g, float x, float y) {
  g->SetPosition(g->GetPosition() + RO50::TVec2(x, y));
  g->InvalidateCachedMatrices();
}

}  // namespace

cCutscenePlayer::cCutscenePlayer(const std::string& path, stXmlDocument* templateDoc)
    : file(path) {
  Load(path, templateDoc);
}

cCutscenePlayer::~cCutscenePlayer() {
  m_textGraphic.reset();
  m_skipObject.reset();
  m_skipAllObject.reset();
  m_backObject.reset();
  if (m_textGraphics) m_textGraphics->Release();
  m_textGraphics = nullptr;
  // The sound manager deletes a sound nobody else holds; one it still runs fades out.
  std::vector<cSound*> sounds;
  // The member list is emptied before the first release, so nothing can reach a released sound
  // through it.
  sounds.swap(m_voiceOverSounds);
  for (cSound* s : sounds) s->ReleaseRef(false);
  // The driven object is looked up by name at this point because no pointer to it is kept. One
  // that is still visible keeps its resources, since it goes on being drawn.
  if (!drivenObject.empty())
    if (cObject* root = SceneHost().GetCurrentLocationRoot())
      if (cObject* driven = root->ResolveReference(drivenObject); driven && !driven->IsVisible())
        driven->UnloadResources();
}

// ---- loading ----

void cCutscenePlayer::Load(const std::string& path, stXmlDocument* templateDoc) {
  // The template goes first: a value that the cutscene's own document does not give stays as the
  // template set it.
  if (templateDoc) LoadFromXml(templateDoc);
  stXmlDocument doc;
  XmlLoadDocument(doc, path);
  LoadFromXml(&doc);
  // The document goes away as soon as it is read, so nothing built from it may hold on to one of
  // its nodes.
  XmlReleaseDocument(doc);
  if (needClick && !m_skipObject && !m_skipAllObject)
    pfWriteDbg("Cutscene %s: need_click without a skip or skip_all button: a click or Space "
               "goes on to the next subtitle\n",
               path.c_str());
}

void cCutscenePlayer::LoadFromXml(stXmlDocument* doc) {
  // A document that did not load changes nothing, which leaves the template's values in force.
  if (!doc || !doc->loaded) return;
  TiXmlNode* root = XmlFindPath(*doc, "root");
  if (!root) return;
  const float previousEnd = endTime;

  XmlGetFloat(root, "duration", duration);
  XmlGetInt(root, "bar_height", barHeight);
  XmlGetFloat(root, "appear_time", appearTime);
  XmlGetFloat(root, "disappear_time", disappearTime);
  XmlGetString(root, "driven_object", drivenObject);
  XmlGetBool(root, "render_gui", renderGui);
  XmlGetBool(root, "rewind_scene", rewindScene);
  XmlGetBool(root, "pause_music", pauseMusic);
  RO50::TColor bar(0, 0, 0, 1);
  // barColor is replaced only when the attribute is read; otherwise it keeps its earlier value,
  // not the local black.
  if (XmlGetColor(root, "bar_color", bar)) barColor = PackArgb(bar);

  int w = 0, h = 0;
  RO50::TPlatform::GetInstance()->GetDisplay(w, h);
  // A negative size is raised to 0 first, as the cast would turn it into a huge unsigned number.
  displayWidth = unsigned(std::max(w, 0));
  displayHeight = unsigned(std::max(h, 0));

  if (TiXmlNode* subs = XmlFindPath(root, "subtitles")) {
    ReadSubtitles(doc, subs);
    // Relies on the list being sorted by start. A subtitle from 1 lasting 5 seconds, followed by
    // one at 4, is cut to 3 seconds. Of two with equal starts the earlier one gets length 0 and is
    // never picked.
    for (size_t i = 1; i < m_subtitles.size(); ++i) {
      stSubtitle& a = m_subtitles[i - 1];
      const stSubtitle& b = m_subtitles[i];
      if (a.startTime + a.duration > b.startTime) a.duration = b.startTime - a.startTime;
    }
    // A conversation waits at its last subtitle until the click that ends it.
    if (needClick && !m_subtitles.empty()) {
      stSubtitle& last = m_subtitles.back();
      last.duration = duration - last.startTime - previousEnd;
    }
  }
  // From this moment the bars slide out and the subtitles stand still: a duration of 10 with a
  // disappear time of 1 gives 9.
  endTime = duration - disappearTime;

  // needClick comes from the subtitles element, so this test has to follow ReadSubtitles. Without
  // need_click there is no step button, while skip_all below is built either way.
  if (TiXmlNode* e = XmlFindPath(root, "skip"); e && needClick) {
    BuildObject(doc, e, m_skipObject);
    m_skipObject->SetVisible(true, appearTime, false);
  }
  if (TiXmlNode* e = XmlFindPath(root, "skip_all")) {
    BuildObject(doc, e, m_skipAllObject);
    m_skipAllObject->SetVisible(true, appearTime, false);
  }
  if (TiXmlNode* e = XmlFindPath(root, "subtitles_back")) {
    BuildObject(doc, e, m_backObject);
    m_backObject->SetVisible(true, 0, false);
  }
}

void cCutscenePlayer::ReadSubtitles(stXmlDocument* doc, TiXmlNode* element) {
  // The list of an earlier reading is replaced, not extended, and the index is reset with it
  // because it pointed into the old list.
  m_subtitles.clear();
  m_subtitles.reserve(8);
  m_currentSubtitle = -1;
  // The free box only counts when there are no bars.
  if (barHeight == 0) {
    XmlGetInt(element, "width", boxWidth);
    XmlGetInt(element, "height", boxHeight);
    XmlGetFloat(element, "x", boxX);
    XmlGetFloat(element, "y", boxY);
  }
  XmlGetBool(element, "need_click", needClick);
  std::string paddingText;
  if (XmlGetString(element, "padding", paddingText)) ReadPadding(paddingText, padding);

  std::string type;
  XmlGetString(element, "type", type);
  // The text of the last subtitles element read is the one shown: a file that changes between
  // a graphics text and a plain one drops its template's other kind.
  if (!type.empty()) {
    // At most one of m_textGraphic and m_textGraphics is set after either branch; the methods that
    // measure, fill and draw the text test them in that order.
    m_textGraphic.reset();
    if (m_textGraphics) m_textGraphics->Release();
    m_textGraphics = new cGraphics();
    m_textGraphics->LoadFromXml(doc, element);
    m_textGraphics->LoadResources();
  } else {
    int width = 0, height = 0;
    XmlGetInt(element, "width", width);
    XmlGetInt(element, "height", height);
    std::string font;
    XmlGetString(element, "font", font);
    unsigned size = 10;
    XmlGetUnsigned(element, "font_size", size);
    // A negative size reads as a huge one: its glyphs would not fit in any texture.
    if (size == 0 || size > kMaxFontSize) {
      pfWriteDbg("Cutscene: subtitles font_size %u not in 1..%u, using 10\n", size,
                 kMaxFontSize);
      size = 10;
    }
    RO50::TColor color(0, 0, 0, 1);
    XmlGetColor(element, "font_color", color);
    if (m_textGraphics) m_textGraphics->Release();
    m_textGraphics = nullptr;
    m_textGraphic.reset();
    // A width that is not positive falls back to the display width, and such a height to the bar
    // height. With bars this size is provisional, as DrawText sets the box again on each frame it
    // draws.
    m_textGraphic = RO50::TTextGraphic::Create(
        std::string(), width > 0 ? width : int(displayWidth), height > 0 ? height : barHeight,
        ReadAlignment(element), font, int(size), color);
  }
  // The callback captures nothing, so the player travels through the void pointer and is cast back
  // inside.
  XmlForEachChild(doc, element, "subtitle",
                  [](stXmlDocument* d, TiXmlNode* node, void* self) {
                    return static_cast<cCutscenePlayer*>(self)->ParseSubtitle(d, node);
                  },
                  this);
}

bool cCutscenePlayer::ParseSubtitle(stXmlDocument*, TiXmlNode* element) {
  stSubtitle s;
  std::string id;
  XmlGetString(element, "text", id);
  XmlGetString(element, "vo", s.voiceOver);
  XmlGetFloat(element, "start_time", s.startTime);
  XmlGetFloat(element, "duration", s.duration);
  // Written as a negation so that zero, negative and not-a-number all become an hour. LoadFromXml
  // then cuts that at the next start, so a subtitle without a duration stays until the next one.
  if (!(s.duration > 0)) s.duration = 3600;
  XmlGetString(element, "icon", s.icon);
  XmlGetInt(element, "x", s.x);
  XmlGetInt(element, "y", s.y);
  XmlGetFloat(element, "scale_x", s.scaleX);
  std::string align;
  XmlGetString(element, "align", align);
  // Anything but the exact word "top" puts the line in the bottom bar; DrawText compares with this
  // 8.
  s.align = align == "top" ? 0 : 8;
  XmlGetVec2(element, "offset", s.offset);

  s.text = RO50::TPlatform::GetInstance()->GetStringTable()->GetString(id);
  // An id that the table lacks is shown as it stands, so a subtitle can also carry its text
  // directly.
  if (s.text.std() == RO50::TStringTable::kMissing) {
    s.text = id;
    pfWriteDbg("Cutscene: strings.xml doesn't contain text for subtitle %s\n", id.c_str());
  }
  // After every subtitle that starts no later: equal starts keep the file's order.
  const auto at = std::upper_bound(
      m_subtitles.begin(), m_subtitles.end(), s.startTime,
      [](float start, const stSubtitle& other) { return other.startTime > start; });
  m_subtitles.insert(at, std::move(s));
  return true;
}

void cCutscenePlayer::BuildObject(stXmlDocument* doc, TiXmlNode* element,
                                  std::unique_ptr<cObject>& slot) {
  slot.reset();
  slot = std::make_unique<cObject>();
  slot->LoadFromXml(doc, element);
  slot->LoadResources();
  // The object is left hidden whatever its XML says; the caller then shows it with the fade it
  // wants.
  slot->SetVisible(false, 0, false);
}

// ---- voice-over ----

bool cCutscenePlayer::HasVoiceOver() const {
  return std::any_of(m_subtitles.begin(), m_subtitles.end(),
                     [](const stSubtitle& s) { return !s.voiceOver.empty(); });
}

// hold also stops the choice of subtitles and, once the bars are in, the clock, so pausing the
// voices pauses the cutscene with them. Asking for the state already in force does nothing.
void cCutscenePlayer::SetVoiceOverPaused(bool paused) {
  if (paused == hold) return;
  hold = paused;
  for (size_t i = 0; i < m_voiceOverSounds.size(); ++i)
    m_voiceOverSounds[i]->SetPaused(paused, false, false);
}

// Null before the first subtitle and in a gap between two. The pointer leads into the list and is
// good only until the list changes.
const stSubtitle* cCutscenePlayer::GetCurrentSubtitle() const {
  return m_currentSubtitle >= 0 && size_t(m_currentSubtitle) < m_subtitles.size()
             ? &m_subtitles[size_t(m_currentSubtitle)]
             : nullptr;
}

// ---- playback ----

void cCutscenePlayer::Update(float dt) {
  // The disappear phase changes no subtitle and no button.
  if (!(time < endTime)) {
    // The clock runs here even while hold is set, so the closing phase cannot stall.
    time += dt;
    return;
  }
  // Comes before the clock moves because it adds dt itself to look at the moment this frame ends
  // on.
  UpdateSubtitles(dt);
  // hold counts only once appearTime has passed, so a subtitle that waits from the very start
  // still lets the bars slide in fully.
  if (!(hold && appearTime < time)) time += dt;
  if (appearTime < time) {
    // The skip-all button goes first so that skipAllHover is up to date when SkipInput reads it;
    // otherwise a click on that button could also count as a step.
    UpdateSkipAllButton(dt);
    UpdateSkipButton(dt);
  }
}

cGraphics* cCutscenePlayer::BackGraphics() const {
  return m_backObject ? m_backObject->FindGraphics("back") : nullptr;
}

cObject* cCutscenePlayer::IconsObject() const {
  return m_backObject ? m_backObject->FindChild("icons", true) : nullptr;
}

void cCutscenePlayer::UpdateSubtitles(float dt) {
  // Stands before the hold test so that the portraits keep moving while a conversation waits for a
  // click.
  if (const stSubtitle* current = GetCurrentSubtitle(); current && !current->icon.empty())
    if (cObject* icons = IconsObject()) icons->Update(dt);
  if (hold) return;

  const float t1 = time + dt;
  int candidate = -1;
  for (size_t i = 0; i < m_subtitles.size(); ++i) {
    const stSubtitle& s = m_subtitles[i];
    // The start belongs to the subtitle and the end does not: one at 2 lasting 3 seconds matches
    // from 2 to just under 5. In a gap the candidate stays -1.
    if (s.startTime <= t1 && s.startTime + s.duration > t1) candidate = int(i);
  }
  // ShowSubtitle must run once per change, not per frame, since it shifts the back and starts the
  // voice.
  if (candidate == m_currentSubtitle) return;
  // A conversation keeps its text up until the player clicks.
  if (!clicked && m_currentSubtitle >= 0 && needClick) {
    hold = true;
    return;
  }
  // A click pays for one change only; the next subtitle has to wait for its own.
  clicked = false;
  m_currentSubtitle = candidate;

  if (m_currentSubtitle >= 0) {
    // A copy: the events fired on the way may run scripts that reload the player's owner.
    const stSubtitle subtitle = m_subtitles[size_t(m_currentSubtitle)];
    pfWriteTrace("cutscene '%s': line %d, portraits '%s'", file.c_str(), m_currentSubtitle + 1,
                 subtitle.icon.c_str());
    ShowSubtitle(subtitle, dt);
  } else if (cObject* icons = IconsObject(); icons && icons->IsVisible()) {
    icons->SetVisible(false, 0, false);
  }

  // The last subtitle holds as soon as it is shown, not when its time runs out. Otherwise the
  // clock could reach endTime first and close the conversation without a click.
  if (!hold && needClick && m_currentSubtitle >= 0 &&
      size_t(m_currentSubtitle) + 1 == m_subtitles.size())
    hold = true;
}

void cCutscenePlayer::SetTextRect(int width, int height) {
  if (m_textGraphic) {
    m_textGraphic->SetTextRect(width, height);
  } else if (m_textGraphics) {
    // The graphics renders its text anew on every change: Draw sets the same box each frame.
    const RO50::TRect& box = m_textGraphics->GetSprite().srcRect;
    if (box.right == width && box.bottom == height) return;
    // DrawText takes the portraits' width off the box, which can leave less than nothing; the cast
    // to unsigned needs it raised to 0.
    m_textGraphics->SetTextRect(unsigned(std::max(width, 0)), unsigned(std::max(height, 0)));
  }
}

void cCutscenePlayer::ShowSubtitle(const stSubtitle& subtitle, float dt) {
  cGraphics* back = BackGraphics();
  if (back && (subtitle.x != 0 || subtitle.y != 0)) {
    // The shift is relative to where the back stands now, so shifts add up: two subtitles with x
    // 10 leave it 20 to the right. The skip button gets the same shift and keeps its place beside
    // it.
    MoveBy(back, float(subtitle.x), float(subtitle.y));
    SetTextRect(back->GetWidth(), 400);
    if (m_skipObject) {
      m_skipObject->SetPosition(m_skipObject->GetPosition() +
                                RO50::TVec2(float(subtitle.x), float(subtitle.y)));
      m_skipObject->InvalidateTransform();
    }
  }
  if (back && subtitle.scaleX != 0) {
    // Unlike the shift, the scale is absolute, and 0 means that the subtitle asks for no change.
    back->SetScale(RO50::TVec2(subtitle.scaleX, back->GetScale().y));
    back->InvalidateCachedMatrices();
  }

  // The text goes in before the padding step below, which measures it.
  if (m_textGraphic) {
    m_textGraphic->SetText(subtitle.text.std());
  } else if (m_textGraphics) {
    m_textGraphics->SetText(subtitle.text.std(), true, true);
    m_textGraphics->Update(dt, false);
  }

  // A time step of 0 is a restore, not playback: the voice-over starts with the next frame.
  if (dt > 0 && !subtitle.voiceOver.empty())
    if (cSoundManager* sounds = gApplication->soundManager)
      if (cSound* s = sounds->PlaySound(subtitle.voiceOver, true)) m_voiceOverSounds.push_back(s);

  if (HasPadding() && back) {
    float h = 0;
    if (m_textGraphic) {
      const int lines = m_textGraphic->GetLineCount();
      // Gaps lie only between lines: 3 lines of 20 with a gap of 4 give 68, and padding of 6 above
      // and below makes 80.
      h = float(lines * m_textGraphic->GetLineHeight() +
                (lines - 1) * m_textGraphic->GetLineGap());
    } else if (m_textGraphics) {
      RO50::TRect bounds;
      if (m_textGraphics->GetTextBounds(bounds)) h = float(bounds.Height());
    }
    h += float(padding[0]) + float(padding[2]);
    const float scaleY = back->GetScale().y;
    const float boundsHeight = float(back->GetBounds().Height());
    // A back with no height, or flattened to nothing, cannot be stretched to the text.
    if (boundsHeight > 0 && scaleY != 0) {
      // Dividing by the present scale gives the back's unscaled height, so repeated fits do not
      // build on each other: bounds of 100 at scale 2 mean 50, and 80 needed gives 1.6.
      back->SetScale(RO50::TVec2(back->GetScale().x, h / (boundsHeight / scaleY)));
      back->InvalidateCachedMatrices();
    }
    back->Update(dt, false);
  }

  // An empty icon leaves the previous portraits as they are, while one that begins with '-' clears
  // them all.
  if (m_backObject && !subtitle.icon.empty()) {
    if (cObject* icons = IconsObject()) {
      if (!icons->IsVisible()) icons->SetVisible(true, 0, false);
      for (cGraphics* g : icons->GetGraphicsList()) {
        g->SetVisible(false, 0);
        g->SetOpacity(0);
      }
      if (subtitle.icon[0] != '-') {
        std::vector<std::string> names;
        // Several portraits can stand together, separated by commas; a name that is not found is
        // passed over.
        SplitString(subtitle.icon, names, ",", false);
        for (const std::string& name : names)
          if (cGraphics* g = icons->FindGraphics(name)) g->SetVisible(true, 0);
      }
      icons->InvalidateTransform();
    }
  }
}

bool cCutscenePlayer::SkipInput() const {
  // A step needs no aim at the skip button: releasing the left button anywhere except over
  // skip-all will do.
  return (!skipAllHover && LeftReleased()) || CutsceneKeyWentDown(' ');
}

void cCutscenePlayer::UpdateButton(cObject* button, bool& hover, float dt) {
  if (time < endTime || duration < 0) {
    const cInputManager* input = gApplication->inputManager.get();
    const stIntPoint pointer = input ? input->pointer : stIntPoint{};
    // The pointer is in design units: the bottom bar ends at the design height, whatever
    // the window's height in pixels.
    const int bottom = int(gApplication->designSize.height);
    // With a design height of 600 and bars of 80, the pointer is over a bar below 80 or above 520.
    const bool overBar = pointer.y > bottom - barHeight || pointer.y < barHeight;
    if (overBar && !button->IsVisible()) button->SetVisible(true, kButtonFade, false);
    const bool inside = button->GetBounds(true).Contains(pointer.x, pointer.y);
    // hover remembers the last frame's answer, so enter and leave events fire only when the
    // pointer crosses the edge.
    if (inside && !hover) {
      hover = true;
      button->OnEvent(OnMouseEnter, false);
    } else if (!inside && hover) {
      hover = false;
      button->OnEvent(OnMouseLeave, false);
    }
  } else if (button->IsVisible()) {
    // Fades out with the bars; past the end (a skip to duration + 1) at once.
    button->SetVisible(false, std::max(0.f, duration - time), false);
  }
  button->Update(dt);
}

void cCutscenePlayer::UpdateSkipAllButton(float dt) {
  cObject* button = m_skipAllObject.get();
  // Without this button Escape has no effect here either.
  if (!button) return;
  UpdateButton(button, skipAllHover, dt);
  if (!(appearTime < time)) return;
  if ((skipAllHover && LeftReleased()) || CutsceneKeyWentDown(RO50::TEvent::kEscape)) {
    pfWriteTrace("cutscene '%s': skipped to its end", file.c_str());
    button->OnEvent(OnMouseClick, false);
    // Set before the call because Skip reads it to decide whether to raise the skipped flag.
    skipAllPressed = true;
    Skip(true);
    if (!(time < endTime) && gApplication->inputManager) gApplication->inputManager->ResetCursor();
  }
}

void cCutscenePlayer::UpdateSkipButton(float dt) {
  cObject* button = m_skipObject.get();
  // A conversation with no button at all would wait for ever: the skip input still advances.
  const bool bare = !button && !m_skipAllObject && needClick;
  if (!button && !bare) return;
  if (button) UpdateButton(button, skipHover, dt);
  if (!(appearTime < time) || !SkipInput()) return;
  if (button) button->OnEvent(OnMouseClick, false);
  // With fewer than two subtitles there is nothing to step to, so the skip goes to the end.
  Skip(m_subtitles.size() < 2);
  if (!(time < endTime) && gApplication->inputManager) gApplication->inputManager->ResetCursor();
}

void cCutscenePlayer::Skip(bool toEnd) {
  // Also the target of a step when no later subtitle is found.
  float target = endTime;
  if (!toEnd) {
    const stSubtitle* current = nullptr;
    size_t index = 0;
    for (size_t i = 0; i < m_subtitles.size() && !current; ++i) {
      const stSubtitle& s = m_subtitles[i];
      if (s.startTime < time && s.startTime + s.duration > time) {
        current = &s;
        index = i;
      }
    }
    if (!current) {
      for (const stSubtitle& s : m_subtitles)
        if (s.startTime > time) {
          target = s.startTime;
          break;
        }
    } else if (needClick) {
      // Goes to the end of the current subtitle, not to the next start, so a pause written between
      // two lines is still played.
      target = current->startTime + current->duration;
    } else if (index + 1 < m_subtitles.size()) {
      target = m_subtitles[index + 1].startTime;
    }
  } else {
    // Cleared so that later updates cannot set hold again on the way out.
    needClick = false;
  }
  hold = false;
  // Lets UpdateSubtitles leave the current line although a conversation waits for a click.
  clicked = true;

  cSoundManager* sounds = gApplication->soundManager;
  if (sounds) {
    sounds->StopGroup("sound");
    sounds->StopGroup("vo");
    // The fast-forward runs the scene's scripts: they must start no sound.
    sounds->SetEngineEnabled(false);
  }
  iSceneHost& host = SceneHost();
  // A step always plays the scene forward; a skip to the end does so only with rewindScene and
  // otherwise just jumps the clock.
  if (rewindScene || !toEnd) {
    // A small tolerance keeps the sum of float steps from adding one step of its own.
    while (target - time > 1e-4f) {
      // From 3.0 to 3.5 the clock goes 3.2, 3.4, 3.5. The scene gets a full step each round, so it
      // may run slightly further than the clock.
      time = std::min(time + kSkipStep, target);
      // The root is fetched anew each round because the scripts run by an update may change the
      // location.
      if (cObject* root = host.GetCurrentLocationRoot()) root->Update(kSkipStep);
      if (renderGui)
        if (cObject* gui = host.GetMainGuiRoot()) gui->Update(kSkipStep);
    }
    time = std::max(time, target);
  } else {
    // Past the duration GetBarFraction clamps to 0, so the bars are gone at once.
    time = duration + 1;
  }
  // The sound engine must be switched on again on every way out, so no return may be placed
  // between the two calls.
  if (sounds) sounds->SetEngineEnabled(true);

  cObject* location = host.GetCurrentLocationRoot();
  if (skipAllPressed && location && location->GetName() != "main_menu") {
    skipAllPressed = false;
    host.SetFlag("cutscene_has_been_skipped", true);
  }
  // A step passes the click on to the driven object, after the scene has caught up; a skip to the
  // end does not.
  if (!toEnd && !drivenObject.empty() && location)
    if (cObject* driven = location->ResolveReference(drivenObject))
      driven->OnEvent(OnMouseClick, true);
}

// ---- drawing ----

float cCutscenePlayer::GetBarFraction() const {
  float k = 1;
  // Rises from 0 to 1 during appearTime and falls back between endTime and duration: with 9 and
  // 10, a time of 9.75 gives 0.25. Phases of zero length are tested first to avoid dividing by 0.
  if (time < appearTime) {
    k = appearTime > 0 ? time / appearTime : 1;
  } else if (time > endTime) {
    const float span = duration - endTime;
    k = span > 0 ? 1 - (time - endTime) / span : 0;
  }
  return std::clamp(k, 0.f, 1.f);
}

void cCutscenePlayer::Draw() {
  const float k = GetBarFraction();
  if (barHeight != 0) {
    m_barFiller.renderer = RO50::TRenderer::GetInstance();
    m_barFiller.fillColour = RO50::TColor32(barColor);
    const float h = float(barHeight);
    // The bars span the picture the rooms draw (the normal area), never the black bars
    // beside it on a wider screen nor the wide frame's margins.
    const float x0 = 0;
    const float w = float(gApplication->config.videoNormal.width);
    const float designHeight = float(gApplication->designSize.height);
    // At k 0.25 a bar of 80 starts at -60, leaving 20 visible; the bottom one starts 20 above the
    // design height.
    m_barFiller.FillRect(x0, -h * (1 - k), w, h);
    m_barFiller.FillRect(x0, designHeight - h * k, w, h);
  }
  if (m_backObject) {
    m_backObject->SetOpacity(k);
    m_backObject->Draw();
  }
  // Drawing runs no script: the subtitle cannot change under the text's feet.
  if (const stSubtitle* current = GetCurrentSubtitle()) DrawText(*current, k);
  if (m_skipObject) {
    m_skipObject->SetOpacity(k);
    m_skipObject->Draw();
  }
  if (m_skipAllObject) {
    m_skipAllObject->SetOpacity(k);
    m_skipAllObject->Draw();
  }
}

void cCutscenePlayer::DrawText(const stSubtitle& subtitle, float k) {
  if (!m_textGraphic && !m_textGraphics) return;
  const cApplication& app = *gApplication;
  const RO50::TVec2 scale = app.GetViewScale();
  const float sx = scale.x, sy = scale.y;
  RO50::TMat4 view = app.viewMatrix;
  cGraphics* back = BackGraphics();
  const bool padded = HasPadding() && back;
  // Call only when padded is true, since it uses the back without a test. The left padding shifts
  // x and the top one y.
  auto paddedPosition = [&] {
    return m_backObject->GetPosition() + back->GetPosition() +
           RO50::TVec2(float(padding[1]), float(padding[0]));
  };
  RO50::TVec2 p;

  if (barHeight != 0) {
    // In bars the text appears only while they are fully out. The exact comparison holds because
    // GetBarFraction starts from 1 and changes it only in the two sliding phases.
    if (k != 1) return;
    // The portraits' right edge: the text box begins there and is narrower by as much.
    float iw = 0;
    if (m_backObject && m_backObject->GetChildCount() > 0 && !subtitle.icon.empty())
      if (cObject* icons = IconsObject(); icons && icons->IsVisible())
        iw = float(icons->GetBounds(true).right);
    // The line is centred in its bar, over the normal area.
    const float width = float(app.config.videoNormal.width) - iw;
    const int boxW = int(width);
    const int boxH = int(sy * float(barHeight));
    SetTextRect(boxW, boxH);
    p = RO50::TVec2(iw, subtitle.align == 8 ? float(app.config.videoNormal.height) - barHeight
                                            : 0.f) +
        subtitle.offset;
    if (padded) {
      p = paddedPosition();
      // The plain text is placed in window pixels and needs the projection; the graphics kind
      // keeps the unprojected position.
      if (m_textGraphic) p = ProjectVec2(p, view.ToMat3());
    } else if (m_textGraphic) {
      p = ProjectVec2(p, view.ToMat3());
      // The box keeps its unscaled width, so it moves left by half the difference: 800 wide at
      // scale 0.5 moves by 200 and stays centred on the 400 pixels it should cover.
      p.x -= (float(boxW) - float(boxW) * sx) / 2;
      p.y += (float(boxH) - float(boxH) * sy) / 2;
    }
  } else {
    p = padded ? paddedPosition() : RO50::TVec2(boxX, boxY);
    if (m_textGraphic) {
      p = ProjectVec2(p, view.ToMat3());
      const int flags = m_textGraphic->GetFlags();
      const float w = float(m_textGraphic->GetBoxWidth());
      const float h = float(m_textGraphic->GetBoxHeight());
      // Left-aligned text needs no correction, centred text half and right-aligned text all of the
      // lost width: 400 at scale 0.5 moves by 100 or 200. The height works the same way.
      if (flags & 1) p.x -= w * (1 - sx) / 2;
      else if (flags & 2) p.x -= w * (1 - sx);
      if (flags & 4) p.y -= h * (1 - sy) / 2;
      else if (flags & 8) p.y -= h * (1 - sy);
    }
  }

  if (m_textGraphic) {
    // The text is placed in window pixels: drawn with no world matrix of its own.
    RO50::TRenderer* renderer = RO50::TRenderer::GetInstance();
    const RO50::TMat4 saved = renderer->GetWorldMatrix();
    renderer->SetWorldMatrix(RO50::TMat4::Identity());
    m_textGraphic->Draw(p, sx, k);
    // Restored because the buttons are drawn after the text and must find the matrix as it was.
    renderer->SetWorldMatrix(saved);
  } else {
    m_textGraphics->SetOpacity(k);
    m_textGraphics->SetPosition(p);
    // The position has just changed, so the cached matrices have to be dropped before drawing.
    m_textGraphics->InvalidateCachedMatrices();
    m_textGraphics->Draw(1);
  }
}
