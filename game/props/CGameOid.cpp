/*
 * Answers the tracking point with the position that GetProvidedPos gives.
 */
#include "game/props/CGameOid.h"

#include "engine/core/math/Vector3.h"

void CGameOid::GetTrackingPos(Qorv::Vector3& out) const
{
    GetProvidedPos(out);
}
