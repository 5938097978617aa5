/*
 * Moves a player by one user command: keys and view angles become velocity, the player's box
 * slides through the world, and events are queued along the way. PlayerMove builds a Mover for the
 * command, and Run picks flying, swimming, air or ground movement. These modes turn the keys into
 * a wish, accelerate toward it and pass the velocity to StepSlideMove, which changes the origin.
 * The ground and water state found after the move stays in the PlayerState and decides how the
 * next command moves.
 */
#include "Server/source/PlayerMove.h"

#include <cmath>
#include <cstdlib>

#include "Common/Box3.h"
#include "Common/EntityRecord.h"
#include "Common/MathUtil.h"
#include "Common/ServerClient.h"
#include "Common/TesIEngine.h"
#include "Common/TesIGame.h"
#include "Common/TesIOutputDev.h"
#include "Common/TesIVarSystem.h"
#include "Common/TraceResult.h"
#include "Common/ViewSetup.h"
#include "Server/source/MapNumbers.h"
#include "Server/source/PlayerEvents.h"
#include "Server/source/ServerImport.h"

namespace {

// A command that spans more time moves the player by 200 ms only; commandTime still jumps to the
// command's own time, so the rest is dropped.
const float kLongestMsec = 200.0f;
const float kSpeedLimit = 400.0f;
const float kAirMoveScale = 40.0f;
const float kFlyMoveScale = 80.0f;
const float kSwimMoveScale = 50.0f;
const float kSwimUpScale = 1.75f;
const float kGroundAccelerate = 10.0f;
const float kAirAccelerate = 1.0f;
const float kWaterAccelerate = 4.0f;
const float kStopSpeed = 100.0f;
const float kGroundFriction = 6.0f;
const float kAirFriction = 1.0f;
const float kWaterStopSpeed = 20.0f;
const float kWaterFriction = 3.0f;
const float kOverbounce = 1.001f;
// Least z of a unit normal that counts as floor, a slope of about 45 degrees.
const float kWalkable = 0.7f;
const float kGroundProbe = 0.25f;
const float kFallingDrop = 10.0f;
const float kFallingProbe = 300.0f;
const int kMaxClipPlanes = 5;
const int kSlidePasses = 4;
const int kJumpThreshold = 10;
// In units of 65536 to the turn, so about 87.9 degrees up or down.
const int kPitchLimit = 16000;
const float kLandingScale = 0.00011f;

// The variables that steer a move, read by name once at its start, so that a change at the
// console applies from the next move on.
struct MoveSettings {
  int collide;
  int fly;
  int step;
  float jumpSpeed;
  float speedScale;
  float airGravity;
  float waterGravity;
};

MoveSettings ReadSettings() {
  TesIVarSystem* vars = serverImport.vars;
  return MoveSettings{vars->GetInt("g_collide"),          vars->GetInt("g_fly"),
                      vars->GetInt("g_step"),             vars->GetFloat("g_jumpspeed"),
                      vars->GetFloat("g_speedscale"),     vars->GetFloat("g_air_gravity"),
                      vars->GetFloat("g_water_gravity")};
}

Vec3 Add(const Vec3& a, const Vec3& b) { return Vec3{a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 Scaled(const Vec3& v, float s) { return Vec3{v.x * s, v.y * s, v.z * s}; }
float Dot(const Vec3& a, const Vec3& b) { return DotProduct(&a, &b); }
bool InSolid(const TraceResult& tr) { return tr.allsolid || tr.startsolid; }

// Takes out the part of in along normal. With overbounce 1.001, a speed of 100 into a floor leaves
// 0.1 away from it, so the next trace does not start by pressing into the plane. in and out may be
// the same vector: backoff is computed first, and each component is read before it is written.
void ClipVelocity(const Vec3& in, const Vec3& normal, Vec3& out, float overbounce) {
  float backoff = Dot(in, normal);
  backoff = backoff < 0.0f ? backoff * overbounce : backoff / overbounce;
  for (int i = 0; i < 3; ++i) out[i] = in[i] - normal[i] * backoff;
}

// Where the move keys point and how fast they ask to go.
struct Wish {
  Vec3 dir;  // unit acceleration direction, zero without keys
  float speed;
  bool exists;  // false when a walking move has no horizontal direction
};

// The kinds differ in the up key and the vertical part: walking flattens the direction, air and
// fly movement mix the up key into it, and swimming adds the key as vertical speed afterwards.
enum WishKind { WISH_WALK, WISH_AIR, WISH_SWIM };

// Lives for one command and refers to the client's own state and command, so edits to cmd, such as
// clearing upMove for a held jump, are visible to the caller.
class Mover {
 public:
  Mover(ServerClient& cl) : ps(cl.ps), cmd(cl.cmd), settings(ReadSettings()) {}

  void Run(EntityRecord& ent);

 private:
  void Trace(TraceResult& tr, const Vec3& start, const Vec3& end, int mask);
  int PointContents(const Vec3& point) { return serverImport.engine->PointContents(&point); }
  float Gravity() const { return ps.waterLevel > 1 ? settings.waterGravity : settings.airGravity; }
  // True on steep slopes as well, since groundPlane is set there without walking.
  bool OnGroundPlane() const { return ps.groundPlane && ps.waterLevel < 2 && settings.fly == 0; }

  void SetPlayerBounds();
  void UpdateViewAngles();
  bool CheckJump();
  bool CheckWaterJump();
  void MoveWalk();
  void MoveAir();
  void MoveWater();
  void MoveFly();
  void ApplyFriction();
  void Accelerate(const Vec3& wishDir, float wishSpeed, float accel);
  float CommandScale() const;
  Wish ComputeWish(float scale, WishKind kind);
  bool SlideMove(bool gravity);
  void StepSlideMove(bool gravity);
  void GroundTrace();
  void CheckLanding();
  void SetWaterLevel();
  void UpdateFootsteps(int msec);
  void WaterEvents();
  void Event(int id, float param1 = 0.0f) { AddEvent(ps, id, nullptr, param1, 0.0f); }

  PlayerState& ps;
  UserCmd& cmd;
  const MoveSettings settings;
  float frametime = 0.0f;
};

// Sweeps the box in ps.mins and ps.maxs, so SetPlayerBounds has to run before any movement. Equal
// start and end test whether the box fits at that spot.
void Mover::Trace(TraceResult& tr, const Vec3& start, const Vec3& end, int mask) {
  Box3 box;
  box.min = ps.mins;
  box.max = ps.maxs;
  serverImport.engine->Trace(&tr, &start, &end, &box, mask, 0);
}

void Mover::Run(EntityRecord& ent) {
  ClearEvents(ps);
  // A command older than the last one applied moves by nothing.
  const int64_t elapsed = static_cast<int64_t>(cmd.time) - ps.commandTime;
  float msec = elapsed > 0 ? static_cast<float>(elapsed) : 0.0f;
  if (msec > kLongestMsec) msec = kLongestMsec;
  frametime = msec * 0.001f;
  ps.commandTime = cmd.time;
  ps.speedLimit = kSpeedLimit;
  SetPlayerBounds();
  UpdateViewAngles();
  // Saved before the move because GroundTrace measures the drop, and CheckLanding the impact
  // speed, from these values.
  ps.previousOrigin = ps.origin;
  ps.previousVelocity = ps.velocity;

  // The water level and walking flag tested here were left by the previous command. A ducked
  // player at level 2 is not sent swimming but walks or falls.
  if (settings.fly != 0) {
    MoveFly();
  } else if (ps.waterLevel == 3 || (ps.waterLevel == 2 && !(ps.pmFlags & TES_PMF_DUCKED))) {
    MoveWater();
  } else if (!ps.walking || CheckJump()) {
    // CheckJump is called only for a walking player, and a successful jump has already cleared
    // walking, so it continues as an air move within the same command.
    MoveAir();
  } else {
    MoveWalk();
  }

  // The steps below change velocity and flags but not the origin, so this copy is still right when
  // the entity is linked.
  ent.origin = ps.origin;
  ent.angles = ps.viewAngles;
  // The order matters: GroundTrace still sees the old water level, SetWaterLevel saves it as the
  // previous one, and the footsteps and water events then use the new state.
  GroundTrace();
  SetWaterLevel();
  UpdateFootsteps(static_cast<int>(msec));
  WaterEvents();
  serverImport.game->LinkEntity(&ent);
}

// Ducking lowers the top of the box and leaves its bottom at -24. A player who lets go of the key
// under a low ceiling stays ducked, and the fit is tested again with each command.
void Mover::SetPlayerBounds() {
  const int oldFlags = ps.pmFlags;
  ps.mins = Vec3{-15.0f, -15.0f, -24.0f};
  ps.maxs.x = 15.0f;
  ps.maxs.y = 15.0f;
  if (cmd.upMove < 0) {
    ps.pmFlags |= TES_PMF_DUCKED;
  } else if (ps.pmFlags & TES_PMF_DUCKED) {
    // Stand up only where the standing box fits. The world's position tests report a box in
    // a brush as startsolid.
    ps.maxs.z = 32.0f;
    TraceResult tr;
    Trace(tr, ps.origin, ps.origin, TES_MASK_PLAYERSOLID);
    if (!InSolid(tr)) ps.pmFlags &= ~TES_PMF_DUCKED;
  }
  const bool ducked = (ps.pmFlags & TES_PMF_DUCKED) != 0;
  ps.maxs.z = ducked ? 16.0f : 32.0f;
  ps.viewHeight = ducked ? 12 : 26;
  // Only a change of the flag gives an event; its parameter is how far the top of the box moved,
  // 32 to 16 or back.
  if ((oldFlags ^ ps.pmFlags) & TES_PMF_DUCKED) {
    if (ducked) {
      Event(TES_EV_DUCK_DOWN, -16.0f);
    } else {
      Event(TES_EV_DUCK_UP, 16.0f);
    }
  }
}

void Mover::UpdateViewAngles() {
  for (int i = 0; i < 3; ++i) {
    // Command and delta angles add up in 65536ths of a turn and wrap to signed 16 bits: 40000
    // becomes -25536, about -140 degrees.
    int t = WrapToInt16(static_cast<double>(cmd.angles[i]) + ps.deltaAngles[i]);
    if (i == 0) {
      if (t > kPitchLimit) {
        // The delta is rewritten so that the sum sits exactly on the limit. With a command pitch
        // of 20000 and no delta, the delta becomes -4000; a following 19000 then gives 15000, so
        // the view turns back at once instead of first working off the excess.
        ps.deltaAngles[0] = static_cast<float>(kPitchLimit - cmd.angles[0]);
        t = kPitchLimit;
      } else if (t < -kPitchLimit) {
        ps.deltaAngles[0] = static_cast<float>(-kPitchLimit - cmd.angles[0]);
        t = -kPitchLimit;
      }
    }
    ps.viewAngles[i] = static_cast<float>(t) * 360.0f / 65536.0f;
  }
}

// Starts a jump once per key press: the held flag is set on takeoff and is cleared here only when
// a walking player has released the key.
bool Mover::CheckJump() {
  if (cmd.upMove < kJumpThreshold) {
    ps.pmFlags &= ~TES_PMF_JUMP_HELD;
    return false;
  }
  if (ps.pmFlags & TES_PMF_JUMP_HELD) {
    // Left in place, the held key would count in CommandScale and slow the walk: forward 127 alone
    // scales by 3.15, together with up 127 by only 2.23.
    cmd.upMove = 0;
    return false;
  }
  ps.groundPlane = false;
  ps.walking = false;
  ps.pmFlags |= TES_PMF_JUMP_HELD;
  ps.velocity.z = settings.jumpSpeed;
  Event(TES_EV_JUMP);
  return true;
}

// Looks for a ledge 30 units ahead: solid at 4 above the origin and nothing at all, not even
// water, at 20 above. It then throws the player forward at 200 and up at 350. MoveWater calls it
// before ComputeWish, so wishDir is the one kept from an earlier command.
bool Mover::CheckWaterJump() {
  if (ps.waterLevel != 2) return false;
  Vec3 p = Add(ps.origin, Vec3{ps.wishDir.x * 30.0f, ps.wishDir.y * 30.0f, 0.0f});
  p.z = ps.origin.z + 4.0f;
  if (!(PointContents(p) & TES_CONT_SOLID)) return false;
  p.z += 16.0f;
  if (PointContents(p) != 0) return false;
  ps.velocity = Scaled(ps.wishDir, 200.0f);
  ps.velocity.z = 350.0f;
  return true;
}

// Gives the factor that turns key amounts into speed so that a diagonal is no faster than a
// straight line. With a limit of 400, forward 127 gives 3.15 and a key vector of 400; forward and
// right at 127 have length 179.6 and give 2.23, again 400.
float Mover::CommandScale() const {
  const int forward = cmd.forwardMove;
  const int right = cmd.rightMove;
  const int up = cmd.upMove;
  int largest = std::abs(forward);
  if (std::abs(right) > largest) largest = std::abs(right);
  if (std::abs(up) > largest) largest = std::abs(up);
  // Without keys the total is zero too, and the division below would fail.
  if (largest == 0) return 0.0f;
  const float total = static_cast<float>(std::sqrt(static_cast<double>(forward * forward + right * right + up * up)));
  return static_cast<float>(largest) * ps.speedLimit / (total * 127.0f);
}

// Turns the key directions from view space to the world, then builds a speed from the sum of the
// scaled forward and right amounts. Walking at scale 1 with forward 127 asks for 127 * 3.15, or
// 400.
Wish Mover::ComputeWish(float scale, WishKind kind) {
  const float commandScale = CommandScale();
  // The lower bound is one above INT32_MIN, whose absolute value does not fit an int.
  const int forward = std::abs(TruncateClamped(scale * cmd.forwardMove, -0x7fffffff, 0x7fffffff));
  const int right = std::abs(TruncateClamped(scale * cmd.rightMove, -0x7fffffff, 0x7fffffff));
  Vec3 local{static_cast<float>(cmd.rightMove), kind == WISH_AIR ? static_cast<float>(cmd.upMove) : 0.0f,
             static_cast<float>(cmd.forwardMove)};
  VectorNormalize(&local);
  ViewSetup view;
  view.origin = Vec3{0.0f, 0.0f, 0.0f};
  view.angles = ps.viewAngles;
  view.ComputeMatrix();
  Vec3 world;
  view.axis.TransformVectorTransposed(local, world);

  Wish wish{};
  wish.exists = true;
  if (kind == WISH_WALK) {
    world.z = 0.0f;
    // The length is zero without keys, or when the flattened direction vanishes; dividing by it
    // must be avoided.
    const float length = VectorLength(&world);
    if (length == 0.0f) {
      wish.exists = false;
    } else {
      world = Scaled(world, 1.0f / length);
    }
  }
  // A walk without direction leaves the former wishDir in place, where CheckWaterJump may still
  // use it.
  if (wish.exists) ps.wishDir = world;
  Vec3 wishVel = Add(Scaled(ps.wishDir, static_cast<float>(forward)), Scaled(ps.wishDir, static_cast<float>(right)));
  if (kind == WISH_SWIM) wishVel.z += cmd.upMove * commandScale * kSwimUpScale;
  wish.speed = VectorNormalize(&wishVel) * commandScale;
  wish.dir = wishVel;
  return wish;
}

// Scales the velocity down by a drop that grows with speed but never falls below that of the stop
// speed, so slow movement really ends. Walking at 300 for 0.05 s drops 90 and leaves 210; at 50
// the drop is 100 * 6 * 0.05 = 30 and leaves 20, which the next such step brings to zero.
void Mover::ApplyFriction() {
  Vec3 v = ps.velocity;
  if (ps.walking) v.z = 0.0f;
  const float speed = FastSqrt(Dot(v, v));
  // Below this speed only the horizontal part is cleared; vertical speed is kept, and the division
  // by a speed near zero is avoided.
  if (speed < 1.0f) {
    ps.velocity.x = 0.0f;
    ps.velocity.y = 0.0f;
    return;
  }
  float drop = 0.0f;
  if (ps.waterLevel != 0) drop += FloatMax(speed, kWaterStopSpeed) * kWaterFriction * frametime;
  drop += FloatMax(speed, kStopSpeed) * (ps.walking ? kGroundFriction : kAirFriction) * frametime;
  const float factor = speed - drop < 0.0f ? 0.0f : (speed - drop) / speed;
  ps.velocity = Scaled(ps.velocity, factor);
}

// Adds speed along wishDir only up to wishSpeed and never slows the player. With 150 already along
// it, a wish of 200, accel 10 and 0.05 s, the amount of 100 is cut to the missing 50.
void Mover::Accelerate(const Vec3& wishDir, float wishSpeed, float accel) {
  const float add = wishSpeed - Dot(ps.velocity, wishDir);
  if (add <= 0.0f) return;
  float amount = accel * frametime * wishSpeed;
  if (amount > add) amount = add;
  ps.velocity = Add(ps.velocity, Scaled(wishDir, amount));
}

void Mover::MoveWalk() {
  if (ps.waterLevel > 2 && Dot(ps.wishDir, ps.groundTrace.plane.normal) > 0.0f) {
    MoveWater();
    return;
  }
  ApplyFriction();
  Wish wish = ComputeWish(settings.speedScale, WISH_WALK);
  if (wish.exists) {
    // With a limit of 400 the three caps are 80, 100 and 200. Each can only lower the speed, so
    // the smallest that applies wins.
    if ((ps.pmFlags & TES_PMF_DUCKED) && wish.speed > ps.speedLimit * 0.2f) wish.speed = ps.speedLimit * 0.2f;
    if ((cmd.buttons & TES_BUTTON_WALK) && wish.speed > ps.speedLimit * 0.25f) wish.speed = ps.speedLimit * 0.25f;
    if (cmd.forwardMove > 0 && wish.speed > ps.speedLimit * 0.5f) wish.speed = ps.speedLimit * 0.5f;
    Accelerate(wish.dir, wish.speed, kGroundAccelerate);
    const float length = FastSqrt(Dot(ps.velocity, ps.velocity));
    VectorNormalize(&ps.velocity);
    ps.velocity = Scaled(ps.velocity, length);
  }
  // Walking slides without gravity, so a player at rest needs no traces here.
  if (ps.velocity.x != 0.0f || ps.velocity.y != 0.0f || ps.velocity.z != 0.0f) StepSlideMove(false);
}

void Mover::MoveAir() {
  const Wish wish = ComputeWish(kAirMoveScale, WISH_AIR);
  Accelerate(wish.dir, wish.speed, kAirAccelerate);
  StepSlideMove(true);
}

void Mover::MoveFly() {
  const Wish wish = ComputeWish(kFlyMoveScale, WISH_AIR);
  ApplyFriction();
  Accelerate(wish.dir, wish.speed, kAirAccelerate);
  // A jump key held during flight does not block the first jump after it.
  ps.pmFlags &= ~TES_PMF_JUMP_HELD;
  cmd.buttons &= static_cast<uint8_t>(~4u);
  StepSlideMove(false);
}

void Mover::MoveWater() {
  // The leap out of the water sets the velocity itself, so friction and swimming acceleration are
  // skipped for this command.
  if (CheckWaterJump()) {
    StepSlideMove(true);
    return;
  }
  ApplyFriction();
  const Wish wish = ComputeWish(kSwimMoveScale, WISH_SWIM);
  Accelerate(wish.dir, wish.speed, kWaterAccelerate);
  const Vec3& normal = ps.groundTrace.plane.normal;
  // Swimming into the ground turns the velocity along it and then restores the length, so no speed
  // is lost to the clip.
  if (ps.groundPlane && Dot(ps.velocity, normal) < 0.0f) {
    const float length = VectorLength(&ps.velocity);
    ClipVelocity(ps.velocity, normal, ps.velocity, kOverbounce);
    VectorNormalize(&ps.velocity);
    ps.velocity = Scaled(ps.velocity, length);
  }
  StepSlideMove(true);
}

// Moves the origin for frametime, turning the velocity along each surface it meets, in up to four
// traces. Returns false when the first trace runs free or collisions are off, and true when
// something was hit, which tells StepSlideMove to try a step.
bool Mover::SlideMove(bool gravity) {
  if (settings.collide == 0) {
    ps.origin = Add(ps.origin, Scaled(ps.velocity, frametime));
    return false;
  }
  Vec3 endVelocity = ps.velocity;
  if (gravity) {
    endVelocity.z = ps.velocity.z - Gravity() * frametime;
    // The move uses the mean of the start and end speeds, which is exact under constant gravity:
    // from rest at 800 for 0.05 s the end speed is -40, the mean -20 and the drop 1 unit.
    // endVelocity is carried along and becomes the velocity at the end.
    ps.velocity.z = (ps.velocity.z + endVelocity.z) * 0.5f;
    if (OnGroundPlane()) ClipVelocity(ps.velocity, ps.groundTrace.plane.normal, ps.velocity, kOverbounce);
  }
  Vec3 planes[kMaxClipPlanes];
  int numPlanes = 0;
  if (OnGroundPlane()) planes[numPlanes++] = ps.groundTrace.plane.normal;
  // The starting direction counts as a plane as well, so clipping cannot turn the player back
  // against the original movement.
  planes[numPlanes] = ps.velocity;
  VectorNormalize(&planes[numPlanes]);
  ++numPlanes;

  float timeLeft = frametime;
  bool wholeFirstMove = false;
  for (int pass = 0; pass < kSlidePasses; ++pass) {
    const Vec3 end = Add(ps.origin, Scaled(ps.velocity, timeLeft));
    TraceResult tr;
    Trace(tr, ps.origin, end, TES_MASK_PLAYERSOLID);
    if (tr.startsolid) {
      serverImport.out->Print("startsolid!\n");
      ps.velocity.z = 0.0f;
      return true;
    }
    if (tr.allsolid) {
      serverImport.out->Print("allsolid!\n");
      ps.velocity.z = 0.0f;
      return true;
    }
    if (tr.fraction > 0.0f) ps.origin = tr.endpos;
    if (tr.fraction == 1.0f) {
      wholeFirstMove = pass == 0;
      break;
    }
    // A hit at fraction 0.4 of 0.05 s leaves 0.03 s for the next pass.
    timeLeft -= timeLeft * tr.fraction;
    // Keeps the write to planes below within its bounds. On the ground two slots are taken from
    // the start, so three new surfaces fill the array and a fourth hit stops the player.
    if (numPlanes >= kMaxClipPlanes) {
      ps.velocity = Vec3{0.0f, 0.0f, 0.0f};
      return true;
    }
    // The same plane again: nudge the velocity off it.
    bool samePlane = false;
    for (int i = 0; i < numPlanes; ++i) {
      // Normals within about 8 degrees of each other count as the same plane. The nudge adds one
      // unit of speed along the normal and uses up a pass.
      if (Dot(tr.plane.normal, planes[i]) > 0.99f) {
        ps.velocity = Add(ps.velocity, tr.plane.normal);
        samePlane = true;
        break;
      }
    }
    if (samePlane) continue;
    planes[numPlanes++] = tr.plane.normal;

    for (int i = 0; i < numPlanes; ++i) {
      // A velocity that already leaves the plane needs no clip; the first plane it runs into is
      // dealt with below, and the loop then ends.
      if (Dot(ps.velocity, planes[i]) >= 0.1f) continue;
      Vec3 clip, endClip;
      ClipVelocity(ps.velocity, planes[i], clip, kOverbounce);
      // The end velocity gets the same clips, or the speed into a wall would return when gravity
      // is applied at the end.
      ClipVelocity(endVelocity, planes[i], endClip, kOverbounce);
      for (int j = 0; j < numPlanes; ++j) {
        if (j == i || Dot(clip, planes[j]) >= 0.1f) continue;
        ClipVelocity(clip, planes[j], clip, kOverbounce);
        ClipVelocity(endClip, planes[j], endClip, kOverbounce);
        // The second clip can push the velocity back into the first plane, as in a corner narrower
        // than a right angle. If it does not, the clipped velocity is kept.
        if (Dot(clip, planes[i]) >= 0.0f) continue;
        // Into both planes: along their crease only.
        Vec3 dir;
        CrossProduct(&planes[i], &planes[j], &dir);
        VectorNormalize(&dir);
        clip = Scaled(dir, Dot(dir, ps.velocity));
        endClip = Scaled(dir, Dot(dir, endVelocity));
        // Movement along the crease that runs into a third plane has nowhere to go, so the player
        // stops.
        for (int k = 0; k < numPlanes; ++k) {
          if (k == i || k == j) continue;
          if (Dot(clip, planes[k]) < 0.1f) {
            ps.velocity = Vec3{0.0f, 0.0f, 0.0f};
            return true;
          }
        }
      }
      ps.velocity = clip;
      endVelocity = endClip;
      break;
    }
  }
  if (gravity) ps.velocity = endVelocity;
  return !wholeFirstMove;
}

// Slides plainly first and, if that hit something, slides again from the same start raised by the
// step height, then settles down by as much. The raised attempt replaces the first result, which
// stays only when one of the early returns is taken.
void Mover::StepSlideMove(bool gravity) {
  const Vec3 startOrigin = ps.origin;
  const Vec3 startVelocity = ps.velocity;
  if (!SlideMove(gravity)) return;

  const float step = static_cast<float>(settings.step);
  TraceResult tr;
  Vec3 down = startOrigin;
  down.z -= step;
  Trace(tr, startOrigin, down, TES_MASK_PLAYERSOLID);
  // A rising player is not lifted onto a step unless walkable ground lies within step height below
  // the start.
  if (ps.velocity.z > 0.0f && (tr.fraction == 1.0f || tr.plane.normal.z < kWalkable)) return;

  Vec3 up = startOrigin;
  up.z += step;
  Trace(tr, up, up, TES_MASK_PLAYERSOLID);
  if (InSolid(tr)) return;

  // The second slide needs the velocity from before the first, which was clipped by the obstacle
  // to be climbed.
  ps.origin = up;
  ps.velocity = startVelocity;
  SlideMove(gravity);

  down = ps.origin;
  down.z -= step;
  Trace(tr, ps.origin, down, TES_MASK_PLAYERSOLID);
  if (!tr.allsolid) ps.origin = tr.endpos;
  if (tr.fraction < 1.0f) ClipVelocity(ps.velocity, tr.plane.normal, ps.velocity, kOverbounce);

  const float delta = ps.origin.z - startOrigin.z;
  if (delta > 2.0f) {
    // The net rise is reported in coarse heights: 9 units give 4, and 16 give 12.
    const float height = delta < 7.0f ? 1.0f : delta < 11.0f ? 4.0f : delta < 15.0f ? 8.0f : 12.0f;
    Event(TES_EV_STEP, height);
  }
}

// Probes a quarter unit below the player and sets walking and groundPlane for the next command. A
// box stuck in solid keeps the state it had.
void Mover::GroundTrace() {
  if (ps.waterLevel >= 2 || settings.fly != 0) {
    ps.walking = false;
    ps.groundPlane = false;
    return;
  }
  Vec3 down = ps.origin;
  down.z -= kGroundProbe;
  TraceResult tr;
  Trace(tr, ps.origin, down, TES_MASK_PLAYERSOLID);
  if (tr.allsolid) {
    serverImport.out->Print("allsolid!\n");
    return;
  }
  if (tr.startsolid) {
    serverImport.out->Print("startsolid!\n");
    return;
  }
  if (tr.fraction == 1.0f) {
    ps.walking = false;
    ps.groundPlane = false;
    // Having sunk more than 10 units in this command with nothing in the 300 below counts as
    // falling. The flag allows one event until CheckLanding clears it.
    if (ps.origin.z + kFallingDrop < ps.previousOrigin.z) {
      Vec3 far = ps.origin;
      far.z -= kFallingProbe;
      TraceResult probe;
      Trace(probe, ps.origin, far, TES_MASK_FALLPROBE);
      if (probe.fraction == 1.0f && !ps.fallingEventSent) {
        Event(TES_EV_FALLING);
        ps.fallingEventSent = true;
      }
    }
    return;
  }
  if (tr.plane.normal.z >= kWalkable) {
    // Only a player who had no ground plane lands; coming onto a floor from a steep slope does not
    // count.
    if (!ps.groundPlane) {
      CheckLanding();
      // Walking never takes speed into or off the ground away, and the slide's clip against
      // the floor leaves a thousandth of it as speed off the ground: the player would rise
      // until the ground probe lost the floor, fall back and land again, over and over.
      const float into = Dot(ps.velocity, tr.plane.normal);
      ps.velocity = Add(ps.velocity, Scaled(tr.plane.normal, -into));
    }
    ps.walking = true;
    ps.groundPlane = true;
    ps.groundTrace = tr;
  } else {
    // Too steep to walk on: the next command moves through the air branch.
    ps.groundPlane = true;
    ps.walking = false;
  }
}

// Works out the vertical speed at impact by solving the fall equation for the time of the drop,
// then grades the landing by its square. With gravity 800, a former speed of -300 and a drop of
// 16, den is 115600, t is 0.05 s and the speed -340; delta is then about 12.7, which gives
// TES_EV_LAND.
void Mover::CheckLanding() {
  if (ps.waterLevel == 3) return;
  const float acc = -Gravity();
  const float a = acc / 2.0f;
  const float b = ps.previousVelocity.z;
  const float c = -(ps.origin.z - ps.previousOrigin.z);
  const float den = b * b - 4.0f * a * c;
  // No real time fits this rise or drop, so there is no impact to grade.
  if (den < 0.0f) return;
  float speed = b;
  // Without gravity (set to 0 at the console) the speed did not change during the move.
  if (a != 0.0f) {
    const float t = (-b - FastSqrt(den)) / (2.0f * a);
    speed = b + t * acc;
  }
  float delta = speed * speed * kLandingScale;
  ps.fallingEventSent = false;
  if (ps.pmFlags & TES_PMF_DUCKED) delta *= 2.0f;
  if (ps.waterLevel == 2) delta *= 0.25f;
  if (ps.waterLevel == 1) delta *= 0.5f;
  // Written as a negation so that a NaN returns as well.
  if (!(delta >= 1.0f)) return;
  if (!(ps.groundTrace.surfaceFlags & 0x1)) {
    // Standing and dry, the limits of 60, 40 and 8 stand for impact speeds of about 739, 603 and
    // 270.
    if (delta > 60.0f) {
      Event(TES_EV_FALL_FAR);
    } else if (delta > 40.0f) {
      Event(TES_EV_FALL_MEDIUM);
    } else if (delta > 8.0f) {
      Event(TES_EV_LAND);
    } else {
      Event(FootstepEvent(ps));
    }
  }
  ps.bobCycle = 0;
}

// Samples the liquid from the feet upward, each test only if the one below it was wet. Standing,
// the points are 23 below the origin, 1 above it and 26 above it, the view height; ducked, the
// upper two are 6 below and 12 above.
void Mover::SetWaterLevel() {
  ps.previousWaterLevel = ps.waterLevel;
  ps.waterLevel = 0;
  Vec3 p = ps.origin;
  p.z = ps.origin.z - 23.0f;
  if (PointContents(p) & TES_MASK_LIQUID) {
    ps.waterLevel = 1;
    const int s2 = ps.viewHeight + 24;
    const int s1 = s2 / 2;
    p.z = ps.origin.z - 24.0f + static_cast<float>(s1);
    if (PointContents(p) & TES_MASK_LIQUID) {
      ps.waterLevel = 2;
      p.z = ps.origin.z - 24.0f + static_cast<float>(s2);
      if (PointContents(p) & TES_MASK_LIQUID) ps.waterLevel = 3;
    }
  }
  // Plunging from dry straight to level 2 or 3 halves the vertical speed.
  if (ps.previousWaterLevel == 0 && ps.waterLevel >= 2) ps.velocity.z *= 0.5f;
}

void Mover::UpdateFootsteps(int msec) {
  ps.xySpeed = FastSqrt(ps.velocity.x * ps.velocity.x + ps.velocity.y * ps.velocity.y);
  if (!((ps.groundPlane || ps.waterLevel >= 2) && ps.waterLevel != 3)) return;
  if (cmd.forwardMove == 0 && cmd.rightMove == 0) {
    if (ps.xySpeed < 5.0f) ps.bobCycle = 0;
    return;
  }
  float bobSpeed = 0.4f;
  bool running = false;
  if (ps.pmFlags & TES_PMF_DUCKED) {
    bobSpeed = 0.5f;
  } else if (cmd.buttons & TES_BUTTON_WALK) {
    bobSpeed = 0.3f;
  } else {
    running = true;
  }
  const int old = ps.bobCycle;
  // The cycle wraps at 256. Running adds about 0.4 per millisecond, so a full cycle takes roughly
  // 640 ms.
  ps.bobCycle = static_cast<int>(static_cast<float>(old) + bobSpeed * static_cast<float>(msec)) & 255;
  // Bit 128 of the shifted cycle flips as it passes 64 and 192, which gives two steps per cycle;
  // going from 60 to 68 is one such step.
  if (((old + 64) ^ (ps.bobCycle + 64)) & 128) {
    if (ps.waterLevel == 0) {
      // On dry ground only running is heard; ducked or slow walking still advances the cycle.
      if (running) Event(FootstepEvent(ps));
    } else if (ps.waterLevel == 1) {
      Event(TES_EV_FOOTSPLASH);
    } else if (ps.waterLevel == 2) {
      Event(TES_EV_FOOTWADE);
    }
  }
}

// The tests are independent, so one command can raise two events: going from level 0 to 3 gives
// both the enter and the under event.
void Mover::WaterEvents() {
  const int before = ps.previousWaterLevel;
  const int now = ps.waterLevel;
  if (before == 0 && now != 0) Event(TES_EV_WATER_ENTER);
  if (before != 0 && now == 0) Event(TES_EV_WATER_LEAVE);
  if (before < 3 && now == 3) Event(TES_EV_WATER_UNDER);
  if (before == 3 && now < 3) Event(TES_EV_WATER_CLEAR);
}

}  // namespace

void PlayerMove(ServerClient& cl, EntityRecord& ent) {
  Mover mover(cl);
  mover.Run(ent);
}
