#include "engine/gfx/device/DepthBlur.h"

#include "engine/gfx/device/Bloom.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/ScreenPasses.h"
#include "engine/gfx/texture/Raster.h"
#include "platform/gx/GxCopy.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Qorv {

bool DepthBlur::sbInitialized = false;
bool DepthBlur::sbEnabled = false;
float DepthBlur::sfBlurAmount = 0.0f;
float DepthBlur::sfFocusDistance = 0.0f;
Raster* DepthBlur::spFocusDistanceRamp = nullptr;
bool DepthBlur::sbTlutDirty = false;
OffscreenBuffer* DepthBlur::spFrameBuffer = nullptr;
OffscreenBuffer* DepthBlur::spDepthBuffer = nullptr;
OffscreenBuffer* DepthBlur::spBlurBuffer = nullptr;
uint16_t DepthBlur::sauTable[DepthBlur::kTableSize] = {};

void DepthBlur::Init()
{
    spFrameBuffer = OffscreenBufferManager::GetFrameBufferCopy();
    spDepthBuffer = OffscreenBufferManager::GetDepthBufferCopy();
    spBlurBuffer = FindOrAllocateQuarterBuffer();
    sbTlutDirty = true;
    sbInitialized = true;
}

void DepthBlur::Shutdown()
{
    SetFocusDistanceFromRaster(nullptr);
    spFrameBuffer = spDepthBuffer = spBlurBuffer = nullptr;
    sbInitialized = sbEnabled = false;
    sfBlurAmount = sfFocusDistance = 0.0f;
    std::memset(sauTable, 0, sizeof(sauTable));
}

void DepthBlur::SetAmount(float amount)
{
    sfBlurAmount = std::clamp(amount, 0.0f, 1.0f);
    sbTlutDirty = true;
}

void DepthBlur::SetFocusDistance(float focus)
{
    sfFocusDistance = std::clamp(focus, 0.0f, 1.0f);
    sbTlutDirty = true;
}

void DepthBlur::SetFocusDistanceFromRaster(Raster* ramp)
{
    Raster* previous = spFocusDistanceRamp;
    const bool fits = ramp && ramp->GetLevelCount() > 0 && ramp->GetWidth(0) == 256 && ramp->GetHeight(0) == 2 &&
                      ramp->GetFormat() == ColorFormat::kA8I8;
    spFocusDistanceRamp = fits ? ramp : nullptr;
    if (spFocusDistanceRamp)
        spFocusDistanceRamp->AddRef();
    if (previous) // after the new one is taken: setting the same ramp again keeps it
        previous->RemoveRef();
    sbTlutDirty = true;
}

void DepthBlur::Flush()
{
    SetFocusDistanceFromRaster(nullptr);
}

void DepthBlur::UpdateTable()
{
    if (!sbTlutDirty)
        return;
    sbTlutDirty = false;
    if (Raster* ramp = spFocusDistanceRamp)
    {
        ramp->Lock(0);
        const uint8_t* pixels = ramp->GetPixels(0);
        for (uint32_t i = 0; i < kTableSize; ++i)
        {
            uint32_t offset = 0, even = 0;
            ramp->GetOffset(0, i, 0, offset, even);
            const uint8_t intensity = pixels ? pixels[offset + 1] : 0;
            sauTable[i] = static_cast<uint16_t>(0xFF00u | (static_cast<uint32_t>(intensity * sfBlurAmount) & 0xFFu));
        }
        ramp->Unlock();
        return;
    }
    const float a = sfBlurAmount * 256.0f;
    const float d = sfFocusDistance * 256.0f;
    if (!(a > 0.0f && d < 256.0f))
        return;
    const auto n = static_cast<uint32_t>(d);
    for (uint32_t i = 0; i < n; ++i)
        sauTable[i] = 0xFF00;
    const float step = a / (256.0f - d);
    float sum = 0.0f;
    for (uint32_t i = n; i < kTableSize; ++i)
    {
        sum += step;
        sauTable[i] = static_cast<uint16_t>(0xFF00u | static_cast<uint32_t>(std::clamp(sum, 0.0f, 255.0f)));
    }
}

uint8_t DepthBlur::DistanceOfDepth(uint32_t depth24)
{
    // Perspective fog: factor = A / (B - z) - C, start 0, end 1, near 0.05, far 1.
    const float nearZ = 0.05f, farZ = 1.0f, start = 0.0f, end = 1.0f;
    const float a = farZ * nearZ / ((farZ - nearZ) * (end - start));
    const float b = farZ / (farZ - nearZ);
    const float c = start / (end - start);
    const float z = static_cast<float>(depth24 & 0xFFFFFFu) / 16777215.0f;
    const float factor = std::clamp(a / (b - z) - c, 0.0f, 1.0f);
    return static_cast<uint8_t>(factor * 255.0f + 0.5f);
}

void DepthBlur::ApplyToFrame(OffscreenBuffer& frame, const OffscreenBuffer& depth, const OffscreenBuffer& blur)
{
    const unsigned int width = frame.GetWidth(), height = frame.GetHeight();
    if (depth.GetWidth() < width || depth.GetHeight() < height)
        return;
    const ScreenPasses::Image small = {blur.GetPixels(), width / 4, height / 4};
    if (width > ScreenPasses::kMaxRowWidth)
        return;
    const uint8_t* depthWords = depth.GetPixels();
    uint8_t row[ScreenPasses::kMaxRowWidth * 4];
    const ScreenPasses::Stretch stretch(small, width, height);
    for (unsigned int y = 0; y < height; ++y)
    {
        stretch.Row(y, row);
        uint8_t* p = frame.GetPixels() + size_t(y) * width * 4;
        const uint8_t* z = depthWords + size_t(y) * depth.GetWidth() * 4;
        for (unsigned int x = 0; x < width; ++x, p += 4, z += 4)
        {
            uint32_t depth24;
            std::memcpy(&depth24, z, 4);
            const int f = sauTable[DistanceOfDepth(depth24)] & 0xFF;
            if (f == 0)
                continue;
            for (unsigned int c = 0; c < 4; ++c)
                p[c] = static_cast<uint8_t>(
                    std::min(255, ScreenPasses::Mul(p[c], 255 - f) + ScreenPasses::Mul(row[x * 4 + c], f)));
        }
    }
    frame.Invalidate();
}

void DepthBlur::Render()
{
    if (!sbInitialized || !sbEnabled || !(sfBlurAmount > 0.0f) || (!spFocusDistanceRamp && !(sfFocusDistance < 1.0f)))
        return;
    if (!spFrameBuffer || !spDepthBuffer || !spBlurBuffer)
        return;
    UpdateTable();
    OffscreenBufferManager::UpdateFrameBufferCopy();
    OffscreenBufferManager::UpdateDepthBufferCopy();
    // The passes run when the FIFO has made both copies (see Bloom::Render).
    Gx::RunWhenReached(
        [](void*) {
            if (!sbInitialized || !spFrameBuffer || !spDepthBuffer || !spBlurBuffer)
                return;
            FullscreenEffects::GaussianBlurAndShrink(spFrameBuffer, spBlurBuffer);
            ApplyToFrame(*spFrameBuffer, *spDepthBuffer, *spBlurBuffer);
        },
        nullptr);
    FullscreenEffects::BeginOrthographic();
    FullscreenEffects::RenderScreenQuadTextured(spFrameBuffer->GetTexObj(), 0.0f, 0.0f,
                                                static_cast<float>(spFrameBuffer->GetWidth()),
                                                static_cast<float>(spFrameBuffer->GetHeight()));
    FullscreenEffects::EndOrthographic();
}

} // namespace Qorv
