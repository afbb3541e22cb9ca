/*
 * Owns a phantom body whose shape is a trigger volume and turns bodies entering or leaving it into
 * events. Dimensions, shape and motion are set first, by constructor, archetype or stream;
 * _createPhantom then builds the body from them, and enabling or disabling adds it to the physics
 * world or takes it out. BodyEnter and BodyLeave keep the occupant count and pass through
 * _announce, which serves event receivers before the script callback. Without a phantom the
 * position, rotation and velocity calls do nothing.
 */
#include "framework/physics/CTriggerZone.h"

#include <cstddef>
#include <cstdint>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/TriggerPhantomShape.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/EnumProperty.h"
#include "framework/event/CScriptCallSeam.h"
#include "framework/event/EventRegistry.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/EventDefinition.h"
#include "framework/physics/CTriggerEvent.h"
#include "framework/physics/CTriggerZoneArchetype.h"

QORV_REGISTER_PLACEABLE(CTriggerZone, CPlacedLocatable)
QORV_REGISTER_PROPERTY_LIST(CTriggerZone)
EventDefinition CTriggerZone::sEnterEvent("Enter", CTriggerZone::s_ClassInfo);
EventDefinition CTriggerZone::sLeaveEvent("Leave", CTriggerZone::s_ClassInfo);

namespace {

// The box gets half of each dimension, the sphere takes dimensions.x undivided and ignores y and
// z: (4, 2, 6) gives (2, 1, 3) or 4. Another shape value yields null, which leaves the zone
// without a phantom.
CollisionShape* MakeBoundingShape(ETriggerZoneType shape, const Qorv::Vector3& dimensions)
{
    switch (shape)
    {
        case kTriggerZoneBox:
            return CollisionShapes::CreateBox(dimensions * 0.5f);
        case kTriggerZoneSphere:
            return CollisionShapes::CreateSphere(dimensions.x);
        default:
            return nullptr;
    }
}

} // namespace

CTriggerZone::CTriggerZone() = default;

CTriggerZone::CTriggerZone(const Qorv::Vector3& pos, const Qorv::Quat& rot, const Qorv::Vector3& dimensions,
                           ETriggerZoneType shape, uint32_t collisionLayer, ETriggerZoneMotionType motion)
    : meShape(shape), mDimensions(dimensions), meMotionType(motion)
{
    _createPhantom(pos, rot, collisionLayer);
}

CTriggerZone::~CTriggerZone()
{
    if (mpPhantom)
        mpPhantom->Release();
    mpPhantom = nullptr;
    // Receivers are dropped with the zone, so none stays registered for an id whose sender is
    // gone.
    Qorv::UnregisterAllReceiversForEvent(GetEnterEventID());
    Qorv::UnregisterAllReceiversForEvent(GetLeaveEventID());
}

// The cast is unchecked, so the archetype has to be a CTriggerZoneArchetype. An existing phantom
// is not rebuilt; the values count from the next _createPhantom.
void CTriggerZone::SetArchetype(CObjectArchetype& archetype)
{
    CTriggerZoneArchetype& zone = static_cast<CTriggerZoneArchetype&>(archetype);
    mDimensions = zone.mDimensions;
    meMotionType = zone.meMotionType;
    meShape = zone.meShape;
}

uint64_t CTriggerZone::GetEnterEventID() const
{
    return MakeEventID(sEnterEvent);
}

uint64_t CTriggerZone::GetLeaveEventID() const
{
    return MakeEventID(sLeaveEvent);
}

uint32_t CTriggerZone::_onInit()
{
    const uint32_t result = CPlacedLocatable::_onInit();
    if (result != 0)
        return result;
    Qorv::Vector3 pos;
    Qorv::Quat rot;
    if (sbInitObjectsFromStream)
    {
        Qorv::Vector3 scale;
        StuffedMatrixBreakdown(pos, scale, rot);
        // A streamed zone is sized by the scale of its matrix, which replaces dimensions taken
        // from the archetype.
        mDimensions = scale;
    }
    _createPhantom(pos, rot, 0);
    return 0;
}

void CTriggerZone::_onEnable()
{
    CPlacedLocatable::_onEnable();
    if (mpPhantom)
        PhysicsManager::AddEntity(mpPhantom);
}

void CTriggerZone::_onDisable()
{
    CPlacedLocatable::_onDisable();
    if (mpPhantom)
        PhysicsManager::RemoveEntity(mpPhantom);
}

void CTriggerZone::_createPhantom(const Qorv::Vector3& pos, const Qorv::Quat& rot, uint32_t layer)
{
    if (mpPhantom)
    {
        mpPhantom->Release(); // leaves the world first
        mpPhantom = nullptr;
    }
    CollisionShape* bounding = MakeBoundingShape(meShape, mDimensions);
    if (!bounding)
        return; // no volume: the zone never reports anything
    CollisionShape* volume = CollisionShapes::CreateTriggerVolume(bounding, this);
    // The local reference goes before the null test, so it is given up on the failed path too.
    CollisionShapes::Release(bounding);
    if (!volume)
        return;
    RigidBodyDesc desc;
    desc.shape = volume;
    desc.position = ToKit(pos);
    desc.rotation = ToKit(rot);
    desc.filterInfo = CollisionShapes::FilterInfo(layer ? layer : GetDefaultCollisionLayer(), 0);
    desc.motion = meMotionType == kTriggerZoneFixed ? RigidBodyMotion::Fixed : RigidBodyMotion::Keyframed;
    mpPhantom = CGameRigidBody::Create(desc, this);
    CollisionShapes::Release(volume);
    // The flag may have been set before this body existed or on the one just released, so it is
    // applied again.
    SetListenOnly(mbListenOnly);
    // An enabled zone adds its new body at once; for one still disabled, _onEnable does so later.
    if (mpPhantom && IsEnabled())
        PhysicsManager::AddEntity(mpPhantom);
}

void CTriggerZone::SetListenOnly(bool listenOnly)
{
    mbListenOnly = listenOnly;
    if (TriggerPhantomShape* trigger = mpPhantom ? TriggerPhantomShape::Of(mpPhantom->GetKitBody()) : nullptr)
        trigger->SetListenOnly(listenOnly);
}

// Without a phantom pos keeps the caller's value, so the caller should set it beforehand.
void CTriggerZone::GetProvidedPos(Qorv::Vector3& pos) const
{
    if (mpPhantom)
        mpPhantom->GetPosition(pos);
}

void CTriggerZone::GetProvidedRot(Qorv::Quat& rot) const
{
    if (mpPhantom)
        mpPhantom->GetRotation(rot);
}

void CTriggerZone::SetControlPos(const Qorv::Vector3& pos)
{
    if (mpPhantom)
        mpPhantom->SetPosition(pos);
}

void CTriggerZone::SetControlRot(const Qorv::Quat& rot)
{
    if (mpPhantom)
        mpPhantom->SetRotation(rot);
}

void CTriggerZone::SetControlPosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot)
{
    if (mpPhantom)
        mpPhantom->SetPositionAndRotation(pos, rot);
}

void CTriggerZone::UpdatePosRot(const Qorv::Vector3& pos, const Qorv::Quat& rot, float dt)
{
    // A zero, negative or NaN step is skipped, which also keeps the division valid; a step of 0.02
    // passes 50.
    if (mpPhantom && dt > 0.0f)
        mpPhantom->ApplyHardKeyFrame(pos, rot, 1.0f / dt);
}

void CTriggerZone::SetVel(const Qorv::Vector3& velocity)
{
    if (!mpPhantom)
        return;
    mpPhantom->Activate();
    mpPhantom->SetLinearVelocity(velocity);
}

void CTriggerZone::BodyEnter(CRigidBodyOwner* other)
{
    if (!other)
        return;
    // Counted before the announcement, so receivers already see the new occupant; BodyLeave
    // likewise counts down first.
    ++muOccupants;
    _announce(sEnterEvent, other);
}

void CTriggerZone::BodyLeave(CRigidBodyOwner* other)
{
    if (!other)
        return;
    --muOccupants;
    _announce(sLeaveEvent, other);
}

void CTriggerZone::_announce(const EventDefinition& definition, CRigidBodyOwner* other)
{
    const uint64_t id = MakeEventID(definition);
    CTriggerEvent event(this, id, other);
    const char* callback = nullptr;
    // SendEvent gets the address of callback; if it is still null afterwards, no script call
    // follows.
    Qorv::SendEvent(id, event, &callback);
    if (!callback)
        return;
    CGameObject* otherObject = static_cast<CGameObject*>(other->GetAs(&CGameObject::s_ClassInfo));
    const CScriptCallSeam::SArg args[2] = {CScriptCallSeam::SArg::Object(this),
                                           CScriptCallSeam::SArg::Object(otherObject)};
    CScriptCallSeam::Call(callback, args, 2);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CTriggerZone::InitPropertyList()
{
    sPropertyList.AddNewProperty(Qorv::EnumProperty::kTypeId, "Shape", offsetof(CTriggerZone, meShape));
    // SetRange names the property by string, so it has to follow the call that adds Shape and use
    // the same spelling.
    sPropertyList.SetRange("Shape", kTriggerZoneBox, kTriggerZoneSphere);
    // 0 fixed, 1 keyframed.
    sPropertyList.AddNewEnumProperty("Motion Type", offsetof(CTriggerZone, meMotionType),
                                     Qorv::PropertyValues::Range(0, 1), Qorv::Property::kTakeOthers);
}
#pragma GCC diagnostic pop
