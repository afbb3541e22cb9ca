#pragma once
// A growable byte image in the disc's byte order (big-endian). The data tools
// build every file the engine reads into one of these.
#include <cstdint>
#include <string>
#include <vector>

namespace Qorv {
namespace Tools {

class DiscBytes
{
public:
    void PutU8(uint8_t value) { mBytes.push_back(value); }
    void PutU16(uint16_t value);
    void PutU32(uint32_t value);
    // A 64-bit id: two 32-bit words, most significant first.
    void PutU64(uint64_t value);
    void PutS32(int32_t value) { PutU32(static_cast<uint32_t>(value)); }
    void PutF32(float value);
    void PutBytes(const void* data, size_t size);
    void PutBytes(const std::vector<uint8_t>& bytes) { PutBytes(bytes.data(), bytes.size()); }
    // A fixed 32-byte name field, NUL-padded. Longer names are cut to 32
    // bytes so that tests can write names without a terminator.
    void PutName(const std::string& name);
    void PutZeros(size_t count) { mBytes.insert(mBytes.end(), count, 0); }

    // Overwrites a u32 already written at an offset.
    void PatchU32(size_t offset, uint32_t value);

    size_t Size() const { return mBytes.size(); }
    const std::vector<uint8_t>& Bytes() const { return mBytes; }
    std::vector<uint8_t>& Bytes() { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

} // namespace Tools
} // namespace Qorv
