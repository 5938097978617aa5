#pragma once

#include <vector>

#include "Common/Vec3.h"
#include "Common/ViewSetup.h"
#include "tests/support/GameData.h"

class Entities;

// The name the world's benchmarks know the converted game data by.
using GameDataFolder = GameData;

struct PlayerStart {
  Vec3 origin;
  float angle;  // the map's "angle": 0 along +x, 90 along +y
};

// The map's player starts in the order the server looks for one: every info_player_start,
// then every info_player_deathmatch, each in list order.
std::vector<PlayerStart> PlayerStarts(Entities* entities);
bool FirstPlayerStart(Entities* entities, PlayerStart* start);

// A 640 x 480 view from the eye with a field of view of 90 degrees.
ViewSetup ScreenView(const Vec3& eye, const Vec3& angles);

// The view of a player standing on the start: the eye 40 units above its origin, looking
// along its angle, 640 x 480 with a field of view of 90 degrees.
ViewSetup StartView(const PlayerStart& start);
