#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ZipMethods.h"
#include "tests/files/ReduceEncoder.h"

namespace {

// Bits least significant first, as the older ZIP methods store them.
class Bits {
 public:
  Bits& Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) PutBit((value >> i) & 1);
    return *this;
  }
  // A Shannon-Fano code, its most significant bit first.
  Bits& Code(uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) PutBit((code >> i) & 1);
    return *this;
  }
  Bits& Bytes(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) Put(b, 8);
    return *this;
  }
  std::vector<uint8_t> bytes;

 private:
  void PutBit(uint32_t bit) {
    if (filled_ == 0) bytes.push_back(0);
    bytes.back() |= static_cast<uint8_t>(bit << filled_);
    filled_ = (filled_ + 1) & 7;
  }
  int filled_ = 0;
};

std::string Decode(int method, unsigned flags, const std::vector<uint8_t>& in, size_t size) {
  std::string out(size, '\0');
  if (!UnzipMember(method, flags, in.data(), in.size(), reinterpret_cast<uint8_t*>(&out[0]), size)) return "<fail>";
  return out;
}

std::string Decode(int method, const std::vector<uint8_t>& in, size_t size) { return Decode(method, 0, in, size); }

// Reduce: every factor, with follower sets in use, the escaped 144, long copies that read the
// extra length byte, far copies that use the distance's upper bits and copies from before the
// start, which read zeros.
TEST(ZipReduceTest, DecodesHandBuiltDataOfEveryFactor) {
  for (int factor = 1; factor <= 4; ++factor) {
    SCOPED_TRACE(factor);
    const size_t far = (size_t{1} << factor) * 256;  // the farthest copy of the factor
    std::string text;
    for (size_t i = 0; i < far; ++i) text += static_cast<char>('a' + (i * 7) % 26);
    ReduceEncoder encoder(factor);
    encoder.SetFollowers('a', "hb");
    encoder.SetFollowers('\x90', "\x90");
    encoder.Literal(text);
    encoder.Literal("\x90\x90x");
    encoder.Copy(far, 40);  // from the fourth byte of the text
    const size_t longest = (0xFFu >> factor) + 255 + 3;
    encoder.Copy(1, longest);
    std::string expected = text + "\x90\x90x" + text.substr(3, 40) + std::string(longest, text[42]);
    EXPECT_EQ(Decode(factor + 1, encoder.Encode(), expected.size()), expected);

    ReduceEncoder early(factor);
    early.Literal("ab");
    early.Copy(5, 4);
    EXPECT_EQ(Decode(factor + 1, early.Encode(), 6), std::string("ab\0\0\0a", 6));
  }
}

TEST(ZipReduceTest, RefusesDamagedData) {
  ReduceEncoder encoder(2);
  encoder.Literal("hello");
  encoder.Copy(5, 5);
  const std::vector<uint8_t> good = encoder.Encode();
  ASSERT_EQ(Decode(3, good, 10), "hellohello");
  EXPECT_EQ(Decode(3, std::vector<uint8_t>(good.begin(), good.end() - 2), 10), "<fail>");
  EXPECT_EQ(Decode(3, good, 8), "<fail>");  // the copy runs past the end
  EXPECT_EQ(Decode(3, good, 12), "<fail>");

  Bits tooMany;  // a follower set of 33 bytes
  tooMany.Put(33, 6);
  EXPECT_EQ(Decode(2, tooMany.bytes, 1), "<fail>");

  // S(0) = {x, y, z}: two index bits, and index 3 lies outside the set.
  auto withSet = [](uint32_t index) {
    Bits bits;
    for (int j = 255; j > 0; --j) bits.Put(0, 6);
    bits.Put(3, 6).Put('x', 8).Put('y', 8).Put('z', 8).Put(0, 1).Put(index, 2);
    return bits.bytes;
  };
  EXPECT_EQ(Decode(2, withSet(1), 1), "y");
  EXPECT_EQ(Decode(2, withSet(3), 1), "<fail>");
}

std::vector<uint8_t> ShrinkCodes(const std::vector<std::pair<uint32_t, int>>& codes) {
  Bits bits;
  for (const auto& [code, width] : codes) bits.Put(code, width);
  return bits.bytes;
}

TEST(ZipShrinkTest, DecodesCodesWideningAndPartialClearing) {
  struct Case {
    const char* label;
    std::vector<std::pair<uint32_t, int>> codes;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"literals_and_strings", {{'A', 9}, {'B', 9}, {257, 9}, {259, 9}}, "ABABABA"},
      {"widened", {{'A', 9}, {256, 9}, {1, 9}, {'B', 10}, {257, 10}}, "ABAB"},
      // 259 ("ABC") and 258 ("BA") are leaves and are freed, 257 ("AB") is a parent and stays.
      {"partial_clear", {{'A', 9}, {'B', 9}, {257, 9}, {'C', 9}, {256, 9}, {2, 9}, {'B', 9}, {258, 9}, {257, 9}},
       "ABABCBCBAB"},
      {"without_clear", {{'A', 9}, {'B', 9}, {257, 9}, {'C', 9}, {'B', 9}, {258, 9}, {257, 9}}, "ABABCBBAAB"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decode(1, ShrinkCodes(c.codes), c.expected.size()), c.expected) << c.label;
  }
}

TEST(ZipShrinkTest, RefusesDamagedData) {
  struct Case {
    const char* label;
    std::vector<std::pair<uint32_t, int>> codes;
    size_t size;
  };
  std::vector<std::pair<uint32_t, int>> tooWide = {{'A', 9}};
  for (int width = 9; width <= 13; ++width) {
    tooWide.push_back({256, width});
    tooWide.push_back({1, width});
  }
  const std::vector<Case> cases = {
      {"first_code_undefined", {{300, 9}, {'A', 9}}, 2},
      {"unknown_control", {{'A', 9}, {256, 9}, {3, 9}, {'B', 9}}, 2},
      {"wider_than_13_bits", tooWide, 2},
      {"cut_short", {{'A', 9}, {'B', 9}}, 3},
      {"string_past_the_end", {{'A', 9}, {'B', 9}, {257, 9}}, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(1, ShrinkCodes(c.codes), c.size), "<fail>") << c.label;
}

// Trees of 64 six-bit codes: symbol s has the code 63 - s.
std::vector<uint8_t> UniformTree() { return {3, 0xF5, 0xF5, 0xF5, 0xF5}; }

TEST(ZipExplodeTest, DecodesLiteralsAndCopies) {
  Bits bits;
  bits.Bytes(UniformTree()).Bytes(UniformTree());
  bits.Put(1, 1).Put('a', 8).Put(1, 1).Put('b', 8);
  // Copy 4 bytes from 2 back: distance code 1 (low 6 bits 1, high 0), length 4 - 2.
  bits.Put(0, 1).Put(1, 6).Code(63 - 0, 6).Code(63 - 2, 6);
  // Copy 65 + 3 bytes from 8 back, past the start: length code 63 and an extra byte.
  bits.Put(0, 1).Put(7, 6).Code(63, 6).Code(0, 6).Put(3, 8);
  std::string out = Decode(6, 0, bits.bytes, 6 + 68);
  ASSERT_NE(out, "<fail>");
  EXPECT_EQ(out.substr(0, 6), "ababab");
  for (size_t i = 6; i < out.size(); ++i) EXPECT_EQ(out[i], i < 8 ? '\0' : out[i - 8]) << i;
}

TEST(ZipExplodeTest, RefusesDamagedTreesAndData) {
  struct Case {
    const char* label;
    std::vector<uint8_t> data;
    unsigned flags;
  };
  Bits good;
  good.Bytes(UniformTree()).Bytes(UniformTree()).Put(1, 1).Put('a', 8);
  const std::vector<uint8_t> tree = UniformTree();
  std::vector<uint8_t> twoTrees = tree;
  twoTrees.insert(twoTrees.end(), tree.begin(), tree.end());
  const std::vector<Case> cases = {
      {"no_data", {}, 0},
      {"tree_cut", {3, 0xF5, 0xF5}, 0},
      {"too_few_lengths", {2, 0xF5, 0xF5, 0xF5, 0xF5, 0xF5, 0xF5, 0xF5, 0xF5, 0xF5, 0xF5}, 0},
      {"too_many_lengths", {4, 0xF5, 0xF5, 0xF5, 0xF5, 0x00, 0xF5, 0xF5, 0xF5, 0xF5}, 0},
      {"over_subscribed", {3, 0xF0, 0xF5, 0xF5, 0xF5, 3, 0xF5, 0xF5, 0xF5, 0xF5}, 0},
      {"literal_tree_missing", good.bytes, 4},
      {"data_cut", twoTrees, 0},
  };
  EXPECT_EQ(Decode(6, 0, good.bytes, 1), "a");
  for (const Case& c : cases) EXPECT_EQ(Decode(6, c.flags, c.data, 1), "<fail>") << c.label;
}

TEST(ZipMethodsTest, StoredNeedsItsExactSizeAndOtherMethodsAreRefused) {
  const std::vector<uint8_t> data = {'a', 'b', 'c'};
  EXPECT_EQ(Decode(0, data, 3), "abc");
  EXPECT_EQ(Decode(0, data, 2), "<fail>");
  EXPECT_EQ(Decode(0, data, 4), "<fail>");
  for (int method : {7, 9, 10, 12, 14, 97, 98, 99}) EXPECT_EQ(Decode(method, data, 3), "<fail>") << method;
}

}  // namespace
