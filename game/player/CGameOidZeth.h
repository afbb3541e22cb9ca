#pragma once
// The on-foot alien, the avatar a local player drives on foot. Each local
// player owns one and makes it at run time (it is not placed by level
// data). A least body: it starts at the level's start locator (each alien
// 10 units further along x), shows the game mode's animated figure playing
// "idle" where it stands while a player drives it, takes the player's camera
// to the alien's camera on activation, and keeps the highest altitude the
// main game mode gives the on-foot avatars.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "engine/core/system/CallTrace.h"
#include "game/player/CGameOidLocalAvatar.h"

class CVisual;

class CGameOidZeth : public CGameOidLocalAvatar
{
public:
    static constexpr float kStartSpacing = 10.0f; // x offset per live alien
    static constexpr uint32_t kBodyLayer = 8;

    CGameOidZeth();
    ~CGameOidZeth() override;
    QORV_RUNTIME_CLASS(CGameOidZeth)

    static void SetMaxAltitude(float altitude)
    {
        Qorv::CallTrace::Record("CGameOidZeth::SetMaxAltitude", static_cast<int>(altitude));
        sfMaxAltitude = altitude;
    }
    static float GetMaxAltitude() { return sfMaxAltitude; }

    // The tick: shows the figure while active and places it at the alien.
    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}
    // One unit above the alien, along its yaw.
    void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) override;

    // Ends a running body snatch; none runs yet.
    void ReleaseBodySnatch();
    // Leaves psychokinesis mode; it is never entered yet.
    void ClearPKMode(bool immediate);
    // While set, health does not regenerate.
    void SetGameplaySuspended(bool suspended);
    bool IsGameplaySuspended() const { return mbGameplaySuspended; }

    CVisual* GetVisual() const { return mpVisual; }
    const Qorv::Vector3& GetAimVector() const { return mAimVector; }

    // Live aliens: the constructor adds one, the destructor removes one.
    static uint32_t suZethDebugCount;

protected:
    uint32_t _onInit() override;
    void _onActivate() override;
    void _onDeactivate() override;
    void _takeDamage(float amount, EDamageAction action, EDamageType type, const Qorv::Vector3& hitPos,
                     EInflictorType inflictor) override;
    // The figure from the game mode's archetype; none without one.
    void _initVisual();

private:
    CVisual* mpVisual = nullptr; // owned; its animated object is the avatar's
    Qorv::Vector3 mAimVector{0.0f, 0.0f, 1.0f};
    bool mbGameplaySuspended = false;

    static inline float sfMaxAltitude = 20.0f;
};
