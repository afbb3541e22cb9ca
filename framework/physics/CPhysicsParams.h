#pragma once
// A named, streamed description of one physics body: shape, mass, surface
// values and motion. The shape properties of the object being read land in a
// shared staging record (sStaging) that _onPostStuff converts into the
// object's own fields; an object whose list omits one of them keeps what the
// previous object read.
#include <cstdint>

#include "engine/core/math/Vector3.h"
#include "framework/object/CNamedObject.h"
#include "framework/object/PlaceableClass.h"

namespace Qorv {
class CollisionObjectList;
class PropertyList;
namespace PhysicsKit {
struct BodyDesc;
class Shape;
} // namespace PhysicsKit
} // namespace Qorv

class CPhysicsParams : public CNamedObject
{
public:
    enum EShapeKind : uint32_t
    {
        kShapeSphere = 0,
        kShapeBox = 1,
        kShapeCollisionMesh = 2,
        kShapeCylinder = 3,
        kShapeMultipleBoxes = 4,
    };
    // The masses a body may have, in kilograms: a gram to ten thousand tonnes.
    static constexpr double kMinMass = 0.001;
    static constexpr double kMaxMass = 1.0e7;
    enum EMotionType : uint32_t
    {
        kMotionDynamic = 0,
        kMotionKeyframed = 1,
        kMotionKeyframed2 = 2,
        kMotionFixed = 3,
    };
    enum : uint32_t
    {
        kFlagSolid = 0x1,
    };

    struct SStaging
    {
        bool mbSolid;
        bool mbSimulated;
        uint32_t muShape;
        Qorv::Vector3 mBoxSize;
        float mfSphereRadius;
        float mfCylinderRadius;
        float mfCylinderHeight;
    };

    CPhysicsParams();
    QORV_PLACEABLE_CLASS(CPhysicsParams)
    ~CPhysicsParams() override;

    // Fills shape, mass, motion, inertia and centre of mass of a body
    // description; the description holds one reference to the new shape (the
    // caller releases it). False without a shape.
    bool SetupShape(Qorv::PhysicsKit::BodyDesc& desc) const;
    // A box, or the box inside an offset shape, takes half-extents 0.5 x dimensions x scale; other shapes stay.
    virtual void ModifyShapeScale(Qorv::PhysicsKit::Shape* shape, const Qorv::Vector3& scale) const;
    // An offset shape takes the offset; other shapes stay.
    virtual void ModifyShapeOffset(Qorv::PhysicsKit::Shape* shape, const Qorv::Vector3& offset) const;

    static SStaging sStaging;

    // Fills the class's property list (the registrar calls it once per run).
    QORV_CLASS_PROPERTY_LIST(CPhysicsParams)

    uint32_t muShapeKind = kShapeBox;
    float mfMass = 1.0f;
    uint32_t muFlags = kFlagSolid;
    float mfFriction = 0.5f;
    float mfElasticity = 0.05f;
    float mfAngularDamping = 0.05f;
    float mfInertiaRadius = 0.0f;
    uint32_t muMotionType = kMotionKeyframed2;
    Qorv::Vector3 mOffset;
    const Qorv::CollisionObjectList* mpCollisionMesh = nullptr; // "Collision Mesh": its first object is used
    Qorv::Vector3 mDimensions{1.0f, 1.0f, 1.0f};

protected:
    uint32_t _onPostStuff() override;
    // The shape part of SetupShape, by kind: shape, mass, motion, inertia and
    // (with an offset) centre of mass. False when no shape was made.
    virtual bool _setupShape(Qorv::PhysicsKit::BodyDesc& desc) const;

private:
    bool _setupMeshShape(Qorv::PhysicsKit::BodyDesc& desc) const;
};
