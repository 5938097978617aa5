#pragma once

#include <cstdint>

struct GLBinding;

// Chooses among the known OpenGL driver libraries of the system directory, loads one with its
// GLU library and binds every entry point of the binding table by name (GLBinding.h).

enum { GL_DRIVER_PATH_MAX = 260, GL_DRIVER_DESCRIPTION_MAX = 256, GL_MAX_DRIVERS = 3 };

struct GLDriverFile {
  uint32_t writeTimeHigh;
  uint32_t writeTimeLow;
  uint32_t versionMS;
  uint32_t versionLS;
  char path[GL_DRIVER_PATH_MAX];
};

struct GLDriver {
  uint32_t flags;
  char description[GL_DRIVER_DESCRIPTION_MAX];
  GLDriverFile library;
  GLDriverFile glu;
};

enum GLDriverFlags : uint32_t {
  GLDRV_UNLISTED = 0x80000000u,
  GLDRV_SOFTWARE = 0x80,
  GLDRV_GLU_NOVERSION = 0x40,
  GLDRV_NOGLU = 0x20,
  GLDRV_NOVERSION = 0x10,
  GLDRV_INSYSTEMDIR = 0x08,
  GLDRV_SYSTEMGL = 0x04,
};

enum GLLoaderFlags {
  GLLOADER_NOGLU = 0x01,
  GLLOADER_ANYFOLDER = 0x02,
  GLLOADER_KEEPENV = 0x10,
  GLLOADER_KEEPREGISTRY = 0x20,
  GLLOADER_TRAP = 0x40,
};

// One row of the known drivers: file names with a leading "/", appended to the system directory.
struct KnownGLDriver {
  uint32_t flags;
  const char* library;
  const char* glu;
  const char* description;
};

// The system's OpenGL library, row 0 of the known drivers.
#define GL_SYSTEM_LIBRARY "/libGL.so.1"
#define GL_SYSTEM_GLU "/libGLU.so.1"
// The software driver's library, row 2.
#define GL_SOFTWARE_LIBRARY "/opengl.so"

// Where the loader writes its settings before a driver loads.
#define GL_SETTINGS_KEY "Software\\Silicon Graphics\\OpenGL"
#define GL_SETTINGS_VALUE "OverrideDispatch"
#define GL_SPLASH_VARIABLE "FX_GLIDE_NO_SPLASH"

int GetGLLoaderFlags();
// Returns the old flags; with GLLOADER_TRAP the driver is unloaded at once.
int SetGLLoaderFlags(int flags);
int EnumGLDrivers();
// 4 when out is null or n is not a listed driver, else 0.
int GetGLDriverInfo(int n, GLDriver* out);
// 4 when the library is missing, else 0.
int ReadGLDriverInfo(const char* library, const char* glu, GLDriver* out);
// 4 when n is not a listed driver, else the result of LoadGLDriver.
int SelectGLDriver(int n);
// 0 loaded, 1 nothing loaded, 2 a library or an entry point was missing (all unloaded again).
int LoadGLDriver(const char* library, const char* glu);
void UnloadGLDriver();
bool IsGLDriverLoaded();
// 3 when out is null or nothing is loaded, else 0.
int GetCurrentGLDriverInfo(GLDriver* out);
// 0x80000070 when there is no current driver.
uint32_t GetCurrentGLDriverFlags();

// The folder the known drivers are looked up in: a build default; tests point it elsewhere.
// Null restores the default.
void SetGLSystemDirectory(const char* directory);

// Called with the table after every successful load (tests put their own window-system and
// driver stand-ins into it); null for none.
typedef void (*GLDriverBoundHook)(GLBinding* table);
void SetGLDriverBoundHook(GLDriverBoundHook hook);

// The known drivers (at most GL_MAX_DRIVERS rows); null restores the built-in rows.
void SetKnownGLDrivers(const KnownGLDriver* rows, int count);
