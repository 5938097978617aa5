/*
 * Maps a classname to the entity type it becomes and the extra keys it reads, through one constant
 * table. Different names may share a type: target_position and info_notnull both give
 * TES_ET_TARGET_POSITION.
 */
#include "Game/source/EntityClass.h"

#include <cstring>

#include "Common/EntityRecord.h"

namespace {

// In the order the classnames are tested.
const EntityClass kClasses[] = {
    {"info_player_start", TES_ET_PLAYER_START, 0},
    {"info_player_deathmatch", TES_ET_PLAYER_DEATHMATCH, 0},
    {"light", TES_ET_LIGHT, 0},
    {"worldspawn", TES_ET_WORLDSPAWN, FIELD_MESSAGE | FIELD_MUSIC},
    {"item", TES_ET_ITEM, 0},
    {"weapon_railgun", TES_ET_WEAPON_RAILGUN, 0},
    {"target_speaker", TES_ET_TARGET_SPEAKER, FIELD_NOISE},
    {"target_delay", TES_ET_TARGET_DELAY, FIELD_WAIT},
    {"target_position", TES_ET_TARGET_POSITION, 0},
    {"info_notnull", TES_ET_TARGET_POSITION, 0},
    {"target_push", TES_ET_TARGET_PUSH, FIELD_SPEED | FIELD_BOUNCEPAD},
    {"trigger_push", TES_ET_TRIGGER_PUSH, FIELD_MODEL},
    {"trigger_multiple", TES_ET_TRIGGER_MULTIPLE, FIELD_WAIT | FIELD_MODEL},
    {"trigger_teleport", TES_ET_TRIGGER_TELEPORT, FIELD_MODEL},
    {"func_timer", TES_ET_FUNC_TIMER, FIELD_WAIT | FIELD_RANDOM},
    {"func_door", TES_ET_FUNC_DOOR, FIELD_MODEL | FIELD_WAIT | FIELD_SPEED | FIELD_LIP},
    {"func_button", TES_ET_FUNC_BUTTON, FIELD_MODEL | FIELD_WAIT | FIELD_SPEED | FIELD_LIP},
    {"misc_teleporter_dest", TES_ET_TELEPORTER_DEST, 0},
};

}  // namespace

const EntityClass* FindEntityClass(const char* classname) {
  for (const EntityClass& entityClass : kClasses) {
    // The whole name must match, so "light_spot" does not find "light". The result points into the
    // constant table: it stays valid for the whole run and must not be freed.
    if (strcmp(entityClass.classname, classname) == 0) return &entityClass;
  }
  return nullptr;
}
