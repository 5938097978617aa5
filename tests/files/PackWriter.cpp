/*
 * Lays out packs in memory as ZIP does: local headers with their data, then the directory, then an
 * end record. WritePack copies sizes, flags and checksums from the members without checking them,
 * so tests can make the headers disagree with the data, and it notes where each record starts for
 * later patching with PutU16 and PutU32. ZipToPack makes a pack from an existing archive by
 * changing signatures alone. The remaining helpers compress text and move whole files to and from
 * disk.
 */
#include "tests/files/PackWriter.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>

namespace {

// The directory and end records differ from ZIP in their signatures, while the local header keeps
// ZIP's. Numbers are written low byte first, so this one appears as 79 19 05 19, the bytes that
// ZipToPack puts in.
const uint32_t kEndSignature = 0x19051979;
const uint32_t kDirectorySignature = 0x01011971;
const uint32_t kLocalSignature = 0x04034b50;

// Keeps the low 16 bits: 0x1234 becomes 34 12, and a length above 65535 would wrap.
void AddU16(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void AddU32(std::vector<uint8_t>& out, uint32_t value) {
  AddU16(out, value & 0xFFFF);
  AddU16(out, value >> 16);
}

void AddText(std::vector<uint8_t>& out, const std::string& text) { out.insert(out.end(), text.begin(), text.end()); }

uint32_t LoadU16(const std::vector<uint8_t>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

uint32_t LoadU32(const std::vector<uint8_t>& b, size_t at) {
  return LoadU16(b, at) | (LoadU16(b, at + 2) << 16);
}

uint32_t Crc(const std::string& text) {
  return crc32(0, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size()));
}

}  // namespace

PackMember PackMember::Stored(const std::string& name, const std::string& text) {
  PackMember member;
  member.name = name;
  member.data.assign(text.begin(), text.end());
  member.size = member.localSize = static_cast<uint32_t>(text.size());
  member.crc = Crc(text);
  return member;
}

// Starts from the stored form so that both sizes and the checksum go on describing the unpacked
// text. Method 8 is deflate in ZIP.
PackMember PackMember::Deflated(const std::string& name, const std::string& text) {
  PackMember member = Stored(name, text);
  member.method = 8;
  member.data = DeflateRaw(text);
  return member;
}

// Overwrites in place and does not grow the image, so the two bytes must already exist.
void PackImage::PutU16(size_t offset, uint16_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void PackImage::PutU32(size_t offset, uint32_t value) {
  PutU16(offset, value & 0xFFFF);
  PutU16(offset + 2, static_cast<uint16_t>(value >> 16));
}

// Five members with names and texts of two bytes take 30 + 2 + 2 = 34 bytes each, so the directory
// starts at 170. Its entries take 46 + 2 = 48 each, which puts the end record at 170 + 240 = 410
// and the end of the pack at 432.
PackImage WritePack(const std::vector<PackMember>& members, const std::string& archiveComment) {
  PackImage image;
  std::vector<uint8_t>& out = image.bytes;
  for (const PackMember& m : members) {
    // Noted before the header is written, because the directory entry must point at its first
    // byte.
    image.localHeaders.push_back(out.size());
    AddU32(out, kLocalSignature);
    AddU16(out, 20);
    AddU16(out, m.flags);
    AddU16(out, m.method);
    AddU32(out, 0);
    AddU32(out, m.crc);
    // With sizesAfterData the local sizes are zero and the directory still gets the real ones. No
    // extra record is written behind the data.
    AddU32(out, m.sizesAfterData ? 0 : static_cast<uint32_t>(m.data.size()));
    AddU32(out, m.sizesAfterData ? 0 : m.localSize);
    AddU16(out, static_cast<uint32_t>(m.name.size()));
    AddU16(out, 0);
    AddText(out, m.name);
    out.insert(out.end(), m.data.begin(), m.data.end());
  }
  const size_t directoryStart = out.size();
  for (size_t i = 0; i < members.size(); ++i) {
    const PackMember& m = members[i];
    image.directoryEntries.push_back(out.size());
    AddU32(out, kDirectorySignature);
    AddU16(out, 20);
    AddU16(out, 20);
    AddU16(out, m.flags);
    AddU16(out, m.method);
    AddU32(out, 0);
    AddU32(out, m.crc);
    AddU32(out, static_cast<uint32_t>(m.data.size()));
    // May differ from the localSize written above, which lets a test set the two against each
    // other.
    AddU32(out, m.size);
    AddU16(out, static_cast<uint32_t>(m.name.size()));
    AddU16(out, static_cast<uint32_t>(m.directoryExtra.size()));
    AddU16(out, static_cast<uint32_t>(m.directoryComment.size()));
    AddU16(out, 0);
    AddU16(out, 0);
    AddU32(out, 0);
    AddU32(out, static_cast<uint32_t>(image.localHeaders[i]));
    AddText(out, m.name);
    AddText(out, m.directoryExtra);
    AddText(out, m.directoryComment);
  }
  image.endRecord = out.size();
  AddU32(out, kEndSignature);
  AddU16(out, 0);
  AddU16(out, 0);
  // The count is written twice, at 8 and at 10 in the end record, as ZIP does for one disk and for
  // the whole archive.
  AddU16(out, static_cast<uint32_t>(members.size()));
  AddU16(out, static_cast<uint32_t>(members.size()));
  AddU32(out, static_cast<uint32_t>(image.endRecord - directoryStart));
  AddU32(out, static_cast<uint32_t>(directoryStart));
  AddU16(out, static_cast<uint32_t>(archiveComment.size()));
  AddText(out, archiveComment);
  return image;
}

// Returns an empty vector if the end record is not exactly the last 22 bytes, as with an archive
// comment, or if a directory entry lacks its signature. Signatures keep their length, so the
// offsets in the archive stay valid.
std::vector<uint8_t> ZipToPack(const std::vector<uint8_t>& zip) {
  std::vector<uint8_t> pack = zip;
  if (pack.size() < 22) return {};
  const size_t end = pack.size() - 22;
  if (LoadU32(pack, end) != 0x06054b50) return {};
  const uint32_t count = LoadU16(pack, end + 10);
  size_t at = LoadU32(pack, end + 16);
  for (uint32_t i = 0; i < count; ++i) {
    // The range is tested first, so the signature is not read past the directory.
    if (at + 46 > end || LoadU32(pack, at) != 0x02014b50) return {};
    memcpy(&pack[at], "\x71\x19\x01\x01", 4);
    at += 46 + LoadU16(pack, at + 28) + LoadU16(pack, at + 30) + LoadU16(pack, at + 32);
  }
  memcpy(&pack[end], "\x79\x19\x05\x19", 4);
  return pack;
}

std::vector<uint8_t> DeflateRaw(const std::string& text) {
  z_stream stream;
  memset(&stream, 0, sizeof stream);
  // Negative window bits give bare deflate data without the zlib header and checksum, which is the
  // form ZIP entries hold.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // Room for the worst case, so a single call with Z_FINISH can complete the stream; the surplus
  // is cut off afterwards.
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(text.size())) + 16);
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
  stream.avail_in = static_cast<uInt>(text.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> ReadBinaryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces an existing file but does not make folders. The stream closes on return, so the file
// can be read at once.
void WriteBinaryFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
