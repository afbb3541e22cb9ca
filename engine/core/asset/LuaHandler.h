#pragma once
// Asset handler of type "LUA": an unused u32, then the script source. The
// asset is the terminated source (token "LuaHandler"); script objects run it.

namespace Qorv {

class SerialData;

class LuaHandler
{
public:
    static constexpr char kTypeName[] = "LUA";
    static constexpr unsigned int kHeaderSize = 4; // the unused u32 before the source

    static void Init(); // registers the handler

    // Fails on a payload shorter than its 4-byte header and on a binary chunk.
    static bool HandleAssetFn(SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};

} // namespace Qorv
