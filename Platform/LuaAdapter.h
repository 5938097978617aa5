#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include <lua5.1/lua.hpp>

// Outcome of running script code, by the library's meaning.
enum class LuaResult { Ok, Runtime, Syntax, Memory, File, Other };

// One interpreter state as the engine's scripts expect it: the base, string, math and debug
// libraries plus the older global functions (foreach, getn, tinsert, strlen, format, sin in
// degrees, ...). Every call into script code is protected and leaves the stack as it found
// it; an error's message is kept and written to stderr. Precompiled chunks are refused.
class LuaAdapter final {
 public:
  // Called with the stack indexes of a table entry's key and value; returns true to stop.
  using Visitor = std::function<bool(int key, int value)>;

  LuaAdapter() = default;
  ~LuaAdapter() { Close(); }
  LuaAdapter(const LuaAdapter&) = delete;
  LuaAdapter& operator=(const LuaAdapter&) = delete;

  bool Open();
  void Close();
  lua_State* State() const { return state; }

  // Publishes a C function as a global.
  void Register(const char* name, lua_CFunction function);
  // Compiles and runs a chunk of source text.
  LuaResult DoBuffer(const char* data, size_t size, const char* chunkName);
  // Calls the global function with no arguments and no results.
  LuaResult CallGlobal(const char* name);
  // Calls the function pushed below its nargs arguments; pops both, keeps no results.
  LuaResult Call(int nargs);
  // Walks the table at the stack index; false when the value there is not a table.
  bool ForEach(int index, const Visitor& visit);
  bool ForEachGlobal(const char* name, const Visitor& visit);

  // The message of the last failed call.
  const std::string& LastError() const { return lastError; }

  // The value at the stack index as text (numbers as "%.16g"); false for other types.
  // Leaves the value itself unchanged, so it is safe on a key that lua_next uses.
  static bool ToText(lua_State* state, int index, std::string* text);

 private:
  LuaResult Finish(int status, int top);

  lua_State* state = nullptr;
  std::string lastError;
};
