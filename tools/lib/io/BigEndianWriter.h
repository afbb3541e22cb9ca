#pragma once
// Builds big-endian data the way the engine's streams read it: elements wider
// than a byte most significant byte first, a 64-bit id as two 32-bit words
// (high word first), names as 32-byte NUL-padded fields.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

class BigEndianWriter
{
public:
    BigEndianWriter& U8(uint8_t value);
    BigEndianWriter& U16(uint16_t value);
    BigEndianWriter& U32(uint32_t value);
    BigEndianWriter& S32(int32_t value);
    BigEndianWriter& F32(float value);
    BigEndianWriter& U64(uint64_t value);
    BigEndianWriter& Bytes(const void* data, size_t size);
    BigEndianWriter& Text(const std::string& text);   // the characters, no terminator
    BigEndianWriter& Name32(const std::string& name); // cut at 31 characters

    const std::vector<uint8_t>& Data() const { return mData; }
    size_t Size() const { return mData.size(); }

private:
    std::vector<uint8_t> mData;
};

} // namespace Tools
} // namespace Qorv
