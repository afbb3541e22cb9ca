#pragma once
// The player's flying saucer. A least body: a local avatar with health that
// keeps the highest altitude the main game mode gives it; its abduction ray
// and weapons come with the vehicles and reach props through their carry calls.
#include "engine/core/system/CallTrace.h"
#include "game/player/CGameOidLocalAvatar.h"
#include "game/world/CEngineSoundOwner.h"

#include <cmath>

class CTriggerZoneSpecialAbduction;
class CWeapon;

class CGameOidUfo : public CGameOidLocalAvatar, public CEngineSoundOwner
{
public:
    CGameOidUfo() : CGameOidLocalAvatar(false)
    {
        SetGameOidType(kTagUfo);
        mfMaxHealth = 100.0f;
        mfHealth = 100.0f;
    }
    QORV_RUNTIME_CLASS(CGameOidUfo)

    enum EWeaponType : int
    {
        kWeaponNone = -1,
        kWeaponDeathRay = 0,
        kWeaponSonicBoom = 1,
        kWeaponPhaseSplitter = 2,
        kWeaponElectroCone = 3,
        kWeaponAbductionRay = 4,
    };
    static constexpr int kNumWeapons = 5;

    // The saucer's weapon of a type; null for other values and for a slot the saucer has not filled.
    CWeapon* GetWeaponUfoByType(EWeaponType type) const
    {
        return type >= 0 && type < kNumWeapons ? mapWeaponsUfo[type] : nullptr;
    }

    // The engine sound hears the length of the velocity at the saucer's position.
    float GetEngineSoundRPM() const override
    {
        return std::sqrt(mEngineVelocity.x * mEngineVelocity.x + mEngineVelocity.y * mEngineVelocity.y +
                         mEngineVelocity.z * mEngineVelocity.z);
    }
    const Qorv::Vector3& GetEngineSoundPos() const override { return mEnginePosition; }
    void SetEngineSoundState(const Qorv::Vector3& position, const Qorv::Vector3& velocity)
    {
        mEnginePosition = position;
        mEngineVelocity = velocity;
    }

    void SetMaxAltitude(float altitude)
    {
        Qorv::CallTrace::Record("CGameOidUfo::SetMaxAltitude", static_cast<int>(altitude));
        mfMaxAltitude = altitude;
    }
    float GetMaxAltitude() const { return mfMaxAltitude; }
    // The altitude below which the player's saucer camera blends its pitch,
    // boom and anchor: the saucer's ceiling.
    float GetReferenceAltitude() const { return mfMaxAltitude; }
    // The zone that takes drained abductees while the saucer is inside it.
    void SpecialAbductionZoneEnter(CTriggerZoneSpecialAbduction*)
    {
        Qorv::CallTrace::Record("CGameOidUfo::SpecialAbductionZoneEnter");
    }
    void SpecialAbductionZoneLeave(CTriggerZoneSpecialAbduction*)
    {
        Qorv::CallTrace::Record("CGameOidUfo::SpecialAbductionZoneLeave");
    }

    void SetPosition(const Qorv::Vector3& pos) { mPosition = pos; }
    // Height of the hatch: the alien's ground while it flies in or out.
    void SetHatchHeight(float height) { mfHatchHeight = height; }
    float GetHatchHeight() const { return mfHatchHeight; }
    // The alien is aboard: the saucer lifts off (skipped: at once).
    void StartTakeoff(bool skipped) { Qorv::CallTrace::Record("CGameOidUfo::StartTakeoff", skipped ? 1 : 0); }
    // Where the alien leaves and boards: the hatch, and the point beside the
    // saucer where the entry zone sits. The least body has no tuning: both are
    // the saucer's position.
    void GetHatchEntryPoint(Qorv::Vector3& out) const { out = mPosition; }
    void CalcEnterExitTriggerPosition(Qorv::Vector3& out) const { out = mPosition; }
    // The transition camera that shows the alien dropping out: this far behind
    // and above the landing point (the tuning block's defaults).
    float GetExitCamYOffset() const { return mfExitCamYOffset; }
    float GetExitCamXZOffset() const { return mfExitCamXZOffset; }
    void SetExitCamOffsets(float y, float xz)
    {
        mfExitCamYOffset = y;
        mfExitCamXZOffset = xz;
    }
    void GetCameraLookAtAndYaw(Qorv::Vector3& lookAt, float& yaw) override
    {
        lookAt = mPosition;
        yaw = mfYaw;
    }
    void PerFrameUpdate(float) override {}
    bool ShowTargetingReticule() const override { return false; }

protected:
    CWeapon* mapWeaponsUfo[kNumWeapons] = {}; // not owned here; the saucer's weapons fill it
    void _onActivate() override { Qorv::CallTrace::Record("CGameOidUfo::_onActivate"); }
    void _onDeactivate() override { Qorv::CallTrace::Record("CGameOidUfo::_onDeactivate"); }
    void _takeDamage(float amount, EDamageAction, EDamageType, const Qorv::Vector3&, EInflictorType) override
    {
        mfHealth = mfHealth > amount ? mfHealth - amount : 0.0f;
    }

private:
    float mfMaxAltitude = 0.0f;
    float mfHatchHeight = 0.0f;
    float mfExitCamYOffset = 1.5f;  // "UFO Exit Cam Y Offset", m
    float mfExitCamXZOffset = 6.0f; // "UFO Exit Cam XZ Offset", m
    Qorv::Vector3 mEnginePosition{0.0f, 0.0f, 0.0f};
    Qorv::Vector3 mEngineVelocity{0.0f, 0.0f, 0.0f};
};
