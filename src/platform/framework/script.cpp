/*
 * Hosts a Lua state whose scripts can run further scripts. RunScript, DoLuaString and the Lua
 * global Load all end in RunChunk, which compiles and runs the text under a protected call, logs a
 * failure and restores the Lua stack. Load carries the object's address as an upvalue, so nested
 * loads share one m_loading list and the object must stay at that address while the state lives.
 */
#include "platform/framework/script.h"

#include <lua.hpp>

#include "platform/framework/content_reader.h"
#include "platform/framework/debug.h"
#include "platform/framework/file.h"

namespace RO50 {

TScript::TScript() {
  m_state = luaL_newstate();
  if (!m_state) {
    pfWriteDbg("TScript: can't create a Lua state\n");
    return;
  }
  luaL_openlibs(m_state);
  lua_pushlightuserdata(m_state, this);        // this
  lua_pushcclosure(m_state, &TScript::LuaLoad, 1);  // Load
  lua_setglobal(m_state, "Load");              // (empty)
}

TScript::~TScript() {
  if (m_state) lua_close(m_state);
}

bool TScript::RunChunk(const std::string& source, const std::string& chunkName) {
  if (!m_state) return false;
  lua_State* L = m_state;
  const int top = lua_gettop(L);
  int status = luaL_loadbuffer(L, source.data(), source.size(), chunkName.c_str());  // chunk
  if (status == LUA_OK) status = lua_pcall(L, 0, 0, 0);  // (empty) or message
  if (status != LUA_OK) {
    const char* msg = lua_tostring(L, -1);
    pfWriteDbg("Lua error: %s\n", msg ? msg : "(error object is not a string)");
  }
  // Drops the error message if there is one. The stack must come back to its old height because
  // Load runs this in the middle of an outer script.
  lua_settop(L, top);
  return status == LUA_OK;
}

bool TScript::RunScript(const std::string& file) {
  std::string source;
  if (!ReadContentFile(file, enFileKind::kText, source)) {
    pfWriteDbg("TScript: can't open %s\n", file.c_str());
    return false;
  }
  return RunChunk(source, "@" + file);
}

bool TScript::DoLuaString(const std::string& text) { return RunChunk(text, "=DoLuaString"); }

int TScript::LuaLoad(lua_State* L) {
  // Stack: file group
  TScript* self = static_cast<TScript*>(lua_touserdata(L, lua_upvalueindex(1)));
  if (lua_type(L, 1) != LUA_TSTRING) {
    pfWriteDbg("Lua Load: the file name must be a string, got %s\n", luaL_typename(L, 1));
    return 0;
  }
  const std::string file = lua_tostring(L, 1);
  if (!self || !TFile::Exists(file)) return 0;
  const std::string id = ResolvePath(file);
  // Only loads still in progress are listed, so a file may be loaded again once it has finished;
  // just a cycle is cut.
  for (const std::string& open : self->m_loading) {
    if (open == id) {
      pfWriteDbg("Lua Load: %s is already being loaded; skipped\n", file.c_str());
      return 0;
    }
  }
  std::string source;
  if (!ReadContentFile(file, enFileKind::kText, source)) return 0;
  self->m_loading.push_back(id);
  // Lua errors in the file end inside RunChunk, so the pop below is reached and the outer script
  // carries on after a failed load.
  self->RunChunk(source, "@" + file);
  self->m_loading.pop_back();
  return 0;
}

}  // namespace RO50
