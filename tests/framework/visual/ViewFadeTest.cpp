// Colour blends and the fade records of views and of the whole screen.
#include "engine/core/math/Vector4.h"
#include "engine/core/system/Agent.h"
#include "engine/gfx/device/CColorInterpolator.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/view/Camera.h"
#include "framework/camera/CView.h"
#include "framework/visual/CViewFade.h"
#include "framework/visual/FullscreenFade.h"
#include "framework/visual/ViewFadeManager.h"

#include <gtest/gtest.h>

#include <functional>

using Qorv::Color;

namespace {

// Counts its runs and deletion; an optional action runs inside Do.
class FadeCountingAgent : public Qorv::Agent
{
public:
    // Both counters belong to the test and must outlive the agent. The deletion counter may be
    // null when a test does not look at it.
    FadeCountingAgent(int* runs, int* deleted = nullptr) : mpRuns(runs), mpDeleted(deleted) {}
    ~FadeCountingAgent() override
    {
        if (mpDeleted)
            ++*mpDeleted;
    }
    void Do(void*) override
    {
        ++*mpRuns;
        // Calling an empty std::function throws, so an agent without an action stops after
        // counting its run.
        if (mAction)
            mAction();
    }
    std::function<void()> mAction;

private:
    int* mpRuns;
    int* mpDeleted;
};

// Works only while the whole screen has a fade record: the null target stands for the screen, and
// GetFade gives null when there is no record for it.
Color screenColour()
{
    Color colour;
    ViewFadeManager::GetFade(nullptr)->GetColour().GetCurrentAsInt(colour);
    return colour;
}

// The manager is static, so each test starts from an empty one and flushes its own fades at the
// end. Otherwise records and agents of one test would be found by the next.
class ViewFadeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ViewFadeManager::Flush();
        ViewFadeManager::Init();
    }
    void TearDown() override { ViewFadeManager::Flush(); }
};

TEST(ColorInterpolatorTest, ABlendStepsToItsTargetAndThenReportsNoChange)
{
    CColorInterpolator colour;
    // Two seconds in steps of 0.5 move each channel by 0.25. The step that reaches the target
    // still counts as a change, so whoever watches IsChanged sees the final colour; the update
    // after it reports none.
    colour.Start(Color(0, 0, 0, 0), Color(255, 255, 255, 255), 2.0f);
    for (float expected : {0.25f, 0.5f, 0.75f, 1.0f})
    {
        colour.Update(0.5f);
        EXPECT_FLOAT_EQ(expected, colour.GetCurrent().r);
        EXPECT_TRUE(colour.IsChanged()) << expected;
    }
    EXPECT_FALSE(colour.IsActive());
    colour.Update(0.5f);
    EXPECT_FALSE(colour.IsChanged());
}

TEST(ColorInterpolatorTest, ChannelsAreClampedAndTruncatedTo8Bits)
{
    CColorInterpolator colour;
    // Values are first held between 0 and 1 and then cut, not rounded: 1.5 gives 255, -0.2 gives
    // 0, 0.999 * 255 = 254.7 gives 254 and 0.5 gives 127.
    colour.Init(Qorv::FloatColor(1.5f, -0.2f, 0.999f, 0.5f));
    Color out;
    colour.GetCurrentAsInt(out);
    EXPECT_EQ(Color(255, 0, 254, 127), out);
    // With no duration the target is reached inside Fade itself, without an Update, and must still
    // be reported as a change.
    colour.Fade(Color(0, 0, 0, 255), 0.0f);
    EXPECT_FALSE(colour.IsActive());
    EXPECT_TRUE(colour.IsChanged());
    EXPECT_FLOAT_EQ(1.0f, colour.GetCurrent().a);
}

TEST_F(ViewFadeTest, AFirstScreenFadeBlendsFromTransparentBlackAndTellsItsAgentAtTheEnd)
{
    int runs = 0;
    // No start colour is given and the record is new, so the blend starts at transparent black:
    // after half a second the alpha is 127.
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 255), 1.0f, new FadeCountingAgent(&runs));
    EXPECT_TRUE(ViewFadeManager::IsFading());
    ViewFadeManager::Update(0.5f);
    EXPECT_EQ(Color(0, 0, 0, 127), screenColour());
    EXPECT_EQ(0, runs);
    ViewFadeManager::Update(0.5f);
    EXPECT_EQ(Color(0, 0, 0, 255), screenColour());
    EXPECT_EQ(1, runs);
    // An update after the end must not run the agent again.
    ViewFadeManager::Update(0.5f);
    EXPECT_EQ(1, runs);
    EXPECT_FALSE(ViewFadeManager::IsFading());
    ViewFadeManager::Render(); // a finished opaque fade keeps covering the screen
}

TEST_F(ViewFadeTest, ASecondFadeOfTheSameTargetReplacesTheFirstAndDeletesItsAgentUntold)
{
    int firstRuns = 0, firstDeleted = 0, secondRuns = 0;
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 255), 1.0f, new FadeCountingAgent(&firstRuns, &firstDeleted));
    ViewFadeManager::Update(0.5f);
    // The agent of the replaced fade is deleted right here without being run, so code that waits
    // for a fade to end hears nothing if another fade takes its place.
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 0), 1.0f, new FadeCountingAgent(&secondRuns));
    EXPECT_EQ(1, firstDeleted);
    EXPECT_EQ(0, firstRuns);
    EXPECT_EQ(1u, ViewFadeManager::GetCount());
    ViewFadeManager::Update(1.0f);
    EXPECT_EQ(1, secondRuns);
    EXPECT_EQ(Color(0, 0, 0, 0), screenColour());
}

TEST_F(ViewFadeTest, ATwoColourFadeStartsFromItsFirstColour)
{
    Qorv::FullscreenFade::Fade(Color(255, 0, 0, 255), Color(0, 0, 255, 255), 1.0f, nullptr);
    // The first colour is shown before any Update, so there is no frame with an older colour.
    EXPECT_EQ(Color(255, 0, 0, 255), screenColour());
    EXPECT_EQ(Color(0, 0, 255, 255), Qorv::FullscreenFade::GetTargetColor());
}

TEST_F(ViewFadeTest, AnAgentMayStartTheNextFadeOfItsOwnRecord)
{
    // The chain conversations use: an instant fade out whose agent fades back in.
    int outRuns = 0, outDeleted = 0, inRuns = 0;
    auto* out = new FadeCountingAgent(&outRuns, &outDeleted);
    // This action runs inside Do, while the record is still finishing its fade, and replaces the
    // fade in that same record. The manager has to cope with that and still delete the outgoing
    // agent exactly once.
    out->mAction = [&] { Qorv::FullscreenFade::Fade(Color(0, 0, 0, 0), 1.0f, new FadeCountingAgent(&inRuns)); };
    // A fade without duration runs its agent before Fade returns, which is why the counts are
    // checked with no Update between.
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 255), 0.0f, out);
    EXPECT_EQ(1, outRuns);
    EXPECT_EQ(1, outDeleted);
    // The fade back in starts from the opaque black just reached, so the screen stays black until
    // the next Update.
    EXPECT_EQ(Color(0, 0, 0, 255), screenColour());
    ViewFadeManager::Update(1.0f);
    EXPECT_EQ(1, inRuns);
    EXPECT_EQ(Color(0, 0, 0, 0), screenColour());
}

TEST_F(ViewFadeTest, ASuspendedFadeWaitsAndANewFadeClearsTheSuspension)
{
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 255), 1.0f, nullptr);
    ViewFadeManager::Suspend();
    // Time that passes while suspended is not made up later: after Resume another half second
    // gives alpha 127, not 255.
    ViewFadeManager::Update(0.5f);
    EXPECT_EQ(Color(0, 0, 0, 0), screenColour());
    ViewFadeManager::Resume();
    ViewFadeManager::Update(0.5f);
    EXPECT_EQ(Color(0, 0, 0, 127), screenColour());
    ViewFadeManager::Suspend();
    // The suspension belongs to the fade that was stopped, so a new fade on the same target runs
    // without a call to Resume.
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 0), 1.0f, nullptr);
    EXPECT_FALSE(ViewFadeManager::GetFade(nullptr)->IsSuspended());
}

TEST_F(ViewFadeTest, EachTargetHasItsRecordAndAnEleventhTargetIsDroppedButToldAtOnce)
{
    // The views take up every record, so the screen fade started below finds none free.
    CView views[ViewFadeManager::kMaxFades];
    for (CView& view : views)
        ViewFadeManager::Fade(&view, Color(255, 255, 255, 255), 1.0f, nullptr);
    EXPECT_EQ(ViewFadeManager::kMaxFades, ViewFadeManager::GetCount());
    EXPECT_NE(nullptr, ViewFadeManager::GetFade(&views[3]));
    int runs = 0, deleted = 0;
    // The capture keeps the message about the dropped fade out of the test output; its text is not
    // checked.
    testing::internal::CaptureStderr();
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 255), 1.0f, new FadeCountingAgent(&runs, &deleted));
    testing::internal::GetCapturedStderr();
    // Even though the fade is dropped, its agent runs once and is deleted, so code that waits for
    // the end of the fade can go on.
    EXPECT_EQ(1, runs);
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(nullptr, ViewFadeManager::GetFade(nullptr));
}

TEST_F(ViewFadeTest, AViewFadeCoversOnlyItsViewportAndTheScreenFadeTheWholeFrameBuffer)
{
    CView view;
    view.SetViewport(Qorv::Vector4(10, 20, 300, 200));
    ViewFadeManager::Fade(&view, Color(255, 0, 0, 255), 1.0f, nullptr);
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 255), 1.0f, nullptr);
    unsigned int width = 0, height = 0;
    // The size is asked for instead of written down, so the expected screen rectangle follows the
    // frame buffer.
    Qorv::RenderContext::GetFrameBufferDimensions(width, height);
    struct Case
    {
        const CView* target;
        float x, y, w, h;
    } cases[] = {{&view, 10, 20, 300, 200}, {nullptr, 0, 0, float(width), float(height)}};
    for (const Case& c : cases)
    {
        const CViewFade* fade = ViewFadeManager::GetFade(c.target);
        ASSERT_NE(nullptr, fade);
        const Qorv::Camera* camera = fade->GetCamera();
        ASSERT_NE(nullptr, camera);
        EXPECT_EQ(Qorv::Camera::Orthographic, camera->GetProjectionMode());
        // The clip planes equal the target's rectangle in pixels, with y growing downwards: the
        // view at (10, 20) sized 300 by 200 has left 10, right 310, top 20 and bottom 220. One
        // unit of the quad is then one pixel.
        EXPECT_EQ(c.x, camera->GetClipPlane(Qorv::Camera::Left));
        EXPECT_EQ(c.x + c.w, camera->GetClipPlane(Qorv::Camera::Right));
        EXPECT_EQ(c.y + c.h, camera->GetClipPlane(Qorv::Camera::Bottom));
        EXPECT_EQ(c.y, camera->GetClipPlane(Qorv::Camera::Top));
        EXPECT_EQ(c.x, camera->GetViewport().x);
        EXPECT_EQ(c.w, camera->GetViewport().z);
        EXPECT_EQ(c.h, camera->GetViewport().w);
        ASSERT_NE(nullptr, fade->GetQuad());
        EXPECT_EQ(6u, fade->GetQuad()->GetNumVertices());
    }
    ViewFadeManager::Render(); // without a render context nothing is drawn
}

TEST_F(ViewFadeTest, FlushDeletesAgentsUntold)
{
    int runs = 0, deleted = 0;
    Qorv::FullscreenFade::Fade(Color(0, 0, 0, 255), 1.0f, new FadeCountingAgent(&runs, &deleted));
    // Unlike a dropped fade, a flushed one deletes its agent without running it, so no action can
    // start a new fade while the manager is being emptied.
    ViewFadeManager::Flush();
    EXPECT_EQ(0, runs);
    EXPECT_EQ(1, deleted);
    EXPECT_EQ(0u, ViewFadeManager::GetCount());
}

} // namespace
