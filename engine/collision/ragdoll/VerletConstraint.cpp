/*
 * Corrects the predicted positions of verlet particles, one rule per constraint type. SetUp stores
 * indices and precomputed mass terms; Apply then edits the next positions in place, so a
 * constraint applied later sees what earlier ones did. Length and sphere constraints split a
 * correction between two particles by inverse mass, while face and cone constraints split it
 * between one particle and the body. Local directions are turned into world space with the body
 * frame held in the particle's context.
 */
#include "engine/collision/ragdoll/VerletConstraint.h"

#include <cmath>

#include "engine/collision/ragdoll/VerletParticle.h"

using Qorv::Dot;
using Qorv::Vector3;

namespace {

// Returns the reciprocal of the sum, so that multiplying it by an end's inverse mass gives that
// end's share: 1 and 1 yield 0.5 each.
float inverseMassSum(float a, float b)
{
    // Two immovable ends share no correction at all.
    return a + b > 0.0f ? 1.0f / (a + b) : 0.0f;
}

// Multiplies a row vector by the frame's first three rows, so local (1, 0, 0) becomes row 0.
// Translation is left out, which suits directions but not points.
Vector3 rotateByFrame(const Vector3& v, const CVerletParticleContext& context)
{
    const Qorv::Matrix4& f = context.mFrame;
    return Vector3(v.x * f(0, 0) + v.y * f(1, 0) + v.z * f(2, 0), v.x * f(0, 1) + v.y * f(1, 1) + v.z * f(2, 1),
                   v.x * f(0, 2) + v.y * f(1, 2) + v.z * f(2, 2));
}

Vector3 framePosition(const CVerletParticleContext& context)
{
    return Vector3(context.mFrame(3, 0), context.mFrame(3, 1), context.mFrame(3, 2));
}

float& axisOf(Vector3& v, uint32_t axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

} // namespace

// Moves both ends along their connecting line until they are distance apart. With inverse masses
// of 1, a gap of 4 and a distance of 2, k is (0.5 - 1) * 0.5 = -0.25, so each end moves 1 inward.
// The mass term comes from SetUp and must match the particles' present inverse masses, or the
// resulting gap is wrong.
void CVerletPairConstraint::SeparateTo(CVerletParticle* particles, float distance, float inverseMassSum)
{
    CVerletParticle& first = particles[muParticle];
    CVerletParticle& second = particles[muSecond];
    Vector3& a = first.PositionNext();
    Vector3& b = second.PositionNext();
    const Vector3 delta = b - a;
    const float lengthSq = Dot(delta, delta);
    if (lengthSq > 0.0f)
    {
        const float k = (distance / std::sqrt(lengthSq) - 1.0f) * inverseMassSum;
        a += delta * (-k * first.mfInverseMass);
        b += delta * (k * second.mfInverseMass);
    }
    else
    {
        // Coincident particles have no direction to part along, so they are split along y, which
        // also avoids dividing by zero.
        a.y -= distance * inverseMassSum * first.mfInverseMass;
        b.y += distance * inverseMassSum * second.mfInverseMass;
    }
}

void CVerletConstraintBody::SetUp(unsigned int particle, unsigned int body0, unsigned int body1, unsigned int body2,
                                  unsigned int body3, CVerletParticle* particles)
{
    muParticle = particle;
    muBody[0] = body0;
    muBody[1] = body1;
    muBody[2] = body2;
    muBody[3] = body3;
    float bodyMass = 0.0f;
    // The body's movable particles count as one mass. Four with inverse mass 1 give a mass of 4
    // and an inverse of 0.25, so a particle of inverse mass 1 takes 1 / 1.25 = 0.8 of a correction
    // and the body 0.2.
    for (uint32_t index : muBody)
        if (index != kFree && particles[index].mfInverseMass > 0.0f)
            bodyMass += 1.0f / particles[index].mfInverseMass;
    if (bodyMass <= 0.0f)
        return;
    const float bodyInverse = 1.0f / bodyMass;
    const float own = particles[particle].mfInverseMass;
    mfParticleShare = own / (bodyInverse + own);
    mfBodyShare = bodyInverse / (bodyInverse + own);
}

// Particle and body move in opposite directions, their shares adding up to the full correction.
// With a body share of 0 the particle takes all of it.
void CVerletConstraintBody::PushWithBody(CVerletParticle* particles, const Vector3& correction)
{
    Vector3 own = correction;
    if (mfBodyShare > 0.0f)
    {
        for (uint32_t index : muBody)
            if (index != kFree)
                particles[index].MovePositionNext(correction * -mfBodyShare, 0.0f);
        own = correction * mfParticleShare;
    }
    particles[muParticle].MovePositionNext(own, 0.0f);
}

void CVerletConstraintPin::Apply(CVerletParticle* particles)
{
    CVerletParticle& p = particles[muParticle];
    p.MovePositionNext(mTarget - p.GetPositionNext(), damping);
    mbApplied = 1;
}

void CVerletConstraintPinDamped::Apply(CVerletParticle* particles)
{
    CVerletParticle& p = particles[muParticle];
    p.MovePositionNext(mTarget - p.GetPositionNext(), damping);
    mbApplied = 1;
}

void CVerletConstraintPlane::Apply(CVerletParticle* particles)
{
    Vector3& p = particles[muParticle].PositionNext();
    // Pulls the centre onto the plane from either side, ignoring the radius. The normal must have
    // unit length, or the step misses the plane.
    p += mNormal * (mfDistance - Dot(mNormal, p));
    mbApplied = 1;
}

void CVerletConstraintPlaneAA::Apply(CVerletParticle* particles)
{
    axisOf(particles[muParticle].PositionNext(), muAxis) = mfValue;
    mbApplied = 1;
}

void CVerletConstraintHalfSpace::Apply(CVerletParticle* particles)
{
    CVerletParticle& particle = particles[muParticle];
    Vector3& p = particle.PositionNext();
    // One-sided, and measured to the sphere's surface: distance 0, radius 0.2 and a centre at 0.05
    // give 0.15.
    const float s = mfDistance + particle.mfRadius - Dot(mNormal, p);
    if (s > 0.0f)
    {
        p += mNormal * s;
        mbApplied = 1;
    }
}

void CVerletConstraintHalfSpaceAA::Apply(CVerletParticle* particles)
{
    CVerletParticle& particle = particles[muParticle];
    float& value = axisOf(particle.PositionNext(), muAxis);
    const float limit = mbKeepAbove ? mfValue + particle.mfRadius : mfValue - particle.mfRadius;
    const float penetration = mbKeepAbove ? limit - value : value - limit;
    if (penetration > 0.0f)
    {
        value = limit;
        mbApplied = 1;
    }
}

void CVerletConstraintLength::SetUp(unsigned int first, unsigned int second, float inverseMassFirst,
                                    float inverseMassSecond, float restLength)
{
    muParticle = first;
    muSecond = second;
    mfInverseMassSum = inverseMassSum(inverseMassFirst, inverseMassSecond);
    mfRestLength = restLength;
}

void CVerletConstraintLength::Apply(CVerletParticle* particles)
{
    // Acts both ways, drawing a stretched pair together and pushing a squeezed one apart, whereas
    // the sphere constraint only pushes.
    SeparateTo(particles, mfRestLength, mfInverseMassSum);
    mbApplied = 1;
}

void CVerletConstraintSphere::SetUp(unsigned int first, unsigned int second, float inverseMassFirst,
                                    float inverseMassSecond)
{
    muParticle = first;
    muSecond = second;
    mfInverseMassSum = inverseMassSum(inverseMassFirst, inverseMassSecond);
}

void CVerletConstraintSphere::Apply(CVerletParticle* particles)
{
    const float reach = particles[muParticle].mfRadius + particles[muSecond].mfRadius;
    const Vector3 delta = particles[muSecond].GetPositionNext() - particles[muParticle].GetPositionNext();
    if (Dot(delta, delta) >= reach * reach)
        return;
    SeparateTo(particles, reach, mfInverseMassSum);
    mbApplied = 1;
}

void CVerletConstraintFace::Apply(CVerletParticle* particles)
{
    CVerletParticle& particle = particles[muParticle];
    const CVerletParticleContext& context = *particle.GetContext();
    const Vector3 n = rotateByFrame(mLocalNormal, context);
    // Offset plus radius minus the particle's height along n above the frame origin: 0.1 + 0.1 -
    // 0.15 leaves 0.05 to push out.
    const float penetration =
        mfOffset + particle.mfRadius + Dot(framePosition(context) - particle.GetPositionNext(), n);
    if (penetration <= 0.0f)
        return;
    PushWithBody(particles, n * penetration);
    mbApplied = 1;
}

void CVerletConstraintCone::SetUp(unsigned int particle, unsigned int body0, unsigned int body1, unsigned int body2,
                                  unsigned int body3, CVerletParticle* particles, unsigned int base,
                                  const Vector3& axis, float cosineLimit)
{
    CVerletConstraintBody::SetUp(particle, body0, body1, body2, body3, particles);
    muBase = base;
    const float length = std::sqrt(Dot(axis, axis));
    // A zero axis is kept to avoid dividing by zero. The cosine limit must lie between -1 and 1,
    // since Apply takes the root of 1 - c * c.
    mAxis = length > 0.0f ? axis * (1.0f / length) : axis;
    mfCosineLimit = cosineLimit;
}

void CVerletConstraintCone::Apply(CVerletParticle* particles)
{
    const CVerletParticle& particle = particles[muParticle];
    const Vector3 a = rotateByFrame(mAxis, *particle.GetContext());
    const Vector3 v = particle.GetPositionNext() - particles[muBase].GetPositionNext();
    const float dot = Dot(v, a);
    const float c = mfCosineLimit;
    const float lengthSq = Dot(v, v);
    // Multiplying by the absolute value squares both sides but keeps their signs, so limits wider
    // than 90 degrees also work. A particle lying exactly on its base passes as well, both sides
    // being 0.
    if (dot * std::fabs(dot) >= c * std::fabs(c) * lengthSq)
        return;
    // On the axis's opposite ray the plane of the axis and v is undefined.
    const float offAxisSq = lengthSq - dot * dot;
    if (offAxisSq <= 0.0f)
        return;
    const Vector3 across = v - a * dot;
    // Turns v onto the cone's surface without changing its length. With c = 0.5 and v of length 2
    // at right angles to the axis, the target has 1 along the axis and about 1.73 across it.
    const Vector3 target = a * (std::sqrt(lengthSq) * c) + across * std::sqrt(lengthSq * (1.0f - c * c) / offAxisSq);
    PushWithBody(particles, target - v);
    mbApplied = 1;
}

void CVerletConstraintCollide::Apply(CVerletParticle* particles)
{
    CVerletParticle& particle = particles[muParticle];
    Vector3& p = particle.PositionNext();
    float penetration = mfDistance + particle.mfRadius - Dot(mNormal, p);
    if (penetration <= 0.0f)
        return;
    const Vector3 reference =
        muPartner == kBodyPartner ? framePosition(*particle.GetContext()) : particles[muPartner].GetPositionNext();
    const Vector3 u = reference - p;
    const float e = Dot(u, mNormal);
    if (e * std::fabs(e) < cutOffAlignmentSquaredSigned * Dot(u, u))
    {
        // The reference lies behind the plane: the particle belongs to the back side.
        penetration -= 2.0f * particle.mfRadius;
        // Measured against the back side, a positive value means the particle is already more than
        // a radius behind. Otherwise it is pushed through: distance 0, radius 0.2 and height 0.05
        // give 0.15 - 0.4 = -0.25, ending at -0.2.
        if (penetration > 0.0f)
            return;
    }
    p += mNormal * penetration;
    mbApplied = 1;
}
