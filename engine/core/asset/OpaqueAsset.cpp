/*
 * Reads a length-prefixed block into one allocation and wraps it in a second, small object that
 * owns it until Destroy releases both.
 */
#include "engine/core/asset/OpaqueAsset.h"

#include "engine/core/io/SerialData.h"
#include "engine/core/io/SerialText.h"
#include "engine/core/memory/Memory.h"

#include <new>

namespace Qorv {

OpaqueAsset* OpaqueAsset::Read(SerialData& data, Memory::Token* token)
{
    uint32_t size = 0;
    if (!data.ReadU32(size))
        return nullptr;
    uint8_t* bytes = static_cast<uint8_t*>(SerialText::ReadTerminated(data, size, 1, token));
    void* raw = bytes ? Memory::Malloc(sizeof(OpaqueAsset), token, alignof(OpaqueAsset)) : nullptr;
    if (!raw)
    {
        // Either allocation may have failed; if only the object's did, the bytes have no owner yet
        // and are released here.
        Memory::Free(bytes);
        return nullptr;
    }
    OpaqueAsset* asset = new (raw) OpaqueAsset();
    asset->muSize = size;
    asset->mpBytes = bytes;
    return asset;
}

void OpaqueAsset::Destroy(OpaqueAsset* asset)
{
    if (!asset)
        return;
    // The bytes go first, because their pointer is stored in the object.
    Memory::Free(asset->mpBytes);
    Memory::Free(asset);
}

} // namespace Qorv
