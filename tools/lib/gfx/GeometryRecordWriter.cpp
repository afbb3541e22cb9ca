/*
 * Turns vertex and index buffer descriptions into big-endian record bytes on the caller's writer.
 * Both record functions write their counts and flags first and stop there when the data is
 * external. Otherwise vertex numbers pass one at a time through EncodeVertexValue, which picks the
 * byte layout from the attribute type, while indices are narrowed directly. No state is kept
 * between calls, so the order of records is the order of the calls.
 */
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "engine/gfx/geometry/IndexBuffer.h"
#include "engine/gfx/geometry/VertexFormat.h"

#include <cmath>
#include <cstring>

namespace Qorv {
namespace Tools {

namespace {

// Truncates toward zero. The signed step lets a negative value wrap to two's complement, where a
// direct double-to-unsigned conversion would be undefined: -0.5 at scale 64 is -32, whose low byte
// is 0xE0.
uint32_t fixedPoint(double value, double scale)
{
    return static_cast<uint32_t>(static_cast<int64_t>(std::trunc(value * scale)));
}

std::vector<uint8_t> bigEndian(uint32_t value, uint32_t bytes)
{
    std::vector<uint8_t> out;
    for (uint32_t i = bytes; i-- > 0;)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    return out;
}

} // namespace

uint32_t VertexTypeSize(uint32_t type)
{
    return VertexFormat::GetTypeSize(static_cast<VertexDataType>(type));
}

std::vector<uint8_t> EncodeVertexValue(uint32_t type, double value)
{
    // Through a signed width: a packed colour may be written as -1 (all bits set).
    const auto word = static_cast<uint32_t>(static_cast<int64_t>(value));
    const uint32_t r = word >> 24, g = (word >> 16) & 0xFF, b = (word >> 8) & 0xFF, a = word & 0xFF;
    switch (type)
    {
        case VERTEX_DATA_FLOAT:
        case VERTEX_DATA_TYPE5:
        case VERTEX_DATA_TYPE6:
        {
            const auto f = static_cast<float>(value);
            uint32_t bits;
            std::memcpy(&bits, &f, 4);
            return bigEndian(bits, 4);
        }
        case VERTEX_DATA_U8:
        case VERTEX_DATA_S8:
            // 1.0 is stored as 64, so a signed byte spans -2 to 127/64 and an unsigned one 0 to
            // 255/64; larger values wrap.
            return bigEndian(fixedPoint(value, 64.0), 1);
        case VERTEX_DATA_U16:
        case VERTEX_DATA_S16:
            return bigEndian(fixedPoint(value, 16384.0), 2);
        case VERTEX_DATA_RGB565:
            // Drops alpha and keeps the top 5, 6 and 5 bits: 0xFF8040FF becomes 0xF800 | 0x0400 |
            // 0x0008 = 0xFC08.
            return bigEndian(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3), 2);
        case VERTEX_DATA_RGBA5551:
            return bigEndian(((r >> 3) << 11) | ((g >> 3) << 6) | ((b >> 3) << 1) | (a >> 7), 2);
        case VERTEX_DATA_RGBA4:
            return bigEndian(((r >> 4) << 12) | ((g >> 4) << 8) | ((b >> 4) << 4) | (a >> 4), 2);
        case VERTEX_DATA_RGBA8:
            return bigEndian(word, 4);
        default:
            return {};
    }
}

void WriteVertexBufferRecord(BigEndianWriter& out, const SVertexBufferSource& source)
{
    out.U32(static_cast<uint32_t>(source.maAttributes.size()));
    // Absent attributes are listed too, which keeps entry i describing slot i.
    for (const SVertexAttributeSpec& attribute : source.maAttributes)
        out.U32(attribute.muType).U32(attribute.muComponents).U32(attribute.mbPresent ? 1 : 0);
    out.U32(0); // reserved
    if (source.mbExternal)
    {
        out.U32(source.muExternalCount).U32(1);
        return;
    }
    out.U32(static_cast<uint32_t>(source.maVertices.size())).U32(0).U32(source.muPool);
    for (const std::vector<double>& vertex : source.maVertices)
    {
        size_t next = 0;
        for (const SVertexAttributeSpec& attribute : source.maAttributes)
        {
            if (!attribute.mbPresent)
                continue;
            // Types numbered from VERTEX_DATA_RGB565 up count as colours and take one number from
            // the vertex, however many components the slot declares.
            const bool colour = attribute.muType >= VERTEX_DATA_RGB565;
            const uint32_t values = colour ? 1 : attribute.muComponents;
            for (uint32_t c = 0; c < values; ++c)
            {
                // A vertex with too few numbers is filled up with zeros, so the data still matches
                // the declared layout.
                const double value = next < vertex.size() ? vertex[next] : 0.0;
                ++next;
                std::vector<uint8_t> bytes = EncodeVertexValue(attribute.muType, value);
                if (colour && attribute.muComponents > 1)
                    for (uint32_t k = 1; k < attribute.muComponents; ++k)
                        bytes.insert(bytes.end(), bytes.begin(), bytes.begin() + VertexTypeSize(attribute.muType));
                out.Bytes(bytes.data(), bytes.size());
            }
        }
    }
}

void WriteIndexBufferRecord(BigEndianWriter& out, const SIndexBufferSource& source)
{
    const uint32_t count = source.mbExternal ? source.muExternalCount : static_cast<uint32_t>(source.maIndices.size());
    out.U32(count).U32(source.muSizeWord).U32(source.mbExternal ? 1 : 0);
    if (source.mbExternal)
        return;
    for (uint32_t index : source.maIndices)
    {
        // Indices must fit the element size, because the casts keep just the low 16 or 8 bits.
        if (source.muSizeWord == IndexBuffer::kRecordSize16)
            out.U16(static_cast<uint16_t>(index));
        else
            out.U8(static_cast<uint8_t>(index));
    }
}

} // namespace Tools
} // namespace Qorv
