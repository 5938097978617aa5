#include <cstdint>

#include "Common/EntityRecord.h"
#include "Common/Report.h"
#include "Common/TesIGame.h"
#include "Server/source/EntityTypes.h"
#include "Server/source/MapNumbers.h"
#include "Server/source/ServerCore.h"
#include "Server/source/ServerImport.h"

namespace {

const char kPath[] = "Server/source/Func";

// The next firing of a timer: a period of whole seconds (wait give or take random, cut
// toward zero) from now.
int32_t NextTimerThink(const EntityRecord* ent) {
  const float seconds = ent->wait + CRandom() * ent->random;
  const int64_t period = int64_t{TruncateClamped(seconds, -kMaxMapSeconds, kMaxMapSeconds)} * 1000;
  return TruncateClamped(static_cast<double>(period + ServerTime()), INT32_MIN, INT32_MAX);
}

}  // namespace

// A timer without a name runs from the start; a named one waits until something starts it.
void TimerSpawn(EntityRecord* ent) {
  TES_ASSERT_AT(ent != nullptr, "ent", kPath, __LINE__);
  ent->thinkActive = ent->targetname == nullptr || ent->targetname[0] == '\0' ? 1 : 0;
  ent->nextThink = NextTimerThink(ent);
  ent->inUse = 1;
  serverImport.game->LinkEntity(ent);
}

void TimerThink(EntityRecord* ent) {
  TES_ASSERT_AT(ent != nullptr, "ent", kPath, __LINE__);
  FindTarget(ent);
  EntityRecord* target = ent->targetEnt;
  if (target == nullptr) return;
  target->thinkActive = 1;
  target->activator = ent->activator;
  ent->nextThink = NextTimerThink(ent);
}
