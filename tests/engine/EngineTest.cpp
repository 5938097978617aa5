/*
 * Checks the engine's interface, its frames, its loading and its behaviour without a map, mostly
 * against the recording renderer. The fixture gives a test an initialised engine; the test calls
 * it through api and looks at the recorded calls, the printed text or, through made, the slots of
 * the material manager. The interface tests do without the fixture, and the assertion test adds an
 * engine that is not initialised. Death tests run in a child process, so what ends there leaves
 * the engine of the test as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Common/Box3.h"
#include "Common/TesIEngine.h"
#include "Common/TraceResult.h"
#include "Common/ViewSetup.h"
#include "Engine/include/Entities.h"
#include "Engine/source/BSP.h"
#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "tests/engine/EngineFixture.h"
#include "tools/MapWriter.h"

namespace {

using testing::HasSubstr;

// Deleting through the interface must not compile; DeleteEngine takes that part.
static_assert(!std::is_destructible<TesIEngine>::value, "an engine is deleted as an Engine only");

// The vtable slot of a virtual member function (Itanium C++ ABI: the pointer holds 1 + the
// byte offset of its slot).
template <class F>
long SlotOf(F function) {
  // A member function pointer is two words here: the slot value and the adjustment of the this
  // pointer.
  struct {
    uintptr_t pointer;
    ptrdiff_t adjust;
  } bits;
  static_assert(sizeof(bits) == sizeof(function), "member function pointer layout");
  memcpy(&bits, &function, sizeof(bits));
  // With 8-byte pointers slot 4 is stored as 1 + 4 * 8 = 33, and (33 - 1) / 8 gives 4 again.
  return static_cast<long>((bits.pointer - 1) / sizeof(void*));
}

TEST(EngineInterfaceTest, SlotsStandInTheSharedOrder) {
  // The list is in the order the slots must have, so entry i has to be i. A virtual method added
  // or moved in the middle of the interface shifts those behind it and fails here; callers
  // compiled against the former order would then call the wrong method.
  const long slots[] = {
      SlotOf(&TesIEngine::GetType),           SlotOf(&TesIEngine::GetVersion),
      SlotOf(&TesIEngine::Init),              SlotOf(&TesIEngine::Shutdown),
      SlotOf(&TesIEngine::LoadMap),           SlotOf(&TesIEngine::UnloadMap),
      SlotOf(&TesIEngine::LoadModel),         SlotOf(&TesIEngine::ReleaseModel),
      SlotOf(&TesIEngine::PurgeModels),       SlotOf(&TesIEngine::InitWorld),
      SlotOf(&TesIEngine::SetView),           SlotOf(&TesIEngine::DrawWorld),
      SlotOf(&TesIEngine::DrawOverlays),      SlotOf(&TesIEngine::EndFrame),
      SlotOf(&TesIEngine::IsBoxVisible),      SlotOf(&TesIEngine::GetBspModelBounds),
      SlotOf(&TesIEngine::Reserved16),        SlotOf(&TesIEngine::Reserved17),
      SlotOf(&TesIEngine::GetEntities),       SlotOf(&TesIEngine::SetBspModelOrigin),
      SlotOf(&TesIEngine::AddPoseModel),      SlotOf(&TesIEngine::AddAnimModel),
      SlotOf(&TesIEngine::AddBspModel),       SlotOf(&TesIEngine::AddCorona),
      SlotOf(&TesIEngine::PointContents),     SlotOf(&TesIEngine::Trace),
      SlotOf(&TesIEngine::TracePoint),        SlotOf(&TesIEngine::DrawPic),
      SlotOf(&TesIEngine::DrawString),        SlotOf(&TesIEngine::SetColor),
      SlotOf(&TesIEngine::LoadShader),        SlotOf(&TesIEngine::ReleaseShader),
      SlotOf(&TesIEngine::GetShader),         SlotOf(&TesIEngine::LoadShadersAndTextures),
      SlotOf(&TesIEngine::PurgeShaders),      SlotOf(&TesIEngine::GetStats),
      SlotOf(&TesIEngine::SetProgressCallback), SlotOf(&TesIEngine::Screenshot),
  };
  ASSERT_EQ(sizeof(slots) / sizeof(slots[0]), 38u);
  for (long i = 0; i < 38; ++i) EXPECT_EQ(slots[i], i) << "operation " << i;
}

TEST(EngineInterfaceTest, IsTheEngineModuleAtVersionOne) {
  TesIEngine* made = CreateEngine();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetType(), TES_MODULE_ENGINE);
  EXPECT_EQ(made->GetVersion(), 1);
  DeleteEngine(made);
  DeleteEngine(nullptr);
}

using EngineFrameTest = EngineFixture;

TEST_F(EngineFrameTest, AFrameWithoutAMapSetsBothViewsAndDrawsOnlyTheQueued) {
  Frame();
  EXPECT_EQ(recorder.Calls(), "BeginFrame\nSetView 3D\nSetView 2D\nEndFrame\n");

  recorder.Forget();
  const Vec3 ahead = {0.0f, 0.0f, -100.0f};
  const unsigned char white[4] = {255, 255, 255, 255};
  api->AddCorona(&ahead, 10.0f, white);
  api->DrawPic(api->LoadShader("gfx/2d/pic", 0, 3), 0, 0, 64, 64, 0, 0, 1, 1);
  Frame();
  EXPECT_EQ(recorder.Calls(),
            "BeginFrame\nSetView 3D\nSetView 2D\nSetShader\nDrawSurface\nSetShader\nDrawSurface\nEndFrame\n");
  EXPECT_EQ(recorder.lastView.width, 640);
  EXPECT_EQ(recorder.lastView.height, 480);

  // Both queues are empty again.
  recorder.Forget();
  Frame();
  EXPECT_EQ(recorder.Calls(), "BeginFrame\nSetView 3D\nSetView 2D\nEndFrame\n");
}

TEST_F(EngineFrameTest, FrameCallsWithoutAViewAreHarmless) {
  // Without a SetView there is no BeginFrame, yet the other calls still reach the renderer, with a
  // view 640 wide.
  api->EndFrame();
  api->DrawWorld();
  api->DrawOverlays();
  api->EndFrame();
  EXPECT_EQ(recorder.Calls(), "EndFrame\nSetView 3D\nSetView 2D\nEndFrame\n");
  EXPECT_EQ(recorder.lastView.width, 640);
  // Null is accepted as a view and still begins the frame.
  api->SetView(nullptr);
  EXPECT_EQ(recorder.calls.back(), "BeginFrame");
}

TEST_F(EngineFrameTest, StatisticsCopyTheRenderersCountersAfterEachFrame) {
  const Vec3 ahead = {0.0f, 0.0f, -100.0f};
  const unsigned char white[4] = {255, 255, 255, 255};
  api->AddCorona(&ahead, 10.0f, white);
  Frame();
  FrameStats stats;
  // The fill makes a field that GetStats does not write show up as wrong.
  memset(&stats, 0xff, sizeof(stats));
  api->GetStats(&stats);
  EXPECT_EQ(stats.unused[0], 0);
  EXPECT_EQ(stats.unused[1], 0);
  EXPECT_EQ(stats.unused[2], 0);
  EXPECT_EQ(stats.shaderChanges, 0);
  // One corona is one quad: two triangles, 6 indexes, 4 vertices.
  EXPECT_EQ(stats.polys, 2);
  EXPECT_EQ(stats.elems, 6);
  EXPECT_EQ(stats.vertexes, 4);
}

TEST_F(EngineFrameTest, StatisticsAreZeroBeforeTheFirstFrame) {
  // A child of its own, so that no frame of another test has run in it.
  const std::string style = GTEST_FLAG_GET(death_test_style);
  // The threadsafe style starts the test program again for the child instead of merely forking
  // this process, which may already have run frames. The result comes back as the exit code.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        FrameStats stats;
        memset(&stats, 0xff, sizeof(stats));
        api->GetStats(&stats);
        const FrameStats zero = {};
        exit(memcmp(&stats, &zero, sizeof(stats)) == 0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  // The style is a setting of the whole program, so later tests need the old one back.
  GTEST_FLAG_SET(death_test_style, style);
}

// Stands outside the tests because the callback is a plain function and gets no pointer to the
// caller's data.
std::vector<std::string> reports;

bool RecordProgress(int percent, const char* format, ...) {
  // The text is expanded at once, as the arguments are gone when the callback returns: 10 and
  // "Loading BSP." are kept as "10 Loading BSP."
  char text[256];
  va_list args;
  va_start(args, format);
  vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  reports.push_back(std::to_string(percent) + " " + text);
  return false;
}

TEST_F(EngineFrameTest, ProgressIsReportedBeforeEachLoadingStep) {
  reports.clear();
  api->SetProgressCallback(RecordProgress);
  // There is no such map, but the step is reported although the load then fails.
  api->LoadMap("nothing");
  // This one call gives two reports, 50 for the shaders and 55 for the textures.
  api->LoadShadersAndTextures();
  api->InitWorld();
  api->LoadModel("actor");
  EXPECT_EQ(reports, (std::vector<std::string>{"10 Loading BSP.", "50 Loading Shaders.", "55 Loading Textures.",
                                               "75 Initializing World.", "0 Loading Model actor."}));
}

TEST_F(EngineFrameTest, TheDefaultProgressTextIsCutToItsBuffer) {
  const std::string name(3000, 'm');
  api->LoadModel(name.c_str());
  const std::string text = GetProgressText();
  // The buffer holds 1024 bytes with the closing zero: the 14 characters of "Loading Model " and
  // 1009 of the 3000 letters fit, and the full stop is cut off.
  EXPECT_EQ(text.size(), 1023u);
  EXPECT_EQ(text.compare(0, 20, "Loading Model mmmmmm"), 0);
  api->LoadModel(nullptr);
  EXPECT_STREQ(GetProgressText(), "Loading Model .");
}

using EngineNoMapTest = EngineFixture;

TEST_F(EngineNoMapTest, MapFilesThatCannotBeLoadedAreRefused) {
  // The length is given because the data holds zero bytes, at the first of which a plain C string
  // would end.
  files.files["maps/badid.bsp"] = std::string("IBSP\x02\0\0\0", 8);
  files.files["maps/badversion.bsp"] = std::string("ZBSP\x2e\0\0\0", 8);
  // The two letters agree with the start of the accepted id, so this shows that a file too short
  // for its id is refused as well.
  files.files["maps/short.bsp"] = "ZB";
  const struct {
    const char* name;
    const char* message;
  } rows[] = {
      {"missing", "*** missing is not a valid map name\n"},
      {"badid", "*** badid is not a valid map. (Bad id)\n"},
      {"short", "*** short is not a valid map. (Bad id)\n"},
      {"badversion", "*** badversion is not a valid map. (Bad version)\n"},
  };
  for (const auto& row : rows) {
    harness.output.text.clear();
    EXPECT_FALSE(api->LoadMap(row.name)) << row.name;
    EXPECT_EQ(harness.output.text, row.message);
    EXPECT_FALSE(made->IsMapLoaded());
  }
  // A refused file has to be closed too.
  EXPECT_EQ(files.openFiles, 0);
}

TEST_F(EngineNoMapTest, WorldQueriesAnswerAsForAnEmptyWorld) {
  api->LoadMap("missing");
  api->InitWorld();
  EXPECT_EQ(api->GetEntities()->First(), nullptr);
  EXPECT_EQ(api->GetEntities()->GetCount(), 0);

  const Vec3 start = {1.0f, 2.0f, 3.0f};
  const Vec3 end = {100.0f, 200.0f, 300.0f};
  EXPECT_EQ(api->PointContents(&start), 0);
  Box3 box;
  box.min = {-16.0f, -16.0f, -24.0f};
  box.max = {16.0f, 16.0f, 32.0f};
  TraceResult boxTrace;
  // Filled with junk so that a result the engine leaves untouched cannot pass for an empty one.
  memset(&boxTrace, 0x55, sizeof(boxTrace));
  api->Trace(&boxTrace, &start, &end, &box, TES_MASK_PLAYERSOLID, 0);
  TraceResult pointTrace;
  memset(&pointTrace, 0x55, sizeof(pointTrace));
  api->TracePoint(&pointTrace, &start, &end, TES_MASK_PLAYERSOLID, 3);
  for (const TraceResult* trace : {&boxTrace, &pointTrace}) {
    EXPECT_FALSE(trace->allsolid);
    EXPECT_FALSE(trace->startsolid);
    EXPECT_EQ(trace->fraction, 1.0f);
    EXPECT_EQ(trace->endpos.x, 100.0f);
    EXPECT_EQ(trace->endpos.z, 300.0f);
    EXPECT_EQ(trace->plane.normal.x, 0.0f);
    EXPECT_EQ(trace->plane.dist, 0.0f);
    EXPECT_EQ(trace->surfaceFlags, 0);
    EXPECT_EQ(trace->contents, 0);
  }

  EXPECT_FALSE(api->IsBoxVisible(&box));
  // The numbers -1 and 1 << 30 name no model; they too give the empty box, whose min lies above
  // its max, and must not be used as an index.
  for (int model : {0, 1, -1, 1 << 30}) {
    Box3 bounds;
    memset(&bounds, 0, sizeof(bounds));
    api->GetBspModelBounds(model, &bounds);
    EXPECT_EQ(bounds.min.x, BOX_EMPTY_EXTENT) << model;
    EXPECT_EQ(bounds.max.z, -BOX_EMPTY_EXTENT) << model;
  }
  api->SetBspModelOrigin(1, &start);
  api->Reserved16(1, 2);
  api->Reserved17(3, 4);

  EXPECT_EQ(api->LoadModel("actor"), -1);
  api->ReleaseModel(-1);
  api->PurgeModels();
  int bspModel = 1;
  int model[3] = {0, 0, 0};
  // With no map the models are taken without a failure, null as well, and the frame below draws
  // nothing for them.
  api->AddBspModel(&bspModel);
  api->AddAnimModel(model);
  api->AddPoseModel(model);
  api->AddBspModel(nullptr);
  recorder.Forget();
  Frame();
  EXPECT_EQ(recorder.Calls(), "BeginFrame\nSetView 3D\nSetView 2D\nEndFrame\n");

  recorder.Forget();
  // Unloading with no map loaded still tells the renderer to drop its static surfaces.
  api->UnloadMap();
  EXPECT_EQ(recorder.Calls(), "ClearStaticSurfaces\n");
}

// A map loaded over another unloads the first as UnloadMap does: the renderer lets go of its
// static surfaces while the world's faces still exist, and only then is the world freed.
TEST_F(EngineNoMapTest, LoadingAMapOverAnotherUnloadsTheFirstInOrder) {
  const std::vector<uint8_t> bytes = Room::Build().Write();
  files.files["maps/first.bsp"] = std::string(bytes.begin(), bytes.end());
  files.files["maps/second.bsp"] = files.files["maps/first.bsp"];
  ASSERT_TRUE(api->LoadMap("first")) << harness.output.text;
  api->LoadShadersAndTextures();
  api->InitWorld();
  std::vector<std::string> heldAtClear;
  // The hook runs inside the renderer call and notes what world holds at that moment; "no faces"
  // would mean that the world had been freed too early.
  recorder.onClearStaticSurfaces = [&heldAtClear] {
    heldAtClear.push_back(world.IsLoaded() && !world.faceRefs.empty() ? world.path : "no faces");
  };
  const bool loaded = api->LoadMap("second");
  // The hook refers to a local vector, and the Shutdown in TearDown clears the static surfaces
  // again, so it is removed before an assertion can leave the test.
  recorder.onClearStaticSurfaces = nullptr;
  ASSERT_TRUE(loaded);
  EXPECT_EQ(heldAtClear, std::vector<std::string>{"maps/first.bsp"});
  EXPECT_STREQ(world.path, "maps/second.bsp");
  EXPECT_TRUE(made->IsMapLoaded());
}

TEST_F(EngineNoMapTest, ShutdownGivesBackEveryMaterialAndImage) {
  const int held = api->LoadShader("gfx/2d/held", 0, 3);
  // A second load of the same name shares the slot and raises its count to 2, the number in the
  // message below.
  api->LoadShader("gfx/2d/held", 0, 3);
  // Its one reference is given back, so Shutdown has nothing to report for it.
  api->ReleaseShader(api->LoadShader("gfx/2d/released", 0, 3));
  api->LoadShadersAndTextures();
  ASSERT_NE(api->GetShader(held), nullptr);
  harness.output.text.clear();
  api->Shutdown();
  // Only what the caller still holds is reported; the coronas gave theirs back first.
  EXPECT_EQ(harness.output.Count("### Deleting: "), 1) << harness.output.text;
  EXPECT_TRUE(harness.output.Printed("### Deleting: 2 - gfx/2d/held\n"));
  EXPECT_EQ(made->GetShaderMng().GetCount(), 0);
  EXPECT_EQ(made->GetShaderMng().TexMng::GetCount(), 0);
  EXPECT_EQ(recorder.calls.back(), "ClearStaticSurfaces");
}

// Every slot is free, or named, referenced and built.
void ExpectNoStaleSlot(const ShaderMng& shaders) {
  int named = 0;
  for (int i = 0; i < ShaderMng::MAX_SLOTS; ++i) {
    const ShaderMng::Slot& slot = shaders.GetSlot(i);
    if (slot.name == nullptr) {
      EXPECT_EQ(slot.refCount, 0) << i;
      EXPECT_EQ(slot.shader, nullptr) << i;
    } else {
      ++named;
      EXPECT_GT(slot.refCount, 0) << i;
      EXPECT_NE(slot.shader, nullptr) << i;
    }
  }
  // The manager's own count has to agree with the slots found in use.
  EXPECT_EQ(named, shaders.GetCount());
}

TEST_F(EngineNoMapTest, VideoRestartsLeaveNoStaleSlot) {
  for (int restart = 0; restart < 10; ++restart) {
    SCOPED_TRACE(restart);
    const int font = api->LoadShader("gfx/2d/bigchars", 0, 3);
    api->LoadShader("textures/base/wall", 0, 1);
    api->LoadShader("env/sky_ft", 7, 5);
    api->LoadShadersAndTextures();
    ExpectNoStaleSlot(made->GetShaderMng());
    EXPECT_EQ(made->GetShaderMng().GetCount(), 4);
    EXPECT_EQ(made->GetShaderMng().TexMng::GetCount(), 4);
    api->DrawString("restart", font, 0, 0, 1, 0);
    Frame();
    api->Shutdown();
    EXPECT_EQ(made->GetShaderMng().GetCount(), 0);
    EXPECT_EQ(made->GetShaderMng().TexMng::GetCount(), 0);
    ExpectNoStaleSlot(made->GetShaderMng());
    // The next round needs an initialised engine, since LoadShader asserts it.
    ASSERT_TRUE(api->Init());
  }
}

// An engine that was never initialised, for the assertion rows.
Engine* fresh = nullptr;

// The lambdas in the table capture nothing, so they convert to this plain function pointer.
struct InitRow {
  const char* label;
  void (*run)(TesIEngine* e);
};

// Null and zero arguments will do, because the check for an initialised engine has to come before
// they are looked at. The operations not listed are Init, which is tested for the opposite state,
// and those that work without initialisation.
const InitRow kInitRows[] = {
    {"Shutdown", [](TesIEngine* e) { e->Shutdown(); }},
    {"LoadMap", [](TesIEngine* e) { e->LoadMap("x"); }},
    {"UnloadMap", [](TesIEngine* e) { e->UnloadMap(); }},
    {"InitWorld", [](TesIEngine* e) { e->InitWorld(); }},
    {"SetView", [](TesIEngine* e) { e->SetView(nullptr); }},
    {"DrawWorld", [](TesIEngine* e) { e->DrawWorld(); }},
    {"DrawOverlays", [](TesIEngine* e) { e->DrawOverlays(); }},
    {"EndFrame", [](TesIEngine* e) { e->EndFrame(); }},
    {"GetEntities", [](TesIEngine* e) { e->GetEntities(); }},
    {"SetBspModelOrigin", [](TesIEngine* e) { e->SetBspModelOrigin(1, nullptr); }},
    {"AddPoseModel", [](TesIEngine* e) { e->AddPoseModel(nullptr); }},
    {"AddAnimModel", [](TesIEngine* e) { e->AddAnimModel(nullptr); }},
    {"AddBspModel", [](TesIEngine* e) { e->AddBspModel(nullptr); }},
    {"AddCorona", [](TesIEngine* e) { e->AddCorona(nullptr, 1, nullptr); }},
    {"PointContents", [](TesIEngine* e) { e->PointContents(nullptr); }},
    {"Trace", [](TesIEngine* e) { e->Trace(nullptr, nullptr, nullptr, nullptr, 0, 0); }},
    {"TracePoint", [](TesIEngine* e) { e->TracePoint(nullptr, nullptr, nullptr, 0, 0); }},
    {"DrawPic", [](TesIEngine* e) { e->DrawPic(0, 0, 0, 1, 1, 0, 0, 1, 1); }},
    {"DrawString", [](TesIEngine* e) { e->DrawString("a", 0, 0, 0, 1, 0); }},
    {"SetColor", [](TesIEngine* e) { e->SetColor(1, 1, 1, 1); }},
    {"LoadShader", [](TesIEngine* e) { e->LoadShader("a", 0, 3); }},
    {"ReleaseShader", [](TesIEngine* e) { e->ReleaseShader(0); }},
    {"GetShader", [](TesIEngine* e) { e->GetShader(0); }},
    {"LoadShadersAndTextures", [](TesIEngine* e) { e->LoadShadersAndTextures(); }},
    {"PurgeShaders", [](TesIEngine* e) { e->PurgeShaders(); }},
    {"GetStats", [](TesIEngine* e) { e->GetStats(nullptr); }},
    {"SetProgressCallback", [](TesIEngine* e) { e->SetProgressCallback(nullptr); }},
    {"Screenshot", [](TesIEngine* e) { e->Screenshot(); }},
};

TEST_F(EngineNoMapTest, OperationsOfAnEngineNotInitialisedFailTheirAssertion) {
  fresh = new Engine();
  for (const InitRow& row : kInitRows) {
    // The operation dies in a child process, so fresh can be used again for the next row.
    EXPECT_DEATH(row.run(fresh), HasSubstr("*** Assertion failed: init==true / Engine/source/Engine / ")) << row.label;
  }
  EXPECT_DEATH(api->Init(), HasSubstr("*** Assertion failed: init==false / Engine/source/Engine / "));

  // The slots without the check work on an engine that is not initialised.
  EXPECT_EQ(fresh->LoadModel("actor"), -1);
  fresh->ReleaseModel(0);
  fresh->PurgeModels();
  Box3 box;
  fresh->GetBspModelBounds(0, &box);
  EXPECT_FALSE(fresh->IsBoxVisible(&box));
  fresh->Reserved16(0, 0);
  fresh->Reserved17(0, 0);
  // Deleted as an Engine, since the interface's destructor is not accessible.
  delete fresh;
  fresh = nullptr;
}

}  // namespace
