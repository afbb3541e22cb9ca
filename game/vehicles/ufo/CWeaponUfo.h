#pragma once
// The base of the saucer's weapons. To the weapon base it adds the timed
// extend and retract of the weapon from the hull, played on the weapon's mesh
// when that is an animated object ("ufo_weap_out", "ufo_weap_in"; without
// one the times are 0.5 s and 1 s), the idle animation that follows a
// transition ended by time, and the enable flag that the saucer writes on its
// current weapon. The saucer drives every weapon change through these calls.
// Transition times are game-timer milliseconds with unsigned differences.
#include <cstdint>

#include "framework/object/PlaceableClass.h"
#include "game/weapons/CWeapon.h"

class CAnimObject;

class CWeaponUfo : public CWeapon
{
public:
    enum ETransitionState : int
    {
        kTransitionNone = 0,
        kTransitionExtending = 1,
        kTransitionRetracting = 2,
    };
    static constexpr float kAnimBlendTime = 0.2f;
    static constexpr const char* kAnimOut = "ufo_weap_out";
    static constexpr const char* kAnimIn = "ufo_weap_in";
    static constexpr const char* kAnimIdle = "ufo_weap_idle";

    CWeaponUfo();
    QORV_RUNTIME_CLASS(CWeaponUfo)
    ~CWeaponUfo() override;

    // fraction: the share of the animation already played (0 to 1). Nothing
    // when the weapon's extend (retract) time is 0. Replaces a running transition.
    void StartExtending(float fraction);
    void StartRetracting(float fraction);
    bool IsDoneWithTransition() const { return meTransitionState == kTransitionNone; }
    // The play fraction of the running transition's animation; 0 without one or without an animated mesh.
    float GetSwitchAnimTimePercentage() const;

    // Whether the weapon would agree to be switched off now.
    bool CanSwitchFrom() { return _canSwitchFrom(); }
    CAnimObject* GetAnimObject() const { return mpAnimObject; }
    float GetExtendTime() const { return mfExtendTime; }
    float GetRetractTime() const { return mfRetractTime; }
    ETransitionState GetTransitionState() const { return meTransitionState; }
    uint32_t GetTransitionLength() const { return muTransitionLength; }
    uint32_t GetTransitionStart() const { return muTransitionStart; }
    // Written by the saucer on its current weapon; kinds that fire only when enabled read it.
    void SetEnabled(bool on) { mbEnabled = on; }
    bool IsEnabled() const { return mbEnabled; }

protected:
    // Ends a transition whose time has passed; kinds call it first in their own.
    void _update(float dt) override;
    void _onInit() override;
    bool _canSwitchFrom() override { return true; }
    // An abandoned transition requests no idle animation.
    void _switchFrom() override;

private:
    void _startTransition(ETransitionState state, float seconds, const char* anim, float fraction);

    CAnimObject* mpAnimObject = nullptr; // the weapon mesh when it animates; not owned
    float mfExtendTime = 0.5f;
    float mfRetractTime = 1.0f;
    bool mbHasIdleAnim = false;
    uint32_t muTransitionStart;
    uint32_t muTransitionLength = 0;
    ETransitionState meTransitionState = kTransitionNone;
    bool mbEnabled = true;
};
