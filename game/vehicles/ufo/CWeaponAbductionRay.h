#pragma once
// The saucer's tractor beam. Switched on, it keeps its targeting volume on
// the ground below the saucer and offers the nearest carryable prop; a pickup
// hangs it below the saucer on a spring and damper; then it is dropped,
// abducted (AI humans rise into the saucer) or drained (its health flows into
// the saucer's). Inside a special abduction zone a drain with nothing held is
// a scripted event. Each step calls a global script callback. At most one
// mode-changing button action is taken between two updates. The saucer owns
// the ray, updates it every tick and forwards the five buttons while its
// abduction mode is on. Its presentation: a beam mesh and a spinning
// reticule while searching, a tether or drain beam to what it holds.
#include <cstdint>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"
#include "framework/effect/CEffectFireBeam.h"
#include "framework/object/CGameObjectListener.h"
#include "game/state/CInventoryManager.h"
#include "game/vehicles/ufo/CAbductionRayTargeting.h"
#include "game/vehicles/ufo/CWeaponUfo.h"

namespace Qorv {
class Camera;
class GfxObject;
} // namespace Qorv

class CEffect;
class CGameOidProp;
class CGameOidUfo;
class CParamBlockWeaponAbductionRay;
class CSound;
class CTriggerZoneSpecialAbduction;

class CWeaponAbductionRay : public CWeaponUfo, public CGameObjectListener
{
public:
    enum EMode : int
    {
        kModeNone = 0,
        kModeAbducting = 1,
        kModeCarrying = 2,
        kModeDraining = 3,
    };
    static constexpr CInventoryManager::EUpgradeable kUpgradeable = static_cast<CInventoryManager::EUpgradeable>(12);
    // The general item counting props drained to death; the AI event of the longest carry.
    static constexpr unsigned int kItemDrainedToDeath = 22;
    static constexpr unsigned int kAIEventLongestCarry = 10;
    // The ground counts as in range up to this much short of "Max Tether Length".
    static constexpr float kGroundRangeMargin = 3.5f;

    CWeaponAbductionRay();
    const CRuntimeTypeInfo* GetClassID() const override;
    ~CWeaponAbductionRay() override;
    void* GetAs(const void* classInfo) override;
    static CRuntimeTypeInfo s_ClassInfo;

    // Nothing under EMP or outside mode none; the beam mesh, then the reticule when the ground is in range.
    void Render() override;
    // The same two conditions; the reticule Render would choose, then the beam mesh.
    void PreRenderUpdate(float dt);
    void PerCameraPreRender(Qorv::Camera& camera);

    // The buttons, in the order the saucer forwards them.
    void AbductAIButtonPress();
    void DrainButtonPress();
    void DrainButtonRelease() { _drainStop(); }
    void DropButtonPress();
    void PickupButtonPress();

    bool HasAbductionTargetInRange() const { return mpHeld != nullptr; }
    bool HasAbductionTargetOutOfRange();
    // The held object while carrying, else null.
    CGameOidProp* GetCarriedObject() const { return meMode == kModeCarrying ? mpHeld : nullptr; }
    // The held object, or in mode none the target on offer.
    CGameOidProp* GetHeldObject() const { return mpHeld; }
    EMode GetMode() const { return meMode; }
    bool IsActionTaken() const { return mbActionTaken; }
    const Qorv::Vector3& GetAimPoint() const { return mAimPoint; }

    void SpecialAbductionZoneEnter(const CTriggerZoneSpecialAbduction* zone) { mpSpecialZone = zone; }
    // With nothing held a running drain stops first; then the zone is forgotten.
    void SpecialAbductionZoneLeave(const CTriggerZoneSpecialAbduction* zone);
    const CTriggerZoneSpecialAbduction* GetSpecialZone() const { return mpSpecialZone; }

    // Only the saucer's upgrade notice: the drain rate is read every tick.
    static void HandleUpgradeCallback(CInventoryManager::EUpgradeable which, unsigned short set, void* weapon);

    // Held object destroyed: nothing held, mode none; a drain's rumble and effect end with it.
    void OnGameObjectDestroyed(CGameObject* object) override;

    const CParamBlockWeaponAbductionRay* GetTuning() const { return mpTuning; }
    CAbductionRayTargeting& GetTargeting() { return mTargeting; }
    // The reticule scale of the latest update; 1 before the first.
    float GetReticuleScale() const { return mfReticuleScale; }
    float GetReticuleSpinAngle() const { return mfReticuleSpinAngle; }
    const Qorv::Matrix4& GetReticuleMatrix() const { return mReticuleMatrix; }
    const Qorv::Matrix4& GetBeamMatrix() const { return mBeamMatrix; }
    Qorv::GfxObject* GetReticule(bool withTarget) const
    {
        return withTarget ? mpReticuleHasTarget : mpReticuleNoTarget;
    }
    Qorv::GfxObject* GetBeamObject() const { return mpBeamObject; }
    CEffectFireBeam& GetTetherBeam() { return mTetherBeam; }
    CEffectFireBeam& GetDrainBeam() { return mDrainBeam; }
    CEffect* GetTetherEndEffect() const { return mpTetherEndEffect; }
    CEffect* GetDrainEffect() const { return mpDrainEffect; }
    CSound* GetTetherLoopSound() const { return mpTetherLoopSound; }
    CSound* GetDrainLoopSound() const { return mpDrainLoopSound; }
    // The beam mesh's animation position of the latest update in mode none.
    float GetBeamAnimFraction() const { return mfBeamAnimFraction; }
    // What Render would draw now: the beam mesh, and which reticule (null for none).
    bool WouldDrawBeam() const;
    Qorv::GfxObject* GetReticuleToDraw() const;

protected:
    void _update(float dt) override;
    bool _canSwitchFrom() override;
    void _switchFrom() override;
    void _switchTo() override;
    void _triggerCancel() override;
    void _EMPEffectOn() override;
    bool _setWeaponParams(const CParamBlockWeapon* params) override;

private:
    CGameOidUfo* _saucer() const;
    float _heightAboveGround() const;
    Qorv::Vector3 _saucerPos() const;
    bool _isGroundInRange() const;
    void _updateTargeting(float dt);
    void _setHeld(CGameOidProp* object);
    void _updateCarry(float dt);
    void _updateHumanAbduction(float dt);
    void _updateDraining(float dt);
    void _completeAbduction();
    void _drainStop();
    void _dropTarget();
    void _finishDrainRumble();
    void _showBeams(bool tether, bool drain);
    void _playLoops(bool tether, bool drain);
    void _createLoopSounds();
    void _destroyPresentation();
    void _buildPresentation();
    void _updatePresentation(float dt, float scale);
    void _setBeamAnimFraction(float fraction);
    void _updateFireBeamEffect(CEffectFireBeam& beam, float dt);
    bool _presentationHidden() const;
    static void _showEffect(CEffect* effect, bool on);

    const CParamBlockWeaponAbductionRay* mpTuning = nullptr;
    float mfReticuleSpinAngle = 0.0f;
    Qorv::Matrix4 mReticuleMatrix = Qorv::Matrix4::IDENTITY;
    Qorv::GfxObject* mpReticuleNoTarget = nullptr;
    Qorv::GfxObject* mpReticuleHasTarget = nullptr;
    Qorv::GfxObject* mpBeamObject = nullptr;
    Qorv::Matrix4 mBeamMatrix = Qorv::Matrix4::IDENTITY;
    CEffectFireBeam mTetherBeam;
    CEffectFireBeam mDrainBeam;
    bool mbTetherBeamRegistered = false;
    bool mbDrainBeamRegistered = false;
    CEffect* mpTetherEndEffect = nullptr;
    CEffect* mpDrainEffect = nullptr;
    CAbductionRayTargeting mTargeting;
    Qorv::Vector3 mAimPoint{0.0f, 0.0f, 0.0f};
    EMode meMode = kModeNone;
    CGameOidProp* mpHeld = nullptr; // listened to while set
    CSound* mpTetherLoopSound = nullptr;
    CSound* mpDrainLoopSound = nullptr;
    bool mbActionTaken = false;
    uint32_t muPickupTime;
    const CTriggerZoneSpecialAbduction* mpSpecialZone = nullptr;
    float mfReticuleScale = 1.0f;
    float mfBeamAnimFraction = 0.0f;
};
