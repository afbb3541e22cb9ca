/*
 * Gathers the shared saucer and the local players' aliens, then passes them to a walk that calls
 * PersistantUpdate on each weapon found. Update only looks the owners up; UpdateWeapons takes them
 * as arguments and reads no player list, so it works on whatever owners it is given. Null owners
 * and empty weapon slots are skipped.
 */
#include "game/player/CWeaponManager.h"

#include "engine/core/system/CallTrace.h"
#include "game/player/zeth/CGameOidZeth.h"
#include "game/state/CLocalPlayer.h"
#include "game/state/CPlayerManager.h"
#include "game/vehicles/CGameOidUfo.h"
#include "game/state/CSharedAvatarManager.h"
#include "game/weapons/CWeapon.h"

void CWeaponManager::Update(float dt)
{
    Qorv::CallTrace::Record("CWeaponManager::Update");
    CGameOidZeth* zeths[CPlayerManager::kMaxPlayers] = {};
    int count = CPlayerManager::smiNumLocalPlayers;
    if (count < 0)
        count = 0;
    // zeths has kMaxPlayers entries, so a larger player count must not reach the loop below.
    if (count > CPlayerManager::kMaxPlayers)
        count = CPlayerManager::kMaxPlayers;
    for (int i = 0; i < count; ++i)
    {
        CPlayer* player = CPlayerManager::smapPlayerList[i];
        auto* local = player ? static_cast<CLocalPlayer*>(player->GetAs(&CLocalPlayer::s_ClassInfo)) : nullptr;
        zeths[i] = local ? local->GetZeth() : nullptr; // a player without an alien is skipped
    }
    UpdateWeapons(dt, CSharedAvatarManager::Instance()->GetUfo(), zeths, count);
}

void CWeaponManager::UpdateWeapons(float dt, CGameOidUfo* ufo, CGameOidZeth* const* zeths, int count)
{
    if (ufo)
    {
        for (int type = 0; type < CGameOidUfo::kNumWeapons; ++type)
            if (CWeapon* weapon = ufo->GetWeaponUfoByType(static_cast<CGameOidUfo::EWeaponType>(type)))
                weapon->PersistantUpdate(dt);
    }
    // A null array skips the aliens altogether, whatever count says.
    for (int i = 0; zeths && i < count; ++i)
    {
        if (!zeths[i])
            continue;
        for (unsigned int type = 0; type < CGameOidZeth::kNumWeapons; ++type)
            if (CWeapon* weapon = zeths[i]->GetWeapon(static_cast<CGameOidZeth::EWeaponType>(type)))
                weapon->PersistantUpdate(dt);
    }
}
