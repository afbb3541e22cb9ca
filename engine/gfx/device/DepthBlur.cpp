/*
 * Blurs the distant parts of a finished frame. Init fetches the buffers and must run before Render
 * does anything. The setters only store values and mark the table dirty; the next Render rebuilds
 * it, shrinks and blurs the frame into the quarter-size buffer, and mixes that over the sharp
 * frame by the factor for each pixel's depth. All state is static, so there is one effect for the
 * whole program.
 */
#include "engine/gfx/device/DepthBlur.h"

#include "engine/gfx/device/Bloom.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/texture/Raster.h"
#include "platform/gx/GxScreenPass.h"

#include <algorithm>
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
    // Gives back the reference held on the ramp; clearing the pointer alone would leak it.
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
    // The level count is tested before level 0 is asked for its size. A raster that does not fit
    // still releases the previous ramp.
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
            // Each A8I8 pixel stores alpha first, so the intensity is the second byte. Only row 0
            // is read, and the focus distance plays no part. Intensity 200 at amount 0.5 gives
            // 100, stored as 0xFF64.
            const uint8_t intensity = pixels ? pixels[offset + 1] : 0;
            sauTable[i] = static_cast<uint16_t>(0xFF00u | (static_cast<uint32_t>(intensity * sfBlurAmount) & 0xFFu));
        }
        ramp->Unlock();
        return;
    }
    const float a = sfBlurAmount * 256.0f;
    const float d = sfFocusDistance * 256.0f;
    // With no amount or the focus at the far end the table keeps its old entries; Render returns
    // early in the same cases, so it does not use them. The test also keeps the divisor below
    // above zero.
    if (!(a > 0.0f && d < 256.0f))
        return;
    const auto n = static_cast<uint32_t>(d);
    for (uint32_t i = 0; i < n; ++i)
        sauTable[i] = 0xFF00;
    // Amount 0.5 and focus 0.5 give a = 128, d = 128 and a step of 1: entries 0 to 127 stay sharp,
    // entry 128 gets 1 and entry 255 gets 128.
    const float step = a / (256.0f - d);
    float sum = 0.0f;
    for (uint32_t i = n; i < kTableSize; ++i)
    {
        sum += step;
        // At amount 1 the sum can reach 256 in the last entry. Unclamped, that would leave a low
        // byte of 0, making the farthest pixels sharp.
        sauTable[i] = static_cast<uint16_t>(0xFF00u | static_cast<uint32_t>(std::clamp(sum, 0.0f, 255.0f)));
    }
}

void DepthBlur::GetDistanceFog(float fog[3])
{
    // Perspective fog: factor = A / (B - z) - C, start 0, end 1, near 0.05, far 1.
    const float nearZ = 0.05f, farZ = 1.0f, start = 0.0f, end = 1.0f;
    // A is about 0.0526, B about 1.0526 and C is 0. Depth 1 therefore gives factor 1 and index
    // 255, while depth 0 gives 0.05, or about index 12.
    fog[0] = farZ * nearZ / ((farZ - nearZ) * (end - start));
    fog[1] = farZ / (farZ - nearZ);
    fog[2] = start / (end - start);
}

// The passes read the frame's colour and depth where they lie: no copy of
// either is needed.
void DepthBlur::Render()
{
    // Without a ramp, a focus of 1 leaves nothing behind it to blur. The negated comparisons also
    // turn away NaN.
    if (!sbInitialized || !sbEnabled || !(sfBlurAmount > 0.0f) || (!spFocusDistanceRamp && !(sfFocusDistance < 1.0f)))
        return;
    if (!spFrameBuffer || !spBlurBuffer)
        return;
    UpdateTable();
    const unsigned int frameWidth = spFrameBuffer->GetWidth(), frameHeight = spFrameBuffer->GetHeight();
    FullscreenEffects::BeginOrthographic();
    FullscreenEffects::GaussianBlurAndShrink(nullptr, spBlurBuffer);
    uint8_t factors[kTableSize];
    // The mix takes only the blur factor, so the 0xFF high byte is dropped.
    for (unsigned int i = 0; i < kTableSize; ++i)
        factors[i] = static_cast<uint8_t>(sauTable[i] & 0xFF);
    float fog[3];
    GetDistanceFog(fog);
    // The size passed is a quarter of the frame and not the buffer's own, since the shared buffer
    // may be larger than that. A 640 x 480 frame uses 160 x 120 of it.
    Gx::ScreenDepthMix(spBlurBuffer->GetTexObj(), frameWidth / 4, frameHeight / 4, frameWidth, frameHeight, fog,
                       factors);
    FullscreenEffects::EndOrthographic();
}

} // namespace Qorv
