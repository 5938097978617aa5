/*
 * Maps an entity type to its spawn, think and touch functions through a constant table that
 * FindEntityOps searches in order.
 */
#include "Server/source/EntityTypes.h"

#include "Common/EntityRecord.h"

namespace {

void Nothing(EntityRecord*) {}
void TouchNothing(EntityRecord*, EntityRecord*) {}

// A type missing here gets null from FindEntityOps, which differs from a row whose operations are
// null: that row still carries its listed flag.
const EntityOps kOps[] = {
    {TES_ET_PLAYER_START, nullptr, nullptr, nullptr, true},
    {TES_ET_PLAYER_DEATHMATCH, nullptr, nullptr, nullptr, true},
    {TES_ET_TARGET_SPEAKER, SpeakerSpawn, SpeakerThink, nullptr, true},
    {TES_ET_TARGET_DELAY, DelaySpawn, DelayThink, nullptr, true},
    {TES_ET_TARGET_POSITION, Nothing, Nothing, nullptr, true},
    {TES_ET_TARGET_PUSH, Nothing, Nothing, nullptr, true},
    {TES_ET_TRIGGER_MULTIPLE, Nothing, nullptr, TouchNothing, true},
    {TES_ET_TRIGGER_PUSH, Nothing, nullptr, TouchNothing, true},
    {TES_ET_TRIGGER_TELEPORT, Nothing, nullptr, TouchNothing, true},
    {14, nullptr, nullptr, TouchNothing, false},
    {TES_ET_FUNC_TIMER, TimerSpawn, TimerThink, nullptr, true},
    {TES_ET_FUNC_DOOR, Nothing, Nothing, nullptr, true},
    {TES_ET_FUNC_BUTTON, Nothing, Nothing, nullptr, true},
    {TES_ET_TELEPORTER_DEST, Nothing, Nothing, nullptr, true},
};

}  // namespace

// The pointer leads into the static table, so it stays valid for the whole run and must not be
// freed.
const EntityOps* FindEntityOps(int32_t type) {
  for (const EntityOps& ops : kOps) {
    if (ops.type == type) return &ops;
  }
  return nullptr;
}
