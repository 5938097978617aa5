/*
 * Keeps the console variables in a linked list and finds them by a walk that ignores case. A value
 * can exist without its owner: the Create methods add a variable flagged TES_VAR_CREATED when the
 * name is new, Register moves such a value into the owner's variable, and Unregister leaves a
 * created one behind. Init has to come before the calls that read, set or register, which assert
 * it.
 */
#include "Kernel/source/VarSystem.h"

#include <cstddef>

#include "Common/Report.h"
#include "Common/TesIOutputDev.h"
#include "Common/Variable.h"
#include "Kernel/include/Modules.h"
#include "Platform/CaselessPath.h"

VarSystem::VarSystem() : init(false), head(nullptr) {}

int VarSystem::Init() {
  TES_ASSERT(init==false);
  if (out) out->Print("--- Variable system initialized.\n");
  init = true;
  return 1;
}

int VarSystem::Shutdown() {
  TES_ASSERT(init==true);
  if (out) out->Print("--- Shuting down variable system.\n");
  // Created variables are unlinked as they are deleted, so the list never holds a freed node.
  Variable** link = &head;
  // link points at the pointer that leads to the current node, so the head and the inner nodes are
  // unlinked the same way.
  while (*link != nullptr) {
    Variable* v = *link;
    if (v->flags & TES_VAR_CREATED) {
      *link = v->next;
      delete v;
    } else {
      // This variable belongs to whoever registered it, so it is reported and stays linked instead
      // of being deleted.
      ReportError("*** Warning: variable %s not unregistered\n", v->name);
      link = &v->next;
    }
  }
  init = false;
  return 1;
}

void VarSystem::List() {
  int count = 0;
  for (Variable* v = head; v != nullptr; v = v->next) ++count;
  if (out) out->Print("--- %d varibles:\n", count);
}

Variable* VarSystem::Find(const char* name) const {
  if (name == nullptr) return nullptr;
  for (Variable* v = head; v != nullptr; v = v->next) {
    if (v->name != nullptr && CompareCaseless(v->name, name) == 0) return v;
  }
  return nullptr;
}

bool VarSystem::SetInt(const char* name, int value, int flags) {
  TES_ASSERT(init==true);
  Variable* v = Find(name);
  if (v == nullptr) return false;
  v->SetInt(value);
  return true;
}

bool VarSystem::SetFloat(const char* name, float value, int flags) {
  TES_ASSERT(init==true);
  Variable* v = Find(name);
  if (v == nullptr) return false;
  v->SetFloat(value);
  return true;
}

bool VarSystem::SetString(const char* name, const char* value, int flags) {
  TES_ASSERT(init==true);
  Variable* v = Find(name);
  if (v == nullptr) return false;
  v->SetString(value, false);
  return true;
}

void VarSystem::CreateInt(const char* name, int value, int flags) {
  // When the name exists, only its value changes; the flags passed in reach a newly created
  // variable alone.
  if (SetInt(name, value, flags)) return;
  Register(new Variable(name, value, flags | TES_VAR_CREATED, false));
}

void VarSystem::CreateFloat(const char* name, float value, int flags) {
  if (SetFloat(name, value, flags)) return;
  Register(new Variable(name, value, flags | TES_VAR_CREATED, false));
}

void VarSystem::CreateString(const char* name, const char* value, int flags) {
  if (SetString(name, value, flags)) return;
  Register(new Variable(name, value, flags | TES_VAR_CREATED, false));
}

void VarSystem::Register(Variable* variable) {
  TES_ASSERT(init==true);
  // The lookup precedes the linking: afterwards the walk would meet the new variable itself at the
  // head.
  Variable* found = Find(variable->name);
  if (found != nullptr && !(found->flags & TES_VAR_CREATED)) {
    ReportError("*** %s is already registered.\n", variable->name);
    return;
  }
  variable->next = head;
  head = variable;
  if (found == nullptr) return;
  // A value set before the owner registered its variable is handed over to it.
  variable->Assign(*found);
  // The variable is its owner's from here on. With the flag still set, Shutdown would delete
  // memory that the list does not own.
  variable->flags &= ~TES_VAR_CREATED;
  Unlink(found);
  delete found;
}

void VarSystem::Unlink(Variable* variable) {
  for (Variable** link = &head; *link != nullptr; link = &(*link)->next) {
    if (*link == variable) {
      *link = variable->next;
      return;
    }
  }
}

void VarSystem::Unregister(Variable* variable) {
  TES_ASSERT(init==true);
  // Compares addresses, not names. A variable that Register refused as a duplicate is not in the
  // list, and without this check its value would be kept under a name that another variable holds.
  bool listed = false;
  for (Variable* v = head; v != nullptr; v = v->next) {
    if (v == variable) listed = true;
  }
  if (!listed) return;
  Unlink(variable);
  if (!(variable->flags & TES_VAR_CREATED)) KeepValueOf(variable);
}

// Leaves the value of a variable that goes away (a library being unloaded) in a created
// variable, so that the owner's next registration gets it back. Everything is copied: the
// departing variable's name and text may live in the library's memory.
void VarSystem::KeepValueOf(const Variable* variable) {
  const char* text = variable->string != nullptr ? variable->string : "";
  Variable* kept = new Variable(variable->name, text, variable->flags | TES_VAR_CREATED, false);
  // The constructor is given only the text, so both numbers are carried over as they were.
  kept->floatValue = variable->floatValue;
  kept->intValue = variable->intValue;
  kept->next = head;
  head = kept;
}

const char* VarSystem::GetString(const char* name) {
  TES_ASSERT(init==true);
  Variable* v = Find(name);
  if (v == nullptr || v->string == nullptr) return "";
  // This is the variable's own text, not a copy, so it lasts no longer than the variable keeps it.
  return v->string;
}

float VarSystem::GetFloat(const char* name) {
  TES_ASSERT(init==true);
  Variable* v = Find(name);
  return v != nullptr ? v->floatValue : 0.0f;
}

int VarSystem::GetInt(const char* name) {
  TES_ASSERT(init==true);
  Variable* v = Find(name);
  return v != nullptr ? v->intValue : 0;
}

bool VarSystem::Exists(const char* name) {
  TES_ASSERT(init==true);
  return Find(name) != nullptr;
}
