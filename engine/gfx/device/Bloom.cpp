/*
 * Adds a glow to the frame from a buffer a quarter of its width and height. Init picks up the
 * frame copy and finds or allocates the glow buffer, and until it has run Render does nothing.
 * Render extracts the bright parts by luminance or by subtracting a colour, spreads them over
 * further passes and adds the result to the frame with the weights from GetGlowWeights. The
 * settings and buffers are static, so the whole program shares one bloom.
 */
#include "engine/gfx/device/Bloom.h"

#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxScreenPass.h"
#include "platform/gx/GxTexture.h"

#include <algorithm>

namespace Qorv {

bool Bloom::sbInitialized = false;
bool Bloom::sbEnabled = false;
Bloom::Technique Bloom::sBloomTechnique = Bloom::kLuminance;
float Bloom::sfIntensity = 1.0f;
int Bloom::siNumPasses = 0;
Vector3 Bloom::svLuminanceCoeff = {0.299f, 0.587f, 0.114f};
unsigned char Bloom::suLowThreshold = 0;
unsigned char Bloom::suHighThreshold = 255;
uint8_t Bloom::sauSubtractColor[3] = {62, 68, 62};
bool Bloom::sbDrawDebugViews = false;
OffscreenBuffer* Bloom::spFrameBuffer = nullptr;
OffscreenBuffer* Bloom::spBloomBuffer = nullptr;

// Reuses a general buffer of the right format that is at least a quarter of the frame each way, so
// a 640 by 480 frame needs 160 by 120. The loop does not stop at a match, so the last one wins.
// Without a frame copy there is no size to go by and the result is null.
OffscreenBuffer* FindOrAllocateQuarterBuffer()
{
    const OffscreenBuffer* frame = OffscreenBufferManager::GetFrameBufferCopy();
    if (!frame)
        return nullptr;
    const unsigned int width = frame->GetWidth() / 4, height = frame->GetHeight() / 4;
    OffscreenBuffer* found = nullptr;
    for (unsigned int i = 0; i < OffscreenBufferManager::kMaxGeneralBuffers; ++i)
    {
        OffscreenBuffer* buffer = OffscreenBufferManager::GetOffscreenBuffer(i);
        if (buffer && buffer->GetWidth() >= width && buffer->GetHeight() >= height &&
            buffer->GetTextureFormat() == Gx::kTfLinearRGBA8)
            found = buffer;
    }
    return found ? found : OffscreenBufferManager::AllocateOffscreenBuffer(width, height, ColorFormat::kR8G8B8A8);
}

void Bloom::Init()
{
    sbEnabled = false;
    sBloomTechnique = kLuminance;
    sfIntensity = 1.0f;
    siNumPasses = 0;
    svLuminanceCoeff = {0.299f, 0.587f, 0.114f};
    suLowThreshold = 0;
    suHighThreshold = 255;
    sbDrawDebugViews = false;
    // The frame copy has to exist by now. If either pointer comes back null, Render returns early
    // until another Init finds the buffers.
    spFrameBuffer = OffscreenBufferManager::GetFrameBufferCopy();
    spBloomBuffer = FindOrAllocateQuarterBuffer();
    sbInitialized = true;
}

// Only switches the effect off. The settings and buffers stay, so enabling it again needs no new
// Init.
void Bloom::Reset()
{
    sbEnabled = false;
}

void Bloom::SetSubtractionColor(unsigned char r, unsigned char g, unsigned char b)
{
    sauSubtractColor[0] = r;
    sauSubtractColor[1] = g;
    sauSubtractColor[2] = b;
}

// Scales the coefficients to bytes and cuts off the fraction: 0.299, 0.587 and 0.114 become 76,
// 149 and 29. The clamp keeps values outside 0..1 within the range of a byte.
void Bloom::GetLuminanceWeights(uint8_t weights[3])
{
    const float coefficients[3] = {svLuminanceCoeff.x, svLuminanceCoeff.y, svLuminanceCoeff.z};
    for (int c = 0; c < 3; ++c)
        weights[c] = static_cast<uint8_t>(std::clamp(255.0f * coefficients[c], 0.0f, 255.0f));
}

// One byte weight can express at most 1.0, so a stronger glow is split into several: 2.5 becomes
// 255, 255, 127 if kMaxGlowWeights leaves room for three. Intensity beyond the last slot is
// dropped. At least one weight is returned, which is 0 for an intensity of 0.
uint32_t Bloom::GetGlowWeights(float intensity, uint8_t weights[kMaxGlowWeights])
{
    const auto weight = [](float value) { return static_cast<uint8_t>(std::clamp(255.0f * value, 0.0f, 255.0f)); };
    uint32_t count = 0;
    weights[count++] = weight(intensity);
    for (float rest = intensity - 1.0f; rest > 0.0f && count < kMaxGlowWeights; rest -= 1.0f)
        weights[count++] = weight(rest);
    return count;
}

// The passes read the frame where it lies, so the frame copy is taken only
// for the debug views, which show it.
void Bloom::Render()
{
    if (!sbInitialized || !sbEnabled || !spFrameBuffer || !spBloomBuffer)
        return;
    if (sbDrawDebugViews)
        OffscreenBufferManager::UpdateFrameBufferCopy();
    const unsigned int frameWidth = spFrameBuffer->GetWidth(), frameHeight = spFrameBuffer->GetHeight();
    const Gx::ScreenSource frame = {nullptr, frameWidth, frameHeight};
    const Gx::TexObj& glow = spBloomBuffer->GetTexObj();
    // The glow fills the quarter of the frame's size even in a larger buffer.
    const unsigned int width = frameWidth / 4, height = frameHeight / 4;
    // The first spreading pass works texel by texel: the extract makes it too.
    int pass = 0;
    if (sBloomTechnique == kLuminance)
    {
        uint8_t weights[3];
        GetLuminanceWeights(weights);
        Gx::ScreenExtractLuminance(frame, glow, width, height, weights, suLowThreshold, suHighThreshold,
                                   siNumPasses > 0);
        // The extract has already done pass 0 when siNumPasses is above 0. With 3 passes the loop
        // below runs 1 and 2; with 0 nothing is spread and the loop does not run.
        pass = 1;
    }
    else if (sBloomTechnique == kSubtraction)
    {
        Gx::ScreenExtractSubtract(frame, glow, width, height, sauSubtractColor, siNumPasses > 0);
        pass = 1;
    }
    // Any other technique spreads and adds what the buffer already holds.
    for (; pass < siNumPasses; ++pass)
        Gx::ScreenSpread(glow, width, height, static_cast<uint32_t>(pass));
    uint8_t weights[kMaxGlowWeights];
    const uint32_t count = GetGlowWeights(sfIntensity, weights);
    Gx::ScreenAddGlow(glow, width, height, frameWidth, frameHeight, weights, count);
    FullscreenEffects::BeginOrthographic();
    // The frame copy was taken before the glow was added, so the left view shows the frame without
    // this bloom and the right one the glow alone.
    if (sbDrawDebugViews)
    {
        FullscreenEffects::RenderScreenQuadTextured(glow, 480.0f, 180.0f, 160.0f, 120.0f);
        FullscreenEffects::RenderScreenQuadTextured(spFrameBuffer->GetTexObj(), 0.0f, 180.0f, 160.0f, 120.0f);
    }
    FullscreenEffects::EndOrthographic();
}

// Forgets the buffers without releasing them, as they come from OffscreenBufferManager. Init has
// to run again before Render draws anything.
void Bloom::Shutdown()
{
    spFrameBuffer = spBloomBuffer = nullptr;
    sbInitialized = false;
    sbEnabled = false;
}

} // namespace Qorv
