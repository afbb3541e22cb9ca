// Debug shapes: where their vertices go, the shared buffer's strict capacity,
// the world matrix a box may bring, and when the buffer is taken up again.
#include "engine/gfx/device/GfxDebug.h"
#include "engine/gfx/device/FrameSync.h"
#include "engine/gfx/device/RenderContext.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "platform/gx/Gx.h"
#include "platform/gx/VertexFetch.h"
#include "tests/support/FakeFrameSyncDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace Gx = Qorv::Gx;
using Qorv::GfxDebug;
using Qorv::Vector3;

namespace {

// Resolves every draw into its vertices, as a backend would fetch them.
class FetchingGpu : public Gx::Backend
{
public:
    struct SDraw
    {
        uint32_t muPrimitive;
        std::vector<Gx::Vertex> maVertices; // in stream order
    };
    void Execute(const Gx::Command& command) override
    {
        if (command.meKind == Gx::kCmdLoadPosMtx)
            ++miMatrixLoads;
        if (mFetch.Track(command) || command.meKind != Gx::kCmdDraw)
            return;
        uint32_t bytes = 0;
        const uint8_t* stream = Gx::GetDrawStream(&bytes);
        ASSERT_TRUE(mFetch.Resolve(command, stream, bytes));
        SDraw draw{command.mauArgs[0], {}};
        for (uint32_t element : mFetch.GetElements())
            draw.maVertices.push_back(mFetch.GetVertices()[element]);
        maDraws.push_back(draw);
    }
    Gx::VertexFetch mFetch;
    std::vector<SDraw> maDraws;
    int miMatrixLoads = 0;
};

struct GfxDebugTest : testing::Test
{
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(1 << 16);
    FetchingGpu mGpu;
    std::unique_ptr<Qorv::RenderContext> mpContext = std::make_unique<Qorv::RenderContext>();
    QorvTest::FakeFrameSyncDevice mDevice;
    unsigned char maBuffers[2] = {};

    void SetUp() override
    {
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        Gx::SetBackend(&mGpu);
        Qorv::VertexFormatManager::FlushVAT();
        Qorv::RenderContext::SetCurrent(mpContext.get());
        GfxDebug::SetColor(Qorv::Color(255, 255, 255, 255));
    }
    void TearDown() override
    {
        GfxDebug::Shutdown();
        mDevice.mbFastGpu = true;
        Qorv::WiiFrameSync::Shutdown();
        Qorv::RenderContext::SetCurrent(nullptr);
        Gx::Flush();
        Qorv::WiiDmaResourceManager::FlushAllDmaResources();
        Qorv::VertexFormatManager::FlushVAT();
        Gx::Shutdown();
        Gx::SetBackend(nullptr);
    }
    const std::vector<FetchingGpu::SDraw>& Drawn()
    {
        Gx::Flush();
        return mGpu.maDraws;
    }
};

void expectAt(const Gx::Vertex& vertex, float x, float y, float z)
{
    EXPECT_NEAR(x, vertex.mfX, 1e-5f);
    EXPECT_NEAR(y, vertex.mfY, 1e-5f);
    EXPECT_NEAR(z, vertex.mfZ, 1e-5f);
}

} // namespace

// 127 lines fill 254 vertices; the 128th would reach 256 and is not drawn.
TEST_F(GfxDebugTest, The128thLineIsNotDrawn)
{
    GfxDebug::SetColor(Qorv::Color(10, 20, 30, 40));
    for (int i = 0; i < 128; ++i)
        GfxDebug::DrawLine(Vector3(float(i), 0, 0), Vector3(float(i), 1, 2));
    EXPECT_EQ(254u, GfxDebug::GetVertexCount());
    const auto& draws = Drawn();
    ASSERT_EQ(127u, draws.size());
    const FetchingGpu::SDraw& last = draws.back();
    EXPECT_EQ(Gx::kPrimLines, last.muPrimitive);
    ASSERT_EQ(2u, last.maVertices.size());
    expectAt(last.maVertices[0], 126, 0, 0);
    expectAt(last.maVertices[1], 126, 1, 2);
    const uint8_t expected[4] = {10, 20, 30, 40};
    EXPECT_EQ(0, std::memcmp(expected, last.maVertices[1].mauColor, 4));
    GfxDebug::DrawSphere(Vector3(0, 0, 0), 1.0f, 1); // 6 vertices do not fit either
    EXPECT_EQ(127u, Drawn().size());
}

// Eight segments: 27 vertices in three closed strips of 9, about z, x and y.
TEST_F(GfxDebugTest, ASphereIsThreeClosedCircles)
{
    GfxDebug::DrawSphere(Vector3(1, 2, 3), 2.0f, 8);
    EXPECT_EQ(27u, GfxDebug::GetVertexCount());
    const auto& draws = Drawn();
    ASSERT_EQ(3u, draws.size());
    for (const FetchingGpu::SDraw& draw : draws)
    {
        EXPECT_EQ(Gx::kPrimLineStrip, draw.muPrimitive);
        ASSERT_EQ(9u, draw.maVertices.size());
        expectAt(draw.maVertices[8], draw.maVertices[0].mfX, draw.maVertices[0].mfY, draw.maVertices[0].mfZ);
    }
    expectAt(draws[0].maVertices[0], 3, 2, 3);
    expectAt(draws[0].maVertices[2], 1, 4, 3); // a quarter turn
    expectAt(draws[1].maVertices[2], 1, 2, 5);
    expectAt(draws[2].maVertices[2], 1, 2, 5);
    expectAt(draws[2].maVertices[0], 3, 2, 3);
    GfxDebug::DrawSphere(Vector3(0, 0, 0), 1.0f, 0); // no segments: nothing
    EXPECT_EQ(27u, GfxDebug::GetVertexCount());
}

// Twelve edges in their order; a transform becomes the world matrix, none keeps what is loaded.
TEST_F(GfxDebugTest, ABoxDrawsTwelveEdgesAndLoadsItsTransform)
{
    GfxDebug::DrawBox(Vector3(0, 0, 0), Vector3(1, 2, 3), nullptr);
    auto draws = Drawn();
    ASSERT_EQ(12u, draws.size());
    EXPECT_EQ(0, mGpu.miMatrixLoads);
    expectAt(draws[0].maVertices[0], 0, 0, 0);
    expectAt(draws[0].maVertices[1], 0, 0, 3);
    expectAt(draws[11].maVertices[0], 1, 2, 0);
    expectAt(draws[11].maVertices[1], 1, 0, 0);

    Qorv::Matrix4 transform;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            transform(r, c) = r == c ? 1.0f : 0.0f;
    GfxDebug::DrawBox(Vector3(0, 0, 0), Vector3(1, 1, 1), &transform);
    Drawn();
    EXPECT_EQ(1, mGpu.miMatrixLoads);
    EXPECT_EQ(48u, GfxDebug::GetVertexCount());
}

// The buffer starts over only in a frame after every frame that drew from it finished.
TEST_F(GfxDebugTest, TheBufferIsTakenUpAgainOnceItsFrameFinished)
{
    QorvTest::FakeFrameSyncDevice& device = mDevice;
    Qorv::WiiFrameSync::Init(&maBuffers[0], &maBuffers[1], 2, &device);
    GfxDebug::DrawLine(Vector3(0, 0, 0), Vector3(1, 1, 1));
    Qorv::WiiFrameSync::SignalCPUFrameFinished(); // not executed yet
    GfxDebug::DrawLine(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_EQ(4u, GfxDebug::GetVertexCount()) << "the GPU may still read frame 1's lines";
    device.RunGpu(); // frame 1 finishes while frame 2 is recorded
    GfxDebug::DrawLine(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_EQ(6u, GfxDebug::GetVertexCount());
    Qorv::WiiFrameSync::SignalCPUFrameFinished();
    device.RunGpu(); // frame 2's copy waits for frame 1 to be shown
    device.Retrace();
    device.Retrace(); // shown: the copy goes on
    device.RunGpu();
    ASSERT_TRUE(Qorv::WiiFrameSync::IsFrameFinished(2));
    GfxDebug::DrawLine(Vector3(0, 0, 0), Vector3(1, 1, 1));
    EXPECT_EQ(2u, GfxDebug::GetVertexCount());
}
