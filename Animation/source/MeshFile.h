#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Animation/source/BoneNameList.h"
#include "Animation/source/ChunkFileReader.h"
#include "Common/Surface.h"

class MeshInstance;

// A vertex's tie to one bone of the mesh's bone-name list, with its weight.
struct BoneLink {
  int bone;
  float blend;
};

// A geometric vertex in the rest pose with the links it kept (links[firstLink] on).
struct LinkVertex {
  float position[3];
  float normal[3];
  int numLinks;
  int firstLink;
};

// One loaded mesh: the triangles as a surface for the renderer, the rest geometry with its
// bone links, and the bone names. Made and owned by the mesh manager, which loads it once per
// file name and shares it between the models that use it.
//
// A render vertex carries one texture vertex's coordinates and shows one geometric vertex:
// render vertex t is texture vertex t with the first geometric vertex a face pairs it with;
// when faces pair the same texture vertex with another geometric vertex too, that pair gets a
// render vertex of its own after the nTVerts first ones.
class MeshFile : public ChunkFileReader<MeshFile, FileType_Geom> {
 public:
  MeshFile();
  ~MeshFile();
  MeshFile(const MeshFile&) = delete;
  MeshFile& operator=(const MeshFile&) = delete;

  // Gives every render vertex the position and normal of its geometric vertex in the
  // instance's skinned array.
  void UpdateVertices(const MeshInstance& instance);
  // Hands the surface to the renderer; the caller has selected the material.
  void Draw();

  // The geometric vertex render vertex r shows.
  int SourceVertex(int r) const { return sourceVertex[static_cast<size_t>(r)]; }

  Surface surface;
  bool hasLinks;
  int numLinkVerts;
  std::vector<LinkVertex> linkVerts;  // every geometric vertex, with or without links
  std::vector<BoneLink> links;
  BoneNameList boneNames;

 private:
  friend class ChunkFileReader<MeshFile, FileType_Geom>;
  // A file without a geometry chunk loads as an empty mesh.
  bool ReadChunks(const ChunkFile& file);
  bool ReadGeometry(ByteReader chunk);
  bool ReadBoneNames(ByteReader chunk);
  bool LinksNameBones() const;
  void Clear();

  std::vector<Vertex> verts;
  std::vector<int32_t> indexes;
  std::vector<int32_t> sourceVertex;  // per render vertex
};
