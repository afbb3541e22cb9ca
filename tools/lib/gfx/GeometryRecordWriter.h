#pragma once
// Writes vertex-buffer and index-buffer records as the engine's readers take
// them: big-endian words, vertex values encoded per attribute type (floats,
// 8-bit fixed point x 64, 16-bit fixed point x 16384, the colour formats) in
// slot order, indices as 16-bit elements for the size word 2 and bytes for
// any other.
#include "tools/lib/io/BigEndianWriter.h"

#include <cstdint>
#include <vector>

namespace Qorv {
namespace Tools {

struct SVertexAttributeSpec
{
    uint32_t muType = 0; // VertexDataType
    uint32_t muComponents = 0;
    bool mbPresent = true;
};

struct SVertexBufferSource
{
    std::vector<SVertexAttributeSpec> maAttributes; // entry i describes slot i
    // Per vertex, every present attribute's components in slot order; a
    // colour attribute takes one value, its 0xRRGGBBAA word.
    std::vector<std::vector<double>> maVertices;
    bool mbExternal = false; // no data follows: mesh-supplied
    uint32_t muExternalCount = 0;
    uint32_t muPool = 0;
};

struct SIndexBufferSource
{
    std::vector<uint32_t> maIndices;
    uint32_t muSizeWord = 2; // 2: 16-bit; any other: 8-bit
    bool mbExternal = false;
    uint32_t muExternalCount = 0;
};

// The bytes of one value of a type, most significant first; empty for a type
// without an encoding.
std::vector<uint8_t> EncodeVertexValue(uint32_t type, double value);
uint32_t VertexTypeSize(uint32_t type);

void WriteVertexBufferRecord(BigEndianWriter& out, const SVertexBufferSource& source);
void WriteIndexBufferRecord(BigEndianWriter& out, const SIndexBufferSource& source);

} // namespace Tools
} // namespace Qorv
