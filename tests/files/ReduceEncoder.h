#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Builds data of the reduce methods (2 to 5) by hand: first the run-length stream (literal
// bytes, the escape 144 and copies), then its bits under a chosen set of follower sets.
class ReduceEncoder {
 public:
  explicit ReduceEncoder(int factor) : factor_(factor), followers_(256) {}

  // Follower set of the byte that precedes: at most 32 bytes.
  void SetFollowers(uint8_t previous, const std::string& bytes);

  void Literal(const std::string& text);
  // A copy of length bytes (3 up to the factor's limit) from distance bytes back. A copy of 3
  // bytes from at most 256 back cannot be written: its code byte would read as a literal 144.
  void Copy(size_t distance, size_t length);

  std::vector<uint8_t> Encode() const;

 private:
  int factor_;
  std::vector<std::string> followers_;
  std::vector<uint8_t> stream_;
};
