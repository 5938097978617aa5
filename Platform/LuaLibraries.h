#pragma once

#include <string>

// Pieces of the interpreter state that LuaAdapter opens, kept apart from its calls.
struct lua_State;

// The message given for a precompiled chunk, wherever one is refused.
extern const char kBinaryRefused[];

// Opens the base, string, math, debug and table libraries, in this order, and replaces
// loadfile with one that opens only names inside the game folder and refuses precompiled
// files. For lua_cpcall on a new state.
int OpenScriptLibraries(lua_State* state);
// Defines the older global functions (foreach, getn, tinsert, strlen, format, sin in degrees,
// ...); returns the library's status, an error's message left on the stack.
int DefineOlderGlobals(lua_State* state);

// Writes a script error's message to stderr.
void WriteAlert(const char* message);
// The value at the stack index as text (numbers as "%.16g"); false for other types. Leaves
// the value itself unchanged, so it is safe on a key that lua_next uses.
bool ScriptValueText(lua_State* state, int index, std::string* text);
