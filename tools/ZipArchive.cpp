/*
 * Reads a ZIP archive held in memory and writes packs in a closely related layout. Reading finds
 * the end record near the file's tail, then walks the central directory, checking each member's
 * local header and data range before listing it. Writing runs Open, Add per member, then Finish,
 * which needs the entries and offsets that Add collected. A running byte count supplies those
 * offsets, and one failure flag stops later writes.
 */
#include "tools/ZipArchive.h"

#include <cstring>

#include "Common/ByteReader.h"
#include "Kernel/source/Pack.h"
#include "Platform/ZipMethods.h"

namespace {

const uint32_t kLocalSignature = 0x04034b50;
const uint32_t kDirectorySignature = 0x02014b50;
const uint32_t kEndSignature = 0x06054b50;
const size_t kEndRecordSize = 22;
const size_t kLocalHeaderSize = 30;
const size_t kMaxCommentSize = 65535;

bool ReadWhole(const std::string& path, std::vector<uint8_t>& bytes) {
  FILE* fp = fopen(path.c_str(), "rb");
  if (fp == nullptr) return false;
  bool ok = fseek(fp, 0, SEEK_END) == 0;
  const long length = ok ? ftell(fp) : -1;
  ok = length >= 0 && fseek(fp, 0, SEEK_SET) == 0;
  if (ok) {
    bytes.resize(static_cast<size_t>(length));
    ok = fread(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  }
  fclose(fp);
  return ok;
}

// The end record, searched backwards over the longest comment an archive may carry.
bool FindEndRecord(const std::vector<uint8_t>& bytes, size_t& at) {
  if (bytes.size() < kEndRecordSize) return false;
  const size_t last = bytes.size() - kEndRecordSize;
  const size_t first = last > kMaxCommentSize ? last - kMaxCommentSize : 0;
  // Tries last down to first, both included; the test comes before the decrement, so first may be
  // 0. A 100-byte file is searched from 78 to 0.
  for (size_t i = last + 1; i-- > first;) {
    if (ByteReader::LoadU32(bytes.data() + i) == kEndSignature) {
      at = i;
      return true;
    }
  }
  return false;
}

}  // namespace

bool ZipArchive::Read(const std::string& path, std::string& error) {
  bytes.clear();
  entries.clear();
  if (!ReadWhole(path, bytes)) {
    error = "cannot read " + path;
    return false;
  }
  size_t endRecord = 0;
  if (!FindEndRecord(bytes, endRecord)) {
    error = path + " has no ZIP end record";
    return false;
  }
  if (!ReadDirectory(endRecord, error)) {
    error = path + ": " + error;
    return false;
  }
  return true;
}

bool ZipArchive::ReadDirectory(size_t endRecord, std::string& error) {
  // These reads go unchecked because FindEndRecord has left 22 bytes from this offset and the
  // fields take 20.
  ByteReader end(bytes.data() + endRecord, kEndRecordSize);
  uint32_t signature, directorySize, directoryOffset;
  uint16_t disk, directoryDisk, onDisk, total;
  end.ReadU32(signature);
  end.ReadU16(disk);
  end.ReadU16(directoryDisk);
  end.ReadU16(onDisk);
  end.ReadU16(total);
  end.ReadU32(directorySize);
  end.ReadU32(directoryOffset);
  // 0xFFFF and 0xFFFFFFFF are the marks by which ZIP refers a reader to the 64-bit records.
  if (disk != 0 || directoryDisk != 0 || onDisk != total || total == 0xFFFF || directoryOffset == 0xFFFFFFFF) {
    error = "only single-disk archives without 64-bit records are read";
    return false;
  }
  ByteReader file(bytes.data(), bytes.size());
  ByteReader directory;
  if (!file.Sub(directoryOffset, directorySize, directory)) {
    error = "the central directory lies outside the file";
    return false;
  }
  for (int i = 0; i < total; ++i) {
    ZipEntry entry;
    uint16_t nameLength, extraLength, commentLength, diskStart;
    uint32_t localOffset;
    // The fields are read in their order on disk, so the chain can't be rearranged. Fits comes
    // last, as the name is then taken straight from the cursor.
    bool ok = directory.ReadU32(signature) && signature == kDirectorySignature &&
              directory.ReadU16(entry.versionMadeBy) && directory.ReadU16(entry.versionNeeded) &&
              directory.ReadU16(entry.flags) && directory.ReadU16(entry.method) && directory.ReadU16(entry.time) &&
              directory.ReadU16(entry.date) && directory.ReadU32(entry.crc) &&
              directory.ReadU32(entry.compressedSize) && directory.ReadU32(entry.size) &&
              directory.ReadU16(nameLength) && directory.ReadU16(extraLength) && directory.ReadU16(commentLength) &&
              directory.ReadU16(diskStart) && directory.ReadU16(entry.internalAttributes) &&
              directory.ReadU32(entry.externalAttributes) && directory.ReadU32(localOffset) &&
              directory.Fits(nameLength, 1);
    if (ok) {
      entry.name.assign(reinterpret_cast<const char*>(directory.Cursor()), nameLength);
      ok = directory.Skip(nameLength) && directory.Skip(extraLength) && directory.Skip(commentLength);
    }
    ByteReader local;
    uint32_t localSignature = 0;
    uint16_t localName = 0, localExtra = 0;
    // ok is tested first because localOffset may be unset after a failed read. The local header is
    // opened since its name and extra lengths may differ from the directory's; they start at byte
    // 26.
    ok = ok && file.Sub(localOffset, kLocalHeaderSize, local) && local.ReadU32(localSignature) &&
         localSignature == kLocalSignature && local.Seek(26) && local.ReadU16(localName) && local.ReadU16(localExtra);
    if (!ok) {
      error = "damaged directory entry " + std::to_string(i);
      return false;
    }
    // A header at 100 with an 8-byte name and no extra field puts the data at 138.
    entry.dataOffset = static_cast<size_t>(localOffset) + kLocalHeaderSize + localName + localExtra;
    // CompressedData and Extract rely on this range check and make none themselves. Bit 0 of the
    // flags marks encryption.
    if (!file.Seek(entry.dataOffset) || !file.Fits(entry.compressedSize, 1) || (entry.flags & 1) != 0) {
      error = "member " + entry.name + " is cut short or encrypted";
      return false;
    }
    entries.push_back(entry);
  }
  return true;
}

// entry must come from this archive's current Entries, since its offset points into bytes. out
// takes the declared size even when decoding fails.
bool ZipArchive::Extract(const ZipEntry& entry, std::vector<uint8_t>& out) const {
  out.assign(entry.size, 0);
  return UnzipMember(entry.method, entry.flags, CompressedData(entry), entry.compressedSize, out.data(), out.size());
}

ZanWriter::~ZanWriter() {
  if (fp != nullptr) fclose(fp);
}

bool ZanWriter::Open(const std::string& path) {
  fp = fopen(path.c_str(), "wb");
  written = 0;
  members.clear();
  localOffsets.clear();
  failed = fp == nullptr;
  return !failed;
}

// After a short write the later calls do nothing, so callers can write a whole record and look at
// failed once at the end.
void ZanWriter::Put(const void* data, size_t size) {
  if (failed || size == 0) return;
  if (fwrite(data, 1, size, fp) != size) failed = true;
  written += size;
}

void ZanWriter::PutU16(uint16_t value) {
  const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  Put(b, 2);
}

// Low byte first whatever the host's order: 0x12345678 goes out as 78 56 34 12.
void ZanWriter::PutU32(uint32_t value) {
  const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                        static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  Put(b, 4);
}

// size replaces the entry's compressedSize, while the method, CRC and full size are written as
// given, so they must already describe data.
bool ZanWriter::Add(const ZipEntry& entry, const uint8_t* data, size_t size) {
  if (fp == nullptr || written > 0xFFFFFFFFu || entry.name.size() > 0xFFFF || members.size() >= 0xFFFF) return false;
  ZipEntry member = entry;
  member.flags &= ~0x8;  // the sizes are in the local header, never after the data
  member.compressedSize = static_cast<uint32_t>(size);
  // Taken before the header goes out, as the directory must point at the header, not the data.
  localOffsets.push_back(static_cast<uint32_t>(written));
  PutU32(kLocalSignature);
  PutU16(member.versionNeeded);
  PutU16(member.flags);
  PutU16(member.method);
  PutU16(member.time);
  PutU16(member.date);
  PutU32(member.crc);
  PutU32(member.compressedSize);
  PutU32(member.size);
  PutU16(static_cast<uint16_t>(member.name.size()));
  PutU16(0);
  Put(member.name.data(), member.name.size());
  Put(data, size);
  // The adjusted copy is kept, so the directory repeats the local header's flags and sizes. Its
  // index matches localOffsets.
  members.push_back(member);
  return !failed;
}

bool ZanWriter::Finish() {
  if (fp == nullptr) return false;
  const uint64_t directoryOffset = written;
  for (size_t i = 0; i < members.size(); ++i) {
    const ZipEntry& m = members[i];
    PutU32(kPackDirectorySignature);
    PutU16(m.versionMadeBy);
    PutU16(m.versionNeeded);
    PutU16(m.flags);
    PutU16(m.method);
    PutU16(m.time);
    PutU16(m.date);
    PutU32(m.crc);
    PutU32(m.compressedSize);
    PutU32(m.size);
    PutU16(static_cast<uint16_t>(m.name.size()));
    PutU16(0);  // extra field
    PutU16(0);  // comment
    PutU16(0);  // disk
    PutU16(m.internalAttributes);
    PutU32(m.externalAttributes);
    PutU32(localOffsets[i]);
    Put(m.name.data(), m.name.size());
  }
  // Measured before the end record is written, which must not count towards the directory.
  const uint64_t directorySize = written - directoryOffset;
  const uint16_t count = static_cast<uint16_t>(members.size());
  PutU32(kPackEndSignature);
  PutU16(0);
  PutU16(0);
  PutU16(count);
  PutU16(count);
  PutU32(static_cast<uint32_t>(directorySize));
  PutU32(static_cast<uint32_t>(directoryOffset));
  PutU16(0);  // no archive comment: the pack reader expects the end record last
  // Buffered data may fail to reach the disk only here, so closing counts towards the result.
  // Clearing fp keeps the destructor from closing twice and makes a later Add return false.
  const bool closed = fclose(fp) == 0;
  fp = nullptr;
  return closed && !failed && written <= 0xFFFFFFFFu;
}
