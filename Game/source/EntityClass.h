#pragma once

// The keys a map entity's class reads besides the common ones.
enum EntityFields {
  FIELD_MESSAGE = 1,    // "message"
  FIELD_MUSIC = 2,      // "music", backslashes turned into '/'
  FIELD_NOISE = 4,      // "noise", backslashes turned into '/'
  FIELD_BOUNCEPAD = 8,  // "bouncepad" into noise
  FIELD_WAIT = 16,
  FIELD_SPEED = 32,
  FIELD_MODEL = 64,
  FIELD_RANDOM = 128,
  FIELD_LIP = 256,
};

// What the game makes of one classname.
struct EntityClass {
  const char* classname;
  int type;    // EntityType
  int fields;  // EntityFields
};

// The class of an exact, case-sensitive classname; null for one the game does not support.
const EntityClass* FindEntityClass(const char* classname);
