// The map's entity records, and the services the server and client libraries call back: the
// linked entities and the box query, the user command, the player state and the view.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "Common/Box3.h"
#include "Common/EntityRecord.h"
#include "Common/ServerClient.h"
#include "Common/UserCmd.h"
#include "Common/ViewSetup.h"
#include "Game/source/LocalPlayer.h"
#include "tests/game/GameFixture.h"

namespace {

using testing::ElementsAre;

// Checks how the game turns a map's entity text into records, and what its services hand to the
// server and client libraries. The record tests build text with small helpers, run it through the
// "map" command and compare the resulting array. The link and box tests begin with a running map,
// because the slots for linked entities exist only then, and call the services directly. The
// remaining tests set the player, the clock or a view by hand and check what is returned or
// logged. Several also check that a null argument ends the program with an assertion.
std::string Entity(const std::string& pairs) { return "{\n" + pairs + "\n}\n"; }

// Further key pairs go on the lines after the classname, each already quoted by the caller.
std::string Class(const std::string& classname, const std::string& more = "") {
  return Entity("\"classname\" \"" + classname + "\"\n" + more);
}

class EntityRecordTest : public GameTest {
 protected:
  // Starts a map of this entity text and gives its records in array order.
  std::vector<EntityRecord> Records(const std::string& text) {
    // The text has to be in place before the "map" command, which is when the records are built.
    world.SetEntityText(text);
    Start();
    cmdSystem.ExecString("map test");
    // The vector is a copy, but prev and next in it still point into the game's array. For a map
    // without records the array is null and the count 0, which gives an empty vector.
    return std::vector<EntityRecord>(made->mapEntities, made->mapEntities + made->numMapEntities);
  }
};

// The text's entities come out last first, as the engine lists them.
struct TypeCase {
  const char* classname;
  int type;
};

// Two classnames may share a type, as target_position and info_notnull do. "Light" and the empty
// name get 255, the type of an unsupported classname, so names are compared with regard to case.
const TypeCase kTypes[] = {
    {"info_player_start", 5},   {"info_player_deathmatch", 6}, {"light", 3},
    {"worldspawn", 1},          {"item", 32},                  {"weapon_railgun", 48},
    {"target_speaker", 7},      {"target_delay", 8},           {"target_position", 9},
    {"info_notnull", 9},        {"target_push", 10},           {"trigger_push", 12},
    {"trigger_multiple", 11},   {"trigger_teleport", 13},      {"func_timer", 16},
    {"func_door", 17},          {"func_button", 18},           {"misc_teleporter_dest", 26},
    {"Light", 255},             {"", 255},
};

TEST_F(EntityRecordTest, EachClassnameGetsItsType) {
  std::string text;
  // Each entity is put in front of the text; as the records come out last first, record i then
  // belongs to entry i of the table.
  for (const TypeCase& c : kTypes) text = Class(c.classname) + text;
  std::vector<EntityRecord> records = Records(text);
  ASSERT_EQ(records.size(), std::size(kTypes));
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].type, kTypes[i].type) << kTypes[i].classname;
}

TEST_F(EntityRecordTest, UnsupportedClassnamesAreWarnedAboutOnceEach) {
  // Four unsupported entities with two different names must give two warnings, and the supported
  // "light" none.
  Records(Class("Light") + Class("misc_model") + Class("Light") + Class("misc_model") + Class("light"));
  EXPECT_EQ(Entries("TesGame : entity not supported yet : ").size(), 2u);
  EXPECT_TRUE(Has("TesGame : entity not supported yet : Light\n"));
  EXPECT_TRUE(Has("TesGame : entity not supported yet : misc_model\n"));
}

TEST_F(EntityRecordTest, InfoNullGetsNoRecord) {
  // An info_null at either end of the text shows that skipping one leaves no gap in the array.
  std::vector<EntityRecord> records = Records(Class("info_null") + Class("worldspawn") + Class("info_null"));
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type, TES_ET_WORLDSPAWN);
}

TEST_F(EntityRecordTest, MapWithoutEntitiesGivesNoRecords) {
  std::vector<EntityRecord> records = Records(Class("info_null"));
  EXPECT_TRUE(records.empty());
  // No records means a null array, not an allocated empty one, so users of the array must go by
  // the count.
  EXPECT_EQ(made->mapEntities, nullptr);
  EXPECT_TRUE(Has("No entity found in this map.\n"));
  EXPECT_TRUE(Has("[client] Init 0 entities 0"));
  // The slots number the records plus 128, so even a map without records has room for linked
  // entities.
  EXPECT_EQ(made->lnkCapacity, 128);
}

TEST_F(EntityRecordTest, RecordsAreChainedInArrayOrder) {
  std::vector<EntityRecord> records = Records(Class("light") + Class("item") + Class("worldspawn"));
  ASSERT_EQ(records.size(), 3u);
  // The links are compared with addresses in the game's own array, since the copies in the vector
  // live elsewhere.
  EntityRecord* array = made->mapEntities;
  EXPECT_EQ(array[0].prev, nullptr);
  EXPECT_EQ(array[0].next, &array[1]);
  EXPECT_EQ(array[1].prev, &array[0]);
  EXPECT_EQ(array[1].next, &array[2]);
  EXPECT_EQ(array[2].prev, &array[1]);
  EXPECT_EQ(array[2].next, nullptr);
}

TEST_F(EntityRecordTest, CommonKeysAndAbsentStrings) {
  std::vector<EntityRecord> records = Records(
      Class("light", "\"origin\" \"1 -2 3.5\"\n\"angle\" \"90\"\n\"targetname\" \"t1\"\n\"spawnflags\" \"3.9\""));
  ASSERT_EQ(records.size(), 1u);
  const EntityRecord& r = records[0];
  EXPECT_EQ(r.origin.x, 1.0f);
  EXPECT_EQ(r.origin.y, -2.0f);
  EXPECT_EQ(r.origin.z, 3.5f);
  EXPECT_EQ(r.angles.x, 0.0f);
  // The single "angle" value goes into the second component; the first stays 0.
  EXPECT_EQ(r.angles.y, 90.0f);
  EXPECT_STREQ(r.targetname, "t1");
  EXPECT_EQ(r.spawnflags, 3);
  // A key the entity does not have gives an empty string, never null, so these fields can be read
  // without a null check.
  for (const char* text : {r.noise, r.music, r.model, r.target, r.message}) {
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "");
  }
  EXPECT_EQ(r.inUse, 0);
  EXPECT_EQ(r.contents, 0);
  EXPECT_EQ(r.client, nullptr);
}

// "spawnflags" is truncated toward zero and kept within the int range.
struct FlagsCase {
  const char* text;
  int32_t flags;
};

TEST_F(EntityRecordTest, SpawnflagsOfAnyNumber) {
  // Converting a float outside the int range is undefined in C++, so the value must be limited
  // first: 1e30 becomes INT32_MAX. NaN and text that is no number give 0, and -2.5 loses its
  // fraction to become -2.
  const FlagsCase cases[] = {{"-2.5", -2}, {"7", 7}, {"1e30", INT32_MAX}, {"-1e30", INT32_MIN}, {"nan", 0}, {"x", 0}};
  std::string text;
  for (const FlagsCase& c : cases) text = Class("item", std::string("\"spawnflags\" \"") + c.text + "\"") + text;
  std::vector<EntityRecord> records = Records(text);
  ASSERT_EQ(records.size(), std::size(cases));
  for (size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].spawnflags, cases[i].flags) << cases[i].text;
}

TEST_F(EntityRecordTest, EachClassReadsItsOwnKeys) {
  // Every class is given the same full set of keys, so a field that stays empty or 0 shows a key
  // the class does not read.
  const std::string keys =
      "\"message\" \"Hello\"\n\"music\" \"music\\theme.wav\"\n\"noise\" \"sound\\a.wav\"\n"
      "\"bouncepad\" \"sound\\pad.wav\"\n\"wait\" \"2\"\n\"speed\" \"300\"\n\"model\" \"*3\"\n"
      "\"random\" \"0.5\"\n\"lip\" \"8\"";
  // The door is written first and so ends up as the last record, index 5, while the light gets
  // index 0.
  std::vector<EntityRecord> records = Records(Class("func_door", keys) + Class("func_timer", keys) +
                                              Class("target_push", keys) + Class("target_speaker", keys) +
                                              Class("worldspawn", keys) + Class("light", keys));
  ASSERT_EQ(records.size(), 6u);
  const EntityRecord& light = records[0];
  EXPECT_STREQ(light.message, "");
  EXPECT_EQ(light.wait, 0.0f);
  const EntityRecord& world = records[1];
  EXPECT_STREQ(world.message, "Hello");
  // Backslashes in the name become forward slashes.
  EXPECT_STREQ(world.music, "music/theme.wav");
  EXPECT_STREQ(world.noise, "");
  const EntityRecord& speaker = records[2];
  EXPECT_STREQ(speaker.noise, "sound/a.wav");
  EXPECT_STREQ(speaker.message, "");
  const EntityRecord& push = records[3];
  // For target_push the sound comes from "bouncepad", not "noise", and its backslash is kept.
  EXPECT_STREQ(push.noise, "sound\\pad.wav");
  EXPECT_EQ(push.speed, 300.0f);
  EXPECT_EQ(push.wait, 0.0f);
  const EntityRecord& timer = records[4];
  EXPECT_EQ(timer.wait, 2.0f);
  EXPECT_EQ(timer.random, 0.5f);
  EXPECT_STREQ(timer.model, "");
  const EntityRecord& door = records[5];
  EXPECT_STREQ(door.model, "*3");
  EXPECT_EQ(door.wait, 2.0f);
  EXPECT_EQ(door.speed, 300.0f);
  EXPECT_EQ(door.lip, 8.0f);
  EXPECT_EQ(door.random, 0.0f);
}

TEST_F(EntityRecordTest, SoundNamesOutsideTheGameFolderAreDropped) {
  std::vector<EntityRecord> records = Records(Class("target_speaker", "\"noise\" \"..\\..\\x.wav\"") +
                                              Class("worldspawn", "\"music\" \"/etc/passwd\""));
  ASSERT_EQ(records.size(), 2u);
  // The worldspawn, written last, is record 0. A refused name leaves an empty string and the
  // record itself is kept.
  EXPECT_STREQ(records[0].music, "");
  EXPECT_STREQ(records[1].noise, "");
  EXPECT_TRUE(Has("*** TesGame : worldspawn: the name /etc/passwd leaves the game folder\n"));
  // The message shows the name with forward slashes: they are converted before the check, so
  // "..\\" is caught just as "../" is.
  EXPECT_TRUE(Has("*** TesGame : target_speaker: the name ../../x.wav leaves the game folder\n"));
}

TEST_F(EntityRecordTest, MoreEntitiesThanTheLibrariesHoldAreCut) {
  std::string text;
  for (int i = 0; i < 2100; ++i) text += Class("light");
  std::vector<EntityRecord> records = Records(text);
  EXPECT_EQ(records.size(), 2016u);
  EXPECT_TRUE(Has("*** TesGame : the map has 2100 entities; the first 2016 are kept\n"));
  EXPECT_TRUE(Has("[client] Init 0 entities 2016"));
  // The capacity follows the records kept, not those in the text: 2016 + 128 = 2144 slots.
  EXPECT_EQ(made->lnkCapacity, 2016 + 128);
}

TEST_F(EntityRecordTest, GetMapEntitiesCopiesEveryRecord) {
  Records(Class("light") + Class("item"));
  // The service is told no array size, so the caller must bring room for every record. The third
  // element is spare.
  EntityRecord copies[3] = {};
  int count = -1;
  made->GetMapEntities(copies, &count);
  ASSERT_EQ(count, 2);
  // The comparison is byte by byte, so the copied prev and next must still hold the addresses from
  // the game's array.
  EXPECT_EQ(memcmp(copies, made->mapEntities, 2 * sizeof(EntityRecord)), 0);
  EXPECT_DEATH(made->GetMapEntities(nullptr, &count), GameAssertion("entities"));
  EXPECT_DEATH(made->GetMapEntities(copies, nullptr), GameAssertion("num"));
}

// The linked entities of a running map, with a few of the test's own.
class LinkTest : public GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    Start();
    StartMap();
  }
  // The slots that hold an entity, past the player's in slot 0.
  std::vector<EntityRecord*> Linked() {
    EntityRecord** list = nullptr;
    int capacity = 0;
    made->GetLinkedEntities(&list, &capacity);
    std::vector<EntityRecord*> held;
    // Slot 0 is skipped because the player's entity fills it. Only empty slots at the end are cut
    // off; a gap between two entities stays visible as null.
    for (int i = 1; i < capacity; ++i) held.push_back(list[i]);
    while (!held.empty() && held.back() == nullptr) held.pop_back();
    return held;
  }

  EntityRecord a = {}, b = {}, c = {};
};

TEST_F(LinkTest, SameEntityTwiceTakesOneSlot) {
  made->LinkEntity(&a);
  made->LinkEntity(&a);
  EXPECT_THAT(Linked(), ElementsAre(&a));
  // The player's entity and the one linked here; the repeated link is not counted.
  EXPECT_EQ(made->numLinked, 2);
}

TEST_F(LinkTest, LowestFreeSlotIsReused) {
  for (EntityRecord* e : {&a, &b, &c}) made->LinkEntity(e);
  made->UnlinkEntity(&b);
  // Unlinking an entity that is no longer linked changes nothing.
  made->UnlinkEntity(&b);
  EXPECT_THAT(Linked(), ElementsAre(&a, nullptr, &c));
  EntityRecord d = {};
  made->LinkEntity(&d);
  EXPECT_THAT(Linked(), ElementsAre(&a, &d, &c));
  // The count covers the player and the three entities now in the list; the second unlink has not
  // lowered it.
  EXPECT_EQ(made->numLinked, 4);
}

TEST_F(LinkTest, FullArrayWarnsAndLinksNothing) {
  // As many entities as there are slots, but the player already holds one, so just the last finds
  // no room and causes the single warning.
  std::vector<EntityRecord> many(made->lnkCapacity);
  for (EntityRecord& e : many) made->LinkEntity(&e);
  EXPECT_EQ(made->numLinked, made->lnkCapacity);
  EXPECT_EQ(Entries("*** Warning Game/source/GameServices.cpp/").size(), 1u);
  // The warning starts with a source position, so only its ending is compared.
  EXPECT_NE(gameLog.back().find("Too many linked entities\n"), std::string::npos);
}

TEST_F(LinkTest, ClearEmptiesEverySlot) {
  made->LinkEntity(&a);
  made->ClearLinkedEntities();
  EXPECT_TRUE(Linked().empty());
  // Linked() does not look at slot 0; the count of 0 shows that the player's entity is gone as
  // well.
  EXPECT_EQ(made->numLinked, 0);
}

TEST_F(LinkTest, LinkingTheLocalPlayersEntityFindsItsState) {
  ServerClient other = {};
  // Not the local player's number, so linking this entity must leave the player's state pointer as
  // it is.
  other.clientNum = 3;
  a.client = &other;
  PlayerState* before = player.ps;
  made->LinkEntity(&a);
  EXPECT_EQ(player.ps, before);
  ServerClient local = {};
  local.clientNum = player.clientNum;
  b.client = &local;
  made->LinkEntity(&b);
  // The player now points into this very object, not at a copy, so the client data must outlive
  // every use of that pointer.
  EXPECT_EQ(player.ps, &local.ps);
  EXPECT_DEATH(made->LinkEntity(nullptr), GameAssertion("ent"));
}

// Which of three linked entities a box query finds.
struct BoxCase {
  const char* name;
  Vec3 origin;
  // Relative to the origin: the searched box runs from origin + min to origin + max.
  Box3 bounds;
  int max;
  std::vector<int> found;  // indexes into the three entities
};

void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

class BoxQueryTest : public LinkTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(BoxQueryTest, FindsTheEntitiesInside) {
  const BoxCase& q = GetParam();
  // Removes the player's entity, which the query could otherwise find too.
  made->ClearLinkedEntities();
  a.origin = {10.0f, 0.0f, 0.0f};
  b.origin = {11.0f, 0.0f, 0.0f};
  // With this flag the entity is judged by absMin and absMax. Its origin is put far away so that a
  // query using the wrong one is noticed.
  c.contents = TES_ENT_BOXED;
  c.origin = {100.0f, 100.0f, 100.0f};
  c.absMin = {20.0f, -1.0f, -1.0f};
  c.absMax = {22.0f, 1.0f, 1.0f};
  EntityRecord* all[] = {&a, &b, &c};
  for (EntityRecord* e : all) made->LinkEntity(e);
  // Must have room for the largest max among the cases, which is 4.
  EntityRecord* list[4] = {};
  int count = -1;
  made->EntitiesInBox(&q.origin, &q.bounds, list, &count, q.max);
  std::vector<int> found;
  // Turns each pointer into its index; one that is none of the three would give 3 and fail the
  // comparison.
  for (int i = 0; i < count; ++i) found.push_back(static_cast<int>(std::find(all, all + 3, list[i]) - all));
  EXPECT_EQ(found, q.found);
}

const Box3 kUnit = {{-1.0f, -1.0f, -1.0f}, {1.0f, 1.0f, 1.0f}};

// Origins must lie strictly inside: around x = 10 the box spans 9 to 11, so the entity at 10 is
// found and the one at 11 is not. Around 10.5 it spans 9.5 to 11.5 and holds both, and a max of 1
// keeps the one linked first. Boxes need only touch: around (23, 2, 0) the query begins at x = 22
// and y = 1, exactly where the third entity's box ends.
INSTANTIATE_TEST_SUITE_P(
    Game, BoxQueryTest,
    testing::Values(BoxCase{"AroundTheOrigin", {10.0f, 0.0f, 0.0f}, kUnit, 4, {0}},
                    BoxCase{"ElsewhereNothing", {0.0f, 0.0f, 0.0f}, kUnit, 4, {}},
                    BoxCase{"OriginOnTheEdgeIsOutside", {12.0f, 0.0f, 0.0f}, kUnit, 4, {}},
                    BoxCase{"TwoOrigins", {10.5f, 0.0f, 0.0f}, kUnit, 4, {0, 1}},
                    BoxCase{"AtMostMax", {10.5f, 0.0f, 0.0f}, kUnit, 1, {0}},
                    BoxCase{"BoxedByItsBox", {21.0f, 0.0f, 0.0f}, kUnit, 4, {2}},
                    BoxCase{"TouchingBoxesOverlap", {23.0f, 2.0f, 0.0f}, kUnit, 4, {2}},
                    BoxCase{"BoxedNotByItsOrigin", {100.0f, 100.0f, 100.0f}, kUnit, 4, {}}),
    [](const testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

TEST_F(GameTest, UserCommandTakesAndResetsTheMoves) {
  // The clock counts in seconds and the command in milliseconds, so 0.25 becomes 250.
  clock.time = 0.25;
  player.angles[0] = 100;
  player.angles[1] = -200;
  player.forwardMove = -128;
  player.rightMove = 127;
  player.upMove = 10;
  player.buttons = 8;
  UserCmd cmd = {};
  // Set beforehand to show that the third angle is left as the caller had it.
  cmd.angles[2] = 77;
  made->GetUserCmd(&cmd);
  EXPECT_EQ(cmd.time, 250);
  EXPECT_EQ(cmd.buttons, 8);
  EXPECT_EQ(cmd.angles[0], 100);
  EXPECT_EQ(cmd.angles[1], -200);
  EXPECT_EQ(cmd.angles[2], 77);
  // Moves are kept within -127 to 127, so -128 is raised by one.
  EXPECT_EQ(cmd.forwardMove, -127);
  EXPECT_EQ(cmd.rightMove, 127);
  EXPECT_EQ(cmd.upMove, 10);
  made->GetUserCmd(&cmd);
  // Fetching a command uses up the moves and buttons, while the angles stay, because they describe
  // where the player looks and not a change.
  EXPECT_EQ(cmd.forwardMove, 0);
  EXPECT_EQ(cmd.rightMove, 0);
  EXPECT_EQ(cmd.upMove, 0);
  EXPECT_EQ(cmd.buttons, 0);
  EXPECT_EQ(cmd.angles[1], -200);
  EXPECT_DEATH(made->GetUserCmd(nullptr), GameAssertion("cmd"));
}

TEST_F(GameTest, HeldKeysNeverWrapTheMoves) {
  Start();
  StartMap();
  player.forwardMove = -128;
  keys.keys[0xC8] = 1;
  FrameAt(10);
  // The move starts at its lowest value with a key held, and must arrive as -127; a wrapped value
  // would send the player the other way.
  EXPECT_TRUE(Has("[server] ClientThink 0: time 10 buttons 0 angles 0 0 moves -127 0 0"));
}

TEST_F(GameTest, ClearUserCmdOnlyForTheLocalClient) {
  player.clientNum = 2;
  player.angles[0] = 5;
  player.forwardMove = 1;
  player.buttons = 8;
  // Another client's number must leave the local input untouched.
  made->ClearUserCmd(1);
  EXPECT_EQ(player.angles[0], 5);
  made->ClearUserCmd(2);
  EXPECT_EQ(player.angles[0], 0);
  EXPECT_EQ(player.forwardMove, 0);
  EXPECT_EQ(player.buttons, 0);
}

TEST_F(GameTest, PlayerStateGivesEachEventOnce) {
  PlayerState state = {};
  state.eventCount = 2;
  state.origin = {1.0f, 2.0f, 3.0f};
  player.ps = &state;
  PlayerState copy;
  made->GetPlayerState(&copy);
  EXPECT_EQ(copy.eventCount, 2);
  EXPECT_EQ(copy.origin.y, 2.0f);
  made->GetPlayerState(&copy);
  // The first call handed the two events over; reporting them again would make the caller act on
  // them twice.
  EXPECT_EQ(copy.eventCount, 0);
  EXPECT_DEATH(made->GetPlayerState(nullptr), GameAssertion("ps"));
  player.ps = nullptr;
  EXPECT_DEATH(made->GetPlayerState(&copy), GameAssertion("player.ps"));
}

// The listener gets the view's up direction as its forward vector and the view's forward
// direction as its top vector.
struct ViewCase {
  const char* name;
  Vec3 origin;
  Vec3 angles;
  // The full log entry: position, then forward vector, then top vector.
  const char* listener;
};

void PrintTo(const ViewCase& c, std::ostream* os) { *os << c.name; }

class RenderViewTest : public GameTest, public testing::WithParamInterface<ViewCase> {};

TEST_P(RenderViewTest, MovesTheListenerAndDrawsTheWorld) {
  ViewSetup view = {};
  view.width = 320.0f;
  view.height = 240.0f;
  view.origin = GetParam().origin;
  view.angles = GetParam().angles;
  // The view is drawn without Start or a map, so the log holds this call's entries alone. The
  // listener is moved before anything is drawn.
  made->RenderView(&view);
  EXPECT_THAT(gameLog, ElementsAre(GetParam().listener, "engine.SetView 0 0 320 240", "engine.DrawWorld",
                                   "engine.DrawOverlays", "engine.EndFrame"));
}

// With all angles 0 the view looks along +y with +z up. A yaw of 90 turns forward to -x and leaves
// up alone. A pitch of 90 looks straight up, so forward becomes +z and up becomes -y.
INSTANTIATE_TEST_SUITE_P(
    Game, RenderViewTest,
    testing::Values(ViewCase{"Level", {0, 0, 0}, {0, 0, 0}, "sound.SetListener 0 0 0 / 0.000 0.000 1.000 / 0.000 1.000 0.000"},
                    ViewCase{"Yaw90", {5, 6, 7}, {0, 90, 0}, "sound.SetListener 5 6 7 / 0.000 0.000 1.000 / -1.000 0.000 0.000"},
                    ViewCase{"Pitch90", {0, 0, 0}, {90, 0, 0}, "sound.SetListener 0 0 0 / 0.000 -1.000 0.000 / 0.000 0.000 1.000"}),
    [](const testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST_F(GameTest, ViewMatrixTakesTheEyeToTheOrigin) {
  ViewSetup view = {};
  view.origin = {10.0f, 20.0f, 30.0f};
  view.angles = {0.0f, 0.0f, 0.0f};
  // Setting origin and angles does not touch the matrix; it has to be computed before axis is
  // used.
  view.ComputeMatrix();
  // One unit in front of the eye, as zero angles look along +y. In eye space forward is -z, so the
  // point lands at (0, 0, -1).
  Vec3 ahead = {10.0f, 21.0f, 30.0f};
  Vec3 eye;
  view.axis.TransformPoint(ahead, eye);
  EXPECT_NEAR(eye.x, 0.0f, 1e-5f);
  EXPECT_NEAR(eye.y, 0.0f, 1e-5f);
  EXPECT_NEAR(eye.z, -1.0f, 1e-5f);
}

TEST_F(GameTest, MapListIsTheGamesOwn) {
  made->mapNames[0] = strdup("one");
  made->mapCount = 1;
  // The pointer type lets the caller read the names but not replace or change them.
  const char* const* names = nullptr;
  int count = 0;
  made->GetMapList(&names, &count);
  ASSERT_EQ(count, 1);
  EXPECT_STREQ(names[0], "one");
}

}  // namespace
