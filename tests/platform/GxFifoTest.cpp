/*
 * Checks the graphics command FIFO: calls are queued in a buffer the caller supplies and run later
 * against a backend, here mostly a recorder whose command list the tests inspect. The queue runs
 * at a flush, at DrawDone, or when the next command does not fit. Draw sync tokens and breakpoints
 * report through callbacks as execution reaches them. Those callbacks write to globals that
 * outlive a test, so the tests using them reset them first.
 */
#include "platform/gx/Gx.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace Gx = Qorv::Gx;

namespace {

struct GxFifoTest : testing::Test
{
    // Storage lent to Gx, which keeps using it after Init. It must stay in place until Shutdown,
    // so it is resized only together with a new Init.
    std::vector<uint32_t> mFifo;

    void Use(size_t bytes)
    {
        mFifo.assign(bytes / 4, 0);
        Gx::Init(mFifo.data(), static_cast<uint32_t>(bytes));
    }
    void SetUp() override { Use(4096); }
    void TearDown() override
    {
        Gx::SetDrawSyncCallback(nullptr);
        Gx::Shutdown();
    }
};

// The callbacks are plain functions with no context argument, so what they see is kept in globals.
std::vector<uint16_t> gTokensSeen;
int gBreaks = 0;
bool gReleaseAtBreak = false;

void onBreak()
{
    ++gBreaks;
    // Disabling the breakpoint from inside the callback lets the same flush carry on past it.
    if (gReleaseAtBreak)
        Gx::DisableBreakPt();
}

void rememberToken(uint16_t token)
{
    gTokensSeen.push_back(token);
}

} // namespace

TEST_F(GxFifoTest, CommandsRunOnlyAtAFlushInIssueOrderWithTheirValues)
{
    QorvTest::RecordingGxBackend gpu;
    const uint8_t red[4] = {255, 0, 0, 128};
    Gx::SetCopyClear(1, 2, 3, 4);
    Gx::SetBlendMode(Gx::kBlendAlpha);
    Gx::SetZMode(false, true);
    Gx::DrawRect(10.0f, 20.0f, 30.0f, 40.0f, 0.25f, 0.5f, 0.75f, 1.0f, red);
    Gx::CopyDisp(true);
    EXPECT_TRUE(gpu.mCommands.empty());

    Gx::Flush();
    ASSERT_EQ(5u, gpu.mCommands.size());
    EXPECT_EQ(Gx::kCmdSetCopyClear, gpu.mCommands[0].meKind);
    EXPECT_EQ(3, gpu.mCommands[0].mauColor[2]);
    EXPECT_EQ(Gx::kBlendAlpha, gpu.mCommands[1].muValue);
    EXPECT_EQ(2u, gpu.mCommands[2].muValue); // no test, writes on
    const Gx::Command& quad = gpu.mCommands[3];
    EXPECT_EQ(Gx::kCmdDrawQuad, quad.meKind);
    // The corners run round the rectangle: vertex 2 is the (30, 40) corner and vertex 3 is (10,
    // 40), which pairs the first u, 0.25, with the second v, 1.
    EXPECT_FLOAT_EQ(30.0f, quad.maVertices[2].mfX);
    EXPECT_FLOAT_EQ(40.0f, quad.maVertices[2].mfY);
    EXPECT_FLOAT_EQ(0.25f, quad.maVertices[3].mfU);
    EXPECT_FLOAT_EQ(1.0f, quad.maVertices[3].mfV);
    EXPECT_EQ(128, quad.maVertices[1].mauColor[3]);
    EXPECT_EQ(1u, gpu.mCommands[4].muValue);
    // Equal pointers mean the FIFO is empty again.
    EXPECT_EQ(Gx::GetWritePointer(), Gx::GetReadPointer());
}

TEST_F(GxFifoTest, AFullFifoDrainsBeforeTheNextCommandAndLosesNothing)
{
    Use(64); // two 6-word commands fit, a third does not
    QorvTest::RecordingGxBackend gpu;
    // The 64 bytes are 16 words: two viewports take 12 and a third would need 18. Drains therefore
    // come before calls 2, 4 and 6, and the last command waits for the flush.
    for (uint32_t i = 0; i < 7; ++i)
        Gx::SetViewport(static_cast<float>(i), 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(6u, gpu.mCommands.size()); // three drains of two
    Gx::Flush();
    ASSERT_EQ(7u, gpu.mCommands.size());
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(i), gpu.mCommands[i].mafValues[0]);
}

TEST_F(GxFifoTest, ACommandLargerThanTheFifoIsDroppedAlone)
{
    Use(64); // a quad needs 25 words
    QorvTest::RecordingGxBackend gpu;
    const uint8_t white[4] = {255, 255, 255, 255};
    Gx::SetBlendMode(Gx::kBlendNone);
    // Draining cannot help a command of 25 words in a FIFO of 16, so it is dropped while its
    // neighbours still run.
    Gx::DrawRect(0, 0, 1, 1, 0, 0, 1, 1, white);
    Gx::CopyDisp(false);
    Gx::Flush();
    ASSERT_EQ(2u, gpu.mCommands.size());
    EXPECT_EQ(Gx::kCmdSetBlendMode, gpu.mCommands[0].meKind);
    EXPECT_EQ(Gx::kCmdCopyDisp, gpu.mCommands[1].meKind);
}

TEST_F(GxFifoTest, DrawSyncTokensReportAsExecutionPassesThemAndWrap)
{
    QorvTest::RecordingGxBackend gpu;
    gTokensSeen.clear();
    Gx::SetDrawSyncCallback(&rememberToken);
    Gx::SetDrawSync(65535);
    Gx::SetViewport(0, 0, 1, 1);
    Gx::SetDrawSync(0);
    EXPECT_TRUE(gTokensSeen.empty());
    Gx::DrawDone();
    EXPECT_EQ((std::vector<uint16_t>{65535, 0}), gTokensSeen);
    // This is the token passed last, not the highest one.
    EXPECT_EQ(0, Gx::ReadDrawSync());
    // Tokens reach the backend as commands too: two tokens and one viewport.
    EXPECT_EQ(3u, gpu.mCommands.size());
}

TEST_F(GxFifoTest, WithoutABackendCommandsAreDroppedButTokensStillReport)
{
    gTokensSeen.clear();
    Gx::SetBackend(nullptr);
    Gx::SetDrawSyncCallback(&rememberToken);
    Gx::SetDrawSync(7);
    Gx::Flush();
    EXPECT_EQ(7, Gx::ReadDrawSync());
    EXPECT_EQ(1u, gTokensSeen.size());
}

TEST_F(GxFifoTest, TexturesCarryANewSerialAndAVersionThatChangesWithTheirPixels)
{
    QorvTest::RecordingGxBackend gpu;
    const uint8_t pixels[4] = {1, 2, 3, 4};
    Gx::TexObj a, b;
    Gx::InitTexObj(a, pixels, 1, 1);
    Gx::InitTexObj(b, pixels, 1, 1);
    // Both objects use the same pixels, so the serial identifies the object and not the pixel
    // address.
    EXPECT_NE(a.muSerial, b.muSerial);
    const uint32_t version = a.muVersion;
    Gx::InvalidateTexObj(a);
    EXPECT_NE(version, a.muVersion);

    // Releasing zeroes the serial in the object, while the queued release command carries the old
    // value. It is saved here for that comparison.
    const uint32_t serial = a.muSerial;
    // The queued command holds the address of the object, so the object must live until the flush.
    Gx::SetTexture(&a);
    Gx::ReleaseTexObj(a);
    Gx::ReleaseTexObj(a); // once only
    Gx::Flush();
    ASSERT_EQ(2u, gpu.mCommands.size());
    EXPECT_EQ(&a, gpu.mCommands[0].mpTexture);
    EXPECT_EQ(serial, gpu.mCommands[1].muSerial);
    EXPECT_EQ(0u, a.muSerial);
}

TEST_F(GxFifoTest, OrthographicProjectionMapsTheCornersOntoTheViewport)
{
    QorvTest::RecordingGxBackend gpu;
    Gx::SetOrthographic(228.0f, -228.0f, -304.0f, 304.0f, 0.0f, 500.0f);
    Gx::Flush();
    const float* m = gpu.mCommands.at(0).mafValues; // column-major
    // Row 0 gives clip x and row 1 clip y. The points have z = 0, so the third column is left out.
    auto clip = [m](float x, float y, int row) { return m[row] * x + m[4 + row] * y + m[12 + row]; };
    EXPECT_FLOAT_EQ(-1.0f, clip(-304.0f, 228.0f, 0));
    EXPECT_FLOAT_EQ(1.0f, clip(-304.0f, 228.0f, 1)); // top
    EXPECT_FLOAT_EQ(1.0f, clip(304.0f, -228.0f, 0));
    EXPECT_FLOAT_EQ(-1.0f, clip(304.0f, -228.0f, 1));
}

TEST_F(GxFifoTest, ExecutionStopsAtABreakpointUntilItIsDisabled)
{
    QorvTest::RecordingGxBackend gpu;
    gBreaks = 0;
    gReleaseAtBreak = false;
    Gx::SetBreakPtCallback(&onBreak);
    Gx::SetViewport(1, 0, 1, 1);
    // The breakpoint sits at the current write position, after the first viewport and before the
    // second, so a flush runs only the first.
    Gx::EnableBreakPt(Gx::GetWritePointer());
    Gx::SetViewport(2, 0, 1, 1);
    Gx::Flush();
    Gx::Flush();
    ASSERT_EQ(1u, gpu.mCommands.size());
    EXPECT_EQ(1, gBreaks); // reported once, however often the FIFO is flushed
    Gx::DisableBreakPt();
    Gx::Flush();
    ASSERT_EQ(2u, gpu.mCommands.size());
    EXPECT_FLOAT_EQ(2.0f, gpu.mCommands[1].mafValues[0]);
    // TearDown resets the draw sync callback but not this one, so the test does it.
    Gx::SetBreakPtCallback(nullptr);
}

TEST_F(GxFifoTest, ABreakpointReleasedByItsCallbackHoldsNothing)
{
    QorvTest::RecordingGxBackend gpu;
    gBreaks = 0;
    gReleaseAtBreak = true;
    Gx::SetBreakPtCallback(&onBreak);
    // Nothing is queued ahead of the breakpoint, so the viewport can run in this single flush only
    // if the callback lifts the stop.
    Gx::EnableBreakPt(Gx::GetWritePointer());
    Gx::SetViewport(1, 0, 1, 1);
    Gx::Flush();
    EXPECT_EQ(1, gBreaks);
    EXPECT_EQ(1u, gpu.mCommands.size());
    Gx::SetBreakPtCallback(nullptr);
}

TEST_F(GxFifoTest, AFifoFullBehindABreakpointDropsTheBreakpointAndKeepsTheCommands)
{
    Use(64);
    QorvTest::RecordingGxBackend gpu;
    gBreaks = 0;
    gReleaseAtBreak = false;
    Gx::SetBreakPtCallback(&onBreak);
    // With the breakpoint ahead of all four viewports, two fill 12 of the 16 words and the third
    // finds no room. Draining cannot free any while execution is held, so the breakpoint gives way
    // and the commands still run in order.
    Gx::EnableBreakPt(Gx::GetWritePointer());
    for (uint32_t i = 0; i < 4; ++i)
        Gx::SetViewport(static_cast<float>(i), 0.0f, 1.0f, 1.0f);
    Gx::Flush();
    ASSERT_EQ(4u, gpu.mCommands.size());
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(static_cast<float>(i), gpu.mCommands[i].mafValues[0]);
    Gx::SetBreakPtCallback(nullptr);
}
