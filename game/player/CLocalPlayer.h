#pragma once
// A player at this machine: local index 0 or 1, the view it looks through
// and the avatar it plays, once it has one.
#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/player/CPlayer.h"

class CGameOid;
class CView;

class CLocalPlayer : public CPlayer
{
public:
    // The player's cameras: 0-2 the alien's, 3-6 the saucer's, 7-15 the
    // mech's, 16 and 17 transition cameras; 19 none.
    enum EPlayerCameraType : int
    {
        kCameraZeth = 0,
        kCameraTransition = 16,
        kCameraTransition2 = 17,
        kNumPlayerCameras = 18,
        kCameraNone = 19,
    };

    CLocalPlayer(int playerIndex, int localIndex, unsigned int view, int avatarMode)
        : miPlayerIndex(playerIndex), miLocalIndex(localIndex), muView(view)
    {
        miPlayerId = playerIndex;
        meAvatarMode = static_cast<EAvatarMode>(avatarMode);
    }
    QORV_RUNTIME_CLASS(CLocalPlayer)

    void Init(int playerId) override { miPlayerId = playerId; }
    void Shutdown() override {}
    void SystemTickUpdate() override {}
    void GameSimTickUpdate(float) override {}
    void GameRunUpdate(float) override {}
    void BeginSuspendGameplay() override {}
    void EndSuspendGameplay() override {}
    void BeginCutscene() override {}
    void EndCutscene() override {}

    int GetPlayerIndex() const { return miPlayerIndex; }
    int GetLocalPlayerIndex() const { return miLocalIndex; }
    unsigned int GetViewId() const { return muView; }
    CView* GetView() const; // the view manager's view of that id, or null
    void SetAvatarMode(int mode) { meAvatarMode = static_cast<EAvatarMode>(mode); }
    CGameOid* GetCurrentAvatar() const { return mpDrivenOid; }
    void SetCurrentAvatar(CGameOid* avatar) { mpDrivenOid = avatar; }
    // Makes a camera type current: only recorded until the player has cameras.
    void SwitchCam(EPlayerCameraType type, float time, bool snap);
    EPlayerCameraType GetCurrentCameraType() const { return meCurrentCamera; }
    // Where props spawn around this player: a centre set for it, else its
    // view's camera (until players have avatars); false with neither.
    bool GetSpawningCenterPos(Qorv::Vector3& out) const;
    void SetSpawningCenterPos(const Qorv::Vector3& pos)
    {
        mSpawningCenter = pos;
        mbHasSpawningCenter = true;
    }

private:
    int miPlayerIndex;
    int miLocalIndex;
    unsigned int muView;
    Qorv::Vector3 mSpawningCenter;
    bool mbHasSpawningCenter = false;
    CGameOid* mpDrivenOid = nullptr; // set by whoever gives the player an avatar
    EPlayerCameraType meCurrentCamera = kCameraNone;
};
