// What moves an AI human's body from outside: psychokinetic throws and holds,
// carries, knock-downs by cars and props, stuns, zaps, and the verlet ragdoll
// that a thrown or dead body becomes while the pool has one free. The ragdoll
// steps inside its animation node; the human starts and ends it, pushes it
// (throw velocity, buoyancy, the hover pull) and follows its body.
#include <cmath>
#include <cstring>

#include "engine/collision/ISect.h"
#include "engine/collision/ragdoll/AnimNodeRagDoll.h"
#include "engine/core/math/VectorMath.h"
#include "engine/gfx/device/GfxObject.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CWaterHeightManager.h"
#include "framework/render/CEffectShaders.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "game/ai/CAnimObjectAIArchetype.h"
#include "game/ai/CParamBlockAIHuman.h"
#include "game/ai/human/CGameOidAIHuman.h"
#include "game/props/CParamBlockProp.h"

// Static, so shared by all humans. RagDollCollided raises it on entry and lowers it on return, and
// OnThrownRagDollLeave skips its early mesh update while it is up.
bool CGameOidAIHuman::sbRagdollCollided = false;

namespace {

constexpr float kPhysicalBlend = 0.2f;
constexpr float kCollidedDamping = 0.1f;
constexpr float kFlyingDamping = 0.002f;
constexpr float kWetDamping = 0.2f;
constexpr float kSlowDamping = 0.8f;
constexpr float kHoverPull = 100.0f;
constexpr uint32_t kSafeRagDollRay = 0x18;
constexpr uint32_t kSafeKeyframedRay = 6;
// Throw kinds that push rather than toss.
bool isPushKind(int32_t kind)
{
    // Kind 5 and the run from 8 to 11 count as pushes; 6, 7 and 12 do not.
    return kind == 5 || (kind >= 8 && kind <= 11);
}

} // namespace

// ---- stuns and impacts ----

void CGameOidAIHuman::Stun(float seconds)
{
    if (IsDead())
        return;
    // Written before the state change because OnStunnedEnter copies it as the full knock-down
    // length. A human already stunned just takes the new time, even a shorter one, and its
    // animation is not restarted: with 1 second left, Stun(3) makes it 3.
    mfStunTimeLeft = seconds;
    if (miState == kStateStunned)
        return;
    ChangeState(kStateStunned);
}

// The base class judges the hit first, but its answer is read after the car test, so a car of high
// enough destroy priority kills even when the base did not count the impact. Lesser hits that do
// count knock down a human who is neither down already nor moved by physics.
bool CGameOidAIHuman::OnCollidedDynamicProp(CGameOid* other, const Qorv::Vector3& point, float impactSpeed,
                                            bool& handled)
{
    const bool counted = CGameOidProp::OnCollidedDynamicProp(other, point, impactSpeed, handled);
    auto* car = other ? static_cast<CGameOidAI*>(other->GetAs(&CGameOidAI::s_ClassInfo)) : nullptr;
    // A priority of 10 kills, while 9 falls through to the knock-down. The kill returns false but
    // sets handled, so a caller has to look at both.
    if (car && car->GetDestroyPriority() >= 10)
    {
        Kill();
        handled = true;
        return false;
    }
    if (!counted)
        return false;
    if (!IsKnockedDown() && !IsBodyDynamicInWorld())
    {
        // Raised before Stun, since OnStunnedEnter chooses between the fall and the standing stun
        // by the knocked-down test.
        _setFlag(0, kFlag1KnockedDown, true);
        Stun(kImpactStunSeconds);
    }
    return true;
}

// Leaves a mark that makes the next UpdateAndCheckSettled succeed. _updateRagDoll calls this too,
// for the ragdoll hit it has stored, so both kinds of body report scenery the same way.
bool CGameOidAIHuman::OnCollidedScenery(const Qorv::Vector3& point, const Qorv::Vector3& normal, float impactSpeed)
{
    _setFlag(2, kFlag3SceneryContact, true);
    return CGameOidProp::OnCollidedScenery(point, normal, impactSpeed);
}

bool CGameOidAIHuman::OnContactAdded(const CollisionContactPoint& point)
{
    _setFlag(2, kFlag3SceneryContact, true);
    return CGameOidProp::OnContactAdded(point);
}

// The contact mark is used up here: the first call after a touch reports the body settled whatever
// its speed, and the call after that falls back to the base class's test unless a new contact has
// arrived.
bool CGameOidAIHuman::UpdateAndCheckSettled(float dt)
{
    if (mauFlags[2] & kFlag3SceneryContact)
    {
        _setFlag(2, kFlag3SceneryContact, false);
        return true;
    }
    return CGameOidProp::UpdateAndCheckSettled(dt);
}

bool CGameOidAIHuman::_canGroundStateMoveUp() const
{
    if (IsIncapacitated())
        return false;
    // A deep-probed human passes even when dead; being incapacitated overrules both.
    return IsDeepProbed() || !IsDead();
}

// ---- what the alien may do ----

void CGameOidAIHuman::GetVelocity(Qorv::Vector3& out) const
{
    // Both tests are needed. A ragdoll can exist before its animation node is active, and until
    // _updateRagDoll raises the drives flag the prop's own velocity is the one to report.
    if (mpRagDoll && (mauFlags[2] & kFlag3RagDollDrives))
    {
        out = mpRagDoll->GetBodyVelocity();
        return;
    }
    CGameOidProp::GetVelocity(out);
}

bool CGameOidAIHuman::IsCarryableByPK(unsigned short strength) const
{
    return CGameOidProp::IsCarryableByPK(strength) && !IsIncapacitated();
}

bool CGameOidAIHuman::IsPKTargetable() const
{
    return CGameOidProp::IsPKTargetable() && !IsIncapacitated() && !IsDead() && !IsDeepProbed() &&
           !HasBrainBeenExtracted() && !IsDisintegrating();
}

// Aims at the head bone, whose translation sits in row 3 of its matrix. While the human is worn
// mpMesh is null and the kept figure stands in. With no figure, no parameters or no such bone the
// result stays at the human's position.
void CGameOidAIHuman::GetPKTargetPos(Qorv::Vector3& out) const
{
    out = mPosition;
    const CAnimObject* figure = mpMesh ? mpMesh : mpKeptAnimOb;
    if (!figure || !mpHumanParams)
        return;
    const int index = figure->GetBoneIndex(mpHumanParams->miHeadBoneNodeId);
    if (index == -1)
        return;
    Qorv::Matrix4 bone = Qorv::Matrix4::IDENTITY;
    figure->GetBoneMatrix(index, bone);
    out = Qorv::Vector3(bone(3, 0), bone(3, 1), bone(3, 2));
}

void CGameOidAIHuman::PKHover(const Qorv::Vector3& target, int player)
{
    // A dead human is held as a ragdoll when one is to be had; a living one takes the prop's
    // hover.
    if (IsDead() && _ragDollIsAllowed())
    {
        ChangeState(kStateHoverRagDoll);
        mHoverTarget = target;
        miPKController = player;
        return;
    }
    CGameOidProp::PKHover(target, player);
}

void CGameOidAIHuman::PutDown()
{
    if (miState == kStateHoverRagDoll)
    {
        // A held ragdoll is let go as a throw of zero speed, so it falls and comes to rest by the
        // same path as a thrown one.
        _setupThrowMotion(Qorv::Vector3(0.0f, 0.0f, 0.0f), nullptr);
        return;
    }
    CGameOidProp::PutDown();
}

void CGameOidAIHuman::_setupThrowMotion(const Qorv::Vector3& velocity, const Qorv::Vector3* point)
{
    // A human that holds a ragdoll already keeps it though the pool is full.
    if (!_ragDollIsAllowed() && !mpRagDoll)
    {
        CGameOidProp::_setupThrowMotion(velocity, point);
        return;
    }
    // Stored before the state changes, because _startRagDoll reads it to give the ragdoll its
    // speed.
    mThrowVelocity = velocity;
    if (miState == kStateThrownRagDoll)
        mpRagDoll->SetTargetBodyVelocity(velocity);
    else
        ChangeState(kStateThrownRagDoll);
    _setupThrowNet(velocity, point);
}

void CGameOidAIHuman::_restoreFromThrownState()
{
    if (IsDead())
    {
        ChangeState(kStateDead);
        return;
    }
    // Has to come before the state changes: it may move mPosition, which OnThrownRagDollLeave
    // copies into mProposedPosition. The dead return above this, so they get neither the position
    // fix nor a recovery.
    _resolveToSafeRagdollPos();
    const CParamBlockAI_Base* ai = GetAIParameterBlock();
    // With no AI parameters, or a recovery time of zero, the human goes straight to idle.
    const float recover = ai ? ai->mfThrownRecoverTime : 0.0f;
    if (recover > 0.0f)
        ChangeStateSimpleTimed(kTimedThrownRecovery, "ThrownRecover", recover, kDurationStretched, kCannotLeave);
    else
        ChangeState(kStateIdle);
}

// ---- safe positions: a body that ended behind a wall comes back to where it was safe ----

void CGameOidAIHuman::_resolveToSafeRagdollPos()
{
    if (!mpRagDoll)
        return;
    // Casts a ray from the body's previous position to its present one, raised by the torso
    // height. A hit means something stands between them, so the human returns to the previous
    // spot. The torso height is taken off again because the human's position lies that far below
    // the body: with a height of 1, a previous body at 3 puts the human at 2.
    const Qorv::Vector3 safe = mpRagDoll->GetPrevBodyPosition();
    const Qorv::Matrix4& body = mpRagDoll->GetBodyMatrix();
    const Qorv::Vector3 root(body(3, 0), body(3, 1) + mfTorsoHeight, body(3, 2));
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    if (ISect::DoRayISect(safe, root, hit, normal, nullptr, kSafeRagDollRay))
        _setPos(Qorv::Vector3(safe.x, safe.y - mfTorsoHeight, safe.z));
}

void CGameOidAIHuman::_resolveToSafeKeyframedPosition()
{
    if (!mpPhysicsBody)
        return;
    // The same idea for a human without a ragdoll, with the physics body as the trusted end: the
    // ray runs from the body to the human's torso, and a hit puts the human back under the body.
    Qorv::Vector3 body;
    mpPhysicsBody->GetPos(body);
    const Qorv::Vector3 top(mPosition.x, mPosition.y + mfTorsoHeight, mPosition.z);
    Qorv::Vector3 hit;
    Qorv::Vector3 normal;
    if (ISect::DoRayISect(body, top, hit, normal, nullptr, kSafeKeyframedRay))
        _setPos(Qorv::Vector3(body.x, body.y - mfTorsoHeight, body.z));
}

// ---- thrown, held and carried ----

void CGameOidAIHuman::OnThrownEnter()
{
    // A touch left over from before the throw would make the first settle check end it at once.
    _setFlag(2, kFlag3SceneryContact, false);
    OnThrownRemoteEnter();
}

void CGameOidAIHuman::OnThrownRemoteEnter()
{
    // A dead human is not given the Thrown animation, though the sound is still asked for.
    if (!IsDead())
        SetAnimation("Thrown", false, kPhysicalBlend);
    _playHumanSound(isPushKind(miCollisionDamageType) ? CParamBlockHumanSounds::kPKPush
                                                      : CParamBlockHumanSounds::kPKToss);
    CGameOidProp::_onEnterState();
}

void CGameOidAIHuman::OnThrownLeave()
{
    if ((mauFlags[3] & kFlag4CollisionRefilter) && mpPhysicsBody)
    {
        // Through a layer that meets nothing, so the world drops the body's old pairs at once.
        mpPhysicsBody->SetCollisionLayer(kRefilterLayer, muCollisionGroup);
        // A body that is flagged out of the world is not taken out and put back, since Add would
        // bring it in while the flag still says otherwise.
        if (!(muFlags & kFlagBodyOutOfWorld))
        {
            mpPhysicsBody->Remove();
            mpPhysicsBody->Add();
        }
        mpPhysicsBody->SetCollisionLayer(kAIHumanBodyLayer, muCollisionGroup);
        _resolveToSafeKeyframedPosition();
    }
    CGameOidProp::OnThrownLeave();
}

void CGameOidAIHuman::OnThrownRemote(float dt)
{
    CGameOidProp::OnThrownRemote(dt);
}

void CGameOidAIHuman::OnPKHoverEnter()
{
    if (!IsDead())
        SetAnimation("PKHoverAlert", false, kPhysicalBlend);
    CGameOidProp::_onEnterState();
}

void CGameOidAIHuman::OnPKHover(float dt)
{
    // The brain battle's own line comes with the brain's regeneration; held otherwise.
    _playHumanSound(CParamBlockHumanSounds::kPKHeld);
    CGameOidProp::OnPKHover(dt);
}

void CGameOidAIHuman::OnPKHoverRemote(float dt)
{
    _playHumanSound(CParamBlockHumanSounds::kPKHeld);
    CGameOidProp::OnPKHoverRemote(dt);
}

void CGameOidAIHuman::OnCarriedEnter()
{
    CGameOidProp::_onEnterState();
    SetAnimation("idle", false, kPhysicalBlend);
}

// ---- the psychokinesis carry effects: four, at the hands and forearms ----

void CGameOidAIHuman::_setupPKCarryEffect()
{
    // Fills just the empty slots, so a second call makes no duplicates. Without an archetype the
    // slots stay null, which the enable and disable loops allow for. The offset is worked out
    // afresh on each call.
    if (!mpParamBlock)
        return;
    const auto* archetype = ObjectReferenceAs<CVisualArchetype>(mpParamBlock->mpPKCarryEffectArchetype);
    for (CVisual*& effect : mapPKCarryEffects)
        if (!effect && archetype)
            effect = archetype->MakeVisual();
    mPKCarryEffectOffset = Qorv::Matrix4::IDENTITY;
    mPKCarryEffectOffset(3, 0) = mpParamBlock->mPKCarryEffectOffset.x;
    mPKCarryEffectOffset(3, 1) = mpParamBlock->mPKCarryEffectOffset.y;
    mPKCarryEffectOffset(3, 2) = mpParamBlock->mPKCarryEffectOffset.z;
}

void CGameOidAIHuman::_cleanupPKCarryEffect()
{
    for (CVisual*& effect : mapPKCarryEffects)
    {
        CVisual::DestroyObject(effect);
        effect = nullptr;
    }
}

void CGameOidAIHuman::_enablePKCarryEffect()
{
    // Moved to the bones first, so the effects do not appear where they were last left.
    _updatePKCarryEffect();
    for (CVisual* effect : mapPKCarryEffects)
        if (effect)
            effect->Enable();
}

void CGameOidAIHuman::_disablePKCarryEffect()
{
    for (CVisual* effect : mapPKCarryEffects)
        if (effect)
            effect->Disable();
}

void CGameOidAIHuman::_updatePKCarryEffect()
{
    for (int i = 0; i < 4; ++i)
        MoveVisualToBone(mapPKCarryEffects[i], mpMesh, kPKHoverEffectBoneNums[i], mPKCarryEffectOffset);
}

// ---- the ragdoll ----

bool CGameOidAIHuman::_ragDollIsAllowed() const
{
    // Asks for a free ragdoll at this moment, so a human that holds the last one itself gets
    // false. _setupThrowMotion and _startRagDoll therefore test mpRagDoll as well.
    const CAnimObjectAIArchetype* figure = GetAIAnimArchetype();
    return figure && figure->IsRagDollEnabled() && CRagDoll::HasFreeRagDoll();
}

void CGameOidAIHuman::_startRagDoll()
{
    if (!mpMesh)
        return;
    if (!mpRagDoll && !_ragDollIsAllowed())
        return;
    _setMotionScheme(kMotionPosedFromOutside);
    if (mpPhysicsBody)
        mpPhysicsBody->SetCollisionLayer(kRagDollBodyLayer, muCollisionGroup);
    if (!mpRagDoll)
    {
        mpRagDoll = CRagDoll::CreateRagDoll(mpMesh->GetGfxObject(), mPosition);
        if (mpRagDoll)
            mpRagDoll->SetCollisionListener(this);
    }
    else
    {
        // A ragdoll still held from an earlier throw was left freezing and upright by
        // OnThrownRagDollLeave. Both are undone so that it can be used again instead of taking
        // another from the pool.
        mpRagDoll->SetFreezeRequested(false);
        mpRagDoll->SetUpright(false);
    }
    // A hovering body gets no throw speed; the pull in OnHoverRagDoll moves it.
    if (mpRagDoll && miState == kStateThrownRagDoll)
        mpRagDoll->SetTargetBodyVelocity(mThrowVelocity);
}

void CGameOidAIHuman::_startRagDollAnimation()
{
    if (!mpRagDoll || !mpMesh)
        return;
    // When the figure is already playing RagDoll, its node is activated in place rather than
    // blending into the same animation again.
    const char* current = mpMesh->GetCurAnimRefName();
    if (!current || std::strcmp(current, "RagDoll") != 0)
    {
        SetAnimation("RagDoll", false, kPhysicalBlend);
        return;
    }
    if (auto* node = dynamic_cast<Qorv::AnimNodeRagDoll*>(mpMesh->GetAnimNode(mpMesh->GetCurAnim())))
        node->ActivateRagDoll();
}

void CGameOidAIHuman::_stopRagDoll()
{
    // The pointer and the drives flag go together, because GetVelocity and
    // _updateTransformFromRagDoll read them as a pair.
    CRagDoll::DestroyRagDoll(mpRagDoll);
    mpRagDoll = nullptr;
    _setFlag(2, kFlag3RagDollDrives, false);
}

void CGameOidAIHuman::RagDollCollided(const Qorv::Vector3& normal, float impulse)
{
    sbRagdollCollided = true;
    if (mpRagDoll)
        mpRagDoll->SetDamping(kCollidedDamping);
    _setFlag(2, kFlag3RagDollCollided, true);
    // Keeps the hardest hit since the last _updateRagDoll, compared by size and not by sign:
    // impulses of 3, -7 and 5 leave -7 stored with its own normal.
    if (std::fabs(impulse) > std::fabs(mfRagDollCollisionImpulse))
    {
        mRagDollCollisionNormal = normal;
        mRagDollCollisionPos = mPosition;
        mfRagDollCollisionImpulse = impulse;
    }
    sbRagdollCollided = false;
}

void CGameOidAIHuman::_updateRagDoll(float)
{
    // A ragdoll that was asked to freeze is left alone until its node goes inactive; after that
    // the last test below can give it back.
    if (!mpRagDoll || (mpRagDoll->IsFreezeRequested() && mpRagDoll->IsNodeActive()))
        return;
    if (mauFlags[2] & kFlag3RagDollCollided)
    {
        // The hit was only stored when it happened. It is passed on here, then the stored values
        // are reset so that a weaker hit can register next time.
        OnCollidedScenery(mRagDollCollisionPos, mRagDollCollisionNormal, mfRagDollCollisionImpulse);
        _setFlag(2, kFlag3RagDollCollided, false);
        mRagDollCollisionNormal = Qorv::Vector3(0.0f, 1.0f, 0.0f);
        mRagDollCollisionPos = Qorv::Vector3(0.0f, 0.0f, 0.0f);
        mfRagDollCollisionImpulse = 0.0f;
    }
    if (mpRagDoll->IsNodeActive())
        _setFlag(2, kFlag3RagDollDrives, true);
    // The drives flag shows that the node has been active, so a new ragdoll whose node has yet to
    // start is not destroyed. The thrown and hover states are spared because they still steer the
    // body.
    if ((mauFlags[2] & kFlag3RagDollDrives) && !mpRagDoll->IsNodeActive() && miState != kStateThrownRagDoll &&
        miState != kStateHoverRagDoll)
        _stopRagDoll();
}

void CGameOidAIHuman::_updateTransformFromRagDoll()
{
    if (!mpRagDoll || !(mauFlags[2] & kFlag3RagDollDrives))
        return;
    // In other states the human leads again although the ragdoll may still be held, so its
    // position must not be overwritten.
    if (miState != kStateThrownRagDoll && miState != kStateHoverRagDoll)
        return;
    const Qorv::Matrix4& body = mpRagDoll->GetBodyMatrix();
    _setPos(Qorv::Vector3(body(3, 0), body(3, 1), body(3, 2)));
    Qorv::Quat rot;
    mpRagDoll->GetRotForAnimObject(rot);
    _setRot(rot);
}

void CGameOidAIHuman::OnThrownRagDollEnter()
{
    // The ragdoll must come first: _startRagDollAnimation returns at once without one.
    _startRagDoll();
    _startRagDollAnimation();
    _onThrownEnterLogic();
    _playHumanSound(CParamBlockHumanSounds::kPKToss);
}

void CGameOidAIHuman::OnThrownRagDoll(float)
{
    if (!mpRagDoll)
    {
        // A body that could not get one falls as the prop does.
        if (UpdateAndCheckSettled(0.0f))
            _restoreFromThrownState();
        return;
    }
    // Damping is written in rising order and the last write wins: 0.002 in flight, 0.2 when wet,
    // 0.8 once settled. After a collision the 0.1 from RagDollCollided is left standing here until
    // _updateRagDoll clears the flag, though the later cases still replace it.
    if (!(mauFlags[2] & kFlag3RagDollCollided))
        mpRagDoll->SetDamping(kFlyingDamping);
    const CWaterHeightManager* water = CWaterHeightManager::Instance();
    if (water)
    {
        const float surface = water->GetWaterHeight(mPosition.x, mPosition.z);
        const float centre = mpParamBlock ? mpParamBlock->mfBuoyancyCenter : 0.0f;
        // Lift is measured from the buoyancy centre, wetness from the position itself. With the
        // surface at 10, the human at 9.5 and a centre of 1, the depth is -0.5: no lift, but the
        // wet damping applies.
        const float depth = surface - (mPosition.y + centre);
        if (depth > 0.0f)
        {
            mpRagDoll->AddStepPushVelocity(Qorv::Vector3(0.0f, kBuoyancyPerDepth * depth, 0.0f));
            // A floating body can look at rest, so the rest test below is switched off after the
            // first upward push. OnThrownRagDollLeave switches it on again.
            mbRagDollSettlingAllowed = false;
        }
        if (surface - mPosition.y > 0.0f)
            mpRagDoll->SetDamping(kWetDamping);
    }
    if (mpRagDoll->IsSettled())
        mpRagDoll->SetDamping(kSlowDamping);
    if (mbRagDollSettlingAllowed && mpRagDoll->IsAtRest())
        _restoreFromThrownState();
}

void CGameOidAIHuman::OnThrownRagDollLeave()
{
    if (mpRagDoll)
    {
        // The ragdoll is not destroyed here. It is asked to freeze and stand upright, and
        // _updateRagDoll gives it back once the node has gone inactive.
        mpRagDoll->SetFreezeRequested(true);
        mpRagDoll->SetUpright(true);
        // Inside a ragdoll collision the figure is being posed: it is brought up to date later.
        if (!sbRagdollCollided && mpMesh)
            mpMesh->EarlyUpdate(0.0f);
        Qorv::Quat rot;
        mpRagDoll->GetRotForAnimObject(rot);
        _setRot(rot);
    }
    mProposedPosition = mPosition;
    _onThrownLeaveLogic();
    mbRagDollSettlingAllowed = true;
}

void CGameOidAIHuman::OnHoverRagDollEnter()
{
    _startRagDoll();
    _startRagDollAnimation();
    _onHoverEnterLogic();
}

void CGameOidAIHuman::OnHoverRagDoll(float dt)
{
    _updatePKCarryEffect();
    if (!mpRagDoll)
        return;
    const Qorv::Vector3 d(mHoverTarget.x - mPosition.x, mHoverTarget.y - mPosition.y, mHoverTarget.z - mPosition.z);
    const float length = Qorv::VectorLength(d);
    if (length <= 0.000001f)
        return;
    // The pull grows with distance up to one unit and is constant beyond it. With a dt of 0.02, a
    // target 0.5 away adds a speed of 1 and a target 4 away adds 2. Dividing by the length turns d
    // into a direction, which is why tiny lengths return above.
    float pull = kHoverPull * length;
    if (pull > kHoverPull)
        pull = kHoverPull;
    const float scale = pull * dt / length;
    mpRagDoll->AddStepPushVelocity(Qorv::Vector3(d.x * scale, d.y * scale, d.z * scale));
}

void CGameOidAIHuman::OnHoverRagDollLeave()
{
    mProposedPosition = mPosition;
    _onHoverLeaveLogic();
}

// ---- stunned and zapped ----

void CGameOidAIHuman::OnStunnedEnter()
{
    _setFlag(0, kFlag1Incapacitated, true);
    mfSpeed = 0.0f;
    mfTargetSpeed = 0.0f;
    if (IsKnockedDown())
    {
        // Kept as the full length so that OnStunned can tell when the last quarter begins.
        mfKnockDownStunLength = mfStunTimeLeft;
        SetAnimation("knockbackfall", false, kPhysicalBlend);
    }
    else
    {
        SetAnimation("Stunned", true, kPhysicalBlend);
    }
}

void CGameOidAIHuman::OnStunned(float dt)
{
    const float before = mfStunTimeLeft;
    mfStunTimeLeft -= dt;
    if (mfStunTimeLeft <= 0.0f)
    {
        const CParamBlockAI_Base* ai = GetAIParameterBlock();
        const float recover = ai ? ai->mfStunRecoverTime : 0.0f;
        if (recover > 0.0f)
            ChangeStateSimpleTimed(kTimedStunRecovery, "StunRecover", recover, kDurationStretched, kCannotLeave);
        else
            ChangeState(kStateIdle);
        return;
    }
    // The human gets up in the last quarter of the stun. Comparing the times before and after this
    // tick makes it start once, on the crossing: of 4 seconds, the tick that goes from 1.01 to
    // 0.99 starts it.
    const float quarter = 0.25f * mfKnockDownStunLength;
    if (IsKnockedDown() && mfStunTimeLeft <= quarter && before > quarter)
    {
        SetAnimation("knockbackgetup", false, kPhysicalBlend);
        QueueAnimation(IsInWater() && CanSwim() ? "swim" : "idle", kPhysicalBlend);
    }
}

void CGameOidAIHuman::OnStunnedLeave()
{
    mfStunTimeLeft = 0.0f;
    _setFlag(0, kFlag1Incapacitated, false);
    _setFlag(0, kFlag1KnockedDown, false);
}

void CGameOidAIHuman::OnZappedEnter()
{
    _setFlag(0, kFlag1Incapacitated, true);
    mZapColor.Attack(true);
    mfSpeed = 0.0f;
    mfTargetSpeed = 0.0f;
    SetAnimation("BeingZapped", true, kPhysicalBlend);
    _playHumanSound(CParamBlockHumanSounds::kZapped);
}

void CGameOidAIHuman::OnZapped(float)
{
    // The refreshed flag is cleared at the end of each tick, so it must be raised again between
    // ticks or the zap ends. A snatch-drained human stays in the state regardless. With a
    // knock-down duration of 2, a zap that stops after 1.5 seconds leads to idle and one that
    // stops after 2.5 to a stun.
    if (!(mauFlags[0] & kFlag1ZapRefreshed) && !(mauFlags[0] & kFlag1SnatchDrained))
    {
        const CParamBlockAI_Base* ai = GetAIParameterBlock();
        if (ai && mfTimeInState > ai->mfZapDurationForKnockdown)
        {
            mfStunTimeLeft = ai->mfPostZapStunDuration;
            ChangeState(kStateStunned);
        }
        else
        {
            ChangeState(kStateIdle);
        }
    }
    _setFlag(0, kFlag1ZapRefreshed, false);
}

void CGameOidAIHuman::OnZappedLeave()
{
    _setFlag(0, kFlag1Incapacitated, false);
    _setFlag(0, kFlag1ZapRefreshed, false);
    mZapColor.Release();
}

void CGameOidAIHuman::_updateZapEffect(float dt)
{
    // Idle is tested twice: here to do nothing while no zap colour runs, and after the update to
    // clear the shader on the tick the colour fades out. Without this first test the shader would
    // be cleared on every idle tick, including one set by another effect.
    if (mZapColor.GetState() == CZapColorCalculator::kIdle || !mpMesh)
        return;
    mZapColor.Update(dt);
    Qorv::GfxObject* gfx = mpMesh->GetGfxObject();
    if (!gfx)
        return;
    if (mZapColor.GetState() == CZapColorCalculator::kIdle)
    {
        // A disintegrating body runs its own shader.
        if (!(IsDead() && IsDisintegrating()))
            gfx->ClearEffectShader();
        return;
    }
    gfx->SetEffectShader(&CColorAddShader::GetInstance(), const_cast<Qorv::Color*>(&mZapColor.GetCurrentColor()));
}
