/*
 * Looks for each name among the registered variables first and in created second, so a registered
 * variable hides a created value of the same name. Numbers in created are kept as text and parsed
 * on reading. The registered list holds plain pointers and frees none of them, so a variable must
 * stay alive until it is unregistered.
 */
#include "tests/support/FakeVarSystem.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>


Variable* FakeVarSystem::Find(const char* name) {
  for (Variable* variable : registered) {
    if (strcasecmp(variable->name, name) == 0) {
      return variable;
    }
  }
  return nullptr;
}

void FakeVarSystem::CreateInt(const char* name, int value, int flags) {
  // A name that exists already just takes the new value; an unknown one gets an entry in created.
  if (!SetInt(name, value, flags)) {
    created[name] = std::to_string(value);
  }
}

void FakeVarSystem::CreateFloat(const char* name, float value, int flags) {
  if (!SetFloat(name, value, flags)) {
    char text[64];
    // %g keeps six significant digits, so 1234567 is stored as 1.23457e+06.
    snprintf(text, sizeof(text), "%g", value);
    created[name] = text;
  }
}

void FakeVarSystem::CreateString(const char* name, const char* value, int flags) {
  if (!SetString(name, value, flags)) {
    created[name] = value;
  }
}

bool FakeVarSystem::SetInt(const char* name, int value, int) {
  if (Variable* variable = Find(name)) {
    variable->SetInt(value);
    return true;
  }
  auto found = created.find(name);
  if (found == created.end()) {
    return false;
  }
  found->second = std::to_string(value);
  return true;
}

bool FakeVarSystem::SetFloat(const char* name, float value, int) {
  if (Variable* variable = Find(name)) {
    variable->SetFloat(value);
    return true;
  }
  auto found = created.find(name);
  if (found == created.end()) {
    return false;
  }
  char text[64];
  snprintf(text, sizeof(text), "%g", value);
  found->second = text;
  return true;
}

bool FakeVarSystem::SetString(const char* name, const char* value, int) {
  if (Variable* variable = Find(name)) {
    variable->SetString(value, false);
    return true;
  }
  auto found = created.find(name);
  if (found == created.end()) {
    return false;
  }
  found->second = value;
  return true;
}

void FakeVarSystem::Register(Variable* variable) {
  registered.push_back(variable);
  log.push_back(std::string("+") + variable->name);
}

void FakeVarSystem::Unregister(Variable* variable) {
  // Matches by pointer, not by name, and drops one entry per call. The log gets its line even when
  // the variable was not found.
  for (auto it = registered.begin(); it != registered.end(); ++it) {
    if (*it == variable) {
      registered.erase(it);
      break;
    }
  }
  log.push_back(std::string("-") + variable->name);
}

const char* FakeVarSystem::GetString(const char* name) {
  if (Variable* variable = Find(name)) {
    return variable->string;
  }
  auto found = created.find(name);
  // An unknown name gives a string too, never null, so GetFloat and GetInt can parse the result
  // unchecked. A pointer into created holds until that entry changes.
  return found == created.end() ? "" : found->second.c_str();
}

float FakeVarSystem::GetFloat(const char* name) {
  if (Variable* variable = Find(name)) {
    return variable->floatValue;
  }
  return static_cast<float>(atof(GetString(name)));
}

int FakeVarSystem::GetInt(const char* name) {
  if (Variable* variable = Find(name)) {
    return variable->intValue;
  }
  // atoi stops at the first character that is no digit, so a created "2.5" reads as 2 here and as
  // 2.5 through GetFloat.
  return atoi(GetString(name));
}

bool FakeVarSystem::Exists(const char* name) {
  return Find(name) != nullptr || created.count(name) != 0;
}
