#pragma once
// The mech. A least body: a local avatar whose own behaviour comes with the
// vehicles; props charge its battery and meet it as an avatar through this
// class. It stands at "LOC_GorboStartPos", offers the on-foot alien its
// enter/exit zone and its hatch, and can be summoned to a mech pad. Its heat
// beam comes from the tuning's "Heat Beam Params": it looks along the mech's
// facing and burns while the driver holds the attack.
#include <cstdint>
#include <memory>

#include "engine/core/system/CallTrace.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/vehicles/mech/CWeaponHeatBeamEyes.h"

class CParamBlockGorbo;
class CTriggerZone;
class CGameOidGQAntenna;

class CGameOidGorbo : public CGameOidLocalAvatar
{
public:
    CGameOidGorbo() : CGameOidLocalAvatar(false)
    {
        SetGameOidType(kTagGorbo);
        _addKind(kKindMech);
        meActionZone = kZoneMechAction;
    }
    QORV_RUNTIME_CLASS(CGameOidGorbo)

    // Adds to the battery, clamped at its maximum. With `scripted` false a
    // charging period would start; the least body only keeps the level.
    void AddCharge(float amount, bool scripted) override;
    float GetCharge() const { return mfCharge; }
    void SetMaxCharge(float maximum) { mfMaxCharge = maximum; }
    bool IsFullyCharged() const override { return mfCharge >= mfMaxCharge; }
    // The alien was thrown out of the mech rather than leaving it.
    bool IsZethForcedOutOfGorbo() const { return mbZethForcedOut; }
    void SetZethForcedOutOfGorbo(bool forced) { mbZethForcedOut = forced; }
    // The mech goes back to its start at once (a player respawns where it stands).
    void ForceInstantRespawn();
    // The charging antenna on its back, or null; the least mech is handed one.
    CGameOidGQAntenna* GetAntenna() const override { return mpAntenna; }
    void SetAntenna(CGameOidGQAntenna* antenna) { mpAntenna = antenna; }

    // Fully charged and not under an EMP.
    bool IsEntryAllowed() const { return IsFullyCharged() && !IsEMPActive(); }
    // The hatch opens for the entering alien only while closed and undriven;
    // the least mech's hatch is open from the next tick (game timer) on.
    void OpenHatch();
    bool IsHatchOpen() const;
    // The point the entering alien flies to first, and the hatch it flies into
    // (the block's offsets from the mech's position, in its frame).
    void GetEntryFlyToPoint(Qorv::Vector3& out) const;
    void GetHatchEntryPoint(Qorv::Vector3& out) const;
    void CalcEnterExitTriggerPosition(Qorv::Vector3& out) const;
    // Whether the mech may be called to the mech pad nearest the position:
    // the switch allowed and the mech at least 1 m from that pad.
    bool CanBeSummoned(const Qorv::Vector3& pos) const;
    // Calls the mech to the mech pad nearest the position. A least body: it
    // stands there at once, charged and free of an EMP. Nothing while driven.
    void Summon(const Qorv::Vector3& pos);
    // The boss camera set is chosen while this is on (a boss fight's script
    // turns it on; the end of a mission turns it off).
    void EnableBossCam() { mbBossCam = true; }
    void DisableBossCam() { mbBossCam = false; }
    bool IsBossCamEnabled() const { return mbBossCam; }
    // A heat-beam level was gained. A least body: recorded.
    void DoUpgradeNotification() { Qorv::CallTrace::Record("CGameOidGorbo::_doUpgradeNotification"); }
    // Made at init from the tuning's heat-beam block; null without one or when it would not initialise.
    CWeaponHeatBeamEyes* GetHeatBeam() const { return mpHeatBeam.get(); }
    // The heat beam follows the facing; the driver's held attack fires it.
    void PreCollideUpdate(float dt) override;
    const CParamBlockGorbo* GetParams() const { return mpParams; }
    // The block read by init, or another (null: the defaults).
    void SetParams(const CParamBlockGorbo* params) { mpParams = params; }
    void SetPosition(const Qorv::Vector3& pos) { mPosition = pos; }
    CTriggerZone* GetEntryZone() const { return mpEntryZone; }
    static constexpr float kSummonMinRadius = 1.0f;

    void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) override
    {
        lookAt = mPosition;
        yaw = mfYaw;
    }
    void PerFrameUpdate(float) override {}
    bool ShowTargetingReticule() const override { return false; }
    ~CGameOidGorbo() override;

protected:
    // The tuning, the start at "LOC_GorboStartPos" and the enter/exit zone.
    uint32_t _onInit() override;
    void _onEnable() override;
    void _onDisable() override;
    // Driven, the hatch is shut behind the alien.
    void _onActivate() override;
    void _onDeactivate() override { Qorv::CallTrace::Record("CGameOidGorbo::_onDeactivate"); }
    // The mech-frame offset from the mech's position.
    void _pointInFrame(const Qorv::Vector3& offset, Qorv::Vector3& out) const;
    void _initHeatBeam();
    void _takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override
    {
        mfHealth = mfHealth > amount ? mfHealth - amount : 0.0f;
    }

private:
    const CParamBlockGorbo* mpParams = nullptr;
    uint32_t muHatchOpenedAt = 0; // game-timer ms of OpenHatch
    bool mbHatchOpening = false;
    float mfCharge = 0.0f;
    float mfMaxCharge = 100.0f;
    bool mbZethForcedOut = false;
    bool mbBossCam = false;
    CGameOidGQAntenna* mpAntenna = nullptr;
    std::unique_ptr<CWeaponHeatBeamEyes> mpHeatBeam;
};
