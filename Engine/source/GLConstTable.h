#pragma once

#include <cstdint>

// The OpenGL enumerants that material scripts may name, with their OpenGL 1.1 values.
struct GLConst {
  const char* name;
  int32_t value;
};

enum { GL_CONST_COUNT = 55 };

// Ordered by the names compared without regard to case, for the binary search.
extern const GLConst GLConstTable[GL_CONST_COUNT];

// The value of the named enumerant (compared without regard to case); 0, the value of
// "GL_ZERO", for a name the table does not hold.
int LookupGLConst(const char* name);
