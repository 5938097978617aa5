/*
 * Serialises mesh and animation descriptions into chunk bytes, then lays the chunks out in a file
 * with a table pointing at them. The chunk functions build self-contained strings, and FileWriter
 * keeps them until Bytes works out the offsets, so its settings may change up to that call.
 * MeshFileBytes and AnimFileBytes run the whole path. Counts set by hand replace only the number
 * written; the lists themselves are still written whole.
 */
#include "tools/ChunkWriter.h"

#include <cstring>

namespace chunk {

namespace {

const size_t kHeaderSize = 20;
const size_t kNameSize = 64;
const size_t kEntrySize = 12;

// A given value is cut to its low 32 bits, so -1 is written as 0xFFFFFFFF.
uint32_t Count(int64_t written, size_t actual) {
  return static_cast<uint32_t>(written != kAuto ? written : static_cast<int64_t>(actual));
}

// A record is 48 bytes, four words and 32 zeros, followed by 44 bytes a key (4 + 12 + 12 + 16).
// The children come after the keys, each with its own subtree before the next sibling, so a reader
// needs the counts to find its way.
void PutBone(std::string& out, const BoneDesc& bone) {
  PutU32(out, bone.id);
  PutU32(out, 0);
  PutU32(out, Count(bone.nChildren, bone.children.size()));
  PutU32(out, Count(bone.numKeys, bone.keys.size()));
  out.append(32, '\0');
  for (const Key& key : bone.keys) {
    PutS32(out, key.time);
    out.append(12, '\0');
    for (float p : key.position) PutFloat(out, p);
    for (float q : key.rotation) PutFloat(out, q);
  }
  for (const BoneDesc& child : bone.children) PutBone(out, child);
}

}  // namespace

void PutU8(std::string& out, uint8_t value) { out += static_cast<char>(value); }

void PutU32(std::string& out, uint32_t value) {
  // Lowest byte first whatever the host's order: 0x201 becomes 01 02 00 00.
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PutS32(std::string& out, int32_t value) { PutU32(out, static_cast<uint32_t>(value)); }

void PutFloat(std::string& out, float value) {
  uint32_t bits;
  memcpy(&bits, &value, sizeof bits);
  PutU32(out, bits);
}

// The string must already hold offset + 4 bytes; it is not grown.
void SetU32(std::string& bytes, size_t offset, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

FileWriter::FileWriter(uint32_t type)
    : signature{'Z', 'a', 'n', 't', 'h', 'e', '\0', '\0'},
      fileType(type),
      version(type == kFileTypeAnim ? kAnimFileVersion : kGeomFileVersion) {}

void FileWriter::AddChunk(const std::string& bytes) {
  uint32_t type = 0, chunkVersion = 0;
  // The type is in bytes 0 to 3 and the version in 4 to 7; a chunk under 8 bytes gets zero for
  // both.
  for (int i = 0; i < 4 && bytes.size() >= 8; ++i) {
    type |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[static_cast<size_t>(i)])) << (8 * i);
    chunkVersion |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[static_cast<size_t>(4 + i)])) << (8 * i);
  }
  AddChunk(type, chunkVersion, bytes);
}

void FileWriter::AddChunk(uint32_t entryType, uint32_t entryVersion, const std::string& bytes) {
  // The index is taken before the push, so it is the place the chunk is about to fill.
  entries.push_back({entryType, entryVersion, kAuto, chunks.size()});
  chunks.push_back(bytes);
}

void FileWriter::AddEntry(uint32_t type, uint32_t entryVersion, uint32_t offset) {
  // No 32-bit offset can equal kAuto, so the chunk index 0 is never looked up.
  entries.push_back({type, entryVersion, offset, 0});
}

std::string FileWriter::Bytes() const {
  std::string out(signature, sizeof signature);
  PutU32(out, fileType);
  PutU32(out, version);
  // Holds the place of the table offset, which is filled in below once known.
  PutU32(out, 0);
  const size_t tableSize = 4 + kEntrySize * entries.size();
  // With chunks of 100 and 50 bytes the table takes 4 + 24 = 28 bytes, so table first puts them at
  // 48 and 148; table last puts them at 20 and 120 and the table at 170.
  size_t place = tableFirst ? kHeaderSize + tableSize : kHeaderSize;
  std::vector<size_t> placed;
  for (const std::string& bytes : chunks) {
    placed.push_back(place);
    place += bytes.size();
  }
  const size_t table = tableFirst ? kHeaderSize : place;
  // noTable wins over tableOffset and changes only this field: the table is still written.
  SetU32(out, kHeaderSize - 4, noTable ? static_cast<uint32_t>(kNoChunkTable) : Count(tableOffset, table));
  std::string tableBytes;
  PutU32(tableBytes, Count(countField, entries.size()));
  for (const Entry& entry : entries) {
    PutU32(tableBytes, entry.type);
    PutU32(tableBytes, entry.version);
    const int64_t offset = entry.offset != kAuto ? entry.offset : static_cast<int64_t>(placed[entry.chunk]);
    PutU32(tableBytes, static_cast<uint32_t>(offset));
  }
  if (tableFirst) out += tableBytes;
  for (const std::string& bytes : chunks) out += bytes;
  if (!tableFirst) out += tableBytes;
  return out;
}

std::string GeometryChunk(const MeshDesc& mesh) {
  std::string out;
  PutU32(out, mesh.type);
  PutU32(out, mesh.version);
  PutU32(out, 0);
  PutU8(out, mesh.hasLinks ? 1 : 0);
  out.append(3, '\0');
  PutU32(out, Count(mesh.nVerts, mesh.vertices.size()));
  PutU32(out, Count(mesh.nTVerts, mesh.texVerts.size() / 2));
  PutU32(out, Count(mesh.nFaces, mesh.faces.size()));
  PutU32(out, 0);
  PutU32(out, Count(mesh.propertyLength, mesh.property.size()));
  out += mesh.property;
  for (const MeshVertex& v : mesh.vertices) {
    for (float p : v.position) PutFloat(out, p);
    for (float n : v.normal) PutFloat(out, n);
  }
  for (const MeshFace& face : mesh.faces) {
    for (int32_t g : face.g) PutS32(out, g);
    // Eight zero bytes make a face 20 bytes long; its texture indices go in a list of their own
    // after the texture vertices.
    out.append(8, '\0');
  }
  for (float c : mesh.texVerts) PutFloat(out, c);
  for (const MeshFace& face : mesh.faces) {
    for (int32_t t : face.t) PutS32(out, t);
  }
  if (!mesh.hasLinks) return out;
  for (const MeshVertex& v : mesh.vertices) {
    // The count is per vertex, and each link takes 20 bytes: bone, three zero floats, blend.
    PutS32(out, static_cast<int32_t>(v.links.size()));
    for (const Link& link : v.links) {
      PutS32(out, link.bone);
      for (int i = 0; i < 3; ++i) PutFloat(out, 0.0f);
      PutFloat(out, link.blend);
    }
  }
  return out;
}

std::string BoneNameListChunk(const NameListDesc& list) {
  std::string out;
  PutU32(out, list.type);
  PutU32(out, list.version);
  PutU32(out, Count(list.count, list.names.size()));
  for (const std::string& name : list.names) {
    std::string field = name.substr(0, kNameSize);
    field.resize(kNameSize, '\0');
    out += field;
  }
  return out;
}

std::string BoneNameListChunk(const std::vector<std::string>& names) {
  NameListDesc list;
  list.names = names;
  return BoneNameListChunk(list);
}

std::string BoneAnimChunk(const BoneAnimDesc& anim) {
  std::string out;
  PutU32(out, anim.type);
  PutU32(out, anim.version);
  for (uint32_t word : anim.header) PutU32(out, word);
  PutBone(out, anim.root);
  return out;
}

std::string MeshFileBytes(const MeshDesc& mesh, const std::vector<std::string>& boneNames) {
  FileWriter file(kFileTypeGeom);
  file.AddChunk(kMeshChunk, kMeshChunkVersion, GeometryChunk(mesh));
  if (!boneNames.empty()) file.AddChunk(BoneNameListChunk(boneNames));
  return file.Bytes();
}

std::string AnimFileBytes(const BoneDesc& root, const std::vector<std::string>& boneNames) {
  FileWriter file(kFileTypeAnim);
  BoneAnimDesc anim;
  anim.root = root;
  file.AddChunk(kBoneAnimChunk, kBoneAnimChunkVersion, BoneAnimChunk(anim));
  if (!boneNames.empty()) file.AddChunk(BoneNameListChunk(boneNames));
  return file.Bytes();
}

}  // namespace chunk
