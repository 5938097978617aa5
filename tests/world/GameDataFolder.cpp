/*
 * Finds the player starts of a map and builds the views the tests look from.
 */
#include "tests/world/GameDataFolder.h"

#include "Engine/include/Entities.h"

std::vector<PlayerStart> PlayerStarts(Entities* entities) {
  std::vector<PlayerStart> starts;
  for (const char* classname : {"info_player_start", "info_player_deathmatch"}) {
    // Find resumes only while it gets the same pointers, so both calls must pass this loop's
    // classname; the next name starts from the first entity again.
    for (Entity* e = entities->Find("classname", classname); e != nullptr; e = entities->Find("classname", classname))
      starts.push_back(PlayerStart{e->origin, entities->FloatForKey(e, "angle")});
  }
  return starts;
}

bool FirstPlayerStart(Entities* entities, PlayerStart* start) {
  const std::vector<PlayerStart> starts = PlayerStarts(entities);
  if (starts.empty()) return false;
  *start = starts.front();
  return true;
}

ViewSetup ScreenView(const Vec3& eye, const Vec3& angles) {
  ViewSetup view;
  view.x = 0.0f;
  view.y = 0.0f;
  view.width = 640.0f;
  view.height = 480.0f;
  view.fov = 90.0f;
  view.aspect = 640.0f / 480.0f;
  view.origin = eye;
  view.angles = angles;
  view.ComputeMatrix();
  return view;
}

// The view's yaw 0 looks along the map's angle 90.
ViewSetup StartView(const PlayerStart& start) {
  // An angle of 90 gives yaw 0, along +y; an angle of 0 gives -90, along +x.
  return ScreenView({start.origin.x, start.origin.y, start.origin.z + 40.0f}, {0.0f, start.angle - 90.0f, 0.0f});
}
