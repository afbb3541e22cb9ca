/*
 * Turns world geometry into constraints on a ragdoll's particles. Initialize must run first, with
 * particles whose context is already set, because the body position is read from particle 0's
 * frame. CollideParticle asks the phantom shape for a penetrating point and queues a contact
 * plane, while MoveBody traces the body centre from step to step and queues pins when the path is
 * blocked. Both draw on the caller's pools and agenda, so particles move only when those
 * constraints are applied.
 */
#include "engine/collision/ragdoll/RagDollCollider.h"

#include "engine/collision/CGameRigidBody.h"
#include "engine/collision/ISect.h"
#include "engine/collision/PhantomSphereShape.h"
#include "engine/collision/PhysicsKitConvert.h"
#include "engine/collision/PhysicsManager.h"
#include "engine/collision/ragdoll/VerletParticle.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/QuatMath.h"
#include "platform/physics/NearbyQuery.h"
#include "platform/physics/World.h"

using Qorv::Vector3;

namespace {

Vector3 rowPosition(const Qorv::Matrix4& m)
{
    return Vector3(m(3, 0), m(3, 1), m(3, 2));
}

} // namespace

RagDollCollider::~RagDollCollider()
{
    // The body has to leave the physics world before it is destroyed along with its shape.
    if (mbEnabled)
        Disable();
    ISect::DestroyPhantomSphereShape(mpBody, mpShape);
}

void RagDollCollider::Initialize(float radius, float maxMotion, CVerletParticle* particles, unsigned int particleCount,
                                 ContactPool* contactPool, VerletConstraintAgenda* agenda,
                                 const unsigned int* bodyParticles, unsigned int bodyParticleCount, PinPool* pinPool)
{
    mpParticles = particles;
    muParticleCount = particleCount;
    mpContactPool = contactPool;
    mpAgenda = agenda;
    muFilterInfo = Qorv::PhysicsKit::CalcFilterInfo(kLayer, 0);
    // A repeated call replaces the pointers and resets the history, but keeps the existing phantom
    // with its first radius and motion range.
    if (!mpBody)
        ISect::CreatePhantomSphereShape(mpBody, mpShape, radius, maxMotion, kLayer, 0, this);
    InitializeBody(bodyParticles, bodyParticleCount, pinPool);
}

void RagDollCollider::InitializeBody(const unsigned int* bodyParticles, unsigned int count, PinPool* pinPool)
{
    mpBodyParticles = bodyParticles;
    muBodyParticleCount = count;
    mpPinPool = pinPool;
    muHistoryIndex = 0;
    const Vector3 position =
        mpParticles && muParticleCount ? rowPosition(mpParticles[0].GetContext()->mFrame) : Vector3();
    // With the whole ring at the present position, the first MoveBody traces from here and not
    // from a stale point.
    for (Vector3& slot : maHistory)
        slot = position;
}

void RagDollCollider::Enable()
{
    if (mpBody)
        PhysicsManager::AddEntity(mpBody);
    mbEnabled = true;
}

void RagDollCollider::Disable()
{
    if (mpBody)
        PhysicsManager::RemoveEntity(mpBody);
    mbEnabled = false;
}

void RagDollCollider::SetPositionAndRotation(const Qorv::Matrix4& frame)
{
    if (!mpBody)
        return;
    Qorv::Quat rotation;
    Qorv::QuatFromMatrix(rotation, frame);
    mpBody->SetPositionAndRotation(rowPosition(frame), rotation);
}

void RagDollCollider::SetBodyPosition(const Vector3& position)
{
    muHistoryIndex = (muHistoryIndex + 1) % kHistory;
    maHistory[muHistoryIndex] = position;
}

void RagDollCollider::MoveBody()
{
    if (!mbEnabled || !mpParticles)
        return;
    // Saved before SetBodyPosition advances the ring, since both ends of the move are needed
    // below.
    const unsigned int previous = muHistoryIndex;
    SetBodyPosition(rowPosition(mpParticles[0].GetContext()->mFrame));
    if (!CastBodyRay(previous, muHistoryIndex))
        return;
    // The body passed through the world: pin it back where it came from.
    MoveBodyParticles(maHistory[previous] - maHistory[muHistoryIndex]);
    // Otherwise the next trace could start beyond the surface and miss it.
    maHistory[muHistoryIndex] = maHistory[previous];
}

bool RagDollCollider::CastBodyRay(unsigned int from, unsigned int to) const
{
    const Vector3 move = maHistory[to] - maHistory[from];
    // The length is squared: a move of 0.003 gives 0.000009 and is skipped, one of 0.004 gives
    // 0.000016 and is traced.
    if (Qorv::Dot(move, move) <= kMinRayDistanceSq || !PhysicsManager::gpWorld)
        return false;
    Qorv::PhysicsKit::RayHit hit;
    return PhysicsManager::gpWorld->CastRay(ToKit(maHistory[from]), ToKit(maHistory[to]), muFilterInfo, hit) &&
           hit.body != nullptr;
}

void RagDollCollider::MoveBodyParticles(const Vector3& delta)
{
    for (unsigned int i = 0; i < muBodyParticleCount; ++i)
    {
        const unsigned int index = mpBodyParticles[i];
        if (index == CVerletConstraint::kFree)
            continue;
        CVerletConstraintPin* pin = mpPinPool ? mpPinPool->GetNextFree() : nullptr;
        if (!pin)
            return;
        // The same delta goes to each body particle's predicted position, so the torso keeps its
        // shape as it moves back.
        pin->SetUp(index, mpParticles[index].GetPositionNext() + delta);
        if (!mpAgenda->AddConstraint(pin))
            pin->muParticle = CVerletConstraint::kFree;
    }
}

void RagDollCollider::CollideParticle(unsigned int index)
{
    if (!mbEnabled || !mpShape || index >= muParticleCount)
        return;
    const CVerletParticle& particle = mpParticles[index];
    Qorv::PhysicsKit::ClosestPoint closest;
    // Only a negative distance counts, so a sphere just touching the surface gets no contact.
    if (mpShape->GetClosestPoints(particle.GetPositionNext(), particle.mfRadius, &closest, 1) < 1 ||
        !(closest.distance < 0.0f))
        return;
    const Vector3 normal = FromKit(closest.normal);
    AddCollisionConstraint(index, FromKit(closest.position), normal);
    // Records the hit even when the pool or the agenda had no room for the contact.
    mbParticleCollided = true;
    mLastNormal = normal;
}

void RagDollCollider::AddCollisionConstraint(unsigned int index, const Vector3& point, const Vector3& normal)
{
    if (!mbEnabled || !mpContactPool)
        return;
    CVerletConstraintCollide* contact = mpContactPool->GetNextFree();
    if (!contact)
        return;
    // The plane is stored as its distance from the origin along the normal: point (5, 2, 0) with
    // normal (0, 1, 0) gives 2. The parent later tells Apply which side the particle belongs on.
    contact->SetUp(index, mpParticles[index].muParent, Qorv::Dot(point, normal), normal);
    if (!mpAgenda->AddConstraint(contact))
        contact->muParticle = CVerletConstraint::kFree;
}
