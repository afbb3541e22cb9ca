// Two hundred graphics objects' per-frame update (every bounding volume of
// the active level follows its posed transform, children before parents),
// reported as a share of the 33.4 ms frame.
#include "engine/core/math/Matrix4.h"
#include "engine/gfx/device/GfxObject.h"
#include "engine/gfx/render/BoundingVolume.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/render/TransformHierarchy.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 200;
constexpr unsigned int kVolumes = 16; // a small character's bones
constexpr double kFrameMs = 33.4;

// gfx is handed the address of matrix, so both live in one object that must stay where it was
// built. matrix is declared first and therefore outlives gfx on destruction.
struct Placed
{
    Placed()
    {
        auto* object = new Qorv::RenderObject();
        Qorv::TransformHierarchy* skeleton = Qorv::TransformHierarchy::Create(kVolumes, 0);
        Qorv::BoundingHierarchy* volumes = Qorv::BoundingHierarchy::Create();
        volumes->Allocate(kVolumes);
        for (unsigned int i = 0; i < kVolumes; ++i)
        {
            Qorv::BoundingVolume* volume = volumes->GetBoundingVolume(i);
            volume->SetTransformIndex(i);
            Qorv::Sphere local;
            // The centres climb from 0 to 1.5 in steps of 0.1, so with a radius of 0.3
            // neighbouring spheres overlap.
            local.mCenter = Qorv::Vector3(0.0f, 0.1f * float(i), 0.0f);
            local.mfRadius = 0.3f;
            volume->SetLocalSphere(local);
            volume->SetValidLocalSphere(true);
            // Parents form a binary tree: 1 and 2 hang under 0, 3 and 4 under 1, 15 under 7. A
            // parent's index is lower than its child's, and volume 0 stays the root.
            if (i > 0)
                volume->SetParent(volumes->GetBoundingVolume((i - 1) / 2));
        }
        object->SetBoundingHierarchy(volumes);
        object->SetHierarchy(skeleton);
        volumes->RemoveRef();
        skeleton->RemoveRef();
        gfx.SetNumLods(1);
        gfx.SetObjectForLod(0, object);
        gfx.SetMatrix(&matrix);
    }
    Qorv::Matrix4 matrix = Qorv::Matrix4::IDENTITY;
    Qorv::GfxObject gfx;
};

void BM_GfxObjectsPerFrameUpdate(benchmark::State& state)
{
    // Each object is allocated on its own, so growing the vector moves pointers and leaves the
    // matrix addresses valid.
    std::vector<std::unique_ptr<Placed>> objects;
    for (int i = 0; i < kObjects; ++i)
        objects.push_back(std::make_unique<Placed>());
    double seconds = 0.0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (auto& placed : objects)
            placed->gfx.PerFrameUpdate(1.0f / 30.0f);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // The mean comes from the clock reads around the update loop alone. A mean of 0.334 ms per
    // frame reports 1 percent; zero iterations report 0 instead of dividing by zero.
    const double msPerFrame = state.iterations() ? 1000.0 * seconds / double(state.iterations()) : 0.0;
    state.counters["frame_share_pct"] = 100.0 * msPerFrame / kFrameMs;
}
BENCHMARK(BM_GfxObjectsPerFrameUpdate)->Unit(benchmark::kMicrosecond);

} // namespace
