#pragma once
// The catalogue's hints about the mech: its battery, getting in, the heat
// beam and eating humans.
#include "game/hud/CPopupHint.h"

// Shows while the alien stands by a mech with a flat battery; met once it holds a quarter.
class CPopupHint_GQRecharge : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_GQRecharge)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;
    bool OnHintUpdate(float dt) override;
};

// Shows while the alien stands in the entry zone of a mech it may enter.
class CPopupHint_GQEnter : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_GQEnter)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;
};

// Shows when the battery, read while the alien is in hand, becomes full.
class CPopupHint_GQCharged : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_GQCharged)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;

    float mfPrevious = 1.0f;
};

// Shows while the active mech is in heat-beam mode.
class CPopupHint_GQHeatBeamFire : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_GQHeatBeamFire)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;
};

// Shows while the active mech fires its heat beam.
class CPopupHint_GQHeatBeamAim : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_GQHeatBeamAim)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;
};

// Shows when the active mech's battery falls below the threshold.
class CPopupHint_GQEatHumans : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_GQEatHumans)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_GQEatHumans)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;

    float mfHealthThreshold = 0.0f; // "Trigger: Health Percent Threshold", percent, kept as a fraction
    float mfPrevious = 1.0f;

protected:
    uint32_t _onPostStuff() override;
};
