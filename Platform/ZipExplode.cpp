// Method 6: a sliding window of 4 or 8 KiB (flag bit 1) whose literals, lengths and distances
// are coded with two or three Shannon-Fano trees (flag bit 2) stored at the start of the data.
#include <algorithm>
#include <cstring>

#include "Platform/ZipBitReader.h"
#include "Platform/ZipMethods.h"

namespace {

const int kMaxCodeLength = 16;

// A Shannon-Fano code: per bit length the first code and the symbols in code order.
class ShannonFanoTree {
 public:
  // Reads the tree of symbolCount symbols from the bytes at data[pos]; false when they are
  // cut or do not describe exactly symbolCount lengths of a valid code.
  bool Read(const uint8_t* data, size_t size, size_t& pos, int symbolCount) {
    if (pos >= size) return false;
    const size_t byteCount = static_cast<size_t>(data[pos++]) + 1;
    if (size - pos < byteCount) return false;
    uint8_t lengths[256];
    int filled = 0;
    for (size_t i = 0; i < byteCount; ++i) {
      const int count = (data[pos] >> 4) + 1;
      const uint8_t length = static_cast<uint8_t>((data[pos] & 15) + 1);
      ++pos;
      if (filled + count > symbolCount) return false;
      for (int k = 0; k < count; ++k) lengths[filled++] = length;
    }
    return filled == symbolCount && Build(lengths, symbolCount);
  }

  // Decodes one symbol, reading its code most significant bit first.
  bool Decode(ZipBitReader& bits, int& symbol) const {
    uint32_t code = 0;
    for (int length = 1; length <= kMaxCodeLength; ++length) {
      uint32_t bit;
      if (!bits.Read(1, bit)) return false;
      code = (code << 1) | bit;
      const uint32_t first = first_[length];
      if (code >= first && code - first < count_[length]) {
        symbol = symbols_[offset_[length] + (code - first)];
        return true;
      }
    }
    return false;
  }

 private:
  // Codes go from the longest length to the shortest, each one more than the last at its
  // length; within a length the later symbol takes the smaller code.
  bool Build(const uint8_t* lengths, int symbolCount) {
    int order[256];
    for (int i = 0; i < symbolCount; ++i) order[i] = i;
    std::stable_sort(order, order + symbolCount, [&](int a, int b) { return lengths[a] < lengths[b]; });
    memset(count_, 0, sizeof count_);
    for (int i = 0; i < symbolCount; ++i) ++count_[lengths[i]];
    uint32_t code = 0;  // in units of 2^-16
    int index = 0;
    for (int length = kMaxCodeLength; length >= 1; --length) {
      if (count_[length] == 0) continue;
      if (code & ((1u << (16 - length)) - 1)) return false;  // would not be prefix-free
      first_[length] = code >> (16 - length);
      offset_[length] = index;
      code += count_[length] << (16 - length);
      if (code > 0x10000) return false;
      index += count_[length];
    }
    // Symbols of each length in ascending code order: reverse of the sorted order.
    int next[kMaxCodeLength + 1];
    memcpy(next, offset_, sizeof next);
    for (int i = symbolCount - 1; i >= 0; --i) {
      const int symbol = order[i];
      symbols_[next[lengths[symbol]]++] = static_cast<uint8_t>(symbol);
    }
    return true;
  }

  uint32_t first_[kMaxCodeLength + 1] = {};
  uint32_t count_[kMaxCodeLength + 1] = {};
  int offset_[kMaxCodeLength + 1] = {};
  uint8_t symbols_[256] = {};
};

}  // namespace

bool Explode(unsigned flags, const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  const bool bigWindow = (flags & 2) != 0;
  const bool literalTree = (flags & 4) != 0;
  size_t pos = 0;
  ShannonFanoTree literals, lengths, distances;
  if (literalTree && !literals.Read(in, inSize, pos, 256)) return false;
  if (!lengths.Read(in, inSize, pos, 64) || !distances.Read(in, inSize, pos, 64)) return false;

  ZipBitReader bits(in + pos, inSize - pos);
  const int lowDistanceBits = bigWindow ? 7 : 6;
  const size_t minLength = literalTree ? 3 : 2;
  size_t written = 0;
  while (written < outSize) {
    uint32_t isLiteral;
    if (!bits.Read(1, isLiteral)) return false;
    if (isLiteral) {
      uint32_t value;
      int symbol;
      if (literalTree) {
        if (!literals.Decode(bits, symbol)) return false;
        value = static_cast<uint32_t>(symbol);
      } else if (!bits.Read(8, value)) {
        return false;
      }
      out[written++] = static_cast<uint8_t>(value);
      continue;
    }
    uint32_t low;
    int high, lengthCode;
    if (!bits.Read(lowDistanceBits, low) || !distances.Decode(bits, high) || !lengths.Decode(bits, lengthCode))
      return false;
    const size_t distance = ((static_cast<size_t>(high) << lowDistanceBits) | low) + 1;
    size_t length = static_cast<size_t>(lengthCode) + minLength;
    if (lengthCode == 63) {
      uint32_t extra;
      if (!bits.Read(8, extra)) return false;
      length += extra;
    }
    if (length > outSize - written) return false;
    // Bytes before the start of the output count as zeros.
    for (size_t i = 0; i < length; ++i, ++written)
      out[written] = written >= distance ? out[written - distance] : 0;
  }
  return true;
}
