#pragma once
// The base of every weapon. A weapon is no game object: its owner (an avatar
// or an AI actor) constructs the kind it needs, initialises it with its tuning
// block and drives it every tick (Update, UpdatePosition, SetAimDirection, the
// trigger edges, SwitchTo/SwitchFrom). The base keeps what every kind shares:
// the trigger state, the fire-delay clock (game-timer milliseconds, unsigned
// differences), the ammunition and its exemptions, firing one projectile from
// the current fire row's archetype, the weapon mesh and its attachment to an
// owner bone, a persistent effect that follows the weapon, the EMP look,
// out-of-ammo feedback and a script callback when the weapon runs low. Kinds
// decide what fires: a press, a release or a held trigger calls
// _fireProjectile. The weapon owns its mesh and effects. Main thread only.
#include <cstdint>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/Color.h"
#include "game/state/CPlayer.h"
#include "game/actors/CGameOid.h"

class CEffectArchetype;
class CMesh;
class CParamBlockSimpleProjectileFX;
class CParamBlockWeapon;
class CRuntimeTypeInfo;
class CSimpleProjectile;
class CSimpleProjectileArchetype;
class CSoundArchetype;
class CVisual;
struct STargetingParams;

class CWeapon
{
public:
    QORV_TOKEN_NEW(&Qorv::Memory::DefaultToken)

    enum : uint32_t
    {
        kFlagTriggerHeld = 0x1,
        kFlagFiring = 0x2,
        kFlagOffsetInUse = 0x4,
        kFlagEMPEffectOn = 0x8,
        kFlagSelected = 0x10,
    };

    static constexpr unsigned int kCallbackNameSize = 32;

    CWeapon();
    CWeapon(const CWeapon&) = delete;
    CWeapon& operator=(const CWeapon&) = delete;

    // ---- virtual operations, in slot order ----
    virtual const CRuntimeTypeInfo* GetClassID() const;
    // Destroys the mesh and the effects (the EMP look taken off the mesh first).
    virtual ~CWeapon();
    virtual void* GetAs(const void* classInfo);
    virtual void PersistantUpdate(float) {}
    virtual void Render() {}
    virtual float CalculateAimPitch(float) { return 0.0f; }
    // The muzzle: the position plus the rotated "Muzzle Offset".
    virtual void GetProjectileStartPos(Qorv::Vector3& out);
    virtual ETargetPointType GetTargetPointType() { return static_cast<ETargetPointType>(0); }
    virtual bool IsRequestingFaceTarget() { return false; }
    virtual bool IsPointerAutoAimEnabled() { return true; }
    virtual float GetChargePercentage() { return 0.0f; }
    // The maximum while "Infinite Ammo" is set.
    virtual uint32_t GetAmmoCount();
    // 1 - count / maximum; 0 with "Infinite Ammo" or a maximum of 0.
    virtual float GetEmptyRatio();
    // Clamped to the maximum.
    virtual void GiveAmmo(uint32_t amount);
    uint32_t GetMaxAmmo() { return _getMaxAmmo(); }
    virtual bool IsAmmoUsingWeapon() { return mbAmmoUsing; }
    // False for the mech's antennas.
    virtual bool IsGameOidValidTarget(CGameOid* object);
    virtual bool NeedsToReload() { return false; }
    virtual void Reload() {}
    // The fire row: 0 on foot (the base row), 1 saucer, 2 mech; other modes are ignored.
    virtual void SetAttackingAvatar(CPlayer::EAvatarMode mode);
    virtual bool WeaponWantsAutolock();
    virtual float GetProjectileSpeed() { return GetBaseProjectileSpeed(); }

    // ---- driven by the owner ----
    // False when the block's mesh archetype makes no mesh; the owner passes ignoreAmmo false.
    bool Initialize(CGameOid* owner, const CParamBlockWeapon* params, bool ignoreAmmo);
    // target: what the owner is aiming at now, or null.
    void Update(float dt, CGameOid* target);
    void UpdatePosition() { _updatePosition(); }
    // Kept as given (not normalised).
    void SetAimDirection(const Qorv::Vector3& aim) { mAimDirection = aim; }
    // Each edge reaches the kind once.
    void TriggerPress();
    void TriggerRelease();
    void TriggerCancel();
    void SwitchTo(bool emp);
    // False when the kind refuses and force is false.
    bool SwitchFrom(bool force);
    // Only while selected, only on a change.
    void SetEMPEffect(bool on);
    // Follows the bone of the mesh; rotation in radians, applied X, then Y, then Z.
    // False when the mesh lacks the bone: the weapon then follows the mesh itself.
    bool AttachToBone(CMesh* mesh, int bone, const Qorv::Vector3& offset, const Qorv::Vector3& rotation);
    void SetOffset(const Qorv::Vector3& offset);
    // Script callback when GetEmptyRatio reaches threshold (-1: none); re-armed once the ratio is below it again.
    void SetEmptyRatioCallback(const char* function, float threshold);
    void ClearEmptyRatioCallback() { SetEmptyRatioCallback("", -1.0f); }

    bool IsWeaponFiring() const { return (muFlags & kFlagFiring) != 0; }
    bool IsSelected() const { return (muFlags & kFlagSelected) != 0; }
    bool IsTriggerHeld() const { return (muFlags & kFlagTriggerHeld) != 0; }
    bool IsEMPEffectOn() const { return (muFlags & kFlagEMPEffectOn) != 0; }
    uint32_t GetWeaponFlags() const { return muFlags; }
    const Qorv::Vector3& GetPos() const { return mPosition; }
    const Qorv::Quat& GetRot() const { return mRotation; }
    const Qorv::Vector3& GetAimDirection() const { return mAimDirection; }
    float GetFiringLevel() const { return mfFiringLevel; }
    const STargetingParams& GetTargetingParams() const;
    const CParamBlockWeapon* GetParams() const { return mpParams; }
    CGameOid* GetOwner() const { return mpOwner; }
    CMesh* GetMesh() const { return mpMesh; }
    CMesh* GetAttachMesh() const { return mpAttachMesh; } // the mesh whose bone it follows, if any
    CVisual* GetPersistantEffect() const { return mpPersistantEffect; }
    CVisual* GetEMPEffect() const { return mpEMPEffect; }
    uint32_t GetLastFireTime() const { return muLastFireTime; }
    uint32_t GetFireDelayMs() const { return muFireDelay; }
    const char* GetEmptyRatioCallbackName() const { return macEmptyRatioCallback; }
    float GetEmptyRatioThreshold() const { return mfEmptyRatioThreshold; }
    bool HasEmptyRatioCallbackFired() const { return mbEmptyRatioCallbackFired; }

    // The current fire row's values; neutral before Initialize.
    float GetBaseProjectileSpeed() const;
    float GetMaxProjectileSpeed() const;
    float GetMaxWeaponRange() const;
    bool IsProjectileUsingGravity() const;
    // The owner's player, or -1 when the owner is no avatar with a player.
    int GetOwnerPlayerId() const;

    // A positioned fire-and-forget sound and a fire-and-forget effect at pos; either may be null.
    static void DoFireEffects(CSoundArchetype* sound, CEffectArchetype* effect, const Qorv::Vector3& pos);
    // Seconds from level data as whole milliseconds: a negative or NaN span is 0, a huge one saturates.
    static uint32_t SecondsToMs(float seconds);

    static CRuntimeTypeInfo s_ClassInfo;

protected:
    virtual void _update(float) {}
    // The count becomes the maximum.
    virtual void _onInit();
    virtual bool _canSwitchFrom() { return true; }
    virtual void _switchFrom();
    virtual void _switchTo();
    virtual void _triggerPress() {}
    virtual void _triggerRelease();
    virtual void _triggerCancel() { _triggerRelease(); }
    virtual void _EMPEffectOn();
    virtual void _EMPEffectOff();
    // The row's, else the base row's.
    virtual CParamBlockSimpleProjectileFX* _getProjectileEffectsParams();
    virtual uint32_t _getMaxAmmo();
    virtual bool _setWeaponParams(const CParamBlockWeapon* params);
    // The weapon block as a kind's own tuning class; null for a block of another class.
    template <class TTuning>
    static const TTuning* _tuningAs(const CParamBlockWeapon* params)
    {
        return static_cast<const TTuning*>(_blockAs(params, &TTuning::s_ClassInfo));
    }
    static const void* _blockAs(const CParamBlockWeapon* params, const void* classInfo);
    virtual void _getPersistantEffectPos(Qorv::Vector3& out);
    virtual void _doFireEffects(const Qorv::Vector3& pos);
    // False when the rule refuses (with out-of-ammo feedback) or the archetype makes
    // nothing; the shot is counted and timed in the latter case all the same.
    virtual bool _fireProjectile();
    virtual void _handleCanNotFireProjectile();
    virtual bool _canFireProjectile();
    virtual bool _isOutOfAmmo();
    virtual void _initProjectile(CSimpleProjectile*) {}
    virtual void _calcProjectileAimVector(Qorv::Vector3& out) { out = mAimDirection; }
    virtual void _useAmmo();

    bool _createMesh();
    void _updatePosition();
    void _getPositionFromOffset(Qorv::Vector3& out, const Qorv::Vector3& offset) const;
    // The current row's "Fire Delay" in seconds.
    float _getFireDelay() const;
    // The rumble and the click without the checks; marks the feedback given.
    void _doOutOfAmmoEffects();
    // The current row's archetype, else the base row's; null for none.
    CSimpleProjectileArchetype* _getProjectileArchetype() const;
    bool _isUnlimitedAmmoSelected() const;
    CGameOid* _getTarget() const;
    void _playVibration(void* vibration) const;
    void _placePersistantEffect(CVisual* effect);

    const CParamBlockWeapon* mpParams = nullptr;
    uint32_t muFlags = 0;
    bool mbAmmoUsing = false; // set by the kinds' constructors
    uint32_t muAmmoCount = 1;
    uint32_t muLastFireTime;
    uint32_t muFireDelay = 0; // ms, written at each shot
    Qorv::Vector3 mAimDirection{1.0f, 0.0f, 0.0f};
    Qorv::Vector3 mPosition{0.0f, 0.0f, 0.0f};
    Qorv::Quat mRotation;
    CVisual* mpPersistantEffect = nullptr;
    CVisual* mpEMPEffect = nullptr;
    CMesh* mpMesh = nullptr;
    uint32_t muTargetHandle = 0; // the latest Update's target, checked when used
    CGameOid* mpOwner = nullptr;
    CMesh* mpAttachMesh = nullptr;
    int miAttachBoneIndex = -1;
    Qorv::Vector3 mOffset{0.0f, 0.0f, 0.0f};
    Qorv::Matrix4 mAttachMatrix = Qorv::Matrix4::IDENTITY;
    float mfFiringLevel = 0.0f;
    CPlayer::EAvatarMode meRow = CPlayer::kAvatarModeZeth;
    bool mbIgnoreAmmo = false;
    char macEmptyRatioCallback[kCallbackNameSize] = {};
    float mfEmptyRatioThreshold = -1.0f;
    bool mbEmptyRatioCallbackFired = false;
    bool mbOutOfAmmoFeedbackGiven = false;

    // Opaque black: the mesh's look under EMP (the shader reads it while drawing).
    static const Qorv::Color sEMPColor;
};
