// Poses over time and the skinning that reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Animation/source/AnimFile.h"
#include "Animation/source/MeshFile.h"
#include "Animation/source/MeshInstance.h"
#include "Animation/source/Pose.h"
#include "Animation/source/Skeleton.h"
#include "Kernel/include/Kernel.h"
#include "tests/models/ModelFiles.h"
#include "tests/support/CaptureOutput.h"
#include "tests/support/FakeFileSystem.h"

namespace {

class PoseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fsys = &files;
    out = &output;
  }
  void TearDown() override {
    fsys = nullptr;
    out = nullptr;
  }

  // A pose read from a bone-animation chunk of the tree.
  void LoadPose(const chunk::BoneDesc& tree) {
    chunk::BoneAnimDesc anim;
    anim.root = tree;
    bytes = chunk::BoneAnimChunk(anim);
    ASSERT_TRUE(pose.LoadBoneAnimChunk(ByteReader(bytes.data(), bytes.size()))) << output.text;
  }
  // An animation file of the tree.
  void LoadAnim(AnimFile& anim, const chunk::BoneDesc& tree) {
    const std::string file = chunk::AnimFileBytes(tree, {});
    FormatName(anim);
    ASSERT_TRUE(anim.Read(reinterpret_cast<const uint8_t*>(file.data()), file.size())) << output.text;
  }
  static void FormatName(AnimFile& anim) { snprintf(anim.name, sizeof anim.name, "%s", "test.ani"); }

  FakeFileSystem files;
  CaptureOutput output;
  std::string bytes;
  Pose pose;
};

::testing::AssertionResult NearMatrix(const Matrix44& got, const Matrix44& want, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) {
    if (std::fabs(got.m[i] - want.m[i]) > tolerance) {
      return ::testing::AssertionFailure() << "element " << i << ": " << got.m[i] << " instead of " << want.m[i];
    }
  }
  return ::testing::AssertionSuccess();
}

Matrix44 Identity() {
  Matrix44 m;
  m.SetIdentity();
  return m;
}

// A turn of degrees about z, then a move by (x, y, z).
Matrix44 Placed(float degrees, float x, float y, float z) {
  const double half = degrees * 3.14159265358979323846 / 360.0;
  Matrix44 m;
  m.SetFromQuat(0, 0, static_cast<float>(std::sin(half)), static_cast<float>(std::cos(half)), Vec3{x, y, z});
  return m;
}

// A root at (1, 2, 0) turned 90 degrees, its tip one unit along the root's x.
chunk::BoneDesc TurnedRest() {
  chunk::BoneDesc root = TwoBoneRest();
  root.keys = {KeyAbout(0, 1, 2, 0, 90)};
  return root;
}

// The tip's track: frame 0 at (1, 0, 0) unturned, frame 10 at (3, 0, 0) turned 90 degrees.
chunk::BoneDesc TipTurns() {
  chunk::BoneDesc root = TurnedRest();
  root.children[0].keys = {KeyAbout(0, 1, 0, 0, 0), KeyAbout(10, 3, 0, 0, 90)};
  return root;
}

TEST_F(PoseTest, TheDefaultPoseComposesFromTheRootAndSkinsToTheIdentity) {
  LoadPose(TurnedRest());
  ASSERT_EQ(pose.nChildren, 1);
  const Pose& tip = pose.children[0];
  EXPECT_EQ(tip.parent, &pose);
  EXPECT_EQ(pose.FindBone(1), &tip);
  EXPECT_EQ(pose.FindBone(7), nullptr);
  // The tip lies one unit along the turned root's x.
  Matrix44 world;
  world.MultiplyAffine(Placed(90, 1, 2, 0), Placed(0, 1, 0, 0));
  EXPECT_TRUE(NearMatrix(tip.world, world));
  EXPECT_TRUE(NearMatrix(pose.skin, Identity()));
  EXPECT_TRUE(NearMatrix(tip.skin, Identity()));

  AnimFile anim;
  LoadAnim(anim, TipTurns());
  pose.Evaluate(&anim, 10);
  pose.SetDefaultPose();
  EXPECT_TRUE(NearMatrix(tip.skin, Identity()));
}

TEST_F(PoseTest, AFrameOnAKeyTakesItAndAFrameBetweenKeysInterpolates) {
  LoadPose(TurnedRest());
  AnimFile anim;
  LoadAnim(anim, TipTurns());
  const Pose& tip = pose.children[0];
  const struct {
    int frame;
    Matrix44 local;  // the tip's, relative to the root
  } rows[] = {
      {0, Placed(0, 1, 0, 0)},  {10, Placed(90, 3, 0, 0)}, {5, Placed(45, 2, 0, 0)},
      {-4, Placed(0, 1, 0, 0)},  // before the first key: the first holds
      {40, Placed(90, 3, 0, 0)},  // past the last: the last holds
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.frame);
    pose.Evaluate(&anim, row.frame);
    Matrix44 world;
    world.MultiplyAffine(Placed(90, 1, 2, 0), row.local);
    EXPECT_TRUE(NearMatrix(tip.world, world));
    Matrix44 skin = tip.inverseBind;
    skin.MultiplyAffine(world, tip.inverseBind);
    EXPECT_TRUE(NearMatrix(tip.skin, skin));
    EXPECT_TRUE(NearMatrix(pose.skin, Identity()));
  }
}

TEST_F(PoseTest, KeysAsFarApartAsTheFileAllowsInterpolateWithoutOverflow) {
  LoadPose(TurnedRest());
  chunk::BoneDesc track = TurnedRest();
  track.children[0].keys = {KeyAbout(INT32_MIN, 1, 0, 0, 0), KeyAbout(INT32_MAX, 3, 0, 0, 0)};
  AnimFile anim;
  LoadAnim(anim, track);
  pose.Evaluate(&anim, 100000);
  Matrix44 world;
  world.MultiplyAffine(Placed(90, 1, 2, 0), Placed(0, 2, 0, 0));
  EXPECT_TRUE(NearMatrix(pose.children[0].world, world, 1e-4f));
}

TEST_F(PoseTest, AnAnimationWithoutABoneTreeGivesTheDefaultPose) {
  LoadPose(TurnedRest());
  AnimFile moving, still;
  LoadAnim(moving, TipTurns());
  FormatName(still);
  pose.Evaluate(&moving, 10);
  pose.Evaluate(&still, 10);
  EXPECT_TRUE(NearMatrix(pose.children[0].skin, Identity()));
}

// A track without keys leaves its bone and everything below it in the default pose, frame
// after frame, instead of compounding last frame's matrices.
TEST_F(PoseTest, ABoneWithoutKeysStaysInItsDefaultPoseOverManyFrames) {
  chunk::BoneDesc rest = TwoBoneRest();
  chunk::BoneDesc end;
  end.id = 2;
  end.keys = {KeyAbout(0, 1, 0, 0, 0)};
  rest.children[0].children.push_back(end);
  LoadPose(rest);

  chunk::BoneDesc track = rest;
  track.keys = {KeyAbout(0, 0, 0, 0, 30)};
  track.children[0].keys.clear();
  track.children[0].children[0].keys = {KeyAbout(0, 1, 0, 0, 60)};
  AnimFile anim;
  LoadAnim(anim, track);
  for (int i = 0; i < 100; ++i) pose.Evaluate(&anim, 3);
  const Pose& middle = pose.children[0];
  const Pose& last = middle.children[0];
  Matrix44 middleWorld;
  middleWorld.MultiplyAffine(Placed(30, 0, 0, 0), Placed(0, 1, 0, 0));
  EXPECT_TRUE(NearMatrix(middle.world, middleWorld));
  Matrix44 lastWorld;
  lastWorld.MultiplyAffine(middleWorld, Placed(0, 1, 0, 0));
  EXPECT_TRUE(NearMatrix(last.world, lastWorld));
}

TEST_F(PoseTest, AnAnimationOfAnotherShapeFallsBackToTheDefaultPoseAndIsReportedOnce) {
  LoadPose(TurnedRest());
  chunk::BoneDesc track = TipTurns();
  track.children.push_back(track.children[0]);
  AnimFile anim;
  LoadAnim(anim, track);
  pose.Evaluate(&anim, 10);
  pose.Evaluate(&anim, 5);
  EXPECT_EQ(output.Count("*** Animation test.ani does not fit its skeleton: a bone has 1 children there and 2 here.\n"),
            1);
  EXPECT_TRUE(NearMatrix(pose.children[0].skin, Identity()));
}

TEST_F(PoseTest, ADefaultPoseBoneWithoutKeysRestsAtItsParent) {
  chunk::BoneDesc rest = TurnedRest();
  rest.children[0].keys.clear();
  LoadPose(rest);
  EXPECT_EQ(output.text, "*** Warning: bone 1 of a default pose has no keys; it rests at its parent.\n");
  EXPECT_TRUE(NearMatrix(pose.children[0].world, Placed(90, 1, 2, 0)));
}

TEST_F(PoseTest, AnimationTimesBecomeFramesThirtyASecondWithinTheRangeOfAnInt) {
  EXPECT_EQ(FrameOfTime(0.0f), 0);
  EXPECT_EQ(FrameOfTime(1.0f), 30);
  EXPECT_EQ(FrameOfTime(0.099f), 2);
  EXPECT_EQ(FrameOfTime(-0.099f), -2);
  EXPECT_EQ(FrameOfTime(1e30f), INT32_MAX);
  EXPECT_EQ(FrameOfTime(-1e30f), INT32_MIN);
  EXPECT_EQ(FrameOfTime(NAN), 0);
}

class SkinningTest : public PoseTest {
 protected:
  // The quad with the given links, skinned by the pose of the two bones animated at frame 10.
  void Skin(const chunk::MeshDesc& desc) {
    LoadPose(TurnedRest());
    LoadAnim(anim, TipTurns());
    pose.Evaluate(&anim, 10);
    const std::string file = chunk::MeshFileBytes(desc, TwoBoneNames());
    snprintf(mesh.name, sizeof mesh.name, "%s", "quad.msh");
    ASSERT_TRUE(mesh.Read(reinterpret_cast<const uint8_t*>(file.data()), file.size())) << output.text;
    instance.Attach(&mesh);
    instance.bones = {&pose, &pose.children[0]};
    instance.Update();
  }
  // Where a rest point goes with the tip's skinning matrix.
  Vec3 ByTip(float x, float y, float z) {
    Vec3 moved;
    pose.children[0].skin.TransformPoint(Vec3{x, y, z}, moved);
    return moved;
  }

  AnimFile anim;
  MeshFile mesh;
  MeshInstance instance;
};

void ExpectNear(const float got[3], const Vec3& want) {
  EXPECT_NEAR(got[0], want.x, 1e-5);
  EXPECT_NEAR(got[1], want.y, 1e-5);
  EXPECT_NEAR(got[2], want.z, 1e-5);
}

TEST_F(SkinningTest, PositionsFollowTheirBlendedBonesAndNormalsTheFirstLink) {
  chunk::MeshDesc desc = QuadMesh();
  desc.vertices[1].links = {{1, 0.5f}, {0, 0.5f}};
  Skin(desc);
  // Bone 0 holds still, so its vertices stay; bone 1 moves vertices 2 and 3.
  ExpectNear(instance.skinned[0].position, {0, 0, 0});
  ExpectNear(instance.skinned[2].position, ByTip(0, 1, 0));
  ExpectNear(instance.skinned[3].position, ByTip(1, 1, 0));
  const Vec3 tip = ByTip(1, 0, 0);
  ExpectNear(instance.skinned[1].position, {(tip.x + 1) / 2, tip.y / 2, tip.z / 2});
  // A turn about z keeps the z normal of every vertex.
  ExpectNear(instance.skinned[1].normal, {0, 0, 1});
  // The surface shows the skinned place of each render vertex.
  const Vertex& shown = mesh.surface.verts[3];
  ExpectNear(shown.xyz, ByTip(1, 1, 0));
}

TEST_F(SkinningTest, TheNormalIsTurnedByTheFirstLinkAlone) {
  chunk::MeshDesc desc = QuadMesh();
  desc.vertices[0].normal[0] = 1;
  desc.vertices[0].normal[2] = 0;
  desc.vertices[0].links = {{1, 0.1f}, {0, 0.9f}};
  Skin(desc);
  Vec3 turned;
  pose.children[0].skin.TransformVector(Vec3{1, 0, 0}, turned);
  ExpectNear(instance.skinned[0].normal, turned);
}

TEST_F(SkinningTest, VerticesWithoutLinksKeepTheirRestPlace) {
  chunk::MeshDesc dropped = QuadMesh();
  dropped.vertices[3].links = {{1, 0.01f}};
  Skin(dropped);
  ExpectNear(instance.skinned[3].position, {1, 1, 0});
  ExpectNear(mesh.surface.verts[3].xyz, {1, 1, 0});

  chunk::MeshDesc unlinked = QuadMesh();
  unlinked.hasLinks = false;
  MeshFile still;
  const std::string file = chunk::MeshFileBytes(unlinked, {});
  ASSERT_TRUE(still.Read(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  MeshInstance use;
  use.Attach(&still);
  use.Update();
  ExpectNear(use.skinned[3].position, {1, 1, 0});
  ExpectNear(still.surface.verts[2].xyz, {0, 1, 0});
}

// A bone no skeleton has leaves its vertices at rest instead of reading a missing node.
TEST_F(SkinningTest, AnUnboundBoneMovesNothing) {
  LoadPose(TurnedRest());
  const std::string file = chunk::MeshFileBytes(QuadMesh(), TwoBoneNames());
  ASSERT_TRUE(mesh.Read(reinterpret_cast<const uint8_t*>(file.data()), file.size()));
  instance.Attach(&mesh);
  instance.bones[0] = &pose;
  instance.Update();
  ExpectNear(instance.skinned[2].position, {0, 1, 0});
}

}  // namespace
