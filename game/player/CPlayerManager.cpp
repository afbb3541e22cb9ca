#include "game/player/CPlayerManager.h"

#include "engine/core/system/CallTrace.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "game/player/CLocalPlayer.h"

int CPlayerManager::smiNumPlayers = 0;
int CPlayerManager::smiNumLocalPlayers = 0;
CLocalPlayer* CPlayerManager::smapLocalPlayerList[kMaxLocalPlayers] = {};

QORV_DEFINE_RUNTIME_CLASS(CLocalPlayer)
QORV_DEFINE_GETAS(CLocalPlayer, CPlayer)

void CLocalPlayer::SwitchCam(EPlayerCameraType type, float time, bool snap)
{
    Qorv::CallTrace::Record("CLocalPlayer::SwitchCam", type, snap ? 1 : 0);
    (void)time;
    meCurrentCamera = type;
}

CView* CLocalPlayer::GetView() const
{
    return ViewManager::GetView(muView);
}

bool CLocalPlayer::GetSpawningCenterPos(Qorv::Vector3& out) const
{
    if (mbHasSpawningCenter)
    {
        out = mSpawningCenter;
        return true;
    }
    const CView* view = GetView();
    if (!view)
        return false;
    view->GetPosition(out);
    return true;
}

void CPlayerManager::Init(int players, unsigned int localMask)
{
    Qorv::CallTrace::Record("CPlayerManager::Init", players, static_cast<int>(localMask));
    _clear();
    smiNumPlayers = players;
    for (int player = 0; player < players && player < 32; ++player)
    {
        if (!(localMask & (1u << player)) || smiNumLocalPlayers >= kMaxLocalPlayers)
            continue;
        const int local = smiNumLocalPlayers++;
        const unsigned int viewId = static_cast<unsigned int>(local);
        if (!ViewManager::GetView(viewId))
        {
            CView* view = new CView();
            if (view && !ViewManager::RegisterView(viewId, view))
                delete view;
        }
        smapLocalPlayerList[local] = new CLocalPlayer(player, local, viewId, 0);
    }
}

void CPlayerManager::SetStartingAvatars(int mode)
{
    Qorv::CallTrace::Record("CPlayerManager::SetStartingAvatars", mode);
    for (CLocalPlayer* player : smapLocalPlayerList)
        if (player)
            player->SetAvatarMode(mode);
}

void CPlayerManager::SystemTickUpdate()
{
    Qorv::CallTrace::Record("CPlayerManager::SystemTickUpdate");
}

void CPlayerManager::GameSimTickUpdate(float)
{
    Qorv::CallTrace::Record("CPlayerManager::GameSimTickUpdate");
}

void CPlayerManager::GameRunUpdate(float)
{
    Qorv::CallTrace::Record("CPlayerManager::GameRunUpdate");
}

void CPlayerManager::BeginSuspendGameplay()
{
    Qorv::CallTrace::Record("CPlayerManager::BeginSuspendGameplay");
}

void CPlayerManager::EndSuspendGameplay()
{
    Qorv::CallTrace::Record("CPlayerManager::EndSuspendGameplay");
}

void CPlayerManager::BeginCutscene()
{
    Qorv::CallTrace::Record("CPlayerManager::BeginCutscene");
}

void CPlayerManager::EndCutscene()
{
    Qorv::CallTrace::Record("CPlayerManager::EndCutscene");
}

void CPlayerManager::Shutdown()
{
    Qorv::CallTrace::Record("CPlayerManager::Shutdown");
    _clear();
}

void CPlayerManager::_clear()
{
    for (CLocalPlayer*& player : smapLocalPlayerList)
    {
        delete player;
        player = nullptr;
    }
    smiNumPlayers = 0;
    smiNumLocalPlayers = 0;
}

CLocalPlayer* CPlayerManager::GetLocalPlayer(int index)
{
    return index >= 0 && index < kMaxLocalPlayers ? smapLocalPlayerList[index] : nullptr;
}
