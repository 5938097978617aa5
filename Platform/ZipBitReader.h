#pragma once

#include <cstddef>
#include <cstdint>

// Reads bits from a bounded buffer, least significant bit of each byte first, as the older
// ZIP methods store them.
class ZipBitReader {
 public:
  ZipBitReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Reads count bits (0 to 24) into value, the first bit read in bit 0; false when the data
  // has fewer bits left.
  bool Read(int count, uint32_t& value) {
    while (filled_ < count) {
      if (pos_ >= size_) return false;
      buffer_ |= static_cast<uint32_t>(data_[pos_++]) << filled_;
      filled_ += 8;
    }
    value = count == 0 ? 0 : buffer_ & ((1u << count) - 1);
    buffer_ = count == 32 ? 0 : buffer_ >> count;
    filled_ -= count;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  uint32_t buffer_ = 0;
  int filled_ = 0;
};
