/*
 * Keeps patch edges in a linked list of members that share one level count. Each member's patch
 * points straight at the group's level field, so UpdateLevel reaches all of them with one write,
 * and moving a member to another group must redirect its pointer. The group owns its member nodes
 * but not the patches.
 */
#include "Engine/source/LODGroup.h"

#include <algorithm>

#include "Engine/source/BezierPatch.h"

namespace {

// Returns the patch's pointer slot itself by reference, so that Add can redirect it.
int32_t*& LevelRef(BezierPatch* patch, bool direction, int index) {
  return direction ? patch->rowLevelRefs[static_cast<size_t>(index)]
                   : patch->columnLevelRefs[static_cast<size_t>(index)];
}

int32_t WantedLevel(const BezierPatch* patch, bool direction, int index) {
  return direction ? patch->rowLevels[static_cast<size_t>(index)] : patch->columnLevels[static_cast<size_t>(index)];
}

}  // namespace

LODGroup::LODGroup(BezierPatch* patch, bool direction, int index) { Add(patch, direction, index); }

LODGroup::~LODGroup() {
  while (members != nullptr) {
    Member* gone = members;
    members = gone->next;
    delete gone;
  }
}

void LODGroup::Add(BezierPatch* patch, bool direction, int index) {
  members = new Member{members, patch, direction, index};
  LevelRef(patch, direction, index) = &level;
}

bool LODGroup::TryAdd(BezierPatch* patch, bool direction, int index) {
  if (!Matches(patch, direction, index)) return false;
  Add(patch, direction, index);
  return true;
}

bool LODGroup::Matches(const BezierPatch* patch, bool direction, int index) const {
  for (const Member* m = members; m != nullptr; m = m->next)
    if (m->patch->EdgesMatch(m->direction, m->index, patch, direction, index)) return true;
  return false;
}

void LODGroup::UpdateLevel() {
  // Starting from zero lets the level fall as well as rise when it is worked out again.
  level = 0;
  for (const Member* m = members; m != nullptr; m = m->next)
    level = std::max(level, WantedLevel(m->patch, m->direction, m->index));
}

void LODGroup::TakeMembers(LODGroup* other) {
  while (other->members != nullptr) {
    // Add makes a new node and redirects the patch to this group's level, so the old node is only
    // unlinked and deleted. Pushing at the head reverses the order: A, B, C arrive as C, B, A.
    Member* moved = other->members;
    other->members = moved->next;
    Add(moved->patch, moved->direction, moved->index);
    delete moved;
  }
}
