/*
 * Sorts the edges of patches into groups of coinciding edges and owns those groups in a linked
 * list. Build files one patch at a time and joins groups that a new edge shows to belong together.
 * UpdateLevels must follow the last Build, because a later edge can still raise a group's count or
 * merge groups.
 */
#include "Engine/source/LODGroupList.h"

#include "Common/Report.h"
#include "Engine/source/BezierPatch.h"
#include "Engine/source/LODGroup.h"

LODGroupList::~LODGroupList() { Clear(); }

void LODGroupList::Build(BezierPatch* patch) {
  for (int i = 0; i < patch->numColumns; ++i) File(patch, false, i);
  for (int j = 0; j < patch->numRows; ++j) File(patch, true, j);
}

// The first group that takes the edge holds it; every later group that matches it too is
// merged with it, the later one surviving.
void LODGroupList::File(BezierPatch* patch, bool direction, int index) {
  LODGroup* found = nullptr;
  for (LODGroup* group = first; group != nullptr; group = group->next) {
    if (found == nullptr) {
      if (group->TryAdd(patch, direction, index)) found = group;
    } else if (group->Matches(patch, direction, index)) {
      // An edge can match two groups that did not match each other. The current group is kept and
      // the earlier one deleted, because the loop still has to read the current group's next
      // pointer.
      found = Merge(group, found);
    }
  }
  if (found != nullptr) return;
  LODGroup* group = new LODGroup(patch, direction, index);
  group->next = first;
  first = group;
  ++count;
}

void LODGroupList::UpdateLevels() {
  for (LODGroup* group = first; group != nullptr; group = group->next) group->UpdateLevel();
  // Limiting waits until every group has its level, since one patch can have edges in several
  // groups. A patch is visited once for each of its edges.
  for (LODGroup* group = first; group != nullptr; group = group->next)
    for (LODGroup::Member* m = group->members; m != nullptr; m = m->next) m->patch->LimitSharedLevels();
}

void LODGroupList::Clear() {
  while (first != nullptr) {
    LODGroup* gone = first;
    first = gone->next;
    delete gone;
  }
  count = 0;
}

LODGroup* LODGroupList::Merge(LODGroup* keep, LODGroup* absorb) {
  if (keep == absorb) return keep;
  keep->TakeMembers(absorb);
  // Unlinking reads absorb's next pointer, so it comes before the delete.
  Unlink(absorb);
  delete absorb;
  --count;
  return keep;
}

void LODGroupList::Unlink(LODGroup* group) {
  if (first == group) {
    first = group->next;
    return;
  }
  LODGroup* before = first;
  while (before != nullptr && before->next != group) before = before->next;
  if (before == nullptr) TES_FATAL("Damn critical error!\n");
  before->next = group->next;
}
