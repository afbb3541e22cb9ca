/*
 * Runs a bomb from the carrier's bone to its explosion. SetPropParameterBlock turns the block's
 * seconds into milliseconds, AttachToBone and UpdatePosition keep the bomb on the bone, and
 * PlaceBomb drops it to the ground, starts both clocks and sets the planted flag. From then on
 * PreCollideUpdate compares the game timer with those clocks, beeping until the countdown ends in
 * GoBoom. The two flags are only ever set here, so one bomb is planted and explodes once.
 */
#include "game/props/CGameOidBomb.h"

#include <cstddef>

#include "engine/collision/ISect.h"
#include "engine/collision/maths/MathUtil.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/hooks/CGameTimer.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/ObjectReference.h"
#include "framework/sound/CSoundArchetype.h"
#include "framework/sound/SoundManager.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CParamBlockBomb, CParamBlockProp)
QORV_REGISTER_PROPERTY_LIST(CParamBlockBomb)

QORV_DEFINE_RUNTIME_CLASS(CGameOidBomb)
QORV_DEFINE_GETAS(CGameOidBomb, CGameOidProp)

namespace {

// Height added above the drop point before looking for ground, so ground somewhat higher than the
// bomb, as on a slope, can still be found. A drop point at height 10 is probed from 12.
constexpr float kProbeRise = 2.0f;

} // namespace

// ---- the block ----

CParamBlockBomb::CParamBlockBomb() = default;
CParamBlockBomb::~CParamBlockBomb() = default;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CParamBlockBomb::InitPropertyList()
{
    using Qorv::FloatProperty;
    using Qorv::VectorProperty;
    using Qorv::Game::InstanceProperty;
    using P = CParamBlockBomb;
    Qorv::PropertyList& l = sPropertyList;
    l.AddNewProperty(FloatProperty::kTypeId, "Countdown Time (sec)", offsetof(P, mfCountdownTime));
    l.AddNewProperty(FloatProperty::kTypeId, "Timer Beep Interval (sec)", offsetof(P, mfTimerBeepInterval));
    l.AddNewProperty(VectorProperty::kTypeId, "Bomb Drop Offset", offsetof(P, mBombDropOffset));
    l.AddNewProperty(InstanceProperty::kTypeId, "Timer Beep Sound Ref", offsetof(P, mpTimerBeepSound));
    l.AddNewProperty(InstanceProperty::kTypeId, "Arm Bomb Sound Ref", offsetof(P, mpArmBombSound));
    if (!l.AllAdded())
        Qorv::Log::Warning("CParamBlockBomb", "a property type is not registered or a name repeats; not all "
                                              "properties are read");
    // The classes its references take: the linker drops an object of another class.
    const Qorv::Game::InstanceProperty::SObjectClass takes[] = {
        {"Timer Beep Sound Ref", "CSoundArchetype"},
        {"Arm Bomb Sound Ref", "CSoundArchetype"},
    };
    Qorv::Game::InstanceProperty::SetObjectClasses(sPropertyList, "CParamBlockBomb", takes);
}
#pragma GCC diagnostic pop

// ---- the bomb ----

CGameOidBomb::CGameOidBomb()
{
    // Both timers ran out long ago.
    muCountdownStart = CGameTimer::GetMilliseconds() - kLongAgoMs;
    muBeepStart = muCountdownStart;
}

CGameOidBomb::~CGameOidBomb() = default;

void CGameOidBomb::SetPropParameterBlock(const CParamBlockProp* block)
{
    CGameOidProp::SetPropParameterBlock(block);
    mpBombBlock = block ? static_cast<const CParamBlockBomb*>(
                              const_cast<CParamBlockProp*>(block)->GetAs(&CParamBlockBomb::s_ClassInfo))
                        : nullptr;
    if (!mpBombBlock)
        return;
    // The default countdown of 50 s becomes 50000 ms. Without a bomb block the method has already
    // returned, and both durations keep their earlier values.
    muCountdownDuration = CGameTimer::SecondsToMilliseconds(mpBombBlock->mfCountdownTime);
    muBeepInterval = CGameTimer::SecondsToMilliseconds(mpBombBlock->mfTimerBeepInterval);
}

bool CGameOidBomb::AttachToBone(CMesh* mesh, int boneId)
{
    const Qorv::Vector3 zero(0.0f, 0.0f, 0.0f);
    // Without a block the bomb sits on the bone with no offset or turn.
    return mCarry.Attach(mesh, boneId, mpParamBlock ? mpParamBlock->mCarryOffset : zero,
                         mpParamBlock ? mpParamBlock->mCarryRotation : zero);
}

void CGameOidBomb::UpdatePosition(float dt)
{
    Qorv::Vector3 pos = mPosition;
    Qorv::Quat rot;
    Qorv::muBuildQuatFromYaw(rot, mfFacingYaw);
    // The bomb's own position and yaw go in as starting values for the carry to work on.
    mCarry.Place(pos, rot);
    ControlMotionUpdate(pos, rot, dt);
}

void CGameOidBomb::_playSound(void* reference)
{
    // The block holds its sounds as untyped references; one that yields no sound archetype plays
    // nothing.
    if (CSoundArchetype* sound = ObjectReferenceAs<CSoundArchetype>(reference))
        SoundManager::PlayFireAndForget(sound, mPosition, 1.0f);
}

void CGameOidBomb::PlaceBomb(float yaw)
{
    ChangeState(kStateIdle);
    Qorv::Vector3 offset(0.0f, 0.0f, 0.0f);
    if (mpBombBlock)
        Qorv::VectorRotateY(offset, mpBombBlock->mBombDropOffset, yaw);
    const Qorv::Vector3 probe(mPosition.x + offset.x, mPosition.y + offset.y + kProbeRise, mPosition.z + offset.z);
    Qorv::Vector3 ground = probe;
    Qorv::Vector3 normal;
    // No ground leaves the point at the probe.
    ISect::GroundHeightCheck(probe, ground, normal, nullptr, muCollisionGroup, nullptr);
    ControlTeleport(ground, Qorv::Quat(), Qorv::Vector3(0.0f, 0.0f, 0.0f));
    // Both clocks start at planting, so carrying time doesn't count and the first beep comes a
    // full interval later. With the defaults, a bomb planted at 20000 ms first beeps at the first
    // update from 21000 on and explodes at the first from 70000 on.
    muCountdownStart = CGameTimer::GetMilliseconds();
    muBeepStart = muCountdownStart;
    muBombFlags |= kBombPlanted;
    // Called after the clocks and the flag are set, so a script handler meets a bomb that is
    // already planted.
    const SScriptArg args[] = {SScriptArg::Object(this), SScriptArg::String(GetType())};
    CScriptCallSeam::Call("GBL_OnBombPlanted", args, 2);
    if (mpBombBlock)
        _playSound(mpBombBlock->mpArmBombSound);
}

void CGameOidBomb::GoBoom()
{
    // Once the countdown is over, PreCollideUpdate comes here on each further update it gets, and
    // the carrier may call as well. Setting the flag before Die also stops a call made from within
    // Die. The planted flag isn't asked for, so a bomb still in hand can go off.
    if (muBombFlags & kBombExploded)
        return;
    muBombFlags |= kBombExploded;
    Die(kInflictorNone);
}

void CGameOidBomb::PreCollideUpdate(float dt)
{
    CGameOidProp::PreCollideUpdate(dt);
    if (!(muBombFlags & kBombPlanted))
        return;
    const uint32_t now = CGameTimer::GetMilliseconds();
    // Unsigned subtraction stays right when the millisecond timer wraps: a start of 0xFFFFFF00 and
    // a now of 0x100 give 0x200, or 512 ms. Comparing now with start plus duration would lose
    // that.
    if (now - muCountdownStart >= muCountdownDuration)
    {
        // The countdown is tested first and returns, so the update that sets off the bomb doesn't
        // beep too.
        GoBoom();
        return;
    }
    if (mpBombBlock && ObjectReferenceAs<CSoundArchetype>(mpBombBlock->mpTimerBeepSound) &&
        now - muBeepStart >= muBeepInterval)
    {
        _playSound(mpBombBlock->mpTimerBeepSound);
        // Counts from now and not from the time the beep was due, so a long frame gives one beep
        // and no burst to catch up. A beep due at 1000 but played at 1016 puts the next at 2016.
        muBeepStart = now;
    }
}

bool CGameOidBomb::OnCollidedDynamicProp(CGameOid* other, const Qorv::Vector3& point, float impactSpeed, bool& handled)
{
    // A bomb in a bomber's hands neither hurts nor sounds.
    if (muFlags & kFlagHeld)
        return true;
    return CGameOidProp::OnCollidedDynamicProp(other, point, impactSpeed, handled);
}

bool CGameOidBomb::OnCollidedScenery(const Qorv::Vector3& point, const Qorv::Vector3& normal, float impactSpeed)
{
    // Skips the base response for scenery as well, since a carried bomb is moved through walls and
    // floor by its bone.
    if (muFlags & kFlagHeld)
        return true;
    return CGameOidProp::OnCollidedScenery(point, normal, impactSpeed);
}
