/*
 * Reads the physics settings of a placed object and turns them into a rigid body description. Some
 * properties land in the object's own fields, others in sStaging, a single static record shared by
 * all blocks, so _onPostStuff must digest one block before the next is read. It packs the chosen
 * shape's sizes into mDimensions and sets the kind, solid flag and motion type. SetupShape later
 * builds shape, mass and inertia from those fields through the virtual _setupShape, which derived
 * params replace. ModifyShapeScale and ModifyShapeOffset alter a shape that already exists.
 */
#include "framework/physics/CPhysicsParams.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "engine/collision/CollisionObject.h"
#include "engine/collision/CollisionObjectList.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CObjectStreamLink.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "framework/object/SharedDefinition.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CPhysicsParams, CNamedObject)
QORV_SHARED_DEFINITION(CPhysicsParams)
QORV_REGISTER_PROPERTY_LIST(CPhysicsParams)
CPhysicsParams::SStaging CPhysicsParams::sStaging = {false, false, 0, Qorv::Vector3(), 0.0f, 0.0f, 0.0f};

CPhysicsParams::CPhysicsParams() = default;

CPhysicsParams::~CPhysicsParams() = default;

uint32_t CPhysicsParams::_onPostStuff()
{
    // A NaN or infinite mass or size makes a body that rests at NaN and takes
    // every body it touches with it.
    const float values[] = {mfMass,
                            mOffset.x,
                            mOffset.y,
                            mOffset.z,
                            mfFriction,
                            mfElasticity,
                            mfAngularDamping,
                            mfInertiaRadius,
                            sStaging.mBoxSize.x,
                            sStaging.mBoxSize.y,
                            sStaging.mBoxSize.z,
                            sStaging.mfSphereRadius,
                            sStaging.mfCylinderRadius,
                            sStaging.mfCylinderHeight};
    // All the sizes are tested, not just those of the chosen shape: a sphere with an infinite
    // cylinder height is refused too. The test runs before the base step, and the message takes
    // the name from the stream link instead of GetName.
    if (!Qorv::AllFinite(values, sizeof(values) / sizeof(values[0])))
    {
        Qorv::Log::Warning("CPhysicsParams", "\"%s\": a mass, size or coefficient is not finite; not used",
                           CObjectStreamLink::GetCurrentName());
        sStaging = {false, false, 0, Qorv::Vector3(), 0.0f, 0.0f, 0.0f}; // nothing carries to the next record
        return static_cast<uint32_t>(-1);
    }
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    // Rebuilt from nothing, so a solid flag from an earlier read cannot linger.
    muFlags = 0;
    // mDimensions means something different for each kind: a sphere of radius 2 is stored as (2,
    // 0, 0), a cylinder as radius, height, 0, and a box as its full size. Code that reads it must
    // go by muShapeKind.
    switch (sStaging.muShape)
    {
        case kShapeSphere:
            muShapeKind = kShapeSphere;
            mDimensions = Qorv::Vector3(sStaging.mfSphereRadius, 0.0f, 0.0f);
            break;
        case kShapeBox:
            muShapeKind = kShapeBox;
            mDimensions = sStaging.mBoxSize;
            break;
        // The dimensions are left alone; _setupShape uses them for a box when no mesh is attached.
        case kShapeCollisionMesh:
            muShapeKind = kShapeCollisionMesh;
            break;
        case kShapeCylinder:
            muShapeKind = kShapeCylinder;
            mDimensions = Qorv::Vector3(sStaging.mfCylinderRadius, sStaging.mfCylinderHeight, 0.0f);
            break;
        // A list of boxes ends up here; the derived class sets that kind itself after this step
        // has returned.
        default:
            break;
    }
    if (sStaging.mbSolid)
        muFlags |= kFlagSolid;
    // Not simulated means moved by keyframes, not fixed. CPhysicsBody::ChangeMotionType treats
    // both keyframed values alike.
    muMotionType = sStaging.mbSimulated ? kMotionDynamic : kMotionKeyframed2;
    return 0;
}

// Entry point for building a body. The caller takes over one reference to desc.shape and must
// release it, as CPhysicsBody does once the body exists.
bool CPhysicsParams::SetupShape(RigidBodyDesc& desc) const
{
    if (!_setupShape(desc))
        return false;
    // Comes after the virtual call so that it also overrides a derived class's inertia. The moment
    // is mass times radius squared on each axis: mass 10 and radius 0.5 give 2.5. Zero or a
    // negative radius keeps the shape's own inertia.
    if (mfInertiaRadius > 0.0f)
    {
        const float i = mfMass * mfInertiaRadius * mfInertiaRadius;
        desc.inertiaDiagonal = {i, i, i};
    }
    return true;
}

bool CPhysicsParams::_setupShape(RigidBodyDesc& desc) const
{
    switch (muShapeKind)
    {
        case kShapeSphere:
            PhysicsManager::SphereRigidBodyBasics(&desc, mfMass, mDimensions.x);
            break;
        case kShapeCollisionMesh:
            // A mesh kind without a mesh falls back to a box of the stored dimensions, so the body
            // is still made.
            if (!mpCollisionMesh)
            {
                PhysicsManager::BoxRigidBodyBasics(&desc, mfMass, mDimensions.x, mDimensions.y, mDimensions.z);
                break;
            }
            if (!_setupMeshShape(desc))
                return false;
            break;
        case kShapeBox:
            PhysicsManager::BoxRigidBodyBasics(&desc, mfMass, mDimensions.x, mDimensions.y, mDimensions.z);
            break;
        case kShapeCylinder:
        {
            // Shape, mass, motion and inertia are filled in by hand here, where the sphere and box
            // cases leave them to a PhysicsManager helper. A null shape is caught after the
            // switch.
            desc.shape = CollisionShapes::CreateCylinder(mDimensions.x, mDimensions.y);
            desc.mass = mfMass;
            desc.motion = RigidBodyMotion::Dynamic;
            const Qorv::Vector3 inertia = CollisionShapes::CylinderInertia(mDimensions.x, mDimensions.y, mfMass);
            desc.inertiaDiagonal = {inertia.x, inertia.y, inertia.z};
            break;
        }
        // Kinds without a builder in this class fail, among them the list of boxes, whose own
        // class overrides this method.
        default:
            return false;
    }
    // Checked before the offset step, so that a failed shape is not wrapped.
    if (!desc.shape)
        return false;
    // The test is exact, so even a tiny offset gets a wrapper. With an offset of (0, 1, 0) both
    // the shape and the centre of mass sit one unit up from the body's origin.
    if (mOffset != Qorv::Vector3::ZERO)
    {
        // The body turns about the offset shape's centre.
        desc.centerOfMass = {mOffset.x, mOffset.y, mOffset.z};
        desc.shape = CollisionShapes::CreateOffset(desc.shape, mOffset);
    }
    // Asked again because the wrapping can fail as well.
    return desc.shape != nullptr;
}

// The list's one collision object: its own shape when its bounds survive rotation, else
// inside a box of its bounds; mass properties are those of a solid box of the shape's bounds.
// The body starts keyframed, which every mesh can be; simulating it is asked for afterwards.
bool CPhysicsParams::_setupMeshShape(RigidBodyDesc& desc) const
{
    // Only the first object in the list is used; a mesh with more contributes nothing from the
    // rest.
    Qorv::CollisionObject* object = mpCollisionMesh->GetObject(0);
    CollisionShape* shape = nullptr;
    if (object && object->IsMaximalAabb())
    {
        shape = object->GetHavokShape();
        // This shape belongs to the collision object, and whoever builds the body releases
        // desc.shape afterwards. Without a reference of its own, that release would use up the
        // object's.
        if (shape)
            CollisionShapes::AddReference(shape);
    }
    else if (object)
        shape = object->GetHavokShapeWrappedInBv();
    // Covers a list without a first object as well as an object that yields no shape.
    if (!shape)
    {
        Qorv::Log::Warning("CPhysicsParams", "\"%s\": its collision mesh has no shape", GetName());
        return false;
    }
    desc.shape = shape;
    desc.mass = mfMass;
    // CPhysicsBody asks for the params' motion type once the body exists, and warns there if the
    // mesh cannot be simulated.
    desc.motion = RigidBodyMotion::Keyframed;
    // The bounds come from the finished shape, including any wrapping box. Bounds from (-1, 0, -1)
    // to (1, 4, 1) give half extents of (1, 2, 1).
    Qorv::Vector3 min, max;
    CollisionShapes::GetLocalBounds(shape, min, max);
    const Qorv::Vector3 half = (max - min) * 0.5f;
    const Qorv::Vector3 inertia = CollisionShapes::BoxInertia(half, mfMass);
    desc.inertiaDiagonal = {inertia.x, inertia.y, inertia.z};
    return true;
}

// Starts from the stored full size, so scales replace each other and do not multiply up: a size of
// 2 at scale 1.5 gives a half extent of 1.5, whatever scale was set before.
void CPhysicsParams::ModifyShapeScale(CollisionShape* shape, const Qorv::Vector3& scale) const
{
    const Qorv::Vector3 half(0.5f * mDimensions.x * scale.x, 0.5f * mDimensions.y * scale.y,
                             0.5f * mDimensions.z * scale.z);
    CollisionShapes::SetBoxHalfExtents(shape, half);
}

// The given offset is passed on as it is; the block's own mOffset is neither read nor added, so a
// caller wanting both must add them first.
void CPhysicsParams::ModifyShapeOffset(CollisionShape* shape, const Qorv::Vector3& offset) const
{
    CollisionShapes::SetOffset(shape, offset);
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPhysicsParams::InitPropertyList()
{
    // Properties added with an address write to the shared staging record, those added with a
    // field offset write to the object being read. Moving one from one sort to the other also
    // means changing _onPostStuff, which copies the staged values over.
    sPropertyList.AddNewPropertyAt(Qorv::EnumProperty::kTypeId, "Shape", &sStaging.muShape);
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Solid", &sStaging.mbSolid);
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Physics Simulated", &sStaging.mbSimulated);
    sPropertyList.AddNewAssetProperty("Collision Mesh", offsetof(CPhysicsParams, mpCollisionMesh), "COLLISIONMESH");
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Mass", offsetof(CPhysicsParams, mfMass));
    sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, "Offset", offsetof(CPhysicsParams, mOffset));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Friction", offsetof(CPhysicsParams, mfFriction));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Elasticity", offsetof(CPhysicsParams, mfElasticity));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Angular Damping",
                                 offsetof(CPhysicsParams, mfAngularDamping));
    sPropertyList.AddNewProperty(Qorv::FloatProperty::kTypeId, "Override Inertia Tensor Radius",
                                 offsetof(CPhysicsParams, mfInertiaRadius));
    sPropertyList.AddNewPropertyAt(Qorv::VectorProperty::kTypeId, "Box Size", &sStaging.mBoxSize);
    sPropertyList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Sphere Radius", &sStaging.mfSphereRadius);
    sPropertyList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Cylinder Radius", &sStaging.mfCylinderRadius);
    sPropertyList.AddNewPropertyAt(Qorv::FloatProperty::kTypeId, "Cylinder Height", &sStaging.mfCylinderHeight);
    // Another shape leaves the kind and the dimensions as they are.
    sPropertyList.SetRange("Shape", kShapeSphere, kShapeMultipleBoxes, Qorv::Property::kTakeOthers);
    // A body needs a mass: none or a negative one makes no body, so the params fail as a whole,
    // as they do for any size or coefficient that is not finite.
    sPropertyList.SetRange("Mass", kMinMass, kMaxMass, Qorv::Property::kFailObject);
    // These have no range, but a refused value fails the whole block, as with the mass. The lookup
    // goes by name, so it must follow the additions above, and a property that could not be added
    // is passed over.
    for (const char* name : {"Offset", "Friction", "Elasticity", "Angular Damping", "Override Inertia Tensor Radius",
                             "Box Size", "Sphere Radius", "Cylinder Radius", "Cylinder Height"})
        if (Qorv::Property* property = sPropertyList.FindProperty(name))
            property->SetRefusal(Qorv::Property::kFailObject);
    // One test at the end stands for all the additions, whose results are not looked at singly.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CPhysicsParams", "a property type is not registered or a name repeats; not all "
                                             "properties are read");
}
#pragma GCC diagnostic pop
