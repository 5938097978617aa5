/*
 * Runs script code on one Lua 5.1 state and keeps each failure from escaping into the engine. The
 * running and reading calls share one pattern: note the stack top, push a small C function or
 * compiled chunk with its arguments, run it under lua_pcall, and hand the status to Finish, which
 * records the message and restores the stack. Open must succeed before the other calls that use
 * the state, since they don't test for null. Engine functions travel the other way, as closures
 * that unpack a stored address and call it.
 */
#include "Platform/LuaAdapter.h"

#include <cstring>

#include <lua5.1/lua.hpp>

#include "Platform/LuaLibraries.h"

// The handle is the library's state under another name.
namespace {

lua_State* Raw(ScriptState* state) { return reinterpret_cast<lua_State*>(state); }
ScriptState* Handle(lua_State* state) { return reinterpret_cast<ScriptState*>(state); }

// Turns a top-relative index into a fixed one, so that later pushes don't shift it: with five
// values on the stack, -1 becomes 5 and -2 becomes 4. Pseudo-indexes, at LUA_REGISTRYINDEX and
// below, aren't stack slots and pass through unchanged.
int AbsoluteIndex(lua_State* state, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(state) + 1 + index : index;
}

// Every engine function reaches scripts as this closure, its one upvalue holding the
// function's address.
int CallScriptFunction(lua_State* state) {
  ScriptFunction function;
  // The userdata holds the bytes of the pointer itself, written by PushFunction, so they are
  // copied out instead of casting a data pointer to a function pointer.
  memcpy(&function, lua_touserdata(state, lua_upvalueindex(1)), sizeof function);
  return function(Handle(state));
}

// The helpers below run inside a protected call: fetching or assigning a global, or reading
// a field, may run a metamethod that fails.
int CallNamedGlobal(lua_State* state) {
  lua_getglobal(state, lua_tostring(state, 1));
  lua_call(state, 0, 0);
  return 0;
}

int GetNamedGlobal(lua_State* state) {
  lua_getglobal(state, lua_tostring(state, 1));
  return 1;
}

// The nil goes above the name, so the name is still at index 1 when lua_setglobal needs it and
// pops the nil.
int ClearNamedGlobal(lua_State* state) {
  lua_pushnil(state);
  lua_setglobal(state, lua_tostring(state, 1));
  return 0;
}

int GetNamedField(lua_State* state) {
  lua_getfield(state, 1, lua_tostring(state, 2));
  return 1;
}

}  // namespace

// Starts from a closed state, so opening again discards the earlier interpreter with its globals.
// On a failure after creation the message is recorded first, because Close destroys the stack that
// holds it.
bool LuaAdapter::Open() {
  Close();
  lua_State* raw = luaL_newstate();
  if (raw == nullptr) {
    lastError = "cannot create the interpreter state";
    return false;
  }
  state = Handle(raw);
  // Opening libraries allocates and can raise an error; outside a protected call that would reach
  // Lua's panic handler and end the program.
  if (lua_cpcall(raw, OpenScriptLibraries, nullptr) != 0) {
    Finish(LUA_ERRMEM, 0);
    Close();
    return false;
  }
  const int top = lua_gettop(raw);
  if (Finish(DefineOlderGlobals(raw), top) != LuaResult::Ok) {
    Close();
    return false;
  }
  return true;
}

// Resetting the handle makes a second Close, or the destructor after one, do nothing.
void LuaAdapter::Close() {
  if (state != nullptr) lua_close(Raw(state));
  state = nullptr;
}

const char* LuaAdapter::VersionText() { return LUA_VERSION; }

const char* LuaAdapter::NoticeText() { return LUA_COPYRIGHT; }

void LuaAdapter::Register(const char* name, ScriptFunction function) {
  PushFunction(state, function);
  lua_setglobal(Raw(state), name);
}

bool LuaAdapter::ClearGlobal(const char* name) {
  lua_State* raw = Raw(state);
  const int top = lua_gettop(raw);
  lua_pushcfunction(raw, ClearNamedGlobal);
  lua_pushstring(raw, name);
  return Finish(lua_pcall(raw, 1, 0, 0), top) == LuaResult::Ok;
}

LuaResult LuaAdapter::DoBuffer(const char* data, size_t size, const char* chunkName) {
  lua_State* raw = Raw(state);
  const int top = lua_gettop(raw);
  // Lua takes a chunk for precompiled by its first byte, so testing that byte is enough. The size
  // test comes first because an empty buffer has no byte to read.
  if (size > 0 && data[0] == LUA_SIGNATURE[0]) {
    lastError = std::string(chunkName != nullptr ? chunkName : "?") + ": " + kBinaryRefused;
    WriteAlert(lastError.c_str());
    return LuaResult::Syntax;
  }
  // The leading @ tells Lua that the rest is a file name, so messages begin with the name and
  // line, as in "init.lua:3:".
  const std::string name = std::string("@") + (chunkName != nullptr ? chunkName : "?");
  int status = luaL_loadbuffer(raw, data, size, name.c_str());
  if (status == 0) status = lua_pcall(raw, 0, 0, 0);
  return Finish(status, top);
}

LuaResult LuaAdapter::CallGlobal(const char* name) {
  lua_State* raw = Raw(state);
  const int top = lua_gettop(raw);
  lua_pushcfunction(raw, CallNamedGlobal);
  lua_pushstring(raw, name);
  return Finish(lua_pcall(raw, 1, 0, 0), top);
}

LuaResult LuaAdapter::Call(int nargs) {
  lua_State* raw = Raw(state);
  // The top to restore lies below the function: with the function at 4 and two arguments at 5 and
  // 6, it is 6 - 2 - 1 = 3.
  const int top = lua_gettop(raw) - nargs - 1;
  return Finish(lua_pcall(raw, nargs, 0, 0), top);
}

// Each round has the key at top + 1 and the value at top + 2. The visitor may leave extra values
// above them, but must keep the key intact, since lua_next finds the following entry by it. Adding
// new keys to the table during the walk isn't allowed by lua_next.
bool LuaAdapter::ForEach(int index, const Visitor& visit) {
  lua_State* raw = Raw(state);
  const int top = lua_gettop(raw);
  const int table = AbsoluteIndex(raw, index);
  if (!lua_istable(raw, table)) return false;
  lua_pushnil(raw);
  while (lua_next(raw, table) != 0) {
    const bool stop = visit(top + 1, top + 2);
    lua_settop(raw, top + 1);
    if (stop) break;
  }
  lua_settop(raw, top);
  return true;
}

bool LuaAdapter::ForEachGlobal(const char* name, const Visitor& visit) {
  const int top = Top(state);
  const bool walked = PushGlobal(name) && ForEach(-1, visit);
  SetTop(state, top);
  return walked;
}

bool LuaAdapter::PushGlobal(const char* name) {
  lua_State* raw = Raw(state);
  const int top = lua_gettop(raw);
  lua_pushcfunction(raw, GetNamedGlobal);
  lua_pushstring(raw, name);
  // One slot above the old top is kept for the result. On failure that slot holds the error
  // object, which is then replaced by nil, so the caller has exactly one value to pop either way.
  if (Finish(lua_pcall(raw, 1, 1, 0), top + 1) == LuaResult::Ok) return true;
  lua_settop(raw, top);
  lua_pushnil(raw);
  return false;
}

bool LuaAdapter::PushField(int index, const char* key) {
  lua_State* raw = Raw(state);
  // Resolved before anything is pushed, as a negative index would otherwise point at the pushed
  // function.
  const int table = AbsoluteIndex(raw, index);
  const int top = lua_gettop(raw);
  if (lua_istable(raw, table)) {
    lua_pushcfunction(raw, GetNamedField);
    lua_pushvalue(raw, table);
    lua_pushstring(raw, key);
    if (Finish(lua_pcall(raw, 2, 1, 0), top + 1) == LuaResult::Ok) return true;
  }
  lua_settop(raw, top);
  lua_pushnil(raw);
  return false;
}

int LuaAdapter::Top(ScriptState* state) { return lua_gettop(Raw(state)); }

void LuaAdapter::SetTop(ScriptState* state, int top) { lua_settop(Raw(state), top); }

void LuaAdapter::PushNil(ScriptState* state) { lua_pushnil(Raw(state)); }

void LuaAdapter::PushNumber(ScriptState* state, double number) {
  lua_pushnumber(Raw(state), number);
}

void LuaAdapter::PushText(ScriptState* state, const char* text) { lua_pushstring(Raw(state), text); }

void LuaAdapter::PushValue(ScriptState* state, int index) { lua_pushvalue(Raw(state), index); }

void LuaAdapter::PushFunction(ScriptState* state, ScriptFunction function) {
  lua_State* raw = Raw(state);
  void* address = lua_newuserdata(raw, sizeof function);
  memcpy(address, &function, sizeof function);
  lua_pushcclosure(raw, CallScriptFunction, 1);
}

ScriptType LuaAdapter::TypeAt(ScriptState* state, int index) {
  switch (lua_type(Raw(state), index)) {
    case LUA_TNONE: return ScriptType::None;
    case LUA_TNIL: return ScriptType::Nil;
    case LUA_TBOOLEAN: return ScriptType::Boolean;
    case LUA_TNUMBER: return ScriptType::Number;
    case LUA_TSTRING: return ScriptType::String;
    case LUA_TTABLE: return ScriptType::Table;
    case LUA_TFUNCTION: return ScriptType::Function;
    default: return ScriptType::Other;
  }
}

bool LuaAdapter::ToText(ScriptState* state, int index, std::string* text) {
  return ScriptValueText(Raw(state), index, text);
}

bool LuaAdapter::ToNumber(ScriptState* state, int index, double* number) {
  lua_State* raw = Raw(state);
  if (!lua_isnumber(raw, index)) return false;
  *number = lua_tonumber(raw, index);
  return true;
}

// Translates the library's status and cleans up after a call. The message must be copied before
// lua_settop, which drops the error object from the stack.
LuaResult LuaAdapter::Finish(int status, int top) {
  LuaResult result = LuaResult::Ok;
  switch (status) {
    case 0: break;
    case LUA_ERRRUN: result = LuaResult::Runtime; break;
    case LUA_ERRSYNTAX: result = LuaResult::Syntax; break;
    case LUA_ERRMEM: result = LuaResult::Memory; break;
    case LUA_ERRFILE: result = LuaResult::File; break;
    default: result = LuaResult::Other; break;
  }
  if (result != LuaResult::Ok) {
    if (!ToText(state, -1, &lastError)) lastError = "(error object is not a string)";
    WriteAlert(lastError.c_str());
  }
  lua_settop(Raw(state), top);
  return result;
}
