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

    // Switches avatars; position and yaw are optional. A player without
    // avatars of its own ignores it.
    virtual void SetAvatarMode(EAvatarMode mode, const Qorv::Vector3* pos = nullptr, const float* yaw = nullptr) {}
    // The saucer lets the player out: its on-foot alien drops from the hatch
    // to the exit point, facing the yaw. Nothing for a player without one.
    virtual void ExitSaucer(const Qorv::Vector3& hatch, const Qorv::Vector3& exit, float yaw) {}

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
