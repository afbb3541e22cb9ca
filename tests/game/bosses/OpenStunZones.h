#pragma once
// The stun zones open now, for the bosses' tests (a reset frees the slots but
// keeps the used count).
#include "game/props/StunZoneManager.h"

namespace QorvTest {

inline int OpenStunZones()
{
    int open = 0;
    for (int slot = 0; slot < StunZoneManager::GetUsedCount(); ++slot)
        open += (StunZoneManager::GetZone(slot).flags & DamageZone::kActive) ? 1 : 0;
    return open;
}

} // namespace QorvTest
