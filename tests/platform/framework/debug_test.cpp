#include "platform/framework/debug.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Built before main, so destroyed after everything built later, the debug writer's own
// state included when that is an ordinary static object.
struct stWriterAtExit {
  bool armed = false;
  ~stWriterAtExit() {
    // Long enough that a capture still in use has to grow its storage.
    if (armed)
      RO50::pfWriteDbg("written while the program ends %s\n", std::string(1500, '.').c_str());
  }
};
stWriterAtExit gWriterAtExit;

}  // namespace

TEST(DebugOutput, CaptureHoldsTheLinesSinceTheLastTake) {
  RO50::pfTakeDbgCapture();
  RO50::pfWriteDbg("one %d", 1);
  RO50::pfWriteDbg("two %s\n", "2");
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "one 1two 2\n");
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "");
}

TEST(DebugOutput, ALineWrittenWhileStaticObjectsAreDestroyedIsSafe) {
  EXPECT_EXIT(
      {
        RO50::pfWriteDbg("started %s\n", std::string(100, '.').c_str());
        gWriterAtExit.armed = true;
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "written while the program ends");
}
