// The services the server, client and ui libraries call back.
#include <cstring>

#include "Common/Box3.h"
#include "Common/EntityRecord.h"
#include "Common/Matrix44.h"
#include "Common/PlayerState.h"
#include "Common/Report.h"
#include "Common/ServerClient.h"
#include "Common/TesIEngine.h"
#include "Common/TesISound.h"
#include "Common/UserCmd.h"
#include "Common/ViewSetup.h"
#include "Game/source/Demo.h"
#include "Game/source/Game.h"
#include "Game/source/LocalPlayer.h"

namespace {

// Turns -128 into -127, which makes the range symmetric: a move can be negated and still fit 8
// bits.
int8_t Clamped(int8_t move) { return move < -127 ? -127 : move; }

// A point on a face is outside, unlike BoxesOverlap, where touching counts.
bool Inside(const Vec3& point, const Box3& box) {
  for (int axis = 0; axis < 3; ++axis) {
    if (!(box.min[axis] < point[axis] && point[axis] < box.max[axis])) return false;
  }
  return true;
}

}  // namespace

// Touching boxes overlap.
bool BoxesOverlap(const Box3& a, const Box3& b) {
  // Boxes meet only if their ranges meet on all three axes: 0 to 8 and 8 to 16 do, 0 to 8 and 9 to
  // 16 do not.
  for (int axis = 0; axis < 3; ++axis) {
    if (!(b.min[axis] <= a.max[axis] && b.max[axis] >= a.min[axis])) return false;
  }
  return true;
}

void Game::ClearUserCmd(int clientNum) {
  if (clientNum != player.clientNum) return;
  memset(player.angles, 0, sizeof player.angles);
  player.forwardMove = player.rightMove = player.upMove = 0;
  player.buttons = 0;
}

// Hands over what was gathered since the last call. Angles persist because they are a direction;
// moves and buttons start again from zero.
void Game::GetUserCmd(UserCmd* cmd) {
  if (cmd == nullptr) AssertFailed("cmd", __FILE__, __LINE__);
  cmd->buttons = player.buttons;
  cmd->angles[0] = player.angles[0];
  cmd->angles[1] = player.angles[1];
  cmd->forwardMove = Clamped(player.forwardMove);
  cmd->rightMove = Clamped(player.rightMove);
  cmd->upMove = Clamped(player.upMove);
  cmd->time = TimeMs();
  player.forwardMove = player.rightMove = player.upMove = 0;
  player.buttons = 0;
}

// A playing demo advances here and nowhere else: the client asks once in each of its frames.
// Each event reaches the caller once: the ring is emptied after it is copied.
void Game::GetPlayerState(PlayerState* ps) {
  if (ps == nullptr) AssertFailed("ps", __FILE__, __LINE__);
  if (demo.IsPlaying()) {
    // Takes the player along so that its state pointer can be set; the copy below reads through
    // it.
    demo.PlaybackFrame(*this, player);
  } else if (player.ps == nullptr) {
    AssertFailed("player.ps", __FILE__, __LINE__);
  }
  *ps = *player.ps;
  player.ps->eventCount = 0;
}

// The search goes on past the first free slot because the entity may be linked further along;
// linking it twice changes nothing.
void Game::LinkEntity(EntityRecord* ent) {
  if (ent == nullptr) AssertFailed("ent", __FILE__, __LINE__);
  int free = -1;
  for (int i = 0; i < lnkCapacity; ++i) {
    if (lnkEntities[i] == ent) return;
    if (lnkEntities[i] == nullptr && free < 0) free = i;
  }
  if (free < 0) {
    TES_WARNING("Too many linked entities\n");
    return;
  }
  lnkEntities[free] = ent;
  ++numLinked;
  // Keeps the address, not a copy, so the server's later changes to the state show without linking
  // again.
  if (ent->client != nullptr && ent->client->clientNum == player.clientNum) player.ps = &ent->client->ps;
}

// Leaves a hole for LinkEntity to reuse; other entries stay in place, and an entity that is not
// linked is ignored.
void Game::UnlinkEntity(EntityRecord* ent) {
  if (ent == nullptr) AssertFailed("ent", __FILE__, __LINE__);
  for (int i = 0; i < lnkCapacity; ++i) {
    if (lnkEntities[i] != ent) continue;
    lnkEntities[i] = nullptr;
    --numLinked;
    return;
  }
}

void Game::ClearLinkedEntities() {
  numLinked = 0;
  if (lnkEntities != nullptr) memset(lnkEntities, 0, lnkCapacity * sizeof(EntityRecord*));
}

// Gives out the table itself with its capacity, not the linked count: callers must skip null
// slots.
void Game::GetLinkedEntities(EntityRecord*** list, int* capacity) {
  *list = lnkEntities;
  *capacity = lnkCapacity;
}

void Game::GetMapList(const char* const** names, int* count) {
  *names = mapNames;
  *count = mapCount;
}

// The caller's array must have room for numMapEntities records. They are copied byte for byte, so
// their texts and their prev and next still point at the game's own data.
void Game::GetMapEntities(EntityRecord* entities, int* num) {
  if (entities == nullptr) AssertFailed("entities", __FILE__, __LINE__);
  if (num == nullptr) AssertFailed("num", __FILE__, __LINE__);
  if (numMapEntities > 0) memcpy(entities, mapEntities, numMapEntities * sizeof(EntityRecord));
  *num = numMapEntities;
}

// The bounds are relative to the origin: -16 to 16 around 100 searches 84 to 116.
void Game::EntitiesInBox(const Vec3* origin, const Box3* bounds, EntityRecord** list, int* count, int max) {
  Box3 query;
  for (int axis = 0; axis < 3; ++axis) {
    query.min[axis] = bounds->min[axis] + (*origin)[axis];
    query.max[axis] = bounds->max[axis] + (*origin)[axis];
  }
  int found = 0;
  for (int i = 0; i < lnkCapacity; ++i) {
    EntityRecord* ent = lnkEntities[i];
    if (ent == nullptr) continue;
    bool hit;
    // Boxed entities are tested by their absolute box, the others by their origin alone.
    if (ent->contents & TES_ENT_BOXED) {
      Box3 box;
      box.min = ent->absMin;
      box.max = ent->absMax;
      hit = BoxesOverlap(box, query);
    } else {
      hit = Inside(ent->origin, query);
    }
    // Hits beyond max are dropped, so the count never exceeds the caller's array.
    if (hit && found < max) list[found++] = ent;
  }
  *count = found;
}

// The listener's forward parameter takes the view's up direction and its top parameter the
// view's forward direction: the sound layer passes them on to the kit in that order.
void Game::RenderView(ViewSetup* view) {
  view->ComputeMatrix();
  // In view space up is +y and ahead is -z. The transpose of a rotation is its inverse, so both
  // come out as world directions.
  const Vec3 up = {0.0f, 1.0f, 0.0f};
  const Vec3 ahead = {0.0f, 0.0f, -1.0f};
  Vec3 worldUp;
  Vec3 worldAhead;
  view->axis.TransformVectorTransposed(up, worldUp);
  view->axis.TransformVectorTransposed(ahead, worldAhead);
  if (sound != nullptr) sound->SetListener(&view->origin, &worldUp, &worldAhead);
  engine->SetView(view);
  engine->DrawWorld();
  engine->DrawOverlays();
  engine->EndFrame();
}
