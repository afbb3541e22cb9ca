// The local player's part that rooms below the players read: its class, the
// pause lock, its cameras and where spawns centre. The rest stays with the
// players.
#include "game/state/CLocalPlayer.h"

#include "framework/camera/CCamera.h"
#include "framework/camera/CCameraLocatable.h"
#include "game/state/CPlayerManager.h"

QORV_DEFINE_RUNTIME_CLASS(CLocalPlayer)

void* CLocalPlayer::GetAs(const void* classInfo)
{
    return classInfo == &s_ClassInfo ? this : CPlayer::GetAs(classInfo);
}

int CLocalPlayer::siPauseOwner = -1;
unsigned CLocalPlayer::suLockTogglePause = 0;

CCamera* CLocalPlayer::GetCamera(int type) const
{
    if (!mpCameras || type < 0 || type >= kNumPlayerCameras)
        return nullptr;
    return mpCameras[type].mpCamera;
}

bool CLocalPlayer::GetSpawningCenterPos(Qorv::Vector3& out) const
{
    if (muFlags & kFlagCutscene)
    {
        CCameraLocatable* shared = CPlayerManager::GetSharedLocatableCamera();
        if (!shared)
            return false;
        out = shared->mData.mPosition;
        return true;
    }
    const CCamera* camera = GetCamera(meCurrentCamera);
    if (!camera)
        return false;
    out = camera->mData.mPosition;
    return true;
}
