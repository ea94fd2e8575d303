/*
 * Runs Lua code through TScript and checks what it left behind, reading globals straight from the
 * script's lua_State. Failures show up in two places: the bool returned by RunScript or
 * DoLuaString, and the text gathered by the debug capture. The tests rely on a take emptying that
 * capture, so they take it once to drop older lines, run the code, then take it again to read only
 * the new ones.
 */
#include "platform/framework/script.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include "platform/framework/debug.h"

using RO50::TScript;

namespace {

const std::string kLua = std::string(KS_FIXTURES) + "/framework/lua/";

// A global of the script's state as text ("nil" when unset).
std::string Global(TScript& s, const char* name) {
  lua_State* L = s.GetState();
  lua_getglobal(L, name);  // value
  // luaL_tolstring pushes the converted text as a second value, so one or two entries are on the
  // stack afterwards; settop(0) clears either case. The text is copied into out first, because Lua
  // may collect the string once it has left the stack.
  std::string out = lua_isnil(L, -1) ? "nil" : luaL_tolstring(L, -1, nullptr);
  lua_settop(L, 0);
  return out;
}

void SetGlobal(TScript& s, const char* name, const std::string& value) {
  lua_pushstring(s.GetState(), value.c_str());  // value
  lua_setglobal(s.GetState(), name);            // (empty)
}

}  // namespace

TEST(Script, RunsFilesAndStrings) {
  TScript s;
  EXPECT_TRUE(s.RunScript(kLua + "set_value.lua"));
  EXPECT_EQ(Global(s, "value"), "from file");
  EXPECT_TRUE(s.DoLuaString("value = value .. ' and string'"));
  EXPECT_EQ(Global(s, "value"), "from file and string");
  // Two scripts are two states.
  TScript other;
  EXPECT_EQ(Global(other, "value"), "nil");
}

TEST(Script, ErrorsBecomeOneDebugLine) {
  TScript s;
  RO50::pfTakeDbgCapture();
  struct stCase {
    const char* name;
    bool ok;
    const char* inLine;
  };
  // The scripts run while this array is being built, in the order listed, so all six messages are
  // already in the capture when the loop starts.
  const stCase cases[] = {
      {"runtime error", s.RunScript(kLua + "runtime_error.lua"), "runtime_error.lua:3:"},
      {"syntax error", s.RunScript(kLua + "syntax_error.lua"), "syntax_error.lua:1:"},
      {"missing file", s.RunScript(kLua + "nothing.lua"), "can't open"},
      {"string error", s.DoLuaString("error('boom')"), "boom"},
      {"string syntax", s.DoLuaString("x = = 1"), "DoLuaString"},
      {"error object", s.DoLuaString("error({})"), "not a string"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(c.ok) << c.name;
  }
  const std::string dbg = RO50::pfTakeDbgCapture();
  size_t lines = 0;
  for (char ch : dbg) lines += ch == '\n';
  // Newlines are counted, so a message that spilled over several lines, such as one with a
  // traceback, would push the total above six.
  EXPECT_EQ(lines, 6u) << dbg;
  for (const auto& c : cases) EXPECT_NE(dbg.find(c.inLine), std::string::npos) << c.name;
  // The part before the error ran; the state stays usable.
  EXPECT_EQ(Global(s, "before"), "true");
  EXPECT_EQ(Global(s, "after"), "nil");
  EXPECT_TRUE(s.DoLuaString("ok = 1"));
}

TEST(Script, LoadRunsFilesAndSkipsMissingOnes) {
  TScript s;
  SetGlobal(s, "SET_VALUE", kLua + "set_value.lua");
  RO50::pfTakeDbgCapture();
  EXPECT_TRUE(s.RunScript(kLua + "load_missing_then_continue.lua"));
  EXPECT_EQ(Global(s, "value"), "from file");
  EXPECT_EQ(Global(s, "continued"), "true");
  EXPECT_EQ(RO50::pfTakeDbgCapture(), "");  // a missing file is no error

  // An error inside a loaded file stays inside it.
  EXPECT_TRUE(s.DoLuaString("Load('" + kLua + "runtime_error.lua'); survived = true"));
  // The assignment follows Load in the same chunk, so it is reached only if Load returns normally
  // instead of raising the inner error.
  EXPECT_EQ(Global(s, "survived"), "true");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("runtime_error.lua:3:"), std::string::npos);

  // Bad arguments give a debug line and nothing else.
  EXPECT_TRUE(s.DoLuaString("Load(); Load(42, 'g'); bad_args_done = true"));
  EXPECT_EQ(Global(s, "bad_args_done"), "true");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("must be a string"), std::string::npos);
}

TEST(Script, LoadOfAFileBeingLoadedIsSkipped) {
  TScript s;
  SetGlobal(s, "SELF", kLua + "load_self.lua");
  RO50::pfTakeDbgCapture();
  EXPECT_TRUE(s.DoLuaString("Load(SELF, 'group')"));
  EXPECT_EQ(Global(s, "depth"), "1");
  EXPECT_EQ(Global(s, "finished"), "true");
  EXPECT_NE(RO50::pfTakeDbgCapture().find("already being loaded"), std::string::npos);
  // Once it finished it may be loaded again.
  EXPECT_TRUE(s.DoLuaString("Load(SELF)"));
  // Globals outlive a load, so the second full run counts on from 1 to 2.
  EXPECT_EQ(Global(s, "depth"), "2");
}
