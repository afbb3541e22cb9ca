/*
 * Runs a prop from spawn to despawn: model, rigid body, ground probes, fade, health and contacts.
 * ChangeState is the hub: a state selects a motion scheme, the scheme selects a physics body
 * state, and that switches the prop manager phases doing the work of each frame. A self-moving
 * prop passes mProposedPosition through the movement, ground and collision steps, and only the
 * last commits it to mPosition; a simulated prop copies its position from the rigid body. The
 * parameter block and archetype must be set before initialisation, which must precede enabling.
 */
#include "game/props/CGameOidProp.h"

#include <cmath>
#include <strings.h>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionFilter.h"
#include "engine/collision/GroundFindPhantom.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "framework/anim/CAnimObject.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CObjectArchetype.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/physics/CSpacialManager.h"
#include "framework/sound/CAmbientSound.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/state/GameRandom.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CTextureSelector.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/actors/CGameOidAvatar.h"
#include "game/props/CInteractable.h"
#include "game/props/CParamBlockProp.h"
#include "game/props/CPropArchetype.h"
#include "game/props/CShield.h"
#include "game/props/PropManager.h"
#include "game/state/CParamBlockWorld.h"
#include "platform/Log.h"

QORV_DEFINE_RUNTIME_CLASS(CGameOidProp)

CSoundArchetype* CGameOidProp::spTransmogrifyLoopingSoundArchetype = nullptr;
// Held in seconds. _onInit converts it to milliseconds for each prop, so a new value reaches only
// props initialised afterwards.
float CGameOidProp::sfTransmogrifyDespawnTime = 0.0f;
CGameOidProp::ScareHook CGameOidProp::spScareHook = nullptr;
// Counts the open requests to suppress the fade instead of storing a flag, so that requests may
// nest.
uint32_t CGameOidProp::suBlockFadeInOnSpawn = 0;

namespace {

// The transmogrify sound and despawn time come with the level's world block.
void propTakeWorldParams(const CParamBlockWorld::SApplied& applied)
{
    CGameOidProp::SetTransmogrifyLoopingSound(applied.mpTransmogLoopingSound);
    CGameOidProp::SetTransmogrifyDespawnTime(applied.mfTransmogDespawnTime);
}
// The constant exists only so that its initialiser registers the hook during static
// initialisation; nothing reads it.
[[maybe_unused]] const bool sbPropWorldParamsHook = CParamBlockWorld::AddAppliedHook(&propTakeWorldParams);

} // namespace

// Indexed by miState. The three tables must keep the order of the state enum and be extended
// together: the dispatchers check the range but not the entry, so a slot left out would be called
// as a null member pointer.
const CGameOidProp::TickHandler CGameOidProp::sStateHandlers[kStateCount] = {
    &CGameOidProp::OnIdle,          &CGameOidProp::OnThrown,  &CGameOidProp::OnThrownRemote, &CGameOidProp::OnPKHover,
    &CGameOidProp::OnPKHoverRemote, &CGameOidProp::OnCarried, &CGameOidProp::OnDead,         &CGameOidProp::OnFadeOut,
};
// These run after miState, the time in state and the motion scheme have taken their new values.
const CGameOidProp::TransitionHandler CGameOidProp::sEnteringStateHandlers[kStateCount] = {
    &CGameOidProp::OnIdleEnter,    &CGameOidProp::OnThrownEnter,        &CGameOidProp::OnThrownRemoteEnter,
    &CGameOidProp::OnPKHoverEnter, &CGameOidProp::OnPKHoverRemoteEnter, &CGameOidProp::OnCarriedEnter,
    &CGameOidProp::OnDeadEnter,    &CGameOidProp::OnFadeOutEnter,
};
// These run while miState and the motion scheme still hold the old state's values.
const CGameOidProp::TransitionHandler CGameOidProp::sLeavingStateHandlers[kStateCount] = {
    &CGameOidProp::OnIdleLeave,    &CGameOidProp::OnThrownLeave,        &CGameOidProp::OnThrownRemoteLeave,
    &CGameOidProp::OnPKHoverLeave, &CGameOidProp::OnPKHoverRemoteLeave, &CGameOidProp::OnCarriedLeave,
    &CGameOidProp::OnDeadLeave,    &CGameOidProp::OnFadeOutLeave,
};

namespace {

constexpr float kFadeInSeconds = 1.0f;
// Used for a live prop that despawns, and for a dead one without a parameter block; otherwise a
// dead prop takes its duration from the block.
constexpr float kFadeOutSeconds = 1.0f;
constexpr uint32_t kGroundPhantomLayer = 6;
constexpr uint32_t kShadowPhantomLayer = 23;
constexpr uint32_t kSimulatedLayer = 11;
constexpr uint32_t kISectLayer = 4;
constexpr uint32_t kSimulatedWorldOnlyLayer = 23;
// The visual's render flags that status A keeps inverted (0x02 keeps the mesh out of distance fading).
constexpr uint8_t kSavedRenderFlags = 0x02 | 0x04 | 0x08;

// Gives a time stamp for events that have not happened yet. It is derived from the present timer
// value, and the xor cannot overflow whatever the timer holds.
uint32_t LongAgo()
{
    return CGameTimer::suGameTimerLowerOrderMilliseconds ^ CGameOidProp::kLongAgoMs;
}

float YawOf(const Qorv::Quat& rot)
{
    // Heading about the vertical axis of the rotated forward (z) axis.
    const float x = 2.0f * (rot.x * rot.z + rot.w * rot.y);
    // Expects a unit quaternion and yields radians from -pi to pi, with 0 facing +z. For a quarter
    // turn about y, rot.y and rot.w are both 0.7071, so x is 1, z is 0 and the result is pi/2.
    const float z = 1.0f - 2.0f * (rot.x * rot.x + rot.y * rot.y);
    return std::atan2(x, z);
}

// The inverse of YawOf for a pure heading, using half angles as quaternions do: a yaw of pi/2
// gives y and w of 0.7071. Pitch and roll cannot be expressed, so a tilted body loses its tilt
// when it is posed from this.
Qorv::Quat YawRotation(float yaw)
{
    Qorv::Quat rot;
    rot.x = 0.0f;
    rot.y = std::sin(0.5f * yaw);
    rot.z = 0.0f;
    rot.w = std::cos(0.5f * yaw);
    return rot;
}

} // namespace

CGameOidProp::CGameOidProp()
{
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mHoverTarget = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mForcedMovement = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    mThrowVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    muLastCollisionTime = LongAgo();
    muLastCollisionSoundTime = LongAgo();
    muTransmogrifyDespawnStart = LongAgo();
    // SetupPhysicsBody reads this type to pick the collision layer, so a derived class with
    // another type must set it before the parameter block arrives.
    SetGameOidType(kTagProp);
    SetGameOidFlags(kOidFlagProp);
}

// The order matters. The phantoms leave the collision world before they are deleted, and the
// contact listener is taken off before the body is destroyed, since a contact reported later would
// call into a dead object. Registrations are dropped here as well as in _onDisable, because a prop
// may be destroyed while still enabled.
CGameOidProp::~CGameOidProp()
{
    _cleanUpThrownEffect();
    _cleanupPKCarryEffect();
    _destroyShrink();
    _stopTransmogrifyEffectAndSound();
    RemoveGameOid(this);
    mISect.Disable();
    _removePhantoms();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (mpSpatialEntry && CSpacialManager::Instance())
        CSpacialManager::Instance()->RemoveObject(mpSpatialEntry);
    mpSpatialEntry = nullptr;
    if (mpPhysicsBody)
    {
        if (CGameRigidBody* body = mpPhysicsBody->GetRigidBody())
            body->RemoveContactListener(this);
        mpPhysicsBody->DestroyPhysicsBody();
    }
    mpPhysicsBody.reset();
    // mpMesh points at the same object as mpVisual, so one destruction serves both and both
    // pointers are cleared.
    CVisual::DestroyObject(mpVisual);
    mpVisual = nullptr;
    mpMesh = nullptr;
    delete mpGroundFindPhantom;
    delete mpShadowPhantom;
    mpInteractable.reset();
    if (mpAmbientSound)
        CGameObject::DestroyObject(mpAmbientSound);
    mpAmbientSound = nullptr;
    mpTextureSelector.reset();
    mpShield.reset();
}

// Compares class records by address and passes a miss up to the base. The void pointer carries the
// address of the CGameOidProp part, so a caller must cast it back to exactly the class it asked
// for; with several bases another cast could be off.
void* CGameOidProp::GetAs(const void* classInfo)
{
    if (classInfo == &s_ClassInfo)
        return this;
    return CGameOid::GetAs(classInfo);
}

void CGameOidProp::SetArchetype(CObjectArchetype& archetype)
{
    // An archetype of another class leaves the pointer null. Initialisation then uses designer
    // type 0 and makes no model.
    mpArchetype = static_cast<CPropArchetype*>(archetype.GetAs(&CPropArchetype::s_ClassInfo));
}

const char* CGameOidProp::GetType() const
{
    return CPropArchetype::GetTypeName(miDesignerType);
}

// Calls must come in pairs. After two calls with false and one with true the count is 1 and new
// props still appear without a fade. Surplus calls with true stop at 0, because the unsigned count
// would otherwise wrap and block every fade.
void CGameOidProp::SetFadeInOnSpawn(bool fade)
{
    if (!fade)
        ++suBlockFadeInOnSpawn;
    else if (suBlockFadeInOnSpawn > 0)
        --suBlockFadeInOnSpawn;
}

// ---- life cycle ----

void CGameOidProp::SetPropParameterBlock(const CParamBlockProp* block)
{
    _takePropParameterBlock(block);
    if (!block)
        return;
    // With a draw from 0 to 2, the term r - 1 runs from -1 to 1. A delay of 10 and a variance of 3
    // thus start the timer somewhere between 7 and 13.
    const float r = gLclRandom.frand(2.0f);
    mfIdleAmbientTimer = block->mfIdleAmbientDelay + block->mfIdleAmbientVariance * (r - 1.0f);
}

// Copies the starting values out of the block, which itself stays referenced and must outlive its
// use here. A null block only clears the pointer; health, radius and status bits keep what they
// had.
void CGameOidProp::_takePropParameterBlock(const CParamBlockProp* block)
{
    mpParamBlock = block;
    if (!block)
        return;
    mfHealth = block->mfMaxHealth;
    mfTransmogrifyHealth = block->mfMaxTransmogrifyHealth;
    mfISectRadius = block->mfCollideRadius;
    // Each of these bits is written both ways, so a later block without the flag clears what an
    // earlier one had set.
    muStatusA =
        static_cast<uint8_t>(block->HasFlagA(CParamBlockProp::kAIInvulnerable) ? (muStatusA | kStatusAInvulnerable)
                                                                               : (muStatusA & ~kStatusAInvulnerable));
    miClubUsesLeft = block->miMaximumGQClubUses;
    muStatusB = static_cast<uint8_t>(block->HasFlagA(CParamBlockProp::kPKTargetableByZeth)
                                         ? (muStatusB | kStatusBPKTargetable)
                                         : (muStatusB & ~kStatusBPKTargetable));
    muStatusB = static_cast<uint8_t>(block->HasFlagA(CParamBlockProp::kCarryableBySaucer)
                                         ? (muStatusB | kStatusBSaucerCarryable)
                                         : (muStatusB & ~kStatusBSaucerCarryable));

    SetupPhysicsBody(block->mpPhysicsParams, block->mpCollisionMaterial);
}

// Builds the body once. Later calls are ignored, so a second parameter block changes health and
// flags but keeps the first body. Null params mean a prop without a body, a case the other methods
// allow for.
void CGameOidProp::SetupPhysicsBody(const CPhysicsParams* params, const CCollisionMaterial* material)
{
    if (!params || mpPhysicsBody)
        return;
    mpPhysicsParams = params;
    // One system group of its own, so its phantoms and sphere ignore its body.
    if (PhysicsManager::gpFilter)
        muCollisionGroup = static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup());
    const uint32_t layer = GetGameOidType() == kTagAIHuman ? kAIHumanBodyLayer : kPropBodyLayer;
    mpPhysicsBody.reset(new CPhysicsBody());
    if (!mpPhysicsBody || !mpPhysicsBody->SetupPhysicsBody(params, layer, muCollisionGroup, this, 0))
    {
        // A half-built body is thrown away, so that a non-null mpPhysicsBody means set-up
        // succeeded.
        mpPhysicsBody.reset();
        return;
    }
    if (CGameRigidBody* body = mpPhysicsBody->GetRigidBody())
    {
        // Contacts reach OnContactAdded through this registration, which the destructor takes
        // back.
        body->AddContactListener(this);
        // The collision code looks the material's sounds and effects up from the body.
        body->SetDefaultMaterial(material);
    }
}

float CGameOidProp::GetMass() const
{
    return mpPhysicsParams ? mpPhysicsParams->mfMass : 0.0f;
}

void CGameOidProp::SetPhysicsScale(const Qorv::Vector3& scale)
{
    if (mpPhysicsBody && mpPhysicsParams)
        mpPhysicsBody->ModifyScale(mpPhysicsParams, scale, true);
}

float CGameOidProp::GetMaxHealth() const
{
    return mpParamBlock ? mpParamBlock->mfMaxHealth : 100.0f;
}

// Builds what can be seen and heard, but puts nothing into the world; that is left to _onEnable. A
// failure of the base is returned at once.
uint32_t CGameOidProp::_onInit()
{
    const uint32_t result = CGameOid::_onInit();
    if (result != 0)
        return result;
    miDesignerType = mpArchetype ? mpArchetype->miDesignerType : 0;
    mpVisual = _makeVisual();
    // Having no model is not an error. Such a prop skips the rest and so gets no fade, shadow
    // blob, ambient sound or shield.
    if (!mpVisual)
        return 0;
    mpMesh = mpVisual;
    const CParamBlockProp* pb = mpParamBlock;
    if (pb && pb->HasFlagA(CParamBlockProp::kDisableUVAnimations))
        mpMesh->SetShaderAnimTimeScale(0.0f);
    if (pb)
        mfTorsoHeight = pb->mfTorsoHeight;
    if (suBlockFadeInOnSpawn != 0)
    {
        mfAlpha = 1.0f;
        meAlphaFadeState = kFadeNone;
        mpVisual->SetAlpha(255);
    }
    else
    {
        mfAlpha = 0.0f;
        // The prop is normally not enabled yet, so SetFade just stores the state here and
        // _onEnable switches the alpha phase on.
        SetFade(kFadeIn);
        mpVisual->SetAlpha(0);
    }
    // The bits are stored inverted and OnIdleEnter inverts them back, so both masks must cover the
    // same bits. Render flags of 0x02 are saved as 0x0C, and inverting that within 0x0E gives 0x02
    // again.
    const uint8_t saved = static_cast<uint8_t>(~mpVisual->muRenderFlags & kSavedRenderFlags);
    muStatusA = static_cast<uint8_t>((muStatusA & ~kStatusASavedRenderFlags) | saved);
    // Seconds become whole milliseconds to match the game timer: 2.5 becomes 2500.
    muTransmogrifyDespawnTime = static_cast<uint32_t>(sfTransmogrifyDespawnTime * 1000.0f);
    if (pb && !pb->HasFlagB(CParamBlockProp::kShadowOffAlways))
    {
        mpMesh->CreateShadowBlob();
        mpMesh->SetShadowBlobSize(pb->mfShadowWidth, pb->mfShadowLength);
        mpMesh->SetShadowBlobAlphaLimits(pb->mfShadowAltitudeVisibleLimit, pb->mfShadowAlphaLimitMax,
                                         pb->mfShadowAlphaLimitMin);
        if (pb->HasFlagB(CParamBlockProp::kShadowOnForAirborneOnly))
            mpMesh->ShadowBlobFade(CShadowBlob::kFadeOut, 0.0f);
    }
    if (pb)
    {
        // Level data may name an object of any class: only an object archetype makes the sound.
        if (CObjectArchetype* archetype = ObjectReferenceAs<CObjectArchetype>(pb->mpAmbientSoundArchetype))
            mpAmbientSound = archetype->MakeObject();
        // Made once, and only when the block names a visual for it; without one mpShield stays
        // null and the update skips it.
        if (!mpShield && ObjectReferenceAs<CVisualArchetype>(pb->mShield.mpShieldVisual))
        {
            mpShield.reset(new CShield());
            if (mpShield)
                mpShield->Init(pb->mShield);
        }
    }
    return 0;
}

// Puts the prop into the world and starts its state machine. The steps depend on each other: the
// manager slot comes first because phases cannot be switched without one, and the state comes
// after the phantoms and grid entry. Flags left over from the disabled time are handled once a
// state is running.
void CGameOidProp::_onEnable()
{
    CGameOid::_onEnable();
    muPropManagerSlot = PropManager::AddObject(this);
    // A missing slot counts as a refusal only when the manager is running. Without a manager the
    // prop is kept and just has no phases.
    const bool refused = muPropManagerSlot == PropManager::kNoSlot && PropManager::IsInitialised();
    const CParamBlockProp* pb = mpParamBlock;
    if (mpMesh)
    {
        mpMesh->Enable();
        if (pb && pb->HasFlagA(CParamBlockProp::kForceUVAnimNonLooping))
            mpMesh->SetShaderAnimTimeScale(0.0f);
        _setPassengersShown(false);
    }
    // Picks up a fade requested while the prop was disabled, such as the fade-in set by _onInit.
    if (meAlphaFadeState != kFadeNone)
        _setPhase(PropManager::kPhaseAlpha, true);
    if (pb && pb->mfHealthRegenRate != 0.0f)
        _setPhase(PropManager::kPhaseHealthRegen, true); // a block with a rate heals (or wastes) the prop
    AddGameOid(this);
    // The phantoms are created on the first enable and kept when the prop is disabled. The InWorld
    // flags, not the pointers, tell whether one is registered with the physics world.
    if (!mpGroundFindPhantom)
        mpGroundFindPhantom =
            ISect::CreateGroundFindPhantom(mPosition, mfTorsoHeight, kGroundPhantomLayer, muCollisionGroup);
    if (mpGroundFindPhantom && !mbGroundPhantomInWorld)
        mbGroundPhantomInWorld = PhysicsManager::AddPhantom(mpGroundFindPhantom->GetKitPhantom()) != nullptr;
    if (!pb || !pb->HasFlagB(CParamBlockProp::kShadowOffAlways))
    {
        if (!mpShadowPhantom)
            mpShadowPhantom = ISect::CreateGroundFindPhantom(mPosition, mfTorsoHeight, kShadowPhantomLayer, 0);
        if (mpShadowPhantom && !mbShadowPhantomInWorld)
            mbShadowPhantomInWorld = PhysicsManager::AddPhantom(mpShadowPhantom->GetKitPhantom()) != nullptr;
    }
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    if (CSpacialManager* grid = CSpacialManager::Instance())
    {
        // _onDisable gives the entry back and clears it, so each enable after a disable adds a new
        // one.
        if (!mpSpatialEntry)
            mpSpatialEntry = grid->AddObject(this, CSpacialManager::kProp,
                                             pb ? pb->mCollisionExtents : Qorv::Vector3(1.0f, 1.0f, 1.0f));
        grid->UpdateObject(mpSpatialEntry, mPosition);
    }
    if (pb && pb->HasFlagB(CParamBlockProp::kInteractable))
        MakeInteractable();
    if (mpAmbientSound)
    {
        mpAmbientSound->Enable();
        if (CAmbientSound* sound = ObjectReferenceAs<CAmbientSound>(mpAmbientSound))
            sound->Teleport(mPosition);
    }
    // A prop that died before being disabled goes back to Dead, not Idle. OnDeadEnter then skips
    // the script call if it was already made.
    ChangeState((muFlags & kFlagDead) ? kStateDead : kStateIdle);
    if (muStatusB & kStatusBKillOnEnable)
    {
        // Cleared before the damage is dealt, so the deferred kill is carried out once.
        muStatusB = static_cast<uint8_t>(muStatusB & ~kStatusBKillOnEnable);
        TakeDamage(GetHealth(), kDamageActionPlain, kDamageStandard, mPosition, kInflictorNone);
    }
    if (muStatusC & kStatusCPendingThrow)
    {
        // A toss ordered while disabled; its velocity waited in the velocity field.
        muStatusC = static_cast<uint8_t>(muStatusC & ~kStatusCPendingThrow);
        _Throw(2, mVelocity);
    }
    // Poses the model now instead of leaving it at an old place until the first PostCollideUpdate.
    // The motion scheme is already chosen by this point, so GetProvidedRot reads from the right
    // source.
    if (mpMesh)
    {
        Qorv::Quat rot;
        GetProvidedRot(rot);
        mpMesh->SetPosRot(mPosition, rot);
    }
    _updateShadow();
    if (refused)
    {
        // Every slot is taken: a prop outside the phases would never move or fade.
        // Marked rather than destroyed: the enable is still running on this object.
        Qorv::Log::Warning("PropManager", "\"%s\": all %u prop slots are taken; the prop is despawned", GetName(),
                           PropManager::kMaxProps);
        CGameObject::MarkObjectForDeath(this);
    }
}

void CGameOidProp::_onDisable()
{
    CGameOid::_onDisable();
    if (mpAmbientSound)
        mpAmbientSound->Disable();
    // Must come before the slot is released: leaving the state removes the body and switches its
    // phases off, and _setPhase needs the slot for that.
    ChangeState(kStateNone);
    if (mpMesh)
        mpMesh->Disable();
    RemoveGameOid(this);
    mISect.Disable();
    _removePhantoms();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    if (mpSpatialEntry && CSpacialManager::Instance())
        CSpacialManager::Instance()->RemoveObject(mpSpatialEntry);
    mpSpatialEntry = nullptr;
    _setPhase(PropManager::kPhaseAlpha, false);
    PropManager::RemoveObject(muPropManagerSlot);
    muPropManagerSlot = PropManager::kNoSlot;
}

// Takes the phantoms out of the physics world but does not delete them. Clearing the flags makes a
// second call harmless, as when the destructor follows _onDisable.
void CGameOidProp::_removePhantoms()
{
    if (mpGroundFindPhantom && mbGroundPhantomInWorld)
        PhysicsManager::RemovePhantom(mpGroundFindPhantom->GetKitPhantom());
    if (mpShadowPhantom && mbShadowPhantomInWorld)
        PhysicsManager::RemovePhantom(mpShadowPhantom->GetKitPhantom());
    mbGroundPhantomInWorld = false;
    mbShadowPhantomInWorld = false;
}

CAnimObject* CGameOidProp::_makeVisual()
{
    if (!mpArchetype || !mpArchetype->mpVisualArchetype)
        return nullptr;
    CVisual* visual = mpArchetype->mpVisualArchetype->MakeVisual();
    if (!visual)
        return nullptr;
    auto* anim = static_cast<CAnimObject*>(visual->GetAs(&CAnimObject::s_ClassInfo));
    // The rest of the class needs an animated object, so a visual of another kind is destroyed
    // here instead of being leaked.
    if (!anim)
        CVisual::DestroyObject(visual);
    return anim;
}

void CGameOidProp::_setPassengersShown(bool shown)
{
    if (!mpMesh)
        return;
    if (shown)
        mpMesh->ShowMeshesAttachedToBone(kPassengerBone);
    else
        mpMesh->HideMeshesAttachedToBone(kPassengerBone);
}

void CGameOidProp::Despawn(bool immediate)
{
    // The script is told while the prop is still whole, since the prop itself is one of the
    // arguments; destruction or fading starts after that.
    _despawn();
    const SScriptArg args[] = {SScriptArg::Object(this), SScriptArg::String(GetType())};
    CScriptCallSeam::Call("GBL_OnPropDespawn", args, 2);
    if (mpMesh)
    {
        const int current = mpMesh->GetCurAnim();
        if (current >= 0)
            mpMesh->SetAnimPause(current, 1);
    }
    // A disabled prop cannot enter FadeOut, because ChangeState refuses it, so it is destroyed
    // directly. Nothing may touch the object after DestroyObject.
    if (immediate || !IsEnabled())
    {
        CGameObject::DestroyObject(this);
        return;
    }
    if (miState != kStateFadeOut)
        ChangeState(kStateFadeOut);
}

void CGameOidProp::_die()
{
    CGameObject::MarkObjectForDeath(this);
    if ((muFlags & kFlagDead) && !(muFlags & kFlagDeathFinished))
        _callDeathFinished();
    // Only the working pointer is dropped, so later updates leave the model alone. mpVisual still
    // owns the model and the destructor frees it.
    mpMesh = nullptr;
    if (IsEnabled())
        _setPhase(PropManager::kPhaseAlpha, false);
}

void CGameOidProp::_callDeathFinished()
{
    // Set before the script runs, so that a script which leads back into the death code does not
    // cause a second call. Callers test the flag first.
    muFlags |= kFlagDeathFinished;
    const SScriptArg args[] = {SScriptArg::Object(this), SScriptArg::String(GetType()),
                               SScriptArg::String(GetDamageTypeString(meLastDamageType))};
    CScriptCallSeam::Call("GBL_OnPropDeathFinished", args, 3);
}

bool CGameOidProp::OnOutsideCollisionWorld(CGameRigidBody*)
{
    // For an enabled prop this starts the fade, so the object is not destroyed while the physics
    // callback is still using it.
    Despawn(false);
    return false;
}

// ---- state machine ----

void CGameOidProp::ChangeState(int state)
{
    // Asking for the present state does nothing: the handlers do not run again and mfTimeInState
    // keeps counting.
    if (state == miState)
        return;
    // Once disabled, a prop accepts no state except kStateNone, which is how _onDisable shuts it
    // down.
    if (!IsEnabled() && state != kStateNone)
        return;
    // The order is fixed. The leave handler sees the old state, the scheme is switched next, and
    // the enter handler finds body and phases ready for the new one. The transition flags cover
    // the whole change and are cleared at the end.
    _setTransitionFlags(miState, state);
    _onLeaveState();
    miState = state;
    mfTimeInState = 0.0f;
    _setMotionScheme(_getMotionSchemeForState(state));
    _onEnterState();
    _clearTransitionFlags();
}

void CGameOidProp::_onLeaveState()
{
    // A state outside the tables has no handlers; the range check turns such a call into nothing.
    if (miState < 0 || miState >= kStateCount)
        return;
    const TransitionHandler handler = sLeavingStateHandlers[miState];
    (this->*handler)();
}

void CGameOidProp::_onEnterState()
{
    if (miState < 0 || miState >= kStateCount)
        return;
    const TransitionHandler handler = sEnteringStateHandlers[miState];
    (this->*handler)();
}

void CGameOidProp::_manageState(float dt)
{
    if (miState < 0 || miState >= kStateCount)
        return;
    const TickHandler handler = sStateHandlers[miState];
    (this->*handler)(dt);
}

CGameOidProp::EMotionScheme CGameOidProp::_getMotionSchemeForState(int state) const
{
    // While this bit is set, a thrown, dead or fading prop is simulated on the world-only layer. A
    // prop that dies on its way up therefore keeps flying instead of freezing in the air.
    const bool flyingUp = (muStatusC & kStatusCFlyingUp) != 0;
    switch (state)
    {
        case kStateIdle:
            return kMotionAtRest;
        case kStateThrown:
            return flyingUp ? kMotionSimulatedWorldOnly : kMotionSimulated;
        case kStateThrownRemote:
        case kStatePKHoverRemote:
            return kMotionPosedFromOutside;
        case kStatePKHover:
            return kMotionSimulated;
        case kStateCarried:
            return kMotionControlled;
        case kStateDead:
        case kStateFadeOut:
            return flyingUp ? kMotionSimulatedWorldOnly : kMotionAtRest;
        default:
            return kMotionNone;
    }
}

// Turns a scheme into its parts: collision sphere, water reading, body state and shadow phase. An
// unchanged scheme returns early, so a body is not reset when two states share one, as Idle and an
// ordinary Dead do.
void CGameOidProp::_setMotionScheme(EMotionScheme scheme)
{
    if (scheme == meMotionScheme)
        return;
    meMotionScheme = scheme;
    // Indexed by the motion scheme, so the entries must follow the order of that enum. The range
    // check further down guards the lookup.
    static constexpr EPhysicsBodyState kBodyStates[] = {
        kBodyRemoved,        kBodyDynamic,       kBodyDynamicWorldOnly, kBodyKeyframedMoving, kBodyKeyframedMoving,
        kBodyKeyframedPosed, kBodyRemovedMoving, kBodyRemovedMoving,    kBodyKeyframedAtRest, kBodyRemoved,
    };
    if (scheme == kMotionSelfMovingSphere || scheme == kMotionBodilessSphere)
        mISect.Enable(mPosition, mfTorsoHeight, mfISectRadius, kISectLayer, muCollisionGroup, this,
                      static_cast<EISectCategories>(0), true);
    else
        mISect.Disable();
    // At rest a prop never reads the water, so its reading is stale (or the
    // unset 0): refresh it before the new state's first tick swims by it.
    if (scheme != kMotionNone && scheme != kMotionAtRest)
        mGroundState.UpdateWaterState(mPosition, mfTorsoHeight);
    if (scheme >= kMotionNone && scheme <= kMotionControlled)
        _setPhysicsBodyState(kBodyStates[scheme]);
    // A prop at rest does not move, so the shadow placed by _onEnable or by the last moving frame
    // is left as it is.
    _setPhase(PropManager::kPhaseShadow, scheme != kMotionNone && scheme != kMotionAtRest);
}

// Brings the body into line with the wanted state and switches the phases that go with it. The
// state is recorded and the phases and hook still run when there is no body, so a bodiless prop
// can move too.
void CGameOidProp::_setPhysicsBodyState(EPhysicsBodyState state)
{
    mePhysicsBodyState = state;
    if (mpPhysicsBody)
    {
        const bool inWorld = state != kBodyRemoved && state != kBodyRemovedMoving;
        if (!inWorld)
        {
            // kFlagBodyOutOfWorld mirrors whether the body is in the world, so that Add and Remove
            // are called in turn and not twice in a row.
            if (!(muFlags & kFlagBodyOutOfWorld))
                mpPhysicsBody->Remove();
            muFlags |= kFlagBodyOutOfWorld;
        }
        else
        {
            const uint32_t keyframedLayer = GetGameOidType() == kTagAIHuman ? kAIHumanBodyLayer : kPropBodyLayer;
            // Read before the motion type changes below, which would hide the answer.
            const bool wasDynamic = mpPhysicsBody->IsDynamic();
            if (muFlags & kFlagBodyOutOfWorld)
            {
                // A body that follows the prop's own movement takes its rotation from the facing
                // yaw. In the other states it keeps the rotation it has, including any tilt.
                if (state == kBodyKeyframedMoving || state == kBodyKeyframedPosed)
                    mpPhysicsBody->SetPosRot(mPosition, YawRotation(mfFacingYaw));
                else
                    mpPhysicsBody->SetPos(mPosition);
                mpPhysicsBody->Add();
                muFlags &= ~kFlagBodyOutOfWorld;
            }
            switch (state)
            {
                case kBodyDynamic:
                case kBodyDynamicWorldOnly:
                    mpPhysicsBody->SetCollisionLayer(state == kBodyDynamic ? kSimulatedLayer : kSimulatedWorldOnlyLayer,
                                                     muCollisionGroup);
                    // A body that was not simulated starts from rest, without speed left from
                    // being keyframed. Going from one dynamic state to the other keeps the
                    // velocity, so a flight is not cut short.
                    if (!wasDynamic)
                        mpPhysicsBody->SetVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
                    mpPhysicsBody->ChangeMotionType(CPhysicsParams::kMotionDynamic);
                    break;
                default:
                    mpPhysicsBody->SetCollisionLayer(keyframedLayer, muCollisionGroup);
                    mpPhysicsBody->ChangeMotionType(CPhysicsParams::kMotionKeyframed);
                    // A keyframed body goes on at its last velocity until told otherwise, so both
                    // velocities are cleared for a prop that should stand still.
                    if (state == kBodyKeyframedAtRest)
                    {
                        mpPhysicsBody->SetVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
                        mpPhysicsBody->SetAngularVelocity(Qorv::Vector3(0.0f, 0.0f, 0.0f));
                    }
                    break;
            }
        }
    }
    const bool dynamics = state == kBodyDynamic || state == kBodyDynamicWorldOnly;
    const bool moving = state == kBodyKeyframedMoving || state == kBodyRemovedMoving;
    // A prop is driven by its body, by its own movement, or by neither. Movement, ground state and
    // collision are switched together because each continues with the position the one before it
    // proposed.
    _setPhase(PropManager::kPhaseDynamics, dynamics);
    _setPhase(PropManager::kPhaseMovement, moving);
    _setPhase(PropManager::kPhaseGroundState, moving);
    _setPhase(PropManager::kPhaseCollision, moving);
    // Called last, so that an override finds the main body already placed and in its new mode.
    _physicsBodyStateSet(state);
}

void CGameOidProp::OnIdleEnter()
{
    if (!mpVisual)
        return;
    // Each saved bit set means the flag was clear.
    uint8_t flags = static_cast<uint8_t>(mpVisual->muRenderFlags & ~kSavedRenderFlags);
    // Undoes the inversion made in _onInit: the three saved bits go back to their original values
    // and the other render flags stay untouched.
    flags = static_cast<uint8_t>(flags | (~muStatusA & kStatusASavedRenderFlags));
    mpVisual->muRenderFlags = flags;
}

void CGameOidProp::OnIdleLeave()
{
    mpInteractable.reset(); // a prop that leaves Idle offers no interaction again by itself
    // The sound is destroyed, not paused. With the pointer cleared, a return to Idle or a later
    // enable does not bring it back.
    if (mpAmbientSound && mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kStopAmbientSoundOnMove))
    {
        CGameObject::DestroyObject(mpAmbientSound);
        mpAmbientSound = nullptr;
    }
}

void CGameOidProp::OnDeadEnter()
{
    mfTargetSpeed = 0.0f;
    // The flag may already be set, for example when a dead prop is enabled again.
    if (!(muFlags & kFlagDeathFinished))
        _callDeathFinished();
}

void CGameOidProp::OnDead(float)
{
    // Counted from entry into the state, with 5 seconds when no block is set. The comparison is
    // strict, so a limit of 0 fades on the first tick with a positive time step.
    const float untilFade = mpParamBlock ? mpParamBlock->mfDeathTimeUntilFade : 5.0f;
    if (mfTimeInState > untilFade && IsEnabled() && miState != kStateFadeOut)
        ChangeState(kStateFadeOut);
}

void CGameOidProp::OnFadeOutEnter()
{
    SetGameOidFlags(GetGameOidFlags() & ~kOidFlagProp);
    // The fade starts from the current alpha: a prop still fading in at 0.4 is gone after 0.4 of
    // the full duration.
    meAlphaFadeState = kFadeOut;
    if (IsEnabled())
        _setPhase(PropManager::kPhaseAlpha, true);
}

// Waits until _updateAlpha has brought the alpha to 0 and then gives the prop up. It may run again
// before the object is removed, and the death flag keeps the script call from being repeated.
void CGameOidProp::OnFadeOut(float)
{
    if (mfAlpha > 0.0f)
        return;
    CGameObject::MarkObjectForDeath(this);
    if ((muFlags & kFlagDead) && !(muFlags & kFlagDeathFinished))
        _callDeathFinished();
    mpMesh = nullptr;
    if (IsEnabled())
        _setPhase(PropManager::kPhaseAlpha, false);
}

// ---- fade ----

void CGameOidProp::SetFade(EAlphaFadeState state)
{
    // On a disabled prop only the state is stored. Setting kFadeNone leaves the phase on.
    meAlphaFadeState = state;
    if (IsEnabled() && state != kFadeNone)
        _setPhase(PropManager::kPhaseAlpha, true);
}

float CGameOidProp::_getAlphaFadeDuration(EAlphaFadeState state) const
{
    if (state == kFadeIn)
        return kFadeInSeconds;
    if ((muFlags & kFlagDead) && mpParamBlock)
        return mpParamBlock->mfDeathFadeDuration;
    return kFadeOutSeconds;
}

// Moves the alpha linearly and ends its own phase when the fade is complete. With a duration of 2
// seconds, a step of 0.1 changes the alpha by 0.05; a duration of 0 or less finishes in one step
// and avoids the division.
void CGameOidProp::_updateAlpha(float dt)
{
    const float d = _getAlphaFadeDuration(meAlphaFadeState);
    if (meAlphaFadeState == kFadeIn)
    {
        mfAlpha = d > 0.0f ? mfAlpha + dt / d : 1.0f;
        if (mfAlpha >= 1.0f)
        {
            mfAlpha = 1.0f;
            meAlphaFadeState = kFadeNone;
            _setPhase(PropManager::kPhaseAlpha, false);
        }
    }
    else if (meAlphaFadeState == kFadeOut)
    {
        mfAlpha = d > 0.0f ? mfAlpha - dt / d : 0.0f;
        if (mfAlpha <= 0.0f)
        {
            mfAlpha = 0.0f;
            meAlphaFadeState = kFadeNone;
            _setPhase(PropManager::kPhaseAlpha, false);
        }
    }
    // Reached in the finishing step too, so the model gets the exact end value after the phase is
    // switched off. The cast truncates: 0.5 becomes 127.
    if (mpMesh)
    {
        int alpha = static_cast<int>(mfAlpha * 255.0f);
        if (alpha > 255)
            alpha = 255;
        if (alpha < 0)
            alpha = 0;
        mpMesh->SetAlpha(static_cast<unsigned char>(alpha));
    }
}

void CGameOidProp::PreCollideUpdate(float dt)
{
    if (!IsEnabled())
        return;
    // Counted before the state's tick, so handlers compare against a time that includes this
    // frame.
    mfTimeInState += dt;
    _manageState(dt);
    // The tick above may have changed the scheme, so it is tested afresh. A prop at rest keeps its
    // old reading, which _setMotionScheme renews when the prop starts to move.
    if (meMotionScheme != kMotionAtRest)
        mGroundState.UpdateWaterState(mPosition, mfTorsoHeight);
    if (mGroundState.muFlags & CMotionGroundState::kFlagUnderWater)
    {
        // The status bit remembers the last frame, so the splash comes once on entry and again
        // only after the prop has left the water.
        if (!(muStatusA & kStatusAInWater))
        {
            muStatusA |= kStatusAInWater;
            _makeSplash();
        }
        if (miState != kStateCarried)
        {
            // Applies only under water and not to a carried prop. With the fallback height of -80,
            // a prop at -5 drowns if its block has the flag and otherwise lives on, while one at
            // -90 dies either way.
            const float killHeight = CRenderWorld::spCurrent ? CRenderWorld::spCurrent->GetKillHeight() : -80.0f;
            if (mpParamBlock && mpParamBlock->HasFlagA(CParamBlockProp::kDieInWater) && mPosition.y > killHeight)
                _drown();
            else if (mPosition.y < killHeight)
                Die(meThrower);
        }
    }
    else
    {
        muStatusA = static_cast<uint8_t>(muStatusA & ~kStatusAInWater);
    }
    if (mISect.IsEnabled() && dt > 0.0f)
        mISect.UpdateCollisionSpherePos(mPosition, mfTorsoHeight, dt);
    if (CAmbientSound* sound = ObjectReferenceAs<CAmbientSound>(mpAmbientSound))
        sound->SetControlPos(mPosition);
    // Makes the next shadow update query the ground again unless the ground step has done so by
    // then.
    muStatusA = static_cast<uint8_t>(muStatusA & ~kStatusAGroundQueried);
    if (mpShield && mpMesh)
        mpShield->Update(dt, mpMesh);
    // The end of a throw is settled here, after the tick and the water check, so a death in this
    // same update still goes to the thrower. A dead or fading prop keeps its thrower.
    if (muStatusC & kStatusCThrowEnded)
    {
        miCollisionDamageType = miState == kStatePKHover ? 1 : 0;
        if (miState != kStateDead && miState != kStateFadeOut)
            meThrower = kInflictorNone;
        muStatusC = static_cast<uint8_t>(muStatusC & ~kStatusCThrowEnded);
    }
}

void CGameOidProp::_makeSplash()
{
    if (!mpParamBlock)
        return;
    if (const CEffectArchetype* effect = ObjectReferenceAs<CEffectArchetype>(mpParamBlock->mpSplashEffect))
    {
        if (CVisual* splash = effect->MakeVisual())
        {
            // The effect is raised or lowered to the water surface, while the sound below plays at
            // the prop's own position.
            splash->SetControlPos(Qorv::Vector3(mPosition.x, mGroundState.mfWaterHeight, mPosition.z));
            splash->Enable();
            splash->DoFireAndForget();
        }
    }
    if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(mpParamBlock->mpSplashSound))
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
}

// Publishes the frame's final position to the spatial grid and the model. The mesh is null once a
// fade-out has finished, so the model is then left alone.
void CGameOidProp::PostCollideUpdate(float)
{
    if (mpSpatialEntry && CSpacialManager::Instance())
        CSpacialManager::Instance()->UpdateObject(mpSpatialEntry, mPosition);
    if (mpMesh)
    {
        Qorv::Quat rot;
        GetProvidedRot(rot);
        mpMesh->SetPosRot(mPosition, rot);
    }
}

// ---- the prop manager's phases ----

void CGameOidProp::_setPhase(uint32_t phase, bool on)
{
    // The alpha flag is recorded even without a slot; any other request made then is lost. This is
    // why _onEnable takes its slot before switching phases.
    if (phase == PropManager::kPhaseAlpha)
        mbAlphaPhase = on;
    if (muPropManagerSlot == PropManager::kNoSlot)
        return;
    if (on)
        PropManager::EnablePhase(static_cast<PropManager::EUpdatePhase>(phase), muPropManagerSlot);
    else
        PropManager::DisablePhase(static_cast<PropManager::EUpdatePhase>(phase), muPropManagerSlot);
}

// The prop manager keeps plain function pointers and a void pointer for each prop; these static
// forms turn the call into one on the object. The cast holds only if the pointer was stored as a
// CGameOidProp pointer, not as one to another base.
void CGameOidProp::_updateAlpha(float dt, void* prop)
{
    static_cast<CGameOidProp*>(prop)->_updateAlpha(dt);
}

void CGameOidProp::_updateHealthRegen(float dt, void* prop)
{
    static_cast<CGameOidProp*>(prop)->_updateHealthRegen(dt);
}

void CGameOidProp::_updateShrinking(float dt, void* prop)
{
    static_cast<CGameOidProp*>(prop)->_updateShrinking(dt);
}

void CGameOidProp::_updateTransmogDespawn(float dt, void* prop)
{
    static_cast<CGameOidProp*>(prop)->_updateTransmogDespawn(dt);
}

void CGameOidProp::_updateDynamics(float dt, void* prop)
{
    static_cast<CGameOidProp*>(prop)->_updateDynamics(dt);
}

void CGameOidProp::_updateMovement(float dt, void* prop)
{
    static_cast<CGameOidProp*>(prop)->_updateMovement(dt);
}

void CGameOidProp::_updateGroundState(float dt, void* prop)
{
    static_cast<CGameOidProp*>(prop)->_updateGroundState(dt);
}

void CGameOidProp::_updateCollision(float dt, void* prop)
{
    static_cast<CGameOidProp*>(prop)->_updateCollision(dt);
}

void CGameOidProp::_updateShadow(float, void* prop)
{
    static_cast<CGameOidProp*>(prop)->_updateShadow();
}

// All three conditions are needed: a body taken out of the world may still be set to dynamic, and
// its readings must not drive the prop.
bool CGameOidProp::IsBodyDynamicInWorld() const
{
    return mpPhysicsBody && !(muFlags & kFlagBodyOutOfWorld) && mpPhysicsBody->IsDynamic();
}

void CGameOidProp::_updateDynamics(float)
{
    if (!IsBodyDynamicInWorld())
        return;
    Qorv::Quat rot;
    mpPhysicsBody->GetRot(rot);
    // The targets follow the measured heading as well, otherwise the prop would turn back to an
    // old target once it moves by itself again.
    mfMovementYaw = mfTargetMovementYaw = mfFacingYaw = mfTargetFacingYaw = YawOf(rot);
    mpPhysicsBody->GetPos(mPosition);
    mProposedPosition = mPosition;
    mpPhysicsBody->GetVelocity(mVelocity);
    mfSpeed = std::sqrt(mVelocity.x * mVelocity.x + mVelocity.y * mVelocity.y + mVelocity.z * mVelocity.z);
}

// First step for a self-moving prop: turns speed and heading, or a forced movement, into a
// velocity and a proposed position. mPosition is left alone here, because the collision step needs
// the old place as the start of its sweep.
void CGameOidProp::_updateMovement(float dt)
{
    _adjustAngle(dt);
    _adjustSpeed(dt);
    mVelocity = Qorv::Vector3(0.0f, 0.0f, 0.0f);
    const bool pending = (muStatusA & kStatusAForcedMovement) != 0;
    // An airborne or submerged prop goes on even at zero speed, since the ground step must still
    // be able to make it fall or float.
    const uint32_t off = CMotionGroundState::kFlagAirborne | CMotionGroundState::kFlagUnderWater;
    if (!(mfSpeed > 0.0f) && !(mGroundState.muFlags & off) && !pending)
        return;
    if (pending)
    {
        // A forced movement is a velocity that replaces the prop's own for one step. At (2, 0, 0)
        // and a step of 0.05 the proposal lies 0.1 further along x. Its flag is cleared so that it
        // does not repeat.
        const Qorv::Vector3& f = mForcedMovement;
        mfSpeed = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
        muStatusA = static_cast<uint8_t>(muStatusA & ~kStatusAForcedMovement);
        mVelocity = f;
    }
    else
    {
        // Yaw 0 points along +z, matching YawOf: a yaw of pi/2 at speed 4 gives a velocity of (4,
        // 0, 0). The vertical part is left to the ground step.
        mVelocity = Qorv::Vector3(std::sin(mfMovementYaw) * mfSpeed, 0.0f, std::cos(mfMovementYaw) * mfSpeed);
    }
    mProposedPosition =
        Qorv::Vector3(mPosition.x + mVelocity.x * dt, mPosition.y + mVelocity.y * dt, mPosition.z + mVelocity.z * dt);
}

namespace {

// Turns towards the target the short way, at a rate proportional to the angle left.
void TurnTowards(float& current, float target, float turnRate, float dt)
{
    // The error is measured in half turns and folded into -1 to 1, which needs both angles within
    // -pi to pi. From 3.0 to -3.0 it is 1.91, folded to -0.09, so the angle grows through pi
    // instead of turning almost all the way back.
    float e = (current - target) / Qorv::kPi;
    if (e > 1.0f)
        e -= 2.0f;
    if (e < -1.0f)
        e += 2.0f;
    e *= 5.0f;
    // A small dead band stops the angle from creeping for ever. After the factor of 5 it amounts
    // to 0.0002 half turns, about 0.04 degrees.
    if (std::fabs(e) > 0.001f)
        current -= e * turnRate * dt;
    // Brings the angle back into range after it has crossed pi, so that the next call can rely on
    // it.
    if (current > Qorv::kPi)
        current -= 2.0f * Qorv::kPi;
    else if (current < -Qorv::kPi)
        current += 2.0f * Qorv::kPi;
}

} // namespace

void CGameOidProp::_adjustAngle(float dt)
{
    // Without a block the rate is 0 and neither angle turns.
    const float rate = mpParamBlock ? mpParamBlock->mfTurnRate : 0.0f;
    TurnTowards(mfMovementYaw, mfTargetMovementYaw, rate, dt);
    TurnTowards(mfFacingYaw, mfTargetFacingYaw, rate, dt);
}

// Second step: gravity, buoyancy and the ground correct the proposed position in place. Without a
// block gravity, buoyancy and drag are all 0.
void CGameOidProp::_updateGroundState(float dt)
{
    const CParamBlockProp* pb = mpParamBlock;
    const float before = mProposedPosition.y;
    mGroundState.ManageGroundState(mProposedPosition, dt, pb ? pb->mfGravity : 0.0f, 100.0f, mfTorsoHeight,
                                   pb ? pb->mfBuoyancyCenter : 0.0f, pb ? pb->mfBuoyancy : 0.0f,
                                   pb ? pb->mfWaterDrag : 0.0f, muCollisionGroup, mpGroundFindPhantom, false);
    // A prop that may not be lifted keeps the height it had before the query; being lowered is
    // still allowed.
    if (!_canGroundStateMoveUp() && mProposedPosition.y > before)
        mProposedPosition.y = before;
    muStatusA |= kStatusAGroundQueried;
}

// Last step: sweeps the sphere from the old to the proposed position, notes any obstruction,
// commits the result and lets the body follow. A prop without an active sphere takes the proposed
// position unchecked.
void CGameOidProp::_updateCollision(float dt)
{
    // Dropping the ground bit makes a following shadow update query again at the committed
    // position instead of reusing a reading from before the sweep.
    muStatusA = static_cast<uint8_t>(muStatusA & ~(kStatusAGroundQueried | kStatusAObstructed));
    if (mISect.IsEnabled())
    {
        const Qorv::Vector3 wanted = mProposedPosition;
        CRigidBodyOwner* hit = nullptr;
        ResolveCollision(mProposedPosition, &hit);
        const float dx = mProposedPosition.x - wanted.x;
        const float dz = mProposedPosition.z - wanted.z;
        const bool otherSphere = hit && hit->GetRigidBodyOwnerType() == kRigidBodyOwnerISect;
        // Another moving sphere is not counted as an obstacle, nor is a correction of up to 0.01
        // on both axes. The stored yaw is the direction of the push: wanted x 5.0 and resolved x
        // 4.9 give dx = -0.1 and a yaw of -pi/2.
        if (mfSpeed > 0.0f && !otherSphere && (std::fabs(dx) > 0.01f || std::fabs(dz) > 0.01f))
        {
            mfObstructionYaw = std::atan2(dx, dz);
            muStatusA |= kStatusAObstructed;
        }
    }
    mPosition = mProposedPosition;
    _updatePhysicsBody(dt);
}

// Works on the sphere's centre, which lies mfTorsoHeight above the prop's origin, and converts
// back afterwards. Result bit 1 reports a hit point; bit 2 means no valid place was found, so the
// prop stays at mPosition and false is returned. mPosition must therefore still hold the old
// place.
bool CGameOidProp::ResolveCollision(Qorv::Vector3& pos, CRigidBodyOwner** hit)
{
    muStatusB = static_cast<uint8_t>(muStatusB & ~kStatusBISectHit);
    Qorv::Vector3 target(pos.x, pos.y + mfTorsoHeight, pos.z);
    const Qorv::Vector3 start(mPosition.x, mPosition.y + mfTorsoHeight, mPosition.z);
    Qorv::Vector3 hitPoint;
    const uint32_t result = mISect.ResolveSphereCollisionPSS(target, start, 0xFFFFFFFFu, &hitPoint, hit);
    if (result & 0x1)
    {
        _setISectHitPoint(hitPoint);
        muStatusB |= kStatusBISectHit;
    }
    if (result & 0x2)
    {
        pos = mPosition;
        return false;
    }
    pos = Qorv::Vector3(target.x, target.y - mfTorsoHeight, target.z);
    return true;
}

bool CGameOidProp::GetMovementObstructed(float& yaw) const
{
    // Written in both cases, but after a false return it is just the yaw of some earlier
    // obstruction.
    yaw = mfObstructionYaw;
    return (muStatusA & kStatusAObstructed) != 0;
}

void CGameOidProp::_updatePhysicsBody(float dt)
{
    if (!mpPhysicsBody || (muFlags & kFlagBodyOutOfWorld))
        return;
    Qorv::Vector3 pos;
    _getPositionForPhysicsBody(pos);
    // The time step is passed along so that the body can be moved to the new pose over the frame.
    mpPhysicsBody->UpdateBody(pos, YawRotation(mfFacingYaw), dt);
}

// Counterpart of _disablePhysicsBody; the flag makes a repeated call to either do nothing. Without
// rotation the body comes back as it was last turned.
void CGameOidProp::_enablePhysicsBody(bool withRotation)
{
    if (!mpPhysicsBody || !(muFlags & kFlagBodyOutOfWorld))
        return;
    if (withRotation)
        mpPhysicsBody->SetPosRot(mPosition, YawRotation(mfFacingYaw));
    else
        mpPhysicsBody->SetPos(mPosition);
    mpPhysicsBody->Add();
    muFlags &= ~kFlagBodyOutOfWorld;
}

void CGameOidProp::_disablePhysicsBody()
{
    if (!mpPhysicsBody || (muFlags & kFlagBodyOutOfWorld))
        return;
    mpPhysicsBody->Remove();
    muFlags |= kFlagBodyOutOfWorld;
}

void CGameOidProp::_getShadowPositioning(float& altitude, Qorv::Vector3& normal)
{
    // The ground is queried at most once until the bit is cleared, and both values then come from
    // the stored ground state.
    if (!(muStatusA & kStatusAGroundQueried))
    {
        mGroundState.UpdateShadow(mPosition, mpShadowPhantom, mfTorsoHeight);
        muStatusA |= kStatusAGroundQueried;
    }
    altitude = mGroundState.mfHeightAboveShadowSurface;
    normal = mGroundState.mShadowNormal;
}

void CGameOidProp::_updateShadow()
{
    if (mpParamBlock && mpParamBlock->HasFlagB(CParamBlockProp::kShadowOffAlways))
        return;
    float altitude = 0.0f;
    Qorv::Vector3 normal(0.0f, 1.0f, 0.0f);
    _getShadowPositioning(altitude, normal);
    if (!mpMesh)
        return;
    // An altitude of -0.5 passes unchanged, while -1 and anything lower is replaced by -100.
    if (altitude <= -1.0f)
        altitude = -100.0f;
    mpMesh->SetShadowBlobAltitudeAndNormal(altitude, normal);
}

void CGameOidProp::_updateTransmogDespawn(float)
{
    // The unsigned difference stays right when the timer wraps: a start of 4294967000 and a
    // present value of 200 give 496 ms.
    if (CGameTimer::suGameTimerLowerOrderMilliseconds - muTransmogrifyDespawnStart >= muTransmogrifyDespawnTime)
        Die(meThrower);
}

void CGameOidProp::_updateHealthRegen(float dt)
{
    // Enabled for a block with a rate; each hit restarts the delay.
    if ((muFlags & kFlagDead) || !mpParamBlock)
        return;
    // The step in which the delay runs out already applies the rate for its full length.
    if (mfRegenerationDelay > 0.0f)
    {
        mfRegenerationDelay -= dt;
        if (mfRegenerationDelay > 0.0f)
            return;
        mfRegenerationDelay = 0.0f;
    }
    const float rate = mpParamBlock->mfHealthRegenRate;
    // A negative rate drains health, so the damage action and type are recorded beforehand for a
    // death that may follow below.
    if (rate < 0.0f)
    {
        meLastDamageAction = kDamageActionPlain;
        meLastDamageType = static_cast<EDamageType>(15);
    }
    if (muStatusA & kStatusAInvulnerable)
        return;
    mfHealth += rate * dt;
    if (mfHealth > mpParamBlock->mfMaxHealth)
        mfHealth = mpParamBlock->mfMaxHealth;
    if (mfHealth <= 0.0f)
    {
        mfHealth = 0.0f;
        Die(kInflictorNone);
    }
}

// Tells whether a prop has come to rest, judged by a smoothed squared speed instead of one
// reading. At the top of a bounce the speed is briefly 0, yet the prop must not count as settled
// there.
bool CGameOidProp::UpdateAndCheckSettled(float dt)
{
    if (muStatusC & kStatusCInAbductionRay)
        return false;
    Qorv::Vector3 v(0.0f, 0.0f, 0.0f);
    if (mpPhysicsBody)
        mpPhysicsBody->GetVelocity(v);
    const float s = v.x * v.x + v.y * v.y + v.z * v.z;
    // Rises at once but sinks slowly: from 4 with the body at rest, a step of 0.1 leaves 2.8. The
    // limit of 0.2 corresponds to a speed of about 0.45.
    if (s > mfSettleMeasure)
        mfSettleMeasure = s;
    else
        mfSettleMeasure = mfSettleMeasure * (1.0f - 3.0f * dt) + s * 3.0f * dt;
    return mfSettleMeasure < 0.2f;
}

// Called by the physics for a new contact; returning false lets the bodies pass through each
// other. It works out who the other party is and hands over to the matching reaction for props,
// avatars or scenery.
bool CGameOidProp::OnContactAdded(const CollisionContactPoint& point)
{
    const CGameRigidBody* bodyA = CGameRigidBody::FromKitBody(point.bodyA);
    const CGameRigidBody* bodyB = CGameRigidBody::FromKitBody(point.bodyB);
    CRigidBodyOwner* ownerA = bodyA ? bodyA->GetOwner() : nullptr;
    CRigidBodyOwner* ownerB = bodyB ? bodyB->GetOwner() : nullptr;
    // The prop can be either body of the pair. The normal is given for body B, so it is reversed
    // when this prop is B, and the code below can then treat both cases alike.
    const bool thisIsB = ownerB == this && ownerA != this;
    CRigidBodyOwner* other = thisIsB ? ownerA : ownerB;
    // The normal points from the other party towards this prop.
    const Qorv::Vector3 normal = thisIsB ? Qorv::Vector3(-point.normalOnB.x, -point.normalOnB.y, -point.normalOnB.z)
                                         : Qorv::Vector3(point.normalOnB.x, point.normalOnB.y, point.normalOnB.z);
    const Qorv::Vector3 at(point.position.x, point.position.y, point.position.z);
    // The sign is turned round so that the handlers get a positive speed from a negative projected
    // velocity.
    const float impactSpeed = -point.projectedVelocity;

    if (muStatusC & kStatusCRisingAfterMechThrow)
    {
        // Still climbing away from the plane: let it pass.
        const float ahead =
            (mPosition.x - at.x) * normal.x + (mPosition.y - at.y) * normal.y + (mPosition.z - at.z) * normal.z;
        if (ahead >= point.distance && ahead >= 0.1f * point.projectedVelocity)
            return false;
    }
    // AI actors are props of a body owner type of their own.
    if (CGameOidProp* prop = other ? static_cast<CGameOidProp*>(other->GetAs(&CGameOidProp::s_ClassInfo)) : nullptr)
    {
        // Only a simulated prop reacts here; for any other the contact just stands.
        if (!IsBodyDynamicInWorld())
            return true;
        bool reject = false;
        // The handler can veto the contact through reject, which takes precedence over the rule
        // below.
        OnCollidedDynamicProp(prop, at, impactSpeed, reject);
        if (reject)
            return false;
        // A simulated prop is stopped by another simulated prop, by an idle one that is not a
        // human, or by one flagged to stop it. It passes through the rest, such as an idle human
        // without that flag.
        return prop->IsBodyDynamicInWorld() ||
               (prop->GetState() == kStateIdle && prop->GetGameOidType() != kTagAIHuman) ||
               (prop->GetGameOidFlags() & kOidFlagStopsSimulated) != 0;
    }
    if (other && other->GetRigidBodyOwnerType() == kRigidBodyOwnerAvatar)
    {
        if (CGameOid* avatar = static_cast<CGameOid*>(other->GetAs(&CGameOid::s_ClassInfo)))
            return _contactWithAvatar(avatar, normal, at, impactSpeed);
    }
    // Also reached when the other body has no owner, or one that is neither a prop nor an avatar.
    OnCollidedScenery(at, normal, impactSpeed);
    return true;
}

bool CGameOidProp::_contactWithAvatar(CGameOid* avatar, const Qorv::Vector3& normal, const Qorv::Vector3& point,
                                      float impactSpeed)
{
    CGameOidAvatar* driven = static_cast<CGameOidAvatar*>(avatar->GetAs(&CGameOidAvatar::s_ClassInfo));
    const uint32_t tag = avatar->GetGameOidType();
    if (tag == kTagZeth)
    {
        // In these states the prop is being thrown, held or carried, so touching the alien counts
        // as a collision with a dynamic object. The veto is ignored, because the return value is
        // decided below.
        const bool moved = miState == kStateThrown || miState == kStateThrownRemote || miState == kStatePKHover ||
                           miState == kStatePKHoverRemote || miState == kStateCarried;
        if (moved)
        {
            bool unused = false;
            OnCollidedDynamicProp(avatar, point, impactSpeed, unused);
        }
        Qorv::Vector3 alien;
        avatar->GetTrackingPos(alien);
        Qorv::Vector3 velocity;
        GetVelocity(velocity);
        // All four must hold: the prop is thrown, the alien lies below it, the normal is within
        // about 45 degrees of straight up, and the prop is moving down. A hit from the side does
        // not trigger the shield.
        if (miState == kStateThrown && alien.y < mPosition.y && normal.y > 0.7f && velocity.y < 0.0f)
        {
            // Falling on the alien: its shield answers and the prop is knocked aside.
            if (driven)
                driven->FlashShield();
            if (mpPhysicsBody)
            {
                const float yaw = Qorv::frand(2.0f * Qorv::kPi) - Qorv::kPi;
                // Equal sideways and upward parts send the prop off at 45 degrees in a random
                // heading. As the impulse scales with mass, each prop gains the same speed of 15,
                // about 10.6 up and 10.6 sideways.
                Qorv::Vector3 dir(std::sin(yaw), 1.0f, std::cos(yaw));
                const float length = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
                dir = length > 0.0f ? Qorv::Vector3(dir.x / length, dir.y / length, dir.z / length)
                                    : Qorv::Vector3(0.0f, 0.0f, 1.0f);
                const float impulse = 15.0f * GetMass();
                mpPhysicsBody->ApplyLinearImpulse(Qorv::Vector3(dir.x * impulse, dir.y * impulse, dir.z * impulse));
            }
        }
        // Against the alien the contact is kept only while the prop hovers under its control; in
        // other states the two pass through each other.
        return miState == kStatePKHover;
    }
    const bool active = driven && driven->IsActive();
    if (tag == kTagUfo)
    {
        // An active saucer lets props through unless they are in its abduction ray, where the
        // contact must hold. Other active avatars are always passed through, and an inactive one
        // is treated as scenery.
        if (active && !(muStatusC & kStatusCInAbductionRay))
            return false;
    }
    else if (active)
    {
        return false;
    }
    OnCollidedScenery(point, normal, impactSpeed);
    return true;
}

// Places the interaction point once, from the present pose, and does not move it afterwards. That
// suffices because OnIdleLeave drops it as soon as the prop leaves Idle. A previous one is
// replaced.
void CGameOidProp::MakeInteractable()
{
    if (!mpParamBlock)
        return;
    Qorv::Quat rot;
    GetProvidedRot(rot);
    Qorv::Vector3 offset;
    Qorv::QuatRotateVector(offset, rot, mpParamBlock->mInteractableLocalOffset);
    const Qorv::Vector3 at(mPosition.x + offset.x, mPosition.y + offset.y, mPosition.z + offset.z);
    // The sum of two headings may leave the range of -pi to pi and is wrapped once: 3.0 plus 1.0
    // gives 4.0, which becomes about -2.28.
    float yaw = mfMovementYaw + mpParamBlock->mfInteractableLocalYaw;
    if (yaw > Qorv::kPi)
        yaw -= 2.0f * Qorv::kPi;
    else if (yaw < -Qorv::kPi)
        yaw += 2.0f * Qorv::kPi;
    mpInteractable.reset(new CInteractable(at, yaw, mpParamBlock->miInteractableType, mpParamBlock->mfInteractableTime,
                                           mpParamBlock->HasFlagB(CParamBlockProp::kStartingOnly),
                                           mpParamBlock->HasFlagB(CParamBlockProp::kDisableISectSphere)));
    mpInteractable->SetOwnerName(GetName());
}

// ---- position ----

void CGameOidProp::InitializePosition(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    mPosition = pos;
    // The body takes the full rotation while the prop itself keeps only the heading. The targets
    // are set too, so the prop does not begin by turning.
    if (mpPhysicsBody)
        mpPhysicsBody->SetPosRot(pos, rot);
    const float yaw = YawOf(rot);
    mfMovementYaw = mfTargetMovementYaw = mfFacingYaw = mfTargetFacingYaw = yaw;
}

// The body is asked wherever it may hold a tilt that a yaw cannot express. A self-moving prop, or
// one without a body, gets an upright rotation made from its facing yaw.
void CGameOidProp::GetProvidedRot(Qorv::Quat& rot) const
{
    switch (meMotionScheme)
    {
        case kMotionSimulated:
        case kMotionSimulatedWorldOnly:
        case kMotionPosedFromOutside:
        case kMotionAtRest:
        case kMotionControlled:
            if (mpPhysicsBody)
            {
                mpPhysicsBody->GetRot(rot);
                return;
            }
            break;
        default:
            break;
    }
    rot = YawRotation(mfFacingYaw);
}

void CGameOidProp::SetControlPos(const Qorv::Vector3& pos)
{
    // Control from outside takes over the motion scheme without changing the state. On a disabled
    // prop the position is only stored.
    if (IsEnabled())
        _setMotionScheme(kMotionControlled);
    _setPos(pos);
}

void CGameOidProp::SetControlRot(const Qorv::Quat& rot)
{
    if (IsEnabled())
        _setMotionScheme(kMotionControlled);
    _setRot(rot);
}

// Whether a position is accepted depends on who drives the prop: when it is simulated or at rest
// the request is dropped. A disabled prop just stores it, and the body is put there when it next
// enters the world.
void CGameOidProp::_setPos(const Qorv::Vector3& pos)
{
    if (!IsEnabled())
    {
        mPosition = pos;
        return;
    }
    switch (meMotionScheme)
    {
        case kMotionSelfMovingSphere:
        case kMotionSelfMoving:
        case kMotionBodilessSphere:
        case kMotionBodiless:
            mPosition = pos;
            break;
        case kMotionPosedFromOutside:
        case kMotionControlled:
            mPosition = pos;
            if (mpPhysicsBody)
                mpPhysicsBody->SetPos(pos);
            break;
        default:
            break; // physics or animation drive the prop
    }
}

void CGameOidProp::_setRot(const Qorv::Quat& rot)
{
    if (!IsEnabled())
    {
        if (mpPhysicsBody)
            mpPhysicsBody->SetRot(rot);
        return;
    }
    switch (meMotionScheme)
    {
        case kMotionSelfMovingSphere:
        case kMotionSelfMoving:
        case kMotionBodilessSphere:
        case kMotionBodiless:
        case kMotionPosedFromOutside:
        case kMotionControlled:
        {
            // The prop follows the heading alone and takes it at once, targets included; only a
            // posed or controlled body receives the whole rotation.
            const float yaw = YawOf(rot);
            mfMovementYaw = mfTargetMovementYaw = mfFacingYaw = mfTargetFacingYaw = yaw;
            if ((meMotionScheme == kMotionPosedFromOutside || meMotionScheme == kMotionControlled) && mpPhysicsBody)
                mpPhysicsBody->SetRot(rot);
            break;
        }
        default:
            break;
    }
}

void CGameOidProp::_doTeleport(const Qorv::Vector3& pos, const Qorv::Vector3& velocity)
{
    mPosition = pos;
    // Moved along with mPosition so that a collision step does not continue from a proposal made
    // at the old place.
    mProposedPosition = pos;
    if (mpPhysicsBody && mpPhysicsBody->IsAdded())
        mpPhysicsBody->SetPos(pos);
    // A dynamic body would carry its old speed on from the new place.
    if (IsBodyDynamicInWorld())
        mpPhysicsBody->SetVelocity(velocity);
    mVelocity = velocity;
}

void CGameOidProp::_doTeleport(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& velocity)
{
    mPosition = pos;
    mProposedPosition = pos;
    if (mpPhysicsBody && mpPhysicsBody->IsAdded())
        mpPhysicsBody->SetPosRot(pos, rot);
    if (IsBodyDynamicInWorld())
        mpPhysicsBody->SetVelocity(velocity);
    mVelocity = velocity;
    mfMovementYaw = mfFacingYaw = YawOf(rot);
}

void CGameOidProp::GetVelocity(Qorv::Vector3& out) const
{
    // A simulated body is asked directly because mVelocity is only as fresh as the last dynamics
    // phase. Otherwise the stored velocity is the answer, also while the body is out of the world.
    if (mpPhysicsBody && mpPhysicsBody->IsAdded() && mpPhysicsBody->IsDynamic())
        mpPhysicsBody->GetVelocity(out);
    else
        out = mVelocity;
}

// ---- targets ----

void CGameOidProp::GetTargetPoint(Qorv::Vector3& out, ETargetPointType) const
{
    Qorv::Quat rot;
    GetProvidedRot(rot);
    float height = mfTorsoHeight;
    if (mpPhysicsParams && mpPhysicsParams->muShapeKind == CPhysicsParams::kShapeBox &&
        !(mpPhysicsParams->mOffset == Qorv::Vector3(0.0f, 0.0f, 0.0f)))
        height = mpPhysicsParams->mDimensions.y; // a translated box: twice its half height
    Qorv::Vector3 up;
    // Half the height is measured along the prop's own up axis, so the point stays near the middle
    // of a prop that has tipped over. A height of 2 puts it 1 above the origin of an upright prop.
    Qorv::QuatRotateVector(up, rot, Qorv::Vector3(0.0f, 0.5f * height, 0.0f));
    out = Qorv::Vector3(mPosition.x + up.x, mPosition.y + up.y, mPosition.z + up.z);
}

void CGameOidProp::GetPKTargetPos(Qorv::Vector3& out) const
{
    Qorv::Quat rot;
    GetProvidedRot(rot);
    Qorv::Vector3 offset;
    // The offset is given in the prop's own space and turns with it; without a block the target is
    // the origin itself.
    Qorv::QuatRotateVector(offset, rot,
                           mpParamBlock ? mpParamBlock->mPKTargetReticuleOffset : Qorv::Vector3(0.0f, 0.0f, 0.0f));
    out = Qorv::Vector3(mPosition.x + offset.x, mPosition.y + offset.y, mPosition.z + offset.z);
}

void CGameOidProp::GetSaucerCarryPos(Qorv::Vector3& out) const
{
    Qorv::Quat rot;
    GetProvidedRot(rot);
    Qorv::Vector3 offset;
    // Uses the full torso height along the prop's up axis, where GetTargetPoint usually takes
    // half.
    Qorv::QuatRotateVector(offset, rot, Qorv::Vector3(0.0f, mfTorsoHeight, 0.0f));
    out = Qorv::Vector3(mPosition.x + offset.x, mPosition.y + offset.y, mPosition.z + offset.z);
}

// ---- animation ----

void CGameOidProp::SetAnimation(const char* name, bool randomStart, float blendTime)
{
    if (!mpMesh || !name)
        return;
    const char* current = mpMesh->GetCurAnimRefName();
    // Asking again for the running animation does not restart it, so this may be called every
    // frame. The comparison ignores case.
    if (current && strcasecmp(current, name) == 0)
        return;
    mpMesh->RequestAnim(name, blendTime);
    if (randomStart)
        mpMesh->SetAnimTimePercentage(name, Qorv::frand1());
}

void CGameOidProp::SetAnimationScaled(const char* name, float duration, bool randomStart, float blendTime)
{
    if (!mpMesh || !name)
        return;
    const char* current = mpMesh->GetCurAnimRefName();
    if (current && strcasecmp(current, name) == 0)
        return;
    mpMesh->RequestAnim(name, blendTime);
    if (randomStart)
        mpMesh->SetAnimTimePercentage(name, Qorv::frand1());
    const float natural = mpMesh->GetAnimDuration(name);
    // The scale is the natural length over the wanted one: a 2 second animation stretched to 4
    // seconds runs at 0.5. A length of 0 on either side leaves the speed alone, as does the early
    // return for an animation already running.
    if (duration > 0.0f && natural > 0.0f)
        mpMesh->SetAnimTimeScale(name, natural / duration);
}

void CGameOidProp::QueueAnimation(const char* name, float blendTime)
{
    if (mpMesh && name)
        mpMesh->QueueAnim(name, blendTime);
}

void CGameOidProp::RestartCurrentAnimation()
{
    if (!mpMesh)
        return;
    const char* current = mpMesh->GetCurAnimRefName();
    // Rewinds directly, because SetAnimation would ignore a request for the animation that is
    // already current.
    if (current)
        mpMesh->SetAnimTimePercentage(current, 0.0f);
}

bool CGameOidProp::GetAnimIsDone() const
{
    // Without a model the answer is false, so code waiting for the end of an animation must not
    // count on it coming.
    return mpMesh ? mpMesh->GetAnimIsDone() : false;
}

float CGameOidProp::GetAnimTimePercentage(const char* name) const
{
    return mpMesh ? mpMesh->GetAnimTimePercentage(name) : 0.0f;
}

// ---- other ----

uint8_t CGameOidProp::SetTextureSelection(unsigned char index)
{
    if (!mpMesh || !mpMesh->GetGfxObject())
        return index;
    // Created on first use and bound to the present graphics object, so props that never change
    // texture carry no selector. The index passes through unchanged when there is no model.
    if (!mpTextureSelector)
        mpTextureSelector.reset(new CTextureSelector(mpMesh->GetGfxObject(), index));
    return mpTextureSelector->SetTextureSelection(index);
}

void CGameOidProp::SetSpatialEntry(void* record)
{
    // Without this test, setting the same entry again would remove it from the grid and then keep
    // the dead pointer.
    if (record == mpSpatialEntry)
        return;
    if (mpSpatialEntry && CSpacialManager::Instance())
        CSpacialManager::Instance()->RemoveObject(mpSpatialEntry);
    mpSpatialEntry = record;
}

void CGameOidProp::SetTextureSelection(const char* name)
{
    if (!mpMesh || !mpMesh->GetGfxObject() || !name)
        return;
    if (!mpTextureSelector)
        mpTextureSelector.reset(new CTextureSelector(mpMesh->GetGfxObject(), 0));
    mpTextureSelector->SetTextureSelection(name);
}

int CGameOidProp::GetNumBrainBattleParticles() const
{
    return mpParamBlock ? mpParamBlock->miNumBrainBattleParticles : 0;
}

float CGameOidProp::GetBrainBattleParticleRegenRate(unsigned int level) const
{
    // Only levels 0 to 2 exist. As the parameter is unsigned, a negative value passed in becomes a
    // large one and is caught as well.
    if (!mpParamBlock || level > 2)
        return 0.0f;
    return mpParamBlock->mafBrainBattleRegenRate[level];
}
