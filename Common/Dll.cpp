#include "Common/Dll.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

enum { NAME_SIZE = 1024 };

// The running program's folder with a trailing slash, or false when it cannot be read.
bool ProgramFolder(char* folder, size_t size) {
  ssize_t length = readlink("/proc/self/exe", folder, size - 1);
  if (length <= 0) return false;
  folder[length] = '\0';
  char* slash = strrchr(folder, '/');
  if (slash == nullptr) return false;
  slash[1] = '\0';
  return true;
}

}  // namespace

DllHandle LoadDll(const char* name) {
  char file[NAME_SIZE];
  int length = snprintf(file, sizeof(file), "%s%s", name, TES_DLL_SUFFIX);
  if (length < 0 || length >= static_cast<int>(sizeof(file))) return nullptr;

  const int mode = RTLD_NOW | RTLD_LOCAL;
  if (strchr(file, '/') != nullptr) return dlopen(file, mode);

  // The program's own folder comes first, so the libraries built with it win over any
  // installed elsewhere. A library found there is the one loaded, even when it fails to load.
  char path[PATH_MAX + NAME_SIZE];
  if (ProgramFolder(path, PATH_MAX)) {
    strcat(path, file);
    if (access(path, F_OK) == 0) return dlopen(path, mode);
  }
  return dlopen(file, mode);
}

void FreeDll(DllHandle dll) {
  if (dll != nullptr) dlclose(dll);
}

bool GetDllSymbol(void** out, DllHandle dll, const char* symbol) {
  // A null handle would mean "search everything" to dlsym.
  *out = dll != nullptr ? dlsym(dll, symbol) : nullptr;
  return *out != nullptr;
}

const char* GetDllError() {
  static thread_local char text[NAME_SIZE + 256];
  const char* error = dlerror();
  snprintf(text, sizeof(text), "%s\n", error != nullptr ? error : "unknown error");
  return text;
}
