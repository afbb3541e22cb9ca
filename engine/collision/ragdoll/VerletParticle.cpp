/*
 * Integrates particles whose velocity is not stored but implied by the gap between position slots.
 * Moving one slot without the others therefore changes speed as well as place.
 */
#include "engine/collision/ragdoll/VerletParticle.h"

#include <cmath>

using Qorv::Vector3;

// The sequence is repeated so that phase + 2 needs no modulo: phase 2 gives slots 2, 0 and 1.
const uint32_t CVerletParticle::sPhasedStep[6] = {0, 1, 2, 0, 1, 2};

void CVerletParticle::Initialize(float radius, float inverseMass, unsigned int parent, const Vector3& position,
                                 const CVerletParticleContext* context)
{
    mfRadius = radius;
    mfInverseMass = inverseMass;
    muParent = parent;
    mpContext = context;
    maPos[0] = maPos[1] = maPos[2] = position;
}

void CVerletParticle::IntegrateMotion(const Vector3& force)
{
    const float d = mpContext->mfDamping;
    const float dt = mpContext->mfStepLength;
    const Vector3 a = Vector3(0.0f, mpContext->mfGravity, 0.0f) + force * mfInverseMass;
    // Equals current + (current - previous) * (1 - d) + a * dt * dt. Gravity ignores mass, so zero
    // inverse mass cancels only the force.
    PositionNext() = Position() * (2.0f - d) + GetPositionPrev() * (d - 1.0f) + a * (dt * dt);
    LimitSpeed();
}

void CVerletParticle::LimitSpeed()
{
    const Vector3& current = GetPosition();
    const Vector3 v = GetPositionNext() - current;
    const float lengthSq = Qorv::Dot(v, v);
    const float limitSq = mpContext->mfMaxStepSq;
    if (lengthSq > limitSq)
        PositionNext() = current + v * std::sqrt(limitSq / lengthSq);
}

void CVerletParticle::MovePositionNext(const Vector3& delta, float currentShare)
{
    Vector3 move = delta;
    const float limit = speedLimit * mpContext->mfStepLength;
    const float lengthSq = Qorv::Dot(move, move);
    if (lengthSq > limit * limit)
        move = move * (limit / std::sqrt(lengthSq));
    // With share 0.25, a move of 0.4 shifts current by 0.1 and next by 0.4, adding 0.3 to the
    // step's motion.
    if (currentShare > 0.0f)
        Position() += currentShare >= 1.0f ? move : move * currentShare;
    PositionNext() += move;
}

void CVerletParticle::Stop()
{
    const Vector3 current = GetPosition();
    PositionPrev() = current;
    PositionNext() = current;
}
