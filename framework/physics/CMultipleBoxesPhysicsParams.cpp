/*
 * Turns a params block with a base box and up to seven further boxes into one list shape with mass
 * and inertia. InitPropertyList registers the further boxes' fields; once a block is read,
 * _onPostStuff runs the base step, refuses unusable blocks and converts the rotations to radians.
 * SetupShape of the base class then calls _setupShape to build the list, and ModifyShapeScale
 * later rewrites the children of such a list in place. Both reach the boxes through GetBoxSize,
 * GetBoxOffset and GetBoxRotation, which hide that box 0 lives in the base block's fields.
 */
#include "framework/physics/CMultipleBoxesPhysicsParams.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "engine/collision/CollisionShapes.h"
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/property/Property.h"
#include "engine/core/property/PropertyList.h"
#include "engine/core/property/PropertyListRegistrant.h"
#include "engine/core/property/PropertyObjectFactory.h"
#include "engine/core/property/types/IntProperty.h"
#include "engine/core/property/types/VectorProperty.h"
#include "framework/object/CRuntimeTypeInfo.h"
#include "platform/Log.h"

QORV_REGISTER_PLACEABLE(CMultipleBoxesPhysicsParams, CPhysicsParams)
QORV_REGISTER_PROPERTY_LIST(CMultipleBoxesPhysicsParams)

namespace {
// Below this squared length a rotation or an offset counts as none.
constexpr float kNegligible = 0.000001f;
// A scale of exactly 1.01 still keeps the cached bounds; 1.02 gives them up.
constexpr float kCachedBoundsLimit = 1.01f;

// Compares squared lengths, so the limit is a length of 0.001: a thousandth of a unit for an
// offset, about 0.06 degrees for a rotation in radians. (0.0005, 0.0005, 0) gives 0.0000005 and
// counts as none.
bool Negligible(const Qorv::Vector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z < kNegligible;
}

} // namespace

CMultipleBoxesPhysicsParams::CMultipleBoxesPhysicsParams() = default;

CMultipleBoxesPhysicsParams::~CMultipleBoxesPhysicsParams() = default;

Qorv::Vector3 CMultipleBoxesPhysicsParams::GetBoxSize(uint32_t box) const
{
    // The arrays start at the second box, hence the shift by one: box 7 reads maSizes[6], and box
    // 8 or above gets zero instead of reading past the end.
    return box == 0 ? mDimensions : (box < kMaxBoxes ? maSizes[box - 1] : Qorv::Vector3::ZERO);
}

Qorv::Vector3 CMultipleBoxesPhysicsParams::GetBoxOffset(uint32_t box) const
{
    return box == 0 ? mOffset : (box < kMaxBoxes ? maOffsets[box - 1] : Qorv::Vector3::ZERO);
}

Qorv::Vector3 CMultipleBoxesPhysicsParams::GetBoxRotation(uint32_t box) const
{
    // The base box has no rotation of its own, so index 0 shares the zero answer with indices out
    // of range.
    return box == 0 || box >= kMaxBoxes ? Qorv::Vector3::ZERO : maRotations[box - 1];
}

// A count outside 1 to 8, a base box without width or a counted box without
// any size would build an overflowing or empty list: the block is dropped.
uint32_t CMultipleBoxesPhysicsParams::_onPostStuff()
{
    // The base step has to come first: it fills mDimensions from the staged sizes, which the width
    // test below reads. Its failure code is passed on unchanged.
    const uint32_t result = CPhysicsParams::_onPostStuff();
    if (result != 0)
        return result;
    // The upper limit keeps the loop below inside maSizes: a count of 8 reads up to index 6.
    if (miBoxCount < 1 || miBoxCount > static_cast<int32_t>(kMaxBoxes))
    {
        Qorv::Log::Warning("CMultipleBoxesPhysicsParams", "\"%s\": %d boxes; 1 to %u are possible", GetName(),
                           static_cast<int>(miBoxCount), kMaxBoxes);
        return static_cast<uint32_t>(-1);
    }
    if (mDimensions.x == 0.0f)
    {
        Qorv::Log::Warning("CMultipleBoxesPhysicsParams", "\"%s\": the first box has no width", GetName());
        return static_cast<uint32_t>(-1);
    }
    // Boxes beyond the count are not tested, since nothing is built from them. The message counts
    // from one, so index 1 is reported as box 2.
    for (int32_t box = 1; box < miBoxCount; ++box)
        if (maSizes[box - 1] == Qorv::Vector3::ZERO)
        {
            Qorv::Log::Warning("CMultipleBoxesPhysicsParams", "\"%s\": box %d has no size", GetName(),
                               static_cast<int>(box + 1));
            return static_cast<uint32_t>(-1);
        }
    // All seven are converted in place, after the last refusal. This must happen once per set of
    // values: 90 becomes about 1.571, and a second pass would make that about 0.027.
    for (Qorv::Vector3& rotation : maRotations)
        rotation = rotation * Qorv::kRadiansPerDegreeShort;
    muShapeKind = kShapeMultipleBoxes;
    return 0;
}

// The boxes in order, each turned when its rotation is not negligible, else
// moved when its offset is not. Mass properties are those of the solid boxes
// about the body's origin, mass shared by volume.
bool CMultipleBoxesPhysicsParams::_setupShape(Qorv::PhysicsKit::BodyDesc& desc) const
{
    // Tested again because a body may be asked of a block that did not pass _onPostStuff. A
    // negative count turns into a huge unsigned one and fails the upper limit, so the fixed arrays
    // below cannot overflow.
    const uint32_t count = static_cast<uint32_t>(miBoxCount);
    if (count < 1 || count > kMaxBoxes)
        return false;
    CollisionShape* boxes[kMaxBoxes];
    Qorv::Vector3 positions[kMaxBoxes];
    Qorv::Quat rotations[kMaxBoxes];
    float volumes[kMaxBoxes];
    float totalVolume = 0.0f;
    for (uint32_t i = 0; i < count; ++i)
    {
        const Qorv::Vector3 size = GetBoxSize(i);
        boxes[i] = CollisionShapes::CreateBox(size * 0.5f);
        if (!boxes[i])
        {
            // Box i itself is null here, so the ones before it are what has to be given back.
            for (uint32_t j = 0; j < i; ++j)
                CollisionShapes::Release(boxes[j]);
            return false;
        }
        const Qorv::Vector3 rotation = GetBoxRotation(i);
        const Qorv::Vector3 offset = GetBoxOffset(i);
        rotations[i] = Qorv::Quat();
        positions[i] = Qorv::Vector3::ZERO;
        // A turned box takes its offset however small it is; an unturned one with a negligible
        // offset stays at the origin. ModifyShapeScale repeats this choice and must stay in step
        // with it.
        if (!Negligible(rotation))
        {
            Qorv::QuatFromEuler(rotations[i], rotation);
            positions[i] = offset;
        }
        else if (!Negligible(offset))
            positions[i] = offset;
        // Full sizes serve here, as the volumes are used only as ratios to their sum.
        volumes[i] = size.x * size.y * size.z;
        totalVolume += volumes[i];
    }
    desc.shape = CollisionShapes::CreateList(boxes, positions, rotations, static_cast<int>(count));
    if (!desc.shape)
        return false;
    desc.mass = mfMass;
    desc.motion = RigidBodyMotion::Dynamic;
    Qorv::Vector3 inertia = Qorv::Vector3::ZERO;
    for (uint32_t i = 0; i < count; ++i)
    {
        // With mass 8, boxes of volume 1 and 3 get 2 and 6. If the volumes sum to zero, as with
        // flat boxes, the mass is split evenly instead of dividing by zero.
        const float share = totalVolume > 0.0f ? mfMass * volumes[i] / totalVolume : mfMass / float(count);
        const Qorv::Vector3 own = CollisionShapes::BoxInertia(GetBoxSize(i) * 0.5f, share);
        // The diagonal of R I R^T (rows of the row-vector rotation matrix are the box's axes in the body).
        Qorv::Matrix4 r;
        Qorv::QuatToMatrix(r, rotations[i]);
        const float ownAxes[3] = {own.x, own.y, own.z};
        float diagonal[3] = {0.0f, 0.0f, 0.0f};
        // Each body axis gathers the box's own moments weighted by the squared matrix entries. Own
        // moments (1, 2, 3) turned 90 degrees about z become (2, 1, 3). Products of inertia are
        // left out, since the description takes a diagonal.
        for (int axis = 0; axis < 3; ++axis)
            for (int k = 0; k < 3; ++k)
                diagonal[axis] += r.m[4 * k + axis] * r.m[4 * k + axis] * ownAxes[k];
        // Parallel axis theorem: a share of 2 at (3, 0, 0) adds nothing about x and 18 about both
        // y and z.
        const Qorv::Vector3& d = positions[i];
        inertia.x += diagonal[0] + share * (d.y * d.y + d.z * d.z);
        inertia.y += diagonal[1] + share * (d.x * d.x + d.z * d.z);
        inertia.z += diagonal[2] + share * (d.x * d.x + d.y * d.y);
    }
    // SetupShape replaces this diagonal afterwards when the block has an inertia radius above
    // zero.
    desc.inertiaDiagonal = {inertia.x, inertia.y, inertia.z};
    return true;
}

// Scales the block's stored sizes and offsets, not the shape's present ones, so calls do not build
// up: a size of 4 scaled by 2 and then by 3 ends with a half extent of 6.
void CMultipleBoxesPhysicsParams::ModifyShapeScale(Qorv::PhysicsKit::Shape* shape, const Qorv::Vector3& scale) const
{
    if (!shape || shape->GetKind() != CollisionShape::Kind::Compound)
        return;
    // Only a growth across x or y stops the list keeping its bounds.
    if (scale.x > kCachedBoundsLimit || scale.y > kCachedBoundsLimit)
        shape->SetUseCachedBounds(false);
    const uint32_t count = static_cast<uint32_t>(shape->GetChildCount());
    // Child i is box i because _setupShape fills the list in that order. Past kMaxBoxes the
    // getters return zero, which would collapse a child.
    for (uint32_t i = 0; i < count && i < kMaxBoxes; ++i)
    {
        // A child that _setupShape left at the origin is not moved, even if its offset is tiny but
        // not zero.
        const Qorv::Vector3 offset = GetBoxOffset(i);
        if (!Negligible(GetBoxRotation(i)) || !Negligible(offset))
            shape->SetCompoundChildPosition(
                i, Qorv::PhysicsKit::Vec3{offset.x * scale.x, offset.y * scale.y, offset.z * scale.z});
        const Qorv::Vector3 size = GetBoxSize(i);
        CollisionShapes::SetBoxHalfExtents(
            shape->GetCompoundChild(i),
            Qorv::Vector3(0.5f * size.x * scale.x, 0.5f * size.y * scale.y, 0.5f * size.z * scale.z));
    }
}

// The class has virtual functions but no virtual base: its field offsets are fixed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
void CMultipleBoxesPhysicsParams::InitPropertyList()
{
    if (Qorv::Property* count = sPropertyList.AddNewProperty(Qorv::IntProperty::kTypeId, "Number of boxes",
                                                             offsetof(CMultipleBoxesPhysicsParams, miBoxCount)))
        count->SetValues(Qorv::PropertyValues::Range(1, kMaxBoxes), Qorv::Property::kFailObject);
    // The second box breaks the pattern of the others, and these words become part of the property
    // names, so respelling one renames three properties.
    static const char* const kOrdinals[kMaxBoxes - 1] = {"Second Box", "Box 3", "Box 4", "Box 5",
                                                         "Box 6",      "Box 7", "Box 8"};
    // The labels must outlive the list.
    static char labels[kMaxBoxes - 1][3][48];
    // All seven boxes are registered whatever the count, as the count is not known until a block
    // is read. The longest label has 37 characters and fits the 48 with its terminator.
    for (uint32_t i = 0; i < kMaxBoxes - 1; ++i)
    {
        std::snprintf(labels[i][0], sizeof labels[i][0], "%s Offset", kOrdinals[i]);
        std::snprintf(labels[i][1], sizeof labels[i][1], "%s Size", kOrdinals[i]);
        std::snprintf(labels[i][2], sizeof labels[i][2], "%s Rotation (yaw, pitch roll)", kOrdinals[i]);
        // Entry i belongs to box i + 2 in the labels' counting; the byte offset steps through the
        // array one vector at a time.
        sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, labels[i][0],
                                     offsetof(CMultipleBoxesPhysicsParams, maOffsets) + i * sizeof(Qorv::Vector3));
        sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, labels[i][1],
                                     offsetof(CMultipleBoxesPhysicsParams, maSizes) + i * sizeof(Qorv::Vector3));
        sPropertyList.AddNewProperty(Qorv::VectorProperty::kTypeId, labels[i][2],
                                     offsetof(CMultipleBoxesPhysicsParams, maRotations) + i * sizeof(Qorv::Vector3));
    }
    // The calls in the loop are not tested one by one; this single test covers them together.
    if (!sPropertyList.AllAdded())
        Qorv::Log::Warning("CMultipleBoxesPhysicsParams", "a property type is not registered or a name repeats; "
                                                          "not all properties are read");
}
#pragma GCC diagnostic pop
