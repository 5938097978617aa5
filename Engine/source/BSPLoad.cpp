#include <string>

#include "Common/ByteReader.h"
#include "Common/Report.h"
#include "Common/TesIFileSystem.h"
#include "Engine/source/BSP.h"
#include "Kernel/source/Kernel.h"

namespace {

constexpr uint32_t kBspId = 0x5053425A;  // "ZBSP"
constexpr int32_t kBspVersion = 2;

// Why the header is refused, or null for a header of the right id and version.
const char* CheckHeader(const FileData* file) {
  ByteReader reader(file->data, file->size);
  uint32_t id = 0;
  int32_t version = 0;
  if (!reader.ReadU32(id) || id != kBspId) return "Bad id";
  if (!reader.ReadS32(version) || version != kBspVersion) return "Bad version";
  return nullptr;
}

}  // namespace

BSP world;

BSP::BSP() : loaded(false), initialised(false), shaderChanges(0) {}

BSP::~BSP() { Free(); }

bool BSP::Load(const char* name) {
  Free();
  if (name == nullptr) name = "";
  const std::string path = std::string("maps/") + name + ".bsp";
  FileData* file = fsys->OpenFile(path.c_str(), true);
  if (file == nullptr) {
    ReportError("*** %s is not a valid map name\n", name);
    return false;
  }
  const char* refused = CheckHeader(file);
  if (refused != nullptr) {
    ReportError("*** %s is not a valid map. (%s)\n", name, refused);
  } else {
    ReportError("*** %s: map contents cannot be read by this build\n", name);
  }
  fsys->CloseFile(file);
  return false;
}

void BSP::InitWorld() {
  if (!loaded) return;
  initialised = true;
}

void BSP::Free() {
  if (!loaded) return;
  entities.Clear();
  shaderChanges = 0;
  initialised = false;
  loaded = false;
}
