#pragma once
// A resource kept as it was read, for a format nothing interprets: a u32 byte
// count and the bytes. Each subsystem reads its own formats with its handler.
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
