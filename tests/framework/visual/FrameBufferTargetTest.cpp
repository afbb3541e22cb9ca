// What draws into the frame buffer takes its raster from the render context
// (buffer handle 1) and holds one reference to it while it lives.
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/device/RenderContextInit.h"
#include "engine/gfx/render/DynamicShadow.h"
#include "engine/gfx/render/RenderObject.h"
#include "engine/gfx/texture/Raster.h"
#include "engine/gfx/view/Camera.h"
#include "engine/2d/SpriteRenderer.h"
#include "framework/control/PointerManager.h"
#include "framework/visual/CSun.h"
#include "framework/visual/CViewFade.h"
#include "framework/visual/FullscreenFade.h"
#include "framework/visual/ViewFadeManager.h"
#include "tests/framework/object/ObjectTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Qorv::RenderContext;

class FrameBufferTargetTest : public QorvTest::ObjectModelTest
{
protected:
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        mpPrevious = RenderContext::GetCurrent();
        RenderContext::SetCurrent(RenderContext::Create());
        ASSERT_TRUE(RenderContext::GetCurrent()->Init(Qorv::RenderContextInit()));
        mpFrame = RenderContext::GetCurrent()->GetFrameBuffer(RenderContext::kBufferFront);
        ASSERT_NE(nullptr, mpFrame);
        miHeld = mpFrame->GetRefCount();
    }
    void TearDown() override
    {
        if (mpFrame)
            mpFrame->RemoveRef();
        RenderContext::SetCurrent(mpPrevious);
        ObjectModelTest::TearDown();
    }
    // References to the frame buffer beyond those held when the test began.
    int Extra() const { return mpFrame->GetRefCount() - miHeld; }

    RenderContext* mpPrevious = nullptr;
    Qorv::Raster* mpFrame = nullptr;
    int miHeld = 0;
};

TEST_F(FrameBufferTargetTest, TheSunsLensFlaresDrawIntoFrameBufferOne)
{
    Qorv::RenderObject sunObject;
    CSun* sun = new CSun();
    sun->mpSunObject = &sunObject;
    sun->mbLensFlare = true;
    sun->maLensFlares[0].miSpriteIndex = 0;
    ASSERT_EQ(0u, sun->Init());
    ASSERT_NE(nullptr, sun->GetSpriteRenderer());
    EXPECT_EQ(mpFrame, sun->GetSpriteRenderer()->GetRenderTargetColorRaster());
    EXPECT_EQ(1, Extra());
    delete sun;
    EXPECT_EQ(0, Extra());
}

TEST_F(FrameBufferTargetTest, FadeCamerasRenderIntoFrameBufferOne)
{
    ViewFadeManager::Flush();
    ViewFadeManager::Init();
    // Counted from here: the flush may drop what fades of earlier tests held.
    miHeld = mpFrame->GetRefCount();
    Qorv::FullscreenFade::Fade(Qorv::Color(0, 0, 0, 255), 1.0f, nullptr);
    const CViewFade* fade = ViewFadeManager::GetFade(nullptr);
    ASSERT_TRUE(fade && fade->GetCamera());
    EXPECT_EQ(mpFrame, fade->GetCamera()->GetRaster());
    EXPECT_EQ(1, Extra());
    ViewFadeManager::Flush();
    EXPECT_EQ(0, Extra());
}

TEST_F(FrameBufferTargetTest, ShadowCamerasRenderIntoFrameBufferOne)
{
    {
        Qorv::DynamicShadow shadow;
        shadow.Initialize(128, 120);
        shadow.Initialize(256, 120); // the camera is made once
        ASSERT_NE(nullptr, shadow.GetCamera());
        EXPECT_EQ(mpFrame, shadow.GetCamera()->GetRaster());
        EXPECT_EQ(1, Extra());
    }
    EXPECT_EQ(0, Extra());
}

TEST_F(FrameBufferTargetTest, ThePointerSpritesDrawIntoFrameBufferOne)
{
    PointerManager::Init();
    EXPECT_EQ(mpFrame, PointerManager::GetRenderer()->GetRenderTargetColorRaster());
    const int extra = Extra();
    PointerManager::Init(); // the renderer made again lets the old one's reference go
    EXPECT_EQ(extra, Extra());
}

} // namespace
