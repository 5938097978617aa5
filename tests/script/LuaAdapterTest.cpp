/*
 * Checks the script layer from both sides: Lua text run through Run(), and C++ code working on the
 * Lua stack through luaState and LuaAdapter. The Lua side passes a result to out() and compares
 * the captured text. The C++ side leaves values on the stack between calls and then checks that
 * its top is back at 0. Start() has to come first, because it initialises the host and drops the
 * start-up text from the capture. Where loadfile and dofile need something on disk, the test
 * writes a file into the working directory and removes it at the end.
 */
#include <algorithm>
#include <cstdio>
#include <unistd.h>
#include <string>
#include <vector>

#include "tests/script/ScriptFixture.h"

namespace {

TEST_F(ScriptTest, OlderGlobalFunctionsBehaveAsScriptsExpect) {
  Start();
  struct Case {
    const char* expression;
    const char* printed;
  };
  // The expected texts pin behaviour that is easy to break. getn takes the n field when there is
  // one (7), and gives 5 for a table whose single entry sits at key 5, so it does not count
  // entries. Angles are in degrees: sin(90) is 1. Adding 0.5 before floor rounds to nearest, so a
  // tan(45) slightly below 1 still prints 1. dostring gives nil for text that fails to compile as
  // well as for text that fails while running.
  const Case cases[] = {
      {"foreach({10, 20, 30}, function(k, v) if v == 20 then return k end end)", "2"},
      {"foreach({}, function() return 1 end) == nil", "true"},
      {"foreachi({'a', 'b', 'c'}, function(i, v) if v == 'c' then return i .. v end end)", "3c"},
      {"getn({1, 2, 3})", "3"},
      {"getn({n = 7})", "7"},
      {"getn({[5] = 1})", "5"},
      {"(function() local t = {1, 3} tinsert(t, 2, 2) tinsert(t, 4) return t[2] .. t[4] end)()",
       "24"},
      {"(function() local t = {1, 2, 3} local v = tremove(t) return v .. getn(t) end)()", "32"},
      {"(function() local t = {3, 1, 2} sort(t) return t[1] .. t[3] end)()", "13"},
      {"call(function(a, b) return a + b end, {2, 3})", "5"},
      {"strlen('abc')", "3"},
      {"strsub('abcdef', 2, 4)", "bcd"},
      {"strupper('ab') .. strlower('CD')", "ABcd"},
      {"strchar(65) .. strbyte('A') .. strrep('x', 3)", "A65xxx"},
      {"format('%d-%s-%5.2f', 3, 'x', 1.5)", "3-x- 1.50"},
      {"strfind('hello', 'll')", "3"},
      {"gsub('a.b', '%.', '/')", "a/b"},
      {"sin(90)", "1"},
      {"cos(180)", "-1"},
      {"floor(tan(45) + 0.5)", "1"},
      {"atan2(1, 1)", "45"},
      {"asin(1)", "90"},
      {"acos(0)", "90"},
      {"atan(1)", "45"},
      {"deg(PI) .. ' ' .. tostring(rad(180) == PI)", "180 true"},
      {"mod(7, 3) .. abs(-2) .. floor(2.7) .. ceil(2.1) .. sqrt(9)", "12233"},
      {"min(3, 1, 2) .. max(3, 1, 2)", "13"},
      {"dostring('return 1 + 1')", "2"},
      {"dostring('local t = nil; return t.x') == nil", "true"},
      {"dostring('return (') == nil", "true"},
      {"getglobal('strlen') == strlen", "true"},
      {"(function() setglobal('g1', 4) return g1 end)()", "4"},
      {"rawgettable({a = 1}, 'a')", "1"},
      {"type(getinfo) .. type(getlocal)", "functionfunction"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    // tostring uses only its first argument, so the extra results drop out: strfind returns 3 and
    // 4 here, and "3" is printed. It also turns nil and booleans into text that can be compared.
    EXPECT_EQ(Run(std::string("out(tostring(") + c.expression + "))"), c.printed);
  }
}

TEST_F(ScriptTest, PrecompiledChunksAreRefusedEverywhere) {
  Start();
  // The process id keeps test processes that run at the same time in one folder from sharing the
  // file.
  const std::string binary = "script_tests_" + std::to_string(getpid()) + ".luac";
  {
    FILE* file = fopen(binary.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // An escape byte followed by "Lua" is how a compiled Lua chunk begins. The hex escape ends
    // after 1b because L is not a hex digit.
    fputs("\x1bLuaQ", file);
    fclose(file);
  }
  files.files["Dump.lua"] = "return 1";
  // Every Run() is a separate chunk and a local does not outlive it, so this line is put in front
  // of each script that needs b.
  const std::string dump = "local b = string.dump(function() return 42 end) ";
  EXPECT_EQ(Run(dump + "out(tostring(loadstring(b)))"), "nil");
  EXPECT_EQ(Run(dump + "local f, e = loadstring(b) out(e)"), "precompiled chunks are not accepted");
  // load calls its reader until it gets nil. The done flag hands b over once and then signals the
  // end.
  EXPECT_EQ(Run(dump + "local done = false "
                       "out(tostring(load(function() if done then return nil end done = true return b end)))"),
            "nil");
  EXPECT_EQ(Run(dump + "out(tostring(dostring(b)))"), "nil");
  EXPECT_EQ(Run("out(tostring(loadfile('" + binary + "')))"), "nil");
  // loadfile returns nil on failure but dofile raises an error, so pcall is needed to keep the
  // script running; its first result is then false.
  EXPECT_EQ(Run("out(tostring(pcall(dofile, '" + binary + "')))"), "false");
  // Source text still loads through each of them.
  EXPECT_EQ(Run("out(loadstring('return 6')() .. (load(function() return nil end) and 'ok'))"),
            "6ok");
  // Reached even when a check above fails, since EXPECT goes on. The ASSERT can leave early only
  // when the file could not be opened.
  remove(binary.c_str());
}

TEST_F(ScriptTest, ScriptFilesStayInsideTheGameFolder) {
  Start();
  const std::string source = "script_tests_" + std::to_string(getpid()) + ".lua";
  {
    FILE* file = fopen(source.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    fputs("return 7", file);
    fclose(file);
  }
  EXPECT_EQ(Run("out(dofile('" + source + "'))"), "7");
  // An absolute path, a step to the parent, a path that goes down one folder and up two, and a
  // drive letter. The expected message is about the name itself, so the result does not depend on
  // whether such files exist.
  const char* const outside[] = {"/etc/hostname", "../CMakeCache.txt", "sub/../../x.lua", "c:/x.lua"};
  for (const char* name : outside) {
    SCOPED_TRACE(name);
    EXPECT_EQ(Run(std::string("local f, e = loadfile('") + name + "') out(tostring(f) .. ' ' .. e)"),
              std::string("nil ") + name + ": the name leaves the game folder");
    EXPECT_EQ(Run(std::string("out(tostring(pcall(dofile, '") + name + "')))"), "false");
  }
  remove(source.c_str());
}

TEST_F(ScriptTest, TablesAreWalkedWithTheirKeysLeftIntact) {
  Start();
  Run("Actor = { Meshes = { 'a.mesh', 'b.mesh' }, scale = 2, [3] = 'three' }");
  std::vector<std::string> seen;
  ScriptState* state = State();
  // The callback gets the stack positions of the key and the value. Returning false goes on to the
  // next entry and true ends the walk.
  const bool walked = luaState.ForEachGlobal("Actor", [&](int key, int value) {
    std::string keyText, valueText;
    // Reading key 3 as text must not alter it on the stack: Lua's own conversion rewrites a number
    // in place, and a changed key confuses the step to the next entry.
    EXPECT_TRUE(LuaAdapter::ToText(state, key, &keyText));
    if (LuaAdapter::TypeAt(state, value) == ScriptType::Table) {
      luaState.ForEach(value, [&](int, int mesh) {
        LuaAdapter::ToText(state, mesh, &valueText);
        seen.push_back(keyText + "=" + valueText);
        return false;
      });
    } else {
      LuaAdapter::ToText(state, value, &valueText);
      seen.push_back(keyText + "=" + valueText);
    }
    return false;
  });
  EXPECT_TRUE(walked);
  // Lua promises no order for walking a table, so the entries are sorted before they are compared.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"3=three", "Meshes=a.mesh", "Meshes=b.mesh",
                                            "scale=2"}));

  int visits = 0;
  // Actor has three entries, so a count of 2 shows that returning true ended the walk early.
  luaState.ForEachGlobal("Actor", [&](int, int) { return ++visits == 2; });
  EXPECT_EQ(visits, 2);
  EXPECT_FALSE(luaState.ForEachGlobal("NoActor", [&](int, int) { return false; }));
  EXPECT_EQ(StackTop(), 0);
}

// Kept outside the walker because a plain C function cannot capture a local counter.
int walkerCalls = 0;

int CountingWalker(ScriptState*) {
  ++walkerCalls;
  // Zero results reads as nil to foreach, which stops only at a non-nil result, so both entries
  // are visited.
  return 0;
}

// foreach with a C function, as a script loader calls it; a missing table fails safely.
TEST_F(ScriptTest, ForeachCalledFromCodeIsProtected) {
  Start();
  Run("Actor = { a = 1, b = 2 }");
  // The function goes on the stack first, then its arguments in order; Call(2) gives the number of
  // arguments.
  EXPECT_TRUE(luaState.PushGlobal("foreach"));
  EXPECT_TRUE(luaState.PushGlobal("Actor"));
  LuaAdapter::PushFunction(State(), CountingWalker);
  EXPECT_EQ(luaState.Call(2), LuaResult::Ok);
  EXPECT_EQ(walkerCalls, 2);

  EXPECT_TRUE(luaState.PushGlobal("foreach"));
  // True although no such global exists: the read itself worked and pushed nil. The failure comes
  // later, when foreach receives that nil as its table.
  EXPECT_TRUE(luaState.PushGlobal("NoActor"));
  LuaAdapter::PushFunction(State(), CountingWalker);
  EXPECT_EQ(luaState.Call(2), LuaResult::Runtime);
  EXPECT_FALSE(luaState.LastError().empty());
  EXPECT_EQ(StackTop(), 0);
}

// Doubles a number (or a text that reads as one); other text comes back with "!"; anything
// else gives nil.
int Echo(ScriptState* state) {
  double number = 0;
  std::string text;
  // The number test has to come first. ToText accepts numbers too, so the other order would turn
  // 21 into "21!" instead of 42.
  if (LuaAdapter::ToNumber(state, 1, &number)) {
    LuaAdapter::PushNumber(state, number * 2);
  } else if (LuaAdapter::ToText(state, 1, &text)) {
    LuaAdapter::PushText(state, (text + "!").c_str());
  } else {
    LuaAdapter::PushNil(state);
  }
  // The number of results, not a status. Each branch pushes exactly one value, so echo(1, 2, 3)
  // yields one result and its arguments are not handed back.
  return 1;
}

TEST_F(ScriptTest, EngineFunctionsReadTheirArgumentsAndPushResults) {
  Start();
  luaState.Register("echo", Echo);
  struct Case {
    const char* expression;
    const char* printed;
  };
  const Case cases[] = {
      {"echo(21)", "42"},
      {"echo('1.25')", "2.5"},
      {"echo('hi')", "hi!"},
      {"echo(nil)", "nil"},
      {"echo({})", "nil"},
      {"echo()", "nil"},
      // Called from a coroutine, the function works on the coroutine's stack.
      {"coroutine.wrap(function() return echo(4) end)()", "8"},
      {"select('#', echo(1, 2, 3))", "1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Run(std::string("out(tostring(") + c.expression + "))"), c.printed);
  }
  EXPECT_EQ(StackTop(), 0);
}

// What a model loader does between scripts: clear the table a script sets, read fields of
// the one it set. A failing metamethod gives nil and a message, never the end of the program.
TEST_F(ScriptTest, FieldsAndGlobalsAreReadAndClearedSafely) {
  Start();
  Run("Actor = { scale = 2, name = 'crate' } "
      "Strict = setmetatable({}, {__index = function() assert(false, 'no such field') end})");
  ScriptState* state = State();
  std::string text;
  double number = 0;

  ASSERT_TRUE(luaState.PushGlobal("Actor"));
  EXPECT_TRUE(luaState.PushField(-1, "scale"));
  EXPECT_TRUE(LuaAdapter::ToNumber(state, -1, &number));
  EXPECT_EQ(number, 2);
  // Actor stays at position 1 while fields pile up above it; -1 would now mean the number just
  // read.
  EXPECT_TRUE(luaState.PushField(1, "name"));
  EXPECT_TRUE(LuaAdapter::ToText(state, -1, &text));
  EXPECT_EQ(text, "crate");
  EXPECT_TRUE(luaState.PushField(1, "missing"));
  EXPECT_EQ(LuaAdapter::TypeAt(state, -1), ScriptType::Nil);
  // A failed read still pushes nil, so the stack grows by one on success and failure alike. That
  // gives the 5 below: Actor, 2, "crate" and two nils.
  EXPECT_FALSE(luaState.PushField(-1, "nil has no fields"));
  EXPECT_EQ(LuaAdapter::TypeAt(state, -1), ScriptType::Nil);
  EXPECT_EQ(StackTop(), 5);
  LuaAdapter::SetTop(state, 0);

  ASSERT_TRUE(luaState.PushGlobal("Strict"));
  EXPECT_FALSE(luaState.PushField(-1, "x"));
  EXPECT_EQ(LuaAdapter::TypeAt(state, -1), ScriptType::Nil);
  EXPECT_NE(luaState.LastError().find("no such field"), std::string::npos);
  EXPECT_EQ(StackTop(), 2);
  LuaAdapter::SetTop(state, 0);

  EXPECT_TRUE(luaState.ClearGlobal("Actor"));
  EXPECT_FALSE(luaState.ForEachGlobal("Actor", [](int, int) { return false; }));
  // Lua calls __newindex only for a key that is absent, so clearing a global that does not exist
  // is what sets off the error.
  Run("setmetatable(_G, {__newindex = function() assert(false, 'read only') end})");
  EXPECT_FALSE(luaState.ClearGlobal("Missing"));
  EXPECT_NE(luaState.LastError().find("read only"), std::string::npos);
  EXPECT_EQ(StackTop(), 0);
  EXPECT_EQ(Run("out('still here')"), "still here");
}

}  // namespace
