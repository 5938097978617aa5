#pragma once

// The server's console variables, built when the library is loaded. They are registered with
// the program's variable system while the server runs (Init to Shutdown) and never after, so
// the program never holds a pointer into an unloaded library.
void RegisterServerVariables();
void UnregisterServerVariables();
// Whether they are registered now.
bool ServerVariablesRegistered();
