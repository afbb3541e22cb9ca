#pragma once
// The catalogue's hints about the on-foot alien: walking, turning the camera,
// jumping, the jetpack, the weapons and psychokinesis. Each is placeable; the
// ones with a figure to tune carry a property list of their own after the
// CPopupHint rows, converted once when loaded.
#include "engine/core/math/Vector3.h"
#include "framework/event/Event.h"
#include "game/hud/CPopupHint.h"

// Met once the alien has walked far enough: the sum of its squared per-frame
// steps on the ground plane passes the squared distance.
class CPopupHint_Movement : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_Movement)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_Movement)
    void OnHintStarted() override;
    bool OnHintUpdate(float dt) override;

    float mfDistanceMoved = 0.0f; // "Completion: Distance Moved", kept squared
    Qorv::Vector3 mLastPosition{0.0f, 0.0f, 0.0f};
    float mfMeasure = 0.0f;

protected:
    uint32_t _onPostStuff() override;
};

// Met once the player has turned the camera far enough; a camera change starts the measure afresh.
class CPopupHint_CameraYaw : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_CameraYaw)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_CameraYaw)
    void OnHintStarted() override;
    bool OnHintUpdate(float dt) override;

    float mfYawTurnAmount = 0.0f; // "Completion: Yaw Turn Amount", degrees, kept in radians
    int miCameraSlot = 0;
    float mfStartYaw = 0.0f;

protected:
    uint32_t _onPostStuff() override;
};

// Met in the falling part of a jump begun after the hint showed.
class CPopupHint_ZethJump : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_ZethJump)
    void OnHintStarted() override;
    bool OnHintUpdate(float dt) override;

    bool mbArmed = false;
};

// Met once the jetpack has burnt fuel for the given time.
class CPopupHint_ZethJetpack : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_ZethJetpack)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_ZethJetpack)
    void OnHintStarted() override;
    bool OnHintUpdate(float dt) override;

    float mfJetpackTime = 0.0f; // "Completion: Jetpack Time", seconds
    float mfLastFuel = 0.0f;
    float mfRemaining = 0.0f;
};

// Met while the current avatar's weapon selector shows.
class CPopupHint_WeaponSelector : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_WeaponSelector)
    bool OnHintUpdate(float dt) override;
};

// Met once the deep probe is in hand.
class CPopupHint_DeepProbe : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_DeepProbe)
    bool OnHintUpdate(float dt) override;
};

// Met once psychokinesis carries something.
class CPopupHint_PKCarry : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_PKCarry)
    bool OnHintUpdate(float dt) override;
};

// Met once the alien throws what it carries; listens for the throw while shown.
class CPopupHint_PKThrow : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_PKThrow)
    ~CPopupHint_PKThrow() override;
    void OnHintStarted() override;
    bool OnHintUpdate(float dt) override;
    void OnHintCompleted() override;

    bool IsSubscribed() const { return mbSubscribed; }
    bool WasThrown() const { return mbThrown; }

private:
    static void _onThrow(Qorv::Event& event, void* data);
    void _unsubscribe();

    bool mbSubscribed = false;
    bool mbThrown = false;
    uint64_t muThrowEvent = 0; // the id subscribed to
};

// Met once psychokinesis targets something.
class CPopupHint_PKMenuActivate : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_PKMenuActivate)
    bool OnHintUpdate(float dt) override;
};

// Met once a hypnosis runs.
class CPopupHint_PKHypnotize : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_PKHypnotize)
    bool OnHintUpdate(float dt) override;
};

// Met once a body snatch runs.
class CPopupHint_PKBodySnatch : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_PKBodySnatch)
    bool OnHintUpdate(float dt) override;
};

// Shows after the ion mine has been in hand for a while; any other weapon restarts the wait.
class CPopupHint_IonMine : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_IonMine)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_IonMine)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;

    float mfTimeBeforeDisplay = 0.0f; // "Trigger: Time Before Display", seconds
    float mfTimer = 0.0f;
};

// Shows once a brain battle (hypnosis, transmogrify, body snatch) has run for 0.55 s.
class CPopupHint_PKBrainBattle : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_PKBrainBattle)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;

    float mfTimer = 0.0f;
};

// Shows while a disintegrator, ion mine or zombie gun in hand is nearly empty.
class CPopupHint_Transmogrify : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_Transmogrify)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_Transmogrify)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;

    float mfWeaponPercentage = 0.0f; // "Trigger: Weapon Percentage", percent, kept as a fraction

protected:
    uint32_t _onPostStuff() override;
};

// Shows once the pointer has been lost for a while with the alien in hand.
class CPopupHint_WiiMoteSensor : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_WiiMoteSensor)
    QORV_CLASS_PROPERTY_LIST(CPopupHint_WiiMoteSensor)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;

    float mfTimeBeforeDisplay = 0.0f; // "Trigger: Time Before Display", seconds
    float mfTimer = 0.0f;
};

// Shows while the alien holds its zapper.
class CPopupHint_ZethZapperFire : public CPopupHint
{
public:
    QORV_PLACEABLE_CLASS(CPopupHint_ZethZapperFire)
    bool HasTrigger() const override { return true; }
    bool TriggerHint(float dt) override;
};
