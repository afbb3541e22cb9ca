/*
 * Hangs the antenna on a bone and turns zap damage into battery charge. Hits arrive through
 * _takeDamage, which only adds them up; the next PreCollideUpdate moves the antenna to its bone,
 * updates the glow, pays the sum out to the shared Gorbo avatar and clears it. The charge time
 * grows while zaps keep coming and drops to zero on the first update without one, which also stops
 * the glow. Deploying and retracting switch the animation and sound, and decide whether zaps count
 * and where the antenna is aimed at.
 */
#include "game/props/CGameOidGQAntenna.h"

#include <algorithm>
#include <cstddef>

#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/input/DebugControls.h"
#include "framework/anim/CAnimObject.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "framework/visual/CMesh.h"
#include "game/actors/CGameOidLocalAvatar.h"
#include "game/state/CSharedAvatarManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockGQAntenna, CParamBlockProp)
QORV_REGISTER_PROPERTY_LIST(CParamBlockGQAntenna)

QORV_DEFINE_RUNTIME_CLASS(CGameOidGQAntenna)
QORV_DEFINE_GETAS(CGameOidGQAntenna, CGameOidProp)

namespace {

// Both names must match animations in the antenna's mesh, as they are passed to it as they stand.
constexpr const char* kExtendAnim = "extend_antenna";
constexpr const char* kRetractAnim = "retract_antenna";
constexpr auto kToggleAction = static_cast<DebugControls::EAction>(39);

} // namespace

// ---- the block ----

CParamBlockGQAntenna::CParamBlockGQAntenna() = default;
CParamBlockGQAntenna::~CParamBlockGQAntenna() = default;

uint32_t CParamBlockGQAntenna::_onPostStuff()
{
    const uint32_t result = CParamBlockProp::_onPostStuff();
    // A failed base step returns before the flags are forced, and its code goes back to the
    // caller.
    if (result != 0)
        return result;
    // Runs after the base step so that these values win over what was read. Bits in neither list
    // keep their loaded setting.
    muFlagsA &= ~(kTargetableBySaucer | kPKTargetableByZeth | kCarryableBySaucer | kCarryClass1 | kCarryClass2 |
                  kCarryClass3 | kCarryableByBigGorbo | kPushableByBigGorbo | kBigGorboClubObject | kExplodesOnDeath |
                  kDieInWater | kCrushableByBigGorbo);
    muFlagsA |= kAIInvulnerable | kAIInvulnerableToShrink | kInvulnerableToShrinkDamage;
    return 0;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockGQAntenna::InitPropertyList()
{
    using Qorv::FloatProperty;
    using Qorv::Game::InstanceProperty;
    using P = CParamBlockGQAntenna;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(FloatProperty::kTypeId, "Charge Accel Time", offsetof(P, mfChargeAccelTime));
    l.AddNewProperty(FloatProperty::kTypeId, "Final Charge Multiplier", offsetof(P, mfFinalChargeMultiplier));
    l.AddNewProperty(InstanceProperty::kTypeId, "Extend Sound Ref", offsetof(P, mpExtendSound));
    l.AddNewProperty(InstanceProperty::kTypeId, "Retract Sound Ref", offsetof(P, mpRetractSound));
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockGQAntenna", "a property type is not registered or a name repeats; not all "
                                                   "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Extend Sound Ref", "CSoundArchetype"},
        {"Retract Sound Ref", "CSoundArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockGQAntenna", takes);
}
#pragma GCC diagnostic pop

// ---- the antenna ----

CGameOidGQAntenna::CGameOidGQAntenna()
{
    SetGameOidType(kTagAntenna);
    // The mech's own stomps, steps, club and belch never touch its antenna.
    muStatusB = static_cast<uint8_t>(muStatusB & ~kStatusBHitByMechZones);
}

CGameOidGQAntenna::~CGameOidGQAntenna() = default;

void CGameOidGQAntenna::SetPropParameterBlock(const CParamBlockProp* block)
{
    CGameOidProp::SetPropParameterBlock(block);
    mpAntennaBlock = block ? static_cast<const CParamBlockGQAntenna*>(
                                 const_cast<CParamBlockProp*>(block)->GetAs(&CParamBlockGQAntenna::s_ClassInfo))
                           : nullptr;
    // Stores the reciprocal so that the charge ramp needs no division per update: the default 5 s
    // gives 0.2. The test keeps a zero time from being divided by.
    if (mpAntennaBlock && mpAntennaBlock->mfChargeAccelTime > 0.0f)
        mfInverseAccelTime = 1.0f / mpAntennaBlock->mfChargeAccelTime;
}

uint32_t CGameOidGQAntenna::_onInit()
{
    const uint32_t result = CGameOidProp::_onInit();
    if (result != 0)
        return result;
    if (mpMesh)
    {
        // Both animations play once, so the antenna can rest in the final pose of either.
        mpMesh->SetAnimLooping(kExtendAnim, 0);
        mpMesh->SetAnimLooping(kRetractAnim, 0);
        const char* pose = mbDeployed ? kExtendAnim : kRetractAnim;
        mpMesh->RequestAnim(pose, 0.0f);
        // Jumps to the end of the animation, so a new antenna appears already folded or extended
        // and doesn't play the movement.
        mpMesh->SetAnimTimePercentage(pose, 1.0f);
    }
    return 0;
}

// Attaching, UpdatePosition and PreCollideUpdate all take their placement from here, so they agree
// on where the antenna sits. Its own position and yaw are the starting values handed to the carry.
void CGameOidGQAntenna::_placement(Qorv::Vector3& pos, Qorv::Quat& rot) const
{
    pos = mPosition;
    Qorv::muBuildQuatFromYaw(rot, mfFacingYaw);
    mCarry.Place(pos, rot);
}

bool CGameOidGQAntenna::AttachToBone(CMesh* mesh, int boneId)
{
    const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
    const bool found = mCarry.Attach(mesh, boneId, mpParamBlock ? mpParamBlock->mCarryOffset : zero,
                                     mpParamBlock ? mpParamBlock->mCarryRotation : zero);
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    _placement(pos, rot);
    // Attaching can move the antenna a long way, so it teleports where the updates use
    // ControlMotionUpdate. The mesh is set as well so that it doesn't wait for an update to
    // follow. Both happen even when the bone isn't found.
    _doTeleport(pos, rot, Qorv::Vector3::ZERO);
    if (mpMesh)
        mpMesh->SetControlPosRot(pos, rot);
    return found;
}

void CGameOidGQAntenna::UpdatePosition(float dt)
{
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    _placement(pos, rot);
    ControlMotionUpdate(pos, rot, dt);
}

void CGameOidGQAntenna::_playSound(void* reference)
{
    if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(reference))
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
}

void CGameOidGQAntenna::DoDeploy()
{
    // A repeated call must not restart the animation or the sound, so the mech can ask for the
    // same state again.
    if (mbDeployed)
        return;
    mbDeployed = true;
    if (mpMesh)
        mpMesh->RequestAnim(kExtendAnim, 0.0f);
    if (mpAntennaBlock)
        _playSound(mpAntennaBlock->mpExtendSound);
}

void CGameOidGQAntenna::DoRetract()
{
    if (!mbDeployed)
        return;
    mbDeployed = false;
    if (mpMesh)
        mpMesh->RequestAnim(kRetractAnim, 0.0f);
    if (mpAntennaBlock)
        _playSound(mpAntennaBlock->mpRetractSound);
}

void CGameOidGQAntenna::_takeDamage(float amount, EDamageAction action, EDamageType, const Qorv::Vector3&,
                                    EInflictorType)
{
    // Only zaps count, and only while deployed; the health never changes.
    if (!mbDeployed || action != kDamageActionZap)
        return;
    mbZapped = true;
    // Several hits between two updates add up here, and PreCollideUpdate spends them together. The
    // base handler isn't called, which is what keeps the health as it is.
    mfZapDamage += amount;
}

void CGameOidGQAntenna::PreCollideUpdate(float dt)
{
    CGameOidProp::PreCollideUpdate(dt);
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    _placement(pos, rot);
    ControlMotionUpdate(pos, rot, dt);

    // Needs this update's mbZapped, so it must come before the flag is cleared below.
    mGlow.Update(dt, mbZapped, mpMesh ? mpMesh->GetGfxObject() : nullptr);
    if (mbZapped)
    {
        // Zero charge time marks the first update of a zap run, so this test has to precede the
        // addition of dt.
        if (mfChargeTime == 0.0f)
            mGlow.StartZap();
        mfChargeTime += dt;
        const float accel = mpAntennaBlock ? mpAntennaBlock->mfChargeAccelTime : 1.0f;
        // Rises from 0 to 1 over the acceleration time and then holds. With the default 5 s and
        // multiplier 0.2, 10 damage arriving 2 s into a run gives a ramp of 0.4 and a charge of 10
        // * 0.4 * 0.2 = 0.8; from 5 s on the same damage gives 2.
        const float ramp = std::min(mfChargeTime, accel) * mfInverseAccelTime;
        const float multiplier = mpAntennaBlock ? mpAntennaBlock->mfFinalChargeMultiplier : 0.0f;
        if (CGameOidLocalAvatar* gorbo = CSharedAvatarManager::Instance()->GetGorboAvatar())
            gorbo->AddCharge(mfZapDamage * ramp * multiplier, false);
    }
    else
    {
        // One update without a zap ends the run, and the next zap climbs the ramp from the bottom
        // again. The test limits StopZap to the update in which the run ends.
        if (mfChargeTime > 0.0f)
            mGlow.StopZap();
        mfChargeTime = 0.0f;
    }
    // Cleared only after the charge is paid; otherwise the same hits would be paid again on the
    // next update.
    mbZapped = false;
    mfZapDamage = 0.0f;

    if (DebugControls::CheckAction(kToggleAction))
    {
        if (mbDeployed)
            DoRetract();
        else
            DoDeploy();
    }
}

void CGameOidGQAntenna::GetTargetPoint(Qorv::Vector3& out, ETargetPointType) const
{
    Qorv::Vector3 offset(0.0f, 0.0f, 0.0f);
    const CPhysicsParams* params = mpParamBlock ? mpParamBlock->mpPhysicsParams : nullptr;
    // A deployed box-shaped antenna is aimed at along its own up axis, by the box's y dimension,
    // so the point leans with the mech. Upright at height 10 with a y dimension of 1.5, the point
    // is at 11.5. Folded, or with another shape, it is the plain position.
    if (mbDeployed && params && params->muShapeKind == CPhysicsParams::kShapeBox)
    {
        Qorv::Quat rot;
        GetProvidedRot(rot);
        Qorv::QuatTransformVector(offset, Qorv::Vector3(0.0f, params->mDimensions.y, 0.0f), rot);
    }
    out = Qorv::Vector3(mPosition.x + offset.x, mPosition.y + offset.y, mPosition.z + offset.z);
}

void CGameOidGQAntenna::_onEnterState()
{
    // The base entry must run first, or it would drop the flag again after it is put back.
    CGameOidProp::_onEnterState();
    // The base Carried entry drops the prop as a target; on the mech's back it stays one.
    if (miState == kStateCarried)
        SetGameOidFlags(GetGameOidFlags() | kOidFlagProp);
}
