/*
 * Implements TesIVarSystem over a list threaded through the variables' own next pointers, so a
 * variable has to stay alive and at its address while it is registered. Init opens the list for
 * use, and Shutdown deletes the variables it owns.
 */
#pragma once

#include "Common/TesIVarSystem.h"

class Variable;

// The console variables in one list, most recently registered first. The list owns the
// variables flagged TES_VAR_CREATED; every other variable belongs to whoever registered it.
class VarSystem final : public TesIVarSystem {
 public:
  VarSystem();

  int GetVersion() override { return 1; }
  int Init() override;
  int Shutdown() override;
  void List() override;
  void CreateInt(const char* name, int value, int flags) override;
  void CreateFloat(const char* name, float value, int flags) override;
  void CreateString(const char* name, const char* value, int flags) override;
  bool SetInt(const char* name, int value, int flags) override;
  bool SetFloat(const char* name, float value, int flags) override;
  bool SetString(const char* name, const char* value, int flags) override;
  void Register(Variable* variable) override;
  void Unregister(Variable* variable) override;
  const char* GetString(const char* name) override;
  float GetFloat(const char* name) override;
  int GetInt(const char* name) override;
  bool Exists(const char* name) override;

  // Start of the list for a walk along next; null when no variable is listed.
  Variable* Head() const { return head; }

  // A copy would share the nodes, and both lists would delete the created ones at Shutdown.
  VarSystem(const VarSystem&) = delete;
  VarSystem& operator=(const VarSystem&) = delete;

 private:
  Variable* Find(const char* name) const;
  void Unlink(Variable* variable);
  void KeepValueOf(const Variable* variable);

  bool init;
  Variable* head;
};
