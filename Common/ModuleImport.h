#pragma once

class TesIGame;
class TesISound;
class TesIVarSystem;
class TesIOutputDev;
class TesITimer;
class TesIEngine;
class TesIInput;
class TesICmdSystem;
class TesIFileSystem;

// What the game hands to the ui, server and client libraries' Create functions: the main
// program's services. It lives only for the call, so each library copies it. Every
// deliverable compiles this definition.
struct ModuleImport {
  TesIGame* game;
  TesISound* sound;  // null while the program runs without a sound layer
  TesIVarSystem* vars;
  TesIOutputDev* out;
  TesITimer* timer;
  TesIEngine* engine;
  TesIInput* input;
  TesICmdSystem* cmds;
  TesIFileSystem* fsys;
};

static_assert(sizeof(ModuleImport) == 9 * sizeof(void*), "ModuleImport is nine pointers");
