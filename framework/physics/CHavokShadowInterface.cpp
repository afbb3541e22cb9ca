/*
 * Gathers the triangles that a keyframed box touches in the physics world, so that they can be
 * copied out as shadow receivers. StartCollection puts the box in the world and listens for
 * contacts; OnContactAdded filters each touched triangle and stores it in world space, and
 * OnContactRemoved drops it when its last contact ends. DumpCollisionTriangles writes the current
 * set to a caller's buffer. Triangles come from one static pool shared by all instances, each of
 * which keeps its own list of those it holds. CastRay also sets the reference point the contact
 * filter uses, so it belongs before the contacts it should affect.
 */
#include "framework/physics/CHavokShadowInterface.h"

#include <cmath>

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/CollisionMaterialManager.h"
#include "engine/collision/CollisionShapes.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Scalar.h"
#include "framework/physics/CCollisionMaterialParams.h"

// The box takes this layer when it is constructed, while CastRay reads it at every call, so a
// later change reaches existing objects only through their rays.
unsigned int CHavokShadowInterface::suCollisionLayer = 0;
CHavokShadowInterface::CollisionTriangle CHavokShadowInterface::saPool[kPoolSize];
// A stack of free pool indices: the first suFreeCount entries are valid.
uint16_t CHavokShadowInterface::sauFree[kPoolSize];
unsigned int CHavokShadowInterface::suFreeCount = 0;
bool CHavokShadowInterface::sbPoolReady = false;

namespace {
// Cosines closer to zero than this count as zero, since the float cosine of 90 degrees is not
// exactly 0.
constexpr float kCosineZero = 0.00008f;
constexpr float kDumpBias = -0.05f;

// The mesh a contact's key indexes: the shape itself, or the child of its bounding volume.
const CollisionShape* TriangleMeshOf(const CollisionShape* shape)
{
    // Only one level of bounding volume is unwrapped; any other kind of shape, or null, yields
    // null.
    if (shape && shape->GetKind() == CollisionShape::Kind::BoundingVolume)
        shape = shape->GetChildShape();
    return shape && shape->GetKind() == CollisionShape::Kind::TriangleMesh ? shape : nullptr;
}

} // namespace

// Only the address of the light direction is kept. The caller's vector must outlive this object,
// and later changes to it affect both the contact filter and the dump.
CHavokShadowInterface::CHavokShadowInterface(const Qorv::Vector3& lightDirection) : mpLightDirection(&lightDirection)
{
    mpBox = CollisionShapes::CreateBox(Qorv::Vector3(0.5f, 0.5f, 0.5f));
    if (!mpBox)
        return;
    RigidBodyDesc desc;
    desc.shape = mpBox;
    desc.motion = RigidBodyMotion::Keyframed;
    desc.mass = 0.0f;
    desc.filterInfo = CollisionShapes::FilterInfo(suCollisionLayer, 0);
    mpBody = CGameRigidBody::Create(desc, this);
    // The box reports every triangle it touches and pushes nothing.
    if (mpBody)
        mpBody->GetKitBody()->SetCollectsTriangles(true);
}

CHavokShadowInterface::~CHavokShadowInterface()
{
    // Disable comes first so that ending contacts can return their triangles while the body still
    // exists. The body is then released before the box it uses.
    Disable();
    _releaseAll(); // what a world gone before the proxy never returned
    if (mpBody)
        mpBody->Release();
    if (mpBox)
        CollisionShapes::Release(mpBox);
}

unsigned int CHavokShadowInterface::GetFreeTriangleCount()
{
    // Before the first fill suFreeCount is 0 although nothing is taken, so the full size is
    // reported.
    return sbPoolReady ? suFreeCount : kPoolSize;
}

bool CHavokShadowInterface::ResetTrianglePool()
{
    // Refilling while a triangle is still held would hand its slot out twice, so the reset is
    // refused.
    if (sbPoolReady && suFreeCount != kPoolSize)
        return false;
    for (unsigned int i = 0; i < kPoolSize; ++i)
        sauFree[i] = static_cast<uint16_t>(i);
    suFreeCount = kPoolSize;
    sbPoolReady = true;
    return true;
}

CHavokShadowInterface::CollisionTriangle* CHavokShadowInterface::_allocate()
{
    if (!sbPoolReady)
        ResetTrianglePool();
    if (suFreeCount == 0)
        return nullptr;
    // Pops the top of the stack: right after a reset the first triangle handed out is index
    // kPoolSize - 1.
    return &saPool[sauFree[--suFreeCount]];
}

void CHavokShadowInterface::_free(CollisionTriangle* triangle)
{
    // The triangle must come from the pool and be returned once per allocation; a second return
    // would list its index twice.
    sauFree[suFreeCount++] = static_cast<uint16_t>(GetPoolIndex(triangle));
}

void CHavokShadowInterface::_releaseAll()
{
    // Reference counts are ignored here: every held triangle goes back, however many contacts it
    // had.
    for (unsigned int i = 0; i < muTriangleCount; ++i)
        _free(mapTriangles[i]);
    if (muTriangleCount > 0)
        muFlags |= kFlagChanged;
    muTriangleCount = 0;
}

CHavokShadowInterface::CollisionTriangle* CHavokShadowInterface::_find(uint32_t shapeKey) const
{
    for (unsigned int i = 0; i < muTriangleCount; ++i)
        if (mapTriangles[i]->muShapeKey == shapeKey)
            return mapTriangles[i];
    return nullptr;
}

void CHavokShadowInterface::Enable()
{
    muFlags |= kFlagEnabled;
}

void CHavokShadowInterface::Disable()
{
    if (!(muFlags & kFlagEnabled))
        return;
    // This must run before the enabled flag is cleared, because EndCollection does nothing without
    // it.
    EndCollection();
    muFlags &= static_cast<uint8_t>(~kFlagEnabled);
}

bool CHavokShadowInterface::StartCollection()
{
    // AddEntity is tried last, so a call while already collecting adds nothing twice and still
    // returns true.
    if ((muFlags & kFlagEnabled) && !(muFlags & kFlagCollecting) && mpBody && PhysicsManager::AddEntity(mpBody))
    {
        PhysicsManager::AddContactListener(this);
        muFlags |= kFlagCollecting;
    }
    return (muFlags & kFlagCollecting) != 0;
}

// Taking the body out ends its contacts, which return their triangles.
void CHavokShadowInterface::EndCollection()
{
    if (!(muFlags & kFlagEnabled) || !(muFlags & kFlagCollecting))
        return;
    // The listener stays registered until the body is out, otherwise OnContactRemoved would miss
    // the removals and the triangles would stay held.
    PhysicsManager::RemoveEntity(mpBody);
    PhysicsManager::RemoveContactListener(this);
    muFlags &= static_cast<uint8_t>(~kFlagCollecting);
}

void CHavokShadowInterface::SetPositionKeyframe(float dt, const Qorv::Vector3& position)
{
    // Written as !(dt > 0) so that NaN is refused along with zero and negative steps, before the
    // division. A step of 0.02 gives a rate of 50.
    if (!(muFlags & kFlagEnabled) || !(muFlags & kFlagCollecting) || !(dt > 0.0f))
        return;
    Qorv::Quat rotation;
    mpBody->GetRotation(rotation);
    mpBody->ApplyHardKeyFrame(position, rotation, 1.0f / dt);
}

void CHavokShadowInterface::SetPosition(const Qorv::Vector3& position)
{
    if (!mpBody)
        return;
    // This places the box directly; clearing the velocity afterwards keeps earlier linear motion
    // from carrying it on.
    mpBody->SetPosition(position);
    ResetVelocity();
}

void CHavokShadowInterface::ResetVelocity()
{
    if (!mpBody)
        return;
    mpBody->Activate();
    mpBody->SetLinearVelocity(Qorv::Vector3::ZERO);
}

void CHavokShadowInterface::SetRotation(const Qorv::Quat& rotation)
{
    if (mpBody)
        mpBody->SetRotation(rotation);
}

void CHavokShadowInterface::SetDimensions(const Qorv::Vector3& halfExtents)
{
    if (!mpBody)
        return;
    // The same shape is resized in place, so mpBox stays the one the destructor releases.
    CollisionShapes::SetBoxHalfExtents(mpBox, halfExtents);
    mpBody->SetShape(mpBox);
}

void CHavokShadowInterface::SetMaxAngle(float degrees)
{
    // The sign of the angle does not matter. 60 degrees gives about 0.5, and OnContactAdded then
    // refuses triangles whose normal has a smaller absolute cosine to the light.
    mfMinCosine = std::cos(std::fabs(degrees) * Qorv::kRadiansPerDegreeShort);
    if (mfMinCosine > -kCosineZero && mfMinCosine < kCosineZero)
        mfMinCosine = 0.0f;
}

bool CHavokShadowInterface::CastRay(const Qorv::Vector3& start, const Qorv::Vector3& direction, float length,
                                    Qorv::Vector3& hit)
{
    if (!(muFlags & kFlagCollecting))
        return false;
    // The start is stored even when the ray misses, as OnContactAdded uses it to tell which side
    // of a triangle the caster is on.
    mReferencePosition = start;
    Qorv::Vector3 point;
    Qorv::Vector3 normal;
    if (!ISect::DoRayISect(start, start + direction * length, point, normal, nullptr,
                           CollisionShapes::FilterInfo(suCollisionLayer, 0)))
        return false;
    hit = point;
    return true;
}

void CHavokShadowInterface::DumpCollisionTriangles(void* buffer, unsigned int vertexStride, unsigned int triangleStride,
                                                   unsigned int maxTriangles)
{
    // Shifts the vertices against the light: a direction of (0, -1, 0) raises them by 0.05.
    const Qorv::Vector3 bias = *mpLightDirection * kDumpBias;
    unsigned char* out = static_cast<unsigned char*>(buffer);
    for (unsigned int i = 0; i < muTriangleCount && i < maxTriangles; ++i)
        for (unsigned int corner = 0; corner < 3; ++corner)
        {
            const Qorv::Vector4& v = mapTriangles[i]->maVertices[corner];
            // Strides are in bytes, and each vertex writes four floats. With strides of 16 and 48,
            // corner 2 of triangle 1 starts at byte 80.
            float* vertex = reinterpret_cast<float*>(out + i * triangleStride + corner * vertexStride);
            vertex[0] = v.x + bias.x;
            vertex[1] = v.y + bias.y;
            vertex[2] = v.z + bias.z;
            vertex[3] = 1.0f;
        }
    muFlags &= static_cast<uint8_t>(~kFlagChanged);
}

// Returning false refuses the point: the world offers it again next step.
// Only points that hold a triangle reference are accepted, so every removal
// reported here gives one back.
bool CHavokShadowInterface::OnContactAdded(const CollisionContactPoint& point)
{
    const Qorv::PhysicsKit::Body* own = mpBody ? mpBody->GetKitBody() : nullptr;
    // Contacts between other bodies are accepted untouched, so this filter never alters their
    // collisions.
    if (!own || (point.bodyA != own && point.bodyB != own))
        return true;
    if (muTriangleCount >= kMaxTriangles)
        return false;
    const bool ownIsA = point.bodyA == own;
    const Qorv::PhysicsKit::Body* other = ownIsA ? point.bodyB : point.bodyA;
    const uint32_t key = ownIsA ? point.shapeKeyB : point.shapeKeyA;
    const CollisionShape* root = other->GetShape();
    const CollisionShape* mesh = TriangleMeshOf(root);
    Qorv::PhysicsKit::Vec3 local[3];
    if (!mesh || !mesh->GetMeshTriangle(key, local))
        return false;
    const CCollisionMaterial* material = CollisionMaterialManager::GetMaterialFromShape(root, key);
    // A surface without a material or without a parameter block counts as receiving shadows.
    if (material && material->GetParams() && !material->GetParams()->CanReceiveShadows())
        return false;

    const Qorv::PhysicsKit::Vec3 origin = other->GetPosition();
    const Qorv::PhysicsKit::Rotation turn = other->GetRotation();
    const Qorv::Quat rotation(turn.x, turn.y, turn.z, turn.w);
    Qorv::Vector3 world[3];
    for (int i = 0; i < 3; ++i)
    {
        // Rotation comes before translation, since mesh vertices are relative to the other body's
        // origin. The result is stored as it is at this moment.
        Qorv::QuatTransformVector(world[i], Qorv::Vector3(local[i].x, local[i].y, local[i].z), rotation);
        world[i] = world[i] + Qorv::Vector3(origin.x, origin.y, origin.z);
    }
    Qorv::Vector3 normal = Cross(world[1] - world[0], world[2] - world[0]);
    const float squared = Dot(normal, normal);
    if (squared > 0.0f) // a triangle without area keeps a zero normal
    {
        float r = 1.0f / std::sqrt(squared);
        // One Newton step refines the inverse square root. For squared = 4, r is 0.5 and stays 0.5
        // * 0.5 * (3 - 1) = 0.5.
        r = 0.5f * r * (3.0f - squared * r * r);
        normal = normal * r;
    }

    const Qorv::Vector3& light = *mpLightDirection;
    const float facing = Dot(light, normal);
    // Both factors change sign with the winding, so the product does not depend on it. For ground
    // with normal (0, 1, 0) and light (0, -1, 0), facing is -1: a reference point 2 above gives -2
    // and passes, 2 below gives 2 and is refused.
    if (Dot(mReferencePosition - world[0], normal) * facing > 0.0f)
        return false; // the light and the caster lie on the same side
    if (std::fabs(facing) < mfMinCosine)
        return false;

    // Several contact points may touch one triangle. It is stored once, and the count tells
    // OnContactRemoved when the last point has gone.
    if (CollisionTriangle* held = _find(key))
    {
        ++held->muRefCount;
        return true;
    }
    // Allocation comes after all the tests, so no refusal has a pool slot to give back.
    CollisionTriangle* triangle = _allocate();
    if (!triangle)
        return false;
    triangle->muShapeKey = key;
    triangle->muRefCount = 1;
    for (int i = 0; i < 3; ++i)
        triangle->maVertices[i] = Qorv::Vector4(world[i].x, world[i].y, world[i].z, 1.0f);
    mapTriangles[muTriangleCount++] = triangle;
    muFlags |= kFlagChanged;
    return true;
}

void CHavokShadowInterface::OnContactRemoved(const CollisionContactPoint& point)
{
    const Qorv::PhysicsKit::Body* own = mpBody ? mpBody->GetKitBody() : nullptr;
    if (!own || (point.bodyA != own && point.bodyB != own))
        return;
    const uint32_t key = point.bodyA == own ? point.shapeKeyB : point.shapeKeyA;
    CollisionTriangle* triangle = _find(key);
    // Keys not in the list are ignored. With two points on a triangle, the first removal leaves a
    // count of 1 and the second drops it.
    if (!triangle || --triangle->muRefCount > 0)
        return;
    for (unsigned int i = 0; i < muTriangleCount; ++i)
        if (mapTriangles[i] == triangle)
        {
            // The last entry fills the gap, so the order of dumped triangles may change after a
            // removal.
            mapTriangles[i] = mapTriangles[--muTriangleCount];
            mapTriangles[muTriangleCount] = nullptr;
            break;
        }
    muFlags |= kFlagChanged;
    _free(triangle);
}
