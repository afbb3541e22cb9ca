#pragma once
// The mech. A least body: a local avatar whose own behaviour comes with the
// vehicles; props charge its battery and meet it as an avatar through this
// class.
#include "engine/core/system/CallTrace.h"
#include "game/player/CGameOidLocalAvatar.h"

class CGameOidGQAntenna;

class CGameOidGorbo : public CGameOidLocalAvatar
{
public:
    CGameOidGorbo() : CGameOidLocalAvatar(false) { SetGameOidType(kTagGorbo); }
    QORV_RUNTIME_CLASS(CGameOidGorbo)

    // Adds to the battery, clamped at its maximum. With `scripted` false a
    // charging period would start; the least body only keeps the level.
    void AddCharge(float amount, bool scripted);
    float GetCharge() const { return mfCharge; }
    void SetMaxCharge(float maximum) { mfMaxCharge = maximum; }
    bool IsFullyCharged() const { return mfCharge >= mfMaxCharge; }
    // The alien was thrown out of the mech rather than leaving it.
    bool IsZethForcedOutOfGorbo() const { return mbZethForcedOut; }
    void SetZethForcedOutOfGorbo(bool forced) { mbZethForcedOut = forced; }
    // The mech goes back to its start at once (a player respawns where it stands).
    void ForceInstantRespawn();
    // The charging antenna on its back, or null; the least mech is handed one.
    CGameOidGQAntenna* GetAntenna() const { return mpAntenna; }
    void SetAntenna(CGameOidGQAntenna* antenna) { mpAntenna = antenna; }

    void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) override
    {
        lookAt = mPosition;
        yaw = mfYaw;
    }
    void PerFrameUpdate(float) override {}
    bool ShowTargetingReticule() const override { return false; }

protected:
    void _onActivate() override { Qorv::CallTrace::Record("CGameOidGorbo::_onActivate"); }
    void _onDeactivate() override { Qorv::CallTrace::Record("CGameOidGorbo::_onDeactivate"); }
    void _takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override
    {
        mfHealth = mfHealth > amount ? mfHealth - amount : 0.0f;
    }

private:
    float mfCharge = 0.0f;
    float mfMaxCharge = 100.0f;
    bool mbZethForcedOut = false;
    CGameOidGQAntenna* mpAntenna = nullptr;
};
