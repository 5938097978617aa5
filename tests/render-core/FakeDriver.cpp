// A stand-in driver library for the loader's tests: exports a stub of every name of one of the
// binding lists (FAKE_GL_LIST). A variant leaves a name out by defining it as another name.
#include "Lumora/source/GLNames.h"

#define FAKE_GL_STUB(name) \
  extern "C" __attribute__((visibility("default"))) long name() { return 0; }

FAKE_GL_LIST(FAKE_GL_STUB)
