/*
 * Turns an owner's calls into weapon state, and a kind's decision to fire into a launched
 * projectile. Initialize stores the tuning block, from which speed, range, delay and archetype are
 * then read through the current fire row. Selection, trigger, firing and EMP state share muFlags,
 * so several steps depend on which bit is already set when a hook runs. Update keeps the target,
 * ammunition and low-ammo callback current, while _updatePosition computes the pose that the
 * muzzle and effects are placed from.
 */
#include "game/weapons/CWeapon.h"

#include <cstring>

#include "engine/core/math/MatrixMath.h"
#include "engine/core/math/QuatMath.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/render/COverrideShaders.h"
#include "framework/script/GameLua.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/state/CInventoryManager.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/state/CVibration.h"
#include "game/state/ProtoControls.h"
#include "game/props/CGameOidGQAntenna.h"
#include "game/weapons/projectiles/CMissile.h"
#include "game/weapons/CParamBlockWeapon.h"
#include "game/weapons/projectiles/CProjectileArchetype.h"
#include "game/weapons/projectiles/CSimpleProjectile.h"

CRuntimeTypeInfo CWeapon::s_ClassInfo("CWeapon");
const Qorv::Color CWeapon::sEMPColor(0, 0, 0, 255);

namespace {

// The bonus that keeps every gun full.
constexpr CInventoryManager::EUnlockable kWeaponUnlimitedAmmoBonus = static_cast<CInventoryManager::EUnlockable>(6);

// The first shot is never held back: the last one lies half the clock's range in the past.
constexpr uint32_t kWeaponLongAgoMs = 0x80000000u;

// GetTargetingParams returns a reference, so its fallback needs storage that outlives the call.
const STargetingParams kWeaponNoTargeting{};

Qorv::Vector3 weaponAdd(const Qorv::Vector3& a, const Qorv::Vector3& b)
{
    return Qorv::Vector3(a.x + b.x, a.y + b.y, a.z + b.z);
}

// The row of the mode; the base row when there is no such row.
const CParamBlockWeapon::SFireRow* weaponFireRow(const CParamBlockWeapon* params, CPlayer::EAvatarMode row)
{
    // A null row makes the speed, range and delay readers give 0 and the archetype lookup give
    // null.
    if (!params)
        return nullptr;
    const int index = row >= 0 && row < CParamBlockWeapon::kNumFireRows ? row : 0;
    return &params->maFireRows[index];
}

} // namespace

// With the clock at 5000 this stores 0x80001388, and 5000 minus that wraps to 0x80000000 ms
// elapsed, about 24.8 days. muFireDelay also starts at 0.
CWeapon::CWeapon() : muLastFireTime(CGameTimer::GetMilliseconds() + kWeaponLongAgoMs)
{}

// The owner and the attach mesh are borrowed, so they are left alone here.
CWeapon::~CWeapon()
{
    // The shader has to come off while the mesh still exists.
    if (mpMesh && (muFlags & kFlagEMPEffectOn))
        if (Qorv::GfxObject* gfx = mpMesh->GetGfxObject())
            gfx->SetEffectShader(nullptr, nullptr);
    CVisual::DestroyObject(mpPersistantEffect);
    CVisual::DestroyObject(mpEMPEffect);
    CVisual::DestroyObject(mpMesh);
}

const CRuntimeTypeInfo* CWeapon::GetClassID() const
{
    return &s_ClassInfo;
}

void* CWeapon::GetAs(const void* classInfo)
{
    // Identity is the address of the class info, not its name. A kind that should be found by its
    // own info must override this.
    return classInfo == &s_ClassInfo ? this : nullptr;
}

// ---- set-up ----

bool CWeapon::Initialize(CGameOid* owner, const CParamBlockWeapon* params, bool ignoreAmmo)
{
    mpOwner = owner;
    // The block goes first because _createMesh and _onInit read mpParams. On failure the owner and
    // block stay stored, but the ammo count and mbIgnoreAmmo keep their earlier values.
    if (!_setWeaponParams(params) || !_createMesh())
        return false;
    mbIgnoreAmmo = ignoreAmmo;
    _onInit();
    return true;
}

const void* CWeapon::_blockAs(const CParamBlockWeapon* params, const void* classInfo)
{
    return params ? const_cast<CParamBlockWeapon*>(params)->GetAs(classInfo) : nullptr;
}

bool CWeapon::_setWeaponParams(const CParamBlockWeapon* params)
{
    // Only the pointer is kept, so the block must outlive the weapon or its next initialisation.
    mpParams = params;
    // A second initialisation replaces the effect rather than leaking it.
    CVisual::DestroyObject(mpPersistantEffect);
    // Cleared at once, since the new block may name no effect and the old pointer would dangle.
    mpPersistantEffect = nullptr;
    if (params)
        if (auto* archetype = ObjectReferenceAs<CVisualArchetype>(params->mpPersistantEffectArch))
            mpPersistantEffect = archetype->MakeVisual();
    return true;
}

bool CWeapon::_createMesh()
{
    CVisual::DestroyObject(mpMesh);
    mpMesh = nullptr;
    auto* archetype = mpParams ? ObjectReferenceAs<CVisualArchetype>(mpParams->mpWeaponMeshArchetype) : nullptr;
    // Having no mesh archetype is valid and succeeds with mpMesh null, which is why later code
    // tests mpMesh before using it.
    if (!archetype)
        return true;
    CVisual* visual = archetype->MakeVisual();
    mpMesh = visual ? static_cast<CMesh*>(visual->GetAs(&CMesh::s_ClassInfo)) : nullptr;
    if (visual && !mpMesh)
        CVisual::DestroyObject(visual); // the archetype makes no mesh
    return mpMesh != nullptr;
}

void CWeapon::_onInit()
{
    // The call is virtual, so a kind's own maximum sets the starting count. Initialising again
    // refills the weapon.
    muAmmoCount = _getMaxAmmo();
}

bool CWeapon::AttachToBone(CMesh* mesh, int bone, const Qorv::Vector3& offset, const Qorv::Vector3& rotation)
{
    mpAttachMesh = mesh;
    // A null mesh also gives -1 and ends the attachment: _updatePosition then falls back to the
    // owner.
    miAttachBoneIndex = mesh ? mesh->GetBoneIndex(bone) : -1;
    Qorv::Matrix4 turn;
    // Each later matrix enters as the left operand, so the result is X * Y * Z * translation and
    // the factor added last acts first. The products write over their own right operand, so
    // MatrixMult must allow that.
    Qorv::MatrixTranslate(mAttachMatrix, offset);
    Qorv::MatrixRotateZ(turn, rotation.z);
    Qorv::MatrixMult(mAttachMatrix, turn, mAttachMatrix);
    Qorv::MatrixRotateY(turn, rotation.y);
    Qorv::MatrixMult(mAttachMatrix, turn, mAttachMatrix);
    Qorv::MatrixRotateX(turn, rotation.x);
    Qorv::MatrixMult(mAttachMatrix, turn, mAttachMatrix);
    return miAttachBoneIndex != -1;
}

void CWeapon::SetOffset(const Qorv::Vector3& offset)
{
    mOffset = offset;
    // The flag only records whether the offset is non-zero; _updatePosition adds mOffset without
    // testing it. While a bone is followed, mAttachMatrix supplies the offset and mOffset is not
    // used.
    if (offset.x * offset.x + offset.y * offset.y + offset.z * offset.z != 0.0f)
        muFlags |= kFlagOffsetInUse;
    else
        muFlags &= ~kFlagOffsetInUse;
}

void CWeapon::SetAttackingAvatar(CPlayer::EAvatarMode mode)
{
    // The block has rows for the three avatars only.
    if (mode >= 0 && mode < CParamBlockWeapon::kNumFireRows)
        meRow = mode;
}

void CWeapon::SetEmptyRatioCallback(const char* function, float threshold)
{
    std::memset(macEmptyRatioCallback, 0, sizeof(macEmptyRatioCallback));
    if (function)
        std::strncpy(macEmptyRatioCallback, function, kCallbackNameSize);
    // strncpy writes no terminator when the name fills the buffer. A 40-character name is
    // therefore cut to its first 31.
    macEmptyRatioCallback[kCallbackNameSize - 1] = '\0';
    mfEmptyRatioThreshold = threshold;
    // Setting a callback arms it afresh, even if the same one had already fired.
    mbEmptyRatioCallbackFired = false;
}

// ---- per tick ----

void CWeapon::Update(float dt, CGameOid* target)
{
    // A handle is kept instead of the pointer because the target may be gone by the time a shot
    // asks for it.
    muTargetHandle = target ? target->GetHandle() : 0;
    // The kind runs before the level is worked out, so a shot fired here raises it to 1 in this
    // same tick.
    _update(dt);

    if (muFlags & kFlagFiring)
        mfFiringLevel = 1.0f;
    else if (mfFiringLevel > 0.0f)
    {
        // Once firing stops, the level fades from 1 to 0 over one unit of dt: with dt 0.25 it
        // takes four updates.
        mfFiringLevel -= dt;
        if (mfFiringLevel < 0.0f)
            mfFiringLevel = 0.0f;
    }

    // Refilled before the ratio is read, so the bonus also keeps the low-ammo callback quiet.
    if (_isUnlimitedAmmoSelected())
        muAmmoCount = _getMaxAmmo();

    if (!IsAmmoUsingWeapon())
        return;
    if (!mbEmptyRatioCallbackFired)
    {
        // With a maximum of 20 and a threshold of 0.75, the callback fires when 5 rounds are left
        // (1 - 5/20). It stays latched until 6 or more are back.
        if (macEmptyRatioCallback[0] != '\0' && mfEmptyRatioThreshold >= 0.0f &&
            GetEmptyRatio() >= mfEmptyRatioThreshold)
        {
            GameLua::CallFunction(macEmptyRatioCallback, nullptr, false);
            mbEmptyRatioCallbackFired = true;
        }
    }
    else if (GetEmptyRatio() < mfEmptyRatioThreshold)
        mbEmptyRatioCallbackFired = false; // refilled: the callback may fire again
}

void CWeapon::_updatePosition()
{
    // The pose comes from the attach mesh itself, its bone or the owner, in that order of
    // preference. With neither mesh nor owner the last pose stands.
    if (mpAttachMesh && miAttachBoneIndex == -1)
    {
        Qorv::Vector3 at;
        mpAttachMesh->GetProvidedPos(at);
        mPosition = weaponAdd(at, mOffset); // the offset is not turned with the mesh
        mpAttachMesh->GetProvidedRot(mRotation);
    }
    else if (mpAttachMesh)
    {
        Qorv::Matrix4 bone;
        mpAttachMesh->GetBoneMatrix(miAttachBoneIndex, bone);
        Qorv::Matrix4 world;
        // The attachment acts in bone space first, then the bone carries it on.
        Qorv::MatrixMult(world, mAttachMatrix, bone);
        Qorv::Vector3 scale;
        // The bone's scale is split off and dropped; only position and rotation are kept.
        Qorv::MatrixBreakdown(mPosition, scale, mRotation, world);
    }
    else if (mpOwner)
    {
        // The rotation is read first because it turns the offset below.
        mpOwner->GetProvidedRot(mRotation);
        Qorv::Vector3 at;
        mpOwner->GetProvidedPos(at);
        Qorv::Vector3 turned;
        Qorv::QuatRotateVector(turned, mRotation, mOffset);
        mPosition = weaponAdd(at, turned);
    }

    if (mpMesh)
        mpMesh->SetPosRot(mPosition, mRotation);
    // Just one of the two effects follows the weapon: the EMP effect takes the persistent one's
    // place while the EMP look is on.
    if (!(muFlags & kFlagEMPEffectOn))
    {
        if (mpPersistantEffect && mpPersistantEffect->IsEnabled())
            _placePersistantEffect(mpPersistantEffect);
    }
    else if (mpEMPEffect)
        _placePersistantEffect(mpEMPEffect);
}

void CWeapon::_placePersistantEffect(CVisual* effect)
{
    Qorv::Vector3 at;
    // The position comes from a virtual call, so a kind can move its effect. It is derived from
    // mPosition and mRotation, which must already be up to date.
    _getPersistantEffectPos(at);
    effect->SetControlPosRot(at, mRotation);
}

void CWeapon::_getPositionFromOffset(Qorv::Vector3& out, const Qorv::Vector3& offset) const
{
    Qorv::Vector3 turned;
    Qorv::QuatRotateVector(turned, mRotation, offset);
    out = weaponAdd(mPosition, turned);
}

void CWeapon::_getPersistantEffectPos(Qorv::Vector3& out)
{
    _getPositionFromOffset(out, mpParams ? mpParams->mPersistantEffectOffset : Qorv::Vector3::ZERO);
}

void CWeapon::GetProjectileStartPos(Qorv::Vector3& out)
{
    _getPositionFromOffset(out, mpParams ? mpParams->mMuzzleOffset : Qorv::Vector3::ZERO);
}

// ---- trigger and selection ----

void CWeapon::TriggerPress()
{
    if (muFlags & kFlagTriggerHeld)
        return;
    // Set before the hook, so the kind sees the trigger as held while it handles the press.
    muFlags |= kFlagTriggerHeld;
    _triggerPress();
}

void CWeapon::TriggerRelease()
{
    if (!(muFlags & kFlagTriggerHeld))
        return;
    muFlags &= ~kFlagTriggerHeld;
    _triggerRelease();
}

void CWeapon::TriggerCancel()
{
    if (!(muFlags & kFlagTriggerHeld))
        return;
    // Cleared before the hook. Unless a kind overrides _triggerCancel, a cancel acts exactly as a
    // release.
    muFlags &= ~kFlagTriggerHeld;
    _triggerCancel();
}

void CWeapon::_triggerRelease()
{
    mbOutOfAmmoFeedbackGiven = false; // the next press may click again
}

void CWeapon::SwitchTo(bool emp)
{
    if (muFlags & kFlagSelected)
        return;
    // Must come before SetEMPEffect, which ignores a weapon that is not selected.
    muFlags |= kFlagSelected;
    muFlags &= ~(kFlagTriggerHeld | kFlagFiring);
    // Done before _switchTo, which leaves the persistent effect off when it finds the EMP flag
    // set.
    if (emp)
        SetEMPEffect(true);
    _switchTo();
    // Moves the mesh and effect to the current pose now, without waiting for the owner's next
    // UpdatePosition.
    _updatePosition();
}

bool CWeapon::SwitchFrom(bool force)
{
    if (!(muFlags & kFlagSelected))
        return true;
    if (!_canSwitchFrom() && !force)
        return false;
    // Needs the selected flag still set. Turning EMP off enables the persistent effect again, and
    // _switchFrom then disables it, so this order matters.
    if (muFlags & kFlagEMPEffectOn)
        SetEMPEffect(false);
    _switchFrom();
    muFlags &= ~kFlagSelected;
    return true;
}

void CWeapon::_switchTo()
{
    if (mpPersistantEffect && !(muFlags & kFlagEMPEffectOn))
    {
        if (mpPersistantEffect->IsEnabled())
            _placePersistantEffect(mpPersistantEffect);
        mpPersistantEffect->Enable();
    }
    if (mpMesh)
        mpMesh->Enable();
}

void CWeapon::_switchFrom()
{
    if (muFlags & kFlagTriggerHeld)
    {
        // The flag goes first, so a later TriggerRelease finds nothing held and the kind is not
        // told twice.
        muFlags &= ~kFlagTriggerHeld;
        _triggerCancel();
    }
    if (mpPersistantEffect)
        mpPersistantEffect->Disable();
    if (mpMesh)
        mpMesh->Disable();
    // Cleared last because the cancel hook may itself fire and set the flag.
    muFlags &= ~kFlagFiring;
}

// ---- EMP ----

void CWeapon::SetEMPEffect(bool on)
{
    if (!(muFlags & kFlagSelected) || on == ((muFlags & kFlagEMPEffectOn) != 0))
        return;
    if (on)
    {
        _EMPEffectOn();
        // Changed only after the hook, so both hooks still see the old state of the flag.
        muFlags |= kFlagEMPEffectOn;
    }
    else
    {
        _EMPEffectOff();
        muFlags &= ~kFlagEMPEffectOn;
    }
}

void CWeapon::_EMPEffectOn()
{
    if (mpPersistantEffect)
        mpPersistantEffect->Disable();
    // Made on first use, then kept until _EMPEffectOff lets it go.
    if (!mpEMPEffect && mpParams)
        if (auto* archetype = ObjectReferenceAs<CVisualArchetype>(mpParams->mpPersistantEMPEffectArch))
            mpEMPEffect = archetype->MakeVisual();
    if (mpEMPEffect)
    {
        _placePersistantEffect(mpEMPEffect);
        mpEMPEffect->Enable();
    }
    // The mesh keeps a pointer to the colour, so it has to be a static and not a local.
    if (Qorv::GfxObject* gfx = mpMesh ? mpMesh->GetGfxObject() : nullptr)
        gfx->SetEffectShader(&CUVAnimOverrideShader::GetInstance(), const_cast<Qorv::Color*>(&sEMPColor));
}

void CWeapon::_EMPEffectOff()
{
    if (mpPersistantEffect && (muFlags & kFlagSelected))
        mpPersistantEffect->Enable();
    if (mpEMPEffect)
    {
        // An effect ends the natural way and frees itself; any other visual goes now.
        if (auto* effect = static_cast<CEffect*>(mpEMPEffect->GetAs(&CEffect::s_ClassInfo)))
            effect->Kill();
        else
            CVisual::DestroyObject(mpEMPEffect);
        // Dropped in both cases, so the next EMP builds a new effect and never touches one that is
        // ending.
        mpEMPEffect = nullptr;
    }
    if (Qorv::GfxObject* gfx = mpMesh ? mpMesh->GetGfxObject() : nullptr)
        gfx->SetEffectShader(nullptr, nullptr);
}

// ---- ammunition ----

uint32_t CWeapon::_getMaxAmmo()
{
    return mpParams ? static_cast<uint32_t>(mpParams->miMaxAmmo) : 0u;
}

uint32_t CWeapon::GetAmmoCount()
{
    return mpParams && mpParams->mbInfiniteAmmo ? _getMaxAmmo() : muAmmoCount;
}

float CWeapon::GetEmptyRatio()
{
    const uint32_t maximum = _getMaxAmmo();
    // The zero test also prevents a division by zero below.
    if ((mpParams && mpParams->mbInfiniteAmmo) || maximum == 0)
        return 0.0f;
    return 1.0f - static_cast<float>(muAmmoCount) / static_cast<float>(maximum);
}

void CWeapon::GiveAmmo(uint32_t amount)
{
    const uint32_t maximum = _getMaxAmmo();
    // Added without wrapping: a huge gift fills the weapon rather than emptying it.
    const uint64_t sum = static_cast<uint64_t>(muAmmoCount) + amount;
    // With 40 of 50 rounds and a gift of 4294967295, a 32-bit sum would wrap to 39; the 64-bit one
    // is cut to 50.
    muAmmoCount = sum > maximum ? maximum : static_cast<uint32_t>(sum);
}

bool CWeapon::_isUnlimitedAmmoSelected() const
{
    return CInventoryManager::Instance()->IsUnlockableSelected(kWeaponUnlimitedAmmoBonus);
}

bool CWeapon::_isOutOfAmmo()
{
    // mbIgnoreAmmo plays no part here; _canFireProjectile tests it before asking.
    return muAmmoCount == 0 && !(mpParams && mpParams->mbInfiniteAmmo) && !_isUnlimitedAmmoSelected();
}

void CWeapon::_useAmmo()
{
    if (mbIgnoreAmmo || (mpParams && mpParams->mbInfiniteAmmo) || _isUnlimitedAmmoSelected())
        return;
    if (muAmmoCount > 0)
        --muAmmoCount;
}

// ---- firing ----

uint32_t CWeapon::SecondsToMs(float seconds)
{
    const float ms = seconds * 1000.0f;
    if (!(ms > 0.0f))
        return 0; // negative or NaN
    // This is 2^32, which a float holds exactly. Converting a value that large to uint32_t would
    // be undefined behaviour.
    if (ms >= 4294967296.0f)
        return 0xFFFFFFFFu;
    // Fractions are cut off: 0.25 s gives 250, while 0.0005 s gives 0 and so no delay.
    return static_cast<uint32_t>(ms);
}

bool CWeapon::_canFireProjectile()
{
    // The unsigned difference survives a clock wrap: last shot at 4294967000, now 200, gives 496
    // ms. A delay of 500 still refuses, one of 400 allows.
    if (CGameTimer::GetMilliseconds() - muLastFireTime < muFireDelay)
        return false;
    if (mbIgnoreAmmo)
        return true;
    return !_isOutOfAmmo();
}

bool CWeapon::_fireProjectile()
{
    if (!_canFireProjectile())
    {
        _handleCanNotFireProjectile();
        return false;
    }
    // The delay that holds back the next shot is the one in force now.
    muFireDelay = SecondsToMs(_getFireDelay());
    // Time and ammunition are charged before anything is made, so a row without an archetype
    // cannot be retried every tick for free.
    muLastFireTime = CGameTimer::GetMilliseconds();
    _useAmmo();
    muFlags |= kFlagFiring;

    CSimpleProjectileArchetype* archetype = _getProjectileArchetype();
    CGameObject* made = archetype ? archetype->MakeObject() : nullptr;
    if (!made)
        return false;
    auto* projectile = static_cast<CSimpleProjectile*>(made->GetAs(&CSimpleProjectile::s_ClassInfo));
    if (!projectile)
    {
        CGameObject::DestroyObject(made);
        return false;
    }

    Qorv::Vector3 aim;
    _calcProjectileAimVector(aim);
    Qorv::Vector3 start;
    GetProjectileStartPos(start);
    CParamBlockSimpleProjectileFX* fx = _getProjectileEffectsParams();
    const float speed = GetProjectileSpeed();
    const float range = GetMaxWeaponRange();
    // Initialised before the target and the kind's own set-up, which both work on a projectile
    // that already has its start, aim and speed.
    projectile->Initialize(start, aim, range, speed, mpOwner, fx);
    if (auto* missile = static_cast<CMissile*>(projectile->GetAs(&CMissile::s_ClassInfo)))
        missile->SetTarget(_getTarget());
    _initProjectile(projectile);
    _doFireEffects(start);
    if (mpParams)
        _playVibration(mpParams->mpFireProjectileVib);
    // Owned by the framework until the level goes, in case the frame never ends.
    CGameObject::ManageObject(projectile);
    // Enabled last, when target, kind set-up and ownership are all in place.
    projectile->Enable();
    return true;
}

void CWeapon::_handleCanNotFireProjectile()
{
    if (!_isOutOfAmmo() || mbOutOfAmmoFeedbackGiven)
        return;
    // An empty weapon stays silent until the last shot's delay has run out, so the click does not
    // overlap that shot.
    if (CGameTimer::GetMilliseconds() - muLastFireTime < muFireDelay)
        return;
    _doOutOfAmmoEffects();
}

void CWeapon::_doOutOfAmmoEffects()
{
    if (mpParams)
    {
        _playVibration(mpParams->mpNoAmmoVib);
        if (auto* sound = ObjectReferenceAs<CSoundArchetype>(mpParams->mpOutOfAmmoSound))
            SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
    }
    // Latched until _triggerRelease clears it, so a held trigger clicks once and not every tick.
    mbOutOfAmmoFeedbackGiven = true;
}

void CWeapon::_doFireEffects(const Qorv::Vector3& pos)
{
    if (!mpParams)
        return;
    DoFireEffects(ObjectReferenceAs<CSoundArchetype>(mpParams->mpFireSound),
                  ObjectReferenceAs<CEffectArchetype>(mpParams->mpMuzzleFlashEffect), pos);
}

void CWeapon::DoFireEffects(CSoundArchetype* sound, CEffectArchetype* effect, const Qorv::Vector3& pos)
{
    if (sound)
        SoundManager::PlayFireAndForget(sound, pos, 1.0f);
    if (!effect)
        return;
    CVisual* visual = effect->MakeVisual();
    // No pointer is kept: an effect is left to run by itself, and a visual of another class is
    // destroyed at once.
    if (auto* made = CEffect::FromVisual(visual))
    {
        made->SetPos(pos);
        made->Enable();
        made->SetFireAndForget(true);
    }
    else if (visual)
        CVisual::DestroyObject(visual);
}

void CWeapon::_playVibration(void* vibration) const
{
    const CVibration* rumble = ObjectReferenceAs<CVibration>(vibration);
    // Weapons whose owner has no player, such as an AI actor's, get -1 and no rumble.
    const int player = GetOwnerPlayerId();
    if (rumble && player != -1)
        ProtoControls::PlayVibration(player, *rumble);
}

// ---- readers ----

CGameOid* CWeapon::_getTarget() const
{
    CGameObject* object = CGameObject::FromHandle(muTargetHandle);
    // The class is checked as well, since a handle resolves to a general game object.
    return object ? static_cast<CGameOid*>(object->GetAs(&CGameOid::s_ClassInfo)) : nullptr;
}

bool CWeapon::IsGameOidValidTarget(CGameOid* object)
{
    // A null object counts as valid; only antennas are refused.
    return !(object && object->GetAs(&CGameOidGQAntenna::s_ClassInfo));
}

bool CWeapon::WeaponWantsAutolock()
{
    return mpParams && mpParams->mbAutolocksTarget;
}

const STargetingParams& CWeapon::GetTargetingParams() const
{
    return mpParams ? mpParams->mTargetingParams : kWeaponNoTargeting;
}

int CWeapon::GetOwnerPlayerId() const
{
    auto* avatar = mpOwner ? static_cast<CGameOidAvatar*>(mpOwner->GetAs(&CGameOidAvatar::s_ClassInfo)) : nullptr;
    return avatar && avatar->GetPlayer() ? avatar->GetPlayerId() : -1;
}

float CWeapon::GetBaseProjectileSpeed() const
{
    const CParamBlockWeapon::SFireRow* row = weaponFireRow(mpParams, meRow);
    return row ? row->mfProjectileSpeed : 0.0f;
}

float CWeapon::GetMaxProjectileSpeed() const
{
    const CParamBlockWeapon::SFireRow* row = weaponFireRow(mpParams, meRow);
    return row ? row->mfMaxProjectileSpeed : 0.0f;
}

float CWeapon::GetMaxWeaponRange() const
{
    const CParamBlockWeapon::SFireRow* row = weaponFireRow(mpParams, meRow);
    return row ? row->mfRange : 0.0f;
}

float CWeapon::_getFireDelay() const
{
    const CParamBlockWeapon::SFireRow* row = weaponFireRow(mpParams, meRow);
    return row ? row->mfFireDelay : 0.0f;
}

CSimpleProjectileArchetype* CWeapon::_getProjectileArchetype() const
{
    const CParamBlockWeapon::SFireRow* row = weaponFireRow(mpParams, meRow);
    if (!row)
        return nullptr;
    // Only the archetype falls back. If row 2 names none, row 0's projectile is fired with row 2's
    // speed, range and delay.
    if (auto* archetype = ObjectReferenceAs<CSimpleProjectileArchetype>(row->mpProjectileArchetype))
        return archetype;
    return ObjectReferenceAs<CSimpleProjectileArchetype>(mpParams->maFireRows[0].mpProjectileArchetype);
}

bool CWeapon::IsProjectileUsingGravity() const
{
    const CSimpleProjectileArchetype* archetype = _getProjectileArchetype();
    return archetype && archetype->IsProjectileUsingGravity();
}

CParamBlockSimpleProjectileFX* CWeapon::_getProjectileEffectsParams()
{
    const CParamBlockWeapon::SFireRow* row = weaponFireRow(mpParams, meRow);
    if (!row)
        return nullptr;
    // Looked up apart from the archetype, so a row can supply its own projectile and still use row
    // 0's effects.
    if (auto* fx = ObjectReferenceAs<CParamBlockSimpleProjectileFX>(row->mpProjectileEffectsParams))
        return fx;
    return ObjectReferenceAs<CParamBlockSimpleProjectileFX>(mpParams->maFireRows[0].mpProjectileEffectsParams);
}
