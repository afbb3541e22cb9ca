#pragma once
// The image tests of the effects: a render context of their own, a camera
// looking down +z at the origin (world +x shows on the left of the picture),
// no depth to test against, and every effects service they may have started
// shut down again, with the GPU left as the next test expects.
#include "engine/effects/GeometryEffect.h"
#include "engine/effects/ParticleManager.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteManager.h"
#include "engine/gfx/texture/RasterManager.h"
#include "tests/engine/gfx/RenderImageFixture.h"

#include <cstdint>
#include <vector>

namespace QorvTest {

struct EffectImageTest : RenderImageTest
{
    static constexpr unsigned kWidth = 640;
    static constexpr unsigned kHeight = 480;
    CameraPtr mpCamera;

    // After HeadlessGxTest::SetUp: a frame cleared to `grey`, and the camera
    // `distance` in front of the origin.
    void StartEffectImage(float distance, uint8_t grey)
    {
        StartRenderContext();
        Qorv::Gx::SetCurrentMtx(0);
        Qorv::Gx::SetZMode(false, Qorv::Gx::kCompareLEqual, false);
        Qorv::Gx::SetCullMode(Qorv::Gx::kCullNone);
        Qorv::Gx::SetTexture(nullptr);
        Qorv::Gx::SetCopyClear(grey, grey, grey, 255);
        Qorv::Gx::CopyDisp(true);
        mpCamera = LookingAtTheOrigin(distance, 200.0f);
    }
    void TearDown() override
    {
        if (!Qorv::Platform::GpuIsUp())
            return;
        Qorv::GeometryEffectManager::DestroyInstance();
        Qorv::SpriteManager::DestroyInstance();
        Qorv::ParticleManager::DestroyInstance();
        Qorv::SfxVertexBuffer::Shutdown();
        Qorv::RasterManager::DestroyInstance();
        mpCamera.reset();
        RestoreStartUpStage();
        Qorv::Gx::SetCopyClear(0, 0, 0, 255);
        StopRenderContext();
    }

    // The frame drawn since the last one, shown and read back.
    static std::vector<uint8_t> Show()
    {
        Qorv::Gx::CopyDisp(true);
        return ReadShownFrame(kWidth, kHeight);
    }
    static uint32_t At(const std::vector<uint8_t>& rgba, float x, float y)
    {
        return PixelAtClip(rgba, kWidth, kHeight, x, y);
    }
    // Compared with the reference picture `name` in images/ beside the effects' tests.
    static void ExpectLikeReference(const char* name, const std::vector<uint8_t>& frame)
    {
        ExpectLikeReferenceImage(__FILE__, name, frame, kWidth, kHeight);
    }
    // Channel c (0 red .. 3 alpha) of a pixel from At.
    static uint32_t Channel(uint32_t pixel, int c) { return (pixel >> (24 - 8 * c)) & 0xFF; }
};

} // namespace QorvTest
