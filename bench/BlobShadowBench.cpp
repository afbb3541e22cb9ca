// Filling the blob-shadow buffer: 170 blobs placed under their owners and
// written into the shared vertex buffer, as a frame does before its one draw,
// beside the same frame with no blob; reported as a share of the 33.4 ms frame
// (the target is at most a fiftieth).
#include "engine/core/math/Vector3.h"
#include "framework/hooks/GameSpecific.h"
#include "framework/visual/CShadowBlob.h"
#include "framework/visual/ShadowBlobManager.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kFrameMs = 33.4;

void fillFrames(benchmark::State& state, unsigned int count)
{
    ShadowBlobManager::Init();
    std::vector<std::unique_ptr<CShadowBlob>> blobs;
    for (unsigned int i = 0; i < count; ++i)
    {
        blobs.push_back(std::make_unique<CShadowBlob>());
        blobs.back()->SetAltitudeAndNormal(0.1f * float(i % 30), Qorv::Vector3(0.0f, 1.0f, 0.0f));
    }
    double seconds = 0.0;
    float t = 0.0f;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        for (unsigned int i = 0; i < count; ++i)
        {
            CShadowBlob& blob = *blobs[i];
            blob.PreRenderUpdate(1.0f / 30.0f);
            blob.AddToRenderList(Qorv::Vector3(float(i % 13), 0.5f, float(i / 13)),
                                 Qorv::Vector3(std::sin(t + float(i)), 0.0f, std::cos(t + float(i))));
        }
        ShadowBlobManager::UpdateVertices();
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // What the draw leaves: an empty list for the next frame.
        ShadowBlobManager::Render();
        t += 0.01f;
    }
    blobs.clear();
    ShadowBlobManager::Shutdown();
    const double msPerFrame = state.iterations() ? 1000.0 * seconds / double(state.iterations()) : 0.0;
    state.counters["frame_share_pct"] = 100.0 * msPerFrame / kFrameMs;
}

void BM_BlobBufferEmptyFrame(benchmark::State& state)
{
    fillFrames(state, 0);
}
BENCHMARK(BM_BlobBufferEmptyFrame)->Unit(benchmark::kMicrosecond);

void BM_BlobBufferFill170(benchmark::State& state)
{
    fillFrames(state, GameSpecific::gu_MAX_BLOB_SHADOWS);
}
BENCHMARK(BM_BlobBufferFill170)->Unit(benchmark::kMicrosecond);

} // namespace
