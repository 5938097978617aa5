/*
 * Keeps a player's recent events in a fixed ring and picks the footstep event from the ground's
 * surface flags.
 */
#include "Server/source/PlayerEvents.h"

#include "Common/MathUtil.h"
#include "Common/PlayerState.h"

void AddEvent(PlayerState& ps, int32_t id, const Vec3* origin, float param1, float param2) {
  if (id >= 255) return;
  // A full ring overwrites its oldest event; the unsigned cast keeps the index in range even for a
  // negative count.
  PlayerEvent& event = ps.events[static_cast<uint32_t>(ps.eventCount) % TES_PLAYER_EVENTS];
  ++ps.eventCount;
  event.id = id;
  event.origin = origin != nullptr ? *origin : Vec3{0.0f, 0.0f, 0.0f};
  event.param1 = param1;
  event.param1Int = FloatToInt(param1);
  event.param2 = param2;
  event.param2Int = FloatToInt(param2);
}

// Old events stay in their slots; only the count restarts.
void ClearEvents(PlayerState& ps) { ps.eventCount = 0; }

int32_t FootstepEvent(const PlayerState& ps) {
  if (ps.groundTrace.surfaceFlags & TES_SURF_NOSTEPS) return 0;
  if (ps.groundTrace.surfaceFlags & TES_SURF_METALSTEPS) return TES_EV_FOOTSTEP_METAL;
  return TES_EV_FOOTSTEP;
}
