#pragma once
// cExitPictures: the pictures of the places the current location leads to (the targets of the
// GotoLocation actions in its tree: its exits and its close-up locations), decoded on the
// decode workers and sent to the display in the idle frames after the location is entered, so
// that a click on an exit finds its pictures ready and its transition starts at once.
//
// Only the current location's exits are held: entering a location drops the pictures of every
// place it does not lead to (a picture another owner shows stays with that owner). Without
// decode workers nothing is made ahead, since the decoding would land on the frames, and each
// switch decodes its own pictures as before.
//
// The controller owns it. The texture decoder gathers one set of pictures at a time; the
// switch and this share it, the switch first: this gathers only while no switch is under way.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace RO50 { class TTexture; }
class cLocationInfo;
class cObject;

// Decodes ahead the pictures a tree names as it would show them (its atlas pieces and
// animation frames included); with videos, the videos it would open are opened ahead too.
void PrefetchTreeMedia(const cObject& root, bool videos);
// Decodes ahead the pictures the switch to a location opens: from its tree when it is built,
// and from its file (read on a decode worker), which names those of its hidden parts too.
void PrefetchLocationPictures(const cLocationInfo& info, bool videos);

class cExitPictures {
 public:
  using tPictures = std::vector<std::shared_ptr<RO50::TTexture>>;

  // The location ids the tree's scripts go to, each once, in tree order: the GotoLocation
  // actions of every object's handlers (shown or not), in every branch of their blocks.
  // "$prev_location" stands for previous.
  static std::vector<std::string> ExitsOf(const cObject& root, const std::string& previous);

  // A location was entered, leading to exits (known ids, not itself): the pictures of places
  // not among them go.
  void Enter(std::vector<std::string> exits);
  // One idle frame: starts the next exit not made yet, and takes and sends to the display
  // what is decoded for up to budgetMs (and the decoder's byte cap).
  void Step(const std::map<std::string, cLocationInfo>& locations, double budgetMs);
  // Every exit's pictures are decoded and on the display (at once without decode workers).
  bool Ready() const;

  // A switch to id begins. True when this has its pictures (all of them: HasSwitchPictures;
  // or some, with the decoder still gathering them for id): the switch takes them over and
  // starts no decoding of its own. False: the decoder's set is the switch's to replace.
  bool BeginSwitch(const std::string& id);
  // The switch's location had all its pictures ready when it began.
  bool HasSwitchPictures() const { return m_switchWasReady; }
  // The switch was cancelled: the pictures it took over go back among the exits'.
  void CancelSwitch();
  // The switch is done: the pictures it took over, for the location's record.
  tPictures TakeSwitchPictures();

  // The bytes of the pictures held (their pixels; the display keeps a copy of each as well).
  uint64_t HeldBytes() const;
  // Lets everything go (the decoder's set included when it was this one's).
  void Clear();

 private:
  std::vector<std::string> m_exits;
  std::map<std::string, tPictures> m_ready;
  std::string m_gathering;  // the exit whose pictures the decoder gathers now
  std::string m_switchId;
  tPictures m_switchPictures;
  bool m_switchWasReady = false;
};
