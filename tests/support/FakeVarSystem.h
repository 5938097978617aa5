#pragma once

#include <strings.h>

#include <map>
#include <string>
#include <vector>

#include "Common/TesIVarSystem.h"
#include "Common/Variable.h"

// A variable system that keeps registered variables and plain created values, and logs every
// registration ("+name") and unregistration ("-name"). Names compare without regard to case,
// as the real one's do; setting a name that is neither registered nor created changes nothing
// and returns false. Tests give plain values by writing `created`.
class FakeVarSystem final : public TesIVarSystem {
 public:
  int GetVersion() override { return 1; }
  int Init() override { return 1; }
  int Shutdown() override { return 1; }
  void List() override {}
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

  Variable* Find(const char* name);

  struct CaselessLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
  };

  std::vector<Variable*> registered;
  std::vector<std::string> log;
  std::map<std::string, std::string, CaselessLess> created;
};
