#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Common/EntityRecord.h"
#include "Common/ServerClient.h"
#include "tests/server/ServerHarness.h"

// Timers, delays and speakers of a map, as the players hear them: each case lists the ticks
// (every 100 ms) after which client 0 has a speaker's sound.
namespace {

const char kOne[] = "sound/world/one.wav";  // handle 0
const char kTwo[] = "sound/world/two.wav";  // handle 1

struct Record {
  int type;
  const char* targetname;
  const char* target;
  const char* noise;
  float wait;
  int spawnflags;
  Vec3 origin;
};

struct EntityRow {
  const char* name;
  std::vector<Record> records;
  int end;                  // the last tick, ms
  std::vector<int> ticks;   // after which ticks a sound was heard
  std::vector<int> handles; // the sounds, in order (empty: not checked)
  const char* warning;      // printed, or null
};

void PrintTo(const EntityRow& row, std::ostream* os) { *os << row.name; }

const Vec3 kAt = {64, 32, 8};
const int S = TES_ET_TARGET_SPEAKER, T = TES_ET_FUNC_TIMER, D = TES_ET_TARGET_DELAY;

const EntityRow kEntities[] = {
    // A plain speaker sounds once, at the first tick.
    {"PlainSpeakerOnce", {{S, "", "", kOne, 0, 0, kAt}}, 500, {100}, {0}, nullptr},
    {"LoopingSpeakerGivesNoEvents", {{S, "", "", kOne, 0, 1, kAt}}, 500, {}, {}, nullptr},
    {"ActivatorSpeakerWaitsToBeStarted", {{S, "", "", kOne, 0, 8, kAt}}, 500, {}, {}, nullptr},
    // A timer of 2 s (and its named speaker, which waits for it) fires at 2000, 4000, 6000.
    {"TimerEveryTwoSeconds", {{T, "", "s", "", 2, 0, kAt}, {S, "s", "", kTwo, 0, 0, kAt}}, 6000,
     {100, 2000, 4000, 6000}, {1, 1, 1, 1}, nullptr},
    // Whole seconds only: 1.5 s is 1 s, and half a second fires on every tick.
    {"TimerPeriodInWholeSeconds", {{T, "", "s", "", 1.5f, 0, kAt}, {S, "s", "", kTwo, 0, 0, kAt}}, 2000,
     {100, 1000, 2000}, {}, nullptr},
    {"TimerBelowASecondFiresEveryTick", {{T, "", "s", "", 0.5f, 0, kAt}, {S, "s", "", kTwo, 0, 8, kAt}}, 300,
     {100, 200, 300}, {}, nullptr},
    {"NamedTimerWaits", {{T, "t", "s", "", 1, 0, kAt}, {S, "s", "", kTwo, 0, 8, kAt}}, 3000, {}, {}, nullptr},
    // A delay named by a timer of 10 s, with its own wait of 1 s long past: it fires at once.
    {"DelayStartedLateFiresAtOnce",
     {{T, "", "d", "", 10, 0, kAt}, {D, "d", "s", "", 1, 0, kAt}, {S, "s", "", kOne, 0, 8, kAt}}, 10500, {10000},
     {0}, nullptr},
    {"DelayFromTheStart", {{D, "", "s", "", 1, 0, kAt}, {S, "s", "", kOne, 0, 4, kAt}}, 3000, {1000}, {}, nullptr},
    {"FirstOfTwoTargetsOfOneName",
     {{T, "", "s", "", 1, 0, kAt}, {S, "s", "", kOne, 0, 8, kAt}, {S, "s", "", kTwo, 0, 8, kAt}}, 1000, {1000}, {0},
     nullptr},
    {"MissingTargetTakesTheTimerOutOfPlay", {{T, "", "nobody", "", 1, 0, kAt}}, 3000, {}, {},
     "*** Warning Server/source/ServerCore/"},
    // No target key is no target, not the first entity without a name.
    {"TimerWithoutTargetFiresNothing", {{S, "", "", kOne, 0, 8, kAt}, {T, "", "", "", 1, 0, kAt}}, 3000, {}, {},
     "TesServer : can't find target entity.\n"},
    // It keeps the map's activity (none), so it never sounds.
    {"SpeakerWithoutNoise", {{S, "", "", "", 0, 0, kAt}}, 300, {}, {},
     "*** Warning Server/source/Target/"},
    // Waits and spreads a map may give: far off, but in range.
    {"HugeWaitNeverComes", {{T, "", "s", "", 1e30f, 0, kAt}, {S, "s", "", kOne, 0, 8, kAt}}, 1000, {}, {}, nullptr},
    {"NegativeWaitComesAtOnce", {{D, "", "s", "", -1e30f, 0, kAt}, {S, "s", "", kOne, 0, 8, kAt}}, 200, {100}, {},
     nullptr},
};

class EntityTest : public ::testing::TestWithParam<EntityRow> {
 protected:
  void SetUp() override {
    world.AddBox({-1024, -1024, -16}, {1024, 1024, 0}, BoxWorld::SOLID);
    ASSERT_TRUE(world.Load());
    harness.sound.names = {kOne, kTwo};
  }

  BoxWorld world;
  ServerHarness harness{&world.engine};
};

TEST_P(EntityTest, PlayersHearWhatTheMapSays) {
  const EntityRow& row = GetParam();
  FakeGame& game = harness.game;
  for (const Record& r : row.records)
    game.AddRecord(r.type, r.origin, 0, r.spawnflags, r.targetname, r.target, r.noise, r.wait, 0);
  ASSERT_TRUE(harness.Create());
  ServerClient* cl = harness.StartWithPlayer();
  std::vector<int> ticks, handles;
  for (int t = 100; t <= row.end; t += 100) {
    harness.server->Frame(t);
    for (int e = 0; e < std::min(cl->ps.eventCount, 8); ++e) {
      const PlayerEvent& event = cl->ps.events[e];
      ASSERT_EQ(event.id, TES_EV_SOUND);
      EXPECT_EQ(event.param1Int, -1);
      ticks.push_back(t);
      handles.push_back(event.param2Int);
    }
    cl->ps.eventCount = 0;
  }
  EXPECT_EQ(ticks, row.ticks);
  if (!row.handles.empty()) {
    EXPECT_EQ(handles, row.handles);
  }
  const std::string& printed = harness.modules.output.text;
  if (row.warning != nullptr) {
    EXPECT_NE(printed.find(row.warning), std::string::npos) << printed;
  } else {
    EXPECT_EQ(printed.find("Warning"), std::string::npos) << printed;
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EntityTest, ::testing::ValuesIn(kEntities),
                         [](const ::testing::TestParamInfo<EntityRow>& info) { return std::string(info.param.name); });

class SpeakerTest : public EntityTest {};

// Every player in the game hears a speaker nobody started; a positional one carries its
// place, the others none, and the speaker's own origin stays.
TEST_F(SpeakerTest, EveryPlayerHearsItWhereItIs) {
  FakeGame& game = harness.game;
  game.AddRecord(T, kAt, 0, 0, "", "g", "", 1);
  game.AddRecord(S, kAt, 0, 0, "", "", kOne);
  game.AddRecord(S, kAt, 0, 4, "g", "", kTwo);
  ASSERT_TRUE(harness.Create());
  harness.server->Init(0);
  ServerClient* players[2];
  for (ServerClient*& cl : players) {
    const int n = harness.server->ClientConnect();
    harness.server->ClientBegin(n);
    cl = game.player->client;
  }
  harness.server->Frame(1000);
  EntityRecord* speaker = nullptr;
  for (EntityRecord* ent : game.unlinked)
    if (ent->type == S) speaker = ent;
  ASSERT_NE(speaker, nullptr);  // a positional speaker unlinks itself when it sounds
  EXPECT_EQ(speaker->origin.x, kAt.x);
  for (ServerClient* cl : players) {
    ASSERT_EQ(cl->ps.eventCount, 2);
    EXPECT_EQ(cl->ps.events[0].origin.x, kAt.x);
    EXPECT_EQ(cl->ps.events[0].origin.z, kAt.z);
    EXPECT_EQ(cl->ps.events[0].param2Int, 0);
    EXPECT_EQ(cl->ps.events[1].origin.x, 0);
    EXPECT_EQ(cl->ps.events[1].param2Int, 1);
  }
}

// The client loads the samples after the server starts: the speaker asks again when it sounds.
TEST_F(SpeakerTest, FindsItsSampleWhenItSounds) {
  harness.sound.names.clear();
  harness.game.AddRecord(S, kAt, 0, 0, "", "", kTwo);
  ASSERT_TRUE(harness.Create());
  ServerClient* cl = harness.StartWithPlayer();
  harness.sound.names = {kOne, kTwo};
  harness.server->Frame(100);
  ASSERT_EQ(cl->ps.eventCount, 1);
  EXPECT_EQ(cl->ps.events[0].param2Int, 1);
}

}  // namespace
