#pragma once
// Rules on one or two particles (body constraints also push up to four body
// particles) enforced once per step by moving next positions. They live in
// fixed pools; a particle index of kFree marks a free slot.
#include <cstdint>

#include "engine/core/math/Vector3.h"

class CVerletParticle;

class CVerletConstraint
{
public:
    static constexpr uint32_t kFree = 0xFFFFFFFFu;

    enum EType : uint32_t
    {
        kTypeNone = 0,
        kTypePin = 1,
        kTypePinDamped = 2,
        kTypePlane = 3,
        kTypePlaneAA = 4,
        kTypeHalfSpace = 5,
        kTypeHalfSpaceAA = 6,
        kTypeLength = 7,
        kTypeSphere = 8,
        kTypeFace = 9,
        kTypeCone = 10,
        kTypeCollide = 12,
    };

    virtual EType GetType() const = 0;
    virtual void Apply(CVerletParticle* particles) = 0;
    virtual unsigned int GetParticleIndex(unsigned int which) const { return muParticle; }
    virtual ~CVerletConstraint() = default;

    uint32_t muParticle = kFree;
    uint8_t mbApplied = 0;
};

class CVerletPairConstraint : public CVerletConstraint
{
public:
    unsigned int GetParticleIndex(unsigned int which) const override { return which == 1 ? muSecond : muParticle; }

    uint32_t muSecond = kFree;

protected:
    // Moves both ends, by inverse mass, to the given distance apart; coincident
    // particles separate along Y, the first downwards.
    void SeparateTo(CVerletParticle* particles, float distance, float inverseMassSum);
};

class CVerletConstraintBody : public CVerletConstraint
{
public:
    // Shares are left unwritten when no body particle can move.
    void SetUp(unsigned int particle, unsigned int body0, unsigned int body1, unsigned int body2, unsigned int body3,
               CVerletParticle* particles);

    uint32_t muBody[4] = {kFree, kFree, kFree, kFree};
    float mfParticleShare = 1.0f;
    float mfBodyShare = 0.0f;

protected:
    // The body takes its share of correction in the opposite direction; the
    // particle gets the rest (all of it when the body takes none).
    void PushWithBody(CVerletParticle* particles, const Qorv::Vector3& correction);
};

class CVerletConstraintPin : public CVerletConstraint
{
public:
    static constexpr float damping = 0.0f;
    EType GetType() const override { return kTypePin; }
    void Apply(CVerletParticle* particles) override;
    void SetUp(unsigned int particle, const Qorv::Vector3& position)
    {
        muParticle = particle;
        mTarget = position;
    }

    Qorv::Vector3 mTarget;
};

class CVerletConstraintPinDamped : public CVerletConstraint
{
public:
    static constexpr float damping = 0.9f;
    EType GetType() const override { return kTypePinDamped; }
    void Apply(CVerletParticle* particles) override;
    void SetUp(unsigned int particle, const Qorv::Vector3& position)
    {
        muParticle = particle;
        mTarget = position;
    }

    Qorv::Vector3 mTarget;
};

// Two-sided: the particle ends on n.x = d.
class CVerletConstraintPlane : public CVerletConstraint
{
public:
    EType GetType() const override { return kTypePlane; }
    void Apply(CVerletParticle* particles) override;

    float mfDistance = 0.0f;
    Qorv::Vector3 mNormal;
};

class CVerletConstraintPlaneAA : public CVerletConstraint
{
public:
    EType GetType() const override { return kTypePlaneAA; }
    void Apply(CVerletParticle* particles) override;

    float mfValue = 0.0f;
    uint32_t muAxis = 0; // 0 x, 1 y, 2 z
};

// Keeps the particle's sphere on the side n.x >= d + r.
class CVerletConstraintHalfSpace : public CVerletConstraint
{
public:
    EType GetType() const override { return kTypeHalfSpace; }
    void Apply(CVerletParticle* particles) override;

    float mfDistance = 0.0f;
    Qorv::Vector3 mNormal;
};

class CVerletConstraintHalfSpaceAA : public CVerletConstraint
{
public:
    EType GetType() const override { return kTypeHalfSpaceAA; }
    void Apply(CVerletParticle* particles) override;

    float mfValue = 0.0f;
    uint32_t muAxis = 0;
    uint8_t mbKeepAbove = 0;
};

// Equality: stretched and compressed pairs both end at the rest length.
class CVerletConstraintLength : public CVerletPairConstraint
{
public:
    EType GetType() const override { return kTypeLength; }
    void Apply(CVerletParticle* particles) override;
    void SetUp(unsigned int first, unsigned int second, float inverseMassFirst, float inverseMassSecond,
               float restLength);

    float mfInverseMassSum = 0.0f;
    float mfRestLength = 0.0f;
};

// Keeps the two particles' spheres from overlapping.
class CVerletConstraintSphere : public CVerletPairConstraint
{
public:
    EType GetType() const override { return kTypeSphere; }
    void Apply(CVerletParticle* particles) override;
    void SetUp(unsigned int first, unsigned int second, float inverseMassFirst, float inverseMassSecond);

    float mfInverseMassSum = 0.0f;
};

// Keeps the particle's sphere in front of a plane fixed in the body frame.
class CVerletConstraintFace : public CVerletConstraintBody
{
public:
    static constexpr float damping = 0.0f;
    EType GetType() const override { return kTypeFace; }
    void Apply(CVerletParticle* particles) override;

    Qorv::Vector3 mLocalNormal;
    float mfOffset = 0.0f;
};

// Keeps the particle within a cone about a body-frame axis, apex at the base particle.
class CVerletConstraintCone : public CVerletConstraintBody
{
public:
    static constexpr float damping = 0.0f;
    EType GetType() const override { return kTypeCone; }
    void Apply(CVerletParticle* particles) override;
    unsigned int GetParticleIndex(unsigned int which) const override { return which == 1 ? muBase : muParticle; }
    // The axis is normalised here.
    void SetUp(unsigned int particle, unsigned int body0, unsigned int body1, unsigned int body2, unsigned int body3,
               CVerletParticle* particles, unsigned int base, const Qorv::Vector3& axis, float cosineLimit);

    uint32_t muBase = kFree;
    Qorv::Vector3 mAxis;
    float mfCosineLimit = 1.0f;
};

// A world contact plane n.x = d for one step.
class CVerletConstraintCollide : public CVerletConstraint
{
public:
    static constexpr uint32_t kBodyPartner = 0xFFFFFFFFu;
    // Signed square of cos 120 degrees: a reference point farther than that
    // from the normal lies behind the plane.
    static constexpr float cutOffAlignmentSquaredSigned = -0.25f;

    EType GetType() const override { return kTypeCollide; }
    void Apply(CVerletParticle* particles) override;
    void SetUp(unsigned int particle, unsigned int partner, float distance, const Qorv::Vector3& normal)
    {
        muParticle = particle;
        muPartner = partner;
        mfDistance = distance;
        mNormal = normal;
    }

    uint32_t muPartner = kBodyPartner; // the body position when kBodyPartner
    float mfDistance = 0.0f;
    Qorv::Vector3 mNormal;
};
