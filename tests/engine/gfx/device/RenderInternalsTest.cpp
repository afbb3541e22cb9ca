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
    RenderInternals::Invalidate();
    RenderInternals::EnableDepthTest(false); // first call: sent whatever was known
    RenderInternals::EnableDepthTest(false);
    RenderInternals::EnableDepthWrite(true);
    RenderInternals::EnableDepthWrite(false);
    Gx::Flush();
    const std::vector<Gx::Command> modes = gpu.Of(Gx::kCmdSetZMode);
    ASSERT_EQ(2u, modes.size());
    EXPECT_EQ(2u, modes[0].muValue); // test off, write on
    EXPECT_EQ(0u, modes[1].muValue);
    Gx::Shutdown();
}
