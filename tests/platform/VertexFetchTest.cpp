// Recorded indexed draws resolved into plain vertices: one per distinct index
// tuple, every fixed-point and colour encoding decoded, quads split, and bad
// draws refused.
#include "platform/gx/VertexFetch.h"
#include "platform/gx/Gx.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Gx = Qorv::Gx;

namespace {

// Runs every command through mFetch and keeps the outcome of the latest draw, so a test can
// inspect the fetched vertices after Draw returns.
class FetchBackend : public Gx::Backend
{
public:
    void Execute(const Gx::Command& command) override
    {
        // Track must see each command before the draw check, since the arrays and formats a draw
        // relies on reach mFetch only this way. What Track takes, or what is not a draw, leaves
        // mbResolved alone.
        if (mFetch.Track(command) || command.meKind != Gx::kCmdDraw)
            return;
        uint32_t bytes = 0;
        const uint8_t* stream = Gx::GetDrawStream(&bytes);
        mbResolved = mFetch.Resolve(command, stream, bytes);
    }
    Gx::VertexFetch mFetch;
    bool mbResolved = false;
};

struct VertexFetchTest : testing::Test
{
    // 4096 words give Gx 16384 bytes. The buffer is a member so that it outlives Gx, which
    // TearDown shuts down first.
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(4096);
    FetchBackend mGpu;

    void SetUp() override
    {
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        Gx::SetBackend(&mGpu);
    }
    void TearDown() override
    {
        // Gx shuts down while mGpu is still installed; the backend is taken away only afterwards.
        Gx::Shutdown();
        Gx::SetBackend(nullptr);
    }
    // Position and colour through separate arrays, indices as wide as asked.
    void Describe(Gx::EAttrType width, const Gx::VtxAttrFmt& pos, const Gx::VtxAttrFmt& colour, const void* positions,
                  uint8_t posStride, const void* colours, uint8_t colourStride)
    {
        Gx::ClearVtxDesc();
        Gx::SetVtxDesc(Gx::kVaPos, width);
        Gx::SetVtxDesc(Gx::kVaClr0, width);
        // The kVaNull entry closes the list. Format 3, filled here, is the one Draw names in
        // Begin.
        const Gx::VtxAttrFmt list[] = {pos, colour, {Gx::kVaNull, 0, 0, 0}};
        Gx::SetVtxAttrFmtv(3, list);
        Gx::SetArray(Gx::kVaPos, positions, posStride);
        Gx::SetArray(Gx::kVaClr0, colours, colourStride);
    }
    // Each vertex's position and colour indices.
    bool Draw(Gx::EPrimitive primitive, const std::vector<std::pair<uint16_t, uint16_t>>& tuples, bool eightBit)
    {
        // Cleared first, so a draw that never reaches Execute reads as unresolved instead of
        // repeating the last result.
        mGpu.mbResolved = false;
        Gx::Begin(primitive, 3, static_cast<uint16_t>(tuples.size()));
        // Indices go out position first, then colour, for each vertex. eightBit must agree with
        // the width given to the descriptors, or the stream is read at the wrong size.
        for (const auto& tuple : tuples)
            for (uint16_t index : {tuple.first, tuple.second})
                eightBit ? Gx::Index8(static_cast<uint8_t>(index)) : Gx::Index16(index);
        Gx::End();
        // The flush brings the queued draw to Execute before mbResolved is read.
        Gx::Flush();
        return mGpu.mbResolved;
    }
};

// Packs the colour as 0xRRGGBBAA, whatever the host's byte order, to compare with plain constants.
uint32_t rgbaOf(const Gx::Vertex& vertex)
{
    const uint8_t* c = vertex.mauColor;
    return uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3];
}

} // namespace

TEST_F(VertexFetchTest, SharedIndexTuplesResolveToOneVertexAndQuadsSplit)
{
    const float positions[] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    const uint32_t colours[] = {0xFF0000FFu, 0x00FF00FFu};
    Describe(Gx::kAttrIndex16, {Gx::kVaPos, Gx::kPosXYZ, Gx::kF32, 0}, {Gx::kVaClr0, Gx::kClrRGBA, Gx::kRGBA8, 0},
             positions, 12, colours, 4);
    // Position 0 appears with both colours: two vertices, not one.
    ASSERT_TRUE(Draw(Gx::kPrimQuads, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {2, 0}, {3, 0}, {1, 0}}, false));
    // Of the eight tuples, (2,0), (3,0) and (1,0) come twice, which leaves five vertices numbered
    // in the order first met; (0,1) is the last new one, number 4.
    const std::vector<Gx::Vertex>& vertices = mGpu.mFetch.GetVertices();
    ASSERT_EQ(5u, vertices.size());
    EXPECT_EQ(0xFF0000FFu, rgbaOf(vertices[0]));
    EXPECT_EQ(0x00FF00FFu, rgbaOf(vertices[4]));
    EXPECT_EQ(1.0f, vertices[2].mfX);
    EXPECT_EQ(1.0f, vertices[2].mfY);
    // The first quad, 0 1 2 3, splits into 0 1 2 and 0 2 3; the second, 4 2 3 1, into 4 2 3 and 4
    // 3 1.
    const std::vector<uint32_t> expected = {0, 1, 2, 0, 2, 3, 4, 2, 3, 4, 3, 1};
    EXPECT_EQ(expected, mGpu.mFetch.GetElements());
    EXPECT_EQ(Gx::kFetchedTriangles, mGpu.mFetch.GetPrimitive());

    // Only the index width changes; the formats and arrays set by Describe stay in force.
    Gx::SetVtxDesc(Gx::kVaPos, Gx::kAttrIndex8);
    Gx::SetVtxDesc(Gx::kVaClr0, Gx::kAttrIndex8);
    ASSERT_TRUE(Draw(Gx::kPrimLineStrip, {{3, 1}, {3, 1}, {0, 0}}, true));
    EXPECT_EQ(2u, mGpu.mFetch.GetVertices().size());
    // Tuple (3,1) becomes vertex 0 and is listed twice, then (0,0) becomes vertex 1: a strip keeps
    // its repeated points and is not cut into segments.
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 1}), mGpu.mFetch.GetElements());
    EXPECT_FALSE(mGpu.mFetch.IsCulled());
}

TEST_F(VertexFetchTest, EveryComponentEncodingDecodes)
{
    struct SCase
    {
        uint32_t muType;
        // Number of fraction bits: a stored integer is divided by 2 to this power. Floats use 0.
        uint8_t muFrac;
        std::vector<uint8_t> maBytes; // x then y, host order
        float mfX, mfY;
    };
    // With 14 fraction bits the divisor is 16384, so -16384 gives -1 and 8192 gives 0.5; unsigned
    // 49152 gives 3.
    const int16_t s16[2] = {-16384, 8192};
    const uint16_t u16[2] = {49152, 1};
    const float f32[2] = {-2.5f, 1e6f};
    auto bytesOf = [](const void* data, size_t size) {
        const auto* p = static_cast<const uint8_t*>(data);
        return std::vector<uint8_t>(p, p + size);
    };
    // With 6 fraction bits the divisor is 64: unsigned 128 gives 2, while 0xC0 read as signed is
    // -64 and gives -1.
    const SCase cases[] = {
        {Gx::kU8, 6, {128, 255}, 2.0f, 255.0f / 64},  {Gx::kS8, 6, {0xC0, 0x20}, -1.0f, 0.5f},
        {Gx::kS16, 14, bytesOf(s16, 4), -1.0f, 0.5f}, {Gx::kU16, 14, bytesOf(u16, 4), 3.0f, 1.0f / 16384},
        {Gx::kF32, 0, bytesOf(f32, 8), -2.5f, 1e6f},
    };
    const uint32_t white = 0xFFFFFFFFu;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.muType);
        // A stride of 0 is enough, as the draw uses index 0 alone.
        Describe(Gx::kAttrIndex8, {Gx::kVaPos, Gx::kPosXY, c.muType, c.muFrac},
                 {Gx::kVaClr0, Gx::kClrRGBA, Gx::kRGBA8, 0}, c.maBytes.data(), 0, &white, 0);
        ASSERT_TRUE(Draw(Gx::kPrimPoints, {{0, 0}}, true));
        const Gx::Vertex& v = mGpu.mFetch.GetVertices()[0];
        EXPECT_FLOAT_EQ(c.mfX, v.mfX);
        EXPECT_FLOAT_EQ(c.mfY, v.mfY);
        EXPECT_EQ(0.0f, v.mfZ) << "two components leave z at 0";
    }

    struct SColour
    {
        // The component count matters apart from the type: kClrRGB makes alpha 255 even where the
        // stored colour has one.
        uint32_t muCount, muType;
        std::vector<uint8_t> maBytes;
        uint32_t muRgba;
    };
    // 0xF81F holds red 31, green 0 and blue 31, which widen to FF, 00, FF. Each 4-bit digit of
    // 0x1E7F is doubled, giving 11 EE 77 FF.
    const uint16_t rgb565 = 0xF81F, rgba4 = 0x1E7F;
    const uint32_t rgba8 = 0x11223344u;
    // The RGBA6 bytes FC 0F C1 are 24 bits read from the top as 63, 0, 63, 1; the final 1 widens
    // to 4. RGBX8 ignores its last byte, so 0x44 becomes FF.
    const SColour colours[] = {
        {Gx::kClrRGB, Gx::kRGB565, bytesOf(&rgb565, 2), 0xFF00FFFFu},
        {Gx::kClrRGB, Gx::kRGB8, {1, 2, 3}, 0x010203FFu},
        {Gx::kClrRGBA, Gx::kRGBX8, bytesOf(&rgba8, 4), 0x112233FFu},
        {Gx::kClrRGBA, Gx::kRGBA4, bytesOf(&rgba4, 2), 0x11EE77FFu},
        {Gx::kClrRGBA, Gx::kRGBA6, {0xFC, 0x0F, 0xC1}, 0xFF00FF04u},
        {Gx::kClrRGBA, Gx::kRGBA8, bytesOf(&rgba8, 4), 0x11223344u},
        {Gx::kClrRGB, Gx::kRGBA8, bytesOf(&rgba8, 4), 0x112233FFu},
    };
    const float origin[3] = {};
    for (const SColour& c : colours)
    {
        SCOPED_TRACE(c.muType);
        Describe(Gx::kAttrIndex8, {Gx::kVaPos, Gx::kPosXYZ, Gx::kF32, 0}, {Gx::kVaClr0, c.muCount, c.muType, 0}, origin,
                 0, c.maBytes.data(), 0);
        ASSERT_TRUE(Draw(Gx::kPrimPoints, {{0, 0}}, true));
        EXPECT_EQ(c.muRgba, rgbaOf(mGpu.mFetch.GetVertices()[0]));
    }
}

// Starts from a draw that resolves, then spoils one thing at a time, so each refusal has a single
// cause.
TEST_F(VertexFetchTest, BadDrawsResolveToNothing)
{
    const float positions[3] = {};
    const uint32_t colour = 0;
    Describe(Gx::kAttrIndex16, {Gx::kVaPos, Gx::kPosXYZ, Gx::kF32, 0}, {Gx::kVaClr0, Gx::kClrRGBA, Gx::kRGBA8, 0},
             positions, 12, &colour, 4);
    EXPECT_TRUE(Draw(Gx::kPrimTriangles, {{0, 0}, {0, 0}, {0, 0}}, false));
    EXPECT_FALSE(Draw(static_cast<Gx::EPrimitive>(0x33), {{0, 0}}, false)) << "unknown primitive";
    Gx::SetVtxDesc(Gx::kVaPos, Gx::kAttrNone);
    EXPECT_FALSE(Draw(Gx::kPrimTriangles, {{0, 0}, {0, 0}, {0, 0}}, false)) << "no position";
    // The position index is put back so that the null array is the only thing wrong with the last
    // draw.
    Gx::SetVtxDesc(Gx::kVaPos, Gx::kAttrIndex16);
    Gx::SetArray(Gx::kVaPos, nullptr, 12);
    EXPECT_FALSE(Draw(Gx::kPrimTriangles, {{0, 0}, {0, 0}, {0, 0}}, false)) << "no position array";
}
