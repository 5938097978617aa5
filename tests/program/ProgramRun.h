#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

// The program run as its own process in a folder of data, standard error to a file there. A
// sanitised program gets the library keeper (tests/support/KeepSystemLibraries.cpp), after
// ASan's runtime.
class ProgramRun {
 public:
  struct Ending {
    bool exited = false;  // false: ended by a signal, or still running when the wait gave up
    int status = -1;      // the exit status, or the signal that ended it
  };

  explicit ProgramRun(std::string folder);
  ~ProgramRun();  // kills a program still running

  // Starts the program with these words as its command line.
  bool Start(const std::vector<std::string>& words);
  // Waits up to `seconds` for the program to end.
  Ending Wait(double seconds);
  bool Running() const { return pid > 0; }
  // Sends the signal to a program still running.
  void Signal(int signal) const;

  std::string Log() const;     // console.log
  std::string Errors() const;  // its standard error
  // Waits up to `seconds` for console.log to hold the text.
  bool WaitForLog(const char* text, double seconds) const;

  ProgramRun(const ProgramRun&) = delete;
  ProgramRun& operator=(const ProgramRun&) = delete;

 private:
  [[noreturn]] void Exec(const std::vector<std::string>& arguments, const std::vector<std::string>& environment);

  std::string folder;
  pid_t pid = -1;
};

std::string ReadWholeFile(const std::string& path);

// Waits up to `seconds` for done() to hold, looking every millisecond.
bool WaitUntil(const std::function<bool()>& done, double seconds);
