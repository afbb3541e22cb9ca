// The full-screen passes of a 640 x 480 frame on its copies in memory: bloom
// with four blur passes, then the depth blur. Compare with BM_EmptyFrame of
// the same run (a frame's budget is 33.4 ms).
#include "engine/gfx/device/Bloom.h"
#include "engine/gfx/device/DepthBlur.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/OffscreenBufferManager.h"

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

void BM_BloomAndDepthBlur(benchmark::State& state)
{
    using namespace Qorv;
    OffscreenBufferManager::Init(OffscreenBufferManager::kFlagFrameBufferCopy |
                                 OffscreenBufferManager::kFlagDepthBufferCopy);
    FullscreenEffects::Init();
    if (!Bloom::IsInitialized())
        Bloom::Init();
    if (!DepthBlur::IsInitialized())
        DepthBlur::Init();
    OffscreenBuffer* frame = OffscreenBufferManager::GetFrameBufferCopy();
    OffscreenBuffer* depth = OffscreenBufferManager::GetDepthBufferCopy();
    OffscreenBuffer* blur = Bloom::GetBloomBuffer();
    if (!frame || !depth || !blur || frame->GetWidth() != 640 || frame->GetHeight() != 480)
    {
        state.SkipWithError("no 640 x 480 offscreen buffers");
        return;
    }
    const Bloom::Technique technique = Bloom::GetBloomTechnique();
    const int passes = Bloom::GetBlurPasses();
    const float intensity = Bloom::GetIntensity();
    const float amount = DepthBlur::GetAmount(), focus = DepthBlur::GetFocusDistance();
    Bloom::SetBloomTechnique(Bloom::kLuminance);
    Bloom::SetBlurPasses(4);
    Bloom::SetIntensity(1.0f);
    DepthBlur::SetAmount(1.0f);
    DepthBlur::SetFocusDistance(0.25f);
    DepthBlur::UpdateTable();
    // A frame of gradients, near at the top and far at the bottom.
    for (unsigned int y = 0; y < 480; ++y)
        for (unsigned int x = 0; x < 640; ++x)
        {
            uint8_t* p = frame->GetPixels() + (y * 640 + x) * 4;
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(x + y);
            p[3] = 255;
            const uint32_t z = y * 0xFFFFFFu / 479;
            std::memcpy(depth->GetPixels() + (y * 640 + x) * 4, &z, 4);
        }
    for (auto _ : state)
    {
        Bloom::ApplyToFrame(*frame);
        FullscreenEffects::GaussianBlurAndShrink(frame, blur);
        DepthBlur::ApplyToFrame(*frame, *depth, *blur);
        benchmark::DoNotOptimize(frame->GetPixels()[0]);
    }
    Bloom::SetBloomTechnique(technique);
    Bloom::SetBlurPasses(passes);
    Bloom::SetIntensity(intensity);
    DepthBlur::SetAmount(amount);
    DepthBlur::SetFocusDistance(focus);
}
BENCHMARK(BM_BloomAndDepthBlur)->Unit(benchmark::kMicrosecond);

} // namespace
