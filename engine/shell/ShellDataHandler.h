#pragma once
// Asset handler of type "SHELLDATA": each record becomes one shell chunk. A
// record whose content fails to read is freed and registered without a chunk
// (a null asset), so the level goes on without that menu; a record cut short
// fails as any damaged record does.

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
