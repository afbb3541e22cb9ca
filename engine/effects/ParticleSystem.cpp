/*
 * Simulates one emitter's particles in a ring of pooled states and prepares the graphics state
 * they are drawn with. UpdateState retires old particles at the head, moves the rest through
 * UpdateParticles and then appends new ones through SpawnParticles, so these keep age 0 until the
 * next step. The constructor works out the ring's size but takes no storage, so allocateStorage
 * must succeed before particles can be emitted. For drawing, SetupCommonState opens the pass,
 * SetupRenderState compares each system with the last through file-level caches, and
 * CleanupCommonState closes it.
 */
#include "engine/effects/ParticleSystem.h"

#include <cmath>

#include "engine/core/math/QuatMath.h"
#include "engine/core/math/Random.h"
#include "engine/core/math/Scalar.h"
#include "engine/core/math/VectorMath.h"
#include "engine/core/memory/Memory.h"
#include "engine/effects/ParticleManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderState.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/texture/Texture.h"
#include "platform/gx/Gx.h"

namespace Qorv {

float ParticleSystem::sfSeedCounter = 0.0f;

namespace {
Memory::Token sHandleToken(Memory::kScope, "ParticleSystem", Memory::kCategoryNone, 0);

// Shared by every system while particles are drawn.
TextureStageState sStageState;
BlendState sBlendState;
DepthTestState sDepthState;
WriteMaskState sWriteMaskState;
// Compared by address and holds no reference, so the destructor clears it when its texture may go
// away.
Texture* spLastTexture = nullptr;
bool sbTwoStages = false; // the mask stage is set up
int32_t siLastBlend = ParticleSystem::kBlendAlpha;
bool sbLastDepthTest = false;

// Alpha blending pairs source alpha with its inverse, additive alpha pairs source alpha with one,
// and additive uses one for both. The state is marked modified here, so callers need not do it.
void SetBlendFactors(int32_t blend)
{
    sBlendState.muSourceFactor = blend == ParticleSystem::kBlendAdditive ? BlendFactor::kOne : BlendFactor::kSrcAlpha;
    sBlendState.muDestinationFactor =
        blend == ParticleSystem::kBlendAlpha ? BlendFactor::kInvSrcAlpha : BlendFactor::kOne;
    sBlendState.mbModified = true;
}

// The comparison is exact. Four equal control values make a constant curve, because the Bezier
// weights add up to 1.
bool AllEqual(const Vector4& c)
{
    return c.x == c.y && c.x == c.z && c.x == c.w;
}

} // namespace

// The curve starts at c[0] and ends at c[3]; the inner two values only pull it. Control values 0,
// 0, 1, 1 at t = 0.5 give 0.375 + 0.125 = 0.5.
float BezierCurve(const float* c, float t)
{
    const float s = 1.0f - t;
    return c[0] * s * s * s + 3.0f * c[1] * t * s * s + 3.0f * c[2] * t * t * s + c[3] * t * t * t;
}

// The unnamed last argument is not used here: the ring scale takes effect in allocateStorage.
ParticleSystem::ParticleSystem(unsigned rate, float lifetime, float lifespan, Texture* texture, float)
    : mpTexture(texture), muRate(rate), mfLifespan(lifespan), mfLifetime(lifetime)
{
    if (mpTexture)
    {
        mpTexture->AddRef();
        Raster* raster = mpTexture->GetRaster();
        Raster* companion = raster ? raster->GetI8Companion() : nullptr;
        // If the mask cannot be created, mpAlphaMask stays null and the system draws with a single
        // stage.
        if (companion && (mpAlphaMask = Texture::Create()) != nullptr)
        {
            // Sampled as the texture is, over the companion's intensities.
            TextureState::Copy(mpAlphaMask->GetState(), mpTexture->GetState());
            mpAlphaMask->SetRaster(companion);
        }
    }
    // An emitter that stops before its first particle dies never has more than rate x lifespan
    // alive. At 30 a second with a lifetime of 2 s the ring needs 60 slots, but with a lifespan of
    // 0.5 s only 15.
    const float span = (lifespan >= 0.0f && lifespan < lifetime) ? lifespan : lifetime;
    const float ring = std::ceil(static_cast<float>(rate) * span);
    // The test also keeps a negative product away from the cast, which would be undefined for an
    // unsigned type.
    muRingSize = ring > 0.0f ? static_cast<uint32_t>(ring) : 0u;
}

ParticleSystem::~ParticleSystem()
{
    // Storage goes back first, while the index block and ring size still describe what was taken.
    freeStorage();
    if (mpHandles)
    {
        // The array was built in place in a raw block by AddInstHandle, so it is destroyed by hand
        // before the block is freed.
        mpHandles->~GrowableArrayContiguous<int32_t>();
        Memory::Free(mpHandles);
    }
    // A later texture could get the same address, and SetupRenderState would then take it for the
    // one already bound.
    if (spLastTexture == mpTexture)
        spLastTexture = nullptr;
    if (mpAlphaMask)
        mpAlphaMask->RemoveRef();
    if (mpTexture)
        mpTexture->RemoveRef();
}

// Adds a tenth to the computed size and then applies ringScale, truncating both times: 60 becomes
// 66, and a scale of 0.5 makes that 33. Both pools must deliver, or everything is undone and the
// system is marked dead.
void ParticleSystem::allocateStorage(float ringScale)
{
    const uint32_t widened = static_cast<uint32_t>(muRingSize + 0.1f * muRingSize);
    muRingSize = static_cast<uint32_t>(widened * ringScale);
    ParticleIndexAllocator* indices = ParticleIndexAllocator::Instance();
    ParticleStateAllocator* states = ParticleStateAllocator::Instance();
    int size = 0;
    mpIndices = indices ? indices->AllocateIndex(static_cast<int>(muRingSize), size) : nullptr;
    if (mpIndices)
    {
        miIndexSize = size;
        if (muRingSize > static_cast<uint32_t>(size))
            muRingSize = static_cast<uint32_t>(size);
        // The index block receives the pool indices of the states taken, which is how GetParticle
        // maps a ring position to a state.
        mpStates = states ? states->AllocateParticles(mpIndices, static_cast<int>(muRingSize)) : nullptr;
    }
    if (mpIndices && mpStates)
    {
        // The mask is filtered as its texture, or its edges show the texels.
        for (Texture* texture : {mpTexture, mpAlphaMask})
            if (texture)
            {
                TextureState& state = texture->GetState();
                state.muMinFilter = state.muMagFilter = 1;
                state.mbModified = true;
            }
        return;
    }
    // The states were refused, so the block goes back to its pool instead of being held by a dead
    // system.
    if (mpIndices)
        indices->FreeIndex(mpIndices, miIndexSize);
    mpIndices = nullptr;
    miIndexSize = 0;
    muRingSize = 0;
    mbDead = true;
}

// States are released before the index block, since the block lists which states to free. Clearing
// the pointers and counts makes a second call harmless.
void ParticleSystem::freeStorage()
{
    if (mpStates && mpIndices)
        if (ParticleStateAllocator* states = ParticleStateAllocator::Instance())
            states->FreeParticles(mpIndices, static_cast<int>(muRingSize));
    if (mpIndices)
        if (ParticleIndexAllocator* indices = ParticleIndexAllocator::Instance())
            indices->FreeIndex(mpIndices, miIndexSize);
    mpStates = nullptr;
    mpIndices = nullptr;
    muRingSize = muCount = muHead = 0;
}

void ParticleSystem::_setColorCurve(int channel, const Vector4& c)
{
    mafColor[channel][0] = c.x;
    mafColor[channel][1] = c.y;
    mafColor[channel][2] = c.z;
    mafColor[channel][3] = c.w;
    if (!AllEqual(c))
        mbColorVaries = true;
}

void ParticleSystem::_setScaleCurve(int axis, const Vector4& c)
{
    mafScale[axis][0] = c.x;
    mafScale[axis][1] = c.y;
    mafScale[axis][2] = c.z;
    mafScale[axis][3] = c.w;
    if (AllEqual(c))
    {
        mafMaxScale[axis] = c.x;
        return;
    }
    mbScaleVaries = true;
    // For t from 0 to 1 a Bezier curve stays within the range of its control values, so their
    // maximum bounds the scale without sampling the curve.
    mafMaxScale[axis] = VectorMax(c);
}

void ParticleSystem::SetSpeedDampeningCurve(const Vector4& c)
{
    mafDampening[0] = c.x;
    mafDampening[1] = c.y;
    mafDampening[2] = c.z;
    mafDampening[3] = c.w;
    if (!AllEqual(c))
        mbDampeningVaries = true;
}

// Streaks ignore the mode. Nonzero modes accumulate as bits, so 1 followed by 2 leaves 3, while 0
// clears muRotationMode. Bit 0 also asks for a random starting angle.
void ParticleSystem::SetRotationMode(unsigned mode)
{
    if (muKind == kKindStreak)
        return;
    if (mode == 0)
        muRotationMode = 0;
    else
        muRotationMode |= mode;
    if (mode & 1u)
        mbRandomAngle = true;
}

void ParticleSystem::SetSeed(float seed)
{
    if (seed < 0.0f)
    {
        seed = sfSeedCounter;
        sfSeedCounter += 1.0f;
    }
    mfSeed = seed;
    // The fraction is dropped, so seeds 2.0 and 2.7 give the same sequence.
    muRandomState = static_cast<uint32_t>(seed);
}

// A linear congruential step whose unsigned overflow wraps by design; the result comes from 15 of
// the upper bits, as the low ones repeat quickly. State 1 becomes 1103527590, which yields 16838 /
// 32767, about 0.514. Both 0 and 1 can be returned.
float ParticleSystem::Random()
{
    muRandomState = muRandomState * 1103515245u + 12345u;
    const int32_t value = (static_cast<int32_t>(muRandomState) / 65536) & 0x7FFF;
    return static_cast<float>(value) / 32767.0f;
}

// The emitter's own angles are read at the time of this call and applied before q, so later
// changes to them show after the next call.
void ParticleSystem::SetOrientation(const Quat& q)
{
    if (!mbEmitterRotation)
    {
        mOrientation = q;
        return;
    }
    Quat rotation;
    QuatFromEuler(rotation, mEmitterRotation);
    mOrientation = q * rotation;
}

// Live particles play out. UpdateState returns false on the first call that finds the ring empty,
// and SetEmitting cannot restart a killed system.
void ParticleSystem::Kill()
{
    mbEmitting = false;
    mbKilled = true;
}

// Null when there is no manager or it has no record for the handle; the callers here skip such
// handles.
const SParticlePlacement* ParticleSystem::record(int handle) const
{
    const ParticleManager* manager = ParticleManager::GetInstance();
    return manager ? manager->GetRecord(handle) : nullptr;
}

bool ParticleSystem::IsAnyInstanceEnabled() const
{
    if (!mbShared)
        return mOwn.mbEnabled;
    for (int i = 0; i < GetInstHandleCount(); ++i)
        if (const SParticlePlacement* placement = record(GetInstHandle(i)))
            if (placement->mbEnabled)
                return true;
    return false;
}

bool ParticleSystem::WasRendered() const
{
    if (!mbShared)
        return mOwn.mbWasRendered;
    for (int i = 0; i < GetInstHandleCount(); ++i)
        if (const SParticlePlacement* placement = record(GetInstHandle(i)))
            if (placement->mbWasRendered)
                return true;
    return false;
}

// The handle array is made on the first call, so systems without instances carry none. Returns
// false when memory runs out, and does not check for duplicates.
bool ParticleSystem::AddInstHandle(int handle)
{
    if (!mpHandles)
    {
        void* block = Memory::Malloc(sizeof(GrowableArrayContiguous<int32_t>), &sHandleToken, 16);
        if (!block)
            return false;
        mpHandles = new (block) GrowableArrayContiguous<int32_t>();
        mpHandles->Init(&sHandleToken, 16, 16, 0, kGrowDouble, 0);
    }
    return mpHandles->PushBack(handle);
}

void ParticleSystem::RemoveInstHandle(int handle)
{
    // Without an array the handle count is 0 and the search gives -1, so mpHandles is not touched
    // while null.
    const int at = FindInstHandle(handle);
    if (at >= 0)
        mpHandles->RemoveAt(at);
}

int ParticleSystem::FindInstHandle(int handle) const
{
    for (int i = 0; i < GetInstHandleCount(); ++i)
        if ((*mpHandles)[i] == handle)
            return i;
    return -1;
}

// Returns false when a killed system has no particles left, or when a limited lifespan plus one
// particle lifetime has passed. An empty system that is merely stopped returns true early, and its
// emitter age stands still.
bool ParticleSystem::UpdateState(float dt)
{
    muLastSpawned = 0;
    if (muCount == 0)
    {
        if (mbKilled)
            return false;
        if (!mbEmitting)
            return true;
    }
    mfEmitterAge += dt;
    if (mfLifespan >= 0.0f && mfEmitterAge >= mfLifespan + mfLifetime)
        return false;
    // Particles are appended in spawn order and share one lifetime, so the head is the oldest and
    // the loop can stop at the first survivor. Ages are tested before they advance: a particle
    // reaching its lifetime in this step is shown once more at the end of its curves.
    while (muCount > 0 && GetParticle(muHead).mfAge >= mfLifetime)
    {
        muHead = (muHead + 1) % muRingSize;
        --muCount;
    }
    if (mbEmitterRotation)
        for (int pass = 0; pass < 2; ++pass)
        {
            float* angles[3] = {&mEmitterRotation.x, &mEmitterRotation.y, &mEmitterRotation.z};
            const float rates[3] = {mEmitterRotationRate.x, mEmitterRotationRate.y, mEmitterRotationRate.z};
            for (int axis = 0; axis < 3; ++axis)
            {
                *angles[axis] += rates[axis] * kTwoPi * dt;
                if (*angles[axis] > kTwoPi)
                    *angles[axis] -= kTwoPi;
            }
        }
    if (muCount > 0)
        UpdateParticles(muHead, muCount, dt);
    if (mbEmitting && (mfLifespan < 0.0f || mfEmitterAge < mfLifespan))
    {
        // Fractions of a particle carry over between steps. The accumulator starts at 1, so the
        // first emitting step yields a particle at once: at 30 a second and dt 1/60 it reaches
        // 1.5, spawns one and keeps 0.5.
        mfAccumulator += dt * static_cast<float>(muRate);
        uint32_t n = static_cast<uint32_t>(mfAccumulator);
        // Live particles are never overwritten; the number spawned is cut to the free slots.
        if (n > muRingSize - muCount)
            n = muRingSize - muCount;
        if (n > 0)
        {
            SpawnParticles((muHead + muCount) % muRingSize, n);
            muCount += n;
            muLastSpawned = n;
            // The whole part is dropped even when the ring lacked room: 3.4 with two free slots
            // spawns two and leaves 0.4.
            mfAccumulator -= std::floor(mfAccumulator);
        }
    }
    return true;
}

// Fills n slots from start, wrapping round the ring. The caller adds them to muCount. The order
// and number of Random calls decide what a given seed produces, so changing them alters every
// seeded effect.
void ParticleSystem::SpawnParticles(unsigned start, unsigned n)
{
    float sign = _randomSign();
    Vector3 worldDirection = mDirection;
    if (!mbDirectionWorldRelative)
        QuatTransformVector(worldDirection, mDirection, mOrientation);
    mWorldDirection = worldDirection;
    Vector3 origin;
    // With mbKeepRelative the spawn position stays relative to the emitter and the emitter's
    // position is added whenever mPosition is computed; otherwise it is fixed in the world here.
    QuatTransformVector(origin, mbShared ? Vector3() : mOffset, mOrientation);
    if (!mbKeepRelative)
        origin += mOwn.mPosition;
    const Vector3& D = worldDirection;
    // Velocities are first built around local +y, so a direction of exactly +y needs no turn, and
    // type 1 is left unturned.
    const bool turn = muEmitterType != 1 && !(D.x == 0.0f && D.y == 1.0f && D.z == 0.0f);
    Vector3 P, Q;
    if (turn)
    {
        // Builds side axes P and Q around D by crossing it with x or z, whichever it leans on
        // less, so the cross product cannot vanish.
        if (D.x * D.x < D.z * D.z)
        {
            Q = Cross(D, Vector3(1.0f, 0.0f, 0.0f));
            P = Cross(Q, D);
        }
        else
        {
            P = Cross(Vector3(0.0f, 0.0f, 1.0f), D);
            Q = Cross(D, P);
        }
    }
    for (unsigned k = 0; k < n; ++k)
    {
        ParticleState& p = GetParticle((start + k) % muRingSize);
        p.mfAge = 0.0f;
        Vector3 shape;
        // Shape 1 picks one of eight octants by signs alone; the others take a random direction
        // scaled to unit length. Each axis is then multiplied by its own distance between minimum
        // and maximum: limits 1 and 3 with a draw of 0.5 give 2.
        if (muEmitterShape == 1)
        {
            shape.x = _randomSign();
            shape.y = _randomSign();
            shape.z = _randomSign();
        }
        else
        {
            shape.x = 2.0f * Random() - 1.0f;
            shape.y = 2.0f * Random() - 1.0f;
            shape.z = 2.0f * Random() - 1.0f;
            const float length = VectorLength(shape);
            shape = length == 0.0f ? Vector3(1.0f, 0.0f, 0.0f) : shape * (1.0f / length);
        }
        const Vector3 range = mMaxDistances - mMinDistances;
        p.mSpawnPosition.x = origin.x + shape.x * (mMinDistances.x + range.x * Random());
        p.mSpawnPosition.y = origin.y + shape.y * (mMinDistances.y + range.y * Random());
        p.mSpawnPosition.z = origin.z + shape.z * (mMinDistances.z + range.z * Random());
        p.mPosition = p.mSpawnPosition;
        if (mbKeepRelative)
            p.mPosition += mOwn.mPosition;

        // Without spread a and b are 0 and the particle leaves straight along the axis. With
        // spread 1, a = 1 and b = 0 give a y part of 0.5, and larger a and b together push it
        // below zero.
        const float a = mfSpread * (2.0f * Random() - 1.0f);
        const float b = mfSpread * (2.0f * Random() - 1.0f);
        Vector3 d(a * mParticleVelocityScale.x,
                  sign * (1.0f + mfSpread * mfSpread * 0.5f - a * a - b * b) * mParticleVelocityScale.y,
                  b * mParticleVelocityScale.z);
        d = VectorNormalisedOrZero(d);
        // Type 1 alternates between the two ends of the y axis from one particle to the next; the
        // other types mirror downward directions up, so they leave on the side D points to.
        if (muEmitterType == 1)
            sign = -sign;
        else if (d.y < 0.0f)
            d.y = -d.y;
        const float speed = mfSpeed + mfHalfSpeedRandomness * (2.0f * Random() - 1.0f);
        Vector3 v = d * speed;
        if (turn)
            v = P * v.x + D * v.y + Q * v.z;
        // Emitter velocity is added after the turn, so it is taken in the final axes and not
        // rotated with the direction.
        p.mVelocity = v + mEmitterVelocity;
        p.mfSpinAngle = mbRandomAngle ? kTwoPi * Random() : 0.0f;
        if (mbSpin)
            p.mfSpinRate = mfSpinSpeed + mfSpinRandomness * (2.0f * Random() - 1.0f);
        for (int c = 0; c < 4; ++c)
            p.mafColor[c] = mafColor[c][0];
        // frand is separate from the system's generator, so this draw does not advance the seeded
        // sequence.
        p.mfSizeFactor = mfSizeLow + frand(mfSizeHigh - mfSizeLow);
        p.mScale = Vector3(mafScale[0][0], mafScale[1][0], mafScale[2][0]);
    }
}

void ParticleSystem::UpdateParticles(unsigned start, unsigned n, float dt)
{
    AxisAlignedBox box;
    // No clamped age can equal -1, so the first particle always evaluates the curves. Neighbours
    // spawned together share an age and reuse the results.
    float lastT = -1.0f;
    float dampening = mafDampening[0];
    float color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Vector3 scale;
    // The ring position wraps by a compare: a division per particle shows in a frame.
    uint32_t ring = muRingSize ? start % muRingSize : 0;
    for (unsigned k = 0; k < n; ++k, ring = ring + 1 == muRingSize ? 0 : ring + 1)
    {
        ParticleState& p = GetParticle(ring);
        p.mfAge += dt;
        // A lifetime of zero or less counts as fully aged, which avoids the division.
        float t = mfLifetime > 0.0f ? p.mfAge / mfLifetime : 1.0f;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
        if (t != lastT)
        {
            lastT = t;
            dampening = mbDampeningVaries ? BezierCurve(mafDampening, t) : mafDampening[0];
            for (int c = 0; c < 4; ++c)
            {
                const float value = BezierCurve(mafColor[c], t);
                color[c] = value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value);
            }
            if (mbScaleVaries)
                scale = Vector3(BezierCurve(mafScale[0], t), BezierCurve(mafScale[1], t), BezierCurve(mafScale[2], t));
        }
        // The position comes from the age and not from the last position, so errors do not build
        // up over frames. Dampening takes a fraction of the lifetime off the travel time: at age 1
        // with lifetime 2 and dampening 0.25, velocity acts for 0.5 s, while the force still adds
        // half its value.
        Vector3 position =
            p.mSpawnPosition + p.mVelocity * (p.mfAge - dampening * mfLifetime) + mForce * (p.mfAge * p.mfAge * 0.5f);
        if (mbKeepRelative)
            position += mOwn.mPosition;
        p.mPosition = position;
        box.Expand(position + scale);
        box.Expand(position - scale);
        if (mbSpin)
        {
            // The rate is in turns per minute: 30 adds half a turn in a second. A single wrap is
            // enough while one step turns less than a full circle.
            p.mfSpinAngle += p.mfSpinRate * dt / 60.0f * kTwoPi;
            if (p.mfSpinAngle > kTwoPi)
                p.mfSpinAngle -= kTwoPi;
            else if (p.mfSpinAngle < 0.0f)
                p.mfSpinAngle += kTwoPi;
        }
        for (int c = 0; c < 4; ++c)
            p.mafColor[c] = color[c];
        if (mfFlickerRate > 0.0f)
        {
            const int index = GetParticleIndex(ring);
            // The pool index shifts the phase so that particles of equal age do not flicker
            // together. Alpha falls to 0 at half a cycle and rises again: index 6 at rate 2 and
            // age 0.1 has phase 0.95, giving a factor of 0.9.
            float phase = (index % 2 == 0 ? 0.5f : 0.0f) + (index % 3 == 0 ? 0.25f : 0.0f) + mfFlickerRate * p.mfAge;
            const float f = phase - std::floor(phase);
            p.mafColor[3] *= f <= 0.5f ? 1.0f - 2.0f * f : 2.0f * (f - 0.5f);
        }
        if (mbScaleVaries)
            p.mScale = scale;
    }
    mBox = box;
}

// Call before the first SetupRenderState of a pass. It sends the cached blend and depth values to
// the device so that the later comparisons start from what is really set, and clears spLastTexture
// so the first texture is bound.
void ParticleSystem::SetupCommonState()
{
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    sStageState.muFunction = TextureFunction::kModulate;
    sStageState.mbModified = true;
    spLastTexture = nullptr;
    // Particles are blended, so they must not write depth and hide what is drawn behind them
    // later.
    sWriteMaskState.mbDepthWrite = false;
    sWriteMaskState.mbModified = true;
    sBlendState.mbEnabled = true;
    SetBlendFactors(siLastBlend);
    sDepthState.mbEnabled = sbLastDepthTest;
    sDepthState.mbModified = true;
    context->SetTextureStageState(0, &sStageState);
    context->SetWriteMaskState(&sWriteMaskState);
    context->SetBlendState(&sBlendState);
    context->SetDepthTestState(&sDepthState);
    sbTwoStages = false;
    Gx::SetNumTevStages(1);
}

void ParticleSystem::SetupRenderState()
{
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    // Null also stands for nothing bound yet, so a system without a texture cannot rely on the
    // comparison and sets its stage each time.
    if (mpTexture != spLastTexture || !mpTexture)
    {
        spLastTexture = mpTexture;
        Texture::Bind(mpTexture, 0);
        // Without a texture the stage passes the vertex colour alone.
        sStageState.mbEnabled = mpTexture != nullptr;
        sStageState.mbModified = true;
        context->SetTextureStageState(0, &sStageState);
    }
    if (miBlend != siLastBlend)
    {
        siLastBlend = miBlend;
        SetBlendFactors(miBlend);
        context->SetBlendState(&sBlendState);
    }
    if (mbDepthTest != sbLastDepthTest)
    {
        sbLastDepthTest = mbDepthTest;
        sDepthState.mbEnabled = mbDepthTest;
        sDepthState.mbModified = true;
        context->SetDepthTestState(&sDepthState);
    }
    if (mpAlphaMask)
        Texture::Bind(mpAlphaMask, 1);
    // Cached states are sent before the direct Gx calls below, which set up the stages on top of
    // them.
    context->DispatchState(false);
    if (mpAlphaMask)
        setupMaskStages();
    else if (sbTwoStages)
    {
        sbTwoStages = false;
        Gx::SetNumTevStages(1);
        Gx::SetTevOp(0, mpTexture ? Gx::kTevModulate : Gx::kTevPassClr);
    }
}

void ParticleSystem::setupMaskStages()
{
    // Stage 0: texture x vertex colour, vertex alpha. Stage 1 keeps that
    // colour and multiplies the mask's intensity into the alpha.
    sbTwoStages = true;
    Gx::SetNumTevStages(2);
    Gx::SetTevOrder(0, 0, 0, Gx::kChannelColor0A0);
    // A stage computes d + (1 - c) * a + c * b from its four inputs in the order a, b, c, d. With
    // a and d at zero this leaves b * c, the texture times the vertex colour.
    Gx::SetTevColorIn(0, Gx::kCcZero, mpTexture ? Gx::kCcTexC : Gx::kCcOne, Gx::kCcRasC, Gx::kCcZero);
    Gx::SetTevAlphaIn(0, Gx::kCaZero, Gx::kCaZero, Gx::kCaZero, Gx::kCaRasA);
    Gx::SetTevColorOp(0, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevAlphaOp(0, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    // Stage 1 reuses texture coordinate 0 but samples map 1, where SetupRenderState bound the
    // mask.
    Gx::SetTevOrder(1, 0, 1, Gx::kChannelColor0A0);
    Gx::SetTevColorIn(1, Gx::kCcZero, Gx::kCcZero, Gx::kCcZero, Gx::kCcPrev);
    // Previous alpha times mask: a vertex alpha of 0.5 over a mask value of 0.5 gives 0.25.
    Gx::SetTevAlphaIn(1, Gx::kCaZero, Gx::kCaPrev, Gx::kCaTexA, Gx::kCaZero);
    Gx::SetTevColorOp(1, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
    Gx::SetTevAlphaOp(1, Gx::kTevAdd, Gx::kTevBiasZero, Gx::kTevScale1, true, Gx::kTevPrev);
}

void ParticleSystem::CleanupCommonState()
{
    RenderContext* context = RenderContext::GetCurrent();
    if (!context)
        return;
    // The states above are this class's own: later drawers get the defaults back.
    context->SetDefaultWriteMaskState();
    context->SetDefaultDepthTestState();
    context->SetDefaultBlendState();
    context->SetDefaultTextureState(0);
    // Unit 1 is reset as well, because masks are bound there.
    context->SetDefaultTextureState(1);
    context->SetDefaultTextureStageState(0);
    context->SetDefaultTextureStageState(1);
    context->SetDirtyStates(104521u);
    sbTwoStages = false;
    Gx::SetNumTevStages(1);
}

} // namespace Qorv
