/*
 * Calls AddEvent, ClearEvents and FootstepEvent directly on a zeroed PlayerState, with no library
 * or map loaded, and reads back the slots and the count.
 */
#include <gtest/gtest.h>

#include "Common/PlayerState.h"
#include "Server/source/PlayerEvents.h"

// The event ring of a player, on the server's own code.
namespace {

TEST(PlayerEventsTest, IdsFrom255OnAreRefused) {
  PlayerState ps{};
  AddEvent(ps, 255, nullptr, 1, 2);
  EXPECT_EQ(ps.eventCount, 0);
  AddEvent(ps, 254, nullptr, 1, 2);
  EXPECT_EQ(ps.eventCount, 1);
  EXPECT_EQ(ps.events[0].id, 254);
}

TEST(PlayerEventsTest, TheNinthEventTakesTheFirstSlot) {
  PlayerState ps{};
  // The count runs on past the eight slots and event n lands in slot (n - 1) % 8, so 9 and 10
  // replace 1 and 2 while 3 stays in slot 2.
  for (int i = 1; i <= 10; ++i) AddEvent(ps, i, nullptr, 0, 0);
  EXPECT_EQ(ps.eventCount, 10);
  EXPECT_EQ(ps.events[0].id, 9);
  EXPECT_EQ(ps.events[1].id, 10);
  EXPECT_EQ(ps.events[2].id, 3);
  ClearEvents(ps);
  EXPECT_EQ(ps.eventCount, 0);
}

TEST(PlayerEventsTest, ParametersAreRoundedToTheNearestEven) {
  PlayerState ps{};
  const Vec3 at{1, 2, 3};
  // Ties go to the even neighbour: 2.5 gives 2, where rounding half up would give 3, and 3.5 gives
  // 4.
  AddEvent(ps, TES_EV_SOUND, &at, 2.5f, -16.0f);
  AddEvent(ps, TES_EV_STEP, nullptr, 3.5f, -2.5f);
  EXPECT_EQ(ps.events[0].param1Int, 2);
  EXPECT_EQ(ps.events[0].param2Int, -16);
  EXPECT_EQ(ps.events[0].origin.z, 3);
  EXPECT_EQ(ps.events[1].param1Int, 4);
  EXPECT_EQ(ps.events[1].param2Int, -2);
  EXPECT_EQ(ps.events[1].origin.x, 0);
}

TEST(PlayerEventsTest, FootstepBySurface) {
  const struct {
    int flags;
    int id;
  } cases[] = {{0, TES_EV_FOOTSTEP}, {TES_SURF_METALSTEPS, TES_EV_FOOTSTEP_METAL}, {TES_SURF_NOSTEPS, 0},
               {TES_SURF_METALSTEPS | TES_SURF_NOSTEPS, 0}};
  // With both flags set the silent one wins, giving id 0.
  for (const auto& c : cases) {
    PlayerState ps{};
    ps.groundTrace.surfaceFlags = c.flags;
    EXPECT_EQ(FootstepEvent(ps), c.id) << c.flags;
  }
}

}  // namespace
