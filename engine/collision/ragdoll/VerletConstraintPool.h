#pragma once
// Fixed pools of verlet constraints and the agendas that apply them. A slot
// is free while its particle index is CVerletConstraint::kFree; clearing an
// agenda frees every constraint it lists.
#include <cstdint>

#include "engine/collision/ragdoll/VerletConstraint.h"

class CVerletParticle;

class CVerletConstraintPoolBase
{
public:
    virtual CVerletConstraint* GetConstraintByIndex(unsigned int index) = 0;
    // The lowest free slot below capacity, or null when all are taken. It
    // stays free until the caller sets it up.
    CVerletConstraint* GetNextFreeConstraint(unsigned int capacity);

protected:
    ~CVerletConstraintPoolBase() = default;
};

template <class T, unsigned int N>
class CVerletConstraintPool : public CVerletConstraintPoolBase
{
public:
    static constexpr unsigned int kCapacity = N;

    CVerletConstraint* GetConstraintByIndex(unsigned int index) override { return &maConstraints[index]; }
    // Typed form of GetNextFreeConstraint over the whole pool.
    T* GetNextFree() { return static_cast<T*>(GetNextFreeConstraint(N)); }

private:
    T maConstraints[N];
};

class VerletConstraintAgenda
{
public:
    static constexpr unsigned int kMaxConstraints = 128;

    // False (and nothing added) when the agenda is full.
    bool AddConstraint(CVerletConstraint* constraint);
    void RemoveAllConstraints();
    // Each listed constraint once, in the order added.
    void ApplyConstraints(CVerletParticle* particles);
    // Contacts whose normal is near vertical (y above 0.9).
    unsigned int CountFloorConstraints() const;
    void ClearConstraintFlags();
    void DebugMarkMovedParticles(CVerletConstraint::EType type, CVerletParticle* particles);
    static void DebugClearMovedParticles(CVerletParticle* particles, unsigned int count);

    unsigned int GetCount() const { return muCount; }
    CVerletConstraint* GetConstraint(unsigned int index) const { return mapConstraints[index]; }

private:
    CVerletConstraint* mapConstraints[kMaxConstraints] = {};
    uint32_t muCount = 0;
};
