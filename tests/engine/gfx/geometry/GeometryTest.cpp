// Vertex formats and their hardware slots, the packer, vertex and index
// buffer records (built with the data tools' writer), drawing as index
// streams, deferred freeing against a fake GPU clock, and the frame arena.
#include "engine/core/io/MemSerialData.h"
#include "engine/gfx/geometry/DmaResource.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"
#include "engine/gfx/geometry/VertexPacker.h"
#include "platform/gx/Gx.h"
#include "tests/support/RecordingGxBackend.h"
#include "tools/lib/gfx/GeometryRecordWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace Gx = Qorv::Gx;
using namespace Qorv;
using Tools::SIndexBufferSource;
using Tools::SVertexBufferSource;

namespace {

// Frames finish only when the test says so; WaitForGpu finishes them all.
class FakeClock : public GpuFrameClock
{
public:
    // GetCurrentFrame is what a drawn resource gets stamped with. The test for released storage
    // compares it with the resource's own frame number.
    uint32_t GetCurrentFrame() override { return muCurrent; }
    // The difference is taken unsigned and read as signed, so the order still holds when frame
    // numbers wrap past zero. At the start, frame 9 gives 0 and is finished, while frame 10 gives
    // -1 and is not.
    bool IsFrameFinished(uint32_t frame) override { return static_cast<int32_t>(muFinished - frame) >= 0; }
    // Finishes frames up to and including the current one, and counts the call so a test can tell
    // whether the code under test had to wait.
    void WaitForGpu() override
    {
        ++muWaits;
        muFinished = muCurrent;
    }
    // Moves on to the next frame without finishing the old one. A test finishes frames separately,
    // by setting muFinished.
    void EndFrame() { ++muCurrent; }

    // The current frame starts one ahead of the finished one, so anything drawn in frame 10 counts
    // as busy until the test or a wait moves muFinished.
    uint32_t muCurrent = 10;
    uint32_t muFinished = 9;
    int muWaits = 0;
};

// Records Gx commands instead of drawing them and puts the DMA resource manager on the fake clock.
// The managers are static and outlive a test, so SetUp and TearDown both flush them, and format
// counts are compared with a value taken at the start of a test.
struct GeometryTest : testing::Test
{
    // Storage for the command FIFO, 16384 words. Gx works in this memory between Init and
    // Shutdown, so it has to live as long as the fixture.
    std::vector<uint32_t> mFifo = std::vector<uint32_t>(16384);
    QorvTest::DrawStreamRecorder mGpu;
    FakeClock mClock;

    // Gx and the recorder come first, then the leftovers of earlier tests are flushed, and the
    // fake clock goes in last.
    void SetUp() override
    {
        // The size is passed in bytes: 16384 words times 4 is 65536.
        Gx::Init(mFifo.data(), static_cast<uint32_t>(mFifo.size() * 4));
        Gx::SetBackend(&mGpu);
        VertexFormatManager::FlushVAT();
        // What other suites released is not ours to count; waiting for it must
        // not finish frames on our clock.
        WiiDmaResourceManager::FlushAllDmaResources();
        WiiDmaResourceManager::SetFrameClock(&mClock);
    }
    // Undoes SetUp while the fixture's members still exist. The clock, the FIFO and the recorder
    // are all members, so the static managers must let go of them before the fixture is destroyed.
    void TearDown() override
    {
        // Runs while the fake clock is still installed, because resources released in the test
        // carry frame numbers from that clock.
        WiiDmaResourceManager::FlushAllDmaResources();
        WiiDmaResourceManager::SetFrameClock(nullptr);
        VertexFormatManager::FlushVAT();
        Gx::Shutdown();
        Gx::SetBackend(nullptr);
    }
    // Leaves in mGpu.mRuns just what was recorded since the previous Run. Tests therefore call it
    // once to discard setup commands and again after the step they want to inspect.
    void Run()
    {
        // Cleared before the flush, not after, so the commands sent by this flush remain for the
        // test to read.
        mGpu.mRuns.clear();
        Gx::Flush();
    }

    // Position f32 x 3, colour RGBA8, texture coordinate u16 x 2.
    static VertexFormat* MakeFormat(bool withNormal = false)
    {
        // The caller owns the returned reference and must release it. Once resolved without a
        // normal, the layout is position at 0, colour at 12, texture coordinate at 16 and a stride
        // of 20.
        VertexFormat* format = VertexFormat::Create();
        format->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_FLOAT, 3, VERTEX_ACCESS_INDEX16, false);
        // The normal makes the format differ from the plain one, which the binding test needs to
        // have two formats that cannot be taken for each other.
        if (withNormal)
            format->ConfigAttr(VERTEX_ATTR_NORMAL, VERTEX_DATA_S16, 3, VERTEX_ACCESS_INDEX16, false);
        format->ConfigAttr(VERTEX_ATTR_COLOR, VERTEX_DATA_RGBA8, 1, VERTEX_ACCESS_INDEX16, false);
        format->ConfigAttr(VERTEX_ATTR_TEXCOORD, VERTEX_DATA_U16, 2, VERTEX_ACCESS_INDEX16, false);
        return format;
    }

    // Three vertices whose record has the same 20-byte layout as MakeFormat: 12 bytes of position,
    // 4 of colour and 4 of texture coordinate.
    static SVertexBufferSource MeshSource()
    {
        SVertexBufferSource source;
        // Each entry is type, component count and presence, in the order position, normal, colour,
        // texture coordinate. The absent normal has no values in the vertex rows, so a row holds 3
        // + 1 + 2 = 6 numbers.
        source.maAttributes = {{0, 3, true}, {2, 3, false}, {10, 1, true}, {3, 2, true}};
        // Colours travel as doubles in the same row as the coordinates. A double holds any 32-bit
        // integer exactly, so the packed word survives.
        source.maVertices = {{1.0, 2.0, 3.0, double(0x11223344u), 0.5, 0.25},
                             {-1.0, 0.0, 4.5, double(0xFF0000FFu), 1.0, 0.0},
                             {0.0, 1.0, 0.0, double(0x00FF00FFu), 0.0, 1.0}};
        return source;
    }

    // Serialises the source as big-endian record bytes, which tests can then cut short or patch
    // before reading them back.
    static std::vector<uint8_t> Bytes(const SVertexBufferSource& source)
    {
        Tools::BigEndianWriter out;
        Tools::WriteVertexBufferRecord(out, source);
        return out.Data();
    }
    static std::vector<uint8_t> Bytes(const SIndexBufferSource& source)
    {
        Tools::BigEndianWriter out;
        Tools::WriteIndexBufferRecord(out, source);
        return out.Data();
    }

    // Reads a record from memory into either kind of buffer. The bytes are taken by value because
    // one more is appended, and consumed is filled in even when the read fails.
    template <typename Buffer>
    static bool ReadInto(Buffer* buffer, std::vector<uint8_t> bytes, unsigned int* consumed = nullptr)
    {
        // A truncated record gets one byte back here, so tests that shorten a record must drop at
        // least two bytes for the read to run out.
        bytes.push_back(0xEE); // a byte past the record shows what it consumed
        MemSerialData stream;
        stream.Open(bytes.data(), static_cast<unsigned int>(bytes.size()), nullptr);
        const bool read = buffer->Read(&stream, nullptr);
        if (consumed)
            *consumed = stream.GetPosition();
        return read;
    }
};

TEST_F(GeometryTest, ResolveLaysOutAttributesAndDescribesThemToTheHardware)
{
    // The U8 normal added below takes no room: colour still starts at 12, directly after three
    // floats, and the stride stays 20.
    VertexFormat* format = MakeFormat();
    format->ConfigAttr(VERTEX_ATTR_NORMAL, VERTEX_DATA_U8, 3, VERTEX_ACCESS_INDEX16, false); // not for hardware
    format->Resolve(nullptr);
    EXPECT_TRUE(format->IsResolved());
    EXPECT_EQ(0, format->GetConfig(VERTEX_ATTR_POS).muOffset);
    EXPECT_EQ(12, format->GetConfig(VERTEX_ATTR_COLOR).muOffset);
    EXPECT_EQ(16, format->GetConfig(VERTEX_ATTR_TEXCOORD).muOffset);
    EXPECT_EQ(20, format->GetStride());

    const Gx::VtxAttrFmt* list = format->GetHwAttrList();
    // The dropped normal leaves a zeroed entry, so the later attributes keep their positions, and
    // kVaNull ends the list. The 14 fraction bits of the texture coordinate match the packer's
    // 16-bit scale, 2 to the 14th or 16384.
    const Gx::VtxAttrFmt expected[] = {{Gx::kVaPos, Gx::kPosXYZ, Gx::kF32, 0},
                                       {0, 0, 0, 0},
                                       {Gx::kVaClr0, Gx::kClrRGBA, Gx::kRGBA8, 0},
                                       {Gx::kVaTex0, Gx::kTexST, Gx::kU16, 14},
                                       {Gx::kVaNull, 0, 0, 0}};
    for (int i = 0; i < 5; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(expected[i].muAttr, list[i].muAttr);
        EXPECT_EQ(expected[i].muCompCount, list[i].muCompCount);
        EXPECT_EQ(expected[i].muCompType, list[i].muCompType);
        EXPECT_EQ(expected[i].muFrac, list[i].muFrac);
    }
    // The descriptor list pairs an attribute with how it is fetched, here through 16-bit indices
    // as configured in MakeFormat.
    EXPECT_EQ(Gx::kVaPos, format->GetHwDesc()[0].muAttr);
    EXPECT_EQ(Gx::kAttrIndex16, format->GetHwDesc()[0].muType);
    format->RemoveRef();

    // A separate-array attribute takes no room; ResolveSize counts every slot.
    VertexFormat* split = VertexFormat::Create();
    // Two S8 components take 2 bytes, the separate two-float array 8 and the weight 4, although
    // its access is NONE. The sum is 14, with no padding between them.
    split->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_S8, 2, VERTEX_ACCESS_INDEX16, false);
    split->ConfigAttr(VERTEX_ATTR_TEXCOORD, VERTEX_DATA_FLOAT, 2, VERTEX_ACCESS_INDEX16, true);
    split->ConfigAttr(VERTEX_ATTR_WEIGHT0, VERTEX_DATA_FLOAT, 1, VERTEX_ACCESS_NONE, false);
    split->ResolveSize();
    EXPECT_EQ(2 + 8 + 4, split->GetStride());
    split->RemoveRef();
}

TEST_F(GeometryTest, NinthDistinctFormatTakesOverTheSlotAssignedLast)
{
    // Holding a reference to each format keeps it alive, so the ninth finds no slot freed by a
    // release and has to take one over.
    std::vector<VertexFormat*> formats;
    for (uint32_t i = 0; i < 9; ++i)
    {
        // The pairs run from type 0 with 2 components up to type 3 with 3 components at i = 8. No
        // pair repeats, so no two of the nine can share a slot.
        VertexFormat* format = VertexFormat::Create();
        // Distinct by position type and component count.
        format->ConfigAttr(VERTEX_ATTR_POS, static_cast<VertexDataType>(i % 5), 2 + i / 5, VERTEX_ACCESS_INDEX16,
                           false);
        format->ConfigAttr(VERTEX_ATTR_COLOR, VERTEX_DATA_RGBA8, 1, VERTEX_ACCESS_INDEX16, false);
        format->Resolve(nullptr);
        formats.push_back(format);
    }
    // Taken right after the ninth resolve, so it names the slot that format received. It is kept
    // for the check after the releases.
    const int last = VertexFormatManager::GetSlotPosition();
    EXPECT_EQ(formats[8], VertexFormatManager::GetSlotFormat(last));
    for (int slot = 0; slot < VertexFormatManager::kNumSlots; ++slot)
        EXPECT_TRUE(VertexFormatManager::IsSlotInUse(slot));
    // The eighth lost its slot; an equal format resolving now shares the ninth's.
    EXPECT_EQ(nullptr, [&] {
        // Looks for the eighth format in each slot and returns it if found. The expected null
        // means that no slot points to it any more.
        for (int slot = 0; slot < VertexFormatManager::kNumSlots; ++slot)
            if (VertexFormatManager::GetSlotFormat(slot) == formats[7])
                return formats[7];
        // The cast gives both returns the same type, which a lambda with a deduced return type
        // requires.
        return static_cast<VertexFormat*>(nullptr);
    }());
    for (VertexFormat* format : formats)
        format->RemoveRef();
    // Releasing the last reference to a format must also clear its slot, or the manager would keep
    // a pointer to a freed format.
    EXPECT_FALSE(VertexFormatManager::IsSlotInUse(last));
}

TEST_F(GeometryTest, BindLoadsTheDescriptorOnlyWhenTheBindingChanged)
{
    // The two formats differ by the normal, so binding one really replaces the other's descriptor.
    VertexFormat* a = MakeFormat();
    VertexFormat* b = MakeFormat(true);
    a->Resolve(nullptr);
    b->Resolve(nullptr);
    // Discards what the two resolves recorded, so the count below belongs to the bind alone.
    Run();
    // Passing -1 leaves the choice of slot to the manager, and the return value tells which one
    // was used.
    const int slot = a->Bind(-1);
    Run();
    EXPECT_EQ(4 + 3, mGpu.Count(Gx::kCmdSetVtxDesc)) << "all four cleared, then the three present";
    // Binding the same format again returns the same slot and must send no descriptor command.
    EXPECT_EQ(slot, a->Bind(-1));
    Run();
    EXPECT_EQ(0, mGpu.Count(Gx::kCmdSetVtxDesc));

    // Another format's bind, or a resolve that rewrites the descriptor, makes the next bind load again.
    b->Bind(-1);
    // Flushes the commands of b's bind separately. The next Run clears them, so the count that
    // follows covers only a's bind.
    Run();
    a->Bind(-1);
    Run();
    EXPECT_GT(mGpu.Count(Gx::kCmdSetVtxDesc), 0);
    // This format is resolved but never bound. Resolving alone must invalidate the remembered
    // binding, so binding a has to load the descriptor again.
    VertexFormat* c = VertexFormat::Create();
    c->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_S8, 3, VERTEX_ACCESS_INDEX8, false);
    c->Resolve(nullptr);
    Run();
    a->Bind(-1);
    Run();
    EXPECT_GT(mGpu.Count(Gx::kCmdSetVtxDesc), 0);

    // A given slot moves the format there and programs its attribute formats
    // (a slot other than the one it holds: which one that is depends on what
    // earlier binds took).
    const int target = slot == 6 ? 5 : 6;
    // The format moves even though it already holds a slot. The new slot needs its own attribute
    // formats, hence the check for kCmdSetVtxAttrFmt.
    EXPECT_EQ(target, a->Bind(target));
    Run();
    EXPECT_GT(mGpu.Count(Gx::kCmdSetVtxAttrFmt), 0);
    EXPECT_EQ(a, VertexFormatManager::GetSlotFormat(target));
    for (VertexFormat* format : {a, b, c})
        format->RemoveRef();
}

TEST_F(GeometryTest, PackFloatAndPackColorEncodings)
{
    // Values are scaled by 64 for 8-bit types and 16384 for 16-bit ones, truncated to a 32-bit
    // integer, and cut to the low bits. For example -0.5 * 64 = -32, stored as 0xE0. Huge values
    // saturate first: 1e30 becomes 2147483520, or 0x7FFFFF80, whose low half is 0xFF80.
    const struct
    {
        VertexDataType meType;
        float mfValue;
        uint32_t muExpected; // host value of the written bytes
    } cases[] = {
        {VERTEX_DATA_U16, 0.5f, 8192},
        {VERTEX_DATA_S8, -0.5f, 0xE0},
        {VERTEX_DATA_U8, 1.5f, 96},
        {VERTEX_DATA_S16, -1.0f, 0xC000},
        {VERTEX_DATA_S8, 2.99f, 191}, // truncated toward zero
        {VERTEX_DATA_S8, -0.01f, 0},
        {VERTEX_DATA_U8, 5.0f, 320 & 0xFF}, // low bits kept
        {VERTEX_DATA_S16, 1e30f, 0xFF80},
        {VERTEX_DATA_S16, -1e30f, 0},
        {VERTEX_DATA_U16, std::numeric_limits<float>::quiet_NaN(), 0}, // the low end
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.meType << " " << c.mfValue);
        VertexFormat* format = VertexFormat::Create();
        format->ConfigAttr(VERTEX_ATTR_TEXCOORD, c.meType, 1, VERTEX_ACCESS_INDEX16, false);
        // Zeroed so that the bytes beyond a one-byte or two-byte result have a known value.
        uint8_t out[4] = {};
        packer.PackFloat(out, VERTEX_ATTR_TEXCOORD, format, &c.mfValue, 1);
        uint32_t value = 0;
        if (VertexFormat::GetTypeSize(c.meType) == 1)
            value = out[0];
        else
        {
            // Copied with memcpy because a byte array need not be aligned for a 16-bit read. The
            // result is the value in host order.
            uint16_t half;
            std::memcpy(&half, out, 2);
            value = half;
        }
        EXPECT_EQ(c.muExpected, value);
        format->RemoveRef();
    }

    VertexFormat* format = VertexFormat::Create();
    // Floats are neither scaled nor converted, so the output must match the input byte for byte.
    const float floats[3] = {1.0f, -2.5f, 0.125f};
    format->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_FLOAT, 3, VERTEX_ACCESS_INDEX16, false);
    float written[3];
    packer.PackFloat(written, VERTEX_ATTR_POS, format, floats, 3);
    EXPECT_EQ(0, std::memcmp(written, floats, sizeof floats));

    // The source colour is 0xRRGGBBAA. For RGB565, F0, 80 and 40 shrink to 30, 32 and 8, which
    // pack to 0xF408 and drop alpha. RGBA4 keeps the high four bits of each channel: F, 8, 4 and C
    // give 0xF84C.
    const struct
    {
        VertexDataType meType;
        uint32_t muExpected;
    } colours[] = {{VERTEX_DATA_RGBA8, 0xF08040C0}, {VERTEX_DATA_RGB565, 0xF408}, {VERTEX_DATA_RGBA4, 0xF84C}};
    for (const auto& c : colours)
    {
        // The same format is reconfigured for each colour type. It is never resolved here, since
        // the packer only needs the attribute's type.
        format->ConfigAttr(VERTEX_ATTR_COLOR, c.meType, 1, VERTEX_ACCESS_INDEX16, false);
        uint32_t word = 0;
        packer.PackColor(&word, VERTEX_ATTR_COLOR, format, 0xF08040C0);
        // Two-byte colours fill just the first half of the word, so that half is read back by
        // itself to get its host value.
        if (VertexFormat::GetTypeSize(c.meType) == 2)
        {
            uint16_t half;
            std::memcpy(&half, &word, 2);
            word = half;
        }
        EXPECT_EQ(c.muExpected, word) << c.meType;
    }
    format->RemoveRef();
}

// Several components go through a wider conversion than one: each must still
// match the one-value rule, land in order, and nothing before or after the
// components may be read or written.
TEST_F(GeometryTest, PackFloatConvertsEveryComponentAlikeAndStaysInBounds)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Includes values at the edges of the conversion: 131072 * 16384 is exactly 2 to the 31st, one
    // past the largest 32-bit integer, and -131072 lands exactly on the smallest. 4.0 scales to
    // 256 or 65536, whose kept low bits are 0.
    const float values[] = {0.5f, -0.5f,     2.99f, -2.99f,     1e30f, -1e30f, nan, inf,
                            -inf, 131072.0f, 4.0f,  -131072.0f, 1.0f,  -0.01f, 0.0f};
    // The one-value rule written out plainly, for comparison with the packer. Both ends are
    // clamped before the cast, because casting an out-of-range float to an integer is undefined in
    // C++.
    const auto reference = [](float value, float scale) {
        const float scaled = value * scale;
        // Written as a negated comparison so that NaN, which compares false with everything, takes
        // this branch as well.
        if (!(scaled >= -2147483648.0f))
            return INT32_MIN; // NaN too
        // 2147483520 is the largest float below 2 to the 31st, so it is the highest value that can
        // be both reached and cast.
        return scaled >= 2147483520.0f ? 2147483520 : static_cast<int32_t>(scaled);
    };
    const VertexDataType types[] = {VERTEX_DATA_U8, VERTEX_DATA_S8, VERTEX_DATA_U16, VERTEX_DATA_S16};
    for (const VertexDataType type : types)
    {
        const uint32_t size = VertexFormat::GetTypeSize(type);
        const float scale = size == 1 ? 64.0f : 16384.0f;
        // Counts up to 9 cover full groups of components as well as leftovers. The window slides
        // in steps of 3, so a special value turns up at different places within a group.
        for (int count = 1; count <= 9; ++count)
            for (size_t first = 0; first + count <= std::size(values); first += 3)
            {
                SCOPED_TRACE(testing::Message() << "type " << type << " count " << count << " from " << first);
                // Exactly count inputs on the heap, so a read past them is caught.
                const std::vector<float> in(values + first, values + first + count);
                // Four guard bytes stand on each side of the output, filled with a pattern that an
                // overrun would change.
                std::vector<uint8_t> out(size * count + 8, 0xA5);
                packer.PackFloat(out.data() + 4, type, in.data(), count);
                for (int i = 0; i < count; ++i)
                {
                    // Joins the low byte and then the high byte, the order in which a
                    // little-endian host stores a 16-bit value.
                    uint32_t written = out[4 + size * i];
                    if (size == 2)
                        written |= uint32_t(out[5 + size * i]) << 8;
                    // The reference is a full 32-bit integer, so it is cut to the width of the
                    // type before comparing: -32 becomes 0xE0 for one byte.
                    const uint32_t mask = size == 1 ? 0xFFu : 0xFFFFu;
                    EXPECT_EQ(uint32_t(reference(in[i], scale)) & mask, written) << "component " << i;
                }
                // Checks the first and last byte of each guard, which includes the bytes directly
                // next to the packed components.
                for (size_t i : {size_t(0), size_t(3), out.size() - 4, out.size() - 1})
                    EXPECT_EQ(0xA5, out[i]) << "byte " << i;
            }
    }
}

// Types without a float or colour packer write nothing through either form.
TEST_F(GeometryTest, PackersWriteNothingForTypesWithoutOne)
{
    VertexFormat* format = VertexFormat::Create();
    const float values[3] = {0.5f, 0.25f, 1.0f};
    // The last two entries lie outside the enumeration, so the raw-type form must check its range
    // before choosing a packer.
    for (const uint32_t type : {uint32_t(VERTEX_DATA_TYPE5), uint32_t(VERTEX_DATA_TYPE6), uint32_t(VERTEX_DATA_RGBA8),
                                uint32_t(VERTEX_DATA_TYPE_COUNT), 0xFFFFFFFFu})
    {
        // Large enough for three floats, so output written by mistake would stay inside the array
        // and show up in the comparison.
        uint8_t out[16];
        std::memset(out, 0xA5, sizeof out);
        packer.PackFloat(out, type, values, 3);
        // Only real enumerators go through a format as well. The out-of-range numbers are tried
        // through the raw-type form alone.
        if (type < VERTEX_DATA_TYPE_COUNT)
        {
            format->ConfigAttr(VERTEX_ATTR_TEXCOORD, static_cast<VertexDataType>(type), 3, VERTEX_ACCESS_INDEX16,
                               false);
            packer.PackFloat(out, VERTEX_ATTR_TEXCOORD, format, values, 3);
        }
        for (const uint8_t byte : out)
            EXPECT_EQ(0xA5, byte) << "float into type " << type;
    }
    // A type with a float packer, such as FLOAT or S16, must still be refused for colours: the two
    // forms accept different sets of types.
    for (const uint32_t type : {uint32_t(VERTEX_DATA_FLOAT), uint32_t(VERTEX_DATA_S16), uint32_t(VERTEX_DATA_TYPE6),
                                uint32_t(VERTEX_DATA_TYPE_COUNT), 0xFFFFFFFFu})
    {
        uint8_t out[8];
        std::memset(out, 0xA5, sizeof out);
        packer.PackColor(out, type, 0xF08040C0);
        for (const uint8_t byte : out)
            EXPECT_EQ(0xA5, byte) << "colour into type " << type;
    }
    format->RemoveRef();
}

TEST_F(GeometryTest, VertexRecordsReadIntoHostOrderAndShareOneFormat)
{
    // Counts are compared relative to this value, since formats registered elsewhere may still be
    // alive.
    const uint32_t before = VertexFormatManager::GetNumFormats();
    VertexBuffer* first = VertexBuffer::Create(VertexBuffer::kStatic);
    VertexBuffer* second = VertexBuffer::Create(VertexBuffer::kStatic);
    unsigned int consumed = 0;
    const std::vector<uint8_t> bytes = Bytes(MeshSource());
    ASSERT_TRUE(ReadInto(first, bytes, &consumed));
    // The read must stop exactly at the end of the record and leave the extra byte from ReadInto
    // alone.
    EXPECT_EQ(bytes.size(), consumed);
    ASSERT_TRUE(ReadInto(second, bytes));
    EXPECT_EQ(first->GetVertexFormat(), second->GetVertexFormat());
    // One reference for each buffer and none for the registry, so the format can go away with its
    // last buffer.
    EXPECT_EQ(2, first->GetVertexFormat()->GetRefCount());
    EXPECT_EQ(before + 1, VertexFormatManager::GetNumFormats());
    EXPECT_EQ(3u, first->GetNumVertices());
    EXPECT_EQ(20u, first->GetStride());

    // The same vertices set through the packer give the same bytes.
    VertexFormatManager::ResolveAllFormats();
    VertexBuffer* built = VertexBuffer::Create(VertexBuffer::kStatic);
    // Uses the format that came from the record, so both buffers have the same layout and their
    // bytes can be compared directly.
    ASSERT_TRUE(built->Allocate(3, first->GetVertexFormat(), 0));
    const SVertexBufferSource source = MeshSource();
    for (uint32_t v = 0; v < 3; ++v)
    {
        const std::vector<double>& in = source.maVertices[v];
        built->SetPosition(v, Vector3(float(in[0]), float(in[1]), float(in[2])));
        const auto word = static_cast<uint32_t>(in[3]);
        // Takes the channels from the top byte down: 0x11223344 gives red 0x11, green 0x22, blue
        // 0x33 and alpha 0x44.
        built->SetColor(v, Color(uint8_t(word >> 24), uint8_t(word >> 16), uint8_t(word >> 8), uint8_t(word)));
        built->SetUV(v, Vector2(float(in[4]), float(in[5])));
    }
    // 60 bytes are three vertices of 20. The texture coordinates convert exactly, for instance
    // 0.25 to 4096, so rounding cannot make the two differ.
    EXPECT_EQ(0, std::memcmp(built->GetVertices(), first->GetVertices(), 60));

    built->RemoveRef();
    first->RemoveRef();
    // The built and first buffers have both given up their references by now, leaving the one held
    // by the second.
    EXPECT_EQ(1, second->GetVertexFormat()->GetRefCount());
    second->RemoveRef();
    EXPECT_EQ(before, VertexFormatManager::GetNumFormats());
}

TEST_F(GeometryTest, ExternalRecordsConsumeOnlyTheirHeader)
{
    // The three vertices stay in the source but are not written. The record carries the external
    // count of 40 instead.
    SVertexBufferSource vertices = MeshSource();
    vertices.mbExternal = true;
    vertices.muExternalCount = 40;
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    unsigned int consumed = 0;
    const std::vector<uint8_t> vertexBytes = Bytes(vertices);
    ASSERT_TRUE(ReadInto(buffer, vertexBytes, &consumed));
    EXPECT_EQ(vertexBytes.size(), consumed);
    // One leading word, four attributes of 12 bytes and three more words make 64 bytes in all.
    EXPECT_EQ(4u + 4 * 12 + 4 + 4 + 4, consumed) << "no memory-pool word, no data";
    EXPECT_TRUE(buffer->GetFlags() & VertexBuffer::kFlagExternal);
    EXPECT_EQ(nullptr, buffer->GetVertices());
    EXPECT_EQ(40u, buffer->GetNumVertices());
    buffer->RemoveRef();

    SIndexBufferSource indices;
    indices.mbExternal = true;
    indices.muExternalCount = 9;
    IndexBuffer* index = IndexBuffer::Create();
    ASSERT_TRUE(ReadInto(index, Bytes(indices), &consumed));
    // The header of an index record is 12 bytes, and nothing follows it when the data is external.
    EXPECT_EQ(12u, consumed);
    EXPECT_EQ(nullptr, index->GetIndices());
    EXPECT_EQ(nullptr, IndexBuffer::Clone(index)) << "no storage to copy from";
    index->RemoveRef();
}

TEST_F(GeometryTest, IndexRecordsOfEachSize)
{
    // Only a size word of 2 selects 16-bit indices. The other values tried here, 1, 4 and 0, give
    // one byte each.
    const struct
    {
        uint32_t muSizeWord;
        uint32_t muStride;
    } cases[] = {{2, 2}, {1, 1}, {4, 1}, {0, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.muSizeWord);
        SIndexBufferSource source;
        source.muSizeWord = c.muSizeWord;
        // 200 does not fit a signed byte, so it shows that 8-bit indices are read as unsigned.
        source.maIndices = {0, 1, 2, 2, 1, 200};
        IndexBuffer* buffer = IndexBuffer::Create();
        unsigned int consumed = 0;
        ASSERT_TRUE(ReadInto(buffer, Bytes(source), &consumed));
        // The header plus six indices: 24 bytes for 16-bit indices and 18 for 8-bit ones.
        EXPECT_EQ(12u + 6 * c.muStride, consumed);
        EXPECT_EQ(c.muStride, buffer->GetStride());
        for (uint32_t i = 0; i < 6; ++i)
            EXPECT_EQ(source.maIndices[i], buffer->GetIndex(i));
        IndexBuffer* copy = IndexBuffer::Clone(buffer);
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(0, std::memcmp(copy->GetIndices(), buffer->GetIndices(), 6 * c.muStride));
        copy->RemoveRef();
        buffer->RemoveRef();
    }
}

TEST_F(GeometryTest, BadRecordsFailAndKeepNothing)
{
    const uint32_t before = VertexFormatManager::GetNumFormats();
    SVertexBufferSource tooMany = MeshSource();
    // The added attributes are absent and carry no vertex data, so the count of 13 is what the
    // reader has to refuse.
    tooMany.maAttributes.resize(13, {0, 1, false});
    SVertexBufferSource badType = MeshSource();
    badType.maAttributes[3].muType = 11;
    std::vector<uint8_t> badCount = Bytes(MeshSource());
    // Sets the component count to 0xFFFFFFFF, which must be refused before it enters any size
    // calculation.
    std::memset(&badCount[8], 0xFF, 4); // position components
    std::vector<uint8_t> truncated = Bytes(MeshSource());
    // Three bytes go and ReadInto gives one back, so the last vertex is two bytes short.
    truncated.resize(truncated.size() - 3);
    std::vector<uint8_t> hugeCount = Bytes(MeshSource());
    // At 20 bytes each, that many vertices need about 42.6 billion bytes, more than a 32-bit size
    // can hold. The reader has to reject the count and not trust a wrapped product.
    hugeCount[4 + 4 * 12 + 4 + 0] = 0x7F; // vertex count 0x7F000003

    // The last record is three zero bytes, which ReadInto extends to a single four-byte word, so
    // the stream ends right after it.
    const std::vector<std::vector<uint8_t>> records = {Bytes(tooMany), Bytes(badType), badCount,
                                                       truncated,      hugeCount,      {0, 0, 0}};
    for (size_t i = 0; i < records.size(); ++i)
    {
        SCOPED_TRACE(i);
        // Alternates between the two kinds of buffer, so dynamic ones see the bad type, the
        // truncated record and the tiny one.
        VertexBuffer* buffer = VertexBuffer::Create(i % 2 ? VertexBuffer::kDynamic : VertexBuffer::kStatic);
        EXPECT_FALSE(ReadInto(buffer, records[i]));
        buffer->RemoveRef();
        // A failed read may already have reached the point of registering a format. Once the
        // buffer is gone, the count must be back where it began.
        EXPECT_EQ(before, VertexFormatManager::GetNumFormats());
    }

    SIndexBufferSource indices;
    indices.maIndices = {1, 2, 3, 4};
    std::vector<uint8_t> shortIndices = Bytes(indices);
    // Two of the eight index bytes are removed and one comes back in ReadInto, leaving the data
    // one byte short.
    shortIndices.resize(shortIndices.size() - 2);
    std::vector<uint8_t> hugeIndices = Bytes(indices);
    // The record is big-endian, so this changes the most significant byte of its first word.
    hugeIndices[0] = 0xFF;
    for (const std::vector<uint8_t>& record : {shortIndices, hugeIndices, std::vector<uint8_t>{0, 0, 0, 1}})
    {
        IndexBuffer* buffer = IndexBuffer::Create();
        EXPECT_FALSE(ReadInto(buffer, record));
        buffer->RemoveRef();
    }
}

TEST_F(GeometryTest, TheFortyFirstFormatIsRefused)
{
    const uint32_t before = VertexFormatManager::GetNumFormats();
    // The buffers are kept in the vector because each one holds the reference that keeps its
    // format registered.
    std::vector<VertexBuffer*> buffers;
    // Distinct attribute lists: position type and count, texture coordinate type and count.
    for (uint32_t i = 0; buffers.size() + before < VertexFormatManager::kMaxFormats; ++i)
    {
        // i runs through the combinations like the digits of a number: 5 position types, 2
        // position counts, 5 texture types, then the texture count. For i = 37 that is type 2 with
        // 3 components and texture type 3 with 1, so no two lists are equal.
        SVertexBufferSource source;
        source.maAttributes = {
            {i % 5, 2 + (i / 5) % 2, true}, {0, 3, false}, {0, 1, false}, {(i / 10) % 5, 1 + (i / 50), true}};
        source.maVertices = {{0.0, 0.0, 0.0, 0.0}};
        VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
        ASSERT_TRUE(ReadInto(buffer, Bytes(source))) << i;
        buffers.push_back(buffer);
    }
    EXPECT_EQ(VertexFormatManager::kMaxFormats, VertexFormatManager::GetNumFormats());
    SVertexBufferSource extra;
    // A present normal sets this apart from the formats made in the loop, so it cannot be shared
    // and would need a new entry.
    extra.maAttributes = {{0, 3, true}, {4, 3, true}};
    extra.maVertices = {{0, 0, 0, 0, 0, 0}};
    VertexBuffer* refused = VertexBuffer::Create(VertexBuffer::kStatic);
    EXPECT_FALSE(ReadInto(refused, Bytes(extra)));
    // The buffer is still the caller's to release after a failed read.
    refused->RemoveRef();
    // An equal format is still shared when the registry is full.
    VertexBuffer* shared = VertexBuffer::Create(VertexBuffer::kStatic);
    // This list equals the one made for i = 0. The lookup for an equal format must therefore come
    // before the check for a free entry.
    EXPECT_TRUE(ReadInto(shared, Bytes([] {
                             SVertexBufferSource source;
                             source.maAttributes = {{0, 2, true}, {0, 3, false}, {0, 1, false}, {0, 1, true}};
                             source.maVertices = {{0.0, 0.0, 0.0}};
                             return source;
                         }())));
    shared->RemoveRef();
    for (VertexBuffer* buffer : buffers)
        buffer->RemoveRef();
    EXPECT_EQ(before, VertexFormatManager::GetNumFormats());
}

TEST_F(GeometryTest, DrawsSendOneIndexPerPresentAttribute)
{
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    ASSERT_TRUE(ReadInto(buffer, Bytes(MeshSource())));
    VertexFormatManager::ResolveAllFormats();
    SIndexBufferSource source;
    // The draws below start at index 3 and take three, so they use 0, 2, 1. The first half is in
    // another order, which would expose an ignored start.
    source.maIndices = {2, 1, 0, 0, 2, 1};

    for (uint32_t sizeWord : {2u, 1u})
    {
        SCOPED_TRACE(sizeWord);
        source.muSizeWord = sizeWord;
        IndexBuffer* indices = IndexBuffer::Create();
        ASSERT_TRUE(ReadInto(indices, Bytes(source)));
        // Discards earlier commands, so the descriptors counted further down come from this draw
        // alone.
        Run();
        buffer->RenderIndexedPrimitive(PRIMITIVE_TRIANGLES, indices, 3, 3);
        Run();
        const QorvTest::DrawStreamRecorder::SRun* draw = mGpu.Last(Gx::kCmdDraw);
        ASSERT_NE(nullptr, draw);
        EXPECT_EQ(Gx::kPrimTriangles, draw->mCommand.mauArgs[0]);
        EXPECT_EQ(3u, draw->mCommand.mauArgs[2]);
        // Position, colour and texture coordinate: each index three times.
        std::vector<uint8_t> expected;
        // The hardware fetches each attribute through its own index, so a vertex repeats its index
        // once for position, once for colour and once for the texture coordinate.
        for (uint32_t index : {0u, 2u, 1u})
            for (int attr = 0; attr < 3; ++attr)
            {
                if (sizeWord == 2)
                {
                    const uint16_t half = static_cast<uint16_t>(index);
                    expected.insert(expected.end(), reinterpret_cast<const uint8_t*>(&half),
                                    reinterpret_cast<const uint8_t*>(&half) + 2);
                }
                else
                {
                    expected.push_back(static_cast<uint8_t>(index));
                }
            }
        // The stream is padded with zeros to whole words: 18 bytes become 20 for 16-bit indices,
        // and 9 become 12 for 8-bit ones.
        expected.resize((expected.size() + 3) / 4 * 4, 0);
        EXPECT_EQ(expected, draw->mStream);
        const Gx::EAttrType width = sizeWord == 2 ? Gx::kAttrIndex16 : Gx::kAttrIndex8;
        int described = 0;
        // The descriptor has to follow the index buffer's width, even though the record's format
        // is the same in both rounds. Cleared attributes are left out of the count.
        for (const QorvTest::DrawStreamRecorder::SRun& run : mGpu.mRuns)
            if (run.mCommand.meKind == Gx::kCmdSetVtxDesc && run.mCommand.mauArgs[1] != Gx::kAttrNone)
            {
                EXPECT_EQ(width, run.mCommand.mauArgs[1]);
                ++described;
            }
        EXPECT_EQ(3, described);
        const QorvTest::DrawStreamRecorder::SRun* array = mGpu.Last(Gx::kCmdSetArray);
        ASSERT_NE(nullptr, array);
        // The last array set is the texture coordinate, 16 bytes into the vertex. The step between
        // elements is the whole 20-byte vertex, since the attributes are interleaved.
        EXPECT_EQ(buffer->GetVertices() + 16, Gx::GetArrayBase(array->mCommand));
        EXPECT_EQ(20u, array->mCommand.mauArgs[3]);
        indices->RemoveRef();
    }

    // An index past the vertices records nothing.
    source.maIndices = {0, 1, 3};
    // The buffer has vertices 0 to 2, so index 3 is the first one out of range. The whole draw is
    // dropped, not just that vertex.
    IndexBuffer* beyond = IndexBuffer::Create();
    ASSERT_TRUE(ReadInto(beyond, Bytes(source)));
    Run();
    buffer->RenderIndexedPrimitive(PRIMITIVE_TRIANGLES, beyond, 0, 3);
    Run();
    EXPECT_EQ(0, mGpu.Count(Gx::kCmdDraw));
    beyond->RemoveRef();

    // Plain draws stream vertex numbers; out-of-range draws record nothing.
    Run();
    // The points fit within the three vertices and the lines reach past them, so one batch draws
    // and the other is skipped without stopping the call.
    const Batch batches[] = {{PRIMITIVE_POINTS, 1, 2}, {PRIMITIVE_LINES, 2, 5}};
    buffer->RenderPrimitiveBatches(2, batches);
    Run();
    EXPECT_EQ(1, mGpu.Count(Gx::kCmdDraw));
    EXPECT_EQ(Gx::kPrimPoints, mGpu.Last(Gx::kCmdDraw)->mCommand.mauArgs[0]);
    buffer->RemoveRef();

    // Without a position a format captures no descriptor: binding it loads an empty one.
    SVertexBufferSource bare;
    // The vertex row holds two numbers because only the texture coordinate is present.
    bare.maAttributes = {{0, 2, false}, {0, 3, false}, {0, 1, false}, {0, 2, true}};
    bare.maVertices = {{0.5, 0.25}};
    VertexBuffer* uvOnly = VertexBuffer::Create(VertexBuffer::kStatic);
    ASSERT_TRUE(ReadInto(uvOnly, Bytes(bare)));
    VertexFormatManager::ResolveAllFormats();
    Run();
    uvOnly->RenderPrimitive(PRIMITIVE_POINTS, 0, 1);
    Run();
    // The draw itself is still recorded although the format has no position.
    EXPECT_EQ(1, mGpu.Count(Gx::kCmdDraw));
    uvOnly->RemoveRef();
}

TEST_F(GeometryTest, ReleasedStorageWaitsForItsFrame)
{
    VertexFormat* format = MakeFormat();
    format->Resolve(nullptr);
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kStatic);
    ASSERT_TRUE(buffer->Allocate(4, format, 0));
    // The buffer holds its own reference to the format, so the test can drop its own straight
    // away.
    format->RemoveRef();
    buffer->RenderPrimitive(PRIMITIVE_TRIANGLE_STRIP, 0, 4);
    // Fetched before the release, to check that drawing stamped the storage with the current
    // frame, 10.
    WiiDmaResource* resource = buffer->GetDmaResource();
    EXPECT_EQ(mClock.muCurrent, resource->GetFrame());
    buffer->RemoveRef();
    EXPECT_EQ(1u, WiiDmaResourceManager::GetNumResourcesToDelete());
    WiiDmaResourceManager::FlushUnusedDmaResources();
    EXPECT_EQ(1u, WiiDmaResourceManager::GetNumResourcesToDelete()) << "its frame is still drawing";
    // Ending frame 10 is not enough: the hardware has still finished only frame 9, so the storage
    // stays queued.
    mClock.EndFrame();
    WiiDmaResourceManager::FlushUnusedDmaResources();
    EXPECT_EQ(1u, WiiDmaResourceManager::GetNumResourcesToDelete());
    // The current frame is 11, so this marks frame 10 as finished, the one in which the storage
    // was last drawn.
    mClock.muFinished = mClock.muCurrent - 1;
    WiiDmaResourceManager::FlushUnusedDmaResources();
    EXPECT_EQ(0u, WiiDmaResourceManager::GetNumResourcesToDelete());

    // Never drawn: free at the next flush; FlushAll waits for the hardware.
    WiiDmaResourceManager::DeleteDmaResource(WiiDmaResourceManager::AllocDmaResource(64));
    // Marked in frame 11 while the hardware has finished 10, so it survives the next flush,
    // whereas the unmarked resource is freed. The null passed below adds nothing to the queue.
    WiiDmaResource* drawn = WiiDmaResourceManager::AllocDmaResource(64);
    drawn->MarkUsed();
    WiiDmaResourceManager::DeleteDmaResource(drawn);
    WiiDmaResourceManager::DeleteDmaResource(nullptr);
    WiiDmaResourceManager::FlushUnusedDmaResources();
    EXPECT_EQ(1u, WiiDmaResourceManager::GetNumResourcesToDelete());
    // Waits on the clock, which finishes frame 11, and then frees the rest. The wait count of 1
    // shows that the earlier flushes never waited.
    WiiDmaResourceManager::FlushAllDmaResources();
    EXPECT_EQ(0u, WiiDmaResourceManager::GetNumResourcesToDelete());
    EXPECT_EQ(1, mClock.muWaits);
}

TEST_F(GeometryTest, DynamicBuffersRotateWhileDrawnAndCopyOnRequest)
{
    VertexFormat* format = MakeFormat();
    format->Resolve(nullptr);
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kDynamic);
    // Confirms the kind before the static_cast below, which does no check of its own.
    ASSERT_EQ(VertexBuffer::kDynamic, buffer->GetType());
    auto* dynamic = static_cast<DynamicVertexBuffer*>(buffer);
    ASSERT_TRUE(buffer->Allocate(2, format, 0));
    format->RemoveRef();

    buffer->Lock(0, 2, DynamicVertexBuffer::kLockRotate);
    EXPECT_EQ(0, dynamic->GetCurrentIndex()) << "nothing drew from it yet";
    buffer->SetPosition(1, Vector3(1.0f, 2.0f, 3.0f));
    buffer->Unlock();
    // Drawing marks copy 0 as used in the current frame, which is what makes the next rotating
    // lock switch to copy 1.
    buffer->RenderPrimitive(PRIMITIVE_POINTS, 0, 2);
    uint8_t* first = buffer->GetVertices();

    buffer->Lock(0, 2, DynamicVertexBuffer::kLockRotate | DynamicVertexBuffer::kLockCopyToOther);
    EXPECT_EQ(1, dynamic->GetCurrentIndex());
    EXPECT_NE(first, buffer->GetVertices());
    buffer->SetPosition(0, Vector3(7.0f, 8.0f, 9.0f));
    buffer->Unlock();
    // 40 bytes are both vertices. The pointer saved from copy 0 shows what Unlock carried over
    // from the copy just written.
    EXPECT_EQ(0, std::memcmp(first, buffer->GetVertices(), 40)) << "copied into the other copy";
    // Now copy 1 is in use too, in the same unfinished frame, so the next rotating lock has no
    // idle copy to turn to.
    buffer->RenderPrimitive(PRIMITIVE_POINTS, 0, 2);

    // Both held by the hardware: the lock waits once, then keeps its copy.
    EXPECT_EQ(0, mClock.muWaits);
    buffer->Lock(0, 2, DynamicVertexBuffer::kLockRotate);
    EXPECT_EQ(1, mClock.muWaits);
    buffer->Unlock();
    // Without flag 1 the current copy is kept even when drawn.
    buffer->RenderPrimitive(PRIMITIVE_POINTS, 0, 2);
    const uint16_t current = dynamic->GetCurrentIndex();
    buffer->Lock(0, 2, 0);
    EXPECT_EQ(current, dynamic->GetCurrentIndex());
    buffer->Unlock();

    VertexBuffer* clone = VertexBuffer::Clone(buffer);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(VertexBuffer::kDynamic, clone->GetType());
    EXPECT_EQ(0, std::memcmp(clone->GetVertices(), buffer->GetVertices(), 40));
    clone->RemoveRef();
    buffer->RemoveRef();
    // The buffer and its clone each own two copies, so four resources are queued. They stay there
    // until a flush, even if their frame is finished.
    EXPECT_EQ(4u, WiiDmaResourceManager::GetNumResourcesToDelete());
}

TEST_F(GeometryTest, ArenaHalvesAlternateInAlignedSteps)
{
    ASSERT_TRUE(WiiDmaResourceManager::AllocArena(1024));
    EXPECT_EQ(512u, WiiDmaResourceManager::GetArenaHalfSize());
    // Requests are rounded up to 32 bytes: 1 takes 32 and 33 takes 64. A request of 0 returns the
    // current position and takes no room.
    auto* a = static_cast<uint8_t*>(WiiDmaResourceManager::AllocArenaResource(1));
    auto* b = static_cast<uint8_t*>(WiiDmaResourceManager::AllocArenaResource(33));
    auto* c = static_cast<uint8_t*>(WiiDmaResourceManager::AllocArenaResource(0));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(a) % 32);
    EXPECT_EQ(a + 32, b);
    EXPECT_EQ(b + 64, c);
    // With 96 bytes used, 416 more fill the half exactly. This succeeds only because the empty
    // request before it used nothing.
    EXPECT_NE(nullptr, WiiDmaResourceManager::AllocArenaResource(512 - 96));
    EXPECT_EQ(nullptr, WiiDmaResourceManager::AllocArenaResource(1)) << "the half is full";
    // Rounding this size up to a multiple of 32 would wrap to 0 in 32 bits, so it must not be
    // mistaken for an empty request.
    EXPECT_EQ(nullptr, WiiDmaResourceManager::AllocArenaResource(0xFFFFFFFF));

    // Switches to the other half and records how much of the finished one was used, here the full
    // 512 bytes.
    WiiDmaResourceManager::FlushArena();
    EXPECT_EQ(512u, WiiDmaResourceManager::GetArenaMaxUsed());
    EXPECT_EQ(1u, WiiDmaResourceManager::GetArenaWhich());
    EXPECT_EQ(a + 512, WiiDmaResourceManager::AllocArenaResource(64)) << "the other half, from its start";
    // A buffer swap changes halves as well, so allocation returns to the start of the first one.
    WiiDmaResourceManager::OnBufferSwap();
    EXPECT_EQ(a, WiiDmaResourceManager::AllocArenaResource(8));
    // This is a high-water mark: the 64 bytes used in the second half do not lower it.
    EXPECT_EQ(512u, WiiDmaResourceManager::GetArenaMaxUsed());
    // The fixture does not release the arena, so the test does it here. Allocating afterwards
    // returns null.
    WiiDmaResourceManager::FreeArena();
    EXPECT_EQ(nullptr, WiiDmaResourceManager::AllocArenaResource(8));
}

} // namespace
