/*
 * Appends big-endian values to a byte vector by shifting, so the result does not depend on the
 * host's byte order.
 */
#include "tools/lib/io/DiscBytes.h"

#include "engine/core/property/PropertyStream.h"

#include <cstring>

namespace Qorv {
namespace Tools {

void DiscBytes::PutU16(uint16_t value)
{
    mBytes.push_back(static_cast<uint8_t>(value >> 8));
    mBytes.push_back(static_cast<uint8_t>(value));
}

void DiscBytes::PutU32(uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        mBytes.push_back(static_cast<uint8_t>(value >> shift));
}

void DiscBytes::PutU64(uint64_t value)
{
    PutU32(static_cast<uint32_t>(value >> 32));
    PutU32(static_cast<uint32_t>(value));
}

void DiscBytes::PutF32(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutU32(bits);
}

void DiscBytes::PutBytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    mBytes.insert(mBytes.end(), bytes, bytes + size);
}

void DiscBytes::PutName(const std::string& name)
{
    const size_t field = PropertyStream::kNameFieldSize;
    // A name that fills the field leaves nothing to pad: 32 characters give 32 bytes and no
    // terminator, 5 give 5 and 27 zeros.
    size_t used = name.size() < field ? name.size() : field;
    PutBytes(name.data(), used);
    PutZeros(field - used);
}

void DiscBytes::PatchU32(size_t offset, uint32_t value)
{
    // at() throws when the offset runs past the end, so a patch cannot grow the image.
    for (int i = 0; i < 4; ++i)
        mBytes.at(offset + i) = static_cast<uint8_t>(value >> (24 - 8 * i));
}

} // namespace Tools
} // namespace Qorv
