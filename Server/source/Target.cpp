/*
 * Implements two map entities: a delay that activates its target after a time, and a speaker that
 * puts a sound event into players' states. Activation works by setting thinkActive on the target,
 * which then runs at the next pass of the think list once its nextThink is due. The activator is
 * handed along with it, and the speaker uses it to decide who hears the sound.
 */
#include <cstdint>

#include "Common/EntityRecord.h"
#include "Common/Report.h"
#include "Common/ServerClient.h"
#include "Common/TesIGame.h"
#include "Common/TesISound.h"
#include "Server/source/EntityTypes.h"
#include "Server/source/MapNumbers.h"
#include "Server/source/PlayerEvents.h"
#include "Server/source/Server.h"
#include "Server/source/ServerCore.h"
#include "Server/source/ServerImport.h"

namespace {

const char kPath[] = "Server/source/Target";

// Speaker spawn flags.
enum {
  SPEAKER_LOOPED_ON = 1,
  SPEAKER_LOOPED_OFF = 2,
  SPEAKER_GLOBAL = 4,
  SPEAKER_ACTIVATOR = 8,
};

bool Unnamed(const char* name) { return name == nullptr || name[0] == '\0'; }

int FindSample(const char* name) {
  return serverImport.sound != nullptr ? serverImport.sound->FindSample(name != nullptr ? name : "") : -1;
}

void SoundTo(EntityRecord* ent, PlayerState& ps) {
  // A handle still at -1 is looked up on first use, which covers a sample that was not found when
  // the speaker spawned.
  if (ent->soundHandle == -1) ent->soundHandle = FindSample(ent->noise);
  if (ent->spawnflags & (SPEAKER_LOOPED_ON | SPEAKER_LOOPED_OFF)) {
    // The client plays looping speakers itself, from the map's records.
    serverImport.game->UnlinkEntity(ent);
  } else if (ent->spawnflags & (SPEAKER_ACTIVATOR | SPEAKER_GLOBAL)) {
    AddEvent(ps, TES_EV_SOUND, nullptr, -1.0f, static_cast<float>(ent->soundHandle));
    // One activation gives one sound: the speaker is silent until something sets thinkActive
    // again.
    ent->thinkActive = 0;
  } else {
    AddEvent(ps, TES_EV_SOUND, &ent->origin, -1.0f, static_cast<float>(ent->soundHandle));
    ent->thinkActive = 0;
    serverImport.game->UnlinkEntity(ent);
  }
}

}  // namespace

// Counted from the map's start: a named delay started after its time has passed fires at once.
void DelaySpawn(EntityRecord* ent) {
  TES_ASSERT_AT(ent != nullptr, "ent", kPath, __LINE__);
  // A delay without a name starts by itself, while a named one waits until another entity
  // activates it.
  ent->thinkActive = Unnamed(ent->targetname) ? 1 : 0;
  const float msec = (ent->wait + CRandom() * ent->random) * 1000.0f;
  // With wait 2 and random 1 the delay lies between 1000 and 3000 ms. It is clamped before the
  // clock is added in 64 bits, so extreme map values cannot overflow the sum.
  const int64_t delay = TruncateClamped(msec, -kMaxMapSeconds * 1000, kMaxMapSeconds * 1000);
  ent->nextThink = TruncateClamped(static_cast<double>(delay + ServerTime()), INT32_MIN, INT32_MAX);
  ent->inUse = 1;
  serverImport.game->LinkEntity(ent);
}

void DelayThink(EntityRecord* ent) {
  TES_ASSERT_AT(ent != nullptr, "ent", kPath, __LINE__);
  // FindTarget has already reported a failure and set inUse to 0 when the target comes back null.
  FindTarget(ent);
  EntityRecord* target = ent->targetEnt;
  if (target == nullptr) {
    serverImport.game->UnlinkEntity(ent);
    return;
  }
  target->thinkActive = 1;
  // Passed on so that a speaker at the end of a chain of delays still plays to the player who
  // started it.
  target->activator = ent->activator;
  ent->thinkActive = 0;
}

void SpeakerSpawn(EntityRecord* ent) {
  TES_ASSERT_AT(ent != nullptr, "ent", kPath, __LINE__);
  if (Unnamed(ent->noise)) {
    ReportError("*** Warning %s/%d: %s\n", kPath, __LINE__, "target_speaker without noise!\n");
  } else {
    ent->soundHandle = FindSample(ent->noise);
    ent->nextThink = 0;
    if (ent->spawnflags & (SPEAKER_LOOPED_ON | SPEAKER_LOOPED_OFF)) {
      ent->thinkActive = 1;
    } else if (ent->spawnflags & (SPEAKER_ACTIVATOR | SPEAKER_GLOBAL)) {
      // Stays quiet until another entity, such as a delay, activates it.
      ent->thinkActive = 0;
    } else {
      ent->thinkActive = 1;
    }
  }
  ent->inUse = 1;
  serverImport.game->LinkEntity(ent);
}

// The activator's player hears it, or every player in the game when nobody activated it.
void SpeakerThink(EntityRecord* ent) {
  TES_ASSERT_AT(ent != nullptr, "ent", kPath, __LINE__);
  EntityRecord* activator = ent->activator;
  if (activator != nullptr) {
    // An activator that is not a player leaves the sound unheard, without falling back to all
    // players.
    if (activator->client != nullptr) SoundTo(ent, activator->client->ps);
    return;
  }
  // SoundTo may clear thinkActive at the first player, but the loop still reaches the others in
  // the same think.
  for (int32_t n = 0; n < Server::kMaxClients; ++n) {
    EntityRecord* player = pServer->PlayerEntity(n);
    if (player->inUse && player->client != nullptr) SoundTo(ent, player->client->ps);
  }
}
