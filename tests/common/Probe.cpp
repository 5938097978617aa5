#include "tests/common/Probe.h"

#include "Common/Dll.h"
#include "Common/Variable.h"

// A static inside an inline function of external linkage: the kind g++ marks as unique
// across the process, which keeps a library loaded after dlclose, unless told otherwise.
inline int& CreateCalls() {
  static int calls = 0;
  return calls;
}

namespace {

int constructions = 0;

struct Counted {
  Counted() { ++constructions; }
};
Counted counted;

Variable declared("probe_declared", 5, 0, true);

class Probe final : public TesIProbe {
 public:
  const char* DllErrorBuffer() override { return GetDllError(); }
  Variable* DeclaredVariable() override { return &declared; }
  Variable* NewVariable(const char* name, const char* value) override {
    return new Variable(name, value, 0, false);
  }
  int CreateCount() override { return CreateCalls(); }
  int StaticConstructions() override { return constructions; }
};

}  // namespace

extern "C" __attribute__((visibility("default"))) TesIProbe* CreateProbe() {
  ++CreateCalls();
  return new Probe;
}

extern "C" __attribute__((visibility("default"))) void DeleteProbe(TesIProbe* probe) {
  delete static_cast<Probe*>(probe);
}
