#include "platform/framework/task.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "platform/framework/debug.h"
#include "platform/framework/platform.h"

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
