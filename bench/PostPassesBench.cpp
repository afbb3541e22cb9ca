// The full-screen passes of a 640 x 480 frame on the GPU (Mesa's software GL
// headless): bloom with four spreading passes, then the depth blur, each
// iteration run to its end (reading the blur buffer back waits for the GPU).
// Compare with BM_EmptyFrame of the same run (a frame's budget is 33.4 ms).
#include "engine/gfx/device/Bloom.h"
#include "engine/gfx/device/DepthBlur.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

void BM_BloomAndDepthBlur(benchmark::State& state)
{
    using namespace Qorv;
    Platform::ConfigureVideo(true, true);
    if (!Platform::GpuStartup())
    {
        Platform::ConfigureVideo(false, true);
        state.SkipWithError("no OpenGL context");
        return;
    }
    std::vector<uint32_t> fifo(1 << 16);
    Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    OffscreenBufferManager::Init(OffscreenBufferManager::kFlagFrameBufferCopy |
                                 OffscreenBufferManager::kFlagDepthBufferCopy);
    FullscreenEffects::Init();
    if (!Bloom::IsInitialized())
        Bloom::Init();
    if (!DepthBlur::IsInitialized())
        DepthBlur::Init();
    OffscreenBuffer* blur = Bloom::GetBloomBuffer();
    if (!OffscreenBufferManager::GetFrameBufferCopy() || !OffscreenBufferManager::GetDepthBufferCopy() || !blur)
        state.SkipWithError("no offscreen buffers");
    const bool bloomOn = Bloom::IsEnabled(), blurOn = DepthBlur::IsEnabled();
    const Bloom::Technique technique = Bloom::GetBloomTechnique();
    const int passes = Bloom::GetBlurPasses();
    const float intensity = Bloom::GetIntensity();
    const float amount = DepthBlur::GetAmount(), focus = DepthBlur::GetFocusDistance();
    Bloom::SetEnabled(true);
    Bloom::SetBloomTechnique(Bloom::kLuminance);
    Bloom::SetBlurPasses(4);
    Bloom::SetIntensity(1.0f);
    DepthBlur::SetEnabled(true);
    DepthBlur::SetAmount(1.0f);
    DepthBlur::SetFocusDistance(0.25f);
    for (auto _ : state)
    {
        if (!blur)
            break;
        Bloom::Render();
        DepthBlur::Render();
        blur->ReadBack();
        Gx::DrawDone();
    }
    Bloom::SetEnabled(bloomOn);
    Bloom::SetBloomTechnique(technique);
    Bloom::SetBlurPasses(passes);
    Bloom::SetIntensity(intensity);
    DepthBlur::SetEnabled(blurOn);
    DepthBlur::SetAmount(amount);
    DepthBlur::SetFocusDistance(focus);
    Gx::Shutdown();
    Platform::GpuShutdown();
    Platform::ConfigureVideo(false, true);
}
BENCHMARK(BM_BloomAndDepthBlur)->Unit(benchmark::kMicrosecond);

} // namespace
