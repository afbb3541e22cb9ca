/*
 * Gives hint code one place to look up the player, the three avatars and the abduction ray,
 * passing on null when a lookup fails. The Active variants build on the plain ones and add an
 * activity test.
 */
#include "game/menus/PopupHintAvatars.h"

#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/vehicles/CGameOidGorbo.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/vehicles/ufo/CWeaponAbductionRay.h"

namespace PopupHintAvatars {

namespace {

CGameOidZeth* spZethStandIn = nullptr;

} // namespace

CLocalPlayer* Player()
{
    return CPlayerManager::GetLocalPlayer(0);
}

void SetZethStandIn(CGameOidZeth* zeth)
{
    spZethStandIn = zeth;
}

CGameOidZeth* Zeth()
{
    if (spZethStandIn)
        return spZethStandIn;
    CLocalPlayer* player = Player();
    return player ? player->GetZeth() : nullptr;
}

CGameOidUfo* Ufo()
{
    return CSharedAvatarManager::Instance()->GetUfo();
}

CGameOidGorbo* Gorbo()
{
    return CSharedAvatarManager::Instance()->GetGorbo();
}

CGameOidZeth* ActiveZeth()
{
    CGameOidZeth* zeth = Zeth();
    return zeth && zeth->IsActive() ? zeth : nullptr;
}

CGameOidUfo* ActiveUfo()
{
    CGameOidUfo* ufo = Ufo();
    return ufo && ufo->IsActive() ? ufo : nullptr;
}

CGameOidGorbo* ActiveGorbo()
{
    CGameOidGorbo* gorbo = Gorbo();
    return gorbo && gorbo->IsActive() ? gorbo : nullptr;
}

bool IsInAbductionMode(const CGameOidUfo& ufo)
{
    return ufo.GetCurrentWeaponType() == CGameOidUfo::kWeaponAbductionRay || ufo.IsInAbductionRayMode();
}

CWeaponAbductionRay* AbductionRay(const CGameOidUfo& ufo)
{
    CWeapon* weapon = ufo.GetWeaponUfoByType(CGameOidUfo::kWeaponAbductionRay);
    // The weapon is asked for the ray class through its class info before the cast is applied.
    return weapon ? static_cast<CWeaponAbductionRay*>(weapon->GetAs(&CWeaponAbductionRay::s_ClassInfo)) : nullptr;
}

// With a limit of 2, going from 1.9 to 2.1 returns true, and so does leaving exactly 2.0; the next
// step returns false. The timer is not reset here, so a caller that wants another crossing must
// lower it.
bool TimerCrosses(float& timer, float dt, float limit)
{
    const float before = timer;
    timer += dt;
    return before <= limit && timer > limit;
}

} // namespace PopupHintAvatars
