#pragma once

#include <cstdint>

class BezierPatch;
class LODGroup;

// The LOD groups of the loaded map. The map loader files every patch (Build, in face order)
// right after its PrepareLevels, settles the shared counts once every patch is filed
// (UpdateLevels), tessellates, and clears the list once the patches are destroyed. A patch's
// level references are valid only while the list holds its groups.
class LODGroupList {
 public:
  LODGroupList() = default;
  ~LODGroupList();

  // Every sub-patch column, then every row, of the patch joins the groups it matches (which
  // become one) or a new group of its own.
  void Build(BezierPatch* patch);
  // Each group takes the largest count its members want; then a patch whose grid would pass
  // BezierPatch::MAX_TESS_VERTS makes its finest groups coarser.
  void UpdateLevels();
  void Clear();
  // Moves absorb's members into keep and deletes absorb; keep.
  LODGroup* Merge(LODGroup* keep, LODGroup* absorb);

  int GetCount() const { return count; }
  LODGroup* GetFirst() const { return first; }

  LODGroupList(const LODGroupList&) = delete;
  LODGroupList& operator=(const LODGroupList&) = delete;

 private:
  void File(BezierPatch* patch, bool direction, int index);
  void Unlink(LODGroup* group);

  LODGroup* first = nullptr;
  int32_t count = 0;
};
