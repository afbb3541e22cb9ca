/*
 * Runs a pickup from placement to collection. Init builds the visual, shadow and idle effect;
 * enabling builds up to two bodies, one that detects who touches the pickup and one that lets it
 * fall, and starts the ticks. Each tick handles decay, follows the falling body until it rests, or
 * drives the detecting body to the set position. A touch sends a request to the pickup manager;
 * OnPickup then runs the scripts, marks the object for death and plays sound and effect. The flags
 * outlive a disable, so the next enable can rebuild the bodies.
 */
#include "framework/prop/CBasePickup.h"

#include <cstddef>
#include <cstdint>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionFilter.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/InstanceProperty.h"
#include "framework/effect/CEffect.h"
#include "framework/effect/CEffectArchetype.h"
#include "framework/event/CGameEvent.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/EventDefinition.h"
#include "framework/object/ObjectReference.h"
#include "framework/physics/CPhysicsBody.h"
#include "framework/physics/CPhysicsParams.h"
#include "framework/prop/CBasePickupArchetype.h"
#include "framework/prop/CPickupManager.h"
#include "framework/sound/SoundManager.h"
#include "framework/update/CUpdateManager.h"
#include "framework/visual/CMesh.h"
#include "framework/visual/CVisual.h"
#include "framework/visual/CVisualArchetype.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CBasePickup, CPlacedLocatable)
QORV_REGISTER_PROPERTY_LIST(CBasePickup)
EventDefinition CBasePickup::sOnPickupEvent("OnPickup", CBasePickup::s_ClassInfo);
unsigned int CBasePickup::suPlayerDetectPhysicsLayer = 0;
unsigned int CBasePickup::suDynamicPhysicsLayer = 0;
uint16_t CBasePickup::suCollisionGroup = 0;
// One static serves all pickups as the landing place of the loaded property. Its value belongs to
// a given pickup only until the next one is read, so _onPostStuff saves it and _onInit fetches it
// back.
bool CBasePickup::sbAutoPlaceOnGround = false;

namespace {

constexpr float kGroundSearchDown = 40.0f;
constexpr float kShadowProbeLift = 0.5f; // the blob's ground probe starts this far above the pickup
// Compared with the squared speed to spare a square root: 0.01 means a speed of 0.1.
constexpr float kStillSpeedSquared = 0.01f;
constexpr uint32_t kStillTicksToSettle = 3; // settled on the tick after the third still one

} // namespace

CBasePickup::CBasePickup() = default;

CBasePickup::~CBasePickup()
{
    // The bodies name this object as their owner, so they go first, while the rest of it is still
    // whole.
    _destroyBody(mpDetectBody);
    _destroyBody(mpDynamicBody);
    CVisual::DestroyObject(mpVisual);
    mpVisual = nullptr;
    CVisual::DestroyObject(mpIdleEffect);
    mpIdleEffect = nullptr;
    if (CPickupManager::spInstance)
        CPickupManager::spInstance->UnregisterPickup(this);
    Qorv::UnregisterAllReceiversForEvent(GetOnPickupEventID());
}

void CBasePickup::SetArchetype(CObjectArchetype& archetype)
{
    mpArchetype = static_cast<CBasePickupArchetype*>(&archetype);
}

uint64_t CBasePickup::GetOnPickupEventID() const
{
    return MakeEventID(sOnPickupEvent);
}

// Takes one new system group that every pickup body set up afterwards shares. Bodies that already
// exist keep the group they were built with, and without a filter the old value stays.
void CBasePickup::DisableUniqueCollisionGroups()
{
    if (PhysicsManager::gpFilter)
        suCollisionGroup = static_cast<uint16_t>(PhysicsManager::gpFilter->GetNewSystemGroup());
}

uint32_t CBasePickup::_onPostStuff()
{
    const uint32_t result = CPlacedLocatable::_onPostStuff();
    if (result != 0)
        return result;
    CObjectStreamLink::RegisterInitStruct(this, &sbAutoPlaceOnGround, sizeof(sbAutoPlaceOnGround));
    // Marks a pickup that came with the level; _onInit uses it to keep such pickups from decaying.
    muPickupFlags |= kFlagFromStream;
    return 0;
}

uint32_t CBasePickup::_onLink()
{
    const uint32_t result = CPlacedLocatable::_onLink();
    if (result != 0)
        return result;
    // Level data may name any object: only a pickup archetype is kept.
    mpArchetype = ObjectReferenceAs<CBasePickupArchetype>(mpArchetype);
    if (mpArchetype)
        return 0;
    Qorv::Log::Warning("CBasePickup", "\"%s\": no pickup archetype", GetName());
    return static_cast<uint32_t>(-1);
}

uint32_t CBasePickup::_onInit()
{
    const uint32_t result = CPlacedLocatable::_onInit();
    if (result != 0)
        return result;
    // Stays false unless this pickup's own saved value is restored, so one made at run time never
    // picks up the setting of the last one loaded.
    bool autoPlace = false;
    if (sbInitObjectsFromStream &&
        CObjectStreamLink::RestoreInitStruct(this, &sbAutoPlaceOnGround, sizeof(sbAutoPlaceOnGround)))
        autoPlace = sbAutoPlaceOnGround;
    if (!mpArchetype || !mpArchetype->mpVisualArchetype)
        return static_cast<uint32_t>(-1);
    mpVisual = mpArchetype->mpVisualArchetype->MakeVisual();
    if (!mpVisual)
    {
        Qorv::Log::Warning("CBasePickup", "\"%s\": its visual archetype made no visual", GetName());
        return static_cast<uint32_t>(-1);
    }
    Qorv::Vector3 scale;
    // The placement matrix gives the starting position, scale and rotation. Ground placement may
    // then lower the position by up to 40 units; if no ground is found, the placed position
    // stands.
    StuffedMatrixBreakdown(mPosition, scale, mRotation);
    Qorv::Vector3 hit, normal;
    if (autoPlace && ISect::DoGroundISect(mPosition, hit, normal, nullptr, 0.0f, kGroundSearchDown, 0, nullptr))
        mPosition = hit;
    // The visual is posed after the ground search, so that it starts at the final position.
    mpVisual->SetControlPosRot(mPosition, mRotation);
    mpVisual->SetVisualScale(scale);
    // Needs the visual and the archetype, both checked above; _makeShadow uses them without a test
    // of its own.
    _makeShadow();
    _makeIdleEffect();
    if (CPickupManager::spInstance)
        CPickupManager::spInstance->RegisterPickup(this);
    if (mpArchetype->mbDecayEnabled && !(muPickupFlags & kFlagFromStream))
        muPickupFlags |= kFlagDecays;
    else
        muPickupFlags &= ~kFlagDecays;
    return 0;
}

void CBasePickup::_onEnable()
{
    CPlacedLocatable::_onEnable();
    // The countdown starts afresh at each enable, so time spent before a disable is not counted.
    mfDecayTimeLeft = mpArchetype ? mpArchetype->mfDecayTime : 0.0f;
    // SetControlRot passes a rotation to the visual but not to mRotation. Reading it back here
    // gives the bodies and the idle effect below the current one.
    if (mpVisual)
        mpVisual->GetProvidedRot(mRotation);
    if (muPickupFlags & kFlagDetectable)
        _makeDetectBody();
    if (muPickupFlags & kFlagSimulated)
        _makeDynamicBody();
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->ActivateObject(this);
    if (mpIdleEffect)
    {
        mpIdleEffect->SetControlPosRot(mPosition, mRotation);
        mpIdleEffect->Enable();
    }
    if (mpVisual)
        mpVisual->Enable();
    _updateShadow();
}

// Bodies are destroyed, not just taken out of the world, but the detectable and simulated flags
// stay set, and _onEnable builds the bodies again from them.
void CBasePickup::_onDisable()
{
    if (mpVisual)
        mpVisual->Disable();
    if (mpIdleEffect)
        mpIdleEffect->Disable();
    _destroyBody(mpDetectBody);
    _destroyBody(mpDynamicBody);
    if (CUpdateManager::spCurrent)
        CUpdateManager::spCurrent->DeactivateObject(this);
    CPlacedLocatable::_onDisable();
}

void CBasePickup::_makeDetectBody()
{
    if (mpDetectBody || !mpArchetype)
        return;
    mpDetectBody.reset(new CPhysicsBody());
    // A failed setup leaves the member null, so the other methods see no body and a later call may
    // try again.
    if (!mpDetectBody || !mpDetectBody->SetupPhysicsBody(mpArchetype->mpDetectParams, suPlayerDetectPhysicsLayer,
                                                         suCollisionGroup, this, CPhysicsBody::kOptionKeyframedOnly))
    {
        _destroyBody(mpDetectBody);
        return;
    }
    // A pickup being moved from outside needs a body that can be driven; one at rest can stay
    // fixed until a SetControl call changes it.
    mpDetectBody->ChangeMotionType((muPickupFlags & kFlagControlled) ? CPhysicsParams::kMotionKeyframed2
                                                                     : CPhysicsParams::kMotionFixed);
    mpDetectBody->SetPosRot(mPosition, mRotation);
    mpDetectBody->Add();
    // While the pickup falls, _settle moves this body along with the dynamic one every tick, which
    // a fixed body could not follow.
    if (muPickupFlags & kFlagSimulated)
        mpDetectBody->ChangeMotionType(CPhysicsParams::kMotionKeyframed2);
}

// An archetype without dynamic parameters is allowed: the pickup then stays where it is, even with
// the simulated flag set.
void CBasePickup::_makeDynamicBody()
{
    if (mpDynamicBody || !mpArchetype || !mpArchetype->mpDynamicParams)
        return;
    mpDynamicBody.reset(new CPhysicsBody());
    if (!mpDynamicBody || !mpDynamicBody->SetupPhysicsBody(mpArchetype->mpDynamicParams, suDynamicPhysicsLayer,
                                                           suCollisionGroup, this, 0))
    {
        _destroyBody(mpDynamicBody);
        return;
    }
    mpDynamicBody->ChangeMotionType(CPhysicsParams::kMotionDynamic);
    mpDynamicBody->SetVelocity(mVelocity);
    mpDynamicBody->SetPosRot(mPosition, mRotation);
    mpDynamicBody->Add();
    // A new fall must not inherit still ticks from an earlier one, or it could settle too soon.
    muRestTicks = 0;
}

void CBasePickup::_destroyBody(std::unique_ptr<CPhysicsBody>& body)
{
    body.reset(); // clears the member first: a report raised by the removal sees no body
}

// On a disabled pickup only the flag changes, and the body is made at the next enable.
// SetDetectable works the same way.
void CBasePickup::SetPhysicallySimulated(bool on)
{
    if (on)
        muPickupFlags |= kFlagSimulated;
    else
        muPickupFlags &= ~kFlagSimulated;
    if (!IsEnabled())
        return;
    if (on)
        _makeDynamicBody();
    else
        _destroyBody(mpDynamicBody);
}

void CBasePickup::SetDetectable(bool on)
{
    if (on)
        muPickupFlags |= kFlagDetectable;
    else
        muPickupFlags &= ~kFlagDetectable;
    if (!IsEnabled())
        return;
    if (on)
        _makeDetectBody();
    else
        _destroyBody(mpDetectBody);
}

void CBasePickup::GetProvidedRot(Qorv::Quat& rot) const
{
    if (mpVisual)
        mpVisual->GetProvidedRot(rot);
}

// The visual and the idle effect move at once; the detecting body only turns keyframed here and is
// brought to mPosition by the next PreCollideUpdate. While a dynamic body exists, _settle replaces
// the position with that body's.
void CBasePickup::SetControlPos(const Qorv::Vector3& pos)
{
    if (mpIdleEffect)
        mpIdleEffect->SetControlPos(pos);
    if (mpVisual)
        mpVisual->SetControlPos(pos);
    muPickupFlags |= kFlagControlled;
    if (mpDetectBody)
        mpDetectBody->ChangeMotionType(CPhysicsParams::kMotionKeyframed2);
    mPosition = pos;
}

void CBasePickup::SetControlRot(const Qorv::Quat& rot)
{
    if (mpIdleEffect)
        mpIdleEffect->SetControlRot(rot);
    // The visual is the keeper of the current rotation: GetProvidedRot reads it from there, and
    // mRotation is not written here.
    if (mpVisual)
        mpVisual->SetControlRot(rot);
    muPickupFlags |= kFlagControlled;
    if (mpDetectBody)
        mpDetectBody->ChangeMotionType(CPhysicsParams::kMotionKeyframed2);
}

void CBasePickup::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    SetControlRot(rot);
    SetControlPos(pos);
}

void CBasePickup::PreCollideUpdate(float dt)
{
    if (muPickupFlags & kFlagDecays)
    {
        mfDecayTimeLeft -= dt;
        if (mfDecayTimeLeft < 0.0f)
        {
            // Leaves the update list at once, so no further tick runs the expired countdown while
            // the object waits for its removal.
            if (CUpdateManager::spCurrent)
                CUpdateManager::spCurrent->DeactivateObject(this);
            OnRemoveFromWorld();
            return;
        }
        // Fades out over the last second: 0.5 left gives 255 * 0.5 = 127. The time is between 0
        // and 1 here, so the value fits a byte.
        if (mfDecayTimeLeft < 1.0f && mpVisual)
            mpVisual->SetAlpha(static_cast<unsigned char>(255.0f * mfDecayTimeLeft));
    }
    // With a dynamic body, physics decides the position and the pickup follows. Without one,
    // mPosition decides, and a keyframed detecting body is driven to it; a fixed one is left
    // alone.
    if (mpDynamicBody)
        _settle(dt);
    else if (mpDetectBody && mpDetectBody->GetRigidBody() &&
             mpDetectBody->GetRigidBody()->GetMotionKind() == RigidBodyMotion::Keyframed)
        mpDetectBody->UpdateBody(mPosition, Qorv::Quat(), dt);
    _updateShadow();
    // The flag covers only moves made since the last tick, so it has to be set again by each
    // SetControl call.
    muPickupFlags &= ~kFlagControlled;
}

void CBasePickup::_makeShadow()
{
    CMesh* mesh = static_cast<CMesh*>(mpVisual->GetAs(&CMesh::s_ClassInfo));
    // Written as a negated comparison so that a width that is not a number is refused along with
    // zero and negative ones.
    if (!mesh || !(mpArchetype->mfShadowWidth > 0.0f))
        return;
    mesh->CreateShadowBlob();
    // The blob takes half sizes: a width of 0.6 is passed as 0.3.
    mesh->SetShadowBlobSize(0.5f * mpArchetype->mfShadowWidth, 0.5f * mpArchetype->mfShadowLength);
    mesh->SetShadowBlobAlphaLimits(mpArchetype->mfShadowAltitudeLimit, mpArchetype->mfShadowAlphaMax,
                                   mpArchetype->mfShadowAlphaMin);
}

void CBasePickup::_updateShadow()
{
    CMesh* mesh = mpVisual ? static_cast<CMesh*>(mpVisual->GetAs(&CMesh::s_ClassInfo)) : nullptr;
    if (!mesh || !mesh->GetShadowBlob())
        return;
    Qorv::Vector3 hit;
    Qorv::Vector3 normal(0.0f, 1.0f, 0.0f);
    // From a little above, so a pickup lying on the ground still finds it.
    const Qorv::Vector3 from(mPosition.x, mPosition.y + kShadowProbeLift, mPosition.z);
    // The lift is taken off again: ground 2 below the pickup is measured as 2.5 and gives an
    // altitude of 2. A negative measurement means no ground; -1, for example, becomes -1.5 and
    // fails the test below.
    float altitude = ISect::GroundHeightCheck(from, hit, normal, nullptr, 0, nullptr) - kShadowProbeLift;
    // No ground within reach: as high as the blob fades to its least.
    if (altitude < -kShadowProbeLift)
    {
        altitude = mpArchetype->mfShadowAltitudeLimit;
        normal = Qorv::Vector3(0.0f, 1.0f, 0.0f);
    }
    mesh->SetShadowBlobAltitudeAndNormal(altitude, normal);
}

// Follows the dynamic body without spin; once still for long enough, the pickup stays fixed where it lies.
void CBasePickup::_settle(float dt)
{
    mpDynamicBody->GetPos(mPosition);
    if (mpVisual)
        mpVisual->SetControlPos(mPosition);
    if (mpIdleEffect)
        mpIdleEffect->SetControlPos(mPosition);
    if (mpDetectBody)
        mpDetectBody->UpdateBody(mPosition, Qorv::Quat(), dt);
    // Spin is cleared every tick because collisions can start it again.
    mpDynamicBody->SetAngularVelocity(Qorv::Vector3());
    Qorv::Vector3 velocity;
    mpDynamicBody->GetVelocity(velocity);
    // The still ticks must follow one another: a single faster tick, as at the top of a bounce's
    // next fall, starts the count over.
    if (Qorv::Dot(velocity, velocity) < kStillSpeedSquared)
        ++muRestTicks;
    else
        muRestTicks = 0;
    if (muRestTicks <= kStillTicksToSettle)
        return;
    _destroyBody(mpDynamicBody);
    if (mpDetectBody)
        mpDetectBody->ChangeMotionType(CPhysicsParams::kMotionFixed);
    // Without this, the next enable would build a new dynamic body and drop the settled pickup
    // again.
    muPickupFlags &= ~kFlagSimulated;
}

void CBasePickup::BodyEnter(CRigidBodyOwner* other)
{
    // Once the manager has accepted a request, further touches are ignored, so two bodies arriving
    // together make one request. A refused request leaves the flag clear, and the next enter asks
    // again.
    if ((muPickupFlags & kFlagRequested) || !CPickupManager::spInstance)
        return;
    if (CPickupManager::spInstance->RequestPickup(this, GetPlayerId(other)))
        muPickupFlags |= kFlagRequested;
}

uint32_t CBasePickup::GetPlayerId(CRigidBodyOwner*) const
{
    // Only the low 16 bits of the sender's ID name the player: 0x00020005 gives 5. Outside a
    // networked game the net link is not touched and the player is 0.
    return CPickupManager::InNetworkedGame() ? (CPickupManager::GetNetLink()->GetSenderID() & 0xFFFFu) : 0u;
}

void CBasePickup::OnPickupRequested()
{
    // Disabling removes the bodies and hides the visual, so the pickup cannot be touched again
    // while its request is handled.
    Disable();
}

bool CBasePickup::OnOutsideCollisionWorld(CGameRigidBody*)
{
    OnRemoveFromWorld();
    return false;
}

void CBasePickup::OnRemoveFromWorld()
{
    CGameObject::MarkObjectForDeath(this);
}

void CBasePickup::OnPickup(int player, bool isLocal)
{
    _callScripts(player);
    // This must only mark the object, not delete it: the sound and the effect below still read its
    // archetype, position and visual. The scripts run before it, while the pickup is not yet
    // marked.
    OnRemoveFromWorld();
    if (mpArchetype && mpArchetype->mpPickupSound)
        SoundManager::PlayFireAndForget(mpArchetype->mpPickupSound, mPosition, 1.0f);
    _startPickupEffect();
}

// An idle effect is owned by the pickup, never handed to the fire-and-forget list.
void CBasePickup::_makeIdleEffect()
{
    if (mpIdleEffect || !mpArchetype || !mpArchetype->mpIdleEffect)
        return;
    CVisual* visual = mpArchetype->mpIdleEffect->MakeVisual();
    mpIdleEffect = CEffect::FromVisual(visual);
    if (!mpIdleEffect)
    {
        // A visual that is no effect has no other owner yet, so it is destroyed here rather than
        // leaked.
        CVisual::DestroyObject(visual);
        Qorv::Log::Warning("CBasePickup", "\"%s\": its idle effect could not be made", GetName());
        return;
    }
    mpIdleEffect->SetFireAndForget(false);
}

// Where the pickup lay, turned as its visual; the effect removes itself when done.
void CBasePickup::_startPickupEffect()
{
    if (!mpArchetype || !mpArchetype->mpPickupEffect)
        return;
    CVisual* visual = mpArchetype->mpPickupEffect->MakeVisual();
    CEffect* effect = CEffect::FromVisual(visual);
    if (!effect)
    {
        CVisual::DestroyObject(visual);
        return;
    }
    Qorv::Quat rotation;
    GetProvidedRot(rotation);
    // From here on the effect looks after itself. No member keeps the pointer, so it can outlast
    // the pickup.
    effect->SetFireAndForget(true);
    effect->SetControlPosRot(mPosition, rotation);
    effect->Enable();
}

void CBasePickup::_callScripts(int player)
{
    // Both script calls get the same arguments: the pickup, its type name and the player as a
    // float, which holds 16-bit player numbers exactly.
    const CScriptCallSeam::SArg args[3] = {CScriptCallSeam::SArg::Object(this),
                                           CScriptCallSeam::SArg::String(mpTypeName),
                                           CScriptCallSeam::SArg::Number(static_cast<float>(player))};
    CScriptCallSeam::Call("GBL_OnPickup", args, 3); // a missing function is no error
    const uint64_t id = GetOnPickupEventID();
    CGameEvent event(this, id);
    // Starts as null and is passed by address, so an event receiver can name a script function. If
    // none does, only the global function above has run.
    const char* callback = nullptr;
    Qorv::SendEvent(id, event, &callback);
    if (callback)
        CScriptCallSeam::Call(callback, args, 3);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CBasePickup::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::Game::InstanceProperty::kTypeId, "Pickup Archetype",
                                 offsetof(CBasePickup, mpArchetype));
    Qorv::Game::InstanceProperty::SetObjectClass(sPropertyList, "Pickup Archetype",
                                                 CBasePickupArchetype::s_ClassInfo.GetName());
    // Bound to the address of the static, not to an offset in the object, which is why the value
    // has to be saved per pickup after loading.
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Auto Place On Ground", &sbAutoPlaceOnGround);
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CBasePickup", "a property type is not registered or a name repeats; not all "
                                          "properties are read");
}
#pragma GCC diagnostic pop
