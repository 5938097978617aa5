/*
 * Turns a mesh file into rest geometry with bone links and a separate array of render vertices for
 * the renderer. ReadChunks reads the geometry first, then the bone names, and last checks one
 * against the other; a failure clears the whole mesh. At run time an instance skins the geometric
 * vertices, UpdateVertices copies them through sourceVertex into the render vertices, and Draw
 * submits the surface that points at them.
 */
#include "Animation/source/MeshFile.h"

#include <cstring>
#include <string>
#include <unordered_map>

#include "Animation/source/ChunkFile.h"
#include "Animation/source/MeshInstance.h"
#include "Common/Report.h"
#include "Common/TesIRender.h"
#include "Kernel/include/Modules.h"

namespace {

const size_t kVertexSize = 24;
const size_t kFaceSize = 20;
const size_t kTexVertexSize = 8;
const size_t kTexFaceSize = 12;
const size_t kLinkSize = 20;
// Links of this weight or less are dropped.
const float kMinBlend = 0.01f;

struct Corners {
  int32_t index[3];
};

// Reads count triangles of indexes below limit, with skip bytes after each.
bool ReadCorners(ByteReader& chunk, int32_t count, size_t size, size_t skip, int32_t limit, std::vector<Corners>& out) {
  // The count must not be negative here, which the caller has checked; testing the size before the
  // resize keeps a false count from taking memory.
  if (!chunk.Fits(static_cast<size_t>(count), size)) return false;
  out.resize(static_cast<size_t>(count));
  for (Corners& corners : out) {
    for (int32_t& index : corners.index) {
      chunk.ReadS32(index);
      // Corners index arrays unchecked later on, so one outside 0 to limit - 1 fails the mesh.
      if (index < 0 || index >= limit) return false;
    }
    chunk.Skip(skip);
  }
  return true;
}

// The render vertices of one face corner: texture vertex t first shows the first geometric
// vertex paired with it, and each further pairing gets a vertex of its own.
class RenderVertexTable {
 public:
  explicit RenderVertexTable(int32_t numTexVerts) : source(static_cast<size_t>(numTexVerts), -1) {}

  // With 4 texture vertices, the pair (2, 5) claims render vertex 2. The pair (2, 9) then gets new
  // vertex 4, and meeting either pair again returns the same number, so faces share vertices
  // wherever both indexes agree.
  int32_t For(int32_t t, int32_t g) {
    int32_t& first = source[static_cast<size_t>(t)];
    if (first < 0 || first == g) {
      first = g;
      return t;
    }
    // The texture vertex fills the high half and the geometric vertex the low half, so different
    // pairs cannot share a key.
    const uint64_t key = (static_cast<uint64_t>(t) << 32) | static_cast<uint32_t>(g);
    auto found = extra.find(key);
    if (found != extra.end()) return found->second;
    const int32_t r = static_cast<int32_t>(source.size());
    source.push_back(g);
    texVertex.push_back(t);
    extra.emplace(key, r);
    return r;
  }

  // Geometric vertex per render vertex (0 for texture vertices no face uses).
  std::vector<int32_t> source;
  // Texture vertex of each render vertex past the first nTVerts.
  std::vector<int32_t> texVertex;

 private:
  std::unordered_map<uint64_t, int32_t> extra;
};

}  // namespace

MeshFile::MeshFile() : hasLinks(false), numLinkVerts(0) {}

MeshFile::~MeshFile() = default;

bool MeshFile::ReadChunks(const ChunkFile& file) {
  int geometry = -1, names = -1;
  // Walking backwards leaves the lowest index in each variable, so the first chunk of a type is
  // used and later ones are ignored.
  for (int i = file.GetCount() - 1; i >= 0; --i) {
    if (file.GetEntry(i).type == ChunkType_Mesh) geometry = i;
    if (file.GetEntry(i).type == ChunkType_BoneNameList) names = i;
  }
  ByteReader chunk;
  if (geometry >= 0 && (!file.GetChunk(geometry, chunk) || !ReadGeometry(chunk))) {
    ReportError("*** Bad geometry chunk in %s.\n", name);
    Clear();
    return false;
  }
  if (names >= 0 && (!file.GetChunk(names, chunk) || !ReadBoneNames(chunk))) {
    ReportError("*** Bad bone name list chunk in %s\n", name);
    Clear();
    return false;
  }
  // This has to follow both reads. A mesh that kept links but has no name list fails here as well,
  // since its bone count is 0.
  if (!LinksNameBones()) {
    ReportError("*** Mesh %s links bones that its bone name list lacks.\n", name);
    Clear();
    return false;
  }
  return true;
}

bool MeshFile::ReadGeometry(ByteReader chunk) {
  uint32_t type = 0, version = 0;
  if (!chunk.ReadU32(type) || !chunk.ReadU32(version)) return false;
  if (type != ChunkType_Mesh) {
    ReportError("*** Wrong mesh type.\n");
    return false;
  }
  if (version != MESH_CHUNK_DESC_VERSION) {
    ReportError("*** Wrong mesh version.\n");
    return false;
  }
  uint8_t linkFlag = 0;
  int32_t nVerts = 0, nTVerts = 0, nFaces = 0, propertyLength = 0;
  if (!chunk.Skip(4) || !chunk.ReadU8(linkFlag) || !chunk.Skip(3) || !chunk.ReadS32(nVerts) ||
      !chunk.ReadS32(nTVerts) || !chunk.ReadS32(nFaces) || !chunk.Skip(4) || !chunk.ReadS32(propertyLength))
    return false;
  if (propertyLength < 0 || !chunk.Fits(static_cast<size_t>(propertyLength), 1)) return false;
  if (propertyLength > 0) {
    const char* text = reinterpret_cast<const char*>(chunk.Cursor());
    // The text may fill its length without a terminator, so strnlen bounds it and the string
    // supplies one for the message.
    const std::string property(text, strnlen(text, static_cast<size_t>(propertyLength)));
    ReportError("### property string: %s\n", property.c_str());
    chunk.Skip(static_cast<size_t>(propertyLength));
  }
  if (nTVerts == 0) {
    ReportError("*** Mesh without texture coordinates.\n");
    return false;
  }
  if (nFaces == 0) {
    ReportError("*** Mesh without texture faces.\n");
    return false;
  }
  // Negative counts are refused before the casts to size_t. Zero vertices pass here, but the faces
  // then fail, as no corner index is below 0.
  if (nVerts < 0 || nTVerts < 0 || nFaces < 0 || !chunk.Fits(static_cast<size_t>(nVerts), kVertexSize))
    return false;

  // Everything is gathered in locals and swapped into the members at the end, so a chunk refused
  // midway leaves them unchanged.
  std::vector<LinkVertex> rest(static_cast<size_t>(nVerts));
  for (LinkVertex& v : rest) {
    for (float& p : v.position) chunk.ReadFloat(p);
    for (float& n : v.normal) chunk.ReadFloat(n);
    v.numLinks = 0;
    v.firstLink = 0;
  }
  std::vector<Corners> faces, texFaces;
  if (!ReadCorners(chunk, nFaces, kFaceSize, 8, nVerts, faces)) return false;
  if (!chunk.Fits(static_cast<size_t>(nTVerts), kTexVertexSize)) return false;
  std::vector<float> st(2 * static_cast<size_t>(nTVerts));
  for (float& c : st) chunk.ReadFloat(c);
  if (!ReadCorners(chunk, nFaces, kTexFaceSize, 0, nTVerts, texFaces)) return false;

  std::vector<BoneLink> kept;
  int removed = 0;
  // Each vertex, in order, has a count followed by that many links. Without the flag no links are
  // read and every vertex keeps numLinks at 0.
  if (linkFlag != 0) {
    for (LinkVertex& v : rest) {
      int32_t count = 0;
      if (!chunk.ReadS32(count) || count < 0 || !chunk.Fits(static_cast<size_t>(count), kLinkSize)) return false;
      v.firstLink = static_cast<int>(kept.size());
      for (int32_t k = 0; k < count; ++k) {
        BoneLink link;
        chunk.ReadS32(link.bone);
        chunk.Skip(12);
        chunk.ReadFloat(link.blend);
        if (link.bone < 0) return false;
        if (link.blend > kMinBlend) {
          kept.push_back(link);
        } else {
          ++removed;
        }
      }
      // Only kept links are counted. If the first vertex keeps 2 of its 3 links, its range is 0
      // and 1, and the next vertex starts at 2.
      v.numLinks = static_cast<int>(kept.size()) - v.firstLink;
    }
  }

  RenderVertexTable table(nTVerts);
  std::vector<int32_t> triangles(3 * static_cast<size_t>(nFaces));
  for (size_t f = 0; f < faces.size(); ++f) {
    int32_t r[3];
    for (int k = 0; k < 3; ++k) r[k] = table.For(texFaces[f].index[k], faces[f].index[k]);
    // The corners are stored in reverse, which flips the winding: render vertices 7, 8, 9 become
    // 9, 8, 7.
    triangles[3 * f] = r[2];
    triangles[3 * f + 1] = r[1];
    triangles[3 * f + 2] = r[0];
  }
  std::vector<Vertex> render(table.source.size());
  for (size_t i = 0; i < render.size(); ++i) {
    int32_t& g = table.source[i];
    // g is a reference, so a texture vertex no face uses gets vertex 0 in the table itself. That
    // table becomes sourceVertex, which UpdateVertices indexes without a check.
    if (g < 0) g = 0;
    // The first nTVerts render vertices are their own texture vertices; later ones look theirs up.
    // With 4 texture vertices, render vertex 5 takes texVertex[1].
    const size_t t = i < static_cast<size_t>(nTVerts) ? i : static_cast<size_t>(table.texVertex[i - nTVerts]);
    Vertex& v = render[i];
    memset(&v, 0, sizeof v);
    memcpy(v.xyz, rest[static_cast<size_t>(g)].position, sizeof v.xyz);
    memcpy(v.normal, rest[static_cast<size_t>(g)].normal, sizeof v.normal);
    v.st[0] = st[2 * t];
    v.st[1] = st[2 * t + 1];
    memset(v.rgba, 255, sizeof v.rgba);
  }

  hasLinks = linkFlag != 0;
  numLinkVerts = nVerts;
  linkVerts.swap(rest);
  links.swap(kept);
  verts.swap(render);
  indexes.swap(triangles);
  sourceVertex.swap(table.source);
  // The surface borrows the arrays of verts and indexes, so these must not be resized without
  // setting the pointers again.
  surface.verts = verts.data();
  surface.numVerts = static_cast<int32_t>(verts.size());
  surface.indexes = indexes.data();
  surface.numIndexes = static_cast<int32_t>(indexes.size());
  ReportError("### %d links removed\n", removed);
  return true;
}

bool MeshFile::ReadBoneNames(ByteReader chunk) { return boneNames.ReadBoneNameList(chunk); }

bool MeshFile::LinksNameBones() const {
  for (const BoneLink& link : links) {
    // Negative bones were refused while reading, so only the upper bound is tested. Dropped links
    // are not looked at.
    if (link.bone >= boneNames.GetCount()) return false;
  }
  return true;
}

void MeshFile::Clear() {
  hasLinks = false;
  numLinkVerts = 0;
  linkVerts.clear();
  links.clear();
  verts.clear();
  indexes.clear();
  sourceVertex.clear();
  // Resetting the surface drops its pointers into the arrays just cleared.
  surface = Surface();
  boneNames = BoneNameList();
}

void MeshFile::UpdateVertices(const MeshInstance& instance) {
  const SkinnedVertex* skinned = instance.skinned.data();
  // The render vertices belong to the mesh, not the instance, so they hold the pose of whichever
  // instance updated last. Instances sharing a mesh must each update before their own draw. The
  // skinned array needs one entry per geometric vertex.
  for (size_t r = 0; r < verts.size(); ++r) {
    const SkinnedVertex& from = skinned[sourceVertex[r]];
    memcpy(verts[r].xyz, from.position, sizeof from.position);
    memcpy(verts[r].normal, from.normal, sizeof from.normal);
  }
}

void MeshFile::Draw() { render->DrawSurface(&surface); }
