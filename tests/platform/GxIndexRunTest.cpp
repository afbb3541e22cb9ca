// A run of consecutive vertices written at once gives the index stream that
// one Index call per attribute and vertex gives, for every descriptor.
#include "platform/gx/Gx.h"

#include <gtest/gtest.h>

#include <vector>

namespace Gx = Qorv::Gx;

namespace {

class StreamBackend : public Gx::Backend
{
public:
    void Execute(const Gx::Command& command) override
    {
        if (command.meKind != Gx::kCmdDraw)
            return;
        uint32_t bytes = 0;
        const uint8_t* stream = Gx::GetDrawStream(&bytes);
        mStreams.emplace_back(stream, stream + bytes);
    }
    std::vector<std::vector<uint8_t>> mStreams;
};

} // namespace

TEST(GxIndexRunTest, ARunWritesTheStreamOfOneIndexPerAttributeAndVertex)
{
    std::vector<uint32_t> fifo(1 << 14);
    StreamBackend gpu;
    Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    Gx::SetBackend(&gpu);
    using T = Gx::EAttrType;
    const std::vector<std::vector<T>> descriptors = {
        {Gx::kAttrIndex16},
        {Gx::kAttrIndex16, Gx::kAttrNone, Gx::kAttrIndex16},
        {Gx::kAttrIndex16, Gx::kAttrNone, Gx::kAttrIndex16, Gx::kAttrIndex16}, // the 2D vertex
        {Gx::kAttrIndex16, Gx::kAttrIndex16, Gx::kAttrIndex16, Gx::kAttrIndex16},
        {Gx::kAttrIndex8, Gx::kAttrNone, Gx::kAttrIndex8},
        {Gx::kAttrIndex16, Gx::kAttrDirect, Gx::kAttrIndex8, Gx::kAttrIndex16},
    };
    for (size_t d = 0; d < descriptors.size(); ++d)
        for (uint32_t first : {0u, 7u, 65530u, 65533u}) // runs that end at the 16-bit limit and wrap past it
            for (uint16_t count : {1, 2, 5, 6, 8, 13})
            {
                Gx::ClearVtxDesc();
                for (size_t a = 0; a < descriptors[d].size(); ++a)
                    Gx::SetVtxDesc(Gx::kStreamAttrs[a], descriptors[d][a]);
                gpu.mStreams.clear();
                Gx::Begin(Gx::kPrimTriangles, 0, count);
                Gx::IndexRun(first, count);
                Gx::End();
                Gx::Begin(Gx::kPrimTriangles, 0, count);
                for (uint32_t v = first; v < first + count; ++v)
                    for (T type : descriptors[d])
                        if (type == Gx::kAttrIndex16)
                            Gx::Index16(static_cast<uint16_t>(v));
                        else if (type == Gx::kAttrIndex8)
                            Gx::Index8(static_cast<uint8_t>(v));
                Gx::End();
                Gx::Flush();
                ASSERT_EQ(2u, gpu.mStreams.size());
                EXPECT_EQ(gpu.mStreams[1], gpu.mStreams[0]) << "descriptor " << d << ", " << count << " from " << first;
            }
    // A run longer than the draw stops at its end.
    Gx::ClearVtxDesc();
    Gx::SetVtxDesc(Gx::kVaPos, Gx::kAttrIndex16);
    gpu.mStreams.clear();
    Gx::Begin(Gx::kPrimTriangles, 0, 2);
    Gx::IndexRun(3, 50);
    Gx::End();
    Gx::Flush();
    ASSERT_EQ(1u, gpu.mStreams.size());
    EXPECT_EQ((std::vector<uint8_t>{3, 0, 4, 0}), gpu.mStreams[0]);
    Gx::Shutdown();
    Gx::SetBackend(nullptr);
}

// Indices a draw leaves unwritten read as vertex 0, whatever the FIFO held there.
TEST(GxIndexRunTest, IndicesADrawLeavesUnwrittenReadAsVertexZero)
{
    std::vector<uint32_t> fifo(1 << 10, 0xFFFFFFFFu);
    StreamBackend gpu;
    Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    Gx::SetBackend(&gpu);
    Gx::ClearVtxDesc();
    Gx::SetVtxDesc(Gx::kVaPos, Gx::kAttrIndex16);
    Gx::SetVtxDesc(Gx::kVaTex0, Gx::kAttrIndex8);
    Gx::Begin(Gx::kPrimTriangles, 0, 3);
    Gx::Index16(0x0102);
    Gx::Index8(9);
    Gx::End();
    Gx::Begin(Gx::kPrimTriangles, 0, 1); // left open by the next draw
    Gx::Begin(Gx::kPrimTriangles, 0, 1);
    Gx::IndexRun(5, 1);
    Gx::End();
    Gx::Flush();
    ASSERT_EQ(3u, gpu.mStreams.size());
    // Streams fill whole words; the padding reads zero too.
    EXPECT_EQ((std::vector<uint8_t>{2, 1, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0}), gpu.mStreams[0]);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 0}), gpu.mStreams[1]);
    EXPECT_EQ((std::vector<uint8_t>{5, 0, 5, 0}), gpu.mStreams[2]);
    Gx::Shutdown();
    Gx::SetBackend(nullptr);
}

// A whole draw of consecutive vertices takes a few words of the FIFO, not its
// index stream; backends still see a draw whose stream reads as written out.
TEST(GxIndexRunTest, AWholeRunIsRecordedWithoutItsStream)
{
    std::vector<uint32_t> fifo(1 << 14);
    StreamBackend gpu;
    Gx::Init(fifo.data(), static_cast<uint32_t>(fifo.size() * 4));
    Gx::SetBackend(&gpu);
    Gx::ClearVtxDesc();
    Gx::SetVtxDesc(Gx::kVaPos, Gx::kAttrIndex16);
    Gx::SetVtxDesc(Gx::kVaClr0, Gx::kAttrIndex16);
    Gx::SetVtxDesc(Gx::kVaTex0, Gx::kAttrIndex16);
    const uint32_t before = Gx::GetWritePointer();
    Gx::Begin(Gx::kPrimTriangles, 0, 3000);
    Gx::IndexRun(10, 3000);
    Gx::End();
    EXPECT_LT(Gx::GetWritePointer() - before, 32u);
    Gx::Flush();
    ASSERT_EQ(1u, gpu.mStreams.size());
    const std::vector<uint8_t>& stream = gpu.mStreams[0];
    ASSERT_EQ(18000u, stream.size());
    for (size_t i : {size_t{0}, size_t{4}, size_t{17994}, size_t{17998}})
        EXPECT_EQ(i < 6 ? 10 : 3009, stream[i] | stream[i + 1] << 8) << "byte " << i;
    Gx::Shutdown();
    Gx::SetBackend(nullptr);
}
