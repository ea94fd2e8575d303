#pragma once
// TScript: one Lua 5.4 state with the standard libraries and the game's globals.
// Errors never leave a script run: a failed load or run writes one debug line and the call
// returns false.
//
// Lua globals added here:
//   Load(file, group)  runs the Lua file (an asset path) when it exists and does nothing when
//                      it is missing; group is accepted for the content's sake and not used.
//                      A file that is already being run by an outer Load is skipped.
#include <string>
#include <vector>

struct lua_State;

namespace RO50 {

class TScript {
 public:
  TScript();
  ~TScript();
  TScript(const TScript&) = delete;
  TScript& operator=(const TScript&) = delete;

  // Runs a Lua file (an asset path). False, with a debug line, when it is missing or fails.
  bool RunScript(const std::string& file);
  // Runs Lua source. False, with a debug line, when it does not compile or fails.
  bool DoLuaString(const std::string& text);

  // For bindings that add their own globals.
  lua_State* GetState() const { return m_state; }

 private:
  static int LuaLoad(lua_State* L);
  bool RunChunk(const std::string& source, const std::string& chunkName);

  lua_State* m_state = nullptr;
  std::vector<std::string> m_loading;  // files run by Load, outermost first
};

}  // namespace RO50
