/*
 * Runs the tested program as a child process and lets a test follow it through files and its
 * process id. Start forks, and the child replaces itself through Exec; the parent then polls
 * console.log, sends signals and collects the ending with Wait. The stored pid is above zero only
 * between a successful fork and the reaping.
 */
#include "tests/program/ProgramRun.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

extern char** environ;

// A file that can't be opened reads as an empty string, so a log can be polled before it exists.
std::string ReadWholeFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

bool WaitUntil(const std::function<bool()>& done, double seconds) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the clock, so it is looked at once even with a limit of zero.
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

ProgramRun::ProgramRun(std::string folder) : folder(std::move(folder)) {}

ProgramRun::~ProgramRun() {
  if (pid <= 0) return;
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

bool ProgramRun::Start(const std::vector<std::string>& words) {
  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    // An inherited preload is dropped, so the child gets TES_PRELOAD or none.
    if (strncmp(*e, "LD_PRELOAD=", 11) != 0) environment.push_back(*e);
  }
  if (TES_PRELOAD[0] != '\0') environment.push_back(std::string("LD_PRELOAD=") + TES_PRELOAD);
  std::vector<std::string> arguments = {TES_PROGRAM};
  arguments.insert(arguments.end(), words.begin(), words.end());
  pid = fork();
  if (pid == 0) Exec(arguments, environment);
  return pid > 0;
}

void ProgramRun::Exec(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  std::vector<char*> argv, envp;
  // The pointers borrow the strings' own storage, which must stay unchanged until execve.
  for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  for (const std::string& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  // Opened before chdir, so a relative folder still resolves from the parent's directory.
  FILE* errors = fopen((folder + "/stderr.txt").c_str(), "w");
  if (chdir(folder.c_str()) != 0 || errors == nullptr) _exit(127);
  dup2(fileno(errors), 2);
  execve(argv[0], argv.data(), envp.data());
  _exit(127);
}

ProgramRun::Ending ProgramRun::Wait(double seconds) {
  Ending ending;
  int status = 0;
  // On a timeout pid stays set, so a later Wait can try again or the destructor kills the child.
  if (!WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, seconds)) return ending;
  // Once reaped, the number may go to another process; clearing it keeps Signal and the destructor
  // off that one.
  pid = -1;
  ending.exited = WIFEXITED(status);
  ending.status = ending.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return ending;
}

void ProgramRun::Signal(int signal) const {
  if (pid > 0) kill(pid, signal);
}

std::string ProgramRun::Log() const { return ReadWholeFile(folder + "/console.log"); }

std::string ProgramRun::Errors() const { return ReadWholeFile(folder + "/stderr.txt"); }

bool ProgramRun::WaitForLog(const char* text, double seconds) const {
  return WaitUntil([&] { return Log().find(text) != std::string::npos; }, seconds);
}
