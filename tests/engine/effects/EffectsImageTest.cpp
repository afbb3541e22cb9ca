// Sprite kinds drawn headless through a perspective camera, advanced by fixed
// time steps: a billboard, a glare at two distances, decals and a streak
// following a moving point. Pixels are read from the shown frame.
#include "engine/effects/BillboardSprite.h"
#include "engine/effects/DecalSprite.h"
#include "engine/effects/SfxParams.h"
#include "engine/effects/SfxVertexBuffer.h"
#include "engine/effects/SpriteManager.h"
#include "engine/effects/SpriteParams.h"
#include "engine/effects/StreakSprite.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderInternals.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/view/Camera.h"
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/support/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
namespace Platform = Qorv::Platform;
using namespace Qorv;

namespace {

constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;
constexpr float kStep = 1.0f / 30.0f;
constexpr uint32_t kBlack = 0x000000FFu;

struct CameraDeleter
{
    void operator()(Camera* camera) const { camera->RemoveRef(); }
};

struct EffectsImageTest : QorvTest::HeadlessGxTest<>
{
    std::unique_ptr<RenderContext> mpContext;
    RenderContext* mpPrevious = nullptr;
    std::unique_ptr<Camera, CameraDeleter> mpCamera;
    SpriteManager* mpSprites = nullptr;
    SfxParams mSfx;
    SpriteParams mParams;

    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        RenderInternals::Reset();
        VertexFormatManager::FlushVAT();
        mpPrevious = RenderContext::GetCurrent();
        mpContext = std::make_unique<RenderContext>();
        RenderContext::SetCurrent(mpContext.get());
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetTexture(nullptr);
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
        ASSERT_TRUE(SfxVertexBuffer::Init());
        VertexFormatManager::ResolveAllFormats();
        mpSprites = SpriteManager::CreateInstance();
        mpCamera.reset(Camera::Create());
        mpCamera->SetPosition(Vector3(0, 0, -10));
        mpCamera->SetHorizFov(1.0471976f); // 60 degrees
        mpCamera->SetAspectRatio(4.0f / 3.0f);
        mpCamera->SetClipPlane(Camera::Near, 1.0f);
        mpCamera->SetClipPlane(Camera::Far, 200.0f);
        mpCamera->SetViewport(Vector4(0, 0, float(kWidth), float(kHeight)));
        mSfx.Clear();
        mSfx.mfLifetime = -1.0f;
        mParams.Clear();
        mParams.muFlags = static_cast<uint8_t>(mParams.muFlags & ~SpriteParams::kFlagDepthTest);
    }
    void TearDown() override
    {
        if (!Platform::GpuIsUp())
            return;
        SpriteManager::DestroyInstance();
        SfxVertexBuffer::Shutdown();
        mpCamera.reset();
        const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        Gx::SetProjection(identity);
        const float rows[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Gx::LoadPosMtxImm(rows, 0);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::CopyDisp(true); // other tests find the frame black
        Gx::Flush();
        RenderContext::SetCurrent(mpPrevious);
        mpContext.reset();
        Platform::GpuMakeCurrent();
        WiiDmaResourceManager::FlushAllDmaResources();
        VertexFormatManager::FlushVAT();
        Gx::Shutdown();
        RenderInternals::Reset();
    }

    template <class T>
    T* Add(uint8_t type, const Vector3& position, float r, float g, float b, float a = 1.0f)
    {
        mParams.muType = type;
        mParams.mPosition = position;
        mSfx.mafColorCurves[SfxParams::kCurveRed][0] = r;
        mSfx.mafColorCurves[SfxParams::kCurveGreen][0] = g;
        mSfx.mafColorCurves[SfxParams::kCurveBlue][0] = b;
        mSfx.mafColorCurves[SfxParams::kCurveAlpha][0] = a;
        T* sprite = static_cast<T*>(mpSprites->AddSprite(mSfx, mParams));
        sprite->SetVisible(true);
        return sprite;
    }
    // One frame: every sprite updated by a fixed step and drawn.
    std::vector<uint8_t> Frame()
    {
        SfxVertexBuffer::GetInstance()->FrameSync();
        mpSprites->Update(kStep);
        mpCamera->Begin();
        mpSprites->Render(mpCamera.get(), nullptr);
        mpCamera->End();
        Gx::CopyDisp(true);
        return QorvTest::ReadShownFrame(kWidth, kHeight);
    }
    static uint32_t At(const std::vector<uint8_t>& rgba, float x, float y)
    {
        return QorvTest::PixelAtClip(rgba, kWidth, kHeight, x, y);
    }
    static void ExpectLikeReference(const char* name, const std::vector<uint8_t>& pixels)
    {
        QorvTest::ExpectLikeReferenceImage(__FILE__, name, pixels, kWidth, kHeight);
    }
};

} // namespace

TEST_F(EffectsImageTest, ABillboardIsAQuadAcrossTheView)
{
    mSfx.mafScaleCurves[SfxParams::kScaleX][0] = 4.0f;
    mSfx.mafScaleCurves[SfxParams::kScaleY][0] = 2.0f;
    Add<BillboardSprite>(SpriteParams::kBillboard, Vector3(0, 0, 0), 1, 0, 0);
    const std::vector<uint8_t> frame = Frame();
    EXPECT_EQ(0xFF0000FFu, At(frame, 0.0f, 0.0f));
    EXPECT_EQ(kBlack, At(frame, 0.0f, 0.4f)) << "2 high at 10 ahead";
    ExpectLikeReference("effects_billboard.png", frame);
}

TEST_F(EffectsImageTest, AGlareGrowsAndBrightensWithDistance)
{
    mParams.mfDistanceScaleFactor = 1.0f;
    mParams.mfDistanceFadeFactor = 0.05f;
    mParams.mfMinGlareDistance = 0.0f;
    mSfx.mafScaleCurves[SfxParams::kScaleX][0] = 10.0f;
    mSfx.mafScaleCurves[SfxParams::kScaleY][0] = 10.0f;
    Add<GlareSprite>(SpriteParams::kGlare, Vector3(3, 0, 0), 1, 1, 0);   // 10.4 away: small and dim
    Add<GlareSprite>(SpriteParams::kGlare, Vector3(-6, 0, 30), 1, 1, 0); // 40.4 away: larger and full
    const std::vector<uint8_t> frame = Frame();
    // World +x shows on the left: x / (distance tan 30) of the half-width.
    const uint32_t near = At(frame, -0.52f, 0.0f);
    const uint32_t far = At(frame, 0.26f, 0.0f);
    EXPECT_NE(near, kBlack);
    EXPECT_EQ(far, 0xFFFF00FFu);
    EXPECT_LT(near >> 24, far >> 24) << "the near glare is dimmer";
    ExpectLikeReference("effects_glare_distances.png", frame);
}

TEST_F(EffectsImageTest, DecalsLieWhereTheirCornersSayAndFadeWhenTheirLifeIsOut)
{
    mSfx.mfLifetime = 0.5f;
    mParams.mfFadeOutTime = 1.0f;
    mParams.muUFrames = 2;
    mParams.muVFrames = 2;
    DecalSprite* decals = Add<DecalSprite>(SpriteParams::kDecal, Vector3(), 0, 1, 1);
    decals->AddDecal(Vector3(2, -1, 0), Vector3(2, 1, 0), Vector3(4, 1, 0), Vector3(4, -1, 0), 0);
    for (int i = 0; i < 30; ++i) // past the first decal's life, halfway through its fade
        Frame();
    decals->AddDecal(Vector3(-4, -1, 0), Vector3(-4, 1, 0), Vector3(-2, 1, 0), Vector3(-2, -1, 0), 3);
    const std::vector<uint8_t> frame = Frame();
    const uint32_t old = At(frame, -0.52f, 0.0f); // world +x shows on the left
    const uint32_t fresh = At(frame, 0.52f, 0.0f);
    EXPECT_EQ(fresh, 0x00FFFFFFu);
    EXPECT_NE(old, kBlack);
    EXPECT_LT((old >> 16) & 0xff, 0xc0u) << "the older decal is fading";
    ExpectLikeReference("effects_decals.png", frame);
}

TEST_F(EffectsImageTest, AStreakTrailsAMovingPoint)
{
    mParams.miTailSegments = 12;
    mSfx.mafScaleCurves[SfxParams::kScaleX][0] = 0.5f;
    StreakSprite* streak = Add<StreakSprite>(SpriteParams::kStreak, Vector3(-4, -2, 0), 1, 1, 1);
    std::vector<uint8_t> frame;
    for (int i = 0; i <= 16; ++i)
    {
        const float t = float(i) / 16.0f;
        streak->SetPosition(-4.0f + 8.0f * t, -2.0f + 4.0f * t * t, 0.0f); // a rising curve
        frame = Frame();
    }
    ExpectLikeReference("effects_streak.png", frame);
}
