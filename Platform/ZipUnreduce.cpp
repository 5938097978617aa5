// Methods 2 to 5: a probabilistic stage (a follower set of up to 32 bytes per previous byte)
// over a run-length stage in which 144 (DLE) escapes a copy from up to 4 KiB back.
#include "Platform/ZipBitReader.h"
#include "Platform/ZipMethods.h"

namespace {

const int kMaxFollowers = 32;
const uint8_t kDle = 144;

struct FollowerSets {
  uint8_t count[256];
  uint8_t byte[256][kMaxFollowers];
};

// Bits that index a follower set of n bytes.
int IndexBits(int n) {
  int bits = 1;
  while ((1 << bits) < n) ++bits;
  return bits;
}

bool ReadFollowerSets(ZipBitReader& bits, FollowerSets& sets) {
  for (int j = 255; j >= 0; --j) {
    uint32_t n;
    if (!bits.Read(6, n) || n > kMaxFollowers) return false;
    sets.count[j] = static_cast<uint8_t>(n);
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t c;
      if (!bits.Read(8, c)) return false;
      sets.byte[j][i] = static_cast<uint8_t>(c);
    }
  }
  return true;
}

// The probabilistic stage: the next byte of the run-length stream.
bool NextByte(ZipBitReader& bits, const FollowerSets& sets, uint8_t& last) {
  const int n = sets.count[last];
  uint32_t value;
  if (n == 0) {
    if (!bits.Read(8, value)) return false;
  } else {
    uint32_t literal;
    if (!bits.Read(1, literal)) return false;
    if (literal) {
      if (!bits.Read(8, value)) return false;
    } else {
      uint32_t index;
      if (!bits.Read(IndexBits(n), index) || index >= static_cast<uint32_t>(n)) return false;
      value = sets.byte[last][index];
    }
  }
  last = static_cast<uint8_t>(value);
  return true;
}

}  // namespace

bool Unreduce(int factor, const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  if (factor < 1 || factor > 4) return false;
  ZipBitReader bits(in, inSize);
  FollowerSets sets;
  if (!ReadFollowerSets(bits, sets)) return false;
  const uint32_t lengthMask = 0xFFu >> factor;
  uint8_t last = 0;
  size_t written = 0;
  while (written < outSize) {
    if (!NextByte(bits, sets, last)) return false;
    if (last != kDle) {
      out[written++] = last;
      continue;
    }
    if (!NextByte(bits, sets, last)) return false;
    const uint32_t v = last;
    if (v == 0) {
      out[written++] = kDle;
      continue;
    }
    size_t length = v & lengthMask;
    if (length == lengthMask) {
      if (!NextByte(bits, sets, last)) return false;
      length += last;
    }
    if (!NextByte(bits, sets, last)) return false;
    const size_t distance = ((v >> (8 - factor)) << 8) + last + 1;
    length += 3;
    if (length > outSize - written) return false;
    // Bytes before the start of the output count as zeros.
    for (size_t i = 0; i < length; ++i, ++written)
      out[written] = written >= distance ? out[written - distance] : 0;
  }
  return true;
}
