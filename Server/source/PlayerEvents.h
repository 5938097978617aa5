#pragma once

#include <cstdint>

struct PlayerState;
struct Vec3;

// The event ring of a player: events added during a move (or by a speaker) for the client's
// sounds and view offsets.

// Appends an event in slot eventCount mod 8; ids of 255 and more are refused. A null origin
// gives (0, 0, 0).
void AddEvent(PlayerState& ps, int32_t id, const Vec3* origin, float param1, float param2);
void ClearEvents(PlayerState& ps);
// The footstep event for the surface last stood on: 0 on a surface without steps.
int32_t FootstepEvent(const PlayerState& ps);
