// Filling a dynamic vertex buffer of 10,000 vertices (position, fixed-point
// normal, colour, two texture coordinates) through lock, the packer and
// unlock, beside a plain loop that writes the same bytes in one run. The
// target: the buffer path at most 1.5x the plain loop.
#include "engine/gfx/geometry/VertexBuffer.h"
#include "engine/gfx/geometry/VertexPacker.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

// Both benchmarks turn the same cached float inputs into 30-byte vertices. One goes through a
// vertex format, a dynamic buffer and the packer, taking most offsets from the format; the other
// writes to fixed offsets in a plain vector. The layout is therefore stated twice, in MakeFormat()
// with kUv1Offset and in the plain loop, and the comparison holds only while the two agree.
constexpr int kVertices = 10000;

struct SInput
{
    float mafPosition[3];
    float mafNormal[3];
    uint32_t muColor;
    float mafUv0[2];
    float mafUv1[2];
};

// Built on the first call and shared afterwards. Both benchmarks call it before their timed loop,
// so generation is never measured.
const std::vector<SInput>& Inputs()
{
    static const std::vector<SInput> inputs = [] {
        std::vector<SInput> out(kVertices);
        for (int i = 0; i < kVertices; ++i)
        {
            // Runs from 0 to 0.9999. Normals and texture coordinates therefore stay within 0 to 1,
            // which fits 16 bits at the scale put16 uses; only the position, stored as floats,
            // goes higher.
            const float f = static_cast<float>(i) / kVertices;
            out[i] = {{f, 1.0f - f, f * 2.0f}, {0.0f, f, 1.0f - f}, 0x80402010u + i, {f, f * 0.5f}, {0.25f, f}};
        }
        return out;
    }();
    return inputs;
}

Qorv::VertexFormat* MakeFormat()
{
    using namespace Qorv;
    VertexFormat* format = VertexFormat::Create();
    format->ConfigAttr(VERTEX_ATTR_POS, VERTEX_DATA_FLOAT, 3, VERTEX_ACCESS_INDEX16, false);
    format->ConfigAttr(VERTEX_ATTR_NORMAL, VERTEX_DATA_S16, 3, VERTEX_ACCESS_INDEX16, false);
    format->ConfigAttr(VERTEX_ATTR_COLOR, VERTEX_DATA_RGBA8, 1, VERTEX_ACCESS_INDEX16, false);
    format->ConfigAttr(VERTEX_ATTR_TEXCOORD, VERTEX_DATA_U16, 2, VERTEX_ACCESS_INDEX16, false);
    // Unlike the four attributes above, this one has no index access. The benchmark writes it at
    // kUv1Offset, 12 + 6 + 4 + 4 = 26, instead of asking the format for an offset.
    format->ConfigAttr(VERTEX_ATTR_TEXCOORD0, VERTEX_DATA_U16, 2, VERTEX_ACCESS_NONE, false);
    format->ResolveSize();
    format->Resolve(nullptr);
    return format;
}

// The second texture coordinate follows the hardware attributes.
constexpr uint32_t kUv1Offset = 12 + 6 + 4 + 4;

void BM_DynamicBufferPack(benchmark::State& state)
{
    using namespace Qorv;
    VertexFormat* format = MakeFormat();
    VertexBuffer* buffer = VertexBuffer::Create(VertexBuffer::kDynamic);
    buffer->Allocate(kVertices, format, 0);
    const std::vector<SInput>& inputs = Inputs();
    const uint32_t stride = format->GetStride();
    const uint32_t normal = format->GetConfig(VERTEX_ATTR_NORMAL).muOffset;
    const uint32_t colour = format->GetConfig(VERTEX_ATTR_COLOR).muOffset;
    const uint32_t uv0 = format->GetConfig(VERTEX_ATTR_TEXCOORD).muOffset;
    for (auto _ : state)
    {
        buffer->Lock(0, kVertices, DynamicVertexBuffer::kLockRotate);
        // Each attribute's type once per lock, as a loop over many vertices would.
        const uint32_t posType = VertexPacker::TypeOf(format, VERTEX_ATTR_POS);
        const uint32_t normalType = VertexPacker::TypeOf(format, VERTEX_ATTR_NORMAL);
        const uint32_t colourType = VertexPacker::TypeOf(format, VERTEX_ATTR_COLOR);
        const uint32_t uv0Type = VertexPacker::TypeOf(format, VERTEX_ATTR_TEXCOORD);
        const uint32_t uv1Type = VertexPacker::TypeOf(format, VERTEX_ATTR_TEXCOORD0);
        // Read again after each Lock, so the writes go to the right place even if a lock moves to
        // other storage.
        uint8_t* out = buffer->GetVertices();
        for (const SInput& in : inputs)
        {
            packer.PackFloat(out, posType, in.mafPosition, 3);
            packer.PackFloat(out + normal, normalType, in.mafNormal, 3);
            packer.PackColor(out + colour, colourType, in.muColor);
            packer.PackFloat(out + uv0, uv0Type, in.mafUv0, 2);
            packer.PackFloat(out + kUv1Offset, uv1Type, in.mafUv1, 2);
            out += stride;
        }
        buffer->Unlock();
        // Together with the clobber below, this makes the compiler treat the vertices as read, so
        // it cannot drop the stores.
        benchmark::DoNotOptimize(buffer->GetVertices());
        benchmark::ClobberMemory();
    }
    // Releases what the two Create calls returned, the buffer before the format it was allocated
    // with.
    buffer->RemoveRef();
    format->RemoveRef();
    WiiDmaResourceManager::FlushAllDmaResources();
}
BENCHMARK(BM_DynamicBufferPack)->Unit(benchmark::kMicrosecond);

// Fixed point with 14 fraction bits: 0.5 becomes 8192 and 1.0 becomes 16384, with the rest cut off
// towards zero. The step through int32_t keeps negative values defined, which a direct cast from
// float to an unsigned type would not. memcpy allows any alignment of out.
inline void put16(uint8_t* out, float value)
{
    const auto bits = static_cast<uint16_t>(static_cast<int32_t>(value * 16384.0f));
    std::memcpy(out, &bits, 2);
}

void BM_PlainLoopSameBytes(benchmark::State& state)
{
    const std::vector<SInput>& inputs = Inputs();
    // 30 is 12 bytes of position, 6 of normal, 4 of colour and 4 for each texture coordinate. It
    // must match the step at the end of the inner loop.
    std::vector<uint8_t> data(size_t(kVertices) * 30);
    for (auto _ : state)
    {
        uint8_t* out = data.data();
        for (const SInput& in : inputs)
        {
            std::memcpy(out, in.mafPosition, 12);
            for (int c = 0; c < 3; ++c)
                put16(out + 12 + 2 * c, in.mafNormal[c]);
            std::memcpy(out + 18, &in.muColor, 4);
            put16(out + 22, in.mafUv0[0]);
            put16(out + 24, in.mafUv0[1]);
            put16(out + 26, in.mafUv1[0]);
            put16(out + 28, in.mafUv1[1]);
            out += 30;
        }
        benchmark::DoNotOptimize(data.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PlainLoopSameBytes)->Unit(benchmark::kMicrosecond);

} // namespace
