/*
 * Finds OpenGL driver libraries on disk, opens one with dlopen and fills the global table tesGL
 * with its entry points. Listing checks the known rows against the system directory and keeps
 * those found in one shared LoaderState; selecting takes one by index and hands its paths to the
 * load. A load first unloads, then saves and overrides the system settings, opens and binds the
 * libraries, and last puts the layer on top and calls the hook. Unloading undoes this and also
 * cleans up after a failed bind. Until the table is first cleared, four lazy entries load driver 0
 * on demand.
 */
#include "Lumora/source/GLDriverLoader.h"

#include <dlfcn.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Lumora/source/GLBinding.h"
#include "Lumora/source/GLLayer.h"
#include "Platform/RegistryStore.h"

#ifndef TES_GL_SYSTEM_DIR
#define TES_GL_SYSTEM_DIR "/usr/lib/x86_64-linux-gnu"
#endif

namespace {

// Driver numbers count the libraries found, not these rows: with row 0 missing on disk, the next
// row that is found becomes driver 0.
const KnownGLDriver kDefaultDrivers[GL_MAX_DRIVERS] = {
    {0x04, GL_SYSTEM_LIBRARY, GL_SYSTEM_GLU, "Default OpenGL Driver"},
    {0x03, "/3dfxvgl.so", "/3dfxvglu.so", "3dfx Standalone OpenGL Driver"},
    {0x80, GL_SOFTWARE_LIBRARY, "/glu.so", "SGI Software OpenGL Driver"},
};

struct LoaderState {
  int loaderFlags = 0;
  // 0 also marks the list as stale, so the next lookup by number enumerates again.
  int driverCount = 0;
  GLDriver drivers[GL_MAX_DRIVERS] = {};
  // Index into drivers; -1 when nothing is loaded or when the library was loaded by path.
  int currentDriver = -1;
  void* glModule = nullptr;
  void* gluModule = nullptr;
  char currentLibrary[GL_DRIVER_PATH_MAX] = "";
  char currentGlu[GL_DRIVER_PATH_MAX] = "";
  // While set, the two fields below hold the variable as it was before the loader changed it;
  // splashWasSet tells an unset variable from an empty one.
  bool splashSaved = false;
  bool splashWasSet = false;
  std::string splashValue;
  bool settingSaved = false;
  uint32_t settingValue = 0;
  std::string systemDirectory = TES_GL_SYSTEM_DIR;
  KnownGLDriver known[GL_MAX_DRIVERS] = {kDefaultDrivers[0], kDefaultDrivers[1], kDefaultDrivers[2]};
  int knownCount = GL_MAX_DRIVERS;
  GLDriverBoundHook boundHook = nullptr;
};

// Built on first use, so a call made during another file's static initialisation still finds a
// constructed state.
LoaderState& State() {
  static LoaderState state;
  return state;
}

// Copies text into a buffer of GL_DRIVER_PATH_MAX characters, cut and always terminated.
void CopyPath(char* out, const char* text) {
  snprintf(out, GL_DRIVER_PATH_MAX, "%s", text != nullptr ? text : "");
}

// The absolute form of path with "." and ".." folded and repeated slashes removed; symbolic
// links are kept as they are named. False when the result does not fit.
bool FullPath(const char* path, char* out) {
  // For example "/usr/lib/../lib64//libGL.so" grows as "/usr", "/usr/lib", "/usr", "/usr/lib64"
  // and ends as "/usr/lib64/libGL.so". An empty path gives the working directory; null is not
  // accepted.
  std::string joined;
  if (path[0] != '/') {
    char cwd[4096];
    if (getcwd(cwd, sizeof(cwd)) == nullptr) {
      return false;
    }
    joined = std::string(cwd) + "/";
  }
  joined += path;
  std::string result;
  size_t i = 0;
  while (i < joined.size()) {
    size_t next = joined.find('/', i);
    if (next == std::string::npos) {
      next = joined.size();
    }
    std::string part = joined.substr(i, next - i);
    if (part == "..") {
      // With nothing left to remove, ".." stays at the root.
      size_t slash = result.rfind('/');
      result.erase(slash == std::string::npos ? 0 : slash);
    } else if (!part.empty() && part != ".") {
      result += "/" + part;
    }
    i = next + 1;
  }
  if (result.empty()) {
    result = "/";
  }
  // The longest result is 259 characters, which leaves room for the terminator.
  if (result.size() >= GL_DRIVER_PATH_MAX) {
    return false;
  }
  memcpy(out, result.c_str(), result.size() + 1);
  return true;
}

// Gives "/a" for "/a/b.so", and an empty string for both "/b.so" and a bare "b.so".
std::string FolderOf(const char* path) {
  const char* slash = strrchr(path, '/');
  return slash == nullptr ? std::string() : std::string(path, slash - path);
}

// An empty result means there is no usable directory; callers test for it before they append a
// file name.
std::string SystemDirectory() {
  char full[GL_DRIVER_PATH_MAX];
  const std::string& directory = State().systemDirectory;
  if (directory.empty() || !FullPath(directory.c_str(), full)) {
    return std::string();
  }
  return full;
}

// Reads the file's last-write time; false when it cannot be opened for reading.
bool ReadFileTime(const char* path, GLDriverFile* file) {
  struct stat info;
  // stat follows symbolic links, so a link such as libGL.so.1 reports the time of the file it
  // points to. Directories are refused even when readable.
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode) || access(path, R_OK) != 0) {
    return false;
  }
  // 100-nanosecond ticks since 1601, high word first.
  uint64_t ticks = (static_cast<uint64_t>(info.st_mtim.tv_sec) + 11644473600ull) * 10000000ull +
                   static_cast<uint64_t>(info.st_mtim.tv_nsec) / 100;
  file->writeTimeHigh = static_cast<uint32_t>(ticks >> 32);
  file->writeTimeLow = static_cast<uint32_t>(ticks);
  return true;
}

// Fills cleared entries when GLLOADER_TRAP is set, so that a GL call without a driver stops in the
// debugger at the call. The abort keeps it from returning to the caller when SIGTRAP is handled or
// ignored.
[[noreturn]] void GLTrap() {
  raise(SIGTRAP);
  abort();
}

template <typename F>
void SetEntry(F& entry, bool trap) {
  entry = trap ? reinterpret_cast<F>(&GLTrap) : nullptr;
}

int LazyChoosePixelFormat(HDC dc, const PixelFormatDescriptor* wanted);
int LazyDescribePixelFormat(HDC dc, int format, UINT bytes, PixelFormatDescriptor* out);
BOOL LazySetPixelFormat(HDC dc, int format, const PixelFormatDescriptor* wanted);
HGLRC LazyGetCurrentContext();

// The remaining entries start as null, so before any driver is loaded only these four may be
// called. UnloadGLDriver overwrites them too and nothing puts them back.
void SetLazyEntries(GLBinding& table) {
  table.ChoosePixelFormat = &LazyChoosePixelFormat;
  table.DescribePixelFormat = &LazyDescribePixelFormat;
  table.SetPixelFormat = &LazySetPixelFormat;
  table.wglGetCurrentContext = &LazyGetCurrentContext;
}

GLBinding InitialBinding() {
  GLBinding table = {};
  SetLazyEntries(table);
  return table;
}

// The lazy entries load driver 0 when no driver is loaded, then call through the table; when
// that leaves the entry unbound the call fails instead of calling nothing.
void LoadDefaultDriver() {
  if (!IsGLDriverLoaded()) {
    SelectGLDriver(0);
  }
}

int LazyChoosePixelFormat(HDC dc, const PixelFormatDescriptor* wanted) {
  LoadDefaultDriver();
  auto entry = tesGL.ChoosePixelFormat;
  // The entry is still this function when no driver was listed, because SelectGLDriver then
  // returns before it touches the table; calling it would recurse without end. After a failed load
  // it is null.
  return entry == nullptr || entry == &LazyChoosePixelFormat ? 0 : entry(dc, wanted);
}

int LazyDescribePixelFormat(HDC dc, int format, UINT bytes, PixelFormatDescriptor* out) {
  LoadDefaultDriver();
  auto entry = tesGL.DescribePixelFormat;
  return entry == nullptr || entry == &LazyDescribePixelFormat ? 0 : entry(dc, format, bytes, out);
}

BOOL LazySetPixelFormat(HDC dc, int format, const PixelFormatDescriptor* wanted) {
  LoadDefaultDriver();
  auto entry = tesGL.SetPixelFormat;
  return entry == nullptr || entry == &LazySetPixelFormat ? 0 : entry(dc, format, wanted);
}

HGLRC LazyGetCurrentContext() {
  LoadDefaultDriver();
  auto entry = tesGL.wglGetCurrentContext;
  return entry == nullptr || entry == &LazyGetCurrentContext ? nullptr : entry();
}

void SaveSystemState() {
  LoaderState& s = State();
  if (!(s.loaderFlags & GLLOADER_KEEPENV)) {
    // Saved once until restored; a second save would record the loader's own "1" as the original
    // value.
    if (!s.splashSaved) {
      const char* value = getenv(GL_SPLASH_VARIABLE);
      s.splashWasSet = value != nullptr;
      s.splashValue = value != nullptr ? value : "";
      s.splashSaved = true;
    }
    setenv(GL_SPLASH_VARIABLE, "1", 1);
  }
  if (!(s.loaderFlags & GLLOADER_KEEPREGISTRY)) {
    if (!s.settingSaved) {
      uint32_t value = 0;
      // A setting that cannot be read is remembered as 0, and the restore writes that 0.
      s.settingValue = RegistryReadDword(GL_SETTINGS_KEY, GL_SETTINGS_VALUE, &value) ? value : 0;
      s.settingSaved = true;
    }
    RegistryWriteDword(GL_SETTINGS_KEY, GL_SETTINGS_VALUE, 1);
  }
}

void RestoreSystemState() {
  LoaderState& s = State();
  // Under a keep flag the saved value is left alone, still marked as saved, so a later unload
  // without the flag can put it back.
  if (!(s.loaderFlags & GLLOADER_KEEPENV) && s.splashSaved) {
    if (s.splashWasSet) {
      setenv(GL_SPLASH_VARIABLE, s.splashValue.c_str(), 1);
    } else {
      unsetenv(GL_SPLASH_VARIABLE);
    }
    s.splashSaved = false;
  }
  if (!(s.loaderFlags & GLLOADER_KEEPREGISTRY) && s.settingSaved) {
    RegistryWriteDword(GL_SETTINGS_KEY, GL_SETTINGS_VALUE, s.settingValue);
    s.settingSaved = false;
  }
}

// Binds one name of a loaded library; a missing name marks the load failed.
template <typename F>
void BindSymbol(F& entry, void* module, const char* name, bool* failed) {
  entry = reinterpret_cast<F>(dlsym(module, name));
  // The flag is only ever set, so one missing name fails the load whatever is found after it; the
  // caller starts it at false.
  if (entry == nullptr) {
    *failed = true;
  }
}

// Only the GL names are looked up in the library. The window-system and pixel-format entries come
// from wgl_layer, so a driver need not export them.
void BindDriver(void* module, bool* failed) {
#define TES_BIND_GL(name) BindSymbol(tesGL.name, module, #name, failed);
  TES_GL_FUNCTIONS(TES_BIND_GL)
#undef TES_BIND_GL
#define TES_BIND_LAYER(name) tesGL.name = &wgl_layer::name;
  TES_WGL_FUNCTIONS(TES_BIND_LAYER)
  TES_PIXELFORMAT_FUNCTIONS(TES_BIND_LAYER)
#undef TES_BIND_LAYER
}

void BindGlu(void* module, bool* failed) {
#define TES_BIND_GLU(name) BindSymbol(tesGL.name, module, #name, failed);
  TES_GLU_FUNCTIONS(TES_BIND_GLU)
#undef TES_BIND_GLU
}

void* OpenLibrary(const char* path) {
  // RTLD_NOW makes an unresolved function fail here, not at its first call. RTLD_NODELETE keeps
  // the library mapped after dlclose, so its code addresses stay valid and a reload finds its
  // static data as it was left.
  return dlopen(path, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
}

}  // namespace

GLBinding tesGL = InitialBinding();
GLExtensionBinding tesGLExt = {};

int GetGLLoaderFlags() {
  return State().loaderFlags;
}

int SetGLLoaderFlags(int flags) {
  int old = State().loaderFlags;
  // Stored before the unload, which reads the new flags to choose between trap and null entries
  // and to decide which settings it restores.
  State().loaderFlags = flags;
  if (flags & GLLOADER_TRAP) {
    UnloadGLDriver();
  }
  return old;
}

int EnumGLDrivers() {
  LoaderState& s = State();
  s.driverCount = 0;
  std::string directory = SystemDirectory();
  if (directory.empty()) {
    return 0;
  }
  for (int row = 0; row < s.knownCount && s.driverCount < GL_MAX_DRIVERS; ++row) {
    const KnownGLDriver& known = s.known[row];
    // Rows need a non-null library and glu. A path that would be cut is skipped, as it could name
    // another file.
    if (directory.size() + strlen(known.library) >= GL_DRIVER_PATH_MAX ||
        directory.size() + strlen(known.glu) >= GL_DRIVER_PATH_MAX) {
      continue;
    }
    std::string library = directory + known.library;
    std::string glu = directory + known.glu;
    GLDriver& driver = s.drivers[s.driverCount];
    // On failure the slot is not written and the count stays, so the next row found reuses it and
    // the list has no gaps.
    if (ReadGLDriverInfo(library.c_str(), glu.c_str(), &driver) != 0) {
      continue;
    }
    driver.flags &= ~GLDRV_UNLISTED;
    driver.flags |= known.flags;
    if (known.description != nullptr) {
      snprintf(driver.description, sizeof(driver.description), "%s", known.description);
    }
    ++s.driverCount;
  }
  return s.driverCount;
}

int GetGLDriverInfo(int n, GLDriver* out) {
  LoaderState& s = State();
  if (s.driverCount == 0) {
    EnumGLDrivers();
  }
  if (out == nullptr || n < 0 || n >= s.driverCount) {
    return 4;
  }
  *out = s.drivers[n];
  return 0;
}

int ReadGLDriverInfo(const char* library, const char* glu, GLDriver* out) {
  if (library == nullptr || out == nullptr) {
    return 4;
  }
  // Built in a local copy, so out is left untouched on every failure.
  GLDriver info = {};
  if (!ReadFileTime(library, &info.library)) {
    return 4;
  }
  info.flags = GLDRV_UNLISTED;
  // Linux libraries carry no version resource.
  bool haveGlu = glu != nullptr && glu[0] != '\0' && !(State().loaderFlags & GLLOADER_NOGLU) &&
                 ReadFileTime(glu, &info.glu);
  if (haveGlu) {
    info.flags |= GLDRV_GLU_NOVERSION;
    // A GLU path that does not fit counts as no GLU; the library itself is still reported.
    haveGlu = FullPath(glu, info.glu.path);
  }
  if (!haveGlu) {
    info.glu.path[0] = '\0';
    info.flags |= GLDRV_GLU_NOVERSION | GLDRV_NOGLU;
  }
  snprintf(info.description, sizeof(info.description), "Unknown");
  info.flags |= GLDRV_NOVERSION;
  if (!FullPath(library, info.library.path)) {
    return 4;
  }
  std::string directory = SystemDirectory();
  std::string folder = FolderOf(info.library.path);
  if (!directory.empty() && strcasecmp(folder.c_str(), directory.c_str()) == 0) {
    info.flags |= GLDRV_INSYSTEMDIR;
  }
  if (!directory.empty() &&
      strcasecmp(info.library.path, (directory + GL_SYSTEM_LIBRARY).c_str()) == 0) {
    info.flags |= GLDRV_SYSTEMGL;
  }
  // A GLU library from another folder is dropped, by the same rule LoadGLDriver applies. The
  // comparison ignores case.
  if (!(State().loaderFlags & GLLOADER_ANYFOLDER) &&
      strcasecmp(FolderOf(info.glu.path).c_str(), folder.c_str()) != 0) {
    info.glu.path[0] = '\0';
    info.flags |= GLDRV_GLU_NOVERSION | GLDRV_NOGLU;
  }
  *out = info;
  return 0;
}

int SelectGLDriver(int n) {
  LoaderState& s = State();
  if (s.driverCount == 0) {
    EnumGLDrivers();
  }
  if (n < 0 || n >= s.driverCount) {
    return 4;
  }
  // Copies: the load unloads first, which must not change the names it loads.
  GLDriver driver = s.drivers[n];
  int result = LoadGLDriver(driver.library.path, driver.glu.path);
  if (result == 0) {
    // Set only after the load, because the unload inside it resets the index to -1.
    s.currentDriver = n;
  }
  return result;
}

int LoadGLDriver(const char* library, const char* glu) {
  // Copied before the unload, which empties currentLibrary and currentGlu, in case an argument
  // points at them.
  std::string libraryName = library != nullptr ? library : "";
  std::string gluName = glu != nullptr ? glu : "";
  UnloadGLDriver();
  LoaderState& s = State();
  // Must come after the unload, which restores the old settings, and before dlopen, so that the
  // library's start-up code already sees the new ones.
  SaveSystemState();
  bool haveLibrary = library != nullptr && !libraryName.empty();
  // Paths in two folders, such as "/a/libGL.so.1" with "/b/libGLU.so.1", make the load return 1;
  // the library is not loaded without its GLU. GLLOADER_ANYFOLDER lifts this.
  if (!(s.loaderFlags & GLLOADER_ANYFOLDER) && !gluName.empty()) {
    char libraryPath[GL_DRIVER_PATH_MAX];
    char gluPath[GL_DRIVER_PATH_MAX];
    if (!haveLibrary || !FullPath(libraryName.c_str(), libraryPath) ||
        !FullPath(gluName.c_str(), gluPath) ||
        strcasecmp(FolderOf(libraryPath).c_str(), FolderOf(gluPath).c_str()) != 0) {
      haveLibrary = false;
      gluName.clear();
    }
  }
  if (!haveLibrary || (s.glModule = OpenLibrary(libraryName.c_str())) == nullptr) {
    return 1;
  }
  bool failed = false;
  BindDriver(s.glModule, &failed);
  CopyPath(s.currentLibrary, libraryName.c_str());
  // The GLU entries then stay as the unload left them, null or trapping, and the load still
  // succeeds.
  if ((s.loaderFlags & GLLOADER_NOGLU) || gluName.empty()) {
    s.currentGlu[0] = '\0';
  } else if ((s.gluModule = OpenLibrary(gluName.c_str())) == nullptr) {
    failed = true;
  } else {
    BindGlu(s.gluModule, &failed);
    CopyPath(s.currentGlu, gluName.c_str());
  }
  if (failed) {
    UnloadGLDriver();
    return 2;
  }
  // The layer takes the driver's functions from the table, so it needs the finished binding. The
  // hook runs last and may replace what the layer installed.
  InstallGLLayer(&tesGL);
  if (s.boundHook != nullptr) {
    s.boundHook(&tesGL);
  }
  return 0;
}

// Works with nothing loaded as well: the handles are checked, and the table is cleared either way.
void UnloadGLDriver() {
  LoaderState& s = State();
  if (s.glModule != nullptr) {
    dlclose(s.glModule);
    s.glModule = nullptr;
  }
  if (s.gluModule != nullptr) {
    dlclose(s.gluModule);
    s.gluModule = nullptr;
  }
  RestoreSystemState();
  bool trap = (s.loaderFlags & GLLOADER_TRAP) != 0;
#define TES_CLEAR_ENTRY(name) SetEntry(tesGL.name, trap);
  TES_GL_FUNCTIONS(TES_CLEAR_ENTRY)
  TES_WGL_FUNCTIONS(TES_CLEAR_ENTRY)
  TES_PIXELFORMAT_FUNCTIONS(TES_CLEAR_ENTRY)
  TES_GLU_FUNCTIONS(TES_CLEAR_ENTRY)
#undef TES_CLEAR_ENTRY
#define TES_CLEAR_EXTENSION(type, name) SetEntry(tesGLExt.name, trap);
  TES_GL_EXTENSION_FUNCTIONS(TES_CLEAR_EXTENSION)
#undef TES_CLEAR_EXTENSION
  RemoveGLLayer();
  s.currentLibrary[0] = '\0';
  s.currentGlu[0] = '\0';
  s.currentDriver = -1;
}

bool IsGLDriverLoaded() {
  return State().glModule != nullptr;
}

int GetCurrentGLDriverInfo(GLDriver* out) {
  LoaderState& s = State();
  if (out == nullptr || !IsGLDriverLoaded()) {
    return 3;
  }
  if (s.currentDriver >= 0) {
    *out = s.drivers[s.currentDriver];
    return 0;
  }
  // A driver loaded by path is read from disk again, so it is reported as unlisted with the
  // description "Unknown"; if its file has since gone, the result is 4.
  return ReadGLDriverInfo(s.currentLibrary, s.currentGlu, out);
}

uint32_t GetCurrentGLDriverFlags() {
  GLDriver info;
  // The fallback is GLDRV_UNLISTED, GLDRV_GLU_NOVERSION, GLDRV_NOGLU and GLDRV_NOVERSION together:
  // 0x80000000 + 0x40 + 0x20 + 0x10.
  return GetCurrentGLDriverInfo(&info) == 0 ? info.flags : 0x80000070u;
}

void SetGLSystemDirectory(const char* directory) {
  State().systemDirectory = directory != nullptr ? directory : TES_GL_SYSTEM_DIR;
  // Drops the list only; a loaded driver stays loaded.
  State().driverCount = 0;
}

void SetKnownGLDrivers(const KnownGLDriver* rows, int count) {
  LoaderState& s = State();
  if (rows == nullptr) {
    rows = kDefaultDrivers;
    count = GL_MAX_DRIVERS;
  }
  // Clamped to the array: 5 becomes 3 and -1 becomes 0, which leaves no drivers to list.
  s.knownCount = count < 0 ? 0 : (count > GL_MAX_DRIVERS ? GL_MAX_DRIVERS : count);
  for (int i = 0; i < s.knownCount; ++i) {
    // Copies the pointers, not the text, so the caller's strings must outlive their use here.
    s.known[i] = rows[i];
  }
  s.driverCount = 0;
}

void SetGLDriverBoundHook(GLDriverBoundHook hook) {
  // Takes effect at the next load; it is not called for a driver already loaded.
  State().boundHook = hook;
}
