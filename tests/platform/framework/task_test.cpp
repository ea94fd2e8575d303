#include "platform/framework/task.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/framework_main.h"
#include "platform/framework/freed_memory.h"
#include "platform/framework/platform.h"
#include "platform/framework/texture.h"

using RO50::TPlatform;
using RO50::TTask;

namespace {

std::vector<int> gCalls;

class cListener : public TTask {
 public:
  explicit cListener(int id, bool ready = true) : m_id(id), m_ready(ready) {}
  bool Ready() override { return m_ready; }
  bool OnTexturesRefreshed() override {
    gCalls.push_back(m_id);
    if (m_orphan) TPlatform::GetInstance()->OrphanTextureRefreshListener(m_orphan);
    return true;
  }
  TTask* m_orphan = nullptr;

 private:
  int m_id;
  bool m_ready;
};


uint64_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  uint64_t size = 0, resident = 0;
  statm >> size >> resident;
  return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

// Memory freed in the middle of the heap goes back to the system when asked: 48 MiB of blocks
// small enough to stay with the allocator, all touched and freed, under one block still held
// (so the heap cannot simply shrink). The allocator alone keeps them resident.
TEST(Platform, FreedMemoryGoesBackWhenAsked) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own freed memory";
#endif
  constexpr size_t kBlock = 64 * 1024, kBlocks = 768;
  constexpr uint64_t kMiB = 1024 * 1024;
  std::vector<std::unique_ptr<char[]>> blocks(kBlocks);
  for (auto& block : blocks) {
    block.reset(new char[kBlock]);
    memset(block.get(), 1, kBlock);
  }
  std::unique_ptr<char[]> above(new char[kBlock]);
  memset(above.get(), 1, kBlock);
  blocks.clear();
  const uint64_t before = ResidentBytes();
  RO50::pfReturnFreedMemory();
  // It runs on a thread of its own: waited for, up to 30 s.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (ResidentBytes() + 32 * kMiB > before && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_LE(ResidentBytes() + 32 * kMiB, before)
      << "resident " << ResidentBytes() / kMiB << " MiB, " << before / kMiB << " before";
}

// Once the framework has started, a picture's pixels leave the resident set the moment they
// are freed, with no trim: 16 backgrounds of 1024 x 768 freed under a block still held. A
// 16 MiB block freed first would have taught the allocator to keep every block up to that size
// in its heap, where they would stay until a trim.
TEST(Platform, PicturesFreedGoBackAtOnceOnceTheFrameworkStarted) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own freed memory";
#endif
  constexpr uint64_t kMiB = 1024 * 1024;
  constexpr size_t kPixels = 1024 * 768, kPictures = 16;
  RO50::FrameworkInit(false);
  {
    std::unique_ptr<char[]> background(new char[16 * kMiB]);
    memset(background.get(), 1, 16 * kMiB);
  }
  std::vector<std::unique_ptr<uint32_t[]>> pictures(kPictures);
  for (auto& picture : pictures) {
    picture.reset(new uint32_t[kPixels]);
    memset(picture.get(), 1, kPixels * sizeof(uint32_t));
  }
  std::unique_ptr<char[]> above(new char[64 * 1024]);
  memset(above.get(), 1, 64 * 1024);
  const uint64_t held = ResidentBytes();
  pictures.clear();
  EXPECT_LE(ResidentBytes() + 40 * kMiB, held)
      << "resident " << ResidentBytes() / kMiB << " MiB, " << held / kMiB << " while held";
}

// A render target the display draws into is written on the CPU only when read back: its
// blank copy stays out of the resident set, even where the heap holds freed blocks of its size
// that it would hand back and clear page by page. 64 targets of 512 x 256 (32 MiB) made where
// 32 MiB of such blocks were used, freed under a block still held, and trimmed.
TEST(Platform, BlankTargetsStayOutOfTheResidentSetUntilWritten) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator keeps its own freed memory";
#endif
  constexpr uint64_t kMiB = 1024 * 1024;
  constexpr int kWidth = 512, kHeight = 256;
  constexpr size_t kBytes = size_t(kWidth) * kHeight * 4, kTargets = 64;
  RO50::FrameworkInit(false);
  {
    std::vector<std::unique_ptr<char[]>> used(kTargets);
    for (auto& block : used) {
      block.reset(new char[kBytes]);
      memset(block.get(), 1, kBytes);
    }
    std::unique_ptr<char[]> above(new char[64 * 1024]);
    memset(above.get(), 1, 64 * 1024);
    used.clear();
    malloc_trim(0);
    const uint64_t before = ResidentBytes();
    std::vector<std::shared_ptr<RO50::TTexture>> targets;
    for (size_t i = 0; i < kTargets; ++i)
      targets.push_back(
          RO50::TTexture::Create(kWidth, kHeight, true, RO50::TTexture::kRenderTarget));
    EXPECT_LE(ResidentBytes(), before + 8 * kMiB)
        << "resident " << ResidentBytes() / kMiB << " MiB, " << before / kMiB << " before";
    // Such a target reads as blank and keeps what is written into it.
    int pitch = 0;
    uint32_t* px = targets.back()->Lock(RO50::TTexture::kLockReadWrite, pitch);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(px[size_t(pitch) * (kHeight - 1) + kWidth - 1], 0u);
    px[size_t(pitch) * 7 + 3] = 0x80FF0000u;
    targets.back()->Unlock();
    const uint32_t* read = targets.back()->Lock(RO50::TTexture::kLockRead, pitch);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[size_t(pitch) * 7 + 3], 0x80FF0000u);
    targets.back()->Unlock();
  }
  RO50::pfWaitForFreedMemory();
}

}  // namespace

TEST(Task, TextureRefreshListeners) {
  TPlatform* p = TPlatform::GetInstance();
  cListener one(1), two(2), held(3, false), three(4);
  p->AdoptTextureRefreshListener(&one);
  p->AdoptTextureRefreshListener(&two);
  p->AdoptTextureRefreshListener(&one);  // adopted once only
  p->AdoptTextureRefreshListener(&held);
  p->AdoptTextureRefreshListener(&three);
  p->AdoptTextureRefreshListener(nullptr);
  gCalls.clear();
  p->FireTextureRefresh();
  EXPECT_EQ(gCalls, std::vector<int>({1, 2, 4}));  // held back: not ready

  // A listener that orphans the next one during the refresh: the orphaned one is not called,
  // the others still are.
  one.m_orphan = &two;
  gCalls.clear();
  p->FireTextureRefresh();
  EXPECT_EQ(gCalls, std::vector<int>({1, 4}));

  p->OrphanTextureRefreshListener(&one);
  p->OrphanTextureRefreshListener(&three);
  p->OrphanTextureRefreshListener(&held);
  p->OrphanTextureRefreshListener(&two);  // not adopted any more: nothing happens
  gCalls.clear();
  p->FireTextureRefresh();
  EXPECT_TRUE(gCalls.empty());
}

TEST(Platform, DebugLogGoesToThePlayerFolder) {
  RO50::pfOpenDbgLog();
  pfWriteDbg("a line for the log %d\n", 7);
  RO50::pfSetDbgLogFile("");
  std::ifstream in(TPlatform::GetInstance()->GetUserFolder() + "debug.log");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_EQ(text.str(), "a line for the log 7\n");
}

// The environment's folder variables as they were, put back when the test ends.
class cSavedFolderVariables {
 public:
  cSavedFolderVariables() {
    for (auto& s : m_saved) {
      const char* v = getenv(s.name);
      s.set = v != nullptr;
      if (v) s.value = v;
    }
  }
  ~cSavedFolderVariables() {
    for (const auto& s : m_saved) {
      if (s.set)
        setenv(s.name, s.value.c_str(), 1);
      else
        unsetenv(s.name);
    }
  }

 private:
  struct stSaved {
    const char* name;
    std::string value;
    bool set;
  } m_saved[4] = {{"HOME", "", false},
                  {"XDG_CONFIG_HOME", "", false},
                  {"XDG_DOCUMENTS_DIR", "", false},
                  {"XDG_DATA_HOME", "", false}};
};

// The documents folder is the one the desktop's user-dirs.dirs names, whatever its language
// calls it; without that file it is ~/Documents.
TEST(Platform, DocumentsFolderFollowsTheUserDirsFile) {
  const std::string root = TPlatform::GetInstance()->GetUserFolder() + "documents_test";
  std::filesystem::create_directories(root + "/config");
  cSavedFolderVariables saved;
  setenv("HOME", (root + "/home").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
  unsetenv("XDG_DOCUMENTS_DIR");

  const struct {
    const char* userDirs;  // null: no file
    std::string want;
  } cases[] = {
      {nullptr, root + "/home/Documents/"},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/Old\"\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n",
       root + "/home/Dokumente/"},
      {"XDG_DOCUMENTS_DIR=\"/srv/papers/\"\n", "/srv/papers/"},
      {"XDG_DOCUMENTS_DIR=relative\n", root + "/home/Documents/"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(root + "/config/user-dirs.dirs");
    if (c.userDirs) std::ofstream(root + "/config/user-dirs.dirs") << c.userDirs;
    EXPECT_EQ(TPlatform::GetInstance()->GetDocumentsFolder(), c.want)
        << (c.userDirs ? c.userDirs : "(no file)");
  }
  setenv("XDG_DOCUMENTS_DIR", "/env/docs", 1);
  EXPECT_EQ(TPlatform::GetInstance()->GetDocumentsFolder(), "/env/docs/");
  setenv("XDG_DOCUMENTS_DIR", "docs", 1);
  EXPECT_EQ(TPlatform::GetInstance()->GetDocumentsFolder(), root + "/home/Documents/");
}

// The user folder (saves, the player file) always has an absolute path: a relative
// XDG_DATA_HOME once made the player file be read against the data folder, found missing and
// set aside as damaged in the working folder.
TEST(Platform, UserFolderIsAbsoluteWhateverTheDataVariableSays) {
  const std::string root = TPlatform::GetInstance()->GetUserFolder() + "user_folder_test";
  cSavedFolderVariables saved;
  setenv("HOME", (root + "/home").c_str(), 1);
  const std::string game = "/Tindervale/Silent_Keepsake/";
  const struct {
    const char* data;  // null: unset
    std::string want;
  } cases[] = {
      {nullptr, root + "/home/.local/share" + game},
      {"", root + "/home/.local/share" + game},
      {"relative/share", root + "/home/.local/share" + game},
      {"./share", root + "/home/.local/share" + game},
  };
  for (const auto& c : cases) {
    if (c.data)
      setenv("XDG_DATA_HOME", c.data, 1);
    else
      unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(TPlatform::GetInstance()->GetUserFolder(), c.want) << (c.data ? c.data : "(unset)");
  }
  setenv("XDG_DATA_HOME", (root + "/share").c_str(), 1);
  EXPECT_EQ(TPlatform::GetInstance()->GetUserFolder(), root + "/share" + game);

  // A player file under that folder is read from where it was written.
  setenv("XDG_DATA_HOME", "relative/share", 1);
  const std::string file = TPlatform::GetInstance()->GetUserFolder() + "probe.dat";
  std::ofstream(file) << "kept";
  std::string read;
  EXPECT_TRUE(RO50::ReadContentFile(file, RO50::enFileKind::kSave, read));
  EXPECT_EQ(read, "kept");
}
