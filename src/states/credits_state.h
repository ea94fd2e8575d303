#pragma once
// The credits: LoadCredits reads the credits file (named by the game settings'
// `credits_content`) into the global credits data once per controller start; cCreditsState
// (state 14, "credits") builds from it, on an entry that finds the credits location's
// "credits_content" object empty, one scene object per block, section and member under it and
// stacks them in a centred column; a tree that keeps its column shows it again. The column's
// movement and the way the screen ends are the location's own content (its rest, its timing,
// what follows its end), save where its rise ends: as the column's last line leaves the window
// it rises in, whatever the content guessed the column's height to be. The state saves
// nothing.
//
// gCreditsSettings keeps the credits document loaded: its templates are nodes of it. The
// objects the state builds belong to the location's tree.
#include <string>
#include <vector>

#include "app/game_state.h"
#include "xml/xml_helpers.h"

class cGraphics;
class cTransformationController;

struct stCreditsSettings {
  stXmlDocument document;
  // graphics_text elements, counted from 0 by template ids.
  std::vector<RO50::TiXmlNode*> textTemplates;
  // graphics elements, counted from 1 by members' graphics ids.
  std::vector<RO50::TiXmlNode*> pictureTemplates;
  int memberIndent = 0;
  int sectionIndent = 0;
  int blockIndent = 0;
  int firstMemberIndent = 0;
  std::string backMemberSource;
  std::string backSectionSource;
};

struct stCreditsMember {
  std::string name;
  // 0: a text line; n > 0: picture template n.
  int graphicsId = 0;
  int templateId = 0;
};

struct stCreditsSection {
  std::string name;
  // No title line.
  bool nonText = false;
  int templateId = 0;
  std::vector<stCreditsMember> members;
};

struct stCreditsBlock {
  std::string name;
  std::vector<stCreditsSection> sections;
};

extern stCreditsSettings gCreditsSettings;
extern std::vector<stCreditsBlock> gCreditsBlocks;

// Replaces the credits data with the file's; a file that does not load leaves none.
void LoadCredits(const std::string& path);
// Forgets the credits data and lets the document go.
void ClearCredits();

class cCreditsState : public cGameState {
 public:
  cCreditsState();
  ~cCreditsState() override;
  enGameStateId GetStateId() const override { return kStateCredits; }
  const char* GetName() const override { return "credits"; }
  // Builds the column when "credits_content" is found and still empty; nothing while active.
  void Enter() override;
  void PreInit() override {}
  void OnLocationChange() override {}
  bool IsLocationState() const override { return true; }
  void Leave() override {
    active = false;
    m_fitted = nullptr;
  }
  void LoadConfig() override {}
  void Draw() override;
  void Update(float dt) override;
  void SaveState(cPropertyBag&) override {}
  void LoadState(cPropertyBag&) override {}
  bool IsSavingEnabled() const override { return false; }
  bool UpdateWhenPaused() const override { return false; }
  bool NeedsExitStep() const override { return false; }
  void ExitStep() override {}

  bool MouseClick(enEventType event, cObject* sender);

  // ---- the builders, public for the tests; each returns a new object owned by the caller ----
  static cObject* MakeBlockObject(const stCreditsBlock& block);
  static cObject* MakeSectionObject(const stCreditsSection& section);
  static cObject* MakeMemberObject(const stCreditsMember& member);
  // A disabled object showing the name (looked up) in text template templateId; an index out
  // of range leaves it without that graphics.
  static cObject* MakeTextObject(const std::string& name, int templateId);
  // Stacks the blocks, sections and members under content.
  static void Layout(cObject* content);
  // The rise of the column's animation (its last position key, rising) ends where the
  // column's last line leaves the window it rises in (its parent's area; the top of the
  // picture without one), in the time the content gives it: a column taller than the content
  // expected rises on, a shorter one leaves no empty sky behind. An animation whose last step
  // does not rise is left as it is. True when the animation was changed.
  static bool FitRise(cObject* content);
  // Each row of the column fades out over the last kFadeBand pixels before it reaches the top
  // of the window it rises in, so that no line is cut at that edge; below the band a row is
  // whole.
  static void FadeRowsAtTheTop(cObject* content);
  static constexpr float kFadeBand = 44;

 private:
  // The column's animation already fitted (the content starts a new one on every visit).
  cTransformationController* m_fitted = nullptr;
};
