// Model scripts, the managers and skeletons behind them, and models drawn as world objects,
// over the script host, the engine and a recording renderer.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Animation/include/Model.h"
#include "Animation/include/ModelMng.h"
#include "Animation/source/MeshFile.h"
#include "Animation/source/MeshInstance.h"
#include "Animation/source/Skeleton.h"
#include "Engine/source/Engine.h"
#include "Kernel/include/Kernel.h"
#include "Kernel/source/LuaVM.h"
#include "Kernel/source/Win32FileSystem.h"
#include "tests/engine/RecordingRender.h"
#include "tests/models/ModelFiles.h"
#include "tests/support/FakeFileSystem.h"
#include "tests/support/ModuleHarness.h"
#include "tools/SampleModel.h"

namespace {

// The records the world objects take.
struct AnimRecord {
  // The engine is handed the address of this record, so the order and width of the fields must
  // stay as it reads them.
  int32_t handle;
  int32_t id;
  float seconds;
};
// Without an id or a time the engine draws the model in its default pose.
struct PoseRecord {
  int32_t handle;
};

// The small model files the scripts below name: the quad, its rest pose and a walk that turns
// its tip.
void AddQuadFiles(std::map<std::string, std::string>& files) {
  files["m/quad.msh"] = chunk::MeshFileBytes(QuadMesh(), TwoBoneNames());
  files["m/rest.ani"] = chunk::AnimFileBytes(TwoBoneRest(), TwoBoneNames());
  chunk::BoneDesc walk = TwoBoneRest();
  // Only the tip moves: frame 0 repeats its rest pose and frame 30 adds a 90 degree turn in place.
  // The tests sample the walk at 1.0 seconds, where they expect the full turn.
  walk.children[0].keys = {KeyAbout(0, 1, 0, 0, 0), KeyAbout(30, 1, 0, 0, 90)};
  files["m/walk.ani"] = chunk::AnimFileBytes(walk, TwoBoneNames());
  chunk::MeshDesc hand = QuadMesh();
  // The geometry is the quad's, but vertices 2 and 3 now belong to a bone called "hand". No
  // animation file here has such a bone, so a model that pairs this mesh with a skeleton must be
  // refused.
  files["m/hand.msh"] = chunk::MeshFileBytes(hand, {"root", "hand"});
}

// Runs the real engine and script host on files held in memory, with a renderer that records draws
// instead of showing them. The program's global pointers refer to members of the fixture, so they
// are set before the engine starts and cleared before the members go.
class ModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fsys = &files;
    render = &recorder;
    vm = &host;
    ASSERT_EQ(host.Init(), 1);
    made = static_cast<Engine*>(CreateEngine());
    ASSERT_NE(made, nullptr);
    engine = made;
    ASSERT_TRUE(engine->Init());
    for (const auto& [name, bytes] : SampleModelFiles()) files.files[name] = bytes;
    AddQuadFiles(files.files);
    // Whatever start-up printed is dropped, because the tests compare the output of loading word
    // for word.
    harness.output.text.clear();
  }
  void TearDown() override {
    // A model loaded twice holds two references and ReleaseModel gives back one, hence the inner
    // loop. Tests may therefore leave their models loaded.
    for (int handle = 0; handle < modelMng.GetCount(); ++handle) {
      while (modelMng.GetRefCount(handle) > 0) engine->ReleaseModel(handle);
    }
    engine->Shutdown();
    // With every model released, shutting down must also have emptied the mesh manager; its first
    // slot stands for the rest.
    EXPECT_EQ(modelMng.GetMeshMng().Get(0), nullptr);
    DeleteEngine(engine);
    engine = nullptr;
    host.Shutdown();
    vm = nullptr;
    render = nullptr;
    fsys = nullptr;
  }

  std::string Printed() const { return harness.output.text; }
  // Loads the script given as Models/t.lua.
  int LoadScript(const std::string& script) {
    // Each call replaces the same file. A model still loaded under this name would be shared
    // instead of the new text being run, so call Forget before loading the next script.
    files.files["Models/t.lua"] = script;
    return engine->LoadModel("t.lua");
  }
  void Forget(int handle) {
    // Releasing drops the reference and purging then removes models that nobody holds. The handle
    // must carry exactly one reference, or the model outlives the call.
    engine->ReleaseModel(handle);
    engine->PurgeModels();
  }
  // The vertices drawn by one frame's DrawWorld.
  std::vector<Vertex> DrawnVertices() {
    // Clearing the recorder first limits the result to this frame. Vertices are joined in drawing
    // order, so with a single mesh queued, index 2 here is vertex 2 of that mesh.
    recorder.Forget();
    engine->DrawWorld();
    std::vector<Vertex> verts;
    for (const RecordingRender::Drawn& drawn : recorder.drawn) verts.insert(verts.end(), drawn.verts.begin(), drawn.verts.end());
    return verts;
  }
  std::vector<Vertex> DrawnAt(int handle, int id, float seconds) {
    // The record is queued and drawn within this call, so it outlives its use by the engine. The
    // tests rely on a frame emptying the queue: a second call gives four vertices again, not
    // eight.
    AnimRecord record = {handle, id, seconds};
    engine->AddAnimModel(&record);
    return DrawnVertices();
  }

  ModuleHarness harness;
  FakeFileSystem files;
  RecordingRender recorder;
  LuaVM host;
  // The same object as the global engine, kept under its concrete type to reach GetShaderMng. It
  // is no longer valid once TearDown has deleted the engine.
  Engine* made = nullptr;
};

// Compares positions only, within 1e-4 on each axis; normals and texture coordinates play no part.
// Two empty lists count as the same, so callers also check that something was drawn.
bool SameVertices(const std::vector<Vertex>& a, const std::vector<Vertex>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    for (int k = 0; k < 3; ++k) {
      if (std::fabs(a[i].xyz[k] - b[i].xyz[k]) > 1e-4f) return false;
    }
  }
  return true;
}

TEST_F(ModelTest, TheSampleFigureLoadsWithItsMeshMaterialAndLegs) {
  const int handle = engine->LoadModel(kSampleModelName);
  ASSERT_GE(handle, 0) << Printed();
  EXPECT_STREQ(GetProgressText(), "Loading Model walker.lua.");
  // Warnings and errors of the loader start with "*** ", while the "### " line about removed links
  // is normal for a mesh.
  EXPECT_EQ(Printed().find("*** "), std::string::npos) << Printed();
  const Model* model = modelMng.Get(handle);
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->valid);
  EXPECT_EQ(model->numMeshes, 1);
  EXPECT_EQ(model->numShaders, 1);
  EXPECT_EQ(model->numSkeletons, 1);
  ASSERT_NE(model->skeletons[PART_LEGS], nullptr);
  // A slot of -1 means that the skeleton has no animation for that id.
  EXPECT_NE(model->skeletons[PART_LEGS]->slots[ANIM_WALK], -1);
  const MeshInstance* mesh = model->meshes[0];
  ASSERT_EQ(mesh->bones.size(), 9u);
  // Each mesh bone must have been matched by name to a pose of some skeleton; a null entry would
  // be a bone that nothing moves.
  for (const Pose* bone : mesh->bones) EXPECT_NE(bone, nullptr);
  // A second load shares the model.
  EXPECT_EQ(engine->LoadModel(kSampleModelName), handle);
  EXPECT_EQ(modelMng.GetRefCount(handle), 2);
}

struct ScriptCase {
  const char* what;
  const char* script;
  // A script can load and still print warnings, so this is checked apart from the text.
  bool loads;
  const char* printed;  // the lines printed after the script host's own, exactly
};

// The first row writes the walk ahead of its default pose and still loads, so loading must not
// depend on the order in the script. In the last row the ninth mesh names a file that does not
// exist: the expected text has no loading error for it, which shows that it is left out before it
// is opened. The eight uses of the quad print its links line once, because they share one mesh.
const ScriptCase kScripts[] = {
    {"legs with a default pose and a walk",
     "Actor = { Meshes = { 'm/quad.msh' }, Shaders = { 'q' },\n"
     "  Poses = { legs_walk = 'm/walk.ani', legs_default = 'm/rest.ani' } }",
     true, "### 0 links removed\n"},
    {"a walk whose part has no default pose",
     "Actor = { Poses = { body_default = 'm/rest.ani', legs_walk = 'm/walk.ani' } }", false,
     "### Error: Default pose not defined before m/walk.ani\n"
     "*** Error: unable to load animation file legs_walk m/walk.ani\n"
     "*** Bad anim file in model t.lua. Invalid model file.\n"},
    {"poses without a part are the body's",
     "Actor = { Meshes = { 'm/quad.msh' }, Poses = { walk = 'm/walk.ani', default = 'm/rest.ani' } }", true,
     "### 0 links removed\n*** Warning: unknown skeleton part, asuming body.\n"
     "*** Warning: unknown skeleton part, asuming body.\n"},
    {"scale is accepted, other keys are reported",
     "Actor = { scale = 2, colour = 'red', Poses = { body_default = 'm/rest.ani' } }", true,
     "*** Unknown keyword colour\n"},
    {"an unknown animation id",
     "Actor = { Poses = { legs_default = 'm/rest.ani', legs_run = 'm/walk.ani' } }", false,
     "*** Error: unknown animation identifier run\n*** Bad anim file in model t.lua. Invalid model file.\n"},
    {"a part prefix without its separator",
     "Actor = { Poses = { legs = 'm/rest.ani' } }", false,
     "*** Warning: unknown skeleton part, asuming body.\n*** Error: unknown animation identifier legs\n"
     "*** Bad anim file in model t.lua. Invalid model file.\n"},
    {"a missing mesh", "Actor = { Meshes = { 'm/none.msh' } }", false,
     "*** Error loading mesh file: m/none.msh\n*** Bad anim file in model t.lua. Invalid model file.\n"},
    {"a missing animation",
     "Actor = { Poses = { legs_default = 'm/rest.ani', legs_walk = 'm/none.ani' } }", false,
     "*** Error loading animation file: m/none.ani\n*** Error: unable to load animation file legs_walk m/none.ani\n"
     "*** Bad anim file in model t.lua. Invalid model file.\n"},
    {"a mesh bone no skeleton has",
     "Actor = { Meshes = { 'm/hand.msh' }, Poses = { legs_default = 'm/rest.ani' } }", false,
     "### 0 links removed\n*** Bone hand not found in animation files.\n"
     "*** Animations and meshes do not match in file: t.lua\n"},
    {"a syntax error", "Actor = { Meshes = ", false, "*** LUA: Syntax error during pre-compilation in file Models/t.lua\n"},
    {"an error while running", "Actor = nil .. 1", false,
     "*** LUA: Error while running the chunk in file Models/t.lua\n"},
    {"no Actor", "Other = {}", false, "*** Model script t.lua leaves no Actor table.\n"},
    {"an Actor that is not a table", "Actor = 5", false, "*** Model script t.lua leaves no Actor table.\n"},
    {"an entry that is not text", "Actor = { Meshes = { {}, 'm/quad.msh' } }", true,
     "*** Warning: an entry of Meshes in model t.lua is not text; skipped.\n### 0 links removed\n"},
    {"a list that is not a table", "Actor = { Meshes = 'm/quad.msh' }", true,
     "*** Warning: Meshes of model t.lua is not a table; skipped.\n"},
    {"a ninth mesh and a ninth shader",
     "local m = 'm/quad.msh'\n"
     "Actor = { Meshes = { m, m, m, m, m, m, m, m, 'm/last.msh' },\n"
     "  Shaders = { 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'z' } }",
     true,
     "### 0 links removed\n*** Warning: model t.lua has more than 8 meshes; m/last.msh is left out.\n"
     "*** Warning: model t.lua has more than 8 shaders; z is left out.\n"},
};

TEST_F(ModelTest, ScriptsLoadOrFailWithTheirMessages) {
  for (const ScriptCase& row : kScripts) {
    SCOPED_TRACE(row.what);
    harness.output.text.clear();
    const int handle = LoadScript(row.script);
    EXPECT_EQ(handle >= 0, row.loads);
    // Copied before Forget, so nothing printed while releasing can slip into the comparison.
    const std::string printed = Printed();
    // The script host writes a failed script's own error to stderr; what is printed follows.
    EXPECT_EQ(printed, row.printed);
    // A failed load returns -1 and leaves no reference to give back. After a successful one the
    // model must go, or the next row would get it again.
    if (handle >= 0) Forget(handle);
  }
}

TEST_F(ModelTest, AMissingScriptGivesNoModel) {
  EXPECT_EQ(engine->LoadModel("none.lua"), -1);
  EXPECT_EQ(Printed(), "*** LUA: File Models/none.lua not found\n");
  // A null name is refused like an unknown one, with -1.
  EXPECT_EQ(engine->LoadModel(nullptr), -1);
}

TEST_F(ModelTest, AScriptWithoutActorDoesNotReuseTheLastOne) {
  // This load leaves an Actor table behind in the script host that the next script also runs in.
  // The second script defines none, so it must fail rather than build the walker again.
  const int first = engine->LoadModel(kSampleModelName);
  ASSERT_GE(first, 0);
  EXPECT_EQ(LoadScript("local nothing = 1"), -1);
  EXPECT_NE(Printed().find("*** Model script t.lua leaves no Actor table.\n"), std::string::npos);
}

TEST_F(ModelTest, TheOrderOfMeshesAndShadersIsTheOrderOfTheirLists) {
  const int handle = LoadScript(
      "Actor = { Meshes = { [2] = 'm/hand.msh', [1] = 'm/quad.msh' }, Shaders = { [2] = 'two', [1] = 'one' } }");
  ASSERT_GE(handle, 0) << Printed();
  const Model* model = modelMng.Get(handle);
  // Index 2 is written before index 1 in both lists, yet entry 1 must land in element 0. Order
  // matters because a mesh takes the shader at its own index.
  EXPECT_STREQ(model->meshes[0]->mesh->name, "m/quad.msh");
  EXPECT_STREQ(model->meshes[1]->mesh->name, "m/hand.msh");
  EXPECT_STREQ(made->GetShaderMng().GetSlot(model->shaders[0]).name, "one");
}

TEST_F(ModelTest, AMeshNamedByTwoModelsIsLoadedOnce) {
  files.files["Models/a.lua"] = "Actor = { Meshes = { 'm/quad.msh' } }";
  // The name differs from the one in a.lua only in case and must still find the mesh already
  // loaded.
  files.files["Models/b.lua"] = "Actor = { Meshes = { 'M/Quad.msh' } }";
  const int a = engine->LoadModel("a.lua");
  const int b = engine->LoadModel("b.lua");
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  const MeshFile* shared = modelMng.Get(a)->meshes[0]->mesh;
  EXPECT_EQ(modelMng.Get(b)->meshes[0]->mesh, shared);
  // The slot is read while model a is alive, since Forget(a) below takes its mesh instance away.
  const int slot = modelMng.Get(a)->meshes[0]->slot;
  EXPECT_EQ(modelMng.GetMeshMng().GetRefCount(slot), 2);
  // One links line means that the file was read once, not once per model.
  EXPECT_EQ(harness.output.Count("### 0 links removed\n"), 1);
  // The mesh stays until nothing holds it and the models are purged.
  Forget(a);
  EXPECT_EQ(modelMng.GetMeshMng().GetRefCount(slot), 1);
  Forget(b);
  EXPECT_EQ(modelMng.GetMeshMng().Get(slot), nullptr);
}

TEST_F(ModelTest, AWalkBeforeItsDefaultPoseFails) {
  Model model;
  snprintf(model.name, sizeof model.name, "%s", "direct");
  // AddPose is called directly, without the script loading that copes with any order, so the walk
  // meets a skeleton with no default pose.
  EXPECT_FALSE(model.AddPose("m/walk.ani", "legs_walk"));
  EXPECT_EQ(Printed(),
            "### Error: Default pose not defined before m/walk.ani\n"
            "*** Error: unable to load animation file legs_walk m/walk.ani\n");
  EXPECT_TRUE(model.AddPose("m/rest.ani", "legs_default"));
  // The call that failed above now succeeds on the same model, so a refused pose leaves nothing
  // behind that blocks a later one.
  EXPECT_TRUE(model.AddPose("m/walk.ani", "legs_walk"));
}

TEST_F(ModelTest, AnAnimatedModelIsDrawnDifferentlyAtTwoTimes) {
  const int handle = LoadScript(
      "Actor = { Meshes = { 'm/quad.msh' }, Shaders = { 'q' },"
      " Poses = { legs_default = 'm/rest.ani', legs_walk = 'm/walk.ani' } }");
  ASSERT_GE(handle, 0) << Printed();
  engine->LoadShadersAndTextures();
  const std::vector<Vertex> rest = DrawnAt(handle, ANIM_WALK, 0.0f);
  ASSERT_EQ(rest.size(), 4u);
  const std::vector<Vertex> turned = DrawnAt(handle, ANIM_WALK, 1.0f);
  EXPECT_FALSE(SameVertices(rest, turned));
  // The tip's vertices turned a quarter about its joint at (1, 0, 0): vertex 2 from (0, 1, 0)
  // to (2, 1, 0), vertex 3 from (1, 1, 0) to (2, 0, 0); the root's stayed.
  EXPECT_NEAR(turned[2].xyz[0], 2.0f, 1e-5);
  // Vertex 2 lies at (-1, 1) from the joint and ends at (1, 1) from it. The turn thus takes (x, y)
  // to (y, -x), which is clockwise seen from +z for a positive key angle.
  EXPECT_NEAR(turned[2].xyz[1], 1.0f, 1e-5);
  EXPECT_NEAR(turned[3].xyz[0], 2.0f, 1e-5);
  EXPECT_NEAR(turned[3].xyz[1], 0.0f, 1e-5);
  EXPECT_NEAR(turned[1].xyz[0], 1.0f, 1e-5);
  // Past the walk's end its last key holds; id 0 is the default pose whatever the time.
  EXPECT_TRUE(SameVertices(DrawnAt(handle, ANIM_WALK, 5.0f), turned));
  // An id with no animation, in range or not, leaves the pose as it was.
  for (int id : {2, 63, 64, -3}) EXPECT_TRUE(SameVertices(DrawnAt(handle, id, 0.0f), turned)) << id;
  EXPECT_TRUE(SameVertices(DrawnAt(handle, ANIM_DEFAULT, 1.0f), rest));
  PoseRecord pose = {handle};
  // The walk is drawn first to leave the skeleton turned. Otherwise the default pose from the line
  // above would still be in place and the pose record would prove nothing.
  DrawnAt(handle, ANIM_WALK, 1.0f);
  engine->AddPoseModel(&pose);
  EXPECT_TRUE(SameVertices(DrawnVertices(), rest));
  // The drawing took the model's material.
  ASSERT_EQ(recorder.shaders.size(), 1u);
  EXPECT_EQ(recorder.shaders[0], engine->GetShader(modelMng.Get(handle)->shaders[0]));
}

TEST_F(ModelTest, AModelWithoutLegsIsSkinnedButNotAnimated) {
  const int handle =
      LoadScript("Actor = { Meshes = { 'm/quad.msh' }, Poses = { body_default = 'm/rest.ani', body_walk = 'm/walk.ani' } }");
  ASSERT_GE(handle, 0) << Printed();
  engine->LoadShadersAndTextures();
  // Animation records drive the legs skeleton. This model has a walk for its body alone, so the
  // time makes no difference, whichever of the two calls runs first.
  EXPECT_TRUE(SameVertices(DrawnAt(handle, ANIM_WALK, 1.0f), DrawnAt(handle, ANIM_WALK, 0.0f)));
  // Rules out that the comparison above held merely because both frames were empty.
  EXPECT_EQ(DrawnAt(handle, ANIM_WALK, 1.0f).size(), 4u);
}

TEST_F(ModelTest, MeshesPastTheLastShaderAreDrawnWithShaderZeroAndRefusedShadersNotAtAll) {
  // Material 0 is the one the engine asked for first, the coronas'.
  const int handle = LoadScript(
      "Actor = { Meshes = { 'm/quad.msh', 'm/quad.msh', 'm/quad.msh' }, Shaders = { 'noshader', 'own' },"
      " Poses = { legs_default = 'm/rest.ani' } }");
  ASSERT_GE(handle, 0) << Printed();
  engine->LoadShadersAndTextures();
  PoseRecord pose = {handle};
  engine->AddPoseModel(&pose);
  DrawnVertices();
  // Three meshes give two draws. Mesh 0 has the refused 'noshader' and is skipped, mesh 1 takes
  // 'own', and mesh 2 lies past the two listed shaders and falls back to the engine's shader 0.
  ASSERT_EQ(recorder.shaders.size(), 2u);
  EXPECT_EQ(recorder.shaders[0], engine->GetShader(modelMng.Get(handle)->shaders[1]));
  EXPECT_EQ(recorder.shaders[1], engine->GetShader(0));
  EXPECT_EQ(recorder.drawn.size(), 2u);
}

TEST_F(ModelTest, HandlesThatNameNoModelDrawNothing) {
  AnimRecord none = {-1, ANIM_WALK, 0.0f};
  AnimRecord far = {100000, ANIM_WALK, 0.0f};
  PoseRecord nothing = {-1};
  engine->AddAnimModel(&none);
  engine->AddAnimModel(&far);
  engine->AddPoseModel(&nothing);
  // One handle below the range and one far above it are queued without harm and leave the frame
  // empty.
  EXPECT_TRUE(DrawnVertices().empty());
}

// Names are looked up by the program's file system, which keeps them inside the game folder.
class ModelFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name into this array, so it cannot be a string literal.
    char pattern[] = "/tmp/tes-models-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    folder = pattern;
    std::filesystem::create_directories(folder + "/game/base/Models");
    // From game/base, two steps up reach the temporary folder, where outside.msh really exists. A
    // refusal therefore comes from the lookup and not from an absent file.
    std::ofstream(folder + "/game/base/Models/up.lua") << "Actor = { Meshes = { '../../outside.msh' } }";
    std::ofstream(folder + "/outside.lua") << "Actor = {}";
    std::ofstream(folder + "/outside.msh", std::ios::binary) << chunk::MeshFileBytes(QuadMesh(), TwoBoneNames());
    previous = std::filesystem::current_path();
    // The file system looks for base/ under the current folder, so the move comes before its Init.
    // The current folder belongs to the whole process, hence the saved path.
    std::filesystem::current_path(folder + "/game");
    fsys = &fileSystem;
    fileSystem.Init();
    render = &recorder;
    vm = &host;
    ASSERT_EQ(host.Init(), 1);
    made = static_cast<Engine*>(CreateEngine());
    engine = made;
    ASSERT_TRUE(engine->Init());
    harness.output.text.clear();
  }
  void TearDown() override {
    // No references need releasing here, because both loads in this fixture are expected to fail.
    engine->Shutdown();
    DeleteEngine(engine);
    engine = nullptr;
    host.Shutdown();
    vm = nullptr;
    fileSystem.Shutdown();
    fsys = nullptr;
    render = nullptr;
    // The process leaves the temporary folder before it is deleted.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  ModuleHarness harness;
  Win32FileSystem fileSystem;
  RecordingRender recorder;
  LuaVM host;
  Engine* made = nullptr;
  std::string folder;
  std::filesystem::path previous;
};

TEST_F(ModelFolderTest, ScriptAndMeshNamesThatLeaveTheGameFolderAreNotFound) {
  // Script names are taken below Models, so this one needs three steps up: to base, to game, then
  // to the temporary folder that holds outside.lua.
  EXPECT_EQ(engine->LoadModel("../../../outside.lua"), -1);
  EXPECT_EQ(harness.output.text, "*** LUA: File Models/../../../outside.lua not found\n");
  harness.output.text.clear();
  // The script itself is inside the game folder and runs; it is the mesh it names that is refused,
  // and that fails the whole model.
  EXPECT_EQ(engine->LoadModel("up.lua"), -1);
  EXPECT_EQ(harness.output.text,
            "*** Error loading mesh file: ../../outside.msh\n*** Bad anim file in model up.lua. Invalid model file.\n");
}

}  // namespace
