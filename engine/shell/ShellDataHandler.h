#pragma once
// Asset handler of type "SHELLDATA": the data of a shell menu chunk. Until the subsystem reads the
// format, the payload is kept as an opaque image.

namespace Qorv {
class SerialData;
}

class ShellDataHandler
{
public:
    static void Init(); // registers the handler

    static bool HandleAssetFn(Qorv::SerialData& data, unsigned int size, void*& asset);
    static void DestroyAssetFn(void* asset);
};
