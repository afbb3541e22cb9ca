#pragma once
// Point masses moved by position (Verlet) integration. Each particle keeps
// three position slots; the shared context's phase says which is the
// previous, current and next one, so advancing the phase turns every next
// position into the current one without copying.
#include <cstdint>

#include "engine/core/math/Matrix4.h"
#include "engine/core/math/Vector3.h"

// Shared by all particles of one ragdoll and owned by it.
struct CVerletParticleContext
{
    // Rows 0-2 the body's axes in world space, row 3 the body position.
    Qorv::Matrix4 mFrame = Qorv::Matrix4::IDENTITY;
    uint32_t muPhase = 0; // 0, 1 or 2
    float mfStepLength = 1.0f / 30.0f;
    float mfDamping = 0.002f; // fraction of the velocity lost per step
    float mfGravity = -9.8f;  // along world Y
    float mfMaxStepSq = 1.0f; // square of the longest move in one step

    void AdvancePhase() { muPhase = muPhase >= 2 ? 0 : muPhase + 1; }
};

class CVerletParticle
{
public:
    static constexpr uint32_t kNoParent = 0xFFFFFFFFu;
    // Largest push per second that MovePositionNext lets through.
    static constexpr float speedLimit = 20.0f;
    static const uint32_t sPhasedStep[6];

    // Writes the position into all three slots: the particle starts at rest.
    void Initialize(float radius, float inverseMass, unsigned int parent, const Qorv::Vector3& position,
                    const CVerletParticleContext* context);
    // Next position from the previous and current ones under gravity and force.
    void IntegrateMotion(const Qorv::Vector3& force);
    // Caps the distance from the current to the next position.
    void LimitSpeed();
    // Moves next by delta (capped at speedLimit per second) and current by the
    // share currentShare of it: 0 makes the whole move velocity, 1 none of it.
    void MovePositionNext(const Qorv::Vector3& delta, float currentShare);
    void Stop();

    const Qorv::Vector3& GetPositionPrev() const { return maPos[sPhasedStep[mpContext->muPhase]]; }
    const Qorv::Vector3& GetPosition() const { return maPos[sPhasedStep[mpContext->muPhase + 1]]; }
    const Qorv::Vector3& GetPositionNext() const { return maPos[sPhasedStep[mpContext->muPhase + 2]]; }
    Qorv::Vector3& PositionPrev() { return maPos[sPhasedStep[mpContext->muPhase]]; }
    Qorv::Vector3& Position() { return maPos[sPhasedStep[mpContext->muPhase + 1]]; }
    Qorv::Vector3& PositionNext() { return maPos[sPhasedStep[mpContext->muPhase + 2]]; }
    const CVerletParticleContext* GetContext() const { return mpContext; }

    Qorv::Vector3 maPos[3];
    float mfRadius = 0.0f;
    float mfInverseMass = 0.0f;
    uint32_t muParent = kNoParent;
    uint8_t mbMoved = 0; // debug marking only
    const CVerletParticleContext* mpContext = nullptr;
};
