#pragma once
// Least body of a resource whose format belongs to a subsystem that does not
// read it yet (collision, sound, shell data): a u32 byte count and the bytes,
// kept as they are. The subsystem's handler replaces it with its real reader.
#include <cstdint>

namespace Qorv {

class SerialData;
namespace Memory {
class Token;
}

class OpaqueAsset
{
public:
    // Null when the image is cut short or memory runs out.
    static OpaqueAsset* Read(SerialData& data, Memory::Token* token);
    static void Destroy(OpaqueAsset* asset);

    uint32_t GetSize() const { return muSize; }
    const uint8_t* GetBytes() const { return mpBytes; }

private:
    OpaqueAsset() = default;

    uint32_t muSize = 0;
    uint8_t* mpBytes = nullptr;
};

} // namespace Qorv
