/*
 * Appends values to a byte vector, most significant byte first whatever the host's own order,
 * because wide values are split by shifts until they reach U8. Each call returns the writer, so a
 * record can be written as one chain.
 */
#include "tools/lib/io/BigEndianWriter.h"

#include "engine/core/property/PropertyStream.h"

#include <cstring>

namespace Qorv {
namespace Tools {

BigEndianWriter& BigEndianWriter::U8(uint8_t value)
{
    mData.push_back(value);
    return *this;
}

BigEndianWriter& BigEndianWriter::U16(uint16_t value)
{
    return U8(uint8_t(value >> 8)).U8(uint8_t(value));
}

BigEndianWriter& BigEndianWriter::U32(uint32_t value)
{
    return U16(uint16_t(value >> 16)).U16(uint16_t(value));
}

BigEndianWriter& BigEndianWriter::S32(int32_t value)
{
    return U32(static_cast<uint32_t>(value));
}

BigEndianWriter& BigEndianWriter::F32(float value)
{
    uint32_t bits;
    // Takes the bit pattern, not the rounded number: 1.0f goes out as 3F 80 00 00.
    std::memcpy(&bits, &value, 4);
    return U32(bits);
}

BigEndianWriter& BigEndianWriter::U64(uint64_t value)
{
    return U32(uint32_t(value >> 32)).U32(uint32_t(value));
}

BigEndianWriter& BigEndianWriter::Bytes(const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    mData.insert(mData.end(), bytes, bytes + size);
    return *this;
}

BigEndianWriter& BigEndianWriter::Text(const std::string& text)
{
    return Bytes(text.data(), text.size());
}

BigEndianWriter& BigEndianWriter::Name32(const std::string& name)
{
    uint8_t field[PropertyStream::kNameFieldSize] = {};
    // The last byte of the zeroed field stays free, so even a cut name ends in a NUL.
    const size_t kept = sizeof field - 1;
    std::memcpy(field, name.data(), name.size() < kept ? name.size() : kept);
    return Bytes(field, sizeof field);
}

} // namespace Tools
} // namespace Qorv
