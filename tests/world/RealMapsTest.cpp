#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "Common/TraceResult.h"
#include "Engine/source/BSP.h"
#include "tests/world/GameDataFixture.h"
#include "tools/Crc32.h"

namespace {

// The free game data converted once for the whole suite, into a folder of its own that the
// engine's file system runs in.
class RealMapsTest : public GameDataFixture {
 protected:
  // Where the server places the player: the first info_player_start in list order, else
  // the first info_player_deathmatch, 9 units up.
  bool FirstPlayerStart(Vec3* origin) {
    Entities* entities = bsp.GetEntities();
    for (const char* classname : {"info_player_start", "info_player_deathmatch"}) {
      if (Entity* start = entities->Find("classname", classname)) {
        *origin = start->origin;
        origin->z += 9.0f;
        return true;
      }
    }
    return false;
  }

  const ConversionResult& result = data.result;
};

TEST_F(RealMapsTest, TheConversionGivesEveryMapOnce) {
  EXPECT_EQ(9, result.packs);
  EXPECT_EQ(100, result.mapMembers);
  EXPECT_EQ(0, result.skippedMaps);
  ASSERT_EQ(72u, result.maps.size());
  EXPECT_FALSE(output.Printed("Corrupted"));
  EXPECT_TRUE(output.Printed("--- 5433 packed files\n")) << output.text;
  // Three copies of this map: the last pack in name order holds the one that counts.
  for (const ConvertedMap& map : result.maps) {
    if (map.name == "maps/oa_minia.bsp") {
      EXPECT_EQ("pak6-patch088.zan", map.pack);
    } else if (map.name == "maps/ctf_compromise.bsp") {
      EXPECT_EQ("pak6-patch085.zan", map.pack);
    } else if (map.name == "maps/suspended.bsp") {
      EXPECT_EQ("pak1-maps.zan", map.pack);
    }
  }
}

TEST_F(RealMapsTest, TheFileSystemFindsTheCopyThatCounts) {
  for (const ConvertedMap& map : result.maps) {
    FileData* file = files.OpenFile(map.name.c_str(), true);
    ASSERT_NE(nullptr, file) << map.name;
    EXPECT_EQ(map.size, file->size) << map.name;
    EXPECT_EQ(map.crc, Crc32(file->data, file->size)) << map.name << " should come from " << map.pack;
    EXPECT_EQ(0, memcmp(file->data, "ZBSP\x02\0\0\0", 8)) << map.name;
    files.CloseFile(file);
  }
}

TEST_F(RealMapsTest, EveryMapLoadsAndABoxFallsFromItsFirstStartToTheFloor) {
  int loaded = 0;
  for (const ConvertedMap& map : result.maps) {
    const std::string name = map.name.substr(5, map.name.size() - 9);  // "maps/" ... ".bsp"
    output.text.clear();
    ASSERT_TRUE(bsp.Load(name.c_str())) << output.text;
    EXPECT_FALSE(output.Printed("*** ")) << name << ": " << output.text;
    materials.Build();
    bsp.InitWorld();
    ++loaded;

    Vec3 start;
    ASSERT_TRUE(FirstPlayerStart(&start)) << name;
    const Vec3 below = {start.x, start.y, start.z - 4096.0f};
    Box3 box;
    box.min = {-15, -15, -24};
    box.max = {15, 15, 32};
    TraceResult down;
    bsp.Trace(&down, &start, &below, &box, TES_MASK_PLAYERSOLID, 0);
    EXPECT_FALSE(down.startsolid) << name;
    EXPECT_LT(down.fraction, 1.0f) << name;
    EXPECT_GT(down.plane.normal.z, 0.7f) << name << ": not a floor";
    EXPECT_LE(down.endpos.z, start.z) << name;
    EXPECT_EQ(0, bsp.PointContents(&down.endpos, 0) & TES_CONT_SOLID) << name;
    bsp.Free();
  }
  EXPECT_EQ(72, loaded);
  EXPECT_EQ(0, materials.References());
}

}  // namespace
