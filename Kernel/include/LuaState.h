#pragma once

#include "Platform/LuaAdapter.h"

// The program's one interpreter state, open between LuaVM::Init and LuaVM::Shutdown. The
// model loader runs its scripts through the script host's DoFile and then reads their tables
// here.
extern LuaAdapter luaState;
