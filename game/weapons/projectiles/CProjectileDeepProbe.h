#pragma once
// The deep probe: a physics projectile that sticks in a human who can be
// probed while its brain drains, and otherwise turns back at once. It flies
// home along a curve (borrowed from a class-wide pool of eight, set up once
// when the game starts) whose end follows the alien, and hands its ammunition
// back to the alien's probe weapon exactly once however it ends. A probe whose
// human goes away returns unseen after a delay. With no curve free it waits
// where it is. Gone at the start of a cutscene unless a human holds it.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/PlaceableClass.h"
#include "game/weapons/projectiles/CProjectile.h"

class CGameOidLocalAvatar;
class CGameOidProp;
class CPickupBrain;
class CProjectileDeepProbeArchetype;
class CWeaponDeepProbe;
namespace Qorv {
class Spline;
}

class CProjectileDeepProbe : public CProjectile
{
public:
    static constexpr unsigned int kPoolSize = 8;
    enum : uint32_t
    {
        kFlagAutoCollect = 0x10,
        kFlagHeld = 0x20,
        kFlagTimedReturn = 0x40,
        kFlagStruck = 0x80,
        kFlagAmmoReturned = 0x200,
    };

    CProjectileDeepProbe() = default;
    QORV_RUNTIME_CLASS(CProjectileDeepProbe)
    // Hands the ammunition back (once), gives the curve back and lets go of the human.
    ~CProjectileDeepProbe() override;

    // Fills the curve pool once (degree 3, six points, knots 0 0 0 0 .33 .66 1 1 1 1).
    static void Init();
    // Frees the curves in the pool; those out come back to a refilled pool only.
    static void Shutdown();
    static unsigned int GetFreeSplineCount() { return suFreeSplines; }

    bool Update(float dt) override;
    bool DestroyOnCutscene() override { return !(muProjectileFlags & kFlagHeld); }

    void SetParams(float drainMultiplier, bool autoCollect, float delay);
    // Starts the curved return from `from`; the human lets go of the probe.
    void ReturnToZeth(const Qorv::Vector3& from);
    // The human is gone: back unseen after 0.5 + seconds.
    void ReturnToZethVirtual(float seconds);

    float GetDrainMultiplier() const { return mfDrainMultiplier; }
    float GetBrainFadeDelay() const { return mfBrainFadeDelay; }
    // The brain pulled out of the probe's human flies to the probe's firer
    // after the brain fade delay.
    void StartBrainAutoCollect(CPickupBrain* brain) const;
    bool IsAutoCollect() const { return (muProjectileFlags & kFlagAutoCollect) != 0; }
    bool IsHeldByHuman() const { return (muProjectileFlags & kFlagHeld) != 0; }
    bool HasStruck() const { return (muProjectileFlags & kFlagStruck) != 0; }
    bool IsReturning() const { return mpSpline != nullptr; }
    bool HasReturnedAmmo() const { return (muProjectileFlags & kFlagAmmoReturned) != 0; }
    float GetReturnProgress() const { return mfReturnProgress; }
    CGameOidProp* GetHuman() const { return mpHuman; }
    const Qorv::Spline* GetSpline() const { return mpSpline; }

protected:
    uint32_t _onInit() override;
    void _initialize() override;
    void _onBodyEnter(SBodyEnterData* data) override;
    bool _outOfRange() override;
    bool _handleBelowWater() override;

private:
    static Qorv::Spline* _getFreeSpline();
    static void _freeSpline(Qorv::Spline* spline);

    CGameOidLocalAvatar* _getZeth() const;
    CWeaponDeepProbe* _getWeapon() const;
    bool _canReturnAmmo() const;
    void _calcAmmoReturnEndPoint(Qorv::Vector3& out) const;
    // False once the probe is home (or may not come home).
    bool _updateReturnAmmo(float dt);
    void _returnAmmo();
    void _finish();

    const CProjectileDeepProbeArchetype* mpProbeArchetype = nullptr;
    float mfDrainMultiplier = 1.0f;
    float mfBrainFadeDelay = 0.0f;
    float mfReturnProgress = 0.0f;
    Qorv::Spline* mpSpline = nullptr;
    uint32_t muTimedReturnStart = 0;
    uint32_t muTimedReturnLength = 0;
    CGameOidProp* mpHuman = nullptr; // a human
    int miFiringLocalPlayer = -1;

    static Qorv::Spline* spaSplines[kPoolSize];
    static unsigned int suFreeSplines;
};
