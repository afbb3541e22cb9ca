/*
 * Checks the render system by drawing whole frames on the started game and comparing the call
 * trace with an exact list of steps. The frame fixture swaps the registered views for its own and
 * puts them back afterwards, and DrawFrame turns the trace into a list with the world's inner
 * steps removed. One test reads the values that startup leaves in the engine. The dictionary
 * fixture loads small texture dictionaries and hands them to RenderSys, to check which ones a
 * flush releases and what happens when the record is full. The game is started once and shared, so
 * the tests put back what they change.
 */
#include "framework/render/RenderSys.h"

#include "engine/core/system/CallTrace.h"
#include "engine/gfx/device/OffscreenBufferManager.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/render/MeshRenderer.h"
#include "engine/gfx/shader/ShimmerShader.h"
#include "engine/gfx/texture/RasterDictionaryFile.h"
#include "engine/gfx/texture/RasterManager.h"
#include "engine/gfx/texture/TextureDictionaryHandler.h"
#include "framework/camera/CView.h"
#include "framework/camera/ViewManager.h"
#include "framework/visual/CRenderWorld.h"
#include "framework/visual/CRenderable.h"
#include "framework/visual/DynamicShadowManager.h"
#include "tests/engine/core/property/PropertyFixture.h"
#include "tests/framework/main/GameTestSupport.h"
#include "tests/support/LogCapture.h"
#include "tools/lib/stream/AssetPayloads.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Steps = std::vector<std::string>;

// Always visible; counts what each view asks of it.
struct CountingRenderable : CRenderable
{
    // Without the frustum test the object counts as visible wherever the view looks, so the
    // counters depend only on how many views are drawn.
    CountingRenderable() { muRenderFlags = kRenderNoFrustumTest; }
    void PerCameraPreRender(Qorv::Camera&) override { ++miPreRenders; }
    void Render() override { ++miRenders; }
    int miPreRenders = 0;
    int miRenders = 0;
};

// One frame drawn straight through the render system, on the started game,
// with the views the test registers in place of any left registered.
struct RenderSysFrameTest : QorvTest::GameFrameFixture
{
    void SetUp() override
    {
        GameFrameFixture::SetUp();
        // Every slot is saved, empty ones as null, so an index in mSavedViews is also the slot
        // that TearDown restores.
        for (unsigned int i = 0; i < ViewManager::GetMaxViews(); ++i)
        {
            mSavedViews.push_back(ViewManager::GetView(i));
            ViewManager::UnregisterView(i);
        }
    }
    void TearDown() override
    {
        // The test's views go first, since some slots they occupy may have been empty before and
        // would not be overwritten by the restore.
        for (unsigned int i = 0; i < ViewManager::GetMaxViews(); ++i)
            ViewManager::UnregisterView(i);
        for (unsigned int i = 0; i < mSavedViews.size(); ++i)
            if (mSavedViews[i])
                ViewManager::RegisterView(i, mSavedViews[i]);
        // One test switches this off, and the setting is static; left off, it would strip the
        // steps from every later frame.
        RenderSys::EnableStandardRendering(true);
        GameFrameFixture::TearDown();
    }

    // The render world's own steps inside a view are left out.
    Steps DrawFrame()
    {
        // Tracing covers just this one frame and is switched off again before returning.
        Qorv::CallTrace::Enable(true);
        RenderSys::Render();
        Steps steps;
        // True between a world's Render step and the Game::Render that follows it; steps seen
        // meanwhile are dropped.
        bool inWorld = false;
        for (const std::string& step : QorvTest::TraceSteps())
        {
            // The flag is cleared before the push, so Game::Render itself is kept.
            // CRenderWorld::Render is likewise kept, because the flag is set only after its push.
            // With two views the hiding starts and ends once for each.
            if (step == "Game::Render")
                inWorld = false;
            if (!inWorld)
                steps.push_back(step);
            // An rfind that may only match at position 0 is a prefix test; the view number after
            // the bracket can be anything.
            if (step.rfind("CRenderWorld::Render(", 0) == 0)
                inWorld = true;
        }
        Qorv::CallTrace::Enable(false);
        return steps;
    }

    CView mViews[2]; // outlive TearDown, which unregisters them
    std::vector<CView*> mSavedViews;
};

} // namespace

// Needs no fixture, as it only reads what starting the game has left behind. The pointers that
// later checks rely on are asserted first, so a failed startup ends the test there.
TEST(RenderSysStartup, LeavesTheGraphicsEngineSetUpWithTheGamesValues)
{
    QorvTest::StartGameOnce();
    const Qorv::RenderContext* context = Qorv::RenderContext::GetCurrent();
    ASSERT_NE(nullptr, context);
    EXPECT_TRUE(context->IsInitialised());
    EXPECT_EQ(32u, Qorv::RasterManager::GetInstance()->GetSlotCount());
    EXPECT_EQ(1200u, Qorv::MeshRenderer::GetQueueCapacity(Qorv::SurfaceShader::Opaque));
    EXPECT_EQ(600u, Qorv::MeshRenderer::GetQueueCapacity(Qorv::SurfaceShader::Transparent));
    EXPECT_EQ(300u, Qorv::MeshRenderer::GetQueueCapacity(Qorv::SurfaceShader::RenderedAfter));
    EXPECT_NE(nullptr, Qorv::OffscreenBufferManager::GetDepthBufferCopy());
    ASSERT_NE(nullptr, Qorv::OffscreenBufferManager::GetFrameBufferCopy());
    // The shimmer effect must read the very buffer that the manager copies the frame into, hence
    // the comparison of pointers.
    EXPECT_EQ(Qorv::OffscreenBufferManager::GetFrameBufferCopy(), Qorv::ShimmerShader::GetFrameBufferTexture());
    EXPECT_EQ(16, DynamicShadowManager::GetMaxShadows());
    EXPECT_EQ(3, DynamicShadowManager::GetMaxHighDetailShadows());
    // Through this callback the dictionaries that get loaded reach the record which
    // RenderSys::Flush later releases.
    EXPECT_EQ(&RenderSys::OnTextureDictionaryLoaded, Qorv::TextureDictionaryHandler::GetTextureDictionaryCallback());
    ASSERT_NE(nullptr, RenderSys::pRenderWorld);
    EXPECT_EQ(CRenderWorld::spCurrent, RenderSys::pRenderWorld);
    float width = 0.0f, height = 0.0f;
    RenderSys::GetLogicalScreenSize(width, height);
    EXPECT_FLOAT_EQ(640.0f, width) << "the hook scales the frame buffer to 640 x 480 logical units";
    EXPECT_FLOAT_EQ(480.0f, height);
}

TEST_F(RenderSysFrameTest, WithStandardRenderingOffAFrameStillClearsRunsTheMovieEndsAndSwaps)
{
    RenderSys::EnableStandardRendering(false);
    // A view is registered so that the missing view steps are due to the switch and not to an
    // empty view list.
    ViewManager::RegisterView(0, &mViews[0]);
    const Steps expected = {
        "Game::PreRender", "RenderContext::BeginFrame", "Camera::Clear(0,0)",         "VideoManager::Render",
        "Game::EndRender", "RenderContext::EndFrame",   "RenderContext::SwapBuffers",
    };
    EXPECT_EQ(expected, DrawFrame()) << "no cull, no shadow update, no view pass, no post-processing";
}

TEST_F(RenderSysFrameTest, WithoutViewsTheViewLoopsDoNothingAndTheCurrentViewEndsAtZero)
{
    // A stale value, to show that the frame resets the current view even when there is no view to
    // step through.
    RenderSys::uCurrentView = 5;
    const Steps expected = {
        "Game::PreRender",         "RenderContext::BeginFrame",  "Camera::Clear(0,0)",   "DynamicShadowManager::Update",
        "Bloom::Render",           "DepthBlur::Render",          "VideoManager::Render", "Game::EndRender",
        "RenderContext::EndFrame", "RenderContext::SwapBuffers",
    };
    EXPECT_EQ(expected, DrawFrame());
    EXPECT_EQ(0u, RenderSys::uCurrentView);
}

// Both culls come before BeginFrame and both draws after it, so the results of the first view's
// cull must survive the second cull until they are drawn.
TEST_F(RenderSysFrameTest, EveryViewIsCulledBeforeTheFrameBeginsThenDrawnInTurn)
{
    ViewManager::RegisterView(0, &mViews[0]);
    ViewManager::RegisterView(1, &mViews[1]);
    CountingRenderable renderable;
    RenderSys::pRenderWorld->RegisterObject(&renderable);
    ASSERT_TRUE(RenderSys::pRenderWorld->IsRegistered(&renderable));
    const Steps steps = DrawFrame();
    // Taken out of the world before any check and before the local object goes out of scope; the
    // world would otherwise keep a pointer to a dead object.
    RenderSys::pRenderWorld->UnRegisterObject(&renderable);
    const Steps expected = {
        "Game::PreRender",         "CRenderWorld::Cull(0)",
        "CRenderWorld::Cull(1)",   "RenderContext::BeginFrame",
        "Camera::Clear(0,0)",      "DynamicShadowManager::Update",
        "View::Begin(0)",          "Game::PerCameraPreRender(0)",
        "CRenderWorld::Render(0)", "Game::Render",
        "View::Begin(1)",          "Game::PerCameraPreRender(1)",
        "CRenderWorld::Render(1)", "Game::Render",
        "Bloom::Render",           "DepthBlur::Render",
        "VideoManager::Render",    "Game::EndRender",
        "RenderContext::EndFrame", "RenderContext::SwapBuffers",
    };
    EXPECT_EQ(expected, steps);
    // The index is left one past the last view drawn, so with views 0 and 1 it reads 2.
    EXPECT_EQ(2u, RenderSys::uCurrentView) << "the number of views once the frame is drawn";
    EXPECT_EQ(2, renderable.miPreRenders) << "once per view";
    EXPECT_EQ(2, renderable.miRenders);
}

TEST_F(RenderSysFrameTest, WithoutARenderWorldTheFrameClearsToTheFixedBlue)
{
    // The world belongs to the running game, so its pointer is kept aside and put back straight
    // after the frame, ahead of the checks.
    CRenderWorld* world = RenderSys::pRenderWorld;
    RenderSys::pRenderWorld = nullptr;
    ViewManager::RegisterView(0, &mViews[0]);
    const Steps steps = DrawFrame();
    RenderSys::pRenderWorld = world;
    // Compared with a frame that has a world, the cull and world render steps are gone, but the
    // view is still begun and Game::Render still runs.
    const Steps expected = {
        "Game::PreRender",
        "RenderContext::BeginFrame",
        "Camera::Clear(20,100)",
        "DynamicShadowManager::Update",
        "View::Begin(0)",
        "Game::PerCameraPreRender(0)",
        "Game::Render",
        "Bloom::Render",
        "DepthBlur::Render",
        "VideoManager::Render",
        "Game::EndRender",
        "RenderContext::EndFrame",
        "RenderContext::SwapBuffers",
    };
    EXPECT_EQ(expected, steps) << "the clear is (20, 50, 100, 255); nothing reaches a world";
}

// Works on the raster manager shared with the rest of the game, so counts are taken relative to
// muBefore instead of from zero.
struct RenderSysDictionaryTest : testing::Test
{
    void SetUp() override
    {
        QorvTest::StartGameOnce();
        QorvTest::UnloadLevel(); // a full flush: the record starts empty
        mpRasters = Qorv::RasterManager::GetInstance();
        muBefore = mpRasters->GetDictionaryCount();
    }

    // Reads count dictionaries and reports each one to RenderSys, as the load callback would.
    // Returns how many the raster manager has gained since SetUp, which covers earlier calls too.
    unsigned int Load(unsigned int count)
    {
        for (unsigned int i = 0; i < count; ++i)
        {
            // Named after the number of handles so far, which keeps names unique across calls: the
            // first is RsysTex0, the seventeenth RsysTex16.
            QorvTest::ByteStream image(
                Qorv::Tools::AssetPayloads::TextureDictionary({"RsysTex" + std::to_string(mHandles.size())}));
            mHandles.push_back(Qorv::RasterDictionaryFile::Read(image.Get(), nullptr));
            RenderSys::OnTextureDictionaryLoaded(mHandles.back());
        }
        return mpRasters->GetDictionaryCount() - muBefore;
    }

    Qorv::RasterManager* mpRasters = nullptr;
    unsigned int muBefore = 0;
    std::vector<unsigned int> mHandles;
};

TEST_F(RenderSysDictionaryTest, APartialFlushKeepsTheDictionariesAndAFullFlushReleasesEachOnce)
{
    ASSERT_EQ(0u, RenderSys::GetDictionaryHandleCount());
    ASSERT_EQ(3u, Load(3));
    // A partial flush must leave both sides alone: the record of handles and the dictionaries
    // themselves.
    RenderSys::Flush(false);
    EXPECT_EQ(3u, RenderSys::GetDictionaryHandleCount());
    EXPECT_EQ(muBefore + 3, mpRasters->GetDictionaryCount());
    RenderSys::Flush(true);
    EXPECT_EQ(0u, RenderSys::GetDictionaryHandleCount());
    EXPECT_EQ(muBefore, mpRasters->GetDictionaryCount());
    // A lookup by name confirms that the textures are gone, not just that the count has dropped.
    EXPECT_EQ(nullptr, mpRasters->FindRaster("RsysTex0", nullptr));
    // The record is empty by now. A handle released again here would pull the count below its
    // starting value.
    RenderSys::Flush(true);
    EXPECT_EQ(muBefore, mpRasters->GetDictionaryCount()) << "nothing is released twice";
}

TEST_F(RenderSysDictionaryTest, ASeventeenthDictionaryIsRefusedAndLoggedAndStaysLoaded)
{
    // Must exist before the load, since the refusal is logged while the last dictionary is being
    // reported.
    QorvTest::LogCapture log;
    // All of them load, one more than the record holds; the limit applies to what RenderSys
    // remembers, not to what the raster manager accepts.
    ASSERT_EQ(RenderSys::kMaxDictionaries + 1, Load(RenderSys::kMaxDictionaries + 1));
    EXPECT_EQ(RenderSys::kMaxDictionaries, RenderSys::GetDictionaryHandleCount());
    const std::vector<std::string> errors = log.Texts(Qorv::Log::kError);
    ASSERT_EQ(1u, errors.size());
    EXPECT_NE(std::string::npos, errors[0].find("texture dictionary " + std::to_string(mHandles.back()))) << errors[0];
    RenderSys::Flush(true);
    EXPECT_EQ(muBefore + 1, mpRasters->GetDictionaryCount()) << "only the recorded ones are released";
    EXPECT_NE(nullptr, mpRasters->FindRaster("RsysTex16", nullptr));
    // The refused dictionary is in no record, so the test has to drop its reference itself or it
    // would stay loaded for later tests.
    mpRasters->RemoveRef(mHandles.back(), nullptr);
}
