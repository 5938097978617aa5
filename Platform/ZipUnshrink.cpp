// Method 1: dynamic LZW with codes of 9 to 13 bits. Code 256 escapes a control code: 1 widens
// the codes by one bit, 2 frees every leaf of the string tree, whose codes are then reused
// lowest first.
#include <vector>

#include "Platform/ZipBitReader.h"
#include "Platform/ZipMethods.h"

namespace {

const int kMinCodeSize = 9;
const int kMaxCodeSize = 13;
const int kTableSize = 1 << kMaxCodeSize;
const int kControlCode = 256;
const int kFirstFreeCode = 257;
const int kNoPrefix = -1;

class ShrinkTable {
 public:
  ShrinkTable() : prefix_(kTableSize, kNoPrefix), suffix_(kTableSize, 0), used_(kTableSize, false) {
    for (int code = 0; code < 256; ++code) {
      suffix_[code] = static_cast<uint8_t>(code);
      used_[code] = true;
    }
  }

  bool IsUsed(int code) const { return used_[code]; }

  // Adds prefix + c at the lowest free code; -1 when the table is full.
  int Add(int prefix, uint8_t c) {
    while (next_ < kTableSize && used_[next_]) ++next_;
    if (next_ >= kTableSize) return -1;
    prefix_[next_] = prefix;
    suffix_[next_] = c;
    used_[next_] = true;
    return next_++;
  }

  void PartialClear() {
    std::vector<bool> isParent(kTableSize, false);
    for (int code = kFirstFreeCode; code < kTableSize; ++code) {
      if (used_[code] && prefix_[code] != kNoPrefix) isParent[prefix_[code]] = true;
    }
    for (int code = kFirstFreeCode; code < kTableSize; ++code) {
      if (!isParent[code]) {
        used_[code] = false;
        prefix_[code] = kNoPrefix;
      }
    }
    next_ = kFirstFreeCode;
  }

  // Writes the string of code into stack back to front; its length, or 0 when the chain is
  // longer than the table (a loop in damaged data).
  int Expand(int code, uint8_t* stack) const {
    int length = 0;
    for (int entry = code; entry != kNoPrefix; entry = prefix_[entry]) {
      if (length == kTableSize) return 0;
      stack[kTableSize - 1 - length++] = suffix_[entry];
    }
    return length;
  }

 private:
  std::vector<int> prefix_;
  std::vector<uint8_t> suffix_;
  std::vector<bool> used_;
  int next_ = kFirstFreeCode;
};

}  // namespace

bool Unshrink(const uint8_t* in, size_t inSize, uint8_t* out, size_t outSize) {
  ZipBitReader bits(in, inSize);
  ShrinkTable table;
  std::vector<uint8_t> stack(kTableSize);
  int codeSize = kMinCodeSize;
  int previous = kNoPrefix;
  uint8_t previousFirst = 0;
  size_t written = 0;
  while (written < outSize) {
    uint32_t code;
    if (!bits.Read(codeSize, code)) return false;
    if (code == kControlCode) {
      uint32_t control;
      if (!bits.Read(codeSize, control)) return false;
      if (control == 1 && codeSize < kMaxCodeSize) {
        ++codeSize;
      } else if (control == 2) {
        table.PartialClear();
      } else {
        return false;
      }
      continue;
    }
    int effective = static_cast<int>(code);
    bool added = false;
    if (!table.IsUsed(effective)) {
      // A code defined by this very step: the previous string and its own first byte.
      if (previous == kNoPrefix) return false;
      effective = table.Add(previous, previousFirst);
      if (effective < 0) return false;
      added = true;
    }
    const int length = table.Expand(effective, stack.data());
    if (length == 0 || length > static_cast<int>(outSize - written)) return false;
    const uint8_t* text = stack.data() + kTableSize - length;
    if (previous != kNoPrefix && !added) table.Add(previous, text[0]);
    for (int i = 0; i < length; ++i) out[written++] = text[i];
    previous = effective;
    previousFirst = text[0];
  }
  return true;
}
