#pragma once
// The two cursor variants of the input manager. Cursors are defined in a cursor file
// ("gui/cursors/cursors.xml"), chosen by id, and may be animated by frames. Each variant keeps
// two sets: the game's own cursors (used while the player's custom-cursor setting is on) and
// framework cursors (pictures handed to the platform's cursor, used while it is off).
//
//   cHardwareCursorInput: own cursors come from ".cur"/".ani" files and are shown as the
//     platform's colour cursor; it refuses the platform's requests to hide the cursor while
//     its own visible cursor is in use.
//   cDrawnCursorInput: own cursors are textures drawn by DrawCursor over the game.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/input_manager.h"

namespace RO50 {
class TTexture;
}

struct stCursorTrack;

// One cursor picture, and the hotspot its file gives (cursor files only). A picture from an
// animated cursor file also carries the file's own steps, which the hardware variant plays.
struct stCursorImage {
  std::shared_ptr<RO50::TTexture> texture;
  stIntPoint fileHotspot;
  std::shared_ptr<const stCursorTrack> track;
  explicit operator bool() const { return texture != nullptr; }
  bool operator==(const stCursorImage& o) const { return texture == o.texture; }
};

// The steps of an animated cursor file: the picture of each step and how long it shows.
struct stCursorTrack {
  std::vector<stCursorImage> steps;
  std::vector<float> seconds;
  float total = 0;
};

struct stCursorDef {
  stIntPoint hotspot;
  // Added to the pointer where an object carried on the cursor is attached.
  stIntPoint attachPoint;
  // The main image (own cursors).
  stCursorImage handle;
  // The picture of a framework cursor.
  std::shared_ptr<RO50::TTexture> systemTexture;
  std::vector<stCursorImage> frames;
  // Seconds per frame (1 / fps).
  float frameTime = 0.25f;
  float elapsed = 0;
  bool loop = false;
};

// What both variants share: the cursor file, the two sets, the choice by id and the frame
// animation.
class cCursorInputManager : public cInputManager {
 public:
  cCursorInputManager();
  ~cCursorInputManager() override;

  void StartAnimation() override;
  void Update(float dt) override;
  void ResetCursor() override;
  void LoadCursors(const std::string& path) override;
  void SetCursorByName(const std::string& id) override;
  stIntPoint GetCursorPosition() const override;

  stCursorImage currentImage;
  std::string defaultCursorName;
  stCursorDef* currentDef = nullptr;
  std::string currentName;
  stCursorDef* animatingDef = nullptr;
  std::map<std::string, stCursorDef> ownCursors;
  std::map<std::string, stCursorDef> systemCursors;

 protected:
  // The picture of an own cursor (or of one of its frames) from its source name; empty when it
  // does not load.
  virtual stCursorImage LoadOwnImage(const std::string& source) = 0;
  // Puts the current definition (or none) into effect on the platform.
  void ApplyCurrent(const stCursorDef* def);
};

class cHardwareCursorInput : public cCursorInputManager {
 public:
  cHardwareCursorInput();
  ~cHardwareCursorInput() override;
  // The frame animation, then the steps of an animated cursor file while no frame animation
  // runs.
  void Update(float dt) override;
  void ApplySystemCursor() override;
  // The picture the platform's cursor shows now (the current step of an animated file).
  const stCursorImage& ShownImage() const;
  void ShowOwnCursor(bool show) override;
  bool NeedsSystemCursor() const override;
  void DrawCursor() override {}

 protected:
  stCursorImage LoadOwnImage(const std::string& source) override;

 private:
  // The animated file being played, its clock and its step.
  const stCursorTrack* m_track = nullptr;
  float m_trackTime = 0;
  size_t m_trackStep = 0;
};

class cDrawnCursorInput : public cCursorInputManager {
 public:
  void ApplySystemCursor() override {}
  void ShowOwnCursor(bool) override {}
  bool NeedsSystemCursor() const override { return false; }
  void DrawCursor() override;

 protected:
  stCursorImage LoadOwnImage(const std::string& source) override;
};

// Reads a ".cur" or ".ani" file (through the path resolver) into a texture with the file's
// hotspot; empty, with one debug line, when the file is missing or not understood.
stCursorImage LoadCursorImageFile(const std::string& path);
