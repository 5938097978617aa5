#pragma once

#include <cstdint>

class BezierPatch;

// Edges of patches (a sub-patch column, direction false, or row, direction true, by index)
// whose boundary curves coincide, drawn with one shared count of points so that no crack
// opens between them. Every member's level reference (the patch's columnLevelRefs or
// rowLevelRefs entry) points at level.
class LODGroup {
 public:
  struct Member {
    Member* next;
    BezierPatch* patch;
    bool direction;
    int32_t index;
  };

  // A group of the one edge.
  LODGroup(BezierPatch* patch, bool direction, int index);
  ~LODGroup();

  // Adds the edge when it matches a member (the first from the head that does).
  bool TryAdd(BezierPatch* patch, bool direction, int index);
  bool Matches(const BezierPatch* patch, bool direction, int index) const;
  // The largest count the members' patches want for their edges; 0 without members.
  void UpdateLevel();
  // Pushes a member and points its patch's level reference here.
  void Add(BezierPatch* patch, bool direction, int index);
  // Moves every member of other here; other is left without members.
  void TakeMembers(LODGroup* other);

  LODGroup(const LODGroup&) = delete;
  LODGroup& operator=(const LODGroup&) = delete;

  int32_t level = 0;  // the shared count
  LODGroup* next = nullptr;
  Member* members = nullptr;
};
