#pragma once
// cExitPictures: the pictures of the places the current location leads to (the targets of the
// GotoLocation actions in its tree: its exits and its close-up locations), decoded on the
// decode workers and sent to the display in the frames after the location is entered, so
// that a click on an exit finds its pictures ready and its transition starts at once.
//
// What is held ahead stays within a byte budget, filled in order of likelihood: the exit whose
// door the pointer rests on first (whatever less likely exit is being made meanwhile is dropped
// for it, and the least likely held make room for it; a pointer only crossing doors changes
// nothing), then the exits in the order the location gives (the way back and the doors of the
// current goal ahead of the rest), then the rest while the budget lasts. An exit whose
// pictures would overflow the budget is left to its switch: its size is read from its
// pictures' headers before anything is decoded, so nothing is decoded only to be dropped, on
// the first visit as on later ones. Entering a location lets go of the pictures of every place
// it does not lead to, except the exits of a place it leads back to (a dead end's way back
// finds its exits still held), and those only while the budget lasts. A picture another owner
// shows stays with that owner. Without decode workers nothing is made ahead, since the
// decoding would land on the frames, and each switch decodes its own pictures as before.
//
// The controller owns it. The texture decoder gathers one set of pictures at a time; the
// switch and this share it, the switch first: this gathers only while no switch is under way.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace RO50 { class TTexture; }
class cLocationInfo;
class cObject;
class TiXmlNode;

// Decodes ahead the pictures a tree names as it would show them (its atlas pieces and
// animation frames included); with videos, the videos it would open are opened ahead too.
void PrefetchTreeMedia(const cObject& root, bool videos);
// Makes the pictures of the TrueType texts the tree shows (its root as shown) and hands them to
// the steps of decoding ahead, so that the frame that first draws it makes none.
void MakeTreeTextsAhead(const cObject& root);
// Decodes ahead the pictures the switch to a location opens: from its tree when it is built,
// from its file (read on a decode worker), which names those of its hidden parts too, and
// those its state loads on entry. Within maxBytes only (TTexture::PrefetchFrom).
void PrefetchLocationPictures(const cLocationInfo& info, bool videos,
                              uint64_t maxBytes = UINT64_MAX);

class cExitPictures {
 public:
  using tPictures = std::vector<std::shared_ptr<RO50::TTexture>>;

  // The location ids the tree's scripts go to, each once, in tree order: the GotoLocation
  // actions of every object's handlers (shown or not), in every branch of their blocks.
  // "$prev_location" stands for previous.
  static std::vector<std::string> ExitsOf(const cObject& root, const std::string& previous);
  // The same with the object whose own handlers lead there (the first such object for each
  // id, in tree order): the exits' doors.
  struct stDoor {
    std::string id;
    cObject* door = nullptr;
  };
  static std::vector<stDoor> DoorsOf(cObject& root, const std::string& previous);

  // The doors of the location entered (for the one under the pointer), read from doorsRoot.
  std::vector<stDoor> doors;
  const cObject* doorsRoot = nullptr;

  // The bytes held ahead at most (counted as the display's copies, 4 bytes a pixel) unless the
  // settings say otherwise: a place's pictures take 3-6 MiB (a 1024 x 768 background and its
  // pieces), so 32 MiB holds the way back and seven to nine more. The gallery, the hub, leads
  // to 22 places (about 76 MiB): the door under the pointer is made first, from the frame the
  // pointer comes to rest on it (a room of 3-4 MiB in about 8 frames through the display's
  // 512 KB a frame, which the click's request and tree frames go on sending), so a door the
  // pointer reaches a moment before the click has its room in within 100 ms of its
  // transition's own time without every room held. Once on the
  // display a picture keeps at most its alpha in memory; a software driver keeps the display's
  // copy in the process too. The way back's pictures are mostly shared with its tree, still in
  // the history.
  static constexpr uint64_t kBudgetBytes = 32ull << 20;
  // The environment variable that lowers the budget on a smaller machine (mebibytes; a value
  // above the settings' is ignored, one that is not a number is told once and ignored).
  static constexpr const char* kBudgetVariable = "KS_READ_AHEAD_MIB";
  // The budget from the controller's settings (read_ahead_mib, in mebibytes; kBudgetBytes
  // without it), lowered by kBudgetVariable. A value that is not a whole number of 0 or more
  // is told in one debug line and left out.
  void ReadBudget(const TiXmlNode* settings);

  // A location here was entered, leading to exits (known ids, not itself), the likeliest
  // first: the pictures of places not among them go, except the exits of a place among them
  // that were held when it was left.
  void Enter(const std::string& here, std::vector<std::string> exits);
  // The exit under the pointer ("" none): its pictures are made next, ahead of the others; a
  // less likely exit being made meanwhile is dropped and made again later.
  void PutFirst(const std::string& id);
  // One frame's pointer: the exit whose door is under it ("" none) and where it stands (in
  // the screen's pixels). A pointer at rest puts that exit first (PutFirst) at once; one on
  // its way crosses doors without a word: the rooms held stay held and the one being made
  // goes on, so that a sweep over the doors leaves everything as it found it. At rest: it
  // moved at most kStillPixels since the last frame, or it has been over the same door (or
  // the same lack of one) for kDwellFrames frames, a pointer drifting onto its door slowly.
  void Point(const std::string& id, int x, int y);
  static constexpr int kStillPixels = 3;
  static constexpr int kDwellFrames = 8;
  // The exit whose pictures are being made now ("" none; a switch's own are not counted).
  const std::string& Making() const { return m_gathering; }
  // One frame: starts the likeliest exit not made yet that fits the budget, and takes and
  // sends to the display what is decoded for up to budgetMs (and the decoder's byte cap).
  void Step(const std::map<std::string, cLocationInfo>& locations, double budgetMs);
  // Every exit's pictures are decoded and on the display, or left out by the budget (at once
  // without decode workers).
  bool Ready() const;
  // The byte budget (kBudgetBytes unless changed; 0 reads nothing ahead); a smaller one lets
  // the least likely go at once.
  void SetBudget(uint64_t bytes);
  uint64_t Budget() const { return m_budget; }
  // The wall time the last Step took, and the main thread's CPU time in it, in milliseconds.
  double LastStepMs() const { return m_lastStepMs; }
  double LastStepCpuMs() const { return m_lastStepCpuMs; }

  // A switch to id begins. True when this has its pictures (all of them, or some, with the
  // decoder still gathering them for id): the switch takes them over and starts no decoding
  // of its own. False: the decoder's set is the switch's to replace.
  bool BeginSwitch(const std::string& id);
  // The switch was cancelled: the pictures it took over go back among the exits'.
  void CancelSwitch();
  // The switch is done: the pictures it took over, for the location's record.
  tPictures TakeSwitchPictures();

  // Whether id's pictures are made ready (decoded and on the display) and held now.
  bool Holds(const std::string& id) const { return m_ready.count(id) != 0; }
  // The exits in order of likelihood: the one under the pointer, then the location's order.
  // Kept as the exits and the door under the pointer change, not made again each frame.
  const std::vector<std::string>& Likeliest() const { return m_likeliest; }
  // Whether nothing of id's pictures is on its way now: they are held, or left to its switch
  // by the budget (every exit at once without decode workers, where nothing is made ahead).
  bool Settled(const std::string& id) const;
  // The bytes of the pictures held (their pixels; the display keeps a copy of each as well).
  uint64_t HeldBytes() const;
  // Lets everything go (the decoder's set included when it was this one's).
  void Clear();

 private:
  // The held exit that is least likely to be taken: the last by Rank; "" none.
  std::string LeastLikelyHeld() const;
  // 0 the exit under the pointer, then the exits in order, then those kept beyond them.
  size_t Rank(const std::string& id) const;
  // Lets the least likely go until the bytes held and wanted fit the budget, never one as
  // likely as keep; false when they do not fit.
  bool MakeRoom(uint64_t wanted, const std::string& keep);
  // The most an exit of id's rank may take: the budget less what exits at least as likely
  // (and the switch) hold.
  uint64_t RoomFor(const std::string& id) const;
  // The next exit to gather ("" none); its size is known (m_sizes) or is measured first
  // within RoomFor.
  std::string Next();
  // Makes m_likeliest anew from m_first and m_exits.
  void OrderLikeliest();

  uint64_t m_budget = kBudgetBytes;
  std::vector<std::string> m_exits;
  std::string m_first;
  // The pointer of the last frame (Point): where it stood, the door under it and for how
  // many frames in a row it has been over that door.
  std::optional<std::pair<int, int>> m_pointerAt;
  std::string m_pointerOver;
  int m_pointerFrames = 0;
  // m_first, then the rest of m_exits in their order (Likeliest).
  std::vector<std::string> m_likeliest;
  // The exits each location entered led to, for the places one step away.
  std::map<std::string, std::vector<std::string>> m_exitsOf;
  // Exits left out by the budget since the location was entered (or the pointer moved).
  std::set<std::string> m_skipped;
  // The bytes each exit's pictures took when they were last gathered.
  std::map<std::string, uint64_t> m_sizes;
  double m_lastStepMs = 0;
  double m_lastStepCpuMs = 0;
  std::map<std::string, tPictures> m_ready;
  std::string m_gathering;  // the exit whose pictures the decoder gathers now
  // The gathering's size is not known yet: its headers are read within this many bytes.
  std::optional<uint64_t> m_measureLimit;
  // The memory freed was handed back since the location was entered and its exits were made.
  bool m_memoryReturned = false;
  std::string m_switchId;
  tPictures m_switchPictures;
  bool m_switchWasReady = false;
};
