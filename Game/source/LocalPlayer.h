#pragma once

#include <cstdint>

struct PlayerState;

// The local client's command state: what the keys and mouse asked for since the server last
// fetched a command, and where the player's state is.
struct LocalPlayer {
  int32_t clientNum;  // from the server's ClientConnect; 0 without a server
  PlayerState* ps;    // in the server's client record, or the demo's own state; null until known
  int16_t angles[3];  // 65536 units = 360 degrees: [0] pitch, [1] yaw, [2] roll (never changed)
  int8_t forwardMove;  // reset by each GetUserCmd
  int8_t rightMove;
  int8_t upMove;
  uint8_t buttons;  // TES_BUTTON_ bits, reset by each GetUserCmd
};

extern LocalPlayer player;
