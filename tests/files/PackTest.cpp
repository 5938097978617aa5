/*
 * Builds packs in memory, breaks them in chosen places and checks what reading them keeps and what
 * extraction returns. Damage to the directory must leave the entries before it readable; damage to
 * a member must yield nothing instead of wrong data. Other tests fix the order in which packs are
 * read and searched, and decode real ZIP archives of older methods against their recorded
 * checksums. The damage is placed by the offsets that WritePack notes in PackImage plus fixed
 * field positions, so the tests depend on its layout.
 */
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "Kernel/source/Pack.h"
#include "tests/files/FileSystemFixture.h"
#include "tests/files/PackWriter.h"
#include "tests/files/ReduceEncoder.h"

namespace {

// Entry e0 holds "v0" and so on up to e4, so the text read shows which entry answered.
std::vector<PackMember> FiveMembers() {
  std::vector<PackMember> members;
  for (int i = 0; i < 5; ++i) members.push_back(PackMember::Stored("e" + std::to_string(i), "v" + std::to_string(i)));
  return members;
}

// The damage is done to the finished image. Breaking the signature of directoryEntries[3], for
// example, leaves e0, e1 and e2, so readable is 3.
struct DirectoryCase {
  const char* label;
  void (*damage)(PackImage&);
  bool corrupted;
  int readable;  // entries e0.. that stay readable
};

// In the end record the entry count is at 8 and the directory's offset at 16; in a directory entry
// the name length is at 28 and the extra length at 30. An archive comment moves the end record
// away from the last 22 bytes, so nothing is readable. A count of 7 or 60000 still gives the five
// real entries but is reported. An entry whose own lengths run past the directory is lost itself:
// a bad extra length in the third leaves two.
const DirectoryCase kDirectoryCases[] = {
    {"intact", [](PackImage&) {}, false, 5},
    {"end_signature", [](PackImage& p) { p.bytes[p.endRecord] ^= 1; }, true, 0},
    {"archive_comment", [](PackImage& p) { p = WritePack(FiveMembers(), "comment"); }, true, 0},
    {"ten_bytes", [](PackImage& p) { p.bytes.resize(10); }, true, 0},
    {"fourth_entry_signature", [](PackImage& p) { p.bytes[p.directoryEntries[3]] ^= 1; }, true, 3},
    {"count_beyond_directory", [](PackImage& p) { p.PutU16(p.endRecord + 8, 7); }, true, 5},
    {"count_past_the_file", [](PackImage& p) { p.PutU16(p.endRecord + 8, 60000); }, true, 5},
    {"directory_offset_past_end", [](PackImage& p) { p.PutU32(p.endRecord + 16, 0x7FFFFFF0); }, true, 0},
    {"directory_offset_into_end_record",
     [](PackImage& p) { p.PutU32(p.endRecord + 16, static_cast<uint32_t>(p.endRecord + 4)); }, true, 0},
    {"name_past_directory", [](PackImage& p) { p.PutU16(p.directoryEntries[4] + 28, 60000); }, true, 4},
    {"extra_past_directory", [](PackImage& p) { p.PutU16(p.directoryEntries[2] + 30, 1000); }, true, 2},
};

class PackDirectoryTest : public FileSystemTest, public ::testing::WithParamInterface<DirectoryCase> {};

TEST_P(PackDirectoryTest, KeepsTheEntriesBeforeTheDamage) {
  const DirectoryCase& c = GetParam();
  PackImage image = WritePack(FiveMembers());
  // Works on a fresh image, so no case sees the damage of another.
  c.damage(image);
  PutBytes("base/pak0.zan", image.bytes);
  fs.ReadPacks();
  const std::string listed = "--- Reading Packs:\n---\t" + root + "base/pak0.zan\n";
  // Only the start and the end of the output are compared exactly, because a report of corruption
  // may stand between them.
  EXPECT_EQ(output.text.substr(0, listed.size()), listed);
  EXPECT_EQ(output.text.find("Corrupted file pak0.zan\n") != std::string::npos, c.corrupted) << output.text;
  const std::string count = "--- " + std::to_string(c.readable) + " packed files\n";
  EXPECT_EQ(output.text.substr(output.text.size() - count.size()), count);
  for (int i = 0; i < 5; ++i) {
    const std::string name = "e" + std::to_string(i);
    // Entries from the damage on must be absent, not merely left out of the count.
    EXPECT_EQ(Read(name.c_str()), i < c.readable ? "v" + std::to_string(i) : "<null>") << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Packs, PackDirectoryTest, ::testing::ValuesIn(kDirectoryCases),
                         [](const ::testing::TestParamInfo<DirectoryCase>& info) { return std::string(info.param.label); });

TEST_F(FileSystemTest, EntryNamesTooLongForTheirFieldAreSkipped) {
  // The longest name that fits has 1023 characters. The skipped entry also has an extra field and
  // a comment, so the reader must step over all three variable parts to find the next entry; a
  // wrong step would lose the two members behind it.
  PackMember tooLong = PackMember::Stored(std::string(1024, 'n'), "long");
  PackMember fits = PackMember::Stored(std::string(1023, 'm'), "fits");
  tooLong.directoryExtra = "extra";
  tooLong.directoryComment = "comment";
  PutBytes("base/names.zan", WritePack({tooLong, fits, PackMember::Stored("after", "after")}).bytes);
  fs.ReadPacks();
  EXPECT_NE(output.text.find("name of 1024 bytes in names.zan"), std::string::npos) << output.text;
  // A skipped name is reported on its own and does not count as corruption.
  EXPECT_EQ(output.text.find("Corrupted"), std::string::npos);
  EXPECT_NE(output.text.find("--- 2 packed files\n"), std::string::npos);
  EXPECT_EQ(Read(std::string(1023, 'm').c_str()), "fits");
  EXPECT_EQ(Read("after"), "after");
  // names.zan comes first as a plain file of base, and the skipped name is not listed.
  EXPECT_EQ(List("*", true), (std::vector<std::string>{"names.zan", std::string(1023, 'm'), "after"}));
}

// The pack in baseq3 is read first, then those of base, sorted without regard to case: a, B,
// empty, same. Both files called same.zan are opened from their own folder, which the two
// different texts prove. The total is 1 + 1 + 1 + 0 + 1 = 4, as the empty pack adds nothing and is
// no error.
TEST_F(FileSystemTest, PacksAreReadInSortedOrderFromTheDirectoryThatListsThem) {
  PutBytes("base/a.zan", WritePack({PackMember::Stored("x", "from a")}).bytes);
  PutBytes("base/B.zan", WritePack({PackMember::Stored("x", "from B")}).bytes);
  PutBytes("base/same.zan", WritePack({PackMember::Stored("base.txt", "base copy")}).bytes);
  PutBytes("baseq3/same.zan", WritePack({PackMember::Stored("q3.txt", "baseq3 copy")}).bytes);
  PutBytes("base/empty.zan", WritePack({}).bytes);
  fs.ReadPacks();
  EXPECT_EQ(output.text, "--- Reading Packs:\n---\t" + root + "baseq3/same.zan\n---\t" + root + "base/a.zan\n---\t" +
                             root + "base/B.zan\n---\t" + root + "base/empty.zan\n---\t" + root +
                             "base/same.zan\n--- 4 packed files\n");
  // B.zan is read after a.zan and so is searched before it.
  EXPECT_EQ(Read("x"), "from B");
  EXPECT_EQ(Read("base.txt"), "base copy");
  EXPECT_EQ(Read("q3.txt"), "baseq3 copy");
}

// baseq3/same.zan is read before base/same.zan, so by reading order alone the copy in base would
// win. Packs of the same name are the exception: the one from baseq3 is searched first, and its
// namesake still supplies what it lacks, here base.txt.
TEST_F(FileSystemTest, ThePackOfBaseq3WinsOverItsNamesakeInBase) {
  PutBytes("base/a.zan", WritePack({PackMember::Stored("both.txt", "from a")}).bytes);
  PutBytes("baseq3/same.zan", WritePack({PackMember::Stored("both.txt", "baseq3 copy"),
                                         PackMember::Stored("q3.txt", "baseq3 only"), PackMember::Stored("z.txt", "baseq3 copy")})
                                  .bytes);
  PutBytes("base/same.zan",
           WritePack({PackMember::Stored("BOTH.txt", "base copy"), PackMember::Stored("base.txt", "base only")}).bytes);
  PutBytes("base/z.zan", WritePack({PackMember::Stored("z.txt", "from z")}).bytes);
  fs.ReadPacks();
  EXPECT_EQ(Read("both.txt"), "baseq3 copy");
  EXPECT_EQ(Read("q3.txt"), "baseq3 only");
  EXPECT_EQ(Read("base.txt"), "base only");
  EXPECT_EQ(Read("z.txt"), "from z");  // a pack read after the name still wins over both copies
  // The listing follows the order of the search: z.zan, same.zan of baseq3, same.zan of base,
  // a.zan. Names held by several packs are repeated.
  EXPECT_EQ(List("*.txt", true),
            (std::vector<std::string>{"z.txt", "both.txt", "q3.txt", "z.txt", "BOTH.txt", "base.txt", "both.txt"}));
}

// The directory stays in memory after ReadPacks, but the data is fetched by opening the pack again
// at lookup. With the file deleted the name is still found, the opening fails, and the result is
// null plus a message.
TEST_F(FileSystemTest, APackThatCannotBeReopenedIsReported) {
  PutBytes("base/gone.zan", WritePack({PackMember::Stored("x", "x")}).bytes);
  fs.ReadPacks();
  std::filesystem::remove(root + "base/gone.zan");
  // Drops what ReadPacks printed, so the message can be compared whole, with its closing space.
  output.text.clear();
  EXPECT_EQ(Read("x"), "<null>");
  EXPECT_EQ(output.text, "Error abriendo el fichero " + root + "base/gone.zan ");
}

// The numbers repeat after 37 lines, so deflate finds long matches and the packed data is far
// shorter than the text.
std::string LongText() {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "line " + std::to_string(i % 37) + " of the sample text\n";
  return text;
}

// Turns a stored member holding "abcabcabcabcabc" into the same text reduced with the factor.
void Reduce(PackMember& member, int factor) {
  // The six literal characters and a copy of 9 from 3 back make 6 + 9 = 15, the whole text. The
  // copy is longer than its distance, so the decoder has to read characters that the same copy has
  // just written.
  ReduceEncoder encoder(factor);
  encoder.SetFollowers('a', "b");
  encoder.Literal("abcabc");
  encoder.Copy(3, 9);
  // ZIP numbers the reduce methods 2 to 5 for the factors 1 to 4. Size and checksum stay as they
  // are, since they describe the unpacked text.
  member.method = static_cast<uint16_t>(factor + 1);
  member.data = encoder.Encode();
}

// One pack holding one member "x", written stored or deflated, then changed and damaged.
struct ExtractCase {
  const char* label;
  bool deflated;
  const char* text;             // the member's text; null for LongText()
  void (*change)(PackMember&);  // before the pack is laid out
  void (*damage)(PackImage&);   // after
  const char* expected;         // what reading "x" gives; null for the member's text
};

// These two do nothing, so the test can call change and damage without checking for null.
void Keep(PackMember&) {}
void NoDamage(PackImage&) {}

// Stored text must have equal packed and unpacked sizes, and deflated data must give exactly the
// stated size. Of the two size fields, the directory's may be below the local one: 4 against 5
// returns "hell", while 6 against 5 returns nothing. A size of 0xFFFFFFFF becomes 0 in 32 bits
// once a byte for the closing zero is added. The damage entries patch the packed size at 18 and
// name length at 26 of the local header, or the header's offset at 42 of the directory entry.
const ExtractCase kExtractCases[] = {
    {"stored", false, "hello", Keep, NoDamage, nullptr},
    {"deflated", true, nullptr, Keep, NoDamage, nullptr},
    {"reduced_1", false, "abcabcabcabcabc", [](PackMember& m) { Reduce(m, 1); }, NoDamage, nullptr},
    {"reduced_4", false, "abcabcabcabcabc", [](PackMember& m) { Reduce(m, 4); }, NoDamage, nullptr},
    {"deflated_cut_short", true, nullptr, [](PackMember& m) { m.data.resize(m.data.size() / 2); }, NoDamage, "<null>"},
    {"deflated_garbage", true, "abc", [](PackMember& m) { m.data.assign(8, 0xFF); }, NoDamage, "<null>"},
    {"deflated_short_of_its_size", true, "abc", [](PackMember& m) { m.size = m.localSize = 9; }, NoDamage, "<null>"},
    {"deflated_beyond_its_size", true, nullptr, [](PackMember& m) { m.size = m.localSize = 9; }, NoDamage, "<null>"},
    {"stored_size_mismatch", false, "hello", [](PackMember& m) { m.size = m.localSize = 3; }, NoDamage, "<null>"},
    {"encrypted", false, "hello", [](PackMember& m) { m.flags = 1; }, NoDamage, "<null>"},
    {"sizes_after_data", true, "hello",
     [](PackMember& m) {
       // Bit 3 of the ZIP flags says that the sizes come after the data. The local header then
       // holds zeros, and such an entry is refused even though the directory knows the sizes.
       m.flags = 8;
       m.sizesAfterData = true;
     },
     NoDamage, "<null>"},
    {"local_size_smaller", false, "hello", [](PackMember& m) { m.size = 6; }, NoDamage, "<null>"},
    {"local_size_larger", false, "hello", [](PackMember& m) { m.size = 4; }, NoDamage, "hell"},
    {"size_wraps", false, "hello", [](PackMember& m) { m.size = m.localSize = 0xFFFFFFFF; }, NoDamage, "<null>"},
    {"deflated_size_wraps", true, "hello", [](PackMember& m) { m.size = m.localSize = 0xFFFFFFFF; }, NoDamage,
     "<null>"},
    {"empty_entry", false, "", Keep, NoDamage, "<null>"},
    {"method_7", false, "hello", [](PackMember& m) { m.method = 7; }, NoDamage, "<null>"},
    {"method_9", false, "hello", [](PackMember& m) { m.method = 9; }, NoDamage, "<null>"},
    {"method_12", false, "hello", [](PackMember& m) { m.method = 12; }, NoDamage, "<null>"},
    {"method_14", false, "hello", [](PackMember& m) { m.method = 14; }, NoDamage, "<null>"},
    {"compressed_size_past_end", false, "hello", Keep,
     [](PackImage& p) { p.PutU32(p.localHeaders[0] + 18, 0xFFFFFFF0); }, "<null>"},
    {"local_name_past_end", false, "hello", Keep, [](PackImage& p) { p.PutU16(p.localHeaders[0] + 26, 0xFFFF); },
     "<null>"},
    {"local_header_past_end", false, "hello", Keep,
     [](PackImage& p) { p.PutU32(p.directoryEntries[0] + 42, 0xFFFFFF00); }, "<null>"},
    {"local_header_cut", false, "hello", Keep,
     [](PackImage& p) { p.PutU32(p.directoryEntries[0] + 42, static_cast<uint32_t>(p.endRecord + 10)); }, "<null>"},
};

class PackExtractTest : public FileSystemTest, public ::testing::WithParamInterface<ExtractCase> {};

TEST_P(PackExtractTest, ReturnsTheEntryOrNothing) {
  const ExtractCase& c = GetParam();
  const std::string text = c.text != nullptr ? c.text : LongText();
  PackMember member = c.deflated ? PackMember::Deflated("x", text) : PackMember::Stored("x", text);
  // Runs before the layout, so WritePack computes lengths and offsets from the changed member.
  // Damage has to wait until the offsets it patches exist.
  c.change(member);
  PackImage image = WritePack({member});
  c.damage(image);
  PutBytes("base/x.zan", image.bytes);
  fs.ReadPacks();
  EXPECT_EQ(Read("x"), c.expected != nullptr ? std::string(c.expected) : text);
}

INSTANTIATE_TEST_SUITE_P(Packs, PackExtractTest, ::testing::ValuesIn(kExtractCases),
                         [](const ::testing::TestParamInfo<ExtractCase>& info) { return std::string(info.param.label); });

// The real archives of the older methods, turned into packs: every entry decodes to the bytes
// whose CRC-32 the archive's directory records.
class ZipFixtureTest : public ::testing::TestWithParam<const char*> {};

// What the archive's own directory says of an entry, gathered apart from the reader under test so
// that the two can be compared.
struct DirectoryRecord {
  std::string name;
  uint32_t crc, size, offset;
  uint16_t method;
};

// Expects a well-formed archive without a trailing comment, since it takes the last 22 bytes as
// the end record. The count is at 10 and the directory's offset at 16 in it.
std::vector<DirectoryRecord> ListZip(const std::vector<uint8_t>& zip) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(zip[at] | (zip[at + 1] << 8)); };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  std::vector<DirectoryRecord> records;
  const size_t end = zip.size() - 22;
  size_t at = u32(end + 16);
  for (uint32_t i = 0; i < u16(end + 10); ++i) {
    records.push_back({std::string(reinterpret_cast<const char*>(&zip[at + 46]), u16(at + 28)), u32(at + 16),
                       u32(at + 24), u32(at + 42), static_cast<uint16_t>(u16(at + 10))});
    // An entry is 46 fixed bytes followed by name, extra field and comment. With a name of 9 bytes
    // and nothing else, the next one starts 55 bytes on.
    at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
  }
  return records;
}

TEST_P(ZipFixtureTest, DecodesEveryEntryToItsChecksum) {
  const std::string dir = TES_ZIP_FIXTURES;
  // The archives may be absent on a machine; the test is then skipped, not failed.
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "ZIP method fixtures not found in " << dir;
  const std::vector<uint8_t> zip = ReadBinaryFile(dir + "/" + GetParam());
  ASSERT_FALSE(zip.empty());
  const std::vector<uint8_t> pack = ZipToPack(zip);
  ASSERT_FALSE(pack.empty());
  const std::string path = ::testing::TempDir() + "fixture-" + GetParam() + ".zan";
  WriteBinaryFile(path, pack);
  FILE* fp = fopen(path.c_str(), "rb");
  ASSERT_NE(fp, nullptr);
  Pack* read = ReadPack(fp, path.c_str(), GetParam());
  ASSERT_NE(read, nullptr);
  const std::vector<DirectoryRecord> records = ListZip(zip);
  ASSERT_EQ(read->count, static_cast<int>(records.size()));
  for (int i = 0; i < read->count; ++i) {
    const PackEntry& entry = read->entries[i];
    // ReadPack keeps the order of the directory, so both lists can be walked with one index.
    ASSERT_EQ(entry.name, records[i].name);
    // ExtractPackEntry reads from the current position of the file, which must be the entry's
    // local header. It leaves the position elsewhere, so this is done for each entry.
    ASSERT_EQ(fseek(fp, static_cast<long>(entry.localHeaderOffset), SEEK_SET), 0);
    uint32_t size = 0;
    uint8_t* data = ExtractPackEntry(fp, &size);
    ASSERT_NE(data, nullptr) << entry.name << " method " << records[i].method;
    EXPECT_EQ(size, entry.size);
    EXPECT_EQ(crc32(0, data, size), records[i].crc) << entry.name;
    // The closing zero lies past the reported size.
    EXPECT_EQ(data[size], 0);
    // The buffer belongs to the caller and is released with free.
    free(data);
  }
  // FreePack does not close the file, which was opened here and is closed here.
  FreePack(read);
  fclose(fp);
  std::filesystem::remove(path);
}

const char* const kZipFixtures[] = {"SHRUNK.ZIP", "imploding-4Kdict-2trees.zip", "imploding-8Kdict-3trees.zip",
                                    "lorem-ipsum-implode.zip", "moby-imploded.zip"};

// No labels are made from the file names, because their dots and dashes are not allowed in test
// names. The parameters apply to the TEST_P below as well.
INSTANTIATE_TEST_SUITE_P(Packs, ZipFixtureTest, ::testing::ValuesIn(kZipFixtures));

// Older-method data that ends early yields nothing.
TEST_P(ZipFixtureTest, CutDataYieldsNothing) {
  const std::string dir = TES_ZIP_FIXTURES;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "ZIP method fixtures not found in " << dir;
  std::vector<uint8_t> zip = ReadBinaryFile(dir + "/" + GetParam());
  const std::vector<DirectoryRecord> records = ListZip(zip);
  for (const DirectoryRecord& record : records) {
    // Stored entries have no decoder that could run out of input.
    if (record.method == 0) continue;
    // A new copy for each entry, so that one shortened size does not affect the next.
    std::vector<uint8_t> cut = zip;
    // The packed size is at 18 in the local header. Halving it, say from 1000 to 500, writes F4 01
    // 00 00. The bytes behind the cut are still in the file, so the decoder must stop at the
    // stated size and not at the end of the file.
    const size_t sizeField = record.offset + 18;
    uint32_t compressed = cut[sizeField] | (cut[sizeField + 1] << 8) | (cut[sizeField + 2] << 16) |
                          (static_cast<uint32_t>(cut[sizeField + 3]) << 24);
    compressed /= 2;
    for (int b = 0; b < 4; ++b) cut[sizeField + b] = static_cast<uint8_t>(compressed >> (8 * b));
    // The archive needs no conversion to a pack here: extraction starts at the local header, whose
    // signature is the same in both formats.
    FILE* fp = fmemopen(cut.data(), cut.size(), "rb");
    ASSERT_NE(fp, nullptr);
    ASSERT_EQ(fseek(fp, static_cast<long>(record.offset), SEEK_SET), 0);
    EXPECT_EQ(ExtractPackEntry(fp), nullptr) << record.name;
    fclose(fp);
  }
}

TEST_F(FileSystemTest, ShrunkPackEntriesAreFoundByName) {
  const std::string dir = TES_ZIP_FIXTURES;
  if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "ZIP method fixtures not found in " << dir;
  PutBytes("base/old.zan", ZipToPack(ReadBinaryFile(dir + "/SHRUNK.ZIP")));
  fs.ReadPacks();
  // A failed lookup would give the 6 characters of "<null>", so these lengths also show that the
  // entry was found and decoded.
  EXPECT_EQ(Read("test1.xml").size(), 76u);
  EXPECT_EQ(Read("TEST2.XML").size(), 81u);
}

}  // namespace
