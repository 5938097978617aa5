#pragma once

#include <map>
#include <string>

#include "Common/RenderImport.h"
#include "Common/TesIVarSystem.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeTimer.h"

// A variable system of plain values by name and of the variables registered with it.
class DrawFakeVars final : public TesIVarSystem {
 public:
  int GetVersion() override { return 1; }
  int Init() override { return 1; }
  int Shutdown() override { return 1; }
  void List() override {}
  void CreateInt(const char* name, int value, int) override { Set(name, std::to_string(value)); }
  void CreateFloat(const char* name, float value, int) override { Set(name, std::to_string(value)); }
  void CreateString(const char* name, const char* value, int) override { Set(name, value); }
  bool SetInt(const char* name, int value, int) override { return Set(name, std::to_string(value)); }
  bool SetFloat(const char* name, float value, int) override { return Set(name, std::to_string(value)); }
  bool SetString(const char* name, const char* value, int) override { return Set(name, value); }
  void Register(Variable* variable) override;
  void Unregister(Variable* variable) override;
  const char* GetString(const char* name) override;
  float GetFloat(const char* name) override;
  int GetInt(const char* name) override;
  bool Exists(const char* name) override { return values.count(name) != 0; }

  bool Set(const std::string& name, const std::string& value);
  std::map<std::string, std::string> values;
  std::map<std::string, Variable*> registered;
};

// The renderer's import record pointed at the fakes for the life of the object; r_shy 0 so
// that diagnostics are printed.
class DrawImport {
 public:
  DrawImport();
  ~DrawImport();
  CaptureOutput out;
  DrawFakeVars vars;
  FakeTimer timer;

 private:
  RenderImport saved;
  int savedShy;
};
