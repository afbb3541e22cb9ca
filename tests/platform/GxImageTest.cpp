// The pixel pipeline of the OpenGL backend, headless: the embedded frame
// buffer, its display copy, depth, culling, blending, masks and the pixel
// counters. Pictures are compared with the small references in images/ (a
// missing one, or all with QORV_UPDATE_REFERENCE_IMAGES=1, is written and the
// test fails until it has been looked at); arithmetic is read pixel by pixel.
#include "platform/GpuBackend.h"
#include "platform/gx/Gx.h"
#include "tests/support/HeadlessFrame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace Gx = Qorv::Gx;

namespace {

struct GxImageTest : QorvTest::HeadlessGxTest<>
{
    void SetUp() override
    {
        HeadlessGxTest::SetUp();
        if (IsSkipped())
            return;
        defaults();
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true);
        Gx::CopyDisp(true); // the frame and the display start black
    }
    void TearDown() override
    {
        defaults();
        Gx::SetCopyClear(0, 0, 0, 255);
        Gx::CopyDisp(true); // other tests find the frame black
        Gx::SetDrawSyncCallback(nullptr);
        Gx::Shutdown();
    }

    // The state a frame starts from here; the backend outlives each test.
    static void defaults()
    {
        Gx::SetViewport(0.0f, 0.0f, float(QorvTest::kFrameWidth), float(QorvTest::kFrameHeight));
        Gx::SetScissor(0, 0, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
        Gx::SetProjection(QorvTest::kIdentityMatrix);
        const float identity[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Gx::LoadPosMtxImm(identity, 0);
        Gx::SetCurrentMtx(0);
        Gx::SetZMode(false, Gx::kCompareLEqual, false);
        Gx::SetZCompLoc(true);
        Gx::SetBlendMode(Gx::kBlendTypeNone, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicCopy);
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
        Gx::SetColorUpdate(true);
        Gx::SetAlphaUpdate(true);
        Gx::SetCullMode(Gx::kCullNone);
        Gx::SetTexture(nullptr);
    }

    // A quad in clip space from (x0, y0) to (x1, y1) (y up) at engine depth z, colour 0xRRGGBBAA.
    static void quadAt(float x0, float y0, float x1, float y1, float z, uint32_t rgba)
    {
        Gx::Vertex v[4] = {{x0, y0, z, 0, 0, {}}, {x1, y0, z, 0, 0, {}}, {x1, y1, z, 0, 0, {}}, {x0, y1, z, 0, 0, {}}};
        for (Gx::Vertex& vertex : v)
            vertex.mauColor[0] = uint8_t(rgba >> 24), vertex.mauColor[1] = uint8_t(rgba >> 16),
            vertex.mauColor[2] = uint8_t(rgba >> 8), vertex.mauColor[3] = uint8_t(rgba);
        Gx::DrawQuad(v);
    }

    static std::vector<uint8_t> shown()
    {
        return QorvTest::ReadShownFrame(QorvTest::kFrameWidth, QorvTest::kFrameHeight);
    }
    // The shown pixel at (x, y) from the top left as 0xRRGGBBAA.
    static uint32_t pixel(const std::vector<uint8_t>& rgba, unsigned x, unsigned y)
    {
        return QorvTest::PixelAt(rgba, QorvTest::kFrameWidth, x, y);
    }
};

// A pixel differs when a channel differs by more than 24; at most 0.5 % may.
void expectLikeReference(const char* name, const std::vector<uint8_t>& pixels)
{
    QorvTest::ExpectLikeReferenceImage(__FILE__, name, pixels, QorvTest::kFrameWidth, QorvTest::kFrameHeight);
}

} // namespace

// A clear asked for during a frame is done by that frame's display copy, so
// the frame shown then still has the old background; the next one has the new.
TEST_F(GxImageTest, AClearColourShowsOneFrameLate)
{
    Gx::SetCopyClear(20, 50, 100, 255);
    quadAt(-1.0f, -1.0f, 0.0f, 1.0f, 0.5f, 0xFFFFFFFF);
    Gx::CopyDisp(true);
    const std::vector<uint8_t> first = shown();
    EXPECT_EQ(0xFFFFFFFFu, pixel(first, 100, 240));
    EXPECT_EQ(0x000000FFu, pixel(first, 540, 240));

    Gx::CopyDisp(true);
    const std::vector<uint8_t> second = shown();
    EXPECT_EQ(0x143264FFu, pixel(second, 100, 240));
    expectLikeReference("clear_one_frame_late.png", second);
}

std::vector<Gx::PixMetric> gMetricsAtToken;

void readMetricAtToken(uint16_t)
{
    Gx::PixMetric metric;
    Gx::ReadPixMetric(metric);
    gMetricsAtToken.push_back(metric);
}

// The query quad covers the screen behind a wall over its left half: half its
// samples pass the depth test. The counters are read as execution passes the
// query's token, before the draws after it, and stay as read until cleared;
// the query itself draws nothing.
TEST_F(GxImageTest, TheDepthCountersGiveAHalfCoveredQuadsRatio)
{
    gMetricsAtToken.clear();
    Gx::SetDrawSyncCallback(readMetricAtToken);
    Gx::SetZMode(true, Gx::kCompareLEqual, true);
    quadAt(-1.0f, -1.0f, 0.0f, 1.0f, 0.25f, 0x808080FF);

    Gx::SetZMode(true, Gx::kCompareLEqual, false);
    Gx::SetColorUpdate(false);
    Gx::SetAlphaUpdate(false);
    Gx::ClearPixMetric();
    Gx::PixModeSync();
    quadAt(-1.0f, -1.0f, 1.0f, 1.0f, 0.75f, 0xFF0000FF);
    Gx::SetDrawSync(1);
    Gx::SetColorUpdate(true);
    Gx::SetAlphaUpdate(true);
    quadAt(0.5f, -1.0f, 1.0f, 1.0f, 0.1f, 0x00FF00FF); // after the read: not counted
    Gx::CopyDisp(false);

    const std::vector<uint8_t> frame = shown();
    ASSERT_EQ(1u, gMetricsAtToken.size());
    const Gx::PixMetric& atToken = gMetricsAtToken[0];
    EXPECT_EQ(QorvTest::kFrameWidth * QorvTest::kFrameHeight, atToken.muTopIn);
    EXPECT_EQ(QorvTest::kFrameWidth * QorvTest::kFrameHeight / 2, atToken.muTopOut);
    EXPECT_EQ(0u, atToken.muBottomIn);
    Gx::PixMetric later;
    Gx::ReadPixMetric(later);
    EXPECT_EQ(QorvTest::kFrameWidth * QorvTest::kFrameHeight, later.muTopIn);
    Gx::ClearPixMetric();
    quadAt(0.5f, -1.0f, 1.0f, 1.0f, 0.1f, 0x00FF00FF);
    Gx::ReadPixMetric(later);
    EXPECT_EQ(QorvTest::kFrameWidth * QorvTest::kFrameHeight / 4, later.muTopIn);
    EXPECT_EQ(QorvTest::kFrameWidth * QorvTest::kFrameHeight / 4, later.muTopOut);
    EXPECT_EQ(0x000000FFu, pixel(frame, 400, 240)); // the query drew nothing
    expectLikeReference("occlusion_half_covered.png", frame);
}

// Counter-clockwise on screen is the front: back culling keeps the left
// triangle, front culling the right one. Each is placed by the position matrix.
TEST_F(GxImageTest, CullingKeepsTheFacesTheWindingSays)
{
    const uint8_t white[4] = {255, 255, 255, 255};
    auto triangles = [&]() {
        const float left[3][4] = {{1, 0, 0, -0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        const float right[3][4] = {{1, 0, 0, 0.5f}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        Gx::Vertex front[3] = {
            {-0.4f, -0.4f, 0.5f, 0, 0, {}}, {0.4f, -0.4f, 0.5f, 0, 0, {}}, {0, 0.4f, 0.5f, 0, 0, {}}};
        Gx::Vertex back[3] = {front[0], front[2], front[1]};
        for (Gx::Vertex* v : {front, back})
            for (int i = 0; i < 3; ++i)
                std::copy(white, white + 4, v[i].mauColor);
        Gx::LoadPosMtxImm(left, 0);
        Gx::DrawTriangle(front);
        Gx::LoadPosMtxImm(right, 0);
        Gx::DrawTriangle(back);
        Gx::CopyDisp(true);
    };
    Gx::SetCullMode(Gx::kCullBack);
    triangles();
    const std::vector<uint8_t> backCulled = shown();
    EXPECT_EQ(0xFFFFFFFFu, pixel(backCulled, 160, 240));
    EXPECT_EQ(0x000000FFu, pixel(backCulled, 480, 240));
    expectLikeReference("cull_back.png", backCulled);

    Gx::SetCullMode(Gx::kCullFront);
    triangles();
    const std::vector<uint8_t> frontCulled = shown();
    EXPECT_EQ(0x000000FFu, pixel(frontCulled, 160, 240));
    EXPECT_EQ(0xFFFFFFFFu, pixel(frontCulled, 480, 240));
}

// One quad over a (100, 150, 200, 128) background in each state; the pixel
// shown in the middle of the frame.
TEST_F(GxImageTest, PixelStateActsOnEveryDraw)
{
    struct SCase
    {
        const char* mpName;
        void (*mpSetUp)();
        uint32_t muSource;
        uint32_t muExpected;
    };
    const SCase cases[] = {
        {"replace", [] {}, 0x10203040, 0x10203040},
        {"alpha blend",
         [] { Gx::SetBlendMode(Gx::kBlendTypeBlend, Gx::kFactorSrcAlpha, Gx::kFactorInvSrcAlpha, Gx::kLogicCopy); },
         0xFF000080, 0xB24B6480},
        {"subtract: frame minus source",
         [] { Gx::SetBlendMode(Gx::kBlendTypeSubtract, Gx::kFactorZero, Gx::kFactorZero, Gx::kLogicCopy); }, 0x3232FF10,
         0x32640070},
        {"logic xor", [] { Gx::SetBlendMode(Gx::kBlendTypeLogic, Gx::kFactorOne, Gx::kFactorZero, Gx::kLogicXor); },
         0xFF00FF00, 0x9B963780},
        {"colour writes off", [] { Gx::SetColorUpdate(false); }, 0x10203040, 0x6496C840},
        {"alpha writes off", [] { Gx::SetAlphaUpdate(false); }, 0x10203040, 0x10203080},
        {"alpha compare passes either",
         [] { Gx::SetAlphaCompare(Gx::kCompareLess, 10, Gx::kAlphaOpOr, Gx::kCompareGreater, 200); }, 0x102030F0,
         0x102030F0},
        {"alpha compare fails both",
         [] { Gx::SetAlphaCompare(Gx::kCompareLess, 10, Gx::kAlphaOpOr, Gx::kCompareGreater, 200); }, 0x10203080,
         0x6496C880},
        {"alpha compare needs both",
         [] { Gx::SetAlphaCompare(Gx::kCompareGEqual, 0x80, Gx::kAlphaOpAnd, Gx::kCompareLEqual, 0x80); }, 0x10203080,
         0x10203080},
        {"depth fails", [] { Gx::SetZMode(true, Gx::kCompareLess, true); }, 0x10203040, 0x6496C880},
        {"scissor elsewhere", [] { Gx::SetScissor(0, 0, 100, 100); }, 0x10203040, 0x6496C880},
        {"viewport elsewhere", [] { Gx::SetViewport(0.0f, 0.0f, 100.0f, 100.0f); }, 0x10203040, 0x6496C880},
    };
    for (const SCase& c : cases)
    {
        defaults();
        Gx::SetZMode(false, Gx::kCompareAlways, true);
        quadAt(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0x6496C880); // background and depth 0.5
        c.mpSetUp();
        quadAt(-1.0f, -1.0f, 1.0f, 1.0f, 0.75f, c.muSource);
        Gx::CopyDisp(true);
        EXPECT_EQ(c.muExpected, pixel(shown(), QorvTest::kFrameWidth / 2, QorvTest::kFrameHeight / 2)) << c.mpName;
    }
}

// A pixel the alpha test drops still writes its depth when the depth compare
// comes before texturing, and hides what is drawn behind it later.
TEST_F(GxImageTest, TheCompareLocationDecidesWhetherDroppedPixelsWriteDepth)
{
    for (bool before : {true, false})
    {
        defaults();
        Gx::SetZMode(true, Gx::kCompareLEqual, true);
        Gx::SetZCompLoc(before);
        Gx::SetAlphaCompare(Gx::kCompareGreater, 0x80, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
        quadAt(-1.0f, -1.0f, 1.0f, 1.0f, 0.25f, 0xFFFFFF10); // dropped everywhere
        Gx::SetAlphaCompare(Gx::kCompareAlways, 0, Gx::kAlphaOpAnd, Gx::kCompareAlways, 0);
        quadAt(-1.0f, -1.0f, 1.0f, 1.0f, 0.5f, 0x00FF00FF);
        Gx::CopyDisp(true);
        EXPECT_EQ(before ? 0x000000FFu : 0x00FF00FFu,
                  pixel(shown(), QorvTest::kFrameWidth / 2, QorvTest::kFrameHeight / 2))
            << before;
    }
}
