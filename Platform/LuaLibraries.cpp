/*
 * Prepares a fresh Lua state with its libraries and the older global names, and turns script
 * values and errors into text. OpenScriptLibraries has to run before DefineOlderGlobals, because
 * the compatibility chunk captures library functions, the replaced loadfile among them, in locals.
 * File loading goes through one C function that checks the name and the first byte before
 * compiling. Failures in loadfile come back to the script as nil and a message, while dostring
 * sends its errors to the alert function.
 */
#include "Platform/LuaLibraries.h"

#include <cstdio>

#include <lua5.1/lua.hpp>

#include "Platform/SafePath.h"

// The compatibility chunk's loadstring spells out the same sentence, so a change here has to be
// made there too.
const char kBinaryRefused[] = "precompiled chunks are not accepted";

namespace {

// The older global names, defined over the 5.1 libraries. Receives the alert function.
const char kCompatibility[] = R"lua(
local alert = ...
local G, string, math, table, debug = _G, string, math, table, debug
local type, pcall, unpack, pairs, byte = type, pcall, unpack, pairs, string.byte
local rawloadstring, loadfile, raise = loadstring, loadfile, error

loadstring = function(s, name)
  if type(s) == "string" and byte(s, 1) == 27 then return nil, "precompiled chunks are not accepted" end
  return rawloadstring(s, name)
end
load = function(reader, name)
  local parts = {}
  while true do
    local piece = reader()
    if piece == nil or piece == "" then break end
    if type(piece) ~= "string" then return nil, "reader function must return a string" end
    parts[#parts + 1] = piece
  end
  return loadstring(table.concat(parts), name or "=(load)")
end
dofile = function(name)
  local f, message = loadfile(name)
  if not f then return raise(message, 2) end
  return f()
end
local function results(ok, ...)
  if ok then return ... end
  alert((...))
  return nil
end
dostring = function(s, name)
  local f, message = loadstring(s, name)
  if not f then alert(message) return nil end
  return results(pcall(f))
end

getn = function(t)
  local n = t.n
  if type(n) == "number" then return n end
  local max = 0
  for k in pairs(t) do
    if type(k) == "number" and k > max then max = k end
  end
  return max
end
foreach = function(t, f)
  for k, v in pairs(t) do
    local r = f(k, v)
    if r ~= nil then return r end
  end
end
foreachi = function(t, f)
  for i = 1, getn(t) do
    local r = f(i, t[i])
    if r ~= nil then return r end
  end
end
call = function(f, args) return f(unpack(args, 1, getn(args))) end
tinsert, tremove, sort = table.insert, table.remove, table.sort
getglobal = function(name) return G[name] end
setglobal = function(name, value) G[name] = value end
rawgettable, rawsettable = rawget, rawset

strlen, strsub, strlower, strupper = string.len, string.sub, string.lower, string.upper
strchar, strrep, strbyte, format = string.char, string.rep, string.byte, string.format
strfind, gsub = string.find, string.gsub

local toRadians, toDegrees = math.rad, math.deg
sin = function(a) return math.sin(toRadians(a)) end
cos = function(a) return math.cos(toRadians(a)) end
tan = function(a) return math.tan(toRadians(a)) end
asin = function(x) return toDegrees(math.asin(x)) end
acos = function(x) return toDegrees(math.acos(x)) end
atan = function(x) return toDegrees(math.atan(x)) end
atan2 = function(y, x) return toDegrees(math.atan2(y, x)) end
abs, ceil, floor, sqrt, exp = math.abs, math.ceil, math.floor, math.sqrt, math.exp
log, log10, frexp, ldexp, mod = math.log, math.log10, math.frexp, math.ldexp, math.fmod
min, max, random, randomseed = math.min, math.max, math.random, math.randomseed
deg, rad, PI = math.deg, math.rad, math.pi

getinfo, getlocal, setlocal = debug.getinfo, debug.getlocal, debug.setlocal
)lua";

// Takes the error value that dostring passes on; one that is neither text nor a number writes
// nothing.
int Alert(lua_State* state) {
  std::string text;
  if (ScriptValueText(state, 1, &text)) WriteAlert(text.c_str());
  return 0;
}

// Reads and compiles a file for loadfile; pushes the chunk and returns null, or returns the
// problem. Holds its buffer only while no Lua error can be raised.
// Only names that stay inside the current folder are opened.
const char* CompileFile(lua_State* state, const char* name, int* status) {
  // The name is checked before the file system is touched. This and the other early returns leave
  // the status unset, so the caller reads it only after a null result.
  if (!IsSafeRelativePath(name)) return "the name leaves the game folder";
  FILE* file = fopen(name, "rb");
  if (file == nullptr) return "cannot open the file";
  std::string text;
  char chunk[4096];
  size_t got;
  while ((got = fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
  // The error flag belongs to the open stream and has to be read before fclose.
  const bool failed = ferror(file) != 0;
  fclose(file);
  if (failed) return "cannot read the file";
  size_t start = 0;
  if (!text.empty() && text[0] == '#') {
    // The skip stops at the newline and keeps it, so line numbers in messages still match the
    // file: the second line is reported as 2. A file with nothing but the '#' line compiles as an
    // empty chunk.
    start = text.find('\n');
    start = start == std::string::npos ? text.size() : start;
  }
  if (start < text.size() && text[start] == LUA_SIGNATURE[0]) return kBinaryRefused;
  const std::string chunkName = std::string("@") + name;
  *status = luaL_loadbuffer(state, text.data() + start, text.size() - start, chunkName.c_str());
  return nullptr;
}

// loadfile(name) that refuses precompiled files; a first line starting with '#' is skipped.
int LoadFile(lua_State* state) {
  // Raises a Lua error for a missing or unsuitable argument, which is harmless here because no C++
  // object with a destructor exists yet.
  const char* name = luaL_checkstring(state, 1);
  int status = 0;
  const char* problem = CompileFile(state, name, &status);
  if (problem != nullptr) {
    lua_pushnil(state);
    lua_pushfstring(state, "%s: %s", name, problem);
    return 2;
  }
  if (status != 0) {
    lua_pushnil(state);
    // The compiler left its message on top; moving the nil below it gives the script nil first and
    // the message second.
    lua_insert(state, -2);
    return 2;
  }
  return 1;
}

}  // namespace

int OpenScriptLibraries(lua_State* state) {
  const lua_CFunction libraries[] = {luaopen_base, luaopen_string, luaopen_math, luaopen_debug,
                                     luaopen_table};
  for (lua_CFunction open : libraries) {
    lua_pushcfunction(state, open);
    // Whatever an opening function returns is dropped; its effect is the globals it sets.
    lua_call(state, 0, 0);
  }
  // Must follow the base library, which defines a loadfile of its own that this one replaces.
  lua_register(state, "loadfile", LoadFile);
  return 0;
}

int DefineOlderGlobals(lua_State* state) {
  // The size leaves out the terminating zero, which would otherwise be compiled as part of the
  // source. The leading = makes Lua show the name as it stands.
  int status = luaL_loadbuffer(state, kCompatibility, sizeof kCompatibility - 1, "=compatibility");
  if (status == 0) {
    // Alert lands above the compiled chunk as its single argument and becomes the local that the
    // chunk reads from its varargs.
    lua_pushcfunction(state, Alert);
    status = lua_pcall(state, 1, 0, 0);
  }
  return status;
}

void WriteAlert(const char* message) { fprintf(stderr, "error: %s\n", message); }

bool ScriptValueText(lua_State* state, int index, std::string* text) {
  switch (lua_type(state, index)) {
    case LUA_TNUMBER: {
      char buffer[64];
      // Formatted by hand because lua_tolstring would turn the number in the slot into a string.
      // Sixteen digits give "3" for 3 and "0.1" for 0.1.
      snprintf(buffer, sizeof buffer, "%.16g", lua_tonumber(state, index));
      *text = buffer;
      return true;
    }
    case LUA_TSTRING: {
      size_t length = 0;
      const char* chars = lua_tolstring(state, index, &length);
      // The length is passed along so that text with embedded zero bytes is copied whole.
      text->assign(chars, length);
      return true;
    }
    default:
      return false;
  }
}
