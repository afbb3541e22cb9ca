#pragma once
// A player at this machine: local index 0 or 1, the view it looks through
// and the avatar it plays, once it has one.
#include "engine/core/math/Vector3.h"

class CGameOid;
class CView;

class CLocalPlayer
{
public:
    CLocalPlayer(int playerIndex, int localIndex, unsigned int view, int avatarMode)
        : miPlayerIndex(playerIndex), miLocalIndex(localIndex), muView(view), miAvatarMode(avatarMode)
    {}

    int GetPlayerIndex() const { return miPlayerIndex; }
    int GetLocalPlayerIndex() const { return miLocalIndex; }
    unsigned int GetViewId() const { return muView; }
    CView* GetView() const; // the view manager's view of that id, or null
    int GetAvatarMode() const { return miAvatarMode; }
    void SetAvatarMode(int mode) { miAvatarMode = mode; }
    CGameOid* GetCurrentAvatar() const { return mpCurrentAvatar; }
    void SetCurrentAvatar(CGameOid* avatar) { mpCurrentAvatar = avatar; }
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
    int miAvatarMode; // a CPlayer::EAvatarMode
    Qorv::Vector3 mSpawningCenter;
    bool mbHasSpawningCenter = false;
    CGameOid* mpCurrentAvatar = nullptr; // set by whoever gives the player an avatar
};
