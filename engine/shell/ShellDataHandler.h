#pragma once
// Asset handler of type "SHELLDATA": each record becomes one shell chunk. A
// record that fails to read is freed and the level goes on without it.

namespace Qorv {
class SerialData;
}

class ShellDataHandler
{
public:
    static constexpr const char* kTypeName = "SHELLDATA";
    static void Init(); // registers the handler

    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};
