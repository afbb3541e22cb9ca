/*
 * Checks how the separate depth test and depth write switches combine into Z-mode commands, and
 * that repeating a setting sends nothing.
 */
#include "engine/gfx/device/RenderInternals.h"
#include "platform/gx/Gx.h"
#include "tests/support/RecordingGxBackend.h"

#include <gtest/gtest.h>

#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::RenderInternals;

TEST(RenderInternalsTest, DepthSwitchesReachTheFifoOnlyWhenTheyChange)
{
    std::vector<uint32_t> fifo(256);
    Gx::Init(fifo.data(), 1024);
    QorvTest::RecordingGxBackend gpu;
    RenderInternals::Reset();
    RenderInternals::EnableDepthTest(false); // first call: sent whatever was known
    RenderInternals::EnableDepthTest(false);
    RenderInternals::EnableDepthWrite(true);
    RenderInternals::EnableDepthWrite(false);
    Gx::Flush();
    // Four calls, two commands: the first sends 3, as writing is on after the reset, the next two
    // change nothing, and the last sends 0.
    const std::vector<Gx::Command> modes = gpu.Of(Gx::kCmdSetZMode);
    ASSERT_EQ(2u, modes.size());
    // Writing needs the compare on; without the test it always passes.
    EXPECT_EQ(3u, modes[0].muValue);
    EXPECT_EQ(Gx::kCompareAlways, modes[0].mauArgs[1]);
    EXPECT_EQ(0u, modes[1].muValue);
    Gx::Shutdown();
    RenderInternals::Reset();
}
