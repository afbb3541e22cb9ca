#include "engine/gfx/device/Bloom.h"

#include "engine/core/memory/Memory.h"
#include "engine/gfx/device/FullscreenEffects.h"
#include "engine/gfx/device/GfxMemTokens.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/ScreenPasses.h"
#include "platform/gx/Gx.h"
#include "platform/gx/GxCopy.h"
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

namespace {

uint8_t* spScratch = nullptr; // the blur passes' other half (the frame buffer's corner on the console)

ScreenPasses::Image imageOf(OffscreenBuffer& buffer)
{
    return {buffer.GetPixels(), buffer.GetWidth(), buffer.GetHeight()};
}

} // namespace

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
    spFrameBuffer = OffscreenBufferManager::GetFrameBufferCopy();
    spBloomBuffer = FindOrAllocateQuarterBuffer();
    if (spBloomBuffer && !spScratch)
        spScratch = static_cast<uint8_t*>(
            Memory::Malloc(spBloomBuffer->GetWidth() * spBloomBuffer->GetHeight() * 4 + 4, &GfxOsMemTokenDefault, 32));
    sbInitialized = true;
}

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

void Bloom::GetLuminanceWeights(uint8_t weights[3])
{
    const float coefficients[3] = {svLuminanceCoeff.x, svLuminanceCoeff.y, svLuminanceCoeff.z};
    for (int c = 0; c < 3; ++c)
        weights[c] = static_cast<uint8_t>(std::clamp(255.0f * coefficients[c], 0.0f, 255.0f));
}

void Bloom::ApplyToFrame(OffscreenBuffer& frame)
{
    if (!spBloomBuffer)
        return;
    // The glow fills the quarter of the frame copy's size even in a larger buffer.
    const ScreenPasses::Image glow = {spBloomBuffer->GetPixels(), frame.GetWidth() / 4, frame.GetHeight() / 4};
    const ScreenPasses::Image image = imageOf(frame);
    if (sBloomTechnique == kLuminance)
    {
        uint8_t weights[3];
        GetLuminanceWeights(weights);
        ScreenPasses::ExtractLuminance(image, glow, weights, suLowThreshold, suHighThreshold);
    }
    else if (sBloomTechnique == kSubtraction)
        ScreenPasses::ExtractSubtract(image, glow, sauSubtractColor);
    // Any other technique spreads and adds what the buffer already holds.
    for (int pass = 0; pass < siNumPasses; ++pass)
        ScreenPasses::KawasePass(glow, pass, {spScratch, glow.muWidth, glow.muHeight});
    spBloomBuffer->Invalidate();
    ScreenPasses::BlendGlow(image, glow, sfIntensity);
    frame.Invalidate();
}

void Bloom::Render()
{
    if (!sbInitialized || !sbEnabled || !spFrameBuffer || !spBloomBuffer)
        return;
    OffscreenBufferManager::UpdateFrameBufferCopy();
    // The passes run when the FIFO has made the copy, which a frame-sync
    // breakpoint can hold back past this call.
    Gx::RunWhenReached(
        [](void*) {
            if (sbInitialized && spFrameBuffer)
                ApplyToFrame(*spFrameBuffer);
        },
        nullptr);
    FullscreenEffects::BeginOrthographic();
    FullscreenEffects::RenderScreenQuadTextured(spFrameBuffer->GetTexObj(), 0.0f, 0.0f,
                                                static_cast<float>(spFrameBuffer->GetWidth()),
                                                static_cast<float>(spFrameBuffer->GetHeight()));
    if (sbDrawDebugViews)
    {
        FullscreenEffects::RenderScreenQuadTextured(spBloomBuffer->GetTexObj(), 480.0f, 180.0f, 160.0f, 120.0f);
        FullscreenEffects::RenderScreenQuadTextured(spFrameBuffer->GetTexObj(), 0.0f, 180.0f, 160.0f, 120.0f);
    }
    FullscreenEffects::EndOrthographic();
}

void Bloom::Shutdown()
{
    if (spScratch)
        Memory::Free(spScratch);
    spScratch = nullptr;
    spFrameBuffer = spBloomBuffer = nullptr;
    sbInitialized = false;
    sbEnabled = false;
}

} // namespace Qorv
