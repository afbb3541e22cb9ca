/*
 * Finds free slots in constraint pools and runs agendas, which are ordered lists of pointers to
 * constraints held elsewhere. The particle index links the two: setting it takes a slot, and
 * clearing an agenda resets it so that the scan can hand the slot out again.
 */
#include "engine/collision/ragdoll/VerletConstraintPool.h"

#include "engine/collision/ragdoll/VerletParticle.h"
#include "platform/Log.h"

CVerletConstraint* CVerletConstraintPoolBase::GetNextFreeConstraint(unsigned int capacity)
{
    for (unsigned int i = 0; i < capacity; ++i)
    {
        CVerletConstraint* constraint = GetConstraintByIndex(i);
        if (constraint->muParticle == CVerletConstraint::kFree)
            return constraint;
    }
    return nullptr;
}

bool VerletConstraintAgenda::AddConstraint(CVerletConstraint* constraint)
{
    // A refused constraint is left as it was, so if it is already set up its slot stays taken:
    // RemoveAllConstraints resets only listed constraints.
    if (muCount >= kMaxConstraints)
    {
        Qorv::Log::Error("Verlet", "a constraint agenda is full; a constraint is dropped");
        return false;
    }
    mapConstraints[muCount++] = constraint;
    return true;
}

void VerletConstraintAgenda::RemoveAllConstraints()
{
    for (unsigned int i = 0; i < muCount; ++i)
    {
        // This alone returns the slot to its pool; the object is not destroyed, and its other
        // fields keep their old values.
        mapConstraints[i]->muParticle = CVerletConstraint::kFree;
        mapConstraints[i] = nullptr;
    }
    muCount = 0;
}

void VerletConstraintAgenda::ApplyConstraints(CVerletParticle* particles)
{
    // Order matters: each constraint works on next positions already moved by those before it.
    for (unsigned int i = 0; i < muCount; ++i)
        mapConstraints[i]->Apply(particles);
}

unsigned int VerletConstraintAgenda::CountFloorConstraints() const
{
    unsigned int count = 0;
    for (unsigned int i = 0; i < muCount; ++i)
    {
        const CVerletConstraint* constraint = mapConstraints[i];
        // The type test comes first because it makes the cast valid. With a unit normal, 0.9
        // accepts slopes up to about 26 degrees.
        if (constraint->GetType() == CVerletConstraint::kTypeCollide &&
            static_cast<const CVerletConstraintCollide*>(constraint)->mNormal.y > 0.9f)
            ++count;
    }
    return count;
}

void VerletConstraintAgenda::ClearConstraintFlags()
{
    for (unsigned int i = 0; i < muCount; ++i)
        mapConstraints[i]->mbApplied = 0;
}

void VerletConstraintAgenda::DebugMarkMovedParticles(CVerletConstraint::EType type, CVerletParticle* particles)
{
    if (type == CVerletConstraint::kTypeNone)
        return;
    for (unsigned int i = 0; i < muCount; ++i)
    {
        const CVerletConstraint* constraint = mapConstraints[i];
        if (constraint->GetType() != type || !constraint->mbApplied)
            continue;
        const unsigned int first = constraint->GetParticleIndex(0);
        const unsigned int second = constraint->GetParticleIndex(1);
        if (first != CVerletConstraint::kFree)
            particles[first].mbMoved = 1;
        // Constraints on one particle return the same index for both queries, so this marks only a
        // real second particle.
        if (second != first && second != CVerletConstraint::kFree)
            particles[second].mbMoved = 1;
    }
}

void VerletConstraintAgenda::DebugClearMovedParticles(CVerletParticle* particles, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        particles[i].mbMoved = 0;
}
