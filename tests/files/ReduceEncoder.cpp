/*
 * Turns literals and copies into compressed data in two stages. Literal and Copy append to one
 * run-length byte stream in call order; Encode then writes all the follower sets and packs that
 * stream against them. Encode changes nothing, so sets may be given before or after the stream
 * calls, as long as they come before Encode.
 */
#include "tests/files/ReduceEncoder.h"

namespace {

class BitWriter {
 public:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
      if (filled_ == 0) bytes.push_back(0);
      if ((value >> i) & 1) bytes.back() |= static_cast<uint8_t>(1 << filled_);
      filled_ = (filled_ + 1) & 7;
    }
  }
  std::vector<uint8_t> bytes;

 private:
  int filled_ = 0;
};

int IndexBits(size_t n) {
  int bits = 1;
  while ((size_t{1} << bits) < n) ++bits;
  return bits;
}

}  // namespace

void ReduceEncoder::SetFollowers(uint8_t previous, const std::string& bytes) { followers_[previous] = bytes; }

void ReduceEncoder::Literal(const std::string& text) {
  for (char c : text) {
    const uint8_t b = static_cast<uint8_t>(c);
    stream_.push_back(b);
    // 144 opens a copy, so one meant as data is followed by a zero code byte.
    if (b == 144) stream_.push_back(0);
  }
}

void ReduceEncoder::Copy(size_t distance, size_t length) {
  const uint32_t mask = 0xFFu >> factor_;
  const uint32_t extra = static_cast<uint32_t>(length - 3);
  const uint32_t low = extra < mask ? extra : mask;
  const uint32_t high = static_cast<uint32_t>((distance - 1) >> 8);
  stream_.push_back(144);
  // With factor 2, distance 300 and length 10 the mask is 63: high is 1, low is 7, and the stream
  // gets 144, 71, 43.
  stream_.push_back(static_cast<uint8_t>((high << (8 - factor_)) | low));
  // The extra byte follows whenever the low bits are full, even if it is 0.
  if (low == mask) stream_.push_back(static_cast<uint8_t>(extra - mask));
  stream_.push_back(static_cast<uint8_t>((distance - 1) & 0xFF));
}

std::vector<uint8_t> ReduceEncoder::Encode() const {
  BitWriter bits;
  for (int j = 255; j >= 0; --j) {
    bits.Put(static_cast<uint32_t>(followers_[j].size()), 6);
    for (char c : followers_[j]) bits.Put(static_cast<uint8_t>(c), 8);
  }
  // The first byte has no predecessor and is coded under the set of byte 0.
  uint8_t last = 0;
  for (uint8_t b : stream_) {
    const std::string& set = followers_[last];
    if (set.empty()) {
      bits.Put(b, 8);
    } else {
      const size_t index = set.find(static_cast<char>(b));
      if (index == std::string::npos) {
        bits.Put(1, 1);
        bits.Put(b, 8);
      } else {
        bits.Put(0, 1);
        // A set of one still spends an index bit, and a set of three spends two.
        bits.Put(static_cast<uint32_t>(index), IndexBits(set.size()));
      }
    }
    last = b;
  }
  return bits.bytes;
}
