#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "Engine/source/BSP.h"
#include "Engine/source/BezierPatch.h"
#include "tests/patches/SharedBorders.h"
#include "tests/world/GameDataFixture.h"

namespace {

// Every map of the free game data, converted once for the suite and loaded through the real
// file system.
class RealPatchesTest : public GameDataFixture {
 protected:
  // The names LoadMap takes, each once though several packs hold it.
  std::set<std::string> MapNames() {
    std::set<std::string> names;
    FileSearch* search = files.FindFirst("maps/*.bsp", true);
    if (search == nullptr) return names;
    for (const char* path = search->First(); path != nullptr; path = search->Next()) {
      const std::string name = path;
      names.insert(name.substr(5, name.size() - 9));
    }
    files.CloseSearch(search);
    return names;
  }
};

// Neighbouring patches often run along their common border in opposite directions: 2570 of the
// data's shared borders do, and 28 of them on 5 maps would crack apart if only borders in the
// same order shared their count.
TEST_F(RealPatchesTest, EveryBorderTwoPatchesShareMeetsVertexForVertex) {
  int maps = 0;
  size_t sameOrder = 0;
  size_t reversed = 0;
  for (const std::string& name : MapNames()) {
    ASSERT_TRUE(bsp.Load(name.c_str())) << output.text;
    ++maps;
    const std::vector<BorderRun> runs = BorderRunsOfWorld(bsp);
    for (const SharedBorder& border : FindSharedBorders(runs)) {
      ++(border.reversed ? reversed : sameOrder);
      const std::string parted = CompareSides(border);
      EXPECT_EQ("", parted) << name << (border.reversed ? ", stored in opposite orders" : "");
    }
    bsp.Free();
  }
  EXPECT_EQ(72, maps);
  EXPECT_EQ(5702u, sameOrder);
  EXPECT_EQ(2570u, reversed);
}

// Every side of every hull is a plane a trace can use.
TEST_F(RealPatchesTest, EveryHullSideHasAUnitNormalAndAFiniteDistance) {
  int hulls = 0;
  for (const std::string& name : MapNames()) {
    ASSERT_TRUE(bsp.Load(name.c_str())) << output.text;
    ASSERT_EQ(hullCount, patchHulls.GetCount()) << name;
    for (int h = 0; h < patchHulls.GetCount(); ++h) {
      const PatchHull& hull = *patchHulls.Get(h);
      ASSERT_GE(hull.numSides, 6) << name;
      for (int i = 0; i < hull.numSides; ++i) {
        const Plane& plane = *hull.sides[i].plane;
        const float length = std::sqrt(DotProduct(&plane.normal, &plane.normal));
        ASSERT_NEAR(1.0f, length, 1e-4f) << name << " hull " << h << " side " << i;
        ASSERT_TRUE(std::isfinite(plane.dist)) << name << " hull " << h << " side " << i;
      }
    }
    hulls += hullCount;
    bsp.Free();
  }
  EXPECT_GT(hulls, 10000);
}

}  // namespace
