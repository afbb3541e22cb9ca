#include "game/ai/heat/CSpawner.h"

#include "framework/camera/CCamera.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/player/CGameOidLocalAvatar.h"
#include "game/player/CLocalPlayer.h"
#include "game/player/CPlayerManager.h"

QORV_DEFINE_RUNTIME_CLASS(CSpawner)
QORV_DEFINE_GETAS(CSpawner, CLocator)
QORV_DEFINE_RUNTIME_CLASS(CSpawnPoint)
QORV_DEFINE_GETAS(CSpawnPoint, CSpawner)
QORV_DEFINE_RUNTIME_CLASS(CSpawnAreaUnion)
QORV_DEFINE_GETAS(CSpawnAreaUnion, CLocator)

bool CSpawner::sbSpawnAllInOuterRadius = false;

bool CSpawner::CapFull(CHeatManager::EHeatType type)
{
    CHeatManager* heat = CHeatManager::Instance();
    if (!heat || !heat->IsCapHit(type))
        return false;
    if (sbSpawnAllInOuterRadius || !heat->DespawnBehind(type))
        return true;
    return heat->IsCapHit(type);
}

void CSpawner::CalcDonutFwd(Qorv::Vector3& out, int player)
{
    out = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    CHeatManager* heat = CHeatManager::Instance();
    CLocalPlayer* local = nullptr;
    for (int i = 0; i < CPlayerManager::smiNumLocalPlayers; ++i)
        if (CPlayerManager::smapLocalPlayerList[i] &&
            static_cast<CPlayer*>(CPlayerManager::smapLocalPlayerList[i]) ==
                (player >= 0 && player < CPlayerManager::kMaxPlayers ? CPlayerManager::smapPlayerList[player]
                                                                     : nullptr))
            local = CPlayerManager::smapLocalPlayerList[i];
    if (local && !(heat && heat->IsDonutOrientedTowardMovement()))
    {
        if (const CCamera* camera = local->GetCamera(local->GetCurrentCameraType()))
            out = camera->mData.mLookAt - camera->mData.mPosition;
    }
    else if (player >= 0 && player < CPlayerManager::kMaxPlayers && CPlayerManager::smapPlayerList[player])
    {
        if (CGameOidLocalAvatar* avatar = CPlayerManager::smapPlayerList[player]->GetCurrentAvatar())
            avatar->GetVelocity(out);
    }
    out.y = 0.0f;
}
