#pragma once
// A torpedo: an AI car that runs on the water. Afloat it cannot be carried by
// the saucer and counts the distance it runs; past its block's range its fuse
// is lit, it stops and 1.25 seconds later it destroys itself. Afloat, any
// obstruction in its detection zone sets it off at once. While the saucer's
// ray holds it, it neither counts nor arms its contact fuse; dropped alive it
// drives on (Moving).
#include <cstdint>

#include "game/bosses/cars/CGameOidAICar.h"
#include "game/state/CGameClockTimer.h"

class CGameOidAITorpedo : public CGameOidAICar
{
public:
    static constexpr uint32_t kFuseMs = 1250;
    static constexpr float kCountingSpeed = 0.1f;
    // What a torpedo's own blast is dealt by.
    static constexpr int32_t kSelfInflictor = -5;
    enum : uint8_t
    {
        kTorpedoFuseLit = 0x40,
        kTorpedoHeld = 0x80,
    };

    CGameOidAITorpedo();
    QORV_RUNTIME_CLASS(CGameOidAITorpedo)
    ~CGameOidAITorpedo() override;

    void PreCollideUpdate(float dt) override;
    void AbductionRayPickUp() override;
    void AbductionRayDrop() override;

    bool IsFuseLit() const { return (muTorpedoFlags & kTorpedoFuseLit) != 0; }
    bool IsHeldByRay() const { return (muTorpedoFlags & kTorpedoHeld) != 0; }
    float GetDistanceRun() const { return mfDistanceRun; }

private:
    bool _inWater() const { return (muStatusA & kStatusAInWater) != 0; }
    void _blowUp();

    CGameClockTimer mFuseTimer{kFuseMs};
    float mfDistanceRun = 0.0f;
    uint8_t muTorpedoFlags = 0;
};
