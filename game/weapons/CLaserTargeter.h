#pragma once
// The laser system's lock-on: while enabled it sweeps its probes over the sky
// above the weapon in every pre-collide pass (searching); when one of them
// sees the saucer it locks, parks the probes and, after "Initial Fire Delay",
// presses and releases the weapon's trigger once every base-row "Fire Delay"
// until the saucer is gone or farther than "Deaggro Distance" from the
// weapon, when it searches again. A saucer that is merely disabled keeps the
// lock. A member of its weapon, which it must not outlive; it owns its probes.
#include <cstdint>

#include "framework/object/CGameObject.h"
#include "framework/update/CUpdateObject.h"

class CLaserProbe;
class CParamBlockLaserSystem;
class CWeapon;

class CLaserTargeter : public CGameObject, public CUpdateObject
{
public:
    CLaserTargeter() = default;
    ~CLaserTargeter() override;

    // Makes the block's probes, evenly spaced in yaw from a common random start
    // phase, at the weapon's pose, and enables them. False (no probes) when
    // either is null or no memory was left.
    bool Initialize(const CParamBlockLaserSystem* params, CWeapon* weapon);

    void PreCollideUpdate(float dt) override;
    void PerFrameUpdate(float) override {}

    bool IsLocked() const { return mbLocked; }
    float GetFireCountdown() const { return mfFireCountdown; }
    uint32_t GetProbeCount() const { return muProbeCount; }
    CLaserProbe* GetProbe(uint32_t i) const { return i < muProbeCount ? mapProbes[i] : nullptr; }

protected:
    void _onEnable() override;
    void _onDisable() override;

private:
    void _destroyProbes();
    void _search(float dt);
    void _checkDeaggro(float dt);
    void _countDown(float dt);
    void _updateProbe(CLaserProbe& probe, float dt);

    const CParamBlockLaserSystem* mpParams = nullptr;
    CWeapon* mpWeapon = nullptr;
    bool mbLocked = false;
    float mfFireCountdown = 0.0f;
    CLaserProbe** mapProbes = nullptr;
    uint32_t muProbeCount = 0;
};
