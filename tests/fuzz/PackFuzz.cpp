// Pack reading under libFuzzer: the input is read as a pack and every entry it lists is
// extracted; the same bytes are also fed to one ZIP method decoder directly.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "Common/Report.h"
#include "Kernel/source/Pack.h"
#include "Platform/ZipMethods.h"

void ReportError(const char*, ...) {}

namespace {

void ReadAsPack(std::vector<uint8_t>& bytes) {
  FILE* fp = fmemopen(bytes.data(), bytes.size(), "rb");
  if (fp == nullptr) return;
  if (Pack* pack = ReadPack(fp, "fuzz.zan", "fuzz.zan")) {
    for (int i = 0; i < pack->count; ++i) {
      if (fseek(fp, static_cast<long>(pack->entries[i].localHeaderOffset), SEEK_SET) == 0)
        free(ExtractPackEntry(fp));
    }
    FreePack(pack);
  }
  fclose(fp);
}

// First byte the method, second the flags, the next two the output size, then the data.
void DecodeDirectly(const std::vector<uint8_t>& bytes) {
  if (bytes.size() < 4) return;
  const int method = bytes[0] % 9;
  const size_t outSize = bytes[2] | (bytes[3] << 8);
  std::vector<uint8_t> out(outSize);
  UnzipMember(method, bytes[1], bytes.data() + 4, bytes.size() - 4, out.data(), out.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  if (!bytes.empty()) ReadAsPack(bytes);
  DecodeDirectly(bytes);
  return 0;
}
