#pragma once
// cMinigameClocks: a row of containers, each showing one of its blocks (chosen with its up and
// down arrows); a block is a set of links, each joining an entry port to an exit port with a
// polyline for the moved object. Clicking another container's block object sends the moved
// object there through every container between, along links whose ports match (a forward step
// from exit e continues on the link entering at e + 3, a backward one from entry b on the link
// leaving at b - 3). The object follows its path one point per "NextTransform", the content
// calling it each time a segment animation ends; junction markers in the path tell the block
// objects what was crossed. The game completes when the object comes to rest in the last
// container. The skip sets the solution blocks and sends the object through at a higher speed.
//
// The board, the current links and blocks, and a path still being walked are saved; a loaded
// path resumes at the next settings read. The objects are borrowed from the location's tree.
#include <string>
#include <vector>

#include "minigames/base/minigame_state.h"
#include "platform/framework/math.h"

class cGameController;
class cObject;

struct stClocksLink {
  int begin = 0;
  int end = 0;
  std::vector<RO50::TVec2> forwardFull, forwardFirst, forwardSecond;
  std::vector<RO50::TVec2> backwardFull, backwardFirst, backwardSecond;
};

using tClocksBlock = std::vector<stClocksLink>;

struct stClocksContainer {
  cObject* block = nullptr;
  cObject* areaUp = nullptr;
  cObject* areaDown = nullptr;
  std::vector<tClocksBlock> blocks;
  int currentBlock = 0;
  bool locked = false;
  int currentLink = 0;
  int skipBlock = 0;
};

struct stClocksStoredContainer {
  std::string name;
  int link = 0;
  int block = 0;
};

// Junction markers in a path: x = +-kClocksMarker, y = the container index.
constexpr float kClocksMarker = 2000.0f;

class cMinigameClocks : public cMinigameState {
 public:
  cMinigameClocks();
  ~cMinigameClocks() override;

  // The containers (a block's name, its link and block indices) up to block_count, the
  // current one, and the marker's path up to transforms_count.
  void DescribeSavedState(cSavedLayout& layout) const override;
  void Reset() override;
  // The solution: every case on its skip block (its content hears OnDrop, as in the skip
  // run), the links joined through them, the ball at rest in the last case where a run
  // through them stops, and every arrow closed.
  void ShowSolved() override;

  // A solved board takes no click on a case and no turn of an arrow.
  bool ClickOnBlock(enEventType event, cObject* sender);
  bool ClickOnAreaUp(enEventType event, cObject* sender);
  bool ClickOnAreaDown(enEventType event, cObject* sender);
  bool NextTransform(enEventType event, cObject* sender);
  // From the object named exactly "minigame_skip": the skip run, without completing yet.
  // Otherwise the base's completion with the skip object when one started the run.
  static bool CompleteMinigame(enEventType event, cObject* sender);
  // Every container back to block 0 and link 0, then the base's reset.
  static bool ResetMinigame(enEventType event, cObject* sender);

  // The six lists of a link from its points and half-way index (clamped to the points).
  static void FillLink(stClocksLink& link, const std::vector<RO50::TVec2>& points, int half);
  // "x,y;x,y;..." as integers; a piece without its second number is dropped.
  static std::vector<RO50::TVec2> ParsePoints(const std::string& text);
  // The first link of the block with that entry (exit) port; -1 when none.
  static int FindLinkByBegin(const tClocksBlock& block, int port);
  static int FindLinkByEnd(const tClocksBlock& block, int port);
  static bool IsMarker(const RO50::TVec2& entry);

  // Null when the container's current block is not one of its blocks.
  const tClocksBlock* GetCurrentBlock(int container) const;
  // Null when the container's current link is not one of its current block's links.
  const stClocksLink* GetCurrentLink(int container) const;
  // Appends the path to container t and moves the current container and links there at
  // once; appends nothing when t is the current container or cannot be left toward.
  void BuildPath(int target, bool backward);
  void ResetContainers();
  void StartSkipRun();

  std::vector<stClocksStoredContainer> stored;
  std::vector<stClocksContainer> containers;
  cObject* movedObject = nullptr;
  float moveTime = 0;
  std::vector<RO50::TVec2> path;
  int pathPosition = 0;
  int currentContainer = 0;
  float skipSpeed = 0;
  cObject* skipObject = nullptr;

 protected:
  void SaveBoard(cPropertyBag& bag) override;
  void LoadBoard(cPropertyBag& bag) override;
  // The containers from the settings; a loaded save's positions replace the listed ones and
  // a move saved half-way goes on.
  bool OnFirstEntry() override;

 private:
  void AppendLinkPath(int container, int link, bool full, bool backward, bool firstHalf);
  void ReadContainer(TiXmlNode* element, cGameController* c);
  // Fires the marker's event on its container's block object.
  void FireMarker(const RO50::TVec2& marker);
  // Consumes a marker at the path position, then animates toward the entry there; past the
  // end the object has arrived.
  void MoveOn();
  void Arrive();
  void SetArrows(int container, bool enabled);
};
