/*
 * Defines the server's console variables and hands them to the program's variable system or takes
 * them back. Both loops run over kVariables, and a flag records which of the two ran last.
 */
#include "Server/source/ServerVariables.h"

#include "Common/TesIVarSystem.h"
#include "Common/Variable.h"
#include "Server/source/ServerImport.h"

namespace {

Variable g_jumpspeed("g_jumpspeed", 300, 0, true);
Variable g_speedscale("g_speedscale", 100, 0, true);
Variable g_air_gravity("g_air_gravity", 1000, 0, true);
Variable g_water_gravity("g_water_gravity", 250, 0, true);
Variable g_syncronousClients("g_syncronousClients", 0, 0, true);

// A new variable has to be added here too, or it is neither registered nor unregistered.
Variable* const kVariables[] = {&g_jumpspeed, &g_speedscale, &g_air_gravity, &g_water_gravity,
                                &g_syncronousClients};

bool registered = false;

}  // namespace

void RegisterServerVariables() {
  for (Variable* variable : kVariables) serverImport.vars->Register(variable);
  registered = true;
}

void UnregisterServerVariables() {
  for (Variable* variable : kVariables) serverImport.vars->Unregister(variable);
  registered = false;
}

bool ServerVariablesRegistered() { return registered; }
