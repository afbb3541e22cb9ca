// A frame of particle work: 150 systems with 2,500 live particles between
// them update (spawn, retire, move, curves) and write their screen quads,
// beside a plain loop over a flat array that does the same maths and writes
// the same vertices in the same run. Targets: at most 2x the plain loop, and
// at most 1/20 of a 33.4 ms frame. The GL submission of the particles drawn
// (the shared sprite buffer holds 1,500 of them a frame) through the headless
// GPU is timed apart.
#include "engine/core/math/Matrix4.h"
#include "engine/core/math/MatrixMath.h"
#include "engine/effects/ParticleManager.h"
#include "engine/effects/ParticleParams.h"
#include "engine/effects/SfxParams.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteParticle.h"
#include "engine/gfx/device/FloatColor.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/view/Camera.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using namespace Qorv;

constexpr int kSystems = 150;
// The 90 warm-up frames in BuildSystems come to 3 s at this step, three times the 1 s particle
// lifetime.
constexpr float kDt = 1.0f / 30.0f;
const float kAlphaCurve[4] = {1.0f, 1.0f, 0.5f, 0.0f};
const float kScaleCurve[4] = {0.5f, 1.0f, 1.5f, 2.0f};

// 100 rings of 16 and 50 of 18: 2,500 particles once the rings are full.
void BuildSystems(std::vector<SpriteParticle*>& out)
{
    // The instance made here outlives this function: each caller must end with DestroyInstance,
    // and must not use the pointers in out after that.
    ParticleManager* manager = ParticleManager::CreateInstance();
    SfxParams common;
    ParticleParams particle;
    // Clear comes before the assignments, which would otherwise be lost; fields not set below keep
    // their cleared values.
    common.Clear();
    particle.Clear();
    common.mfSpeed = 2.0f;
    common.mfMovementFrequency = 1.0f;
    common.mfLifetime = 1.0f;
    std::memcpy(common.mafColorCurves[SfxParams::kCurveAlpha], kAlphaCurve, sizeof(kAlphaCurve));
    std::memcpy(common.mafScaleCurves[SfxParams::kScaleX], kScaleCurve, sizeof(kScaleCurve));
    std::memcpy(common.mafScaleCurves[SfxParams::kScaleY], kScaleCurve, sizeof(kScaleCurve));
    particle.mfForceMagnitude = 1.0f;
    particle.mMaxDistances = Vector3(0.5f, 0.5f, 0.5f);
    for (int i = 0; i < kSystems; ++i)
    {
        // With a 1 s lifetime these rates keep about 15 and 17 particles alive, one below the ring
        // sizes given above.
        particle.mfEmissionRate = i < 100 ? 15.0f : 17.0f;
        // The cast is unchecked, so these parameters must keep selecting a sprite system.
        auto* system = static_cast<SpriteParticle*>(manager->AddSystem(common, particle, i));
        system->mOwn.mbEnabled = true;
        // Lays the systems out on a grid of 10 by 15, using integer division for the row: system
        // 37 goes to x = 7, z = 3.
        system->mOwn.mPosition = Vector3(float(i % 10), 0.0f, float(i / 10));
        out.push_back(system);
    }
    // Run until every ring is full and old particles retire.
    for (int frame = 0; frame < 90; ++frame)
        manager->Update(kDt);
}

void BM_ParticleFrame(benchmark::State& state)
{
    std::vector<SpriteParticle*> systems;
    BuildSystems(systems);
    // Six vertices a particle, with room for 100 particles more than the expected 2,500. Raise
    // this along with the emission rates or the system count, as the write pointer below is
    // advanced without a bounds check.
    std::vector<ParticleVertex> vertices(2600 * 6);
    Matrix4 view;
    MatrixTranslate(view, 0.0f, -2.0f, 10.0f);
    uint32_t live = 0;
    for (auto _ : state)
    {
        // Reset each frame, so the counter reports the particles of the last frame and not a
        // running total.
        live = 0;
        ParticleVertex* out = vertices.data();
        for (SpriteParticle* system : systems)
        {
            system->Update(kDt);
            system->WriteViewQuads(out, view, Vector3(), 1.0f);
            // The count is read after Update, so it matches the quads just written; 15 live
            // particles move the pointer on by 90 vertices.
            out += system->GetLiveCount() * 6;
            live += system->GetLiveCount();
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["particles"] = live;
    ParticleManager::DestroyInstance();
}
BENCHMARK(BM_ParticleFrame)->Unit(benchmark::kMicrosecond);

struct SPlain
{
    Vector3 mSpawn, mVelocity, mPosition, mScale;
    float mfAge, mfSize;
    float mafColor[4];
};

// Cubic Bezier in Bernstein form: t = 0 returns c[0], t = 1 returns c[3], and the two inner points
// only pull the curve towards them.
float Bezier(const float* c, float t)
{
    const float s = 1.0f - t;
    return c[0] * s * s * s + 3.0f * c[1] * t * s * s + 3.0f * c[2] * t * t * s + c[3] * t * t * t;
}

void BM_ParticleFramePlainLoop(benchmark::State& state)
{
    std::vector<SPlain> particles(2500);
    for (size_t i = 0; i < particles.size(); ++i)
    {
        // Spreads the starting ages evenly over the lifetime, so about 83 of the 2,500 particles
        // wrap in each 1/30 s frame instead of all at once.
        const float f = float(i) / 2500.0f;
        // Aggregate initialisation follows the declaration order in SPlain, so reordering its
        // fields means reordering these values.
        particles[i] = {Vector3(f, 0, 1 - f), Vector3(0, 2 + f, 0), Vector3(), Vector3(1, 1, 1), f, 1.0f, {1, 1, 1, 1}};
    }
    std::vector<ParticleVertex> vertices(2600 * 6);
    Matrix4 view;
    MatrixTranslate(view, 0.0f, -2.0f, 10.0f);
    const Vector3 force(0.0f, -1.0f, 0.0f);
    for (auto _ : state)
    {
        ParticleVertex* out = vertices.data();
        for (SPlain& p : particles)
        {
            p.mfAge += kDt;
            // Subtracting keeps the remainder: 0.98 + 0.0333 becomes 0.0133. One subtraction is
            // enough because kDt is below 1, and it keeps t under 1 for the curves.
            if (p.mfAge >= 1.0f)
                p.mfAge -= 1.0f; // respawned in place
            const float t = p.mfAge;
            p.mafColor[3] = Bezier(kAlphaCurve, t);
            p.mScale = Vector3(Bezier(kScaleCurve, t), Bezier(kScaleCurve, t), 1.0f);
            // Position is computed afresh from the age, so no error builds up and a wrapped
            // particle returns to its spawn point by itself. For the first particle at age 0.5, y
            // is 2 * 0.5 - 0.125 = 0.875.
            p.mPosition = p.mSpawn + p.mVelocity * p.mfAge + force * (p.mfAge * p.mfAge * 0.5f);
            const FloatColor colour(p.mafColor[0], p.mafColor[1], p.mafColor[2], p.mafColor[3]);
            const uint32_t packed = FloatColor::Pack(colour, ColorFormat::kR8G8B8A8);
            Vector3 c;
            // Only the centre is transformed; the corner offsets are added in view space, which
            // keeps the quad facing the camera.
            MatrixTransformPoint(c, p.mPosition, view);
            const float hx = 0.5f * p.mScale.x * p.mfSize, hy = 0.5f * p.mScale.y * p.mfSize;
            // Two triangles that share a diagonal: top left, bottom left, bottom right, then
            // bottom right, top right, top left. The us and vs arrays must keep this order.
            const float xs[6] = {-hx, -hx, hx, hx, hx, -hx};
            const float ys[6] = {hy, -hy, -hy, -hy, hy, hy};
            const uint16_t us[6] = {0, 0, 16384, 16384, 16384, 0};
            const uint16_t vs[6] = {16384, 0, 0, 0, 16384, 16384};
            for (int k = 0; k < 6; ++k)
                out[k] = {c.x + xs[k], c.y + ys[k], c.z, packed, us[k], vs[k]};
            out += 6;
        }
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["particles"] = 2500;
}
BENCHMARK(BM_ParticleFramePlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// What ParticleManager::Render sends for the full rings, run to the end on
// llvmpipe (DrawDone), the updates kept out of the timing.
void BM_ParticleGlSubmission(benchmark::State& state)
{
    Platform::ConfigureVideo(true, true);
    if (!Platform::GpuStartup())
    {
        Platform::ConfigureVideo(false, true);
        state.SkipWithError("no OpenGL context");
        return;
    }
    // Gx::Init takes bytes, hence the size times 4: 262,144 words make 1 MiB. The vector stays in
    // scope until after Gx::Shutdown.
    std::vector<uint32_t> fifo(1 << 18);
    Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    RenderInternals::Reset();
    RenderContext context;
    RenderContext::SetCurrent(&context);
    Camera* camera = Camera::Create();
    camera->SetPosition(Vector3(5.0f, 2.0f, -15.0f));
    // 60 degrees in radians.
    camera->SetHorizFov(1.0471976f);
    camera->SetAspectRatio(4.0f / 3.0f);
    camera->SetViewport(Vector4(0, 0, 640, 480));
    std::vector<SpriteParticle*> systems;
    BuildSystems(systems);
    ParticleManager* manager = ParticleManager::GetInstance();
    for (auto _ : state)
    {
        state.PauseTiming();
        manager->Update(kDt);
        state.ResumeTiming();
        camera->Begin();
        manager->Render(camera, nullptr);
        camera->End();
        // Inside the timed part, so that the wait for the drawing counts as well as the queuing of
        // commands.
        Gx::DrawDone();
    }
    // Read before the vertex buffer is shut down below. Used vertices over six gives quads, so
    // 9,000 vertices report 1,500 particles.
    state.counters["drawn"] = double(SpriteParticle::GetVertexBuffer()->GetUsed() / 6);
    ParticleManager::DestroyInstance();
    SfxVertexBuffer::Shutdown();
    camera->RemoveRef();
    Gx::Flush();
    // The context is a local object, so the current pointer is cleared before it goes out of
    // scope.
    RenderContext::SetCurrent(nullptr);
    WiiDmaResourceManager::FlushAllDmaResources();
    Gx::Shutdown();
    RenderInternals::Reset();
    Platform::GpuShutdown();
    // Puts back the same video settings as the failure path above. The library may run this
    // function several times while it settles the iteration count, so each run has to undo its own
    // setup.
    Platform::ConfigureVideo(false, true);
}
BENCHMARK(BM_ParticleGlSubmission)->Unit(benchmark::kMicrosecond);

} // namespace
