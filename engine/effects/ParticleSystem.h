#pragma once
// One emitter and a ring of particles that share one lifetime. Particles move
// in closed form from their spawn state (no per-frame integration), take
// their colour and scale from cubic Bezier curves over their normalised age
// and live in the shared particle pools. Derived kinds draw them.
#include <cstdint>

#include "engine/core/containers/GrowableArrayContiguous.h"
#include "engine/core/math/AxisAlignedBox.h"
#include "engine/core/math/Quat.h"
#include "engine/core/math/Vector3.h"
#include "engine/core/math/Vector4.h"
#include "engine/effects/ParticlePools.h"

namespace Qorv {

class Camera;
class Frustum;
class Texture;
class ParticleManager;

// Where and how one appearance of a system is drawn: an unshared system's own,
// or a shared system's instance record.
struct SParticlePlacement
{
    Vector3 mPosition;
    float mfAlpha = 1.0f;
    bool mbEnabled = false;
    bool mbVisible = true;
    bool mbWasRendered = false;
};

// A value of a cubic Bezier curve with four control values.
float BezierCurve(const float* c, float t);

class ParticleSystem
{
public:
    enum EKind : uint32_t
    {
        kKindSprite = 0,
        kKindStreak = 1,
    };
    enum EBlend : int32_t
    {
        kBlendAlpha = 0,
        kBlendAdditiveAlpha = 1,
        kBlendAdditive = 2,
    };

    ParticleSystem(unsigned rate, float lifetime, float lifespan, Texture* texture, float ringScale);
    virtual ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // False once the system has finished.
    virtual bool Update(float dt) = 0;
    virtual void Draw(Camera* camera, Frustum* frustum) = 0;
    virtual float GetMaxParticleSize() const = 0;

    void SetColorCurveR(const Vector4& c) { _setColorCurve(0, c); }
    void SetColorCurveG(const Vector4& c) { _setColorCurve(1, c); }
    void SetColorCurveB(const Vector4& c) { _setColorCurve(2, c); }
    void SetColorCurveA(const Vector4& c) { _setColorCurve(3, c); }
    void SetScaleCurveX(const Vector4& c) { _setScaleCurve(0, c); }
    void SetScaleCurveY(const Vector4& c) { _setScaleCurve(1, c); }
    void SetScaleCurveZ(const Vector4& c) { _setScaleCurve(2, c); }
    void SetSpeedDampeningCurve(const Vector4& c);
    void SetRotationMode(unsigned mode);
    void SetEmitterRotation(float x, float y, float z) { mEmitterRotation = Vector3(x, y, z); }
    void SetEmitterRotationRate(float x, float y, float z) { mEmitterRotationRate = Vector3(x, y, z); }
    void SetForceField(const Vector3& force) { mForce = force; }
    // A negative seed takes the next automatic one (0, 1, 2, ... per process).
    void SetSeed(float seed);
    void SetOrientation(const Quat& q);
    void SetEmitterVelocity(const Vector3& velocity) { mEmitterVelocity = velocity; }
    void Kill();
    void MarkDead() { mbDead = true; }
    // Stopping without a kill leaves the system alive and idle.
    void SetEmitting(bool on) { mbEmitting = on && !mbKilled; }

    bool IsAnyInstanceEnabled() const;
    bool WasRendered() const;
    bool AddInstHandle(int handle);
    void RemoveInstHandle(int handle);
    int FindInstHandle(int handle) const;
    int GetInstHandleCount() const { return mpHandles ? mpHandles->GetCount() : 0; }
    int GetInstHandle(int i) const { return (*mpHandles)[i]; }

    // The emitter step the kinds' Update runs.
    bool UpdateState(float dt);
    void SpawnParticles(unsigned start, unsigned n);
    void UpdateParticles(unsigned start, unsigned n, float dt);
    // The system's own generator: [0, 1].
    float Random();

    static void SetupCommonState();
    static void CleanupCommonState();
    void SetupRenderState();
    // Restarts the automatic seeds (tests).
    static void ResetSeedCounter() { sfSeedCounter = 0.0f; }

    bool IsEmitting() const { return mbEmitting; }
    bool IsKilled() const { return mbKilled; }
    bool IsDead() const { return mbDead; }
    bool IsShared() const { return mbShared; }
    int GetArchetypeId() const { return miArchetypeId; }
    float GetEmitterAge() const { return mfEmitterAge; }
    uint32_t GetRingSize() const { return muRingSize; }
    uint32_t GetLiveCount() const { return muCount; }
    uint32_t GetHead() const { return muHead; }
    int GetIndexBlockSize() const { return miIndexSize; }
    uint32_t GetKind() const { return muKind; }
    uint32_t GetRandomState() const { return muRandomState; }
    const AxisAlignedBox& GetBoundingBox() const { return mBox; }
    const Vector3& GetWorldDirection() const { return mWorldDirection; }
    const Vector3& GetOffset() const { return mOffset; }
    // Made from the texture's state over its raster's I8 companion; null without one.
    Texture* GetAlphaMask() const { return mpAlphaMask; }
    // The particle at ring position i (0 is the ring's first slot, not the head).
    ParticleState& GetParticle(uint32_t ringPosition) const { return mpStates[mpIndices[ringPosition]]; }
    int GetParticleIndex(uint32_t ringPosition) const { return mpIndices[ringPosition]; }

    SParticlePlacement mOwn; // the system's own record (unshared systems)

    // Set while the system is built from its parameters.
    Vector3 mEmitterRotation;
    Vector3 mEmitterRotationRate;
    Vector3 mDirection = Vector3(0.0f, 0.0f, 1.0f); // local, unit
    Vector3 mParticleVelocityScale = Vector3(1.0f, 1.0f, 1.0f);
    Vector3 mOffset;
    Vector3 mMinDistances;
    Vector3 mMaxDistances;
    int32_t miBlend = kBlendAlpha;
    float mfSpeed = 0.0f;
    float mfHalfSpeedRandomness = 0.0f;
    float mfSpinSpeed = 0.0f; // turns per minute
    float mfSpinRandomness = 0.0f;
    uint8_t muEmitterType = 0;
    uint8_t muEmitterShape = 0;
    float mfSpread = 1.0f;
    float mfFlickerRate = -1.0f;
    float mfSizeLow = 1.0f;
    float mfSizeHigh = 1.0f;
    int32_t miArchetypeId = -1;
    bool mbColorVaries = false;
    bool mbSpin = false;
    bool mbDirectionWorldRelative = false;
    bool mbDepthTest = false;
    bool mbShared = false;
    bool mbEmitterRotation = false;
    bool mbKeepRelative = false;

protected:
    friend class ParticleManager;

    // Takes the ring's index block and particle records from the pools; the
    // system is dead when either is refused.
    void allocateStorage(float ringScale);
    void freeStorage();
    const SParticlePlacement* record(int handle) const;

    AxisAlignedBox mBox;
    float mafDampening[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float mafScale[3][4] = {{1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    float mafMaxScale[3] = {1.0f, 1.0f, 1.0f};
    float mafColor[4][4] = {
        {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    Vector3 mWorldDirection = Vector3(0.0f, 0.0f, 1.0f);
    Vector3 mForce;
    Vector3 mEmitterVelocity;
    Quat mOrientation;

    ParticleState* mpStates = nullptr;
    int* mpIndices = nullptr;
    uint32_t muHead = 0;
    uint32_t muCount = 0;
    uint32_t muLastSpawned = 0; // by the last emitter step
    uint32_t muRingSize = 0;
    int miIndexSize = 0;

    Texture* mpTexture = nullptr;
    Texture* mpAlphaMask = nullptr; // owned
    uint32_t muKind = kKindSprite;
    uint32_t muRotationMode = 0;
    uint32_t muRate = 0;
    float mfLifespan = -1.0f;
    float mfLifetime = 0.0f;
    float mfEmitterAge = 0.0f;
    float mfAccumulator = 1.0f;
    float mfSeed = 0.0f;
    uint32_t muRandomState = 0;
    GrowableArrayContiguous<int32_t>* mpHandles = nullptr;

    bool mbRandomAngle = false;
    bool mbKilled = false;
    bool mbEmitting = true;
    bool mbDampeningVaries = false;
    bool mbScaleVaries = false;
    bool mbDead = false;

private:
    void setupMaskStages();
    void _setColorCurve(int channel, const Vector4& c);
    void _setScaleCurve(int axis, const Vector4& c);
    float _randomSign() { return static_cast<int>(0.5f + Random()) == 0 ? -1.0f : 1.0f; }

    static float sfSeedCounter;
};

} // namespace Qorv
