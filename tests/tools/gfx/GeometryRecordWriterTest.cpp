// Every vertex type the writer encodes reads back as the engine's packer
// writes it (the writer is big-endian, the packer host order).
#include "tools/lib/gfx/GeometryRecordWriter.h"
#include "engine/gfx/geometry/VertexPacker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

using namespace Qorv;

// Encodes sample values one at a time in each vertex type and compares them with the packer's
// bytes.
TEST(GeometryRecordWriterTest, EveryTypeEncodesAsThePackerWrites)
{
    const double floats[] = {0.0, 0.5, -0.5, 1.75, -2.25, 1.0 / 3.0};
    const uint32_t colours[] = {0x00000000u, 0xFFFFFFFFu, 0xF08040C0u, 0x12345678u};
    for (uint32_t type = 0; type < VERTEX_DATA_TYPE_COUNT; ++type)
    {
        SCOPED_TRACE(type);
        VertexFormat* format = VertexFormat::Create();
        format->ConfigAttr(VERTEX_ATTR_POS, static_cast<VertexDataType>(type), 1, VERTEX_ACCESS_INDEX16, false);
        // Types from RGB565 upwards take the packed colours; those below take the floats.
        const bool colour = type >= VERTEX_DATA_RGB565;
        const uint32_t size = VertexFormat::GetTypeSize(static_cast<VertexDataType>(type));
        for (int i = 0; i < (colour ? 4 : 6); ++i)
        {
            std::vector<uint8_t> written = Tools::EncodeVertexValue(type, colour ? colours[i] : floats[i]);
            uint8_t packed[4] = {};
            if (colour)
                packer.PackColor(packed, VERTEX_ATTR_POS, format, colours[i]);
            else
            {
                const auto value = static_cast<float>(floats[i]);
                packer.PackFloat(packed, VERTEX_ATTR_POS, format, &value, 1);
            }
            // For these two types neither size nor bytes are compared.
            if (type == VERTEX_DATA_TYPE5 || type == VERTEX_DATA_TYPE6)
                continue; // written as floats; the packer has nothing for them
            ASSERT_EQ(size, written.size());
            // Each value has a single component, so reversing all its bytes is a plain change of
            // byte order.
            std::reverse(written.begin(), written.end()); // to the little-endian host
            EXPECT_EQ(0, std::memcmp(written.data(), packed, size)) << i;
        }
        format->RemoveRef();
    }
}

TEST(GeometryRecordWriterTest, IndexRecordsWriteTheirElementWidth)
{
    Tools::SIndexBufferSource source;
    // The count 2, the size word 2 and a zero word come first, then the indices as 00 01 and 02
    // 03. The second index has two different bytes, so swapped or dropped bytes show.
    source.maIndices = {1, 0x0203};
    Tools::BigEndianWriter wide;
    Tools::WriteIndexBufferRecord(wide, source);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 0, 0, 1, 2, 3}), wide.Data());
    // With one byte for each index, 0x0203 keeps only its low byte, 3.
    source.muSizeWord = 1;
    Tools::BigEndianWriter narrow;
    Tools::WriteIndexBufferRecord(narrow, source);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 3}), narrow.Data());
}

} // namespace
