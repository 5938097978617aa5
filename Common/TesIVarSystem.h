#pragma once

#include "Common/TesIModule.h"

class Variable;

// Registry of console variables, found by name without regard to case. Declared variables
// are registered by pointer and stay owned by their code; variables the system creates
// (flag TES_VAR_CREATED) are owned by it. Slot order is shared by every deliverable.
class TesIVarSystem : public TesIModule {
 public:
  int GetType() override { return TES_MODULE_VARSYSTEM; }
  int GetVersion() override = 0;
  virtual int Init() = 0;
  virtual int Shutdown() = 0;
  virtual void List() = 0;
  // Set the named variable, or create (and own) one when nobody has registered the name.
  virtual void CreateInt(const char* name, int value, int flags) = 0;
  virtual void CreateFloat(const char* name, float value, int flags) = 0;
  virtual void CreateString(const char* name, const char* value, int flags) = 0;
  // Set the named variable; false when no variable has the name. The flags are not used.
  virtual bool SetInt(const char* name, int value, int flags) = 0;
  virtual bool SetFloat(const char* name, float value, int flags) = 0;
  virtual bool SetString(const char* name, const char* value, int flags) = 0;
  virtual void Register(Variable* variable) = 0;
  virtual void Unregister(Variable* variable) = 0;
  // "" (never null), 0.0 and 0 for a name nobody has.
  virtual const char* GetString(const char* name) = 0;
  virtual float GetFloat(const char* name) = 0;
  virtual int GetInt(const char* name) = 0;
  virtual bool Exists(const char* name) = 0;

 protected:
  ~TesIVarSystem() = default;
};
