#pragma once

// Loading the engine's libraries by name, and binding their exported functions.

// Appended to a library's name to make its file name.
#define TES_DLL_SUFFIX ".so"

typedef void* DllHandle;

// Loads the library file name + TES_DLL_SUFFIX, looking in the running program's folder first
// and then through the system's library search. Null when the composed file name does not fit
// in 1024 bytes or the library cannot be loaded.
DllHandle LoadDll(const char* name);

// Unloads a library; a null handle is ignored.
void FreeDll(DllHandle dll);

// Stores the address of an exported symbol in *out (null when it is missing) and returns
// whether it was found.
bool GetDllSymbol(void** out, DllHandle dll, const char* symbol);

// The system's text for the last failed library call, ending in a line end; never null.
const char* GetDllError();
