#pragma once

#include <cstddef>
#include <cstdint>

// One user command: what the local player asked for at one moment. The game fills it for the
// server library, which moves the player by it. Every deliverable compiles this definition.
struct UserCmd {
  int32_t time;       // milliseconds, when the command was taken
  uint8_t buttons;    // TES_BUTTON_ bits
  int16_t angles[3];  // 65536 units = 360 degrees: [0] pitch, [1] yaw, [2] roll (never set)
  int8_t forwardMove;  // -127 to 127
  int8_t rightMove;
  int8_t upMove;
};

enum UserCmdButtons {
  TES_BUTTON_WALK = 8,
};

static_assert(sizeof(UserCmd) == 16, "UserCmd is 16 bytes in every deliverable");
static_assert(offsetof(UserCmd, buttons) == 4 && offsetof(UserCmd, angles) == 6 &&
                  offsetof(UserCmd, forwardMove) == 12 && offsetof(UserCmd, upMove) == 14,
              "UserCmd field layout");
