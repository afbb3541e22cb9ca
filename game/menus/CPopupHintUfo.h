#pragma once
// The catalogue's hints about the flying saucer: the cloak, the abduction
// ray, climbing, the death ray, a draining hull and an idle saucer.
#include "game/hud/CPopupHint.h"

// Met once the saucer is cloaked.
class CPopupHint_SaucerDisguise : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_SaucerDisguise)
    bool OnHintUpdate(float dt) override;
};

// Met once the saucer is in abduction mode.
class CPopupHint_SaucerAbductActivate : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_SaucerAbductActivate)
    bool OnHintUpdate(float dt) override;
};

// Met once the saucer has climbed or sunk the given distance in all.
class CPopupHint_SaucerElevation : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_SaucerElevation)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_SaucerElevation)
    void OnHintStarted() override;
    bool OnHintUpdate(float dt) override;

    float mfDistanceToMove = 0.0f; // "Completion: Distance To Move", world units
    float mfLastHeight = 0.0f;
    float mfClimb = 0.0f;
};

// Met once the death ray's charge falls below its charge at the start (it fired).
class CPopupHint_SaucerDeathRay : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_SaucerDeathRay)
    void OnHintStarted() override;
    bool OnHintUpdate(float dt) override;

    float mfStartCharge = 0.0f;
};

// Shows while the abduction ray's target is out of its reach.
class CPopupHint_SaucerAbductTooHigh : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_SaucerAbductTooHigh)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;
};

// Shows while the ray has a target in reach; met once it carries one.
class CPopupHint_SaucerAbductObject : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_SaucerAbductObject)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;
    bool OnHintUpdate(float dt) override;
};

// Shows while the ray carries an AI human.
class CPopupHint_SaucerHarvestHuman : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_SaucerHarvestHuman)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;
};

// Shows when the active saucer's health falls below the threshold.
class CPopupHint_SaucerDrain : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_SaucerDrain)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_SaucerDrain)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;

    float mfHealthThreshold = 0.0f; // "Trigger: Health Percent Threshold", percent, kept as a fraction
    float mfPrevious = 1.0f;

protected:
    uint32_t _onPostStuff() override;
};

// Shows when the active saucer has idled (no shot, carry or cloak) for a
// while outside missions.
class CPopupHint_LandingPadHint : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_LandingPadHint)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_LandingPadHint)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;

    // What the kept weapon reading is: a shot shows as a drop of the same kind.
    enum EKept : uint8_t
    {
        kKeptNothing = 0,
        kKeptAmmo = 1,
        kKeptCharge = 2,
    };

    float mfTimeBeforeDisplay = 0.0f; // "Trigger: Time Before Display", seconds
    float mfIdleTime = 0.0f;
    uint32_t muKeptAmmo = 0;
    float mfKeptCharge = 0.0f;
    EKept meKept = kKeptNothing;
    bool mbWasCloaked = false;

private:
    void _readWeapon();
};
