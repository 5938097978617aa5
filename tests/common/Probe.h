#pragma once

class Variable;

// What the probe library hands to the program that loads it.
class TesIProbe {
 public:
  // The library's own buffer behind GetDllError.
  virtual const char* DllErrorBuffer() = 0;
  // A variable the library declares as a global.
  virtual Variable* DeclaredVariable() = 0;
  // A variable built by the library's code on its heap; the caller deletes it.
  virtual Variable* NewVariable(const char* name, const char* value) = 0;
  // Calls of CreateProbe seen by this load of the library.
  virtual int CreateCount() = 0;
  // Times this load of the library built its static objects.
  virtual int StaticConstructions() = 0;

 protected:
  ~TesIProbe() = default;
};

typedef TesIProbe* (*CreateProbeFunc)();
typedef void (*DeleteProbeFunc)(TesIProbe* probe);
