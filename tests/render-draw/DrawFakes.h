/*
 * Fakes for the variable system, output device and clock that the renderer reaches through its
 * import record, with their data in public members so that a test can prepare input and inspect
 * results. The numeric setters turn their value into text and share one setter with strings, while
 * printed text gathers in one string that is searched by substring. The import object owns all
 * three, so it has to outlive any drawing that uses them.
 */
#pragma once

#include <map>
#include <string>

#include "Common/RenderImport.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesITimer.h"
#include "Common/TesIVarSystem.h"

// A variable system of plain values by name and of the variables registered with it.
class DrawFakeVars final : public TesIVarSystem {
 public:
  int GetVersion() override { return 1; }
  int Init() override { return 1; }
  int Shutdown() override { return 1; }
  void List() override {}
  void CreateInt(const char* name, int value, int) override { Set(name, std::to_string(value)); }
  // std::to_string writes six decimals: 0.5 is passed on as "0.500000", and a value below
  // 0.0000005 as zero.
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
  // Bare pointers: an entry does not keep its variable alive.
  std::map<std::string, Variable*> registered;
};

// An output device that keeps everything printed.
class DrawFakeOutput final : public TesIOutputDev {
 public:
  int GetVersion() override { return 1; }
  int Init(const char*) override { return 1; }
  int Shutdown() override { return 1; }
  // The format is argument 2 because the implicit object pointer counts as argument 1.
  void Print(const char* format, ...) override __attribute__((format(printf, 2, 3)));
  const char* GetLine(int) override { return ""; }
  const char* GetLastLine() override { return nullptr; }

  // The search runs over all the text, so a part may span several prints, and an empty part is
  // found at once.
  bool Printed(const std::string& part) const { return text.find(part) != std::string::npos; }
  int Count(const std::string& part) const;
  std::string text;
};

// A clock the test sets.
class DrawFakeTimer final : public TesITimer {
 public:
  int GetVersion() override { return 1; }
  bool Init() override { return true; }
  bool Shutdown() override { return true; }
  double GetTime() override { return time; }
  double GetFrameTime() override { return 0.0; }
  int64_t GetFrameCount() override { return 0; }
  void Reset() override {}
  int64_t Update() override { return 0; }
  double time = 0.0;
};

// The renderer's import record pointed at the fakes for the life of the object; r_shy 0 so
// that diagnostics are printed.
class DrawImport {
 public:
  DrawImport();
  ~DrawImport();
  DrawFakeOutput out;
  DrawFakeVars vars;
  DrawFakeTimer timer;

 private:
  // Copies of the state from before the fakes were installed, kept for the destructor.
  RenderImport saved;
  int savedShy;
};
