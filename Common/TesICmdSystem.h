#pragma once

#include "Common/TesIModule.h"

struct Tokenizer;

// A command's handler reads its arguments from the tokenizer, which stands right after the
// command's name.
typedef void (*CommandHandler)(Tokenizer* tokens);

// A console command. Neither the name nor the record is copied: both must outlive the
// registration.
struct Command {
  const char* name;
  CommandHandler handler;

  // True when word equals name without regard to case (ASCII letters only).
  bool Matches(const char* word) const {
    const char* a = name;
    const char* b = word;
    if (!a || !b) return false;
    for (;; ++a, ++b) {
      char ca = (*a >= 'A' && *a <= 'Z') ? char(*a - 'A' + 'a') : *a;
      char cb = (*b >= 'A' && *b <= 'Z') ? char(*b - 'A' + 'a') : *b;
      if (ca != cb) return false;
      if (ca == 0) return true;
    }
  }
  void Invoke(Tokenizer* tokens) const { handler(tokens); }
};

// Runs console text: a table of registered commands, each found by name without regard to
// case. Slot order is shared by every deliverable.
class TesICmdSystem : public TesIModule {
 public:
  enum { MAX_COMMANDS = 256 };

  int GetType() override { return TES_MODULE_CMDSYSTEM; }
  int GetVersion() override = 0;
  virtual int Init() = 0;
  virtual int Shutdown() = 0;
  // A full table is fatal.
  virtual void AddCommand(Command* command) = 0;
  virtual void RemoveCommand(Command* command) = 0;
  // Runs the first command of the name; false when there is none.
  virtual bool Execute(const char* name, Tokenizer* tokens) = 0;
  virtual void Clear() = 0;
  // Runs a command file found through the file system; a missing file is ignored.
  virtual void ExecFile(const char* fileName) = 0;
  virtual void ExecString(const char* text) = 0;

 protected:
  ~TesICmdSystem() = default;
};
