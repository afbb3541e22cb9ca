#pragma once
// The abstract player: the link between one controller and the avatar it
// drives. It keeps which of the three avatars it drives (the avatar mode),
// the avatar itself (not owned) and its index in the player manager's list.
// The manager fans the main game mode's phases out through the virtual slots.
#include "engine/core/math/Vector3.h"

class CGameOidLocalAvatar;
class CRuntimeTypeInfo;

class CPlayer
{
public:
    enum EAvatarMode : int
    {
        kAvatarModeZeth = 0,  // on foot
        kAvatarModeUfo = 1,   // the saucer
        kAvatarModeGorbo = 2, // the mech
        kAvatarModeNone = 3,
    };

    CPlayer() = default;
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    virtual const CRuntimeTypeInfo* GetClassID() const;
    virtual ~CPlayer() = default;
    virtual void* GetAs(const void* classInfo);
    virtual void Init(int playerId) = 0;
    virtual void Shutdown() = 0;
    virtual void SystemTickUpdate() = 0;
    virtual void GameSimTickUpdate(float dt) = 0;
    virtual void GameRunUpdate(float dt) = 0;
    virtual void BeginSuspendGameplay() = 0;
    virtual void EndSuspendGameplay() = 0;
    virtual void BeginCutscene() = 0;
    virtual void EndCutscene() = 0;

    // The current avatar's position; the zero vector without one. Defined
    // with the local avatar (actors/CGameOidLocalAvatar.cpp).
    Qorv::Vector3 GetCharacterPos() const;

    EAvatarMode GetAvatarMode() const { return meAvatarMode; }
    // The avatar the player drives now, or null.
    CGameOidLocalAvatar* GetCurrentAvatar() const { return mpCurrentAvatar; }
    int GetPlayerId() const { return miPlayerId; }

    static CRuntimeTypeInfo s_ClassInfo;

protected:
    EAvatarMode meAvatarMode = kAvatarModeNone;
    CGameOidLocalAvatar* mpCurrentAvatar = nullptr; // not owned
    int miPlayerId = -1;                            // index in the manager's player list, set by Init
};
