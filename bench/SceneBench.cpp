// Culling and composing in one run, each beside its plain baseline (target:
// at most 1.5x the baseline):
// - 2,000 spheres and 500 boxes classified against a camera's view and
//   guard-band frustums, beside a plain loop of the same plane dot products;
// - 30 hierarchies of 60 moved transforms composed with UpdateMatrices,
//   beside the same count of plain matrix products.
#include "engine/core/math/MatrixMath.h"
#include "engine/gfx/render/TransformHierarchy.h"
#include "engine/gfx/view/Camera.h"
#include "engine/gfx/view/Frustum.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Times two pairs of benchmarks, frustum culling and matrix composing, each pair working on one
// shared data set. CullScene() and Skeletons() build their data in function-local statics on the
// first call, so a benchmark and its baseline read the same objects whichever runs first, and the
// building stays outside the timed loops. The baselines copy planes or local matrices into plain
// arrays before timing and then do only the arithmetic. Results pass through DoNotOptimize, since
// the compiler could otherwise drop work that nothing reads.
constexpr int kSpheres = 2000;
constexpr int kBoxes = 500;
constexpr int kHierarchies = 30;
constexpr int kTransforms = 60;

struct SCullScene
{
    Qorv::Camera* mpCamera = nullptr;
    std::vector<Qorv::Sphere> maSpheres;
    std::vector<Qorv::AxisAlignedBox> maBoxes;

    SCullScene()
    {
        mpCamera = Qorv::Camera::Create();
        mpCamera->SetPosition(Qorv::Vector3(0, 2, -20));
        mpCamera->SetClipPlane(Qorv::Camera::Near, 1.0f);
        mpCamera->SetClipPlane(Qorv::Camera::Far, 500.0f);
        mpCamera->SetViewport(Qorv::Vector4(0, 0, 640, 480));
        mpCamera->ComputeFrustum();
        uint32_t seed = 12345;
        // The seed is fixed and the arithmetic wraps modulo 2^32, so the sequence repeats from run
        // to run. Dropping the low 8 bits leaves 24, which a float holds exactly, so the result is
        // at least 0 and below 1. The first call gives 87628868 >> 8 = 342300, and 342300 /
        // 16777216 is about 0.0204.
        auto next = [&seed] {
            seed = seed * 1664525u + 1013904223u;
            return float(seed >> 8) / float(1 << 24);
        };
        for (int i = 0; i < kSpheres; ++i)
            maSpheres.push_back(
                {Qorv::Vector3(next() * 400 - 200, next() * 40 - 20, next() * 400 - 200), next() * 5 + 0.5f});
        for (int i = 0; i < kBoxes; ++i)
        {
            Qorv::AxisAlignedBox box;
            box.mMin = Qorv::Vector3(next() * 400 - 200, next() * 40 - 20, next() * 400 - 200);
            // The size is at least 1 on each axis, so mMax stays above mMin and no box is empty or
            // inverted.
            box.mMax = box.mMin + Qorv::Vector3(next() * 20 + 1, next() * 10 + 1, next() * 20 + 1);
            maBoxes.push_back(box);
        }
    }
    ~SCullScene() { mpCamera->RemoveRef(); }
};

SCullScene& CullScene()
{
    static SCullScene scene;
    return scene;
}

void BM_FrustumClassify(benchmark::State& state)
{
    SCullScene& scene = CullScene();
    const Qorv::Frustum& view = scene.mpCamera->GetFrustum();
    const Qorv::Frustum& guard = scene.mpCamera->GetGuardBandFrustum();
    for (auto _ : state)
    {
        int counts[3] = {};
        for (const Qorv::Sphere& sphere : scene.maSpheres)
        {
            // The test's result is used as the index, so it has to stay within 0 to 2. The counts
            // of one pass add up to 2 * (2000 + 500) = 5000.
            ++counts[view.TestSphere(sphere)];
            ++counts[guard.TestSphere(sphere)];
        }
        for (const Qorv::AxisAlignedBox& box : scene.maBoxes)
        {
            ++counts[view.TestAxisAlignedBox(box)];
            ++counts[guard.TestAxisAlignedBox(box)];
        }
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_FrustumClassify);

// Every plane of both frustums against every sphere centre and every box
// centre and extent, summed without branches.
void BM_FrustumClassifyBaseline(benchmark::State& state)
{
    SCullScene& scene = CullScene();
    Qorv::Plane planes[12];
    float absolute[12][3];
    for (int f = 0; f < 2; ++f)
        for (uint32_t i = 0; i < 6; ++i)
        {
            const Qorv::Frustum& frustum = f ? scene.mpCamera->GetGuardBandFrustum() : scene.mpCamera->GetFrustum();
            const Qorv::Plane& p = frustum.GetClipPlane(static_cast<Qorv::Frustum::ClipPlane>(i));
            // View planes fill slots 0 to 5 and guard-band planes 6 to 11, so guard-band plane 2
            // lands in slot 8.
            planes[f * 6 + i] = p;
            // The absolute normal turns a box's half extent into its reach along the plane's
            // normal: normal (0.6, -0.8, 0) with half extent (1, 2, 3) reaches 0.6 + 1.6 = 2.2. It
            // depends on the plane alone, so it is worked out before the timing.
            absolute[f * 6 + i][0] = p.nx < 0 ? -p.nx : p.nx;
            absolute[f * 6 + i][1] = p.ny < 0 ? -p.ny : p.ny;
            absolute[f * 6 + i][2] = p.nz < 0 ? -p.nz : p.nz;
        }
    for (auto _ : state)
    {
        // A pass takes 12 planes for each of 2500 objects, 30000 distances, even where one plane
        // would already settle the answer.
        float sum = 0.0f;
        for (const Qorv::Sphere& sphere : scene.maSpheres)
            for (const Qorv::Plane& p : planes)
                sum += p.Distance(sphere.mCenter) - sphere.mfRadius;
        for (const Qorv::AxisAlignedBox& box : scene.maBoxes)
        {
            const Qorv::Vector3 k = (box.mMin + box.mMax) * 0.5f;
            const Qorv::Vector3 e = (box.mMax - box.mMin) * 0.5f;
            for (int i = 0; i < 12; ++i)
                sum += planes[i].Distance(k) + absolute[i][0] * e.x + absolute[i][1] * e.y + absolute[i][2] * e.z;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_FrustumClassifyBaseline);

// A chain-and-branch skeleton: transform i hangs under (i - 1) / 2, every
// local matrix a small turn and offset, so no product is skipped.
std::vector<Qorv::TransformHierarchy*>& Skeletons()
{
    static std::vector<Qorv::TransformHierarchy*> skeletons = [] {
        std::vector<Qorv::TransformHierarchy*> out;
        for (int h = 0; h < kHierarchies; ++h)
        {
            Qorv::TransformHierarchy* hierarchy = Qorv::TransformHierarchy::Create(kTransforms, 0);
            for (int i = 0; i < kTransforms; ++i)
            {
                Qorv::Matrix4 local;
                Qorv::MatrixRotateY(local, 0.01f * float(i + h));
                // The offset is written after the rotation, so that filling in the rotation cannot
                // overwrite it.
                local.m[12] = 0.1f * float(i);
                local.m[13] = 1.0f;
                hierarchy->GetTransform(unsigned(i))->SetLocalMatrix(&local);
                // The root has no parent to join. Transform 59 hangs under 29, then 14, 6, 2 and
                // 0, so the longest chain is five links.
                if (i > 0)
                    hierarchy->GetTransform(unsigned((i - 1) / 2))->AddChild(hierarchy->GetTransform(unsigned(i)));
            }
            out.push_back(hierarchy);
        }
        return out;
    }();
    return skeletons;
}

void BM_ComposeHierarchies(benchmark::State& state)
{
    std::vector<Qorv::TransformHierarchy*>& skeletons = Skeletons();
    for (auto _ : state)
    {
        for (Qorv::TransformHierarchy* hierarchy : skeletons)
            hierarchy->UpdateMatrices();
        benchmark::DoNotOptimize(skeletons[0]->GetTransform(kTransforms - 1)->GetComposedMatrix().m[12]);
    }
}
BENCHMARK(BM_ComposeHierarchies);

void BM_ComposeHierarchiesBaseline(benchmark::State& state)
{
    std::vector<Qorv::TransformHierarchy*>& skeletons = Skeletons();
    std::vector<Qorv::Matrix4> locals, composed(size_t(kHierarchies) * kTransforms);
    // The copies lie hierarchy by hierarchy, as the timed loop's indexing expects: transform 3 of
    // hierarchy 2 is at 2 * 60 + 3 = 123.
    for (Qorv::TransformHierarchy* hierarchy : skeletons)
        for (int i = 0; i < kTransforms; ++i)
            locals.push_back(*hierarchy->GetTransform(unsigned(i))->GetLocalMatrix());
    for (auto _ : state)
    {
        for (int h = 0; h < kHierarchies; ++h)
        {
            Qorv::Matrix4* out = &composed[size_t(h) * kTransforms];
            const Qorv::Matrix4* in = &locals[size_t(h) * kTransforms];
            // A root's composed matrix is its local one, which leaves 59 products per hierarchy
            // and 1770 per pass.
            out[0] = in[0];
            // The order has to rise: (i - 1) / 2 is below i, so the parent's composed matrix is
            // already this pass's when the child reads it.
            for (int i = 1; i < kTransforms; ++i)
                Qorv::MatrixMult(out[i], in[i], out[(i - 1) / 2]);
        }
        benchmark::DoNotOptimize(composed.data());
    }
}
BENCHMARK(BM_ComposeHierarchiesBaseline);

} // namespace
