#pragma once

#include <cstddef>
#include <functional>
#include <string>

// The interpreter that script code runs in. Only the adapter looks inside it; everyone else
// passes the handle back to the adapter's calls.
struct ScriptState;

// An engine function that scripts call. Its arguments are at stack indexes 1 and up of the
// state it is given; it pushes its results there and returns how many it pushed.
using ScriptFunction = int (*)(ScriptState* state);

// Outcome of running script code, by the library's meaning.
enum class LuaResult { Ok, Runtime, Syntax, Memory, File, Other };

// What a stack slot holds; None for an index above the top.
enum class ScriptType { None, Nil, Boolean, Number, String, Table, Function, Other };

// One interpreter state as the engine's scripts expect it: the base, string, math and debug
// libraries plus the older global functions (foreach, getn, tinsert, strlen, format, sin in
// degrees, ...). Every call into script code is protected and leaves the stack as it found
// it; an error's message is kept and written to stderr. Precompiled chunks are refused.
//
// Stack indexes are the library's: 1 and up from the bottom of the current frame (inside a
// script function, its first argument), -1 and down from the top.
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
  // Null while closed.
  ScriptState* State() const { return state; }

  // The library's version text ("Lua 5.1") and its notice text.
  static const char* VersionText();
  static const char* NoticeText();

  // Publishes a function as a global.
  void Register(const char* name, ScriptFunction function);
  // Sets the global to nil; false when assigning it failed.
  bool ClearGlobal(const char* name);
  // Compiles and runs a chunk of source text; the chunk name appears in its error messages.
  LuaResult DoBuffer(const char* data, size_t size, const char* chunkName);
  // Calls the global function with no arguments and no results.
  LuaResult CallGlobal(const char* name);
  // Calls the function pushed below its nargs arguments; pops both, keeps no results.
  LuaResult Call(int nargs);
  // Walks the table at the stack index; false when the value there is not a table.
  bool ForEach(int index, const Visitor& visit);
  bool ForEachGlobal(const char* name, const Visitor& visit);
  // Pushes the global's value; when reading it fails, pushes nil and returns false.
  bool PushGlobal(const char* name);
  // Pushes the field of the value at the stack index, read as a script would (value.key);
  // when that fails (not a table, say), pushes nil and returns false.
  bool PushField(int index, const char* key);

  // The message of the last failed call.
  const std::string& LastError() const { return lastError; }

  // Stack calls on the given state: State(), or the one a script function was called with.
  static int Top(ScriptState* state);
  // Drops values above the new top (or pushes nils up to it).
  static void SetTop(ScriptState* state, int top);
  static void PushNil(ScriptState* state);
  static void PushNumber(ScriptState* state, double number);
  static void PushText(ScriptState* state, const char* text);
  // Pushes a copy of the value at the stack index.
  static void PushValue(ScriptState* state, int index);
  static void PushFunction(ScriptState* state, ScriptFunction function);
  static ScriptType TypeAt(ScriptState* state, int index);
  // The value at the stack index as text (numbers as "%.16g"); false for other types.
  // Leaves the value itself unchanged, so it is safe on a key that a walk uses.
  static bool ToText(ScriptState* state, int index, std::string* text);
  // The number at the stack index, or a text that reads as one; false for other values.
  static bool ToNumber(ScriptState* state, int index, double* number);

 private:
  LuaResult Finish(int status, int top);

  ScriptState* state = nullptr;
  std::string lastError;
};
