#pragma once

#include <cstdint>

#include "Common/PlayerState.h"
#include "Common/UserCmd.h"

// The server library's record of one client. The game reads clientNum and takes the address
// of ps when the server links the client's entity, so every deliverable compiles this
// definition.
struct ServerClient {
  PlayerState ps;
  UserCmd cmd;  // the last command fetched from the game
  bool begun;
  int32_t beginTime;  // milliseconds of level time when the client began; 0 after a disconnect
  int32_t clientNum;  // the record's own index, 0 to 31
};
