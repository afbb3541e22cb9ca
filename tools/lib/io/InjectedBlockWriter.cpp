/*
 * Builds a data block as bytes, and fills one in place inside a larger image. Both use one layout:
 * the marker, the header, then the data space. MakeInjectedBlock writes the header field by field,
 * so its order must match the InjectedBlock offsets that FillInjectedBlock uses.
 */
#include "tools/lib/io/InjectedBlockWriter.h"

#include "tools/lib/io/BigEndianWriter.h"

#include <cstddef>
#include <cstring>

namespace Qorv {
namespace Tools {

namespace {

uint32_t _readBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

void _writeBigEndian32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = uint8_t(value >> (24 - 8 * i));
}

} // namespace

std::vector<uint8_t> MakeInjectedBlock(const std::string& name, const std::vector<uint8_t>& data, uint32_t capacity,
                                       bool filled)
{
    // Checked first because the padding below subtracts these sizes as unsigned values.
    if (data.size() > capacity)
        return {};
    char marker[kInjectedBlockMarkerSize] = {};
    std::memcpy(marker, kInjectedBlockMarker, sizeof kInjectedBlockMarker - 1);
    BigEndianWriter writer;
    writer.Bytes(marker, sizeof marker).Name32(name).U8(kInjectedBlockVersion).U8(filled ? 1 : 0).U16(0).U32(capacity);
    writer.U32(static_cast<uint32_t>(data.size())).Bytes(data.data(), data.size());
    std::vector<uint8_t> image = writer.Data();
    image.resize(image.size() + (capacity - data.size()), 0);
    return image;
}

bool FillInjectedBlock(std::vector<uint8_t>& image, const std::string& name, const std::vector<uint8_t>& data)
{
    const size_t headerEnd = kInjectedBlockMarkerSize + kInjectedBlockHeaderSize;
    // Tries each byte offset, as no alignment is assumed; the bound keeps the marker and header
    // reads inside the image.
    for (size_t at = 0; at + headerEnd <= image.size(); ++at)
    {
        if (std::memcmp(&image[at], kInjectedBlockMarker, sizeof kInjectedBlockMarker - 1) != 0)
            continue;
        uint8_t* header = &image[at + kInjectedBlockMarkerSize];
        if (std::strncmp(reinterpret_cast<const char*>(header), name.c_str(), kInjectedBlockNameSize) != 0)
            continue;
        uint32_t capacity = _readBigEndian32(header + offsetof(InjectedBlock, capacity));
        // Nothing has been written yet, so a refusal leaves the image as it was. The search ends
        // here even if a later block has the same name.
        if (data.size() > capacity || at + headerEnd + capacity > image.size())
            return false;
        header[offsetof(InjectedBlock, filled)] = 1;
        _writeBigEndian32(header + offsetof(InjectedBlock, size), static_cast<uint32_t>(data.size()));
        std::memcpy(header + kInjectedBlockHeaderSize, data.data(), data.size());
        return true;
    }
    return false;
}

} // namespace Tools
} // namespace Qorv
