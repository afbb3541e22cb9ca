#include "framework/physics/CPhysicsParams.h"

#include <cstddef>
#include <cstdint>

#include "engine/collision/CollisionShapes.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/AssetProperty.h"
#include "engine/core/property/types/BoolProperty.h"
#include "engine/core/property/types/EnumProperty.h"
#include "engine/core/property/types/FloatProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CPhysicsParams, CNamedObject)
QORV_REGISTER_PROPERTY_LIST(CPhysicsParams)
CPhysicsParams::SStaging CPhysicsParams::sStaging = {false, false, 0, Qorv::Vector3(), 0.0f, 0.0f, 0.0f};

CPhysicsParams::CPhysicsParams() = default;

CPhysicsParams::~CPhysicsParams() = default;

uint32_t CPhysicsParams::_onPostStuff()
{
    const uint32_t result = CNamedObject::_onPostStuff();
    if (result != 0)
        return result;
    muFlags = 0;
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
        case kShapeCollisionMesh:
            muShapeKind = kShapeCollisionMesh;
            break;
        case kShapeCylinder:
            muShapeKind = kShapeCylinder;
            mDimensions = Qorv::Vector3(sStaging.mfCylinderRadius, sStaging.mfCylinderHeight, 0.0f);
            break;
        default:
            break;
    }
    if (sStaging.mbSolid)
        muFlags |= kFlagSolid;
    muMotionType = sStaging.mbSimulated ? kMotionDynamic : kMotionKeyframed2;
    return 0;
}

bool CPhysicsParams::SetupShape(RigidBodyDesc& desc) const
{
    if (!_setupShape(desc))
        return false;
    if (mOffset != Qorv::Vector3::ZERO)
        desc.shape = CollisionShapes::CreateOffset(desc.shape, mOffset);
    if (mfInertiaRadius > 0.0f)
    {
        const float i = mfMass * mfInertiaRadius * mfInertiaRadius;
        desc.inertiaDiagonal = {i, i, i};
    }
    return true;
}

// Collision meshes come with the collision-object service; until then they are
// built as boxes of the dimensions, as a mesh kind without a mesh is.
bool CPhysicsParams::_setupShape(RigidBodyDesc& desc) const
{
    switch (muShapeKind)
    {
        case kShapeSphere:
            desc.shape = CollisionShapes::CreateSphere(mDimensions.x);
            break;
        case kShapeCylinder:
            desc.shape = CollisionShapes::CreateCylinder(mDimensions.x, mDimensions.y);
            break;
        case kShapeBox:
        case kShapeCollisionMesh:
            if (muShapeKind == kShapeCollisionMesh && mpCollisionMesh)
                Qorv::Log::Warning("CPhysicsParams", "\"%s\": shape kind %u is built as a box", GetName(), muShapeKind);
            desc.shape = CollisionShapes::CreateBox(mDimensions * 0.5f);
            break;
        default:
            return false;
    }
    desc.mass = mfMass;
    desc.motion = RigidBodyMotion::Dynamic;
    return desc.shape != nullptr;
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CPhysicsParams::InitPropertyList()
{
    sPropertyList.AddNewPropertyAt(Qorv::EnumProperty::kTypeId, "Shape", &sStaging.muShape);
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Solid", &sStaging.mbSolid);
    sPropertyList.AddNewPropertyAt(Qorv::BoolProperty::kTypeId, "Physics Simulated", &sStaging.mbSimulated);
    sPropertyList.AddNewProperty(Qorv::Game::AssetProperty::kTypeId, "Collision Mesh",
                                 offsetof(CPhysicsParams, mpCollisionMesh));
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
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CPhysicsParams", "a property type is not registered or a name repeats; not all "
                                             "properties are read");
}
#pragma GCC diagnostic pop
