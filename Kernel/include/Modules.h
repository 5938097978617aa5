#pragma once

// The program's modules, one global each, for every layer of the program to reach them by.
// Each is set only by Kernel::Create and cleared only by Kernel::Release; null while its
// module does not exist.

class TesIFileSystem;
class TesIVarSystem;
class TesIOutputDev;
class TesICmdSystem;
class TesITimer;
class TesIInput;
class TesIRender;
class TesIEngine;
class TesISound;
class TesIGame;
class TesIVirtualMachine;

extern TesIFileSystem* fsys;
extern TesIVarSystem* vars;
extern TesIOutputDev* out;
extern TesICmdSystem* cmds;
extern TesITimer* timer;
extern TesIInput* input;
extern TesIRender* render;
extern TesIEngine* engine;
extern TesISound* sound;
extern TesIGame* game;
extern TesIVirtualMachine* vm;
